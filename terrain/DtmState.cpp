// DtmState.cpp - the model's triangulation copied, exchanged and compared as
// a whole, for the plug-in that records the model with the undo of its
// commands.
//
// A command that deletes triangles, rebuilds the model or empties it
// changes what only the model holds (the drawing keeps the points and the
// stored lists, not the triangles): undoing the command must give the model
// back as it was, so the plug-in keeps a copy from before the command and
// exchanges it with the model when the command is undone or done again.
#include "CDtm.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "DtmPrivate.h"
#include "ZcDbEntities.h"

namespace {

// A copy of count elements of from in the host's memory; null for none.
// Throws std::bad_alloc when there is no memory.
template <class T> T* copyOf(const T* from, long long count)
{
    if (from == nullptr || count <= 0)
        return nullptr;
    T* to = dtm::allocArray<T>(count);
    if (to == nullptr)
        throw std::bad_alloc();
    std::memcpy(to, from, static_cast<std::size_t>(count) * sizeof(T));
    return to;
}

template <class T> bool sameArray(const T* a, const T* b, long long count)
{
    if (count <= 0)
        return true;
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::memcmp(a, b, static_cast<std::size_t>(count) * sizeof(T)) == 0;
}

bool samePoint(const DtmPoint& a, const DtmPoint& b)
{
    return a.id == b.id && a.flags == b.flags && a.x == b.x && a.y == b.y && a.z == b.z;
}

// The model's TIN, break lines and hull freed; its points kept.
void freeTinAndLines(CDtm& m)
{
    dtm::freeTin(m);
    dtm::freeArray(m.brkSegs);
    m.nBrkSegs = 0;
    m.nContBrkSegs = 0;
    dtm::freeArray(m.ptBrklines);
    m.nPtBrklines = 0;
    m.ptBrklineCap = 0;
    delete m.hull;
    m.hull = nullptr;
}

} // namespace

void CDtm::copyTinFrom(const CDtm& other)
{
    if (&other == this)
        return;
    freeTinAndLines(*this);
    points.clear();
    handleIndex.clear();
    try {
        points = other.points;
        other.handleIndex.forEach(
            [&](const wchar_t* handle, int index) { handleIndex.emplace(handle, index); });
        if (other.nTri > 0 && other.triangles != nullptr) {
            const long long t = other.nTri;
            const long long e = other.nEdges;
            triangles = copyOf(other.triangles, 3 * t);
            triDeleted = copyOf(other.triDeleted, t);
            boundaryEdge = copyOf(other.boundaryEdge, e);
            edgeUse = copyOf(other.edgeUse, e);
            neighbours = copyOf(other.neighbours, 3 * t);
            if (other.edges != nullptr && e > 0) {
                edges = dtm::allocRows(other.nEdges, 2);
                if (edges == nullptr)
                    throw std::bad_alloc();
                nEdges = other.nEdges;
                for (int i = 0; i < other.nEdges; ++i) {
                    edges[i][0] = other.edges[i][0];
                    edges[i][1] = other.edges[i][1];
                }
            }
            nEdges = other.nEdges;
            nTri = other.nTri;
        }
        brkSegs = copyOf(other.brkSegs, 2LL * (other.nBrkSegs + other.nContBrkSegs));
        nBrkSegs = other.nBrkSegs;
        nContBrkSegs = other.nContBrkSegs;
        if (other.ptBrklines != nullptr && other.ptBrklineCap > 0) {
            ptBrklines = dtm::allocArray<int>(2LL * other.ptBrklineCap);
            if (ptBrklines == nullptr)
                throw std::bad_alloc();
            std::memcpy(ptBrklines, other.ptBrklines,
                        2 * static_cast<std::size_t>(other.nPtBrklines) * sizeof(int));
            ptBrklineCap = other.ptBrklineCap;
            nPtBrklines = other.nPtBrklines;
        }
    } catch (...) {
        // Half a copy is no model: nothing of it stays.
        freeTinAndLines(*this);
        points.clear();
        handleIndex.clear();
        throw;
    }
}

void CDtm::swapTin(CDtm& other) noexcept
{
    using std::swap;
    swap(points, other.points);
    swap(handleIndex, other.handleIndex);
    swap(triangles, other.triangles);
    swap(edgeLinks, other.edgeLinks);
    swap(edges, other.edges);
    swap(boundaryEdge, other.boundaryEdge);
    swap(triDeleted, other.triDeleted);
    swap(brkSegs, other.brkSegs);
    swap(ptBrklines, other.ptBrklines);
    swap(edgeUse, other.edgeUse);
    swap(nBrkSegs, other.nBrkSegs);
    swap(nContBrkSegs, other.nContBrkSegs);
    swap(nPtBrklines, other.nPtBrklines);
    swap(ptBrklineCap, other.ptBrklineCap);
    swap(nEdges, other.nEdges);
    swap(nTri, other.nTri);
    swap(hull, other.hull);
    swap(neighbours, other.neighbours);
    swap(neighboursBusy, other.neighboursBusy);
}

bool CDtm::sameTin(const CDtm& other) const
{
    if (points.size() != other.points.size() || handleIndex.size() != other.handleIndex.size() ||
        nTri != other.nTri || nEdges != other.nEdges || nBrkSegs != other.nBrkSegs ||
        nContBrkSegs != other.nContBrkSegs || nPtBrklines != other.nPtBrklines)
        return false;
    if (!std::equal(points.begin(), points.end(), other.points.begin(), samePoint))
        return false;
    bool same = true;
    other.handleIndex.forEach([&](const wchar_t* handle, int index) {
        same = same && handleIndex.find(handle) == index;
    });
    if (!same)
        return false;
    const long long t = nTri;
    const long long e = nEdges;
    if (!sameArray(triangles, other.triangles, 3 * t) ||
        !sameArray(triDeleted, other.triDeleted, t) ||
        !sameArray(boundaryEdge, other.boundaryEdge, e) || !sameArray(edgeUse, other.edgeUse, e))
        return false;
    for (int i = 0; i < nEdges; ++i)
        if (edges == nullptr || other.edges == nullptr || edges[i][0] != other.edges[i][0] ||
            edges[i][1] != other.edges[i][1])
            return false;
    return sameArray(brkSegs, other.brkSegs, 2LL * (nBrkSegs + nContBrkSegs)) &&
           sameArray(ptBrklines, other.ptBrklines, 2LL * nPtBrklines);
}
