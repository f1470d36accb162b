// CoordGridTest.cpp - the coordinate grid: its frame without a boundary,
// every grid line's pieces inside a circle and inside a concave boundary
// against an independent computation (python3-shapely for polygons, the
// closed-form chord for circles), spacings that would never end, and the
// labels where a label line crosses the grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "SiteTestSupport.h"
#include "ZcDbEntities.h"

using sitetest::SiteTest;

namespace {

// Draws coordinate grids and compares the lines found in the drawing with positions worked out
// separately. GridTest collects the grid's LINE entities and sorts the pieces of one family by how
// many spacings they lie from its base line. For grids inside a boundary, referencePieces sends
// the same lines to a Python script, and the two sets are matched shift by shift. Frames without a
// boundary are checked against listed row and column positions. Labels are found by comparing the
// drawing's handles before and after the call.
struct Piece {
    double x1, y1, x2, y2;
};

struct GridLine {
    double s[3], e[3];
    // Tells grid lines from other entities in the drawing; gridLines keeps those with srcGrid.
    int source;
};

class GridTest : public SiteTest {
protected:
    // The LINEs of source 2 in the drawing.
    std::vector<GridLine> gridLines()
    {
        std::vector<GridLine> out;
        for (const std::wstring& h : handles()) {
            ZcDbObjectId id;
            EXPECT_EQ(SiteUtil::handleStrToObjId(h.c_str(), id), 0);
            GridLine l{};
            // A nonzero result means the entity gave no line points, which passes over boundaries
            // and labels.
            if (SiteUtil::getLinePts(id, l.s, l.e) != 0)
                continue;
            l.source = SiteUtil::getEntSource(id);
            if (l.source == srcGrid)
                out.push_back(l);
        }
        return out;
    }

    // The drawn pieces of the family through p1 -> p2 at the spacing, by
    // the number of shifts (positive to the left of the direction), each
    // ordered along the direction and touching pieces merged.
    static std::map<int, std::vector<Piece>> byShift(const std::vector<GridLine>& lines,
                                                     const double p1[2], const double p2[2],
                                                     double spacing)
    {
        // The two base points must differ, since both the direction and the shift are divided by
        // their distance.
        const double len = std::hypot(p2[0] - p1[0], p2[1] - p1[1]);
        const double ux = (p2[0] - p1[0]) / len, uy = (p2[1] - p1[1]) / len;
        std::map<int, std::vector<Piece>> out;
        for (const GridLine& l : lines) {
            const double dx = l.e[0] - l.s[0], dy = l.e[1] - l.s[1];
            // The cross product divided by the piece's length is the sine of the angle between
            // piece and direction, so the limit does not depend on how long the piece is.
            if (std::fabs(dx * uy - dy * ux) > 1e-9 * std::hypot(dx, dy))
                continue; // the other family
            // Distance to the left of the base line, in spacings. With p1 = (0, 0), direction (1,
            // 0) and spacing 10, a piece starting at (5, 20) gives (0 + 20) / 10 = 2.
            const double off = (-(l.s[0] - p1[0]) * uy + (l.s[1] - p1[1]) * ux) / spacing;
            // Rounding gives a usable map key; the check after it makes sure that nothing but
            // rounding error was removed.
            const int k = static_cast<int>(std::lround(off));
            EXPECT_NEAR(off, k, 1e-9) << "a piece between grid lines";
            Piece p{l.s[0], l.s[1], l.e[0], l.e[1]};
            // A piece drawn against the direction has its ends swapped, so that start and end can
            // be compared and merged.
            if (dx * ux + dy * uy < 0)
                p = {l.e[0], l.e[1], l.s[0], l.s[1]};
            out[k].push_back(p);
        }
        for (auto& [k, pieces] : out) {
            // Merging looks at the last piece alone, so the pieces must first be in order along
            // the direction.
            std::sort(pieces.begin(), pieces.end(), [&](const Piece& a, const Piece& b) {
                return a.x1 * ux + a.y1 * uy < b.x1 * ux + b.y1 * uy;
            });
            std::vector<Piece> merged;
            for (const Piece& p : pieces) {
                // Pieces 0 to 10, 10 to 20 and 25 to 30 become 0 to 20 and 25 to 30. How a line is
                // split while drawing does not matter, but real gaps remain.
                if (!merged.empty() &&
                    std::hypot(merged.back().x2 - p.x1, merged.back().y2 - p.y1) < 1e-9) {
                    merged.back().x2 = p.x2;
                    merged.back().y2 = p.y2;
                } else {
                    merged.push_back(p);
                }
            }
            pieces = merged;
        }
        return out;
    }
};

// The pieces of each line inside the boundary, from grid_pieces.py.
std::vector<std::vector<Piece>> referencePieces(const std::string& boundary,
                                                const std::vector<Piece>& lines)
{
    const testsupport::ScratchDir scratch("site_grid_lines");
    const std::string input = (scratch.path() / "lines.txt").string();
    {
        // The inner block closes the stream, so the whole file is written before the script reads
        // it.
        std::ofstream out(input);
        // Seventeen significant digits bring a double back unchanged, which the 1e-9 comparisons
        // later rely on.
        out.precision(17);
        out << boundary << '\n';
        for (const Piece& l : lines)
            out << l.x1 << ' ' << l.y1 << ' ' << l.x2 << ' ' << l.y2 << '\n';
    }
    const std::string command =
        "/usr/bin/python3 " SUITE_SOURCE_DIR "/site/tests/grid_pieces.py < " + input;
    std::vector<std::vector<Piece>> out;
    FILE* pipe = popen(command.c_str(), "r");
    // Without a pipe the result is empty, and the caller's check of the number of lines fails.
    if (!pipe)
        return out;
    std::string text;
    char buffer[4096];
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, got);
    EXPECT_EQ(pclose(pipe), 0) << "python3-shapely is needed (scripts/install-deps)";
    std::istringstream lines_(text);
    // One line of output answers one grid line. An empty line still adds an empty entry, which
    // keeps the positions in step with the lines asked for.
    for (std::string line; std::getline(lines_, line);) {
        std::istringstream values(line);
        out.emplace_back();
        // Four numbers make one piece; reading ends at the first group that is not complete.
        for (Piece p; values >> p.x1 >> p.y1 >> p.x2 >> p.y2;)
            out.back().push_back(p);
    }
    return out;
}

