// GsiFileTest.cpp - the GSI reader: words of both lengths, the units of
// angles and distances, codes and their carry-over, observations reduced
// from the file's station or from the station the user gives, and
// direction-only series placed on their chord.
#include "ReaderTestSupport.h"

namespace {

using sitetest::Pt;

// A GSI-8 word: index and information (6 characters), sign and 8 digits.
std::string w8(const char* head, long long value)
{
    // Room for the 6-character head, the sign, 8 digits, the blank and the terminating zero, 17 in
    // all. %08lld is only a minimum width, so a value above 99999999 would make a longer word that
    // is no longer GSI-8; the values passed in these tests stay within 8 digits.
    char buf[32];
    // The sign is printed by itself and the digits from the magnitude, because a minus printed by
    // %08lld would take up one of the 8 digits. The trailing blank separates this word from the
    // next: w8("81..00", 1000) gives "81..00+00001000 ", an easting of 1 m in millimetres.
    std::snprintf(buf, sizeof buf, "%s%c%08lld ", head, value < 0 ? '-' : '+',
                  value < 0 ? -value : value);
    return buf;
}

// A GSI-16 word: index and information, sign and 16 digits.
std::string w16(const char* head, long long value)
{
    // As in w8, with 25 characters and the terminating zero to hold. The star that opens a GSI-16
    // block is not written here; a caller puts it before the first word of the block.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%c%016lld ", head, value < 0 ? '-' : '+',
                  value < 0 ? -value : value);
    return buf;
}

// The station E 1000, N 2000, H 50 and the instrument height 1.6.
const std::string kStation = w8("84..10", 1000000) + w8("85..10", 2000000) + w8("86..10", 50000) +
                             w8("88..10", 1600) + "\r\n";

// One reading and its expected result: the file text goes in together with the replies to any
// prompts, then the points and the messages are compared. Text codes such as 000CURB0 are spelled
// out in the cases, since w8 and w16 print numbers only.
struct GsiCase {
    const char* name;
    std::string text;
    // Replies to the reader's prompts, used in order; a case that expects a prompt but lists no
    // reply stands for the user cancelling it.
    std::vector<std::wstring> answers;
    // Expected points in file order: point number, code, the NOCODE field, then easting, northing
    // and elevation in metres, although the words in the text mostly carry millimetres.
    std::vector<Pt> points;
    std::vector<std::wstring> said; // on the command line or in a box
};

// Adds one table-driven check to the shared reader fixture, so that a test is mostly a list of
// cases. Tests that need more than points and messages, such as an option of the site, call
// readText themselves and look at the fixture's state.
class GsiFileTest : public sitetest::ReaderTest {
protected:
    void check(const GsiCase& c)
    {
        // All cases fail at the same lines below, so only this trace tells which case of a table
        // went wrong.
        SCOPED_TRACE(c.name);
        const sitetest::Outcome o =
            readText(sitetest::readerOf(L"GSI"), c.text, c.answers, "f.gsi");
        // A non-fatal expectation, so a mismatch in the points still lets the messages be
        // compared, and later cases still run. The tolerance leaves room only for rounding in the
        // trigonometry, far below the 0.01 mm of the finest unit read here.
        EXPECT_TRUE(sitetest::samePoints(o.points, c.points, 1e-9));
        o.expectShown(c.said);
    }
};

