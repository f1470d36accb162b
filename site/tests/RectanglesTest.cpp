// RectanglesTest.cpp - outlines completed from surveyed sides: what each
// tool adds to the drawing (the new sides as plain lines or segments, the
// new corners as numbered survey points) and what it refuses, leaving the
// drawing as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "SiteTestSupport.h"

using sitetest::SiteTest;

namespace {

// Serves for input lines, where the direction from first to second end can matter to a tool, and
// for expected sides, where lineBetween accepts either direction.
struct Seg {
    double x1, y1, x2, y2;
};

// A line of the drawing as the test sees it.
struct DrawnLine {
    // Start and end as x, y, z. rec has meaning when segment is true, that is, when the line
    // carried a readable segment record.
    double s[3], e[3];
    std::wstring layer;
    int source;
    bool segment;
    ConnectData rec;
};

// A test draws its input, calls runTool once, then checks newLines and newPoints through
// expectSides and its own comparisons. Input has to be drawn before runTool, or it would be
// counted as the tool's work.
class RectTest : public SiteTest {
protected:
    void SetUp() override
    {
        SiteTest::SetUp();
        addLayer(L"BLDG");
    }
    // A new drawing with empty lists, for the next case of a table.
    void freshDrawing()
    {
        ASSERT_NE(app->newDocument(), nullptr);
        // The lists hold handles of the drawing just left, so they are emptied before points are
        // added to the new one.
        site->closeNez();
        // Application names are registered per drawing, and extended data under an unregistered
        // name is refused. The new drawing therefore needs this again, as it needs its own BLDG
        // layer.
        zcdbRegApp(QV_APP_NAME);
        addLayer(L"BLDG");
    }
    static std::wstring layerOf(const ZcDbObjectId& id)
    {
        // The layer name comes in a buffer that the caller must free, so it is copied into the
        // string first. A null result becomes an empty name.
        wchar_t* layer = SiteUtil::getEntLayer(id);
        std::wstring name = layer ? layer : L"";
        zcutDelBuffer(layer);
        return name;
    }

    // A plain LINE on BLDG.
    ZcDbObjectId line(double x1, double y1, double x2, double y2, double z1 = 0, double z2 = 0)
    {
        return idOf(add(new ZcDbLine(ZcGePoint3d(x1, y1, z1), ZcGePoint3d(x2, y2, z2)), L"BLDG"));
    }
    // A segment on BLDG between two listed points.
    ZcDbObjectId segment(const std::wstring& p, const std::wstring& q)
    {
        EXPECT_EQ(site->addSegment(CString(p), CString(q), L"BLDG", false, false), 0);
        // The record just added is the last of the list; its line handle leads to the entity.
        return idOf(site->segments.back().lineHandle);
    }
    static ZcDbObjectId idOf(const std::wstring& handle)
    {
        ZcDbObjectId id;
        EXPECT_EQ(SiteUtil::handleStrToObjId(handle.c_str(), id), 0);
        return id;
    }

    // Runs a tool and collects what it added to the drawing.
    int runTool(const std::function<int()>& tool)
    {
        // New entities are recognised by handles that were not there before the call, so lines
        // left over from earlier cases do not disturb the result.
        const std::vector<std::wstring> before = handles();
        const std::size_t listedBefore = site->pointHandles.size();
        const int rc = tool();
        // Cleared on every run, so the lists describe the latest tool call alone, refused calls
        // included.
        newLines.clear();
        newPoints.clear();
        for (const std::wstring& h : handles()) {
            if (std::find(before.begin(), before.end(), h) != before.end())
                continue;
            const ZcDbObjectId id = idOf(h);
            // Anything new that is not a LINE is read as a survey point, so a stray entity of
            // another type would also show up in the point checks.
            if (SiteUtil::IsEntity(id, L"LINE")) {
                DrawnLine l{};
                EXPECT_EQ(SiteUtil::getLinePts(id, l.s, l.e), 0);
                l.layer = layerOf(id);
                l.source = SiteUtil::getEntSource(id);
                // getSegmentData takes an ads_name, hence the conversion from the object id. Its
                // result of 0 is what tells a segment from a plain line.
                ads_name ent;
                EXPECT_EQ(zcdbGetZdsName(ent, id), Zcad::eOk);
                l.segment = site->getSegmentData(ent, l.rec) == 0;
                newLines.push_back(l);
            } else {
                newPoints.push_back(read(h));
            }
        }
        // Every new survey point is listed, in the order made.
        EXPECT_EQ(site->pointHandles.size(), listedBefore + newPoints.size());
        // With 3 points listed before and 2 new ones, the new ones must have the indices 3 and 4.
        for (std::size_t i = 0; i < newPoints.size(); ++i)
            EXPECT_EQ(site->getPtIndex(newPoints[i].handle), int(listedBefore + i));
        return rc;
    }

