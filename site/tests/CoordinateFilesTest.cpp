// CoordinateFilesTest.cpp - the readers of coordinate lists: Elta point
// files, GEO labels, M5 records, the IDX point section, NKN records, GT5
// streams, NMEA LLQ sentences and Leica GPS records.
#include "ReaderTestSupport.h"

namespace {

using sitetest::Pt;
using sitetest::ReaderCase;

// Gives short texts written in the source to one reader after another and states the points and
// reports expected of each. A test holds a table of ReaderCase rows: a description, the text, the
// points and, where something is to be reported, the messages. Its loop hands the rows to check
// with the reader's name. A Pt lists number, code, layer, easting, northing and elevation, so a
// format that writes the northing first shows its first two values swapped here. The helpers m5,
// blankValues and gps build fixed records, so that a row shows little more than what it tests.
class CoordinateFilesTest : public sitetest::ReaderTableTest {};

// A point takes two lines, a name with its code and then northing, easting and elevation. The
// damage rows pin down how the reader gets back in step: a pair that fails costs one point, and
// the pairs after it must not shift by a line.
TEST_F(CoordinateFilesTest, Elta)
{
    const ReaderCase cases[] = {
        {"the header and the count 0: nothing",
         "Elta V1.0 Point File\r\n0\r\nP1 CURB\r\n1 2 3\r\n",
         {},
         {L"파일에 측점이 없습니다."}},
        {"without a header, read from the first line; None and 0 are no code",
         "P1 None\r\n200.0 100.0 10.0\r\nP2 CURB\r\n201.0 101.0 11.0\r\nP3 0\r\n202 102 12\r\n",
         {{L"P1", L"", L"NOCODE", 100, 200, 10},
          {L"P2", L"CURB", L"CURB", 101, 201, 11},
          {L"P3", L"", L"NOCODE", 102, 202, 12}}},
        {"a coordinate line short of a value is reported; the next line is a name line",
         "Elta V1.0 Point File\r\n3\r\nP1 A\r\n200.0 100.0\r\nP2 B\r\n201.0 101.0 11.0\r\n",
         {{L"P2", L"B", L"B", 101, 201, 11}},
         {L"4 행의 레코드를 읽을 수 없어 건너뜁니다."}},
        {"a name line at the end without its coordinates is reported",
         "P1 A\r\n200.0 100.0 10.0\r\nP2 B\r\n",
         {{L"P1", L"A", L"A", 100, 200, 10}},
         {L"3 행의 레코드를 읽을 수 없어 건너뜁니다."}},
        {"a name line too long costs its point only: the next pair is found again",
         "P1 A\r\n200 100 10\r\nP2 " + std::string(200, 'X') +
             "\r\n201 101 11\r\nP3 C\r\n202 102 12\r\nP4 D\r\n203 103 13\r\nP5 E\r\n"
             "204 104 14\r\n",
         {{L"P1", L"A", L"A", 100, 200, 10},
          {L"P3", L"C", L"C", 102, 202, 12},
          {L"P4", L"D", L"D", 103, 203, 13},
          {L"P5", L"E", L"E", 104, 204, 14}},
         {L"3 행이 127 바이트를 넘어 읽지 않고 건너뜁니다.",
          L"4 행의 레코드를 읽을 수 없어 건너뜁니다."}},
        {"a missing name line costs its point only",
         "P1 A\r\n200 100 10\r\n201 101 11\r\nP3 C\r\n202 102 12\r\n",
         {{L"P1", L"A", L"A", 100, 200, 10}, {L"P3", L"C", L"C", 102, 202, 12}},
         {L"3 행의 레코드를 읽을 수 없어 건너뜁니다."}},
        {"a missing coordinate line costs its point only",
         "P1 A\r\nP2 B\r\n201 101 11\r\n",
         {{L"P2", L"B", L"B", 101, 201, 11}},
         {L"1 행의 레코드를 읽을 수 없어 건너뜁니다."}},
        {"the last line cut inside its elevation is reported",
         "P1 A\r\n200.0 100.0 10.0\r\nP2 B\r\n201.0 101.0 1",
         {{L"P1", L"A", L"A", 100, 200, 10}},
         {L"4 행이 숫자 중간에서 끝나 있어 (파일이 잘림) 읽지 않고 건너뜁니다."}},
        {"the NULs that pad a code are no part of it or of its layer",
         std::string("P1 CURB\0\0\0\r\n200.0 100.0 10.0\r\n", 30),
         {{L"P1", L"CURB", L"CURB", 100, 200, 10}}},
    };
    for (const ReaderCase& c : cases)
        check(L"ELTA", c);
}

// Lines are label=value: 5 number, 4 code, 37 northing, 38 easting, 39 elevation. The elevation
// completes a point. Number and code stay in force for later points, but a position is used up, so
// a second 39 has nothing to stand on.
TEST_F(CoordinateFilesTest, Geo)
{
    // A missing elevation is reported at the line of the northing (2 and 8 in the 2-D row), a
    // shortened number at the line of the elevation that completes the point (4 and 8). An
    // unreadable code line must spoil its point, or that point would silently inherit MH from the
    // one before. An empty 5= gives "2" because it is the second point. Both 17-character numbers
    // shorten to the same 15 characters, and both points are still kept.
    const ReaderCase cases[] = {
        {"number and code hold for the next point",
         "5=12\r\n4=MH\r\n37=200.0\r\n38=100.0\r\n39=10.0\r\n37=201.0\r\n38=101.0\r\n39=11.0\r\n",
         {{L"12", L"MH", L"MH", 100, 200, 10}, {L"12", L"MH", L"MH", 101, 201, 11}}},
        {"an easting before the northing of its point is lost",
         "5=1\r\n38=100.0\r\n37=200.0\r\n39=10.0\r\n",
         {}},
        {"an empty number gives the running number, an empty code none",
         "5=7\r\n4=A\r\n37=1\r\n38=2\r\n39=3\r\n5=\r\n4=\r\n37=4\r\n38=5\r\n39=6\r\n",
         {{L"7", L"A", L"A", 2, 1, 3}, {L"2", L"", L"NOCODE", 5, 4, 6}}},
        {"the last line without a line end, stopping inside a number, is reported",
         "5=1\r\n37=200.0\r\n38=100.0\r\n39=10.0\r\n5=2\r\n37=201.0\r\n38=101.0\r\n39=1",
         {{L"1", L"", L"NOCODE", 100, 200, 10}},
         {L"8 행이 숫자 중간에서 끝나 있어 (파일이 잘림) 읽지 않고 건너뜁니다."}},
        {"a last point without its elevation is reported as such",
         "5=1\r\n37=200.0\r\n38=100.0\r\n39=10.0\r\n5=2\r\n37=201.0\r\n38=101.0\r\n",
         {{L"1", L"", L"NOCODE", 100, 200, 10}},
         {L"6 행의 측점에 표고가 없어 건너뜁니다."}},
        {"2-D points in the middle of the file are each reported, before a number or a northing",
         "5=1\r\n37=200.0\r\n38=100.0\r\n5=2\r\n37=201.0\r\n38=101.0\r\n39=11.0\r\n"
         "37=202.0\r\n38=102.0\r\n37=203.0\r\n38=103.0\r\n39=13.0\r\n",
         {{L"2", L"", L"NOCODE", 101, 201, 11}, {L"2", L"", L"NOCODE", 103, 203, 13}},
         {L"2 행의 측점에 표고가 없어 건너뜁니다.", L"8 행의 측점에 표고가 없어 건너뜁니다."}},
        {"an elevation without a position is reported, before the first point and between two",
         "5=1\r\n39=9.5\r\n37=200.0\r\n38=100.0\r\n39=10.0\r\n39=10.5\r\n39=\r\n5=2\r\n"
         "37=201.0\r\n38=101.0\r\n39=11.0\r\n",
         {{L"1", L"", L"NOCODE", 100, 200, 10}, {L"2", L"", L"NOCODE", 101, 201, 11}},
         {L"2 행의 표고에 평면 좌표가 없어 건너뜁니다.",
          L"6 행의 표고에 평면 좌표가 없어 건너뜁니다."}},
        {"a code line too long is passed over: its point does not take the code before it",
         "5=1\r\n4=MH\r\n37=1\r\n38=2\r\n39=3\r\n5=2\r\n4=" + std::string(200, 'X') +
             "\r\n37=4\r\n38=5\r\n39=6\r\n5=3\r\n4=W\r\n37=7\r\n38=8\r\n39=9\r\n",
         {{L"1", L"MH", L"MH", 2, 1, 3}, {L"3", L"W", L"W", 8, 7, 9}},
         {L"7 행이 127 바이트를 넘어 읽지 않고 건너뜁니다.",
          L"8 행의 레코드를 읽을 수 없어 건너뜁니다."}},
        {"a UTF-8 file gives its codes as written",
         "5=1\r\n4=\xEB\xA7\xA8\xED\x99\x80\r\n37=1\r\n38=2\r\n39=3\r\n",
         {{L"1", L"맨홀", L"맨홀", 2, 1, 3}}},
        {"a coordinate that only begins with a number spoils its point",
         "5=1\r\n37=2x0\r\n38=100.0\r\n39=10.0\r\n5=2\r\n37=1\r\n38=2\r\n39=3\r\n",
         {{L"2", L"", L"NOCODE", 2, 1, 3}},
         {L"2 행의 레코드를 읽을 수 없어 건너뜁니다."}},
        {"a number longer than a point keeps is cut to 15 characters and said",
         "5=SURVEY-POINT-0001\r\n37=1\r\n38=2\r\n39=3\r\n5=SURVEY-POINT-0002\r\n37=4\r\n"
         "38=5\r\n39=6\r\n",
         {{L"SURVEY-POINT-00", L"", L"NOCODE", 2, 1, 3},
          {L"SURVEY-POINT-00", L"", L"NOCODE", 5, 4, 6}},
         {L"4 행의 측점 번호 'SURVEY-POINT-0001' 이(가) 15 자를 넘어 'SURVEY-POINT-00' "
          L"(으)로 줄였습니다.",
          L"8 행의 측점 번호 'SURVEY-POINT-0002' 이(가) 15 자를 넘어"}},
    };
    for (const ReaderCase& c : cases)
        check(L"GEO", c);
}

// An M5 record as the instruments write it: "For M5|Adr nnnnn|", the
// identification block and three value blocks of 22 places.
std::string m5(const char* address, const char* info, const char* a, double va, const char* b,
               double vb, const char* c, double vc)
{
    // A record takes 119 bytes with its line end: 48 up to the first value block, three times 23,
    // and CR LF. The address must be 9 characters, blanks included, because it is printed without
    // padding and everything after it would move.
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "For M5|%s|%-30s|%-2s %14.3f m   |%-2s %14.3f m   |%-2s %14.3f m   |\r\n",
                  address, info, a, va, b, vb, c, vc);
    return buf;
}

