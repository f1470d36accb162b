// ContourBoundaryTest.cpp - contours kept inside a boundary or cut out of
// it: whole drawings trimmed with incBnd and omitBnd, the preset boundary
// of contour generation, and single contours trimmed on either side.
#include <cmath>

#include "ContourTestSupport.h"

using namespace contourtest;

namespace {

class ContourBoundaryTest : public terraintest::TerrainTest {
protected:
    // A closed square polyline (no tag) from (x0, y0) to (x1, y1).
    ZcDbObjectId square(double x0, double y0, double x1, double y1)
    {
        const ZcGePoint3d corners[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
        ZcDbObjectId id;
        EXPECT_EQ(
            SiteUtil::createPolyline(4, corners, 1, L"BOUNDARY", srcNone, nullptr, nullptr, &id),
            0);
        return id;
    }
    // A contour polyline as the model makes it.
    ZcDbObjectId contour(std::vector<TPolyVertex> v, bool closed = false)
    {
        ZcDbObjectId id;
        EXPECT_EQ((model.*reach(CreateContPolyTag{}))(v, closed ? 1 : 0, L"MainContour", id), 0);
        return id;
    }
    std::vector<Polyline> contours()
    {
        std::vector<Polyline> out;
        for (Polyline& p : polylines())
            if (p.source == srcDtmContour)
                out.push_back(std::move(p));
        return out;
    }
    double total()
    {
        double sum = 0.0;
        for (const Polyline& p : contours())
            sum += p.length();
        return sum;
    }
    int trimOutside(ZcDbObjectId b, ZcDbObjectId c)
    {
        return (model.*reach(TrimOutsideTag{}))(b, c);
    }
    int trimInside(ZcDbObjectId b, ZcDbObjectId c) { return (model.*reach(TrimInsideTag{}))(b, c); }

    // Vertical lines x = 10, 20, ... 90 from y = 0 to 100 at levels 10 ... 90.
    void drawLines()
    {
        for (int k = 1; k <= 9; ++k)
            contour({{10.0 * k, 0.0, 10.0 * k},
                     {10.0 * k, 50.0, 10.0 * k},
                     {10.0 * k, 100.0, 10.0 * k}});
    }
    CDtm model;
};

double chebyshev(const TPolyVertex& v, double cx, double cy)
{
    return std::max(std::fabs(v.x - cx), std::fabs(v.y - cy));
}

} // namespace

TEST_F(ContourBoundaryTest, IncludeKeepsTheInsideAndLabelsStay)
{
    drawLines();
    const double at[3] = {5.0, 5.0, 0.0};
    ASSERT_EQ(SiteUtil::createGenText(at, L"10", 1.0, 0.0, 1, 2, L"ContourLabel", nullptr, 256,
                                      srcDtmContour),
              0);
    model.incBnd(square(25.0, 25.0, 75.0, 75.0));
    const auto lines = contours();
    ASSERT_EQ(lines.size(), 5u); // x = 30 ... 70
    for (const Polyline& p : lines) {
        EXPECT_NEAR(p.length(), 50.0, 1e-9);
        EXPECT_DOUBLE_EQ(p.elevation, p.tagLevel);
        EXPECT_EQ(p.layer, L"MainContour");
        for (const TPolyVertex& v : p.vertices)
            EXPECT_LE(chebyshev(v, 50.0, 50.0), 25.0 + 1e-9);
    }
    EXPECT_EQ(labels().size(), 1u); // texts are not cut
}

TEST_F(ContourBoundaryTest, OmitCutsTheInsideOut)
{
    drawLines();
    model.omitBnd(square(25.0, 25.0, 75.0, 75.0));
    EXPECT_NEAR(total(), 9 * 100.0 - 5 * 50.0, 1e-9);
    for (const Polyline& p : contours()) {
        EXPECT_TRUE(p.tagged);
        for (std::size_t i = 1; i < p.vertices.size(); ++i) {
            const TPolyVertex mid((p.vertices[i - 1].x + p.vertices[i].x) / 2,
                                  (p.vertices[i - 1].y + p.vertices[i].y) / 2);
            EXPECT_GE(chebyshev(mid, 50.0, 50.0), 25.0 - 1e-9);
        }
    }
}

TEST_F(ContourBoundaryTest, OmitFollowsTheBoundarysArcs)
{
    // The square's right side bulged out to a half circle about (75, 50)
    // of radius 25: the lines x = 80 and 90 lie outside the square's
    // corners but cross the half circle, and lose their chords through it.
    drawLines();
    auto* pl = new ZcDbPolyline();
    const double bulges[4] = {0.0, 1.0, 0.0, 0.0};
    const ZcGePoint2d corners[4] = {{25, 25}, {75, 25}, {75, 75}, {25, 75}};
    for (unsigned i = 0; i < 4; ++i)
        pl->addVertexAt(i, corners[i], bulges[i]);
    pl->setClosed(true);
    add(pl);
    model.omitBnd(pl->objectId());
    const double inArc = 2 * std::sqrt(25.0 * 25 - 5.0 * 5) + 2 * std::sqrt(25.0 * 25 - 15.0 * 15);
    EXPECT_NEAR(total(), 9 * 100.0 - 5 * 50.0 - inArc, 1e-6);
    for (const Polyline& p : contours())
        for (std::size_t i = 1; i < p.vertices.size(); ++i) {
            const double mx = (p.vertices[i - 1].x + p.vertices[i].x) / 2;
            const double my = (p.vertices[i - 1].y + p.vertices[i].y) / 2;
            EXPECT_GE(std::hypot(std::max(mx - 75.0, 0.0), my - 50.0), 25.0 - 1e-6)
                << mx << "," << my;
        }
}

// A boundary with an arc of all but infinite radius (bulge 1.6e16, as an
// arc drawn straight back along its start direction gets elsewhere): a
// circle some 6e17 across, below its straight sides, that holds every
// line. The trim follows it in bounded steps and keeps every line whole.
TEST_F(ContourBoundaryTest, IncludeBoundaryOfAbsurdSizeKeepsWhatItHolds)
{
    drawLines();
    auto* pl = new ZcDbPolyline();
    const ZcGePoint2d corners[3] = {{60, 150}, {40, 150}, {120, 150}};
    const double bulges[3] = {0.0, 16331239353195370.0, 0.0};
    for (unsigned i = 0; i < 3; ++i)
        pl->addVertexAt(i, corners[i], bulges[i]);
    pl->setClosed(true);
    add(pl);
    model.incBnd(pl->objectId());
    EXPECT_EQ(contours().size(), 9u);
    EXPECT_NEAR(total(), 9 * 100.0, 1e-6);
}

TEST_F(ContourBoundaryTest, ContoursWhollyOnOneSide)
{
    const ZcDbObjectId b = square(0.0, 0.0, 100.0, 100.0);
    // Inside: kept as it is by the include trim, erased by the omit trim.
    ZcDbObjectId in = contour({{10, 10, 5}, {20, 10, 5}, {20, 20, 5}}, true);
    EXPECT_EQ(trimOutside(b, in), 0);
    ASSERT_EQ(contours().size(), 1u);
    EXPECT_EQ(contours()[0].id, in);
    EXPECT_EQ(trimInside(b, in), 0);
    EXPECT_TRUE(contours().empty());
    // Outside: erased by the include trim, redrawn whole by the omit trim
    // (a closed one stays closed).
    ZcDbObjectId out = contour({{110, 10, 5}, {120, 10, 5}, {120, 20, 5}}, true);
    EXPECT_EQ(trimInside(b, out), 0);
    auto lines = contours();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].closed);
    EXPECT_EQ(lines[0].vertices.size(), 3u);
    EXPECT_NEAR(lines[0].length(), 10 + 10 + std::sqrt(200.0), 1e-9);
    EXPECT_EQ(trimOutside(b, lines[0].id), 0);
    EXPECT_TRUE(contours().empty());
    // A text is no curve.
    const double at[3] = {5.0, 5.0, 0.0};
    ZcDbObjectId text;
    ASSERT_EQ(SiteUtil::createGenText(at, L"5", 1.0, 0.0, 1, 2, L"ContourLabel", nullptr, 256,
                                      srcDtmContour, nullptr, nullptr, nullptr, nullptr, &text),
              0);
    EXPECT_EQ(trimOutside(b, text), RTERROR);
    EXPECT_EQ(labels().size(), 1u);
}

