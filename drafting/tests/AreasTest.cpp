// AreasTest.cpp - the areas between two vertex lines (cut and fill of a
// section) and the area of a polyline of the drawing by its handle: the
// cases of the contract, closed forms on arcs, and random straight lines
// against shapely (python3-shapely, an independent library).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "DNXUtil.h"
#include "DraftingTestDrawing.h"
#include "ZcDbEntities.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
using List = std::vector<TPolyVertex>;

struct Measured {
    int result = -9;
    double below = -1, above = -1;
};

Measured between(const List& first, const List& second)
{
    Measured m;
    m.result = DNXUtil::CalcAreaCAD(first, second, m.below, m.above);
    return m;
}

TEST(DnxAreas, BetweenTwoLines)
{
    struct Row {
        const char* name;
        List first, second;
        int result;
        double above, below;
    } rows[] = {
        {"first above, no crossing", {{0, 0}, {10, 0}}, {{0, -1}, {10, -1}}, 1, 10, 0},
        {"first below, no crossing", {{0, -1}, {10, -1}}, {{0, 0}, {10, 0}}, 1, 0, 10},
        {"one crossing in the middle", {{0, 1}, {10, -1}}, {{0, 0}, {10, 0}}, 1, 2.5, 2.5},
        {"the longer line is cut at both ends", {{0, 0}, {10, 0}}, {{-5, -1}, {15, -1}}, 1, 10, 0},
        {"the first line is cut at both ends", {{-5, -1}, {15, -1}}, {{0, 0}, {10, 0}}, 1, 0, 10},
        {"both cut at one end each, inside segments",
         {{-4, 2}, {6, 2}},
         {{0, 0}, {4, 1}, {10, 1}},
         1,
         2 * 6 - (4 * 0.5 + 2),
         0},
        {"lines meeting at both ends",
         {{0, 0}, {5, 3}, {10, 0}},
         {{0, 0}, {5, -2}, {10, 0}},
         1,
         25,
         0},
        {"a crossing exactly at a vertex",
         {{0, 1}, {5, 0}, {10, -1}},
         {{0, 0}, {10, 0}},
         1,
         2.5,
         2.5},
        {"two crossings, three regions",
         {{0, 1}, {3, -1}, {7, -1}, {10, 1}},
         {{0, 0}, {10, 0}},
         1,
         2 * 0.5 * 1.5 * 1,
         0.5 * (4 + 7) * 1},
        {"repeated vertices change nothing",
         {{0, 1}, {0, 1}, {5, 0}, {5.0005, 0.0002}, {10, -1}, {10, -1}},
         {{0, 0}, {10, 0}, {10, 0}},
         1,
         2.5,
         2.5},
        {"bulges too flat to be arcs are straight",
         {{0, 1, 0, 1e-9}, {10, -1}},
         {{0, 0, 0, -6.1e-17}, {10, 0}},
         1,
         2.5,
         2.5},
        {"a line of one vertex", {{0, 0}}, {{0, -1}, {10, -1}}, 0, 0, 0},
        {"x-ranges that only touch", {{0, 0}, {10, 0}}, {{10, -1}, {20, -1}}, 0, 0, 0},
        {"x-ranges within 0.001", {{0, 0}, {10, 0}}, {{9.9995, -1}, {20, -1}}, 0, 0, 0},
        {"x-ranges apart", {{20, 0}, {30, 0}}, {{0, -1}, {10, -1}}, 0, 0, 0},
    };
    for (const Row& r : rows) {
        const Measured m = between(r.first, r.second);
        EXPECT_EQ(m.result, r.result) << r.name;
        EXPECT_NEAR(m.above, r.above, 1e-9) << r.name;
        EXPECT_NEAR(m.below, r.below, 1e-9) << r.name;
    }
}