// The record with the value blocks blocks (0 to 2) left blank, as an
// instrument writes a value it did not measure.
std::string blankValues(std::string record, std::initializer_list<int> blocks)
{
    // Block k starts at 48 + 23k, so block 2 covers bytes 94 to 115 and the '|' at 116 stays.
    // Label and unit are blanked with the value. As 22 bytes replace 22, the other blocks keep
    // their places and the order of the list does not matter. The record must be a single one from
    // m5 with a 9-character address; a text too short makes replace throw.
    for (const int k : blocks)
        record.replace(48 + 23 * static_cast<std::size_t>(k), 22, 22, ' ');
    return record;
}

// The labels, not the order of the blocks, decide which value is which: X or N is the northing, Y
// or E the easting. The code is what follows the first word of the identification block, so "PI1"
// alone leaves it empty and the layer is NOCODE.
TEST_F(CoordinateFilesTest, M5)
{
    // The Lr, HD, Z record is passed over although it has a Z, since the labels must form a
    // coordinate triple. The record cut short pads PI1 with 27 blanks to the full 30 places, so
    // its Y block stands where it belongs and the break falls in the X block.
    const ReaderCase cases[] = {
        {"X Y Z: X is the northing",
         m5("Adr    12", "PI1 CURB", "X", 200, "Y", 100, "Z", 10),
         {{L"12", L"CURB", L"CURB", 100, 200, 10}}},
        {"E N Z, and N E Z",
         m5("Adr    12", "PI1", "E", 100, "N", 200, "Z", 10) +
             m5("Adr    13", "PI1", "N", 300, "E", 150, "Z", 11),
         {{L"12", L"", L"NOCODE", 100, 200, 10}, {L"13", L"", L"NOCODE", 150, 300, 11}}},
        {"without an address, the running number",
         m5("         ", "PI1 A", "Y", 100, "X", 200, "Z", 10) +
             m5("adr     9", "PI1 B", "Y", 101, "X", 201, "Z", 11),
         {{L"1", L"A", L"A", 100, 200, 10}, {L"9", L"B", L"B", 101, 201, 11}}},
        {"other triples are not coordinates; End ends the file",
         m5("Adr     1", "KD1", "Lr", 1.35, "HD", 15.4, "Z", 100) +
             m5("Adr     2", "PI1", "Y", 100, "X", 200, "Z", 10) + "End\r\n" +
             m5("Adr     3", "PI1", "Y", 101, "X", 201, "Z", 11),
         {{L"2", L"", L"NOCODE", 100, 200, 10}}},
        {"a value with corrupted digits is reported, not read as what comes before them",
         [] {
             // The text "100.000" first occurs in the Y block, so the easting is the value
             // damaged.
             std::string line = m5("Adr     4", "PI1", "Y", 100, "X", 200, "Z", 10);
             // A letter l takes the place of the digit 1, giving "l00.000" at an unchanged width,
             // so that the digits alone are at fault. replace returns a reference to the local
             // string, but the lambda returns by value, so the result outlives it.
             return line.replace(line.find("100.000"), 1, "l");
         }(),
         {},
         {L"1 행의 레코드를 읽을 수 없어 건너뜁니다."}},
        {"a coordinate record cut short is reported",
         m5("Adr     2", "PI1", "Y", 100, "X", 200, "Z", 10) + "For M5|Adr     3|PI1" +
             std::string(27, ' ') + "|Y        101.000 m   |X   ",
         {{L"2", L"", L"NOCODE", 100, 200, 10}},
         {L"2 행의 레코드를 읽을 수 없어 건너뜁니다."}},
        {"a record of X and Y alone, or of Z alone, is reported as a GEO file's",
         blankValues(m5("Adr     5", "PI1 CURB", "Y", 1830.5, "X", 4520.125, "Z", 0), {2}) +
             blankValues(m5("Adr     6", "PI1 CURB", "Y", 0, "X", 0, "Z", 45.25), {0, 1}) +
             m5("Adr     7", "PI1", "Y", 101, "X", 201, "Z", 11),
         {{L"7", L"", L"NOCODE", 101, 201, 11}},
         {L"1 행의 측점에 표고가 없어 건너뜁니다.", L"2 행의 표고에 평면 좌표가 없어 건너뜁니다."}},
    };
    for (const ReaderCase& c : cases)
        check(L"M5", c);
}