TEST_F(ContourBoundaryTest, ClosedContourStartingOutsideGivesOnePieceRoundItsStart)
{
    // A ring round the square's right side: it starts outside at (80, 50).
    const ZcDbObjectId b = square(0.0, 0.0, 60.0, 100.0);
    contour({{80, 50, 7}, {80, 80, 7}, {40, 80, 7}, {40, 20, 7}, {80, 20, 7}}, true);
    const ZcDbObjectId ring = contours()[0].id;
    EXPECT_EQ(trimInside(b, ring), 0);
    auto lines = contours();
    ASSERT_EQ(lines.size(), 1u);
    const Polyline& p = lines[0];
    EXPECT_FALSE(p.closed);
    // From the second crossing past the start to the first crossing.
    ASSERT_EQ(p.vertices.size(), 5u);
    EXPECT_NEAR(p.vertices.front().x, 60.0, 1e-9);
    EXPECT_NEAR(p.vertices.front().y, 20.0, 1e-9);
    EXPECT_NEAR(p.vertices[2].x, 80.0, 1e-9);
    EXPECT_NEAR(p.vertices[2].y, 50.0, 1e-9);
    EXPECT_NEAR(p.vertices.back().x, 60.0, 1e-9);
    EXPECT_NEAR(p.vertices.back().y, 80.0, 1e-9);
    EXPECT_NEAR(p.length(), 20 + 30 + 30 + 20, 1e-9);
    EXPECT_DOUBLE_EQ(p.tagLevel, 7.0);
}

