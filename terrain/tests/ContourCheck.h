// ContourCheck.h - an exact check of the contour lines of a drawing: whether
// pieces of different levels meet, whether a piece meets itself, and whether
// two pieces of one level meet.
//
// Every question is answered with the exact orientation test on the
// coordinates the polylines hold, so a touch at one point counts as well as
// a crossing, however close to collinear the segments are. Segments are
// paired through a uniform grid of cells so that a drawing of a hundred
// thousand segments is checked in well under a second.
#ifndef TERRAIN_TESTS_CONTOURCHECK_H
#define TERRAIN_TESTS_CONTOURCHECK_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "TrigoOrient.h"

namespace contourcheck {

using Point = std::array<double, 2>;

// One contour polyline: its level, whether it is closed, and its vertices
// (a closed piece does not repeat its first vertex).
struct Piece {
    double level = 0.0;
    bool closed = false;
    std::vector<Point> points;
};

struct Findings {
    std::size_t pieces = 0;
    std::size_t segments = 0;
    std::set<std::pair<std::size_t, std::size_t>> otherLevel; // pieces of two levels that meet
    std::set<std::pair<std::size_t, std::size_t>>
        adjacentLevel;                                       // of those, levels one interval apart
    std::set<std::size_t> selfMeeting;                       // pieces that meet themselves
    std::set<std::pair<std::size_t, std::size_t>> sameLevel; // pieces of one level that meet
    std::string first;                                       // the first finding, described

    bool clean() const { return otherLevel.empty() && selfMeeting.empty() && sameLevel.empty(); }
    std::string summary() const
    {
        std::ostringstream s;
        s << pieces << " pieces, " << segments << " segments: " << adjacentLevel.size()
          << " pairs of adjacent levels meet (" << otherLevel.size() << " of any two levels), "
          << selfMeeting.size() << " pieces meet themselves, " << sameLevel.size()
          << " pairs of one level meet" << (first.empty() ? "" : "; first: ") << first;
        return s.str();
    }
};

namespace detail {

inline int sign(double v)
{
    return (v > 0.0) - (v < 0.0);
}

// Whether the closed segments ab and cd have a point in common.
inline bool segmentsMeet(const Point& a, const Point& b, const Point& c, const Point& d)
{
    const int o1 = CCW(a[0], a[1], b[0], b[1], c[0], c[1]);
    const int o2 = CCW(a[0], a[1], b[0], b[1], d[0], d[1]);
    if (o1 * o2 > 0)
        return false;
    const int o3 = CCW(c[0], c[1], d[0], d[1], a[0], a[1]);
    const int o4 = CCW(c[0], c[1], d[0], d[1], b[0], b[1]);
    if (o3 * o4 > 0)
        return false;
    if (o1 != 0 || o2 != 0)
        return true;
    // All four on one line: their spans along an axis in which ab is not
    // degenerate must overlap.
    const int axis = a[0] != b[0] ? 0 : 1;
    const double lo1 = std::min(a[axis], b[axis]), hi1 = std::max(a[axis], b[axis]);
    const double lo2 = std::min(c[axis], d[axis]), hi2 = std::max(c[axis], d[axis]);
    return lo1 <= hi2 && lo2 <= hi1;
}

// Whether the segments ab and bc, which share b, have more than b in
// common: c lies on the line through a and b, on a's side of b.
inline bool foldsBack(const Point& a, const Point& b, const Point& c)
{
    if (CCW(a[0], a[1], b[0], b[1], c[0], c[1]) != 0)
        return false;
    return sign(a[0] - b[0]) == sign(c[0] - b[0]) && sign(a[1] - b[1]) == sign(c[1] - b[1]);
}

struct Segment {
    std::size_t piece;
    std::size_t index; // position of its first vertex in the piece
    Point p, q;
    double x0, y0, x1, y1; // bounding box
};

} // namespace detail

// Checks the pieces; interval is the distance between adjacent levels.
inline Findings check(const std::vector<Piece>& input, double interval)
{
    using detail::Segment;
    Findings f;
    f.pieces = input.size();

    // Consecutive repeated vertices are one vertex: a zero-length step is no crossing.
    std::vector<Piece> pieces = input;
    for (Piece& piece : pieces) {
        auto& v = piece.points;
        v.erase(std::unique(v.begin(), v.end()), v.end());
        while (piece.closed && v.size() > 1 && v.front() == v.back())
            v.pop_back();
    }
    std::vector<std::size_t> segmentCount(pieces.size(), 0);
    std::vector<Segment> segs;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const auto& v = pieces[i].points;
        const std::size_t n = v.size();
        if (n < 2)
            continue;
        const std::size_t m = pieces[i].closed && n > 2 ? n : n - 1;
        segmentCount[i] = m;
        for (std::size_t k = 0; k < m; ++k) {
            const Point& p = v[k];
            const Point& q = v[(k + 1) % n];
            segs.push_back({i, k, p, q, std::min(p[0], q[0]), std::min(p[1], q[1]),
                            std::max(p[0], q[0]), std::max(p[1], q[1])});
        }
    }
    f.segments = segs.size();
    if (segs.empty())
        return f;

