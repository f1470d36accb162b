// PointFilesTest.cpp - the terrain library's own point files and the
// thinning: a point file read into the model (its layouts, the lines it
// reports and passes over, what refuses it), the thinning of a point set in both array forms and of
// a point file chunk by chunk, and the survey points erased where the model is flat.
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "DtmPointFile.h"
#include "HostText.h"
#include "ScratchDir.h"
#include "SurveyFiles.h"
#include "TerrainTestSupport.h"

namespace {

// A point in model order, x = easting and y = northing. Equality is exact, which works because the
// expected literals and the text of the files name the same decimals and so give the same doubles.
struct Xyz {
    double x, y, z;
    bool operator==(const Xyz& o) const { return x == o.x && y == o.y && z == o.z; }
};

// GoogleTest finds this by argument-dependent lookup and prints coordinates in a failed comparison
// instead of raw bytes.
void PrintTo(const Xyz& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ", " << p.z << ")";
}

// Takes the model's points from index from on, so a test can leave out those that were there
// before the file was read.
std::vector<Xyz> xyzOf(const CDtm& m, std::size_t from = 0)
{
    std::vector<Xyz> out;
    for (std::size_t i = from; i < m.points.size(); ++i)
        out.push_back({m.points[i].x, m.points[i].y, m.points[i].z});
    return out;
}

class PointFileTest : public terraintest::TerrainTest {
protected:
    // Returns the file's bytes as they are, so that the CR LF line ends the thinning writes can be
    // compared too.
    std::string readText(const std::wstring& path)
    {
        return testsupport::readBytes(hostNativePath(path));
    }
};

// The points of a wavy surface over a 100 m square, as "N E Z" lines.
struct Cloud {
    // The three arrays run in step: entry i of each is line i of text. Tests feed the arrays to
    // the thinning directly and the text through a file, and compare the results.
    std::vector<double> n, e, z;
    std::string text;
};

Cloud cloud(int count, unsigned seed)
{
    Cloud c;
    // The seed makes a run repeatable. The distribution's numbers may differ between standard
    // libraries, so tests derive what they expect from the cloud itself and hold no literal
    // coordinates of it.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> u(0.0, 100.0);
    char line[96];
    for (int i = 0; i < count; ++i) {
        // Rounding to thousandths before storing makes the array and the three decimals printed
        // below the same number: 12.3456 becomes 12346 / 1000 = 12.346, which reads back from
        // "12.346" as the same double.
        const double n = std::round(u(random) * 1000.0) / 1000.0;
        const double e = std::round(u(random) * 1000.0) / 1000.0;
        // The sine and cosine keep the elevation between 47 and 53, rounded like the plan
        // coordinates for the same reason.
        const double z =
            std::round((50.0 + 3.0 * std::sin(n / 9.0) * std::cos(e / 13.0)) * 1000.0) / 1000.0;
        c.n.push_back(n);
        c.e.push_back(e);
        c.z.push_back(z);
        // snprintf returns the length written, which becomes the length of the string. The longest
        // possible line, such as "100.000 100.000 53.000", is far below the 96 bytes of the
        // buffer.
        c.text += std::string(line, std::snprintf(line, sizeof line, "%.3f %.3f %.3f\n", n, e, z));
    }
    return c;
}

} // namespace

// ---- Reading a point file into the model --------------------------------------------