// ---- A grid without a boundary -----------------------------------------------

TEST_F(GridTest, FrameWithoutBoundaryGetsItsFarSides)
{
    struct Case {
        const char* name;
        double height, spacing1; // the frame 100 wide; spacing2 30 across it
        std::vector<double> rows;
    } cases[] = {
        {"spacing not dividing the side", 55, 10, {0, 10, 20, 30, 40, 50, 55}},
        {"spacing dividing the side: no second copy of it", 55, 11, {0, 11, 22, 33, 44, 55}},
    };
    for (const Case& c : cases) {
        // A fresh document for each case keeps the lines of the previous grid out of the count.
        SCOPED_TRACE(c.name);
        ASSERT_NE(app->newDocument(), nullptr);
        // The rows run parallel to p1-p2 and are spaced along the side to q2; the columns run
        // parallel to p1-q2. Columns 30 apart on a width of 100 leave a last gap of 10, closed by
        // the far side at 100.
        const double p1[3] = {0, 0, 0}, p2[3] = {100, 0, 0}, q2[3] = {0, c.height, 0};
        ASSERT_TRUE(
            CSiteWork::DrawGridLines(p1, p2, c.spacing1, p1, q2, 30, ZcDbObjectId::kNull, nullptr));
        const std::vector<GridLine> lines = gridLines();
        std::vector<double> rows, columns;
        for (const GridLine& l : lines) {
            EXPECT_EQ(l.s[2], 0.0);
            // Equal heights at both ends make it a row; otherwise it is taken as a column. In both
            // cases the piece must span the whole frame.
            if (std::fabs(l.s[1] - l.e[1]) < 1e-9) {
                // Rounding to six decimals removes small errors, so the positions can be compared
                // exactly as vectors. A side drawn twice would show up as an extra value.
                rows.push_back(std::round(l.s[1] * 1e6) / 1e6);
                EXPECT_NEAR(std::min(l.s[0], l.e[0]), 0, 1e-9);
                EXPECT_NEAR(std::max(l.s[0], l.e[0]), 100, 1e-9);
            } else {
                columns.push_back(std::round(l.s[0] * 1e6) / 1e6);
                EXPECT_NEAR(std::min(l.s[1], l.e[1]), 0, 1e-9);
                EXPECT_NEAR(std::max(l.s[1], l.e[1]), c.height, 1e-9);
            }
        }
        std::sort(rows.begin(), rows.end());
        std::sort(columns.begin(), columns.end());
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(columns, (std::vector<double>{0, 30, 60, 90, 100}));
    }
}

