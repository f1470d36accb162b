// FacingPolylinesTest.cpp - the faces between two polylines: what they are
// made of, what refuses them, and that the survey points stay as they were.
// That the faces cover the region between the lines exactly is checked
// with shapely by facing_case.py.
#include <memory>

#include "TerrainTestSupport.h"
#include "ZcDbEntities.h"

namespace {

class FacingTest : public terraintest::TerrainTest {
protected:
    // A lightweight polyline of the drawing at elevation z.
    ZcDbObjectId line(std::vector<std::pair<double, double>> xy, double z, bool closed = false)
    {
        std::vector<TPolyVertex> v;
        for (const auto& [x, y] : xy)
            v.push_back({x, y, z, 0.0});
        ZcDbObjectId id;
        EXPECT_EQ(
            SiteUtil::createPolyline(v, closed ? 1 : 0, L"EDGE", srcNone, nullptr, nullptr, &id),
            0);
        return id;
    }
    struct Faces {
        std::vector<ZcDbFace*> list;
        ~Faces()
        {
            for (ZcDbFace* f : list)
                delete f;
        }
    };
};

} // namespace

TEST_F(FacingTest, FacesBetweenTwoLinesTakeTheVerticesElevations)
{
    // An embankment: its top at 10 and its toe at 4, 6 to the side.
    const ZcDbObjectId top = line({{0, 0}, {20, 0}, {40, 0}}, 10.0);
    const ZcDbObjectId toe = line({{0, 6}, {20, 6}, {40, 6}}, 4.0);
    Faces faces;
    ASSERT_EQ(CDtm::facingPolylines(top, toe, faces.list), 0);
    ASSERT_EQ(faces.list.size(), 4u);
    double area = 0.0;
    for (ZcDbFace* f : faces.list) {
        ZcGePoint3d p[3];
        for (std::uint16_t k = 0; k < 3; ++k)
            ASSERT_EQ(f->getVertexAt(k, p[k]), Zcad::eOk);
        for (const ZcGePoint3d& q : p)
            EXPECT_EQ(q.z, q.y == 0.0 ? 10.0 : 4.0) << q.x << ", " << q.y;
        area += 0.5 * std::fabs(SiteUtil::triArea(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y));
        bool visible = false;
        for (std::uint16_t k = 0; k < 4; ++k) {
            ASSERT_EQ(f->isEdgeVisibleAt(k, visible), Zcad::eOk);
            EXPECT_TRUE(visible);
        }
        EXPECT_TRUE(f->objectId().isNull()) << "a face of no drawing";
    }
    EXPECT_EQ(area, 240.0);
}

TEST_F(FacingTest, RefusalsAppendNothing)
{
    const ZcDbObjectId a = line({{0, 0}, {10, 0}}, 0.0);
    const ZcDbObjectId b = line({{0, 5}, {10, 5}}, 0.0);
    Faces faces;
    faces.list.push_back(
        new ZcDbFace(ZcGePoint3d(0, 0, 0), ZcGePoint3d(1, 0, 0), ZcGePoint3d(0, 1, 0)));
    EXPECT_EQ(CDtm::facingPolylines(ZcDbObjectId(), b, faces.list), RTERROR) << "unreadable";
    EXPECT_EQ(CDtm::facingPolylines(a, ZcDbObjectId(), faces.list), RTERROR) << "unreadable";
    EXPECT_EQ(faces.list.size(), 1u);

    // Vertices all on one line give no triangulation, which says so.
    const ZcDbObjectId c = line({{20, 0}, {30, 0}}, 0.0);
    EXPECT_EQ(CDtm::facingPolylines(a, c, faces.list), 0);
    EXPECT_EQ(faces.list.size(), 1u);
    EXPECT_FALSE(boxes().empty());

    site.reset();
    EXPECT_EQ(CDtm::facingPolylines(a, b, faces.list), RTERROR) << "no survey database";
    EXPECT_EQ(faces.list.size(), 1u);
}

TEST_F(FacingTest, TheSurveyPointsOfThePublishedModelStay)
{
    // Two crossing break lines make the crossing point Stein-1 of the
    // published model.
    const std::wstring p1 = addPoint(0, 0, 0, L"1");
    const std::wstring p2 = addPoint(10, 10, 10, L"2");
    const std::wstring p3 = addPoint(0, 10, 5, L"3");
    const std::wstring p4 = addPoint(10, 0, 5, L"4");
    CDtm published;
    SetQVDtm(&published);
    ASSERT_EQ(triangulate(published, {addBreakLine(p1, p2), addBreakLine(p3, p4)}), 1);
    ASSERT_EQ(pointsWithCode(L"Stein").size(), 1u);
    const std::size_t listed = site->pointHandles.size();

    Faces faces;
    ASSERT_EQ(CDtm::facingPolylines(line({{20, 0}, {30, 0}}, 1.0), line({{20, 5}, {30, 5}}, 2.0),
                                    faces.list),
              0);
    EXPECT_EQ(faces.list.size(), 2u);
    EXPECT_EQ(pointsWithCode(L"Stein").size(), 1u);
    EXPECT_EQ(site->pointHandles.size(), listed);
    EXPECT_EQ(published.getNOfTri(), 4);
}
