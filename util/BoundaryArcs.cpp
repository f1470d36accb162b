// BoundaryArcs.cpp - the arcs of a curve's bulged segments as points, for
// the boundaries that the terrain model (the walk over the triangles, the
// polygon intersection of two curves, the contour trimming) and the slope
// grid read.
//
// The arcs are followed by chords whose distance from the arc (the
// sagitta) stays within the caller's bound.
#include "BoundaryArcs.h"

#include <algorithm>
#include <cmath>

namespace {

// More points than this per arc would follow arcs of absurd radii to the
// millimetre at the cost of the memory; such an arc is followed more
// coarsely.
constexpr int kMaxArcSteps = 1 << 16;

} // namespace

void util::appendArcPoints(const TPolyVertex& a, const TPolyVertex& b, int steps,
                           std::vector<ZcGePoint3d>& out)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double chord = std::hypot(dx, dy);
    if (a.bulge == 0.0 || chord == 0.0 || steps < 2)
        return;
    const double theta = 4.0 * std::atan(a.bulge); // included angle, counter-clockwise > 0
    // Centre: on the chord's perpendicular bisector, h to the left of it.
    const double h = 0.5 * chord / std::tan(0.5 * theta);
    const double cx = 0.5 * (a.x + b.x) - h * dy / chord;
    const double cy = 0.5 * (a.y + b.y) + h * dx / chord;
    const double start = std::atan2(a.y - cy, a.x - cx);
    const double r = std::hypot(a.x - cx, a.y - cy);
    for (int k = 1; k < steps; ++k) {
        const double f = static_cast<double>(k) / steps;
        const double t = start + theta * f;
        out.emplace_back(cx + r * std::cos(t), cy + r * std::sin(t), a.z + f * (b.z - a.z));
    }
}

int util::arcSteps(const TPolyVertex& a, const TPolyVertex& b, double maxSagitta)
{
    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    const double bulge = std::fabs(a.bulge);
    // The sagitta of the whole arc is half the chord times the bulge.
    if (chord == 0.0 || !(0.5 * chord * bulge > maxSagitta))
        return 1;
    const double theta = 4.0 * std::atan(bulge);
    const double radius = 0.5 * chord / std::sin(0.5 * theta);
    // A step of angle phi has the sagitta 2 r sin^2(phi / 4).
    const double phi = 4.0 * std::asin(std::min(1.0, std::sqrt(maxSagitta / (2.0 * radius))));
    const double steps = std::ceil(theta / phi);
    return static_cast<int>(std::clamp(steps, 1.0, static_cast<double>(kMaxArcSteps)));
}

std::vector<ZcGePoint3d> util::flattenArcs(const std::vector<TPolyVertex>& vertices, bool closed,
                                           double maxSagitta)
{
    std::vector<ZcGePoint3d> out;
    const std::size_t n = vertices.size();
    for (std::size_t i = 0; i < n; ++i) {
        const TPolyVertex& a = vertices[i];
        out.emplace_back(a.x, a.y, a.z);
        if (i + 1 < n || closed) {
            const TPolyVertex& b = vertices[(i + 1) % n];
            appendArcPoints(a, b, arcSteps(a, b, maxSagitta), out);
        }
    }
    return out;
}
