// ContourTestSupport.h - what the contour tests share: the model's private
// contour stages reached for the tests, terrain surfaces built as models,
// readers of the contour polylines and labels of the drawing, and the
// polylines as pieces for the exact check of where contours meet.
//
// The private stages are reached through explicit template instantiation,
// which may name private members; this keeps the tests out of the model's
// friend list, which belongs to the model's own tests.
#ifndef TERRAIN_TESTS_CONTOURTESTSUPPORT_H
#define TERRAIN_TESTS_CONTOURTESTSUPPORT_H

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "COpenObject.h"
#include "ContourCheck.h"
#include "DrawingReaders.h"
#include "TerrainTestSupport.h"
#include "ZcDbEntities.h"

namespace contourtest {

// ---- Private members ---------------------------------------------------------

template <class Tag, typename Tag::type Member> struct Reach {
    friend typename Tag::type reach(Tag) { return Member; }
};

#define CONTOUR_TEST_REACH(NAME, TYPE, MEMBER)                                                     \
    struct NAME {                                                                                  \
        using type = TYPE;                                                                         \
        friend type reach(NAME);                                                                   \
    };                                                                                             \
    template struct Reach<NAME, &CDtm::MEMBER>;

CONTOUR_TEST_REACH(NSInterPTag,
                   void (CDtm::*)(double[], double[], double[], double, int, int**, int[], double[],
                                  double[], int&),
                   NSInterP)
CONTOUR_TEST_REACH(NSCntourTag,
                   bool (CDtm::*)(double, double[], double[], int[], int, const bool[], int**,
                                  CString),
                   NSCntour)
CONTOUR_TEST_REACH(TyCSplineTag,
                   int (CDtm::*)(double, double, double, double, double, double, double, double,
                                 int, double[], double[], double, double),
                   TyCSpline)
CONTOUR_TEST_REACH(ContObjToStrTag, int (CDtm::*)(const wchar_t*, const wchar_t*), ContObjToStr)
CONTOUR_TEST_REACH(CreateContPolyTag,
                   int (CDtm::*)(std::vector<TPolyVertex>&, int, const wchar_t*, ZcDbObjectId&),
                   CreateContPoly)
CONTOUR_TEST_REACH(TrimOutsideTag, int (CDtm::*)(ZcDbObjectId, ZcDbObjectId), trimOutsideBnd)
CONTOUR_TEST_REACH(TrimInsideTag, int (CDtm::*)(ZcDbObjectId, ZcDbObjectId), trimInsideBnd)
CONTOUR_TEST_REACH(MakeCont2ObjTag, bool (CDtm::*)(const wchar_t*), MakeCont2Obj)
CONTOUR_TEST_REACH(GetContEleTag, double (CDtm::*)(ZcDbObjectId), getContEle)

#undef CONTOUR_TEST_REACH

// ---- Surfaces -------------------------------------------------------------------

using Surface = std::function<double(double, double)>;

// Points of a regular grid of nx by ny points spaced by step from (x0, y0),
// elevations from the surface.
inline std::vector<DtmPoint> gridPoints(int nx, int ny, double step, const Surface& z,
                                        double x0 = 0.0, double y0 = 0.0)
{
    std::vector<DtmPoint> pts;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            DtmPoint p;
            p.id = static_cast<int>(pts.size());
            p.x = x0 + i * step;
            p.y = y0 + j * step;
            p.z = z(p.x, p.y);
            pts.push_back(p);
        }
    return pts;
}

// Points of a cone of the given height and base radius: its apex at the
// origin's centre (cx, cy), rings of points every ringStep of radius with
// `around` points each.
inline std::vector<DtmPoint> conePoints(double cx, double cy, double height, double radius,
                                        double ringStep, int around)
{
    std::vector<DtmPoint> pts;
    DtmPoint apex;
    apex.id = 0;
    apex.x = cx;
    apex.y = cy;
    apex.z = height;
    pts.push_back(apex);
    const double pi = 3.141592653589793;
    for (double r = ringStep; r <= radius + 1e-9; r += ringStep)
        for (int k = 0; k < around; ++k) {
            DtmPoint p;
            p.id = static_cast<int>(pts.size());
            p.x = cx + r * std::cos(2.0 * pi * k / around);
            p.y = cy + r * std::sin(2.0 * pi * k / around);
            p.z = height - r;
            pts.push_back(p);
        }
    return pts;
}

