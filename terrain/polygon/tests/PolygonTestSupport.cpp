// PolygonTestSupport.cpp - polygon builders and checks shared by the polygon tests.
#include "PolygonTestSupport.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace polytest {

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
    s.precision(17);
    for (const XY& p : r)
        s << "(" << p.first << ", " << p.second << ") ";
    return s.str();
}

} // namespace polytest
