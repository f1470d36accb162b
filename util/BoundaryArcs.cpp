// BoundaryArcs.cpp - the arcs of a curve's bulged segments as points, for
// the boundaries that the terrain model (the walk over the triangles, the
// polygon intersection of two curves, the contour trimming and break lines)
// and the slope grid read.
//
// The arcs are followed by chords whose distance from the arc (the
// sagitta) stays within the caller's bound: for tracing and trimming, by
// chords along the arc; for measuring, by chords that enclose the arc's own
// area.
#include "BoundaryArcs.h"

#include <algorithm>
#include <cmath>

namespace {

// More points than this per arc would follow arcs of absurd radii to the
// millimetre at the cost of the memory; such an arc is followed more
// coarsely.
constexpr int kMaxArcSteps = 1 << 16;

// An arc that rises less than this above its chord (drawing units) is its
// chord: other programs write bulges such as 6.1e-17 on straight segments.
constexpr double kFlatSagitta = 1e-6;

constexpr double kHalfPi = 1.57079632679489661923;

// x / sin(x) - 1 for |x| <= pi / 4, without the cancellation near 0 (the
// series is exact to the last bit below 0.01).
double overSineLessOne(double x)
{
    const double x2 = x * x;
    if (x2 < 1e-4)
        return x2 * (1.0 / 6.0 + x2 * (7.0 / 360.0 + x2 * (31.0 / 15120.0)));
    return x / std::sin(x) - 1.0;
}

// Appends the points of the arc from a to b (a's bulge) that
// flattenArcsKeepingArea follows it by, a and b left out.
//
// The points are placed from the chord (its middle and direction), not
// from the centre: the centre of a flat arc lies kilometres away, and
// adding a radius that long to it would lose the millimetres. The arc is
// first cut where it reaches farthest in x or y, so that those points lie
// on it: a point beyond the arc there would reach past the arc's extents,
// into the next row or column of a grid laid over them.
void appendAreaArcPoints(const TPolyVertex& a, const TPolyVertex& b, double maxSagitta,
                         std::vector<ZcGePoint3d>& out)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double chord = std::hypot(dx, dy);
    if (a.bulge == 0.0 || !std::isfinite(a.bulge) || chord == 0.0 || !std::isfinite(chord))
        return;
    // A bulge beyond 1e150 (all but a full circle) is taken at 1e150, whose
    // square a double still holds.
    const double bulge = std::min(std::fabs(a.bulge), 1e150);
    const double sagitta = 0.5 * chord * bulge; // of the whole arc
    if (!(sagitta >= kFlatSagitta))
        return;
    const double side = a.bulge > 0.0 ? 1.0 : -1.0; // a bulge > 0 lies right of a -> b
    const double theta = 4.0 * std::atan(bulge);    // included angle
    const double radius = chord * (1.0 + bulge * bulge) / (4.0 * bulge);
    const double ux = dx / chord, uy = dy / chord; // along the chord
    const double vx = -uy, vy = ux;                // to its left
    const double mx = 0.5 * (a.x + b.x), my = 0.5 * (a.y + b.y);

    // beta: the turn from the middle of the arc, -theta / 2 at a. The
    // direction from the centre to the arc's point at beta is at the angle
    // middle + side * beta.
    const double middle = std::atan2(-side * vy, -side * vx);
    std::vector<double> cuts{-0.5 * theta};
    for (int k = -8; k <= 8; ++k) {
        const double beta = side * (k * kHalfPi - middle);
        if (beta > -0.5 * theta && beta < 0.5 * theta)
            cuts.push_back(beta);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.push_back(0.5 * theta);

    // The turn of a part whose chord stays within maxSagitta of the arc:
    // its sagitta is 2 r sin^2(phi / 4).
    const double most = 4.0 * std::asin(std::min(1.0, std::sqrt(maxSagitta / (2.0 * radius))));
    for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
        const double from = cuts[c], span = cuts[c + 1] - cuts[c];
        if (!(span > 0.0))
            continue;
        const int steps = static_cast<int>(
            std::clamp(std::ceil(span / most), 1.0, static_cast<double>(kMaxArcSteps / 4)));
        const double phi = span / steps;
        // The fan of the two chords about the centre, r R sin(phi / 2),
        // equals the sector r^2 phi / 2 for R = r (phi / 2) / sin(phi / 2).
        const double beyond = radius * overSineLessOne(0.5 * phi);
        for (int k = 1; k <= 2 * steps; ++k) {
            const double beta = from + 0.5 * phi * k;
            if (k == 2 * steps && c + 2 == cuts.size())
                break; // b itself
            // Along the chord and across it, towards the bulge's side.
            double along = radius * std::sin(beta);
            const double h = std::sin(0.5 * beta);
            double across = side * (2.0 * radius * h * h - sagitta);
            if (k % 2 == 1) {
                // Outward, away from the centre.
                along += beyond * std::sin(beta);
                across -= side * beyond * std::cos(beta);
            }
            const double f = (beta + 0.5 * theta) / theta;
            out.emplace_back(mx + along * ux + across * vx, my + along * uy + across * vy,
                             a.z + f * (b.z - a.z));
        }
    }
}

} // namespace

void qv::geom::appendArcPoints(const TPolyVertex& a, const TPolyVertex& b, int steps,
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

int qv::geom::arcSteps(const TPolyVertex& a, const TPolyVertex& b, double maxSagitta)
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

std::vector<ZcGePoint3d> qv::geom::flattenArcs(const std::vector<TPolyVertex>& vertices,
                                               bool closed, double maxSagitta)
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

std::vector<ZcGePoint3d> qv::geom::flattenArcsKeepingArea(const std::vector<TPolyVertex>& vertices,
                                                          bool closed, double maxSagitta)
{
    std::vector<ZcGePoint3d> out;
    const std::size_t n = vertices.size();
    for (std::size_t i = 0; i < n; ++i) {
        const TPolyVertex& a = vertices[i];
        out.emplace_back(a.x, a.y, a.z);
        if (i + 1 < n || closed)
            appendAreaArcPoints(a, vertices[(i + 1) % n], maxSagitta, out);
    }
    return out;
}
