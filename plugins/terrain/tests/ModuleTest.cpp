// ModuleTest.cpp - the life of the terrain plug-in in the host: its 23
// commands on the command stack, the terrain model it makes and publishes
// only beside a survey database, the slope application name in every
// drawing, the save hook, and what unloading leaves behind.
#include <memory>
#include <string>

#include "AppTestSupport.h"
#include "CDtm.h"
#include "CSiteWork.h"
#include "DtmMessages.h"
#include "DtmModule.h"
#include "DtmPluginTestSupport.h"
#include "HostFormat.h"
#include "SurveyTest.h"
#include "ZcRx.h"
#include "ZcStatusBar.h"

namespace {

const std::wstring kSiteModule = testsupport::modulePath("TUVLSiteWork.zrx");
const std::wstring kDtmModule = testsupport::modulePath("TUVLDtm.zrx");

const wchar_t* const kTable[] = {
    L"Triangulate", L"Contour",     L"Brkline",     L"TriToFace",   L"DelFace",   L"DelAllCont",
    L"ContD",       L"SetCont",     L"DelDupPts",   L"delDtmData",  L"DelTri",    L"DelTriB",
    L"SetTri",      L"HatchTri",    L"EdtHatchTri", L"DelTriHatch", L"SlpDel",    L"SlpRun",
    L"SlpEdtArea",  L"SlpDelAnnot", L"SlpAnnot",    L"SlpClrEdt",   L"SlpRptInfo"};

class DtmModuleTest : public HostAppTest {
protected:
    // The survey-point plug-in first, as the start-up script loads them.
    void loadBoth()
    {
        ASSERT_TRUE(app->loadModule(kSiteModule));
        ASSERT_NE(GetQVMain(), nullptr);
        ASSERT_TRUE(app->loadModule(kDtmModule));
    }
    // Imports three survey points into the current drawing.
    void importThreePoints()
    {
        ASSERT_EQ(
            run(L"OpenSurvPointFile", {scratch.write("three.nez", testsupport::kThreePointsNez)}),
            RTNORM);
        ASSERT_EQ(GetQVMain()->GetNOfPts(), 3);
    }
    static bool knowsSlopeApp(ZcDbDatabase* db)
    {
        ZcDbRegAppTable* t = nullptr;
        if (db->getRegAppTable(t, ZcDb::kForRead) != Zcad::eOk)
            return false;
        const bool has = t->has(L"SLOPEMAN");
        t->close();
        return has;
    }
};

TEST_F(DtmModuleTest, TwentyThreeCommandsInTableOrderAndGoneAfterUnload)
{
    ASSERT_TRUE(app->loadModule(kDtmModule));
    std::vector<std::wstring> locals;
    std::unique_ptr<ZcEdCommandIterator> it(zcedRegCmds->iterator());
    for (; !it->done(); it->next()) {
        if (std::wstring(it->commandGroup()) != L"OMDTUVLDtm")
            continue;
        const ZcEdCommand* cmd = it->command();
        locals.push_back(cmd->localName());
        EXPECT_EQ(std::wstring(cmd->globalName()), L"_" + locals.back());
        EXPECT_EQ(cmd->commandFlags(), ZCRX_CMD_MODAL);
    }
    EXPECT_EQ(locals, std::vector<std::wstring>(std::begin(kTable), std::end(kTable)));

    ASSERT_TRUE(app->unloadModule(kDtmModule));
    for (const wchar_t* name : kTable)
        EXPECT_EQ(zcedRegCmds->lookupGlobalCmd((std::wstring(L"_") + name).c_str()), nullptr)
            << name;
}

TEST_F(DtmModuleTest, WithoutSurveyDatabaseTheModelIsNotPublished)
{
    ASSERT_TRUE(app->loadModule(kDtmModule));
    EXPECT_EQ(GetQVDtm(), nullptr);
    // The commands are there and refuse for want of the survey database.
    EXPECT_EQ(run(L"Triangulate"), RTNORM);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, dtmmsg::kNoMainDb);
    EXPECT_EQ(boxes()[0].value & MB_ICONMASK, MB_ICONERROR);
    // The slope application name comes with every drawing load, the one
    // open when the module arrived included.
    EXPECT_TRUE(knowsSlopeApp(db()));
    app->newDocument();
    EXPECT_TRUE(knowsSlopeApp(db()));
}

TEST_F(DtmModuleTest, WithSurveyDatabaseTheModelIsPublishedAndLeavesNothingAtUnload)
{
    loadBoth();
    CDtm* model = GetQVDtm();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->drawMode, 0);
    int factor = -1;
    double spacing = -1, height = -1;
    model->smoothingFactor(factor, spacing, height);
    EXPECT_EQ(factor, 3);
    EXPECT_EQ(spacing, 0.0);
    EXPECT_EQ(height, 0.0);
    EXPECT_TRUE(knowsSlopeApp(db()));

    ASSERT_TRUE(app->unloadModule(kDtmModule));
    EXPECT_EQ(GetQVDtm(), nullptr);
    // The elevation filter's code leaves with the module: it is not left
    // registered.
    EXPECT_FALSE(zcedRemoveFilterWinMsg(&CDtm::MessageHooker));
    EXPECT_NE(GetQVMain(), nullptr) << "the survey database is not the terrain module's";
}

