// SelectionGeometry.cpp - the selection modes on an entity's plan outline.
#include "SelectionGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>

namespace host {

namespace {

double cross(const ZcGeVector2d& a, const ZcGeVector2d& b)
{
    return a.x * b.y - a.y * b.x;
}
// Twice the signed area of triangle abc: positive when c lies left of the line from a to b,
// negative on the right, zero when the three are in line. For (0,0), (1,0), (0,1) it is 1.
double orient(const ZcGePoint2d& a, const ZcGePoint2d& b, const ZcGePoint2d& c)
{
    return cross(b - a, c - a);
}

// Only a bounding box test, edges included, so it proves p is on the segment only once orient(a,
// b, p) has come out zero. Callers check both.
bool onSegment(const ZcGePoint2d& a, const ZcGePoint2d& b, const ZcGePoint2d& p)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

bool segmentsMeet(const ZcGePoint2d& a, const ZcGePoint2d& b, const ZcGePoint2d& c,
                  const ZcGePoint2d& d)
{
    double d1 = orient(c, d, a), d2 = orient(c, d, b), d3 = orient(a, b, c), d4 = orient(a, b, d);
    // A proper crossing: each segment has its ends strictly on opposite sides of the other's line.
    // Touching and overlapping give a zero here and fall to the tests below.
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    // A zero means this end is on the other segment's line, so the box test settles whether it is
    // on the segment too. Together the four tests make shared ends, T-joints and collinear
    // overlaps count as meeting.
    if (d1 == 0 && onSegment(c, d, a))
        return true;
    if (d2 == 0 && onSegment(c, d, b))
        return true;
    if (d3 == 0 && onSegment(a, b, c))
        return true;
    if (d4 == 0 && onSegment(a, b, d))
        return true;
    return false;
}

double segmentDistance(const ZcGePoint2d& a, const ZcGePoint2d& b, const ZcGePoint2d& p)
{
    ZcGeVector2d d = b - a;
    double l2 = d.lengthSqrd();
    // A segment of no length has no direction to project on, and the division below would be by
    // zero.
    if (l2 == 0)
        return p.distanceTo(a);
    // Clamping moves a foot beyond either end back to that end. For a (0,0), b (10,0), p (13,4), t
    // is 1.3, becomes 1, and the distance is 5.
    double t = std::clamp((p - a).dotProduct(d) / l2, 0.0, 1.0);
    return p.distanceTo(a + d * t);
}

double primDistance(const Prim& pr, const ZcGePoint2d& p)
{
    switch (pr.kind) {
    case Prim::Point:
        return p.distanceTo(pr.a);
    case Prim::Segment:
        return segmentDistance(pr.a, pr.b, p);
    case Prim::Arc: {
        double theta = std::atan2(p.y - pr.c.y, p.x - pr.c.x);
        // Seen from the centre, a point within the sweep has its nearest arc point on the same
        // ray. Outside the sweep, the nearer end of the arc is the closest.
        if (pr.coversAngle(theta))
            return std::fabs(p.distanceTo(pr.c) - pr.r);
        return std::min(p.distanceTo(pr.a), p.distanceTo(pr.b));
    }
    }
    return 1e300;
}

std::vector<ZcGePoint2d> boxCorners(const Box2& w)
{
    // The corners go round the box in order, so that each one and the next, wrapping at the last,
    // make an edge.
    return {{w.minx, w.miny}, {w.maxx, w.miny}, {w.maxx, w.maxy}, {w.minx, w.maxy}};
}

bool primCrossesWindow(const Prim& pr, const Box2& w)
{
    if (w.contains(pr.a.x, pr.a.y))
        return true;
    if (pr.kind == Prim::Point)
        return false;
    if (w.contains(pr.b.x, pr.b.y))
        return true;
    if (!pr.box().intersects(w))
        return false;
    // Both ends are outside by now, so whatever reaches the window must pass through one of its
    // edges, as a long segment or the bulge of an arc does.
    std::vector<ZcGePoint2d> c = boxCorners(w);
    for (int i = 0; i < 4; ++i)
        if (primCrossesSegment(pr, c[std::size_t(i)], c[std::size_t((i + 1) % 4)]))
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
bool primCrossesSegment(const Prim& pr, const ZcGePoint2d& p, const ZcGePoint2d& q)
{
    switch (pr.kind) {
    case Prim::Point:
        return orient(p, q, pr.a) == 0 && onSegment(p, q, pr.a);
    case Prim::Segment:
        return segmentsMeet(pr.a, pr.b, p, q);
    case Prim::Arc: {
        // Putting p + t d into the circle's equation gives a t^2 + b t + c = 0. From (-2,0) to
        // (2,0) against a unit circle at the origin, a = 16, b = -16, c = 3, so t is 0.25 and
        // 0.75, the points x = -1 and x = 1.
        ZcGeVector2d d = q - p;
        ZcGeVector2d f = p - pr.c;
        double a = d.dotProduct(d);
        double b = 2 * f.dotProduct(d);
        double c = f.dotProduct(f) - pr.r * pr.r;
        double tol = 1e-12 * std::max(1.0, pr.r * pr.r);
        // When p and q are the same point there is no line to solve for; the point meets the arc
        // if it is on the circle, within tol, and in the sweep.
        if (a == 0) {
            if (std::fabs(c) > tol)
                return false;
            return pr.coversAngle(std::atan2(f.y, f.x));
        }
        double disc = b * b - 4 * a * c;
        // A tangent line can come out slightly negative through rounding. It is let through here,
        // and the root below is taken of zero instead.
        if (disc < -tol * a)
            return false;
        double sq = std::sqrt(std::max(0.0, disc));
        for (double t : {(-b - sq) / (2 * a), (-b + sq) / (2 * a)}) {
            if (t < -1e-12 || t > 1 + 1e-12)
                continue;
            ZcGePoint2d x = p + d * t;
            // The roots are on the full circle; a hit counts only if the arc covers its angle.
            if (pr.coversAngle(std::atan2(x.y - pr.c.y, x.x - pr.c.x)))
                return true;
        }
        return false;
    }
    }
    return false;
}

bool pointInPolygon(const std::vector<ZcGePoint2d>& poly, const ZcGePoint2d& p)
{
    std::size_t n = poly.size();
    if (n == 0)
        return false;
    if (n == 1)
        return p.distanceTo(poly[0]) == 0;
    bool inside = false;
    // j trails i by one and starts at the last vertex, so the closing edge is tested without the
    // first vertex being repeated in poly.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const ZcGePoint2d& a = poly[i];
        const ZcGePoint2d& b = poly[j];
        // Points on the boundary count as inside, decided before the parity count, which could go
        // either way there.
        if (orient(a, b, p) == 0 && onSegment(a, b, p))
            return true;
        // Counts edges crossed by a ray going to +x. One end must be strictly above p and the
        // other not, so a vertex at p's height is not counted twice, and horizontal edges drop
        // out, which keeps the division below from being by zero.
        if ((a.y > p.y) != (b.y > p.y)) {
            double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (p.x < x)
                inside = !inside;
        }
    }
    return inside;
}

// ---------------------------------------------------------------------------
bool shapeInsideWindow(const Shape& s, const Box2& w)
{
    // The window is parallel to the axes, so holding the shape's box is the same as holding its
    // outline, with no need to look at the prims.
    return !s.prims.empty() && w.contains(s.box);
}

bool shapeCrossesWindow(const Shape& s, const Box2& w)
{
    if (!s.box.intersects(w))
        return false;
    if (w.contains(s.box))
        return true;
    for (const Prim& pr : s.prims)
        if (primCrossesWindow(pr, w))
            return true;
    // A window drawn wholly within an area meets no line, yet still picks the shape. One corner
    // stands for the whole window.
    for (const auto& area : s.areas)
        if (pointInPolygon(area, {w.minx, w.miny}))
            return true;
    return false;
}

bool shapeInsidePolygon(const Shape& s, const std::vector<ZcGePoint2d>& poly)
{
    if (s.prims.empty() || poly.size() < 3)
        return false;
    for (const Prim& pr : s.prims) {
        if (!pointInPolygon(poly, pr.a) || !pointInPolygon(poly, pr.b))
            return false;
        // Ends inside are not enough: a segment may leave and re-enter a concave polygon, and an
        // arc may bulge out. Touching counts as crossing, so a segment or arc that reaches the
        // boundary is refused; points skip this step.
        for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
            if (pr.kind != Prim::Point && primCrossesSegment(pr, poly[j], poly[i]))
                return false;
    }
    return true;
}

bool shapeCrossesPolygon(const Shape& s, const std::vector<ZcGePoint2d>& poly)
{
    if (s.prims.empty() || poly.empty())
        return false;
    // One or two vertices enclose nothing, so they are treated as a fence.
    if (poly.size() < 3)
        return shapeCrossesFence(s, poly);
    for (const Prim& pr : s.prims) {
        // Testing one end is enough: a prim that starts outside and gets in must cross an edge,
        // which the loop below finds.
        if (pointInPolygon(poly, pr.a))
            return true;
        for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
            if (primCrossesSegment(pr, poly[j], poly[i]))
                return true;
    }
    // Nothing crosses when the polygon lies wholly within an area, so one of its vertices is
    // tested against each area.
    for (const auto& area : s.areas)
        if (pointInPolygon(area, poly[0]))
            return true;
    return false;
}

bool shapeCrossesFence(const Shape& s, const std::vector<ZcGePoint2d>& fence)
{
    if (fence.size() == 1) {
        for (const Prim& pr : s.prims)
            if (primDistance(pr, fence[0]) == 0)
                return true;
        return false;
    }
    // A fence is open, so no leg joins the last point to the first. Writing the bound as i + 1
    // keeps an empty fence from wrapping the unsigned size.
    for (std::size_t i = 0; i + 1 < fence.size(); ++i) {
        Box2 fb(fence[i].x, fence[i].y, fence[i + 1].x, fence[i + 1].y);
        if (!s.box.intersects(fb))
            continue;
        for (const Prim& pr : s.prims)
            if (primCrossesSegment(pr, fence[i], fence[i + 1]))
                return true;
    }
    return false;
}

ShapeAtPick shapeAtPick(const Shape& s, const ZcGePoint2d& p)
{
    ShapeAtPick at;
    // A fill is its inside: the edge of a solid hatch is where its colour
    // ends, not a line of its own.
    if (s.fills) {
        // Only insideFill is set for a fill; outline keeps its default, so a pick near the edge
        // but outside reports no distance.
        at.insideFill = std::any_of(s.areas.begin(), s.areas.end(),
                                    [&](const auto& area) { return pointInPolygon(area, p); });
        return at;
    }
    // Inside an area of a shape that does not fill, the pick counts as on the outline, at distance
    // zero, whatever the distance to the nearest line.
    for (const auto& area : s.areas)
        if (pointInPolygon(area, p)) {
            at.outline = 0.0;
            return at;
        }
    for (const Prim& pr : s.prims)
        at.outline = std::min(at.outline, primDistance(pr, p));
    return at;
}

} // namespace host

// ---------------------------------------------------------------------------
// Outlines that coincide.

namespace host {

namespace {

// A straight stretch of outline; a and b are equal for a point.
struct Piece {
    ZcGePoint2d a, b;
};

// A shape's outline as straight pieces: each arc as chords departing no
// more than tol from it, the most any does in sag. A nearly straight arc
// (a polyline segment of tiny bulge, its centre far away) is one chord.
void flatten(const Shape& s, double tol, std::vector<Piece>& out, double& sag)
{
    // Bounds the work on huge arcs or tiny tolerances. When it cuts in, chords may depart by more
    // than tol, and sag reports the real figure.
    constexpr int kMostChords = 4096;
    for (const Prim& pr : s.prims) {
        if (pr.kind != Prim::Arc) {
            out.push_back({pr.a, pr.kind == Prim::Point ? pr.a : pr.b});
            continue;
        }
        // A chord over the angle x departs 2 r sin^2(x / 4) from its arc.
        const auto departure = [&](double angle) {
            // Equal to r (1 - cos(x / 2)), but without subtracting nearly equal numbers when the
            // angle is small.
            const double s4 = std::sin(angle / 4.0);
            return 2.0 * pr.r * s4 * s4;
        };
        int n = 1;
        if (departure(pr.sweep) > tol) {
            // The departure formula solved for the angle. With r = 1 and tol = 0.02 it gives about
            // 0.4007, so a quarter circle of 1.5708 needs 4 chords.
            const double most = 4.0 * std::asin(std::min(1.0, std::sqrt(tol / (2.0 * pr.r))));
            // A zero tol gives a zero angle, which must not be divided by; the cap is used
            // instead.
            n = most > 0.0 ? int(std::min<double>(kMostChords, std::ceil(pr.sweep / most)))
                           : kMostChords;
        }
        const double step = pr.sweep / n;
        sag = std::max(sag, departure(step));
        ZcGePoint2d from = pr.a;
        for (int i = 1; i <= n; ++i) {
            const double angle = pr.start + i * step;
            // The last chord ends on the stored end rather than a computed one, so rounding opens
            // no gap before the next prim.
            const ZcGePoint2d to =
                i == n ? pr.b : pr.c + ZcGeVector2d(std::cos(angle), std::sin(angle)) * pr.r;
            out.push_back({from, to});
            from = to;
        }
    }
}

// The part [t0, t1] of p + t d, t in [0, 1], that lies within w of the
// piece q: the line meets the piece's reach, a convex capsule (two discs
// at its ends and the band between them), in one interval. False when it
// misses it.
bool partNear(const ZcGePoint2d& p, const ZcGeVector2d& d, const Piece& q, double w, double& t0,
              double& t1)
{
    // Starts as an empty interval, lo above hi. Since the capsule is convex, the discs' and the
    // band's intervals can be merged by taking the least lo and greatest hi. For p (0,0), d
    // (10,0), a piece from (4,0) to (6,0) and w = 1, the discs give [0.3, 0.5] and [0.5, 0.7], the
    // band [0.4, 0.6], together [0.3, 0.7].
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    const auto disc = [&](const ZcGePoint2d& c) {
        const ZcGeVector2d f = p - c;
        const double a = d.dotProduct(d), b = 2.0 * f.dotProduct(d), k = f.dotProduct(f) - w * w;
        // With d zero the piece is a point, so it is near for all of [0, 1] or for none of it.
        if (a == 0.0) {
            if (k <= 0.0) {
                lo = std::min(lo, 0.0);
                hi = std::max(hi, 1.0);
            }
            return;
        }
        const double delta = b * b - 4.0 * a * k;
        if (delta < 0.0)
            return;
        const double root = std::sqrt(delta);
        lo = std::min(lo, (-b - root) / (2.0 * a));
        hi = std::max(hi, (-b + root) / (2.0 * a));
    };
    disc(q.a);
    disc(q.b);
    const ZcGeVector2d e = q.b - q.a;
    const double length = e.length();
    if (length > 0.0) {
        const ZcGeVector2d u = e / length, n(-u.y, u.x), f = p - q.a;
        double s0 = -std::numeric_limits<double>::infinity(), s1 = -s0;
        // Where alpha + beta t >= 0.
        const auto keep = [&](double alpha, double beta) {
            // The condition does not depend on t here; if it fails, an infinite s0 empties the
            // interval.
            if (beta == 0.0) {
                if (alpha < 0.0)
                    s0 = std::numeric_limits<double>::infinity();
            } else if (beta > 0.0) {
                s0 = std::max(s0, -alpha / beta);
            } else {
                s1 = std::min(s1, -alpha / beta);
            }
        };
        // The first two conditions keep the part between the ends of q, the last two the part
        // within w on either side of its line.
        keep(f.dotProduct(u), d.dotProduct(u));
        keep(length - f.dotProduct(u), -d.dotProduct(u));
        keep(w - f.dotProduct(n), -d.dotProduct(n));
        keep(w + f.dotProduct(n), d.dotProduct(n));
        if (s0 <= s1) {
            lo = std::min(lo, s0);
            hi = std::max(hi, s1);
        }
    }
    t0 = std::max(lo, 0.0);
    t1 = std::min(hi, 1.0);
    return t0 <= t1;
}

// Pieces in square cells, each piece in the cells of points along it no
// more than a cell apart, so that the pieces within a distance of a point
// are found in the few cells around it rather than among them all.
class PieceGrid {
public:
    PieceGrid(const std::vector<Piece>& pieces, const Box2& box, double reach)
        : mPieces(pieces), mSeen(pieces.size(), 0)
    {
        double total = 0.0;
        for (const Piece& q : pieces)
            total += q.a.distanceTo(q.b);
        const double extent = std::max(box.maxx - box.minx, box.maxy - box.miny);
        // A cell is no smaller than reach, so few cells surround a point, and no smaller than the
        // mean piece length, which holds the samples to about two per piece plus the starting
        // ones. The last term keeps it above zero when everything sits at one point.
        mCell = std::max({reach, total / double(std::max<std::size_t>(pieces.size(), 1)),
                          1e-9 * (1.0 + extent + std::fabs(box.minx) + std::fabs(box.miny))});
        mOrigin = ZcGePoint2d(box.minx, box.miny);
        for (std::size_t i = 0; i < pieces.size(); ++i)
            along(pieces[i], [&](const ZcGePoint2d& s) {
                std::vector<std::size_t>& cell = mCells[key(column(s.x), row(s.y))];
                // Pieces are added in rising order of index, so if piece i is already in this cell
                // it is the last entry.
                if (cell.empty() || cell.back() != i)
                    cell.push_back(i);
            });
    }

