// DxfKeepTest.cpp - drawings of other programs keep what they hold. Each
// case's drawing, written by ezdxf (data/keep_make.py) in the versions and
// forms the case allows, opens with what it needs repaired told, is saved,
// and the independent library finds in the saved drawing every group of
// every entity and object of the source, as it was but for what the case
// repairs, and audits it clean (data/ezdxf_groups.py). What was saved then
// reads back without a repair and saves to the same text.
#include "EzdxfSession.h"

#include <gtest/gtest.h>

#include "HostUi.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

using namespace hosttest;

namespace {

// The hexadecimal text of binary data of n bytes counting up from first,
// as keep_make.py makes it.
std::string countingBytes(std::size_t n, unsigned first = 0)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned b = (first + unsigned(i)) % 256;
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The comparison's lines for binary data of n bytes from first, read as one
// group of the code and written as the format's chunks of at most 127 bytes.
std::vector<std::string> cutIntoChunks(const std::string& type, int code, std::size_t n,
                                       unsigned first)
{
    const std::string head = type + ": ", group = std::to_string(code) + " ";
    std::vector<std::string> lines = {head + "- " + group + countingBytes(n, first)};
    for (std::size_t at = 0; at < n; at += 127)
        lines.push_back(head + "+ " + group +
                        countingBytes(std::min<std::size_t>(127, n - at), first + unsigned(at)));
    return lines;
}

template <class... Lists> std::vector<std::string> joinedLines(const Lists&... lists)
{
    std::vector<std::string> out;
    (out.insert(out.end(), lists.begin(), lists.end()), ...);
    return out;
}

struct KeepCase {
    const char* name; // the case of keep_make.py
    std::vector<const char*> versions;
    bool binary; // also written as binary DXF
    // Each repair the open tells, by a part of its text, in order.
    std::vector<std::string> repairs;
    // What the comparison finds beyond a clean audit, one line each.
    std::vector<std::string> differences;
};

const std::vector<KeepCase>& cases()
{
    static const std::vector<KeepCase> table = {
        {"hatch_patterns", {"R2000", "R2018"}, true, {}, {}},
        {"xref_blocks", {"R12", "R2000", "R2018"}, true, {}, {}},
        {"heavy_polylines", {"R12", "R2000", "R2018"}, true, {}, {}},
        {"mtext_columns", {"R2000", "R2007", "R2018"}, true, {}, {}},
        {"hatch_associative", {"R2000", "R2018"}, true, {}, {}},
        {"dimstyle_arrows", {"R12", "R14", "R2000", "R2018"}, true, {}, {}},
        {"minsert_no_rows",
         {"R12", "R2000", "R2018"},
         true,
         {"array of block references with no rows (71 0); read as one"},
         {"INSERT[TREE]: - 71 0", "INSERT[TREE]: + 71 1"}},
        {"small_fields",
         {"R12", "R2000", "R2018"},
         true,
         {"dimension names block '*D1', which the drawing does not define; its picture is drawn "
          "anew",
          "dimension names block '*D2', which the drawing does not define; kept, with an empty "
          "block of the name for other programs to fill"},
         {}},
        // Chunks longer than the format's 127 bytes, as ezdxf writes them,
        // are kept and written in the format's chunks; the one of 127 stays.
        {"xdata_binary",
         {"R2000", "R2018"},
         false,
         {},
         joinedLines(cutIntoChunks("LINE", 1004, 128, 0), cutIntoChunks("LINE", 1004, 1000, 0x40))},
        // A record's data keeps a 1001 and every group after it in its
        // order; its 310 chunk of 300 bytes is written in the format's.
        {"xrecord_codes",
         {"R2000", "R2018"},
         false,
         {},
         cutIntoChunks("XRECORD (file)", 310, 300, 0)},
    };
    return table;
}

struct KeepRun {
    const KeepCase* row;
    std::string version;
    bool binary;
};

// The run's name in the test's, rather than its bytes.
void PrintTo(const KeepRun& run, std::ostream* out)
{
    *out << run.row->name << " " << run.version << (run.binary ? " binary" : " text");
}

std::vector<KeepRun> runs()
{
    std::vector<KeepRun> out;
    for (const KeepCase& c : cases())
        for (const char* v : c.versions)
            for (bool binary : {false, true})
                if (!binary || c.binary)
                    out.push_back({&c, v, binary});
    return out;
}

std::string python(const std::string& script, const std::string& args, int& status)
{
    return shell("/usr/bin/python3 " SUITE_TEST_DATA_DIR "/" + script + " " + args + " 2>&1",
                 status);
}

std::string joined(const std::vector<std::wstring>& lines)
{
    std::string out;
    for (const std::wstring& l : lines)
        out += host::wideToUtf8(l) + "\n";
    return out;
}

// What every drawing the host saves holds beyond its source, in the form
// AutoCAD writes: the block of paper space begins and ends in paper space.
const char* const kHostForms[] = {"BLOCK[*Paper_Space]: + 67 1", "ENDBLK[*Paper_Space]: + 67 1"};

// The comparison's lines less the host's own forms.
std::string withoutHostForms(const std::string& found)
{
    std::string out;
    std::istringstream in(found);
    for (std::string line; std::getline(in, line);)
        if (std::find(std::begin(kHostForms), std::end(kHostForms), line) == std::end(kHostForms))
            out += line + "\n";
    return out;
}

// The names and values keep_make.py prints, "NAME VALUE" a line.
std::map<std::string, std::string> printed(const std::string& out)
{
    std::map<std::string, std::string> values;
    std::istringstream in(out);
    std::string name, value;
    while (in >> name >> value)
        values[name] = value;
    return values;
}

// The case's drawing in the folder; what keep_make.py printed.
std::map<std::string, std::string> makeCase(const std::string& name, const std::string& version,
                                            const std::filesystem::path& file)
{
    int status = 0;
    std::string out =
        python("keep_make.py", name + " " + version + " text " + file.string(), status);
    EXPECT_EQ(status, 0) << out;
    return printed(out);
}

class DxfKeep : public ::testing::TestWithParam<KeepRun> {};

} // namespace

