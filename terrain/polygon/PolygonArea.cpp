// PolygonArea.cpp - plane area of a polygon.
//
// The shoelace sum is taken relative to the first vertex: the same sum
// algebraically, but survey coordinates (hundreds of thousands of metres)
// would otherwise cancel away most of the digits of a small polygon's area.
#include "PolygonFunctions.h"

#include <cmath>

double polygonArea(const double* xs, const double* ys, int n)
{
    if (!xs || !ys || n <= 0)
        return 0.0;
    if (n > 1 && xs[n - 1] == xs[0] && ys[n - 1] == ys[0])
        --n;
    if (n < 3)
        return 0.0;
    double sum = 0.0;
    for (int i = 1; i + 1 < n; ++i) {
        sum += (xs[i] - xs[0]) * (ys[i + 1] - ys[0]) - (xs[i + 1] - xs[0]) * (ys[i] - ys[0]);
    }
    return std::fabs(sum) / 2.0;
}

double polygonArea(const std::vector<ZcGePoint3d>& points)
{
    int n = static_cast<int>(points.size());
    if (n > 1 && points[n - 1].x == points[0].x && points[n - 1].y == points[0].y)
        --n;
    if (n < 3)
        return 0.0;
    const ZcGePoint3d& o = points[0];
    double sum = 0.0;
    for (int i = 1; i + 1 < n; ++i) {
        sum += (points[i].x - o.x) * (points[i + 1].y - o.y) -
               (points[i + 1].x - o.x) * (points[i].y - o.y);
    }
    return std::fabs(sum) / 2.0;
}
