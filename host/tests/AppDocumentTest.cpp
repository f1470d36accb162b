// AppDocumentTest.cpp - documents (new, open, save, close, the current one
// and the working database), per-document records, locks, queued command
// strings, undo marks and the host's drawing commands.
#include <filesystem>
#include <fstream>

#include "AppTestSupport.h"
#include "HostDxf.h"
#include "ZcApDocManager.h"

namespace {

using AppDocumentTest = HostAppTest;

struct Options {
    int calcMethod = 1;
    double cellWidth = 10.0;
};

TEST_F(AppDocumentTest, WorkingDatabaseFollowsTheCurrentDocument)
{
    ZcApDocument* first = app->currentDocument();
    ZcApDocument* second = app->newDocument();
    EXPECT_EQ(zcDocManagerPtr()->curDocument(), second);
    EXPECT_EQ(db(), second->database());
    EXPECT_EQ(std::wstring(second->docTitle()), L"Drawing2.dxf");
    ASSERT_EQ(zcDocManagerPtr()->setCurDocument(first), Zcad::eOk);
    EXPECT_EQ(db(), first->database());
    EXPECT_TRUE(app->closeDocument(first));
    EXPECT_EQ(zcDocManagerPtr()->curDocument(), second);
    EXPECT_EQ(db(), second->database());
    EXPECT_TRUE(app->closeDocument(second));
    EXPECT_EQ(db(), nullptr);
    EXPECT_EQ(run(L"LINE"), RTERROR) << "no drawing to draw in";
    EXPECT_TRUE(said(L"Command LINE needs an open drawing."));
}

// Closing the current drawing goes back to the one the user worked in
// before it, not to the one opened last; a save of another drawing, which
// makes that one current meanwhile, is no use of it.
TEST_F(AppDocumentTest, ClosingGoesBackToTheDrawingInUseBefore)
{
    ZcApDocument* first = app->currentDocument();
    ZcApDocument* b = app->newDocument();
    ZcApDocument* a = app->newDocument();
    ASSERT_EQ(zcDocManagerPtr()->setCurDocument(b), Zcad::eOk);
    ASSERT_TRUE(app->saveDocument(first, host::utf8ToWide((dir / "first.dxf").string())));
    EXPECT_EQ(app->currentDocument(), b);
    app->newDocument();
    run(L"CLOSE");
    EXPECT_EQ(app->currentDocument(), b);
    EXPECT_EQ(db(), b->database());
    run(L"CLOSE");
    EXPECT_EQ(app->currentDocument(), a);
    run(L"CLOSE");
    EXPECT_EQ(app->currentDocument(), first);
}

TEST_F(AppDocumentTest, PerDocumentRecordsAndLocks)
{
    ZcApDataManager<Options> data;
    ZcApDocument* doc = app->currentDocument();
    data.docData().cellWidth = 25.0;
    ZcApDocument* other = app->newDocument();
    EXPECT_EQ(data.docData().cellWidth, 10.0) << "made with the defaults on first use";
    EXPECT_EQ(data.docData(doc).cellWidth, 25.0);
    EXPECT_EQ(data.size(), 2u);
    app->closeDocument(other);
    EXPECT_EQ(data.size(), 1u) << "dropped with its document";

    releaseTestLocks();
    EXPECT_EQ(doc->lockMode(), ZcAp::kNotLocked);
    EXPECT_EQ(zcDocManagerPtr()->lockDocument(doc), Zcad::eOk);
    EXPECT_EQ(zcDocManagerPtr()->lockDocument(doc), Zcad::eOk);
    EXPECT_EQ(doc->lockMode(), ZcAp::kWrite);
    EXPECT_EQ(zcDocManagerPtr()->unlockDocument(doc), Zcad::eOk);
    EXPECT_EQ(zcDocManagerPtr()->unlockDocument(doc), Zcad::eOk);
    EXPECT_EQ(zcDocManagerPtr()->unlockDocument(doc), Zcad::eNotOpenForWrite);
    EXPECT_EQ(doc->lockMode(), ZcAp::kNotLocked);
    EXPECT_FALSE(doc->isModified()) << "a lock is leave to write, not a change";
}

// Outside a command a document's drawing is written only under a lock, as
// on the platform; a drawing of no document is its maker's.
TEST_F(AppDocumentTest, AWriteOutsideACommandNeedsALock)
{
    releaseTestLocks();
    ZcApDocument* doc = app->currentDocument();
    auto openModelSpace = [&](ZcDbDatabase* d) {
        ZcDbBlockTableRecord* ms = nullptr;
        const Zcad::ErrorStatus es = zcdbOpenObject(ms, d->modelSpaceId(), ZcDb::kForWrite);
        if (ms)
            ms->close();
        return es;
    };
    EXPECT_EQ(openModelSpace(db()), Zcad::eLockViolation);
    ZcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(zcdbOpenObject(ms, db()->modelSpaceId(), ZcDb::kForRead), Zcad::eOk);
    EXPECT_EQ(ms->upgradeOpen(), Zcad::eLockViolation) << "nor by upgrading a read";
    EXPECT_EQ(ms->openMode(), ZcDb::kForRead);
    ms->close();
    EXPECT_FALSE(doc->isModified()) << "a refused write changes nothing";

    ASSERT_EQ(zcDocManagerPtr()->lockDocument(doc), Zcad::eOk);
    EXPECT_EQ(openModelSpace(db()), Zcad::eOk);
    ASSERT_EQ(zcDocManagerPtr()->unlockDocument(doc), Zcad::eOk);
    EXPECT_EQ(openModelSpace(db()), Zcad::eLockViolation) << "the unlock ends the leave";

    EXPECT_EQ(run(L"LINE", {L"0,0", L"1,0", L""}), RTNORM) << "a command has its document";
    EXPECT_EQ(handles().size(), 1u);

    ZcDbDatabase side(true);
    EXPECT_EQ(openModelSpace(&side), Zcad::eOk) << "no document holds it";

    // The host's own work and the modules it tells about a document write
    // as in a command: a module's drawing load, its save, the view stored.
    auto registered = [](ZcApDocument* d) {
        ZcDbRegAppTable* apps = nullptr;
        if (d->database()->getRegAppTable(apps) != Zcad::eOk)
            return false;
        const bool has = apps->has(L"HOSTTEST");
        apps->close();
        return has;
    };
    ASSERT_TRUE(app->loadModule(host::utf8ToWide(buildBin() + "/HostTestModule.zrx")));
    EXPECT_TRUE(registered(doc)) << "by the module's drawing load, told when it was loaded";
    ZcApDocument* second = app->newDocument();
    EXPECT_EQ(second->lockMode(), ZcAp::kNotLocked);
    EXPECT_TRUE(registered(second)) << "by the module's load of the new drawing";
    const std::wstring path = host::utf8ToWide((dir / "gate.dxf").string());
    ASSERT_TRUE(app->saveDocument(second, path));
    ZcDbDictionary* nod = nullptr;
    ASSERT_EQ(second->database()->getNamedObjectsDictionary(nod, ZcDb::kForRead), Zcad::eOk);
    EXPECT_TRUE(nod->has(L"HOSTTEST_SAVED"));
    nod->close();
    EXPECT_FALSE(said(L"failed while handling"));
    EXPECT_EQ(openModelSpace(second->database()), Zcad::eLockViolation)
        << "the leave ends with the work";
}

TEST_F(AppDocumentTest, SaveCloseAndReopen)
{
    std::wstring path = host::utf8ToWide((dir / "plan.dwg").string());
    run(L"CIRCLE", {L"3,4", L"2"});
    ZcApDocument* doc = app->currentDocument();
    EXPECT_TRUE(doc->isModified());
    EXPECT_EQ(run(L"SAVEAS", {path}), RTNORM);
    EXPECT_FALSE(doc->isModified());
    std::wstring saved = host::utf8ToWide((dir / "plan.dxf").string());
    EXPECT_EQ(std::wstring(doc->fileName()), saved) << "a .dwg name is written as .dxf";
    EXPECT_TRUE(std::filesystem::exists(dir / "plan.dxf"));
    run(L"CLOSE");
    EXPECT_EQ(app->currentDocument(), nullptr);

    EXPECT_EQ(run(L"OPEN", {saved}), RTNORM);
    ASSERT_NE(app->currentDocument(), nullptr);
    ASSERT_EQ(handles().size(), 1u);
    ZcDbObjectId id;
    ASSERT_EQ(zcdbHandleToId(db(), handles()[0].c_str(), id), Zcad::eOk);
    ZcDbCircle* c = nullptr;
    ASSERT_EQ(zcdbOpenObject(c, id, ZcDb::kForRead), Zcad::eOk);
    EXPECT_EQ(c->radius(), 2.0);
    c->close();

    // A broken file is reported and the open drawing stays as it was.
    std::filesystem::path bad = dir / "broken.dxf";
    {
        std::ofstream(bad) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnot a number\n";
    }
    ZcApDocument* before = app->currentDocument();
    run(L"OPEN", {host::utf8ToWide(bad.string())});
    EXPECT_TRUE(said(L"Cannot open drawing"));
    EXPECT_EQ(app->currentDocument(), before);
    EXPECT_EQ(handles().size(), 1u);
}

// A name typed without the drawing's extension names a drawing file with
// ".dxf", as a CAD program adds its own, at SAVEAS and OPEN alike (a dot in
// the name, "job.2024", is no extension of a drawing); a file of the very
// name typed, written so before, still opens.
TEST_F(AppDocumentTest, ANameWithoutExtensionIsADxfFile)
{
    std::filesystem::create_directories(dir / "v1.2");
    run(L"CIRCLE", {L"3,4", L"2"});
    const std::pair<const char*, const char*> cases[] = {
        {"site2", "site2.dxf"},       {"v1.2/site", "v1.2/site.dxf"},
        {"plan.", "plan.dxf"},        {"plan.dwg", "plan.dxf"},
        {"keep.dxf", "keep.dxf"},     {"v1.2/.hidden", "v1.2/.hidden.dxf"},
        {"job.2024", "job.2024.dxf"}, {"KEEP2.DXF", "KEEP2.DXF"},
    };
    for (const auto& [typed, written] : cases) {
        ASSERT_EQ(run(L"SAVEAS", {host::utf8ToWide((dir / typed).string())}), RTNORM) << typed;
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / written)) << typed;
        EXPECT_EQ(std::wstring(app->currentDocument()->fileName()),
                  host::utf8ToWide((dir / written).string()));
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "site2"));
    EXPECT_FALSE(std::filesystem::exists(dir / "job.2024"));

    run(L"CLOSE");
    ASSERT_EQ(run(L"OPEN", {host::utf8ToWide((dir / "site2").string())}), RTNORM);
    ASSERT_NE(app->currentDocument(), nullptr);
    EXPECT_EQ(std::wstring(app->currentDocument()->fileName()),
              host::utf8ToWide((dir / "site2.dxf").string()));
    EXPECT_EQ(handles().size(), 1u);

    for (const char* older : {"older", "older.2023"}) {
        SCOPED_TRACE(older);
        std::filesystem::copy_file(dir / "site2.dxf", dir / older);
        run(L"CLOSE");
        ASSERT_EQ(run(L"OPEN", {host::utf8ToWide((dir / older).string())}), RTNORM);
        ASSERT_NE(app->currentDocument(), nullptr);
        EXPECT_EQ(std::wstring(app->currentDocument()->fileName()),
                  host::utf8ToWide((dir / older).string()));
        EXPECT_EQ(handles().size(), 1u) << "a drawing saved without extension before";
    }
}