// Covers how a record is cut into words, scaled by the unit digit that ends each word's head, and
// given a code. It also separates faults that cost one record from units that stop the whole
// reading.
TEST_F(GsiFileTest, RecordsUnitsAndCodes)
{
    // Horizontal angle and zenith angle are both 90 degrees, so the 10 m distance runs level and
    // due east. From the station that gives 1000 + 10 = 1010 and 2000, and the elevation is 50 +
    // 1.6 - 1.5 = 50.1.
    const std::string shot12 = w8("110001", 12) + w8("21.324", 9000000) + w8("22.324", 9000000) +
                               w8("31..00", 10000) + w8("87..10", 1500) + w8("88..10", 1600);
    // Unit digit 4 marks sexagesimal angles, 3 decimal degrees and 2 gon, all with five decimals
    // here: 10000000 in gon is 100.00000, a level sight. For lengths, 0 is millimetres and 6
    // tenths of them, so 100000 with a 6 and 10000 with a 0 are both 10 m. Shots without a
    // reflector height end at 50 + 1.6 = 51.6, as the instrument height comes from the station
    // line. The case with lost line ends cuts the last two characters off kStation, its "\r\n", to
    // join the station to the next record.
    const GsiCase cases[] = {
        {"the shot after the station, sexagesimal angles and millimetres",
         kStation + shot12 + "\r\n",
         {},
         {{L"12", L"", L"NOCODE", 1010.0, 2000.0, 50.1}},
         {}},
        {"a zenith angle of 100 gon is 90 degrees",
         kStation + w8("110001", 7) + w8("21.322", 0) + w8("22.322", 10000000) +
             w8("31..00", 10000) + "\r\n",
         {},
         {{L"7", L"", L"NOCODE", 1000.0, 2010.0, 51.6}},
         {}},
        {"decimal degrees carry five decimals",
         kStation + w8("110001", 8) + w8("21.323", 18000000) + w8("22.323", 9000000) +
             w8("31..00", 10000) + "\r\n",
         {},
         {{L"8", L"", L"NOCODE", 1000.0, 1990.0, 51.6}},
         {}},
        {"each distance word in its own unit, tenths of a millimetre then millimetres",
         kStation + w8("110001", 1) + w8("21.324", 9000000) + w8("22.324", 9000000) +
             w8("31..06", 100000) + "\r\n" + w8("110002", 2) + w8("21.324", 9000000) +
             w8("22.324", 9000000) + w8("31..00", 20000) + "\r\n" + w8("110003", 3) +
             w8("81..00", 1500000) + w8("82..00", 2500000) + w8("83..00", 60000) + "\r\n",
         {},
         {{L"1", L"", L"NOCODE", 1010.0, 2000.0, 51.6},
          {L"2", L"", L"NOCODE", 1020.0, 2000.0, 51.6},
          {L"3", L"", L"NOCODE", 1500.0, 2500.0, 60.0}},
         {}},
        {"codes: 000CURB0 gives CURB0, a zero remark gives none and takes no carry-over",
         w8("110001", 1) + "410002+000CURB0 " + w8("81..00", 1000) + w8("82..00", 2000) +
             w8("83..00", 3000) + "\r\n" + w8("110003", 2) + "71....+00000000 " +
             w8("81..00", 1000) + w8("82..00", 2000) + w8("83..00", 3000) + "\r\n" +
             w8("110004", 3) + w8("81..00", 1000) + w8("82..00", 2000) + w8("83..00", 3000) +
             "\r\n",
         {},
         {{L"1", L"CURB0", L"NOCODE", 1, 2, 3},
          {L"2", L"", L"NOCODE", 1, 2, 3},
          {L"3", L"", L"NOCODE", 1, 2, 3}},
         {}},
        {"a record without a code word takes the code of the one before",
         w8("110001", 1) + "71....+0000TREE " + w8("81..00", 1000) + w8("82..00", 2000) +
             w8("83..00", 3000) + "\r\n" + w8("110002", 2) + w8("81..00", 4000) +
             w8("82..00", 5000) + w8("83..00", 6000) + "\r\n",
         {},
         {{L"1", L"TREE", L"NOCODE", 1, 2, 3}, {L"2", L"TREE", L"NOCODE", 4, 5, 6}},
         {}},
        {"a GSI-16 block with its star, point number and code",
         "*110001+000000000000A101 41....+000000000000WALL 81..00+0000000001000000 "
         "82..00+0000000002000000 83..00+0000000000050000 \r\n",
         {},
         {{L"A101", L"WALL", L"NOCODE", 1000, 2000, 50}},
         {}},
        {"an elevation alone: a point at the position last read",
         w8("110001", 1) + w8("81..00", 1000) + w8("82..00", 2000) + w8("83..00", 3000) + "\r\n" +
             w8("110002", 2) + w8("83..00", 9000) + "\r\n",
         {},
         {{L"1", L"", L"NOCODE", 1, 2, 3}, {L"2", L"", L"NOCODE", 1, 2, 9}},
         {}},
        {"a blank line in the middle neither ends the record nor the file",
         w8("110001", 1) + w8("81..00", 1000) + w8("82..00", 2000) + w8("83..00", 3000) +
             "\r\n      \r\n\r\n" + w8("110002", 2) + w8("81..00", 4000) + w8("82..00", 5000) +
             w8("83..00", 6000) + "\r\n",
         {},
         {{L"1", L"", L"NOCODE", 1, 2, 3}, {L"2", L"", L"NOCODE", 4, 5, 6}},
         {}},
        {"a word cut short drops its record and is reported",
         w8("110001", 1) + w8("81..00", 1000) + w8("82..00", 2000) + w8("83..00", 3000) + "\r\n" +
             w8("110002", 2) + w8("81..00", 4000) + "82..00+0000",
         {},
         {{L"1", L"", L"NOCODE", 1, 2, 3}},
         {L"2 행의 레코드를 읽을 수 없어 건너뜁니다."}},
        {"a word with corrupted digits drops its record and is reported, not read as 0",
         w8("110001", 1) + w8("81..00", 1000) + w8("82..00", 2000) + w8("83..00", 3000) + "\r\n" +
             w8("110002", 2) + "81..00+00A13000 " + w8("82..00", 5000) + w8("83..00", 6000) +
             "\r\n",
         {},
         {{L"1", L"", L"NOCODE", 1, 2, 3}},
         {L"2 행의 레코드를 읽을 수 없어 건너뜁니다."}},
        {"records of a line whose line ends were lost are read each",
         w8("110001", 1) + w8("81..00", 1000) + w8("82..00", 2000) + w8("83..00", 3000) +
             w8("110002", 2) + w8("81..00", 4000) + w8("82..00", 5000) + w8("83..00", 6000) +
             kStation.substr(0, kStation.size() - 2) + w8("110003", 3) + w8("21.324", 9000000) +
             w8("22.324", 9000000) + w8("31..00", 10000) + "\r\n",
         {},
         {{L"1", L"", L"NOCODE", 1, 2, 3},
          {L"2", L"", L"NOCODE", 4, 5, 6},
          {L"3", L"", L"NOCODE", 1010, 2000, 51.6}},
         {}},
        {"GSI-16 blocks on one line: a code block belongs to the record after it",
         "*110001+000000000000A101 " + w16("81..00", 1000000) + w16("82..00", 2000000) +
             w16("83..00", 50000) + "*410002+000000000000WALL " + "*110003+000000000000A102 " +
             w16("81..00", 1001000) + w16("82..00", 2001000) + w16("83..00", 51000) + "\r\n",
         {},
         {{L"A101", L"", L"NOCODE", 1000, 2000, 50}, {L"A102", L"WALL", L"NOCODE", 1001, 2001, 51}},
         {}},
        {"a record with two different eastings is reported and gives no point",
         w8("110001", 1) + w8("81..00", 1000) + w8("82..00", 2000) + w8("81..00", 7000) +
             w8("83..00", 3000) + "\r\n" + w8("110002", 2) + w8("81..00", 4000) +
             w8("82..00", 5000) + w8("83..00", 6000) + "\r\n",
         {},
         {{L"2", L"", L"NOCODE", 4, 5, 6}},
         {L"1 행의 레코드를 읽을 수 없어 건너뜁니다."}},
        {"an easting repeated on the next line of its record is reported",
         w8("110001", 1) + w8("81..00", 1000) + w8("82..00", 2000) + "\r\n" + w8("81..00", 7000) +
             w8("83..00", 3000) + "\r\n",
         {},
         {},
         {L"2 행의 레코드를 읽을 수 없어 건너뜁니다."}},
        {"an easting without a northing, or coordinates without an elevation, are reported",
         w8("110001", 1) + w8("81..00", 1000) + w8("82..00", 2000) + w8("83..00", 3000) + "\r\n" +
             w8("110002", 2) + w8("81..00", 4000) + w8("83..00", 6000) + "\r\n" + w8("110003", 3) +
             w8("81..00", 7000) + w8("82..00", 8000) + "\r\n" + w8("110004", 4) +
             w8("81..00", 1500) + w8("82..00", 2500) + w8("83..00", 3500) + "\r\n",
         {},
         {{L"1", L"", L"NOCODE", 1, 2, 3}, {L"4", L"", L"NOCODE", 1.5, 2.5, 3.5}},
         {L"2 행의 레코드를 읽을 수 없어 건너뜁니다.",
          L"3 행의 레코드를 읽을 수 없어 건너뜁니다."}},
        {"an angle in mil ends the reading; what was made stays",
         kStation + shot12 + "\r\n" + w8("110002", 13) + w8("21.325", 1600000) +
             w8("22.324", 9000000) + w8("31..00", 10000) + "\r\n",
         {},
         {{L"12", L"", L"NOCODE", 1010.0, 2000.0, 50.1}},
         {L"[Error] Angle unit error"}},
        {"a distance in feet ends the reading",
         kStation + w8("110002", 13) + w8("21.324", 9000000) + w8("22.324", 9000000) +
             w8("31..01", 10000) + "\r\n",
         {},
         {},
         {L"[확인] m 단위가 아닙니다"}},
    };
    for (const GsiCase& c : cases)
        check(c);
}

