// Output.cpp - writing the vertices, triangles, segments, edges, Voronoi
// diagram and neighbours of a finished run into the output records.
//
// Vertices are numbered in store order (input order, then creation order),
// which is what lets a caller map the first output vertices back onto its
// own points. Lists go through the vertices by id, which follows the mesh in
// space, and scatter into the output by number.
//
// Fresh memory is costly, so the two largest lists take over the run's own
// stores once these are read for the last time: the edge list the vertex
// store, the triangle list the triangle store (compacted in place).
#include "Mesh.h"

#include <cstring>

namespace qvmesh {

namespace {

// Output lists that a run allocates, so that a failed run can take them back.
class OutputLists {
public:
    explicit OutputLists(OutputUndo& made) : made_(made) {}

    // The caller's list when given, else a fresh one of n items.
    template <class T> T* get(T*& slot, std::size_t n)
    {
        if (slot != nullptr)
            return slot;
        return adopt(slot, allocBlock(n * sizeof(T)));
    }

    // The caller's list when given, else the store's block when it holds n
    // items, else a fresh one.
    template <class T, class S> T* take(T*& slot, std::size_t n, PodArray<S>& store)
    {
        if (slot != nullptr)
            return slot;
        if (store.bytes() >= n * sizeof(T) && store.data() != nullptr)
            return adopt(slot, store.data(), &store, n * sizeof(T));
        return adopt(slot, allocBlock(n * sizeof(T)));
    }

    // Shrinks blocks taken from stores to their lists once these are written.
    void finish()
    {
        for (auto& f : shrink_)
            f();
        shrink_.clear();
    }

private:
    template <class T, class S = int>
    T* adopt(T*& slot, void* p, PodArray<S>* store = nullptr, std::size_t size = 0)
    {
        if (p == nullptr)
            throw std::bad_alloc(); // "메모리가 부족합니다."
        slot = static_cast<T*>(p);
        T** where = &slot;
        if (store != nullptr) {
            // The store keeps the block until the list is complete.
            shrink_.push_back(
                [where, store, size] { *where = static_cast<T*>(store->releaseBytes(size)); });
        }
        made_.push_back([where, store] {
            if (store != nullptr && store->data() == static_cast<void*>(*where)) {
                *where = nullptr; // still the store's: freed with it
                return;
            }
            std::free(*where);
            *where = nullptr;
        });
        return slot;
    }