// The document is changed exactly when its database says so: after
// changes and undo, not after opening, reading or saving.
TEST_F(AppDocumentTest, ModifiedIsTheDatabaseFlag)
{
    auto dbmod = [] {
        resbuf rb;
        EXPECT_EQ(zcedGetVar(L"DBMOD", &rb), RTNORM);
        return rb.resval.rint;
    };
    ZcApDocument* doc = app->currentDocument();
    EXPECT_FALSE(doc->isModified()) << "a new drawing";
    EXPECT_EQ(dbmod(), 0);
    run(L"LIST", {L"ALL", L""});
    EXPECT_FALSE(doc->isModified()) << "looking changes nothing";
    run(L"LINE", {L"0,0", L"1,0", L""});
    EXPECT_TRUE(doc->isModified());
    EXPECT_EQ(dbmod(), 1);
    const std::wstring path = host::utf8ToWide((dir / "flag.dxf").string());
    ASSERT_EQ(run(L"SAVEAS", {path}), RTNORM);
    EXPECT_FALSE(doc->isModified());
    run(L"U");
    EXPECT_TRUE(doc->isModified()) << "undo is a change";
    ASSERT_EQ(run(L"QSAVE"), RTNORM);
    EXPECT_FALSE(doc->isModified());
    run(L"CLOSE");
    ASSERT_EQ(run(L"OPEN", {path}), RTNORM);
    ASSERT_NE(app->currentDocument(), nullptr);
    EXPECT_FALSE(app->currentDocument()->isModified()) << "opened";
    // A change made outside any command counts too.
    ZcDbObjectId ms = db()->modelSpaceId();
    ZcDbBlockTableRecord* rec = nullptr;
    ASSERT_EQ(zcdbOpenObject(rec, ms, ZcDb::kForWrite), Zcad::eOk);
    rec->close();
    EXPECT_TRUE(app->currentDocument()->isModified());
}

