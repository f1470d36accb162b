// ClipPolygon.cpp - Vatti's scan-beam clipping of two polygons.
//
// The plane is swept upward from one vertex height (scan line) to the next.
// Between two scan lines (a beam) the active edges are straight and ordered
// by x; their crossings inside the beam are found from the change of that
// order and handled as events of their own. At every scan line and at every
// crossing, the presence of the result region just above and just below the
// line, left and right of each edge position, decides what the output does
// there: extend a partial contour, start one, or join two (closing a contour
// when both ends are its own).
//
// Horizontal edges are not kept as edges: the inside state of each polygon
// just above the scan line and just below it are followed separately while
// the line is walked, and wherever the result differs above and below, the
// line itself is result boundary. A bound interrupted by a horizontal run
// simply ends there and a new bound starts at the run's far end.
//
// Several edge ends at one point are taken one after the other, those from
// below first: a consistent infinitesimal shift along the line, which keeps
// the topology valid whatever meets there. Coincident edges are bundled so
// that a shared edge toggles both polygons at once and leaves no sliver.
//
// A state the sweep cannot continue from (an open end missing where the
// result's boundary runs, a crossing that never becomes adjacent) comes
// only from input the arithmetic cannot order: coordinates that are not
// finite or so large that slopes overflow. The run then stops and reports
// failure rather than deliver contours with pieces missing.
//
// Partial contours keep the result region on their left: left boundaries
// grow at the front end, right boundaries at the back end, so two ends that
// meet are always a back and a front, outer contours come out
// counter-clockwise and holes clockwise.
#include "ClipPolygon.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>

#include "HostArray.h"

namespace {

using polygon_detail::HostArray;
using polygon_detail::NodePool;

// Equal bottom x and slope of two edges (one bundle), and equal movement
// across a beam (no crossing), within the machine epsilon relative to the
// magnitude, so that survey-sized coordinates bundle like unit ones.
constexpr double kTolerance = DBL_EPSILON;

bool nearlyEqual(double a, double b)
{
    double scale = std::max({1.0, std::fabs(a), std::fabs(b)});
    return std::fabs(a - b) <= kTolerance * scale;
}

struct OutVertex {
    double x;
    double y;
    OutVertex* next;
};

// A partial contour: a vertex list open at both ends. A chain absorbed by a
// join forwards to the chain that took its vertices.
struct Chain {
    OutVertex* head;
    OutVertex* tail;
    Chain* proxy;
};

// One open end of a partial contour.
struct End {
    Chain* chain = nullptr;
    bool back = false;
};

struct Edge {
    double botX, botY, topX, topY;
    double dx;  // change of x per unit of y
    double xb;  // x at the bottom of the current beam
    Edge* succ; // next edge up the same bound
    Edge* bundleNext;
    int poly;  // 0 subject, 1 clip
    int entry; // bundle index at the last scan line it was placed on
    int order; // creation order, the last tie-breaker
};

// A bundle of coincident active edges, handled as one.
struct Entry {
    Edge* head;
    Edge* tail;
    int count;
    unsigned char tog[2];    // whether the bundle toggles each polygon's inside state
    unsigned char leftIn[2]; // inside states just left of it in the beam
    double xb;
    double xt;
    End out;     // the partial contour end it carries when it is result boundary
    int through; // at a scan line: the bundle above it continues unchanged as, else -1
};

struct Crossing {
    int left;
    int right;
    double x;
    double y;
};

bool edgeBefore(const Edge* a, const Edge* b)
{
    if (a->xb != b->xb)
        return a->xb < b->xb;
    if (a->dx != b->dx)
        return a->dx < b->dx;
    return a->order < b->order;
}

bool boundBefore(const Edge* a, const Edge* b)
{
    if (a->botY != b->botY)
        return a->botY < b->botY;
    if (a->botX != b->botX)
        return a->botX < b->botX;
    if (a->dx != b->dx)
        return a->dx < b->dx;
    return a->order < b->order;
}

struct Box {
    double minX = DBL_MAX, minY = DBL_MAX, maxX = -DBL_MAX, maxY = -DBL_MAX;
    bool overlaps(const Box& o) const
    {
        return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY;
    }
};

Box boxOf(const ClipContour& c)
{
    Box b;
    for (int i = 0; i < c.count; ++i) {
        b.minX = std::min(b.minX, c.vertices[i].x);
        b.maxX = std::max(b.maxX, c.vertices[i].x);
        b.minY = std::min(b.minY, c.vertices[i].y);
        b.maxY = std::max(b.maxY, c.vertices[i].y);
    }
    return b;
}

class Sweep {
public:
    explicit Sweep(ClipOperation op) : mOp(op) {}
    // False when memory ran out or the run broke (brokenRun()).
    bool run(const ClipPolygon& subject, const ClipPolygon& clip, ClipPolygon& result);
    bool brokenRun() const { return mBroken; }

private:
    bool select(const ClipPolygon& subject, const ClipPolygon& clip);
    bool addEdges(const ClipPolygon& polygon, int poly, const HostArray<unsigned char>& selected);
    bool addContour(const ClipContour& contour, int poly);
    bool scanLine(double y);
    bool beam(double yb, double yt);
    void below(End& out, const unsigned char tog[2], double x, double y);
    void above(Entry& a, double x, double y);
    void through(Entry& e, Entry& a, double y);
    bool inResult(const unsigned char in[2]) const
    {
        return mOp == ClipOperation::Intersection ? (in[0] && in[1]) : (in[0] && !in[1]);
    }
    Chain* resolve(Chain* c) const
    {
        while (c->proxy)
            c = c->proxy;
        return c;
    }
    // Stops the run: the input left the sweep in a state it cannot go on
    // from.
    void broken() { mBroken = true; }
    Chain* newChain(double x, double y);
    void extend(const End& end, double x, double y);
    void join(const End& a, const End& b, double x, double y);
    bool output(ClipPolygon& result);