TEST_F(ContourBoundaryTest, ChordThatLeavesTheBoundaryIsDropped)
{
    // An L-shaped boundary: the straight contour from (10, 90) to (90, 90)
    // crosses its notch; the piece across the notch lies outside.
    ZcDbObjectId b;
    const ZcGePoint3d shape[8] = {{0, 0, 0},   {100, 0, 0}, {100, 100, 0}, {60, 100, 0},
                                  {60, 80, 0}, {40, 80, 0}, {40, 100, 0},  {0, 100, 0}};
    ASSERT_EQ(SiteUtil::createPolyline(8, shape, 1, L"BOUNDARY", srcNone, nullptr, nullptr, &b), 0);
    const ZcDbObjectId c = contour({{10, 90, 3}, {90, 90, 3}});
    EXPECT_EQ(trimOutside(b, c), 0);
    const auto lines = contours();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(total(), 60.0, 1e-9);
    for (const Polyline& p : lines) {
        EXPECT_DOUBLE_EQ(p.elevation, 3.0); // the pieces keep the level, ends included
        EXPECT_DOUBLE_EQ(p.tagLevel, 3.0);
    }
}

TEST_F(ContourBoundaryTest, PresetBoundaryTrimsNewContoursAndTheirLabels)
{
    model.setPointList(gridPoints(11, 11, 10.0, [](double x, double) { return x; }));
    ASSERT_EQ(model.Tin(), 1);
    model.presetIncBnd(square(25.0, 25.0, 75.0, 75.0));
    model.setContRange(10.0, 90.0, 10.0);
    model.setSmoothingFactor(3, 5.0, 1.0);
    ASSERT_EQ(model.Contour(), 1);
    const auto lines = contours();
    ASSERT_EQ(lines.size(), 5u);
    for (const Polyline& p : lines) {
        EXPECT_NEAR(p.length(), 50.0, 1e-3);
        for (const TPolyVertex& v : p.vertices)
            EXPECT_LE(chebyshev(v, 50.0, 50.0), 25.0 + 1e-6);
    }
    const auto texts = labels();
    ASSERT_FALSE(texts.empty());
    for (const Label& l : texts)
        EXPECT_LT(std::max(std::fabs(l.position.x - 50.0), std::fabs(l.position.y - 50.0)), 25.0);
}

TEST_F(ContourBoundaryTest, ContourThatCannotBeErasedStaysWholeWithoutPieces)
{
    // On a locked layer the contour cannot be replaced: its pieces must not
    // be drawn over it.
    const ZcDbObjectId b = square(0.0, 0.0, 50.0, 100.0);
    const ZcDbObjectId c = contour({{10, 50, 4}, {90, 50, 4}});
    ASSERT_EQ(SiteUtil::SetLayerState(L"MainContour", -1, -1, 1), Zcad::eOk);
    EXPECT_NE(trimOutside(b, c), 0);
    EXPECT_NE(trimInside(b, c), 0);
    const auto lines = contours();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].id, c);
    EXPECT_NEAR(lines[0].length(), 80.0, 1e-9);
}
