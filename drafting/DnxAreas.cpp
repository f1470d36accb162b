// DnxAreas.cpp - areas between two vertex lines (the cut and fill of a cross
// section between its ground and design lines) and the area of a polyline
// of the drawing, arcs included.
//
// Both rest on one construction: the two lines are cut to a common stretch,
// crossed, split at their crossings into pieces with exact bulges, and each
// region between consecutive crossings is closed into a ring - along the
// first line, back along the second - whose area the host's curve kernel
// measures, also outside any drawing.
//
// Which line runs on top in a region is read from the ring's turning: going
// forward along the first line and back along the second, the ring turns
// clockwise exactly when the first line lies above. That holds for regions
// of any width, where probing a point a fixed step beside each crossing
// could overshoot a narrow region or fall off the end of a line.
#include "DNXUtil.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <utility>

#include "DnxEnclosure.h"
#include "DnxGeometry.h"
#include "Trigo2W.h"
#include "ZcCurveKernel.h"
#include "ZcDbDatabase.h"

namespace hc = host::curve;

namespace {

using List = std::vector<TPolyVertex>;

// Vertices within this distance in both x and y are one point.
constexpr double kSamePoint = 0.001;

bool samePoint(double ax, double ay, double bx, double by)
{
    return std::fabs(ax - bx) <= kSamePoint && std::fabs(ay - by) <= kSamePoint;
}

// The list without repeated vertices (each compared with the vertex before
// it in the input), z 0. A vertex left out passes its bulge on to the last
// one kept when the two differ, so the segment it started keeps its arc.
List cleaned(const List& in)
{
    List out;
    for (std::size_t k = 0; k < in.size(); ++k) {
        if (k > 0 && samePoint(in[k].x, in[k].y, in[k - 1].x, in[k - 1].y)) {
            if (!out.empty() && std::fabs(in[k].bulge - in[k - 1].bulge) > kSamePoint)
                out.back().bulge = in[k].bulge;
            continue;
        }
        out.emplace_back(in[k].x, in[k].y, 0.0, in[k].bulge);
    }
    // An arc too flat to measure is its chord.
    for (std::size_t k = 0; k + 1 < out.size(); ++k)
        out[k].bulge = dnx::bulgeOf(out[k], out[k + 1]);
    return out;
}

// A parameter within round-off of a vertex's is the vertex's.
double snapped(double t)
{
    const double r = std::round(t);
    return std::fabs(t - r) <= 1e-9 ? r : t;
}

// One point of a line by its parameter (vertex index plus the fraction of
// its segment).
struct Entry {
    double t = 0.0;
    double x = 0.0, y = 0.0;
    int crossing = -1; // the crossing's rank along this line, -1 for a vertex
};

// The points of the entries (sorted by parameter, all within the line's
// range) as a vertex list whose bulges are those of the pieces between
// them: each piece lies within one segment and takes its share of that
// segment's arc.
List piecesOf(const List& line, const std::vector<Entry>& entries)
{
    List out;
    const int last = static_cast<int>(line.size()) - 2;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        double bulge = 0.0;
        if (k + 1 < entries.size()) {
            const int seg = std::clamp(static_cast<int>(std::floor(entries[k].t)), 0, last);
            bulge = dnx::partBulge(line[seg].bulge, entries[k + 1].t - entries[k].t);
        }
        out.emplace_back(entries[k].x, entries[k].y, 0.0, bulge);
    }
    return out;
}

// The point of the line at a parameter.
bool pointAt(const List& line, const hc::Curve& curve, double t, double& x, double& y)
{
    const double r = std::round(t);
    if (t == r && r >= 0 && r < static_cast<double>(line.size())) {
        x = line[static_cast<std::size_t>(r)].x;
        y = line[static_cast<std::size_t>(r)].y;
        return true;
    }
    ZcGePoint3d p;
    if (hc::pointAtParam(curve, t, p) != hc::Status::kOk)
        return false;
    x = p.x;
    y = p.y;
    return true;
}

// The stretch of the line between parameters t0 < t1.
List stretchOf(const List& line, double t0, double t1)
{
    const hc::Curve curve = dnx::curveOf(line);
    std::vector<Entry> entries;
    Entry e;
    e.t = t0;
    if (!pointAt(line, curve, t0, e.x, e.y))
        return {};
    entries.push_back(e);
    for (std::size_t k = 0; k < line.size(); ++k) {
        const double t = static_cast<double>(k);
        if (t > t0 && t < t1)
            entries.push_back({t, line[k].x, line[k].y, -1});
    }
    e.t = t1;
    if (!pointAt(line, curve, t1, e.x, e.y))
        return {};
    entries.push_back(e);
    return piecesOf(line, entries);
}