    ClipOperation mOp;
    NodePool mPool;
    HostArray<unsigned char> mSelected[2];
    HostArray<ClipVertex> mRing;
    HostArray<int> mRingEdge;
    HostArray<Edge> mEdges;
    HostArray<Edge*> mBounds;
    size_t mNextBound = 0;
    HostArray<double> mBeams;
    HostArray<Entry> mCur;
    HostArray<Entry> mNext;
    HostArray<Edge*> mAbove;
    HostArray<Crossing> mCrossings;
    HostArray<int> mLine;
    HostArray<int> mPos;
    HostArray<Chain*> mClosed;
    // Walk state of the scan line or crossing being handled.
    unsigned char mInAbove[2] = {0, 0};
    unsigned char mInBelow[2] = {0, 0};
    End mHorizontal;
    bool mFailed = false; // memory ran out
    bool mBroken = false; // see broken()
};

Chain* Sweep::newChain(double x, double y)
{
    Chain* c = mPool.make<Chain>();
    OutVertex* v = mPool.make<OutVertex>();
    if (!c || !v) {
        mFailed = true;
        return nullptr;
    }
    *v = {x, y, nullptr};
    *c = {v, v, nullptr};
    return c;
}

void Sweep::extend(const End& end, double x, double y)
{
    if (mFailed || mBroken)
        return; // the run is being abandoned; ends may be missing
    if (!end.chain) {
        broken(); // a result boundary always carries a contour end
        return;
    }
    Chain* c = resolve(end.chain);
    OutVertex* at = end.back ? c->tail : c->head;
    if (at->x == x && at->y == y)
        return;
    OutVertex* v = mPool.make<OutVertex>();
    if (!v) {
        mFailed = true;
        return;
    }
    v->x = x;
    v->y = y;
    if (end.back) {
        v->next = nullptr;
        c->tail->next = v;
        c->tail = v;
    } else {
        v->next = c->head;
        c->head = v;
    }
}

void Sweep::join(const End& a, const End& b, double x, double y)
{
    if (mFailed || mBroken)
        return;
    if (!a.chain || !b.chain || a.back == b.back) {
        broken(); // joined ends are a back and a front
        return;
    }
    const End& backEnd = a.back ? a : b;
    const End& frontEnd = a.back ? b : a;
    extend(backEnd, x, y);
    Chain* tailSide = resolve(backEnd.chain);
    Chain* headSide = resolve(frontEnd.chain);
    if (tailSide == headSide) {
        if (!mClosed.push(tailSide))
            mFailed = true;
        return;
    }
    OutVertex* first = headSide->head;
    if (first->x == tailSide->tail->x && first->y == tailSide->tail->y)
        first = first->next;
    if (first) {
        tailSide->tail->next = first;
        tailSide->tail = headSide->tail;
    }
    headSide->head = headSide->tail = nullptr;
    headSide->proxy = tailSide;
}

// An entry whose edges end at or pass the current point from below, with
// the contour end it carried up to here.
void Sweep::below(End& out, const unsigned char tog[2], double x, double y)
{
    bool t = inResult(mInAbove);
    bool b = inResult(mInBelow);
    unsigned char next[2] = {static_cast<unsigned char>(mInBelow[0] ^ tog[0]),
                             static_cast<unsigned char>(mInBelow[1] ^ tog[1])};
    bool b2 = inResult(next);
    if (b != b2) {
        if (t == b) {
            // The boundary turns from the edge into the line, going right.
            extend(out, x, y);
            mHorizontal = out;
        } else {
            // The boundary coming along the line meets the edge: a join.
            join(out, mHorizontal, x, y);
            mHorizontal = End{};
        }
    }
    out = End{};
    mInBelow[0] = next[0];
    mInBelow[1] = next[1];
}

// An entry whose edges start at or pass the current point going up.
void Sweep::above(Entry& a, double x, double y)
{
    bool t = inResult(mInAbove);
    bool b = inResult(mInBelow);
    a.leftIn[0] = mInAbove[0];
    a.leftIn[1] = mInAbove[1];
    unsigned char next[2] = {static_cast<unsigned char>(mInAbove[0] ^ a.tog[0]),
                             static_cast<unsigned char>(mInAbove[1] ^ a.tog[1])};
    bool t2 = inResult(next);
    a.out = End{};
    if (t != t2) {
        if (b == t) {
            // A new partial contour: the edge and the line to its right.
            Chain* c = newChain(x, y);
            if (c) {
                a.out = End{c, !t2};
                mHorizontal = End{c, t2};
            }
        } else {
            // The boundary coming along the line turns up the edge.
            extend(mHorizontal, x, y);
            a.out = mHorizontal;
            mHorizontal = End{};
        }
    }
    mInAbove[0] = next[0];
    mInAbove[1] = next[1];
}

// A bundle that passes the scan line unchanged: a boundary straight through
// needs no vertex; anything else is handled as an end and a start.
void Sweep::through(Entry& e, Entry& a, double y)
{
    bool t = inResult(mInAbove);
    bool b = inResult(mInBelow);
    unsigned char nextAbove[2] = {static_cast<unsigned char>(mInAbove[0] ^ a.tog[0]),
                                  static_cast<unsigned char>(mInAbove[1] ^ a.tog[1])};
    unsigned char nextBelow[2] = {static_cast<unsigned char>(mInBelow[0] ^ e.tog[0]),
                                  static_cast<unsigned char>(mInBelow[1] ^ e.tog[1])};
    bool t2 = inResult(nextAbove);
    bool b2 = inResult(nextBelow);
    if (t != t2 && t == b && t2 == b2) {
        a.leftIn[0] = mInAbove[0];
        a.leftIn[1] = mInAbove[1];
        a.out = e.out;
        e.out = End{};
        mInAbove[0] = nextAbove[0];
        mInAbove[1] = nextAbove[1];
        mInBelow[0] = nextBelow[0];
        mInBelow[1] = nextBelow[1];
        return;
    }
    below(e.out, e.tog, e.xt, y);
    above(a, a.xb, y);
}

bool Sweep::select(const ClipPolygon& subject, const ClipPolygon& clip)
{
    const ClipPolygon* polys[2] = {&subject, &clip};
    HostArray<Box> boxes[2];
    for (int p = 0; p < 2; ++p) {
        if (!boxes[p].resize(polys[p]->nContours) || !mSelected[p].resize(polys[p]->nContours))
            return false;
        for (int i = 0; i < polys[p]->nContours; ++i)
            boxes[p][i] = boxOf(polys[p]->contours[i]);
    }
    // A contour whose box meets no box of the other polygon cannot change the
    // result there, except a subject contour of a difference.
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < polys[p]->nContours; ++i) {
            bool keep = p == 0 && mOp == ClipOperation::Difference;
            for (int j = 0; !keep && j < polys[1 - p]->nContours; ++j)
                keep = boxes[p][i].overlaps(boxes[1 - p][j]);
            mSelected[p][i] = keep;
        }
    }
    return true;
}

