// CurveTestSupport.h - small builders and comparisons shared by the curve
// kernel's tests.
#ifndef HOST_TESTS_CURVETESTSUPPORT_H
#define HOST_TESTS_CURVETESTSUPPORT_H

#include "ZcCurveKernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace curvetest {

using namespace host::curve;

// Short builders for the kernel's curves, plus a point comparison and an intersection printer that
// give readable test failures. All functions are inline, so several test sources can include them
// without clashing definitions.
constexpr double kPi = 3.14159265358979323846;

// Survey-sized plan offset used to move whole cases into national-grid
// coordinates.
inline const ZcGeVector3d kSurvey(412345.678, 287654.321, 0.0);

struct V {
    double x, y, bulge = 0.0, z = 0.0;
};

// The shift is added to each vertex while bulges pass unchanged, since a translation does not
// alter an arc's shape.
inline Curve poly(std::initializer_list<V> vs, bool closed = false, ZcGeVector3d shift = {})
{
    std::vector<PolyVertex> out;
    for (const auto& v : vs)
        out.push_back({ZcGePoint3d(v.x, v.y, v.z) + shift, v.bulge});
    return Curve::polyline(std::move(out), closed);
}

inline ZcGePoint3d P(double x, double y, double z = 0.0)
{
    return {x, y, z};
}

// Takes the curve by value, so the caller's curve stays in place and the moved copy is returned.
inline Curve shifted(Curve c, const ZcGeVector3d& v)
{
    transformBy(c, ZcGeMatrix3d::translation(v));
    return c;
}

// The tolerance is inclusive; a NaN distance fails, because it compares false with d <= tol.
inline ::testing::AssertionResult near(const ZcGePoint3d& a, const ZcGePoint3d& b, double tol)
{
    double d = std::hypot(std::hypot(a.x - b.x, a.y - b.y), a.z - b.z);
    if (d <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", "
           << b.z << "), distance " << d;
}

inline std::string describe(const std::vector<Intersection>& xs)
{
    std::ostringstream s;
    for (const auto& x : xs)
        s << "(" << x.point.x << ", " << x.point.y << " @" << x.paramA << "/" << x.paramB << ") ";
    return s.str();
}

} // namespace curvetest

#endif // HOST_TESTS_CURVETESTSUPPORT_H