// The smallest parameter at which the line meets the vertical through x:
// false when it meets it nowhere. The vertical is unbounded: however far
// the line lies above or below the other line's end, it is cut there.
bool cutParam(const List& line, double x, double y, double& t)
{
    std::vector<hc::Intersection> hits;
    const hc::Curve vertical =
        hc::Curve::line(ZcGePoint3d(x, y - 1.0, 0), ZcGePoint3d(x, y + 1.0, 0));
    if (hc::intersect(dnx::curveOf(line), vertical, hc::Extend::kSecond, hits) != hc::Status::kOk ||
        hits.empty())
        return false;
    t = hits.front().paramA;
    for (const hc::Intersection& h : hits)
        t = std::min(t, h.paramA);
    t = snapped(t);
    return true;
}

struct Crossing {
    double x = 0.0, y = 0.0;
    double tFirst = 0.0, tSecond = 0.0;
};

// The crossings of the two lines, leaving out those at their ends.
std::vector<Crossing> crossingsOf(const List& first, const List& second)
{
    std::vector<Crossing> out;
    std::vector<hc::Intersection> hits;
    if (hc::intersect(dnx::curveOf(first), dnx::curveOf(second), hc::Extend::kNeither, hits) !=
        hc::Status::kOk)
        return out;
    const TPolyVertex ends[4] = {first.front(), first.back(), second.front(), second.back()};
    for (const hc::Intersection& h : hits) {
        bool atEnd = false;
        for (const TPolyVertex& e : ends)
            atEnd = atEnd || samePoint(h.point.x, h.point.y, e.x, e.y);
        if (atEnd || h.paramA < 0.0 || h.paramB < 0.0)
            continue;
        if (!out.empty() && std::fabs(h.paramA - out.back().tFirst) <= 1e-4)
            continue;
        out.push_back({h.point.x, h.point.y, snapped(h.paramA), snapped(h.paramB)});
    }
    return out;
}

// A line split at crossings: its pieces and, in order along the line, the
// position of each crossing among them.
struct Split {
    List points;
    std::vector<int> at;
};

// ranked: the crossings in the order in which they lie along this line,
// each with its parameter on this line.
Split splitAt(const List& line, const std::vector<std::pair<double, Crossing>>& ranked)
{
    std::vector<Entry> entries;
    for (std::size_t k = 0; k < line.size(); ++k)
        entries.push_back({static_cast<double>(k), line[k].x, line[k].y, -1});
    for (std::size_t r = 0; r < ranked.size(); ++r) {
        const double t = ranked[r].first;
        if (t == std::round(t) && t >= 0 && t < static_cast<double>(line.size()) &&
            entries[static_cast<std::size_t>(t)].crossing < 0) {
            // A crossing at a vertex marks that vertex.
            entries[static_cast<std::size_t>(t)].crossing = static_cast<int>(r);
            continue;
        }
        entries.push_back({t, ranked[r].second.x, ranked[r].second.y, static_cast<int>(r)});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.t < b.t; });
    Split s;
    s.points = piecesOf(line, entries);
    s.at.assign(ranked.size(), -1);
    for (std::size_t k = 0; k < entries.size(); ++k)
        if (entries[k].crossing >= 0 && s.at[entries[k].crossing] < 0)
            s.at[entries[k].crossing] = static_cast<int>(k);
    return s;
}

// Whether two corners of a region's outline are one point, up to round-off.
// A region's corners are not merged by kSamePoint: a crossing or a cut end
// a fraction of a millimetre from another corner still bounds the region,
// and merging them would move its edge by that much.
bool coincide(const TPolyVertex& a, const TPolyVertex& b)
{
    return std::fabs(a.x - b.x) <= 1e-12 * std::max(1.0, std::fabs(a.x)) &&
           std::fabs(a.y - b.y) <= 1e-12 * std::max(1.0, std::fabs(a.y));
}

// Signed area of a closed outline (positive counter-clockwise), leaving out
// points that coincide with the point kept before them (which then takes
// their bulge: the segment they start is the one that remains) or with the
// outline's first point.
double ringArea(const List& outline)
{
    List kept;
    for (const TPolyVertex& p : outline) {
        if (!kept.empty() && coincide(p, kept.back())) {
            kept.back().bulge = p.bulge;
            continue;
        }
        if (!kept.empty() && coincide(p, kept.front()))
            continue;
        kept.push_back(p);
    }
    if (kept.size() < 2)
        return 0.0;
    double a = 0.0;
    if (hc::area(dnx::curveOf(kept, true), hc::AreaSign::kSigned, a) != hc::Status::kOk)
        return 0.0;
    return a;
}