    // Calls f once with each piece that may lie within reach of the piece
    // q (reach no more than the one the grid was made for).
    template <class F> void near(const Piece& q, double reach, F f)
    {
        // A new stamp for each query makes all earlier marks stale at once, without clearing
        // mSeen.
        ++mStamp;
        // Samples are at most a cell apart, so any point of a piece is within half a cell of one.
        // Two points within reach thus have samples within reach plus two halves.
        const double span = reach + mCell;
        along(q, [&](const ZcGePoint2d& s) {
            for (long long c = column(s.x - span); c <= column(s.x + span); ++c)
                for (long long r = row(s.y - span); r <= row(s.y + span); ++r) {
                    auto it = mCells.find(key(c, r));
                    if (it == mCells.end())
                        continue;
                    for (std::size_t i : it->second)
                        if (mSeen[i] != mStamp) {
                            mSeen[i] = mStamp;
                            f(mPieces[i]);
                        }
                }
        });
    }

private:
    template <class F> void along(const Piece& q, F f) const
    {
        const double length = q.a.distanceTo(q.b);
        const double steps = std::ceil(length / mCell);
        // At least one step, so both ends are visited even for a piece of no length.
        const long long n = std::isfinite(steps) ? std::max(1LL, (long long)steps) : 1LL;
        for (long long k = 0; k <= n; ++k)
            f(q.a + (q.b - q.a) * (double(k) / double(n)));
    }
    long long column(double x) const { return (long long)std::floor((x - mOrigin.x) / mCell); }
    long long row(double y) const { return (long long)std::floor((y - mOrigin.y) / mCell); }
    static std::uint64_t key(long long c, long long r)
    {
        // Only the low 32 bits of each index are kept. Distant cells that share a key merely add
        // candidates, which partNear then measures exactly.
        return (std::uint64_t(std::uint32_t(c)) << 32) | std::uint32_t(r);
    }

