// DivConq.cpp - Delaunay triangulation of the input vertices by divide and
// conquer with alternating vertical and horizontal cuts.
//
// While the halves are built and merged, the convex hull of every partial
// triangulation is bordered by ghost triangles (apex "no vertex"), one per
// hull edge, linked to each other around the hull. A ghost handle always
// denotes its hull edge, origin and destination running clockwise around the
// hull, so one handle names a hull vertex both as origin and as destination.
// Merging two halves turns ghosts of the facing hull chains into the real
// triangles of the seam by plain edge flips, which keeps every link
// consistent at all times; the ghosts left at the end are freed.
#include "Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace qvmesh {
namespace {

inline bool lessOn(const Vertex& a, const Vertex& b, int axis)
{
    if (axis == 0)
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    return a.y < b.y || (a.y == b.y && a.x < b.x);
}

// Not less than p on the axis (ties broken by the other coordinate), as 0 or 1
// without a branch.
template <int Axis> inline unsigned notLess(const Vertex& a, const Vertex& p)
{
    if (Axis == 0)
        return unsigned(a.x > p.x) | (unsigned(a.x == p.x) & unsigned(a.y >= p.y));
    return unsigned(a.y > p.y) | (unsigned(a.y == p.y) & unsigned(a.x >= p.x));
}

template <int Axis> inline unsigned notGreater(const Vertex& a, const Vertex& p)
{
    return notLess<Axis>(p, a);
}

// Hoare partition around the pivot p: a left index from the start and a
// right index from the end stop at elements not less and not greater than
// p, which are exchanged while the left one is before the right one. On
// return everything before left is not greater and everything after right
// not smaller than p.
template <int Axis>
inline void partitionPlain(Vertex* a, long n, const Vertex& p, long& left, long& right)
{
    left = -1;
    right = n;
    while (left < right) {
        do {
            ++left;
        } while (left <= right && lessOn(a[left], p, Axis));
        do {
            --right;
        } while (left <= right && lessOn(p, a[right], Axis));
        if (left < right)
            std::swap(a[left], a[right]);
    }
}

// The same exchanges, found a block at a time without a branch per element.
// The k-th element not less than p counted from the start pairs with the k-th
// element not greater than p counted from the end, as long as the first lies
// before the second; only the indices where the scans meet need the plain
// rules of the loop above.
template <int Axis>
void partitionBlocks(Vertex* a, long n, const Vertex& p, long& left, long& right)
{
    constexpr int kBlock = 128;
    std::uint32_t loff[kBlock], roff[kBlock];
    int lnum = 0, lstart = 0, rnum = 0, rstart = 0;
    long lnext = 0, rnext = n - 1; // next indices to classify
    long prevR = n;                // R[k - 1]
    long lk = n, rk = -1;
    while (true) {
        if (lstart == lnum && lnext < n) {
            long base = lnext, count = n - base < kBlock ? n - base : kBlock;
            lnum = 0;
            for (long i = 0; i < count; ++i) {
                loff[lnum] = std::uint32_t(i);
                lnum += int(notLess<Axis>(a[base + i], p));
            }
            for (int i = 0; i < lnum; ++i)
                loff[i] += std::uint32_t(base);
            lstart = 0;
            lnext += count;
            if (lnum == 0)
                continue;
        }
        if (rstart == rnum && rnext >= 0) {
            long top = rnext, count = top + 1 < kBlock ? top + 1 : kBlock;
            rnum = 0;
            for (long i = 0; i < count; ++i) {
                roff[rnum] = std::uint32_t(i);
                rnum += int(notGreater<Axis>(a[top - i], p));
            }
            for (int i = 0; i < rnum; ++i)
                roff[i] = std::uint32_t(top - long(roff[i]));
            rstart = 0;
            rnext -= count;
            if (rnum == 0)
                continue;
        }
        lk = lstart < lnum ? long(loff[lstart]) : n;
        rk = rstart < rnum ? long(roff[rstart]) : -1;
        if (lk >= rk)
            break;
        // Exchange while both lists have entries before they meet.
        int m = lnum - lstart < rnum - rstart ? lnum - lstart : rnum - rstart;
        int done = 0;
        for (; done < m; ++done) {
            long l = long(loff[lstart + done]), r = long(roff[rstart + done]);
            if (l >= r)
                break;
            std::swap(a[l], a[r]);
            prevR = r;
        }
        lstart += done;
        rstart += done;
        if (done < m) {
            lk = long(loff[lstart]);
            rk = long(roff[rstart]);
            break;
        }
    }
    // Where the scans meet.
    left = lk < prevR ? lk : prevR;
    if (left == prevR)
        right = left - 1;
    else
        right = notGreater<Axis>(a[left], p) ? left : left - 1;
    (void)rk;
}

template <int Axis> inline void partition(Mesh& m, Vertex* a, long n, long& left, long& right)
{
    long pivot = long(m.randomChoice(u32(n)));
    Vertex p = a[pivot];
    if (n < 256)
        partitionPlain<Axis>(a, n, p, left, right);
    else
        partitionBlocks<Axis>(a, n, p, left, right);
}

} // namespace

