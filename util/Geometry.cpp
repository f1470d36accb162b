// Geometry.cpp - the plane-geometry members (thin wrappers over the geometry
// library, so that every library of the suite answers these questions the
// same way) and the convex hull.
#include "ConvexHull.h"
#include "SiteUtil.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "Trigo2W.h"

// Passes questions of orientation, distance, azimuth and rounding on to global functions, and
// builds a convex hull with the same CCW test. The leading double colon in the calls is needed:
// without it a member of the same name would be found first. The array and point overloads of the
// plane members use x and y only, while Angle3D and PtToLine also pass z.
int SiteUtil::CCW(double x1, double y1, double x2, double y2, double x3, double y3)
{
    return ::CCW(x1, y1, x2, y2, x3, y3);
}

int SiteUtil::CCW(const double p1[3], const double p2[3], const double p3[3])
{
    return ::CCW(p1[0], p1[1], p2[0], p2[1], p3[0], p3[1]);
}

int SiteUtil::CCW(const ZcGePoint3d& p1, const ZcGePoint3d& p2, const ZcGePoint3d& p3)
{
    return ::CCW(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y);
}

double SiteUtil::triArea(double x1, double y1, double x2, double y2, double x3, double y3)
{
    return ::TriArea2(x1, y1, x2, y2, x3, y3);
}

double SiteUtil::triArea(const double p1[3], const double p2[3], const double p3[3])
{
    return ::TriArea2(p1[0], p1[1], p2[0], p2[1], p3[0], p3[1]);
}

double SiteUtil::dist2(double x1, double y1, double x2, double y2)
{
    return ::Dist2(x1, y1, x2, y2);
}

double SiteUtil::dist2(const double p1[3], const double p2[3])
{
    return ::Dist2(p1[0], p1[1], p2[0], p2[1]);
}

double SiteUtil::getAZM(double x1, double y1, double x2, double y2)
{
    return ::getAZM(x1, y1, x2, y2);
}

double SiteUtil::getAZM(const double p1[3], const double p2[3])
{
    return ::getAZM(p1[0], p1[1], p2[0], p2[1]);
}

double SiteUtil::AZMToMD(double azimuth)
{
    return ::AZMToMD(azimuth);
}

double SiteUtil::Angle3D(double ax, double ay, double az, double vx, double vy, double vz,
                         double bx, double by, double bz)
{
    return ::Angle3D(ax, ay, az, vx, vy, vz, bx, by, bz);
}

int SiteUtil::PtToLine(const double p1[3], const double p2[3], const double p3[3], double& footX,
                       double& footY, double& footZ, double& distance, double& along)
{
    return ::PtToLine(p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], p3[0], p3[1], p3[2], footX, footY,
                      footZ, distance, along);
}

double SiteUtil::round(double value, int decimals)
{
    return ::Round(value, decimals);
}

std::wstring SiteUtil::nFormat(double value, int decimals)
{
    // Enough for 308 integer digits, a sign, a point and six decimals.
    wchar_t text[330];
    ::NFormat(text, sizeof(text) / sizeof(text[0]), value, decimals);
    return text;
}

// Fills hull with indices into x and y, counterclockwise from the leftmost point, and returns
// their number, or -1 for bad arguments. No points give 0. For (0,0), (2,0), (2,2), (0,2), (1,1)
// the result is 0, 1, 2, 3.
int ConvexHull::Hull(const double* x, const double* y, int n, std::vector<int>& hull)
{
    hull.clear();
    if (n < 0 || (n > 0 && (!x || !y)))
        return -1;
    // Andrew's monotone chain over the points sorted by x, then y; equal
    // points keep the lowest index first and are then skipped.
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return x[a] < x[b] || (x[a] == x[b] && y[a] < y[b]); });
    std::vector<int> points;
    for (int i : order)
        if (points.empty() || x[points.back()] != x[i] || y[points.back()] != y[i])
            points.push_back(i);
    // One or two distinct points are their own hull; the chain below needs at least three.
    if (points.size() < 3) {
        hull = points;
        return static_cast<int>(hull.size());
    }
    auto turnsLeft = [&](int a, int b, int c) {
        return ::CCW(x[a], y[a], x[b], y[b], x[c], y[c]) > 0;
    };
    std::vector<int> chain;
    for (int i : points) {
        // A middle point that does not make a left turn is dropped, so points lying on an edge are
        // left out too.
        while (chain.size() >= 2 && !turnsLeft(chain[chain.size() - 2], chain.back(), i))
            chain.pop_back();
        chain.push_back(i);
    }
    // The upper chain may not remove points of the lower one: with three points in the lower chain
    // nothing is popped until the size reaches 4.
    const std::size_t lower = chain.size() + 1;
    for (auto it = points.rbegin() + 1; it != points.rend(); ++it) {
        while (chain.size() >= lower && !turnsLeft(chain[chain.size() - 2], chain.back(), *it))
            chain.pop_back();
        chain.push_back(*it);
    }
    // Points all on one line leave just the two ends here.
    chain.pop_back(); // the first point again
    hull = chain;
    return static_cast<int>(hull.size());
}