bool Sweep::addContour(const ClipContour& contour, int poly)
{
    mRing.clear();
    for (int i = 0; i < contour.count; ++i) {
        const ClipVertex& v = contour.vertices[i];
        if (mRing.empty() || v.x != mRing.back().x || v.y != mRing.back().y) {
            if (!mRing.push(v))
                return false;
        }
    }
    while (mRing.size() > 1 && mRing.back().x == mRing[0].x && mRing.back().y == mRing[0].y)
        mRing.pop();
    size_t m = mRing.size();
    if (m < 3)
        return true;
    if (!mRingEdge.resize(m))
        return false;
    // One edge per ring side that is not horizontal; mRingEdge maps the side
    // to it (-1 for a horizontal side). Edges are kept bottom to top.
    for (size_t k = 0; k < m; ++k) {
        const ClipVertex& a = mRing[k];
        const ClipVertex& b = mRing[(k + 1) % m];
        if (a.y == b.y) {
            mRingEdge[k] = -1;
            continue;
        }
        const ClipVertex& bot = a.y < b.y ? a : b;
        const ClipVertex& top = a.y < b.y ? b : a;
        Edge e{};
        e.botX = bot.x;
        e.botY = bot.y;
        e.topX = top.x;
        e.topY = top.y;
        e.dx = (top.x - bot.x) / (top.y - bot.y);
        if (!std::isfinite(e.dx)) {
            broken(); // a slope the sweep cannot follow
            return false;
        }
        e.poly = poly;
        e.order = static_cast<int>(mEdges.size());
        mRingEdge[k] = e.order;
        mEdges.push(e); // capacity reserved by addEdges
    }
    // Chain the edges into bounds rising from their lowest point: a rising
    // side continues with the next side when that rises too, a falling side
    // with the previous one when that falls too.
    for (size_t k = 0; k < m; ++k) {
        int idx = mRingEdge[k];
        if (idx < 0)
            continue;
        size_t kn = (k + 1) % m;
        size_t kp = (k + m - 1) % m;
        Edge& e = mEdges[idx];
        bool up = mRing[(k + 1) % m].y > mRing[k].y;
        auto rising = [&](size_t s) {
            return mRingEdge[s] >= 0 && mRing[(s + 1) % m].y > mRing[s].y;
        };
        auto falling = [&](size_t s) {
            return mRingEdge[s] >= 0 && mRing[(s + 1) % m].y < mRing[s].y;
        };
        bool starts;
        if (up) {
            e.succ = rising(kn) ? &mEdges[mRingEdge[kn]] : nullptr;
            starts = !rising(kp);
        } else {
            e.succ = falling(kp) ? &mEdges[mRingEdge[kp]] : nullptr;
            starts = !falling(kn);
        }
        if (starts && !mBounds.push(&e))
            return false;
        if (!mBeams.push(e.botY) || !mBeams.push(e.topY))
            return false;
    }
    return true;
}

