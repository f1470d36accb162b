// ContourObjectsTest.cpp - contour objects in the drawing: the polyline and
// its tag, 2D and 3D contours, deleting and joining contours, labels along
// a contour, the contouring of one triangle and the contour work file.
#include <array>
#include <cmath>
#include <fstream>

#include "ContourTestSupport.h"

using namespace contourtest;

namespace {

// Checks what a CDtm puts into the drawing as contours and what it takes back out. Each test draws
// through the model, often through members reached by a reach() tag, then reads the drawing back
// with polylines(), contours() or labels() and compares geometry, layer, source and level tag. The
// fixture gives every test its own model, but within one test the drawn objects add up, so a test
// that counts per case deletes the contours first. The last test follows a work file through
// contVertices into a polyline.
class ContourObjectsTest : public terraintest::TerrainTest {
protected:
    // Draws one contour through the model's own member function. The result is its status, 0 on
    // success, and id receives the new polyline, so later steps can change or recognise that one.
    int make(std::vector<TPolyVertex> v, ZcDbObjectId& id, const wchar_t* layer = L"MainContour",
             int closed = 0)
    {
        return (model.*reach(CreateContPolyTag{}))(v, closed, layer, id);
    }
    // Keeps only polylines whose source is srcDtmContour, so a test can put other polylines in the
    // drawing without upsetting its counts.
    std::vector<Polyline> contours()
    {
        std::vector<Polyline> out;
        for (Polyline& p : polylines())
            if (p.source == srcDtmContour)
                out.push_back(std::move(p));
        return out;
    }
    CDtm model;
};

// Sets the QUARVELO data of an entity.
void setTag(const ZcDbObjectId& id, const wchar_t* entry)
{
    COpenObject o(id, ZcDb::kForWrite);
    // The list is made of pairs of a group code and a value, closed by 0. It replaces the entity's
    // earlier QUARVELO data, so the ELEV entry written by make is gone, while SOURCE=202 keeps the
    // entity a contour.
    resbuf* xd = zcutBuildList(1001, QV_APP_NAME, 1002, L"{", 1000, L"SOURCE=202", 1000, entry,
                               1002, L"}", 0);
    o.pObj->setXData(xd);
    // The list was allocated by zcutBuildList and stays the caller's to release.
    zcutRelRb(xd);
}

} // namespace

TEST_F(ContourObjectsTest, PolylineCarriesItsLevelAlsoIn2D)
{
    ZcDbObjectId id;
    // A single vertex makes no line: the call reports RTERROR and must leave nothing behind in the
    // drawing.
    EXPECT_EQ(make({{0, 0, 12.5}}, id), RTERROR);
    EXPECT_TRUE(contours().empty());

    ASSERT_EQ(make({{0, 0, 12.5}, {10, 0, 12.5}, {10, 10, 12.5}}, id, L"NEWLAYER", 1), 0);
    auto lines = contours();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].closed);
    EXPECT_EQ(lines[0].layer, L"NEWLAYER");
    EXPECT_DOUBLE_EQ(lines[0].elevation, 12.5);
    EXPECT_DOUBLE_EQ(lines[0].tagLevel, 12.5);
    EXPECT_EQ(SiteUtil::isTableObject(L"LAYER", L"NEWLAYER"), 1);

    model.setCont3D(false);
    ZcDbObjectId flat;
    ASSERT_EQ(make({{0, 20, 7.25}, {10, 20, 7.25}}, flat), 0);
    lines = contours();
    // Both contours are expected at 0, including the one drawn at 12.5 before the switch:
    // setCont3D also converts what is already drawn, and the level then survives only in the tag.
    for (const Polyline& p : lines)
        EXPECT_DOUBLE_EQ(p.elevation, 0.0);
    EXPECT_EQ(model.getContD(), 2);

    // An ELEV entry in other letters is read; a contour without one goes to 0.
    ZcDbObjectId odd, bare;
    ASSERT_EQ(make({{0, 40, 3}, {10, 40, 3}}, odd), 0);
    setTag(odd, L"elev=3.500");
    ASSERT_EQ(make({{0, 60, 3}, {10, 60, 3}}, bare), 0);
    setTag(bare, L"OTHER=1");
    EXPECT_DOUBLE_EQ((model.*reach(GetContEleTag{}))(odd), 3.5);
    EXPECT_DOUBLE_EQ((model.*reach(GetContEleTag{}))(bare), 0.0);

    model.setCont3D(true);
    // Levels come back from the tags, not from the heights passed to make: odd was drawn at 3 but
    // returns to 3.5.
    const std::pair<ZcDbObjectId, double> want[] = {
        {id, 12.5}, {flat, 7.25}, {odd, 3.5}, {bare, 0.0}};
    for (const Polyline& p : contours())
        for (const auto& [wid, level] : want)
            if (p.id == wid) {
                EXPECT_DOUBLE_EQ(p.elevation, level);
            }
    // Setting the flag it already has converts nothing.
    COpenObject(flat, ZcDb::kForWrite).as<ZcDbPolyline>()->setElevation(99.0);
    // 99 differs from the tagged 7.25, so a repeated conversion would show by putting 7.25 back.
    model.setCont3D(true);
    for (const Polyline& p : contours())
        if (p.id == flat) {
            EXPECT_DOUBLE_EQ(p.elevation, 99.0);
        }
}

