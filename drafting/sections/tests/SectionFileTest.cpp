// SectionFileTest.cpp - section files as the two readers take them: the
// cross-section set and the small section sheets read the same lines of a
// table of files, each by its own rules; the lead-in and the header; files
// that cannot be opened; over-long lines; the set's "ID" lines and design
// pairs.
#include <cstdio>
#include <sstream>

#include "../SectionFile.h"
#include "CTinySect.h"
#include "DnxTestSupport.h"

namespace {

using sections::Reader;

// What a reader read, written down: "c: x,z,v3,v4 ..." per station, stations
// separated by " | ". The set gives its ground points; the sheets the
// points of each entry of their station list.
std::string setReading(std::vector<sections::SetStation>& stations)
{
    std::ostringstream out;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        out << (i ? " | " : "") << stations[i].chainage << ":";
        for (const sections::SetPoint& p : stations[i].ground)
            out << " " << p.x << "," << p.z << "," << p.v3 << "," << p.v4;
    }
    return out.str();
}

class SectionFiles : public dnxtest::DnxTest {
protected:
    std::wstring file(const std::string& bytes) { return scratch.write("sec.ESC", bytes); }

    // The set's reading of the bytes; "no header" or the stations.
    std::string readBySet(const std::string& bytes, int kind = -1)
    {
        std::vector<sections::SetStation> stations;
        if (sections::readSetStations(file(bytes), kind, stations) != 1)
            return "refused";
        return setReading(stations);
    }
    // The sheets' reading: their station list, and each station's points.
    std::string readBySheets(const std::string& bytes)
    {
        CTinySect sheet;
        sheet.FileName = file(bytes).c_str();
        if (sheet.GetStaFromESC(sheet.FileName) != 1)
            return "refused";
        std::ostringstream out;
        std::sort(sheet.StaList.begin(), sheet.StaList.end());
        for (std::size_t i = 0; i < sheet.StaList.size(); ++i) {
            std::vector<double> o, e, v3, v4;
            double clo = 0, cle = 0;
            sheet.ReadESC(sheet.FileName, sheet.StaList[i], o, e, v3, v4, clo, cle);
            out << (i ? " | " : "") << sheet.StaList[i] << ":";
            for (std::size_t k = 0; k < o.size(); ++k)
                out << " " << o[k] << "," << e[k] << "," << v3[k] << "," << v4[k];
        }
        return out.str();
    }
};

const std::string kHeader = "Section data(Surface)\r\n";