bool Sweep::addEdges(const ClipPolygon& polygon, int poly, const HostArray<unsigned char>& selected)
{
    for (int i = 0; i < polygon.nContours; ++i) {
        if (selected[i] && !addContour(polygon.contours[i], poly))
            return false;
    }
    return true;
}

bool Sweep::scanLine(double y)
{
    // The edges that go on above the line, in order along it.
    mAbove.clear();
    for (Entry& e : mCur) {
        for (Edge* m = e.head; m; m = m->bundleNext) {
            if (m->topY == y) {
                if (m->succ) {
                    m->succ->xb = m->succ->botX;
                    if (!mAbove.push(m->succ))
                        return false;
                }
            } else {
                m->xb = e.xt;
                if (!mAbove.push(m))
                    return false;
            }
        }
    }
    while (mNextBound < mBounds.size() && mBounds[mNextBound]->botY <= y) {
        Edge* f = mBounds[mNextBound++];
        f->xb = f->botX;
        if (!mAbove.push(f))
            return false;
    }
    for (size_t i = 1; i < mAbove.size(); ++i) {
        Edge* e = mAbove[i];
        size_t j = i;
        for (; j > 0 && edgeBefore(e, mAbove[j - 1]); --j)
            mAbove[j] = mAbove[j - 1];
        mAbove[j] = e;
    }
    // Bundles of coincident edges.
    mNext.clear();
    for (Edge* e : mAbove) {
        e->bundleNext = nullptr;
        if (!mNext.empty()) {
            Entry& last = mNext.back();
            if (nearlyEqual(e->xb, last.xb) && nearlyEqual(e->dx, last.head->dx)) {
                last.tail->bundleNext = e;
                last.tail = e;
                ++last.count;
                last.tog[e->poly] ^= 1;
                e->entry = static_cast<int>(mNext.size() - 1);
                continue;
            }
        }
        Entry n{};
        n.head = n.tail = e;
        n.count = 1;
        n.tog[e->poly] = 1;
        n.xb = e->xb;
        n.through = -1;
        e->entry = static_cast<int>(mNext.size());
        if (!mNext.push(n))
            return false;
    }
    // Bundles that pass the line unchanged; their order above must agree
    // with their order below to be handled as one.
    int lastPartner = -1;
    for (Entry& e : mCur) {
        e.through = -1;
        int partner = e.head->topY == y ? -1 : e.head->entry;
        for (Edge* m = e.head; m && partner >= 0; m = m->bundleNext) {
            if (m->topY == y || m->entry != partner)
                partner = -1;
        }
        if (partner > lastPartner && mNext[partner].count == e.count) {
            e.through = partner;
            lastPartner = partner;
        }
    }
    // Walk the line from left to right.
    mInAbove[0] = mInAbove[1] = mInBelow[0] = mInBelow[1] = 0;
    mHorizontal = End{};
    size_t i = 0;
    size_t j = 0;
    size_t nb = mCur.size();
    size_t na = mNext.size();
    for (;;) {
        size_t ib = i;
        while (ib < nb && mCur[ib].through < 0)
            ++ib;
        size_t ka = ib < nb ? static_cast<size_t>(mCur[ib].through) : na;
        while (i < ib || j < ka) {
            if (i < ib && (j >= ka || mCur[i].xt <= mNext[j].xb)) {
                below(mCur[i].out, mCur[i].tog, mCur[i].xt, y);
                ++i;
            } else {
                above(mNext[j], mNext[j].xb, y);
                ++j;
            }
        }
        if (ib == nb)
            break;
        through(mCur[ib], mNext[ka], y);
        i = ib + 1;
        j = ka + 1;
    }
    if (mHorizontal.chain)
        broken(); // the line ends outside the result
    return !mFailed && !mBroken;
}