TEST_F(GridTest, SpacingsThatDoNotMoveTheLineAreRefused)
{
    // Adding 1e-300 to a coordinate such as 50 or 100 gives the same double again, so stepping by
    // it would not advance; a spacing of 0 does the same.
    const double p1[3] = {0, 0, 0}, p2[3] = {100, 0, 0}, q2[3] = {0, 50, 0};
    struct Case {
        const char* name;
        double s1, s2;
    } cases[] = {{"first 0", 0, 10},
                 {"second 0", 10, 0},
                 {"below the coordinates' grain", 1e-300, 10},
                 {"not a number", std::nan(""), 10}};
    for (const Case& c : cases) {
        EXPECT_FALSE(
            CSiteWork::DrawGridLines(p1, p2, c.s1, p1, q2, c.s2, ZcDbObjectId::kNull, nullptr))
            << c.name;
        // Nothing may be drawn before the refusal, not even the first family when it is the second
        // spacing that is bad.
        EXPECT_TRUE(gridLines().empty()) << c.name;
    }
}

TEST_F(GridTest, ABoundaryThatCannotBeReadIsRefused)
{
    const double p1[3] = {0, 0, 0}, p2[3] = {100, 0, 0}, q2[3] = {0, 50, 0};
    ZcDbObjectId erased;
    ASSERT_EQ(
        SiteUtil::handleStrToObjId(
            add(new ZcDbCircle(ZcGePoint3d(0, 0, 0), ZcGeVector3d(0, 0, 1), 5)).c_str(), erased),
        0);
    // The id was valid and its circle is then deleted. A null id means a grid without a boundary,
    // but an id that cannot be read must not be treated that way.
    ASSERT_EQ(SiteUtil::deleteEntity(erased), 0);
    EXPECT_FALSE(CSiteWork::DrawGridLines(p1, p2, 10, p1, q2, 10, erased, nullptr));
    EXPECT_TRUE(gridLines().empty());
}

// ---- Every grid line clipped, against an independent computation ----------------

struct Boundary {
    const char* name;
    std::string reference; // the first line for grid_pieces.py
    // Builds a new entity when called, since each boundary goes into its own document.
    std::function<ZcDbEntity*()> make;
};