    // Held by reference: the vector must outlive the grid and stay unchanged, as the cells store
    // indices into it.
    const std::vector<Piece>& mPieces;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> mCells;
    // The stamp of the query that last reported each piece. Stamps begin at 1, so the initial
    // zeros mean not yet seen.
    std::vector<std::uint64_t> mSeen;
    std::uint64_t mStamp = 0;
    ZcGePoint2d mOrigin;
    double mCell = 1.0;
};

// Whether every point of the pieces a lies within w of the pieces of b.
bool liesWithin(const std::vector<Piece>& a, PieceGrid& b, double w)
{
    std::vector<std::pair<double, double>> parts;
    for (const Piece& p : a) {
        parts.clear();
        const ZcGeVector2d d = p.b - p.a;
        // One piece of a may be covered by several of b, each near only a part of it, so the parts
        // are gathered and checked together.
        b.near(p, w, [&](const Piece& q) {
            double t0, t1;
            if (partNear(p.a, d, q, w, t0, t1))
                parts.emplace_back(t0, t1);
        });
        std::sort(parts.begin(), parts.end());
        // The parts must cover [0, 1], gaps of rounding aside.
        const double gap = 1e-12 * (1.0 + d.length());
        double covered = 0.0;
        // Sorted by start, the parts are swept from 0, and the first gap ends the sweep. With [0,
        // 0.4], [0.3, 0.7], [0.9, 1] it stops at 0.7 and the answer is false.
        for (const auto& [t0, t1] : parts) {
            if (t0 > covered + gap)
                break;
            // A part may lie wholly inside an earlier one, so the cover must not shrink to its
            // end.
            covered = std::max(covered, t1);
        }
        if (covered < 1.0 - gap)
            return false;
    }
    return true;
}

} // namespace

bool shapesCoincide(const Shape& a, const Shape& b, double within)
{
    // An outline with no pieces would pass liesWithin trivially. The negated comparison also turns
    // away a NaN distance.
    if (a.prims.empty() || b.prims.empty() || !(within >= 0.0))
        return false;
    // Outlines whose boxes differ by more than the distance do not.
    if (std::fabs(a.box.minx - b.box.minx) > within ||
        std::fabs(a.box.maxx - b.box.maxx) > within ||
        std::fabs(a.box.miny - b.box.miny) > within || std::fabs(a.box.maxy - b.box.maxy) > within)
        return false;
    // Arcs are compared by their chords, which lie within sag of them; a
    // point of one chord lies within twice that of the other outline's
    // chords where the arcs coincide.
    std::vector<Piece> pa, pb;
    // Shared by both flatten calls, so it ends as the largest departure in either outline.
    double sag = 0.0;
    flatten(a, within / 16.0, pa, sag);
    flatten(b, within / 16.0, pb, sag);
    // With within = 1.6, chords depart at most 0.1 unless the chord cap cuts in, so w is at most
    // 1.8.
    const double w = within + 2.0 * sag;
    Box2 box = a.box;
    box.add(b.box);
    PieceGrid ga(pa, box, w), gb(pb, box, w);
    // Both directions are needed: a short segment lying along a long one is within reach of it
    // throughout, but not the other way round.
    return liesWithin(pa, gb, w) && liesWithin(pb, ga, w);
}

} // namespace host
