// PolygonTestSupport.h - polygon builders and checks shared by the polygon tests.
#ifndef TERRAIN_POLYGON_TESTS_POLYGONTESTSUPPORT_H
#define TERRAIN_POLYGON_TESTS_POLYGONTESTSUPPORT_H

#include <string>
#include <utility>
#include <vector>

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

} // namespace polytest

#endif // TERRAIN_POLYGON_TESTS_POLYGONTESTSUPPORT_H
