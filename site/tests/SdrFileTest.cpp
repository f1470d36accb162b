// SdrFileTest.cpp - the SDR readers: SDR2x stations, backsights, target
// heights and observations reduced to points, direction-only series,
// coordinate records, SDR33's 16-place fields, and the header's units.
#include "ReaderTestSupport.h"

namespace {

using sitetest::Pt;

// A value in an SDR2x field of 10 places, and in an SDR33 field of 16.
std::string f10(double v)
{
    // The width is a minimum, not a limit: 250 becomes "  250.0000", while a value of 100000 or
    // more takes 11 places and shifts the fields after it. 23456.7891 fills the field with no
    // blank left.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%10.4f", v);
    return buf;
}

// Left-justified, so the padding follows the number; f10 puts it in front. Up to 11 digits before
// the point keep the field at 16 places.
std::string f16(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%-16.4f", v);
    return buf;
}

// Point numbers take a whole 16-place field in SDR33. With right set, the blanks come before the
// number and the reader has to strip them: "7" must still come out as 7. An id longer than 16
// characters is not cut and would shift the record.
std::string id16(const char* id, bool right = false)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, right ? "%16s" : "%-16s", id);
    return buf;
}

// The last six digits are the flags that the cases below vary. Against this base of degrees,
// metres and north first, a 2 in the first place means gon, in the second it gets the file
// refused, and in the fifth it means east first.
const std::string kHeader2x = "00NMSDR20 V03-05    Nov-03-98 14:38 111111\r\n";
// Station 1 at E 100, N 200, Z 10 with the instrument 1.5 high,
// a backsight with bearing and reading 0, the target 1.6 high.
const std::string kSetup2x = "02TP0001" + f10(200) + f10(100) + f10(10) + f10(1.5) + "\r\n" +
                             "07TP00010002" + f10(0) + f10(0) + "\r\n" + "03NM" + f10(1.6) + "\r\n";

// The shot is always taken from station 0001, so the text before it has to set that station up.
// The target number must be exactly 4 characters, because the three values are found by column.
// They go in as slope distance, vertical angle and circle reading.
std::string obs2x(const char* to, double sd, double v, double hz, const char* code = "")
{
    return std::string("09F10001") + to + f10(sd) + f10(v) + f10(hz) + code + "\r\n";
}

using sitetest::ReaderCase;

// Adds nothing to the shared fixture but a suite name for the tests below.
class SdrFileTest : public sitetest::ReaderTableTest {};

// The point expected from kSetup2x. East comes first here, whereas the record holds north first.
// The elevation is that of the ground mark, 10, without the instrument height of 1.5. An empty
// code goes with the text NOCODE.
const Pt kStation1{L"0001", L"", L"NOCODE", 100, 200, 10};

