// ConvexHull.h - the convex hull of a plane point set.
//
// The terrain model tests whether a query point lies inside the hull of its
// points before it interpolates an elevation; the hull is built once per
// model from the point coordinates.
#ifndef UTIL_CONVEXHULL_H
#define UTIL_CONVEXHULL_H

#include <vector>

#include "ZWQVUtil_export.h"

class ZWQVUTIL_EXPORT ConvexHull {
public:
    ConvexHull() = default;
    ~ConvexHull() = default;

    // Indices (into x and y, n points) of the corners of the convex hull,
    // counter-clockwise, starting at the point with the smallest x (of those
    // the smallest y). Points on a hull edge between two corners are not
    // corners; of coinciding points the one with the lowest index stands
    // for all. Fewer than 3 corners (all points on one line, or n < 3) give
    // the distinct extreme points (at most 2). The orientation tests are
    // exact. Returns the number of corners written to hull (emptied first);
    // -1 for a negative n, or null arrays with n > 0.
    int Hull(const double* x, const double* y, int n, std::vector<int>& hull);
};

#endif // UTIL_CONVEXHULL_H
