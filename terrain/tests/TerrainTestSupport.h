// TerrainTestSupport.h - a running host with one new drawing and a survey
// database, for the terrain library's tests: survey points and segments
// made in the drawing, models built from them, and readers of the
// triangulation and of the records the model stores.
#ifndef TERRAIN_TESTS_TERRAINTESTSUPPORT_H
#define TERRAIN_TESTS_TERRAINTESTSUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "CDtm.h"
#include "CSiteWork.h"
#include "HostApp.h"
#include "HostPath.h"
#include "HostUi.h"
#include "SiteUtil.h"
#include "ZcDb.h"
#include "ZcEd.h"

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

// A running host with a new drawing and a survey database.
class TerrainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("terrain-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" +
               info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "home");
        hostSetHomeDir((dir / "home").string());
        app = std::make_unique<host::Application>(ui);
        app->newDocument();
        site = std::make_unique<CSiteWork>();
        zcdbRegApp(QV_APP_NAME);
    }
    void TearDown() override
    {
        SetQVDtm(nullptr);
        site.reset();
        app.reset();
        hostSetHomeDir("");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    ZcDbDatabase* db() const { return zcdbHostApplicationServices()->workingDatabase(); }
    bool said(const std::wstring& text) const
    {
        return ui.transcript().find(text) != std::wstring::npos;
    }
    std::size_t count(const std::wstring& text) const
    {
        std::size_t n = 0;
        const std::wstring& t = ui.transcript();
        for (std::size_t pos = t.find(text); pos != std::wstring::npos; pos = t.find(text, pos + 1))
            ++n;
        return n;
    }

    // A survey point made and listed; its handle.
    std::wstring addPoint(double x, double y, double z, const wchar_t* number = L"P",
                          int attrib = 0, const wchar_t* code = L"")
    {
        SurvPoint pt;
        ZcDbObjectId id;
        EXPECT_EQ(
            site->createQVPoint(x, y, z, kNoCodeLayer, id, attrib, code, number, pt.handle, db()),
            0);
        pt.set(x, y, z, number, code, attrib, pt.handle);
        site->enlistPt(pt);
        return pt.handle;
    }
    // A survey segment between two listed points, made a break line; the
    // record as the survey database keeps it.
    ConnectData addBreakLine(const std::wstring& h1, const std::wstring& h2)
    {
        EXPECT_EQ(site->addSegment(CString(h1), CString(h2), L"SEGMENT", false, false), 0);
        ConnectData rec = site->segments.back();
        rec.brk = true;
        return rec;
    }
    SurvPoint read(const std::wstring& handle)
    {
        SurvPoint pt;
        EXPECT_EQ(site->getPointData(CString(handle), pt), 0);
        return pt;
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
    // Builds the published model the way the triangulation command does.
    int triangulate(CDtm& m, std::vector<ConnectData> breaks = {})
    {
        m.packSteinerPoints();
        m.setPointList(site->pointHandles);
        if (!breaks.empty())
            m.setBrkSegList(breaks, false);
        return m.Tin();
    }

    std::filesystem::path dir;
    host::RecordingUi ui;
    std::unique_ptr<host::Application> app;
    std::unique_ptr<CSiteWork> site;
};

} // namespace terraintest

#endif // TERRAIN_TESTS_TERRAINTESTSUPPORT_H
