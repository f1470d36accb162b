// ContourCrossCheckTest.cpp - the contours of a rough surface compared with
// an independent contouring of the same triangles (matplotlib's tricontour)
// level by level by their total length.
//
// The tracer rounds its vertices to 4 decimals and lifts every point by
// 1e-7, so the surface is chosen so that neither changes a length: integer
// elevations from 0 to 6 on a grid of 360 units and levels between the
// integers put every crossing on a multiple of 1e-4 well inside the reach
// of the rounding.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ContourTestSupport.h"

using namespace contourtest;

namespace {

constexpr const char* kPython = "/usr/bin/python3";

// Writes the per-level lengths of matplotlib's contours of the model's
// triangles to a file.
const char* kScript = R"(
import sys
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
import matplotlib.tri as mtri
import numpy as np
with open(sys.argv[1]) as f:
    n, m = map(int, f.readline().split())
    pts = np.array([list(map(float, f.readline().split())) for _ in range(n)])
    tris = np.array([list(map(int, f.readline().split())) for _ in range(m)])
    levels = list(map(float, f.readline().split()))
t = mtri.Triangulation(pts[:, 0], pts[:, 1], tris)
cs = plt.tricontour(t, pts[:, 2], levels=levels)
with open(sys.argv[2], "w") as out:
    for level, segs in zip(cs.levels, cs.allsegs):
        total = 0.0
        for s in segs:
            if len(s) > 1:
                total += float(np.sum(np.hypot(np.diff(s[:, 0]), np.diff(s[:, 1]))))
        out.write("%.17g %.17g\n" % (level, total))
)";

class ContourCrossCheckTest : public terraintest::TerrainTest {
protected:
    CDtm model;
};

// Runs a shell command; its exit code, or -1 when it did not end normally.
int exitCode(const std::string& command)
{
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST_F(ContourCrossCheckTest, LengthsMatchAnIndependentContouringLevelByLevel)
{
    // Only a failing import (python3-matplotlib not installed) skips the
    // check; an interpreter that does not run at all is a failure.
    const int probe = exitCode(std::string(kPython) + " -c \"import matplotlib\" 2>/dev/null");
    if (probe == 1)
        GTEST_SKIP() << "matplotlib is not available";
    ASSERT_EQ(probe, 0) << kPython << " did not run";

    unsigned state = 12345;
    auto next = [&]() {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % 7;
    };
    std::vector<double> heights;
    for (int i = 0; i < 30 * 30; ++i)
        heights.push_back(static_cast<double>(next()));
    std::size_t k = 0;
    model.setPointList(gridPoints(30, 30, 360.0, [&](double, double) { return heights[k++]; }));
    ASSERT_EQ(model.Tin(), 1);

    const auto script = dir / "tricontour.py";
    const auto input = dir / "model.txt";
    const auto output = dir / "lengths.txt";
    std::ofstream(script) << kScript;

    for (double first : {0.5, 0.25}) {
        SCOPED_TRACE(first);
        SiteUtil::deleteEntBySource(nullptr, 0, srcDtmContour);
        model.setContRange(first, 6.0, 1.0);
        ASSERT_EQ(model.Contour(), 1);
        const auto ours = lengthByLevel(polylines());

        {
            std::ofstream f(input);
            f.precision(17);
            f << model.getNOfPts() << ' ' << model.getNOfTri() << '\n';
            for (const DtmPoint& p : model.points)
                f << p.x << ' ' << p.y << ' ' << p.z << '\n';
            for (int t = 0; t < model.getNOfTri(); ++t) {
                int a, b, c;
                model.getPtsOfTri(t, a, b, c);
                f << a << ' ' << b << ' ' << c << '\n';
            }
            for (double l = first; l <= 6.0; l += 1.0)
                f << l << ' ';
            f << '\n';
        }
        const auto errors = dir / "errors.txt";
        const std::string cmd = std::string(kPython) + " " + script.string() + " " +
                                input.string() + " " + output.string() + " 2>" + errors.string();
        ASSERT_EQ(exitCode(cmd), 0) << "the tricontour script failed:\n"
                                    << testsupport::readBytes(errors);
        std::ifstream in(output);
        double level, length;
        int levels = 0;
        while (in >> level >> length) {
            ++levels;
            ASSERT_GT(length, 0.0) << level;
            const auto it = ours.find(level);
            ASSERT_NE(it, ours.end()) << level;
            EXPECT_LT(std::fabs(it->second - length) / length, 1e-9) << level;
        }
        EXPECT_EQ(levels, 6);
        EXPECT_EQ(ours.size(), 6u);
    }
}