// What the modules do when the host tells them of drawings (a module
// started or unloaded, a drawing loaded or made current) keeps them in step
// with the drawings and is no change: an unchanged drawing stays unchanged,
// a changed one changed. The test module registers its application name at
// each drawing load; a reactor here writes under a lock when a drawing
// becomes current, as the survey plug-in rebuilds its lists.
TEST_F(AppDocumentTest, WhatModulesDoToKnowADrawingIsNoChange)
{
    releaseTestLocks();
    struct WritesWhenCurrent : ZcApDocManagerReactor {
        int writes = 0;
        void documentBecameCurrent(ZcApDocument* d) override
        {
            if (zcDocManagerPtr()->lockDocument(d) != Zcad::eOk)
                return;
            ZcDbBlockTableRecord* ms = nullptr;
            if (zcdbOpenObject(ms, d->database()->modelSpaceId(), ZcDb::kForWrite) == Zcad::eOk) {
                ms->close();
                ++writes;
            }
            zcDocManagerPtr()->unlockDocument(d);
        }
    } writer;
    zcDocManagerPtr()->addReactor(&writer);
    ZcApDocument* first = app->currentDocument();
    ASSERT_TRUE(app->loadModule(host::utf8ToWide(buildBin() + "/HostTestModule.zrx")));
    EXPECT_FALSE(first->isModified()) << "a module started and told of the drawing";
    ZcApDocument* second = app->newDocument();
    EXPECT_FALSE(second->isModified()) << "a new drawing, loaded";
    run(L"LINE", {L"0,0", L"1,0", L""});
    ASSERT_TRUE(second->isModified());
    ASSERT_EQ(zcDocManagerPtr()->setCurDocument(first), Zcad::eOk);
    EXPECT_FALSE(first->isModified()) << "made current";
    ASSERT_EQ(zcDocManagerPtr()->setCurDocument(second), Zcad::eOk);
    EXPECT_TRUE(second->isModified()) << "a changed drawing stays changed";

    const std::wstring path = host::utf8ToWide((dir / "known.dxf").string());
    ASSERT_TRUE(app->saveDocument(first, path));
    ASSERT_TRUE(app->closeDocument(first));
    ZcApDocument* opened = app->openDocument(path);
    ASSERT_NE(opened, nullptr);
    EXPECT_FALSE(opened->isModified()) << "opened";
    ASSERT_TRUE(app->closeDocument(second));
    EXPECT_EQ(app->currentDocument(), opened);
    EXPECT_FALSE(opened->isModified()) << "current again after the other closed";
    ASSERT_TRUE(app->unloadModule(L"HostTestModule.zrx"));
    EXPECT_FALSE(opened->isModified()) << "a module unloaded";
    EXPECT_GE(writer.writes, 3) << "the reactor wrote each time";
    zcDocManagerPtr()->removeReactor(&writer);
}