TEST_F(PointFileTest, ThePointsOfAFileJoinTheModelInItsLayout)
{
    // A line means what it means in an imported NEZ file: one that gives no
    // coordinates is reported with its number and passed over.
    struct Row {
        const char* name;
        std::string text;
        std::vector<Xyz> points; // x = E, y = N
        const wchar_t* said = nullptr;
    };
    // Together with the coordinates before it, this tail takes a line past the limit of 255 bytes.
    const std::string longTail(300, 'x');
    // The first field decides much of a layout. In "1 100.0 200.0 10.0" it is whole, so a name,
    // leaving N 100, E 200 and Z 10, expected as {200, 100, 10}. In "100.5 200.25 12.3" it has
    // decimals and is the northing. Where the lines settle nothing, the numbered reading wins and
    // is reported: "5310 3240.500 51.300 12" becomes name 5310, N 3240.5, E 51.3 and Z 12.
    const Row rows[] = {
        {"named: a point number first",
         "1 100.0 200.0 10.0\n2 110.0 210.0 11.0\n",
         {{200, 100, 10}, {210, 110, 11}}},
        {"without names: a decimal number first", "100.5 200.25 12.3\n", {{200.25, 100.5, 12.3}}},
        {"comments before the first data line do not decide",
         "/ 1 2 3\n; P 1 2 3\n100.5 200.0 5.0\n",
         {{200, 100.5, 5}}},
        // A whole first field is a name: these are points without elevation,
        // and the lines could be read as unnumbered points too.
        {"three whole numbers are a name and a point without elevation",
         "100 200 30\n101 201 31\n",
         {},
         L"\n파일을 측점 번호가 있는 목록(번호, 좌표, 좌표, 표고, 코드)으로 읽었습니다. 1-2 행은 "
         L"측점 번호가 없는 목록(좌표, 좌표, 표고, 코드)으로도 읽힐 수 있으니 그 측점을 "
         L"확인하십시오."},
        {"a blank line is passed over, not the end",
         "1 100.0 200.0 10.0\n\n   \n2 110.0 210.0 11.0\n",
         {{200, 100, 10}, {210, 110, 11}}},
        {"commas, tabs, CR LF and a last line without its end",
         "1,100.0,200.0,10.0\r\n2\t110.0\t210.0\t11.0",
         {{200, 100, 10}, {210, 110, 11}}},
        {"a header line is reported; the first point line decides the layout",
         "PNO N E Z\n100.5 200.25 12.3\n",
         {{200.25, 100.5, 12.3}},
         L"\n1 행은 열 이름 행으로 보고 건너뜁니다."},
        {"a field that is no number or only begins with one is no coordinate",
         "P1 100.0 abc 10.0\nP2 2x0 5.0 1.0\nP3 1.0 2.0 3.0\n",
         {{2, 1, 3}},
         L"\n2 행에 좌표가 없어 건너뜁니다."},
        {"NaN, infinite and overflowing elevations are refused",
         "1 1.0 2.0 nan\n2 1.0 2.0 inf\n3 1.0 2.0 1e999\n4 1.0 2.0 -infinity\n5 4.0 5.0 6.0\n",
         {{5, 4, 6}},
         L"\n4 행에 좌표가 없어 건너뜁니다."},
        {"an empty coordinate field keeps its column",
         "1,,,11.5\n2,1.0,2.0,3.0\n",
         {{2, 1, 3}},
         L"\n1 행에 좌표가 없어 건너뜁니다."},
        {"Ctrl-Z ends the file; the text after it is said",
         "1 1.0 2.0 3.0\n\x1a"
         "2 4.0 5.0 6.0\n",
         {{2, 1, 3}},
         L"\n2 행의 파일 끝 표시(Ctrl-Z) 뒤에 있는 글은 읽지 않았습니다."},
        {"a numbered file whose first point has no elevation is numbered",
         "7 5210.50 3120.25\n8 5211.75 3121.50 44.10 PEG\n9 5212.00 3122.00 44.20\n",
         {{3121.50, 5211.75, 44.10}, {3122.00, 5212.00, 44.20}},
         L"\n1 행의 측점에 표고가 없어 건너뜁니다."},
        {"numbered points without elevation before numbered ones with it",
         "1,5310.250,3240.500\n2,5311.500,3241.750\n3,5312.750,3243.000\n"
         "4,5314.00,3244.25,51.30,PEG\n5,5315.00,3245.50,51.40,KERB\n",
         {{3244.25, 5314.00, 51.30}, {3245.50, 5315.00, 51.40}},
         L"\n3 행의 측점에 표고가 없어 건너뜁니다."},
        {"unnumbered points followed by numbered ones: the numbers are no northings",
         "100 200 30\n1 101.5 201.5 31\n",
         {{201.5, 101.5, 31}},
         L"\n1 행의 측점에 표고가 없어 건너뜁니다."},
        {"four decimal numbers are an unnumbered point and a code, said once",
         "639112.42 220871.36 118.04 0.5\n639113.10 220872.05 118.11 0.5\n",
         {{220871.36, 639112.42, 118.04}, {220872.05, 639113.10, 118.11}},
         L"\n파일을 측점 번호가 없는 목록(좌표, 좌표, 표고, 코드)으로 읽었습니다. 1-2 행은 "
         L"측점 번호가 있는 목록(번호, 좌표, 좌표, 표고, 코드)으로도 읽힐 수 있으니 그 측점을 "
         L"확인하십시오."},
        {"the writer's dotted point numbers are names",
         "1.1 4521.3370 1873.0950 12.4000 101\n1.2 4522.3370 1874.0950 12.5000 205\n",
         {{1873.095, 4521.337, 12.4}, {1874.095, 4522.337, 12.5}}},
        {"two tabs hold an empty cell",
         "1\t5310.250\t3240.500\t51.300\t101\n2\t5311.500\t3241.750\t\t207\n",
         {{3240.5, 5310.25, 51.3}},
         L"\n2 행의 측점에 표고가 없어 건너뜁니다."},
        {"numbers after the elevation are the code; a header of column names is said",
         "Name,N,E,H,sN,sE,sH\n1,5310.250,3240.500,51.300,0.015,0.021,PEG\n"
         "2,5311.500,3241.750,51.420,0.012,0.020,KERB\n",
         {{3240.5, 5310.25, 51.3}, {3241.75, 5311.5, 51.42}},
         L"\n1 행은 열 이름 행으로 보고 건너뜁니다."},
        {"quoted fields are read without their quotes",
         "\"1\",\"5310.250\",\"3240.500\",\"51.300\",\"PEG\"\n",
         {{3240.5, 5310.25, 51.3}}},
        {"a thousands comma is said, not read as two fields",
         "1,1001.250,999.000,44.100\n2,1,002.500,998.250,44.300\n3,1003.750,997.500,44.500\n",
         {{999.0, 1001.25, 44.1}, {997.5, 1003.75, 44.5}},
         L"\n2 행에 좌표가 없어 건너뜁니다: '1,002.500' 는 천 단위 쉼표가 든 숫자로 보입니다 "
         L"(숫자에 쉼표를 쓰지 않거나 따옴표로 묶으십시오)."},
        {"a separator the list does not take is named",
         "1|101.5|201.5|31.0\n",
         {},
         L"\n1 행에 좌표가 없어 건너뜁니다: '|' 는 구분자가 아닙니다 (필드는 빈칸, 탭, 쉼표로 "
         L"나눕니다)."},
        {"a last line cut inside its elevation is read and said",
         "1 5210.500 201127.113 103.535\n2 5211.500 201127.114 1",
         {{201127.113, 5210.5, 103.535}, {201127.114, 5211.5, 1}},
         L"\n2 행이 줄 끝 없이 숫자로 끝나 있어 파일이 잘렸을 수 있습니다. 그 측점을 "
         L"확인하십시오."},
        {"a line longer than 255 bytes is passed over, not read in part",
         "1 100.0 200.0 10.0 " + longTail + "\n2 1.0 2.0 3.0\n",
         {{2, 1, 3}},
         L"\n1 행이 255 바이트를 넘어 읽지 않고 건너뜁니다."},
        {"an empty file", "", {}},
        {"lines written with decimal commas give no point and are named together",
         "1\t5210,5\t3120,25\t44,1\n2 5310.25 3240.5 51.3\n3 5211,5 3121,25 44,2 PEG\n",
         {{3240.5, 5310.25, 51.3}},
         L"\n1, 3 행은 숫자의 소수점을 쉼표로 썼으므로('5210,5') 측점을 만들지 않았습니다. "
         L"소수점을 마침표(.)로 바꾸어 저장한 뒤 여십시오."},
        {"a semicolon list with decimal commas is named so, not as a header",
         "1;5311,250;3241,500;51,300;PEG\n2;5312,250;3242,500;51,400;PEG\n",
         {},
         L"\n1-2 행은 숫자의 소수점을 쉼표로 썼으므로('5311,250')"},
        {"a name with a blank in a comma list is the name",
         "CP 1,5310.250,3240.500,51.300\nCP 2,5311.500,3241.750,51.420,PEG\n",
         {{3240.5, 5310.25, 51.3}, {3241.75, 5311.5, 51.42}}},
        {"a feature list whose first field repeats is a list",
         "TREE,5310.000,3240.000,51.300,0.30,12\nTREE,5311.000,3241.000,51.400,0.25,10\n"
         "TREE,5312.000,3242.000,51.500,0.40,14\n",
         {{3240, 5310, 51.3}, {3241, 5311, 51.4}, {3242, 5312, 51.5}}},
        {"a header with the easting first is followed",
         "Point,Easting,Northing,Elevation\n1,3240.500,5310.250,51.300\n",
         {{3240.5, 5310.25, 51.3}},
         L"\n1 행은 열 이름 행으로 보고 건너뜁니다. 좌표는 그 열 이름대로 동(E), 북(N), 표고 "
         L"순으로 읽습니다."},
        {"a name with a blank in a tab list is the name",
         "CP 1\t5310.250\t3240.500\t51.300\tPEG\nCP 2\t5311.500\t3241.750\t51.420\tKERB\n",
         {{3240.5, 5310.25, 51.3}, {3241.75, 5311.5, 51.42}}},
        {"an empty name cell in a tab list is a point without a number",
         "1\t5310.250\t3240.500\t51.300\t0.015\n\t5311.500\t3241.750\t51.420\t0.012\n",
         {{3240.5, 5310.25, 51.3}, {3241.75, 5311.5, 51.42}}},
        {"an empty first cell of an unnumbered tab list is said",
         "5310.250\t3240.500\t51.300\t0.015\n\t3241.750\t51.420\t0.012\n"
         "5312.750\t3243.000\t51.550\t0.015\n",
         {{3240.5, 5310.25, 51.3}, {3243.0, 5312.75, 51.55}},
         L"\n2 행에 좌표가 없어 건너뜁니다."},
        {"a code like a decimal comma after the elevation of an unnumbered list is text",
         "5310.250 3240.500 51.300 1,5\n5311.500 3241.750 51.420 0,25\n",
         {{3240.5, 5310.25, 51.3}, {3241.75, 5311.5, 51.42}}},
        {"a note line in a feature list is said and the rest read",
         "TREE,5310.000,3240.000,51.300,0.30,12\nNOTE,checked,2019\n"
         "TREE,5311.000,3241.000,51.400,0.25,10\n",
         {{3240, 5310, 51.3}, {3241, 5311, 51.4}},
         L"\n2 행에 좌표가 없어 건너뜁니다."},
        {"decimal commas with thousands separators are named as decimal commas",
         "1;5.210,500;3.120,250;44,100;PEG\n",
         {},
         L"\n1 행은 숫자의 소수점을 쉼표로 썼으므로('5.210,500')"},
        {"a name of two numbers in a comma list is the name",
         "101 1,5310.250,3240.500,51.300\n101 2,5311.500,3241.750,51.420,PEG\n",
         {{3240.5, 5310.25, 51.3}, {3241.75, 5311.5, 51.42}}},
        {"a blank inside a coordinate of a comma list is said, not read in part",
         "1,5310.250,3240.500,51.300\n2,5311.500,3 241.750,51.420\n3,5312.750,3243.000,51.550\n",
         {{3240.5, 5310.25, 51.3}, {3243.0, 5312.75, 51.55}},
         L"\n2 행에 좌표가 없어 건너뜁니다."},
        {"a name of two numbers in a tab list is the name",
         "12 1\t5310.250\t3240.500\t51.300\tPEG\n12 2\t5311.500\t3241.750\t51.420\tPEG\n",
         {{3240.5, 5310.25, 51.3}, {3241.75, 5311.5, 51.42}}},
        {"a numbered line moved on by a stray tab is read in its neighbours' columns",
         "1\t5310.250\t3240.500\t51.300\n\t2\t5311.500\t3241.750\t51.420\n"
         "3\t5312.750\t3243.000\t51.550\n",
         {{3240.5, 5310.25, 51.3}, {3241.75, 5311.5, 51.42}, {3243.0, 5312.75, 51.55}}},
        {"an unnumbered line moved on by a stray tab is read",
         "5310.250\t3240.500\t51.300\n\t5311.500\t3241.750\t51.420\n"
         "5312.750\t3243.000\t51.550\n",
         {{3240.5, 5310.25, 51.3}, {3241.75, 5311.5, 51.42}, {3243.0, 5312.75, 51.55}}},
        {"an unnumbered list with its first line and two together moved on is read",
         "\t5310.250\t3240.500\t51.300\n5311.500\t3241.750\t51.420\n5312.750\t3243.000\t51.550\n"
         "\t5313.000\t3244.250\t51.600\n\t5314.500\t3245.750\t51.720\n"
         "5315.250\t3246.500\t51.800\n5316.000\t3247.250\t51.900\n",
         {{3240.5, 5310.25, 51.3},
          {3241.75, 5311.5, 51.42},
          {3243.0, 5312.75, 51.55},
          {3244.25, 5313.0, 51.6},
          {3245.75, 5314.5, 51.72},
          {3246.5, 5315.25, 51.8},
          {3247.25, 5316.0, 51.9}}},
        {"empty number cells stay cells beside a line whose name ran into its northing",
         "227 1\t885891.0638\t-15860.8\t322265.70\n\t-553939.6009\t26603.6\t642777.72\n"
         "A3Y-641151.0150\t813640.0\t-135184.00\t154241.966\n\t826796.0810\t-461106.9\t441131."
         "66\t148672.799\n",
         {{-15860.8, 885891.0638, 322265.7},
          {26603.6, -553939.6009, 642777.72},
          {-135184.0, 813640.0, 154241.966},
          {-461106.9, 826796.081, 441131.66}}},
        {"a line moved on that reads both ways alike is said",
         "1\t5310.25\t3240.5\t51.3\n\t2\t5311.500\t3241.750\t51.420\n3\t5312.75\t3243.0\t51.5\n",
         {{3240.5, 5310.25, 51.3}, {3243.0, 5312.75, 51.5}},
         L"\n2 행에 좌표가 없어 건너뜁니다: 앞뒤 행보다 맨 앞에 빈 칸이 하나 더 있어 어느 필드가 "
         L"좌표인지 알 수 없습니다."},
        {"a quoted number with thousands commas is read",
         "1,\"1,002.500\",998.250,44.300\n2,1003.750,997.500,44.500\n",
         {{998.25, 1002.5, 44.3}, {997.5, 1003.75, 44.5}}},
        {"a named line above empty number cells keeps their columns in a comma list",
         "P1,5310.2,3240.500,51.30\n,5311.5,3241.750,51.42\n,5312.7,3243.000\n"
         ",5313.0,3244.2x0,51.60\n",
         {{3240.5, 5310.2, 51.3}, {3241.75, 5311.5, 51.42}},
         L"\n3 행의 측점에 표고가 없어 건너뜁니다."},
        {"a named line above empty number cells keeps their columns in a tab list",
         "M 1\t5310.2\t3240.500\t51.30\n\t5311.5\t3241.750\t51.42\t35\n"
         "\t5312.7\t3243.000\t51.55\t35\n\t#5313.0\t3244.250\t51.60\t35\n"
         "\t5314.5\t3245.750\t51.72\t35\n",
         {{3240.5, 5310.2, 51.3},
          {3241.75, 5311.5, 51.42},
          {3243.0, 5312.7, 51.55},
          {3245.75, 5314.5, 51.72}},
         L"\n4 행에 좌표가 없어 건너뜁니다."},
        {"a list its lines do not settle names every line that reads both ways",
         "5310 3240.500 51.300 12\n5311 3241.750 51.420 13\n5312.5 3243.000 51.550 14\n",
         {{51.3, 3240.5, 12}, {51.42, 3241.75, 13}, {51.55, 3243.0, 14}},
         L"\n파일을 측점 번호가 있는 목록(번호, 좌표, 좌표, 표고, 코드)으로 읽었습니다. 1-3 행은 "
         L"측점 번호가 없는 목록(좌표, 좌표, 표고, 코드)으로도 읽힐 수 있으니 그 측점을 "
         L"확인하십시오."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Without this a message of an earlier row could satisfy the check of a later one.
        ui.clearTranscript();
        CDtm m;
        DtmPoint before;
        // A point already in the model, at x = -1, where no row puts a point. It shows that
        // reading appends and that the range covers the points read, not the whole model.
        before.x = -1;
        m.points.push_back(before);
        const std::wstring path = scratch.write("points.txt", row.text);
        double lo[3], hi[3];
        // A row that fails goes on to the next: one list read wrong hides
        // none of the others.
        const int opened = m.openNez(path.c_str(), lo, hi);
        EXPECT_EQ(opened, 0);
        // One more than the row lists, for the point put in beforehand.
        EXPECT_EQ(m.points.size(), row.points.size() + 1) << "the model's points stay";
        // The comparisons below index the points read, so they are left out when the count is
        // already wrong.
        if (opened != 0 || m.points.size() != row.points.size() + 1)
            continue;
        // Starts at 1 to pass over the point put in beforehand. The order must be that of the
        // lines in the file.
        EXPECT_EQ(xyzOf(m, 1), row.points);
        for (std::size_t i = 1; i < m.points.size(); ++i) {
            // Ids number the points read from 0, whatever the model held before: the first one
            // read sits at index 1 and has id 0.
            EXPECT_EQ(m.points[i].id, static_cast<int>(i - 1));
            EXPECT_EQ(m.points[i].flags, 0);
        }
        if (row.points.empty()) {
            // With no point read the range keeps its starting values, lowest above highest, and a
            // caller can tell an empty range by that. The point at x = -1 would have shown in
            // lo[0] if earlier points counted.
            EXPECT_EQ(lo[0], 1e10);
            EXPECT_EQ(hi[2], -1e10);
        }
        if (row.said) {
            // The transcript is printed on failure, because the message that came instead usually
            // tells which layout was chosen.
            EXPECT_TRUE(said(row.said)) << host::wideToUtf8(ui.transcript());
        }
    }
}

// The range is taken axis by axis in model order, easting first, although the file gives the
// northing first.
TEST_F(PointFileTest, TheRangeOfThePointsRead)
{
    CDtm m;
    // The points are (E 1, N 5, Z 7) and (E 4, N -2, Z 3). The lowest corner {1, -2, 3} therefore
    // takes its easting from the first point and the other two values from the second.
    const std::wstring path = scratch.write("p.txt", "1 5.0 1.0 7.0\n2 -2.0 4.0 3.0\n");
    double lo[3], hi[3];
    ASSERT_EQ(m.openNez(path.c_str(), lo, hi), 0);
    EXPECT_EQ(std::vector<double>(lo, lo + 3), (std::vector<double>{1, -2, 3}));
    EXPECT_EQ(std::vector<double>(hi, hi + 3), (std::vector<double>{4, 5, 7}));
    EXPECT_EQ(m.openNez(path.c_str(), nullptr, nullptr), 0) << "the ranges are optional";
}

// A refusal returns RTERROR and leaves the points of an earlier reading untouched. A missing file
// also raises a message box, while an absent name does not.
TEST_F(PointFileTest, AFileThatCannotBeOpenedIsRefusedAndTheModelStays)
{
    CDtm m;
    const std::wstring good = scratch.write("good.txt", "1 1.0 2.0 3.0\n");
    // Gives the model a point to lose: N 1, E 2, Z 3, found again as {2, 1, 3} at the end.
    ASSERT_EQ(m.openNez(good.c_str(), nullptr, nullptr), 0);

    EXPECT_EQ(m.openNez(L"", nullptr, nullptr), RTERROR);
    EXPECT_EQ(m.openNez(nullptr, nullptr, nullptr), RTERROR);
    // Checked before the missing file is tried, so the single box counted below can come from that
    // call alone.
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(m.openNez(scratch.file("missing.txt").c_str(), nullptr, nullptr), RTERROR);
    // An assertion that stops the test, since the next line reads the first box.
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, L"파일을 열 수 없습니다");
    EXPECT_EQ(xyzOf(m), (std::vector<Xyz>{{2, 1, 3}}));
}