TEST_P(DxfKeep, SavedDrawingHoldsEveryGroupOfTheSource)
{
    const KeepRun& run = GetParam();
    TempDir dir("keep");
    const std::filesystem::path source = dir.path() / "source.dxf",
                                saved = dir.path() / "saved.dxf";
    int status = 0;
    std::string made = python("keep_make.py",
                              std::string(run.row->name) + " " + run.version + " " +
                                  (run.binary ? "bin " : "text ") + source.string(),
                              status);
    ASSERT_EQ(status, 0) << made;

    ZcDbDatabase db(false);
    ASSERT_EQ(db.readDwgFile(source.wstring().c_str()), Zcad::eOk) << ascii(db.lastFileError());
    const std::vector<std::wstring> repairs = db.lastReadRepairs();
    ASSERT_EQ(repairs.size(), run.row->repairs.size()) << joined(repairs);
    for (std::size_t i = 0; i < repairs.size(); ++i)
        EXPECT_NE(ascii(repairs[i]).find(run.row->repairs[i]), std::string::npos)
            << joined(repairs);
    host::Auditor audit;
    audit.run(db);
    EXPECT_FALSE(audit.hasErrors()) << audit.report();
    ASSERT_EQ(db.saveAs(saved.wstring().c_str()), Zcad::eOk) << ascii(db.lastFileError());

    std::string expected = "errors 0 fixes 0\n";
    for (const std::string& d : run.row->differences)
        expected += d + "\n";
    std::string found = python("ezdxf_groups.py", source.string() + " " + saved.string(), status);
    ASSERT_EQ(status, 0) << found;
    EXPECT_EQ(withoutHostForms(found), expected);

    // What was saved is a drawing the host takes as it is, and saves again
    // to the same text.
    ZcDbDatabase again(false);
    ASSERT_EQ(again.readDwgFile(saved.wstring().c_str()), Zcad::eOk)
        << ascii(again.lastFileError());
    EXPECT_EQ(joined(again.lastReadRepairs()), "");
    std::string text;
    host::writeDxf(again, text);
    EXPECT_EQ(firstDifference(text, readFile(saved)), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, DxfKeep, ::testing::ValuesIn(runs()),
                         [](const ::testing::TestParamInfo<KeepRun>& i) {
                             return std::string(i.param.row->name) + "_" + i.param.version +
                                    (i.param.binary ? "_binary" : "_text");
                         });

// In a session: what LIST tells of a polyline fitted by a spline is the curve
// it shows, its fit points, not the frame it was fitted to; saved, the
// drawing holds what the file did.
class DxfKeepSession : public HostAppTest {};

TEST_F(DxfKeepSession, ListOfASplineFitPolylineMeasuresTheFitCurve)
{
    const std::filesystem::path source = dir / "contours.dxf", saved = dir / "saved.dxf";
    std::map<std::string, std::string> made = makeCase("heavy_polylines", "R2000", source);
    ASSERT_EQ(run(L"OPEN", {host::utf8ToWide(source.string())}), RTNORM);
    run(L"LIST", {L"ALL", L""});
    const std::string listed = host::wideToUtf8(transcript());
    const std::size_t at = listed.find("Handle: " + made["spline"] + " ");
    ASSERT_NE(at, std::string::npos) << listed;
    const std::size_t length = listed.find("Length: ", at);
    ASSERT_NE(length, std::string::npos) << listed;
    EXPECT_NEAR(std::stod(listed.substr(length + 8)), std::stod(made["spline_length"]), 1e-4)
        << listed.substr(at, 400);
    EXPECT_NE(listed.find("cubic spline fit", at), std::string::npos) << listed.substr(at, 400);

    ASSERT_EQ(run(L"SAVEAS", {host::utf8ToWide(saved.string())}), RTNORM);
    int status = 0;
    EXPECT_EQ(
        withoutHostForms(python("ezdxf_groups.py", source.string() + " " + saved.string(), status)),
        "errors 0 fixes 0\n");
}

// The active viewport's drawing aids and proportions survive a session's
// save of a view nobody moved.
TEST_F(DxfKeepSession, QsaveKeepsTheViewportOfTheDrawing)
{
    const std::filesystem::path source = dir / "site.dxf", saved = dir / "saved.dxf";
    makeCase("small_fields", "R2018", source);
    ASSERT_EQ(run(L"OPEN", {host::utf8ToWide(source.string())}), RTNORM);
    ASSERT_EQ(run(L"SAVEAS", {host::utf8ToWide(saved.string())}), RTNORM);
    int status = 0;
    const std::string found =
        python("ezdxf_groups.py", source.string() + " " + saved.string(), status);
    EXPECT_EQ(found.find("VPORT"), std::string::npos) << found;
}

namespace {

// Copies of what other programs drew: the links of an associative hatch and
// the places of the types the host keeps as read but knows the geometry of.
class DxfKeepCopies : public EzdxfSessionTest {
protected:
    void make(const std::string& kase, const std::string& name)
    {
        makeCase(kase, "R2018", path(name));
    }
    // What ezdxf finds for the request, with no finding of its audit.
    std::string foundClean(const std::string& name, const std::string& request) const
    {
        const std::string out = check(name, request);
        EXPECT_EQ(out.substr(0, out.find('\n') + 1), "errors 0 fixes 0\n") << out;
        return out.substr(out.find('\n', out.find('\n') + 1) + 1);
    }
};

// The hatch and its boundary of the source, at 0,0, and their copies at
// 100,0: each hatch names the boundary that names it.
const std::string kHatch = "LWPOLYLINE at 0.0,0.0 reactor HATCH at 0.0,0.0 back\n"
                           "HATCH at 0.0,0.0 associative 1; names LWPOLYLINE at 0.0,0.0 back\n";
const std::string kHatchCopy =
    "LWPOLYLINE at 100.0,0.0 reactor HATCH at 100.0,0.0 back\n"
    "HATCH at 100.0,0.0 associative 1; names LWPOLYLINE at 100.0,0.0 back\n";
// The hatch copied without its boundary: no longer associative.
const std::string kHatchAlone = "HATCH at 100.0,0.0 associative 0\n";

// COPYBASE and PASTECLIP of an associative hatch, within its drawing and
// into another, with its boundary and without: a copy is linked to the
// copy of its boundary, or, where that was not copied, is no longer
// associative; no link on either side names an object that does not name
// it back.
TEST_F(DxfKeepCopies, PastedHatchesAreLinkedToTheirCopiedBoundaries)
{
    make("hatch_associative", "hatch");
    struct Case {
        const char* name;
        bool anotherDrawing;
        const wchar_t* selection; // ALL, or L for the hatch alone (drawn last)
        std::string after;
    };
    const Case cases[] = {
        {"SameDrawing", false, L"ALL", kHatch + kHatchCopy},
        {"SameDrawingHatchAlone", false, L"L", kHatch + kHatchAlone},
        {"AnotherDrawing", true, L"ALL", kHatchCopy},
        {"AnotherDrawingHatchAlone", true, L"L", kHatchAlone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open("hatch");
        run(L"COPYBASE", {L"0,0", c.selection, L""});
        if (c.anotherDrawing)
            run(L"NEW");
        run(L"PASTECLIP", {L"100,0"});
        saveAs(c.name);
        EXPECT_EQ(foundClean(c.name, "hatches"), c.after);
        run(L"CLOSE");
        if (c.anotherDrawing)
            run(L"CLOSE");
    }
}

// WBLOCK and the insertion of a drawing as a block, kept or given up: the
// same links, in the new drawing and in the block.
TEST_F(DxfKeepCopies, WblockAndInsertLinkHatchesToTheirCopiedBoundaries)
{
    make("hatch_associative", "hatch");
    make("minsert_no_rows", "target");
    struct Case {
        const char* name;
        DrawingCopy way;
        bool hatchAlone;
        std::string after;
    };
    const std::string alone = "HATCH at 0.0,0.0 associative 0\n";
    const Case cases[] = {
        {"Wblock", DrawingCopy::Wblock, false, kHatch},
        {"WblockHatchAlone", DrawingCopy::Wblock, true, alone},
        {"InsertKept", DrawingCopy::InsertKept, false, kHatch},
        {"InsertGivenUp", DrawingCopy::InsertGivenUp, false, kHatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ZcDbDatabase> target = copiedDrawing(
            c.way, wide("hatch"), wide("target"), L"PARCEL",
            [&](const ZcDbEntity& e) { return !c.hatchAlone || ZcDbHatch::cast(&e); });
        ASSERT_TRUE(target);
        ASSERT_EQ(target->saveAs(wide(c.name).c_str()), Zcad::eOk)
            << ascii(target->lastFileError());
        EXPECT_EQ(foundClean(c.name, c.way == DrawingCopy::Wblock ? "hatches" : "hatches:PARCEL"),
                  c.after);
    }
}

} // namespace
