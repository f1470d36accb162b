// ContourTrace.cpp - the numeric stages of contouring one level: where the
// level cuts the TIN edges, how the crossings chain into open and closed
// lines through the triangles, and the Bezier curve that smooths a stretch
// between two contour vertices.
//
// The tracer must pick, at every step, the first remaining crossing in list
// order among the edges of the triangles beside the current edge. Scanning
// the list for it would make a level quadratic in its crossings; an index
// from edge number to list position answers the same question in constant
// time, and two cursors (first boundary crossing, last crossing) find the
// starts, so a level costs time linear in its crossings.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "CDtm.h"
#include "CatchReport.h"
#include "CProgressBar.h"
#include "ContourPrivate.h"
#include "HostClock.h"
#include "SiteUtil.h"
#include "ZcEd.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The triangle holding both edges a and b (1-based numbers), read from the
// adjacency rows; -1 when they share none.
int triangleOfEdges(int** adjacency, int edgeCount, int a, int b)
{
    if (!adjacency || a < 1 || a > edgeCount)
        return -1;
    const int* row = adjacency[a - 1];
    if (row[0] == b || row[1] == b)
        return row[4];
    if (row[2] == b || row[3] == b)
        return row[5];
    return -1;
}

// The point where a level meets the edge between point positions lo and hi
// (z[lo] < z[hi]), interpolated linearly in plan.
inline void interpolate(const double x[], const double y[], const double z[], int lo, int hi,
                        double level, double& outX, double& outY)
{
    const double d = z[hi] - z[lo];
    const double up = (level - z[lo]) / d;
    const double down = (z[hi] - level) / d;
    outX = up * x[hi] + down * x[lo];
    outY = up * y[hi] + down * y[lo];
}

// The progress window of a long level: its scale follows the tracing rate,
// so that it keeps moving whatever the size of the level.
class TraceProgress {
public:
    explicit TraceProgress(int count)
    {
        if (count > 50000) {
            mBar = std::make_unique<CProgressBar>(1, 100, 1);
            mScale = 100;
        }
    }
    // Called once per pass of the tracing loop with the crossings left.
    void pass(int left)
    {
        if (!mBar)
            return;
        const unsigned long now = GetTickCount();
        if (mNoted) {
            const unsigned long elapsed = (now - mTick) / 1000;
            if (elapsed >= 1) {
                const long long consumed = mLeft - left;
                mScale = static_cast<int>(
                    std::max<long long>(100, consumed * 200 / static_cast<long long>(elapsed)));
                mNoted = false;
            }
        }
        if (!mNoted) {
            mTick = now;
            mLeft = left;
            mNoted = true;
        }
    }
    void consumed()
    {
        if (!mBar)
            return;
        if (++mStep >= mScale)
            mStep = 0;
        mBar->SetPos(static_cast<int>(static_cast<long long>(mStep) * 100 / mScale));
    }

private:
    std::unique_ptr<CProgressBar> mBar;
    int mScale = 100;
    int mStep = 0;
    unsigned long mTick = 0;
    int mLeft = 0;
    bool mNoted = false;
};

// Where each edge's crossing stands in a level's list: an open-addressing
// table sized by the level's crossings, not by the model's edges, so that a
// level costs time in proportion to its own crossings.
class EdgePositions {
public:
    EdgePositions(const int edge[], int count, int edgeCount)
    {
        std::size_t capacity = 16;
        while (capacity < 2 * static_cast<std::size_t>(count))
            capacity *= 2;
        mMask = capacity - 1;
        mKeys.assign(capacity, 0);
        mValues.assign(capacity, -1);
        // From the end, so that an edge listed twice answers its first place.
        for (int i = count - 1; i >= 0; --i) {
            const int e = edge[i];
            if (e < 1 || e > edgeCount)
                continue;
            std::size_t slot = hash(e);
            while (mKeys[slot] != 0 && mKeys[slot] != e)
                slot = (slot + 1) & mMask;
            mKeys[slot] = e;
            mValues[slot] = i;
        }
    }
    // The position of edge e's crossing, or -1.
    int find(int e) const
    {
        std::size_t slot = hash(e);
        while (mKeys[slot] != 0) {
            if (mKeys[slot] == e)
                return mValues[slot];
            slot = (slot + 1) & mMask;
        }
        return -1;
    }

private:
    std::size_t hash(int e) const
    {
        return (static_cast<std::size_t>(static_cast<unsigned>(e)) * 0x9E3779B97F4A7C15ull >> 17) &
               mMask;
    }
    std::size_t mMask = 0;
    std::vector<int> mKeys; // 0: empty (edge numbers start at 1)
    std::vector<int> mValues;
};

} // namespace