namespace {

// A text that is refused as a whole, with a piece of the message that must name the reason.
struct Refusal {
    const char* name;
    std::string text;
    const wchar_t* said;
};

// Shared by the reading and the thinning test, so both ways into a point file are held to the same
// refusals. The texts come from the survey test support, apart from the short UTF-16 list, whose
// content would be a good list in a plain encoding.
std::vector<Refusal> refusals()
{
    return {
        {"a total-station log", testsupport::totalStationLog(), L"레코드 이름(SS)을 되풀이하고"},
        {"a GNSS log", testsupport::gnssLog(), L"레코드 이름($GPGSV)을 되풀이하고"},
        {"UTF-16 text", testsupport::utf16Text("1 1.5 2.5 3.5\r\n2 4.5 5.5 6.5\r\n"),
         L"\nUTF-16 LE 텍스트 파일이어서 읽지 않았습니다."},
    };
}

} // namespace

// Here the file opens, and its content is what refuses it. The reason goes to the transcript with
// no message box, unlike a file that cannot be opened.
TEST_F(PointFileTest, ALogOrUtf16TextIsRefusedAndTheModelStays)
{
    for (const Refusal& row : refusals()) {
        SCOPED_TRACE(row.name);
        ui.clearTranscript();
        CDtm m;
        const std::wstring good = scratch.write("good.txt", "1 1.0 2.0 3.0\n");
        // The model first takes a good file, so that a refusal that cleared or extended it would
        // show.
        ASSERT_EQ(m.openNez(good.c_str(), nullptr, nullptr), 0);
        double lo[3] = {0, 0, 0};
        // Passes one range and leaves the other null, so the refusal is also met with just one of
        // them given.
        EXPECT_EQ(m.openNez(scratch.write("log.txt", row.text).c_str(), lo, nullptr), RTERROR);
        EXPECT_EQ(xyzOf(m), (std::vector<Xyz>{{2, 1, 3}}));
        EXPECT_TRUE(said(row.said)) << host::wideToUtf8(ui.transcript());
        EXPECT_TRUE(boxes().empty());
    }
}