// The signed areas of the regions between the two lines (cleaned, sharing
// their stretch): region r lies between crossings r - 1 and r, the first
// region from the lines' starts, the last to their ends. Negative where
// the first line runs to the left of the second seen along it (above, for
// lines running to the right).
std::vector<double> regionAreas(const List& first, const List& second)
{
    const std::vector<Crossing> crossings = crossingsOf(first, second);
    std::vector<std::pair<double, Crossing>> alongFirst, alongSecond;
    for (const Crossing& c : crossings) {
        alongFirst.emplace_back(c.tFirst, c);
        alongSecond.emplace_back(c.tSecond, c);
    }
    // The k-th crossing along one line is taken as the k-th along the other.
    auto byParam = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::stable_sort(alongFirst.begin(), alongFirst.end(), byParam);
    std::stable_sort(alongSecond.begin(), alongSecond.end(), byParam);
    const Split s1 = splitAt(first, alongFirst), s2 = splitAt(second, alongSecond);
    const int n = static_cast<int>(crossings.size());
    const int m1 = static_cast<int>(s1.points.size()), m2 = static_cast<int>(s2.points.size());

    std::vector<double> areas;
    for (int r = 0; r <= n; ++r) {
        const int a1 = r == 0 ? 0 : s1.at[r - 1], e1 = r == n ? m1 - 1 : s1.at[r];
        const int a2 = r == 0 ? 0 : s2.at[r - 1], e2 = r == n ? m2 - 1 : s2.at[r];
        List outline;
        for (int k = a1; k <= e1; ++k)
            outline.push_back(s1.points[k]);
        // Back along the second line: the bulge of the step from point k to
        // k - 1 is that of the piece k - 1 -> k, negated.
        auto backBulge = [&](int k) { return k > a2 ? -s2.points[k - 1].bulge : 0.0; };
        const TPolyVertex& end2 = s2.points[e2];
        if (coincide(outline.back(), end2)) {
            outline.back().bulge = backBulge(e2);
        } else {
            outline.back().bulge = 0.0;
            outline.emplace_back(end2.x, end2.y, 0.0, backBulge(e2));
        }
        for (int k = e2 - 1; k >= a2; --k)
            outline.emplace_back(s2.points[k].x, s2.points[k].y, 0.0, backBulge(k));
        areas.push_back(ringArea(outline));
    }
    return areas;
}

} // namespace

int DNXUtil::CalcAreaCAD(const std::vector<TPolyVertex>& first,
                         const std::vector<TPolyVertex>& second, double& belowArea,
                         double& aboveArea)
{
    belowArea = 0.0;
    aboveArea = 0.0;
    if (first.size() < 2 || second.size() < 2)
        return 0;
    auto notBefore = [](double a, double b) { return a >= b || std::fabs(a - b) <= kSamePoint; };
    if (notBefore(second.front().x, first.back().x) || notBefore(first.front().x, second.back().x))
        return 0;
    List lines[2] = {cleaned(first), cleaned(second)};
    if (lines[0].size() < 2 || lines[1].size() < 2)
        return 0;

    // Cut the line that starts further left where the other starts, and the
    // one that ends further right where the other ends.
    double from[2] = {0.0, 0.0};
    double to[2] = {static_cast<double>(lines[0].size() - 1),
                    static_cast<double>(lines[1].size() - 1)};
    if (std::fabs(lines[0].front().x - lines[1].front().x) >= kSamePoint) {
        const int cut = lines[0].front().x < lines[1].front().x ? 0 : 1;
        const TPolyVertex& other = lines[1 - cut].front();
        double t;
        if (cutParam(lines[cut], other.x, other.y, t))
            from[cut] = t;
    }
    if (std::fabs(lines[0].back().x - lines[1].back().x) >= kSamePoint) {
        const int cut = lines[0].back().x > lines[1].back().x ? 0 : 1;
        const TPolyVertex& other = lines[1 - cut].back();
        double t;
        if (cutParam(lines[cut], other.x, other.y, t))
            to[cut] = t;
    }
    for (int k = 0; k < 2; ++k) {
        // A line that turns back may be cut at its end before its start;
        // it has then no stretch in common with the other.
        if (!(from[k] < to[k]))
            return 0;
        if (from[k] > 0.0 || to[k] < static_cast<double>(lines[k].size() - 1))
            lines[k] = stretchOf(lines[k], from[k], to[k]);
        if (lines[k].size() < 2)
            return 0;
    }

    for (double a : regionAreas(lines[0], lines[1])) {
        if (a < 0.0)
            aboveArea += -a;
        else if (a > 0.0)
            belowArea += a;
    }
    return 1;
}