bool& dtm::traceBreakSeen()
{
    static bool seen = false;
    return seen;
}

void CDtm::NSInterP(double x[], double y[], double z[], double level, int edgeCount,
                    int** edgeTable, int outEdge[], double outX[], double outY[], int& count)
{
    count = 0;
    if (!edgeTable || edgeCount <= 0)
        return;
    std::unique_ptr<CProgressBar> bar;
    if (edgeCount > 2000000)
        bar = std::make_unique<CProgressBar>(1, 100, 1);
    for (int e = 1; e <= edgeCount; ++e) {
        if (bar)
            bar->SetPos(static_cast<int>(100LL * e / edgeCount));
        const int* row = edgeTable[e - 1];
        const int a = row[0] - 1;
        const int b = row[1] - 1;
        if (z[a] == z[b])
            continue;
        const int lo = z[a] < z[b] ? a : b;
        const int hi = lo == a ? b : a;
        if (z[lo] <= level && level <= z[hi]) {
            outEdge[count] = e;
            interpolate(x, y, z, lo, hi, level, outX[count], outY[count]);
            ++count;
        }
    }
}

dtm::LevelCrossings::LevelCrossings(int** edges, int edgeCount, const double* z,
                                    const double* levels, int levelCount)
    : mEdges(edges), mEdgeCount(std::max(edgeCount, 0)), mZ(z), mLevels(levels),
      mLevelCount(std::max(levelCount, 0))
{
}

bool dtm::LevelCrossings::prepare()
{
    try {
        mFirst.assign(static_cast<std::size_t>(mEdgeCount), 0);
        mLast.assign(static_cast<std::size_t>(mEdgeCount), -1);
        // A difference array: +1 where an edge's levels begin, -1 after them.
        std::vector<long long> diff(static_cast<std::size_t>(mLevelCount) + 1, 0);
        const double* begin = mLevels;
        const double* end = mLevels + mLevelCount;
        for (int e = 0; e < mEdgeCount; ++e) {
            const int* row = mEdges[e];
            const double za = mZ[row[0] - 1];
            const double zb = mZ[row[1] - 1];
            // Level edges (and unordered values) are never crossed.
            const double lo = std::min(za, zb);
            const double hi = std::max(za, zb);
            if (!(lo < hi))
                continue;
            const int first = static_cast<int>(std::lower_bound(begin, end, lo) - begin);
            const int last = static_cast<int>(std::upper_bound(begin, end, hi) - begin) - 1;
            if (first > last)
                continue;
            mFirst[static_cast<std::size_t>(e)] = first;
            mLast[static_cast<std::size_t>(e)] = last;
            ++diff[static_cast<std::size_t>(first)];
            --diff[static_cast<std::size_t>(last) + 1];
        }
        mCount.assign(static_cast<std::size_t>(mLevelCount), 0);
        long long running = 0;
        for (int k = 0; k < mLevelCount; ++k) {
            running += diff[static_cast<std::size_t>(k)];
            mCount[static_cast<std::size_t>(k)] = running;
        }
    } catch (const std::bad_alloc&) {
        qv::report::caught(L"dtm::LevelCrossings::prepare");
        return false;
    }
    mWindowBegin = mWindowEnd = 0;
    return true;
}