TEST_F(GridTest, PiecesInsideCircleAndConcaveBoundaryMatchTheReference)
{
    // A comb with three teeth, its sides at irregular positions so that no
    // grid line runs through a corner.
    const std::vector<double> comb = {3.17,  2.61,  97.43, 4.09,  95.88, 71.36, 81.02, 70.93,
                                      79.77, 21.58, 63.41, 22.04, 61.66, 64.87, 44.19, 65.33,
                                      42.85, 19.71, 27.38, 20.36, 26.07, 68.42, 4.66,  67.95};
    std::string combText = "polygon";
    char number[40];
    for (double v : comb) {
        // The script gets the corners with full precision, so both sides clip against the same
        // polygon.
        std::snprintf(number, sizeof number, " %.17g", v);
        combText += number;
    }
    // The shape is given twice, as text for the script and as an entity to draw; the numbers of
    // the two must be changed together.
    const Boundary boundaries[] = {
        {"circle", "circle 50.3 41.7 37.9",
         [] { return new ZcDbCircle(ZcGePoint3d(50.3, 41.7, 0), ZcGeVector3d(0, 0, 1), 37.9); }},
        {"comb", combText,
         [&] {
             auto* pl = new ZcDbPolyline();
             // The 24 values are x and y by turns, which makes 12 corners.
             for (std::size_t i = 0; i < comb.size() / 2; ++i)
                 pl->addVertexAt(unsigned(i), ZcGePoint2d(comb[2 * i], comb[2 * i + 1]));
             pl->setClosed(true);
             return static_cast<ZcDbEntity*>(pl);
         }},
    };
    // Families along (1, -1), whose points lie at equal distances from any
    // far corner of the plane on that diagonal, and along a shallow slope.
    const double p1[3] = {20, 60, 0}, p2[3] = {60, 20, 0}, q1[3] = {10, 30, 0}, q2[3] = {90, 42, 0};
    const double s1 = 3.71, s2 = 4.93;
    for (const Boundary& b : boundaries) {
        SCOPED_TRACE(b.name);
        ASSERT_NE(app->newDocument(), nullptr);
        ZcDbObjectId boundary;
        ASSERT_EQ(SiteUtil::handleStrToObjId(add(b.make()).c_str(), boundary), 0);
        ASSERT_TRUE(CSiteWork::DrawGridLines(p1, p2, s1, q1, q2, s2, boundary, nullptr));
        const std::vector<GridLine> lines = gridLines();
        ASSERT_FALSE(lines.empty());

        // Pairs the base points with their spacing in the way DrawGridLines was given them;
        // byShift needs the same pairs to find whole shifts.
        struct Family {
            const double *a, *b;
            double spacing;
        } families[] = {{p1, p2, s1}, {q1, q2, s2}};
        for (const Family& f : families) {
            const std::map<int, std::vector<Piece>> drawn = byShift(lines, f.a, f.b, f.spacing);
            // The reference for every shift that could reach the boundary.
            const double len = std::hypot(f.b[0] - f.a[0], f.b[1] - f.a[1]);
            // This normal points to the left of the direction, as in byShift, so k means the same
            // line in both sets.
            const double nx = -(f.b[1] - f.a[1]) / len, ny = (f.b[0] - f.a[0]) / len;
            std::vector<Piece> asked;
            // The boundaries lie within 0 to 100 on both axes and the base lines run through that
            // area. Spacing 3.71 gives a reach of 53, so 107 lines up to about 197 away on either
            // side.
            const int reach = static_cast<int>(200 / f.spacing);
            for (int k = -reach; k <= reach; ++k)
                asked.push_back({f.a[0] + k * f.spacing * nx, f.a[1] + k * f.spacing * ny,
                                 f.b[0] + k * f.spacing * nx, f.b[1] + k * f.spacing * ny});
            const std::vector<std::vector<Piece>> expected = referencePieces(b.reference, asked);
            ASSERT_EQ(expected.size(), asked.size());
            int lines_with_pieces = 0;
            for (int k = -reach; k <= reach; ++k) {
                SCOPED_TRACE(testing::Message() << "grid line " << k);
                // Shifts start at -reach, so line k has position k + reach: shift -reach is entry
                // 0.
                const std::vector<Piece>& want = expected[std::size_t(k + reach)];
                const auto got = drawn.find(k);
                if (want.empty()) {
                    // A line that misses the boundary must have no piece in the drawing at all.
                    EXPECT_TRUE(got == drawn.end());
                    continue;
                }
                ++lines_with_pieces;
                ASSERT_TRUE(got != drawn.end());
                ASSERT_EQ(got->second.size(), want.size());
                // The pieces can be matched by position because byShift has turned and sorted them
                // along the direction.
                for (std::size_t i = 0; i < want.size(); ++i) {
                    EXPECT_NEAR(got->second[i].x1, want[i].x1, 1e-9) << i;
                    EXPECT_NEAR(got->second[i].y1, want[i].y1, 1e-9) << i;
                    EXPECT_NEAR(got->second[i].x2, want[i].x2, 1e-9) << i;
                    EXPECT_NEAR(got->second[i].y2, want[i].y2, 1e-9) << i;
                }
            }
            // Guards against a comparison that passes because hardly any line reached the
            // boundary.
            EXPECT_GT(lines_with_pieces, 10);
        }
    }
}

// ---- Labels ---------------------------------------------------------------------

struct Label {
    std::wstring text;
    // The point that fixes the text, which depends on its alignment.
    double at[3];
    double rotation;
};