namespace {

// The segments of a list as pieces; one of no length is none (it crosses
// nothing).
struct Segment {
    dnx::Piece piece;
    bool usable = false;
};

// Whether q runs along p over a stretch: both straight and parallel, or
// both arcs of one curvature, with an end or the middle of q on p away from
// p's ends (within the distance at which vertices are shared). Such
// segments meet in no single point, so the meeting test below never sees
// them.
bool runsAlong(const dnx::Piece& p, const dnx::Piece& q)
{
    if (p.arc() != q.arc())
        return false;
    if (p.arc() ? std::fabs(std::fabs(p.k) - std::fabs(q.k)) > 1e-9 * std::fabs(p.k)
                : std::fabs(p.tx * q.ty - p.ty * q.tx) > 1e-9)
        return false;
    double mx, my;
    dnx::pointOnPiece(q, q.length / 2.0, 0.0, mx, my);
    const double points[3][2] = {{q.ax, q.ay}, {q.bx, q.by}, {mx, my}};
    for (const auto& pt : points) {
        double station, offset, fx, fy;
        if (dnx::stationOnPiece(p, pt[0], pt[1], station, offset, fx, fy) &&
            std::fabs(offset) <= 1e-4 && station > 1e-4 && station < p.length - 1e-4)
            return true;
    }
    return false;
}

// True when segments l and m of the list (l != m) meet anywhere but at a
// vertex of m, seen from either segment: at a point away from the vertices
// of one of them, or along a stretch of both. Arcs are taken as arcs, on
// both sides.
bool segmentsCross(const List& v, const std::vector<Segment>& s, std::size_t l, std::size_t m)
{
    if (!s[l].usable || !s[m].usable)
        return false;
    if (runsAlong(s[l].piece, s[m].piece) || runsAlong(s[m].piece, s[l].piece))
        return true;
    double xs[2] = {0, 0}, ys[2] = {0, 0};
    const int count = dnx::piecesMeet(s[l].piece, s[m].piece, xs, ys);
    auto near = [&](int k, std::size_t vertex) {
        return std::fabs(xs[k] - v[vertex].x) <= 1e-4 && std::fabs(ys[k] - v[vertex].y) <= 1e-4;
    };
    for (int k = 0; k < count; ++k)
        if (!(near(k, m) || near(k, m + 1)) || !(near(k, l) || near(k, l + 1)))
            return true;
    return false;
}

// A box that holds segment i of the list, widened by the distance within
// which the crossing test still finds a meeting.
struct Box {
    double minX, minY, maxX, maxY;
};

Box boxOf(const TPolyVertex& a, const TPolyVertex& b)
{
    Box box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    double rise = 0.0;
    const double bulge = dnx::bulgeOf(a, b);
    double cx, cy, r;
    if (std::fabs(bulge) > 1.0 && dnx::segmentArc(a, b, cx, cy, r)) {
        // More than half a circle: its circle's box.
        box = {cx - r, cy - r, cx + r, cy + r};
    } else {
        // At most half a circle stays within its sagitta of the chord.
        rise = Dist2(a.x, a.y, b.x, b.y) * std::fabs(bulge) / 2.0;
    }
    const double margin = rise + 1e-3 +
                          1e-9 * std::max({std::fabs(box.minX), std::fabs(box.minY),
                                           std::fabs(box.maxX), std::fabs(box.maxY)});
    return {box.minX - margin, box.minY - margin, box.maxX + margin, box.maxY + margin};
}

bool overlap(const Box& a, const Box& b)
{
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

// True when two segments of the list cross, testing the pairs whose boxes
// share a cell of a grid over the polyline, each pair in one cell, sorted
// and swept along x there. It needs no order of the segments, so it
// serves where the sweep below cannot keep one; near linear where the
// segments are short against the polyline's extent.
bool gridCross(const List& v, const std::vector<Segment>& pieces)
{
    const std::size_t segments = v.size() - 1;
    std::vector<Box> boxes(segments);
    Box all = boxOf(v[0], v[1]);
    for (std::size_t i = 0; i < segments; ++i) {
        boxes[i] = boxOf(v[i], v[i + 1]);
        all = {std::min(all.minX, boxes[i].minX), std::min(all.minY, boxes[i].minY),
               std::max(all.maxX, boxes[i].maxX), std::max(all.maxY, boxes[i].maxY)};
    }
    const double width = all.maxX - all.minX, height = all.maxY - all.minY;
    const double count = static_cast<double>(segments);
    // About one cell per segment, none thinner than the polyline's extent
    // allows.
    double cell = std::max(std::sqrt(width * height / count), std::max(width, height) / count);
    if (!(cell > 0.0) || !std::isfinite(cell))
        cell = 1.0;
    const auto cellsAlong = [&](double extent) {
        return static_cast<std::size_t>(std::min(extent / cell, 4.0 * count)) + 1;
    };
    const std::size_t gx = cellsAlong(width), gy = cellsAlong(height);
    const auto column = [&](double x) {
        return std::min(static_cast<std::size_t>(std::max(0.0, (x - all.minX) / cell)), gx - 1);
    };
    const auto row = [&](double y) {
        return std::min(static_cast<std::size_t>(std::max(0.0, (y - all.minY) / cell)), gy - 1);
    };
    // The segments of each cell, by a count and a fill pass.
    std::vector<std::size_t> start(gx * gy + 1, 0);
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::size_t> next;
        std::vector<std::size_t> members;
        if (pass == 1) {
            for (std::size_t c = 1; c < start.size(); ++c)
                start[c] += start[c - 1];
            next.assign(start.begin(), start.end() - 1);
            members.resize(start.back());
        }
        for (std::size_t i = 0; i < segments; ++i)
            for (std::size_t y = row(boxes[i].minY); y <= row(boxes[i].maxY); ++y)
                for (std::size_t x = column(boxes[i].minX); x <= column(boxes[i].maxX); ++x) {
                    if (pass == 0)
                        ++start[y * gx + x + 1];
                    else
                        members[next[y * gx + x]++] = i;
                }
        if (pass == 0)
            continue;
        for (std::size_t c = 0; c + 1 < start.size(); ++c) {
            std::vector<std::size_t> in(members.begin() + static_cast<std::ptrdiff_t>(start[c]),
                                        members.begin() +
                                            static_cast<std::ptrdiff_t>(start[c + 1]));
            std::sort(in.begin(), in.end(), [&](std::size_t a, std::size_t b) {
                return boxes[a].minX < boxes[b].minX || (boxes[a].minX == boxes[b].minX && a < b);
            });
            for (std::size_t p = 0; p < in.size(); ++p)
                for (std::size_t q = p + 1; q < in.size(); ++q) {
                    const Box &a = boxes[in[p]], &b = boxes[in[q]];
                    if (b.minX > a.maxX)
                        break;
                    if (!overlap(a, b))
                        continue;
                    // The pair is tested in the first cell the two boxes share.
                    const std::size_t first = std::max(row(a.minY), row(b.minY)) * gx +
                                              std::max(column(a.minX), column(b.minX));
                    if (first != c)
                        continue;
                    if (segmentsCross(v, pieces, in[p], in[q]))
                        return true;
                }
        }
    }
    return false;
}

// ---- Crossing segments by a sweep ------------------------------------------
//
// The segments are cut where they turn back in x (an arc at its leftmost
// and rightmost points) into parts over which x only grows, and a vertical
// line sweeps over them from left to right, keeping the parts it meets in
// the order of their heights there. Two parts that cross are neighbours in
// that order just before the sweep reaches their crossing (Shamos and
// Hoey), so only parts that become neighbours are tested, each pair with
// the exact test above: n log n for any polyline, where a grid tests every
// pair whose boxes overlap (all the long spokes of a star-shaped ring).
// The sweep runs in a frame turned by an odd angle, so that no segment of
// a survey is vertical in it; the test is made in the drawing's own.

// A part of a segment in the turned frame: its left and right ends, and
// for a part of an arc its circle (centre x, radius, the half it lies on)
// and a point of it.
struct Part {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    bool arc = false;
    double cx = 0.0, r = 0.0, side = 0.0, xm = 0.0, ym = 0.0;
    std::size_t segment = 0;
};

// The height of a part at x (x0 <= x <= x1). On an arc, measured from a
// point of the part, so that a far centre adds no rounding.
double heightAt(const Part& p, double x)
{
    if (x == p.x0)
        return p.y0;
    if (x == p.x1)
        return p.y1;
    if (!p.arc)
        return p.y0 + (x - p.x0) * (p.y1 - p.y0) / (p.x1 - p.x0);
    auto root = [&p](double u) {
        const double d = u - p.cx;
        return std::sqrt(std::max(0.0, (p.r - d) * (p.r + d)));
    };
    const double sum = root(x) + root(p.xm);
    if (!(sum > 0.0))
        return p.ym;
    return p.ym + p.side * (p.xm - x) * ((p.xm - p.cx) + (x - p.cx)) / sum;
}

double slopeAt(const Part& p, double x)
{
    if (!p.arc)
        return (p.y1 - p.y0) / (p.x1 - p.x0);
    const double d = x - p.cx, root = std::sqrt(std::max(0.0, (p.r - d) * (p.r + d)));
    const double rise = -d * p.side;
    return root > 0.0 ? rise / root : std::copysign(HUGE_VAL, rise);
}

// The turned frame: x' = x cos + y sin, y' = y cos - x sin.
struct Frame {
    double c = std::cos(0.3746), s = std::sin(0.3746);
    void turn(double x, double y, double& tx, double& ty) const
    {
        tx = x * c + y * s;
        ty = y * c - x * s;
    }
};

// The parts of segment i; false when one of them would stand vertical in
// the turned frame.
bool partsOf(const Segment& seg, std::size_t i, const Frame& f, std::vector<Part>& out)
{
    const dnx::Piece& p = seg.piece;
    std::vector<double> cuts = {0.0};
    if (p.arc()) {
        // The heading turns from h0 by k per unit of length; x turns back
        // where the heading is square to the x axis of the frame.
        double tx, ty;
        f.turn(p.tx, p.ty, tx, ty);
        const double h0 = std::atan2(ty, tx);
        for (int m = -4; m <= 4; ++m) {
            const double at = (dnx::kPi / 2.0 + m * dnx::kPi - h0) / p.k;
            if (at > 0.0 && at < p.length)
                cuts.push_back(at);
        }
        std::sort(cuts.begin(), cuts.end());
    }
    cuts.push_back(p.length);
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        Part part;
        part.segment = i;
        // The segment's own ends as given, so that neighbours meet at the
        // very same point and tie there.
        double ax = p.ax, ay = p.ay, bx = p.bx, by = p.by;
        if (k > 0)
            dnx::pointOnPiece(p, cuts[k], 0.0, ax, ay);
        if (k + 2 < cuts.size())
            dnx::pointOnPiece(p, cuts[k + 1], 0.0, bx, by);
        f.turn(ax, ay, ax, ay);
        f.turn(bx, by, bx, by);
        if (ax == bx)
            return false;
        if (bx < ax) {
            std::swap(ax, bx);
            std::swap(ay, by);
        }
        part.x0 = ax;
        part.y0 = ay;
        part.x1 = bx;
        part.y1 = by;
        if (p.arc()) {
            part.arc = true;
            part.r = 1.0 / std::fabs(p.k);
            double mx, my, cx, cy;
            dnx::pointOnPiece(p, (cuts[k] + cuts[k + 1]) / 2.0, 0.0, mx, my);
            f.turn(mx, my, part.xm, part.ym);
            f.turn(p.ax - p.ty / p.k, p.ay + p.tx / p.k, cx, cy);
            part.cx = cx;
            part.side = part.ym >= cy ? 1.0 : -1.0;
        }
        out.push_back(part);
    }
    return true;
}

