// PolygonTestSupport.h - polygon builders and checks shared by the polygon tests.
#ifndef TERRAIN_POLYGON_TESTS_POLYGONTESTSUPPORT_H
#define TERRAIN_POLYGON_TESTS_POLYGONTESTSUPPORT_H

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ZcDbEntities.h"
#include "ZcGe.h"

namespace polytest {

using XY = std::pair<double, double>;
using Ring = std::vector<XY>;

std::vector<ZcGePoint3d> to3d(const Ring& r, double z = 0.0);
std::vector<ZcGePoint2d> to2d(const Ring& r);
Ring reversed(Ring r);
Ring closed(Ring r);
Ring shifted(Ring r, double dx, double dy);
double ringArea(const Ring& r);

// Contours out of the flat arrays of the polygon functions.
std::vector<Ring> contoursOf(int count, const int* counts, const double* xs, const double* ys);

// Whether two rings hold the same vertices in the same cyclic order, in
// either direction and from any start, each coordinate within tol.
bool sameRing(const Ring& a, const Ring& b, double tol = 1e-9);
std::string describe(const Ring& r);

// Rings with elevations.
using P3 = std::array<double, 3>;
using Ring3 = std::vector<P3>;

std::vector<ZcGePoint3d> pts(const Ring3& r);
Ring3 flat(const Ring& r, double z = 0.0);
Ring3 scaled(Ring3 r, double f);
// Contours with elevations out of the flat arrays of the polygon functions.
std::vector<Ring3> contoursOf(int count, const int* counts, const double* xs, const double* ys,
                              const double* zs);
// Same vertices (x, y and z) in the same cyclic order, from any start.
bool sameRing3(const Ring3& a, const Ring3& b, double tol);
std::string describe(const Ring3& r);

// A 3D polyline through the ring's vertices, outside any drawing; closed,
// or open with exactly the vertices given.
std::unique_ptr<ZcDbCurve> polyline(const Ring3& r, bool closed = true);

// The outputs of one call of a contour function, with values that show
// whether they were written; the arrays are released with the object.
struct ContourOutputs {
    bool crossed = true;
    int count = -3;
    int* counts = nullptr;
    double* xs = nullptr;
    double* ys = nullptr;
    double* zs = nullptr;

    ContourOutputs() = default;
    ContourOutputs(const ContourOutputs&) = delete;
    ContourOutputs& operator=(const ContourOutputs&) = delete;
    ~ContourOutputs();
    std::vector<Ring3> contours() const;
    bool arraysUnwritten() const;
};

} // namespace polytest

#endif // TERRAIN_POLYGON_TESTS_POLYGONTESTSUPPORT_H