TEST_F(ContourObjectsTest, DeletingRemovesContoursAndLabelsOnly)
{
    ZcDbObjectId id;
    ASSERT_EQ(make({{0, 0, 1}, {10, 0, 1}}, id), 0);
    const double at[3] = {5, 5, 0};
    // This text has the contour source and must go with the contours; the next one has srcNone and
    // must stay.
    ASSERT_EQ(SiteUtil::createGenText(at, L"1", 1.0, 0.0, 1, 2, L"ContourLabel", nullptr, 256,
                                      srcDtmContour),
              0);
    ASSERT_EQ(SiteUtil::createGenText(at, L"other", 1.0, 0.0, 1, 2, L"0", nullptr, 256, srcNone),
              0);
    const ZcGePoint3d other[2] = {{0, 50, 0}, {10, 50, 0}};
    ASSERT_EQ(SiteUtil::createPolyline(2, other, 0, L"0", srcDtmTin), 0);
    // Nonzero spacing and height are set so that their reset shows: after the deletion both read
    // 0, while the factor 3 is kept.
    model.setSmoothingFactor(3, 10.0, 2.0);
    model.DeleteAllContObj();
    EXPECT_TRUE(contours().empty());
    EXPECT_EQ(labels().size(), 1u);
    EXPECT_EQ(polylines().size(), 1u);
    int factor;
    double spacing, height;
    model.smoothingFactor(factor, spacing, height);
    EXPECT_EQ(factor, 3);
    EXPECT_EQ(spacing, 0.0);
    EXPECT_EQ(height, 0.0);
}

TEST_F(ContourObjectsTest, JoiningTouchesContoursOnly)
{
    ZcDbObjectId a, b;
    ASSERT_EQ(make({{0, 0, 5}, {10, 0, 5}}, a), 0);
    ASSERT_EQ(make({{10, 0, 5}, {20, 5, 5}}, b), 0);
    // A tagged polyline of another source touching the contours' end.
    const ZcGePoint3d seg[2] = {{20, 5, 0}, {30, 5, 0}};
    ZcDbObjectId other;
    ASSERT_EQ(SiteUtil::createPolyline(2, seg, 0, L"0", srcDtmTin, nullptr, nullptr, &other), 0);
    model.ContLinesToPoly();
    const auto lines = contours();
    ASSERT_EQ(lines.size(), 1u);
    // The two contours share the point (10, 0) and become one line of 10 + sqrt(125), about 21.18.
    EXPECT_NEAR(lines[0].length(), 10.0 + std::hypot(10.0, 5.0), 1e-9);
    int others = 0;
    for (const Polyline& p : polylines())
        if (p.source == srcDtmTin) {
            ++others;
            EXPECT_NEAR(p.length(), 10.0, 1e-12);
        }
    EXPECT_EQ(others, 1);
}

