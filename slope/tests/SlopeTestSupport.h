// SlopeTestSupport.h - the slope library's test host: the shared survey
// test host (SurveyTest.h) with a slope manager, boundaries
// drawn as polylines, terrain models on known planes, and readers of what
// the analysis put into the drawing.
#ifndef SLOPE_TESTS_SLOPETESTSUPPORT_H
#define SLOPE_TESTS_SLOPETESTSUPPORT_H

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CDtm.h"
#include "CSlopeManager.h"
#include "SiteUtil.h"
#include "SurveyTest.h"
#include "ZcDbObjects.h"

namespace slopetest {

constexpr double kPi = 3.14159265358979323846;
inline double deg(double radians)
{
    return radians * 180.0 / kPi;
}

using XY = std::pair<double, double>;

// A running host with a new drawing, a survey database (SurveyTest.h) and
// a manager.
class SlopeTest : public testsupport::SurveyTest {
protected:
    void SetUp() override
    {
        SurveyTest::SetUp();
        registerApps();
        manager = std::make_unique<CSlopeManager>();
        SetQVSlope(manager.get());
    }
    void TearDown() override
    {
        SetQVSlope(nullptr);
        SetQVDtm(nullptr);
        manager.reset();
        model.reset();
        SurveyTest::TearDown();
    }
    // What the plug-in registers in every drawing it meets.
    static void registerApps()
    {
        zcdbRegApp(QV_APP_NAME);
        zcdbRegApp(L"SLOPEMAN");
    }

    // A closed lightweight polyline through the points; its handle.
    std::wstring polygon(const std::vector<XY>& pts)
    {
        std::vector<ZcGePoint3d> p;
        for (const XY& q : pts)
            p.emplace_back(q.first, q.second, 0.0);
        ZcDbObjectId id;
        EXPECT_EQ(SiteUtil::createPolyline(int(p.size()), p.data(), 1, L"BND", srcPlain, nullptr,
                                           nullptr, &id),
                  0);
        return id.handle().text();
    }
    // A closed lightweight polyline of the vertices (x, y, bulge); its handle.
    std::wstring bulgedPolygon(const std::vector<TPolyVertex>& vertices)
    {
        ZcDbObjectId id;
        EXPECT_EQ(SiteUtil::createPolyline(vertices, 1, L"BND", srcPlain, nullptr, nullptr, &id),
                  0);
        return id.handle().text();
    }
    std::wstring rect(double x0, double y0, double x1, double y1)
    {
        return polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    }
    // A region of the manager with the outer boundary and holes.
    CSlopeRegion* addRegion(const std::wstring& outer, const std::vector<std::wstring>& holes = {})
    {
        auto* r = new CSlopeRegion(manager.get(), false);
        EXPECT_TRUE(r->SetOuterBnd(outer.c_str()));
        for (const std::wstring& h : holes)
            r->AddInnerBnd(h.c_str());
        EXPECT_TRUE(manager->AddARegion(r));
        return r;
    }

    // The published model of the points z = a x + b y + c on a square lattice
    // over [x0, x1] x [y0, y1] with the step.
    CDtm& planeModel(double a, double b, double c, double x0, double y0, double x1, double y1,
                     double step)
    {
        std::vector<DtmPoint> pts;
        for (double y = y0; y <= y1 + 1e-9; y += step)
            for (double x = x0; x <= x1 + 1e-9; x += step)
                pts.push_back(point(x, y, a * x + b * y + c));
        return publish(pts);
    }
    CDtm& publish(const std::vector<DtmPoint>& pts)
    {
        SetQVDtm(nullptr);
        model = std::make_unique<CDtm>();
        model->ShowTinProgressBar(false);
        model->setPointList(pts);
        EXPECT_EQ(model->Tin(), 1);
        SetQVDtm(model.get());
        return *model;
    }
    static DtmPoint point(double x, double y, double z)
    {
        DtmPoint p;
        const double xyz[3] = {x, y, z};
        p.set(xyz, -1, 0);
        return p;
    }

    // Whether the handle names an entity of the drawing that is not erased.
    bool alive(const wchar_t* handle) const
    {
        ZcDbObjectId id;
        return handle && *handle && SiteUtil::handleStrToObjId(handle, id) == 0 && !id.isErased();
    }
    // The live entities of one source code.
    int entitiesOfSource(CadSrc src) const
    {
        ads_name ss;
        const int n = SiteUtil::selectEntBySource(nullptr, 0, src, ss);
        if (n > 0)
            zcedSSFree(ss);
        return n;
    }
    // The text of a TEXT entity by handle.
    std::wstring textOf(const wchar_t* handle) const
    {
        ZcDbObjectId id;
        if (SiteUtil::handleStrToObjId(handle, id) != 0)
            return L"<none>";
        ZcDbText* t = nullptr;
        if (zcdbOpenObject(t, id, ZcDb::kForRead) != Zcad::eOk)
            return L"<none>";
        std::wstring s = t->textStringConst();
        t->close();
        return s;
    }
    // Model space in draw order, the entity drawn first first.
    ZcDbObjectIdArray drawOrder() const
    {
        ZcDbObjectIdArray order;
        ZcDbBlockTableRecord* ms = nullptr;
        if (zcdbOpenObject(ms, db()->modelSpaceId(), ZcDb::kForRead) != Zcad::eOk)
            return order;
        ZcDbSortentsTable* table = nullptr;
        if (ms->getSortentsTable(table, ZcDb::kForRead) == Zcad::eOk) {
            table->getFullDrawOrder(order);
            table->close();
        }
        ms->close();
        return order;
    }
    // Sum of the effective areas of the grid cells.
    double gridArea() const
    {
        double sum = 0.0;
        for (const CCell& c : manager->gridCells)
            sum += c.effectiveArea;
        return sum;
    }
    int outerCells() const
    {
        int n = 0;
        for (const CCell& c : manager->gridCells)
            n += c.effectiveID == -1 ? 1 : 0;
        return n;
    }

    std::unique_ptr<CSlopeManager> manager;
    std::unique_ptr<CDtm> model;
};

} // namespace slopetest

#endif // SLOPE_TESTS_SLOPETESTSUPPORT_H