// Here the easting comes before the northing, so the values appear in the expected points in file
// order.
TEST_F(CoordinateFilesTest, Idx)
{
    const std::string head = "HEADER\r\nEND HEADER\r\nDATABASE\r\n";
    // With column names the point is numbered from PointID, not PointNo: the first row expects
    // "A1", not "1".
    const std::string named =
        head + "\tPOINTS(PointNo, PointID, East, North, Elevation, Code, Date, CLASS)\r\n";
    // Rows without coordinates are counted together in one report, while a date in a coordinate's
    // place is reported by its line. In the last row the record after THEMINFO lies outside a
    // section and is ignored, until the second DATABASE brings a new header line and record 3.
    const ReaderCase cases[] = {
        {"comma and tab separated, columns by the header's names, negative values read",
         named + "\t\t1,\t\"A1\",\t-100.500,\t200.250,\t-1.5,\t\"CURB\",\t07-03-2001/"
                 "14:33:24.0,\tMEAS;\r\n"
                 "\tEND POINTS\r\n",
         {{L"A1", L"CURB", L"CURB", -100.5, 200.25, -1.5}}},
        {"a date where a coordinate stands is no point",
         named + "\t\t1,\t\"A1\",\t07-03-2001/14:33:24.0,\t200.0,\t1.0,\t\"\",\tx,\tMEAS;\r\n"
                 "\t\t2,\t\"A2\",\t100.0,\t200.0,\t1.0,\t\"\",\tx,\tMEAS;\r\n",
         {{L"A2", L"", L"NOCODE", 100, 200, 1}},
         {L"5 행의 레코드를 읽을 수 없어 건너뜁니다."}},
        {"fields by tabs alone and by place: number, -, E, N, Z, code; AB,C gives ABC",
         head + "NAMES\r\n7\t-\t100.0\t200.0\t10.0\tAB,C\r\n8\t-\t101.0\t201.0\t11.0\t\"Q\"\r\n",
         {{L"7", L"ABC", L"ABC", 100, 200, 10}, {L"8", L"Q", L"Q", 101, 201, 11}}},
        {"as exported: a tab before the comma after the date; rows without coordinates apart",
         named + "\t\t500016,\t\"3000\", , , ,\"\",\t02-03-2021/10:11:12.0\t,\tMEAS;\r\n"
                 "\t\t500017,\t\"P17\",\t105.250000,\t205.500000,\t-0.125000,\t\"\",\t"
                 "02-03-2021/10:11:12.0\t,\tMEAS;\r\n"
                 "\tEND POINTS\r\n",
         {{L"P17", L"", L"NOCODE", 105.25, 205.5, -0.125}},
         {L"좌표 없이 관측된 측점 1 개는 측점으로 만들지 않았습니다."}},
        {"a code whose bytes are no text in the code page is read with them replaced",
         head + "NAMES\r\n7\t-\t100.0\t200.0\t10.0\tA\xff\r\n",
         {{L"7", L"A\uFFFD", L"A\uFFFD", 100, 200, 10}},
         {L"5 행에 코드 페이지 949 의 글자가 아닌 바이트가 있어 그 글자를 바꾸어 읽었습니다."}},
        {"by tabs alone, an empty last field is an empty code",
         head + "NAMES\r\n7\t-\t100.0\t200.0\t10.0\t\r\n",
         {{L"7", L"", L"NOCODE", 100, 200, 10}}},
        {"the section closes at END, THEMINFO or ANNOTATION; the next DATABASE opens another",
         head + "H\r\n1\t-\t1\t2\t3\tA\r\nTHEMINFO\r\n2\t-\t4\t5\t6\tB\r\nDATABASE\r\nH\r\n"
                "3\t-\t7\t8\t9\tC\r\nANNOTATION\r\n",
         {{L"1", L"A", L"A", 1, 2, 3}, {L"3", L"C", L"C", 7, 8, 9}}},
    };
    for (const ReaderCase& c : cases)
        check(L"IDX", c);
}

