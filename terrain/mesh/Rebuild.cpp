// Rebuild.cpp - rebuilding a mesh from a triangle list (the r switch), so
// that an existing mesh can be refined further.
//
// Triangles are glued to each other through a stack per vertex of the
// triangle edges leaving it. The list is trusted to describe a mesh; what
// cannot be one (an edge used twice in one direction, a triangle turning
// clockwise, a corner that another triangle's extra node deleted) is found
// and ends the run as a failed run, so that nothing downstream walks a
// broken structure.
#include "Mesh.h"

namespace qvmesh {

u32 Mesh::rebuild(const triangulateio& in)
{
    const int corners = in.numberofcorners;
    if (corners < 3 || in.numberoftriangles < 0)
        throw RunFailed{}; // "오류 발생:  삼각형이 아닙니다."
    const std::size_t ntri = std::size_t(in.numberoftriangles);
    if (ntri > 0 && in.trianglelist == nullptr)
        throw RunFailed{};
    const long long first = sw.firstNumber;
    const long long n = inputCount;
    auto inRange = [&](long long k) { return k >= first && k < first + n; };

    reserveTriangles(ntri + 16);
    // Stacks of edges leaving each vertex, linked by edge (3 per triangle).
    std::vector<u32> head(vUsed, kDeadTri);
    std::vector<u32> link(std::size_t(tUsed + ntri) * 3 + 3, kDeadTri);
    auto slot = [](u32 h) { return std::size_t(h >> 2) * 3 + (h & 3u); };

    for (std::size_t i = 0; i < ntri; ++i) {
        const int* c = in.trianglelist + i * std::size_t(corners);
        for (int k = 0; k < 3; ++k)
            if (!inRange(c[k]))
                throw RunFailed{};
        for (int k = 3; k < corners; ++k) {
            if (inRange(c[k])) {
                u32 v = idOf[std::size_t(c[k] - first)];
                if (v != kNoVertex && !vertexDead(v))
                    killVertex(v);
            }
        }
        u32 t = makeTriangle();
        T[t].v[1] = idOf[std::size_t(c[0] - first)];
        T[t].v[2] = idOf[std::size_t(c[1] - first)];
        T[t].v[0] = idOf[std::size_t(c[2] - first)];
        if (triAttribs > 0 && in.numberoftriangleattributes > 0 &&
            in.triangleattributelist != nullptr)
            for (int k = 0; k < in.numberoftriangleattributes; ++k)
                tattr[std::size_t(t) * triAttribs + k] =
                    in.triangleattributelist[i * in.numberoftriangleattributes + k];
        if (areaBounds)
            tarea[t] = in.trianglearealist != nullptr ? in.trianglearealist[i] : -1.0;
        for (int o = 0; o < 3; ++o) {
            u32 h = handle(t, o);
            u32 v = org(h);
            for (u32 g = head[v]; g != kDeadTri; g = link[slot(g)]) {
                // Two triangles on the same side of one edge overlap.
                if (dest(h) == dest(g))
                    throw RunFailed{};
                if (apex(h) == dest(g))
                    bond(lprev(h), g);
                if (dest(h) == apex(g))
                    bond(h, lprev(g));
            }
            link[slot(h)] = head[v];
            head[v] = h;
        }
    }

    u32 boundary = 0;
    if (sw.poly && in.numberofsegments > 0 && in.segmentlist != nullptr) {
        for (int j = 0; j < in.numberofsegments; ++j) {
            long long a = in.segmentlist[2 * j], b = in.segmentlist[2 * j + 1];
            if (!inRange(a) || !inRange(b))
                throw RunFailed{}; // "오류 발생:  현황선 %d번의 꼭지점이 틀립니다."
            int mark = in.segmentmarkerlist != nullptr ? in.segmentmarkerlist[j] : 0;
            u32 s = makeSubsegment();
            S[s].v[0] = idOf[std::size_t(a - first)];
            S[s].v[1] = idOf[std::size_t(b - first)];
            S[s].mark = mark;
            for (u32 so = 0; so < 2; ++so) {
                u32 sh = (s << 2) | so;
                u32 from = sorg(sh), to = sdest(sh);
                // The edge to -> from of a triangle glues to this side.
                u32* prev = &head[to];
                for (u32 g = head[to]; g != kDeadTri; g = link[slot(g)]) {
                    if (dest(g) == from) {
                        *prev = link[slot(g)];
                        tsbond(g, sh);
                        if (isOuter(sym(g))) {
                            ++boundary;
                            if (S[s].mark == 0)
                                S[s].mark = 1;
                            if (V[from].mark == 0)
                                V[from].mark = 1;
                            if (V[to].mark == 0)
                                V[to].mark = 1;
                        }
                        break;
                    }
                    prev = &link[slot(g)];
                }
            }
        }
    }

    // Every edge left without a subsegment and without a neighbour is on the
    // boundary and gets one with marker 1.
    for (u32 v = 0; v < vUsed; ++v) {
        for (u32 g = head[v]; g != kDeadTri; g = link[slot(g)]) {
            tsdissolve(g);
            if (isOuter(sym(g))) {
                insertSubsegment(g, 1);
                ++boundary;
            }
        }
    }

    // Refuse what is not a mesh: one-sided links, edges that do not match,
    // clockwise or flat triangles, corners that were deleted.
    for (u32 t = 1; t < tUsed; ++t) {
        if (triDead(t))
            continue;
        for (int o = 0; o < 3; ++o) {
            u32 h = handle(t, o);
            u32 v = corner(t, o);
            if (vertexDead(v))
                throw RunFailed{};
            u32 nb = sym(h);
            if (!isOuter(nb) && (sym(nb) != h || org(nb) != dest(h) || dest(nb) != org(h)))
                throw RunFailed{};
        }
        if (!(orient(corner(t, 1), corner(t, 2), corner(t, 0)) > 0.0))
            throw RunFailed{};
    }
    keptCount = inputCount - vDeleted;
    hullHandle();
    return boundary;
}

} // namespace qvmesh