// A record that would make a point at the origin, or reduce an observation
// from it, among points away from it: reported with its line, no point.
TEST_F(GsiFileTest, RecordsWithoutCoordinatesOrStation)
{
    // Takes millimetres and gives one complete coordinate record on its own line, so the position
    // of a call in the text fixes the line number expected in a message.
    auto coordinates = [](int n, long long e, long long north, long long h) {
        return w8("110001", n) + w8("81..00", e) + w8("82..00", north) + w8("83..00", h) + "\r\n";
    };
    // A level 10 m shot due east with no reflector height: after kStation it gives (1010, 2000,
    // 51.6), before it there is nothing to reduce it from.
    const std::string shot = w8("110001", 9) + w8("21.324", 9000000) + w8("22.324", 9000000) +
                             w8("31..00", 10000) + "\r\n";
    // Whether a zero record is suspect depends on the file's other points, including later ones:
    // in the first case the far point follows the zero record. With points no further than 250 m
    // from the origin, the zero point is kept. In the case with a reflector height, subtracting
    // 1.5 from a zero elevation would otherwise leave a point at -1.5. Some expected messages are
    // only the opening of a longer text, which relies on a match of part of the message.
    const GsiCase cases[] = {
        {"a zero coordinate record amid points kilometres away is reported",
         kStation + coordinates(1, 0, 0, 0) + coordinates(2, 1500000, 2500000, 60000),
         {},
         {{L"2", L"", L"NOCODE", 1500, 2500, 60}},
         {L"2 행의 좌표 레코드는 좌표(81-83)가 없거나 모두 0 이어서 측점을 만들지 "
          L"않았습니다. 파일의 다른 측점은 원점에서 멀리 있습니다."}},
        {"a zero record with a slope distance and a reflector height is reported, not put at -hr",
         coordinates(1, 5310250, 3240500, 51300) + w8("110001", 2) + w8("31..00", 0) +
             w8("81..00", 0) + w8("82..00", 0) + w8("83..00", 0) + w8("87..10", 1500) + "\r\n",
         {},
         {{L"1", L"", L"NOCODE", 5310.25, 3240.5, 51.3}},
         {L"2 행의 좌표 레코드는 좌표(81-83)가 없거나 모두 0 이어서"}},
        {"an elevation of zero alone amid far points is reported",
         coordinates(1, 5310250, 3240500, 51300) + w8("110001", 2) + w8("83..00", 0) + "\r\n",
         {},
         {{L"1", L"", L"NOCODE", 5310.25, 3240.5, 51.3}},
         {L"2 행의 좌표 레코드는"}},
        {"a file whose points all lie near the origin keeps its zero point",
         coordinates(1, 1000, 2000, 3000) + coordinates(2, 0, 0, 0) + coordinates(3, 250000, 0, 0),
         {},
         {{L"1", L"", L"NOCODE", 1, 2, 3},
          {L"2", L"", L"NOCODE", 0, 0, 0},
          {L"3", L"", L"NOCODE", 250, 0, 0}},
         {}},
        {"an observation before any station, once points were entered, is reported",
         coordinates(1, 5310250, 3240500, 51300) + shot + kStation + shot,
         {},
         {{L"1", L"", L"NOCODE", 5310.25, 3240.5, 51.3}, {L"9", L"", L"NOCODE", 1010, 2000, 51.6}},
         {L"2 행의 관측 레코드가 기계점 좌표(84-86)보다 앞에 있어 측점을 만들지 않았습니다."}},
        {"a direction-only observation before any station is reported too",
         coordinates(1, 5310250, 3240500, 51300) + w8("110001", 8) + w8("21.324", 9000000) +
             w8("22.324", 9000000) + w8("31..00", 0) + "\r\n" + kStation + shot,
         {},
         {{L"1", L"", L"NOCODE", 5310.25, 3240.5, 51.3}, {L"9", L"", L"NOCODE", 1010, 2000, 51.6}},
         {L"2 행의 관측 레코드가"}},
    };
    for (const GsiCase& c : cases) {
        check(c);
        // With points already entered, an observation ahead of its station must be reported and
        // not answered by asking for a station, as StationPrompts expects when the file has no
        // points. It has to follow check, which does the reading.
        EXPECT_FALSE(said(L"기계점 좌표: ")) << c.name << ": no station prompt";
    }
}