// Most shots are 10 m at a vertical angle of 90, so the whole distance is horizontal and the
// elevation is 10 + 1.5 - 1.6 = 9.9. A circle reading of 90 with no correction adds the 10 m to
// the east: 110, 200. The correction is the backsight's bearing minus its reading: 0 - 20 gives
// -20, and a reading of 10 then becomes -10, which is 350 degrees.
TEST_F(SdrFileTest, Sdr2xObservations)
{
    // A zero-distance shot lies where its bearing crosses the chord between the measured shots
    // around it. From 100, 200 at 45 degrees, the chord from 110, 200 to 100, 210 is met at 105,
    // 205. A bearing of 135 runs parallel to that chord, so the placing stops and shot 0005 is
    // dropped too, although its own bearing would meet the chord. In the cut elevation case three
    // characters remain of "  123.4567", which would read as 1. Row numbers in messages count the
    // header as row 1.
    const ReaderCase cases[] = {
        {"the station and a shot of 10 m at 90 degrees",
         kHeader2x + kSetup2x + obs2x("0002", 10, 90, 90, "MH"),
         {kStation1, {L"0002", L"MH", L"MH", 110, 200, 9.9}},
         {}},
        {"a circle reading plus the correction below zero is brought into range",
         kHeader2x + "02TP0001" + f10(200) + f10(100) + f10(10) + f10(1.5) + "\r\n" +
             "07TP00010002" + f10(0) + f10(20) + "\r\n" + "03NM" + f10(1.5) + "\r\n" +
             obs2x("0003", 10, 90, 10),
         {kStation1,
          {L"0003", L"", L"NOCODE", 100 + 10 * std::sin(350 * sitetest::kRad),
           200 + 10 * std::cos(350 * sitetest::kRad), 10}},
         {}},
        {"the first zero-distance shot is passed over; a later one is placed on the chord",
         kHeader2x + kSetup2x + obs2x("0002", 0, 90, 45, "BS") + obs2x("0003", 10, 90, 90, "A") +
             obs2x("0004", 0, 90, 45, "MID") + obs2x("0005", 10, 90, 0, "B"),
         {kStation1,
          {L"0003", L"A", L"A", 110, 200, 9.9},
          {L"0004", L"MID", L"MID", 105, 205, 9.9},
          {L"0005", L"B", L"B", 100, 210, 9.9}},
         {}},
        {"a line of sight that misses the chord stops the placing with a message",
         kHeader2x + kSetup2x + obs2x("0003", 10, 90, 90) + obs2x("0004", 0, 90, 135) +
             obs2x("0005", 0, 90, 45) + obs2x("0006", 10, 90, 0),
         {kStation1,
          {L"0003", L"", L"NOCODE", 110, 200, 9.9},
          {L"0006", L"", L"NOCODE", 100, 210, 9.9}},
         {L"[Error] Division by angle failed"}},
        {"coordinate records: a blank code field is no code, 'MH 12' is MH; blank lines are "
         "passed over",
         kHeader2x + "08KI0010" + f10(250) + f10(150) + f10(12.5) + std::string(16, ' ') +
             "\r\n\r\n" + "08KI0011" + f10(251) + f10(151) + f10(12.5) + "MH 12" + "\r\n",
         {{L"0010", L"", L"NOCODE", 150, 250, 12.5}, {L"0011", L"MH", L"MH", 151, 251, 12.5}},
         {}},
        {"values that fill their fields are not run together",
         kHeader2x + "08KI0012" + "12345.6789" + "23456.7891" + "  100.0000" + "\r\n",
         {{L"0012", L"", L"NOCODE", 23456.7891, 12345.6789, 100}},
         {}},
        {"a record cut before its values is reported and gives no point",
         kHeader2x + "08KI0010" + f10(250) + f10(150) + f10(12.5) + "\r\n" + "08KI0011" + f10(251),
         {{L"0010", L"", L"NOCODE", 150, 250, 12.5}},
         {L"3 행의 레코드를 읽을 수 없어 건너뜁니다."}},
        {"an elevation cut inside its field is reported, not read as the digits left",
         kHeader2x + "08KI0010" + f10(250) + f10(150) + f10(123.4567) + "\r\n" + "08KI0011" +
             f10(251) + f10(151) + f10(123.4567).substr(0, 3) + "\r\n",
         {{L"0010", L"", L"NOCODE", 150, 250, 123.4567}},
         {L"3 행의 레코드를 읽을 수 없어 건너뜁니다."}},
        {"a control point keyed in (08KI) and the station set up on it are one point",
         kHeader2x + "08KI0001" + f10(200) + f10(100) + f10(10) + "CTRL\r\n" + kSetup2x +
             obs2x("0002", 10, 90, 90, "MH"),
         {{L"0001", L"CTRL", L"CTRL", 100, 200, 10}, {L"0002", L"MH", L"MH", 110, 200, 9.9}},
         {}},
        {"a keyed-in station 02KI is the station; any 07 record sets the orientation",
         kHeader2x + "02KI0001" + f10(200) + f10(100) + f10(10) + f10(1.5) + "\r\n" +
             "07KI00010002" + f10(90) + f10(0) + "\r\n" + "03NM" + f10(1.6) + "\r\n" +
             obs2x("0002", 10, 90, 0, "MH"),
         {kStation1, {L"0002", L"MH", L"MH", 110, 200, 9.9}},
         {}},
        {"angles in gon are converted",
         "00NMSDR20 V03-05    Nov-03-98 14:38 211111\r\n" + kSetup2x + obs2x("0002", 10, 100, 100),
         {kStation1, {L"0002", L"", L"NOCODE", 110, 200, 9.9}},
         {}},
        {"coordinates written east first are swapped",
         "00NMSDR20 V03-05    Nov-03-98 14:38 111121\r\n" + std::string("08KI0010") + f10(150) +
             f10(250) + f10(12.5) + "\r\n",
         {{L"0010", L"", L"NOCODE", 150, 250, 12.5}},
         {}},
        {"a file in feet is refused",
         "00NMSDR20 V03-05    Nov-03-98 14:38 122111\r\n" + kSetup2x + obs2x("0002", 10, 90, 90),
         {},
         {L"[확인] m 단위가 아닙니다"}},
    };
    for (const ReaderCase& c : cases)
        check(L"SDR", c);
}