// The thinning must find the refusal before it creates its output, or an empty file would be left
// behind looking like a result.
TEST_F(PointFileTest, ALogOrUtf16TextIsNotThinned)
{
    for (const Refusal& row : refusals()) {
        SCOPED_TRACE(row.name);
        ui.clearTranscript();
        const std::wstring in = scratch.write("log.txt", row.text);
        const std::wstring out = scratch.file("thin.txt");
        CDtm::reduceDTMPoints(in.c_str(), 0.0, out.c_str());
        EXPECT_FALSE(std::filesystem::exists(hostNativePath(out)));
        EXPECT_TRUE(said(row.said)) << host::wideToUtf8(ui.transcript());
        // The closing count belongs to a finished thinning and must not follow a refusal.
        EXPECT_FALSE(said(L"점이 선택되었습니다"));
    }
}

// Breaking off a reading is no failure: the call returns 0 and the model holds what was read up to
// then.
TEST_F(PointFileTest, EscKeepsThePointsRead)
{
    std::string text;
    // The 50 lines carry the same coordinates. Reading does not merge coincident points, so the
    // number of points equals the number of lines taken in.
    for (int i = 1; i <= 50; ++i)
        text += std::to_string(i) + " 1.5 2.5 3.5\n";
    CDtm m;
    ui.addAnswer(L"~esc 11"); // seen at the eleventh poll, before the eleventh line
    EXPECT_EQ(m.openNez(scratch.write("a.txt", text).c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(m.getNOfPts(), 10);
}

// ---- Thinning ------------------------------------------------------------------

TEST(Thinning, KeepsThePointsOffThePlanesOfTheirTriangles)
{
    // A square at 0 with its apex (5, 5, 5) in the middle. The box's
    // corners lie 2 x tolerance below the square's: at tolerance 0 the box
    // triangles through the apex are the square's planes, above it the
    // corners stand 2 x tolerance above them and are kept. The point
    // (2.5, 5) lies in the box triangle (0, 10)-(0, 0)-apex, whose plane
    // passes 2.5 - 3 x tolerance at it.
    struct Row {
        const char* name;
        std::vector<Xyz> points;
        // An error equal to the tolerance still drops the point. At 2.5 the box corners lie at -5
        // and the apex at 5, so the plane halfway between them, at (2.5, 5), is at 0: elevation
        // 2.5 is off by exactly the tolerance and goes, while 3 stays.
        double tolerance;
        // The mark expected for each point in input order: 1 kept, -1 dropped, 0 undecided because
        // no triangle of the box could judge it.
        std::vector<int> keep;
    };
    // The apex comes last, at index 4, and a point added by a row follows at index 5.
    const std::vector<Xyz> square = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {5, 5, 5}};
    // Works on a copy, so the rows do not see each other's extra point.
    auto with = [&](Xyz p) {
        std::vector<Xyz> v = square;
        v.push_back(p);
        return v;
    };
    // In the row with tolerance 100 the box corners lie at -200. The apex is (4, 5, 9), and (6, 5,
    // 9) is a third of the way from it to the side x = 10, where the plane is at 9 - 209 / 3,
    // about -60.7. The error of about 69.7 is within 100, so the second highest point goes.
    const Row rows[] = {
        {"one point is kept", {{3, 4, 5}}, 0.0, {1}},
        {"points on their triangle's plane are dropped at tolerance 0",
         square,
         0.0,
         {-1, -1, -1, -1, 1}},
        {"a point 1.5 below its plane is kept at tolerance 0",
         with({2.5, 5, 1}),
         0.0,
         {-1, -1, -1, -1, 1, 1}},
        {"an error equal to the tolerance drops the point",
         with({2.5, 5, 2.5}),
         2.5,
         {1, 1, 1, 1, 1, -1}},
        {"an error above it keeps it", with({2.5, 5, 3}), 2.5, {1, 1, 1, 1, 1, 1}},
        // Points on the box's sides lie 2 x tolerance above its plane and
        // stay; of the two highest inner points the first is the apex.
        {"the first of the highest points is the apex",
         {{0, 5, 0}, {10, 5, 0}, {5, 0, 0}, {5, 10, 0}, {4, 5, 9}, {6, 5, 9}},
         100.0,
         {1, 1, 1, 1, 1, -1}},
        // The apex on the box's edge y = ymin: the first box triangle is
        // flat; the other three still decide every point.
        {"an apex on the box's lower edge",
         {{0, 0, 0}, {4, 0, 9}, {10, 10, 1}, {0, 10, 2}, {6, 3, 1}},
         0.0,
         {-1, 1, 1, 1, 1}},
        // All points on one line of the plan: every triangle is flat.
        {"points on one line in the plan stay undecided",
         {{0, 0, 1}, {0, 5, 3}, {0, 10, 2}},
         0.0,
         {0, 1, 0}},
        // A NaN first would be the apex that no point compares above, and
        // keep only itself; an infinite one would span the box.
        {"a NaN or infinite coordinate is dropped and decides nothing",
         {{5, 5, std::nan("")},
          {0, 0, 0},
          {10, 0, 0},
          {10, 10, 0},
          {0, 10, 0},
          {5, 5, 5},
          {std::numeric_limits<double>::infinity(), 2, 3}},
         0.0,
         {-1, -1, -1, -1, -1, 1, -1}},
        {"nothing but NaN keeps nothing", {{1, 2, std::nan("")}}, 0.0, {-1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The row's points are split into the three parallel arrays this form of the thinning
        // takes.
        std::vector<double> x, y, z;
        for (const Xyz& p : row.points) {
            x.push_back(p.x);
            y.push_back(p.y);
            z.push_back(p.z);
        }
        const int n = static_cast<int>(x.size());
        // Filled with 7, which is none of the marks, so an entry the call did not write would show
        // in the comparison.
        std::vector<int> keep(x.size(), 7);
        int kept = -1;
        CDtm::reduceDTMPoints(x.data(), y.data(), z.data(), n, row.tolerance, keep.data(), kept);
        EXPECT_EQ(keep, row.keep);
        // The count covers the points marked 1 alone. Undecided points are not in it: the three
        // points on one line give a count of 1, for the apex.
        EXPECT_EQ(kept, static_cast<int>(std::count(row.keep.begin(), row.keep.end(), 1)));
    }
    int kept = -1;
    // With no points the arrays may be null, and the count is still written: it starts at -1 and
    // must come back as 0.
    CDtm::reduceDTMPoints(nullptr, nullptr, nullptr, 0, 1.0, nullptr, kept);
    EXPECT_EQ(kept, 0);
}

// Compares the form taking separate coordinate arrays with the one taking survey points, so a
// change made to only one of them is noticed.
TEST(Thinning, BothArrayFormsKeepTheSamePoints)
{
    const Cloud c = cloud(3000, 3);
    std::vector<SurvPoint> pts(c.z.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
        // Easting goes into x and northing into y, the same assignment as in the array call below.
        // Swapped in one form alone, the two would thin different surfaces.
        pts[i].x = c.e[i];
        pts[i].y = c.n[i];
        pts[i].z = c.z[i];
    }
    // Tolerance 0 exercises box corners level with the lowest point, the other two values corners
    // set below it.
    for (const double tolerance : {0.0, 0.05, 0.5}) {
        SCOPED_TRACE(tolerance);
        std::vector<int> a(pts.size()), b(pts.size());
        int keptA = 0, keptB = 0;
        // Fresh copies for each tolerance, because the cloud is constant and the call takes
        // pointers to writable data.
        std::vector<double> x = c.e, y = c.n, z = c.z;
        CDtm::reduceDTMPoints(x.data(), y.data(), z.data(), static_cast<int>(x.size()), tolerance,
                              a.data(), keptA);
        CDtm::reduceDTMPoints(pts, tolerance, b.data(), keptB);
        EXPECT_EQ(a, b);
        EXPECT_EQ(keptA, keptB);
        // An undecided mark is left to flat triangles, as with points on one line in the plan. In
        // a cloud spread over a square none may remain.
        EXPECT_EQ(std::count(a.begin(), a.end(), 0), 0) << "every point decided";
        // The apex is kept in any case, so a count of 1 would mean that the triangles selected
        // nothing else.
        EXPECT_GT(keptA, 1);
    }
}

// ---- Thinning a point file ---------------------------------------------------------

TEST_F(PointFileTest, AFileIsThinnedChunkByChunkAsTheArrayFormThinsEachChunk)
{
    // 2500 points in chunks of 1000 make two full chunks and a last one of 500, so both the change
    // of chunk and a short end are covered.
    const Cloud c = cloud(2500, 11);
    const std::wstring in = scratch.write("cloud.txt", c.text);
    const std::wstring out = scratch.file("thin.txt");
    const double tolerance = 0.1;
    // The last argument is the chunk size. It is small here so that a short file already fills
    // several chunks.
    dtm::thinPointFile(in.c_str(), tolerance, out.c_str(), 1000);

    // The expected file is built by thinning the same slices with the array form and printing the
    // kept points. A chunk has its own box and apex, so thinning all 2500 points at once would not
    // be the same test.
    std::string expected;
    int kept = 0;
    for (std::size_t from = 0; from < c.z.size(); from += 1000) {
        // Limits the last slice to what is left: from 2000 on that is 500.
        const std::size_t n = std::min<std::size_t>(1000, c.z.size() - from);
        std::vector<double> x(c.e.begin() + from, c.e.begin() + from + n);
        std::vector<double> y(c.n.begin() + from, c.n.begin() + from + n);
        std::vector<double> z(c.z.begin() + from, c.z.begin() + from + n);
        std::vector<int> keep(n);
        int k = 0;
        CDtm::reduceDTMPoints(x.data(), y.data(), z.data(), static_cast<int>(n), tolerance,
                              keep.data(), k);
        char line[96];
        for (std::size_t i = 0; i < n; ++i)
            if (keep[i] == 1) {
                // Northing is written first, as in the input, although the thinning takes easting
                // as x. Four decimals hold the three of the cloud without loss, and the lines end
                // in CR LF.
                expected += std::string(
                    line, std::snprintf(line, sizeof line, "%.4f %.4f %.4f\r\n", y[i], x[i], z[i]));
                ++kept;
            }
    }
    // A comparison of whole files, so the order of the points, the number format and the line ends
    // all count.
    EXPECT_EQ(readText(out), expected);
    // The message gives totals over the whole file, not the figures of one chunk.
    EXPECT_TRUE(said(L"\n2500 점에서 " + std::to_wstring(kept) + L" 점이 선택되었습니다"));
    // Keeps the test from passing on a thinning that drops nothing.
    EXPECT_LT(kept, 2500);
}

TEST_F(PointFileTest, TheLinesOfAThinnedFile)
{
    struct Row {
        const char* name;
        std::string text;
        // The whole output, byte for byte. Empty means the file exists and holds nothing.
        std::string output;
        // Null where the row checks the output alone.
        const wchar_t* said;
    };
    // Only coordinates are written: "TREE,110.5,210.25,13.3,0.25,10" comes out as "110.5000
    // 210.2500 13.3000", without name or code. They keep the column order of the input, so a list
    // headed with the easting first is written easting first. The texts largely repeat those of
    // the reading test, because both must understand a line in the same way.
    const Row rows[] = {
        {"a named point keeps its coordinates in file order with four decimals",
         "P1 100.5 200.25 12.3\n", "100.5000 200.2500 12.3000\r\n",
         L"\n1 점에서 1 점이 선택되었습니다"},
        {"three whole numbers are a name and a point without elevation", "100 200 30\n", "",
         L"\n1 행의 측점에 표고가 없어 건너뜁니다."},
        {"comment lines never become points", "/ 1.0 2.0 3.0\n; 4.0 5.0 6.0\n7.5 8.5 9.5\n",
         "7.5000 8.5000 9.5000\r\n", nullptr},
        {"an empty input writes an empty output", "", "", L"\n0 점에서 0 점이 선택되었습니다"},
        {"a line without elevation is passed over and said", "1 1.0 2.0 3.0\n2 4.0 5.0\n",
         "1.0000 2.0000 3.0000\r\n", L"\n2 행의 측점에 표고가 없어 건너뜁니다."},
        {"a NaN elevation on the first line is no point, and not the only one kept",
         "1 1.0 2.0 nan\n2 4.0 5.0 6.0\n", "4.0000 5.0000 6.0000\r\n",
         L"\n1 행에 좌표가 없어 건너뜁니다."},
        {"a numbered file whose first point has no elevation",
         "7 5210.50 3120.25\n8 5211.75 3121.50 44.10\n", "5211.7500 3121.5000 44.1000\r\n",
         L"\n1 행의 측점에 표고가 없어 건너뜁니다."},
        {"lines written with decimal commas give no point and are named together",
         "1\t5210,5\t3120,25\t44,1\n2\t5211,5\t3121,25\t44,2\n", "",
         L"\n1-2 행은 숫자의 소수점을 쉼표로 썼으므로('5210,5') 측점을 만들지 않았습니다."},
        {"a name with a blank in a comma list is the name", "CP 1,100.5,200.25,12.3\n",
         "100.5000 200.2500 12.3000\r\n", L"\n1 점에서 1 점이 선택되었습니다"},
        // Before, a log: the first field repeats and two numbers follow the
        // elevation. The lower point lies on the thinning's base plane.
        {"a feature list whose first field repeats is thinned as a list",
         "TREE,100.5,200.25,12.3,0.30,12\nTREE,110.5,210.25,13.3,0.25,10\n",
         "110.5000 210.2500 13.3000\r\n", L"\n2 점에서 1 점이 선택되었습니다"},
        {"a name with a blank in a tab list is the name", "CP 1\t100.5\t200.25\t12.3\tPEG\n",
         "100.5000 200.2500 12.3000\r\n", L"\n1 점에서 1 점이 선택되었습니다"},
        {"an empty name cell in a tab list is a point without a number",
         "1\t100.5\t200.25\t12.3\t0.5\n\t110.5\t210.25\t13.3\t0.4\n",
         "110.5000 210.2500 13.3000\r\n", L"\n2 점에서 1 점이 선택되었습니다"},
        {"a code like a decimal comma after the elevation of an unnumbered list is text",
         "100.5 200.25 12.3 1,5\n", "100.5000 200.2500 12.3000\r\n",
         L"\n1 점에서 1 점이 선택되었습니다"},
        {"a note line in a feature list is said and the rest thinned",
         "TREE,100.5,200.25,12.3,0.30,12\nNOTE,checked,2019\nTREE,110.5,210.25,13.3,0.25,10\n",
         "110.5000 210.2500 13.3000\r\n", L"\n2 행에 좌표가 없어 건너뜁니다."},
        {"decimal commas with thousands separators are named as decimal commas",
         "1\t5.210,500\t3.120,250\t44,100\n", "",
         L"\n1 행은 숫자의 소수점을 쉼표로 썼으므로('5.210,500')"},
        {"a name of two numbers in a comma list is the name", "101 1,100.5,200.25,12.3\n",
         "100.5000 200.2500 12.3000\r\n", L"\n1 점에서 1 점이 선택되었습니다"},
        {"a blank inside a coordinate of a comma list is said, not read in part",
         "1,100.5,200.25,12.3\n2,110.5,2 10.25,13.3\n", "100.5000 200.2500 12.3000\r\n",
         L"\n2 행에 좌표가 없어 건너뜁니다."},
        {"a name of two numbers in a tab list is the name", "12 1\t100.5\t200.25\t12.3\tPEG\n",
         "100.5000 200.2500 12.3000\r\n", L"\n1 점에서 1 점이 선택되었습니다"},
        // The lower point lies on the thinning's base plane.
        {"a numbered line moved on by a stray tab is read in its neighbours' columns",
         "1\t100.500\t200.250\t12.300\n\t2\t110.500\t210.250\t13.300\n3\t90.500\t220.250\t2.300\n",
         "100.5000 200.2500 12.3000\r\n110.5000 210.2500 13.3000\r\n90.5000 220.2500 2.3000\r\n",
         L"\n3 점에서 3 점이 선택되었습니다"},
        {"an unnumbered line moved on by a stray tab is read",
         "100.500\t200.250\t12.300\n\t110.500\t210.250\t13.300\n90.500\t220.250\t2.300\n",
         "100.5000 200.2500 12.3000\r\n110.5000 210.2500 13.3000\r\n90.5000 220.2500 2.3000\r\n",
         L"\n3 점에서 3 점이 선택되었습니다"},
        {"an unnumbered list with its first line and two together moved on is read",
         "\t5310.250\t3240.500\t51.300\n5311.500\t3241.750\t51.420\n5312.750\t3243.000\t51.550\n"
         "\t5313.000\t3244.250\t51.600\n\t5314.500\t3245.750\t51.720\n"
         "5315.250\t3246.500\t51.800\n5316.000\t3247.250\t51.900\n",
         "5311.5000 3241.7500 51.4200\r\n5312.7500 3243.0000 51.5500\r\n5313.0000 3244.2500 "
         "51.6000\r\n"
         "5314.5000 3245.7500 51.7200\r\n5315.2500 3246.5000 51.8000\r\n5316.0000 3247.2500 "
         "51.9000\r\n",
         L"\n7 점에서 6 점이 선택되었습니다"},
        {"empty number cells stay cells beside a line whose name ran into its northing",
         "227 1\t885891.0638\t-15860.8\t322265.70\n\t-553939.6009\t26603.6\t642777.72\n"
         "A3Y-641151.0150\t813640.0\t-135184.00\t154241.966\n\t826796.0810\t-461106.9\t441131."
         "66\t148672.799\n",
         "885891.0638 -15860.8000 322265.7000\r\n-553939.6009 26603.6000 642777.7200\r\n"
         "813640.0000 -135184.0000 154241.9660\r\n826796.0810 -461106.9000 441131.6600\r\n",
         L"\n4 점에서 4 점이 선택되었습니다"},
        {"a quoted number with thousands commas is read", "1,\"1,100.5\",200.25,12.3\n",
         "1100.5000 200.2500 12.3000\r\n", L"\n1 점에서 1 점이 선택되었습니다"},
        {"a named line above empty number cells keeps their columns in a comma list",
         "P1,100.5,200.250,12.3\n,90.5,190.250,2.3\n,91.5,191.250\n,92.5,192.2x0,1.3\n",
         "100.5000 200.2500 12.3000\r\n90.5000 190.2500 2.3000\r\n",
         L"\n2 점에서 2 점이 선택되었습니다"},
        {"a named line above empty number cells keeps their columns in a tab list",
         "M 1\t100.5\t200.250\t12.3\n\t90.5\t190.250\t2.3\t35\n\t91.5\t191.250\t1.3\t35\n"
         "\t#92.5\t192.250\t1.3\t35\n\t93.5\t193.250\t1.3\t35\n",
         "100.5000 200.2500 12.3000\r\n90.5000 190.2500 2.3000\r\n91.5000 191.2500 1.3000\r\n"
         "93.5000 193.2500 1.3000\r\n",
         L"\n4 점에서 4 점이 선택되었습니다"},
        {"a header with the easting first: read so, written back in the input's order",
         "Easting,Northing,Elevation\n200.25,100.5,12.3\n", "200.2500 100.5000 12.3000\r\n",
         L"\n1 행은 열 이름 행으로 보고 건너뜁니다. 좌표는 그 열 이름대로 동(E), 북(N), 표고 "
         L"순으로 읽습니다."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ui.clearTranscript();
        const std::wstring in = scratch.write("in.txt", row.text);
        const std::wstring out = scratch.file("out.txt");
        // Tolerance 0 drops only points found exactly on the plane of their triangle, which leaves
        // most rows with nearly all their points and makes misread lines easy to see.
        CDtm::reduceDTMPoints(in.c_str(), 0.0, out.c_str());
        EXPECT_EQ(readText(out), row.output);
        if (row.said) {
            EXPECT_TRUE(said(row.said));
        }
    }
}

// Elevations of hundreds of digits, which a reader accepts, are written
// whole, each point on its own line: the thinned file reads back as the
// points kept (the lowest corner lies on the thinning's base plane).
TEST_F(PointFileTest, AThinnedFileOfLargeNumbersReadsBackAsThePointsKept)
{
    // Printed with four decimals, 1e200 takes 201 digits, a point and 4 more digits, 206
    // characters. With two short coordinates before it the line has 220, still within the 255
    // bytes the reader accepts.
    const std::wstring in = scratch.write(
        "in.txt", "1 0.5 0.5 1e200\n2 100.5 0.5 -1e200\n3 0.5 100.5 5e199\n4 100.5 100.5 -3e199\n"
                  "5 50.5 50.5 7e150\n");
    const std::wstring out = scratch.file("out.txt");
    CDtm::reduceDTMPoints(in.c_str(), 0.0, out.c_str());
    const std::string written = readText(out);
    CDtm m;
    // The thinned file goes through the normal reader. Since the lines now carry no names, their
    // first field 0.5000 or the like must be taken as the northing.
    ASSERT_EQ(m.openNez(out.c_str(), nullptr, nullptr), 0);
    EXPECT_TRUE(said(L"5 점에서 4 점이 선택되었습니다"));
    EXPECT_EQ(
        xyzOf(m),
        (std::vector<Xyz>{
            {0.5, 0.5, 1e200}, {100.5, 0.5, 5e199}, {100.5, 100.5, -3e199}, {50.5, 50.5, 7e150}}));
    // The last line needs its end as well: a file that stops in a number without one is reported
    // as possibly cut off.
    EXPECT_TRUE(written.ends_with("\r\n"));
}

// Each case must be recognised before the output is opened for writing, since opening it already
// creates or empties a file.
TEST_F(PointFileTest, AThinningThatCannotRunWritesNothing)
{
    const std::wstring in = scratch.write("in.txt", "1 1.0 2.0 3.0\n");
    // The output naming the input would empty it before it was read.
    CDtm::reduceDTMPoints(in.c_str(), 0.0, in.c_str());
    // The input must still hold its line, not just exist.
    EXPECT_EQ(readText(in), "1 1.0 2.0 3.0\n");
    EXPECT_TRUE(said(L"입력 파일과 출력 파일이 같아 작업하지 않습니다."));

    const std::wstring out = scratch.file("out.txt");
    CDtm::reduceDTMPoints(scratch.file("missing.txt").c_str(), 0.0, out.c_str());
    // A missing input must not leave an empty output behind.
    EXPECT_FALSE(std::filesystem::exists(hostNativePath(out)));
    EXPECT_TRUE(said(L"파일을 열 수 없습니다."));
    // A null input name ends the call in the same way, with no output file.
    CDtm::reduceDTMPoints(nullptr, 0.0, out.c_str());
    EXPECT_FALSE(std::filesystem::exists(hostNativePath(out)));
}

// ---- Flat points --------------------------------------------------------------------

class SieveTest : public terraintest::TerrainTest {
protected:
    // A 5 x 5 grid of survey points 10 apart, all at 10 but the one at
    // (20, 20), whose elevation is centre.
    void grid(double centre)
    {
        // i counts eastward and j northward, and the points are added column by column. Point (i,
        // j) therefore has number 5i + j + 1 and position 5i + j in the survey list: (1, 1) is
        // number 7 at position 6.
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
                handle[i][j] = addPoint(10.0 * i, 10.0 * j, i == 2 && j == 2 ? centre : 10.0,
                                        std::to_wstring(5 * i + j + 1).c_str());
    }
    // Asks the drawing and not the survey list, because thinning the model erases points without
    // taking them off that list.
    bool alive(int i, int j)
    {
        SurvPoint p;
        return site->getPointData(CString(handle[i][j]), p) == 0;
    }
    // The grid points still in the drawing, row by row.
    std::vector<std::string> map()
    {
        std::vector<std::string> out;
        // Counts j down so that the highest northing is the first string and the map reads like a
        // plan with north at the top.
        for (int j = 4; j >= 0; --j) {
            std::string row;
            for (int i = 0; i < 5; ++i)
                row += alive(i, j) ? 'o' : '.';
            out.push_back(row);
        }
        return out;
    }
    // The handles as first given out. They go on naming the same points when the survey list is
    // reordered.
    std::wstring handle[5][5];
    CDtm model;
};

// Of the 25 points 16 form the outline and 9 lie inside. All are level, so only the outline and
// the ends of a segment protect a point.
TEST_F(SieveTest, AFlatSiteKeepsItsOutlineAndItsSegmentEnds)
{
    grid(10.0);
    // Joins (1, 1) and (1, 2), two inner points that would go without the segment.
    ASSERT_EQ(site->addSegment(CString(handle[1][1]), CString(handle[1][2]), L"SEG", false, false),
              0);
    SetQVDtm(&model);
    ASSERT_EQ(triangulate(model), 1);
    // Nine inner points less the two segment ends leave seven to erase.
    EXPECT_EQ(model.sievePtsByEle(0.01), 7);
    // The second o in the third and fourth strings is the segment, at j = 2 and j = 1.
    EXPECT_EQ(map(), (std::vector<std::string>{"ooooo", "o...o", "oo..o", "oo..o", "ooooo"}));
    // Still 25, although seven of the listed handles now name erased points.
    EXPECT_EQ(site->GetNOfPts(), 25) << "the lists are the caller's to rebuild";
}

TEST_F(SieveTest, APointStandingOutAndItsNeighboursStay)
{
    // The centre stands 5 above its neighbours, so the result turns on whether the tolerance is
    // below 5.
    grid(15.0);
    SetQVDtm(&model);
    ASSERT_EQ(triangulate(model), 1);
    // The centre and the four points beside it, which meet it, stand 5
    // apart: none is flat within 1. (The grid's diagonals decide whether
    // the corner points of the inner square meet the centre too.)
    const int first = model.sievePtsByEle(1.0);
    // At most the four corner points of the inner square can go: the other five inner points are
    // protected by the difference of 5.
    EXPECT_LE(first, 4);
    for (const auto& [i, j] : {std::pair{2, 2}, {1, 2}, {3, 2}, {2, 1}, {2, 3}})
        EXPECT_TRUE(alive(i, j)) << i << ", " << j;
    // Within 5 every inner point is flat.
    EXPECT_EQ(model.sievePtsByEle(5.0), 9 - first);
    EXPECT_EQ(map(), (std::vector<std::string>{"ooooo", "o...o", "o...o", "o...o", "ooooo"}));
}

// The model remembers points by their position in the survey list. Before one is erased, the point
// found at that position must still be the one the model was built from.
TEST_F(SieveTest, AnIdThatNoLongerNamesThePointErasesNothing)
{
    grid(10.0);
    SetQVDtm(&model);
    ASSERT_EQ(triangulate(model), 1);
    // The survey list changed after the build: the inner point (10, 10) and
    // the outline point (0, 0) changed places.
    auto& list = site->pointHandles;
    // Positions 0 and 6 belong to (0, 0) and (1, 1). Id 6, an inner point of the model, now leads
    // to the outline point (0, 0).
    std::swap(list[0], list[6]);
    // Eight of the nine inner points go. The ninth is passed over because its position holds
    // another point.
    EXPECT_EQ(model.sievePtsByEle(0.01), 8);
    // Going by the id alone would have erased this outline point.
    EXPECT_TRUE(alive(0, 0));
    EXPECT_TRUE(alive(1, 1)) << "its id now names another point";
}

TEST_F(SieveTest, NothingWithoutEdgesOrSurveyDatabase)
{
    grid(10.0);
    // The model has not been triangulated yet, so there are no edges from which a height
    // difference could be taken.
    EXPECT_EQ(model.sievePtsByEle(1.0), 0);
    SetQVDtm(&model);
    ASSERT_EQ(triangulate(model), 1);
    // Removed only after the model has its edges, so that the second 0 comes from the missing
    // database and not from an empty model.
    site.reset();
    EXPECT_EQ(model.sievePtsByEle(1.0), 0);
}
