// BoundaryArcsTest.cpp - a curve's arcs followed by chords within the
// bound, on arcs of every size and either turn.
#include "BoundaryArcs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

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
        const double end = r.start + r.sweep;
        const TPolyVertex a(r.cx + r.r * std::cos(r.start), r.cy + r.r * std::sin(r.start), 7.0,
                            std::tan(r.sweep / 4));
        const TPolyVertex b(r.cx + r.r * std::cos(end), r.cy + r.r * std::sin(end), 7.0);
        const std::vector<ZcGePoint3d> out =
            util::flattenArcs({a, b}, false, util::kBoundarySagitta);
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
            EXPECT_LE(r.r - std::hypot(mx - r.cx, my - r.cy), util::kBoundarySagitta + 1e-9) << i;
        }
    }
}

} // namespace