TEST_F(ContourObjectsTest, LabelsAlongACurveReadUphill)
{
    // z = y: the terrain rises to the north.
    model.setPointList(gridPoints(11, 11, 10.0, [](double, double y) { return y; }));
    ASSERT_EQ(model.Tin(), 1);
    ZcDbObjectId id;
    // The segments are 2, 48 and 50 long. The first is too short for the text; a spacing of 60
    // gives one label over the whole curve, 40 gives two.
    ASSERT_EQ(make({{0, 45, 45}, {2, 45, 45}, {50, 45, 45}, {100, 45, 45}}, id), 0);
    COpenObject o(id);
    auto* curve = o.as<ZcDbCurve>();
    // Segments shorter than the text ("45.0" is 4 characters of height 2)
    // get none; later labels keep the spacing.
    EXPECT_EQ(model.labelContPoly(curve, L"LBL", 60.0, 1, 2.0), 1);
    EXPECT_EQ(model.labelContPoly(curve, L"LBL", 40.0, 1, 2.0), 2);
    o.close();
    const auto texts = labels();
    // The second call adds to the labels of the first, hence 1 + 2.
    ASSERT_EQ(texts.size(), 3u);
    for (const Label& l : texts) {
        EXPECT_EQ(l.text, L"45.0");
        EXPECT_EQ(l.layer, L"LBL");
        EXPECT_EQ(l.source, srcDtmContour);
        EXPECT_NEAR(l.position.y, 45.0, 1e-9);
        // The ground rises on the side the text's top faces: turned round.
        EXPECT_NEAR(l.rotation, 3.141592653589793, 1e-9);
    }

    // Outside the model there is no elevation to read the side from.
    ZcDbObjectId far;
    ASSERT_EQ(make({{500, 500, 45}, {600, 500, 45}}, far), 0);
    COpenObject f(far);
    // A point in place of the spacing asks for a label at that place. It lies on the line, but far
    // outside the grid, which ends at 100.
    double pt[3] = {550, 500, 0};
    model.labelContPoly(f.as<ZcDbCurve>(), L"LBL", pt, 1, 2.0);
    EXPECT_TRUE(said(L"지반고를 계산할 수 없는 지점입니다."));
    EXPECT_EQ(labels().size(), 3u);
}

TEST_F(ContourObjectsTest, OneTriangleIsContouredLevelByLevel)
{
    model.setContRange(0.0, 10.0, 1.0);
    // Levels 0 to 10 in steps of 1 are 11 values. They must be allocated before the form of
    // ContTriangle without a level can draw.
    ASSERT_TRUE(model.AllocContLevels(11));
    struct Case {
        const char* name;
        std::array<double, 9> tri;
        std::size_t segments;
        std::size_t zeroLength;
    };
    // Together the cases fix the range as above the lowest vertex, up to and including the
    // highest. With heights 0.5, 2 and 1.5, level 1 gives a real segment and level 2 a zero-length
    // one at the top vertex; with 1, 1.5 and 1.5, level 1 gives none.
    const Case cases[] = {
        {"levels 1 to 4 cross the slope", {0, 0, 0.5, 10, 0, 4.5, 0, 10, 2.5}, 4, 0},
        {"highest vertex on a level gives a point segment",
         {0, 0, 0.5, 10, 0, 2, 0, 10, 1.5},
         2,
         1},
        {"a level at the lowest vertex gives nothing there",
         {0, 0, 1, 10, 0, 1.5, 0, 10, 1.5},
         0,
         0},
        {"a horizontal side does not count", {0, 0, 2.5, 10, 0, 2.5, 0, 10, 0.5}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SiteUtil::deleteEntBySource(nullptr, 0, srcDtmContour);
        double p[3][3];
        for (int i = 0; i < 9; ++i)
            p[i / 3][i % 3] = c.tri[static_cast<std::size_t>(i)];
        model.ContTriangle(p[0], p[1], p[2]);
        const auto lines = contours();
        EXPECT_EQ(lines.size(), c.segments);
        std::size_t zero = 0;
        for (const Polyline& l : lines) {
            zero += l.length() < 1e-12;
            EXPECT_EQ(l.layer, l.tagLevel == 0.0 || l.tagLevel == 5.0 || l.tagLevel == 10.0
                                   ? L"IndexContour"
                                   : L"MainContour");
        }
        EXPECT_EQ(zero, c.zeroLength);
    }
    // One level on a layer of its own.
    SiteUtil::deleteEntBySource(nullptr, 0, srcDtmContour);
    double a[3] = {0, 0, 0}, b[3] = {10, 0, 10}, d[3] = {0, 10, 5};
    // The given level need not be one of the allocated ones: 2.5 cuts the sides from a at (2.5, 0)
    // and (0, 5).
    model.ContTriangle(a, b, d, 2.5, L"ONE");
    auto lines = contours();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].layer, L"ONE");
    // Without levels nothing is drawn.
    SiteUtil::deleteEntBySource(nullptr, 0, srcDtmContour);
    model.FreeContLevels();
    model.ContTriangle(a, b, d);
    EXPECT_TRUE(contours().empty());
}

