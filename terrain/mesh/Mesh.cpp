// Mesh.cpp - the stores of a run: allocation, creation and freeing of
// vertex, triangle and subsegment records, and progress reporting.
#include "Mesh.h"

#include <cstdint>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace qvmesh {
namespace {

// Blocks from this size on are laid on huge pages: on virtual machines the
// first touch of every small page is a costly exit to the host, and a
// triangulation of a million points touches a few hundred megabytes. The
// generator links nothing, so it asks for them itself.
constexpr std::size_t kHugeBytes = std::size_t(4) << 20;
constexpr std::size_t kHugeAlign = std::size_t(2) << 20;

// Asks for huge pages under the whole 2 MB pages of a block of at least
// kHugeBytes not touched yet. Only a hint: a refusal (no transparent huge
// pages) costs speed, never memory or results.
void adviseHugePages(void* p, std::size_t bytes)
{
    if (p == nullptr || bytes < kHugeBytes)
        return;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
    std::uintptr_t start = (a + kHugeAlign - 1) & ~(kHugeAlign - 1);
    std::uintptr_t end = (a + bytes) & ~(kHugeAlign - 1);
    if (end > start)
        (void)madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#endif
}

} // namespace

void* allocBlock(std::size_t bytes)
{
    if (bytes < kHugeBytes)
        return std::malloc(bytes == 0 ? 1 : bytes);
    std::size_t rounded = (bytes + kHugeAlign - 1) & ~(kHugeAlign - 1);
    void* p = std::aligned_alloc(kHugeAlign, rounded);
    if (p != nullptr)
        adviseHugePages(p, rounded);
    return p;
}

void* growBlock(void* p, std::size_t oldBytes, std::size_t newBytes)
{
    if (newBytes < kHugeBytes)
        return std::realloc(p, newBytes == 0 ? 1 : newBytes);
    // A fresh aligned block and a copy: realloc would lose the alignment.
    void* q = allocBlock(newBytes);
    if (q == nullptr)
        return nullptr;
    if (p != nullptr)
        std::memcpy(q, p, oldBytes < newBytes ? oldBytes : newBytes);
    std::free(p);
    return q;
}

Mesh::Mesh(const Switches& s, TriangulateProgress cb) : sw(s), pred(s.plain), progress(cb) {}

bool Mesh::report(int percent)
{
    if (percent == lastPercent)
        return true;
    lastPercent = percent;
    if (progress == nullptr)
        return true;
    return progress(percent) != 0;
}

void Mesh::makeOuterSpace()
{
    Triangle& outer = T[0];
    outer.n[0] = outer.n[1] = outer.n[2] = kOuter;
    outer.v[0] = outer.v[1] = outer.v[2] = kNoVertex;
}

void Mesh::initStores()
{
    reserveTriangles(1024);
    makeOuterSpace();
    tUsed = 1;
    if (sw.useSegments) {
        sstore.reserve(508);
        S = sstore.data();
        Subsegment& empty = S[0];
        empty.adj[0] = empty.adj[1] = kNoSub;
        empty.v[0] = empty.v[1] = kNoVertex;
        empty.t[0] = empty.t[1] = kOuter;
        empty.mark = 0;
        sUsed = 1;
    }
}

// ---- Triangles ---------------------------------------------------------------

void Mesh::reserveTriangles(std::size_t n)
{
    if (n > (std::size_t(1) << 29))
        throw RunFailed{};
    tstore.reserve(n);
    T = tstore.data();
    if (triAttribs > 0)
        tattr.reserve(tstore.capacity() * std::size_t(triAttribs));
    if (areaBounds)
        tarea.reserve(tstore.capacity());
}

void Mesh::growTriangles()
{
    reserveTriangles(std::size_t(tUsed) + tUsed / 8 + 1024);
}

u32 Mesh::makeTriangle()
{
    u32 t;
    if (!tFree.empty()) {
        t = tFree.back();
        tFree.pop_back();
    } else {
        if (tUsed >= tstore.capacity())
            growTriangles();
        t = tUsed++;
    }
    Triangle& r = T[t];
    r.n[0] = r.n[1] = r.n[2] = kOuter;
    r.v[0] = r.v[1] = r.v[2] = kNoVertex;
    if (triAttribs > 0)
        std::memset(&tattr[std::size_t(t) * triAttribs], 0, sizeof(double) * triAttribs);
    if (areaBounds)
        tarea[t] = -1.0;
    ++tLive;
    return t;
}

void Mesh::killTriangle(u32 t)
{
    T[t].n[0] = kDeadTri;
    T[t].v[0] = T[t].v[1] = T[t].v[2] = kNoVertex;
    tFree.push_back(t);
    --tLive;
}

