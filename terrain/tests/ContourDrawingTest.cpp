// ContourDrawingTest.cpp - the contours of the shipped sample site drawn,
// saved as DXF and read back by an independent DXF library (python3-ezdxf):
// main and index contours on their layers, each with its ELEV tag; and the
// smoothed contours, as the plug-in draws them, found by an independent
// geometry library (python3-shapely) to meet nowhere.
#include <cstdlib>
#include <fstream>

#include "ContourTestSupport.h"

using namespace contourtest;

namespace {

const char* kCheck = R"(
import sys
try:
    import ezdxf
except Exception:
    sys.exit(3)
doc = ezdxf.readfile(sys.argv[1])
counts = {}
for e in doc.modelspace().query("LWPOLYLINE"):
    if not e.has_xdata("QUARVELO"):
        continue
    tags = [v for code, v in e.get_xdata("QUARVELO") if code == 1000]
    if "SOURCE=202" not in tags:
        continue
    elev = [float(t[5:]) for t in tags if t.startswith("ELEV=")]
    if len(elev) != 1 or abs(elev[0] - e.dxf.elevation) > 5e-4:
        sys.exit(4)
    counts[e.dxf.layer] = counts.get(e.dxf.layer, 0) + 1
print(counts.get("MainContour", 0), counts.get("IndexContour", 0))
)";

// Counts, over the contour polylines of a DXF file, the pairs of pieces of
// adjacent levels that meet, the pieces that are not simple and the pairs
// of pieces of one level that meet.
const char* kMeetings = R"(
import sys
try:
    import ezdxf
    from shapely.geometry import LineString
    from shapely.strtree import STRtree
except Exception:
    sys.exit(3)
interval = float(sys.argv[2])
lines, levels = [], []
for e in ezdxf.readfile(sys.argv[1]).modelspace().query("LWPOLYLINE"):
    if not e.has_xdata("QUARVELO"):
        continue
    tags = [v for code, v in e.get_xdata("QUARVELO") if code == 1000]
    if "SOURCE=202" not in tags:
        continue
    points = [tuple(p) for p in e.get_points("xy")]
    if e.closed:
        points.append(points[0])
    lines.append(LineString(points))
    levels.append([float(t[5:]) for t in tags if t.startswith("ELEV=")][0])
position = {id(g): i for i, g in enumerate(lines)}
adjacent = same = 0
tree = STRtree(lines)
for i, g in enumerate(lines):
    for h in tree.query(g):
        # Shapely 2 answers positions, earlier versions the geometries.
        j = position[id(h)] if hasattr(h, "geom_type") else int(h)
        if j <= i or not g.intersects(h):
            continue
        if levels[i] == levels[j]:
            same += 1
        elif abs(abs(levels[i] - levels[j]) - interval) < 1e-6:
            adjacent += 1
print(len(lines), adjacent, sum(1 for g in lines if not g.is_simple), same)
)";

class ContourDrawingTest : public terraintest::TerrainTest {
protected:
    // Imports the sample site and triangulates it into the published
    // model; false when the sample is missing.
    bool buildSampleSite(CDtm& model)
    {
        const std::filesystem::path nez =
            std::filesystem::path(SUITE_SOURCE_DIR) / "sample" / "site.nez";
        if (!std::filesystem::exists(nez))
            return false;
        EXPECT_EQ(site->openNez(nez.wstring().c_str(), db()), 0);
        EXPECT_GT(site->GetNOfPts(), 100);
        SetQVDtm(&model);
        EXPECT_EQ(triangulate(model), 1);
        double lo = 1e300, hi = -1e300;
        for (const DtmPoint& p : model.points) {
            lo = std::min(lo, p.z);
            hi = std::max(hi, p.z);
        }
        model.setContRange(std::floor(lo), std::ceil(hi), 1.0);
        return true;
    }
};

} // namespace

TEST_F(ContourDrawingTest, SampleSiteContoursAreSavedOnTheirLayersWithTheirLevels)
{
    if (std::system("/usr/bin/python3 -c \"import ezdxf\" 2>/dev/null") != 0)
        GTEST_SKIP() << "ezdxf is not available";
    CDtm model;
    if (!buildSampleSite(model))
        GTEST_SKIP() << "no sample site";
    ASSERT_EQ(model.Contour(), 1);
    std::size_t mains = 0, indexes = 0;
    for (const Polyline& p : polylines()) {
        if (p.source != srcDtmContour)
            continue;
        (p.layer == L"IndexContour" ? indexes : mains) += 1;
    }
    ASSERT_GT(mains, 0u);
    ASSERT_GT(indexes, 0u);

    const auto path = dir / "contours.dxf";
    ASSERT_EQ(db()->saveAs(path.wstring().c_str()), Zcad::eOk);
    const auto script = dir / "check.py";
    std::ofstream(script) << kCheck;
    const std::string cmd = "/usr/bin/python3 " + script.string() + " " + path.string();
    FILE* f = popen(cmd.c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::size_t readMains = 0, readIndexes = 0;
    const int fields = std::fscanf(f, "%zu %zu", &readMains, &readIndexes);
    EXPECT_EQ(pclose(f), 0);
    ASSERT_EQ(fields, 2);
    EXPECT_EQ(readMains, mains);
    EXPECT_EQ(readIndexes, indexes);
}

TEST_F(ContourDrawingTest, SampleSiteSmoothedContoursMeetNowhere)
{
    if (std::system("/usr/bin/python3 -c \"import ezdxf, shapely\" 2>/dev/null") != 0)
        GTEST_SKIP() << "ezdxf or shapely is not available";
    CDtm model;
    if (!buildSampleSite(model))
        GTEST_SKIP() << "no sample site";
    // The smoothing the plug-in sets for its model.
    model.setSmoothingFactor(3, 0.0, 0.0);
    ASSERT_EQ(model.Contour(), 1);
    const auto pieces = contourPieces(polylines());
    const auto findings = contourcheck::check(pieces, 1.0);
    EXPECT_TRUE(findings.clean()) << findings.summary();

    const auto path = dir / "smoothed.dxf";
    ASSERT_EQ(db()->saveAs(path.wstring().c_str()), Zcad::eOk);
    const auto script = dir / "meetings.py";
    std::ofstream(script) << kMeetings;
    const std::string cmd = "/usr/bin/python3 " + script.string() + " " + path.string() + " 1";
    FILE* f = popen(cmd.c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::size_t count = 0, adjacent = 0, notSimple = 0, same = 0;
    const int fields = std::fscanf(f, "%zu %zu %zu %zu", &count, &adjacent, &notSimple, &same);
    EXPECT_EQ(pclose(f), 0);
    ASSERT_EQ(fields, 4);
    EXPECT_EQ(count, pieces.size());
    EXPECT_EQ(adjacent, 0u);
    EXPECT_EQ(notSimple, 0u);
    EXPECT_EQ(same, 0u);
}
