// SectionFileTest.cpp - section files as the two readers take them: the
// cross-section set and the small section sheets read the same lines of a
// table of files, each by its own rules, and name every line they could not
// read; the lead-in and the header; files that cannot be opened; lines of
// any length; the set's "ID" lines and design pairs.
#include <cstdio>
#include <sstream>

#include "../SectionFile.h"
#include "CCrossSectE.h"
#include "CTinySect.h"
#include "DnxTestSupport.h"

namespace {

using sections::Fault;
using sections::Reader;

// What a reader read, written down: "c: x,z,v3,v4 ..." per station, stations
// separated by " | ". The set gives its ground points; the sheets the
// points of each entry of their station list.
std::string setReading(std::vector<sections::SetStation>& stations)
{
    // The stream keeps its default six significant digits, and the expected strings rely on that:
    // 20.0004 is written in full, 10.000001 comes out as "10", and the large no-value elevation as
    // -2.22045e+16. A finer difference than that has to be checked on the doubles themselves.
    std::ostringstream out;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        // The colon follows the chainage at once and each point brings its own leading blank, so a
        // station without points reads "10:" with nothing after it. An empty list of stations
        // gives an empty string.
        out << (i ? " | " : "") << stations[i].chainage << ":";
        for (const sections::SetPoint& p : stations[i].ground)
            out << " " << p.x << "," << p.z << "," << p.v3 << "," << p.v4;
    }
    return out.str();
}

// The lines a reader did not read: "3 number, 5 no station".
std::string faultsText(const std::vector<sections::LineFault>& faults)
{
    std::ostringstream out;
    for (std::size_t i = 0; i < faults.size(); ++i) {
        // The names are picked by the integer value of the fault, so this table must keep the
        // order of the enumerators of sections::Fault. An enumerator added there without a name
        // here would shift the names after it or index past the end of the array.
        static const char* const kNames[] = {
            "number",     "chainage",       "not a point",  "no station",
            "design",     "no coordinates", "coordinates",  "no chainage/offset",
            "incomplete", "unknown",        "possibly cut", "after end mark"};
        out << (i ? ", " : "") << faults[i].line << " "
            << kNames[static_cast<int>(faults[i].fault)];
    }
    return out.str();
}

// Turns the bytes of one section file into two short texts, one per reader, so that a test can
// compare both readings of the same input. Each helper writes the bytes to the scratch folder
// first, because the readers under test take a path.
class SectionFiles : public dnxtest::DnxTest {
protected:
    // The name is the same on each call, so a test that needs a second file beside this one writes
    // it through scratch.write under another name, as other.ESC and wide.ESC are.
    std::wstring file(const std::string& bytes) { return scratch.write("sec.ESC", bytes); }