// The same kind of file read for coordinates only: the station 0001 and the shot 0002 are in the
// text but must not come out as points.
TEST_F(SdrFileTest, Sdr2xCoordinateRecordsOnly)
{
    // The first code is 20 characters long, so a reader that stopped at 16 places would lose
    // "EDGE". The second is cut at its blank, leaving MH. Both records hold north before east, the
    // reverse of the expected points.
    const std::string text = kHeader2x + kSetup2x + obs2x("0002", 10, 90, 90) + "08TP0101" +
                             f10(4520.125) + f10(1830.5) + f10(45.25) + "KERB-STONE-WEST-EDGE" +
                             "\r\n" + "08TP0102" + f10(4521.75) + f10(1835) + f10(45.5) + "MH 12" +
                             "\r\n";
    check(L"SDR-COORD",
          {"only the 08 records, a code without blank runs past its 16 places",
           text,
           {{L"0101", L"KERB-STONE-WEST-EDGE", L"KERB-STONE-WEST-EDGE", 1830.5, 4520.125, 45.25},
            {L"0102", L"MH", L"MH", 1835, 4521.75, 45.5}},
           {}});
}

TEST_F(SdrFileTest, Sdr33)
{
    const std::string header = "00NMSDR33 V04-04.02    01-Jan-02 00:00 113111\r\n";
    // Here the target height comes before the backsight, the other way round from kSetup2x, and
    // the elevations still reduce to 9.9.
    const std::string setup = "02TP" + id16("S1") + f16(200) + f16(100) + f16(10) + f16(1.5) +
                              "STN\r\n" + "03NM" + f16(1.6) + "\r\n" + "07TP" + id16("S1") +
                              id16("S2") + f16(0) + f16(0) + "\r\n";
    // The target number is passed in already padded by id16, so that each case can choose how it
    // is justified.
    auto obs = [](const std::string& to, double sd, double v, double hz, const char* code) {
        return "09F1" + id16("S1") + to + f16(sd) + f16(v) + f16(hz) + code + "\r\n";
    };
    // The code is empty although the station record ends in STN: that text is not taken as the
    // point's code.
    const Pt station{L"S1", L"", L"NOCODE", 100, 200, 10};
    // The same setup with the station's coordinates east first.
    const std::string eastFirst = "02TP" + id16("S1") + f16(100) + f16(200) + f16(10) + f16(1.5) +
                                  "\r\n" + "03NM" + f16(1.6) + "\r\n" + "07TP" + id16("S1") +
                                  id16("S2") + f16(0) + f16(0) + "\r\n";
    // Unlike SDR2x, a shot that misses the chord is skipped without a message and the others are
    // still placed. The row with 008TP begins with 00 like a header; taken as one, it would undo
    // the east-first order and point 3 would come out as 405, 220 instead of 220, 405. The
    // east-first setup gives the usual station 100, 200 only if the order is recognised, whether
    // from the fifth flag or from the note. In mil, 1600 is a quarter circle, so that shot lands
    // at 110, 200 as well.
    const ReaderCase cases[] = {
        {"observations: numbers of 16 places, right-justified or long",
         header + setup + obs(id16("7", true), 10, 90, 90, "MH") +
             obs(id16("TOP-OF-BANK-17"), 10, 90, 180, "BANK"),
         {station,
          {L"7", L"MH", L"MH", 110, 200, 9.9},
          {L"TOP-OF-BANK-17", L"BANK", L"BANK", 100, 190, 9.9}},
         {}},
        {"every zero-distance shot is queued, the first too; one that misses is skipped",
         header + setup + obs(id16("1"), 10, 90, 90, "A") + obs(id16("2"), 0, 90, 45, "MID") +
             obs(id16("3"), 0, 90, 135, "MISS") + obs(id16("4"), 10, 90, 0, "B"),
         {station,
          {L"1", L"A", L"A", 110, 200, 9.9},
          {L"2", L"MID", L"MID", 105, 205, 9.9},
          {L"4", L"B", L"B", 100, 210, 9.9}},
         {}},
        {"coordinates, the stations too",
         header + setup + "08TP" + id16("12", true) + f16(215) + f16(400) + f16(30.5) + "MH\r\n" +
             "26RO" + id16("CP-3") + f16(220) + f16(405) + f16(31) + "\r\n",
         {station, {L"12", L"MH", L"MH", 400, 215, 30.5}, {L"CP-3", L"", L"NOCODE", 405, 220, 31}},
         {}},
        {"observations: control points keyed in (08KI) are points; the station set up on one "
         "is made once",
         header + "08KI" + id16("S1") + f16(200) + f16(100) + f16(10) + "CTRL\r\n" + "08KI" +
             id16("C2") + f16(300) + f16(100) + f16(12) + "\r\n" + setup +
             obs(id16("7"), 10, 90, 90, "MH"),
         {{L"S1", L"CTRL", L"CTRL", 100, 200, 10},
          {L"C2", L"", L"NOCODE", 100, 300, 12},
          {L"7", L"MH", L"MH", 110, 200, 9.9}},
         {}},
        {"coordinates: a keyed-in record (08KI) among the others; the station made before it "
         "is not made again",
         header + setup + "08TP" + id16("12", true) + f16(215) + f16(400) + f16(30.5) + "MH\r\n" +
             "08KI" + id16("S1") + f16(200) + f16(100) + f16(10) + "\r\n" + "08KI" + id16("C1") +
             f16(250) + f16(150) + f16(11) + "CTRL\r\n" + "08TP" + id16("13", true) + f16(216) +
             f16(401) + f16(30.6) + "\r\n",
         {station,
          {L"12", L"MH", L"MH", 400, 215, 30.5},
          {L"C1", L"CTRL", L"CTRL", 150, 250, 11},
          {L"13", L"", L"NOCODE", 401, 216, 30.6}},
         {}},
        {"a station of any kind, here keyed in, is the station the shots are reduced from",
         header + "02KI" + id16("S1") + f16(200) + f16(100) + f16(10) + f16(1.5) + "\r\n" + "03NM" +
             f16(1.6) + "\r\n" + "07KI" + id16("S1") + id16("S2") + f16(90) + f16(0) + "\r\n" +
             obs(id16("1"), 10, 90, 0, "A"),
         {station, {L"1", L"A", L"A", 110, 200, 9.9}},
         {}},
        {"flags by column in a header without a blank before them: east first",
         "00NMSDR33V04-01     000001-Jan-20 08:00:113121\r\n" + eastFirst +
             obs(id16("1"), 10, 90, 90, "A"),
         {station, {L"1", L"A", L"A", 110, 200, 9.9}},
         {}},
        {"coordinates: a record whose kind gained a digit (008TP) is reported, not read as a "
         "header that turns the east-first order about",
         "00NMSDR33V04-01     000001-Jan-20 08:00:113121\r\n08TP" + id16("1") + f16(215) +
             f16(400) + f16(30.5) + "\r\n" + "008TP" + id16("2") + f16(216) + f16(401) + f16(30.5) +
             "\r\n" + "08TP" + id16("3") + f16(220) + f16(405) + f16(31) + "\r\n",
         {{L"1", L"", L"NOCODE", 215, 400, 30.5}, {L"3", L"", L"NOCODE", 220, 405, 31}},
         {L"3 행의 레코드를 읽을 수 없어 건너뜁니다."}},
        {"the order a note states, in a header without flags",
         "00NMSDR33 V04-04.02\r\n13NMCoord Order: ENZ\r\n" + eastFirst +
             obs(id16("1"), 10, 90, 90, "A"),
         {station, {L"1", L"A", L"A", 110, 200, 9.9}},
         {}},
        {"feet by column in a header without a blank before them are refused",
         "00NMSDR33V04-01     000001-Jan-20 08:00:121121\r\n" + eastFirst +
             obs(id16("1"), 10, 90, 90, "A"),
         {},
         {L"[확인] m 단위가 아닙니다"}},
        {"observations in mil",
         "00NMSDR33 V04-04.02    01-Jan-02 00:00 313111\r\n" + setup +
             obs(id16("1"), 10, 1600, 1600, ""),
         {station, {L"1", L"", L"NOCODE", 110, 200, 9.9}},
         {}},
    };
    // The start of the case name picks the reader: names beginning with "coordinates" go to the
    // coordinate reader and the rest to the one that reduces observations. Rewording a name can
    // therefore change what its case tests.
    for (const ReaderCase& c : cases)
        check(std::string(c.name).starts_with("coordinates") ? L"SDR33-COORD" : L"SDR33", c);
}

} // namespace