TEST(DnxAreas, BetweenLinesWithArcs)
{
    // The half circle under (0, 0) -> (10, 0) over the line y = -10.
    Measured m = between({{0, 0, 0, 1}, {10, 0}}, {{0, -10}, {10, -10}});
    EXPECT_EQ(m.result, 1);
    EXPECT_NEAR(m.above, 100 - 12.5 * kPi, 1e-9);
    EXPECT_NEAR(m.below, 0, 1e-9);

    // The half circle over (0, 0) -> (10, 0) against y = 2: above it in the
    // middle (a circular segment), below it at both ends.
    m = between({{0, 0, 0, -1}, {10, 0}}, {{0, 2}, {10, 2}});
    const double above = 25 * std::acos(0.4) - 2 * std::sqrt(21.0);
    EXPECT_EQ(m.result, 1);
    EXPECT_NEAR(m.above, above, 1e-9);
    EXPECT_NEAR(m.below, 20 - 12.5 * kPi + above, 1e-9);

    // A line cut inside an arc keeps the arc's part: the half circle over
    // y = -10 seen from x = 5 on.
    m = between({{0, 0, 0, 1}, {10, 0}}, {{5, -10}, {10, -10}});
    EXPECT_NEAR(m.above, 50 - 12.5 * kPi / 2, 1e-9);

    // A half circle dipping below the first line between two of its
    // vertices, all under the second line.
    m = between({{0, 0}, {4, 0, 0, 1}, {6, 0}, {10, 0}}, {{0, 0.5}, {10, 0.5}});
    EXPECT_NEAR(m.above, 0, 1e-9);
    EXPECT_NEAR(m.below, 5 + 0.5 * kPi, 1e-9);
}

// A crossing within 0.001 of a vertex leaves a piece too short to keep in
// the region's outline; the arc that starts at that vertex stays an arc.
TEST(DnxAreas, ACrossingNextToAVertexKeepsTheFollowingArc)
{
    const TPolyVertex v(5.0005, -0.0001, 0, 1), e(10, -0.0001);
    const Measured m = between({{0, 1}, v, e}, {{0, 0}, {10, 0}});
    const double r = (e.x - v.x) / 2;
    EXPECT_EQ(m.result, 1);
    EXPECT_NEAR(m.above, 0.5 * 5.0005 * 1, 1e-3);
    // The short piece's end is left out, so the arc runs from the crossing,
    // a little wider than from the vertex.
    EXPECT_NEAR(m.below, kPi * r * r / 2, 1e-2) << "the half circle under the second line";
}

// The side of a region comes from the region itself, however narrow; a
// probe a fixed step beside each crossing would land in the next region.
TEST(DnxAreas, NarrowRegionsKeepTheirSide)
{
    const Measured m =
        between({{0, 0}, {10, 0}}, {{0, 1}, {5, 1}, {5.002, -1}, {5.004, 1}, {10, 1}});
    EXPECT_EQ(m.result, 1);
    EXPECT_NEAR(m.above, 0.001, 1e-12);
    EXPECT_NEAR(m.below, 5 + 0.0005 + 0.0005 + 4.996, 1e-9);
}

// Regression: ends and corners closer than a millimetre were merged, so a
// region's last sliver was measured as a triangle (half its area) and the
// answer depended on which line came first.
TEST(DnxAreas, CornersAFractionOfAMillimetreApartStayApart)
{
    const List low = {{0, 0}, {10, 0}}, high = {{0, 0.0004}, {4, 0.0004}, {10, 0.0004}};
    Measured m = between(low, high);
    EXPECT_EQ(m.result, 1);
    EXPECT_NEAR(m.below, 0.004, 1e-15);
    EXPECT_NEAR(m.above, 0, 1e-15);
    m = between(high, low);
    EXPECT_NEAR(m.above, 0.004, 1e-15);
    EXPECT_NEAR(m.below, 0, 1e-15);
}

// Lines far apart vertically are cut where the other line ends, however far
// above or below it they run (sections drawn at drawing coordinates).
TEST(DnxAreas, LinesFarApartAreCutAtTheOthersEnds)
{
    Measured m = between({{0, 0}, {10, 0}}, {{-5, -2000}, {15, -2000}});
    EXPECT_NEAR(m.above, 20000, 1e-6);
    EXPECT_NEAR(m.below, 0, 1e-9);
    m = between({{-5, 201944.5}, {15, 201944.5}}, {{0, 0}, {10, 0}});
    EXPECT_NEAR(m.above, 10 * 201944.5, 1e-4);
}

