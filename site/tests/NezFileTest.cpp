// NezFileTest.cpp - the NEZ, CSV and ENZ readers and the NEZ writer: a table
// of (file text, expected points or problem) rows per reader, then the
// writer and what it writes read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cwchar>
#include <random>
#include <set>
#include <string>

#include "COpenObject.h"
#include "DrawingReaders.h"
#include "HostFormat.h"
#include "MemoryLimit.h"
#include "PointFileFormats.h"
#include "PlainNumber.h"
#include "PointFileFrame.h"
#include "SiteTestSupport.h"
#include "SurveyFiles.h"
#include "ZcDbEntities.h"

using sitetest::cp949;
using sitetest::SiteTest;

namespace {

using testsupport::gnssLog;
using testsupport::totalStationLog;
using testsupport::utf16Text;

// Opening words of the message that says the list was taken with a number column. Rows put "\n" in
// front and append which lines could also be read the other way, for example " 1-2 행은 ...", so one
// constant pins both the layout chosen and the lines named. A change of the reader's wording must
// be made here too, or the rows that use it fail.
const std::wstring kNumberedTaken =
    L"파일을 측점 번호가 있는 목록(번호, 좌표, 좌표, 표고, 코드)으로 읽었습니다.";
const std::wstring kUnnumberedTaken =
    L"파일을 측점 번호가 없는 목록(좌표, 좌표, 표고, 코드)으로 읽었습니다.";

// One point as it must stand in the drawing after the read. The coordinates are in drawing order,
// not in file order: the NEZ text "1 101.5 2050.25 12.0" puts the northing first, so its row
// expects x 2050.25 and y 101.5. Swapping the two by mistake is the easiest way to write a wrong
// row.
struct Expected {
    std::wstring number;
    // Compared with EXPECT_DOUBLE_EQ, which allows four units in the last place, so the decimal
    // literal of the file can simply be repeated here. An ENZ row keeps the file's order, since
    // there the easting comes first, unless a header line in the file names the columns the other
    // way round.
    double x, y, z;
    // The code as text: blanks, tabs and commas are trimmed from its ends, and everything from a
    // "~" on is dropped, while separators inside it stay. "K\t1 ,~x y" is therefore expected as
    // "K\t1". An empty string means the point has no code. A byte that is no text comes back as
    // U+FFFD, one for each byte.
    std::wstring code;
    // The layer made from the code. Characters that a layer name cannot hold turn into "_", so "MH
    // note,2" gives "MH note_2", and "A/B:C" and "A:B/C" both end on "A_B_C". Points, blanks and
    // Korean letters stay as they are. A point without a code goes to "NOCODE", so this field is
    // not left empty in any row.
    std::wstring layer;
};

// A row is an aggregate filled in member order, and the members from errorLine on have defaults,
// so a row for a sound file stops after its points. A row that only wants to name forbidden
// messages must still spell out the ones before them, as in "0, {}, {...}". New members belong at
// the end, with a default, or the existing rows shift.
struct ReaderCase {
    // Becomes part of the test's name, so googletest allows only letters, digits and underscores
    // in it, and no two rows of the same reader may share one. A duplicate or a blank in the name
    // stops the test program when the rows are registered.
    const char* name;
    // Plain ASCII such as "NEZ", "CSV" or "ENZ". The test widens it character by character to look
    // the format up, which works for ASCII only.
    const char* reader; // registry name
    // Bytes rather than characters, because the rows cover code page 949, UTF-8 with and without
    // its mark, UTF-16, Ctrl-Z and NUL bytes. A string literal converted directly would end at its
    // first NUL, so the row with NULs builds its string with an explicit length.
    std::string text;   // the file's bytes
    // In the order of the file, since the test compares entry i with the site's handle i. Lines
    // that give no point have no entry here. An empty list also demands that the drawing got no
    // new layer.
    std::vector<Expected> points;
    int errorLine = 0;                   // line of the reported problem; 0 none, -1 any
    // Whole messages or parts of them. A leading "\n" stands for the line end that is printed in
    // front of a message, and the test takes it off before searching. A middle part is enough
    // where the rest depends on the sample, as with the log files, whose counts of lines are left
    // out.
    std::vector<std::wstring> said = {}; // printed on the command line
    // Fragments that must be absent, so that a line refused for one reason is not reported for a
    // second one as well. They are searched as they stand, without taking off a leading "\n",
    // which is why the rows give bare words here.
    std::vector<std::wstring> notSaid = {};
};

// googletest finds this function by argument-dependent lookup, so it has to stay in the same
// namespace as ReaderCase. Without it a failing row would be shown as a dump of the object's bytes
// instead of its name.
void PrintTo(const ReaderCase& c, std::ostream* os)
{
    *os << c.name;
}

// SiteTest is also used by the plain TEST_F tests below and so carries no parameter of its own;
// WithParamInterface adds the row to it. googletest builds a new fixture object for every row. The
// layer check depends on that fresh start: a layer left over from an earlier row would count as
// one too many.
class ReaderTable : public SiteTest, public ::testing::WithParamInterface<ReaderCase> {};

// Goes from the handle text to the object id and from there to the layer name, so the answer comes
// from the drawing and not from what the reader remembers. A handle that does not resolve or a
// missing layer ends as an empty string, which equals no expected layer, so the caller's
// comparison fails too.
std::wstring layerOf(const std::wstring& handle)
{
    ZcDbObjectId id;
    // EXPECT and not ASSERT: the ASSERT macros return without a value and cannot be used in a
    // function that returns a string. After a failure the function carries on with the id it has.
    EXPECT_EQ(SiteUtil::handleStrToObjId(handle.c_str(), id), 0);
    // The name comes back in a buffer that the caller has to release, which is done below once the
    // text has been copied.
    wchar_t* layer = SiteUtil::getEntLayer(id);
    // A std::wstring must not be built from a null pointer, so null becomes an empty string. The
    // copy has to be taken before the buffer is released in the next step.
    std::wstring out = layer ? layer : L"";
    zcutDelBuffer(layer);
    return out;
}

// The layers of the drawing but "0".
std::set<std::wstring> layersMade(ZcDbDatabase* db)
{
    // A set, so that the comparison with the expected layers depends neither on the order of the
    // table nor on how many points share a layer.
    std::set<std::wstring> out;
    COpenObjectOf<ZcDbLayerTable> table(db->layerTableId());
    ZcDbSymbolTableIterator* it = nullptr;
    // newIterator is only reached when the table is open, because || stops at the first true part.
    // The early return leaves an empty set, which fails the comparison for every row that expects
    // points.
    if (!table.isOpen() || table->newIterator(it) != Zcad::eOk)
        return out;
    // The iterator starts on the first record, so the loop only asks whether it is done and steps
    // on. The step stands in the loop head so that the continue below cannot skip it and loop for
    // ever.
    for (; !it->done(); it->step()) {
        ZcDbLayerTableRecord* layer = nullptr;
        // A record that could not be opened is passed over without a close, since there is nothing
        // open to close.
        if (it->getRecord(layer, ZcDb::kForRead) != Zcad::eOk)
            continue;
        // Layer "0" exists in every drawing and says nothing about the read, so it is left out.
        // Whatever remains was made by the reader.
        if (layer->name() != L"0")
            out.insert(layer->name());
        // Each record opened by getRecord has to be closed again, or it stays open for reading and
        // a later open for writing is refused. The close comes last because the name is read from
        // the open record.
        layer->close();
    }
    // newIterator hands the iterator over to the caller, who deletes it. There is no return
    // between the loop and this line, so it is freed on every path that created it.
    delete it;
    return out;
}

} // namespace

