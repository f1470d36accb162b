// SlopeTinIndex.h - the usable triangles of a terrain model with their
// inclinations, bucketed on a plan grid so that a cell meets only the
// triangles near it.
//
// The terrain-model slope of a cell sums, in triangle order, the overlap of
// every triangle with the cell; a triangle whose box misses the cell adds
// nothing, so visiting only the candidates of the buckets gives the same
// sums in the same order at a fraction of the cost.
#ifndef SLOPE_SLOPETININDEX_H
#define SLOPE_SLOPETININDEX_H

#include <vector>

#include "SlopePrivate.h"

class CDtm;

namespace slope {

struct TinTriangle {
    int index = 0;               // 0-based triangle of the model
    double slope = 0.0;          // inclination in radians
    double x[3] = {}, y[3] = {}; // plan corners in stored order
};

class ZWQVSLOPE_FOR_TEST TinIndex {
public:
    // Takes every triangle of the model that is not deleted, whose corners
    // can be fetched and that is not degenerate. Throws std::bad_alloc when
    // memory runs out.
    explicit TinIndex(CDtm& model);
    const CDtm* model() const { return mModel; }
    int modelTriangles() const { return mModelTriangles; }
    const std::vector<TinTriangle>& triangles() const { return mTris; }
    // Positions in triangles() of those whose box meets the box, ascending.
    void candidates(double x0, double y0, double x1, double y1, std::vector<int>& out);

private:
    const CDtm* mModel;
    int mModelTriangles = 0;
    std::vector<TinTriangle> mTris;
    double mX0 = 0, mY0 = 0, mStepX = 1, mStepY = 1;
    int mNx = 1, mNy = 1;
    std::vector<int> mStart; // bucket b holds mItems[mStart[b] .. mStart[b + 1])
    std::vector<int> mItems;
    std::vector<unsigned> mStamp;
    unsigned mQuery = 0;
};

// The index that CalcAllSlopes builds once for all its cells, null outside it.
TinIndex* activeTinIndex();
// Makes index the active one for the life of the guard.
class ActiveTinIndex {
public:
    explicit ActiveTinIndex(TinIndex* index);
    ~ActiveTinIndex();
    ActiveTinIndex(const ActiveTinIndex&) = delete;
    ActiveTinIndex& operator=(const ActiveTinIndex&) = delete;

private:
    TinIndex* mPrevious;
};

} // namespace slope

#endif // SLOPE_SLOPETININDEX_H