TEST_F(ContourObjectsTest, WorkFileIsReadIntoContourVertices)
{
    const auto path = dir / "work.txt";
    {
        // The inner block closes the stream, so the text is in the file before it is read.
        std::ofstream f(path);
        f << "L 0 100.0 IndexContour 4\n3 1.0 2.0 7\n2 3.0 4.0 8\n  2 5.0 6.0 9\n2 7.0 8.0 10\n"
          << "T 0 3\n4 9.0 10.0 0 101.5 11\n2 11.0 12.0 12\n# the end\n2 13.0 14.0 13\n";
    }
    auto read = [&](const std::filesystem::path& p) {
        return (model.*reach(MakeCont2ObjTag{}))(p.wstring().c_str());
    };
    ASSERT_TRUE(read(path));
    // A reference, so v shows the result of each later read as well; every read replaces the
    // earlier vertices.
    const auto& v = model.contVertices;
    // Six, not seven: the line starting with # ends the reading, so the record after it is not
    // taken.
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].code, 43);
    EXPECT_EQ(v[0].triangle, -1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(v[static_cast<std::size_t>(i)].z, 100.0);
        EXPECT_EQ(v[static_cast<std::size_t>(i)].isIndex, 1);
        EXPECT_DOUBLE_EQ(v[static_cast<std::size_t>(i)].x, 1.0 + 2 * i);
    }
    EXPECT_EQ(v[1].code, 2);
    EXPECT_EQ(v[1].triangle, -1); // no edge adjacency outside a contour run
    EXPECT_EQ(v[4].code, 4);
    // This record carries its own elevation, 101.5, and the following vertex, which has none,
    // takes it over.
    EXPECT_DOUBLE_EQ(v[4].z, 101.5);
    EXPECT_DOUBLE_EQ(v[5].z, 101.5);

    // Before any line head: kind 3, elevation 0; an empty file gives nothing.
    {
        std::ofstream f(path);
        f << "3 1 2 1\n2 3 4 2\n";
    }
    ASSERT_TRUE(read(path));
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].code, 3);
    EXPECT_EQ(v[0].z, 0.0);
    EXPECT_EQ(v[1].isIndex, 0);
    {
        std::ofstream f(path);
    }
    // An empty file is a successful read without vertices; only the file that cannot be opened
    // returns false.
    EXPECT_TRUE(read(path));
    EXPECT_TRUE(v.empty());
    EXPECT_FALSE(read(dir / "missing.txt"));

    // A truncated record, or a number with text after it, ends the reading
    // with what came before, and names its line.
    {
        std::ofstream f(path);
        f << "3 1 2 1\n2 3 4 2\n2 5\n2 7 8 4\n";
    }
    ASSERT_TRUE(read(path));
    // The fourth line is well formed but comes after the broken one, so it is not read. The call
    // still returns true, and the message is the only sign of the early end.
    EXPECT_EQ(v.size(), 2u);
    EXPECT_TRUE(said(L"3 행: 파일 형식이 틀립니다"));
    {
        std::ofstream f(path);
        f << "3 1 2 1\n2 3.5x 4 2\n2 7 8 4\n";
    }
    ASSERT_TRUE(read(path));
    EXPECT_EQ(v.size(), 1u);
    EXPECT_TRUE(said(L"2 행: 파일 형식이 틀립니다"));

    // The builder draws what was read.
    {
        std::ofstream f(path);
        f << "L 0 20.0 MainContour 0\n3 0 0 1\n2 10 0 2\n2 10 10 3\n";
    }
    ASSERT_TRUE(read(path));
    (model.*reach(ContObjToStrTag{}))(nullptr, nullptr);
    // The records 3, 2, 2 become one polyline of three vertices, and its level tag comes from the
    // 20.0 in the L line.
    const auto lines = contours();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].vertices.size(), 3u);
    EXPECT_DOUBLE_EQ(lines[0].tagLevel, 20.0);
}