TEST_F(AppDocumentTest, UnsavedChangesAreAskedAbout)
{
    run(L"POINT", {L"1,1"});
    run(L"CLOSE", {L""}); // No is the default
    EXPECT_NE(app->currentDocument(), nullptr);
    run(L"QUIT", {L"n"});
    EXPECT_FALSE(app->quitRequested());
    run(L"QUIT", {L"y"});
    EXPECT_TRUE(app->quitRequested());
}

TEST_F(AppDocumentTest, UndoMarksAndBack)
{
    run(L"LINE", {L"0,0", L"1,0", L""});
    run(L"UNDO", {L"M"});
    run(L"LINE", {L"0,0", L"0,1", L"1,1", L""});
    run(L"POINT", {L"5,5"});
    EXPECT_EQ(handles().size(), 4u);
    run(L"U");
    EXPECT_EQ(handles().size(), 3u) << "U takes back the last command";
    run(L"UNDO", {L"B"});
    EXPECT_EQ(handles().size(), 1u) << "back to the mark";
    // From code, inside another command's undo group, as the suite does.
    run(L"UNDO", {L"M"});
    ads_point a{0, 0, 0}, b{2, 2, 0};
    zcedCommand(RTSTR, L"_LINE", RTPOINT, a, RTPOINT, b, RTSTR, L"", RTNONE);
    EXPECT_EQ(handles().size(), 2u);
    EXPECT_EQ(zcedCommand(RTSTR, L"_UNDO", RTSTR, L"_B", RTSTR, L"", RTNONE), RTNORM);
    EXPECT_EQ(handles().size(), 1u);
}