bool Sweep::beam(double yb, double yt)
{
    mCur.swap(mNext);
    size_t n = mCur.size();
    for (Entry& e : mCur) {
        e.xt = e.head->botX + e.head->dx * (yt - e.head->botY);
        for (Edge* m = e.head; m; m = m->bundleNext) {
            if (m->topY == yt) {
                e.xt = m->topX;
                break;
            }
        }
    }
    if (n < 2)
        return true;
    // Crossings inside the beam: the pairs whose order changes from bottom
    // to top, found by sorting the bottom order into the top order.
    mCrossings.clear();
    if (!mLine.resize(n) || !mPos.resize(n))
        return false;
    for (size_t k = 0; k < n; ++k)
        mLine[k] = static_cast<int>(k);
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t k = 0; k + 1 < n; ++k) {
            const Entry& a = mCur[mLine[k]];
            const Entry& b = mCur[mLine[k + 1]];
            if (a.xt <= b.xt || nearlyEqual(a.xt - a.xb, b.xt - b.xb))
                continue;
            double d1 = b.xb - a.xb;
            double d2 = b.xt - a.xt;
            double t = d1 - d2 > 0.0 ? d1 / (d1 - d2) : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            Crossing c{mLine[k], mLine[k + 1], a.xb + t * (a.xt - a.xb), yb + t * (yt - yb)};
            if (t == 1.0)
                c.x = a.xt;
            if (!mCrossings.push(c))
                return false;
            std::swap(mLine[k], mLine[k + 1]);
            swapped = true;
        }
    }
    if (mCrossings.empty())
        return true;
    for (size_t k = 1; k < mCrossings.size(); ++k) {
        Crossing c = mCrossings[k];
        size_t j = k;
        for (; j > 0 && c.y < mCrossings[j - 1].y; --j)
            mCrossings[j] = mCrossings[j - 1];
        mCrossings[j] = c;
    }
    for (size_t k = 0; k < n; ++k) {
        mLine[k] = static_cast<int>(k);
        mPos[k] = static_cast<int>(k);
    }
    // Lowest first; a crossing whose edges are not (yet) neighbours waits
    // for the ones that make them neighbours.
    while (!mCrossings.empty()) {
        size_t k = 0;
        while (k < mCrossings.size() && mPos[mCrossings[k].right] != mPos[mCrossings[k].left] + 1)
            ++k;
        if (k == mCrossings.size()) {
            broken(); // some pending crossing is always between neighbours
            return false;
        }
        Crossing c = mCrossings[k];
        mCrossings.erase(k);
        Entry& a = mCur[c.left];
        Entry& b = mCur[c.right];
        mInAbove[0] = mInBelow[0] = a.leftIn[0];
        mInAbove[1] = mInBelow[1] = a.leftIn[1];
        mHorizontal = End{};
        End aOut = a.out;
        End bOut = b.out;
        unsigned char inB[2] = {static_cast<unsigned char>(a.leftIn[0] ^ a.tog[0]),
                                static_cast<unsigned char>(a.leftIn[1] ^ a.tog[1])};
        unsigned char inT[2] = {static_cast<unsigned char>(a.leftIn[0] ^ b.tog[0]),
                                static_cast<unsigned char>(a.leftIn[1] ^ b.tog[1])};
        bool pinch = inResult(a.leftIn) && !inResult(inB) && !inResult(inT);
        if (pinch) {
            // Result left and right of the crossing only (a self-crossing
            // polygon): end the left part before the right one begins, so
            // that they stay two contours meeting at the point.
            below(aOut, a.tog, c.x, c.y);
            above(b, c.x, c.y);
            below(bOut, b.tog, c.x, c.y);
            above(a, c.x, c.y);
        } else {
            below(aOut, a.tog, c.x, c.y);
            below(bOut, b.tog, c.x, c.y);
            above(b, c.x, c.y);
            above(a, c.x, c.y);
        }
        if (mHorizontal.chain)
            broken(); // a crossing closes its own line
        if (mFailed || mBroken)
            return false;
        int pa = mPos[c.left];
        int pb = mPos[c.right];
        std::swap(mLine[pa], mLine[pb]);
        mPos[c.left] = pb;
        mPos[c.right] = pa;
    }
    if (!mNext.resize(n))
        return false;
    for (size_t k = 0; k < n; ++k)
        mNext[k] = mCur[mLine[k]];
    mCur.swap(mNext);
    return true;
}

