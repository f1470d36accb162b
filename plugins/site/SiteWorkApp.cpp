// SiteWorkApp.cpp - the survey-point plug-in TUVLSiteWork.zrx: its
// application object, the host messages it answers, and its command table.
//
// The module owns the one survey database of the running host (CSiteWork,
// published through GetQVMain by its constructor). The database's lists
// follow the drawing the user works on: a drawing loaded (named on the
// command line, opened, made new) has them rebuilt when they are not its
// own, and so has a drawing that becomes current again (another one closed,
// OPEN of one that is open). A load keeps the lists only when they are what
// the rebuild would make of the drawing, break flags and order included:
// two versions of one job share their handles, and a drawing opened beside
// its other version must not take that version's segments. The database is
// bound to the drawing its lists describe, however it became current, and
// that drawing's stored survey data is written when it is saved: a save
// that skipped a drawing opened after the module started would store the
// points it was opened with.
//
// Every handler and every command keeps its failures to itself: the host
// sees results, never exceptions. The commands are declared once, in the
// table below, and run behind the guard both plug-ins share.
#include "CSiteWork.h"
#include "CatchReport.h"
#include "CadSrc.h"
#include "CommandGuard.h"
#include "DocWriteLock.h"
#include "ListsCause.h"
#include "SiteWorkMessages.h"
#include "SiteModule.h"
#include "SiteResources.h"
#include "SiteSetup.h"
#include "SiteWindows.h"
#include "SurveyMemory.h"
#include "TrigoMessage.h"
#include "ZcApDocManager.h"
#include "ZcRxZrxApp.h"

#include <set>