TEST_F(DtmModuleTest, SaveWritesTheRecordsOfTheBoundDrawingOnly)
{
    loadBoth();
    ZcApDocument* bound = app->currentDocument();
    importThreePoints();
    ASSERT_EQ(run(L"Triangulate"), RTNORM);
    ASSERT_EQ(GetQVDtm()->getNOfTri(), 1);

    ASSERT_EQ(run(L"SAVEAS", {scratch.file("bound.dxf")}), RTNORM);
    EXPECT_EQ(dtmtest::storedTriangleCount(bound->database()), 1);
    EXPECT_TRUE(dtmtest::hasRecord(bound->database(), L"DTM_DICTIONARY", L"CONTLAYER"));

    ZcApDocument* other = app->newDocument();
    ASSERT_EQ(run(L"SAVEAS", {scratch.file("other.dxf")}), RTNORM);
    EXPECT_FALSE(dtmtest::hasRecord(other->database(), L"DTM_DICTIONARY"));

    // The bound drawing saved while another is current still gets its own.
    ASSERT_TRUE(app->saveDocument(bound));
    EXPECT_EQ(dtmtest::storedTriangleCount(bound->database()), 1);
    EXPECT_FALSE(dtmtest::hasRecord(other->database(), L"DTM_DICTIONARY"));

    // An emptied model leaves no triangles at the next save.
    ASSERT_EQ(zcDocManagerPtr()->setCurDocument(bound), Zcad::eOk);
    ASSERT_EQ(run(L"delDtmData"), RTNORM);
    ASSERT_TRUE(app->saveDocument(bound));
    EXPECT_EQ(dtmtest::storedTriangleCount(bound->database()), -1);
}

// Terrain records that cannot be written stop the save: the file keeps the
// model it held rather than lose it, and the next save writes it.
TEST_F(DtmModuleTest, SaveFailsWhenTheRecordsCannotBeWritten)
{
    loadBoth();
    ZcApDocument* bound = app->currentDocument();
    importThreePoints();
    ASSERT_EQ(run(L"Triangulate"), RTNORM);
    ASSERT_EQ(run(L"SAVEAS", {scratch.file("bound.dxf")}), RTNORM);
    const std::string saved = scratch.read("bound.dxf");
    run(L"LINE", {L"0,0", L"1,1", L""});

    // Held open by other code, the terrain's dictionary takes no record.
    ZcDbObjectId dict;
    {
        ZcDbDictionary* nod = nullptr;
        ASSERT_EQ(db()->getNamedObjectsDictionary(nod, ZcDb::kForRead), Zcad::eOk);
        ASSERT_EQ(nod->getAt(L"DTM_DICTIONARY", dict), Zcad::eOk);
        nod->close();
    }
    ZcDbObject* held = nullptr;
    ASSERT_EQ(zcdbOpenObject(held, dict, ZcDb::kForWrite), Zcad::eOk);
    ui.clearTranscript();
    EXPECT_FALSE(app->saveDocument(bound));
    EXPECT_TRUE(said(L"module TUVLDtm.zrx could not store its data in it; the file is left as it "
                     L"was."))
        << host::wideToUtf8(transcript());
    EXPECT_EQ(scratch.read("bound.dxf"), saved);
    held->close();
    ASSERT_TRUE(app->saveDocument(bound));
    EXPECT_EQ(dtmtest::storedTriangleCount(bound->database()), 1);
}

TEST_F(DtmModuleTest, TriangulationAndFacesFromTheCommandLine)
{
    loadBoth();
    importThreePoints();
    ASSERT_EQ(run(L"Triangulate"), RTNORM);
    ASSERT_EQ(run(L"TriToFace"), RTNORM);
    const std::vector<dtmtest::Face> made = dtmtest::faces(db());
    EXPECT_EQ(static_cast<int>(made.size()), GetQVDtm()->getNOfTri());
    EXPECT_TRUE(said(dtmmsg::kFacesMade));
    ASSERT_EQ(run(L"DelFace"), RTNORM);
    EXPECT_FALSE(said(L"Unknown command")) << "the undo marks are the host's own command";
    EXPECT_TRUE(dtmtest::faces(db()).empty());
}

// The model is the process's, the drawings come and go: over a new drawing
// the elevation pane does not show the terrain of the one before.
TEST_F(DtmModuleTest, ANewDrawingLeavesNoTerrainOfTheDrawingBefore)
{
    loadBoth();
    importThreePoints();
    ASSERT_EQ(run(L"Triangulate"), RTNORM);
    ZcApStatusBar* bar = zcedGetApplicationStatusBar();
    ASSERT_NE(bar, nullptr);
    ZcPane* coords = bar->GetDefaultPane(ZCSBPANE_APP_CURSORCOORD);
    ASSERT_NE(coords, nullptr);
    coords->SetText(L"200.000, 100.000, 0.000");
    MSG move{};
    move.message = WM_MOUSEMOVE;
    CDtm::MessageHooker(&move);
    ZcPane* pane = bar->GetPane(4);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(std::wstring(pane->GetText()), L"Elev 10.000");

    ASSERT_EQ(run(L"NEW"), RTNORM);
    CDtm::MessageHooker(&move);
    EXPECT_EQ(std::wstring(pane->GetText()), L"Elev -----");
}

TEST_F(DtmModuleTest, ResourceOverrideLastsAsLongAsItsGuard)
{
    HINSTANCE before = zcDocManagerPtr()->currentResourceHandle();
    int module = 0;
    dtmplugin::setModuleInstance(reinterpret_cast<HINSTANCE>(&module));
    {
        dtmplugin::ModuleResourceGuard guard;
        EXPECT_EQ(zcDocManagerPtr()->currentResourceHandle(), dtmplugin::moduleInstance());
    }
    EXPECT_EQ(zcDocManagerPtr()->currentResourceHandle(), before);
    dtmplugin::setModuleInstance(nullptr);
}

} // namespace