TEST_F(GsiFileTest, HundredthsOfAMillimetreMarkTheOption)
{
    // Set to another value first, so that the 5 expected below can only come from the reading.
    site->option2 = 4;
    readText(sitetest::readerOf(L"GSI"), w8("110001", 1) + w8("81..08", 100000) +
                                             w8("82..08", 200000) + w8("83..08", 300000) + "\r\n");
    EXPECT_EQ(site->option2, 5);
    // Fatal on purpose: the next line indexes the first point, which would be out of range if none
    // had been made.
    ASSERT_EQ(listed().size(), 1u);
    // Unit digit 8 counts hundredths of a millimetre, so 100000 is 1000 mm or 1 m; taken as
    // millimetres it would come out as 100.
    EXPECT_DOUBLE_EQ(listed()[0].x, 1.0);
}

// A file with observations but no station makes the reader ask for the station, and then for its
// elevation if that is still missing.
TEST_F(GsiFileTest, StationPrompts)
{
    // It has neither an instrument nor a reflector height, so the level sight puts the point at
    // the station's own elevation: 50.0 for the station the user gives, not the 51.6 seen with
    // kStation.
    const std::string shot = w8("110001", 5) + w8("21.324", 9000000) + w8("22.324", 9000000) +
                             w8("31..00", 10000) + "\r\n";
    // The shot adds 10 m to the easting, which shows the station used: 1000 entered gives 1010,
    // while a station left at the origin gives 10. An answer of 12.5 to the elevation prompt
    // becomes the elevation of the point, as the sight is level.
    const GsiCase cases[] = {
        {"the station the user gives",
         shot,
         {L"1000,2000,50"},
         {{L"5", L"", L"NOCODE", 1010.0, 2000.0, 50.0}},
         {L"기계점 좌표: "}},
        {"a cancelled station prompt leaves the station at the origin; its elevation is asked",
         shot,
         {},
         {{L"5", L"", L"NOCODE", 10.0, 0.0, 0.0}},
         {L"기계점 좌표: ", L"기계점 Z 좌표: "}},
        {"the elevation the user gives when only it is missing",
         shot,
         {L"", L"12.5"},
         {{L"5", L"", L"NOCODE", 10.0, 0.0, 12.5}},
         {L"기계점 Z 좌표: "}},
    };
    for (const GsiCase& c : cases)
        check(c);
    // A file with its station asks nothing.
    const sitetest::Outcome o = readText(sitetest::readerOf(L"GSI"), kStation + shot);
    // This word opens both the station prompt and the elevation prompt, so one check rules out
    // both.
    EXPECT_FALSE(o.said_(L"기계점"));
}