bool dtm::LevelCrossings::fillWindow(int first)
{
    // As many levels as fit in one edge list's room, at least one.
    const long long room = std::max(mEdgeCount, 1);
    int end = first;
    long long total = 0;
    while (end < mLevelCount &&
           (end == first || total + mCount[static_cast<std::size_t>(end)] <= room))
        total += mCount[static_cast<std::size_t>(end++)];
    try {
        mOffset.assign(static_cast<std::size_t>(end - first) + 1, 0);
        for (int k = first; k < end; ++k)
            mOffset[static_cast<std::size_t>(k - first) + 1] =
                mOffset[static_cast<std::size_t>(k - first)] + mCount[static_cast<std::size_t>(k)];
        mBucket.resize(static_cast<std::size_t>(total));
        std::vector<long long> cursor(mOffset.begin(), mOffset.end() - 1);
        // Edges are visited in increasing number, so each level's list is
        // in the order in which the finder reports them.
        for (int e = 0; e < mEdgeCount; ++e) {
            const int from = std::max(mFirst[static_cast<std::size_t>(e)], first);
            const int to = std::min(mLast[static_cast<std::size_t>(e)], end - 1);
            for (int k = from; k <= to; ++k)
                mBucket[static_cast<std::size_t>(cursor[static_cast<std::size_t>(k - first)]++)] =
                    e + 1;
        }
    } catch (const std::bad_alloc&) {
        qv::report::caught(L"dtm::LevelCrossings::fillWindow");
        mWindowBegin = mWindowEnd = 0;
        return false;
    }
    mWindowBegin = first;
    mWindowEnd = end;
    return true;
}

bool dtm::LevelCrossings::crossings(int m, const double* x, const double* y, int outEdge[],
                                    double outX[], double outY[], int& count)
{
    count = 0;
    if (m < 0 || m >= mLevelCount || mCount.empty())
        return true;
    if ((m < mWindowBegin || m >= mWindowEnd) && !fillWindow(m))
        return false;
    const double level = mLevels[m];
    const long long from = mOffset[static_cast<std::size_t>(m - mWindowBegin)];
    const long long to = mOffset[static_cast<std::size_t>(m - mWindowBegin) + 1];
    for (long long i = from; i < to; ++i) {
        const int e = mBucket[static_cast<std::size_t>(i)];
        const int* row = mEdges[e - 1];
        const int a = row[0] - 1;
        const int b = row[1] - 1;
        // The finder's own arithmetic, so that both give the same bits.
        const int lo = mZ[a] < mZ[b] ? a : b;
        const int hi = lo == a ? b : a;
        outEdge[count] = e;
        interpolate(x, y, mZ, lo, hi, level, outX[count], outY[count]);
        ++count;
    }
    return true;
}

