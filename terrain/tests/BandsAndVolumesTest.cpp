// BandsAndVolumesTest.cpp - the band cutter and its areas, the walk over
// the triangles inside a boundary, cut and fill against a level, surface
// areas and profiles, on small models with exact answers.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>

#include "BoundaryArcs.h"
#include "DtmPrivate.h"
#include "PolygonFunctions.h"
#include "TerrainTestSupport.h"
#include "TriangleWalk.h"
#include "ZcDbEntities.h"

using terraintest::TerrainTest;

namespace {

DtmPoint pt(double x, double y, double z)
{
    DtmPoint p;
    const double xyz[3] = {x, y, z};
    p.set(xyz, -1, 0);
    return p;
}

double planArea(const ZcGePoint3d t[3])
{
    double plan = 0.0, surface = 0.0;
    CDtm::triArea3D(t, plan, surface);
    return plan;
}

// Cuts one triangle with areas only.
struct Cut {
    std::vector<double> areas, surfaces;
    Cut(const ZcGePoint3d t[3], const std::vector<double>& bounds)
        : areas(bounds.size() - 1, 0.0), surfaces(bounds.size() - 1, 0.0)
    {
        EXPECT_EQ(CDtm::hatchTriangle(t, bounds.data(), int(bounds.size()), L"BANDS", nullptr,
                                      areas.data(), false, false, surfaces.data()),
                  0);
    }
};

} // namespace

TEST(BandCutterTest, TriangleAcrossThreeBoundsGivesTheExactClassAreas)
{
    const ZcGePoint3d t[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 10}};
    Cut c(t, {0, 5, 10});
    EXPECT_NEAR(c.areas[0], 37.5, 1e-12);
    EXPECT_NEAR(c.areas[1], 12.5, 1e-12);
    EXPECT_NEAR(c.surfaces[0], 53.033, 5e-4);
    EXPECT_NEAR(c.surfaces[1], 17.678, 5e-4);
    // The class areas are only added to: a second call doubles them.
    EXPECT_EQ(CDtm::hatchTriangle(t, std::vector<double>{0, 5, 10}.data(), 3, L"BANDS", nullptr,
                                  c.areas.data(), false, false, nullptr),
              0);
    EXPECT_NEAR(c.areas[0], 75.0, 1e-12);
}

TEST(BandCutterTest, WholeTrianglesFallIntoOneClass)
{
    struct Row {
        const char* name;
        ZcGePoint3d t[3];
        int cls; // of bounds {10, 20, 30, 40}
    };
    const Row rows[] = {
        {"between two bounds", {{0, 0, 21}, {4, 0, 25}, {0, 4, 29}}, 1},
        {"below the lowest bound", {{0, 0, 1}, {4, 0, 2}, {0, 4, 3}}, 0},
        {"above the highest bound", {{0, 0, 50}, {4, 0, 60}, {0, 4, 70}}, 2},
        {"flat on a bound", {{0, 0, 20}, {4, 0, 20}, {0, 4, 20}}, 0},
        {"lowest corner on a bound", {{0, 0, 20}, {4, 0, 25}, {0, 4, 29}}, 1},
        {"highest corner on a bound", {{0, 0, 21}, {4, 0, 25}, {0, 4, 30}}, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Cut c(r.t, {10, 20, 30, 40});
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(c.areas[k], k == r.cls ? 8.0 : 0.0, 1e-12) << k;
    }
}

TEST(BandCutterTest, ClassAreasSumToTheTriangleWhateverTheBounds)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> xy(-50, 50), z(0, 30);
    std::uniform_int_distribution<int> pick(0, 2);
    for (int i = 0; i < 2000; ++i) {
        ZcGePoint3d t[3] = {
            {xy(rng), xy(rng), z(rng)}, {xy(rng), xy(rng), z(rng)}, {xy(rng), xy(rng), z(rng)}};
        if (i % 3 == 0) // bounds through a corner, or two corners level
            t[pick(rng)].z = 10.0;
        if (i % 5 == 0)
            t[1].z = t[0].z;
        if (planArea(t) < 0)
            std::swap(t[1], t[2]);
        Cut c(t, {5, 10, 12.5, 20, 25});
        double sum = 0.0, surface = 0.0;
        for (int k = 0; k < 4; ++k) {
            EXPECT_GE(c.areas[k], 0.0);
            sum += c.areas[k];
            surface += c.surfaces[k];
        }
        double plan = 0.0, whole = 0.0;
        CDtm::triArea3D(t, plan, whole);
        ASSERT_NEAR(sum, plan, 1e-9 * std::max(1.0, plan)) << i;
        ASSERT_NEAR(surface, whole, 1e-7 * std::max(1.0, whole)) << i;
    }
}

TEST(AreaTest, TriangleAndPolygonAreas)
{
    EXPECT_EQ(CDtm::triArea(0, 0, 0, 2, 2, 0), -4.0); // clockwise: negative, twice
    const ZcGePoint3d cw[3] = {{0, 0, 0}, {0, 2, 0}, {2, 0, 0}};
    double plan = 0.0, surface = 0.0;
    CDtm::triArea3D(cw, plan, surface);
    EXPECT_EQ(plan, -2.0);
    EXPECT_EQ(surface, 2.0);

    ZcArray<ZcGePoint3d> square;
    for (const auto& p :
         {ZcGePoint3d(0, 0, 0), ZcGePoint3d(4, 0, 0), ZcGePoint3d(4, 3, 0), ZcGePoint3d(0, 3, 0)})
        square.append(p);
    EXPECT_EQ(CDtm::polygonArea(square, 4), 12.0);
    square.append(square[0]); // closed outline: the same area
    EXPECT_EQ(CDtm::polygonArea(square, 5), 12.0);
    // A 30-degree slope: the surface is the plan over cos(30).
    const ZcGePoint3d normal(0, -std::sin(M_PI / 6), std::cos(M_PI / 6));
    EXPECT_NEAR(CDtm::polygonArea3D(square, 5, normal), 12.0 / std::cos(M_PI / 6), 1e-12);
    EXPECT_EQ(CDtm::polygonArea3D(square, 5, ZcGePoint3d(1, 0, 0)), 0.0);

    ZcGePoint3d n(7, 7, 7);
    const ZcGePoint3d flat[3] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}};
    CDtm::unitNormOfTri(flat, n); // degenerate: untouched
    EXPECT_EQ(n, ZcGePoint3d(7, 7, 7));
}