// A record with a distance of 0 holds only a direction. It is placed where its line of sight cuts
// the chord from the last measured point to the next one, so it has to wait until that next point
// is read.
TEST_F(GsiFileTest, DirectionOnlySeriesOnTheChord)
{
    // From the station (1000, 2000): A east at 10 m, two directions, B
    // north at 10 m with its target 1 m lower (B 1 m higher than A).
    auto shot = [](int n, long long hz, long long sd, long long hr) {
        // The zenith angle stays at 90 degrees, so the target height alone sets the elevation: 50
        // + 1.6 - 1.6 = 50 for hr 1600, and 50 + 1.6 - 0.6 = 51 for hr 600. An sd of 0 makes the
        // record direction-only.
        return w8("110001", n) + w8("21.324", hz) + w8("22.324", 9000000) + w8("31..00", sd) +
               w8("87..10", hr) + "\r\n";
    };
    // The chord runs from (1010, 2000) to (1000, 2010), where x + y = 3010; the
    // elevation rises by 1 m along it, that is by a tenth of the northing.
    const double s30 = 0.5, c30 = std::sqrt(3.0) / 2.0, t30 = 10.0 / (s30 + c30);
    // A sight at bearing a reaches (1000 + t sin a, 2000 + t cos a), and x + y = 3010 gives t = 10
    // / (sin a + cos a). At 45 degrees that is the middle of the chord, (1005, 2005, 50.5); at 30
    // degrees t is about 7.32, giving about (1003.66, 2006.34, 50.63). At 135 degrees the sum is
    // 0: the sight runs parallel to the chord and never meets it. A closing point equal to the
    // reference leaves a chord of no length, so its direction is dropped while both measured
    // points stay.
    const GsiCase cases[] = {
        {"two directions between A and B, made before B, elevations along the chord",
         kStation + shot(1, 9000000, 10000, 1600) + shot(2, 4500000, 0, 1600) +
             shot(3, 3000000, 0, 1600) + shot(4, 0, 10000, 600),
         {},
         {{L"1", L"", L"NOCODE", 1010.0, 2000.0, 50.0},
          {L"2", L"", L"NOCODE", 1005.0, 2005.0, 50.5},
          {L"3", L"", L"NOCODE", 1000.0 + t30 * s30, 2000.0 + t30 * c30, 50.0 + t30 * c30 / 10.0},
          {L"4", L"", L"NOCODE", 1000.0, 2010.0, 51.0}},
         {}},
        {"a direction whose line of sight misses the chord gives no point",
         kStation + shot(1, 9000000, 10000, 1600) + shot(2, 13500000, 0, 1600) +
             shot(3, 0, 10000, 600),
         {},
         {{L"1", L"", L"NOCODE", 1010.0, 2000.0, 50.0},
          {L"3", L"", L"NOCODE", 1000.0, 2010.0, 51.0}},
         {}},
        {"a closing point on the reference point leaves the series unplaced",
         kStation + shot(1, 9000000, 10000, 1600) + shot(2, 4500000, 0, 1600) +
             shot(3, 9000000, 10000, 1600),
         {},
         {{L"1", L"", L"NOCODE", 1010.0, 2000.0, 50.0},
          {L"3", L"", L"NOCODE", 1010.0, 2000.0, 50.0}},
         {}},
        {"directions before the first point have no reference and give no point",
         kStation + shot(1, 4500000, 0, 1600) + shot(2, 0, 10000, 600),
         {},
         {{L"2", L"", L"NOCODE", 1000.0, 2010.0, 51.0}},
         {}},
    };
    for (const GsiCase& c : cases)
        check(c);
}

