// StationFilesTest.cpp - the GT7 and RED readers: stations and backsights
// made once as "CP" points, sideshots reduced from their station, RED
// foresights with their coordinates, and the records that a reader looks
// for after another but does not find.
#include "ReaderTestSupport.h"

namespace {

using sitetest::Pt;
using sitetest::ReaderCase;

// Adds nothing to the base class, whose check runs one table row; it only gives these tests their
// own suite name.
class StationFilesTest : public sitetest::ReaderTableTest {};

// Coordinates are easting, northing, elevation. Both readers have to arrive at these same two
// points from their different formats.
const Pt kStation1{L"1", L"CP", L"CP", 100, 200, 10};
const Pt kShot2{L"2", L"MH", L"MH", 110, 200, 9.9};

TEST_F(StationFilesTest, Gt7)
{
    // The station line carries the instrument height 1.500 and the shot the target height 1.600.
    // With azimuth 90, zenith angle 90 and distance 10, shot 2 lies 10 further east at 10 + 1.5 -
    // 1.6 = 9.9.
    const std::string stn = "STN 1,1.500\r\nXYZ 100.000,200.000,10.000\r\n";
    const std::string shot2 = "SS 2,1.600,MH\r\nSD 90.0000,90.0000,10.000\r\n";
    // Angles are written as degrees, then minutes and seconds: 30.3000 is 30.5 degrees and 88.1500
    // is 88.25. The shot of 15.5 is then 15.493 long in plan, which gives 107.863 and 213.349. The
    // expected messages name the line of the shot, not that of its station.
    const ReaderCase cases[] = {
        {"the station and a sideshot", stn + shot2, {kStation1, kShot2}},
        {"a second code is appended; DMS angles; the result rounded to millimetres",
         stn + "SS 3,1.600,MH,1\r\nSD 30.3000,88.1500,15.500\r\n",
         {kStation1, {L"3", L"MH1", L"MH1", 107.863, 213.349, 10.373}},
         {}},
        {"a station without XYZ takes the listed point of its number",
         stn + shot2 + "STN 2,1.400\r\nSS 4,1.500,A\r\nSD 0.0000,90.0000,5.000\r\n",
         {kStation1, kShot2, {L"4", L"A", L"A", 110, 205, 9.8}}},
        {"a station without coordinates reduces none of its shots",
         stn + shot2 + "STN 9,1.400\r\nSS 4,1.500,A\r\nSD 0.0000,90.0000,5.000\r\n",
         {kStation1, kShot2},
         {L"6 행: 기계점 9 의 좌표가 없어 그 관측을 건너뜁니다."}},
        {"a station or backsight already listed is not made again",
         stn + shot2 +
             "STN 2,1.400\r\nXYZ 110.000,200.000,9.900\r\nBKB 1\r\n"
             "XYZ 100.000,200.000,10.000\r\n",
         {kStation1, kShot2}},
        {"a backsight's XYZ is northing, easting, elevation, unlike a station's",
         "BKB 5\r\nXYZ 300.0,400.0,12.0\r\n",
         {{L"5", L"CP", L"CP", 400, 300, 12}}},
        {"a sideshot without distance gives nothing; a station after it is the station",
         stn + "SS 7,1.600,X\r\nSTN 3,1.000\r\nXYZ 500.000,600.000,20.000\r\n" +
             "SS 8,1.000,B\r\nSD 90.0000,90.0000,10.000\r\n",
         {kStation1, {L"3", L"CP", L"CP", 500, 600, 20}, {L"8", L"B", L"B", 510, 600, 20}}},
        {"a record with a missing value is skipped and the reading goes on",
         stn + "SS 2,1.600,MH\r\nSD 90.0000,,10.000\r\n" + "SS 3,1.600,MH\r\n" +
             "SD 90.0000,90.0000,10.000\r\n",
         {kStation1, {L"3", L"MH", L"MH", 110, 200, 9.9}},
         {L"4 행의 레코드를 읽을 수 없어 건너뜁니다."}},
        {"a sideshot at the end whose distance was cut off is reported",
         stn + "SS 2,1.600,MH",
         {kStation1},
         {L"3 행의 레코드를 읽을 수 없어 건너뜁니다."}},
    };
    for (const ReaderCase& c : cases)
        check(L"GT7", c, 5e-4);
}

TEST_F(StationFilesTest, Red)
{
    // Here a station's northing comes first, so 200 and 100 become easting 100 and northing 200;
    // the foresights use the same order.
    const std::string stn = "USTN 1\r\nUSXYZ 200.000 100.000 10.000\r\n";
    const ReaderCase cases[] = {
        {"ten fields: the coordinates in fields 7 to 9; MH and 1 give MH1",
         stn + "FS 2 a b c d 200.0 110.0 9.9 MH\r\nFS 3 a b c d 201.0 111.0 9.8 MH 1\r\n",
         {kStation1, kShot2, {L"3", L"MH1", L"MH1", 111, 201, 9.8}}},
        {"a first line of twelve fields: in fields 9 to 11 on every line",
         "FS 2 a b c d e f 200.0 110.0 9.9 MH\r\nFS 3 a b c d e f 201.0 111.0 9.8 A\r\n",
         {kShot2, {L"3", L"A", L"A", 111, 201, 9.8}}},
        {"a station followed by another station: both are handled",
         "USTN 10\r\nUSTN 11\r\nUSXYZ 210.0 105.0 10.5\r\n",
         {{L"11", L"CP", L"CP", 105, 210, 10.5}}},
        {"a station already listed is not made again",
         stn + "FS 2 a b c d 200.0 110.0 9.9 MH\r\nUSTN 2\r\nUSXYZ 1 2 3\r\n",
         {kStation1, kShot2}},
        {"a foresight without its elevation is reported",
         stn + "FS 2 a b c d 200.0 110.0\r\nfs 3 a b c d 1 2 3\r\n",
         {kStation1},
         {L"3 행의 레코드를 읽을 수 없어 건너뜁니다."}},
    };
    for (const ReaderCase& c : cases)
        check(L"RED", c);
}

} // namespace