// Cut and fill of one triangle against a level, and of its prisms.
TEST(VolumeTest, TriangleCases)
{
    CDtm m;
    struct Row {
        const char* name;
        double z[3];
        double cut, fill, cutArea, fillArea;
    };
    // The right triangle (0,0) (6,0) (0,6), area 18, against level 0.
    const Row rows[] = {
        {"all above", {3, 6, 9}, 108, 0, 18, 0},
        {"at the level: cut of volume 0", {0, 0, 0}, 0, 0, 18, 0},
        {"two at the level, one above", {0, 0, 3}, 18, 0, 18, 0},
        {"two at the level, one below", {0, 0, -3}, 0, 18, 0, 18},
        {"one at the level, the others apart", {0, 3, -3}, 9, 9, 9, 9},
        // Heights (1, 1, -1): fill apex triangle A1 = 18/4, the exact
        // quadrilateral prism is A * (1 + 1 - 1) / 3 + A1 / 3.
        {"apex below", {1, 1, -1}, 6 + 1.5, 1.5, 13.5, 4.5},
        {"apex above", {-1, -1, 1}, 1.5, 6 + 1.5, 4.5, 13.5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const ZcGePoint3d t[3] = {{0, 0, r.z[0]}, {6, 0, r.z[1]}, {0, 6, r.z[2]}};
        double cv = -1, fv = -1, ca = -1, fa = -1;
        EXPECT_EQ(m.calcATriVolume(t, 0.0, cv, fv, ca, fa, nullptr, nullptr), 0);
        EXPECT_NEAR(cv, r.cut, 1e-12);
        EXPECT_NEAR(fv, r.fill, 1e-12);
        EXPECT_NEAR(ca, r.cutArea, 1e-12);
        EXPECT_NEAR(fa, r.fillArea, 1e-12);
        EXPECT_NEAR(cv - fv, 18.0 * (r.z[0] + r.z[1] + r.z[2]) / 3.0, 1e-12);
    }
    const double p[3] = {0, 0, 3}, q[3] = {6, 0, 3}, r[3] = {0, 6, 3};
    const double s[3] = {3, 0, 3}, t[3] = {0, 3, 3};
    EXPECT_DOUBLE_EQ(CDtm::calcTriPrism(p, q, r), 54.0);
    EXPECT_DOUBLE_EQ(CDtm::calcQuadPrism(p, q, r, s, t), 54.0 - 13.5);
}

TEST(VolumeTest, CutMinusFillIsAreaTimesMeanHeightAtAnyLevel)
{
    CDtm m;
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> xy(-20, 20), z(-5, 5);
    for (int i = 0; i < 3000; ++i) {
        const ZcGePoint3d t[3] = {
            {xy(rng), xy(rng), z(rng)}, {xy(rng), xy(rng), z(rng)}, {xy(rng), xy(rng), z(rng)}};
        const double level = i % 4 == 0 ? t[i % 3].z : z(rng);
        double cv, fv, ca, fa;
        m.calcATriVolume(t, level, cv, fv, ca, fa, nullptr, nullptr);
        const double area = std::fabs(planArea(t));
        const double mean = (t[0].z + t[1].z + t[2].z) / 3.0 - level;
        ASSERT_NEAR(cv - fv, area * mean, 1e-9 * std::max(1.0, area)) << i;
        ASSERT_NEAR(ca + fa, area, 1e-9 * std::max(1.0, area)) << i;
        ASSERT_GE(cv, 0.0);
        ASSERT_GE(fv, 0.0);
    }
}

TEST(VolumeTest, ReferenceAtTheVerticesCountsALevelTriangleNowhere)
{
    const ZcGePoint3d t[3] = {{0, 0, 2}, {6, 0, 3}, {0, 6, 4}};
    const double same[3] = {2, 3, 4};
    double cv = -1, fv = -1, ca = -1, fa = -1;
    EXPECT_EQ(CDtm::calcTriCutNFill(t, same, cv, fv, ca, fa, nullptr, nullptr, nullptr, false,
                                    false, false, nullptr, nullptr),
              18.0);
    EXPECT_EQ(cv + fv + ca + fa, 0.0);
    const double below[3] = {1, 2, 5}; // heights 1, 1, -1
    EXPECT_EQ(CDtm::calcTriCutNFill(t, below, cv, fv, ca, fa, nullptr, nullptr, nullptr, false,
                                    false, false, nullptr, nullptr),
              18.0);
    EXPECT_NEAR(cv, 7.5, 1e-12);
    EXPECT_NEAR(fv, 1.5, 1e-12);
}

// Models of a plane z = a x + b y + c over a grid, published.
class ModelMeasureTest : public TerrainTest {
protected:
    static constexpr double kA = 0.3, kB = -0.2, kC = 50.0;
    static double plane(double x, double y) { return kA * x + kB * y + kC; }

    void planeModel(int n = 11, double step = 10.0)
    {
        std::vector<DtmPoint> pts;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                pts.push_back(pt(i * step, j * step, plane(i * step, j * step)));
        model.setPointList(pts);
        ASSERT_EQ(model.Tin(), 1);
        SetQVDtm(&model);
    }
    // A closed polyline, opened for read as a curve (closed by the fixture).
    ZcDbCurve* boundary(const std::vector<ZcGePoint2d>& vs)
    {
        auto* pl = new ZcDbPolyline();
        for (unsigned i = 0; i < vs.size(); ++i)
            pl->addVertexAt(i, vs[i]);
        pl->setClosed(true);
        add(pl);
        ZcDbCurve* c = nullptr;
        EXPECT_EQ(zcdbOpenObject(c, pl->objectId(), ZcDb::kForRead), Zcad::eOk);
        opened.push_back(c);
        return c;
    }
    // A polyline of vertices (x, y, bulge), opened for read as a curve.
    ZcDbCurve* bulged(const std::vector<std::array<double, 3>>& vs, bool closed)
    {
        auto* pl = new ZcDbPolyline();
        for (unsigned i = 0; i < vs.size(); ++i)
            pl->addVertexAt(i, ZcGePoint2d(vs[i][0], vs[i][1]), vs[i][2]);
        pl->setClosed(closed);
        add(pl);
        ZcDbCurve* c = nullptr;
        EXPECT_EQ(zcdbOpenObject(c, pl->objectId(), ZcDb::kForRead), Zcad::eOk);
        opened.push_back(c);
        return c;
    }
    void TearDown() override
    {
        for (ZcDbCurve* c : opened)
            c->close();
        TerrainTest::TearDown();
    }
    // What the three members that walk the triangles inside a boundary
    // give for it: the surface area, cut and fill against a level, and
    // one band over the whole model.
    struct Measures {
        double plan = 0, surface = 0;
        double cut = 0, fill = 0, cutArea = 0, fillArea = 0;
        double bandTotal = 0, band = 0;
    };
    Measures measure(ZcDbCurve* curve, double level)
    {
        Measures m;
        EXPECT_TRUE(model.SurfaceArea(m.surface, m.plan, curve));
        EXPECT_EQ(model.calcTriVolume(level, m.cut, m.fill, m.cutArea, m.fillArea, nullptr, nullptr,
                                      curve),
                  0);
        const double bounds[2] = {-100, 1000};
        ZcGePoint3d lowest, highest;
        EXPECT_EQ(model.hatchTriangles(bounds, 2, L"BANDS", nullptr, &m.bandTotal, &m.band, lowest,
                                       highest, false, false, curve, nullptr, nullptr),
                  0);
        return m;
    }
    std::vector<ZcDbCurve*> opened;
    CDtm model;
};

TEST_F(ModelMeasureTest, SurfaceOfAPlaneIsItsPlanAreaOverTheCosineOfItsSlope)
{
    planeModel();
    const double secant = std::sqrt(1 + kA * kA + kB * kB);
    double surface = 0.0, plan = 0.0;
    ASSERT_TRUE(model.SurfaceArea(surface, plan, nullptr));
    EXPECT_NEAR(plan, 10000.0, 1e-8);
    EXPECT_NEAR(surface, 10000.0 * secant, 1e-8);
    // A rectangle drawn clockwise that cuts through triangles.
    ZcDbCurve* rect = boundary({{13, 17}, {13, 83.5}, {71.25, 83.5}, {71.25, 17}});
    ASSERT_TRUE(model.SurfaceArea(surface, plan, rect));
    EXPECT_NEAR(plan, 58.25 * 66.5, 1e-8);
    EXPECT_NEAR(surface, 58.25 * 66.5 * secant, 1e-8);
    // Outside the model: nothing.
    ZcDbCurve* away = boundary({{200, 200}, {210, 200}, {210, 210}});
    ASSERT_TRUE(model.SurfaceArea(surface, plan, away));
    EXPECT_EQ(plan, 0.0);
    EXPECT_EQ(surface, 0.0);
}

TEST_F(ModelMeasureTest, WalkHandsOverCounterClockwiseTrianglesOnTheTerrainOnce)
{
    planeModel();
    const double inside[2] = {55, 55};
    ASSERT_EQ(model.deleteTriangle(inside), 1);
    // A concave boundary (an L) crossing the deleted triangle.
    ZcDbCurve* ell = boundary({{5, 5}, {95, 5}, {95, 40}, {40, 40}, {40, 95}, {5, 95}});
    double sum = 0.0;
    int visited = 0;
    ASSERT_EQ(dtm::walkTriangles(model, ell, nullptr,
                                 [&](const ZcGePoint3d t[3]) {
                                     ++visited;
                                     EXPECT_GT(planArea(t), 0.0);
                                     for (int k = 0; k < 3; ++k)
                                         EXPECT_NEAR(t[k].z, plane(t[k].x, t[k].y), 1e-9);
                                     sum += planArea(t);
                                 }),
              0);
    EXPECT_GT(visited, 0);
    EXPECT_NEAR(sum, 90.0 * 35.0 + 35.0 * 55.0, 1e-8);
    // Without a boundary every live triangle comes as it is.
    visited = 0;
    ASSERT_EQ(dtm::walkTriangles(model, nullptr, nullptr, [&](const ZcGePoint3d*) { ++visited; }),
              0);
    EXPECT_EQ(visited, model.getNOfTri() - 1);
}

namespace {

// A sector of a disc, angles counter-clockwise from the x axis.
struct Sector {
    double cx, cy, r, from, to;
    double sign; // 1: added to the region, -1: taken from it
};

// A region made of a rectangle (none when x1 <= x0) and sectors of discs,
// in closed form: the regions that the boundaries with arcs below enclose.
struct ArcRegion {
    double x0, y0, x1, y1;
    std::vector<Sector> sectors;

    double area() const
    {
        double a = x1 > x0 ? (x1 - x0) * (y1 - y0) : 0.0;
        for (const Sector& s : sectors)
            a += s.sign * s.r * s.r * (s.to - s.from) / 2;
        return a;
    }

    // The integral of f over the region on a fine grid: squares of 0.5 m
    // and, in the sectors, cells of 0.25 m by a 1440th of a turn, each
    // taken at its centroid. Where f is plane over a cell this is exact,
    // so the grid's own error lies only in the cells that a crease of f
    // crosses; the creases of the terrain below run along cell sides.
    template <class F> double integral(F f) const
    {
        double sum = 0.0;
        if (x1 > x0) {
            const int nx = int(std::lround((x1 - x0) / 0.5)),
                      ny = int(std::lround((y1 - y0) / 0.5));
            const double w = (x1 - x0) / nx, h = (y1 - y0) / ny;
            for (int i = 0; i < nx; ++i)
                for (int j = 0; j < ny; ++j)
                    sum += f(x0 + (i + 0.5) * w, y0 + (j + 0.5) * h) * w * h;
        }
        for (const Sector& s : sectors) {
            const int nr = int(std::lround(s.r / 0.25));
            const int na = int(std::lround((s.to - s.from) / (2 * M_PI) * 1440));
            const double dr = s.r / nr, da = (s.to - s.from) / na;
            for (int i = 0; i < nr; ++i) {
                const double r1 = i * dr, r2 = r1 + dr;
                const double cell = (r2 * r2 - r1 * r1) * da / 2;
                const double rc = 2.0 / 3.0 * (r2 * r2 * r2 - r1 * r1 * r1) / (r2 * r2 - r1 * r1) *
                                  std::sin(da / 2) / (da / 2);
                for (int j = 0; j < na; ++j) {
                    const double a = s.from + (j + 0.5) * da;
                    sum += s.sign * f(s.cx + rc * std::cos(a), s.cy + rc * std::sin(a)) * cell;
                }
            }
        }
        return sum;
    }
};

} // namespace

TEST_F(ModelMeasureTest, AreasAndVolumesInsideArcsAreTheArcs)
{
    // A valley over 0 .. 300 each way, creased along x = 150, plane in
    // every square of its 10 m grid. Each boundary is measured by the
    // surface area, the volume against a level below the terrain, the band
    // driver and the intersection with a square round the model: the plan
    // areas are the closed form's (chords of the arcs would lose their
    // segments, some tenths of a square metre), the volume the fine grid's.
    auto terrain = [](double x, double y) { return 40 + 0.3 * std::fabs(x - 150) + 0.1 * y; };
    std::vector<DtmPoint> pts;
    for (int i = 0; i <= 30; ++i)
        for (int j = 0; j <= 30; ++j)
            pts.push_back(pt(i * 10.0, j * 10.0, terrain(i * 10.0, j * 10.0)));
    model.setPointList(pts);
    ASSERT_EQ(model.Tin(), 1);
    SetQVDtm(&model);

    const double level = -100;
    struct Row {
        const char* name;
        std::vector<std::array<double, 3>> vertices; // x, y, bulge; none: the circle entity
        bool closed;
        ArcRegion region;
    };
    const Row rows[] = {
        {"a rectangle with a side bulged out",
         {{50, 50, 0}, {250, 50, 1}, {250, 150, 0}, {50, 150, 0}},
         true,
         {50, 50, 250, 150, {{250, 100, 50, -M_PI / 2, M_PI / 2, 1}}}},
        {"the same drawn clockwise",
         {{50, 150, 0}, {250, 150, -1}, {250, 50, 0}, {50, 50, 0}},
         true,
         {50, 50, 250, 150, {{250, 100, 50, -M_PI / 2, M_PI / 2, 1}}}},
        {"a rectangle with a side bulged in",
         {{50, 50, 0}, {250, 50, -1}, {250, 150, 0}, {50, 150, 0}},
         true,
         {50, 50, 250, 150, {{250, 100, 50, M_PI / 2, 3 * M_PI / 2, -1}}}},
        {"a circle of two half circles",
         {{110, 150, 1}, {190, 150, 1}},
         true,
         {0, 0, 0, 0, {{150, 150, 40, 0, 2 * M_PI, 1}}}},
        {"the same drawn clockwise",
         {{190, 150, -1}, {110, 150, -1}},
         true,
         {0, 0, 0, 0, {{150, 150, 40, 0, 2 * M_PI, 1}}}},
        {"a circle of 120 m", {}, true, {0, 0, 0, 0, {{150, 150, 120, 0, 2 * M_PI, 1}}}},
        {"an open arc closed by its chord",
         {{100, 200, 1}, {200, 200, 0}},
         false,
         {0, 0, 0, 0, {{150, 200, 50, M_PI, 2 * M_PI, 1}}}},
    };
    ZcDbCurve* round = boundary({{-1, -1}, {301, -1}, {301, 301}, {-1, 301}});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ZcDbCurve* curve = nullptr;
        if (r.vertices.empty()) {
            const Sector& c = r.region.sectors[0];
            auto* circle = new ZcDbCircle(ZcGePoint3d(c.cx, c.cy, 0), ZcGeVector3d(0, 0, 1), c.r);
            add(circle);
            ASSERT_EQ(zcdbOpenObject(curve, circle->objectId(), ZcDb::kForRead), Zcad::eOk);
            opened.push_back(curve);
        } else {
            curve = bulged(r.vertices, r.closed);
        }
        const double area = r.region.area();
        const double tolerance = 1e-6 * area;
        const Measures m = measure(curve, level);
        EXPECT_NEAR(m.plan, area, tolerance) << "surface area";
        EXPECT_NEAR(m.cutArea, area, tolerance) << "volume";
        EXPECT_EQ(m.fillArea, 0.0);
        const double volume =
            r.region.integral([&](double x, double y) { return terrain(x, y) - level; });
        EXPECT_NEAR(m.cut, volume, 1e-6 * volume) << "volume";
        EXPECT_NEAR(m.bandTotal, area, tolerance) << "bands";
        EXPECT_NEAR(m.band, m.bandTotal, 1e-6);
        double inter = 0;
        bool crossed = false;
        int count = 0;
        int* counts = nullptr;
        double *xs = nullptr, *ys = nullptr, *zs = nullptr;
        EXPECT_EQ(PolyPolyIntersection(curve, round, inter, crossed, count, counts, xs, ys, zs),
                  kPolygonsOverlap);
        EXPECT_NEAR(inter, area, tolerance) << "intersection";
        zcdbFree(counts);
        zcdbFree(xs);
        zcdbFree(ys);
        zcdbFree(zs);
    }
}