// Checks that a series of any such length is placed completely, each point on the chord between
// the two measured shots.
TEST_F(GsiFileTest, LongSeriesArePlacedWhole)
{
    // 150 directions, more than the 100 a fixed queue held, fanning from
    // due east to due north.
    std::string text = kStation + w8("110001", 1) + w8("21.324", 9000000) + w8("22.324", 9000000) +
                       w8("31..00", 10000) + "\r\n";
    // Half-degree steps from 89.0 down to 14.5 degrees, all strictly between the two ends. The
    // angles are in decimal degrees (unit digit 3) because a fixed step of 50000 would not work in
    // sexagesimal digits, where minutes roll over at 60. Numbers 100 to 249 keep clear of the end
    // points 1 and 2.
    for (int i = 0; i < 150; ++i)
        text += w8("110001", 100 + i) + w8("21.323", 8900000 - i * 50000) + w8("22.324", 9000000) +
                w8("31..00", 0) + "\r\n";
    // The closing shot, due north at 10 m; without it the directions would have no chord to be
    // placed on.
    text +=
        w8("110001", 2) + w8("21.324", 0) + w8("22.324", 9000000) + w8("31..00", 10000) + "\r\n";
    readText(sitetest::readerOf(L"GSI"), text);
    const std::vector<SurvPoint> pts = listed();
    // The 150 directions and the two measured ends. The loop below looks only at points that
    // exist, so a lost one would show up here alone.
    ASSERT_EQ(pts.size(), 152u);
    for (const SurvPoint& p : pts) {
        // Looser than the 1e-9 of check, and the point number in the message tells which direction
        // strayed.
        EXPECT_NEAR(p.x + p.y, 3010.0, 1e-6) << p.pointNo; // on the chord x + y = 3010
        // Guards against an infinity or NaN from the interpolation. Both ends lie at 51.6, so the
        // chord is level here; the exact elevations along a sloping chord are checked in
        // DirectionOnlySeriesOnTheChord.
        EXPECT_TRUE(std::isfinite(p.z));
    }
}

} // namespace
