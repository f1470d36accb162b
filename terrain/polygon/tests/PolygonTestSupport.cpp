// PolygonTestSupport.cpp - polygon builders and checks shared by the polygon tests.
#include "PolygonTestSupport.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "ZcMem.h"

namespace polytest {

// Turns the plain coordinate lists of the tests into the point vectors and curves the polygon
// functions take, and turns their flat output arrays back into rings. Rings are taken and returned
// by value, so the builders can be nested without changing a shared constant. The comparisons and
// the area are computed here without calling the functions under test, which keeps them an
// independent check.
std::vector<ZcGePoint3d> to3d(const Ring& r, double z)
{
    std::vector<ZcGePoint3d> out;
    for (const XY& p : r)
        out.emplace_back(p.first, p.second, z);
    return out;
}

std::vector<ZcGePoint2d> to2d(const Ring& r)
{
    std::vector<ZcGePoint2d> out;
    for (const XY& p : r)
        out.emplace_back(p.first, p.second);
    return out;
}

Ring reversed(Ring r)
{
    std::reverse(r.begin(), r.end());
    return r;
}

// The ring must not be empty, since its first vertex is read.
Ring closed(Ring r)
{
    r.push_back(r.front());
    return r;
}

Ring shifted(Ring r, double dx, double dy)
{
    for (XY& p : r) {
        p.first += dx;
        p.second += dy;
    }
    return r;
}

// Coordinates are taken relative to the first vertex, so that large survey coordinates do not
// cancel away the digits of a small area. The absolute value makes the result independent of
// direction, and an empty ring gives 0.
double ringArea(const Ring& r)
{
    double s = 0.0;
    for (size_t i = 0; i < r.size(); ++i) {
        const XY& a = r[i];
        const XY& b = r[(i + 1) % r.size()];
        s += (a.first - r[0].first) * (b.second - r[0].second) -
             (b.first - r[0].first) * (a.second - r[0].second);
    }
    return std::fabs(s) / 2.0;
}

// The contours lie end to end in the coordinate arrays: with counts 4 and 3, the second one starts
// at index 4. A count of zero or less gives an empty list without touching the arrays.
std::vector<Ring> contoursOf(int count, const int* counts, const double* xs, const double* ys)
{
    std::vector<Ring> out;
    int at = 0;
    for (int i = 0; i < count; ++i) {
        Ring r;
        for (int k = 0; k < counts[i]; ++k)
            r.emplace_back(xs[at + k], ys[at + k]);
        at += counts[i];
        out.push_back(r);
    }
    return out;
}

// Two empty rings compare as different, because there is no start vertex to try.
bool sameRing(const Ring& a, const Ring& b, double tol)
{
    if (a.size() != b.size())
        return false;
    long n = static_cast<long>(a.size());
    auto near = [tol](const XY& p, const XY& q) {
        return std::fabs(p.first - q.first) <= tol && std::fabs(p.second - q.second) <= tol;
    };
    for (long start = 0; start < n; ++start) {
        for (long dir : {1L, -1L}) {
            bool all = true;
            for (long k = 0; all && k < n; ++k) {
                // The remainder of a negative number is negative or zero in C++, so n is added
                // before the second one. With n = 4, start 0, direction -1 and k = 1, this gives
                // -1, then 3.
                long j = ((start + dir * k) % n + n) % n;
                all = near(a[static_cast<size_t>(k)], b[static_cast<size_t>(j)]);
            }
            if (all)
                return true;
        }
    }
    return false;
}

std::string describe(const Ring& r)
{
    std::ostringstream s;
    // Seventeen significant digits let a printed double be read back to the same value, so a
    // failing ring can be reproduced.
    s.precision(17);
    for (const XY& p : r)
        s << "(" << p.first << ", " << p.second << ") ";
    return s.str();
}

std::vector<ZcGePoint3d> pts(const Ring3& r)
{
    std::vector<ZcGePoint3d> out;
    for (const P3& p : r)
        out.emplace_back(p[0], p[1], p[2]);
    return out;
}

Ring3 flat(const Ring& r, double z)
{
    Ring3 out;
    for (const XY& p : r)
        out.push_back({p.first, p.second, z});
    return out;
}

// Only x and y are scaled; the elevation stays as it was.
Ring3 scaled(Ring3 r, double f)
{
    for (P3& p : r)
        p = {p[0] * f, p[1] * f, p[2]};
    return r;
}

std::vector<Ring3> contoursOf(int count, const int* counts, const double* xs, const double* ys,
                              const double* zs)
{
    std::vector<Ring3> out;
    int at = 0;
    for (int i = 0; i < count; ++i) {
        Ring3 r;
        for (int k = 0; k < counts[i]; ++k)
            r.push_back({xs[at + k], ys[at + k], zs[at + k]});
        at += counts[i];
        out.push_back(r);
    }
    return out;
}

// Unlike sameRing, this steps forwards only, so a ring running the other way round does not match.
bool sameRing3(const Ring3& a, const Ring3& b, double tol)
{
    size_t n = a.size();
    if (n != b.size())
        return false;
    for (size_t start = 0; start < n; ++start) {
        bool all = true;
        for (size_t k = 0; all && k < n; ++k) {
            const P3& p = a[k];
            const P3& q = b[(start + k) % n];
            all = std::fabs(p[0] - q[0]) <= tol && std::fabs(p[1] - q[1]) <= tol &&
                  std::fabs(p[2] - q[2]) <= tol;
        }
        if (all)
            return true;
    }
    return false;
}

std::string describe(const Ring3& r)
{
    std::ostringstream s;
    s.precision(17);
    for (const P3& p : r)
        s << "(" << p[0] << ", " << p[1] << ", " << p[2] << ") ";
    return s.str();
}

std::unique_ptr<ZcDbCurve> polyline(const Ring3& r, bool closed)
{
    ZcGePoint3dArray points;
    for (const P3& p : r)
        points.append(ZcGePoint3d(p[0], p[1], p[2]));
    return std::make_unique<ZcDb3dPolyline>(ZcDb::k3dSimplePoly, points, closed);
}

// A test must not free these arrays itself, or they would be released twice.
ContourOutputs::~ContourOutputs()
{
    zcdbFree(counts);
    zcdbFree(xs);
    zcdbFree(ys);
    zcdbFree(zs);
}

// Before a call has written the count it is -3, so the result is empty.
std::vector<Ring3> ContourOutputs::contours() const
{
    return contoursOf(count, counts, xs, ys, zs);
}

// Looks at the four pointers only; count and crossed may have changed.
bool ContourOutputs::arraysUnwritten() const
{
    return !counts && !xs && !ys && !zs;
}

} // namespace polytest