TEST_F(CoordinateFilesTest, Nkn)
{
    // In "1,3,12,4,," the comma that closes the empty code is the 10th character; with the record
    // number 1234 it is the 13th. The two rows together make sure that the empty field is found by
    // its commas, not by a fixed column.
    const ReaderCase cases[] = {
        {"type 3 records; an empty code keeps its place; type 2 is no point",
         "HEADER\r\n1,3,12,4,MH,200.0,100.0,10.0\r\n1,3,12,4,,200.0,100.0,10.0\r\n"
         "1,2,12,4,MH,200.0,100.0,10.0\r\n",
         {{L"1", L"MH", L"MH", 100, 200, 10}, {L"2", L"", L"NOCODE", 100, 200, 10}}},
        {"a longer record number puts the empty code elsewhere than column 10",
         "HEADER\r\n1234,3,12,4,,200.0,100.0,10.0\r\n",
         {{L"1", L"", L"NOCODE", 100, 200, 10}}},
        {"the last record cut inside its elevation is reported",
         "HEADER\r\n1,3,12,4,MH,200.0,100.0,10.0\r\n2,3,12,4,MH,201.0,101.0,1",
         {{L"1", L"MH", L"MH", 100, 200, 10}},
         {L"3 행이 숫자 중간에서 끝나 있어 (파일이 잘림) 읽지 않고 건너뜁니다."}},
        {"a coordinate with corrupted digits is reported",
         "HEADER\r\n1,3,12,4,MH,2O0.0,100.0,10.0\r\n2,3,12,4,MH,201.0,101.0,11.0\r\n",
         {{L"1", L"MH", L"MH", 101, 201, 11}},
         {L"2 행의 레코드를 읽을 수 없어 건너뜁니다."}},
        {"a record short of a value is reported",
         "HEADER\r\n1,3,12,4,MH,200.0,100.0,10.0\r\n2,3,12,4,MH,200.0,10",
         {{L"1", L"MH", L"MH", 100, 200, 10}},
         {L"3 행의 레코드를 읽을 수 없어 건너뜁니다."}},
    };
    for (const ReaderCase& c : cases)
        check(L"NKN", c);
}