class DnxPolylineArea : public drafttest::Drawing {
protected:
    double area(const List& vertices, bool closed)
    {
        return DNXUtil::CalcPLArea(handleOf(addPolyline(vertices, closed)).c_str());
    }
    // A polyline and its area, or the refusal (-1, -2) expected of it.
    struct Row {
        const char* name;
        List vertices;
        bool closed;
        double expected;
    };
    void expectAreas(const std::vector<Row>& rows)
    {
        for (const Row& r : rows)
            EXPECT_NEAR(area(r.vertices, r.closed), r.expected, 1e-9) << r.name;
    }
    // Each ring's area as a closed polyline against shapely's answer: -2
    // where shapely finds it crossing itself, else its area within the
    // relative tolerance.
    void expectAnswers(const std::vector<List>& rings, const std::vector<std::string>& answers,
                       double tolerance)
    {
        for (std::size_t k = 0; k < rings.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "ring " << k << " of " << rings[k].size());
            const double got = area(rings[k], true);
            if (answers[k] == "crossing") {
                EXPECT_EQ(got, -2.0);
                continue;
            }
            const double expected = std::stod(answers[k]);
            EXPECT_NEAR(got, expected, tolerance * expected);
        }
    }
};

// A ring about (base, base / 2) through n vertices at random angles and
// at radii from r to r + spread, each vertex with the bulge that bulge()
// gives; with a bow tie, the vertices at bowTie and after it swapped.
template <class Bulge>
List starRing(std::mt19937& gen, int n, double base, double r, double spread, int bowTie,
              Bulge bulge)
{
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> angles;
    for (int i = 0; i < n; ++i)
        angles.push_back(2 * kPi * unit(gen));
    std::sort(angles.begin(), angles.end());
    List v;
    for (double a : angles) {
        const double radius = r + spread * unit(gen);
        v.emplace_back(base + radius * std::cos(a), base / 2 + radius * std::sin(a), 0.0, bulge());
    }
    if (bowTie >= 0) {
        std::swap(v[std::size_t(bowTie)].x, v[std::size_t(bowTie) + 1].x);
        std::swap(v[std::size_t(bowTie)].y, v[std::size_t(bowTie) + 1].y);
    }
    return v;
}

TEST_F(DnxPolylineArea, CasesOfTheContract)
{
    expectAreas({
        {"closed square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, 100},
        {"open square ending on its start",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
         false,
         100},
        {"open triangle, closed by the chord", {{0, 0}, {10, 0}, {10, 10}}, false, 50},
        {"crossing its chord: two lobes", {{0, 0}, {10, 10}, {20, -10}, {30, 0}}, false, 150},
        {"two vertices", {{0, 0}, {10, 0}}, false, -1},
        {"figure eight", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true, -2},
        // Bulges of rounding noise, as other programs write on straight
        // segments, are no arcs that could cross.
        {"closed square whose sides carry rounding noise",
         {{0, 0, 0, 6.1e-17}, {10, 0, 0, -6.1e-17}, {10, 10, 0, 1e-16}, {0, 10, 0, -3e-17}},
         true,
         100},
        {"touching only at shared vertices", {{0, 0}, {5, 0}, {10, 0}, {5, 5}}, true, 25},
        {"closed square with a half-circle side",
         {{0, 0}, {10, 0, 0, 1}, {10, 10}, {0, 10}},
         true,
         100 + 12.5 * kPi},
        {"open half circle with a leg", {{0, 0, 0, -1}, {10, 0}, {10, -5}}, false, 12.5 * kPi + 25},
        // The last vertex's bulge of an open polyline belongs to no segment;
        // the chord that closes it is straight.
        {"open triangle whose last vertex carries a bulge",
         {{0, 0}, {10, 0}, {10, 10, 0, 1}},
         false,
         50},
        // Arcs cross while their chords do not: the arcs count.
        {"arcs crossing each other",
         {{0, 0, 0, -1}, {10, 0}, {14, 0}, {14, 10, 0, -0.5}, {-4, 6}},
         false,
         -2},
    });
}

// n triangular petals of radius r round the origin, each over 0.8 of its
// share of the turn, every other one drawn clockwise.
List petals(int n, double r)
{
    List v;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * kPi * k / n, b = a + 0.8 * 2 * kPi / n;
        const TPolyVertex p(r * std::cos(a), r * std::sin(a)), q(r * std::cos(b), r * std::sin(b));
        v.emplace_back(0.0, 0.0);
        v.push_back(k % 2 == 0 ? p : q);
        v.push_back(k % 2 == 0 ? q : p);
    }
    return v;
}