// ---- Loading -----------------------------------------------------------------

void Mesh::loadVertices(const triangulateio& in)
{
    inputCount = u32(in.numberofpoints);
    vertexAttribs = in.numberofpointattributes;
    const std::size_t n = inputCount;
    // Room for the vertices where segments cross, as far as they can be
    // foreseen; more only costs a copy.
    segmentSlack = in.numberofsegments > 0 && in.segmentlist != nullptr && sw.poly
                       ? std::size_t(in.numberofsegments)
                       : 0;
    vstore.reserve(n + 2 * segmentSlack + 64);
    V = vstore.data();
    posOf.reserve(vstore.capacity());
    idOf.reserve(vstore.capacity());
    const double* pl = in.pointlist;
    xmin = xmax = pl[0];
    ymin = ymax = pl[1];
    for (std::size_t k = 0; k < n; ++k) {
        double x = pl[2 * k], y = pl[2 * k + 1];
        // NaN fails both comparisons and is refused as well.
        if (!(std::fabs(x) <= kMaxCoordinate) || !(std::fabs(y) <= kMaxCoordinate))
            throw RunFailed{};
        int mark = in.pointmarkerlist != nullptr ? in.pointmarkerlist[k] : 0;
        // The tri field carries the store position until the ids are fixed.
        V[k] = Vertex{x, y, mark, u32(k)};
        if (x < xmin)
            xmin = x;
        if (x > xmax)
            xmax = x;
        if (y < ymin)
            ymin = y;
        if (y > ymax)
            ymax = y;
    }
    vUsed = posUsed = inputCount;
}

void Mesh::fixVertexIds(const triangulateio& in, bool numbered)
{
    if (!numbered) {
        for (u32 id = 0; id < vUsed; ++id) {
            u32 pos = V[id].tri;
            posOf[id] = pos;
            idOf[pos] = id;
            V[id].tri = kDeadTri;
        }
    }
    if (vertexAttribs > 0) {
        const std::size_t a = std::size_t(vertexAttribs);
        vattr.reserve(vstore.capacity() * a);
        for (u32 id = 0; id < vUsed; ++id) {
            const double* src = in.pointattributelist + std::size_t(posOf[id]) * a;
            for (std::size_t k = 0; k < a; ++k)
                vattr[id * a + k] = src[k];
        }
    }
}

// ---- Sorting -----------------------------------------------------------------
//
// The order of distinct points by x, then y, is unique, so when no two
// input points coincide a radix sort gives exactly what the randomised
// quicksort gives, in close to linear time. Which of two coincident points
// comes first (and so stays in the mesh) is the quicksort's choice, so with
// duplicates the quicksort runs instead.

namespace {

// Orders doubles as unsigned integers; zero has one key whatever its sign.
inline std::uint64_t sortKey(double v)
{
    if (v == 0.0)
        v = 0.0;
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t(1) << 63);
}

// One stable pass of a radix sort: the m values of from dealt into to by
// their eight-bit digit(value). False, with nothing moved, when every value
// has the same digit.
template <class T, class Digit> bool radixPass(const T* from, T* to, std::size_t m, Digit digit)
{
    std::size_t count[256] = {};
    for (std::size_t i = 0; i < m; ++i)
        ++count[digit(from[i])];
    if (count[digit(from[0])] == m)
        return false;
    std::size_t sum = 0;
    for (std::size_t& c : count) {
        const std::size_t k = c;
        c = sum;
        sum += k;
    }
    for (std::size_t i = 0; i < m; ++i)
        to[count[digit(from[i])]++] = from[i];
    return true;
}