namespace siteplugin {

namespace {

// The geometry library's boxes go to the host's message box while the
// module is loaded; the hook it replaced comes back at unload, since the
// hook's code leaves with the module.
TrigoMessageHook gPreviousTrigoHook = nullptr;

int showTrigoBox(void*, const wchar_t* caption, const wchar_t* text, TrigoMessageKind kind)
{
    UINT icon = 0;
    if (kind == TrigoMessageKind::Error)
        icon = MB_ICONERROR;
    else if (kind == TrigoMessageKind::Information)
        icon = MB_ICONINFORMATION;
    return MessageBoxW(nullptr, text, caption, MB_OK | icon);
}

ZcApDocument* currentDocument()
{
    return zcDocManagerPtr()->curDocument();
}

// The drawings loaded and not yet closed, and the one the lists were built
// from (null: none of them, its drawing closed). A drawing is told apart by
// its database only while it is open: the address may be given again to a
// drawing opened after it closed.
std::set<const ZcDbDatabase*> gLoadedDrawings;
const ZcDbDatabase* gListsDrawing = nullptr;

// The lists rebuilt from the working drawing, as a drawing load does. The
// points keep the order the drawing stores them in: its terrain records
// name them by their places there.
void rebuildLists(CSiteWork& site)
{
    const int points = site.extractSurvPoints();
    site::orderAsStored(site, zcdbHostApplicationServices()->workingDatabase());
    zcutPrintf(sitemsg::kCollectingPoints);
    zcutPrintf(sitemsg::kCollectedCount, points);
    const int segments = site.extractSegments(nullptr);
    zcutPrintf(sitemsg::kCollectingSegments);
    zcutPrintf(sitemsg::kCollectedCount, segments);
}

// The lists now describe the drawing of db: the survey database is bound to
// it, so that its saves store them.
void listsOf(CSiteWork& site, ZcDbDatabase* db)
{
    gListsDrawing = db;
    if (ZcApDocument* doc = zcDocManagerPtr()->document(db); doc != nullptr)
        site.SetPDoc(doc);
}

// The drawing's lists, when the ones held are not this drawing's: a
// drawing with other points (also the same number of them, or the same
// points with other segments or break lines) must not keep handles that
// name nothing, or something else, in it.
void syncListsWithDrawing(CSiteWork& site)
{
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    if (db == nullptr)
        return;
    if (!site::listsAsRebuilt(site, db))
        rebuildLists(site);
    listsOf(site, db);
}

// A drawing that becomes current again while the lists were built from
// another one (that one closed, or the user went back to an open drawing)
// gets its own lists, whatever their counts, and the survey database is
// bound to it, so that its next save stores them (a save of a drawing
// that is not current makes it current meanwhile, and binds it so). A
// drawing made current before its load is left to the load.
//
// No command runs in the drawing then: the rebuild, which opens each point
// for write as a command would, holds the document's write lock meanwhile,
// as a window that changes the drawing does.
class ListsFollowTheCurrentDrawing : public ZcApDocManagerReactor {
public:
    void documentBecameCurrent(ZcApDocument* doc) override
    {
        CSiteWork* site = siteMainSlot();
        if (site == nullptr || doc == nullptr)
            return;
        ZcDbDatabase* db = doc->database();
        if (db == gListsDrawing || gLoadedDrawings.count(db) == 0)
            return;
        try {
            const DocWriteLock lock(doc);
            rebuildLists(*site);
            listsOf(*site, db);
        } catch (...) {
            qv::report::caught(L"TUVLSiteWork::documentBecameCurrent");
            // Lists that could not be rebuilt are no drawing's: the next
            // switch, GetTopo or save tries again.
            gListsDrawing = nullptr;
        }
    }
};

ListsFollowTheCurrentDrawing gListsFollower;

constexpr const wchar_t* kCommandGroup = L"OMDTUVLSite";

// The module's commands, in the order they are registered: name, the
// undo state each changes (recorded with its undo step), body.
constexpr plugincommon::CommandEntry<> kCommands[] = {
    {L"QEntity", plugincommon::kNoUndoState, &cmdQEntity},
    {L"OpenNez2", plugincommon::kSurveyLists, &cmdOpenNez2},
    {L"SaveNez", plugincommon::kNoUndoState, &cmdSaveNez},
    {L"GetTopo", plugincommon::kSurveyLists, &cmdGetTopo},
    {L"ImportTopo", plugincommon::kSurveyLists, &cmdImportTopo},
    {L"UI", plugincommon::kNoUndoState, &cmdUI},
    {L"CmdList", plugincommon::kNoUndoState, &cmdCmdList},
    {L"AddPt", plugincommon::kNoUndoState, &cmdAddPt},
    {L"AddTopoData", plugincommon::kNoUndoState, &cmdAddTopoData},
    {L"DelTopoData", plugincommon::kNoUndoState, &cmdDelTopoData},
    {L"readTopoData", plugincommon::kSurveyLists, &cmdReadTopoData, L"_ReadTopoData"},
    {L"DelPts", plugincommon::kSurveyLists, &cmdDelPts},
    {L"OpenSurvPointFile", plugincommon::kSurveyLists, &cmdOpenSurvPointFile},
    {L"PtList", plugincommon::kNoUndoState, &cmdPtList},
    {L"TUVLHelp", plugincommon::kNoUndoState, &cmdTUVLHelp},
};
using Commands = plugincommon::CommandTable<kCommands>;

// The survey database's lists as the commands and windows record them.
plugincommon::SurveyListsMemory gListsMemory;

} // namespace

class CTUVLSiteApp : public ZcRxZrxApp {
public:
    ZcRx::AppRetCode OnInitApp(void* pkt) override
    {
        const ZcRx::AppRetCode r = ZcRxZrxApp::OnInitApp(pkt);
        Commands::add(kCommandGroup, m_hdllInstance);
        plugincommon::setUndoStatePart(plugincommon::kSurveyLists, &gListsMemory);
        InitZcUiDLL();
        zcDocManagerPtr()->addReactor(&gListsFollower);
        setSiteModuleInstance(m_hdllInstance);
        addSiteDialogTemplates(m_hdllInstance);
        gPreviousTrigoHook = SetTrigoMessageHook(&showTrigoBox, nullptr);
        try {
            siteMainSlot() = new CSiteWork();
        } catch (...) {
            qv::report::caught(L"TUVLSiteWork::OnInitApp");
            siteMainSlot() = nullptr;
        }
        if (siteMainSlot() == nullptr)
            return r;
        try {
            siteMainSlot()->SetPDoc(currentDocument());
            qv::text::copyText(siteMainSlot()->appName, QV_APP_NAME);
            fillSitePaths(*siteMainSlot());
        } catch (...) {
            qv::report::caught(L"TUVLSiteWork::OnInitApp");
            // The paths stay empty; the survey database itself is usable.
        }
        return r;
    }