    // The set's reading of the bytes, "refused" or the stations, and the
    // lines it did not read.
    std::string readBySet(const std::string& bytes, std::string& faults, int kind = -1)
    {
        std::vector<sections::SetStation> stations;
        std::vector<sections::LineFault> f;
        // On a refusal the function returns before faults is assigned, so the caller's string
        // stays as it was and says nothing about the file.
        if (sections::readSetStations(file(bytes), kind, stations, f) != 1)
            return "refused";
        faults = faultsText(f);
        return setReading(stations);
    }
    // The sheets' reading: their station list, and each station's points;
    // the lines they did not read.
    std::string readBySheets(const std::string& bytes, std::string& faults)
    {
        CTinySect sheet;
        sheet.FileName = file(bytes).c_str();
        // This call fills sheet.StaList, which the loop below walks; without it there would be no
        // stations to ask ReadESC for.
        if (sheet.GetStaFromESC(sheet.FileName) != 1)
            return "refused";
        // The sheet's calls used here hand back no list of faults, so a bare reader with the
        // sheets' rules goes over the same bytes a second time to collect them.
        sections::SectionFileReader reader(Reader::Sheets);
        EXPECT_EQ(reader.openBytes(bytes), sections::SectionFileReader::Open::Ok);
        // The body is empty on purpose: the faults gather while the lines are read, so the reader
        // must be run to its end before faults() is complete.
        for (sections::SectionLine l; reader.next(l);) {
        }
        faults = faultsText(reader.faults());
        std::ostringstream out;
        // Sorting makes the text independent of the order in which the stations were listed, so it
        // can be held against the set's ascending stations.
        std::sort(sheet.StaList.begin(), sheet.StaList.end());
        for (std::size_t i = 0; i < sheet.StaList.size(); ++i) {
            // The vectors are new for each station, so the points written below come from this one
            // call to ReadESC and not from the station before.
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

TEST_F(SectionFiles, BothReadersTakeEachLineByTheirOwnRulesAndNameTheOnesTheyCannotRead)
{
    // One row is one file, with what each reader must make of it. An empty faults string already
    // means that no line may be named, which is why "the same as the set's" needs a marker of its
    // own.
    struct Case {
        const char* name;
        std::string text;
        // The two differ where the rules do. 20.000 and 20.0004 lie 0.0004 apart: more than the
        // 1e-5 within which the set merges stations, less than the 0.001 the sheets keep between
        // theirs, so the set has two stations and the sheets one that holds both points.
        std::string set, sheets;
        std::string faults;            // the set's
        std::string sheetFaults = "="; // "=": as the set's
    };
    const std::string longLine = "1.000,100.000," + std::string(600, ' ') + "7.000";
    // In the Ctrl-Z row the literal is broken after \x1A because a hex escape takes in all the hex
    // digits that follow it: written in one piece, the 3 of "3,4" would become part of the escape.
    // Keep such breaks when adding rows with raw bytes before digits or the letters a to f.
    const Case cases[] = {
        {"a lead-in of empty and / lines before the header",
         "\r\n/ surveyed by hand\r\n\r\n" + kHeader + "Station 10.000\r\n1.000,100.000\r\n",
         "10: 1,100,0,0", "10: 1,100,0,0", ""},
        {"a UTF-8 byte-order mark before the header",
         "\xEF\xBB\xBF" + kHeader + "Station 10.000\r\n1.000,100.000\r\n", "10: 1,100,0,0",
         "10: 1,100,0,0", ""},
        {"any other line before the header refuses the file",
         "x\r\n" + kHeader + "Station 10.000\r\n1.000,100.000\r\n", "refused", "refused", ""},
        {"a file of blanks has no header", "\r\n\r\n", "refused", "refused", ""},
        {"only the header: no stations", kHeader, "", "", ""},
        {"lone LF and CR LF both end lines", "Section data(Surface)\nStation 5\n1,2\r\n3,4\n",
         "5: 1,2,0,0 3,4,0,0", "5: 1,2,0,0 3,4,0,0", ""},
        {"a blank instead of the comma is no point, and is named; the station goes on",
         kHeader + "Station 10.000\r\n5.000 101.000\r\n1,2\r\n", "10: 1,2,0,0", "10: 1,2,0,0",
         "3 not a point"},
        {"an empty field between commas does not count",
         kHeader + "Station 10.000\r\n5.000,101.000,,7\r\n", "10: 5,101,7,0", "10: 5,101,7,0", ""},
        {"999999.000 is no value for the sheets only",
         kHeader + "Station 10.000\r\n999999.000,100.000\r\n2,3\r\n", "10: 999999,100,0,0 2,3,0,0",
         "10: 2,3,0,0", ""},
        {"the set's no-value elevation is left out by the set only",
         kHeader + "Station 10.000\r\n1,-2.2204460492503132e+16\r\n",
         "10:", "10: 1,-2.22045e+16,0,0", ""},
        {"a line beginning with C, and one whose second character is a",
         kHeader + "Station 10.000\r\nCut,12.000\r\nMarker,1.000,2.000\r\n1,2\r\n", "10: 1,2,0,0",
         "10: 1,2,0,0", ""},
        {"a line beginning with a Korean character (code page 949)",
         kHeader + "Station 10.000\r\n\xC3\xF8\xC1\xA1,1.000,2.000\r\n1,2\r\n", "10: 1,2,0,0",
         "10: 1,2,0,0", ""},
        {"a point line indented by blanks or a tab is the point",
         kHeader + "Station 10.000\r\n 0.0,101.0\r\n\t2.0,101.5\r\n 1.0 , 100.0 \r\n \t \r\n",
         "10: 0,101,0,0 2,101.5,0,0 1,100,0,0", "10: 0,101,0,0 2,101.5,0,0 1,100,0,0", ""},
        {"station lines spelt otherwise make their stations; their points join no other",
         kHeader + "Station 10\r\n1,2\r\nSTATION 20\r\n3,4\r\nSta 30\r\n5,6\r\nSTA. 40\r\n7,8\r\n"
                   "sta. abc\r\n9,9\r\n",
         "10: 1,2,0,0 | 20: 3,4,0,0 | 30: 5,6,0,0 | 40: 7,8,0,0",
         "10: 1,2,0,0 | 20: 3,4,0,0 | 30: 5,6,0,0 | 40: 7,8,0,0", "10 chainage, 11 no station"},
        {"a last line without its line end cut inside its last number is read and named",
         kHeader + "Station 10\r\n1.000,103.539\r\n2.000,103.541\r\n3.000,1",
         "10: 1,103.539,0,0 2,103.541,0,0 3,1,0,0", "10: 1,103.539,0,0 2,103.541,0,0 3,1,0,0",
         "5 possibly cut"},
        {"a last line ending in the decimal point is named too",
         kHeader + "Station 10\r\n1.000,103.539\r\n2.000,103.", "10: 1,103.539,0,0 2,103,0,0",
         "10: 1,103.539,0,0 2,103,0,0", "4 possibly cut"},
        {"a last line without its line end and with all its decimals is a sound one",
         kHeader + "Station 10\r\n1.000,103.539\r\n2.000,103.541",
         "10: 1,103.539,0,0 2,103.541,0,0", "10: 1,103.539,0,0 2,103.541,0,0", ""},
        {"ID: the set's station 0; to the sheets a point without an offset",
         kHeader + "Station 10.000\r\nID,3.000\r\n1,2\r\n", "0: 1,2,0,0 | 10:", "10: 1,2,0,0", "",
         "3 number"},
        {"Station 20.000 and 20.0004: two stations of the set, one of the sheets",
         kHeader + "Station 20.000\r\n1,2\r\nStation 20.0004\r\n3,4\r\n",
         "20: 1,2,0,0 | 20.0004: 3,4,0,0", "20: 1,2,0,0 3,4,0,0", ""},
        {"a repeated header is passed over; other S lines are named, and the points below "
         "them join no station",
         kHeader + "Station 10\r\n1,2\r\n" + kHeader + "Sum,5,6\r\nStatiom 20\r\n7,8\r\n",
         "10: 1,2,0,0", "10: 1,2,0,0", "5 unknown, 6 unknown, 7 no station"},
        {"a word and a chainage is a station line the readers cannot make out: named, and "
         "its points join no station",
         kHeader + "Station 0\r\n-5,100\r\n5,100.5\r\nNo. 20\r\n-5,102\r\n5,102.5\r\n"
                   "KM 0+040\r\n-5,103\r\nCH=60\r\n-5,104\r\n",
         "0: -5,100,0,0 5,100.5,0,0", "0: -5,100,0,0 5,100.5,0,0",
         "5 unknown, 6 no station, 7 no station, 8 unknown, 9 no station, 10 unknown, "
         "11 no station"},
        {"a Korean word and a chainage, in code page 949 or UTF-8, likewise",
         kHeader + "Station 0\r\n-5,100\r\n\xC3\xF8\xC1\xA1 20\r\n-5,102\r\nStation 40\r\n"
                   "-5,103\r\n\xEC\xB8\xA1\xEC\xA0\x90 60\r\n-5,104\r\n",
         "0: -5,100,0,0 | 40: -5,103,0,0", "0: -5,100,0,0 | 40: -5,103,0,0",
         "4 unknown, 5 no station, 8 unknown, 9 no station"},
        {"a station line without its chainage: its points join no other station",
         kHeader +
             "Station 10\r\n1,2\r\nStation\r\n3,4\r\nStation 2O\r\n5,6\r\nStation 30\r\n7,8\r\n",
         "10: 1,2,0,0 | 30: 7,8,0,0", "10: 1,2,0,0 | 30: 7,8,0,0",
         "4 chainage, 5 no station, 6 chainage, 7 no station"},
        {"a tab between the word and the chainage", kHeader + "Station\t20.5\r\n1,2\r\n",
         "20.5: 1,2,0,0", "20.5: 1,2,0,0", ""},
        {"a vertical tab or a form feed stands between the words as a blank does",
         kHeader + "Station\v40\r\n1,2\r\nStation\f50\r\n3,4\r\n", "40: 1,2,0,0 | 50: 3,4,0,0",
         "40: 1,2,0,0 | 50: 3,4,0,0", ""},
        {"after the header a / line is a point line, and no number",
         kHeader + "Station 10\r\n/,1.000,2.000\r\n/ a remark\r\n",
         "10:", "10:", "3 number, 4 not a point"},
        {"points before the first station line belong to no station",
         kHeader + "1,2\r\nStation 10\r\n3,4\r\n", "10: 3,4,0,0", "10: 3,4,0,0", "2 no station"},
        {"numbers: exponents, signs, blanks around them",
         kHeader + "Station 1e1\r\n+1.5e+1, -2. ,.5e1,9\t\r\n", "10: 15,-2,5,9", "10: 15,-2,5,9",
         ""},
        {"text after a number, or in its place, is no number: never 0, never the digits before it",
         kHeader + "Station 10\r\n2x0,5\r\n1.000m,5\r\n3,abc\r\n4,5,nan\r\n6,7,8,inf\r\n9,0x1A\r\n",
         "10:", "10:", "3 number, 4 number, 5 number, 6 number, 7 number, 8 number"},
        {"a number too large for a double is no value, not 0",
         kHeader + "Station 10\r\n1e309,5\r\n1,2," + std::string(520, '9') + "\r\n3,4\r\n",
         "10: 3,4,0,0", "10: 3,4,0,0", "3 number, 4 number"},
        {"a line of any length is read by both", kHeader + "Station 10\r\n" + longLine + "\r\n",
         "10: 1,100,7,0", "10: 1,100,7,0", ""},
        {"Ctrl-Z ends the file; text after it is named",
         kHeader + "Station 10\r\n1,2\r\n\x1A"
                   "3,4\r\n",
         "10: 1,2,0,0", "10: 1,2,0,0", "4 after end mark"},
        {"Ctrl-Z with only line ends after it ends the file without a word",
         kHeader + "Station 10\r\n1,2\r\n\x1A\r\n\x1A", "10: 1,2,0,0", "10: 1,2,0,0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string setFaults, sheetFaults;
        EXPECT_EQ(readBySet(c.text, setFaults), c.set);
        EXPECT_EQ(readBySheets(c.text, sheetFaults), c.sheets);
        // A refused file leaves both fault strings unset, so there is nothing to compare; the two
        // readings above have already shown the refusal.
        if (c.set == "refused")
            continue;
        EXPECT_EQ(setFaults, c.faults);
        EXPECT_EQ(sheetFaults, c.sheetFaults == "=" ? c.faults : c.sheetFaults);
    }
    // Asked once after the loop, this covers all rows together, the refused ones too: a missing
    // header or a stray first line must not raise a message box.
    EXPECT_TRUE(boxes().empty()) << "no file of the table is reported as unreadable";
}

TEST_F(SectionFiles, TheSetAndTheSheetsTellOfTheLinesTheyPassOver)
{
    const std::wstring path = file(kHeader + "Station 10\r\n1,2\r\n3,x\r\nStation ?\r\n5,6\r\n");
    CCrossSectE set;
    ASSERT_EQ(set.ReadESC(-1, path.c_str()), 1);
    const std::wstring shown = path;
    EXPECT_TRUE(said(shown + L" 파일 4 행: 숫자가 아닌 값이 있어 건너뜁니다."));
    EXPECT_TRUE(said(shown + L" 파일 5 행: 스테이션 값을 읽을 수 없어 그 점들을 건너뜁니다."));
    EXPECT_TRUE(said(shown + L" 파일 6 행: 점이 속한 스테이션이 없어 건너뜁니다."));
    ASSERT_EQ(set.NStations, 1);
    EXPECT_EQ(set.Stations[0]->NGround, 1) << "5,6 does not join station 10";

    // The sheets tell once, when they list the stations; their other
    // readings of the same file say nothing more.
    CTinySect sheet;
    sheet.FileName = path.c_str();
    ASSERT_EQ(sheet.SetStaList(), 1);
    ASSERT_EQ(sheet.SetMinMax(), 1);
    std::vector<double> o, e, v3, v4;
    double clo = 0, cle = 0;
    EXPECT_EQ(sheet.ReadESC(sheet.FileName, 10, o, e, v3, v4, clo, cle), 1);
    // One message comes from set.ReadESC and one from SetStaList. If SetMinMax or the sheet's
    // ReadESC reported as well, the count would be 3 or 4.
    EXPECT_EQ(count(L"파일 4 행"), 2u) << "the set's word and the sheets'";
    EXPECT_EQ(sheet.MaxZ, 6) << "a point under no station still counts in the ranges";

    // A file of another kind, read by mistake: a few lines by name, the
    // rest counted.
    std::string other = kHeader + "Station 1\r\n";
    // The word must neither begin with C nor have a as its second letter, since such lines are
    // passed over without being named and the counts below would come out as 0.
    for (int i = 0; i < 30; ++i)
        other += "word\r\n";
    std::vector<sections::SetStation> stations;
    std::vector<sections::LineFault> faults;
    const std::wstring otherPath = scratch.write("other.ESC", other);
    ASSERT_EQ(sections::readSetStations(otherPath, -1, stations, faults), 1);
    // Reading collects the faults and this call tells of them. Of the 30 lines the first 20 get a
    // message each, and the remaining 30 - 20 = 10 are summed up in one.
    sections::reportFaults(otherPath, faults);
    EXPECT_EQ(count(L"쉼표로 나뉜 옵셋과 표고가 없어 건너뜁니다."), 20u);
    EXPECT_TRUE(said(otherPath + L" 파일에서 그 밖에 10 행을 건너뛰었습니다."));
}

TEST_F(SectionFiles, TheSetSortsAndMergesStationsAndReadsDesignPairsByKind)
{
    // A station line of 40 design pairs is some 700 bytes long.
    std::string pairs;
    // Pair k is (k - 20).125 and (100 + k).5, so the first is -20.125,100.5 and the last, k = 39,
    // is 19.125,139.5. The fractions .125 and .5 are exact in binary.
    for (int k = 0; k < 40; ++k)
        pairs += (k ? "," : "") + std::to_string(k - 20) + ".125," + std::to_string(100 + k) + ".5";
    // The stations are out of order on purpose, and 10.000001 and 10.000004 lie 3e-6 apart, inside
    // the 1e-5 within which the set merges. Station 10.000004 announces 3 pairs but holds three
    // numbers, enough for one pair; station 60 has a full first pair and a broken second; station
    // 70 has a word where the count belongs.
    const std::string text = kHeader +
                             "Station 30.000 2 -5.000,100.800,5.000,100.900\r\n1,2\r\n"
                             "Station 10.000001\r\n3,4\r\n"
                             "Station 10.000004 3 1,2,3\r\n5,6\r\n"
                             "Station 50 40 " +
                             pairs +
                             "\r\n"
                             "Station 60 2 1,2,x,4\r\nStation 70 two 1,2\r\n"
                             "Station 80 IP.3\r\n";
    std::vector<sections::SetStation> stations;
    std::vector<sections::LineFault> faults;
    ASSERT_EQ(sections::readSetStations(file(text), -1, stations, faults), 1);
    // Seven station lines make six stations, because the two near 10 become one.
    ASSERT_EQ(stations.size(), 6u);
    EXPECT_EQ(setReading(stations), "10: 3,4,0,0 5,6,0,0 | 30: 1,2,0,0 | 50: | 60: | 70: | 80:");
    // Design pairs stop at the first value missing or not a number; the
    // line is named. A lone word after the chainage is a remark.
    EXPECT_EQ(faultsText(faults), "6 design, 9 design, 10 design");
    // Index 0 is the merged station 10. Its single pair 1,2 came from the second of the two lines,
    // so merging keeps the design pairs as well as the ground points.
    ASSERT_EQ(stations[0].design.size(), 1u);
    EXPECT_EQ(stations[0].design[0].x, 1.0);
    EXPECT_EQ(stations[0].design[0].z, 2.0);
    ASSERT_EQ(stations[1].design.size(), 2u);
    EXPECT_EQ(stations[1].design[1].x, 5.0);
    EXPECT_EQ(stations[1].design[1].z, 100.9);
    ASSERT_EQ(stations[2].design.size(), 40u);
    EXPECT_EQ(stations[2].design[39].x, 19.125);
    EXPECT_EQ(stations[2].design[39].z, 139.5);
    // The pair read before the x is kept: a broken design list costs the rest of the list, not the
    // station or the pairs already read.
    EXPECT_EQ(stations[3].design.size(), 1u);
    EXPECT_TRUE(stations[4].design.empty());

    // A second reading appends; kind 1 fills the design lists only and
    // ignores the pairs; kind 2 makes stations without points.
    ASSERT_EQ(sections::readSetStations(file(text), 1, stations, faults), 1);
    EXPECT_EQ(faultsText(faults), "");
    EXPECT_EQ(stations[0].ground.size(), 2u);
    // One pair from the first reading plus the points 3,4 and 5,6, now taken as design points,
    // make 3. Station 30 below gets there with its two pairs plus 1,2.
    EXPECT_EQ(stations[0].design.size(), 3u);
    EXPECT_EQ(stations[1].design.size(), 3u);
    // A fresh list, so that empty ground and design lists can be put down to kind 2 and not to
    // what the earlier readings left behind.
    std::vector<sections::SetStation> bare;
    ASSERT_EQ(sections::readSetStations(file(text), 2, bare, faults), 1);
    ASSERT_EQ(bare.size(), 6u);
    EXPECT_TRUE(bare[0].ground.empty() && bare[0].design.empty());
}

TEST_F(SectionFiles, AFileThatCannotBeReadIsReportedEachReaderItsWay)
{
    const std::wstring missing = scratch.file("none.ESC");
    // One entry is put in beforehand so that a failed reading which cleared or extended the list
    // would show in its size.
    std::vector<sections::SetStation> stations(1);
    std::vector<sections::LineFault> faults;
    EXPECT_EQ(sections::readSetStations(missing, -1, stations, faults), 0);
    EXPECT_EQ(stations.size(), 1u);
    EXPECT_EQ(count(L"File Open Error."), 1u);
    EXPECT_TRUE(boxes().empty());

    CTinySect sheet;
    // The list, clo and cle start at values a reading would not leave by chance, so finding them
    // unchanged below shows that the failed calls did not write to them.
    sheet.StaList = {5.0};
    std::vector<double> o{1}, e{1}, v3, v4;
    double clo = 7, cle = 8;
    EXPECT_EQ(sheet.GetStaFromESC(missing.c_str()), 0);
    EXPECT_EQ(sheet.GetMinMaxFromESC(missing.c_str()), 0);
    EXPECT_EQ(sheet.ReadESC(missing.c_str(), 5.0, o, e, v3, v4, clo, cle), 0);
    EXPECT_EQ(sheet.StaList, std::vector<double>{5.0});
    EXPECT_EQ(clo, 7);
    EXPECT_EQ(cle, 8);
    // One box for each of the three sheet calls above. The set's reader wrote its message without
    // a box.
    ASSERT_EQ(boxes().size(), 3u);
    for (const host::UiEvent& b : boxes()) {
        EXPECT_EQ(b.text, L"TSC/ESC File Open Error");
        // In a Win32 message box type the low four bits choose the buttons, and 0 is MB_OK. The
        // mask leaves other bits, such as the icon, free.
        EXPECT_EQ(b.value & 0xF, 0) << "an OK button only";
    }

    // UTF-16 text: each reading names the file's form and reads nothing;
    // no box.
    std::string wide;
    // A zero byte after each ASCII character gives UTF-16 LE without a byte-order mark, so the
    // form has to be told from the zero bytes. The braces in std::string{c, '\0'} matter: with
    // parentheses, c would be taken as a count of zero characters.
    for (const char c : kHeader + "Station 10\r\n1,2\r\n")
        wide += std::string{c, '\0'};
    const std::wstring utf16 = scratch.write("wide.ESC", wide);
    EXPECT_EQ(sections::readSetStations(utf16, -1, stations, faults), 0);
    EXPECT_EQ(stations.size(), 1u);
    CCrossSectE set;
    EXPECT_EQ(set.ReadESC(-1, utf16.c_str()), 0);
    EXPECT_EQ(set.NStations, 0);
    EXPECT_EQ(sheet.GetStaFromESC(utf16.c_str()), 0);
    EXPECT_EQ(sheet.GetMinMaxFromESC(utf16.c_str()), 0);
    EXPECT_EQ(sheet.ReadESC(utf16.c_str(), 10.0, o, e, v3, v4, clo, cle), 0);
    EXPECT_EQ(sheet.StaList, std::vector<double>{5.0});
    // Five readings, five messages: the bare set reader, CCrossSectE, and the three sheet calls.
    EXPECT_EQ(count(utf16 + L" 파일은 UTF-16 LE 텍스트여서 읽지 않았습니다."), 5u);
    EXPECT_EQ(boxes().size(), 3u);

    // Without a header: 0 and no word from either.
    const std::wstring noHeader = file("Station 10\r\n1,2\r\n");
    EXPECT_EQ(sections::readSetStations(noHeader, -1, stations, faults), 0);
    EXPECT_EQ(sheet.GetMinMaxFromESC(noHeader.c_str()), 0);
    // The records run on through the whole test, so the unchanged totals of 3 boxes and 1 open
    // error show that a missing header was met in silence.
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
    // Counted from 0, the columns that decide are S in 0, n in 6 and d in 8; the second row keeps
    // just these and is still a header. "Station 12.5" has the S and the n but a digit in column
    // 8. "Sectio" and the empty line end before column 6, so a short line must be handled without
    // reading past its end.
    const Case cases[] = {
        {"Section data(Surface)", true, sections::LineKind::Ignored},
        {"SxxxxxnXdanything", true, sections::LineKind::Ignored},
        {"Station 12.5", false, sections::LineKind::Station},
        {"Station", false, sections::LineKind::Unreadable},
        {"Sectio", false, sections::LineKind::Unreadable},
        {"", false, sections::LineKind::Ignored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(sections::isHeaderLine(c.line), c.header);
        // A header met by the sheets is Ignored, like an empty line, whereas "Station" without a
        // chainage is Unreadable. That difference decides whether a line is passed over quietly or
        // named among the faults.
        EXPECT_EQ(sections::classifyLine(c.line, Reader::Sheets).kind, c.sheets);
    }
}

} // namespace