enum class Sweep { Crossing, None, Unsure };

// Whether two segments of the list cross, by the sweep; Unsure where the
// sweep cannot vouch for its order (a part standing vertical, or two
// segments meeting where the test lets them: the order of the parts may
// change there unseen).
Sweep sweptCross(const List& v, const std::vector<Segment>& pieces)
{
    const Frame frame;
    std::vector<Part> parts;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i].usable && !partsOf(pieces[i], i, frame, parts))
            return Sweep::Unsure;
    // Events: a part enters at its left end and leaves at its right end;
    // at one x the leaving come first, so that every part in the order
    // spans the sweep's x when a part enters.
    struct Event {
        double x, y;
        bool enters;
        std::size_t part;
    };
    std::vector<Event> events;
    events.reserve(2 * parts.size());
    for (std::size_t k = 0; k < parts.size(); ++k) {
        events.push_back({parts[k].x0, parts[k].y0, true, k});
        events.push_back({parts[k].x1, parts[k].y1, false, k});
    }
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        if (a.x != b.x)
            return a.x < b.x;
        if (a.enters != b.enters)
            return !a.enters;
        return a.y < b.y || (a.y == b.y && a.part < b.part);
    });
    double sweepX = 0.0;
    auto below = [&](std::size_t a, std::size_t b) {
        const double ya = heightAt(parts[a], sweepX), yb = heightAt(parts[b], sweepX);
        if (ya != yb)
            return ya < yb;
        const double sa = slopeAt(parts[a], sweepX), sb = slopeAt(parts[b], sweepX);
        if (sa != sb)
            return sa < sb;
        return a < b;
    };
    std::set<std::size_t, decltype(below)> order(below);
    std::vector<std::set<std::size_t, decltype(below)>::iterator> at(parts.size(), order.end());
    bool unsure = false;
    // Tests two neighbours; a meeting the test lets pass is fine only at a
    // vertex the two segments share.
    auto crosses = [&](std::size_t a, std::size_t b) {
        const std::size_t l = parts[a].segment, m = parts[b].segment;
        if (l == m)
            return false;
        if (segmentsCross(v, pieces, l, m))
            return true;
        double xs[2], ys[2];
        const int count = dnx::piecesMeet(pieces[l].piece, pieces[m].piece, xs, ys);
        for (int k = 0; k < count; ++k) {
            bool atSharedVertex = false;
            for (std::size_t i : {l, l + 1})
                for (std::size_t j : {m, m + 1})
                    atSharedVertex = atSharedVertex || (v[i].x == v[j].x && v[i].y == v[j].y &&
                                                        std::fabs(xs[k] - v[i].x) <= 1e-4 &&
                                                        std::fabs(ys[k] - v[i].y) <= 1e-4);
            unsure = unsure || !atSharedVertex;
        }
        return false;
    };
    for (const Event& e : events) {
        sweepX = e.x;
        if (e.enters) {
            const auto it = order.insert(e.part).first;
            at[e.part] = it;
            if (it != order.begin() && crosses(*std::prev(it), e.part))
                return Sweep::Crossing;
            if (std::next(it) != order.end() && crosses(e.part, *std::next(it)))
                return Sweep::Crossing;
        } else {
            const auto it = at[e.part];
            if (it == order.end())
                continue;
            const bool hasBelow = it != order.begin();
            const auto above = std::next(it);
            if (hasBelow && above != order.end() && crosses(*std::prev(it), *above))
                return Sweep::Crossing;
            order.erase(it);
            at[e.part] = order.end();
        }
        if (unsure)
            return Sweep::Unsure;
    }
    return Sweep::None;
}