TEST_F(AppDocumentTest, QueuedStringsRunAtTheCommandPrompt)
{
    ASSERT_EQ(zcDocManagerPtr()->sendStringToExecute(app->currentDocument(), L"_POINT 7,7 "),
              Zcad::eOk);
    EXPECT_TRUE(handles().empty()) << "nothing runs before the prompt";
    app->runCommand(L"");
    EXPECT_EQ(handles().size(), 1u);
}

TEST_F(AppDocumentTest, DrawingCommands)
{
    addLayer(L"TOPO");
    run(L"LAYER", {L"M", L"NEWLAYER", L"S", L"TOPO", L"OFF", L"NEWLAYER", L""});
    resbuf rb;
    ASSERT_EQ(zcedGetVar(L"CLAYER", &rb), RTNORM);
    EXPECT_EQ(std::wstring(rb.resval.rstring), L"TOPO");
    zcutDelString(rb.resval.rstring);

    run(L"PLINE", {L"0,0", L"10,0", L"A", L"10,10", L"L", L"0,10", L"C"});
    run(L"TEXT", {L"J", L"MC", L"5,5", L"2.5", L"0", L"측점"});
    run(L"CIRCLE", {L"2P", L"0,0", L"4,0"});
    ASSERT_EQ(handles().size(), 3u);

    ZcDbObjectId id;
    ASSERT_EQ(zcdbHandleToId(db(), handles()[0].c_str(), id), Zcad::eOk);
    ZcDbPolyline* pl = nullptr;
    ASSERT_EQ(zcdbOpenObject(pl, id, ZcDb::kForRead), Zcad::eOk);
    EXPECT_TRUE(pl->isClosed());
    ASSERT_EQ(pl->numVerts(), 4u);
    double bulge = 0;
    pl->getBulgeAt(1, bulge);
    EXPECT_NEAR(bulge, 1.0, 1e-12) << "a half circle turning left from the eastward line";
    EXPECT_EQ(pl->layerName(), L"TOPO");
    pl->close();

    ASSERT_EQ(zcdbHandleToId(db(), handles()[1].c_str(), id), Zcad::eOk);
    ZcDbText* t = nullptr;
    ASSERT_EQ(zcdbOpenObject(t, id, ZcDb::kForRead), Zcad::eOk);
    EXPECT_EQ(std::wstring(t->textStringConst()), L"측점");
    EXPECT_EQ(t->horizontalMode(), ZcDb::kTextCenter);
    EXPECT_EQ(t->verticalMode(), ZcDb::kTextVertMid);
    EXPECT_EQ(t->alignmentPoint().x, 5.0);
    t->close();

    ui.clearTranscript();
    run(L"LIST", {L"L", L""});
    EXPECT_TRUE(said(L"CIRCLE  Handle: " + handles()[2]));
    EXPECT_TRUE(said(L"radius: 2.0000"));

    run(L"ERASE", {L"ALL", L""});
    EXPECT_TRUE(handles().empty());
}

