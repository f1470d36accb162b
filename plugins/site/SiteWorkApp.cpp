// SiteWorkApp.cpp - the survey-point plug-in TUVLSiteWork.zrx: its
// application object, the host messages it answers, and its command table.
//
// The module owns the one survey database of the running host (CSiteWork,
// published through GetQVMain by its constructor). The database is bound to
// one document: the current one when the module starts, later the one a
// point file is imported into; only that document's stored survey data is
// written when it is saved. The database's lists follow the drawing that
// was loaded last.
//
// Every handler and every command keeps its failures to itself: the host
// sees results, never exceptions. The commands are declared once, in the
// table below, and run behind the guard both plug-ins share.
#include "CSiteWork.h"
#include "CatchReport.h"
#include "CadSrc.h"
#include "CommandGuard.h"
#include "DrawingLists.h"
#include "SiteMessages.h"
#include "SiteModule.h"
#include "SiteResources.h"
#include "SiteSetup.h"
#include "SiteWindows.h"
#include "SurveyMemory.h"
#include "TrigoMessage.h"
#include "ZcApDocManager.h"
#include "ZcRxZrxApp.h"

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

// The drawing's lists, when the ones held are not this drawing's: a
// drawing with other points (also the same number of them) must not keep
// handles that name nothing, or something else, in it.
void syncListsWithDrawing(CSiteWork& site)
{
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    if (db == nullptr || listsMatchDrawing(site, db))
        return;
    const int points = site.extractSurvPoints();
    zcutPrintf(sitemsg::kCollectingPoints);
    zcutPrintf(sitemsg::kCollectedCount, points);
    const int segments = site.extractSegments(nullptr);
    zcutPrintf(sitemsg::kCollectingSegments);
    zcutPrintf(sitemsg::kCollectedCount, segments);
}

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
        setSiteModuleInstance(m_hdllInstance);
        addSiteDialogTemplates(m_hdllInstance);
        gPreviousTrigoHook = SetTrigoMessageHook(&showTrigoBox, nullptr);
        try {
            siteMainSlot() = new CSiteWork();
        } catch (...) {
            qvReportCaught(L"TUVLSiteWork::OnInitApp");
            siteMainSlot() = nullptr;
        }
        if (siteMainSlot() == nullptr)
            return r;
        try {
            siteMainSlot()->SetPDoc(currentDocument());
            qvtypes::copyText(siteMainSlot()->appName, QV_APP_NAME);
            fillSitePaths(*siteMainSlot());
        } catch (...) {
            qvReportCaught(L"TUVLSiteWork::OnInitApp");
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
            qvReportCaught(L"TUVLSiteWork::OnUnloadApp");
        }
        host::removeDialogTemplates(m_hdllInstance);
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
            zcdbRegApp(siteMainSlot()->appName);
            syncListsWithDrawing(*siteMainSlot());
            retireStartupScript(settingsFilePath());
        } catch (...) {
            qvReportCaught(L"TUVLSiteWork::OnLoadDwg");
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
        return ZcRxZrxApp::OnUnloadDwg(pkt);
    }

    ZcRx::AppRetCode OnSave(void* pkt) override
    {
        if (siteMainSlot() == nullptr)
            return ZcRx::kRetOK;
        try {
            // The document being saved, not whichever is current.
            auto* doc = pkt != nullptr ? static_cast<ZcApDocument*>(pkt) : currentDocument();
            if (doc == nullptr || doc != siteMainSlot()->GetPDoc())
                return ZcRx::kRetOK;
            ZcDbDatabase* db = doc->database();
            if (!listsMatchDrawing(*siteMainSlot(), db)) {
                zcutPrintf(sitemsg::kStoreNotWritten, doc->docTitle());
                return ZcRx::kRetOK;
            }
            // A store that could not be written stops the save, which would
            // otherwise write the drawing without the survey lists; no
            // points to store (RTNONE) is no failure.
            const int rc = siteMainSlot()->updateTopoData(db);
            return rc == 0 || rc == RTNONE ? ZcRx::kRetOK : ZcRx::kRetError;
        } catch (...) {
            qvReportCaught(L"TUVLSiteWork::OnSave");
            return ZcRx::kRetError;
        }
    }
};

} // namespace siteplugin

IMPLEMENT_ZRX_ENTRYPOINT(siteplugin::CTUVLSiteApp)