// Runs one row from start to end: write the bytes to a scratch file, read them through the
// registered format, then compare the result, the messages, the list, the layers and at last each
// point as stored in the drawing. The checks on the result use EXPECT, so that a failing row also
// shows its messages; ASSERT is kept for what later steps would crash on.
TEST_P(ReaderTable, ReadsThePointsOfTheFile)
{
    const ReaderCase& c = GetParam();
    // Has to come before the lookup, which otherwise finds no format. Every test that looks a
    // format up calls it for itself, so a single test can be run alone with a filter.
    registerAllPointFileFormats();
    const PointFileFormat* format =
        findPointFileFormat(std::wstring(c.reader, c.reader + std::strlen(c.reader)));
    // The pointer is used right below, so a row with an unknown reader name must stop here.
    ASSERT_NE(format, nullptr);
    const std::wstring path = scratch.write("points.txt", c.text);
    // The site and its own drawing are passed together; only then are the points listed in the
    // site. A read into another drawing lists nothing, as a test further down shows.
    const PointFileReadResult result = format->read(*site, path.c_str(), db());
    // The status stays 0 even for an empty file or one that is refused as no coordinate list.
    // Those are told by the error text; RTERROR is for a file that cannot be opened.
    EXPECT_EQ(result.status, 0);
    // The file name is taken over in every row, also in those that give no point at all.
    EXPECT_EQ(site->pointFileName, CString(path));
    // A row without a problem must leave the error text empty. Because of this, a new warning
    // added to the reader shows up as a failure in each sound row it touches.
    if (c.errorLine == 0) {
        EXPECT_TRUE(result.error.empty());
    } else {
        EXPECT_FALSE(result.error.empty());
    }
    // Left out for -1, where the problem belongs to the whole file or the row does not fix a line.
    if (c.errorLine > 0) {
        EXPECT_EQ(result.errorLine, c.errorLine);
    }
    // The transcript's first line has no line end before it.
    for (const std::wstring& message : c.said)
        EXPECT_TRUE(said(message.substr(message.starts_with(L"\n") ? 1 : 0)))
            << host::wideToUtf8(transcript());
    // The transcript is printed with a failure, because the missing or unwanted words alone do not
    // tell what the reader said instead.
    for (const std::wstring& message : c.notSaid)
        EXPECT_FALSE(said(message)) << host::wideToUtf8(transcript());
    // ASSERT, since the loop below indexes pointHandles by the positions of the expected points
    // and would run past the end if fewer had been made.
    ASSERT_EQ(site->GetNOfPts(), static_cast<int>(c.points.size()));
    // Equal to the length of the list only because the site started empty; created counts the
    // points of this one read.
    EXPECT_EQ(result.created, static_cast<int>(c.points.size()));
    // Built from the points alone, so that a layer is expected exactly when a point lies on it.
    // With the codes "A/B:C", "A:B/C", "W" and "A/B:C" four points give two layers, "A_B_C" and
    // "W".
    std::set<std::wstring> layers;
    for (const Expected& e : c.points)
        layers.insert(e.layer);
    // The sets must be equal, which checks both directions: a missing layer fails, and so does one
    // made for a line that then gave no point.
    EXPECT_EQ(layersMade(db()), layers) << "no layer without a point";
    for (std::size_t i = 0; i < c.points.size(); ++i) {
        const Expected& e = c.points[i];
        // The point is fetched through its handle from the drawing, so a value that the reader
        // parsed correctly but stored wrongly is noticed here.
        const SurvPoint pt = read(site->pointHandles[i].str());
        EXPECT_EQ(std::wstring(pt.pointNo), e.number) << "point " << i;
        EXPECT_DOUBLE_EQ(pt.x, e.x) << "point " << i;
        EXPECT_DOUBLE_EQ(pt.y, e.y) << "point " << i;
        EXPECT_DOUBLE_EQ(pt.z, e.z) << "point " << i;
        EXPECT_EQ(std::wstring(pt.code), e.code) << "point " << i;
        // The index is the place in the list and starts at 0, while running numbers start at 1. In
        // an unnumbered list the point numbered "1" therefore has index 0.
        EXPECT_EQ(pt.index, static_cast<int>(i));
        EXPECT_EQ(layerOf(pt.handle), e.layer) << "point " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Nez, ReaderTable,
    ::testing::Values(
        ReaderCase{"NoNumberColumn",
                   "NEZ",
                   "101.5 2050.25 12.0\n102.5 2051.0 13.0\n",
                   {{L"1", 2050.25, 101.5, 12.0, L"", L"NOCODE"},
                    {L"2", 2051.0, 102.5, 13.0, L"", L"NOCODE"}}},
        ReaderCase{"WholeFirstFieldIsANumber",
                   "NEZ",
                   "1 101.5 2050.25 12.0\n",
                   {{L"1", 2050.25, 101.5, 12.0, L"", L"NOCODE"}}},
        ReaderCase{"CommaFieldsAndCodeBeforeTilde",
                   "NEZ",
                   "P7,100.0,200.0,30.0,MH~note\n",
                   {{L"P7", 200.0, 100.0, 30.0, L"MH", L"MH"}}},
        ReaderCase{"TrailingBlankIsNoCode",
                   "NEZ",
                   "P8 1.0 2.0 3.0 \n",
                   {{L"P8", 2.0, 1.0, 3.0, L"", L"NOCODE"}}},
        ReaderCase{"NumberCutTo15AndSaid",
                   "NEZ",
                   "ABCDEFGHIJKLMNOPQRST 1.0 2.0 3.0\n",
                   {{L"ABCDEFGHIJKLMNO", 2.0, 1.0, 3.0, L"", L"NOCODE"}},
                   1,
                   {L"\n1 행의 측점 번호 'ABCDEFGHIJKLMNOPQRST' 이(가) 15 자를 넘어 "
                    L"'ABCDEFGHIJKLMNO' (으)로 줄였습니다."}},
        ReaderCase{"CommentsAndGisLinesSkipped",
                   "NEZ",
                   "/ header\n;comment\n$gis=whatever\n101.5 2050.25 12.0\n; more\n102.5 1.0 2.0\n",
                   {{L"1", 2050.25, 101.5, 12.0, L"", L"NOCODE"},
                    {L"2", 1.0, 102.5, 2.0, L"", L"NOCODE"}}},
        ReaderCase{"BlankLinesDoNotEndTheFile",
                   "NEZ",
                   "A1 1 2 3 W\n\n   \nA2 4 5 6 W\n",
                   {{L"A1", 2, 1, 3, L"W", L"W"}, {L"A2", 5, 4, 6, L"W", L"W"}}},
        ReaderCase{"CrLfAndTabs",
                   "NEZ",
                   "A1\t1\t2\t3\tCURB  \r\nA2 4 5 6\r\n",
                   {{L"A1", 2, 1, 3, L"CURB", L"CURB"}, {L"A2", 5, 4, 6, L"", L"NOCODE"}}},
        ReaderCase{"CodeWithBlanksAndCommasInside",
                   "NEZ",
                   "A1 1 2 3 MH note,2\n",
                   {{L"A1", 2, 1, 3, L"MH note,2", L"MH note_2"}}},
        ReaderCase{"CodeCharactersNoLayerHoldsAndCodesSharingALayer",
                   "NEZ",
                   "A1 1 2 3 A/B:C\nA2 4 5 6 A:B/C\nA3 7 8 9 W\nA4 1 1 1 A/B:C\n",
                   {{L"A1", 2, 1, 3, L"A/B:C", L"A_B_C"},
                    {L"A2", 5, 4, 6, L"A:B/C", L"A_B_C"},
                    {L"A3", 8, 7, 9, L"W", L"W"},
                    {L"A4", 1, 1, 1, L"A/B:C", L"A_B_C"}}},
        ReaderCase{"KoreanCode",
                   "NEZ",
                   cp949(L"BM1 100.000 200.000 30.000 맨홀\n"),
                   {{L"BM1", 200, 100, 30, L"맨홀", L"맨홀"}}},
        ReaderCase{"MissingElevationIsReportedAndTheReadingGoesOn",
                   "NEZ",
                   "A1 1 2 3\nA2 4 5\nA3 7 8 9\n",
                   {{L"A1", 2, 1, 3, L"", L"NOCODE"}, {L"A3", 8, 7, 9, L"", L"NOCODE"}},
                   2},
        ReaderCase{"NumberAloneIsReported",
                   "NEZ",
                   "A1 1 2 3\nA2\n",
                   {{L"A1", 2, 1, 3, L"", L"NOCODE"}},
                   2},
        ReaderCase{"HeaderLineIsReportedNotAPointAtZero",
                   "NEZ",
                   "PNO N E Z\n1 100.0 200.0 30.0 MH\n",
                   {{L"1", 200, 100, 30, L"MH", L"MH"}},
                   1},
        ReaderCase{"HeaderBeforePointsWithoutNumbers",
                   "NEZ",
                   "N E Z\n100.5 200.5 30.5\n",
                   {{L"1", 200.5, 100.5, 30.5, L"", L"NOCODE"}},
                   1},
        ReaderCase{"CoordinateThatOnlyBeginsWithANumberIsReported",
                   "NEZ",
                   "1 100.0 200.0 30.0\n2 2x0 abc 11.5 A\n3 101.0 201.0 31.0\n",
                   {{L"1", 200, 100, 30, L"", L"NOCODE"}, {L"3", 201, 101, 31, L"", L"NOCODE"}},
                   2},
        ReaderCase{"NanAndInfinityAreNoCoordinates",
                   "NEZ",
                   "1 100.0 200.0 nan\n2 inf 200.0 30.0\n3 101.0 201.0 31.0\n",
                   {{L"3", 201, 101, 31, L"", L"NOCODE"}},
                   1},
        ReaderCase{"TruncatedLastLine",
                   "NEZ",
                   "A1 1 2 3\nA2 4.5 6",
                   {{L"A1", 2, 1, 3, L"", L"NOCODE"}},
                   2},
        ReaderCase{"OverflowIsNoCoordinate", "NEZ", "A1 1e999 2 3\n", {}, 1},
        ReaderCase{"FieldWithoutNumberIsNoCoordinate", "NEZ", "A1 abc 2 3\n", {}, 1},
        ReaderCase{"EmptyFileIsAProblem", "NEZ", "", {}, -1},
        ReaderCase{"OnlyCommentsIsAProblem", "NEZ", "; nothing\n", {}, -1},
        ReaderCase{"LongLineIsPassedOverNotReadInPart",
                   "NEZ",
                   "A1 1 2 3 " + std::string(300, 'X') + "\nA2 4 5 6\n",
                   {{L"A2", 5, 4, 6, L"", L"NOCODE"}},
                   1},
        ReaderCase{"BytesThatAreNoTextAreReplacedInTheCodeAndTheReadingGoesOn",
                   "NEZ",
                   "A1 1 2 3\nA2 4 5 6 \xff\xff\nA3 7 8 9\n",
                   {{L"A1", 2, 1, 3, L"", L"NOCODE"},
                    {L"A2", 5, 4, 6, L"\uFFFD\uFFFD", L"\uFFFD\uFFFD"},
                    {L"A3", 8, 7, 9, L"", L"NOCODE"}},
                   2},
        ReaderCase{"Utf8WithoutByteOrderMark",
                   "NEZ",
                   "1 1 2 3 A\n2 4 5 6 B\n3 7 8 9 \xEB\xA7\xA8\xED\x99\x80\n4 1 1 1 C\n",
                   {{L"1", 2, 1, 3, L"A", L"A"},
                    {L"2", 5, 4, 6, L"B", L"B"},
                    {L"3", 8, 7, 9, L"맨홀", L"맨홀"},
                    {L"4", 1, 1, 1, L"C", L"C"}}},
        ReaderCase{"Utf8WithByteOrderMark",
                   "CSV",
                   "\xEF\xBB\xBF"
                   "1,1,2,3,\xEB\xA7\xA8\xED\x99\x80\n2,4,5,6,B\n",
                   {{L"1", 2, 1, 3, L"맨홀", L"맨홀"}, {L"2", 5, 4, 6, L"B", L"B"}}},
        ReaderCase{"CsvEmptyFieldKeepsItsColumn",
                   "CSV",
                   "A1,1,,3,MH\nA2,4,5,6\n",
                   {{L"A2", 5, 4, 6, L"", L"NOCODE"}},
                   1},
        ReaderCase{"CsvLineWithoutCoordinatesIsReportedAndTheReadingGoesOn",
                   "CSV",
                   "1,100.0,200.0,30.0,A\n2,,,11.5,A\n3,101.0,201.0,31.0,A\n",
                   {{L"1", 200, 100, 30, L"A", L"A"}, {L"3", 201, 101, 31, L"A", L"A"}},
                   2},
        ReaderCase{"CsvEmptyCodeField",
                   "CSV",
                   "A1,1,2,3,,\nA2,4,5,6,W\n",
                   {{L"A1", 2, 1, 3, L"", L"NOCODE"}, {L"A2", 5, 4, 6, L"W", L"W"}}},
        ReaderCase{"CsvEmptyNumberGetsTheRunningNumber",
                   "CSV",
                   ",1,2,3\nB,4,5,6\n",
                   {{L"1", 2, 1, 3, L"", L"NOCODE"}, {L"B", 5, 4, 6, L"", L"NOCODE"}}},
        ReaderCase{"CsvBlanksAroundCommas",
                   "CSV",
                   "A1 , 1 , 2 , 3 , MH \n",
                   {{L"A1", 2, 1, 3, L"MH", L"MH"}}},
        ReaderCase{"TildeRightAfterTheElevationIsNoCode",
                   "NEZ",
                   "A1 1 2 3 ,  ~MH\nA2 4 5 6~MH\n",
                   {{L"A1", 2, 1, 3, L"", L"NOCODE"}, {L"A2", 5, 4, 6, L"", L"NOCODE"}}},
        ReaderCase{"CodeTrimmedOfCommasAndTabsUpToTheTilde",
                   "NEZ",
                   "A1 1 2 3\t, K\t1 ,~x y\n",
                   {{L"A1", 2, 1, 3, L"K\t1", L"K_1"}}},
        ReaderCase{"DollarLineThatIsNoGisLineIsAPoint",
                   "NEZ",
                   "$GIS 1 2 3\n",
                   {{L"$GIS", 2, 1, 3, L"", L"NOCODE"}}},
        ReaderCase{"CodesInTurnEachOnItsLayer",
                   "NEZ",
                   "A1 1 2 3 W\nA2 4 5 6 W\nA3 7 8 9 EP\nA4 1 1 1\nA5 2 2 2 W\nA6 3 3 3\n",
                   {{L"A1", 2, 1, 3, L"W", L"W"},
                    {L"A2", 5, 4, 6, L"W", L"W"},
                    {L"A3", 8, 7, 9, L"EP", L"EP"},
                    {L"A4", 1, 1, 1, L"", L"NOCODE"},
                    {L"A5", 2, 2, 2, L"W", L"W"},
                    {L"A6", 3, 3, 3, L"", L"NOCODE"}}},
        ReaderCase{"LaterLinesOfEveryFormReadAsTheFirst",
                   "NEZ",
                   "A1 1.5 2.5 3.5 W\nA2,4.5,5.5,6.5,W\nA3 1e2 2.5m 3.25\n"
                   "A4 1234567890.1234567 -0.5 +7\nA5\t7.25\t8.5\t9.75,X\nA6 .5 -.5 5.\n"
                   "A7 abc 5 6\nA8 1e2 2.5E-1 3.25\n",
                   {{L"A1", 2.5, 1.5, 3.5, L"W", L"W"},
                    {L"A2", 5.5, 4.5, 6.5, L"W", L"W"},
                    {L"A4", -0.5, 1234567890.1234567, 7, L"", L"NOCODE"},
                    {L"A5", 8.5, 7.25, 9.75, L"X", L"X"},
                    {L"A6", -0.5, 0.5, 5, L"", L"NOCODE"},
                    {L"A8", 0.25, 100, 3.25, L"", L"NOCODE"}},
                   3},
        ReaderCase{"NoNumberColumnLaterLinesWithCommas",
                   "NEZ",
                   "101.5 2050.25 12.0\n102.5,2051.0,13.0\n",
                   {{L"1", 2050.25, 101.5, 12.0, L"", L"NOCODE"},
                    {L"2", 2051.0, 102.5, 13.0, L"", L"NOCODE"}}},
        ReaderCase{"NumberedListWhoseFirstPointHasNoElevation",
                   "NEZ",
                   "7 5210.50 3120.25\n8 5211.75 3121.50 44.10 PEG\n9 5212.00 3122.00 44.20\n"
                   "10 5213.25 3122.75 44.35 PEG\n",
                   {{L"8", 3121.50, 5211.75, 44.10, L"PEG", L"PEG"},
                    {L"9", 3122.00, 5212.00, 44.20, L"", L"NOCODE"},
                    {L"10", 3122.75, 5213.25, 44.35, L"PEG", L"PEG"}},
                   1,
                   {L"\n1 행의 측점에 표고가 없어 건너뜁니다."},
                   {L"으로도 읽힐 수 있으니"}},
        ReaderCase{"UnnumberedPointsFollowedByNumberedOnes",
                   "NEZ",
                   "100 200 30\n1 101.5 201.5 31\n",
                   {{L"1", 201.5, 101.5, 31, L"", L"NOCODE"}},
                   1,
                   {L"\n1 행의 측점에 표고가 없어 건너뜁니다."}},
        ReaderCase{"GnssLogIsNoCoordinateList",
                   "NEZ",
                   "$GPGSV,3,1,11,02,28,259,33,04,12,212,27,05,34,305,30,07,79,138,31*7F\n"
                   "$GPGSV,3,2,11,08,51,203,30,09,45,215,32,10,69,057,21,13,22,169,25*7B\n"
                   "$GPGSV,3,3,11,16,07,095,,20,33,301,28,27,02,045,*4A\n"
                   "$GPGSA,A,3,02,04,05,07,08,09,10,13,,,,,1.8,1.0,1.5*33\n",
                   {},
                   -1,
                   {L"\n좌표 목록 파일이 아닙니다: 파일 곳곳에서 살펴본, 측점이 될 3 행 가운데 3 "
                    L"행이 번호 자리에 레코드 이름($GPGSV)을 되풀이하고 코드 자리에 또 하나의 "
                    L"레코드(숫자와 구분자)를 담고 있어 측점을 만들지 않았습니다."}},
        ReaderCase{"RawTotalStationLogIsNoCoordinateList",
                   "NEZ",
                   "JOB,SITE7\nOS,1,1.500\nBS,100,1.500\n"
                   "SS,2,1.500,8.986,90.1234,271.5012,PEG\n"
                   "SS,3,1.500,12.415,89.5830,12.0015,PEG\n"
                   "SS,4,1.600,20.002,91.0012,145.3340,WALL\n",
                   {},
                   -1,
                   {L"\n좌표 목록 파일이 아닙니다: 파일 곳곳에서 살펴본, 측점이 될 3 행 가운데 3 "
                    L"행이 번호 자리에 레코드 이름(SS)을 되풀이하고 코드 자리에 또 하나의 "
                    L"레코드(숫자와 구분자)를 담고 있어 측점을 만들지 않았습니다."}},
        ReaderCase{"TotalStationLogWithALongHeadIsNoCoordinateList",
                   "NEZ",
                   totalStationLog(),
                   {},
                   -1,
                   {L"행이 번호 자리에 레코드 이름(SS)을 되풀이하고"}},
        ReaderCase{"GnssLogWithItsFixesFirstIsNoCoordinateList",
                   "NEZ",
                   gnssLog(),
                   {},
                   -1,
                   {L"행이 번호 자리에 레코드 이름($GPGSV)을 되풀이하고"}},
        ReaderCase{"CodeHoldingAFurtherRecordIsReadAndReported",
                   "NEZ",
                   "A1 1.5 2.5 3.5 MH\nA2 4.5 5.5 6.5 7.5,8.5,9.5\nA4 1.5 1.5 1.5 W\n",
                   {{L"A1", 2.5, 1.5, 3.5, L"MH", L"MH"},
                    {L"A2", 5.5, 4.5, 6.5, L"7.5,8.5,9.5", L"7.5_8.5_9.5"},
                    {L"A4", 1.5, 1.5, 1.5, L"W", L"W"}},
                   2,
                   {L"\n2 행의 코드에 또 하나의 레코드로 읽히는 숫자들이 있습니다."}},
        ReaderCase{"LastLineCutInsideItsElevationIsReadAndReported",
                   "CSV",
                   "1,5210.500,201127.113,103.535\n2,5211.500,201127.114,103.537\n"
                   "3,5212.500,201127.115,1",
                   {{L"1", 201127.113, 5210.5, 103.535, L"", L"NOCODE"},
                    {L"2", 201127.114, 5211.5, 103.537, L"", L"NOCODE"},
                    {L"3", 201127.115, 5212.5, 1, L"", L"NOCODE"}},
                   3,
                   {L"\n3 행이 줄 끝 없이 숫자로 끝나 있어 파일이 잘렸을 수 있습니다. 그 측점을 "
                    L"확인하십시오."}},
        ReaderCase{"LastLineEndingInThePointIsReported",
                   "NEZ",
                   "1 5210.500 201127.113 103.535\n2 5211.500 201127.114 103.",
                   {{L"1", 201127.113, 5210.5, 103.535, L"", L"NOCODE"},
                    {L"2", 201127.114, 5211.5, 103, L"", L"NOCODE"}},
                   2},
        ReaderCase{"SoundLastLineWithoutItsLineEndIsNotReported",
                   "NEZ",
                   "1 5210.500 201127.113 103.535\n2 5211.500 201127.114 103.537",
                   {{L"1", 201127.113, 5210.5, 103.535, L"", L"NOCODE"},
                    {L"2", 201127.114, 5211.5, 103.537, L"", L"NOCODE"}}},
        ReaderCase{"TextAfterCtrlZIsReported",
                   "NEZ",
                   "1 1.5 2.5 3.5\n2 4.5 5.5 6.5\n\x1a"
                   "3 7.5 8.5 9.5\n",
                   {{L"1", 2.5, 1.5, 3.5, L"", L"NOCODE"}, {L"2", 5.5, 4.5, 6.5, L"", L"NOCODE"}},
                   3,
                   {L"\n3 행의 파일 끝 표시(Ctrl-Z) 뒤에 있는 글은 읽지 않았습니다."}},
        ReaderCase{"CtrlZAtTheEndIsNoProblem",
                   "NEZ",
                   "1 1.5 2.5 3.5\n\x1a\r\n",
                   {{L"1", 2.5, 1.5, 3.5, L"", L"NOCODE"}}},
        ReaderCase{"SeparatorTheListDoesNotTakeIsNamed",
                   "NEZ",
                   "1|101.5|201.5|31.0\n2|102.5|202.5|32.0\n",
                   {},
                   1,
                   {L"\n1 행에 좌표가 없어 건너뜁니다: '|' 는 구분자가 아닙니다 (필드는 빈칸, 탭, "
                    L"쉼표로 나눕니다).",
                    L"\n2 행에 좌표가 없어 건너뜁니다: '|' 는 구분자가 아닙니다 (필드는 빈칸, 탭, "
                    L"쉼표로 나눕니다)."}},
        ReaderCase{"NumberedLinesWithoutElevationAreReportedAndTheOthersReadNumbered",
                   "NEZ",
                   "1 5310.250 3240.500\n2 5311.500 3241.750\n3 5312.750 3243.000\n"
                   "4 5314.00 3244.25 51.30 PEG\n5 5315.00 3245.50 51.40 KERB\n",
                   {{L"4", 3244.25, 5314.00, 51.30, L"PEG", L"PEG"},
                    {L"5", 3245.50, 5315.00, 51.40, L"KERB", L"KERB"}},
                   1,
                   {L"\n1 행의 측점에 표고가 없어 건너뜁니다.",
                    L"\n2 행의 측점에 표고가 없어 건너뜁니다.",
                    L"\n3 행의 측점에 표고가 없어 건너뜁니다."},
                   {L"으로도 읽힐 수 있으니"}},
        ReaderCase{"CsvNumberedLineWithoutElevation",
                   "CSV",
                   "1,5310.250,3240.500\n2,5314.00,3244.25,51.30,PEG\n",
                   {{L"2", 3244.25, 5314.00, 51.30, L"PEG", L"PEG"}},
                   1,
                   {L"\n1 행의 측점에 표고가 없어 건너뜁니다."}},
        ReaderCase{"ListOfPointsWithoutElevationSaysItCouldBeReadUnnumbered",
                   "NEZ",
                   "1 5310.250 3240.500\n2 5311.500 3241.750\n",
                   {},
                   1,
                   {L"\n2 행의 측점에 표고가 없어 건너뜁니다.",
                    L"\n" + kNumberedTaken +
                        L" 1-2 행은 측점 번호가 없는 목록(좌표, 좌표, 표고, 코드)으로도 읽힐 수 "
                        L"있으니 그 측점을 확인하십시오."}},
        ReaderCase{"FourDecimalNumbersAreUnnumberedWithACodeAndNamedOnce",
                   "NEZ",
                   "5310.250 3240.500 51.300 0.015\n5311.500 3241.750 51.420 0.012\n"
                   "5312.750 3243.000 51.550 0.015\n",
                   {{L"1", 3240.5, 5310.25, 51.3, L"0.015", L"0.015"},
                    {L"2", 3241.75, 5311.5, 51.42, L"0.012", L"0.012"},
                    {L"3", 3243.0, 5312.75, 51.55, L"0.015", L"0.015"}},
                   1,
                   {L"\n" + kUnnumberedTaken +
                    L" 1-3 행은 측점 번호가 있는 목록(번호, 좌표, 좌표, 표고, 코드)으로도 읽힐 수 "
                    L"있으니 그 측점을 확인하십시오."}},
        ReaderCase{"DottedNumbersWithWholeElevationsAreReadUnnumberedAndNamed",
                   "CSV",
                   "200.1,5310.25,3240.5,51\n200.2,5311.25,3241.5,52\n",
                   {{L"1", 5310.25, 200.1, 3240.5, L"51", L"51"},
                    {L"2", 5311.25, 200.2, 3241.5, L"52", L"52"}},
                   1,
                   {L"\n" + kUnnumberedTaken + L" 1-2 행은"}},
        ReaderCase{"AListThatShowsItsLayoutNamesOnlyTheLinesReadAgainstTheirFirstField",
                   "NEZ",
                   "5310.250 3240.500 51.300\n5311.500 3241.750 51.420 0.012\n"
                   "5312.750 3243.000 51.550 PEG\n5313 3244.25 51.6 0.02\n",
                   {{L"1", 3240.5, 5310.25, 51.3, L"", L"NOCODE"},
                    {L"2", 3241.75, 5311.5, 51.42, L"0.012", L"0.012"},
                    {L"3", 3243.0, 5312.75, 51.55, L"PEG", L"PEG"},
                    {L"4", 3244.25, 5313, 51.6, L"0.02", L"0.02"}},
                   4,
                   {L"\n" + kUnnumberedTaken + L" 4 행은"}},
        ReaderCase{"WriterOutputWithDottedNumbersIsNumbered",
                   "NEZ",
                   "1.1 4521.3370 1873.0950 12.4000 101\n1.2 4522.3370 1874.0950 12.5000 205\n"
                   "1.3 4523.3370 1875.0950 12.6000\n",
                   {{L"1.1", 1873.095, 4521.337, 12.4, L"101", L"101"},
                    {L"1.2", 1874.095, 4522.337, 12.5, L"205", L"205"},
                    {L"1.3", 1875.095, 4523.337, 12.6, L"", L"NOCODE"}}},
        ReaderCase{"EmptyTabCellKeepsItsColumn",
                   "NEZ",
                   "1\t5310.250\t3240.500\t51.300\t101\n2\t5311.500\t3241.750\t\t207\n"
                   "3\t5312.750\t3243.000\t51.550\t\tPEG\n",
                   {{L"1", 3240.5, 5310.25, 51.3, L"101", L"101"},
                    {L"3", 3243.0, 5312.75, 51.55, L"PEG", L"PEG"}},
                   2,
                   {L"\n2 행의 측점에 표고가 없어 건너뜁니다."}},
        ReaderCase{"TabSheetWithoutElevationsIsNumbered",
                   "NEZ",
                   "1\t5310.25\t3240.5\t\tPEG\n2\t5311.5\t3241.75\t\tKERB\n",
                   {},
                   1,
                   {L"\n1 행의 측점에 표고가 없어 건너뜁니다.",
                    L"\n2 행의 측점에 표고가 없어 건너뜁니다."},
                   {L"으로도 읽힐 수 있으니"}},
        ReaderCase{"NumericColumnsAfterTheElevationAreTheCodeAndTheHeaderIsPassedOver",
                   "CSV",
                   "Name,N,E,H,sN,sE,sH\n1,5310.250,3240.500,51.300,0.015,0.021,PEG\n"
                   "2,5311.500,3241.750,51.420,0.012,0.020,KERB\n",
                   {{L"1", 3240.5, 5310.25, 51.3, L"0.015,0.021,PEG", L"0.015_0.021_PEG"},
                    {L"2", 3241.75, 5311.5, 51.42, L"0.012,0.020,KERB", L"0.012_0.020_KERB"}},
                   1,
                   {L"\n1 행은 열 이름 행으로 보고 건너뜁니다."},
                   {L"또 하나의 레코드"}},
        ReaderCase{"TwoNumbersAfterTheElevationAreTheCode",
                   "NEZ",
                   "1 5310.250 3240.500 51.300 101 2\n2 5311.500 3241.750 51.420 101 3\n",
                   {{L"1", 3240.5, 5310.25, 51.3, L"101 2", L"101 2"},
                    {L"2", 3241.75, 5311.5, 51.42, L"101 3", L"101 3"}}},
        ReaderCase{"QuotedFieldsAreReadWithoutTheirQuotes",
                   "CSV",
                   "1,5310.250,3240.500,51.300,\"PEG\"\n"
                   "\"2\",\"5311.500\",\"3241.750\",\"51.420\",\"KERB, 2\"\n"
                   "3,5312.750,3243.000,51.550,\"12\"\" PIPE\"~\"note\"\n",
                   {{L"1", 3240.5, 5310.25, 51.3, L"PEG", L"PEG"},
                    {L"2", 3241.75, 5311.5, 51.42, L"KERB, 2", L"KERB_ 2"},
                    {L"3", 3243.0, 5312.75, 51.55, L"12\" PIPE", L"12_ PIPE"}}},
        ReaderCase{"TextGluedAfterAQuotedNumberMakesNoOtherNumber",
                   "CSV",
                   "1,5310.250,3240.500,51.300\n2,5311.500,\"3241\"750,51.420\n",
                   {{L"1", 3240.5, 5310.25, 51.3, L"", L"NOCODE"}},
                   2,
                   {L"\n2 행에 좌표가 없어 건너뜁니다."}},
        ReaderCase{"ThousandsCommaIsReportedNotReadAsTwoFields",
                   "CSV",
                   "1,1001.250,999.000,44.100\n2,1,002.500,998.250,44.300\n"
                   "3,1003.750,997.500,44.500\n",
                   {{L"1", 999.0, 1001.25, 44.1, L"", L"NOCODE"},
                    {L"3", 997.5, 1003.75, 44.5, L"", L"NOCODE"}},
                   2,
                   {L"\n2 행에 좌표가 없어 건너뜁니다: '1,002.500' 는 천 단위 쉼표가 든 숫자로 "
                    L"보입니다 (숫자에 쉼표를 쓰지 않거나 따옴표로 묶으십시오)."}},
        ReaderCase{"QuotedNumberWithThousandsCommasIsRead",
                   "CSV",
                   "1,\"1,002.500\",998.250,44.300\n2,1003.750,997.500,44.500\n"
                   "3,\"1,004,250.125\",\"-1,996.000\",44.700\n",
                   {{L"1", 998.25, 1002.5, 44.3, L"", L"NOCODE"},
                    {L"2", 997.5, 1003.75, 44.5, L"", L"NOCODE"},
                    {L"3", -1996.0, 1004250.125, 44.7, L"", L"NOCODE"}}},
        ReaderCase{"Utf16IsRefusedInOneMessage",
                   "NEZ",
                   utf16Text("1 5310.250 3240.500 51.300\r\n2 5311.500 3241.750 51.420\r\n", true),
                   {},
                   -1,
                   {L"\nUTF-16 LE 텍스트 파일이어서 읽지 않았습니다. 측점 파일은 ANSI(코드 페이지 "
                    L"949)나 UTF-8 텍스트로 저장하여 여십시오."},
                   {L"좌표가 없어", L"코드 페이지 949 의 글자가 아닌"}},
        ReaderCase{"Utf16WithoutByteOrderMarkIsRefused",
                   "CSV",
                   utf16Text("1,5310.250,3240.500,51.300\r\n", false),
                   {},
                   -1,
                   {L"\nUTF-16 BE 텍스트 파일이어서 읽지 않았습니다."}},
        ReaderCase{"EnzEastFirst",
                   "ENZ",
                   "1 101.5 2050.25 12.0\n",
                   {{L"1", 101.5, 2050.25, 12.0, L"", L"NOCODE"}}},
        // Decimal commas: a comma never splits a line that blanks or tabs
        // separate; its lines are named together and give no point.
        ReaderCase{"DecimalCommaTabLinesAreNamedTogetherAndGiveNoPoint",
                   "NEZ",
                   "1\t5210,5\t3120,25\t44,1\n2\t5211,5\t3121,25\t44,2\n",
                   {},
                   1,
                   {L"\n1-2 행은 숫자의 소수점을 쉼표로 썼으므로('5210,5') 측점을 만들지 "
                    L"않았습니다. 소수점을 마침표(.)로 바꾸어 저장한 뒤 여십시오."},
                   {L"열 이름", L"좌표가 없어"}},
        ReaderCase{"DecimalCommaBlankLinesAmongSoundOnesAreNamedOnce",
                   "NEZ",
                   "1 5310.25 3240.5 51.3 PEG\n2 5311,25 3241,5 51,3 PEG\n"
                   "3 5312.25 3242.5 51.5 PEG\n4 5313,250 3243,500 51,600\n",
                   {{L"1", 3240.5, 5310.25, 51.3, L"PEG", L"PEG"},
                    {L"3", 3242.5, 5312.25, 51.5, L"PEG", L"PEG"}},
                   2,
                   {L"\n2, 4 행은 숫자의 소수점을 쉼표로 썼으므로('5311,25') 측점을 만들지 "
                    L"않았습니다."}},
        ReaderCase{"DecimalCommaLinesWithoutNumbers",
                   "NEZ",
                   "5311,25\t3241,5\t51,3\n5312,25\t3242,5\t51,4\n",
                   {},
                   1,
                   {L"\n1-2 행은 숫자의 소수점을 쉼표로 썼으므로('5311,25')"}},
        // A code after the elevation is text: only the fields that a point's
        // coordinates take tell a line written with decimal commas.
        ReaderCase{"CodeLikeADecimalCommaAfterTheElevationOfAnUnnumberedListIsText",
                   "NEZ",
                   "5310.250 3240.500 51.300 1,5\n5311.500 3241.750 51.420 0,25\n"
                   "5312.750\t3243.000\t51.550\t2,5~note\n",
                   {{L"1", 3240.5, 5310.25, 51.3, L"1,5", L"1_5"},
                    {L"2", 3241.75, 5311.5, 51.42, L"0,25", L"0_25"},
                    {L"3", 3243.0, 5312.75, 51.55, L"2,5", L"2_5"}}},
        ReaderCase{"DecimalCommasWithThousandsSeparatorsAreNamedSo",
                   "NEZ",
                   "P1\t5.210,500\t3.120,250\t44,100\tPEG\nP2\t5.211,500\t3.121,250\t44,200\tPEG\n",
                   {},
                   1,
                   {L"\n1-2 행은 숫자의 소수점을 쉼표로 썼으므로('5.210,500') 측점을 만들지 "
                    L"않았습니다."},
                   {L"열 이름", L"좌표가 없어"}},
        ReaderCase{"SemicolonListWithDecimalCommasIsNamedSoNotAsAHeader",
                   "CSV",
                   "1;5311,250;3241,500;51,300;PEG\n2;5312,250;3242,500;51,400;PEG\n",
                   {},
                   1,
                   {L"\n1-2 행은 숫자의 소수점을 쉼표로 썼으므로('5311,250')"},
                   {L"열 이름"}},
        ReaderCase{"SemicolonListWithDecimalPointsNamesItsSeparator",
                   "CSV",
                   "1;5311.250;3241.500;51.300;PEG\n",
                   {},
                   1,
                   {L"\n1 행에 좌표가 없어 건너뜁니다: ';' 는 구분자가 아닙니다"}},
        ReaderCase{"CommasAfterTheElevationOfABlankLineStayInTheCode",
                   "NEZ",
                   "A5\t7.25\t8.5\t9.75,X\nA6 1.5 2.5 3.5 K,1,2\n",
                   {{L"A5", 8.5, 7.25, 9.75, L"X", L"X"},
                    {L"A6", 2.5, 1.5, 3.5, L"K,1,2", L"K_1_2"}}},
        // In a comma list a field is what lies between commas.
        ReaderCase{"CsvNameWithABlankIsTheName",
                   "CSV",
                   "CP 1,5310.250,3240.500,51.300\nCP 2,5311.500,3241.750,51.420,PEG\n"
                   "BM 3 old , 5312.750 , 3243.000 , 51.550 , MH note\n",
                   {{L"CP 1", 3240.5, 5310.25, 51.3, L"", L"NOCODE"},
                    {L"CP 2", 3241.75, 5311.5, 51.42, L"PEG", L"PEG"},
                    {L"BM 3 old", 3243.0, 5312.75, 51.55, L"MH note", L"MH note"}}},
        ReaderCase{"CsvNameWithABlankWithoutElevationIsReportedNotShifted",
                   "CSV",
                   "CP 1,5310.250,3240.500\nCP 2,5311.500,3241.750,51.420\n",
                   {{L"CP 2", 3241.75, 5311.5, 51.42, L"", L"NOCODE"}},
                   1,
                   {L"\n1 행의 측점에 표고가 없어 건너뜁니다."}},
        ReaderCase{"CsvNameWithABlankInAListWithoutNumbersIsReported",
                   "CSV",
                   "5310.250,3240.500,51.300\nCP 1,5311.500,3241.750,51.420\n"
                   "5312.750,3243.000,51.550\n",
                   {{L"1", 3240.5, 5310.25, 51.3, L"", L"NOCODE"},
                    {L"2", 3243.0, 5312.75, 51.55, L"", L"NOCODE"}},
                   2,
                   {L"\n2 행에 좌표가 없어 건너뜁니다."}},
        // In a tab list, as a spreadsheet's tab-delimited save writes it, a
        // field is what lies between tabs.
        ReaderCase{"TabNameWithABlankIsTheName",
                   "NEZ",
                   "CP 1\t5310.250\t3240.500\t51.300\tPEG\nCP 2\t5311.500\t3241.750\t51.420\tKERB\n"
                   "BM 3 old\t5312.750\t3243.000\t51.550\tMH note\n",
                   {{L"CP 1", 3240.5, 5310.25, 51.3, L"PEG", L"PEG"},
                    {L"CP 2", 3241.75, 5311.5, 51.42, L"KERB", L"KERB"},
                    {L"BM 3 old", 3243.0, 5312.75, 51.55, L"MH note", L"MH note"}},
                   0,
                   {},
                   {L"으로도 읽힐 수 있으니"}},
        ReaderCase{"TabNameWithABlankUnderAHeaderOfNamesWithBlanks",
                   "NEZ",
                   "Point name\tEasting (m)\tNorthing (m)\tElevation (m)\tCode\r\n"
                   "CP 1\t3240.500\t5310.250\t51.300\tPEG\r\n"
                   "CP 2\t3241.750\t5311.500\t51.420\tKERB\r\n",
                   {{L"CP 1", 3240.5, 5310.25, 51.3, L"PEG", L"PEG"},
                    {L"CP 2", 3241.75, 5311.5, 51.42, L"KERB", L"KERB"}},
                   1,
                   {L"\n1 행은 열 이름 행으로 보고 건너뜁니다. 좌표는 그 열 이름대로 동(E), "
                    L"북(N), 표고 순으로 읽습니다."}},
        ReaderCase{"TabNameWithABlankAndADecimalCommaElevationIsNamed",
                   "NEZ",
                   "CP 1\t5310.250\t3240.500\t51.300\tPEG\nCP 2\t5311.500\t3241.750\t51,420\tKERB\n",
                   {{L"CP 1", 3240.5, 5310.25, 51.3, L"PEG", L"PEG"}},
                   2,
                   {L"\n2 행은 숫자의 소수점을 쉼표로 썼으므로('51,420')"}},
        ReaderCase{"TabListEmptyNameCellIsAPointWithoutANumber",
                   "NEZ",
                   "1\t5310.250\t3240.500\t51.300\t0.015\n\t5311.500\t3241.750\t51.420\t0.012\n"
                   "3\t5312.750\t3243.000\t51.550\t0.015\n",
                   {{L"1", 3240.5, 5310.25, 51.3, L"0.015", L"0.015"},
                    {L"2", 3241.75, 5311.5, 51.42, L"0.012", L"0.012"},
                    {L"3", 3243.0, 5312.75, 51.55, L"0.015", L"0.015"}},
                   0,
                   {},
                   {L"으로도 읽힐 수 있으니"}},
        // A sheet saved with its first column empty: the column is no part
        // of the list.
        ReaderCase{"TabSheetWithItsFirstColumnEmptyIsReadWithoutIt",
                   "NEZ",
                   "\tPoint\tNorthing\tEasting\tElevation\n\t1\t5310.250\t3240.500\t51.300\tPEG\n"
                   "\t2\t5311.500\t3241.750\t51.420\tKERB\n",
                   {{L"1", 3240.5, 5310.25, 51.3, L"PEG", L"PEG"},
                    {L"2", 3241.75, 5311.5, 51.42, L"KERB", L"KERB"}},
                   1,
                   {L"\n1 행은 열 이름 행으로 보고 건너뜁니다."},
                   {L"맞지 않아"}},
        ReaderCase{"TabSheetWithItsFirstColumnEmptyAndALineEditedSinceIsReadWhole",
                   "NEZ",
                   "\t1\t5310.250\t3240.500\t51.300\tPEG\n\t2\t5311.500\t3241.750\t51.420\tKERB\n"
                   "3\t5312.750\t3243.000\t51.550\tPEG\n\t4\t5313.000\t3244.250\t51.600\tPEG\n",
                   {{L"1", 3240.5, 5310.25, 51.3, L"PEG", L"PEG"},
                    {L"2", 3241.75, 5311.5, 51.42, L"KERB", L"KERB"},
                    {L"3", 3243.0, 5312.75, 51.55, L"PEG", L"PEG"},
                    {L"4", 3244.25, 5313.0, 51.6, L"PEG", L"PEG"}}},
        // A sheet of empty first columns and empty number cells, one line
        // edited so that it begins with a coordinate: the others keep their
        // points, the edited line is said.
        ReaderCase{"TabSheetOfEmptyNumberCellsWithOneLineEditedKeepsTheOthers",
                   "NEZ",
                   "\t5309.000\t3239.000\t51.000\t\tPEG\n\t\t5310.250\t3240.500\t51.300\t\tPEG\n"
                   "\t\t5311.500\t3241.750\t51.420\t\tKERB\n",
                   {{L"1", 3240.5, 5310.25, 51.3, L"PEG", L"PEG"},
                    {L"2", 3241.75, 5311.5, 51.42, L"KERB", L"KERB"}},
                   1},
        // Most name cells empty, one point numbered: the cells are the
        // points' numbers.
        ReaderCase{"TabListMostlyWithoutNumbersKeepsTheNumberedPoint",
                   "NEZ",
                   "\t5310.250\t3240.500\t51.300\tPEG\n\t5311.500\t3241.750\t51.420\tKERB\n"
                   "\t5312.750\t3243.000\t51.550\tPEG\n104\t5313.000\t3244.250\t51.600\tPEG\n",
                   {{L"1", 3240.5, 5310.25, 51.3, L"PEG", L"PEG"},
                    {L"2", 3241.75, 5311.5, 51.42, L"KERB", L"KERB"},
                    {L"3", 3243.0, 5312.75, 51.55, L"PEG", L"PEG"},
                    {L"104", 3244.25, 5313.0, 51.6, L"PEG", L"PEG"}}},
        // A line that does not begin with an empty cell speaks for the cell
        // where its first field is a number, even without its elevation: the
        // line is said, not made a point one column over.
        ReaderCase{"CsvSheetMostlyWithoutNumbersKeepsTheCellOfANumberedLineWithoutItsElevation",
                   "CSV",
                   ",5310.250,3240.500,51.300\n,5311.500,3241.750,51.420\n"
                   ",5312.750,3243.000,51.550\n801,5313.000,3244.250,,PEG\n",
                   {{L"1", 3240.5, 5310.25, 51.3, L"", L"NOCODE"},
                    {L"2", 3241.75, 5311.5, 51.42, L"", L"NOCODE"},
                    {L"3", 3243.0, 5312.75, 51.55, L"", L"NOCODE"}},
                   4,
                   {L"\n4 행의 측점에 표고가 없어 건너뜁니다."}},
        ReaderCase{"TabSheetWithItsFirstColumnEmptyAndANumberedLineOfThreeFields",
                   "NEZ",
                   "\t5310.250\t3240.500\t51.300\tPEG\n\t5311.500\t3241.750\t51.420\tKERB\n"
                   "\t5312.750\t3243.000\t51.550\tPEG\n5313\t3244\t51\n",
                   {{L"1", 3240.5, 5310.25, 51.3, L"PEG", L"PEG"},
                    {L"2", 3241.75, 5311.5, 51.42, L"KERB", L"KERB"},
                    {L"3", 3243.0, 5312.75, 51.55, L"PEG", L"PEG"}},
                   4,
                   {L"\n4 행의 측점에 표고가 없어 건너뜁니다."}},
        ReaderCase{"CsvSheetWithItsFirstColumnEmptyIsReadWithoutIt",
                   "CSV",
                   ",1,5310.250,3240.500,51.300,PEG\n,2,5311.500,3241.750,51.420,KERB\n",
                   {{L"1", 3240.5, 5310.25, 51.3, L"PEG", L"PEG"},
                    {L"2", 3241.75, 5311.5, 51.42, L"KERB", L"KERB"}}},
        ReaderCase{"TabListEmptyFirstCellOfAnUnnumberedListIsReported",
                   "NEZ",
                   "5310.250\t3240.500\t51.300\t0.015\n\t3241.750\t51.420\t0.012\n"
                   "5312.750\t3243.000\t51.550\t0.015\n",
                   {{L"1", 3240.5, 5310.25, 51.3, L"0.015", L"0.015"},
                    {L"2", 3243.0, 5312.75, 51.55, L"0.015", L"0.015"}},
                   -1,
                   {L"\n2 행에 좌표가 없어 건너뜁니다."}},
        // Between the separators of a comma or a tab list, a blank is the
        // field's: a name of two numbers is the name, and a coordinate with a
        // blank inside gives no point, never one from part of it.
        ReaderCase{"CsvNameOfTwoNumbersIsTheName",
                   "CSV",
                   "101 1,5310.250,3240.500,51.300\n101 2,5311.500,3241.750,51.420,PEG\n",
                   {{L"101 1", 3240.5, 5310.25, 51.3, L"", L"NOCODE"},
                    {L"101 2", 3241.75, 5311.5, 51.42, L"PEG", L"PEG"}}},
        ReaderCase{"CsvBlankInsideACoordinateIsReportedNotReadInPart",
                   "CSV",
                   "1,5310.250,3240.500,51.300\n2,5311.500,3 241.750,51.420\n"
                   "3,5312.750,3243.000,51.550\n",
                   {{L"1", 3240.5, 5310.25, 51.3, L"", L"NOCODE"},
                    {L"3", 3243.0, 5312.75, 51.55, L"", L"NOCODE"}},
                   2,
                   {L"\n2 행에 좌표가 없어 건너뜁니다."}},
        ReaderCase{"TabNameOfTwoNumbersIsTheName",
                   "NEZ",
                   "12 1\t5310.250\t3240.500\t51.300\tPEG\n12 2\t5311.500\t3241.750\t51.420\tPEG\n",
                   {{L"12 1", 3240.5, 5310.25, 51.3, L"PEG", L"PEG"},
                    {L"12 2", 3241.75, 5311.5, 51.42, L"PEG", L"PEG"}}},
        // A line moved a cell on by a stray separator before it holds one
        // field more than its neighbours: read in their columns, or said
        // where its fields do not show which are the coordinates.
        ReaderCase{"TabNumberedLineMovedOnByAStrayTabIsReadInItsNeighboursColumns",
                   "NEZ",
                   "1\t5310.250\t3240.500\t51.300\n\t2\t5311.500\t3241.750\t51.420\n"
                   "3\t5312.750\t3243.000\t51.550\n",
                   {{L"1", 3240.5, 5310.25, 51.3, L"", L"NOCODE"},
                    {L"2", 3241.75, 5311.5, 51.42, L"", L"NOCODE"},
                    {L"3", 3243.0, 5312.75, 51.55, L"", L"NOCODE"}}},
        ReaderCase{"TabUnnumberedLineMovedOnByAStrayTabIsRead",
                   "NEZ",
                   "5310.250\t3240.500\t51.300\n\t5311.500\t3241.750\t51.420\n"
                   "5312.750\t3243.000\t51.550\n",
                   {{L"1", 3240.5, 5310.25, 51.3, L"", L"NOCODE"},
                    {L"2", 3241.75, 5311.5, 51.42, L"", L"NOCODE"},
                    {L"3", 3243.0, 5312.75, 51.55, L"", L"NOCODE"}}},
        ReaderCase{"TabUnnumberedListWithItsFirstLineAndTwoTogetherMovedOnIsRead",
                   "NEZ",
                   "\t5310.250\t3240.500\t51.300\n5311.500\t3241.750\t51.420\n"
                   "5312.750\t3243.000\t51.550\n\t5313.000\t3244.250\t51.600\n"
                   "\t5314.500\t3245.750\t51.720\n5315.250\t3246.500\t51.800\n"
                   "5316.000\t3247.250\t51.900\n",
                   {{L"1", 3240.5, 5310.25, 51.3, L"", L"NOCODE"},
                    {L"2", 3241.75, 5311.5, 51.42, L"", L"NOCODE"},
                    {L"3", 3243.0, 5312.75, 51.55, L"", L"NOCODE"},
                    {L"4", 3244.25, 5313.0, 51.6, L"", L"NOCODE"},
                    {L"5", 3245.75, 5314.5, 51.72, L"", L"NOCODE"},
                    {L"6", 3246.5, 5315.25, 51.8, L"", L"NOCODE"},
                    {L"7", 3247.25, 5316.0, 51.9, L"", L"NOCODE"}}},
        ReaderCase{"CsvNumberedLineMovedOnByAStrayCommaIsReadInItsNeighboursColumns",
                   "CSV",
                   "1,5310.250,3240.500,51.300,PEG\n,2,5311.500,3241.750,51.420,PEG\n"
                   "3,5312.750,3243.000,51.550,PEG\n",
                   {{L"1", 3240.5, 5310.25, 51.3, L"PEG", L"PEG"},
                    {L"2", 3241.75, 5311.5, 51.42, L"PEG", L"PEG"},
                    {L"3", 3243.0, 5312.75, 51.55, L"PEG", L"PEG"}}},
        // An empty number cell before a code the other lines lack: read
        // with the cell, its coordinates in the columns' decimals.
        ReaderCase{"TabEmptyNumberCellBeforeACodeTheOthersLackIsAPointWithoutANumber",
                   "NEZ",
                   "1\t5310.250\t3240.500\t51.300\n\t5311.500\t3241.750\t51.420\t0.5\n"
                   "3\t5312.750\t3243.000\t51.550\n",
                   {{L"1", 3240.5, 5310.25, 51.3, L"", L"NOCODE"},
                    {L"2", 3241.75, 5311.5, 51.42, L"0.5", L"0.5"},
                    {L"3", 3243.0, 5312.75, 51.55, L"", L"NOCODE"}}},
        ReaderCase{"TabLineMovedOnThatReadsBothWaysAlikeIsReported",
                   "NEZ",
                   "1\t5310.25\t3240.5\t51.3\n\t2\t5311.500\t3241.750\t51.420\n"
                   "3\t5312.75\t3243.0\t51.5\n",
                   {{L"1", 3240.5, 5310.25, 51.3, L"", L"NOCODE"},
                    {L"3", 3243.0, 5312.75, 51.5, L"", L"NOCODE"}},
                   2,
                   {L"\n2 행에 좌표가 없어 건너뜁니다: 앞뒤 행보다 맨 앞에 빈 칸이 하나 더 있어 어느 "
                    L"필드가 좌표인지 알 수 없습니다."}},
        // A named line above lines whose number cells are empty: those are
        // points without numbers, in the named line's columns, also where
        // another line was damaged, or has no elevation.
        ReaderCase{"CsvNamedLineAboveEmptyNumberCellsKeepsTheirColumns",
                   "CSV",
                   "P1,5310.2,3240.500,51.30\n,5311.5,3241.750,51.42\n,5312.7,3243.000\n"
                   ",5313.0,3244.2x0,51.60\n",
                   {{L"P1", 3240.5, 5310.2, 51.3, L"", L"NOCODE"},
                    {L"2", 3241.75, 5311.5, 51.42, L"", L"NOCODE"}},
                   3,
                   {L"\n3 행의 측점에 표고가 없어 건너뜁니다.", L"\n4 행에 좌표가 없어 건너뜁니다."}},
        ReaderCase{"TabNamedLineAboveEmptyNumberCellsKeepsTheirColumns",
                   "NEZ",
                   "M 1\t5310.2\t3240.500\t51.30\n\t5311.5\t3241.750\t51.42\t35\n"
                   "\t5312.7\t3243.000\t51.55\t35\n\t#5313.0\t3244.250\t51.60\t35\n"
                   "\t5314.5\t3245.750\t51.72\t35\n",
                   {{L"M 1", 3240.5, 5310.2, 51.3, L"", L"NOCODE"},
                    {L"2", 3241.75, 5311.5, 51.42, L"35", L"35"},
                    {L"3", 3243.0, 5312.7, 51.55, L"35", L"35"},
                    {L"4", 3245.75, 5314.5, 51.72, L"35", L"35"}},
                   4,
                   {L"\n4 행에 좌표가 없어 건너뜁니다."},
                   {L"으로도 읽힐 수 있으니"}},
        ReaderCase{"CsvNamedLineAboveEmptyNumberCellsWithAccuracyColumns",
                   "CSV",
                   "P1,5310.2500,3240.5,51.300,,0.0150,0.0210\n,5311.5000,3241.7,51.420,0.0120,0.0200\n"
                   ",5312.7500,3243.0\n,5313.0000,3244.2,51.600,0.0110,0.0190\n",
                   {{L"P1", 3240.5, 5310.25, 51.3, L"0.0150,0.0210", L"0.0150_0.0210"},
                    {L"2", 3241.7, 5311.5, 51.42, L"0.0120,0.0200", L"0.0120_0.0200"},
                    {L"3", 3244.2, 5313.0, 51.6, L"0.0110,0.0190", L"0.0110_0.0190"}},
                   3,
                   {L"\n3 행의 측점에 표고가 없어 건너뜁니다."}},
        // An empty number cell's line that holds one field more than the
        // common lines stays a cell where the lines with their numbers are
        // few and one of them is damaged (found by the free-format fuzz
        // target): the empty number cells' columns count.
        ReaderCase{"TabEmptyNumberCellsStayCellsBesideALineWhoseNameRanIntoItsNorthing",
                   "NEZ",
                   "227 1\t885891.0638\t-15860.8\t322265.70\n\t-553939.6009\t26603.6\t642777.72\n"
                   "A3Y-641151.0150\t813640.0\t-135184.00\t154241.966\n\t826796.0810\t-461106.9\t441131.66\t148672.799\n",
                   {{L"227 1", -15860.8, 885891.0638, 322265.7, L"", L"NOCODE"},
                    {L"2", 26603.6, -553939.6009, 642777.72, L"", L"NOCODE"},
                    {L"A3Y-641151.0150", -135184.0, 813640.0, 154241.966, L"", L"NOCODE"},
                    {L"4", -461106.9, 826796.081, 441131.66, L"148672.799", L"148672.799"}}},
        // A line of a sheet with its first column empty broken in two: the
        // part that begins with a coordinate does not turn the others.
        ReaderCase{"CsvSheetWithItsFirstColumnEmptyAndALineBrokenInTwoKeepsTheOthers",
                   "CSV",
                   ",P1,5310.250\n02.0,3240.500,51.300\n,P2,5311.500,3241.750,51.420\n"
                   ",P3,5312.750,3243.000,51.550\n,P4,5313.000,3244.250,51.600\n",
                   {{L"P2", 3241.75, 5311.5, 51.42, L"", L"NOCODE"},
                    {L"P3", 3243.0, 5312.75, 51.55, L"", L"NOCODE"},
                    {L"P4", 3244.25, 5313.0, 51.6, L"", L"NOCODE"}},
                   1,
                   {L"\n1 행에 좌표가 없어 건너뜁니다.", L"\n2 행의 측점에 표고가 없어 건너뜁니다."}},
        // A damaged line that gives no point either way says nothing of a
        // sheet's columns.
        ReaderCase{"TabSheetWithItsFirstColumnEmptyAndALineDamagedToNoPointKeepsTheOthers",
                   "NEZ",
                   "\tCP 1\t5310.250\t3240.500\t51.300\n"
                   "\t\t5311.500\t3241.750\t51.42x\t4\t5312.0\t3242.0\t\t1,5\n"
                   "\t\t5313.000\t3244.250\t51.600\n",
                   {{L"CP 1", 3240.5, 5310.25, 51.3, L"", L"NOCODE"},
                    {L"2", 3244.25, 5313.0, 51.6, L"", L"NOCODE"}},
                   2,
                   {L"\n2 행에 좌표가 없어 건너뜁니다."}},
        // A Ctrl-Z typed into a line of the NEZ writer's dotted numbers: the
        // line it cuts does not turn the lines before it.
        ReaderCase{"DottedNumbersBeforeALineCutByCtrlZStayNumbers",
                   "NEZ",
                   "1.8 5310.25 3240.50 51.30\n2.1 5311.50 3241.75 51.42\n"
                   "3.3 5312.75 3243.00 5\x1a"
                   "1.55\n4.1 5313.00 3244.25 51.60\n",
                   {{L"1.8", 3240.5, 5310.25, 51.3, L"", L"NOCODE"},
                    {L"2.1", 3241.75, 5311.5, 51.42, L"", L"NOCODE"},
                    {L"3.3", 3243.0, 5312.75, 5.0, L"", L"NOCODE"}},
                   3,
                   {L"\n3 행의 파일 끝 표시(Ctrl-Z) 뒤에 있는 글은 읽지 않았습니다."}},
        // Columns that agree on every line make a list whatever the first
        // field repeats.
        ReaderCase{"FeatureListWithAttributesAfterTheElevationIsAList",
                   "CSV",
                   "TREE,5310.000,3240.000,51.300,0.30,12\nTREE,5311.000,3241.000,51.400,0.25,10\n"
                   "TREE,5312.000,3242.000,51.500,0.40,14\nLIGHT,5313.000,3243.000,51.600,0.20,6\n",
                   {{L"TREE", 3240.0, 5310.0, 51.3, L"0.30,12", L"0.30_12"},
                    {L"TREE", 3241.0, 5311.0, 51.4, L"0.25,10", L"0.25_10"},
                    {L"TREE", 3242.0, 5312.0, 51.5, L"0.40,14", L"0.40_14"},
                    {L"LIGHT", 3243.0, 5313.0, 51.6, L"0.20,6", L"0.20_6"}},
                   0,
                   {},
                   {L"좌표 목록 파일이 아닙니다", L"또 하나의 레코드"}},
        ReaderCase{"FeatureListWithANoteLineReportsTheLineAndReadsTheRest",
                   "CSV",
                   "TREE,5310.000,3240.000,51.300,0.30,12\nNOTE,checked,2019\n"
                   "TREE,5311.000,3241.000,51.400,0.25,10\nTREE,5312.000,3242.000,51.500,0.40,14\n"
                   "LIGHT,5313.000,3243.000,51.600,0.20,6\n",
                   {{L"TREE", 3240.0, 5310.0, 51.3, L"0.30,12", L"0.30_12"},
                    {L"TREE", 3241.0, 5311.0, 51.4, L"0.25,10", L"0.25_10"},
                    {L"TREE", 3242.0, 5312.0, 51.5, L"0.40,14", L"0.40_14"},
                    {L"LIGHT", 3243.0, 5313.0, 51.6, L"0.20,6", L"0.20_6"}},
                   2,
                   {L"\n2 행에 좌표가 없어 건너뜁니다."},
                   {L"좌표 목록 파일이 아닙니다"}},
        // A header's column names are followed, or said not to be.
        ReaderCase{"HeaderWithTheEastingFirstIsFollowed",
                   "CSV",
                   "Point,Easting,Northing,Elevation,Code\n1,3240.500,5310.250,51.300,PEG\n"
                   "2,3241.750,5311.500,51.420,KERB\n",
                   {{L"1", 3240.5, 5310.25, 51.3, L"PEG", L"PEG"},
                    {L"2", 3241.75, 5311.5, 51.42, L"KERB", L"KERB"}},
                   1,
                   {L"\n1 행은 열 이름 행으로 보고 건너뜁니다. 좌표는 그 열 이름대로 동(E), "
                    L"북(N), 표고 순으로 읽습니다."}},
        ReaderCase{"EnzFileWhoseHeaderPutsTheNorthingFirstFollowsIt",
                   "ENZ",
                   "N E Z\n5310.25 3240.5 51.3\n",
                   {{L"1", 3240.5, 5310.25, 51.3, L"", L"NOCODE"}},
                   1,
                   {L"\n1 행은 열 이름 행으로 보고 건너뜁니다. 좌표는 그 열 이름대로 북(N), "
                    L"동(E), 표고 순으로 읽습니다."}},
        ReaderCase{"HeaderWhoseCoordinatesStandElsewhereIsSaidNotFollowed",
                   "CSV",
                   "Point,Elevation,Northing,Easting\n1,51.300,5310.250,3240.500\n",
                   {{L"1", 5310.25, 51.3, 3240.5, L"", L"NOCODE"}},
                   1,
                   {L"\n1 행은 열 이름 행으로 보고 건너뜁니다. 그 열 이름의 좌표 자리가 이 목록의 "
                    L"좌표 자리와 맞지 않아 따르지 않고 북(N), 동(E), 표고 순으로 읽었으니 측점을 "
                    L"확인하십시오."}},
        // A list its lines do not settle names every line that reads both
        // ways, not only those read against their first field.
        ReaderCase{"UnsettledListNamesEveryLineThatReadsBothWays",
                   "NEZ",
                   "5310 3240.500 51.300 12\n5311 3241.750 51.420 13\n5312.5 3243.000 51.550 14\n",
                   {{L"5310", 51.3, 3240.5, 12, L"", L"NOCODE"},
                    {L"5311", 51.42, 3241.75, 13, L"", L"NOCODE"},
                    {L"5312.5", 51.55, 3243.0, 14, L"", L"NOCODE"}},
                   1,
                   {L"\n" + kNumberedTaken +
                    L" 1-3 행은 측점 번호가 없는 목록(좌표, 좌표, 표고, 코드)으로도 읽힐 수 "
                    L"있으니 그 측점을 확인하십시오."}},
        // NULs that pad a code are no part of it.
        ReaderCase{"NulsAfterACodeAreNoPartOfIt",
                   "NEZ",
                   [] {
                       // An array and not a pointer, so that sizeof below counts the NULs inside
                       // the text as well.
                       const char text[] = "1 5310.25 3240.5 51.3 PEG\0\0\0\n2 5311.25 3241.5 51.4\0\0\n";
                       // Takes the whole array less the one NUL that the compiler adds at the end.
                       // Given the array without a length, std::string would stop after "PEG", 25
                       // bytes in, and the second line of the file would be lost.
                       return std::string(text, sizeof text - 1);
                   }(),
                   {{L"1", 3240.5, 5310.25, 51.3, L"PEG", L"PEG"},
                    {L"2", 3241.5, 5311.25, 51.4, L"", L"NOCODE"}}}),
    [](const ::testing::TestParamInfo<ReaderCase>& row) {
        // Gives names such as "NEZ_NoNumberColumn", which can be used in a test filter. With the
        // reader in front, two readers may have rows of the same name.
        return std::string(row.param.reader) + "_" + row.param.name;
    });

// The one-pass reading of a common line gives what the rule gives field by
// field: the same double to the last bit as qv::text::readPlainNumber, and no
// number where it finds none.
TEST(CoordinateFields, TheOnePassReadingGivesThePlainNumberReadersAnswer)
{
    // No expected values are listed, since readPlainNumber gives the answer for each text. The
    // fixed texts sit on the borders where a quick reading could go wrong: 15 digits and then 16,
    // leading zeros that add digits but no value, 9007199254740993, which is 2^53 + 1 and has no
    // exact double, exponents that leave the range of a double at both ends, and texts that merely
    // begin like a number.
    std::vector<std::string> texts = {
        "452345.123", "-201234.567", "200393.675", "0.3", "0.1", "-0.000", "0", "12.", ".5", "-.5",
        "+.5", "+17.25", "123456789012345", "0.000000000000001", "99999.9999999999",
        "123456789012345.", "1234567890.12345", "-.000000000000001", "007.50",
        // Past the digits read in one pass: 16 and more digits, exponents.
        "1234567890123456", "1234567890.123456", "0.1234567890123456789", "0000000000000001.5",
        "9007199254740993", "452345.12345678901234567", "1e5", "1.5E-3", "1e309", "-1e999",
        "1e-400",
        // No number, or one with something after it.
        "2.5e", "1.5.3", "12.5m", "7-3", "-", ".", "+", "abc", "inf", "nan", "-infinity", "0x1A",
        "12..5", "5.e3", "-5.", "+.", "+-5", "2x0"};
    // A fixed seed, so that a text that fails once fails again when the same program is run again.
    std::mt19937 random(48);
    const std::string alphabet = "0123456789.+-eE";
    // The random texts look for combinations that nobody thought of for the list above. Many of
    // them are no numbers, which is wanted: both readers must also agree on what to refuse.
    for (int i = 0; i < 20000; ++i) {
        std::string t;
        // Between 1 and 22 characters, so the texts fall on both sides of the 15 digits up to
        // which the one-pass reading works.
        const int length = 1 + static_cast<int>(random() % 22);
        // The first character may be any of the 15. For each later one a coin decides whether to
        // draw from the 10 digits alone or from all 15, which makes five out of six later
        // characters digits. With an even draw nearly every long text would hold several signs or
        // points and be no number, and long numbers would hardly be tried.
        for (int k = 0; k < length; ++k)
            t += alphabet[random() % (k == 0 ? alphabet.size() : 10 + (random() % 2) * 5)];
        texts.push_back(t);
    }
    for (const std::string& text : texts) {
        // Puts the text into every failure message below. Among more than 20,000 texts a bare line
        // number would not tell which one it was.
        SCOPED_TRACE(text);
        double plain = 0.0;
        // The reference answer: whether the text is a number, and which double it is.
        const bool isNumber = qv::text::readPlainNumber(text, plain);
        // The same text as a coordinate of a line, once the layout is known.
        site::NezLayout layout = site::NezLayout::Numbered;
        // Layout and parts are made anew for each text, so nothing from the line before can reach
        // the next one.
        site::NezLine<wchar_t> parts;
        // The text becomes the first coordinate, between a name and two sound numbers, so it alone
        // decides whether the line is a point: "1e5" gives "P2 1e5 2.0 3.0". None of the texts
        // holds a blank or a comma, so it stays one field. They are ASCII, so widening them
        // character by character is correct.
        const std::wstring line = L"P2 " + std::wstring(text.begin(), text.end()) + L" 2.0 3.0";
        const site::NezLineKind kind = site::readNezLine(line, layout, parts);
        // Must hold in both directions: a number makes the line a point, and anything else must
        // not. ASSERT ends the test at the first text that differs instead of reporting thousands.
        ASSERT_EQ(kind == site::NezLineKind::Point, isNumber);
        if (isNumber) {
            // The bytes are compared, because == takes -0.0 and 0.0 as equal and EXPECT_DOUBLE_EQ
            // lets the last places differ. "-0.000" must come back with its sign. Done only for
            // numbers, as the parts of a refused line mean nothing here.
            EXPECT_EQ(std::memcmp(&parts.first, &plain, sizeof plain), 0);
        }
    }
}

// A file of many lines with a long number and a further record in the code:
// each kind is said for its first lines and then counted, and the read's
// problem is the first one said.
TEST_F(SiteTest, LinesReportedAFewThenCounted)
{
    // Twelve lines are two more than the ten that are reported one by one, so both the single
    // messages and the final count appear.
    std::string text;
    // Each line causes two reports. "SURVEY-POINT-1001" has 17 characters and is cut to 15, and
    // the three numbers after "MH" look like a further record. All twelve numbers are cut to the
    // same "SURVEY-POINT-10", and twelve points are still created, so equal numbers do not stop a
    // point from being made.
    for (int i = 1; i <= 12; ++i)
        text +=
            "SURVEY-POINT-" + std::to_string(1000 + i) + " 5310.25 3240.5 51.3 MH 1.5 2.5 3.5\n";
    const std::wstring path = scratch.write("a.nez", text);
    registerAllPointFileFormats();
    const PointFileReadResult r = findPointFileFormat(L"NEZ")->read(*site, path.c_str(), db());
    EXPECT_EQ(r.created, 12);
    EXPECT_EQ(r.errorLine, 1);
    EXPECT_EQ(r.error, L"1 행의 코드에 또 하나의 레코드로 읽히는 숫자들이 있습니다.");
    const std::wstring lines = transcript();
    // The tenth line is the last one named singly. The original and the cut number are both in the
    // message: "SURVEY-POINT-1010" less its last two characters.
    EXPECT_TRUE(said(L"10 행의 측점 번호 'SURVEY-POINT-1010' 이(가) 15 자를 넘어 'SURVEY-POINT-10' "
                     L"(으)로 줄였습니다."))
        << host::wideToUtf8(lines);
    // From the eleventh line on there are no single messages of this kind any more.
    EXPECT_FALSE(said(L"11 행의 측점 번호")) << host::wideToUtf8(lines);
    // The closing count gives all twelve lines, including the ten already named, not just the two
    // that were left out.
    EXPECT_TRUE(said(L"측점 번호를 줄인 행이 모두 12 개입니다.")) << host::wideToUtf8(lines);
    EXPECT_TRUE(said(L"10 행의 코드에")) << host::wideToUtf8(lines);
    EXPECT_FALSE(said(L"11 행의 코드에")) << host::wideToUtf8(lines);
    EXPECT_TRUE(said(L"코드에 또 하나의 레코드가 있는 행이 모두 12 개입니다."))
        << host::wideToUtf8(lines);
}

// The failure comes back in the result, for the command to show.
TEST_F(SiteTest, NezReaderRefusesAFileItCannotOpen)
{
    registerAllPointFileFormats();
    // The path lies in the scratch folder but the file was never written, so the open itself
    // fails.
    const PointFileReadResult r =
        findPointFileFormat(L"NEZ")->read(*site, scratch.file("missing.nez").c_str(), db());
    EXPECT_EQ(r.status, RTERROR);
    // The reader fills in the text and the icon flags and leaves it to the command to show the
    // box. This way a read can also be run where no box should appear.
    EXPECT_EQ(r.boxText, L"파일을 열 수 없습니다");
    EXPECT_EQ(r.boxFlags, static_cast<unsigned>(MB_ICONERROR));
    // The same file through the site's own function, which must give the same status and must not
    // show a box either, as checked next.
    EXPECT_EQ(site->openNez(scratch.file("missing.nez").c_str(), db()), RTERROR);
    EXPECT_TRUE(boxes().empty()) << "no reader shows a box itself";
    EXPECT_EQ(site->GetNOfPts(), 0);
}

TEST_F(SiteTest, NezReaderIntoAnotherDatabaseListsNothing)
{
    // A second drawing beside the one of the site.
    ZcDbDatabase other;
    const std::wstring path = scratch.write("a.nez", "A1 1 2 3 W\n");
    EXPECT_EQ(site->openNez(path.c_str(), &other), 0);
    // The site's list holds plain handle texts, which say nothing of the drawing they belong to. A
    // handle from the other drawing would be looked up in the wrong place, so the points are drawn
    // but not listed.
    EXPECT_EQ(site->GetNOfPts(), 0);
    // The layer of the code shows that the line really was read and drawn in the other drawing, as
    // an empty list alone would also fit a read that did nothing. The next check shows that the
    // site's own drawing was left alone.
    EXPECT_EQ(SiteUtil::isTableObject(L"LAYER", L"W", &other), 1);
    EXPECT_EQ(SiteUtil::isTableObject(L"LAYER", L"W", db()), 0);
}

TEST_F(SiteTest, EscStopsTheImportKeepingThePointsMade)
{
    // Many more lines than are read before the stop, so that a reader which ignores ESC gives 50
    // points and is noticed.
    std::string text;
    for (int i = 1; i <= 50; ++i)
        text += "P" + std::to_string(i) + " 1 2 3\n";
    const std::wstring path = scratch.write("a.nez", text);
    ui.addAnswer(L"~esc 11"); // ESC seen at the eleventh poll, before the eleventh line
    // Stopping by ESC is no failure: the status is 0 and the points already made are kept.
    EXPECT_EQ(site->openNez(path.c_str(), db()), 0);
    EXPECT_EQ(site->GetNOfPts(), 10);
}

// Memory that runs out while a point just made is listed stops the read
// there with that point erased again: the drawing holds no survey point the
// list does not name. The list is filled to its room first, so that the
// next listing asks for twice as much, more than the child may take.
TEST_F(SiteTest, PointThatCannotBeListedIsNotLeftInTheDrawing)
{
    if (!testsupport::memoryLimitUsable())
        GTEST_SKIP() << "a sanitizer's reserved address space leaves no room for a limit";
    // 2^20, that is 1,048,576 entries: large enough that the room for the next listing cannot be
    // found under the limit set below.
    constexpr std::size_t kListed = std::size_t(1) << 20;
    // Made-up handles, all different, written as hexadecimal text from 100000 on. No points are
    // drawn for them, so the count of drawn points at the end covers only what the read leaves
    // behind.
    for (std::size_t i = 0; i < kListed; ++i)
        site->AddAPointToList(hostFormat(L"%X", 0x100000 + i).c_str());
    site->pointHandles.shrink_to_fit();
    // shrink_to_fit is only a request, so its effect is checked. With spare room left the next
    // listing would not have to allocate and the test would prove nothing.
    ASSERT_EQ(site->pointHandles.capacity(), kListed);
    const std::wstring path = scratch.write("a.nez", "A1 1 2 3\nA2 4 5 6\n");
    // The read runs in a child process, so the limit of 8 MiB and the failed allocation do not
    // touch the other tests. The second function runs there as well and sends its findings back as
    // text, because changes to the child's site and drawing are not visible here. The status of
    // the read is dropped on purpose; only what is left behind counts.
    const std::string report = testsupport::inChildUnderMemoryLimit(
        8u << 20, [&] { (void)site->openNez(path.c_str(), db()); },
        [&] {
            std::string out = "listed " + std::to_string(site->GetNOfPts());
            out += ", points drawn " +
                   std::to_string(testsupport::entitiesOfType(db(), L"POINT").size());
            return out;
        });
    // The length of the list is unchanged and no point is drawn: A1 was made, could not be listed
    // and was erased again, and A2 was not added either.
    EXPECT_EQ(report, "listed " + std::to_string(kListed) + ", points drawn 0");
}

// The meter shows the share of the file read after each line, in whole
// percents, each value once.
TEST_F(SiteTest, NezReaderMovesTheMeterByTheFilePosition)
{
    std::string text;
    // The offset just after each line's end, which is where the file stands when that line has
    // been read.
    std::vector<std::size_t> lineEnds;
    for (int i = 1; i <= 300; ++i) {
        text += 'P';
        text += std::to_string(i);
        text += " 1 2 3";
        // Adds 0 to 18 blanks, so the lines differ in length and the share of bytes differs from
        // the share of lines. A meter that counted lines would show other values. Blanks at the
        // end of a line are no code, so the points stay the same.
        text.append(std::size_t(i % 7) * 3, ' ');
        text += '\n';
        lineEnds.push_back(text.size());
    }
    const std::wstring path = scratch.write("a.nez", text);
    ASSERT_EQ(site->openNez(path.c_str(), db()), 0);
    ASSERT_EQ(site->GetNOfPts(), 300);
    std::vector<long long> expected;
    long long shown = 0;
    // Works out the expected values with integer division, which rounds down. The file has 5901
    // bytes. The first three lines end at 12, 27 and 45, which are all 0 percent, and the fourth
    // ends at 66, so the first value expected is 1. The last line ends at the full size and gives
    // 100.
    for (const std::size_t end : lineEnds) {
        const long long percent = static_cast<long long>(end * 100 / text.size());
        // With 300 lines for 100 percents most lines change nothing. A value is expected only when
        // it differs from the one before, and 0 is not expected at all because the meter is taken
        // to start there.
        if (percent != shown)
            expected.push_back(shown = percent);
    }
    std::vector<long long> positions;
    for (const host::UiEvent& e : ui.events(host::UiEventKind::ProgressPos))
        positions.push_back(e.value);
    // Compares the whole sequence, so a value sent twice, left out or sent out of order fails.
    EXPECT_EQ(positions, expected);
}

TEST_F(SiteTest, CloseNezEmptiesTheListsButNotTheDrawing)
{
    const std::wstring h = addPoint(1, 2, 3, L"1");
    // Default entries are enough here; the lists only need something in them to be emptied.
    site->segments.push_back(ConnectData());
    site->breakList.push_back(ConnectData());
    site->SetPointFName(L"x.nez");
    site->closeNez();
    EXPECT_EQ(site->GetNOfPts(), 0);
    // This lookup has to be emptied together with the list of points, or a handle would still be
    // found at a place that no longer exists.
    EXPECT_TRUE(site->handleToIndex.empty());
    EXPECT_TRUE(site->segments.empty());
    EXPECT_TRUE(site->breakList.empty());
    EXPECT_TRUE(site->pointFileName.IsEmpty());
    SurvPoint pt;
    // The handle still resolves and the point can be read, so closing the file drops only the
    // site's own records. Whoever wants the points gone must erase them from the drawing.
    EXPECT_EQ(site->getPointData(CString(h), pt), 0);
}

// ---------------------------------------------------------------------------
// The writer.

TEST_F(SiteTest, WriterWritesNumberNorthEastElevationAndCode)
{
    // The arguments are x, y, z, but the file gets y first: x 1234.5 and y 100.25 are written as
    // "100.250 1234.500".
    addPoint(1234.5, 100.25, 7, L"P1", L"MH");
    // A code of one blank is treated as no code. The line then ends right after the elevation,
    // with no separator left at its end.
    addPoint(1, 2, 3, L"P2", L" ");
    addPoint(4, 5, 6, L"P3", L"맨홀");
    // Points with the purge mark, and the Steiner points of the next call, are in the list that is
    // passed on but must not reach the file. Of the five points three lines are written.
    const std::wstring purged = addPoint(7, 8, 9, L"P4", L"", attrPurge);
    addPoint(7, 8, 9, L"P5", L"", kAttribSteiner);
    site->distPrec = 3;
    const std::wstring path = scratch.file("out.nez");
    ASSERT_EQ(site->saveNez(site->pointHandles, path.c_str()), 0);
    // Compared byte by byte: lines end in CR LF, fields are separated by a single blank, and the
    // Korean code is written in code page 949 and not in UTF-8.
    EXPECT_EQ(scratch.read("out.nez"), "P1 100.250 1234.500 7.000 MH\r\n"
                                       "P2 2.000 1.000 3.000\r\n"
                                       "P3 5.000 4.000 6.000 " +
                                           cp949(L"맨홀") + "\r\n");
}

TEST_F(SiteTest, WriterWritesWithTheDistancePrecision)
{
    // This form of saveNez takes the points themselves, so nothing has to be in the drawing.
    std::vector<SurvPoint> points(1);
    points[0].set(1.23456, -2.5, 0.000049, L"A", L"", 0, L"");
    site->distPrec = 4;
    ASSERT_EQ(site->saveNez(points, scratch.file("p4.nez").c_str()), 0);
    // Rounded to four places, not cut: 1.23456 becomes 1.2346, and 0.000049 falls to 0.0000. Zeros
    // at the end are kept, so every coordinate has the same count of decimals, which the reader
    // uses to tell dotted point numbers from coordinates.
    EXPECT_EQ(scratch.read("p4.nez"), "A -2.5000 1.2346 0.0000\r\n");
    site->distPrec = 0;
    ASSERT_EQ(site->saveNez(points, scratch.file("p0.nez").c_str()), 0);
    // Without decimals the decimal point goes too. The value -2.5 lies exactly between two whole
    // numbers and is rounded to the even one, so -2 is expected and not -3.
    EXPECT_EQ(scratch.read("p0.nez"), "A -2 1 0\r\n");
}

TEST_F(SiteTest, WriterRefusals)
{
    std::vector<SurvPoint> none;
    EXPECT_EQ(site->saveNez(none, nullptr), RTERROR);
    // An empty list is refused as well, but by then the file has been made, so a file of no bytes
    // is left behind, as the next two checks show.
    EXPECT_EQ(site->saveNez(none, scratch.file("empty.nez").c_str()), RTERROR);
    EXPECT_TRUE(std::filesystem::exists(scratch.path() / "empty.nez"));
    EXPECT_EQ(scratch.read("empty.nez"), "");
    std::vector<SurvPoint> one(1);
    // The folders do not exist and the writer does not create them, so opening the file fails
    // although there is a point to write.
    EXPECT_EQ(site->saveNez(one, scratch.file("no/such/folder/x.nez").c_str()), RTERROR);
    EXPECT_TRUE(said(L"파일을 열 수 없습니다"));
}

TEST_F(SiteTest, WhatTheWriterWritesReadsBackAsTheSamePoints)
{
    // Pairs what is written with what must come back. The two differ where the text could not
    // survive the format as it is: a blank inside a number, a ";" at the start of a line or a "~"
    // inside a code would be read as something else, so the writer puts "_" in their place.
    struct Row {
        const wchar_t* number;
        const wchar_t* code;
        const wchar_t* numberRead; // how the number comes back
        const wchar_t* codeRead;
    };
    const Row rows[] = {
        {L"P1", L"MH", L"P1", L"MH"},
        {L"", L"W", L"2", L"W"},                    // no number: the running number
        {L"A 1", L"", L"A_1", L""},                 // a blank would split the number
        {L";7", L"X~Y", L"_;7", L"X_Y"},            // a comment start and the code's end mark
        {L"12.5", L"맨홀 옆", L"12.5", L"맨홀 옆"}, // a decimal number as a number
        {L"P6", L" ", L"P6", L""},
    };
    std::vector<SurvPoint> points;
    for (const Row& r : rows) {
        SurvPoint pt;
        // Each point gets another x, so a mix-up of points is noticed. The fractions .125, .5 and
        // .25 are exact in binary and need at most three decimals, so the text loses nothing of
        // them.
        pt.set(1000.125 + points.size(), 2000.5, 31.25, r.number, r.code, 0, L"");
        points.push_back(pt);
    }
    // The decimal number first: the reader must still see a number column.
    std::swap(points[0], points[4]);
    // After the swap the first line begins with 12.5, which could pass for a northing. The point
    // without a number stays second, which is why its row expects the running number 2.
    const std::wstring path = scratch.file("rt.nez");
    ASSERT_EQ(site->saveNez(points, path.c_str()), 0);
    ASSERT_EQ(site->openNez(path.c_str(), db()), 0);
    ASSERT_EQ(site->GetNOfPts(), 6);
    const std::vector<SurvPoint> back = listed();
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Only points was swapped and not rows, so positions 0 and 4 have to be crossed over to
        // find the right expectation. The coordinates are compared with points[i] directly, as
        // they moved along with the swap.
        const Row& r = rows[i == 0 ? 4 : (i == 4 ? 0 : i)];
        EXPECT_EQ(std::wstring(back[i].pointNo), r.numberRead) << i;
        EXPECT_EQ(std::wstring(back[i].code), r.codeRead) << i;
        EXPECT_DOUBLE_EQ(back[i].x, points[i].x);
        EXPECT_DOUBLE_EQ(back[i].y, points[i].y);
        EXPECT_DOUBLE_EQ(back[i].z, points[i].z);
    }
}