TEST_F(ModelMeasureTest, ClassAreasInsideACircleAreItsSegments)
{
    // The plane cut by a bound along a line at distance d from the centre
    // of a circle of 100 m: the class beyond the line holds the circle's
    // segment r^2 acos(d / r) - d sqrt(r^2 - d^2), the class before it the
    // rest, whichever way the circle is drawn.
    planeModel(31, 10.0);
    const double cx = 150, cy = 150, r = 100;
    const double slope = std::hypot(kA, kB); // rise per metre across the bound
    struct Row {
        const char* name;
        double d;    // of the bound's line from the centre, uphill
        double turn; // the bulges' sign
    };
    const Row rows[] = {
        {"through the centre", 0, 1},
        {"uphill of the centre", 30, 1},
        {"downhill of the centre", -65, 1},
        {"uphill, drawn clockwise", 30, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ZcDbCurve* circle = bulged({{cx - r, cy, row.turn}, {cx + r, cy, row.turn}}, true);
        const double bounds[3] = {-1000, plane(cx, cy) + row.d * slope, 1000};
        double classes[2] = {0, 0}, total = 0;
        ZcGePoint3d lowest, highest;
        ASSERT_EQ(model.hatchTriangles(bounds, 3, L"BANDS", nullptr, &total, classes, lowest,
                                       highest, false, false, circle, nullptr, nullptr),
                  0);
        const double segment =
            r * r * std::acos(row.d / r) - row.d * std::sqrt(r * r - row.d * row.d);
        const double disc = M_PI * r * r;
        EXPECT_NEAR(classes[1], segment, 1e-6 * segment);
        EXPECT_NEAR(classes[0], disc - segment, 1e-6 * (disc - segment));
    }
}

TEST_F(ModelMeasureTest, OutlinesThatTouchThemselvesAreMeasuredAsTheyEnclose)
{
    // Boundaries that pass through a vertex twice: an hourglass whose lobes
    // turn opposite ways (its signed area is 0) measures as its twin whose
    // lobes turn alike, and a hole reached through a corner is left out.
    // On the plane the volume of a region is its area times the height at
    // its centroid.
    planeModel(21, 10.0);
    using Ring = std::vector<ZcGePoint2d>;
    struct Piece {
        Ring ring;
        double sign; // 1 enclosed, -1 a hole
    };
    struct Row {
        const char* name;
        Ring outline;
        std::vector<Piece> region;
    };
    const Ring lower = {{50, 50}, {150, 50}, {100, 100}};
    const Ring upper = {{100, 100}, {50, 150}, {150, 150}};
    const Ring outer = {{20, 20}, {180, 20}, {180, 180}, {20, 180}};
    const Ring hole = {{60, 60}, {60, 140}, {140, 140}, {140, 60}};
    const auto reversed = [](Ring r) {
        std::reverse(r.begin(), r.end());
        return r;
    };
    const Ring opposite = {{50, 50}, {150, 50}, {100, 100}, {50, 150}, {150, 150}, {100, 100}};
    const Ring alike = {{50, 50}, {150, 50}, {100, 100}, {150, 150}, {50, 150}, {100, 100}};
    const Ring holed = {{20, 20}, {180, 20}, {180, 180}, {20, 180}, {20, 20},
                        {60, 60}, {60, 140}, {140, 140}, {140, 60}, {60, 60}};
    const Row rows[] = {
        {"hourglass, lobes turning opposite ways", opposite, {{lower, 1}, {upper, 1}}},
        {"the same drawn the other way", reversed(opposite), {{lower, 1}, {upper, 1}}},
        {"hourglass, lobes turning alike", alike, {{lower, 1}, {upper, 1}}},
        {"a hole through a corner", holed, {{outer, 1}, {hole, -1}}},
        {"the same drawn the other way", reversed(holed), {{outer, 1}, {hole, -1}}},
    };
    const double level = 0.0;
    const double secant = std::sqrt(1 + kA * kA + kB * kB);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        double area = 0.0, volume = 0.0;
        for (const Piece& p : r.region) {
            double a = 0.0, cx = 0.0, cy = 0.0;
            for (std::size_t i = 0; i < p.ring.size(); ++i) {
                const ZcGePoint2d& u = p.ring[i];
                const ZcGePoint2d& v = p.ring[(i + 1) % p.ring.size()];
                const double cross = u.x * v.y - v.x * u.y;
                a += cross / 2;
                cx += (u.x + v.x) * cross / 6;
                cy += (u.y + v.y) * cross / 6;
            }
            area += p.sign * std::fabs(a);
            volume += p.sign * std::fabs(a) * (plane(cx / a, cy / a) - level);
        }
        const Measures m = measure(boundary(r.outline), level);
        EXPECT_NEAR(m.plan, area, 1e-8 * area) << "surface area";
        EXPECT_NEAR(m.surface, area * secant, 1e-8 * area) << "surface area";
        EXPECT_NEAR(m.cutArea, area, 1e-8 * area) << "volume";
        EXPECT_NEAR(m.cut, volume, 1e-8 * volume) << "volume";
        EXPECT_EQ(m.fill, 0.0);
        EXPECT_NEAR(m.bandTotal, area, 1e-8 * area) << "bands";
        EXPECT_NEAR(m.band, area, 1e-8 * area) << "bands";
    }
}