// Sorts items stably by key(item), a number below 2^bits; scratch holds n
// items. A radix sort: the first pass deals the items out by the leading
// eleven bits of their keys, and each share, a few hundred items as a rule,
// is then sorted on the remaining bits in eight-bit passes while it lies in
// the cache, instead of every pass going over the whole array. The shares
// alternate between the two arrays over the same places.
template <class Item, class Key>
void sortByKey(Item* items, Item* scratch, std::size_t n, int bits, Key key)
{
    const int lead = bits > 11 ? bits - 11 : 0; // the bits below the first pass's
    constexpr std::size_t kLead = 2048;
    std::vector<std::size_t> start(kLead + 1, 0);
    for (std::size_t i = 0; i < n; ++i)
        ++start[std::size_t(key(items[i]) >> lead) + 1];
    for (std::size_t d = 0; d < kLead; ++d)
        start[d + 1] += start[d];
    std::vector<std::size_t> fill(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < n; ++i)
        scratch[fill[std::size_t(key(items[i]) >> lead)]++] = items[i];

    // A share sorts words of its keys' remaining bits and the item's place
    // in the share, which move faster than the items and need each key
    // once; the items follow in one gather.
    constexpr int kPlaceBits = 12;
    constexpr std::size_t kPlaces = std::size_t(1) << kPlaceBits;
    const bool words = lead + kPlaceBits <= 64;
    std::vector<std::uint64_t> w0(words ? kPlaces : 0), w1(words ? kPlaces : 0);
    const std::uint64_t low = lead >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << lead) - 1;
    for (std::size_t d = 0; d < kLead; ++d) {
        const std::size_t b0 = start[d], m = start[d + 1] - b0;
        if (m < 2) {
            if (m == 1)
                items[b0] = scratch[b0];
            continue;
        }
        if (words && m <= kPlaces) {
            const Item* src = scratch + b0;
            std::uint64_t* from = w0.data();
            std::uint64_t* to = w1.data();
            for (std::size_t i = 0; i < m; ++i)
                from[i] = ((key(src[i]) & low) << kPlaceBits) | i;
            for (int shift = kPlaceBits; shift < lead + kPlaceBits; shift += 8)
                if (radixPass(from, to, m,
                              [shift](std::uint64_t w) { return std::size_t(w >> shift) & 255; }))
                    std::swap(from, to);
            for (std::size_t i = 0; i < m; ++i)
                items[b0 + i] = src[from[i] & (kPlaces - 1)];
            continue;
        }
        // A large share (clustered points): the items themselves, pass by pass.
        Item* from = scratch + b0;
        Item* to = items + b0;
        for (int shift = 0; shift < lead; shift += 8)
            if (radixPass(from, to, m, [&key, shift](const Item& item) {
                    return std::size_t(key(item) >> shift) & 255;
                }))
                std::swap(from, to);
        if (from != items + b0)
            std::memcpy(items + b0, from, m * sizeof(Item));
    }
}

// The number of bits below the highest set bit of v, and one more.
int bitWidth(std::uint64_t v)
{
    int w = 0;
    for (; v != 0; v >>= 1)
        ++w;
    return w;
}

// A key and the index it belongs to, for keys too wide to share a word with
// the index.
struct KeyedId {
    std::uint64_t key;
    u32 id;
    u32 pad;
};

