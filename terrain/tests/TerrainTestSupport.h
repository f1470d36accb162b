// TerrainTestSupport.h - the terrain library's test host: the shared survey
// test host (SurveyTest.h) with break lines, models built from its points
// the way the command does, and readers of the triangulation.
#ifndef TERRAIN_TESTS_TERRAINTESTSUPPORT_H
#define TERRAIN_TESTS_TERRAINTESTSUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "CDtm.h"
#include "SiteUtil.h"
#include "SurveyTest.h"
#include "ZcDbEntities.h"

// Reaches the model's private members for the tests.
struct CDtmTestAccess {
    static double eleFromBrkSeg(CDtm& m, double x, double y) { return m.getEleFromBrkSeg(x, y); }
    static int edgeNo(CDtm& m, int p, int q) { return m.EdgeNoFrom2Pts(p, q); }
    static int middle(CDtm& m, int a, int b, int c) { return m.aMIDDLE(a, b, c); }
    static bool displayElevInDelTri() { return CDtm::DisplayElevInDelTri; }
    static ZcPane* elevPane() { return CDtm::ElevPane; }
};

namespace terraintest {

// A triangle as the set of its corners' positions in the model.
using Corners = std::array<int, 3>;

inline Corners sorted(int a, int b, int c)
{
    Corners t{a, b, c};
    std::sort(t.begin(), t.end());
    return t;
}

// Every triangle of the model, corners sorted, triangles sorted.
inline std::vector<Corners> triangleSet(CDtm& m)
{
    std::vector<Corners> out;
    for (int t = 0; t < m.getNOfTri(); ++t) {
        int a, b, c;
        if (m.getPtsOfTri(t, a, b, c))
            out.push_back(sorted(a, b, c));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// True when the model has an edge between points (0-based) p and q.
inline bool hasEdge(CDtm& m, int p, int q)
{
    for (int e = 0; e < m.getNOfEdges(); ++e) {
        int a, b;
        if (m.getPtsOfEdge(e, a, b) && ((a == p && b == q) || (a == q && b == p)))
            return true;
    }
    return false;
}

// A running host with a new drawing and a survey database (SurveyTest.h);
// the model a test publishes is withdrawn at the end.
class TerrainTest : public testsupport::SurveyTest {
protected:
    void TearDown() override
    {
        SetQVDtm(nullptr);
        SurveyTest::TearDown();
    }

    // A survey segment between two listed points, made a break line in the
    // drawing and in the segment list as the break-line command makes it;
    // the record as the break list keeps it, for the caller to list there.
    ConnectData addBreakLine(const std::wstring& h1, const std::wstring& h2)
    {
        EXPECT_EQ(site->addSegment(CString(h1), CString(h2), L"SEGMENT", false, false), 0);
        ConnectData rec = site->segments.back();
        rec.brk = true;
        EXPECT_EQ(site->setBrkSeg(rec), 0);
        return rec;
    }
    // The listed survey points whose code is code.
    std::vector<SurvPoint> pointsWithCode(const wchar_t* code)
    {
        std::vector<SurvPoint> out;
        for (const CString& h : site->pointHandles) {
            SurvPoint pt;
            if (site->getPointData(h, pt) == 0 && std::wstring(pt.code) == code)
                out.push_back(pt);
        }
        return out;
    }
    // A closed square polyline from (x0, y0) to (x1, y1), open for reading
    // as the boundary; the caller closes it.
    ZcDbCurve* square(double x0, double y0, double x1, double y1)
    {
        auto* pl = new ZcDbPolyline();
        pl->addVertexAt(0, ZcGePoint2d(x0, y0));
        pl->addVertexAt(1, ZcGePoint2d(x1, y0));
        pl->addVertexAt(2, ZcGePoint2d(x1, y1));
        pl->addVertexAt(3, ZcGePoint2d(x0, y1));
        pl->setClosed(true);
        ZcDbObjectId id;
        EXPECT_EQ(SiteUtil::appendEntity(id, pl, true), 0);
        ZcDbCurve* curve = nullptr;
        EXPECT_EQ(zcdbOpenObject(curve, id, ZcDb::kForRead), Zcad::eOk);
        return curve;
    }
    // Builds the published model the way the triangulation command does.
    int triangulate(CDtm& m, std::vector<ConnectData> breaks = {})
    {
        m.packSteinerPoints();
        m.setPointList(site->pointHandles);
        if (!breaks.empty())
            m.setBrkSegList(breaks, false);
        return m.Tin();
    }
};

} // namespace terraintest

#endif // TERRAIN_TESTS_TERRAINTESTSUPPORT_H
