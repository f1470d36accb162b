// ContourSmoothingTest.cpp - smoothed contours keep their places: the offset
// limit of one stretch in its triangle, and, on rough random ground and on
// the shared laser survey, no smoothed contour meeting a contour of another
// level, itself, or another piece of its own level, while each level keeps
// about the length of its straight traces.
//
// The drawing-wide check is exact (ContourCheck.h) and reads the polylines
// the drawing holds, so it judges what a user gets.
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "ContourPrivate.h"
#include "ContourTestSupport.h"

using namespace contourtest;

namespace {

// Where the shared survey lies: SUITE_SHARED_DATA_DIR when set, else the
// shared data folder beside the checkout.
std::string surveyPath()
{
    const char* env = std::getenv("SUITE_SHARED_DATA_DIR");
    return std::string(env && *env ? env : SUITE_SHARED_DATA_DIR) + "/terrain/lid_mr_pts.txt";
}

// The survey's points ("x|y|z|id|return", every return); empty when the
// file cannot be read.
std::vector<DtmPoint> surveyPoints()
{
    std::vector<DtmPoint> pts;
    std::ifstream in(surveyPath());
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        DtmPoint p;
        char bar1 = 0, bar2 = 0;
        if (!(s >> p.x >> bar1 >> p.y >> bar2 >> p.z) || bar1 != '|' || bar2 != '|')
            continue;
        p.id = static_cast<int>(pts.size());
        pts.push_back(p);
    }
    return pts;
}

// Random points over a square of the given side, their elevations from
// rolling hills plus noise of the given amplitude.
std::vector<DtmPoint> randomGround(unsigned seed, int count, double side, double noise)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> at(0.0, side), jitter(-noise, noise);
    std::vector<DtmPoint> pts;
    for (int i = 0; i < count; ++i) {
        DtmPoint p;
        p.id = i;
        p.x = at(random);
        p.y = at(random);
        p.z = 20.0 + 8.0 * std::sin(p.x / 37.0) * std::cos(p.y / 23.0) +
              3.0 * std::sin((p.x + p.y) / 11.0) + jitter(random);
        pts.push_back(p);
    }
    return pts;
}

class ContourSmoothingTest : public terraintest::TerrainTest {
protected:
    // The contour polylines of the model's whole elevation range at the
    // interval, drawn with the smoothing factor.
    std::vector<Polyline> draw(int factor, double interval)
    {
        // Setting the factor redraws contours already drawn: they go first.
        model.setSmoothingFactor(factor, 0.0, 0.0);
        SiteUtil::deleteEntBySource(nullptr, 0, srcDtmContour);
        double lo = 1e300, hi = -1e300;
        for (const DtmPoint& p : model.points) {
            lo = std::min(lo, p.z);
            hi = std::max(hi, p.z);
        }
        model.setContRange(std::floor(lo / interval) * interval,
                           std::ceil(hi / interval) * interval, interval);
        EXPECT_EQ(model.Contour(), 1);
        std::vector<Polyline> out;
        for (Polyline& p : polylines())
            if (p.source == srcDtmContour)
                out.push_back(std::move(p));
        return out;
    }

    // Draws the straight traces, which must already be clean for the
    // smoothing to be judged, then the smoothed contours, which must be
    // clean too and, when lengthShare is above 0, no longer than that share
    // over the straight traces on any level of 20 stretches or more (a
    // smaller level, a knoll's ring of a few stretches, is rounded by design).
    void checkSmoothing(int factor, double interval, double lengthShare)
    {
        const auto straight = draw(0, interval);
        const auto before = contourcheck::check(contourPieces(straight), interval);
        ASSERT_TRUE(before.clean()) << before.summary();
        const auto smooth = draw(factor, interval);
        const auto after = contourcheck::check(contourPieces(smooth), interval);
        EXPECT_TRUE(after.clean()) << after.summary();
        ASSERT_EQ(smooth.size(), straight.size());
        // The smoothing still smooths: most stretches are curves.
        EXPECT_GT(after.segments, 3 * before.segments) << after.summary();

        std::map<double, std::size_t> stretches;
        for (const Polyline& p : straight)
            stretches[p.tagLevel] += p.vertices.size() - (p.closed ? 0 : 1);
        const auto straightLength = lengthByLevel(straight);
        const auto smoothLength = lengthByLevel(smooth);
        ASSERT_EQ(straightLength.size(), smoothLength.size());
        for (const auto& [level, length] : straightLength) {
            const double ratio = smoothLength.at(level) / length;
            // A curve between the traced vertices is never shorter than their chord.
            EXPECT_GE(ratio, 1.0 - 1e-12) << level;
            if (lengthShare > 0.0 && stretches[level] >= 20) {
                EXPECT_LE(ratio, 1.0 + lengthShare) << level;
            }
        }
    }
    CDtm model;
};

} // namespace