// Sorts the indices 0 to n - 1 by key(i), stably, into order: order[k] is
// the index of the k-th smallest key. scratch holds 32 bytes an index. Only
// the bits in which the keys differ are sorted on (survey coordinates share
// their sign, exponent and leading digits); where the key fits beside the
// index in one word, the sort moves words instead of pairs.
template <class Key> void stableOrder(std::size_t n, Key key, u32* order, void* scratch)
{
    // The keys are read once, into the second quarter of the scratch.
    auto* raw = static_cast<std::uint64_t*>(scratch) + n;
    std::uint64_t lo = ~std::uint64_t(0), hi = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint64_t k = key(i);
        raw[i] = k;
        lo = k < lo ? k : lo;
        hi = k > hi ? k : hi;
    }
    const int bits = n > 0 ? bitWidth(hi - lo) : 0;
    const int idBits = bitWidth(n > 1 ? n - 1 : 1);
    if (bits + idBits > 64) {
        auto* a = static_cast<KeyedId*>(scratch); // over the keys: read them again
        for (std::size_t i = 0; i < n; ++i)
            a[i] = KeyedId{key(i) - lo, u32(i), 0};
        sortByKey(a, a + n, n, bits, [](const KeyedId& e) { return e.key; });
        for (std::size_t k = 0; k < n; ++k)
            order[k] = a[k].id;
        return;
    }
    auto* a = static_cast<std::uint64_t*>(scratch);
    for (std::size_t i = 0; i < n; ++i)
        a[i] = ((raw[i] - lo) << idBits) | i;
    sortByKey(a, raw, n, bits, [idBits](std::uint64_t e) { return e >> idBits; });
    const std::uint64_t mask = (std::uint64_t(1) << idBits) - 1;
    for (std::size_t k = 0; k < n; ++k)
        order[k] = u32(a[k] & mask);
}

// Vertices by (x, y): sorted on x, then each run of equal x in y order.
// Survey points rarely share an x, so sorting the ties apart costs far less
// than sorting on y as well.
void radixSortVertices(Vertex* v, Vertex* scratch, std::size_t n)
{
    std::uint64_t lo = ~std::uint64_t(0), hi = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint64_t k = sortKey(v[i].x);
        lo = k < lo ? k : lo;
        hi = k > hi ? k : hi;
    }
    sortByKey(v, scratch, n, n > 0 ? bitWidth(hi - lo) : 0,
              [lo](const Vertex& e) { return sortKey(e.x) - lo; });
    auto byY = [](const Vertex& a, const Vertex& b) { return a.y < b.y; };
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        while (j < n && v[j].x == v[i].x)
            ++j;
        if (j - i > 1 && !std::is_sorted(v + i, v + j, byY))
            std::sort(v + i, v + j, byY);
        i = j;
    }
}

} // namespace

bool Mesh::sortByRadix(u32 n)
{
    // The triangle store is not used yet: its block is the scratch.
    reserveTriangles(std::size_t(2) * n + 4 * segmentSlack + 16);
    if (tstore.bytes() < std::size_t(n) * sizeof(Vertex))
        return false;
    radixSortVertices(V, reinterpret_cast<Vertex*>(tstore.data()), n);
    for (u32 i = 1; i < n; ++i)
        if (V[i].x == V[i - 1].x && V[i].y == V[i - 1].y)
            return false;
    return true;
}

void Mesh::sortVertices(Vertex* a, u32 n)
{
    // An explicit stack visits the parts in the order a recursive sort
    // would (left part first), so the pivots drawn are the same, without
    // depending on the depth the input happens to need.
    std::vector<std::pair<Vertex*, long>> stack;
    stack.emplace_back(a, long(n));
    while (!stack.empty()) {
        auto [base, size] = stack.back();
        stack.pop_back();
        if (size == 2) {
            if (lessOn(base[1], base[0], 0))
                std::swap(base[0], base[1]);
            continue;
        }
        long left, right;
        partition<0>(*this, base, size, left, right);
        if (right < size - 2)
            stack.emplace_back(base + right + 1, size - right - 1);
        if (left > 1)
            stack.emplace_back(base, left);
    }
}

// ---- Alternating cuts -------------------------------------------------------
//
// For horizontal and vertical cuts in turn, each subarray of n vertices must
// hold its n / 2 lowest vertices on the cut's axis (ties broken by the other
// coordinate) before the rest, recursively, with three or fewer in x order.
// That arrangement depends only on the set of vertices, not on how the
// medians are found, so it is built here from the x order (the sort) and the
// y order (a stable radix sort of the x order by y): a vertical cut splits the
// x order in the middle and the y order by x rank, a horizontal cut the other
// way round, each split a stable pass over the ranks.