bool Sweep::output(ClipPolygon& result)
{
    HostArray<ClipContour> contours;
    HostArray<int> holes;
    HostArray<ClipVertex> ring;
    bool ok = true;
    for (Chain* c : mClosed) {
        ring.clear();
        for (OutVertex* v = c->head; v && ok; v = v->next)
            ok = ring.push({v->x, v->y});
        if (!ok)
            break;
        if (ring.size() > 1 && ring.back().x == ring[0].x && ring.back().y == ring[0].y)
            ring.pop();
        if (ring.size() < 3)
            continue;
        double sum = 0.0;
        for (size_t i = 1; i + 1 < ring.size(); ++i) {
            sum += (ring[i].x - ring[0].x) * (ring[i + 1].y - ring[0].y) -
                   (ring[i + 1].x - ring[0].x) * (ring[i].y - ring[0].y);
        }
        if (sum == 0.0)
            continue;
        auto* vs = static_cast<ClipVertex*>(zcdbAlloc(ring.size() * sizeof(ClipVertex)));
        if (!vs || !contours.push({static_cast<int>(ring.size()), vs})) {
            zcdbFree(vs);
            ok = false;
            break;
        }
        std::copy(ring.begin(), ring.end(), vs);
        if (!holes.push(sum < 0.0)) {
            ok = false; // vs now belongs to contours, freed below
            break;
        }
    }
    if (ok && !contours.empty()) {
        result.contours =
            static_cast<ClipContour*>(zcdbAlloc(contours.size() * sizeof(ClipContour)));
        result.holes = static_cast<int*>(zcdbAlloc(holes.size() * sizeof(int)));
        ok = result.contours && result.holes;
        if (ok) {
            std::copy(contours.begin(), contours.end(), result.contours);
            std::copy(holes.begin(), holes.end(), result.holes);
            result.nContours = static_cast<int>(contours.size());
            return true;
        }
        zcdbFree(result.contours);
        zcdbFree(result.holes);
        result.contours = nullptr;
        result.holes = nullptr;
    }
    for (ClipContour& c : contours)
        zcdbFree(c.vertices);
    return ok;
}