    double gx0 = segs[0].x0, gy0 = segs[0].y0, gx1 = segs[0].x1, gy1 = segs[0].y1;
    double lengths = 0.0;
    for (const Segment& s : segs) {
        gx0 = std::min(gx0, s.x0);
        gy0 = std::min(gy0, s.y0);
        gx1 = std::max(gx1, s.x1);
        gy1 = std::max(gy1, s.y1);
        lengths += std::hypot(s.q[0] - s.p[0], s.q[1] - s.p[1]);
    }
    // Cells a few segments long, and no more than about four per segment.
    double cell = 4.0 * lengths / static_cast<double>(segs.size());
    const double span = std::max(gx1 - gx0, gy1 - gy0);
    cell = std::max({cell, span / 4096.0, 1e-9});
    auto column = [&](double x) { return static_cast<std::int64_t>((x - gx0) / cell); };
    auto row = [&](double y) { return static_cast<std::int64_t>((y - gy0) / cell); };
    const std::int64_t columns = column(gx1) + 1;

    std::vector<std::pair<std::int64_t, std::uint32_t>> entries;
    for (std::size_t i = 0; i < segs.size(); ++i)
        for (std::int64_t r = row(segs[i].y0); r <= row(segs[i].y1); ++r)
            for (std::int64_t c = column(segs[i].x0); c <= column(segs[i].x1); ++c)
                entries.emplace_back(r * columns + c, static_cast<std::uint32_t>(i));
    std::sort(entries.begin(), entries.end());

    auto adjacent = [&](const Segment& a, const Segment& b) {
        const std::size_t m = segmentCount[a.piece];
        const std::size_t d = a.index > b.index ? a.index - b.index : b.index - a.index;
        return d == 1 || (pieces[a.piece].closed && m > 2 && d == m - 1);
    };
    auto describe = [&](const char* what, const Segment& a, const Segment& b) {
        if (!f.first.empty())
            return;
        std::ostringstream s;
        s.precision(17);
        s << what << " at levels " << pieces[a.piece].level << " and " << pieces[b.piece].level
          << ": (" << a.p[0] << ", " << a.p[1] << ")-(" << a.q[0] << ", " << a.q[1] << ") and ("
          << b.p[0] << ", " << b.p[1] << ")-(" << b.q[0] << ", " << b.q[1] << ")";
        f.first = s.str();
    };

    for (std::size_t begin = 0; begin < entries.size();) {
        std::size_t end = begin;
        while (end < entries.size() && entries[end].first == entries[begin].first)
            ++end;
        const std::int64_t here = entries[begin].first;
        for (std::size_t i = begin; i < end; ++i)
            for (std::size_t j = i + 1; j < end; ++j) {
                const Segment& a = segs[entries[i].second];
                const Segment& b = segs[entries[j].second];
                const double ox = std::max(a.x0, b.x0), oy = std::max(a.y0, b.y0);
                if (ox > std::min(a.x1, b.x1) || oy > std::min(a.y1, b.y1))
                    continue;
                // Each pair is judged once: in the cell of its boxes' common corner.
                if (row(oy) * columns + column(ox) != here)
                    continue;
                if (a.piece == b.piece) {
                    bool meets;
                    if (!adjacent(a, b)) {
                        meets = detail::segmentsMeet(a.p, a.q, b.p, b.q);
                    } else {
                        // Adjacent segments share one vertex, and only it.
                        const Segment& first =
                            (b.index == a.index + 1 || (a.index > b.index + 1 && b.index == 0)) ? a
                                                                                                : b;
                        const Segment& second = &first == &a ? b : a;
                        meets = detail::foldsBack(first.p, first.q, second.q);
                    }
                    if (meets) {
                        f.selfMeeting.insert(a.piece);
                        describe("a piece meets itself", a, b);
                    }
                    continue;
                }
                if (!detail::segmentsMeet(a.p, a.q, b.p, b.q))
                    continue;
                const auto pair = std::minmax(a.piece, b.piece);
                const double la = pieces[a.piece].level, lb = pieces[b.piece].level;
                if (la == lb) {
                    f.sameLevel.insert(pair);
                    describe("two pieces of one level meet", a, b);
                } else {
                    f.otherLevel.insert(pair);
                    if (std::fabs(std::fabs(la - lb) - interval) < 1e-6 * interval)
                        f.adjacentLevel.insert(pair);
                    describe("pieces of two levels meet", a, b);
                }
            }
        begin = end;
    }
    return f;
}

} // namespace contourcheck

#endif // TERRAIN_TESTS_CONTOURCHECK_H