// An outline that passes through one of its vertices again encloses each
// of its lobes whichever way it turns, a lobe inside another being a hole
// in it; one whose segments run along each other over a stretch is refused
// as one whose segments cross.
TEST_F(DnxPolylineArea, OutlinesThatTouchOrRunAlongThemselves)
{
    // The circular segment of a chord of 4 with bulge 0.5: r = 2.5, the
    // included angle 4 atan(0.5).
    const double angle = 4 * std::atan(0.5);
    const double segment = 2.5 * 2.5 / 2 * (angle - std::sin(angle));
    expectAreas({
        {"hourglass, lobes turning opposite ways",
         {{0, 0}, {4, 0}, {2, 2}, {0, 4}, {4, 4}, {2, 2}},
         true,
         8},
        {"hourglass, lobes turning alike",
         {{0, 0}, {4, 0}, {2, 2}, {4, 4}, {0, 4}, {2, 2}},
         true,
         8},
        {"hourglass drawn open back to its start",
         {{0, 0}, {4, 0}, {2, 2}, {0, 4}, {4, 4}, {2, 2}, {0, 0}},
         false,
         8},
        {"hourglass whose upper lobe bulges out",
         {{0, 0}, {4, 0}, {2, 2}, {0, 4, 0, -0.5}, {4, 4}, {2, 2}},
         true,
         8 + segment},
        {"three lobes on one vertex",
         {{0, 0}, {4, 0}, {2, 2}, {4, 4}, {0, 4}, {2, 2}, {6, 1}, {6, 3}, {2, 2}},
         true,
         12},
        {"a hole reached through a corner, turning against the outline",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {2, 4}, {4, 2}},
         true,
         94},
        {"a hole reached through a corner, turning with the outline",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {4, 2}, {2, 4}},
         true,
         94},
        {"petals round one vertex, turning either way", petals(12, 5.0), true,
         12 * 12.5 * std::sin(0.8 * 2 * kPi / 12)},
        {"a spike along its own side", {{0, 0}, {10, 0}, {5, 0}, {5, 5}, {0, 5}}, true, -2},
        {"a spike out and back", {{0, 0}, {10, 0}, {10, 5}, {15, 5}, {10, 5}, {0, 5}}, true, -2},
        {"a side drawn twice, the second time further",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {12, 0}, {12, -3}},
         true,
         -2},
        {"a half circle run back over itself",
         {{0, 0, 0, 1}, {10, 0, 0, -1}, {0, 0}, {-5, 5}, {-5, 0}},
         true,
         -2},
    });
}

TEST_F(DnxPolylineArea, HandlesThatNameNoPolyline)
{
    EXPECT_EQ(DNXUtil::CalcPLArea(L"FFFFFF"), -1.0) << "no such entity";
    EXPECT_EQ(DNXUtil::CalcPLArea(L"not a handle"), -1.0);
    EXPECT_EQ(DNXUtil::CalcPLArea(nullptr), -1.0);
    const ZcDbObjectId line = add(new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(5, 5, 0)));
    EXPECT_EQ(DNXUtil::CalcPLArea(handleOf(line).c_str()), -1.0) << "a line has two vertices";
    const ZcDbObjectId circle = add(new ZcDbCircle(ZcGePoint3d(0, 0, 0), ZcGeVector3d(0, 0, 1), 3));
    EXPECT_EQ(DNXUtil::CalcPLArea(handleOf(circle).c_str()), -1.0);
}

// --------------------------------------------------------------------------
// Against shapely, on random straight lines.

// shapely's answers to the cases, one line each; empty when python3-shapely
// is not installed.
std::vector<std::string> shapelyAnswers(const std::vector<std::string>& cases)
{
    std::vector<std::string> answers;
    if (std::system("/usr/bin/python3 -c 'import shapely' 2>/dev/null") != 0)
        return answers;
    // One file per test process: ctest runs the tests side by side.
    const std::string input =
        ::testing::TempDir() + "drafting_area_cases_" + std::to_string(getpid()) + ".txt";
    {
        std::ofstream out(input);
        for (const std::string& c : cases)
            out << c << '\n';
    }
    const std::string command = std::string("/usr/bin/python3 ") + SUITE_SOURCE_DIR +
                                "/drafting/tests/shapely_areas.py < " + input;
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    if (!pipe)
        return answers;
    std::string text;
    char buffer[4096];
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, got);
    EXPECT_EQ(pclose(pipe), 0);
    std::remove(input.c_str());
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        answers.push_back(line);
    EXPECT_EQ(answers.size(), cases.size());
    return answers;
}