// The writer's own list reads back as the points written, whatever their
// numbers: whole, dotted (which its N, E and Z, written with one count of
// decimals, tell from the northings of an unnumbered list) and numeric codes
// among them, without a word of doubt.
TEST_F(SiteTest, WhatTheWriterWritesOfNumbersAndNumericCodesReadsBackEqual)
{
    // One list for each row: the numbers of its points and the count of decimals used to write
    // them.
    struct Row {
        const char* name;
        std::vector<const wchar_t*> numbers;
        // Goes into distPrec before writing. In the last row it is 3, as many decimals as the
        // number 11.125 has, so that single line does not differ from its coordinates; 10.25 and
        // 10.5 beside it have fewer.
        int precision;
    };
    const Row rows[] = {
        {"dotted numbers", {L"1.1", L"1.2", L"1.3"}, 4},
        {"whole numbers", {L"1", L"2", L"3"}, 4},
        {"dotted numbers, one with as many decimals as the coordinates",
         {L"10.25", L"10.5", L"11.125"},
         3},
    };
    // Taken by the position of the point, so a row may have at most three numbers. Whole numbers
    // as codes are the hard case, since they could pass for a further coordinate, and the empty
    // one makes the last line a field shorter.
    const wchar_t* const codes[] = {L"101", L"205", L""};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<SurvPoint> points;
        for (std::size_t i = 0; i < row.numbers.size(); ++i) {
            SurvPoint pt;
            // With four decimals the first line reads "1.1 4521.3370 1873.0950 12.4000 101". Three
            // decimals are enough for each of these values. A sum such as 12.4 + 0.2 may differ
            // from the 12.6 read back in its last place, which EXPECT_DOUBLE_EQ allows.
            pt.set(1873.095 + static_cast<double>(i), 4521.337 + static_cast<double>(i),
                   12.4 + 0.1 * static_cast<double>(i), row.numbers[i], codes[i], 0, L"");
            points.push_back(pt);
        }
        site->distPrec = row.precision;
        const std::wstring path = scratch.file("written.nez");
        ASSERT_EQ(site->saveNez(points, path.c_str()), 0);
        // Empties the list left by the row before, so that the points compared below are those of
        // this read alone. The earlier points stay in the drawing and do no harm, as they are no
        // longer listed.
        site->closeNez();
        // Everything said up to here is forgotten, so the check at the end looks only at what this
        // read says.
        ui.clearTranscript();
        ASSERT_EQ(site->openNez(path.c_str(), db()), 0);
        const std::vector<SurvPoint> back = listed();
        // Needed before the loop, which indexes points by the positions of the points read back.
        ASSERT_EQ(back.size(), points.size());
        for (std::size_t i = 0; i < back.size(); ++i) {
            EXPECT_EQ(std::wstring(back[i].pointNo), std::wstring(points[i].pointNo));
            EXPECT_EQ(std::wstring(back[i].code), std::wstring(points[i].code));
            EXPECT_DOUBLE_EQ(back[i].x, points[i].x);
            EXPECT_DOUBLE_EQ(back[i].y, points[i].y);
            EXPECT_DOUBLE_EQ(back[i].z, points[i].z);
        }
        // "행" is the word for a line, and it occurs in the messages that name one, also in the one
        // about a list that could be read both ways. Its absence shows that the reader took the
        // writer's own output without any doubt about a line.
        EXPECT_FALSE(said(L"행")) << "no line reported: " << host::wideToUtf8(transcript());
    }
}
