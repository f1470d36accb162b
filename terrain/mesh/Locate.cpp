// Locate.cpp - point location by walking, vertex insertion with Delaunay
// flips, vertex deletion, and the edge flip that all of them share.
//
// The walk of point location is bounded: on a mesh spoilt by roundoff or by
// an inconsistent rebuild it could otherwise circle for ever, so it gives up
// after a number of steps no honest walk needs, and the caller treats the
// point as not found.
#include "Mesh.h"

namespace qvmesh {

// ---- Flip ----------------------------------------------------------------------

void Mesh::flip(u32 t)
{
    u32 top = sym(t);
    if (!sw.useSegments) {
        flipBare(t);
        keepVertexMap(t);
        return;
    }
    u32 slb = tspivot(lnext(t)), sbr = tspivot(lprev(t));
    u32 srf = tspivot(lnext(top)), sfl = tspivot(lprev(top));
    flipBare(t);
    auto put = [this](u32 h, u32 sh) {
        if (sh != kNoSub)
            tsbond(h, sh);
        else
            tsdissolve(h);
    };
    put(lnext(t), sbr);
    put(lprev(t), srf);
    put(lnext(top), sfl);
    put(lprev(top), slb);
    keepVertexMap(t);
}

// After a flip of t (now f -> b, its neighbour b -> f), every vertex of the
// two triangles is given a handle of which it is the origin, so that later
// look-ups by vertex rarely need point location.
void Mesh::keepVertexMap(u32 t)
{
    u32 top = sym(t);
    V[org(t)].tri = t;
    V[org(top)].tri = top;
    u32 r = lprev(t), l = lprev(top);
    V[org(r)].tri = r;
    V[org(l)].tri = l;
}

// ---- Location ------------------------------------------------------------------

Mesh::Location Mesh::locate(double x, double y, u32& h)
{
    auto dist2 = [&](u32 v) {
        double dx = V[v].x - x, dy = V[v].y - y;
        return dx * dx + dy * dy;
    };
    if (isOuter(h) || triDead(tri(h)))
        return kOutside;
    double best = dist2(org(h));

    if (recent != kDeadTri && !isOuter(recent) && !triDead(tri(recent))) {
        u32 ro = org(recent);
        if (V[ro].x == x && V[ro].y == y) {
            h = recent;
            return kOnVertex;
        }
        double d = dist2(ro);
        if (d < best) {
            h = recent;
            best = d;
        }
    }

    // Random samples, about the cube root of the triangle count, spread over
    // the blocks of 4092 places of the store.
    while (11ull * samples * samples * samples < tLive)
        ++samples;
    const u32 blockSize = 4092;
    u32 places = tUsed - 1;
    u32 blocks = (places + blockSize - 1) / blockSize;
    if (blocks > 0) {
        u32 perBlock = samples / blocks + 1;
        u32 sampled = samples / perBlock;
        for (u32 b = 0; b < sampled; ++b) {
            u32 inBlock = b == blocks - 1 ? places - b * blockSize : blockSize;
            for (u32 i = 0; i < perBlock; ++i) {
                u32 t = b * blockSize + randomChoice(inBlock) + 1;
                if (triDead(t))
                    continue;
                double d = dist2(corner(t, 1));
                if (d < best) {
                    h = handle(t, 0);
                    best = d;
                }
            }
        }
    }

    u32 o = org(h), d = dest(h);
    if (V[o].x == x && V[o].y == y)
        return kOnVertex;
    if (V[d].x == x && V[d].y == y) {
        h = lnext(h);
        return kOnVertex;
    }
    double ahead = orientPt(o, d, x, y);
    if (ahead < 0.0) {
        h = sym(h);
        // Beyond a boundary edge the point is outside the mesh.
        if (isOuter(h))
            return kOutside;
    } else if (ahead == 0.0) {
        const Vertex& vo = V[o];
        const Vertex& vd = V[d];
        if ((vo.x < x) == (x < vd.x) && (vo.y < y) == (y < vd.y))
            return kOnEdge;
    }
    return preciseLocate(x, y, h);
}

Mesh::Location Mesh::preciseLocate(double x, double y, u32& h)
{
    const u32 limit = inputCount + 2;
    u32 moves = 0;
    // The walk needs the point on the left of its first edge; a computed
    // point (a circumcentre) may have been rounded across it.
    if (orientPt(org(h), dest(h), x, y) < 0.0) {
        h = sym(h);
        if (isOuter(h))
            return kOutside;
    }
    u32 o = org(h), d = dest(h);
    while (true) {
        u32 a = apex(h);
        if (V[a].x == x && V[a].y == y) {
            h = lprev(h);
            return kOnVertex;
        }
        double destorient = orientPt(o, a, x, y);
        double orgorient = orientPt(a, d, x, y);
        bool left;
        if (destorient > 0.0) {
            if (orgorient > 0.0)
                left = (V[a].x - x) * (V[d].x - V[o].x) + (V[a].y - y) * (V[d].y - V[o].y) > 0.0;
            else
                left = true;
        } else if (orgorient > 0.0) {
            left = false;
        } else {
            if (destorient == 0.0) {
                h = lprev(h);
                return kOnEdge;
            }
            if (orgorient == 0.0) {
                h = lnext(h);
                return kOnEdge;
            }
            // Only the first edge can have the point on its line.
            if (moves == 0 && orientPt(o, d, x, y) == 0.0)
                return kOnEdge;
            return kInTriangle;
        }
        u32 next = left ? sym(lprev(h)) : sym(lnext(h));
        if (isOuter(next)) {
            // Blocked by the boundary: the other side is tried when the point
            // lies beyond it too; otherwise the point is outside.
            if (left && orgorient > 0.0) {
                left = false;
                next = sym(lnext(h));
            } else if (!left && destorient > 0.0) {
                left = true;
                next = sym(lprev(h));
            }
            if (isOuter(next)) {
                h = left ? lprev(h) : lnext(h);
                return kOutside;
            }
        }
        if (++moves >= limit)
            return kGaveUp;
        h = next;
        if (left)
            d = a;
        else
            o = a;
    }
}

// ---- Insertion -----------------------------------------------------------------

namespace {

// Copies the attributes and area bound of triangle from to triangle to.
inline void copyTriangleData(Mesh& m, u32 from, u32 to)
{
    if (m.triAttribs > 0)
        for (int k = 0; k < m.triAttribs; ++k)
            m.tattr[std::size_t(to) * m.triAttribs + k] =
                m.tattr[std::size_t(from) * m.triAttribs + k];
    if (m.areaBounds)
        m.tarea[to] = m.tarea[from];
}

} // namespace

// Cuts the triangle of g (origin x, destination y, apex z) at v on its edge
// x -> y: a new triangle (x, v, z) takes the edge z -> x, g's becomes
// (v, y, z). Returns the new triangle's edge x -> v; the two halves of the
// cut edge are left for the caller to glue.
u32 Mesh::splitSide(u32 g, u32 v)
{
    u32 x = org(g), z = apex(g);
    u32 nzx = sym(lprev(g));
    u32 szx = sw.useSegments ? tspivot(lprev(g)) : kNoSub;
    u32 t = makeTriangle();
    copyTriangleData(*this, tri(g), t);
    T[t].v[0] = z;
    T[t].v[1] = x;
    T[t].v[2] = v;
    u32 n = handle(t, 0);
    setOrg(g, v);
    V[x].tri = n;
    V[z].tri = lprev(n);
    bond(lnext(n), lprev(g));
    bond(lprev(n), nzx);
    if (sw.useSegments) {
        tsdissolve(lprev(g));
        if (szx != kNoSub)
            tsbond(lprev(n), szx);
    }
    return n;
}

Mesh::Insertion Mesh::insertVertex(u32 v, u32& h, u32 splitSub, bool segmentFlaws, bool triFlaws,
                                   u32* newSub)
{
    const double x = V[v].x, y = V[v].y;
    Location loc;
    if (splitSub != kNoSub) {
        loc = kOnEdge;
    } else if (h == kDeadTri) {
        h = sym(kOuter);
        loc = locate(x, y, h);
    } else {
        loc = preciseLocate(x, y, h);
    }
    if (loc == kGaveUp)
        return kNotInserted;
    if (loc == kOnVertex) {
        recent = h;
        return kDuplicate;
    }

    u32 start; // an edge opposite the new vertex, first counterclockwise
    if (loc == kOnEdge || loc == kOutside) {
        if (checkSegments && splitSub == kNoSub) {
            u32 sh = tspivot(h);
            if (sh != kNoSub) {
                if (segmentFlaws) {
                    bool allowed = sw.noBisect == 0 ||
                                   (sw.noBisect == 1 && loc == kOnEdge && !isOuter(sym(h)));
                    if (allowed)
                        queueEncroached(sh);
                }
                recent = h;
                return kViolating;
            }
        }
        // A point beyond the boundary is never attached to the mesh.
        if (loc == kOutside)
            return kNotInserted;

        u32 top = sym(h);
        bool boundary = isOuter(top);
        u32 o = org(h), d = dest(h), a = apex(h);
        u32 b = boundary ? kNoVertex : apex(top);
        if (splitSub != kNoSub) {
            // The point was computed, not located: refuse it when roundoff
            // put it where the split would fold a triangle over.
            if (!(orient(o, v, a) > 0.0 && orient(v, d, a) > 0.0))
                return kNotInserted;
            if (!boundary && !(orient(d, v, b) > 0.0 && orient(v, o, b) > 0.0))
                return kNotInserted;
        }
        u32 ha = splitSide(h, v); // o -> v; h: v -> d
        u32 hb = kOuter, topb = kOuter;
        if (!boundary) {
            hb = splitSide(top, v); // d -> v; top: v -> o
            bond(h, hb);
            bond(ha, top);
            topb = top;
        } else {
            dissolve(h);
            dissolve(ha);
            bond(h, kOuter);
            ++hullSize;
        }
        if (splitSub != kNoSub) {
            // The subsegment is cut at v into two with its marker; each half
            // is glued to the edge pieces it now covers.
            u32 s0 = splitSub >> 2;
            u32 s1 = makeSubsegment();
            u32 so = S[s0].v[0], sd = S[s0].v[1];
            S[s1].mark = S[s0].mark;
            S[s0].v[1] = v;
            S[s1].v[0] = v;
            S[s1].v[1] = sd;
            S[s1].adj[1] = S[s0].adj[1];
            S[s0].adj[1] = (s1 << 2) | 0u;
            S[s1].adj[0] = (s0 << 2) | 1u;
            if (newSub != nullptr)
                *newSub = s1 << 2;
            auto glue = [&](u32 th, u32 thOther) {
                // th runs along one piece; find which subsegment covers it.
                u32 e0 = org(th), e1 = dest(th);
                u32 s = ((e0 == so || e1 == so) && (e0 == v || e1 == v)) ? s0 : s1;
                u32 sh = (s << 2) | (S[s].v[0] == e1 ? 0u : 1u);
                tsbond(th, sh);
                tsbond(thOther, ssym(sh));
            };
            glue(h, hb);
            glue(ha, topb);
        } else if (sw.useSegments) {
            tsdissolve(h);
            tsdissolve(ha);
            if (!boundary) {
                tsdissolve(hb);
                tsdissolve(topb);
            }
        }
        start = lnext(h); // d -> a
    } else {
        // Inside: the triangle is split into three around v.
        u32 o = org(h), d = dest(h), a = apex(h);
        u32 nda = sym(lnext(h)), nao = sym(lprev(h));
        u32 sda = sw.useSegments ? tspivot(lnext(h)) : kNoSub;
        u32 sao = sw.useSegments ? tspivot(lprev(h)) : kNoSub;
        u32 t1 = makeTriangle(), t2 = makeTriangle();
        copyTriangleData(*this, tri(h), t1);
        copyTriangleData(*this, tri(h), t2);
        T[t1].v[0] = v; // d -> a, apex v
        T[t1].v[1] = d;
        T[t1].v[2] = a;
        T[t2].v[0] = v; // a -> o, apex v
        T[t2].v[1] = a;
        T[t2].v[2] = o;
        u32 h1 = handle(t1, 0), h2 = handle(t2, 0);
        setApex(h, v);
        V[o].tri = h;
        V[d].tri = h1;
        V[a].tri = h2;
        bond(h1, nda);
        bond(h2, nao);
        bond(lnext(h), lprev(h1)); // d-v with v-d
        bond(lnext(h1), lprev(h2));
        bond(lnext(h2), lprev(h));
        if (sw.useSegments) {
            tsdissolve(lnext(h));
            tsdissolve(lprev(h));
            if (sda != kNoSub)
                tsbond(h1, sda);
            if (sao != kNoSub)
                tsbond(h2, sao);
        }
        start = h;
    }

    // Restore the Delaunay property around v, counterclockwise, edge by edge.
    Insertion result = kSuccessful;
    u32 t = start;
    const u32 first = org(t);
    const bool attrs = triAttribs > 0 || areaBounds;
    // Each flip adds an edge at v, so a valid mesh needs far fewer turns.
    for (u32 guard = 0; guard <= 2 * tLive + 16; ++guard) {
        u32 top = sym(t);
        bool doFlip = false;
        u32 sh = sw.useSegments ? tspivot(t) : kNoSub;
        if (sh != kNoSub) {
            if (segmentFlaws && checkSubsegment(sh) != 0)
                result = kEncroaching;
        } else if (!isOuter(top)) {
            doFlip = incircle(org(t), dest(t), v, apex(top)) > 0.0;
        }
        if (doFlip) {
            if (attrs) {
                u32 t0 = tri(t), t1 = tri(top);
                for (int k = 0; k < triAttribs; ++k) {
                    double& p = tattr[std::size_t(t0) * triAttribs + k];
                    double& q = tattr[std::size_t(t1) * triAttribs + k];
                    p = q = 0.5 * (p + q);
                }
                if (areaBounds) {
                    double p = tarea[t0], q = tarea[t1];
                    double m = (p <= 0.0 || q <= 0.0) ? -1.0 : 0.5 * (p + q);
                    tarea[t0] = tarea[t1] = m;
                }
            }
            flip(t);
            t = lprev(t);
            continue;
        }
        if (triFlaws)
            testTriangle(t);
        u32 nb = sym(lnext(t));
        if (isOuter(nb) || dest(t) == first)
            break;
        t = lnext(nb);
    }
    h = lprev(t);
    if (splitSub != kNoSub) {
        // A computed point (a crossing, a split) is rounded off the segment;
        // then an edge from it may fail the circle test that the turn above
        // does not make. Check them all.
        V[v].tri = h; // kept up to date by the flips below
        std::vector<EdgeRef> spokes;
        u32 s = h;
        for (u32 i = 0; i <= tLive; ++i) {
            spokes.push_back(EdgeRef{v, dest(s), s});
            u32 nx = onext(s);
            if (isOuter(nx) || nx == h)
                break;
            s = nx;
        }
        lawsonFlips(spokes, triFlaws);
        h = vertexHandle(v);
    }
    recent = h;
    V[v].tri = h;
    return result;
}

// ---- Deletion ------------------------------------------------------------------

void Mesh::deleteVertex(u32 h)
{
    const u32 v = org(h);
    std::vector<u32> around;
    u32 t = h;
    do {
        around.push_back(dest(t));
        t = onext(t);
    } while (t != h && around.size() <= tLive);
    const std::size_t degree = around.size();

    u32 vh = h; // some edge out of v
    auto edgeTo = [&](u32 w) {
        u32 e = vh;
        for (std::size_t i = 0; i <= degree && dest(e) != w; ++i)
            e = onext(e);
        return e;
    };

    if (degree > 3) {
        // Retriangulate the polygon of the neighbours: for each base, the
        // apex whose circle holds no other candidate (earlier wins a tie);
        // each sub-fan is reduced to one triangle by a flip that commits the
        // triangle beyond it.
        struct Job {
            std::size_t i, j;
            bool expanded;
            std::size_t best;
        };
        std::vector<Job> stack;
        stack.push_back({0, degree - 1, false, 0});
        while (!stack.empty()) {
            Job& job = stack.back();
            if (!job.expanded) {
                std::size_t i = job.i, j = job.j;
                std::size_t best = i + 1;
                for (std::size_t c = i + 2; c < j; ++c)
                    if (incircle(around[i], around[best], around[j], around[c]) > 0.0)
                        best = c;
                job.expanded = true;
                job.best = best;
                // Children run before the flip of this job, left one first.
                if (j - best >= 2)
                    stack.push_back({best, j, false, 0});
                if (best - i >= 2)
                    stack.push_back({i, best, false, 0});
                continue;
            }
            bool top = job.i == 0 && job.j == degree - 1;
            u32 w = around[job.best];
            stack.pop_back();
            if (top)
                continue;
            u32 e = edgeTo(w);
            flip(e);
            vh = lprev(e);
            if (sw.noBisect == 0)
                testTriangle(sym(e));
        }
    }

    // Three triangles remain around v; the first takes the third
    // neighbour as its origin and the other two are spliced out.
    u32 h1 = vh;
    u32 h2 = onext(h1), h3 = onext(h2);
    u32 nbc = sym(lnext(h2)), nca = sym(lnext(h3));
    u32 sbc = sw.useSegments ? tspivot(lnext(h2)) : kNoSub;
    u32 sca = sw.useSegments ? tspivot(lnext(h3)) : kNoSub;
    u32 c = dest(h3);
    setOrg(h1, c);
    bond(h1, nca);
    bond(lprev(h1), nbc);
    if (sw.useSegments) {
        if (sca != kNoSub)
            tsbond(h1, sca);
        else
            tsdissolve(h1);
        if (sbc != kNoSub)
            tsbond(lprev(h1), sbc);
        else
            tsdissolve(lprev(h1));
    }
    killTriangle(tri(h2));
    killTriangle(tri(h3));
    killVertex(v);
    if (sw.noBisect == 0)
        testTriangle(h1);
    recent = h1;
}

} // namespace qvmesh