// The model's point coordinates as the contour run hands them to its
// stages: elevations lifted by 1e-7.
struct RunCoordinates {
    std::vector<double> x, y, z;
    explicit RunCoordinates(const CDtm& model)
    {
        for (const DtmPoint& p : model.points) {
            x.push_back(p.x);
            y.push_back(p.y);
            z.push_back(p.z + 1e-7);
        }
    }
};

// ---- Contours of the drawing --------------------------------------------------

struct Polyline {
    ZcDbObjectId id;
    std::wstring layer;
    double elevation = 0.0;
    double tagLevel = 0.0; // from "ELEV="
    bool tagged = false;
    int source = 0;
    bool closed = false;
    std::vector<TPolyVertex> vertices;

    double length() const
    {
        double sum = 0.0;
        for (std::size_t i = 1; i < vertices.size(); ++i)
            sum += std::hypot(vertices[i].x - vertices[i - 1].x, vertices[i].y - vertices[i - 1].y);
        if (closed && vertices.size() > 1)
            sum += std::hypot(vertices.front().x - vertices.back().x,
                              vertices.front().y - vertices.back().y);
        return sum;
    }
};

struct Label {
    ZcDbObjectId id;
    std::wstring text;
    std::wstring layer;
    ZcGePoint3d position;
    double rotation = 0.0;
    double height = 0.0;
    int source = 0;
};

// The ELEV entry of an entity's QUARVELO data.
inline bool elevTag(const ZcDbObjectId& id, double& level)
{
    bool found = false;
    for (const testsupport::Group& g : testsupport::xdataOf(id, QV_APP_NAME))
        if (g.first == 1000 && g.second.rfind(L"ELEV=", 0) == 0) {
            level = std::wcstod(g.second.c_str() + 5, nullptr);
            found = true;
        }
    return found;
}

// The ids of every entity of model space of a DXF type, in drawing order.
inline std::vector<ZcDbObjectId> entitiesOfType(const wchar_t* type)
{
    return testsupport::entitiesOfType(zcdbHostApplicationServices()->workingDatabase(), type);
}

// Every lightweight polyline of the drawing, in drawing order.
inline std::vector<Polyline> polylines()
{
    std::vector<Polyline> out;
    for (const ZcDbObjectId& id : entitiesOfType(L"LWPOLYLINE")) {
        COpenObject o(id);
        auto* pl = o.as<ZcDbPolyline>();
        if (!pl)
            continue;
        Polyline p;
        p.id = id;
        p.layer = pl->layerName();
        p.elevation = pl->elevation();
        p.closed = pl->isClosed();
        EXPECT_EQ(SiteUtil::getPolyVertices(pl, p.vertices), 0);
        o.close();
        p.source = SiteUtil::getEntSource(id);
        p.tagged = elevTag(id, p.tagLevel);
        out.push_back(std::move(p));
    }
    return out;
}

// Every TEXT of the drawing.
inline std::vector<Label> labels()
{
    std::vector<Label> out;
    for (const ZcDbObjectId& id : entitiesOfType(L"TEXT")) {
        COpenObject o(id);
        auto* t = o.as<ZcDbText>();
        if (!t)
            continue;
        Label l;
        l.id = id;
        l.text = t->textStringConst();
        l.layer = t->layerName();
        l.position = t->alignmentPoint();
        l.rotation = t->rotation();
        l.height = t->height();
        o.close();
        l.source = SiteUtil::getEntSource(id);
        out.push_back(std::move(l));
    }
    return out;
}

// Total plan length of the contour polylines per level (read from their tag).
inline std::map<double, double> lengthByLevel(const std::vector<Polyline>& lines)
{
    std::map<double, double> out;
    for (const Polyline& p : lines)
        if (p.source == srcDtmContour && p.tagged)
            out[p.tagLevel] += p.length();
    return out;
}

// The contour polylines among lines as pieces for the exact check
// (ContourCheck.h), each at the level of its tag.
inline std::vector<contourcheck::Piece> contourPieces(const std::vector<Polyline>& lines)
{
    std::vector<contourcheck::Piece> out;
    for (const Polyline& p : lines) {
        if (p.source != srcDtmContour)
            continue;
        contourcheck::Piece piece{p.tagLevel, p.closed, {}};
        for (const TPolyVertex& v : p.vertices)
            piece.points.push_back({v.x, v.y});
        out.push_back(std::move(piece));
    }
    return out;
}

} // namespace contourtest

#endif // TERRAIN_TESTS_CONTOURTESTSUPPORT_H