// The text is a stream of fields, not lines, so damage must not spill over into the next point. An
// x begins a new record, a code belongs to its own point and does not carry over as in GEO, and
// the running number counts the points made.
TEST_F(CoordinateFilesTest, Gt5)
{
    // Values are whole millimetres, x being the northing: x+000200000 is 200.000 m. The code is
    // filled up with '-' to 10 places.
    const std::string mh = "+MH--------_ x+000200000_ y+000100000_ z+000010000_";
    // A point of the stream: the code field (10 places) and the three values,
    // the last one closed by the next '_' (of a field or of a block number).
    auto point = [](const std::string& code, const char* x, const char* y, const char* z) {
        // The values come with their sign, and the final '_' is left out so that a row can put a
        // check and an ETX there, or a '_' of its own.
        return "+" + code + "_ x" + x + "_ y" + y + "_ z" + z;
    };
    // The sound point that follows a damaged one. Its values differ from those of mh, so a value
    // carried over from the damaged record would show.
    const std::string cb = point("CB--------", "+000201000", "+000101000", "+000011000");
    const Pt mh1{L"1", L"MH", L"MH", 100, 200, 10};
    // In the framing row mh is split at byte 24, just before the '_' that closes x; substr(25)
    // skips it, and the '_' of block number 0002 closes the value instead. A second x gives two
    // reports, because x+000010000 ends the first record without elevation and x+000201000 ends
    // the one it began. In the UTF-8 row two Korean letters and six '-' are 12 bytes but 2 * 2 + 6
    // = 10 places, so the width must not be counted in bytes.
    const ReaderCase cases[] = {
        {"millimetres with sign and zeros; the next point without a code field has none",
         "_" + mh + " x+000201000_ y+000101000_ z-000001500_  ",
         {mh1, {L"2", L"", L"NOCODE", 101, 201, -1.5}}},
        {"framing: STX, block numbers, the check and ETX with the byte after it",
         "\x02_0001" + mh.substr(0, 24) + "1A2B\x03\r\n\x02_0002" + mh.substr(25) +
             "  9F8E\x03\r\n",
         {mh1}},
        {"an ETX near the start cuts only what is there", "\x03\x03_" + mh + "  ", {mh1}},
        {"a field cut short at the end of the stream is reported",
         "_" + mh + " x+0002",
         {mh1},
         {L"1 행이 숫자 중간에서 끝나 있어 (파일이 잘림) 읽지 않고 건너뜁니다."}},
        {"a value with corrupted digits is reported, not read as 0",
         "_+MH--------_ x+000200000_ y+00A100000_ z+000010000_  ",
         {},
         {L"1 행의 레코드를 읽을 수 없어 건너뜁니다."}},
        {"a text without '_' holds no point",
         "+MH-------- x+000200000",
         {},
         {L"파일에 측점이 없습니다."}},
        {"one '-' too many in a code: its point is reported, the next keeps its own code",
         "\x02_0001" + point("MH---------", "+000200000", "+000100000", "+000010000") +
             "1A2B\x03\r\n\x02_0002" + cb + "_  9F8E\x03\r\n",
         {{L"1", L"CB", L"CB", 101, 201, 11}},
         {L"1 행의 레코드를 읽을 수 없어 건너뜁니다."}},
        {"one '-' too few in a code: its point is reported, the next is read",
         "_" + point("MH-------", "+000200000", "+000100000", "+000010000") + "_\r\n" + cb + "_  ",
         {{L"1", L"CB", L"CB", 101, 201, 11}},
         {L"1 행의 레코드를 읽을 수 없어 건너뜁니다."}},
        {"one digit more in a coordinate: its point is reported, the next is read",
         "_" + point("MH--------", "+0002000000", "+000100000", "+000010000") + "_\r\n" + cb +
             "_  ",
         {{L"1", L"CB", L"CB", 101, 201, 11}},
         {L"1 행의 레코드를 읽을 수 없어 건너뜁니다."}},
        {"a point without its elevation is reported when the next begins",
         "_+MH--------_ x+000200000_ y+000100000_" + cb + "_  ",
         {{L"1", L"CB", L"CB", 101, 201, 11}},
         {L"1 행의 레코드를 읽을 수 없어 건너뜁니다."}},
        {"an elevation turned into a second y: its record is reported, the next keeps its own "
         "coordinates",
         "_+MH--------_ x+000200000_ y+000100000_ y+000010000_ x+000201000_ y+000101000_ "
         "z+000011000_  ",
         {{L"1", L"", L"NOCODE", 101, 201, 11}},
         {L"1 행의 레코드를 읽을 수 없어 건너뜁니다."}},
        {"an elevation turned into a second x: its record is reported, the next keeps its own "
         "coordinates",
         "_+MH--------_ x+000200000_ y+000100000_ x+000010000_ x+000201000_ y+000101000_ "
         "z+000011000_  ",
         {{L"1", L"", L"NOCODE", 101, 201, 11}},
         {L"1 행의 레코드를 읽을 수 없어 건너뜁니다.",
          L"1 행의 레코드를 읽을 수 없어 건너뜁니다."}},
        {"a UTF-8 copy: a Korean letter of three bytes takes two places",
         "\x02_0001" +
             point("\xEB\xA7\xA8\xED\x99\x80------", "+000200000", "+000100000", "+000010000") +
             "1A2B\x03\r\n\x02_0002" +
             point("\xEB\xA7\xA8--------", "+000201000", "+000101000", "+000011000") +
             "1A2B\x03\r\n\x02_0003" + cb + "_  9F8E\x03\r\n",
         {{L"1", L"맨홀", L"맨홀", 100, 200, 10},
          {L"2", L"맨", L"맨", 101, 201, 11},
          {L"3", L"CB", L"CB", 101, 201, 11}}},
    };
    for (const ReaderCase& c : cases)
        check(L"GT5", c);
}