    // The new line joining (x1, y1) and (x2, y2) either way; null if none.
    const DrawnLine* lineBetween(double x1, double y1, double x2, double y2) const
    {
        // Compares x and y only; the heights of the new lines are not checked.
        auto near = [](const double* p, double x, double y) {
            return std::fabs(p[0] - x) < 1e-9 && std::fabs(p[1] - y) < 1e-9;
        };
        // The pointer leads into newLines, so it holds until the next runTool.
        for (const DrawnLine& l : newLines)
            if ((near(l.s, x1, y1) && near(l.e, x2, y2)) ||
                (near(l.s, x2, y2) && near(l.e, x1, y1)))
                return &l;
        return nullptr;
    }
    // The new sides are exactly these, plain (untagged) or segments.
    void expectSides(const std::vector<Seg>& sides, const std::vector<bool>& segments)
    {
        // The count is checked first: together with finding each expected side, it rules out extra
        // lines. A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(newLines.size(), sides.size());
        for (std::size_t i = 0; i < sides.size(); ++i) {
            const Seg& s = sides[i];
            const DrawnLine* l = lineBetween(s.x1, s.y1, s.x2, s.y2);
            ASSERT_NE(l, nullptr) << "side " << i;
            EXPECT_EQ(l->layer, L"BLDG") << "side " << i;
            // An element of a vector of bool is a proxy object, so it is turned into a plain bool
            // for the comparison.
            EXPECT_EQ(l->segment, bool(segments[i])) << "side " << i;
            EXPECT_EQ(l->source, segments[i] ? 100 : 0) << "side " << i;
        }
    }
    // A segment record of the list for the line between two points.
    bool listedSegment(const std::wstring& p, const std::wstring& q) const
    {
        // The order of the two handles is left open, since a tool may record a side from either
        // end.
        for (const ConnectData& r : site->segments)
            if ((r.pt1Handle == p && r.pt2Handle == q) || (r.pt1Handle == q && r.pt2Handle == p))
                return true;
        return false;
    }