// A polyline arc that would have to end straight back along the direction
// it leaves in has no finite radius: PLINE says so and asks again, as it does
// for three points on a line, instead of a bulge of 1.6e16 (a curve 2e18
// long that every later command would follow). Ahead along that direction
// the arc is a straight segment.
TEST_F(AppDocumentTest, PolylineArcsWithoutARadiusAreRefused)
{
    const wchar_t* behind = L"The end point lies straight back along the arc's start direction";
    const wchar_t* onALine = L"The three points lie on a line; no arc goes through them.";
    const struct {
        const char* name;
        std::vector<std::wstring> answers;
        const wchar_t* refusal;
        std::vector<double> bulges; // of the polyline made, in vertex order
    } cases[] = {
        {"an arc back to the start, then closed along the same line",
         {L"100,300", L"A", L"180,300", L"100,300", L"CL"},
         behind,
         {0.0, 0.0}},
        {"an arc back over a line",
         {L"0,0", L"10,0", L"A", L"-5,0", L"10,10", L""},
         behind,
         {0.0, 1.0, 0.0}},
        {"a second point beyond the end on its line",
         {L"0,0", L"A", L"S", L"200,0.00000000001", L"100,0", L"L", L"0,5", L""},
         onALine,
         {0.0, 0.0}},
        {"an arc ahead along the direction",
         {L"0,0", L"10,0", L"A", L"20,0", L""},
         nullptr,
         {0.0, 0.0, 0.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = handles().size();
        ui.clearTranscript();
        run(L"PLINE", c.answers);
        EXPECT_EQ(c.refusal != nullptr && said(c.refusal), c.refusal != nullptr)
            << host::wideToUtf8(transcript());
        ASSERT_EQ(handles().size(), before + 1);
        ZcDbObjectId id;
        ASSERT_EQ(zcdbHandleToId(db(), handles().back().c_str(), id), Zcad::eOk);
        ZcDbPolyline* pl = nullptr;
        ASSERT_EQ(zcdbOpenObject(pl, id, ZcDb::kForRead), Zcad::eOk);
        std::vector<double> bulges(pl->numVerts());
        for (unsigned i = 0; i < pl->numVerts(); ++i)
            pl->getBulgeAt(i, bulges[i]);
        pl->close();
        ASSERT_EQ(bulges.size(), c.bulges.size());
        for (std::size_t i = 0; i < bulges.size(); ++i)
            EXPECT_NEAR(bulges[i], c.bulges[i], 1e-9) << i;
    }
}

TEST_F(AppDocumentTest, PeditJoinsAndClipboardCopies)
{
    run(L"PLINE", {L"0,0", L"5,0", L""});
    run(L"PLINE", {L"5,0", L"5,5", L""});
    run(L"PLINE", {L"10,10", L"12,10", L""});
    ads_name ss;
    ASSERT_EQ(zcedSSGet(L"X", nullptr, nullptr, nullptr, ss), RTNORM);
    EXPECT_EQ(zcedCommand(RTSTR, L"_pedit", RTSTR, L"M", RTPICKS, ss, RTSTR, L"", RTSTR, L"J",
                          RTSTR, L"", RTSTR, L"", RTNONE),
              RTNORM);
    zcedSSFree(ss);
    EXPECT_EQ(handles().size(), 2u) << "the two polylines that meet became one";

    run(L"COPYBASE", {L"0,0", L"ALL", L""});
    run(L"PASTECLIP", {L"100,0"});
    EXPECT_EQ(handles().size(), 4u);
    ads_point lo{99, -1, 0}, hi{113, 11, 0};
    ASSERT_EQ(zcedSSGet(L"W", lo, hi, nullptr, ss), RTNORM);
    EXPECT_EQ(handlesOf(ss).size(), 2u) << "the copies lie 100 to the right";

    run(L"HATCHTOBACK");
    EXPECT_TRUE(said(L"0 hatch objects sent to back."));
}

} // namespace
