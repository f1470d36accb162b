// CodedSiteTest.cpp - a coded site end to end: an extract of the sample
// site's NEZ file read with the shipped code table and symbol drawings,
// its codes processed and its manholes annotated, saved, and read back by
// an independent DXF library (python3-ezdxf), which must find the block-
// series groups with their names, selectable flag, members and extended
// data, the annotation records and the inserts as the drawing held them,
// and no fault in the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "CodeTestSupport.h"
#include "HostPath.h"

using namespace codetest;

namespace {

// Drives a site through coding, annotation and saving, then compares two listings of the same
// drawing. storedListing walks the open database and renders groups, group data, annotation
// records and inserts as sorted UTF-8 lines, with items flattening value chains into one field.
// The test runs a Python script over the saved DXF and collects the lines it prints. The two
// vectors must be equal, so both sides have to agree on line format and on sort order. The listing
// in memory is taken from the same site after the save, with nothing changed in between.
std::wstring items(const testsupport::Chain& chain, bool skipApp)
{
    std::wstring out;
    // Starting at 1 drops the application name that leads a chain of extended data, so {1001:app,
    // 1000:A, 1070:1} becomes "1000:A|1070:1".
    for (std::size_t i = skipApp ? 1 : 0; i < chain.size(); ++i)
        out +=
            (out.empty() ? L"" : L"|") + std::to_wstring(chain[i].first) + L":" + chain[i].second;
    return out;
}

// What coded_site_check.py lists, taken from the drawing in memory.
std::vector<std::string> storedListing(CSiteWork& site)
{
    std::vector<std::wstring> lines;
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    {
        COpenObjectOf<ZcDbDictionary> groups(db->groupDictionaryId());
        for (const ZcDbDictionary::Entry& e : groups->entries()) {
            COpenObjectOf<ZcDbGroup> g(e.id);
            if (!g.isOpen())
                continue;
            std::vector<std::wstring> members;
            for (const ZcDbObjectId& id : g->memberIds())
                members.push_back(id.handle().text());
            // Handles are sorted as text, not as numbers, so "100" comes before "1F". The script's
            // member lists have to follow the same order for the lines to match.
            std::sort(members.begin(), members.end());
            std::wstring joined;
            for (const std::wstring& m : members)
                joined += (joined.empty() ? L"" : L",") + m;
            lines.push_back(L"GROUP " + e.key + L" selectable=" +
                            (g->isSelectable() ? L"1" : L"0") + L" members=" + joined);
            const testsupport::Chain data = testsupport::xdataOf(e.id, QV_APP_NAME);
            // A group without extended data gets no GROUPDATA line at all, rather than an empty
            // one.
            if (!data.empty())
                lines.push_back(L"GROUPDATA " + e.key + L" " + items(data, true));
        }
    }
    for (const CString& h : site.pointHandles) {
        ZcDbObjectId id;
        // A listed handle that no longer resolves to an object is passed over without a line.
        if (SiteUtil::handleStrToObjId(h, id) != 0)
            continue;
        resbuf* record = SiteUtil::getXtnData(id, L"PTANNOT");
        if (record != nullptr)
            lines.push_back(L"PTANNOT " + h.str() + L" " +
                            items(testsupport::chainOf(record), false));
        // The record belongs to the caller and is released after its text has been copied into the
        // line.
        zcutRelRb(record);
    }
    // A zero source or an empty link is written as "-", which keeps its place among the
    // space-separated fields.
    for (const Insert& i : inserts())
        lines.push_back(L"INSERT " + i.id.handle().text() + L" " + i.block + L" " + i.layer + L" " +
                        (i.source ? std::to_wstring(i.source) : L"-") + L" " +
                        (i.link.empty() ? L"-" : i.link));
    // This is a fixed expectation, not a measurement: the comparison passes only if the script
    // reports the same zero.
    lines.push_back(L"AUDIT 0");
    std::vector<std::string> out;
    for (const std::wstring& l : lines)
        out.push_back(host::wideToUtf8(l));
    // Sorting comes after the conversion, so the order is that of the UTF-8 bytes. The script's
    // output is compared as it arrives, without sorting.
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(CodeTest, ACodedSiteIsSavedAsAnotherProgramReadsIt)
{
    // A machine whose Python cannot import ezdxf skips the test instead of failing it.
    if (std::system("/usr/bin/python3 -c \"import ezdxf\" 2>/dev/null") != 0)
        GTEST_SKIP() << "ezdxf is not available";
    ASSERT_EQ(site->openCodeTemplate(shippedCodeTable().wstring().c_str()), 0);
    const std::wstring nez =
        host::utf8ToWide(std::string(SUITE_TEST_DATA_DIR) + "/coded-site/coded_site_extract.nez");
    ASSERT_EQ(site->openNez(nez.c_str(), db()), 0);
    ASSERT_EQ(site->GetNOfPts(), 60);
    std::vector<CString> list = site->pointHandles;
    ASSERT_EQ(site->processCodeTemplate(list), 1);
    for (const SurvPoint& pt : listed()) {
        // The code must be exactly "MH"; the three points that match give the three PTANNOT lines
        // counted at the end.
        if (std::wstring(pt.code) != L"MH")
            continue;
        PtAnnotParm parm;
        parm.point = pt;
        parm.textHeight = 1.0;
        parm.elevDecimals = 2;
        parm.showCode = parm.showPointNo = parm.showElev = 1;
        ASSERT_EQ(site->pntAnnotate(parm), 0);
    }

    // What the shipped table makes of the sample's codes.
    std::vector<std::wstring> names = groupNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"BLK_SER_CL", L"BLK_SER_STR", L"BLK_SER_TOP1",
                                                L"BLK_SER_TOP2"}));
    EXPECT_EQ(site->segments.size(), 8u * 5u) << "five legs of each of the eight lines";
    std::map<std::wstring, int> symbols;
    for (const Insert& i : inserts())
        symbols[i.block] += 1;
    EXPECT_EQ(symbols[L"MH"], 3);
    EXPECT_EQ(symbols[L"TREE"], 3);
    EXPECT_EQ(symbols[L"CLTXT"], 5) << "one a leg every 20 m";
    EXPECT_EQ(symbols[L"STRFLOW"], 5) << "one a leg every 10 m";
    EXPECT_EQ(symbols[L"SLOPE"], 2 * 5 * 3) << "three a leg in each band";
    std::size_t elevations = 0;
    // Texts from other sources do not count, so the sum is 6 + 3 = 9 elevation marks.
    for (const Text& t : texts(L"ELEV"))
        elevations += t.source == srcAnnotElevMark ? 1 : 0;
    EXPECT_EQ(elevations, 6u + 3u) << "the ground shots and the manholes";

    const auto path = dir / "coded-site.dxf";
    ASSERT_EQ(db()->saveAs(path.wstring().c_str()), Zcad::eOk);
    const std::string cmd =
        "/usr/bin/python3 " SUITE_SOURCE_DIR "/site/tests/coded_site_check.py " + path.string();
    FILE* f = popen(cmd.c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::vector<std::string> read;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, f) != nullptr) {
        std::string line(buffer);
        // Line endings are stripped because the stored lines have none.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        read.push_back(line);
    }
    // The exit status is known only once the output has been read to its end; a script that fails
    // stops the test before the comparison.
    ASSERT_EQ(pclose(f), 0);
    const std::vector<std::string> stored = storedListing(*site);
    EXPECT_EQ(read, stored);
    // Two listings that both lacked the annotation records would still be equal, so their number
    // is checked separately.
    EXPECT_EQ(std::count_if(read.begin(), read.end(),
                            [](const std::string& l) { return l.rfind("PTANNOT ", 0) == 0; }),
              3);
}

} // namespace
