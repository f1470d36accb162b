// SlopeTinIndex.cpp - the bucketed triangles of a terrain model that the
// terrain-model slope visits.
#include "SlopeTinIndex.h"

#include <algorithm>
#include <cmath>

#include "CDtm.h"

namespace slope {

namespace {
// Not owned here: only the ActiveTinIndex guards write it, and each puts back what it found.
TinIndex* gActive = nullptr;
}

TinIndex* activeTinIndex()
{
    return gActive;
}

// The previous pointer is saved before gActive is overwritten, so nested guards unwind correctly
// when destroyed in reverse order. The index must outlive its guard.
ActiveTinIndex::ActiveTinIndex(TinIndex* index) : mPrevious(gActive)
{
    gActive = index;
}

ActiveTinIndex::~ActiveTinIndex()
{
    gActive = mPrevious;
}

TinIndex::TinIndex(CDtm& model) : mModel(&model), mModelTriangles(model.getNOfTri())
{
    // A negative count is taken as 0, because cast to size_t it would ask for a huge reserve.
    mTris.reserve(std::size_t(std::max(mModelTriangles, 0)));
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < mModelTriangles; ++i) {
        if (model.isTriDeleted(i))
            continue;
        ZcGePoint3d p1, p2, p3, centroid;
        if (model.getTriCoords(i, p1, p2, p3) != 0)
            continue;
        TinTriangle t;
        if (!CSlopeManager::GetTriInfo(p1, p2, p3, centroid, nullptr, &t.slope, nullptr, nullptr))
            continue;
        // Skipped triangles make positions in mTris differ from model numbers: if model triangle 0
        // is deleted, triangle 1 sits at position 0 with index 1.
        t.index = i;
        t.x[0] = p1.x, t.x[1] = p2.x, t.x[2] = p3.x;
        t.y[0] = p1.y, t.y[1] = p2.y, t.y[2] = p3.y;
        // The first usable triangle seeds the extent; starting from the zeros would stretch it to
        // the origin.
        if (mTris.empty()) {
            x0 = x1 = p1.x;
            y0 = y1 = p1.y;
        }
        for (int k = 0; k < 3; ++k) {
            x0 = std::min(x0, t.x[k]);
            x1 = std::max(x1, t.x[k]);
            y0 = std::min(y0, t.y[k]);
            y1 = std::max(y1, t.y[k]);
        }
        mTris.push_back(t);
    }
    if (mTris.empty())
        return;

    // About one bucket per triangle, laid over the model's extent.
    const double w = std::max(x1 - x0, 1e-9);
    const double h = std::max(y1 - y0, 1e-9);
    const double n = double(mTris.size());
    // Columns and rows follow the extent's proportions: 200 triangles over 200 x 100 give sqrt(200
    // * 200 / 100) = 20 columns and 200 / 20 = 10 rows, so buckets of 10 x 10.
    mNx = int(std::clamp(std::sqrt(n * w / h), 1.0, 4096.0));
    mNy = int(std::clamp(n / mNx, 1.0, 4096.0));
    mX0 = x0;
    mY0 = y0;
    mStepX = w / mNx;
    mStepY = h / mNy;

    auto range = [&](const TinTriangle& t, int& i0, int& i1, int& j0, int& j1) {
        const double tx0 = std::min({t.x[0], t.x[1], t.x[2]});
        const double tx1 = std::max({t.x[0], t.x[1], t.x[2]});
        const double ty0 = std::min({t.y[0], t.y[1], t.y[2]});
        const double ty1 = std::max({t.y[0], t.y[1], t.y[2]});
        // A corner on the far edge computes to mNx, one past the end, and is clamped into the last
        // column.
        i0 = std::clamp(int((tx0 - mX0) / mStepX), 0, mNx - 1);
        i1 = std::clamp(int((tx1 - mX0) / mStepX), 0, mNx - 1);
        j0 = std::clamp(int((ty0 - mY0) / mStepY), 0, mNy - 1);
        j1 = std::clamp(int((ty1 - mY0) / mStepY), 0, mNy - 1);
    };
    // Counts go one slot to the right so that the running sum turns them into starts: bucket
    // counts 2, 0, 3 are stored as 0, 2, 0, 3 and become 0, 2, 2, 5.
    mStart.assign(std::size_t(mNx) * std::size_t(mNy) + 1, 0);
    for (const TinTriangle& t : mTris) {
        int i0, i1, j0, j1;
        range(t, i0, i1, j0, j1);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i)
                ++mStart[std::size_t(j) * std::size_t(mNx) + std::size_t(i) + 1];
    }
    for (std::size_t b = 1; b < mStart.size(); ++b)
        mStart[b] += mStart[b - 1];
    mItems.resize(std::size_t(mStart.back()));
    // Write cursors are a copy, since mStart must keep the bucket starts for the queries.
    std::vector<int> fill(mStart.begin(), mStart.end() - 1);
    for (std::size_t k = 0; k < mTris.size(); ++k) {
        int i0, i1, j0, j1;
        range(mTris[k], i0, i1, j0, j1);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i)
                mItems[std::size_t(fill[std::size_t(j) * std::size_t(mNx) + std::size_t(i)]++)] =
                    int(k);
    }
    mStamp.assign(mTris.size(), 0);
}

void TinIndex::candidates(double x0, double y0, double x1, double y1, std::vector<int>& out)
{
    out.clear();
    // The negated comparisons also reject NaN, which must not reach the int conversions below.
    if (mTris.empty() || !(x0 <= x1) || !(y0 <= y1))
        return;
    // When the counter wraps to 0, old stamps could match new query numbers, so all are cleared
    // and counting restarts at 1.
    if (++mQuery == 0) {
        std::fill(mStamp.begin(), mStamp.end(), 0u);
        mQuery = 1;
    }
    const int i0 = std::clamp(int(std::floor((x0 - mX0) / mStepX)), 0, mNx - 1);
    const int i1 = std::clamp(int(std::floor((x1 - mX0) / mStepX)), 0, mNx - 1);
    const int j0 = std::clamp(int(std::floor((y0 - mY0) / mStepY)), 0, mNy - 1);
    const int j1 = std::clamp(int(std::floor((y1 - mY0) / mStepY)), 0, mNy - 1);
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            const std::size_t b = std::size_t(j) * std::size_t(mNx) + std::size_t(i);
            for (int at = mStart[b]; at < mStart[b + 1]; ++at) {
                const int k = mItems[std::size_t(at)];
                // A triangle spanning several buckets is handled once per query; stamping before
                // the box test also spares rejected ones a second test.
                if (mStamp[std::size_t(k)] == mQuery)
                    continue;
                mStamp[std::size_t(k)] = mQuery;
                const TinTriangle& t = mTris[std::size_t(k)];
                // Strict comparisons keep boxes that merely touch.
                if (std::max({t.x[0], t.x[1], t.x[2]}) < x0 ||
                    std::min({t.x[0], t.x[1], t.x[2]}) > x1 ||
                    std::max({t.y[0], t.y[1], t.y[2]}) < y0 ||
                    std::min({t.y[0], t.y[1], t.y[2]}) > y1)
                    continue;
                out.push_back(k);
            }
        }
    // Buckets deliver positions row by row; sorting restores triangle order, on which the rounding
    // of floating-point sums depends.
    std::sort(out.begin(), out.end());
}

} // namespace slope