std::string textOf(const List& list)
{
    std::ostringstream out;
    out.precision(17);
    for (const TPolyVertex& v : list)
        out << ' ' << v.x << ' ' << v.y;
    return out.str();
}

// A line running to the right over [x0, x1] with elevations about y0.
List randomLine(std::mt19937& gen, double x0, double x1, double y0)
{
    std::uniform_real_distribution<double> unit(0, 1), dy(-5, 5);
    const int inner = static_cast<int>(unit(gen) * 7);
    std::vector<double> xs = {x0, x1};
    for (int i = 0; i < inner; ++i)
        xs.push_back(x0 + (x1 - x0) * unit(gen));
    std::sort(xs.begin(), xs.end());
    List list;
    for (double x : xs)
        list.emplace_back(x, y0 + dy(gen));
    return list;
}

TEST(DnxAreasAgainstShapely, BetweenRandomLines)
{
    std::mt19937 gen(32);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<std::pair<List, List>> pairs;
    std::vector<std::string> cases;
    for (int k = 0; k < 300; ++k) {
        const double y0 = k % 3 == 0 ? 201944.5 : 100.0;
        List a = randomLine(gen, -20 + 10 * unit(gen), 10 + 10 * unit(gen), y0);
        List b = randomLine(gen, -20 + 10 * unit(gen), 10 + 10 * unit(gen), y0 + 2 * unit(gen));
        cases.push_back("between" + textOf(a) + " |" + textOf(b));
        pairs.emplace_back(std::move(a), std::move(b));
    }
    const std::vector<std::string> answers = shapelyAnswers(cases);
    if (answers.empty())
        GTEST_SKIP() << "python3-shapely is not installed";
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        std::istringstream in(answers[k]);
        double above = 0, below = 0;
        in >> above >> below;
        const Measured m = between(pairs[k].first, pairs[k].second);
        ASSERT_EQ(m.result, 1) << cases[k];
        const double tol = 1e-9 * (above + below);
        EXPECT_NEAR(m.above, above, tol) << cases[k];
        EXPECT_NEAR(m.below, below, tol) << cases[k];
    }
}

TEST_F(DnxPolylineArea, RandomPolylinesAgainstShapely)
{
    std::mt19937 gen(32);
    std::uniform_real_distribution<double> unit(0, 1), coord(-50, 50);
    struct Case {
        List vertices;
        bool closed;
    };
    std::vector<Case> polylines;
    std::vector<std::string> cases;
    for (int k = 0; k < 450; ++k) {
        const double base = k % 2 ? 452317.25 : 0.0;
        List v;
        const int n = 3 + static_cast<int>(unit(gen) * 8);
        if (k % 3 == 0) {
            // A star-shaped ring: simple.
            std::vector<double> angles;
            for (int i = 0; i < n; ++i)
                angles.push_back(2 * kPi * unit(gen));
            std::sort(angles.begin(), angles.end());
            for (double a : angles) {
                const double r = 5 + 45 * unit(gen);
                v.emplace_back(base + r * std::cos(a), base / 2 + r * std::sin(a));
            }
            cases.push_back("ring" + textOf(v));
            polylines.push_back({v, true});
        } else if (k % 3 == 1) {
            // Points in random order: often crossing itself.
            for (int i = 0; i < n; ++i)
                v.emplace_back(base + coord(gen), base / 2 + coord(gen));
            cases.push_back("ring" + textOf(v));
            polylines.push_back({v, true});
        } else {
            // Open, running to the right: crosses its chord in the same
            // order along both.
            v = randomLine(gen, base - 30 * unit(gen), base + 30 * unit(gen), base / 2);
            if (v.size() < 3)
                v.insert(v.begin() + 1, TPolyVertex((v[0].x + v[1].x) / 2, base / 2 + 7));
            for (TPolyVertex& p : v)
                p.y += 5 * coord(gen) / 50;
            cases.push_back("open" + textOf(v));
            polylines.push_back({v, false});
        }
    }
    const std::vector<std::string> answers = shapelyAnswers(cases);
    if (answers.empty())
        GTEST_SKIP() << "python3-shapely is not installed";
    for (std::size_t k = 0; k < polylines.size(); ++k) {
        const double got = area(polylines[k].vertices, polylines[k].closed);
        if (answers[k] == "crossing") {
            EXPECT_EQ(got, -2.0) << cases[k];
            continue;
        }
        const double expected = std::stod(answers[k]);
        EXPECT_NEAR(got, expected, 1e-9 * expected) << cases[k];
    }
}