namespace {

struct XEntry {
    u32 id;    // x rank
    u32 yrank; // y rank
};

struct Arranger {
    XEntry* x;        // each node's vertices in x order
    u32* y;           // each node's vertices (x ranks) in y order
    const u32* yrank; // y rank of each x rank
    XEntry* xtmp;
    u32* ytmp;

    void node(std::size_t lo, std::size_t n, int axis)
    {
        if (n <= 3)
            return; // already in x order
        std::size_t d = n / 2;
        if (axis == 0) {
            // Vertical cut: the x order splits in the middle; the y order
            // splits by x rank.
            const u32 cut = x[lo + d].id;
            std::size_t low = 0, high = 0;
            for (std::size_t i = lo; i < lo + n; ++i) {
                u32 e = y[i];
                unsigned below = unsigned(e < cut);
                y[lo + low] = e;
                ytmp[high] = e;
                low += below;
                high += 1 - below;
            }
            std::memcpy(y + lo + low, ytmp, high * sizeof(u32));
        } else {
            const u32 cut = yrank[y[lo + d]];
            std::size_t low = 0, high = 0;
            for (std::size_t i = lo; i < lo + n; ++i) {
                XEntry e = x[i];
                unsigned below = unsigned(e.yrank < cut);
                x[lo + low] = e;
                xtmp[high] = e;
                low += below;
                high += 1 - below;
            }
            std::memcpy(x + lo + low, xtmp, high * sizeof(XEntry));
        }
        if (d >= 2)
            node(lo, d, 1 - axis);
        node(lo + d, n - d, 1 - axis);
    }
};

} // namespace

void Mesh::arrangeForCuts(u32 n)
{
    // The triangle store is not used yet: its block (room for 2n triangles,
    // 48 bytes a vertex) holds the working lists, so that they cost no fresh
    // memory: the y order, its spare half, the x list and its spare half, in
    // 24 bytes a vertex, with the y ranks behind them. The sort's scratch
    // (32 bytes a vertex at most) lies over all but the first before they
    // are filled.
    char* arena = reinterpret_cast<char*>(tstore.data());
    const std::size_t un = n;
    auto align = [](std::size_t bytes) { return (bytes + 15) & ~std::size_t(15); };
    auto* y = reinterpret_cast<u32*>(arena);
    auto* ytmp = reinterpret_cast<u32*>(arena + align(4 * un));
    auto* x = reinterpret_cast<XEntry*>(arena + align(8 * un));
    auto* xtmp = x + un;
    auto* yrank = reinterpret_cast<u32*>(arena + align(8 * un) + 16 * un);
    // y order of the x order (ties in x order), with the y rank of every x rank.
    stableOrder(
        un, [this](std::size_t i) { return sortKey(V[i].y); }, y, ytmp);
    for (u32 k = 0; k < n; ++k)
        yrank[y[k]] = k;
    for (u32 i = 0; i < n; ++i)
        x[i] = XEntry{i, yrank[i]};
    Arranger arr{x, y, yrank, xtmp, ytmp};
    // The first cut is vertical; the halves are cut horizontally.
    arr.node(0, un, 0);

    // Gather the vertices in the arranged order into a new store, fixing
    // their ids on the way (fixVertexIds); the old block is kept for the
    // output's vertex list.
    PodArray<Vertex> arranged;
    arranged.reserve(vstore.capacity());
    for (u32 k = 0; k < vUsed; ++k) {
        Vertex w = V[k < n ? x[k].id : k];
        posOf[k] = w.tri;
        idOf[w.tri] = k;
        w.tri = kDeadTri;
        arranged[k] = w;
    }
    vstore.swap(arranged);
    spare.swap(arranged);
    V = vstore.data();
}

// ---- Ghost helpers -------------------------------------------------------------

// A ghost triangle for the hull edge from o to d (clockwise around the hull).
u32 Mesh::makeGhost(u32 o, u32 d)
{
    u32 t = makeTriangle();
    T[t].v[1] = o;
    T[t].v[2] = d;
    return handle(t, 0);
}

// Links two ghosts of consecutive hull edges, a before b counterclockwise.
void Mesh::linkGhosts(u32 a, u32 b)
{
    bond(lprev(a), lnext(b));
}