    std::vector<DrawnLine> newLines;
    std::vector<SurvPoint> newPoints;
};

// ---- Two sides meeting at a corner, or facing each other ----------------------

TEST_F(RectTest, AdjacentPlainSidesGetTheMissingTwo)
{
    // The lines share (0, 0), so the missing corner lies opposite it: the far ends (10, 0) and (0,
    // 5) add up to (10, 5).
    const ZcDbObjectId a = line(0, 0, 10, 0), b = line(0, 0, 0, 5);
    ASSERT_EQ(runTool([&] { return site->rectBy2Lines(a, b); }), 0);
    expectSides({{10, 0, 10, 5}, {10, 5, 0, 5}}, {false, false});
    EXPECT_TRUE(newPoints.empty());
}

TEST_F(RectTest, AdjacentSurveyedSidesGetASurveyedCorner)
{
    // The shared corner's height of 10 plays no part in the new height. The mean of 12 and 14 is
    // 13, whereas completing a parallelogram in height would give 12 + 14 - 10 = 16.
    const std::wstring p1 = addPoint(0, 0, 10, L"1", L"B"), p2 = addPoint(10, 0, 12, L"2", L"B");
    const std::wstring p3 = addPoint(0, 5, 14, L"3", L"C");
    // The second segment runs from p1 to p3, so its second end is the point with code C. Drawn the
    // other way, it would end on p1 with code B.
    const ZcDbObjectId a = segment(p1, p2), b = segment(p1, p3);
    ASSERT_EQ(runTool([&] { return site->rectBy2Lines(a, b); }), 0);
    ASSERT_EQ(newPoints.size(), 1u);
    const SurvPoint& d = newPoints[0];
    EXPECT_NEAR(d.x, 10, 1e-9);
    EXPECT_NEAR(d.y, 5, 1e-9);
    EXPECT_NEAR(d.z, 13, 1e-9); // between the far ends' 12 and 14
    EXPECT_STREQ(d.code, L"C"); // line 2's second end's
    EXPECT_STREQ(d.pointNo, L"4");
    EXPECT_EQ(layerOf(idOf(d.handle)), L"BLDG");
    expectSides({{10, 0, 10, 5}, {10, 5, 0, 5}}, {true, true});
    EXPECT_TRUE(listedSegment(p2, d.handle));
    EXPECT_TRUE(listedSegment(d.handle, p3));
}

TEST_F(RectTest, ASurveyedCornerOnlyWhereLineTwoEndsOnAPoint)
{
    // Line 2 starts on a survey point but ends on a plain corner.
    addPoint(0, 5, 14, L"3", L"C");
    const ZcDbObjectId a = line(0, 0, 10, 0), b = line(0, 5, 0, 0);
    ASSERT_EQ(runTool([&] { return site->rectBy2Lines(a, b); }), 0);
    EXPECT_TRUE(newPoints.empty());
    expectSides({{10, 0, 10, 5}, {10, 5, 0, 5}}, {false, false});
}

TEST_F(RectTest, FacingSidesAreJoinedWithoutCrossing)
{
    struct Case {
        const char* name;
        Seg second;
    } cases[] = {{"same direction", {0, 5, 10, 5}}, {"opposite direction", {10, 5, 0, 5}}};
    // The far side is drawn in both directions. Joining first end to first end would be wrong for
    // the reversed one: it would give (0, 0) to (10, 5) and (10, 0) to (0, 5), which cross.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshDrawing();
        const ZcDbObjectId a = line(0, 0, 10, 0);
        const ZcDbObjectId b = line(c.second.x1, c.second.y1, c.second.x2, c.second.y2);
        ASSERT_EQ(runTool([&] { return site->rectBy2Lines(a, b); }), 0);
        expectSides({{0, 0, 0, 5}, {10, 0, 10, 5}}, {false, false});
    }
}

// ---- Corners cut off and notched out -------------------------------------------