bool Sweep::run(const ClipPolygon& subject, const ClipPolygon& clip, ClipPolygon& result)
{
    if (!select(subject, clip))
        return false;
    size_t total = 0;
    const ClipPolygon* polys[2] = {&subject, &clip};
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < polys[p]->nContours; ++i) {
            if (mSelected[p][i])
                total += static_cast<size_t>(std::max(0, polys[p]->contours[i].count));
        }
    }
    if (!mEdges.reserve(total) || !addEdges(subject, 0, mSelected[0]) ||
        !addEdges(clip, 1, mSelected[1]))
        return false;
    std::sort(mBounds.begin(), mBounds.end(), boundBefore);
    std::sort(mBeams.begin(), mBeams.end());
    mBeams.resize(static_cast<size_t>(std::unique(mBeams.begin(), mBeams.end()) - mBeams.begin()));
    for (size_t s = 0; s < mBeams.size(); ++s) {
        if (!scanLine(mBeams[s]))
            return false;
        if (s + 1 < mBeams.size() && !beam(mBeams[s], mBeams[s + 1]))
            return false;
    }
    return output(result);
}

} // namespace

bool toClipPolygon(const std::vector<ZcGePoint3d>& points, ClipPolygon& out)
{
    out = ClipPolygon{};
    auto* vs = static_cast<ClipVertex*>(zcdbAlloc(points.size() * sizeof(ClipVertex)));
    auto* contour = static_cast<ClipContour*>(zcdbAlloc(sizeof(ClipContour)));
    auto* hole = static_cast<int*>(zcdbAlloc(sizeof(int)));
    if (!vs || !contour || !hole) {
        zcdbFree(vs);
        zcdbFree(contour);
        zcdbFree(hole);
        return false;
    }
    for (size_t i = 0; i < points.size(); ++i)
        vs[i] = {points[i].x, points[i].y};
    contour->count = static_cast<int>(points.size());
    contour->vertices = vs;
    *hole = 0;
    out.nContours = 1;
    out.contours = contour;
    out.holes = hole;
    return true;
}

namespace {

bool finite(const ClipPolygon& polygon)
{
    for (int i = 0; i < polygon.nContours; ++i)
        for (int k = 0; k < polygon.contours[i].count; ++k) {
            const ClipVertex& v = polygon.contours[i].vertices[k];
            if (!std::isfinite(v.x) || !std::isfinite(v.y))
                return false;
        }
    return true;
}

} // namespace

ClipStatus clipPolygons(ClipOperation op, const ClipPolygon& subject, const ClipPolygon& clip,
                        ClipPolygon& result)
{
    assert(result.nContours == 0 && "the result starts empty");
    if (!finite(subject) || !finite(clip))
        return ClipStatus::Failed;
    if (subject.nContours == 0 || (clip.nContours == 0 && op == ClipOperation::Intersection))
        return ClipStatus::Done;
    Sweep sweep(op);
    if (!sweep.run(subject, clip, result)) {
        freeClipPolygon(result);
        return sweep.brokenRun() ? ClipStatus::Failed : ClipStatus::OutOfMemory;
    }
    return ClipStatus::Done;
}

void freeClipPolygon(ClipPolygon& polygon)
{
    for (int i = 0; i < polygon.nContours; ++i)
        zcdbFree(polygon.contours[i].vertices);
    zcdbFree(polygon.contours);
    zcdbFree(polygon.holes);
    polygon = ClipPolygon{};
}
