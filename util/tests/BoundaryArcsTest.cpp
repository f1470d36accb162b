// BoundaryArcsTest.cpp - a curve's arcs followed by chords within the
// bound, and by an outline that keeps each arc's area, on arcs of every
// size and either turn.
#include "BoundaryArcs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace {

// The ends of the arc about (cx, cy) from the angle start through sweep
// (counter-clockwise positive): the first at elevation 7 with the arc's
// bulge, the second at elevation zb.
std::pair<TPolyVertex, TPolyVertex> arcEnds(double cx, double cy, double r, double start,
                                            double sweep, double zb)
{
    const double end = start + sweep;
    return {
        TPolyVertex(cx + r * std::cos(start), cy + r * std::sin(start), 7.0, std::tan(sweep / 4)),
        TPolyVertex(cx + r * std::cos(end), cy + r * std::sin(end), zb)};
}

TEST(BoundaryArcTest, ChordsStayWithinAMillimetreOfTheArc)
{
    // Arcs given by centre, radius, start and sweep (counter-clockwise
    // positive); the outline runs along each on the circle, in order, and
    // no chord lies farther than 1 mm from it.
    struct Row {
        const char* name;
        double cx, cy, r, start, sweep;
        std::size_t points; // 0: at least two
    };
    const Row rows[] = {
        {"a quarter of 10 m", 5, 5, 10, 0.3, M_PI / 2, 0},
        {"a half of 50 m, clockwise", 201234.5, 451987.25, 50, 1.0, -M_PI, 0},
        {"a shallow arc of 2 km", 0, 0, 2000, 1.2, 0.25, 0},
        {"most of a circle of 0.5 m", -3, 4, 0.5, -2.0, 1.9 * M_PI, 0},
        {"an arc within 1 mm of its chord", 0, 0, 1e6, 0.0, 4e-5, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto [a, b] = arcEnds(r.cx, r.cy, r.r, r.start, r.sweep, 7.0);
        const std::vector<ZcGePoint3d> out =
            qv::geom::flattenArcs({a, b}, false, qv::geom::kBoundarySagitta);
        if (r.points) {
            EXPECT_EQ(out.size(), r.points);
        }
        ASSERT_GE(out.size(), 2u);
        EXPECT_EQ(out.front(), ZcGePoint3d(a.x, a.y, a.z));
        EXPECT_EQ(out.back(), ZcGePoint3d(b.x, b.y, b.z));
        double previous = 0;
        for (std::size_t i = 0; i + 1 < out.size(); ++i) {
            const ZcGePoint3d& p = out[i];
            EXPECT_NEAR(std::hypot(p.x - r.cx, p.y - r.cy), r.r, 1e-9 * std::max(1.0, r.r)) << i;
            // How far along the sweep, in its own direction.
            double along = std::atan2(p.y - r.cy, p.x - r.cx) - r.start;
            along = std::remainder(along * (r.sweep < 0 ? -1 : 1), 2 * M_PI);
            if (along < -1e-12)
                along += 2 * M_PI;
            EXPECT_GE(along, previous - 1e-12) << i;
            previous = along;
            const double mx = (p.x + out[i + 1].x) / 2, my = (p.y + out[i + 1].y) / 2;
            EXPECT_LE(r.r - std::hypot(mx - r.cx, my - r.cy), qv::geom::kBoundarySagitta + 1e-9)
                << i;
        }
    }
}

// The area between an arc of radius r and sweep theta (either sign) and
// its chord, r^2 (theta - sin theta) / 2, by its series where it cancels.
double segmentArea(double r, double theta)
{
    const double t = std::fabs(theta);
    const double t2 = t * t;
    const double lessSine = t < 1e-2 ? t * t2 / 6 * (1 - t2 / 20 * (1 - t2 / 42)) : t - std::sin(t);
    return r * r * lessSine / 2;
}

TEST(BoundaryArcTest, OutlineForAreasEnclosesEachArcsOwnSegment)
{
    // Each arc closed by its chord: the outline encloses the segment's
    // area, on the arc's side, and keeps within the bound of the arc.
    struct Row {
        const char* name;
        double cx, cy, r, start, sweep;
    };
    const Row rows[] = {
        {"a quarter of 10 m", 5, 5, 10, 0.3, M_PI / 2},
        {"a half of 50 m, clockwise", 201234.5, 451987.25, 50, 1.0, -M_PI},
        {"a shallow arc of 2 km", 0, 0, 2000, 1.2, 0.25},
        {"most of a circle of 0.5 m", -3, 4, 0.5, -2.0, 1.9 * M_PI},
        {"most of a circle of 500 m, clockwise", 1000, -50, 500, 2.5, -1.95 * M_PI},
        {"an arc within 1 mm of its chord", 0, 0, 1e6, 0.0, 4e-5},
        {"the same on the other side", 0, 0, 1e6, 0.0, -4e-5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto [a, b] = arcEnds(r.cx, r.cy, r.r, r.start, r.sweep, 9.0);
        const std::vector<ZcGePoint3d> out =
            qv::geom::flattenArcsKeepingArea({a, b}, false, qv::geom::kBoundarySagitta);
        ASSERT_GE(out.size(), 3u);
        EXPECT_EQ(out.front(), ZcGePoint3d(a.x, a.y, a.z));
        EXPECT_EQ(out.back(), ZcGePoint3d(b.x, b.y, b.z));
        // Shoelace about a, closed by the chord: counter-clockwise round
        // the segment of a counter-clockwise sweep.
        double twice = 0;
        for (std::size_t i = 0; i + 1 < out.size(); ++i)
            twice +=
                (out[i].x - a.x) * (out[i + 1].y - a.y) - (out[i + 1].x - a.x) * (out[i].y - a.y);
        const double segment = segmentArea(r.r, r.sweep);
        EXPECT_NEAR(std::copysign(1.0, r.sweep) * twice / 2, segment, 1e-6 * segment);
        for (std::size_t i = 0; i + 1 < out.size(); ++i) {
            const ZcGePoint3d& p = out[i];
            const double off = std::hypot(p.x - r.cx, p.y - r.cy) - r.r;
            EXPECT_LE(off, qv::geom::kBoundarySagitta / 3 + 1e-9) << i;
            EXPECT_GE(off, -1e-9 * std::max(1.0, r.r)) << i;
            const double mx = (p.x + out[i + 1].x) / 2, my = (p.y + out[i + 1].y) / 2;
            EXPECT_LE(r.r - std::hypot(mx - r.cx, my - r.cy), qv::geom::kBoundarySagitta) << i;
            EXPECT_GT(p.z, 7.0 - 1e-12);
            EXPECT_LT(p.z, 9.0 + 1e-12);
        }
    }
}

TEST(BoundaryArcTest, OutlineForAreasOfStraightSidesIsTheVertices)
{
    // Bulges of rounding on straight sides add no point.
    const std::vector<TPolyVertex> square = {
        {0, 0, 0, 6.1e-17}, {100, 0, 0, 0}, {100, 100, 0, -1e-12}, {0, 100, 0, 0}};
    const std::vector<ZcGePoint3d> out =
        qv::geom::flattenArcsKeepingArea(square, true, qv::geom::kBoundarySagitta);
    ASSERT_EQ(out.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], ZcGePoint3d(square[i].x, square[i].y, 0)) << i;
}

} // namespace
