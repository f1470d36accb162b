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
#include <utility>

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

// True when segments l and m of the list (l != m) meet anywhere but at a
// vertex of m, seen from either segment: at a point away from the vertices
// of one of them. Arcs are taken as arcs, on both sides.
bool segmentsCross(const List& v, const std::vector<Segment>& s, std::size_t l, std::size_t m)
{
    if (!s[l].usable || !s[m].usable)
        return false;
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

// True when two segments of the list cross.
// Only segments whose boxes share a cell of a grid over the polyline are
// tested, each pair in one cell, sorted and swept along x there: near
// linear in the number of vertices where testing every pair took seconds
// for a survey boundary of ten thousand vertices.
bool anySegmentsCross(const List& v)
{
    const std::size_t segments = v.size() - 1;
    std::vector<Box> boxes(segments);
    std::vector<Segment> pieces(segments);
    Box all = boxOf(v[0], v[1]);
    for (std::size_t i = 0; i < segments; ++i) {
        pieces[i].usable = dnx::pieceOf(v[i], v[i + 1], pieces[i].piece);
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
        double a = 0.0;
        if (line.size() < 2 ||
            hc::area(dnx::curveOf(line), hc::AreaSign::kAbsolute, a) != hc::Status::kOk)
            return 0.0;
        return a;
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
