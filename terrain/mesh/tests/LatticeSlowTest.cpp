// LatticeSlowTest.cpp - the million-point lattice: every square of four
// points is cocircular, so every diagonal is decided by an exact zero.
#include "MeshCheck.h"
#include "TestData.h"

#include <gtest/gtest.h>

namespace {

TEST(LatticeSlow, MillionPointsAtSurveyCoordinates)
{
    meshcheck::Input in;
    in.points = meshcheck::lattice(1000, 1.0, 200000, 400000, 51);
    meshcheck::Result r;
    meshcheck::run(L"QzecpS1Y", in, r, 0);
    ASSERT_EQ(r.io.numberofpoints, 1000000);
    // T = 2V - H - 2 with all 3996 boundary points on the hull.
    EXPECT_EQ(r.io.numberoftriangles, 2 * 1000000 - 3996 - 2);
    meshcheck::Options o;
    o.first = 0;
    o.convex = true;
    EXPECT_EQ(meshcheck::check(r.io, o), "");
}

} // namespace
