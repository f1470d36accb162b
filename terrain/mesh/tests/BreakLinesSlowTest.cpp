// BreakLinesSlowTest.cpp - break lines at the sizes of a dense survey, where
// kerbs, ditches and walls cross each other by the thousand: every one must
// end in the mesh as a chain of constrained edges.
#include "MeshCheck.h"
#include "TestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

namespace {

struct SurveyCase {
    const char* name;
    int points;
    int lines;
    double longest; // metres
};

void PrintTo(const SurveyCase& c, std::ostream* os)
{
    *os << c.name;
}

// Random survey points, one per four square metres, at survey coordinates,
// and break lines between pairs of them at most `longest` apart.
meshcheck::Input survey(const SurveyCase& c, std::uint32_t seed)
{
    meshcheck::Input in;
    const double size = 2.0 * std::sqrt(double(c.points));
    in.points = meshcheck::randomPoints(c.points, seed, 200000.0, 400000.0, size);
    std::mt19937 rng(seed);
    const auto& p = in.points;
    while (int(in.segments.size()) < 2 * c.lines) {
        const int a = int(rng() % unsigned(c.points)), b = int(rng() % unsigned(c.points));
        const double d = std::hypot(p[2 * a] - p[2 * b], p[2 * a + 1] - p[2 * b + 1]);
        if (a != b && d <= c.longest)
            in.segments.insert(in.segments.end(), {a, b});
    }
    return in;
}

class SurveyBreakLines : public ::testing::TestWithParam<SurveyCase> {};

TEST_P(SurveyBreakLines, AreAllInTheMesh)
{
    const SurveyCase& c = GetParam();
    meshcheck::Input in = survey(c, 7);
    meshcheck::Result r;
    // The terrain model's switches: the hull kept, crossings the only new vertices.
    meshcheck::run(L"QzecpS1Y", in, r, 0);
    ASSERT_GT(r.io.numberoftriangles, 0);
    meshcheck::Options o;
    o.first = 0;
    o.convex = true;
    EXPECT_EQ(meshcheck::check(r.io, o), "");
    EXPECT_EQ(meshcheck::uncovered(in, r.io, 0, 1e-6), "");
    EXPECT_EQ(meshcheck::strayVertices(in, r.io, 0, 1e-6), "");
}

// The sizes at which break lines used to be left out or cut short, and one
// with few crossings at which they never were.
INSTANTIATE_TEST_SUITE_P(Mesh, SurveyBreakLines,
                         ::testing::Values(SurveyCase{"crossingThousands", 20000, 3000, 50},
                                           SurveyCase{"halfAsManyAsPoints", 20000, 10000, 50},
                                           SurveyCase{"largeSite", 200000, 3000, 50},
                                           SurveyCase{"fewCrossings", 200000, 300, 50}),
                         [](const ::testing::TestParamInfo<SurveyCase>& i) {
                             return i.param.name;
                         });

} // namespace
