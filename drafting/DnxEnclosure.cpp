// DnxEnclosure.cpp - the even-odd nesting of the loops of an outline that
// touches itself, by one sweep over all their chords.
//
// A point lies inside a loop when a ray from it crosses the loop's chords
// an odd number of times, its membership in the circular segments of the
// loop's arcs flipping that; the parity of the loops around a point is
// therefore the parity of the crossings with the chords of all loops but
// its own, plus its memberships in their arcs' segments. The chords of
// loops that do not cross one another keep their left-to-right order along
// a horizontal line, so a sweep from bottom to top keeps them in an ordered
// tree that counts, at each loop's point, the chords right of it.
#include "DnxEnclosure.h"

#include <algorithm>
#include <cstddef>

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include "DnxGeometry.h"
#include "Trigo2W.h"

namespace {

// A chord of a loop that is not level, by its lower and upper end. It
// crosses the horizontal line at y when by <= y < ty, as the ray test
// counts it.
struct Chord {
    double bx, by, tx, ty;
};

double xAt(const Chord& c, double y)
{
    return c.bx + (y - c.by) * (c.tx - c.bx) / (c.ty - c.by);
}

// The sweep's position, and the point asked about.
struct SweepLine {
    const std::vector<Chord>* chords = nullptr;
    double y = 0.0;
    double px = 0.0;
};

// The chords that cross the sweep line, left to right there; the key -1
// stands for the point asked about, before the chords right of it.
struct LeftToRight {
    const SweepLine* line;
    bool operator()(int a, int b) const
    {
        if (a == b)
            return false;
        const std::vector<Chord>& c = *line->chords;
        if (a < 0)
            return line->px < xAt(c[std::size_t(b)], line->y);
        if (b < 0)
            return !(line->px < xAt(c[std::size_t(a)], line->y));
        const Chord &ca = c[std::size_t(a)], &cb = c[std::size_t(b)];
        const double xa = xAt(ca, line->y), xb = xAt(cb, line->y);
        if (xa != xb)
            return xa < xb;
        // Chords that start at one vertex: the one leaning further left
        // above it is left.
        const double la = (ca.tx - ca.bx) / (ca.ty - ca.by), lb = (cb.tx - cb.bx) / (cb.ty - cb.by);
        if (la != lb)
            return la < lb;
        return a < b;
    }
};

using ChordTree = __gnu_pbds::tree<int, __gnu_pbds::null_type, LeftToRight, __gnu_pbds::rb_tree_tag,
                                   __gnu_pbds::tree_order_statistics_node_update>;

// An arc's circular segment: the disc, the chord and the side of the chord
// the arc lies on.
struct ArcSegment {
    double cx, cy, r;
    double ax, ay, bx, by;
    bool counterClockwise;
    std::size_t loop;
};

bool inSegment(const ArcSegment& s, double px, double py)
{
    if (!(Dist2(s.cx, s.cy, px, py) < s.r))
        return false;
    // A counter-clockwise arc lies right of its chord.
    const double side = (s.bx - s.ax) * (py - s.ay) - (s.by - s.ay) * (px - s.ax);
    return s.counterClockwise ? side < 0.0 : side > 0.0;
}

} // namespace