TEST_F(RectTest, CutCornerAndNotchedCorner)
{
    // Extended, the two lines meet at (0, 0), the corner left out. The cut tool bridges the near
    // ends (0, 2) and (3, 0) directly; the notched one goes through an inner corner at (3, 2).
    // Both add the far corner (10, 10). A new side is a segment when both its ends are survey
    // points, so (10, 0) to (10, 10) is one and (0, 10) to (10, 10) is not.
    struct Case {
        const char* name;
        bool notched;
        Seg first;
        std::vector<Seg> sides;
        std::vector<bool> segments;
        std::vector<std::vector<double>> corners; // x, y, z of the new points
    } cases[] = {
        {"cut",
         false,
         {0, 2, 0, 10},
         {{0, 2, 3, 0}, {0, 10, 10, 10}, {10, 0, 10, 10}},
         {false, false, true},
         {{10, 10, 6}}},
        {"cut, first line reversed",
         false,
         {0, 10, 0, 2},
         {{0, 2, 3, 0}, {0, 10, 10, 10}, {10, 0, 10, 10}},
         {false, false, true},
         {{10, 10, 6}}},
        {"notched",
         true,
         {0, 2, 0, 10},
         {{0, 10, 10, 10}, {10, 0, 10, 10}, {0, 2, 3, 2}, {3, 0, 3, 2}},
         {false, true, true, false},
         {{10, 10, 6}, {3, 2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshDrawing();
        // Survey points at (0, 2), code A, height 4, and at (10, 0), code W,
        // height 12; the new points take the code of the last given end on
        // a survey point: W.
        const std::wstring pa = addPoint(0, 2, 4, L"A1", L"A");
        const std::wstring pw = addPoint(10, 0, 12, L"W7", L"W");
        // The lines themselves lie at height 0; the heights 4 and 12 come from the survey points
        // at their ends. The far corner gets the mean of 0 and 12, which is 6, and the inner
        // corner the mean of 4 and 0, which is 2.
        const ZcDbObjectId a = line(c.first.x1, c.first.y1, c.first.x2, c.first.y2);
        const ZcDbObjectId b = line(3, 0, 10, 0);
        ASSERT_EQ(runTool([&] {
                      return c.notched ? site->lRectBy2Lines(a, b) : site->cRectBy2Lines(a, b);
                  }),
                  0);
        ASSERT_EQ(newPoints.size(), c.corners.size());
        // The numbers go on from W7, the last point added. The far corner is made first and takes
        // W8; W9 is used in the notched case only.
        const wchar_t* numbers[] = {L"W8", L"W9"};
        for (std::size_t i = 0; i < newPoints.size(); ++i) {
            EXPECT_NEAR(newPoints[i].x, c.corners[i][0], 1e-9) << i;
            EXPECT_NEAR(newPoints[i].y, c.corners[i][1], 1e-9) << i;
            EXPECT_NEAR(newPoints[i].z, c.corners[i][2], 1e-9) << i;
            EXPECT_STREQ(newPoints[i].code, L"W") << i;
            EXPECT_STREQ(newPoints[i].pointNo, numbers[i]) << i;
        }
        expectSides(c.sides, c.segments);
        EXPECT_TRUE(listedSegment(pw, newPoints[0].handle));
        // A cut corner makes one new point, so newPoints[1] exists only for the notched shape.
        if (c.notched) {
            EXPECT_TRUE(listedSegment(pa, newPoints[1].handle));
        }
    }
}

TEST_F(RectTest, CutCornerWithoutSurveyPointsIsNumberedByTheCount)
{
    // The far corner is made as a survey point even with none to start from. The list is empty, so
    // its number is 0, and there is no code to take over. All the sides stay plain, because none
    // has survey points at both ends.
    const ZcDbObjectId a = line(0, 2, 0, 10), b = line(3, 0, 10, 0);
    ASSERT_EQ(runTool([&] { return site->cRectBy2Lines(a, b); }), 0);
    ASSERT_EQ(newPoints.size(), 1u);
    EXPECT_STREQ(newPoints[0].pointNo, L"0");
    EXPECT_STREQ(newPoints[0].code, L"");
    expectSides({{0, 2, 3, 0}, {0, 10, 10, 10}, {10, 0, 10, 10}}, {false, false, false});
}

// ---- Refusals leave the drawing as it was ---------------------------------------

TEST_F(RectTest, RefusedPairsAddNothing)
{
    // A false flag means the tool is not run on that pair here. Parallel lines are facing sides to
    // rectBy2Lines, but they have no common corner to cut or notch. In the third pair the lines
    // meet at (0, 0), which is already an end of the first.
    struct Case {
        const char* name;
        Seg a, b;
        bool rect, cut, notch; // refused by each tool
    } cases[] = {
        {"crossing", {0, 0, 10, 10}, {0, 10, 10, 0}, true, true, true},
        {"parallel", {0, 0, 10, 0}, {0, 5, 10, 5}, false, true, true},
        {"meeting at an end", {0, 0, 10, 0}, {0, 0.5, 0, 5}, false, true, true},
        {"one on the other's line", {0, 0, 10, 0}, {12, 0, 20, 0}, true, true, true},
    };
    using Tool = int (CSiteWork::*)(ZcDbObjectId, ZcDbObjectId);
    for (const Case& c : cases) {
        // Pointers to the member functions let one loop put each pair through all three tools,
        // each with its own flag.
        const std::pair<Tool, bool> tools[] = {{&CSiteWork::rectBy2Lines, c.rect},
                                               {&CSiteWork::cRectBy2Lines, c.cut},
                                               {&CSiteWork::lRectBy2Lines, c.notch}};
        for (const auto& [tool, refused] : tools) {
            if (!refused)
                continue;
            SCOPED_TRACE(c.name);
            // The lines are drawn anew for each tool and stay in the drawing afterwards. They do
            // no harm, since runTool compares with what was there just before the call.
            const ZcDbObjectId a = line(c.a.x1, c.a.y1, c.a.x2, c.a.y2);
            const ZcDbObjectId b = line(c.b.x1, c.b.y1, c.b.x2, c.b.y2);
            // tool is a structured binding, which C++17 does not let a lambda capture by name, so
            // it is copied into a capture of its own. The ->* operator needs the raw pointer,
            // hence get().
            EXPECT_EQ(runTool([&, tool = tool] { return (site.get()->*tool)(a, b); }), RTERROR);
            EXPECT_TRUE(newLines.empty());
            EXPECT_TRUE(newPoints.empty());
        }
    }
}

// ---- A rectangle from one side ------------------------------------------------

TEST_F(RectTest, QuickRectangleOnEitherSideOfAPlainLine)
{
    // The side point chooses the side and not the distance: it lies 3 away, yet the far side comes
    // at the width of 4. A point on the line itself gives the right-hand side of the direction
    // from (0, 0) to (10, 0), which is negative y.
    struct Case {
        const char* name;
        double side[3];
        double dy; // where the far side lies
    } cases[] = {
        {"side point on the left", {5, 3, 0}, 4},
        {"side point on the right", {5, -3, 0}, -4},
        {"side point on the line: clockwise from the direction", {5, 0, 0}, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshDrawing();
        const ZcDbObjectId a = line(0, 0, 10, 0);
        ASSERT_EQ(runTool([&] { return site->quickRect(a, 4.0, c.side); }), 0);
        expectSides({{0, 0, 0, c.dy}, {10, 0, 10, c.dy}, {0, c.dy, 10, c.dy}},
                    {false, false, false});
        EXPECT_TRUE(newPoints.empty());
    }
}

TEST_F(RectTest, QuickRectangleOnASegmentAddsSurveyedCorners)
{
    // The two ends differ in height, code and number prefix, so each new corner shows what it took
    // from its own end. The numbers do not follow the ends: the corner above E5 becomes F2, not
    // E6.
    const std::wstring p1 = addPoint(0, 0, 10, L"E5", L"EDGE");
    const std::wstring p2 = addPoint(10, 0, 11, L"F1", L"FENCE");
    const ZcDbObjectId s = segment(p1, p2);
    const double side[3] = {5, 3, 0};
    ASSERT_EQ(runTool([&] { return site->quickRect(s, 4.0, side); }), 0);
    ASSERT_EQ(newPoints.size(), 2u);
    const SurvPoint &q1 = newPoints[0], &q2 = newPoints[1];
    EXPECT_NEAR(q1.x, 0, 1e-9);
    EXPECT_NEAR(q1.y, 4, 1e-9);
    EXPECT_NEAR(q1.z, 10, 1e-9);
    EXPECT_NEAR(q2.x, 10, 1e-9);
    EXPECT_NEAR(q2.y, 4, 1e-9);
    EXPECT_NEAR(q2.z, 11, 1e-9);
    EXPECT_STREQ(q1.code, L"EDGE");
    EXPECT_STREQ(q2.code, L"FENCE");
    EXPECT_STREQ(q1.pointNo, L"F2"); // after the last point's number
    EXPECT_STREQ(q2.pointNo, L"F3"); // after the first new one's
    // The new points lie on EDGE and FENCE, while the new sides stay on BLDG, the layer of the
    // given segment, as expectSides checks.
    EXPECT_EQ(layerOf(idOf(q1.handle)), L"EDGE");
    EXPECT_EQ(layerOf(idOf(q2.handle)), L"FENCE");
    expectSides({{0, 0, 0, 4}, {10, 0, 10, 4}, {0, 4, 10, 4}}, {true, true, true});
    EXPECT_TRUE(listedSegment(p1, q1.handle));
    EXPECT_TRUE(listedSegment(p2, q2.handle));
    EXPECT_TRUE(listedSegment(q1.handle, q2.handle));
}

TEST_F(RectTest, QuickRectangleRefusals)
{
    const std::wstring p1 = addPoint(0, 0, 10, L"1"), p2 = addPoint(10, 0, 11, L"2");
    const double side[3] = {5, 3, 0};
    struct Case {
        const char* name;
        // A function and not a finished id, so that each input is drawn when its case comes up.
        std::function<ZcDbObjectId()> make;
        double width;
    } cases[] = {
        {"no width on a plain line", [&] { return line(0, 0, 10, 0); }, 0.0},
        {"negative width", [&] { return line(0, 0, 10, 0); }, -2.0},
        {"no width on a segment", [&] { return segment(p1, p2); }, 0.0},
        {"a line of no length", [&] { return line(5, 5, 5, 5 + 1e-7); }, 4.0},
    };
    // The last line is 1e-7 long, not exactly 0, so the tool must refuse lengths below some small
    // tolerance as well. Its width of 4 is valid, which leaves the length as the reason for the
    // refusal.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drawn outside runTool, so the input line does not count as something the refused tool
        // added.
        const ZcDbObjectId a = c.make();
        EXPECT_EQ(runTool([&] { return site->quickRect(a, c.width, side); }), RTERROR);
        EXPECT_TRUE(newLines.empty());
        EXPECT_TRUE(newPoints.empty());
    }
}

} // namespace
