// Mesh.h - the working state of one run of the mesh generator.
//
// A triangulation is kept as vertex, triangle and subsegment records linked
// through oriented handles (a triangle-based structure). Records are stored
// by index in contiguous arrays so that a handle is one 32-bit word: the
// record index with the orientation in its low bits. Two sentinel records,
// index 0 of the triangle and subsegment arrays, stand for the space outside
// the mesh and for "no subsegment".
//
// Internally a vertex is known by its id, which follows the spatial order of
// the divide-and-conquer sort so that neighbouring vertices sit together in
// memory; the store position (input order, then creation order, with places
// of deleted vertices reused) is kept beside it, because the output and the
// segment numbers go by position.
//
// Everything here belongs to one run; nothing is shared between runs.
#ifndef TERRAIN_MESH_MESH_H
#define TERRAIN_MESH_MESH_H

#include "Predicates.h"
#include "QVMesh.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace qvmesh {

using u32 = std::uint32_t;

// Thrown to end a run as a failed run; caught at the entry.
struct RunFailed {};

// Undoes the allocation of one output list (frees it, nulls the pointer).
using OutputUndo = std::vector<std::function<void()>>;

// A triangle's vertex slot holds a vertex id in its low 30 bits; its top bit
// says that the edge of that orientation holds a subsegment, and the next bit
// of slot 0 is the infection mark used by carving.
constexpr u32 kVertexMask = 0x3FFFFFFFu;
constexpr u32 kSubFlag = 0x80000000u;
constexpr u32 kInfectFlag = 0x40000000u;
constexpr u32 kNoVertex = kVertexMask;
constexpr u32 kDeadTri = 0xFFFFFFFFu;
constexpr u32 kOuter = 0; // handle of the outer-space triangle
constexpr u32 kNoSub = 0; // handle of the empty subsegment
constexpr int kDeadVertexMark = -1073741824;
// The largest coordinate magnitude a run accepts: beyond it the in-circle
// determinant could overflow and the predicates would lose their exactness.
constexpr double kMaxCoordinate = 1e60;

struct Vertex {
    double x, y;
    int mark; // boundary marker; kDeadVertexMark once deleted
    u32 tri;  // a triangle handle with this vertex as origin (segment insertion)
};

struct Triangle {
    u32 n[3]; // neighbour handle across the edge of orientation o
    u32 v[3]; // apex of orientation o; origin (o+1)%3, destination (o+2)%3; flags
};