// ---- Subsegments ---------------------------------------------------------------

void EdgeMap::set(u32 key, u32 value)
{
    if ((count_ + 1) * 4 > keys_.size() * 3) {
        // Grow and place every entry again.
        std::vector<u32> oldKeys = std::move(keys_), oldValues = std::move(values_);
        std::size_t size = oldKeys.empty() ? 1024 : oldKeys.size() * 2;
        keys_.assign(size, kEmpty);
        values_.assign(size, kNoSub);
        mask_ = size - 1;
        shift_ = 64;
        for (std::size_t s = size; s > 1; s >>= 1)
            --shift_;
        count_ = 0;
        for (std::size_t i = 0; i < oldKeys.size(); ++i)
            if (oldKeys[i] != kEmpty)
                set(oldKeys[i], oldValues[i]);
    }
    std::size_t i = slot(key);
    while (keys_[i] != kEmpty && keys_[i] != key)
        i = (i + 1) & mask_;
    if (keys_[i] == kEmpty)
        ++count_;
    keys_[i] = key;
    values_[i] = value;
}

void EdgeMap::erase(u32 key)
{
    if (keys_.empty())
        return;
    std::size_t i = slot(key);
    while (keys_[i] != key) {
        if (keys_[i] == kEmpty)
            return;
        i = (i + 1) & mask_;
    }
    // Shift back the entries of the run that would no longer be found.
    for (std::size_t j = (i + 1) & mask_; keys_[j] != kEmpty; j = (j + 1) & mask_) {
        std::size_t home = slot(keys_[j]);
        bool movable = j > i ? (home <= i || home > j) : (home <= i && home > j);
        if (movable) {
            keys_[i] = keys_[j];
            values_[i] = values_[j];
            i = j;
        }
    }
    keys_[i] = kEmpty;
    --count_;
}

void Mesh::growSubsegments()
{
    std::size_t n = std::size_t(sUsed) + sUsed / 4 + 508;
    if (n > (std::size_t(1) << 29))
        throw RunFailed{};
    sstore.reserve(n);
    S = sstore.data();
}

u32 Mesh::makeSubsegment()
{
    u32 s;
    if (!sFree.empty()) {
        s = sFree.back();
        sFree.pop_back();
    } else {
        if (sUsed >= sstore.capacity())
            growSubsegments();
        s = sUsed++;
    }
    Subsegment& r = S[s];
    r.adj[0] = r.adj[1] = kNoSub;
    r.v[0] = r.v[1] = kNoVertex;
    r.t[0] = r.t[1] = kOuter;
    r.mark = 0;
    ++sLive;
    return s;
}

void Mesh::killSubsegment(u32 s)
{
    S[s].v[0] = S[s].v[1] = kNoVertex;
    sFree.push_back(s);
    --sLive;
}

// ---- Vertices ---------------------------------------------------------------

void Mesh::growVertices()
{
    std::size_t n = std::size_t(vUsed) + vUsed / 8 + 64;
    if (n > (std::size_t(1) << 29))
        throw RunFailed{};
    vstore.reserve(n);
    V = vstore.data();
    posOf.reserve(vstore.capacity());
    idOf.reserve(vstore.capacity());
    if (vertexAttribs > 0)
        vattr.reserve(vstore.capacity() * std::size_t(vertexAttribs));
}

u32 Mesh::makeVertex(double x, double y, int mark)
{
    u32 id, pos;
    if (!freeIds.empty()) {
        id = freeIds.back();
        freeIds.pop_back();
        pos = freePos.back();
        freePos.pop_back();
    } else {
        if (vUsed >= vstore.capacity() || posUsed >= idOf.capacity())
            growVertices();
        id = vUsed++;
        pos = posUsed++;
    }
    V[id] = Vertex{x, y, mark, kDeadTri};
    posOf[id] = pos;
    idOf[pos] = id;
    return id;
}

u32 Mesh::makeVertexAtEnd(double x, double y, int mark)
{
    if (vUsed >= vstore.capacity() || posUsed >= idOf.capacity())
        growVertices();
    u32 id = vUsed++;
    u32 pos = posUsed++;
    V[id] = Vertex{x, y, mark, kDeadTri};
    posOf[id] = pos;
    idOf[pos] = id;
    return id;
}

void Mesh::killVertex(u32 v)
{
    V[v].mark = kDeadVertexMark;
    freeIds.push_back(v);
    freePos.push_back(posOf[v]);
    idOf[posOf[v]] = kNoVertex;
    ++vDeleted;
}

} // namespace qvmesh
