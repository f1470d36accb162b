// ContourDrawingTest.cpp - the contours of the shipped sample site drawn,
// saved as DXF and read back by an independent DXF library (python3-ezdxf):
// main and index contours on their layers, each with its ELEV tag.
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

class ContourDrawingTest : public terraintest::TerrainTest {};

} // namespace

TEST_F(ContourDrawingTest, SampleSiteContoursAreSavedOnTheirLayersWithTheirLevels)
{
    const std::filesystem::path nez =
        std::filesystem::path(SUITE_SOURCE_DIR) / "sample" / "site.nez";
    if (!std::filesystem::exists(nez))
        GTEST_SKIP() << "no sample site";
    if (std::system("/usr/bin/python3 -c \"import ezdxf\" 2>/dev/null") != 0)
        GTEST_SKIP() << "ezdxf is not available";
    ASSERT_EQ(site->openNez(nez.wstring().c_str(), db()), 0);
    ASSERT_GT(site->GetNOfPts(), 100);
    CDtm model;
    SetQVDtm(&model);
    ASSERT_EQ(triangulate(model), 1);
    double lo = 1e300, hi = -1e300;
    for (const DtmPoint& p : model.points) {
        lo = std::min(lo, p.z);
        hi = std::max(hi, p.z);
    }
    model.setContRange(std::floor(lo), std::ceil(hi), 1.0);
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