TEST_F(ContourSmoothingTest, CheckerFindsEveryKindOfMeeting)
{
    using contourcheck::Piece;
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
        std::size_t adjacent, other, self, same;
    };
    const Piece flat{1.0, false, {{0, 0}, {10, 0}}};
    const Case cases[] = {
        {"parallel levels", {flat, {2.0, false, {{0, 1}, {10, 1}}}}, 0, 0, 0, 0},
        {"adjacent levels cross", {flat, {2.0, false, {{5, -1}, {5, 1}}}}, 1, 1, 0, 0},
        {"levels two apart touch at a vertex", {flat, {3.0, false, {{5, 0}, {5, 1}}}}, 0, 1, 0, 0},
        // One unit in the last place above the line: no contact.
        {"a near miss", {flat, {2.0, false, {{5, std::nextafter(0.0, 1.0)}, {5, 1}}}}, 0, 0, 0, 0},
        {"one level, end to end", {flat, {1.0, false, {{10, 0}, {20, 5}}}}, 0, 0, 0, 1},
        {"one level, overlapping on a line", {flat, {1.0, false, {{8, 0}, {12, 0}}}}, 0, 0, 0, 1},
        {"a piece crossing itself",
         {{1.0, false, {{0, 0}, {10, 0}, {10, 5}, {5, -5}}}},
         0,
         0,
         1,
         0},
        {"a piece folding back on its line", {{1.0, false, {{0, 0}, {10, 0}, {4, 0}}}}, 0, 0, 1, 0},
        {"a closed piece touching itself",
         {{1.0, true, {{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}}}},
         0,
         0,
         1,
         0},
        {"a closed square, a repeated vertex",
         {{1.0, true, {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}}},
         0,
         0,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto f = contourcheck::check(c.pieces, 1.0);
        EXPECT_EQ(f.adjacentLevel.size(), c.adjacent) << f.summary();
        EXPECT_EQ(f.otherLevel.size(), c.other) << f.summary();
        EXPECT_EQ(f.selfMeeting.size(), c.self) << f.summary();
        EXPECT_EQ(f.sameLevel.size(), c.same) << f.summary();
    }
}

