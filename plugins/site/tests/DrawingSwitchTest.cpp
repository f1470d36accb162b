// DrawingSwitchTest.cpp - the survey lists a command uses are the current
// drawing's: a drawing that becomes current again after another drawing
// was made, imported into, opened or closed gets its own lists back, so
// that the terrain commands build, draw and store its model from its own
// points, and the next save stores its lists and its triangles. No command
// runs in the drawing when it becomes current again, and the test holds no
// lock on it: the rebuild gets its leave to write as cadhost gives it.
// Going back to it changes nothing in it.
#include <cmath>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "SiteModuleFixture.h"

namespace {

// n survey points scattered over a square of side 100 m at (x0, y0): the
// lines of a NEZ file (number, northing, easting, elevation, code).
std::string scatteredPoints(int n, double x0, double y0, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> at(0.0, 100.0);
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(3);
    for (int i = 1; i <= n; ++i) {
        const double x = x0 + at(random), y = y0 + at(random);
        out << i << " " << y << " " << x << " " << 50.0 + 0.1 * (x - x0) << " GND\r\n";
    }
    return out.str();
}

// What happens between the import into a.dxf and the terrain commands run
// in it. {file}: the path of a test file of that name; {other}: the other
// points' file.
struct Row {
    const char* name;
    std::vector<std::wstring> between;
};

const Row kRows[] = {
    {"NewDrawingImportedIntoAndClosed", {L"NEW", L"OpenSurvPointFile", L"{other}", L"CLOSE", L"Y"}},
    {"NewDrawingClosed", {L"NEW", L"CLOSE", L"Y"}},
    {"OpenOfTheOpenDrawing",
     {L"NEW", L"OpenSurvPointFile", L"{other}", L"SAVEAS", L"{b.dxf}", L"OPEN", L"{a.dxf}"}},
};

void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

class DrawingSwitchTest : public SiteModuleTest, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        SiteModuleTest::SetUp();
        ASSERT_TRUE(app->loadModule(testsupport::modulePath("TUVLDtm.zrx")));
        releaseTestLocks();
    }
    std::wstring expand(const std::wstring& line) const
    {
        if (line == L"{other}")
            return path("other.nez");
        if (line.size() > 2 && line.front() == L'{' && line.back() == L'}')
            return path(host::wideToUtf8(line.substr(1, line.size() - 2)));
        return line;
    }
    void type(const std::vector<std::wstring>& lines)
    {
        std::vector<std::wstring> typed;
        for (const std::wstring& l : lines)
            typed.push_back(expand(l));
        ui.addAnswers(typed);
        app->runCommandLoop();
        ASSERT_EQ(ui.pendingAnswers(), 0u) << host::wideToUtf8(transcript());
    }
    // The plan positions of the drawing's survey points.
    std::set<std::pair<double, double>> surveyPositions() const
    {
        std::set<std::pair<double, double>> out;
        for (const ZcDbObjectId& id : testsupport::entitiesOfType(db(), L"POINT")) {
            if (testsupport::xdataOf(id, L"QUARVELO").empty())
                continue;
            ZcDbPoint* p = nullptr;
            if (zcdbOpenObject(p, id, ZcDb::kForRead) != Zcad::eOk)
                continue;
            out.emplace(p->position().x, p->position().y);
            p->close();
        }
        return out;
    }
};

TEST_P(DrawingSwitchTest, TheTerrainIsBuiltFromTheCurrentDrawingsPoints)
{
    writeFile("a.nez", scatteredPoints(300, 1000.0, 2000.0, 7));
    writeFile("other.nez", scatteredPoints(120, 5000.0, 6000.0, 11));
    type({L"OpenSurvPointFile", path("a.nez"), L"SAVEAS", path("a.dxf")});
    ZcApDocument* a = app->currentDocument();
    type(GetParam().between);
    ASSERT_EQ(app->currentDocument(), a) << host::wideToUtf8(transcript());
    EXPECT_EQ(listedHandles(), surveyPointHandles(db())) << "a's own lists";
    EXPECT_FALSE(a->isModified()) << "going back to a changes nothing in it";

    ui.clearTranscript();
    type({L"Triangulate", L"TriToFace", L"DelTri", L"1040,2040", L"1060,2055", L"", L"QSAVE"});
    EXPECT_FALSE(said(L"측점이 없습니다")) << host::wideToUtf8(transcript());
    EXPECT_FALSE(said(L"저장하지 않았습니다")) << host::wideToUtf8(transcript());
    EXPECT_TRUE(said(L"개를 삭제했습니다.")) << "DelTri asked for its picks";
    EXPECT_FALSE(said(L"삼각형 0 개를 삭제했습니다."));

    // Faces over a's points only.
    const std::set<std::pair<double, double>> points = surveyPositions();
    const std::vector<ZcDbObjectId> faces = testsupport::entitiesOfType(db(), L"3DFACE");
    EXPECT_GT(faces.size(), 400u);
    for (const ZcDbObjectId& id : faces) {
        ZcDbFace* f = nullptr;
        ASSERT_EQ(zcdbOpenObject(f, id, ZcDb::kForRead), Zcad::eOk);
        for (std::uint16_t k = 0; k < 3; ++k) {
            ZcGePoint3d v;
            ASSERT_EQ(f->getVertexAt(k, v), Zcad::eOk);
            EXPECT_EQ(points.count({v.x, v.y}), 1u) << "a face corner on no survey point of a";
        }
        f->close();
    }

    // The store and the triangles saved with a.
    EXPECT_EQ(storedPoints(db()), surveyPointHandles(db()));
    const auto triangles = testsupport::storedRecord(db(), L"DTM_DICTIONARY", L"TRIANGLES");
    ASSERT_TRUE(triangles.has_value());
    ASSERT_FALSE(triangles->empty());
    EXPECT_GT(std::stoi(triangles->front().second), 400);
    int highest = 0;
    for (std::size_t i = 1; i < triangles->size(); ++i)
        if (i % 4 != 1)
            highest = std::max(highest, std::stoi((*triangles)[i].second));
    EXPECT_LE(highest, 300) << "a triangle names a point a does not hold";
}

INSTANTIATE_TEST_SUITE_P(Sessions, DrawingSwitchTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& row) { return row.param.name; });

} // namespace