// Flip without subsegments, attributes or area bounds: the form used while
// the triangulation is built. It keeps whatever flags the vertex slots carry,
// for flip(), which moves the subsegments afterwards.
void Mesh::flipBare(u32 t)
{
    u32 top = sym(t);
    u32 r = org(t), l = dest(t), b = apex(t), f = apex(top);
    u32 nlb = sym(lnext(t)), nbr = sym(lprev(t));
    u32 nrf = sym(lnext(top)), nfl = sym(lprev(top));
    setOrg(t, f);
    setDest(t, b);
    setApex(t, r);
    setOrg(top, b);
    setDest(top, f);
    setApex(top, l);
    bond(lnext(t), nbr);
    bond(lprev(t), nrf);
    bond(lnext(top), nfl);
    bond(lprev(top), nlb);
}

// flipBare for the triangulation being built, whose slots carry no flags:
// the same reads and writes in the same order, with the slot of each
// orientation computed once.
void Mesh::flipSeam(u32 t)
{
    static constexpr u32 kNext[4] = {1, 2, 0, 0};
    static constexpr u32 kPrev[4] = {2, 0, 1, 0};
    const u32 t1 = t >> 2, o1 = t & 3u;
    const u32 top = T[t1].n[o1];
    const u32 t2 = top >> 2, o2 = top & 3u;
    const u32 n1 = kNext[o1], p1 = kPrev[o1], n2 = kNext[o2], p2 = kPrev[o2];
    Triangle& A = T[t1];
    Triangle& B = T[t2];
    const u32 r = A.v[n1], l = A.v[p1], b = A.v[o1], f = B.v[o2];
    const u32 nlb = A.n[n1], nbr = A.n[p1], nrf = B.n[n2], nfl = B.n[p2];
    A.v[n1] = f;
    A.v[p1] = b;
    A.v[o1] = r;
    B.v[n2] = b;
    B.v[p2] = f;
    B.v[o2] = l;
    A.n[n1] = nbr;
    T[nbr >> 2].n[nbr & 3u] = (t1 << 2) | n1;
    A.n[p1] = nrf;
    T[nrf >> 2].n[nrf & 3u] = (t1 << 2) | p1;
    B.n[n2] = nfl;
    T[nfl >> 2].n[nfl & 3u] = (t2 << 2) | n2;
    B.n[p2] = nlb;
    T[nlb >> 2].n[nlb & 3u] = (t2 << 2) | p2;
}

// ---- Divide and conquer --------------------------------------------------------

u32 Mesh::delaunay(const triangulateio& in)
{
    // Sort, then drop vertices equal to the last one kept. The duplicates go
    // behind the kept vertices: they stay in the store and in the output but
    // take part in no triangle.
    const u32 n = inputCount;
    if (!sortByRadix(n)) {
        // Coincident points: back to the input order, and the quicksort.
        loadVertices(in);
        sortVertices(V, n);
    }
    std::vector<Vertex> dups;
    u32 kept = 1;
    for (u32 i = 1; i < n; ++i) {
        if (V[i].x == V[kept - 1].x && V[i].y == V[kept - 1].y)
            dups.push_back(V[i]);
        else
            V[kept++] = V[i];
    }
    for (std::size_t i = 0; i < dups.size(); ++i)
        V[kept + i] = dups[i];
    keptCount = kept;
    if (kept < 3)
        throw RunFailed{};

    reserveTriangles(std::size_t(2) * kept + 4 * segmentSlack + 16);
    if (!sw.verticalCuts)
        arrangeForCuts(kept);
    fixVertexIds(in, !sw.verticalCuts);
    makeOuterSpace(); // the arrangement used the triangle store as scratch
    pred.setBox(xmin, xmax, ymin, ymax);
    progressWork = 0;
    progressTotal = mergeWork(kept);
    u32 first, last;
    divide(0, kept, 0, first, last);
    if (progress != nullptr) {
        lastPercent = 100;
        progress(100);
    }
    return removeGhosts(first);
}