// Long rings, as survey boundaries and contours are: star-shaped ones of
// thousands of vertices at survey coordinates (some with a bulge of
// rounding noise on every side), and the same with two neighbouring
// vertices swapped, which makes a small bow tie.
TEST_F(DnxPolylineArea, LongRingsAgainstShapely)
{
    std::mt19937 gen(47);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<List> rings;
    std::vector<std::string> cases;
    for (int k = 0; k < 8; ++k) {
        const int n = 2000 + 500 * k;
        rings.push_back(starRing(gen, n, k % 2 ? 452317.25 : 0.0, 300, 40, k >= 6 ? n / 3 : -1,
                                 [&] { return k % 4 == 1 ? 1e-16 * (unit(gen) - 0.5) : 0.0; }));
        cases.push_back("ring" + textOf(rings.back()));
    }
    const std::vector<std::string> answers = shapelyAnswers(cases);
    if (answers.empty())
        GTEST_SKIP() << "python3-shapely is not installed";
    expectAnswers(rings, answers, 1e-9);
}

// The arc of a bulged segment as 64 chords, from its centre and radius:
// the points after a, up to and with b.
List densified(const TPolyVertex& a, const TPolyVertex& b)
{
    if (a.bulge == 0.0)
        return {b};
    const long double c = std::hypot(b.x - a.x, b.y - a.y), k = (1 / a.bulge - a.bulge) / 4.0L;
    const long double cx = (a.x + b.x) / 2.0L + k * (a.y - b.y);
    const long double cy = (a.y + b.y) / 2.0L + k * (b.x - a.x);
    const long double r = c * (1 + a.bulge * a.bulge) / (4 * std::fabs(a.bulge));
    const long double a0 = std::atan2(a.y - cy, a.x - cx), sweep = 4 * std::atan(a.bulge);
    List out;
    for (int i = 1; i < 64; ++i) {
        const long double t = a0 + sweep * i / 64;
        out.emplace_back(static_cast<double>(cx + r * std::cos(t)),
                         static_cast<double>(cy + r * std::sin(t)));
    }
    out.push_back(b);
    return out;
}

// Rings with arcs about a centre, each other one with two neighbouring
// vertices swapped (a bow tie), against shapely on the arcs cut into
// chords: the crossings are found as shapely finds them, and the areas of
// the simple ones agree to the chords' flattening of the arcs, 2e-4 of
// them. (The rings turn gently: where a ring folds back on itself at a
// vertex, an arc may cross the next segment a few millimetres from it,
// closer than the chords can show.)
TEST_F(DnxPolylineArea, RandomRingsWithArcsAgainstShapely)
{
    std::mt19937 gen(4747);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<List> rings;
    std::vector<std::string> cases;
    for (int k = 0; k < 200; ++k) {
        const int n = 5 + static_cast<int>(unit(gen) * (k % 10 ? 25 : 150));
        const int bowTie = k % 2 ? static_cast<int>(unit(gen) * (n - 2)) : -1;
        rings.push_back(starRing(gen, n, k % 4 < 2 ? 452317.25 : 0.0, 30, 10, bowTie,
                                 [&] { return unit(gen) < 0.4 ? 0.6 * (unit(gen) - 0.5) : 0.0; }));
        const List& v = rings.back();
        List chords = {v.front()};
        for (std::size_t i = 0; i < v.size(); ++i) {
            const List more = densified(v[i], v[(i + 1) % v.size()]);
            chords.insert(chords.end(), more.begin(), more.end());
        }
        chords.pop_back(); // the first point again
        cases.push_back("ring" + textOf(chords));
    }
    const std::vector<std::string> answers = shapelyAnswers(cases);
    if (answers.empty())
        GTEST_SKIP() << "python3-shapely is not installed";
    expectAnswers(rings, answers, 2e-4);
}

} // namespace