    ZcRx::AppRetCode OnUnloadApp(void* pkt) override
    {
        // The windows' code leaves with the module: none may outlive it.
        try {
            closeSiteWindows();
        } catch (...) {
            qv::report::caught(L"TUVLSiteWork::OnUnloadApp");
        }
        host::removeDialogTemplates(m_hdllInstance);
        zcDocManagerPtr()->removeReactor(&gListsFollower);
        gLoadedDrawings.clear();
        gListsDrawing = nullptr;
        setSiteModuleInstance(nullptr);
        delete siteMainSlot();
        siteMainSlot() = nullptr;
        SetTrigoMessageHook(gPreviousTrigoHook, nullptr);
        gPreviousTrigoHook = nullptr;
        // The lists recorded in the drawings' undo go while their code is here.
        plugincommon::setUndoStatePart(plugincommon::kSurveyLists, nullptr);
        ZcDbDatabase::forgetMemory(&gListsMemory);
        Commands::remove(kCommandGroup);
        return ZcRxZrxApp::OnUnloadApp(pkt);
    }

    ZcRx::AppRetCode OnLoadDwg(void* pkt) override
    {
        const ZcRx::AppRetCode r = ZcRxZrxApp::OnLoadDwg(pkt);
        if (siteMainSlot() == nullptr)
            return r;
        try {
            if (auto* doc = static_cast<ZcApDocument*>(pkt); doc != nullptr)
                gLoadedDrawings.insert(doc->database());
            zcdbRegApp(siteMainSlot()->appName);
            syncListsWithDrawing(*siteMainSlot());
            retireStartupScript(settingsFilePath());
        } catch (...) {
            qv::report::caught(L"TUVLSiteWork::OnLoadDwg");
            // A drawing load goes on whatever happened here; the next load
            // or GetTopo tries again.
        }
        return r;
    }

    ZcRx::AppRetCode OnUnloadDwg(void* pkt) override
    {
        // A closed document must not stay bound: its address may be given
        // to the next document, which would then be taken for it.
        if (siteMainSlot() != nullptr && pkt != nullptr && siteMainSlot()->GetPDoc() == pkt)
            siteMainSlot()->SetPDoc(nullptr);
        if (pkt != nullptr) {
            const ZcDbDatabase* db = static_cast<ZcApDocument*>(pkt)->database();
            gLoadedDrawings.erase(db);
            if (gListsDrawing == db)
                gListsDrawing = nullptr;
        }
        return ZcRxZrxApp::OnUnloadDwg(pkt);
    }

    ZcRx::AppRetCode OnSave(void* pkt) override
    {
        if (siteMainSlot() == nullptr)
            return ZcRx::kRetOK;
        try {
            // The document being saved, not whichever is current.
            auto* doc = pkt != nullptr ? static_cast<ZcApDocument*>(pkt) : currentDocument();
            if (doc == nullptr)
                return ZcRx::kRetOK;
            // Lists that are not the drawing's (the rebuild failed when it
            // became current, or its points or lines were erased or copied
            // by the host's own commands) leave its store as it is, and the
            // user is told why. Lists that are its own (GetTopo after such a
            // failed rebuild) bind it.
            ZcDbDatabase* db = doc->database();
            if (const site::ListsFit fit = site::listsFitDrawing(*siteMainSlot(), db);
                fit != site::ListsFit::kSame) {
                zcutPrintf(sitemsg::kStoreNotWritten, doc->docTitle(),
                           plugincommon::listsCause(fit));
                return ZcRx::kRetOK;
            }
            if (doc != siteMainSlot()->GetPDoc())
                listsOf(*siteMainSlot(), db);
            // A store that could not be written stops the save, which would
            // otherwise write the drawing without the survey lists; no
            // points to store (RTNONE) is no failure. Why is said first.
            const unsigned long long memoryNotes = qv::report::outOfMemoryNotes();
            const int rc = siteMainSlot()->updateTopoData(db);
            if (rc == 0 || rc == RTNONE)
                return ZcRx::kRetOK;
            plugincommon::tellStoreFailure(rc, memoryNotes, sitemsg::kStoreFailed);
            return ZcRx::kRetError;
        } catch (...) {
            qv::report::caught(L"TUVLSiteWork::OnSave");
            return ZcRx::kRetError;
        }
    }
};

} // namespace siteplugin

IMPLEMENT_ZRX_ENTRYPOINT(siteplugin::CTUVLSiteApp)
