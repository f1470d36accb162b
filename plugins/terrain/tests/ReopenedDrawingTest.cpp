// ReopenedDrawingTest.cpp - a drawing whose terrain model was built with a
// break line between two points, a deletion, contours taken from the
// drawing (SetCont) and contours made 2D (ContD), saved; opened in a new
// session and saved there before any triangulation, it keeps every terrain
// record it was opened with, and a triangulation in the next session gives
// the model of the session that saved those records.
#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CDtm.h"
#include "CRecordStore.h"
#include "DrawingReaders.h"
#include "DtmMessages.h"
#include "HostFormat.h"
#include "UndoTestSupport.h"

namespace {

// The terrain records of a drawing file by dictionary and key; nothing for
// a record the file does not hold.
using Records = std::map<std::wstring, std::optional<testsupport::Chain>>;

Records terrainRecords(const std::wstring& path)
{
    ZcDbDatabase db(false);
    EXPECT_EQ(db.readDwgFile(path.c_str()), Zcad::eOk);
    Records out;
    for (const wchar_t* key :
         {L"TRIANGLES", L"EDGES", L"DTMMINANG", L"DIGITALMAP", L"PTBRKLINE", L"CONTLAYER"})
        out[std::wstring(L"DTM_DICTIONARY/") + key] =
            testsupport::storedRecord(&db, L"DTM_DICTIONARY", key);
    out[L"DTM_TRIDELDICT/TRIDEL"] = testsupport::storedRecord(&db, L"DTM_TRIDELDICT", L"TRIDEL");
    return out;
}

// A triangle by its corners (x, y, z, sorted) and its deletion mark: the
// model as the drawing sees it, whatever order its points were loaded in.
using Triangle = std::pair<std::array<std::array<double, 3>, 3>, bool>;

std::vector<Triangle> modelTriangles(CDtm& m)
{
    std::vector<Triangle> out;
    for (int t = 0; t < m.getNOfTri(); ++t) {
        ZcGePoint3d a, b, c;
        if (m.getTriCoords(t, a, b, c) != 0)
            continue;
        std::array<std::array<double, 3>, 3> corners{
            {{a.x, a.y, a.z}, {b.x, b.y, b.z}, {c.x, c.y, c.z}}};
        std::sort(corners.begin(), corners.end());
        out.emplace_back(corners, m.isTriDeleted(t));
    }
    std::sort(out.begin(), out.end());
    return out;
}

class ReopenedDrawingTest : public undotest::SuiteSessionTest {
protected:
    // Ends the session and starts another on the drawing at path, as the
    // host starts on a drawing named on its command line: the drawing
    // opened first, then the plug-ins loaded.
    void newSession(const std::wstring& path)
    {
        app.reset();
        host::HostOptions options;
        options.installDir = host::utf8ToWide(buildBin());
        options.supportDir = host::utf8ToWide((dir / "Support").string());
        app = std::make_unique<host::Application>(ui, options);
        ASSERT_NE(app->openDocument(path), nullptr);
        ASSERT_TRUE(app->loadModule(testsupport::modulePath("TUVLSiteWork.zrx")));
        ASSERT_TRUE(app->loadModule(testsupport::modulePath("TUVLDtm.zrx")));
    }
};

TEST_F(ReopenedDrawingTest, SavedBeforeATriangulationItKeepsItsTerrainRecords)
{
    const std::wstring path = file("site.dxf");
    script({L"OpenSurvPointFile", sampleSite(), L"Triangulate",
            // A break line between two survey points.
            L"Brkline", L"P", L"201028.471,451000.455", L"201050.622,451001.139", L"",
            // Triangles deleted on a line.
            L"DelTri", L"201200,451150", L"201230,451170", L"",
            // A polyline taken for the contours: the digital map, its layer.
            // The switch is not read back; the polyline is short enough for
            // the triangulation to join its ends without it.
            L"PLINE", L"201100,451100", L"201101,451100", L"", L"SetCont", L"201100.5,451100",
            L"201100.5,451100",
            // Contours and segments in 2D.
            L"ContD", L"2", L"SAVEAS", path});
    ASSERT_EQ(ui.pendingAnswers(), 0u) << host::wideToUtf8(transcript());
    const std::vector<Triangle> model = modelTriangles(*GetQVDtm());
    ASSERT_GT(model.size(), 4000u);
    ASSERT_TRUE(
        std::any_of(model.begin(), model.end(), [](const Triangle& t) { return t.second; }));
    const Records saved = terrainRecords(path);
    for (const auto& [key, record] : saved)
        EXPECT_TRUE(record.has_value()) << host::wideToUtf8(key);

    newSession(path);
    ASSERT_EQ(GetQVDtm()->getNOfTri(), 0);
    script({L"QSAVE"});
    EXPECT_EQ(terrainRecords(path), saved);

    newSession(path);
    script({L"Triangulate"});
    EXPECT_EQ(modelTriangles(*GetQVDtm()), model);
}

// The triangles of a drawing file as a reader finds them: the places
// TRIANGLES names, followed into the stored point list (TOPO_DICTIONARY
// "POINTS") to the points' positions. A place that names no stored survey
// point is a failure.
std::vector<Triangle> storedTriangles(const std::wstring& path)
{
    ZcDbDatabase db(false);
    EXPECT_EQ(db.readDwgFile(path.c_str()), Zcad::eOk);
    std::vector<Triangle> out;
    const auto tri = testsupport::storedRecord(&db, L"DTM_DICTIONARY", L"TRIANGLES");
    const auto listed = testsupport::storedRecord(&db, L"TOPO_DICTIONARY", L"POINTS");
    if (!tri || !listed)
        return out;
    std::vector<std::array<double, 3>> at; // by place, from 0
    for (std::size_t i = 2; i < listed->size(); ++i) {
        ZcDbObjectId id;
        ZcDbPoint* p = nullptr;
        if (zcdbHandleToId(&db, (*listed)[i].second.c_str(), id) != Zcad::eOk ||
            zcdbOpenObject(p, id, ZcDb::kForRead) != Zcad::eOk) {
            ADD_FAILURE() << "stored point " << host::wideToUtf8((*listed)[i].second);
            return {};
        }
        at.push_back({p->position().x, p->position().y, p->position().z});
        p->close();
    }
    for (std::size_t i = 1; i + 3 < tri->size(); i += 4) {
        std::array<std::array<double, 3>, 3> corners{};
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t place = std::stoul((*tri)[i + 1 + k].second);
            if (place < 1 || place > at.size()) {
                ADD_FAILURE() << "a triangle names place " << place << " of " << at.size();
                return {};
            }
            corners[k] = at[place - 1];
        }
        std::sort(corners.begin(), corners.end());
        out.emplace_back(corners, std::stoi((*tri)[i].second) < 0);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The survey point nearest the middle of the drawing's points, typed as a
// pick of it.
std::wstring pickOfMiddlePoint(ZcDbDatabase* db)
{
    std::vector<ZcGePoint3d> at;
    for (const ZcDbObjectId& id : testsupport::entitiesOfType(db, L"POINT")) {
        ZcDbPoint* p = nullptr;
        if (zcdbOpenObject(p, id, ZcDb::kForRead) == Zcad::eOk) {
            at.push_back(p->position());
            p->close();
        }
    }
    std::sort(at.begin(), at.end(), [](const ZcGePoint3d& a, const ZcGePoint3d& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    const ZcGePoint3d& p = at.at(at.size() / 2);
    return hostFormat(L"%.6f,%.6f", p.x, p.y);
}

// The records saved with the survey store name its points, however the
// survey list moved between the triangulation and the save: the list
// collected again in the drawing's order (GetTopo) in a session that did
// not triangulate, and a point deleted before the save, in that session
// or in the one that built the model (the triangles then name a point the
// drawing lost: none is stored, and the save says so).
TEST_F(ReopenedDrawingTest, TheRecordsSavedNameTheStoredPoints)
{
    const std::wstring path = file("places.dxf");
    script({L"OpenSurvPointFile", sampleSite(), L"Triangulate", L"SAVEAS", path});
    const std::vector<Triangle> model = modelTriangles(*GetQVDtm());
    ASSERT_GT(model.size(), 4000u);
    // Compared whole, not printed: thousands of triangles.
    ASSERT_TRUE(storedTriangles(path) == model);
    const std::wstring middle = pickOfMiddlePoint(db());

    newSession(path);
    script({L"GetTopo", L"QSAVE"});
    EXPECT_TRUE(storedTriangles(path) == model) << "the list collected again";

    newSession(path);
    ui.clearTranscript();
    script({L"DelPts", L"G", middle, L"QSAVE"});
    ASSERT_TRUE(said(L"선택된1 점중에 1 점이 삭제되었습니다.")) << host::wideToUtf8(transcript());
    EXPECT_TRUE(said(dtmmsg::kTrianglesNotStored)) << host::wideToUtf8(transcript());
    EXPECT_FALSE(terrainRecords(path)[L"DTM_DICTIONARY/TRIANGLES"].has_value());
    EXPECT_FALSE(terrainRecords(path)[L"DTM_DICTIONARY/EDGES"].has_value());
    EXPECT_TRUE(terrainRecords(path)[L"DTM_DICTIONARY/DTMMINANG"].has_value());

    script({L"Triangulate", L"SAVEAS", file("rebuilt.dxf")});
    const std::vector<Triangle> rebuilt = modelTriangles(*GetQVDtm());
    EXPECT_TRUE(storedTriangles(file("rebuilt.dxf")) == rebuilt);
    ui.clearTranscript();
    script({L"DelPts", L"G", pickOfMiddlePoint(db()), L"QSAVE"});
    EXPECT_TRUE(said(dtmmsg::kTrianglesNotStored)) << host::wideToUtf8(transcript());
    EXPECT_FALSE(terrainRecords(file("rebuilt.dxf"))[L"DTM_DICTIONARY/TRIANGLES"].has_value())
        << "the model of this session names the point deleted";
}

// The break lines changed without a new triangulation (Brkline E or D,
// ImportTopo, which takes the segments in as plain ones, also after a
// Triangulate in the session): the triangulation stored, or the model of
// the session, was built on the break lines before, so the save leaves it
// out and says so; U of the change, or a session that changes no break
// line (GetTopo, Triangulate), keeps it. Triangulate then stores the model
// of the break lines the drawing has, which a reopen gives again.
TEST_F(ReopenedDrawingTest, ABreakLineChangeWithoutATriangulationLeavesTheStoredOneOut)
{
    const std::wstring path = file("breaklines.dxf");
    // A segment made a break line before the triangulation, and a point
    // break line after it.
    script({L"OpenSurvPointFile", sampleSite(), L"LINE", L"201061.462,451073.429",
            L"201256.445,451129.104", L"", L"ImportTopo", L"Brkline", L"A", L"Triangulate",
            L"Brkline", L"P", L"201028.471,451000.455", L"201050.622,451001.139", L"", L"SAVEAS",
            path});
    ASSERT_EQ(ui.pendingAnswers(), 0u) << host::wideToUtf8(transcript());
    const std::vector<Triangle> withBreakLines = modelTriangles(*GetQVDtm());
    ASSERT_TRUE(storedTriangles(path) == withBreakLines);

    struct Row {
        const char* name;
        std::vector<std::wstring> steps;
        bool leftOut;
    };
    const Row rows[] = {
        {"Brkline E taken back", {L"Brkline", L"E", L"U"}, false},
        {"GetTopo", {L"GetTopo"}, false},
        {"Brkline E", {L"Brkline", L"E"}, true},
        {"Brkline D of the segment", {L"Brkline", L"D", L"201158.9535,451101.2665", L""}, true},
        {"ImportTopo", {L"ImportTopo"}, true},
        {"Triangulate", {L"Triangulate"}, false},
        {"ImportTopo after Triangulate", {L"Triangulate", L"ImportTopo"}, true},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::wstring row = file(("row" + std::to_string(++n) + ".dxf").c_str());
        std::filesystem::copy_file(path, row);
        newSession(row);
        ui.clearTranscript();
        std::vector<std::wstring> steps = r.steps;
        steps.push_back(L"QSAVE");
        script(steps);
        ASSERT_EQ(ui.pendingAnswers(), 0u) << host::wideToUtf8(transcript());
        EXPECT_EQ(said(dtmmsg::kTrianglesNotStoredBrklines), r.leftOut)
            << host::wideToUtf8(transcript());
        Records left = terrainRecords(row);
        EXPECT_EQ(left[L"DTM_DICTIONARY/TRIANGLES"].has_value(), !r.leftOut);
        EXPECT_EQ(left[L"DTM_DICTIONARY/EDGES"].has_value(), !r.leftOut);
        EXPECT_TRUE(left[L"DTM_DICTIONARY/DTMMINANG"].has_value());
        if (!r.leftOut) {
            EXPECT_TRUE(storedTriangles(row) == withBreakLines);
            continue;
        }
        script({L"Triangulate", L"QSAVE"});
        const std::vector<Triangle> rebuilt = modelTriangles(*GetQVDtm());
        EXPECT_NE(rebuilt, withBreakLines);
        EXPECT_TRUE(storedTriangles(row) == rebuilt);
        newSession(row);
        script({L"Triangulate"});
        EXPECT_TRUE(modelTriangles(*GetQVDtm()) == rebuilt) << "a reopen gives the model saved";
    }
}

// A terrain record that cannot be read, met by a save whose survey list
// moved: it cannot be set against the store, so it is said and not kept,
// where it would name other points than it was written for.
TEST_F(ReopenedDrawingTest, ARecordThatCannotBeReadIsSaidAndNotKept)
{
    const std::wstring path = file("damaged.dxf");
    script({L"OpenSurvPointFile", sampleSite(), L"Triangulate", L"SAVEAS", path});
    const std::wstring middle = pickOfMiddlePoint(db());

    newSession(path);
    {
        ZcApDocument* doc = app->currentDocument();
        ASSERT_EQ(zcDocManagerPtr()->lockDocument(doc, ZcAp::kWrite), Zcad::eOk);
        host::RbChain cut;
        cut.addInt32(90, 3).addInt32(90, 1).addInt32(90, 1);
        EXPECT_TRUE(CRecordStore(db(), L"DTM_DICTIONARY").write(L"TRIANGLES", cut).ok());
        ASSERT_EQ(zcDocManagerPtr()->unlockDocument(doc), Zcad::eOk);
    }
    ui.clearTranscript();
    script({L"DelPts", L"G", middle, L"QSAVE"});
    ASSERT_TRUE(said(L"선택된1 점중에 1 점이 삭제되었습니다.")) << host::wideToUtf8(transcript());
    EXPECT_TRUE(said(L"도면의 지형 자료 TRIANGLES가 손상되어 읽지 않았습니다."))
        << host::wideToUtf8(transcript());
    EXPECT_TRUE(said(hostFormat(dtmmsg::kRecordNotFitted, L"TRIANGLES")));
    const Records left = terrainRecords(path);
    EXPECT_FALSE(left.at(L"DTM_DICTIONARY/TRIANGLES").has_value());
    EXPECT_FALSE(left.at(L"DTM_DICTIONARY/EDGES").has_value());
}

// A point on the first polyline of a layer (its first vertex), typed as a
// pick of it.
std::wstring pickOn(ZcDbDatabase* db, const wchar_t* layer)
{
    for (const ZcDbObjectId& id : testsupport::entitiesOfType(db, L"LWPOLYLINE", layer)) {
        ZcDbPolyline* pl = nullptr;
        if (zcdbOpenObject(pl, id, ZcDb::kForRead) != Zcad::eOk)
            continue;
        ZcGePoint3d p;
        const bool got = pl->numVerts() > 1 && pl->getPointAt(0, p) == Zcad::eOk;
        pl->close();
        if (got)
            return hostFormat(L"%.6f,%.6f", p.x, p.y);
    }
    ADD_FAILURE() << "no polyline on " << host::wideToUtf8(layer);
    return L"";
}

// Contours taken as break lines with SetCont (the contours of the whole
// site, long enough for the triangulation to follow them): the switch is
// not read back, so a triangulation after reopening without SetCont builds
// another model and says why; SetCont again, then Triangulate, gives the
// model saved.
TEST_F(ReopenedDrawingTest, ContoursSetWithSetContNeedSetContAgain)
{
    const std::wstring path = file("contours.dxf");
    script({L"OpenSurvPointFile", sampleSite(), L"Triangulate", L"Contour", L"#주곡선 간격=1",
            L"[확인]"});
    const std::wstring mainPick = pickOn(db(), L"MainContour");
    const std::wstring indexPick = pickOn(db(), L"IndexContour");
    script({L"SetCont", mainPick, indexPick, L"SAVEAS", path});
    ASSERT_EQ(ui.pendingAnswers(), 0u) << host::wideToUtf8(transcript());
    ASSERT_TRUE(said(L"개의 등고선이 인식되었습니다.")) << host::wideToUtf8(transcript());
    const std::vector<Triangle> saved = modelTriangles(*GetQVDtm());
    ASSERT_GT(saved.size(), 10000u);

    newSession(path);
    ui.clearTranscript();
    script({L"Triangulate"});
    EXPECT_TRUE(said(dtmmsg::kDigitalMapNotSet)) << host::wideToUtf8(transcript());
    EXPECT_NE(modelTriangles(*GetQVDtm()), saved) << "the contours are no break lines now";

    newSession(path);
    ui.clearTranscript();
    script({L"SetCont", mainPick, indexPick, L"Triangulate"});
    ASSERT_EQ(ui.pendingAnswers(), 0u) << host::wideToUtf8(transcript());
    EXPECT_FALSE(said(dtmmsg::kDigitalMapNotSet));
    EXPECT_EQ(modelTriangles(*GetQVDtm()), saved);
}

} // namespace