// True when two segments of the list cross.
bool anySegmentsCross(const List& v)
{
    std::vector<Segment> pieces(v.size() - 1);
    for (std::size_t i = 0; i + 1 < v.size(); ++i)
        pieces[i].usable = dnx::pieceOf(v[i], v[i + 1], pieces[i].piece);
    const Sweep swept = sweptCross(v, pieces);
    if (swept != Sweep::Unsure)
        return swept == Sweep::Crossing;
    return gridCross(v, pieces);
}

// ---- Outlines that touch themselves ----------------------------------------
//
// An outline may pass through one of its vertices again (an hourglass, a
// hole reached through a corner) without crossing itself. Its signed area
// then sums lobes of opposite turning with opposite signs; the area it
// encloses takes each lobe as it lies: the loops between the visits of a
// vertex, a loop inside an odd number of others being a hole in them.

// Vertices within this distance in x and y are one vertex of the outline,
// as the crossing test shares them.
constexpr double kSharedVertex = 1e-4;

using Cell = std::pair<long long, long long>;

// The cell of the grid of the shared distance a vertex lies in: a vertex
// within that distance of another lies in its cell or one of the eight
// around it.
Cell cellOf(const TPolyVertex& p)
{
    return {static_cast<long long>(std::floor(p.x / kSharedVertex)),
            static_cast<long long>(std::floor(p.y / kSharedVertex))};
}