bool CDtm::NSCntour(double level, double x[], double y[], int edge[], int count,
                    const bool boundaryFlags[], int** adjacency, CString layer)
{
    const unsigned char isIndex = layer.Compare(indexLayer.GetString()) == 0 ? 1 : 0;
    if (count <= 0 || count > nEdges)
        return true;
    try {
        // Position of each edge's crossing in the list, and whether it is
        // still there.
        const EdgePositions positionOf(edge, count, nEdges);
        std::vector<unsigned char> taken(static_cast<std::size_t>(count), 0);
        int left = count;
        int firstBoundary = 0; // no boundary crossing remains before it
        int last = count - 1;  // no crossing remains after it
        std::vector<int> line;
        TraceProgress progress(count);

        auto available = [&](int e) {
            if (e < 1 || e > nEdges)
                return -1;
            const int p = positionOf.find(e);
            return (p >= 0 && !taken[static_cast<std::size_t>(p)]) ? p : -1;
        };
        const double z = SiteUtil::round(level, 4);
        auto record = [&](int p, int tri, int code) {
            ContourVertex v;
            v.x = SiteUtil::round(x[p], 4);
            v.y = SiteUtil::round(y[p], 4);
            v.z = z;
            v.isIndex = isIndex;
            v.triangle = tri;
            v.code = code;
            contVertices.push_back(v);
        };
        auto deleted = [&](int t) {
            return t >= 1 && t <= nTri && triDeleted && triDeleted[t - 1];
        };

        while (left > 0) {
            if (zcedUsrBrk()) {
                dtm::traceBreakSeen() = true;
                return true;
            }
            progress.pass(left);
            // An open line starts on the hull; only closed lines remain
            // when no crossing lies on a boundary edge.
            while (firstBoundary < count &&
                   (taken[static_cast<std::size_t>(firstBoundary)] || edge[firstBoundary] < 1 ||
                    edge[firstBoundary] > nEdges || !boundaryFlags[edge[firstBoundary] - 1]))
                ++firstBoundary;
            while (last >= 0 && taken[static_cast<std::size_t>(last)])
                --last;
            const bool closed = firstBoundary >= count;
            int current = closed ? last : firstBoundary;
            line.clear();
            while (current >= 0) {
                taken[static_cast<std::size_t>(current)] = 1;
                --left;
                progress.consumed();
                line.push_back(current);
                const int e = edge[current];
                int next = -1;
                if (e >= 1 && e <= nEdges && adjacency) {
                    const int* row = adjacency[e - 1];
                    for (int k = 0; k < 4; ++k) {
                        const int p = available(row[k]);
                        if (p >= 0 && (next < 0 || p < next))
                            next = p;
                    }
                }
                current = next;
            }
            const int k = static_cast<int>(line.size());
            if (k < 2)
                continue;
            const int startCode = closed ? 10 * (k - 1) + 3 : 3;
            record(line[0], -1, startCode);
            int previousTri = -1;
            for (int j = 1; j < k; ++j) {
                const int t = triangleOfEdges(adjacency, nEdges, edge[line[j - 1]], edge[line[j]]);
                if (deleted(t)) {
                    record(line[j], previousTri, startCode);
                } else {
                    record(line[j], t, 2);
                    previousTri = t;
                }
            }
            if (closed) {
                const int t = triangleOfEdges(adjacency, nEdges, edge[line[k - 1]], edge[line[0]]);
                if (deleted(t))
                    record(line[0], -1, startCode);
                else
                    record(line[0], t, 2);
            }
        }
    } catch (const std::bad_alloc&) {
        qv::report::caught(L"CDtm::NSCntour");
        return false;
    }
    return true;
}

int CDtm::TyCSpline(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                    double y3, int n, double outX[], double outY[], double s, double maxOffset)
{
    dtm::SmoothingFrame f;
    if (!dtm::smoothingFrame(x0, y0, x1, y1, x2, y2, x3, y3, s, f))
        return 2;
    if (n < 2 || !outX || !outY)
        return 1;

    std::vector<double> ts;
    try {
        ts.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        qv::report::caught(L"CDtm::TyCSpline");
        return 1;
    }
    for (int i = 1; i <= n - 2; ++i)
        ts[static_cast<std::size_t>(i)] = dtm::smoothingParameter(i, n);
    double scale = 1.0;
    if (maxOffset != 0.0) {
        double largest = 0.0;
        for (int i = 1; i <= n - 2; ++i)
            largest = std::max(largest, std::fabs(f.offset(ts[static_cast<std::size_t>(i)])));
        if (largest > std::fabs(maxOffset))
            scale = std::fabs(maxOffset) / largest;
    }
    outX[0] = x1;
    outY[0] = y1;
    for (int i = 1; i <= n - 2; ++i) {
        const double t = ts[static_cast<std::size_t>(i)];
        const double a = f.along(t);
        const double b = f.offset(t) * scale;
        const double r = std::sqrt(a * a + b * b);
        const double phi = a == 0.0 ? kPi / 2.0 : std::atan(b / a);
        const double px = x1 + r * std::sin(f.azimuth - phi);
        const double py = y1 + r * std::cos(f.azimuth - phi);
        if (!std::isfinite(px) || !std::isfinite(py))
            return 1;
        outX[i] = px;
        outY[i] = py;
    }
    outX[n - 1] = x2;
    outY[n - 1] = y2;
    return 0;
}