// A sentence carries no number, and the number stays empty: no running number is given, unlike in
// GEO or NKN.
TEST_F(CoordinateFilesTest, NmeaLlq)
{
    // The unit is checked on its own for position and height, so one F is enough to refuse the
    // point. In the last row the empty quality must keep its place, or 12 would be read as the
    // quality and the fields after it would move up by one.
    const ReaderCase cases[] = {
        {"easting, northing and height in metres; no number, no code",
         "$GPLLQ,113616.00,041006,764.552,M,1245.893,M,3,12,0.010,1.432,M*20\r\n",
         {{L"", L"", L"NOCODE", 764.552, 1245.893, 1.432}}},
        {"an easting or a height in feet is no point, and is reported",
         "$GPLLQ,113616.00,041006,764.552,F,1245.893,M,3,12,0.010,1.432,M*20\r\n"
         "$GPLLQ,113617.00,041006,764.552,M,1245.893,M,3,12,0.010,1.432,F*20\r\n",
         {},
         {L"1 행의 좌표가 m 단위가 아니어서 건너뜁니다.",
          L"2 행의 좌표가 m 단위가 아니어서 건너뜁니다."}},
        {"a sentence without its quality is reported, not read from the next field",
         "$GPLLQ,113616.00,041006,764.552,M,1245.893,M,,12,0.010,1.432,M*20\r\n",
         {},
         {L"1 행의 레코드를 읽을 수 없어 건너뜁니다."}},
    };
    for (const ReaderCase& c : cases)
        check(L"NMEA-LLQ", c);
}