// Subsegments sit on few edges, so they are found through a map from the
// triangle edge (handle) to the subsegment handle rather than kept in every
// triangle. Open addressing with linear probing and backward-shift deletion.
class EdgeMap {
public:
    u32 find(u32 key) const
    {
        if (keys_.empty())
            return kNoSub;
        for (std::size_t i = slot(key);; i = (i + 1) & mask_) {
            if (keys_[i] == key)
                return values_[i];
            if (keys_[i] == kEmpty)
                return kNoSub;
        }
    }
    void set(u32 key, u32 value);
    void erase(u32 key);

private:
    static constexpr u32 kEmpty = 0xFFFFFFFFu;
    std::size_t slot(u32 key) const
    {
        return std::size_t((std::uint64_t(key) * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    std::vector<u32> keys_, values_;
    std::size_t count_ = 0, mask_ = 0;
    int shift_ = 64;
};

struct Subsegment {
    u32 adj[2]; // subsegment continuing beyond each end
    u32 v[2];   // origin and destination of orientation 0
    u32 t[2];   // triangle handle on each side
    int mark;
};

// Settings read from the switch string.
struct Switches {
    bool poly = false;    // p
    bool rebuild = false; // r
    bool quality = false; // q
    double minAngle = 0.0;
    bool fixedArea = false; // a with a number
    double maxArea = -1.0;
    bool varArea = false;        // a without a number
    bool regionAttrib = false;   // A
    bool convex = false;         // c
    int firstNumber = 1;         // 0 with z
    bool edgesOut = false;       // e
    bool voronoi = false;        // v
    bool neighbours = false;     // n
    bool noMarkers = false;      // B
    bool noSegmentsOut = false;  // P
    bool noVerticesOut = false;  // N
    bool noTrianglesOut = false; // E
    bool noHoles = false;        // O
    bool plain = false;          // X
    int order = 1;               // 2 with o2
    int noBisect = 0;            // Y count
    bool quiet = false;          // Q
    int steiner = -1;            // S
    bool verticalCuts = false;   // l
    bool badArea = false;        // the a number was 0 or less
    // Derived.
    bool useSegments = false;
    bool refine = false; // q or a
    double goodAngle = 1.0;
};

// Parses a switch string; never fails (a bad area bound sets badArea).
Switches parseSwitches(const wchar_t* text);

// Memory for the large arrays of a run. Pages are faulted in bulk when the
// block is made, which on virtual machines costs a fraction of touching
// them one by one.
void* allocBlock(std::size_t bytes);
void* growBlock(void* p, std::size_t oldBytes, std::size_t newBytes);

// A growable array of trivially copyable items in one malloc block.
template <class T> class PodArray {
public:
    PodArray() = default;
    PodArray(const PodArray&) = delete;
    PodArray& operator=(const PodArray&) = delete;
    ~PodArray() { std::free(data_); }

    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    std::size_t capacity() const { return cap_; }

    // Makes room for at least n items, keeping the first ones.
    void reserve(std::size_t n)
    {
        if (n <= cap_)
            return;
        std::size_t newCap = cap_ + cap_ / 2;
        if (newCap < n)
            newCap = n;
        void* p = growBlock(data_, cap_ * sizeof(T), newCap * sizeof(T));
        if (p == nullptr)
            throw std::bad_alloc(); // "Error:  Out of memory."
        data_ = static_cast<T*>(p);
        cap_ = newCap;
    }
    std::size_t bytes() const { return cap_ * sizeof(T); }
    // Gives the block away, shrunk to the given size; it came from malloc
    // (or aligned_alloc) and is released with free.
    void* releaseBytes(std::size_t size)
    {
        void* p = data_;
        if (p != nullptr && size < cap_ * sizeof(T)) {
            // Shrinking a large block gives its tail back without copying.
            void* q = std::realloc(p, size == 0 ? 1 : size);
            if (q != nullptr)
                p = q;
        }
        data_ = nullptr;
        cap_ = 0;
        return p;
    }
    void swap(PodArray& other)
    {
        std::swap(data_, other.data_);
        std::swap(cap_, other.cap_);
    }
    void reset()
    {
        std::free(data_);
        data_ = nullptr;
        cap_ = 0;
    }

private:
    T* data_ = nullptr;
    std::size_t cap_ = 0;
};

class Mesh {
public:
    Mesh(const Switches& sw, TriangulateProgress progress);
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // ---- Handles -----------------------------------------------------------
    static u32 tri(u32 h) { return h >> 2; }
    static int ori(u32 h) { return int(h & 3u); }
    static u32 handle(u32 t, int o) { return (t << 2) | u32(o); }
    static u32 lnext(u32 h)
    {
        static constexpr u32 next[4] = {1, 2, 0, 0};
        return (h & ~3u) | next[h & 3u];
    }
    static u32 lprev(u32 h)
    {
        static constexpr u32 prev[4] = {2, 0, 1, 0};
        return (h & ~3u) | prev[h & 3u];
    }
    static bool isOuter(u32 h) { return (h >> 2) == 0; }

    u32 org(u32 h) const
    {
        static constexpr int k[4] = {1, 2, 0, 0};
        return T[h >> 2].v[k[h & 3u]] & kVertexMask;
    }
    u32 dest(u32 h) const
    {
        static constexpr int k[4] = {2, 0, 1, 0};
        return T[h >> 2].v[k[h & 3u]] & kVertexMask;
    }
    u32 apex(u32 h) const { return T[h >> 2].v[h & 3u] & kVertexMask; }
    // Vertex slot of triangle t, without flags.
    u32 corner(u32 t, int slot) const { return T[t].v[slot] & kVertexMask; }
    // The setters keep the flags of the slot.
    void setOrg(u32 h, u32 v)
    {
        static constexpr int k[4] = {1, 2, 0, 0};
        u32& s = T[h >> 2].v[k[h & 3u]];
        s = (s & ~kVertexMask) | v;
    }
    void setDest(u32 h, u32 v)
    {
        static constexpr int k[4] = {2, 0, 1, 0};
        u32& s = T[h >> 2].v[k[h & 3u]];
        s = (s & ~kVertexMask) | v;
    }
    void setApex(u32 h, u32 v)
    {
        u32& s = T[h >> 2].v[h & 3u];
        s = (s & ~kVertexMask) | v;
    }

    u32 sym(u32 h) const { return T[h >> 2].n[h & 3u]; }
    u32 onext(u32 h) const { return sym(lprev(h)); }
    u32 oprev(u32 h) const { return lnext(sym(h)); }
    u32 dnext(u32 h) const { return lprev(sym(h)); }
    u32 dprev(u32 h) const { return sym(lnext(h)); }
    void bond(u32 a, u32 b)
    {
        T[a >> 2].n[a & 3u] = b;
        T[b >> 2].n[b & 3u] = a;
    }
    void dissolve(u32 h) { T[h >> 2].n[h & 3u] = kOuter; }
    bool triDead(u32 t) const { return T[t].n[0] == kDeadTri; }

    // Subsegment on a triangle edge, and gluing.
    u32 tspivot(u32 h) const
    {
        return (T[h >> 2].v[h & 3u] & kSubFlag) != 0 ? edgeSubs.find(h) : kNoSub;
    }
    void tsbond(u32 th, u32 sh)
    {
        if (!isOuter(th)) {
            T[th >> 2].v[th & 3u] |= kSubFlag;
            edgeSubs.set(th, sh);
        }
        S[sh >> 2].t[sh & 1u] = th;
    }
    void tsdissolve(u32 th)
    {
        u32& slot = T[th >> 2].v[th & 3u];
        if ((slot & kSubFlag) != 0) {
            slot &= ~kSubFlag;
            edgeSubs.erase(th);
        }
    }
    bool infected(u32 h) const { return (T[h >> 2].v[0] & kInfectFlag) != 0; }
    void infect(u32 h) { T[h >> 2].v[0] |= kInfectFlag; }
    void uninfect(u32 h) { T[h >> 2].v[0] &= ~kInfectFlag; }

    // Subsegment handles: index << 2 | orientation (0 or 1).
    u32 sorg(u32 sh) const { return S[sh >> 2].v[sh & 1u]; }
    u32 sdest(u32 sh) const { return S[sh >> 2].v[(sh & 1u) ^ 1u]; }
    static u32 ssym(u32 sh) { return sh ^ 1u; }
    u32 stpivot(u32 sh) const { return S[sh >> 2].t[sh & 1u]; }
    u32 snext(u32 sh) const { return S[sh >> 2].adj[sh & 1u]; }
    int& smark(u32 sh) { return S[sh >> 2].mark; }
    bool subDead(u32 s) const { return S[s].v[0] == kNoVertex; }

    // ---- Vertices ----------------------------------------------------------
    const Vertex& vtx(u32 v) const { return V[v]; }
    bool sameXY(u32 a, u32 b) const { return V[a].x == V[b].x && V[a].y == V[b].y; }
    double distance2(u32 a, u32 b) const
    {
        const double dx = V[a].x - V[b].x, dy = V[a].y - V[b].y;
        return dx * dx + dy * dy;
    }
    bool vertexDead(u32 v) const { return V[v].mark == kDeadVertexMark; }

    double orient(u32 a, u32 b, u32 c) const
    {
        return pred.orient(V[a].x, V[a].y, V[b].x, V[b].y, V[c].x, V[c].y);
    }
    double orientPt(u32 a, u32 b, double x, double y) const
    {
        return pred.orient(V[a].x, V[a].y, V[b].x, V[b].y, x, y);
    }
    // The same tests as signs, for vertices of the input (inside its box).
    bool leftTurn(u32 a, u32 b, u32 c) const
    {
        return pred.leftTurn(V[a].x, V[a].y, V[b].x, V[b].y, V[c].x, V[c].y);
    }
    bool inCircle(u32 a, u32 b, u32 c, u32 d) const
    {
        return pred.inCircle(V[a].x, V[a].y, V[b].x, V[b].y, V[c].x, V[c].y, V[d].x, V[d].y);
    }
    double incircle(u32 a, u32 b, u32 c, u32 d) const
    {
        return pred.incircle(V[a].x, V[a].y, V[b].x, V[b].y, V[c].x, V[c].y, V[d].x, V[d].y);
    }

    // ---- Stores ------------------------------------------------------------
    u32 makeTriangle();
    void killTriangle(u32 t);
    u32 makeSubsegment();
    void killSubsegment(u32 s);
    // A new vertex (id) at the next free store position.
    u32 makeVertex(double x, double y, int mark);
    // A vertex placed after every other vertex, never in a freed place.
    u32 makeVertexAtEnd(double x, double y, int mark);
    void killVertex(u32 v);
    void reserveTriangles(std::size_t n);

    // ---- Stages ------------------------------------------------------------
    void loadVertices(const triangulateio& in);
    // Fixes the vertex ids in the present order of the store (after the
    // sort, or input order), unless numbered says that the arrangement for
    // the cuts did so, and copies the vertex attributes.
    void fixVertexIds(const triangulateio& in, bool numbered = false);
    // Makes the outer-space and empty-subsegment sentinels.
    void initStores();
    u32 delaunay(const triangulateio& in); // divide and conquer; returns the hull edge count
    // Its orders: by x then y (radix sort, false when points coincide, or the
    // randomised quicksort), and the alternating cuts over n distinct points
    // (which fixes the ids of all vertices in the new order).
    bool sortByRadix(u32 n);
    void sortVertices(Vertex* a, u32 n);
    void arrangeForCuts(u32 n);
    u32 rebuild(const triangulateio& in);
    void insertSegments(const triangulateio& in);
    void markHull();
    void carveHoles(const triangulateio& in);
    void refineMesh();
    // made collects the output lists this run allocated; sides, when not
    // null, receives the edge of each triangle side (see
    // triangulateWithSides) when the edges and triangles are written in one
    // pass.
    void writeOutput(const triangulateio& in, triangulateio& out, triangulateio* vorout,
                     OutputUndo& made, int** sides = nullptr);

    // Point location, insertion and deletion.
    enum Location { kInTriangle = 0, kOnEdge = 1, kOnVertex = 2, kOutside = 3, kGaveUp = 4 };
    enum Insertion {
        kSuccessful = 0,
        kEncroaching = 1,
        kViolating = 2,
        kDuplicate = 3,
        kNotInserted = 4
    };
    // h: the start (a hull edge); on return the triangle or edge found, or
    // an edge whose origin is the vertex found.
    Location locate(double x, double y, u32& h);
    Location preciseLocate(double x, double y, u32& h);
    // h: the edge to split when splitSub is given; kDeadTri to locate from
    // the hull; otherwise the start of a precise walk. On return h has the new
    // vertex as origin. newSub receives the second half of a split subsegment.
    Insertion insertVertex(u32 v, u32& h, u32 splitSub, bool segmentFlaws, bool triFlaws,
                           u32* newSub = nullptr);
    void deleteVertex(u32 h);
    void flip(u32 h);
    u32 splitSide(u32 g, u32 v);
    void keepVertexMap(u32 t);

    // Subsegment insertion at a triangle edge (marker rules of the stores).
    void insertSubsegment(u32 h, int mark);
    // A live hull edge, kept in the outer-space sentinel; kOuter when none.
    u32 hullHandle();

    // Refinement hooks used by insertion and deletion.
    void queueEncroached(u32 sh);
    int checkSubsegment(u32 sh);
    void testTriangle(u32 h);

    // Circumcentre of the triangle of h, with its coordinates xi and eta in the
    // frame of the triangle and the orientation of the shortest edge.
    void circumcentre(u32 h, double& cx, double& cy, double& xi, double& eta, int& shortest) const;

    // Problems of the working mesh, one line each; empty when consistent.
    std::string verify() const;

    // ---- Progress ----------------------------------------------------------
    bool report(int percent); // false when the callback asked to cancel

    // ---- State -------------------------------------------------------------
    Switches sw;
    Predicates pred;
    TriangulateProgress progress;
    int lastPercent = -1;

    u32 inputCount = 0; // N, vertices of the input
    int vertexAttribs = 0;
    u32 keptCount = 0;            // distinct vertices in the triangulation
    std::size_t segmentSlack = 0; // input segments, for the room kept for crossings
    PodArray<Vertex> vstore;
    Vertex* V = nullptr;
    PodArray<Vertex> spare; // a block no longer used, for the output
    PodArray<double> vattr; // vertexAttribs per vertex id
    PodArray<u32> posOf;    // store position of each vertex id
    PodArray<u32> idOf;     // vertex id at each store position
    u32 vUsed = 0;          // ids ever used
    u32 posUsed = 0;        // positions ever used
    std::vector<u32> freeIds, freePos;
    u32 vDeleted = 0; // vertices deleted so far
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;

    PodArray<Triangle> tstore;
    Triangle* T = nullptr;
    u32 tUsed = 0; // places ever used, sentinel included
    u32 tLive = 0;
    std::vector<u32> tFree;
    int triAttribs = 0;      // attributes per triangle
    bool areaBounds = false; // per-triangle area bounds kept
    PodArray<double> tattr;  // triAttribs per triangle
    PodArray<double> tarea;  // one per triangle

    PodArray<Subsegment> sstore;
    Subsegment* S = nullptr;
    EdgeMap edgeSubs; // subsegment of each triangle edge that has one
    u32 sUsed = 0;
    u32 sLive = 0;
    std::vector<u32> sFree;

    u32 hullSize = 0;
    bool checkSegments = false;
    u32 recent = kDeadTri; // recent triangle handle, kDeadTri when none
    u32 randState = 1;
    u32 samples = 1;
    long long steinerLeft = -1;

    // Refinement queues (see Refine.cpp).
    struct BadTriangle {
        u32 h;
        double key;
        u32 o, d, a;
        u32 next;
    };
    struct EncroachedEntry {
        u32 sh;
        u32 o, d;
        bool live;
    };
    std::vector<EncroachedEntry> encroached;
    std::vector<u32> encroachedFree;
    u32 encroachedLive = 0;
    std::vector<BadTriangle> badPool;
    std::vector<u32> badFree;
    u32 queueHead[64];
    u32 queueTail[64];
    bool queuesReady = false;
    bool refineStopped = false;

    u32 randomChoice(u32 n)
    {
        randState = (randState * 1366u + 150889u) % 714025u;
        return randState / (714025u / n + 1u);
    }

private:
    struct EdgeRef {
        u32 u, v; // endpoints
        u32 hint; // a handle that denoted the edge when it was listed
    };

    void makeOuterSpace();
    void growTriangles();
    void growSubsegments();
    void growVertices();

    // Divide and conquer.
    u32 makeGhost(u32 o, u32 d);
    void linkGhosts(u32 a, u32 b);
    void flipBare(u32 t);
    void flipSeam(u32 t);
    void divide(u32 lo, u32 n, int axis, u32& first, u32& last);
    void merge(u32 lOuter, u32 lInner, u32 rInner, u32 rOuter, int axis, u32& first, u32& last);
    u32 removeGhosts(u32 start);
    bool lessYX(u32 a, u32 b) const;
    bool lessXY(u32 a, u32 b) const;
    // The merge work of a division of n vertices: each merge counts its
    // vertices, as divide() counts them when it reports its progress.
    static std::uint64_t mergeWork(u32 n);
    std::uint64_t progressWork = 0;  // merge work done
    std::uint64_t progressTotal = 0; // merge work of the whole division

    // Segments.
    struct ChainEdge {
        u32 across; // the triangle edge across it
        u32 sub;    // the subsegment on the edge, kNoSub when none
        u32 inside; // the edge as the cavity saw it
        bool slit;  // the cavity lies across it too
        u32 made;   // the new triangle's side on it
    };
    struct FillJob {
        std::size_t i, j; // a part of a polygon between two of its vertices
        u32 glue;         // the edge its base is glued to, kDeadTri for the whole
    };
    u32 vertexHandle(u32 v);
    u32 findVertexByScan(double x, double y) const;
    u32 findTriangleByScan(double x, double y) const;
    int findDirection(u32& h, u32 target);
    double offSegment(u32 w, u32 a, u32 b) const;
    u32 segmentAlong(u32 h, u32 target);
    Insertion insertNear(u32 v, u32& h);
    u32 cutConstraint(u32 e, u32 a, u32 target);
    void releaseSubsegment(u32 e);
    void bendThrough(u32 p, u32 w, u32 q, int mark);
    bool advance(u32& a, u32 target, int mark, bool dig);
    void makeEdge(u32 h, u32 end);
    u32 fillPolygon(const std::vector<u32>& p, std::vector<ChainEdge>& out, std::size_t& next);
    u32 findEdge(u32 u, u32 v, u32 hint);
    void lawsonFlips(std::vector<EdgeRef>& stack, bool testQuality);
    u32 findEdgeAround(u32 u, u32 v);
    void insertSegment(u32 e1, u32 e2, int mark);
    void plague(std::vector<u32>& queue);
    // Working lists of segment insertion, kept between segments.
    std::vector<u32> crossed, chainL, chainR, slots;
    std::vector<ChainEdge> outL, outR;
    std::vector<FillJob> jobs;
    int bends = 0;     // crossed segments being bent, one inside another
    double snap = 0.0; // how far rounding may put a crossing off its segments

    // Refinement.
    void testAllSubsegments();
    void splitEncroached(bool triFlaws);
    void enqueueBad(u32 h, double key);
    void splitTriangle(const BadTriangle& bad);
};

} // namespace qvmesh

#endif // TERRAIN_MESH_MESH_H