// Whether two of the first `count` vertices of the list lie within the
// shared distance of each other. Most outlines touch themselves nowhere;
// sorted cells answer that for them without cutting the outline into loops.
bool anyVertexRepeats(const List& v, std::size_t count)
{
    std::vector<std::pair<Cell, std::size_t>> cells(count);
    for (std::size_t i = 0; i < count; ++i)
        cells[i] = {cellOf(v[i]), i};
    std::sort(cells.begin(), cells.end());
    for (const auto& [cell, i] : cells)
        for (long long dx = -1; dx <= 1; ++dx) {
            const Cell from{cell.first + dx, cell.second - 1};
            auto it =
                std::lower_bound(cells.begin(), cells.end(), std::make_pair(from, std::size_t{0}));
            for (; it != cells.end() && it->first.first == from.first &&
                   it->first.second <= cell.second + 1;
                 ++it) {
                const std::size_t j = it->second;
                if (j != i && std::fabs(v[j].x - v[i].x) <= kSharedVertex &&
                    std::fabs(v[j].y - v[i].y) <= kSharedVertex)
                    return true;
            }
        }
    return false;
}

// The loops of a closed outline (its last vertex back on its first), each
// closed from its last vertex to its first, cut where the outline reaches a
// vertex it has passed before.
std::vector<List> loopsOf(const List& ring)
{
    List v(ring);
    if (v.size() > 1 && std::fabs(v.front().x - v.back().x) <= kSharedVertex &&
        std::fabs(v.front().y - v.back().y) <= kSharedVertex)
        v.pop_back();
    else if (!v.empty())
        v.back().bulge = 0.0; // closed by a straight chord
    // The walk so far, and where each of its vertices lies on a grid of
    // cells of the shared distance (a vertex is searched in its cell and
    // the eight around it).
    List walk;
    std::map<Cell, std::vector<std::size_t>> cells;
    std::vector<List> loops;
    for (const TPolyVertex& p : v) {
        const auto [cx, cy] = cellOf(p);
        std::size_t earlier = walk.size();
        for (long long dx = -1; dx <= 1 && earlier == walk.size(); ++dx)
            for (long long dy = -1; dy <= 1 && earlier == walk.size(); ++dy) {
                const auto it = cells.find({cx + dx, cy + dy});
                if (it == cells.end())
                    continue;
                for (std::size_t k : it->second)
                    if (std::fabs(walk[k].x - p.x) <= kSharedVertex &&
                        std::fabs(walk[k].y - p.y) <= kSharedVertex)
                        earlier = k;
            }
        if (earlier == walk.size()) {
            cells[cellOf(p)].push_back(walk.size());
            walk.push_back(p);
            continue;
        }
        // Back on a vertex of the walk: what was walked since is a loop.
        loops.emplace_back(walk.begin() + static_cast<std::ptrdiff_t>(earlier), walk.end());
        for (std::size_t k = earlier + 1; k < walk.size(); ++k) {
            std::vector<std::size_t>& in = cells[cellOf(walk[k])];
            in.erase(std::remove(in.begin(), in.end(), k), in.end());
        }
        walk.resize(earlier + 1);
        walk.back().bulge = p.bulge;
    }
    if (walk.size() > 1)
        loops.push_back(walk);
    return loops;
}