TEST_F(SectionFiles, BothReadersTakeEachLineByTheirOwnRules)
{
    struct Case {
        const char* name;
        std::string text;
        std::string set, sheets;
    };
    const std::string longLine = "1.000,100.000" + std::string(120, ' ') + "5.000,7.000";
    const Case cases[] = {
        {"a lead-in of empty and / lines before the header",
         "\r\n/ surveyed by hand\r\n\r\n" + kHeader + "Station 10.000\r\n1.000,100.000\r\n",
         "10: 1,100,0,0", "10: 1,100,0,0"},
        {"any other line before the header refuses the file",
         "x\r\n" + kHeader + "Station 10.000\r\n1.000,100.000\r\n", "refused", "refused"},
        {"a file of blanks has no header", "\r\n\r\n", "refused", "refused"},
        {"only the header: no stations", kHeader, "", ""},
        {"lone LF and CR LF both end lines", "Section data(Surface)\nStation 5\n1,2\r\n3,4\n",
         "5: 1,2,0,0 3,4,0,0", "5: 1,2,0,0 3,4,0,0"},
        {"a blank instead of the comma is no point",
         kHeader + "Station 10.000\r\n5.000 101.000\r\n", "10:", "10:"},
        {"an empty field between commas does not count",
         kHeader + "Station 10.000\r\n5.000,101.000,,7\r\n", "10: 5,101,7,0", "10: 5,101,7,0"},
        {"999999.000 is no value for the sheets only",
         kHeader + "Station 10.000\r\n999999.000,100.000\r\n2,3\r\n", "10: 999999,100,0,0 2,3,0,0",
         "10: 2,3,0,0"},
        {"the set's no-value elevation is left out by the set only",
         kHeader + "Station 10.000\r\n1,-2.2204460492503132e+16\r\n",
         "10:", "10: 1,-2.22045e+16,0,0"},
        {"a line beginning with C, and one whose second character is a",
         kHeader + "Station 10.000\r\nCut,12.000\r\nMarker,1.000,2.000\r\n1,2\r\n", "10: 1,2,0,0",
         "10: 1,2,0,0"},
        {"a line beginning with a Korean character (code page 949)",
         kHeader + "Station 10.000\r\n\xC3\xF8\xC1\xA1,1.000,2.000\r\n1,2\r\n", "10: 1,2,0,0",
         "10: 1,2,0,0"},
        {"a line beginning with a blank or a tab",
         kHeader + "Station 10.000\r\n 1,2\r\n\t3,4\r\n5,6\r\n", "10: 5,6,0,0", "10: 5,6,0,0"},
        {"ID: the set's station 0, the sheets' point (0, 3)",
         kHeader + "Station 10.000\r\nID,3.000\r\n1,2\r\n",
         "0: 1,2,0,0 | 10:", "10: 0,3,0,0 1,2,0,0"},
        {"Station 20.000 and 20.0004: two stations of the set, one of the sheets",
         kHeader + "Station 20.000\r\n1,2\r\nStation 20.0004\r\n3,4\r\n",
         "20: 1,2,0,0 | 20.0004: 3,4,0,0", "20: 1,2,0,0 3,4,0,0"},
        {"a repeated header and other S lines are passed over",
         kHeader + "Station 10\r\n1,2\r\n" + kHeader + "Sum,5,6\r\n7,8\r\n", "10: 1,2,0,0 7,8,0,0",
         "10: 1,2,0,0 7,8,0,0"},
        {"a station line without its chainage names no station",
         kHeader + "Station 10\r\n1,2\r\nStation\r\n3,4\r\n", "10: 1,2,0,0 3,4,0,0",
         "10: 1,2,0,0 3,4,0,0"},
        {"after the header a / line is a point line",
         kHeader + "Station 10\r\n/,1.000,2.000\r\n/ a remark\r\n", "10: 0,1,2,0", "10: 0,1,2,0"},
        {"points before the first station line belong to no station",
         kHeader + "1,2\r\nStation 10\r\n3,4\r\n", "10: 3,4,0,0", "10: 3,4,0,0"},
        {"numbers: exponents, signs, text after them, text instead of them",
         kHeader + "Station 1e1\r\n+1.5e+1m,-2.,x,9\r\n", "10: 15,-2,0,9", "10: 15,-2,0,9"},
        {"a number too large for a double reads as 0", kHeader + "Station 10\r\n1e999,5\r\n",
         "10: 0,5,0,0", "10: 0,5,0,0"},
        {"a line over 127 bytes: passed over whole by the sheets, read by the set",
         kHeader + "Station 10\r\n" + longLine + "\r\n", "10: 1,100,7,0", "10:"},
        {"a line over 511 bytes is passed over whole by the set",
         kHeader + "Station 10\r\n1,2," + std::string(520, '9') + "\r\n3,4\r\n", "10: 3,4,0,0",
         "10: 3,4,0,0"},
        {"Ctrl-Z ends the file",
         kHeader + "Station 10\r\n1,2\r\n\x1A"
                   "3,4\r\n",
         "10: 1,2,0,0", "10: 1,2,0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readBySet(c.text), c.set);
        EXPECT_EQ(readBySheets(c.text), c.sheets);
    }
    EXPECT_TRUE(boxes().empty()) << "no file of the table is reported as unreadable";
}

TEST_F(SectionFiles, TheSetSortsAndMergesStationsAndReadsDesignPairsByKind)
{
    const std::string text = kHeader + "Station 30.000 2 -5.000,100.800,5.000,100.900\r\n1,2\r\n"
                                       "Station 10.000001\r\n3,4\r\n"
                                       "Station 10.000004 3 1,2,3\r\n5,6\r\n";
    std::vector<sections::SetStation> stations;
    ASSERT_EQ(sections::readSetStations(file(text), -1, stations), 1);
    ASSERT_EQ(stations.size(), 2u);
    EXPECT_EQ(setReading(stations), "10: 3,4,0,0 5,6,0,0 | 30: 1,2,0,0");
    // Design pairs stop at the first missing value.
    ASSERT_EQ(stations[0].design.size(), 1u);
    EXPECT_EQ(stations[0].design[0].x, 1.0);
    EXPECT_EQ(stations[0].design[0].z, 2.0);
    ASSERT_EQ(stations[1].design.size(), 2u);
    EXPECT_EQ(stations[1].design[1].x, 5.0);
    EXPECT_EQ(stations[1].design[1].z, 100.9);

    // A second reading appends; kind 1 fills the design lists only and
    // ignores the pairs; kind 2 makes stations without points.
    ASSERT_EQ(sections::readSetStations(file(text), 1, stations), 1);
    EXPECT_EQ(stations[0].ground.size(), 2u);
    EXPECT_EQ(stations[0].design.size(), 3u);
    EXPECT_EQ(stations[1].design.size(), 3u);
    std::vector<sections::SetStation> bare;
    ASSERT_EQ(sections::readSetStations(file(text), 2, bare), 1);
    ASSERT_EQ(bare.size(), 2u);
    EXPECT_TRUE(bare[0].ground.empty() && bare[0].design.empty());
}

TEST_F(SectionFiles, AFileThatCannotBeReadIsReportedEachReaderItsWay)
{
    const std::wstring missing = scratch.file("none.ESC");
    std::vector<sections::SetStation> stations(1);
    EXPECT_EQ(sections::readSetStations(missing, -1, stations), 0);
    EXPECT_EQ(stations.size(), 1u);
    EXPECT_EQ(count(L"File Open Error."), 1u);
    EXPECT_TRUE(boxes().empty());

    CTinySect sheet;
    sheet.StaList = {5.0};
    std::vector<double> o{1}, e{1}, v3, v4;
    double clo = 7, cle = 8;
    EXPECT_EQ(sheet.GetStaFromESC(missing.c_str()), 0);
    EXPECT_EQ(sheet.GetMinMaxFromESC(missing.c_str()), 0);
    EXPECT_EQ(sheet.ReadESC(missing.c_str(), 5.0, o, e, v3, v4, clo, cle), 0);
    EXPECT_EQ(sheet.StaList, std::vector<double>{5.0});
    EXPECT_EQ(clo, 7);
    EXPECT_EQ(cle, 8);
    ASSERT_EQ(boxes().size(), 3u);
    for (const host::UiEvent& b : boxes()) {
        EXPECT_EQ(b.text, L"TSC/ESC File Open Error");
        EXPECT_EQ(b.value & 0xF, 0) << "an OK button only";
    }

    // Without a header: 0 and no word from either.
    const std::wstring noHeader = file("Station 10\r\n1,2\r\n");
    EXPECT_EQ(sections::readSetStations(noHeader, -1, stations), 0);
    EXPECT_EQ(sheet.GetMinMaxFromESC(noHeader.c_str()), 0);
    EXPECT_EQ(boxes().size(), 3u);
    EXPECT_EQ(count(L"File Open Error."), 1u);
}

TEST(SectionLines, TheHeaderIsFoundByItsColumnsAlone)
{
    struct Case {
        const char* line;
        bool header;
        sections::LineKind sheets;
    };
    const Case cases[] = {
        {"Section data(Surface)", true, sections::LineKind::Ignored},
        {"SxxxxxnXdanything", true, sections::LineKind::Ignored},
        {"Station 12.5", false, sections::LineKind::Station},
        {"Station", false, sections::LineKind::Ignored},
        {"Sectio", false, sections::LineKind::Ignored},
        {"", false, sections::LineKind::Ignored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(sections::isHeaderLine(c.line), c.header);
        EXPECT_EQ(sections::classifyLine(c.line, Reader::Sheets).kind, c.sheets);
    }
}

} // namespace