    OutputUndo& made_;
    std::vector<std::function<void()>> shrink_;
};

} // namespace

void Mesh::writeOutput(const triangulateio& in, triangulateio& out, triangulateio* vor,
                       OutputUndo& made, int** sides)
{
    OutputLists lists(made);
    const int first = sw.firstNumber;
    const std::size_t ntri = tLive;

    // Second-order nodes: a midpoint vertex for every edge, behind all others.
    std::vector<u32> nodes;
    if (sw.order == 2) {
        nodes.assign(std::size_t(tUsed) * 3, kNoVertex);
        for (u32 t = 1; t < tUsed; ++t) {
            if (triDead(t))
                continue;
            for (int o = 0; o < 3; ++o) {
                if (nodes[t * 3 + o] != kNoVertex)
                    continue;
                u32 h = handle(t, o);
                u32 a = org(h), b = dest(h);
                u32 nb = sym(h);
                int mark = isOuter(nb) ? 1 : 0;
                if (sw.useSegments) {
                    u32 sh = tspivot(h);
                    if (sh != kNoSub)
                        mark = smark(sh);
                }
                u32 m = makeVertexAtEnd(0.5 * (V[a].x + V[b].x), 0.5 * (V[a].y + V[b].y), mark);
                if (vertexAttribs > 0) {
                    const std::size_t na = std::size_t(vertexAttribs);
                    for (std::size_t k = 0; k < na; ++k)
                        vattr[m * na + k] = 0.5 * (vattr[a * na + k] + vattr[b * na + k]);
                }
                nodes[t * 3 + o] = m;
                if (!isOuter(nb))
                    nodes[tri(nb) * 3 + ori(nb)] = m;
            }
        }
    }

    // Vertex numbers: the store position, closed up over deleted vertices.
    const std::size_t nvert = std::size_t(posUsed) - freePos.size();
    if (!freePos.empty()) {
        u32 rank = 0;
        for (u32 pos = 0; pos < posUsed; ++pos) {
            u32 id = idOf[pos];
            if (id != kNoVertex)
                posOf[id] = rank++;
        }
    }
    auto number = [&](u32 v) { return int(posOf[v]) + first; };

    const u32 hull = hullSize;
    const std::size_t nedges = ntri > 0 ? (3 * ntri + hull) / 2 : 0;
    const bool voronoi = sw.voronoi && vor != nullptr;

    out.numberofpoints = int(nvert);
    out.numberofpointattributes = vertexAttribs;
    out.numberoftriangles = int(ntri);
    out.numberofcorners = sw.order == 2 ? 6 : 3;
    out.numberoftriangleattributes = triAttribs;
    out.numberofedges = int(nedges);
    out.numberofsegments = sw.useSegments ? int(sLive) : int(hull);
    if (vor != nullptr) {
        vor->numberofpoints = int(ntri);
        vor->numberofpointattributes = vertexAttribs;
        vor->numberofedges = int(nedges);
    }

    if (!sw.noVerticesOut) {
        double* pl = lists.take(out.pointlist, 2 * nvert, spare);
        if (vDeleted == 0 && in.pointlist != nullptr) {
            // No vertex was deleted: the first ones are the input as given.
            std::memcpy(pl, in.pointlist, sizeof(double) * 2 * inputCount);
            for (u32 id = 0; id < vUsed; ++id) {
                if (posOf[id] >= inputCount) {
                    pl[2 * std::size_t(posOf[id])] = V[id].x;
                    pl[2 * std::size_t(posOf[id]) + 1] = V[id].y;
                }
            }
        } else {
            for (u32 id = 0; id < vUsed; ++id) {
                if (vertexDead(id))
                    continue;
                pl[2 * std::size_t(posOf[id])] = V[id].x;
                pl[2 * std::size_t(posOf[id]) + 1] = V[id].y;
            }
        }
        if (vertexAttribs > 0) {
            const std::size_t na = std::size_t(vertexAttribs);
            double* al = lists.get(out.pointattributelist, na * nvert);
            for (u32 id = 0; id < vUsed; ++id)
                if (!vertexDead(id))
                    std::memcpy(al + std::size_t(posOf[id]) * na, &vattr[id * na],
                                sizeof(double) * na);
        }
        if (!sw.noMarkers) {
            // The id of each position is not needed any more.
            int* ml = lists.take(out.pointmarkerlist, nvert, idOf);
            for (u32 id = 0; id < vUsed; ++id)
                if (!vertexDead(id))
                    ml[posOf[id]] = V[id].mark;
        }
    }

    if ((sw.poly || sw.convex) && !sw.noSegmentsOut) {
        const std::size_t nseg = sLive;
        int* sl = lists.get(out.segmentlist, 2 * nseg);
        int* sm = sw.noMarkers ? nullptr : lists.get(out.segmentmarkerlist, nseg);
        std::size_t k = 0;
        for (u32 s = 1; s < sUsed; ++s) {
            if (subDead(s))
                continue;
            sl[2 * k] = number(S[s].v[0]);
            sl[2 * k + 1] = number(S[s].v[1]);
            if (sm != nullptr)
                sm[k] = S[s].mark;
            ++k;
        }
        out.numberofholes = sw.poly ? in.numberofholes : 0;
        out.holelist = sw.poly ? in.holelist : nullptr;
        out.numberofregions = sw.poly ? in.numberofregions : 0;
        out.regionlist = sw.poly ? in.regionlist : nullptr;
    }

    // Triangle numbers, for the neighbours and the Voronoi diagram.
    std::vector<u32> tnum;
    if (voronoi || sw.neighbours) {
        tnum.assign(tUsed, 0);
        u32 k = 0;
        for (u32 t = 1; t < tUsed; ++t)
            if (!triDead(t))
                tnum[t] = k++;
    }

    if (voronoi) {
        double* vp = lists.get(vor->pointlist, 2 * ntri);
        const std::size_t na = std::size_t(vertexAttribs);
        double* va = na > 0 ? lists.get(vor->pointattributelist, na * ntri) : nullptr;
        vor->pointmarkerlist = nullptr;
        vor->edgemarkerlist = nullptr;
        std::size_t k = 0;
        for (u32 t = 1; t < tUsed; ++t) {
            if (triDead(t))
                continue;
            u32 h = handle(t, 0);
            double cx, cy, xi, eta;
            int shortest;
            circumcentre(h, cx, cy, xi, eta, shortest);
            vp[2 * k] = cx;
            vp[2 * k + 1] = cy;
            if (va != nullptr) {
                u32 o = org(h), d = dest(h), a = apex(h);
                for (std::size_t j = 0; j < na; ++j) {
                    double ao = vattr[o * na + j];
                    va[k * na + j] =
                        ao + xi * (vattr[d * na + j] - ao) + eta * (vattr[a * na + j] - ao);
                }
            }
            ++k;
        }
    }

    if (sw.neighbours) {
        int* nl = lists.get(out.neighborlist, 3 * ntri);
        std::size_t k = 0;
        auto num = [&](u32 nb) { return isOuter(nb) ? -1 : int(tnum[tri(nb)]) + first; };
        for (u32 t = 1; t < tUsed; ++t) {
            if (triDead(t))
                continue;
            nl[3 * k] = num(T[t].n[1]);     // opposite the origin
            nl[3 * k + 1] = num(T[t].n[2]); // opposite the destination
            nl[3 * k + 2] = num(T[t].n[0]); // opposite the apex
            ++k;
        }
    }

    const bool combined = sw.edgesOut && !voronoi && !sw.noTrianglesOut && sw.order == 1;
    if (combined) {
        // Edges and triangles in one pass over the triangle store, each
        // corner numbered once. The edge list takes the vertex store's block,
        // the triangle list the triangle store's, written behind the record
        // being read. An edge is written from the first of its triangles in
        // store order (a boundary edge from its only one): each of the three
        // is written where the list stands, and the position moves on only
        // past those that belong, so that no branch waits on the test.
        int* el = lists.take(out.edgelist, 2 * nedges, vstore);
        int* em = !sw.noMarkers ? lists.get(out.edgemarkerlist, nedges) : nullptr;
        int* tl = lists.take(out.trianglelist, 3 * ntri, tstore);
        double* ta = triAttribs > 0
                         ? lists.get(out.triangleattributelist, std::size_t(triAttribs) * ntri)
                         : nullptr;
        // The edge of each side: a triangle that writes an edge leaves its
        // number in the later neighbour's slot (store order), where that one
        // finds it; the list of the output triangles is written over the
        // slots of those already passed.
        int* se = sides != nullptr ? lists.get(*sides, 3 * std::size_t(tUsed)) : nullptr;
        bool cut = false; // the edge count ran out before the sides did
        std::size_t k = 0, kt = 0;
        for (u32 t = 1; t < tUsed; ++t) {
            if (triDead(t))
                continue;
            const Triangle r = T[t];
            const int c[3] = {number(r.v[0] & kVertexMask), number(r.v[1] & kVertexMask),
                              number(r.v[2] & kVertexMask)};
            int side[3] = {-1, -1, -1};
            if (se != nullptr) {
                std::size_t next = k;
                for (int o = 0; o < 3; ++o) {
                    const u32 nb = r.n[o];
                    if ((nb >> 2) == 0 || (nb >> 2) >= t) {
                        cut = cut || next >= nedges;
                        side[o] = int(next++);
                        if ((nb >> 2) != 0)
                            se[3 * std::size_t(nb >> 2) + (nb & 3u)] = side[o];
                    } else {
                        side[o] = se[3 * std::size_t(t) + std::size_t(o)];
                    }
                }
            }
            for (int o = 0; o < 3 && k < nedges; ++o) {
                const u32 nb = r.n[o];
                const bool outer = (nb >> 2) == 0;
                el[2 * k] = c[o == 2 ? 0 : o + 1];
                el[2 * k + 1] = c[o == 0 ? 2 : o - 1];
                if (em != nullptr) {
                    if (sw.useSegments) {
                        u32 sh = (r.v[o] & kSubFlag) != 0 ? edgeSubs.find(handle(t, o)) : kNoSub;
                        em[k] = sh != kNoSub ? smark(sh) : 0;
                    } else {
                        em[k] = outer ? 1 : 0;
                    }
                }
                k += std::size_t(outer || (nb >> 2) >= t);
            }
            tl[3 * kt] = c[1];
            tl[3 * kt + 1] = c[2];
            tl[3 * kt + 2] = c[0];
            // Side j of the output triangle joins its corners j and j + 1:
            // the side of orientation j here.
            if (se != nullptr)
                std::memcpy(se + 3 * kt, side, sizeof side);
            if (ta != nullptr)
                std::memcpy(ta + kt * triAttribs, &tattr[std::size_t(t) * triAttribs],
                            sizeof(double) * triAttribs);
            ++kt;
        }
        if (cut) {
            // Not the mesh the counts describe: no sides rather than wrong ones.
            std::free(*sides);
            *sides = nullptr;
        }
    }

    if (!combined && (sw.edgesOut || voronoi)) {
        // The vertex store is read no more (the Voronoi rays need it).
        int* el = !sw.edgesOut ? nullptr
                  : voronoi    ? lists.get(out.edgelist, 2 * nedges)
                               : lists.take(out.edgelist, 2 * nedges, vstore);
        int* em = sw.edgesOut && !sw.noMarkers ? lists.get(out.edgemarkerlist, nedges) : nullptr;
        int* vl = voronoi ? lists.get(vor->edgelist, 2 * nedges) : nullptr;
        double* vn = voronoi ? lists.get(vor->normlist, 2 * nedges) : nullptr;
        std::size_t k = 0;
        for (u32 t = 1; t < tUsed && k < nedges; ++t) {
            if (triDead(t))
                continue;
            for (int o = 0; o < 3 && k < nedges; ++o) {
                u32 h = handle(t, o);
                u32 nb = sym(h);
                bool outer = isOuter(nb);
                if (!outer && tri(nb) < t)
                    continue; // written from the earlier triangle
                if (el != nullptr) {
                    el[2 * k] = number(org(h));
                    el[2 * k + 1] = number(dest(h));
                }
                if (em != nullptr) {
                    if (sw.useSegments) {
                        u32 sh = tspivot(h);
                        em[k] = sh != kNoSub ? smark(sh) : 0;
                    } else {
                        em[k] = outer ? 1 : 0;
                    }
                }
                if (vl != nullptr) {
                    vl[2 * k] = int(tnum[t]) + first;
                    if (outer) {
                        const Vertex& vo = V[org(h)];
                        const Vertex& vd = V[dest(h)];
                        vl[2 * k + 1] = -1;
                        vn[2 * k] = vd.y - vo.y;
                        vn[2 * k + 1] = vo.x - vd.x;
                    } else {
                        vl[2 * k + 1] = int(tnum[tri(nb)]) + first;
                        vn[2 * k] = 0.0;
                        vn[2 * k + 1] = 0.0;
                    }
                }
                ++k;
            }
        }
    }

    if (!combined && !sw.noTrianglesOut) {
        // Last: the list may overwrite the triangle store from its start,
        // always behind the record being read.
        const std::size_t corners = sw.order == 2 ? 6 : 3;
        int* tl = lists.take(out.trianglelist, corners * ntri, tstore);
        double* ta = triAttribs > 0
                         ? lists.get(out.triangleattributelist, std::size_t(triAttribs) * ntri)
                         : nullptr;
        std::size_t k = 0;
        for (u32 t = 1; t < tUsed; ++t) {
            if (triDead(t))
                continue;
            int c[6];
            c[0] = number(corner(t, 1));
            c[1] = number(corner(t, 2));
            c[2] = number(corner(t, 0));
            if (corners == 6) {
                c[3] = number(nodes[t * 3 + 1]);
                c[4] = number(nodes[t * 3 + 2]);
                c[5] = number(nodes[t * 3 + 0]);
            }
            std::memcpy(tl + k * corners, c, corners * sizeof(int));
            if (ta != nullptr)
                std::memcpy(ta + k * triAttribs, &tattr[std::size_t(t) * triAttribs],
                            sizeof(double) * triAttribs);
            ++k;
        }
    }
    lists.finish();
    T = tstore.data();
    V = vstore.data();
}

} // namespace qvmesh