void Mesh::divide(u32 lo, u32 n, int axis, u32& first, u32& last)
{
    if (n == 2) {
        u32 a = lo, b = lo + 1;
        u32 g1 = makeGhost(a, b), g2 = makeGhost(b, a);
        bond(g1, g2);
        bond(lnext(g1), lprev(g2));
        bond(lprev(g1), lnext(g2));
        first = last = g2;
        return;
    }
    if (n == 3) {
        u32 a = lo, b = lo + 1, c = lo + 2;
        double o = orient(a, b, c);
        if (o == 0.0) {
            // Collinear: two edges, each bordered on both sides by a ghost.
            u32 g1 = makeGhost(b, a), g2 = makeGhost(c, b);
            u32 g3 = makeGhost(b, c), g4 = makeGhost(a, b);
            bond(g1, g4);
            bond(g2, g3);
            linkGhosts(g1, g2);
            linkGhosts(g2, g3);
            linkGhosts(g3, g4);
            linkGhosts(g4, g1);
            first = g1;
            last = g2;
            return;
        }
        u32 p1 = o > 0.0 ? b : c, p2 = o > 0.0 ? c : b;
        u32 t = makeTriangle();
        T[t].v[0] = p2;
        T[t].v[1] = a;
        T[t].v[2] = p1;
        u32 r = handle(t, 0); // a -> p1
        u32 h01 = makeGhost(p1, a), h12 = makeGhost(p2, p1), h20 = makeGhost(a, p2);
        bond(r, h01);
        bond(lnext(r), h12);
        bond(lprev(r), h20);
        linkGhosts(h01, h12);
        linkGhosts(h12, h20);
        linkGhosts(h20, h01);
        first = h01;
        last = o > 0.0 ? h12 : h01;
        return;
    }
    u32 d = n / 2;
    int sub = sw.verticalCuts ? 0 : 1 - axis;
    u32 lfirst, llast, rfirst, rlast;
    divide(lo, d, sub, lfirst, llast);
    divide(lo + d, n - d, sub, rfirst, rlast);

    if (progress != nullptr) {
        // Without a callback the percentage goes nowhere: segment insertion
        // starts its own count. The share of the merges done so far rises
        // with the work and reaches 100 only when the last merge is done.
        int percent = int(progressWork * 100 / progressTotal);
        if (!report(percent)) {
            progress(0);
            throw RunFailed{};
        }
    }
    merge(lfirst, llast, rfirst, rlast, axis, first, last);
    progressWork += n;
}

std::uint64_t Mesh::mergeWork(u32 n)
{
    if (n <= 3)
        return 0;
    return n + mergeWork(n / 2) + mergeWork(n - n / 2);
}

bool Mesh::lessYX(u32 a, u32 b) const
{
    return V[a].y < V[b].y || (V[a].y == V[b].y && V[a].x < V[b].x);
}

bool Mesh::lessXY(u32 a, u32 b) const
{
    return V[a].x < V[b].x || (V[a].x == V[b].x && V[a].y < V[b].y);
}

