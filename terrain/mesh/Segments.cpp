// Segments.cpp - forcing segments (break lines) into the triangulation,
// marking the convex hull, carving holes and concavities, and spreading
// regional attributes and area bounds.
//
// A segment is first followed from each end while it runs along existing
// edges or meets existing segments; what is left crosses plain edges only.
// Those triangles are removed and the two polygons on either side of the
// segment are retriangulated, each by the constrained Delaunay rule for a
// pseudo-polygon, so that the segment becomes an edge. A segment that
// crosses another one is cut at a new vertex there. A segment that meets an
// internal failure is abandoned alone; the mesh stays valid because every
// change made before the failure was complete.
#include "Mesh.h"

namespace qvmesh {
namespace {

// Thrown to abandon the segment being inserted; the run goes on.
struct SegmentFailed {};

} // namespace

// ---- Subsegments on edges -------------------------------------------------------

void Mesh::insertSubsegment(u32 h, int mark)
{
    u32 o = org(h), d = dest(h);
    if (V[o].mark == 0)
        V[o].mark = mark;
    if (V[d].mark == 0)
        V[d].mark = mark;
    u32 sh = tspivot(h);
    if (sh != kNoSub) {
        if (smark(sh) == 0)
            smark(sh) = mark;
        return;
    }
    u32 s = makeSubsegment();
    S[s].v[0] = d;
    S[s].v[1] = o;
    S[s].mark = mark;
    sh = s << 2;
    tsbond(h, sh);
    tsbond(sym(h), ssym(sh));
}

u32 Mesh::hullHandle()
{
    u32 h = sym(kOuter);
    if (!isOuter(h) && !triDead(tri(h)) && isOuter(sym(h)))
        return h;
    for (u32 t = 1; t < tUsed; ++t) {
        if (triDead(t))
            continue;
        for (int o = 0; o < 3; ++o) {
            if (isOuter(T[t].n[o])) {
                T[0].n[0] = handle(t, o);
                return handle(t, o);
            }
        }
    }
    T[0].n[0] = kOuter;
    return kOuter;
}

// A handle whose origin is v: the stored one while it is still right, else
// found by location.
u32 Mesh::vertexHandle(u32 v)
{
    u32 h = V[v].tri;
    if (h != kDeadTri && !isOuter(h) && !triDead(tri(h)) && org(h) == v)
        return h;
    h = hullHandle();
    if (isOuter(h))
        return kDeadTri;
    if (locate(V[v].x, V[v].y, h) != kOnVertex)
        return kDeadTri;
    V[v].tri = h;
    return h;
}

// ---- Direction search and crossings -------------------------------------------------

// Turns h around its origin until the segment toward target leaves through
// its triangle: 0 through the interior, 1 along the edge to the apex, 2
// along the edge to the destination.
int Mesh::findDirection(u32& h, u32 target)
{
    const u32 o = org(h);
    double leftccw = orient(target, o, apex(h));
    double rightccw = orient(o, target, dest(h));
    bool left = leftccw > 0.0, right = rightccw > 0.0;
    if (left && right) {
        // The target is behind: turn toward the side that is not the boundary.
        if (isOuter(onext(h)))
            left = false;
        else
            right = false;
    }
    u32 guard = 0;
    while (left) {
        h = onext(h);
        if (isOuter(h) || ++guard > tLive)
            throw SegmentFailed{};
        rightccw = -leftccw;
        leftccw = orient(target, o, apex(h));
        left = leftccw > 0.0;
    }
    while (right) {
        u32 s = sym(h);
        if (isOuter(s) || ++guard > tLive)
            throw SegmentFailed{};
        h = lnext(s);
        leftccw = -rightccw;
        rightccw = orient(o, target, dest(h));
        right = rightccw > 0.0;
    }
    if (leftccw == 0.0)
        return 1;
    if (rightccw == 0.0)
        return 2;
    return 0;
}

// The segment from a toward target crosses the subsegment on edge e (from p
// to q). Makes the vertex at the crossing and splits the subsegment there.
// Returns the new vertex, or the endpoint p or q when roundoff puts the
// crossing on one of them (the segment then passes through that vertex).
u32 Mesh::insertCrossing(u32 e, u32 a, u32 target)
{
    u32 p = org(e), q = dest(e);
    const Vertex& vp = V[p];
    const Vertex& vq = V[q];
    double tx = vq.x - vp.x, ty = vq.y - vp.y;
    double ex = V[target].x - V[a].x, ey = V[target].y - V[a].y;
    double ux = vp.x - V[target].x, uy = vp.y - V[target].y;
    double den = ty * ex - tx * ey;
    if (den == 0.0)
        throw SegmentFailed{}; // parallel segments
    double s = (ey * ux - ex * uy) / den;
    double cx = vp.x + s * tx, cy = vp.y + s * ty;
    if (s <= 0.0 || (cx == vp.x && cy == vp.y))
        return p;
    if (s >= 1.0 || (cx == vq.x && cy == vq.y))
        return q;
    u32 sh = tspivot(e);
    u32 c = makeVertex(cx, cy, smark(sh));
    if (vertexAttribs > 0) {
        const std::size_t na = std::size_t(vertexAttribs);
        for (std::size_t k = 0; k < na; ++k) {
            double ap = vattr[p * na + k], aq = vattr[q * na + k];
            vattr[c * na + k] = ap + s * (aq - ap);
        }
    }
    u32 h = e;
    if (insertVertex(c, h, sh, false, false) != kSuccessful) {
        killVertex(c);
        throw SegmentFailed{};
    }
    V[c].tri = h;
    if (steinerLeft > 0)
        --steinerLeft;
    return c;
}

// ---- Scouting ---------------------------------------------------------------------

// Follows the segment from the origin of h toward target along edges and
// through crossings. Returns true when the segment is complete; otherwise
// h is left with the last vertex reached as origin, the segment leaving it
// through the interior of h's triangle across a plain edge.
bool Mesh::scout(u32& h, u32 target, int mark)
{
    u32 guard = 0;
    while (true) {
        if (++guard > tLive + 16)
            throw SegmentFailed{};
        int dir = findDirection(h, target);
        u32 a = org(h);
        if (sameXY(apex(h), target)) {
            insertSubsegment(lprev(h), mark);
            return true;
        }
        if (sameXY(dest(h), target)) {
            insertSubsegment(h, mark);
            return true;
        }
        if (dir == 1) {
            insertSubsegment(lprev(h), mark);
            h = lprev(h);
            V[org(h)].tri = h;
            continue;
        }
        if (dir == 2) {
            insertSubsegment(h, mark);
            h = lnext(h);
            V[org(h)].tri = h;
            continue;
        }
        u32 e = lnext(h);
        if (tspivot(e) == kNoSub)
            return false;
        u32 c = insertCrossing(e, a, target);
        if (c == org(e)) {
            // Through p, the destination of h: that edge is h itself.
            insertSubsegment(h, mark);
            h = lnext(h);
            V[org(h)].tri = h;
            continue;
        }
        if (c == dest(e)) {
            // Through q, the apex of h.
            insertSubsegment(lprev(h), mark);
            h = lprev(h);
            V[org(h)].tri = h;
            continue;
        }
        // The edge from c back to a exists: c split the edge opposite a.
        u32 hc = V[c].tri;
        int back = findDirection(hc, a);
        (void)back;
        if (apex(hc) == a)
            hc = onext(hc);
        if (dest(hc) != a)
            throw SegmentFailed{};
        insertSubsegment(hc, mark);
        h = hc;
        continue;
    }
}

// ---- Digging a channel ----------------------------------------------------------------

// A handle of the edge joining u and v (either direction), using hint when it
// still denotes that edge; kDeadTri when u and v are not joined.
u32 Mesh::findEdge(u32 u, u32 v, u32 hint)
{
    if (hint != kDeadTri && !isOuter(hint) && !triDead(tri(hint))) {
        u32 o = org(hint), d = dest(hint);
        if ((o == u && d == v) || (o == v && d == u))
            return hint;
    }
    return findEdgeAround(u, v);
}

u32 Mesh::findEdgeAround(u32 u, u32 v)
{
    const u32 start = vertexHandle(u);
    if (start == kDeadTri)
        return kDeadTri;
    // Counterclockwise around u, then clockwise when the boundary stops it.
    u32 g = start;
    for (u32 i = 0; i <= tLive; ++i) {
        if (dest(g) == v)
            return g;
        if (apex(g) == v)
            return lprev(g);
        g = onext(g);
        if (isOuter(g) || g == start)
            break;
    }
    if (!isOuter(g))
        return kDeadTri;
    g = start;
    for (u32 i = 0; i <= tLive; ++i) {
        u32 s = sym(g);
        if (isOuter(s))
            return kDeadTri;
        g = lnext(s);
        if (dest(g) == v)
            return g;
        if (apex(g) == v)
            return lprev(g);
    }
    return kDeadTri;
}

// Makes the segment from a to b an edge. The walk from a lists the edges
// that the segment crosses; a vertex met on the way or a subsegment crossed
// ends the list early and the rest follows in the next round. The listed
// edges are flipped, each once its two triangles form a convex quadrilateral,
// until none crosses the segment; the edges made on the way are then
// flipped back toward the constrained Delaunay triangulation.
void Mesh::digSegment(u32 a, u32 b, int mark)
{
    std::vector<u32> targets{b};
    std::vector<EdgeRef> crossing;
    u32 rounds = 0;
    while (!targets.empty()) {
        u32 target = targets.back();
        if (a == target || sameXY(a, target)) {
            targets.pop_back();
            continue;
        }
        if (++rounds > 4096 || targets.size() > 64)
            throw SegmentFailed{};
        u32 h = vertexHandle(a);
        if (h == kDeadTri)
            throw SegmentFailed{};
        int dir = findDirection(h, target);
        if (sameXY(apex(h), target)) {
            insertSubsegment(lprev(h), mark);
            a = target;
            continue;
        }
        if (sameXY(dest(h), target)) {
            insertSubsegment(h, mark);
            a = target;
            continue;
        }
        if (dir == 1) {
            insertSubsegment(lprev(h), mark);
            a = apex(h);
            V[a].tri = lprev(h);
            continue;
        }
        if (dir == 2) {
            insertSubsegment(h, mark);
            a = dest(h);
            V[a].tri = lnext(h);
            continue;
        }

        // Walk the triangles the segment crosses.
        crossing.clear();
        u32 e = lnext(h); // crossed edge, from the right side to the left one
        u32 end = kNoVertex;
        u32 crossedSub = kDeadTri;
        while (true) {
            if (tspivot(e) != kNoSub) {
                crossedSub = e;
                break;
            }
            crossing.push_back(EdgeRef{org(e), dest(e), e});
            u32 n = sym(e);
            if (isOuter(n) || crossing.size() > tLive)
                throw SegmentFailed{};
            u32 f = apex(n);
            double side = (f == target || sameXY(f, target)) ? 0.0 : orient(a, target, f);
            if (side == 0.0) {
                end = f;
                break;
            }
            e = side > 0.0 ? lnext(n) : lprev(n);
        }
        if (crossedSub != kDeadTri) {
            // Cut the crossed subsegment first, then reach its crossing.
            u32 c = insertCrossing(crossedSub, a, target);
            targets.push_back(c);
            continue;
        }
        flipChannel(a, end, crossing, mark);
        a = end;
    }
}

void Mesh::flipChannel(u32 a, u32 b, std::vector<EdgeRef>& crossing, int mark)
{
    const std::size_t k = crossing.size();
    const std::size_t limit = 16 + 4 * k * k;
    std::vector<EdgeRef> fresh;
    std::size_t head = 0, steps = 0;
    auto opposite = [&](u32 p, u32 q) {
        double s1 = orient(a, b, p), s2 = orient(a, b, q);
        return (s1 > 0.0 && s2 < 0.0) || (s1 < 0.0 && s2 > 0.0);
    };
    // The queue is the vector itself; entries before head are done.
    while (head < crossing.size()) {
        if (++steps > limit)
            throw SegmentFailed{};
        EdgeRef e = crossing[head++];
        u32 h = findEdge(e.u, e.v, e.hint);
        if (h == kDeadTri)
            throw SegmentFailed{};
        u32 top = sym(h);
        if (isOuter(top))
            throw SegmentFailed{};
        u32 p = apex(h), q = apex(top);
        double o1 = orient(p, q, e.u), o2 = orient(p, q, e.v);
        if (!((o1 > 0.0 && o2 < 0.0) || (o1 < 0.0 && o2 > 0.0))) {
            crossing.push_back(EdgeRef{e.u, e.v, h}); // not convex yet
            continue;
        }
        flip(h);
        // h now runs q -> p.
        V[q].tri = h;
        V[p].tri = lnext(h);
        if (opposite(p, q))
            crossing.push_back(EdgeRef{q, p, h});
        else
            fresh.push_back(EdgeRef{q, p, h});
    }

    u32 s = findEdge(a, b, kDeadTri);
    if (s == kDeadTri)
        throw SegmentFailed{};
    insertSubsegment(s, mark);
    V[a].tri = s;
    recent = s;

    // Lawson flips over the new edges and those around every flip.
    lawsonFlips(fresh, 64 + 16 * (k + 1) * (k + 1), false);
}

// Flips every listed edge (and, after a flip, the four around it) whose far
// vertex lies inside the circle of its triangle, unless it holds a
// subsegment or is on the boundary. Such a quadrilateral is always convex,
// so every flip is valid; the mesh becomes constrained Delaunay around them.
void Mesh::lawsonFlips(std::vector<EdgeRef>& stack, std::size_t limit, bool testQuality)
{
    std::size_t steps = 0;
    while (!stack.empty()) {
        if (++steps > limit)
            break; // the mesh is valid; only optimality would be lost
        EdgeRef e = stack.back();
        stack.pop_back();
        u32 h = findEdge(e.u, e.v, e.hint);
        if (h == kDeadTri || (sw.useSegments && tspivot(h) != kNoSub))
            continue;
        u32 top = sym(h);
        if (isOuter(top))
            continue;
        u32 r = org(h), l = dest(h), p = apex(h), q = apex(top);
        if (!(incircle(r, l, p, q) > 0.0))
            continue;
        flip(h);
        if (testQuality) {
            testTriangle(h);
            testTriangle(sym(h));
        }
        stack.push_back(EdgeRef{l, p, lprev(sym(h))});
        stack.push_back(EdgeRef{p, r, lnext(h)});
        stack.push_back(EdgeRef{r, q, lprev(h)});
        stack.push_back(EdgeRef{q, l, lnext(sym(h))});
    }
}

// ---- All segments -------------------------------------------------------------------

void Mesh::insertSegments(const triangulateio& in)
{
    const long long count =
        in.numberofsegments > 0 && in.segmentlist != nullptr ? in.numberofsegments : 0;
    if (count > 0) {
        // The vertex-to-triangle map: the last handle written for an origin wins.
        for (u32 t = 1; t < tUsed; ++t) {
            if (triDead(t))
                continue;
            for (int o = 0; o < 3; ++o) {
                u32 h = handle(t, o);
                V[org(h)].tri = h;
            }
        }
    }
    lastPercent = -1;
    report(0);
    const long long first = sw.firstNumber;
    for (long long j = 1; j <= count; ++j) {
        report(int(100 * j / count));
        long long n1 = in.segmentlist[2 * (j - 1)];
        long long n2 = in.segmentlist[2 * (j - 1) + 1];
        if (n1 < first || n1 >= first + inputCount || n2 < first || n2 >= first + inputCount)
            continue;
        u32 e1 = idOf[std::size_t(n1 - first)], e2 = idOf[std::size_t(n2 - first)];
        if (sameXY(e1, e2))
            continue;
        int mark = in.segmentmarkerlist != nullptr ? in.segmentmarkerlist[j - 1] : 0;
        try {
            insertSegment(e1, e2, mark);
        } catch (const SegmentFailed&) {
            // Abandoned: what was inserted of it stays, the next one follows.
        }
    }
    if (count > 0)
        restoreDelaunay();
}

// The flips around each segment and each crossing keep the mesh constrained
// Delaunay in exact arithmetic. A crossing vertex is rounded off both
// segments, though, and a later segment's channel can then leave an edge
// beside it that fails the circle test and that no local pass looks at
// again: one pass over every edge settles them.
void Mesh::restoreDelaunay()
{
    std::vector<EdgeRef> edges;
    for (u32 t = 1; t < tUsed; ++t) {
        if (triDead(t))
            continue;
        for (int o = 0; o < 3; ++o) {
            u32 h = handle(t, o);
            if (org(h) < dest(h))
                edges.push_back(EdgeRef{org(h), dest(h), h});
        }
    }
    lawsonFlips(edges, 64 + 16 * edges.size(), false);
}

void Mesh::insertSegment(u32 e1, u32 e2, int mark)
{
    // An endpoint may be a duplicate that the triangulation left out; its
    // twin in the mesh stands for it.
    u32 h1 = vertexHandle(e1);
    if (h1 == kDeadTri)
        return; // endpoint not found: skipped
    recent = h1;
    if (scout(h1, e2, mark))
        return;
    u32 a = org(h1);
    V[a].tri = h1;
    u32 h2 = vertexHandle(e2);
    if (h2 == kDeadTri)
        return;
    recent = h2;
    if (scout(h2, a, mark))
        return;
    u32 b = org(h2);
    V[b].tri = h2;
    digSegment(a, b, mark);
}

// ---- Hull -------------------------------------------------------------------------------

void Mesh::markHull()
{
    const u32 start = hullHandle();
    if (isOuter(start))
        return;
    u32 h = start;
    u32 guard = 0;
    do {
        insertSubsegment(h, 1);
        u32 t = lnext(h);
        while (!isOuter(sym(t))) {
            t = lnext(sym(t));
            if (++guard > 3 * tLive + 3)
                return;
        }
        h = t;
        if (++guard > 3 * tLive + 3)
            return;
    } while (h != start);
}

// ---- Carving ------------------------------------------------------------------------------

void Mesh::carveHoles(const triangulateio& in)
{
    const int regions = in.numberofregions > 0 && in.regionlist != nullptr ? in.numberofregions : 0;
    const int holes =
        !sw.noHoles && in.numberofholes > 0 && in.holelist != nullptr ? in.numberofholes : 0;
    std::vector<u32> regionTri;
    regionTri.reserve(std::size_t(regions));
    std::vector<u32> queue;

    if (!sw.convex) {
        // Concavities: every hull triangle not closed off by a segment.
        const u32 start = hullHandle();
        if (!isOuter(start)) {
            u32 h = start;
            u32 guard = 0;
            do {
                u32 sh = tspivot(h);
                if (sh == kNoSub) {
                    if (!infected(h)) {
                        infect(h);
                        queue.push_back(h);
                    }
                } else if (smark(sh) == 0) {
                    smark(sh) = 1;
                    if (V[org(h)].mark == 0)
                        V[org(h)].mark = 1;
                    if (V[dest(h)].mark == 0)
                        V[dest(h)].mark = 1;
                }
                u32 t = lnext(h);
                while (!isOuter(sym(t)) && ++guard <= 3 * tLive + 3)
                    t = lnext(sym(t));
                h = t;
            } while (h != start && ++guard <= 3 * tLive + 3);
        }
    }

    // Finds the triangle holding (x, y), or kDeadTri.
    auto find = [&](double x, double y) -> u32 {
        if (!(x >= xmin && x <= xmax && y >= ymin && y <= ymax))
            return kDeadTri;
        u32 h = hullHandle();
        if (isOuter(h) || !(orientPt(org(h), dest(h), x, y) > 0.0))
            return kDeadTri;
        Location loc = locate(x, y, h);
        if (loc == kOutside || loc == kGaveUp)
            return kDeadTri;
        return h;
    };
    for (int i = 0; i < holes; ++i) {
        u32 h = find(in.holelist[2 * i], in.holelist[2 * i + 1]);
        if (h != kDeadTri && !infected(h)) {
            infect(h);
            queue.push_back(h);
        }
    }
    // Regions are found before carving: location needs the convex mesh.
    for (int i = 0; i < regions; ++i) {
        u32 h = find(in.regionlist[4 * i], in.regionlist[4 * i + 1]);
        regionTri.push_back(h != kDeadTri && !infected(h) ? h : kDeadTri);
    }

    if (!queue.empty())
        plague(queue);

    if (regions > 0) {
        const int attr = triAttribs - 1;
        if (sw.regionAttrib)
            for (u32 t = 1; t < tUsed; ++t)
                if (!triDead(t))
                    tattr[std::size_t(t) * triAttribs + attr] = 0.0;
        std::vector<u32> spread;
        for (int i = 0; i < regions; ++i) {
            u32 h = regionTri[std::size_t(i)];
            if (h == kDeadTri || triDead(tri(h)))
                continue;
            double attribute = in.regionlist[4 * i + 2];
            double area = in.regionlist[4 * i + 3];
            spread.assign(1, h);
            infect(h);
            for (std::size_t k = 0; k < spread.size(); ++k) {
                u32 t = tri(spread[k]);
                if (sw.regionAttrib)
                    tattr[std::size_t(t) * triAttribs + attr] = attribute;
                if (areaBounds)
                    tarea[t] = area;
                for (int o = 0; o < 3; ++o) {
                    u32 e = handle(t, o);
                    u32 nb = sym(e);
                    if (!isOuter(nb) && !infected(nb) && tspivot(e) == kNoSub) {
                        infect(nb);
                        spread.push_back(nb);
                    }
                }
            }
            for (u32 s : spread)
                uninfect(s);
        }
    }
    hullHandle();
}

void Mesh::plague(std::vector<u32>& queue)
{
    // Spread the infection up to the segments; subsegments between two dying
    // triangles (or a dying one and the outside) die with them.
    for (std::size_t i = 0; i < queue.size(); ++i) {
        u32 t = tri(queue[i]);
        for (int o = 0; o < 3; ++o) {
            u32 h = handle(t, o);
            u32 nb = sym(h);
            u32 sh = tspivot(h);
            if (isOuter(nb) || infected(nb)) {
                if (sh != kNoSub) {
                    killSubsegment(sh >> 2);
                    tsdissolve(h);
                    if (!isOuter(nb))
                        tsdissolve(nb);
                }
            } else if (sh == kNoSub) {
                infect(nb);
                queue.push_back(nb);
            } else {
                S[sh >> 2].t[sh & 1u] = kOuter;
                if (smark(sh) == 0)
                    smark(sh) = 1;
                if (V[org(nb)].mark == 0)
                    V[org(nb)].mark = 1;
                if (V[dest(nb)].mark == 0)
                    V[dest(nb)].mark = 1;
            }
        }
    }

    // Delete the infected triangles, and every vertex left without a
    // surviving triangle around it.
    std::vector<bool> seen(vUsed, false);
    for (u32 q : queue) {
        u32 t = tri(q);
        for (int o = 0; o < 3; ++o) {
            u32 h = handle(t, o);
            u32 v = org(h);
            if (seen[v])
                continue;
            seen[v] = true;
            bool survives = false;
            u32 w = h;
            u32 guard = 0;
            bool boundary = false;
            do {
                if (!infected(w)) {
                    survives = true;
                    break;
                }
                u32 nx = onext(w);
                if (isOuter(nx)) {
                    boundary = true;
                    break;
                }
                w = nx;
            } while (w != h && ++guard <= tLive);
            if (!survives && boundary) {
                w = h;
                guard = 0;
                while (true) {
                    u32 s = sym(w);
                    if (isOuter(s) || ++guard > tLive)
                        break;
                    w = lnext(s);
                    if (!infected(w)) {
                        survives = true;
                        break;
                    }
                }
            }
            if (!survives)
                killVertex(v);
        }
        for (int o = 0; o < 3; ++o) {
            u32 h = handle(t, o);
            u32 nb = sym(h);
            if (isOuter(nb)) {
                --hullSize;
            } else {
                dissolve(nb);
                ++hullSize;
                if (!infected(nb))
                    T[0].n[0] = nb;
            }
        }
        killTriangle(t);
    }
    queue.clear();
}

} // namespace qvmesh