std::vector<char> dnx::enclosedOddly(const std::vector<std::vector<TPolyVertex>>& loops,
                                     const std::vector<LoopPoint>& points)
{
    const std::size_t count = loops.size();
    std::vector<char> odd(count, 0);
    std::vector<Chord> chords;
    std::vector<std::size_t> loopOf;
    std::vector<ArcSegment> arcs;
    // Each loop's own crossings and arc memberships, taken out again below.
    std::vector<int> own(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const std::vector<TPolyVertex>& loop = loops[i];
        const LoopPoint& p = points[i];
        for (std::size_t k = 0; k < loop.size(); ++k) {
            const TPolyVertex& a = loop[k];
            const TPolyVertex& b = loop[(k + 1) % loop.size()];
            if (a.y != b.y) {
                const Chord c = a.y < b.y ? Chord{a.x, a.y, b.x, b.y} : Chord{b.x, b.y, a.x, a.y};
                chords.push_back(c);
                loopOf.push_back(i);
                if (p.usable && c.by <= p.y && p.y < c.ty && p.x < xAt(c, p.y))
                    ++own[i];
            }
            double cx = 0.0, cy = 0.0, r = 0.0;
            if (dnx::segmentArc(a, b, cx, cy, r))
                arcs.push_back({cx, cy, r, a.x, a.y, b.x, b.y, dnx::bulgeOf(a, b) > 0.0, i});
        }
    }

    // Events of the sweep, upward; at one height chords leave before others
    // join, and the points are asked after both (a chord spans by <= y < ty).
    enum Kind : int { kLeave = 0, kJoin = 1, kAsk = 2 };
    struct Event {
        double y;
        int kind;
        std::size_t what;
    };
    std::vector<Event> events;
    events.reserve(2 * chords.size() + count);
    for (std::size_t c = 0; c < chords.size(); ++c) {
        events.push_back({chords[c].by, kJoin, c});
        events.push_back({chords[c].ty, kLeave, c});
    }
    for (std::size_t i = 0; i < count; ++i)
        if (points[i].usable)
            events.push_back({points[i].y, kAsk, i});
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.y != b.y ? a.y < b.y : a.kind != b.kind ? a.kind < b.kind : a.what < b.what;
    });

    SweepLine line;
    line.chords = &chords;
    ChordTree tree{LeftToRight{&line}};
    std::vector<ChordTree::point_iterator> placed(chords.size());
    std::vector<long long> right(count, 0);
    for (const Event& e : events) {
        line.y = e.y;
        switch (e.kind) {
        case kJoin:
            placed[e.what] = tree.insert(int(e.what)).first;
            break;
        case kLeave:
            // By its place, not by comparison: chords that meet at their
            // top compare there in the order they take above it.
            tree.erase(placed[e.what]);
            break;
        default:
            line.px = points[e.what].x;
            right[e.what] =
                static_cast<long long>(tree.size()) - static_cast<long long>(tree.order_of_key(-1));
            break;
        }
    }

    // The arcs' segments, by a sweep of their discs' heights: few outlines
    // have many arcs.
    std::vector<std::size_t> byLow(arcs.size()), asked;
    for (std::size_t k = 0; k < arcs.size(); ++k)
        byLow[k] = k;
    std::sort(byLow.begin(), byLow.end(), [&](std::size_t a, std::size_t b) {
        return arcs[a].cy - arcs[a].r < arcs[b].cy - arcs[b].r;
    });
    for (std::size_t i = 0; i < count; ++i)
        if (points[i].usable)
            asked.push_back(i);
    std::sort(asked.begin(), asked.end(),
              [&](std::size_t a, std::size_t b) { return points[a].y < points[b].y; });
    std::vector<std::size_t> active;
    std::size_t next = 0;
    std::vector<long long> inArcs(count, 0);
    for (std::size_t i : asked) {
        const LoopPoint& p = points[i];
        for (; next < byLow.size() && arcs[byLow[next]].cy - arcs[byLow[next]].r <= p.y; ++next)
            active.push_back(byLow[next]);
        for (std::size_t k = 0; k < active.size();) {
            const ArcSegment& s = arcs[active[k]];
            if (s.cy + s.r < p.y) {
                active[k] = active.back();
                active.pop_back();
                continue;
            }
            if (s.loop != i && inSegment(s, p.x, p.y))
                ++inArcs[i];
            ++k;
        }
    }

    for (std::size_t i = 0; i < count; ++i)
        if (points[i].usable)
            odd[i] = static_cast<char>((right[i] - own[i] + inArcs[i]) % 2 != 0);
    return odd;
}