// The middle of the first segment of a loop that has a length.
bool pointOfLoop(const List& loop, double& x, double& y)
{
    for (std::size_t i = 0; i < loop.size(); ++i) {
        dnx::Piece piece;
        if (dnx::pieceOf(loop[i], loop[(i + 1) % loop.size()], piece)) {
            dnx::pointOnPiece(piece, piece.length / 2.0, 0.0, x, y);
            return true;
        }
    }
    return false;
}

// The area a closed outline encloses; 0 when the kernel cannot measure it.
double enclosedArea(const List& ring)
{
    const bool closes = ring.size() > 1 &&
                        std::fabs(ring.front().x - ring.back().x) <= kSharedVertex &&
                        std::fabs(ring.front().y - ring.back().y) <= kSharedVertex;
    const std::vector<List> loops = anyVertexRepeats(ring, closes ? ring.size() - 1 : ring.size())
                                        ? loopsOf(ring)
                                        : std::vector<List>{};
    double sum = 0.0;
    if (loops.size() <= 1) {
        if (hc::area(dnx::curveOf(ring), hc::AreaSign::kAbsolute, sum) != hc::Status::kOk)
            return 0.0;
        return sum;
    }
    std::vector<double> areas(loops.size(), 0.0);
    std::vector<dnx::LoopPoint> points(loops.size());
    for (std::size_t i = 0; i < loops.size(); ++i)
        // A loop of no extent has no point and adds nothing.
        points[i].usable = hc::area(dnx::curveOf(loops[i], true), hc::AreaSign::kAbsolute,
                                    areas[i]) == hc::Status::kOk &&
                           pointOfLoop(loops[i], points[i].x, points[i].y);
    const std::vector<char> holes = dnx::enclosedOddly(loops, points);
    for (std::size_t i = 0; i < loops.size(); ++i)
        if (points[i].usable)
            sum += holes[i] ? -areas[i] : areas[i];
    return std::max(sum, 0.0);
}

} // namespace

double DNXUtil::CalcPLArea(const wchar_t* handle)
{
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    List list;
    ZcDbObjectId id;
    if (handle && db && db->getZcDbObjectId(id, false, ZcDbHandle(handle)) == Zcad::eOk)
        (void)getPolyVertices(id, list); // an unreadable entity leaves the list empty
    const std::size_t n = list.size();
    if (n < 3)
        return -1.0;
    const bool ring = std::fabs(list.front().x - list.back().x) <= 1e-4 &&
                      std::fabs(list.front().y - list.back().y) <= 1e-4;

    if (anySegmentsCross(list))
        return -2.0;

    const List line = cleaned(list);
    const List chord = cleaned({list.front(), list.back()});
    if (ring || chord.size() < 2 || line.size() < 2) {
        // A polyline that closes on itself: the area of its ring.
        return line.size() < 2 ? 0.0 : enclosedArea(line);
    }
    // Open: the lobes between the chord from its first to its last vertex
    // and the polyline, whichever side of the chord each lies on.
    List straight = chord;
    straight.front().bulge = 0.0;
    double sum = 0.0;
    for (double a : regionAreas(straight, line))
        sum += std::fabs(a);
    return sum;
}