TEST_F(ModelMeasureTest, BoundaryThatEnclosesNoAreaIsRefused)
{
    planeModel();
    auto* line = new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(50, 50, 0));
    add(line);
    ZcDbCurve* c = nullptr;
    ASSERT_EQ(zcdbOpenObject(c, line->objectId(), ZcDb::kForRead), Zcad::eOk);
    opened.push_back(c);
    double s = -1, p = -1, cv = -1, fv = -1, ca = -1, fa = -1;
    EXPECT_FALSE(model.SurfaceArea(s, p, c));
    EXPECT_EQ(model.calcTriVolume(0, cv, fv, ca, fa, nullptr, nullptr, c), RTERROR);
    EXPECT_EQ(cv, -1); // untouched
    EXPECT_TRUE(said(L"\n경계선 오류."));
}

TEST_F(ModelMeasureTest, CutAndFillOfAPyramidAgainstLevels)
{
    // A square pyramid: base 20 x 20 at z 0, apex 12 high.
    model.setPointList(std::vector<DtmPoint>{pt(0, 0, 0), pt(20, 0, 0), pt(20, 20, 0), pt(0, 20, 0),
                                             pt(10, 10, 12)});
    ASSERT_EQ(model.Tin(), 1);
    SetQVDtm(&model);
    struct Row {
        double level, cut, fill, cutArea;
    };
    // Above level h the pyramid keeps a similar pyramid of height 12 - h.
    auto above = [](double h) { return 400.0 * std::pow((12 - h) / 12, 3) * 12 / 3; };
    const Row rows[] = {
        {0, 1600, 0, 400},
        {6, above(6), 400 * 6 - (1600 - above(6)), 100},
        {-2, 1600 + 800, 0, 400},
        {12, 0, 400 * 12 - 1600, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        double cv, fv, ca, fa;
        ASSERT_EQ(model.calcTriVolume(r.level, cv, fv, ca, fa, nullptr, nullptr, nullptr), 0);
        EXPECT_NEAR(cv, r.cut, 1e-9);
        EXPECT_NEAR(fv, r.fill, 1e-9);
        EXPECT_NEAR(ca, r.cutArea, 1e-9);
        EXPECT_NEAR(ca + fa, 400.0, 1e-9);
    }
}

TEST_F(ModelMeasureTest, CutAndFillFacesAreDrawnOnTheirLayers)
{
    planeModel(3, 10.0);
    double cv, fv, ca, fa;
    ASSERT_EQ(model.calcTriVolume(plane(10, 10), cv, fv, ca, fa, L"CUT", L"FILL", nullptr), 0);
    int cut = 0, fill = 0;
    for (const std::wstring& h : handles()) {
        ZcDbObjectId id;
        ASSERT_EQ(db()->getZcDbObjectId(id, false, ZcDbHandle(h.c_str())), Zcad::eOk);
        ZcDbFace* f = nullptr;
        if (zcdbOpenObject(f, id, ZcDb::kForRead) != Zcad::eOk)
            continue;
        EXPECT_EQ(SiteUtil::getEntSource(f), int(srcDtmAnalysis));
        EXPECT_EQ(f->colorIndex(), 256);
        wchar_t* name = f->layer();
        const std::wstring layer = name ? name : L"";
        zcutDelString(name);
        cut += layer == L"CUT";
        fill += layer == L"FILL";
        f->close();
    }
    EXPECT_GT(cut, 0);
    EXPECT_GT(fill, 0);
    EXPECT_NEAR(ca, fa, 1e-9); // the level halves the plane's square
}

TEST_F(ModelMeasureTest, ProfileAcrossAPlaneIsExact)
{
    planeModel();
    const double p1[2] = {3, 7}, p2[2] = {93, 67};
    std::vector<DP4> profile{DP4(-5, 0, 0, 0)}; // an earlier record stays in front
    const int n = model.calcEleSect(p1, p2, profile, false, false, 10.0, false, false);
    const double length = std::hypot(90.0, 60.0);
    ASSERT_EQ(n, int(profile.size()));
    ASSERT_EQ(n, 1 + 2 + int((length - 0.001) / 10.0));
    EXPECT_EQ(profile[1].first, 0.0);
    EXPECT_NEAR(profile.back().first, length, 1e-9);
    for (std::size_t i = 1; i < profile.size(); ++i) {
        const DP4& r = profile[i];
        EXPECT_NEAR(r.second, plane(r.third, r.fourth), 1e-9);
        EXPECT_NEAR(std::hypot(r.third - 3, r.fourth - 7), r.first, 1e-9);
        if (i > 1) {
            EXPECT_NEAR(r.first - profile[i - 1].first, length / (n - 2), 1e-9);
        }
    }
    // Wholly outside the model: no ends, no filling points.
    std::vector<DP4> none;
    const double q1[2] = {200, 200}, q2[2] = {300, 300};
    EXPECT_EQ(model.calcEleSect(q1, q2, none, false, false, 10.0, false, false), 0);
}

TEST_F(ModelMeasureTest, CutAndFillAgainstReferenceElevationsDrawsOnTheChosenSurface)
{
    // Heights 1, 1, -1 above the reference: the cut quadrilateral and the
    // fill triangle, each as a face and a hatch in its pattern.
    const ZcGePoint3d t[3] = {{0, 0, 2}, {6, 0, 3}, {0, 6, 4}};
    const double reference[3] = {1, 2, 5};
    double cv, fv, ca, fa;
    EXPECT_EQ(CDtm::calcTriCutNFill(t, reference, cv, fv, ca, fa, L"CUT", L"FILL", L"LEVEL", true,
                                    true, true, L"ANSI31", nullptr),
              18.0);
    struct Drawn {
        std::wstring layer, pattern;
        std::vector<double> z;
    };
    std::vector<Drawn> faces, hatches;
    for (const std::wstring& h : handles()) {
        ZcDbObjectId id;
        ASSERT_EQ(db()->getZcDbObjectId(id, false, ZcDbHandle(h.c_str())), Zcad::eOk);
        if (SiteUtil::getEntSource(id) != int(srcDtmAnalysis))
            continue;
        ZcDbEntity* e = nullptr;
        ASSERT_EQ(zcdbOpenObject(e, id, ZcDb::kForRead), Zcad::eOk);
        EXPECT_EQ(e->colorIndex(), 256);
        wchar_t* layer = e->layer();
        Drawn d{layer ? layer : L"", L"", {}};
        zcutDelString(layer);
        if (auto* f = ZcDbFace::cast(e)) {
            for (std::uint16_t k = 0; k < 4; ++k) {
                ZcGePoint3d p;
                f->getVertexAt(k, p);
                d.z.push_back(p.z);
            }
            faces.push_back(d);
        } else if (auto* hatch = ZcDbHatch::cast(e)) {
            d.pattern = hatch->patternName();
            EXPECT_EQ(hatch->hatchStyle(), ZcDbHatch::kIgnore);
            EXPECT_EQ(hatch->numLoops(), 1);
            hatches.push_back(d);
        }
        e->close();
    }
    ASSERT_EQ(faces.size(), 2u);
    ASSERT_EQ(hatches.size(), 2u);
    for (const Drawn& h : hatches)
        EXPECT_EQ(h.pattern, h.layer == L"CUT" ? L"ANSI31" : L"SOLID") << h.layer;
    // At the reference: the corners take the reference elevations (1, 2, 5),
    // the points on the zero line their terrain elevation, which there is
    // the reference too (2 + 0.5 * (4 - 2) = 3 and 3 + 0.5 * (4 - 3) = 3.5).
    for (const Drawn& f : faces) {
        for (double z : f.z)
            EXPECT_TRUE(z == 1 || z == 2 || z == 5 || z == 3 || z == 3.5) << z;
    }
}

TEST_F(ModelMeasureTest, BandPiecesBecomeHatchesAndFacesOfTheirClassColour)
{
    // z = x + y / 2: the band 3..7 holds the corner at 5, a piece of five
    // corners drawn as a 3-vertex and a 4-vertex face.
    const ZcGePoint3d t[3] = {{0, 0, 0}, {10, 0, 10}, {0, 10, 5}};
    const double bounds[4] = {0, 3, 7, 10};
    const int colours[3] = {30, 40, 50};
    double areas[3] = {0, 0, 0};
    CDtm::hatchTriangle(t, bounds, 4, L"BANDS", colours, areas, true, true, nullptr);
    std::map<int, int> hatches, faces;
    std::map<int, int> corners; // face vertex count by colour (a triangle repeats its third)
    for (const std::wstring& h : handles()) {
        ZcDbObjectId id;
        ASSERT_EQ(db()->getZcDbObjectId(id, false, ZcDbHandle(h.c_str())), Zcad::eOk);
        ZcDbEntity* e = nullptr;
        ASSERT_EQ(zcdbOpenObject(e, id, ZcDb::kForRead), Zcad::eOk);
        if (ZcDbHatch::cast(e)) {
            ++hatches[e->colorIndex()];
            EXPECT_EQ(SiteUtil::getEntSource(id), int(srcDtmTin));
        } else if (auto* f = ZcDbFace::cast(e)) {
            ++faces[e->colorIndex()];
            EXPECT_EQ(SiteUtil::getEntSource(id), int(srcDtmAnalysis));
            for (std::uint16_t k = 0; k < 4; ++k) {
                ZcGePoint3d p;
                f->getVertexAt(k, p);
                EXPECT_NEAR(p.z, p.x + p.y / 2, 1e-12); // on the terrain
            }
        }
        e->close();
    }
    EXPECT_EQ(hatches, (std::map<int, int>{{30, 1}, {40, 1}, {50, 1}}));
    EXPECT_EQ(faces, (std::map<int, int>{{30, 1}, {40, 2}, {50, 1}}));
    EXPECT_NEAR(areas[0] + areas[1] + areas[2], 50.0, 1e-12);
}

TEST_F(ModelMeasureTest, BandAreasOnSurveyCoordinatesAddUpToTheTotal)
{
    // A plane over a 120 x 80 m rectangle surveyed on a jittered 2 m grid
    // (the outline exact), placed at local, national-grid and UTM-K
    // coordinates. Its bands are strips across the rectangle: class i is
    // the part of the rectangle between two levels, computed here about
    // the rectangle's corner by clipping it; the classes add up to the
    // total wherever the site lies.
    struct Row {
        const char* name;
        double x0, y0;
    };
    const Row rows[] = {
        {"local", 0, 0},
        {"national grid", 201234.567, 451987.654},
        {"UTM-K", 987654.321, 1987654.123},
    };
    constexpr double kW = 120, kH = 80, kU = 0.13, kV = 0.07, kZ0 = 50;
    const std::vector<double> bounds = {50, 55, 60, 65, 70, 75}; // the plane spans 50 .. 71.2
    const int classes = int(bounds.size()) - 1;
    // The area of the rectangle where the plane lies at or below level.
    auto below = [&](double level) {
        const double corners[4][2] = {{0, 0}, {kW, 0}, {kW, kH}, {0, kH}};
        std::vector<std::pair<double, double>> kept;
        for (int k = 0; k < 4; ++k) {
            const double *p = corners[k], *q = corners[(k + 1) % 4];
            const double hp = kZ0 + kU * p[0] + kV * p[1] - level;
            const double hq = kZ0 + kU * q[0] + kV * q[1] - level;
            if (hp <= 0)
                kept.emplace_back(p[0], p[1]);
            if ((hp < 0) != (hq < 0) && hp != 0 && hq != 0) {
                const double t = hp / (hp - hq);
                kept.emplace_back(p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1]));
            }
        }
        double twice = 0;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            const auto& [x1, y1] = kept[i];
            const auto& [x2, y2] = kept[(i + 1) % kept.size()];
            twice += x1 * y2 - x2 * y1;
        }
        return std::fabs(twice) / 2;
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<DtmPoint> pts;
        for (int i = 0; i <= 60; ++i)
            for (int j = 0; j <= 40; ++j) {
                const bool inner = i > 0 && i < 60 && j > 0 && j < 40;
                const double u = 2.0 * i + (inner ? 0.6 * std::sin(7.1 * i + 3.3 * j) : 0.0);
                const double v = 2.0 * j + (inner ? 0.6 * std::cos(5.7 * i - 2.9 * j) : 0.0);
                pts.push_back(pt(r.x0 + u, r.y0 + v, kZ0 + kU * u + kV * v));
            }
        CDtm site;
        site.setPointList(pts);
        ASSERT_EQ(site.Tin(), 1);
        SetQVDtm(&site);
        std::vector<double> areas(classes, 0.0), surfaces(classes, 0.0);
        double total = 0, totalSurface = 0;
        ZcGePoint3d lowest, highest;
        ASSERT_EQ(site.hatchTriangles(bounds.data(), int(bounds.size()), L"BANDS", nullptr, &total,
                                      areas.data(), lowest, highest, false, false, nullptr,
                                      &totalSurface, surfaces.data()),
                  0);
        EXPECT_NEAR(total, kW * kH, 1e-6);
        double sum = 0, sumSurface = 0;
        const double secant = std::sqrt(1 + kU * kU + kV * kV);
        for (int i = 0; i < classes; ++i) {
            const double lo = i == 0 ? 0.0 : below(bounds[i]);
            const double hi = i == classes - 1 ? kW * kH : below(bounds[i + 1]);
            EXPECT_NEAR(areas[i], hi - lo, 1e-6) << "class " << i;
            EXPECT_NEAR(surfaces[i], (hi - lo) * secant, 1e-6) << "class " << i;
            sum += areas[i];
            sumSurface += surfaces[i];
        }
        EXPECT_NEAR(sum, total, 1e-6);
        EXPECT_NEAR(sumSurface, totalSurface, 1e-6);
        SetQVDtm(nullptr);
    }
}