TEST_F(ContourSmoothingTest, OffsetLimitKeepsTheCurveInItsTriangleAndBand)
{
    // One stretch of a level across one triangle, from P0 to P1, with the
    // traced neighbours Pb before and Pa after it; interval 1.
    struct Case {
        const char* name;
        double corners[3][3];
        double pb[2], p0[2], p1[2], pa[2];
        double s;
        bool curved;     // a curve is drawn
        bool freeStrays; // without a limit the curve leaves the triangle or the band
    };
    const Case cases[] = {
        // z = y / 10: levels 10 apart; the arch of the curve is a few units.
        {"a gentle arch in a wide triangle keeps its shape",
         {{0, 0, 0}, {100, 0, 0}, {50, 100, 10}},
         {15, 45},
         {25, 50},
         {75, 50},
         {85, 45},
         0.3,
         true,
         false},
        // z = y: levels 1 apart, so the same arch leaves its level's band.
        {"steep ground holds the arch to its band",
         {{0, 0, 0}, {100, 0, 0}, {50, 100, 100}},
         {15, 45},
         {25, 50},
         {75, 50},
         {85, 45},
         0.3,
         true,
         true},
        // z = y: level 9.8 cuts the top corner 0.2 below it; the turns would
        // carry the curve out through the corner's sides.
        {"a corner cut close to its point holds the curve inside",
         {{0, 0, 0}, {100, 0, 0}, {50, 10, 10}},
         {48, 8.8},
         {49, 9.8},
         {51, 9.8},
         {52, 8.8},
         0.3,
         true,
         true},
        {"strong smoothing that would turn back is drawn straight",
         {{0, 0, 0}, {100, 0, 0}, {50, 100, 10}},
         {15, 45},
         {25, 50},
         {75, 50},
         {85, 45},
         2.0,
         false,
         true},
        {"a flat triangle carries no curve",
         {{0, 0, 5}, {100, 0, 5}, {50, 100, 5}},
         {15, 45},
         {25, 50},
         {75, 50},
         {85, 45},
         0.3,
         false,
         false},
        // A point lying a hair above the level: the stretch is a fraction of
        // a millimetre, no larger than the rounding of its ends.
        {"a stretch by a point on its level is drawn straight",
         {{0, 0, 10}, {10, 0, 0}, {0, 10, 0}},
         {-0.0001, 0.0003},
         {0.0001, 0.0},
         {0.0, 0.0001},
         {-0.0003, 0.0001},
         0.3,
         false,
         true},
    };
    const int n = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double* k = c.corners[0];
        const double* l = c.corners[1];
        const double* m = c.corners[2];
        const double area2 = (l[0] - k[0]) * (m[1] - k[1]) - (m[0] - k[0]) * (l[1] - k[1]);
        const double gx = (l[2] - k[2]) * (m[1] - k[1]) - (m[2] - k[2]) * (l[1] - k[1]);
        const double gy = (l[0] - k[0]) * (m[2] - k[2]) - (m[0] - k[0]) * (l[2] - k[2]);
        const double band = 0.45 * std::fabs(area2) / std::hypot(gx, gy);
        const double cx = c.p1[0] - c.p0[0], cy = c.p1[1] - c.p0[1];
        const double chord = std::hypot(cx, cy);
        // Whether point (x, y) lies where a curve of the stretch may: inside
        // the triangle, within the band of its chord, at along beyond
        // `along` (updated).
        auto placed = [&](double x, double y, double& along) {
            for (int s = 0; s < 3; ++s) {
                const double* a = c.corners[s];
                const double* b = c.corners[(s + 1) % 3];
                if (CCW(a[0], a[1], b[0], b[1], x, y) * (area2 > 0 ? 1 : -1) <= 0)
                    return false;
            }
            const double ahead = ((x - c.p0[0]) * cx + (y - c.p0[1]) * cy) / chord;
            const double aside = ((y - c.p0[1]) * cx - (x - c.p0[0]) * cy) / chord;
            const bool forward = ahead > along && ahead < chord;
            along = ahead;
            return forward && std::fabs(aside) <= band * (1 + 1e-12);
        };
        auto curve = [&](double limit, std::vector<double>& xs, std::vector<double>& ys) {
            xs.assign(n, 0.0);
            ys.assign(n, 0.0);
            return (model.*reach(TyCSplineTag{}))(c.pb[0], c.pb[1], c.p0[0], c.p0[1], c.p1[0],
                                                  c.p1[1], c.pa[0], c.pa[1], n, xs.data(),
                                                  ys.data(), c.s, limit);
        };
        auto allPlaced = [&](const std::vector<double>& xs, const std::vector<double>& ys) {
            double along = 0.0;
            for (int i = 1; i + 1 < n; ++i)
                if (!placed(xs[static_cast<std::size_t>(i)], ys[static_cast<std::size_t>(i)],
                            along))
                    return false;
            return true;
        };

        std::vector<double> freeX, freeY, xs, ys;
        ASSERT_EQ(curve(0.0, freeX, freeY), 0);
        EXPECT_EQ(!allPlaced(freeX, freeY), c.freeStrays);

        dtm::SmoothingFrame frame;
        ASSERT_TRUE(dtm::smoothingFrame(c.pb[0], c.pb[1], c.p0[0], c.p0[1], c.p1[0], c.p1[1],
                                        c.pa[0], c.pa[1], c.s, frame));
        double limit = -1.0;
        ASSERT_EQ(dtm::smoothingLimit(frame, n, c.corners, 1.0, limit), c.curved);
        if (!c.curved)
            continue;
        EXPECT_GT(limit, 0.0);
        ASSERT_EQ(curve(limit, xs, ys), 0);
        EXPECT_TRUE(allPlaced(xs, ys));
        // Only a curve that strays is changed.
        if (!c.freeStrays) {
            EXPECT_EQ(xs, freeX);
            EXPECT_EQ(ys, freeY);
        }
    }
}

TEST_F(ContourSmoothingTest, RandomGroundContoursNeverMeet)
{
    struct Case {
        const char* name;
        unsigned seed;
        double noise;
        int factor;
        double interval;
        double lengthShare; // 0: not judged
    };
    const Case cases[] = {
        {"hills, the plug-in's smoothing", 1, 0.3, 3, 0.5, 0.05},
        {"rough hills, the plug-in's smoothing", 2, 2.0, 3, 1.0, 0.05},
        // Control points a whole chord from the ends: curves that would
        // turn back are drawn straight, and the ground's zigzags become
        // long meanders, so the length is not judged.
        {"rough hills, strong smoothing", 3, 2.0, 10, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.setPointList(randomGround(c.seed, 3000, 400.0, c.noise));
        ASSERT_EQ(model.Tin(), 1);
        checkSmoothing(c.factor, c.interval, c.lengthShare);
    }
}

TEST_F(ContourSmoothingTest, SurveyContoursNeverMeet)
{
    // All 36,944 returns of the shared laser survey, contoured every metre.
    const auto pts = surveyPoints();
    if (pts.empty())
        GTEST_SKIP() << "the shared survey " << surveyPath() << " cannot be read";
    model.ShowTinProgressBar(false);
    model.setPointList(pts);
    ASSERT_EQ(model.Tin(), 1);
    checkSmoothing(3, 1.0, 0.05);
}