TEST_F(GridTest, LabelsWriteTheCoordinateBesideEachCrossing)
{
    // Vertical grid lines x = 0, 30, 60, 90, 100 and rows every 25.
    const double p1[3] = {0, 0, 0}, p2[3] = {100, 0, 0}, q2[3] = {0, 50, 0};
    ASSERT_TRUE(CSiteWork::DrawGridLines(p1, p2, 25, p1, q2, 30, ZcDbObjectId::kNull, nullptr));
    struct Case {
        const char* name;
        // 0 is left and 2 is right for hMode; vMode 3 is top.
        int hMode, vMode;
        double dx, dy; // the offset expected along and across the text
    } cases[] = {
        {"left aligned: after the crossing", 0, 0, 1.5, 0.5},
        {"right aligned: before the crossing", 2, 0, -1.5, 0.5},
        {"right aligned, top: below", 2, 3, -1.5, -0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Labels carry the same source as grid lines, so new handles are what tells them apart
        // from the grid.
        const std::vector<std::wstring> before = handles();
        // A label line across the columns at y = 10, written from left to
        // right: the columns run upward, which reads against the label
        // line's normal, so the labels are turned to run downward.
        const double l1[3] = {-5, 10, 0}, l2[3] = {105, 10, 0};
        // The label line is parallel to the rows and crosses the five columns, from x = 0 to x =
        // 100. That gives five labels with two decimals.
        ASSERT_TRUE(CSiteWork::GridLabel(l1, l2, 2, 2.5, c.hMode, c.vMode, 0, nullptr, 1.5, 0.5));
        std::vector<Label> labels;
        for (const std::wstring& h : handles()) {
            if (std::find(before.begin(), before.end(), h) != before.end())
                continue;
            ZcDbObjectId id;
            ASSERT_EQ(SiteUtil::handleStrToObjId(h.c_str(), id), 0);
            ZcDbText* text = nullptr;
            ASSERT_EQ(zcdbOpenObject(text, id, ZcDb::kForRead), Zcad::eOk);
            // Left-aligned text is placed by its insertion point; with another alignment the
            // alignment point is the one that counts.
            const ZcGePoint3d at = c.hMode == 0 ? text->position() : text->alignmentPoint();
            labels.push_back({text->textStringConst(), {at.x, at.y, at.z}, text->rotation()});
            EXPECT_EQ(int(text->horizontalMode()), c.hMode);
            EXPECT_EQ(text->height(), 2.5);
            text->close();
            EXPECT_EQ(SiteUtil::getEntSource(id), srcGrid);
        }
        // The order of creation does not matter: sorting from right to left gives the order of the
        // expected texts.
        std::sort(labels.begin(), labels.end(),
                  [](const Label& a, const Label& b) { return a.at[0] > b.at[0]; });
        const std::vector<std::wstring> texts = {L"100.00", L"90.00", L"60.00", L"30.00", L"0.00"};
        ASSERT_EQ(labels.size(), texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(labels[i].text, texts[i]);
            // The label's own text gives the x of its crossing, so position and wording are
            // checked against each other.
            const double x = std::stod(texts[i]);
            // Running downward (rotation 270 degrees): along the text is -y,
            // across it (its up) is +x.
            EXPECT_NEAR(labels[i].rotation, 1.5 * 3.14159265358979323846, 1e-12);
            // Along the text is -y and across it is +x. The right-aligned label at x = 30, with dx
            // = -1.5 and dy = 0.5, must be at (30 + 0.5, 10 + 1.5) = (30.5, 11.5).
            EXPECT_NEAR(labels[i].at[0], x + c.dy, 1e-9);
            EXPECT_NEAR(labels[i].at[1], 10 - c.dx, 1e-9);
        }
        // The labels of this case are deleted, so the next one starts from the bare grid.
        for (const std::wstring& h : handles())
            if (std::find(before.begin(), before.end(), h) == before.end()) {
                ZcDbObjectId id;
                ASSERT_EQ(SiteUtil::handleStrToObjId(h.c_str(), id), 0);
                ASSERT_EQ(SiteUtil::deleteEntity(id), 0);
            }
    }
}

TEST_F(GridTest, NoGridNoLabels)
{
    // The drawing holds no grid here, so the label line crosses nothing and the call returns
    // false.
    const double l1[3] = {0, 0, 0}, l2[3] = {10, 0, 0};
    EXPECT_FALSE(CSiteWork::GridLabel(l1, l2, 2, 1, 0, 0, 0, nullptr, 0, 0));
}

} // namespace