void Mesh::merge(u32 lOuter, u32 lInner, u32 rInner, u32 rOuter, int axis, u32& first, u32& last)
{
    // lOuter and rInner name their vertex as destination, lInner and rOuter
    // as origin. nextGhost walks the hull counterclockwise, prevGhost
    // clockwise.
    auto nextGhost = [this](u32 h) { return lprev(sym(lprev(h))); };
    auto prevGhost = [this](u32 h) { return lnext(sym(lnext(h))); };

    if (axis == 1) {
        // A horizontal cut: the lower half plays the left one. Its outer
        // vertex becomes the bottommost and its inner one the topmost, and
        // likewise for the upper half.
        while (lessYX(org(lOuter), dest(lOuter)))
            lOuter = nextGhost(lOuter);
        while (lessYX(org(lInner), org(nextGhost(lInner))))
            lInner = nextGhost(lInner);
        while (lessYX(org(rInner), dest(rInner)))
            rInner = nextGhost(rInner);
        while (lessYX(org(rOuter), org(nextGhost(rOuter))))
            rOuter = nextGhost(rOuter);
    }

    // Lower common tangent.
    u32 lh = lInner, rh = rInner;
    u32 ll = org(lh), lr = dest(rh);
    while (true) {
        while (leftTurn(lr, ll, dest(lh))) {
            lh = prevGhost(lh);
            ll = org(lh);
        }
        bool moved = false;
        while (leftTurn(lr, ll, org(rh))) {
            rh = nextGhost(rh);
            lr = dest(rh);
            moved = true;
        }
        if (!moved)
            break;
    }

    u32 lg = nextGhost(lh); // hull edge from ll up the left half's facing chain
    u32 rg = prevGhost(rh); // hull edge from lr up the right half's facing chain
    u32 bottom = makeGhost(lr, ll);
    u32 gap = makeGhost(ll, lr);
    bond(bottom, gap);
    linkGhosts(lh, bottom);
    linkGhosts(bottom, rh);
    linkGhosts(rg, gap);
    linkGhosts(gap, lg);
    if (dest(lOuter) == ll)
        lOuter = bottom;
    if (org(rOuter) == lr)
        rOuter = bottom;

    // Knit upward. gap is the ghost above the current base edge ll -> lr;
    // lg and rg are the ghosts of the candidate edges on either side. The
    // coordinates of the four vertices in play are kept at hand.
    struct Point {
        double x, y;
    };
    auto at = [this](u32 v) { return Point{V[v].x, V[v].y}; };
    auto leftOf = [this](const Point& a, const Point& b, const Point& c) {
        return pred.leftTurn(a.x, a.y, b.x, b.y, c.x, c.y);
    };
    auto inside = [this](const Point& a, const Point& b, const Point& c, const Point& d) {
        return pred.inCircle(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y);
    };
    Point pll = at(ll), plr = at(lr);
    while (true) {
        u32 ul = org(lg), ur = dest(rg);
        Point pul = at(ul), pur = at(ur);
        bool lvalid = leftOf(pul, pll, plr);
        bool rvalid = leftOf(pur, pll, plr);
        if (!lvalid && !rvalid)
            break;
        bool flipped = false;
        if (lvalid) {
            while (true) {
                u32 x1 = apex(sym(lg));
                if (x1 == kNoVertex)
                    break;
                Point p1 = at(x1);
                if (!inside(pll, plr, pul, p1))
                    break;
                flipSeam(lg);
                lg = lnext(sym(lg));
                ul = x1;
                pul = p1;
                flipped = true;
            }
        }
        if (rvalid) {
            while (true) {
                u32 x2 = apex(sym(rg));
                if (x2 == kNoVertex)
                    break;
                Point p2 = at(x2);
                if (!inside(pll, plr, pur, p2))
                    break;
                flipSeam(rg);
                rg = lprev(rg);
                ur = x2;
                pur = p2;
                flipped = true;
            }
        }
        if (flipped) {
            lvalid = leftOf(pul, pll, plr);
            rvalid = leftOf(pur, pll, plr);
            if (!lvalid && !rvalid)
                break;
        }
        if (!lvalid || (rvalid && inside(pul, pll, plr, pur))) {
            // Cross edge ll -> ur.
            u32 nextRg = prevGhost(rg);
            u32 t = lnext(gap);
            flipSeam(t);
            gap = sym(t);
            lr = ur;
            plr = pur;
            rg = nextRg;
        } else {
            // Cross edge ul -> lr.
            u32 nextLg = nextGhost(lg);
            u32 t = lprev(gap);
            flipSeam(t);
            gap = t;
            ll = ul;
            pll = pul;
            lg = nextLg;
        }
    }

    if (axis == 1) {
        // Back to the leftmost and rightmost vertices of the merged hull.
        while (lessXY(dest(prevGhost(lOuter)), dest(lOuter)))
            lOuter = prevGhost(lOuter);
        while (lessXY(org(rOuter), org(prevGhost(rOuter))))
            rOuter = prevGhost(rOuter);
    }
    first = lOuter;
    last = rOuter;
}

u32 Mesh::removeGhosts(u32 start)
{
    T[0].n[0] = kOuter;
    u32 h = start;
    u32 count = 0;
    do {
        u32 next = lprev(sym(lprev(h)));
        u32 inner = sym(h);
        if (apex(inner) != kNoVertex) {
            dissolve(inner);
            T[0].n[0] = inner;
            if (!sw.poly && V[org(h)].mark == 0)
                V[org(h)].mark = 1;
        }
        killTriangle(tri(h));
        ++count;
        h = next;
    } while (h != start);
    return count;
}

} // namespace qvmesh