// A Leica GPS record of 21 fields.
std::string gps(const char* number, const char* kind, const char* second, const char* code)
{
    // Field 6 is the kind, field 20 the second code and field 21 the code; northing, easting and
    // elevation are fields 2 to 4. The first operand is made a std::string because two character
    // pointers cannot be added.
    return std::string(number) + ",200.0,100.0,10.0,GPS," + kind + ",d,t,1,2,3,4,5,6,7,8,9,10,11," +
           second + "," + code + "\r\n";
}

// A record counts when its kind is exactly MEAS; a longer word that begins so gives no point.
TEST_F(CoordinateFilesTest, LeicaGps)
{
    // The layer follows the code alone: A2 takes CURB from the second code but stays on NOCODE.
    // The last row is written out by hand because gps always fills field 7, the one that is empty
    // there. Field 20 may be empty, as A1 in the first row shows.
    const ReaderCase cases[] = {
        {"the code, or the second code on layer NOCODE when the code is empty",
         gps("A1", "MEAS", "", "MH") + gps("A2", "MEAS", "CURB", ""),
         {{L"A1", L"MH", L"MH", 100, 200, 10}, {L"A2", L"CURB", L"NOCODE", 100, 200, 10}}},
        {"MEAS2 is no measurement", gps("A1", "MEAS2", "", "MH"), {}},
        {"an empty field among the first 19 keeps its place and spoils the record",
         "A1,200.0,100.0,10.0,GPS,MEAS,,t,1,2,3,4,5,6,7,8,9,10,11,,MH\r\n",
         {},
         {L"1 행의 레코드를 읽을 수 없어 건너뜁니다."}},
    };
    for (const ReaderCase& c : cases)
        check(L"LEICA-GPS", c);
}

} // namespace