TEST_F(ModelMeasureTest, ProfileFillingPointsDivideEachGapEvenly)
{
    planeModel();
    struct Row {
        double length, interval;
        std::vector<double> stations;
    };
    const Row rows[] = {
        {10, 10, {0, 10}},                     // a gap of one interval: no filling point
        {25, 10, {0, 25.0 / 3, 50.0 / 3, 25}}, // k = 2
        {25, 0, {0, 25}},                      // no interval
        {0.0005, 10, {0}},                     // the end within 0.001 of the start
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.length);
        const double p1[2] = {20, 30}, p2[2] = {20 + r.length * 0.6, 30 + r.length * 0.8};
        std::vector<DP4> out;
        ASSERT_EQ(model.calcEleSect(p1, p2, out, false, false, r.interval, false, false),
                  int(r.stations.size()));
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(out[i].first, r.stations[i], 1e-9) << i;
            EXPECT_NEAR(out[i].second, plane(out[i].third, out[i].fourth), 1e-9) << i;
        }
    }
}

TEST_F(ModelMeasureTest, ProfileTakesTheCrossingsWithSurveySegments)
{
    std::vector<std::wstring> h;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i)
            h.push_back(addPoint(10.0 * i, 10.0 * j, plane(10.0 * i, 10.0 * j)));
    ASSERT_EQ(triangulate(model), 1);
    SetQVDtm(&model);
    ASSERT_EQ(site->addSegment(CString(h[1 * 5 + 2].c_str()), CString(h[2 * 5 + 2].c_str()),
                               L"SEGMENT", false, false),
              0); // (20, 10) - (20, 20)
    const double p1[2] = {2, 15}, p2[2] = {38, 15};
    std::vector<DP4> out;
    ASSERT_EQ(model.calcEleSect(p1, p2, out, false, true, 10.0, false, false), 5);
    const double stations[] = {0, 9, 18, 27, 36};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(out[std::size_t(i)].first, stations[i], 1e-9) << i;
        EXPECT_NEAR(out[std::size_t(i)].second, plane(out[std::size_t(i)].third, 15), 1e-9) << i;
    }
    EXPECT_NEAR(out[2].third, 20.0, 1e-9);
    // Without the survey database there is no profile.
    site.reset();
    std::vector<DP4> none;
    EXPECT_EQ(model.calcEleSect(p1, p2, none, false, true, 10.0, false, false), 0);
    EXPECT_TRUE(none.empty());
}
