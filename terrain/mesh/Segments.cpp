// Segments.cpp - forcing segments (break lines) into the triangulation,
// marking the convex hull, carving holes and concavities, and spreading
// regional attributes and area bounds.
//
// A segment is followed from its first vertex: along edges that lie on it,
// through vertices that lie exactly on it, and across the triangles it cuts.
// The triangles cut between two vertices of the segment are taken out and the
// polygons on either side retriangulated, each by the constrained Delaunay
// rule for a pseudo-polygon, so that the piece becomes an edge. Where the
// segment meets another one, that one is cut at a new vertex at the crossing
// and the segment goes on from there.
//
// The crossing is rounded to the nearest representable point, which lies a
// little off both segments. Usually it can still split the crossed edge in
// place; when it cannot (a triangle beside the edge would fold over), the
// crossed segment is released, the vertex inserted where it lies and that
// segment bent through it like the new one. A crossing within rounding of a
// vertex around it is taken to be at that vertex, and a segment that runs
// along one bent by rounding follows it, so that overlapping segments share
// their edges and no vertex is made right next to another. Every step makes
// an edge or a vertex on the way, so each segment ends as a chain of
// subsegments from its first vertex to its last; nothing is left out and no
// step count limits it.
#include "Mesh.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace qvmesh {
namespace {

// Thrown when a guard of segment insertion is reached. With exact predicates
// only a fault of the generator can get there (every loop below ends on a
// valid mesh); assertion builds then stop at once, others leave the segment
// as it stands and go on with the next one, the mesh still valid. With plain
// predicates (the X switch) a wrong sign can get there too, and that is no
// fault: the segment is left as it stands.
struct SegmentFailed {};

[[noreturn]] void guardReached(bool plain)
{
    assert(plain && "segment insertion reached a loop guard");
    (void)plain;
    throw SegmentFailed{};
}

// How deep releasing a crossed segment may nest (bending it through a
// crossing can meet another crossing within rounding of the first).
constexpr int kMaxBends = 64;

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

// A handle whose origin is v, or whose origin is at v's place when v is a
// duplicate left out of the mesh: the stored one while it is still right,
// else found by location, else by looking at every triangle (a walk that
// gave up must not lose a vertex that is there). kDeadTri only when the
// mesh has no triangle.
u32 Mesh::vertexHandle(u32 v)
{
    u32 h = V[v].tri;
    if (h != kDeadTri && !isOuter(h) && !triDead(tri(h)) && org(h) == v)
        return h;
    h = hullHandle();
    if (isOuter(h))
        return kDeadTri;
    if (locate(V[v].x, V[v].y, h) != kOnVertex) {
        h = findVertexByScan(V[v].x, V[v].y);
        if (h == kDeadTri)
            return kDeadTri;
    }
    V[v].tri = h;
    return h;
}

u32 Mesh::findVertexByScan(double x, double y) const
{
    for (u32 t = 1; t < tUsed; ++t) {
        if (triDead(t))
            continue;
        for (int slot = 0; slot < 3; ++slot) {
            const Vertex& w = V[corner(t, slot)];
            if (w.x == x && w.y == y)
                return handle(t, (slot + 2) % 3); // the orientation whose origin it is
        }
    }
    return kDeadTri;
}

u32 Mesh::findTriangleByScan(double x, double y) const
{
    for (u32 t = 1; t < tUsed; ++t) {
        if (triDead(t))
            continue;
        u32 h = handle(t, 0);
        if (orientPt(org(h), dest(h), x, y) >= 0.0 && orientPt(dest(h), apex(h), x, y) >= 0.0 &&
            orientPt(apex(h), org(h), x, y) >= 0.0)
            return h;
    }
    return kDeadTri;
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
    // A full turn around o is more than any valid mesh needs.
    u32 guard = 0;
    while (left) {
        h = onext(h);
        if (isOuter(h) || ++guard > tLive)
            guardReached(sw.plain);
        rightccw = -leftccw;
        leftccw = orient(target, o, apex(h));
        left = leftccw > 0.0;
    }
    while (right) {
        u32 s = sym(h);
        if (isOuter(s) || ++guard > tLive)
            guardReached(sw.plain);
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

// Distance from w to the segment from a to b, or infinity where w lies
// beyond an end of it.
double Mesh::offSegment(u32 w, u32 a, u32 b) const
{
    const double dx = V[b].x - V[a].x, dy = V[b].y - V[a].y;
    const double wx = V[w].x - V[a].x, wy = V[w].y - V[a].y;
    const double len2 = dx * dx + dy * dy;
    const double along = wx * dx + wy * dy;
    if (along <= 0.0 || along > len2)
        return HUGE_VAL;
    return std::fabs(dx * wy - dy * wx) / std::sqrt(len2);
}

// A subsegment edge out of the origin of h whose other end lies on the
// segment toward target within the rounding of crossings, nearer to the
// target, or kDeadTri. Crossings bend segments by that much; a segment that
// runs along a bent one follows it instead of crossing it again and again.
u32 Mesh::segmentAlong(u32 h, u32 target)
{
    const u32 a = org(h);
    u32 best = kDeadTri;
    double bestOff = snap;
    const double toTarget = distance2(a, target);
    auto consider = [&](u32 g) {
        if (tspivot(g) == kNoSub || !(distance2(dest(g), target) < toTarget))
            return; // no subsegment, or no nearer to the target
        double off = offSegment(dest(g), a, target);
        if (off <= bestOff) {
            best = g;
            bestOff = off;
        }
    };
    // Counterclockwise around a, then clockwise when the boundary stops it.
    u32 g = h;
    u32 guard = 0;
    do {
        consider(g);
        g = onext(g);
        if (++guard > tLive)
            guardReached(sw.plain);
    } while (!isOuter(g) && g != h);
    if (isOuter(g)) {
        g = h;
        while (!isOuter(sym(g))) {
            g = lnext(sym(g));
            consider(g);
            if (++guard > tLive)
                guardReached(sw.plain);
        }
    }
    return best;
}

// Inserts v, a vertex not yet in the mesh, by location from h (an edge near
// it). Returns the result of the insertion, with h as insertVertex leaves it;
// a point exactly on a subsegment splits it.
Mesh::Insertion Mesh::insertNear(u32 v, u32& h)
{
    Insertion r = insertVertex(v, h, kNoSub, false, false);
    if (r == kNotInserted) {
        // The walk gave up: start in the triangle that holds the point.
        h = findTriangleByScan(V[v].x, V[v].y);
        if (h == kDeadTri)
            guardReached(sw.plain); // outside the mesh: the point came from inside it
        r = insertVertex(v, h, kNoSub, false, false);
    }
    if (r == kViolating)
        r = insertVertex(v, h, tspivot(h), false, false);
    if (r == kNotInserted || r == kViolating)
        guardReached(sw.plain);
    return r;
}

// The segment from a toward target crosses the subsegment on edge e, from p
// to q, between p and q. Cuts that segment at the crossing and returns the
// vertex there: a new one, or one that is already there (p, q, a, or the far
// corner of a triangle beside p-q) when the rounded crossing falls within
// rounding of it, so that no vertex is made right next to another.
u32 Mesh::cutConstraint(u32 e, u32 a, u32 target)
{
    const u32 p = org(e), q = dest(e);
    const double px = V[p].x, py = V[p].y, qx = V[q].x, qy = V[q].y;
    const double tx = qx - px, ty = qy - py;
    const double ex = V[target].x - V[a].x, ey = V[target].y - V[a].y;
    const double ux = px - V[target].x, uy = py - V[target].y;
    const double den = ty * ex - tx * ey;
    double s = (ey * ux - ex * uy) / den;
    if (!(s > 0.0 && s < 1.0)) {
        // So nearly parallel that rounding put the crossing off p-q, or the
        // plain determinant vanished; the segment does leave through p-q, and
        // the exact sides of p and q tell how far along it the line passes.
        double sp = std::fabs(orient(a, target, p)), sq = std::fabs(orient(a, target, q));
        s = sp / (sp + sq);
    }
    if (s <= 0.0)
        return p;
    if (s >= 1.0)
        return q;
    const double cx = px + s * tx, cy = py + s * ty;
    u32 nearest = kNoVertex;
    double nearestDist = snap;
    const u32 far = isOuter(sym(e)) ? kNoVertex : apex(sym(e));
    for (u32 w : {p, q, apex(e), far, a}) {
        if (w == kNoVertex)
            continue;
        double d = std::hypot(cx - V[w].x, cy - V[w].y);
        if (d <= nearestDist && (nearest == kNoVertex || d < nearestDist)) {
            nearest = w;
            nearestDist = d;
        }
    }
    if (nearest == p || nearest == q)
        return nearest;
    const u32 sh = tspivot(e);
    const int mark = smark(sh);
    if (nearest != kNoVertex) {
        releaseSubsegment(e);
        bendThrough(p, nearest, q, mark);
        return nearest;
    }

    u32 c = makeVertex(cx, cy, mark);
    if (vertexAttribs > 0) {
        const std::size_t na = std::size_t(vertexAttribs);
        for (std::size_t k = 0; k < na; ++k) {
            double ap = vattr[p * na + k], aq = vattr[q * na + k];
            vattr[c * na + k] = ap + s * (aq - ap);
        }
    }
    u32 h = e;
    if (insertVertex(c, h, sh, false, false) == kSuccessful) {
        V[c].tri = h;
        if (steinerLeft > 0)
            --steinerLeft;
        return c;
    }

    // Splitting p-q in place would fold a triangle beside it over: release
    // that segment, put the vertex where it lies, and bend the segment
    // through it.
    releaseSubsegment(e);
    h = e;
    if (insertNear(c, h) == kDuplicate) {
        // Rounded onto a vertex that is already there: the segments meet there.
        const u32 w = org(h);
        killVertex(c);
        c = w;
    } else {
        V[c].tri = h;
        if (steinerLeft > 0)
            --steinerLeft;
    }
    bendThrough(p, c, q, mark);
    return c;
}

void Mesh::releaseSubsegment(u32 e)
{
    const u32 sh = tspivot(e);
    tsdissolve(e);
    tsdissolve(sym(e));
    killSubsegment(sh >> 2);
}

// Remakes a released segment from p to q as the two from p to w and from w
// to q.
void Mesh::bendThrough(u32 p, u32 w, u32 q, int mark)
{
    if (++bends > kMaxBends)
        guardReached(sw.plain);
    u32 from = p;
    advance(from, w, mark, true);
    from = w;
    advance(from, q, mark, true);
    --bends;
    // Released, the edge from p to q (where it is still an edge) may fail the
    // circle test that the segment used to exempt it from; a flip there can
    // spoil edges around it in turn.
    std::vector<EdgeRef> around;
    for (u32 v : {p, w, q}) {
        const u32 start = vertexHandle(v);
        u32 g = start;
        u32 guard = 0;
        do {
            around.push_back(EdgeRef{v, dest(g), g});
            around.push_back(EdgeRef{dest(g), apex(g), lnext(g)});
            g = onext(g);
            if (++guard > tLive)
                guardReached(sw.plain);
        } while (!isOuter(g) && g != start);
        if (isOuter(g)) {
            g = start;
            while (!isOuter(sym(g))) {
                g = lnext(sym(g));
                around.push_back(EdgeRef{v, dest(g), g});
                around.push_back(EdgeRef{dest(g), apex(g), lnext(g)});
                if (++guard > tLive)
                    guardReached(sw.plain);
            }
        }
    }
    lawsonFlips(around, false);
}

// ---- Following a segment --------------------------------------------------------------

// Makes subsegments with marker mark from a toward target, along edges on the
// segment, through vertices on it and across crossings; a is left at the last
// vertex reached. Returns true when target is reached. Without dig it stops
// (false) where the segment would have to cut through plain edges; with dig
// it retriangulates those and always reaches target.
bool Mesh::advance(u32& a, u32 target, int mark, bool dig)
{
    // Crossings still to reach on the way, the target at the bottom.
    std::vector<u32> targets{target};
    const std::size_t guard = 16 * (std::size_t(tLive) + sLive) + 64;
    for (std::size_t step = 0;; ++step) {
        const u32 t = targets.back();
        if (a == t || sameXY(a, t)) {
            targets.pop_back();
            if (targets.empty())
                return true;
            continue;
        }
        if (step > guard)
            guardReached(sw.plain);
        u32 h = vertexHandle(a);
        if (h == kDeadTri)
            guardReached(sw.plain);
        a = org(h); // the vertex in the mesh, also for a duplicate
        const u32 along = segmentAlong(h, t);
        if (along != kDeadTri) {
            // A segment already runs this way, bent by rounding: share it.
            insertSubsegment(along, mark);
            a = dest(along);
            V[a].tri = lnext(along);
            continue;
        }
        const int dir = findDirection(h, t);
        if (dir == 1 || sameXY(apex(h), t)) {
            // Along the edge to the apex.
            insertSubsegment(lprev(h), mark);
            a = apex(h);
            V[a].tri = lprev(h);
            continue;
        }
        if (dir == 2 || sameXY(dest(h), t)) {
            insertSubsegment(h, mark);
            a = dest(h);
            V[a].tri = lnext(h);
            continue;
        }
        u32 e = lnext(h); // the edge opposite a, from its right end to its left
        if (tspivot(e) != kNoSub) {
            u32 c = cutConstraint(e, a, t);
            targets.push_back(c);
            continue;
        }
        if (!dig && targets.size() == 1) {
            V[a].tri = h;
            return false;
        }

        // Walk across the triangles the segment cuts, up to a vertex on it or
        // a segment crossing it.
        crossed.clear();
        u32 end = kNoVertex;
        while (true) {
            crossed.push_back(e);
            u32 n = sym(e);
            if (isOuter(n) || crossed.size() > tLive)
                guardReached(sw.plain); // the target is inside the convex mesh
            u32 f = apex(n);
            double side = sameXY(f, t) ? 0.0 : orient(a, t, f);
            if (side == 0.0) {
                end = f;
                break;
            }
            e = side > 0.0 ? lnext(n) : lprev(n);
            if (tspivot(e) != kNoSub)
                break;
        }
        if (end == kNoVertex) {
            // Cut the segment met first; the part up to the crossing follows.
            u32 c = cutConstraint(e, a, t);
            targets.push_back(c);
            continue;
        }
        makeEdge(h, end);
        insertSubsegment(recent, mark);
        a = end;
    }
}

// ---- Digging a channel ----------------------------------------------------------------

// h has origin a; the edges in `crossed` are those a segment from a to end
// cuts, each seen from the triangle before it (from its right end to its
// left one), the first being lnext(h). The triangles they border (the
// cavity) are replaced by the constrained Delaunay triangulations of the
// polygons on either side of the segment, which joins a and end by an edge;
// `recent` becomes that edge, from a to end.
//
// The cavity's outline on one side is the chain of vertices that the cut
// edges have there, in order along the segment. It may run out along an
// uncut edge and back (a slit): when a vertex next to the segment has all
// its triangles cut, the edge to it from farther away borders the cavity on
// both sides. The new triangles on the two sides of a slit are glued to each
// other.
void Mesh::makeEdge(u32 h, u32 end)
{
    const u32 a = org(h);
    chainL.assign(1, a);
    chainR.assign(1, a);
    outL.clear();
    outR.clear();
    slots.clear();
    infect(h);
    for (u32 e : crossed)
        infect(sym(e));
    // A chain edge seen from the cavity triangle g: what lies across it, and
    // the subsegment on it, which the new triangle there takes over.
    auto side = [this](u32 g) {
        u32 sh = tspivot(g);
        if (sh != kNoSub)
            tsdissolve(g);
        u32 across = sym(g);
        return ChainEdge{across, sh, g, !isOuter(across) && infected(across), kDeadTri};
    };
    chainR.push_back(dest(h));
    outR.push_back(side(h));
    chainL.push_back(apex(h));
    outL.push_back(side(lprev(h)));
    slots.push_back(tri(h));
    for (std::size_t i = 0; i < crossed.size(); ++i) {
        u32 n = sym(crossed[i]);
        slots.push_back(tri(n));
        u32 f = apex(n);
        if (i + 1 == crossed.size()) {
            chainR.push_back(f);
            outR.push_back(side(lnext(n)));
            chainL.push_back(f);
            outL.push_back(side(lprev(n)));
        } else if (crossed[i + 1] == lnext(n)) {
            chainL.push_back(f); // f lies left of the segment
            outL.push_back(side(lprev(n)));
        } else {
            chainR.push_back(f);
            outR.push_back(side(lnext(n)));
        }
    }
    assert(chainL.back() == end && chainR.back() == end);
    (void)end;

    // Both polygons are handed over with the segment as base and the polygon
    // on its left: the left chain from a to end, the right one reversed.
    std::size_t next = 0;
    u32 left = fillPolygon(chainL, outL, next);
    std::reverse(chainR.begin(), chainR.end());
    std::reverse(outR.begin(), outR.end());
    u32 right = fillPolygon(chainR, outR, next);
    assert(next == slots.size());
    bond(left, right);
    for (auto* out : {&outL, &outR})
        for (const ChainEdge& o : *out)
            if (o.slit)
                for (const ChainEdge& other : *out)
                    if (other.inside == o.across)
                        bond(o.made, other.made);
    recent = left;
    V[a].tri = left;
}

// Triangulates the polygon p[0], p[1], ..., p[m - 1], which lies left of
// its base from p[0] to p[m - 1] (m >= 3), by the constrained Delaunay rule:
// the apex of each base is the vertex whose circle through the base holds no
// other vertex of its part (of vertices on one circle the first wins). The
// triangles take the places slots[next], slots[next + 1], ...; out[k] is the
// chain edge from p[k] to p[k + 1]. Returns the new triangle's base edge,
// from p[0] to p[m - 1], still to be glued; the sides on slits are left in
// out[k].made for the caller to glue.
u32 Mesh::fillPolygon(const std::vector<u32>& p, std::vector<ChainEdge>& out, std::size_t& next)
{
    u32 top = kDeadTri;
    jobs.clear();
    jobs.push_back(FillJob{0, p.size() - 1, kDeadTri});
    while (!jobs.empty()) {
        FillJob job = jobs.back();
        jobs.pop_back();
        if (job.j == job.i + 1) {
            // A chain edge: the new triangle's side meets what lies across.
            ChainEdge& o = out[job.i];
            o.made = job.glue;
            if (isOuter(o.across))
                dissolve(job.glue);
            else if (!o.slit)
                bond(job.glue, o.across);
            if (o.sub != kNoSub)
                tsbond(job.glue, o.sub);
            continue;
        }
        const u32 pi = p[job.i], pj = p[job.j];
        std::size_t best = job.j;
        for (std::size_t k = job.i + 1; k < job.j; ++k) {
            if (!(orient(pi, pj, p[k]) > 0.0))
                continue;
            if (best == job.j || incircle(pi, pj, p[best], p[k]) > 0.0)
                best = k;
        }
        if (best == job.j && sw.plain) {
            // Plain signs put no vertex beside the base: a triangle the
            // wrong way round keeps the mesh whole, where giving up half way
            // through the cavity would not.
            best = job.i + 1;
        }
        if (best == job.j || next >= slots.size())
            guardReached(sw.plain); // a polygon with no vertex beside its base
        const u32 t = slots[next++];
        T[t].v[0] = p[best];
        T[t].v[1] = pi;
        T[t].v[2] = pj;
        const u32 base = handle(t, 0); // pi -> pj, apex p[best]
        V[pi].tri = base;
        V[pj].tri = lnext(base);
        V[p[best]].tri = lprev(base);
        if (job.glue == kDeadTri)
            top = base;
        else
            bond(base, job.glue);
        // The part before p[best] is taken first.
        jobs.push_back(FillJob{best, job.j, lnext(base)});
        jobs.push_back(FillJob{job.i, best, lprev(base)});
    }
    return top;
}

// ---- Flips ---------------------------------------------------------------------------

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

// Flips every listed edge (and, after a flip, the four around it) whose far
// vertex lies inside the circle of its triangle, unless it holds a
// subsegment or is on the boundary. Such a quadrilateral is always convex,
// so every flip is valid; the mesh becomes constrained Delaunay around them.
void Mesh::lawsonFlips(std::vector<EdgeRef>& stack, bool testQuality)
{
    // Every flip lowers the lifted surface, so this ends; the guard only
    // stands for a fault of the generator, which would cost optimality, or
    // for plain predicates, whose wrong signs can flip an edge back and forth.
    const std::size_t guard = (std::size_t(tLive) + 64) * 64;
    std::size_t steps = 0;
    while (!stack.empty()) {
        if (++steps > guard) {
            assert(sw.plain && "Lawson flips do not end");
            break;
        }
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
    // Crossings are rounded to the coordinates' precision; this is what a
    // vertex may then lie off a segment it was made on.
    const double magnitude =
        std::max({std::fabs(xmin), std::fabs(xmax), std::fabs(ymin), std::fabs(ymax)});
    snap = 64.0 * pred.epsilon() * magnitude;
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
        bends = 0;
        try {
            insertSegment(e1, e2, mark);
        } catch (const SegmentFailed&) {
            // A fault of the generator, not of the input: what was made of
            // the segment stays and the next one follows.
        }
    }
    // No pass over the whole mesh follows: every cut, bend and channel
    // leaves the mesh constrained Delaunay around what it changed, a rounded
    // crossing's spokes included, and a pass over millions of edges that
    // finds nothing to flip would cost a third of the run.
}

void Mesh::insertSegment(u32 e1, u32 e2, int mark)
{
    // Followed from each end while it runs along edges or through crossings
    // next to that end, then dug through from the first end; the crossings
    // take their numbers in that order.
    u32 h1 = vertexHandle(e1);
    if (h1 == kDeadTri)
        return; // no triangle to insert it into
    recent = h1;
    u32 a = org(h1);
    if (advance(a, e2, mark, false))
        return;
    u32 h2 = vertexHandle(e2);
    if (h2 == kDeadTri)
        return;
    recent = h2;
    u32 b = org(h2);
    if (advance(b, a, mark, false))
        return;
    advance(a, b, mark, true);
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
