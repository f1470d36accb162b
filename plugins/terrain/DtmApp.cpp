// DtmApp.cpp - the terrain and slope plug-in TUVLDtm.zrx: its application
// object, the host messages it answers, and its command table.
//
// The module owns the one terrain model and the one slope manager of the
// running host. It makes the model in any case, but publishes it (and makes
// the slope manager) only when the survey database already exists, that is
// when the survey-point plug-in was loaded first. When the drawing bound to
// the survey database is saved, the model's records in it are written
// afresh from a model built in that drawing; until the model is built
// there, the records the drawing was opened with stay as they are.
//
// Every handler and every command keeps its failures to itself: the host
// sees results, never exceptions. The commands are declared once, in the
// table below, and run behind the guard both plug-ins share.
#include "BandCommands.h"
#include "BandDialogs.h"
#include "CDtm.h"
#include "CatchReport.h"
#include "CSiteWork.h"
#include "ContourCommands.h"
#include "ContourDlg.h"
#include "CRecordStore.h"
#include "CommandGuard.h"
#include "ContourRecognition.h"
#include "DtmMemory.h"
#include "DtmModule.h"
#include "DtmRecordKeys.h"
#include "DupPoints.h"
#include "DtmMessages.h"
#include "ModelDrawing.h"
#include "RecordPlaces.h"
#include "SlopeCommands.h"
#include "SlopeLink.h"
#include "SlopeMemory.h"
#include "SurveyMemory.h"
#include "TriSettings.h"
#include "TriangleEditCommands.h"
#include "TriangulationCommands.h"
#include "ZcApDocManager.h"
#include "ZcRxZrxApp.h"

namespace dtmplugin {

namespace {

constexpr const wchar_t* kSlopeAppName = L"SLOPEMAN";

CDtm* gDtm = nullptr;
CSlopeManager* gSlope = nullptr;

// Frees the model and clears the published pointer without leaving the
// model's window-message filter or elevation pane behind: their code leaves
// with this module when the host unloads it. The model cleans both up only
// while it is the published one, and clearing the published pointer
// installs the filter anew when none is installed, so the filter that call
// puts back is taken out again.
void retireModel(CDtm*& model)
{
    const bool published = GetQVDtm() == model;
    delete model;
    model = nullptr;
    if (!published)
        return;
    SetQVDtm(nullptr);
    if (zcedRemoveFilterWinMsg(&CDtm::MessageHooker))
        CDtm::MsgHookRegistered = 0;
}

constexpr const wchar_t* kCommandGroup = L"OMDTUVLDtm";

// Takes record key out of db's terrain dictionary where it is; 0 or the
// store's status.
int removeRecord(ZcDbDatabase* db, const wchar_t* key)
{
    const CRecordStore::Result gone = CRecordStore(db, dtmkeys::kDtmDict).remove(key);
    return gone.ok() ? 0 : static_cast<int>(gone.status);
}

// The body of a command that draws the model into the working drawing or
// stores it there: refused, with the model's drawing named, when the model
// holds another drawing's points.
template <void (*Body)(CDtm*)> void withModelOfThisDrawing(CDtm* model)
{
    if (dtmplugin::modelUsableHere(model))
        Body(model);
}

using plugincommon::CommandEntry;
using plugincommon::kNoUndoState;
using plugincommon::kSlopeAnalysis;
using plugincommon::kSurveyLists;
using plugincommon::kTerrainModel;
using plugincommon::kTerrainSettings;

// The module's commands, in the order they are registered: name, the
// undo state each changes (recorded with its undo step), body. The
// report drawing of SlpRun, SlpAnnot and SlpEdtArea draws and erases the
// model's lines (a flag of the settings); a triangulation adds and purges
// survey points. The commands that draw the model or store it in the
// drawing take only a model of the working drawing.
constexpr CommandEntry<CDtm*> kCommands[] = {
    {L"Triangulate", kSurveyLists | kTerrainModel, &cmdTriangulate},
    {L"Contour", kTerrainSettings, &withModelOfThisDrawing<&cmdContour>},
    {L"Brkline", kSurveyLists | kTerrainModel, &cmdBrkline},
    {L"TriToFace", kTerrainSettings, &withModelOfThisDrawing<&cmdTriToFace>},
    {L"DelFace", kTerrainSettings, &cmdDelFace},
    {L"DelAllCont", kTerrainSettings, &cmdDelAllCont},
    {L"ContD", kSurveyLists | kTerrainSettings, &cmdContD},
    {L"SetCont", kSurveyLists | kTerrainModel | kTerrainSettings, &cmdSetCont},
    {L"DelDupPts", kSurveyLists, &cmdDelDupPts},
    {L"delDtmData", kTerrainModel, &cmdDelDtmData},
    {L"DelTri", kTerrainModel, &withModelOfThisDrawing<&cmdDelTri>},
    {L"DelTriB", kTerrainModel, &withModelOfThisDrawing<&cmdDelTriB>},
    {L"SetTri", kTerrainSettings, &cmdSetTri},
    {L"HatchTri", kNoUndoState, &withModelOfThisDrawing<&cmdHatchTri>},
    {L"EdtHatchTri", kNoUndoState, &withModelOfThisDrawing<&cmdEdtHatchTri>},
    {L"DelTriHatch", kNoUndoState, &cmdDelTriHatch},
    {L"SlpDel", kSlopeAnalysis, &cmdSlpDel},
    {L"SlpRun", kSlopeAnalysis | kTerrainSettings, &withModelOfThisDrawing<&cmdSlpRun>},
    {L"SlpEdtArea", kSlopeAnalysis | kTerrainSettings, &withModelOfThisDrawing<&cmdSlpEdtArea>},
    {L"SlpDelAnnot", kSlopeAnalysis, &cmdSlpDelAnnot},
    {L"SlpAnnot", kSlopeAnalysis | kTerrainSettings, &withModelOfThisDrawing<&cmdSlpAnnot>},
    {L"SlpClrEdt", kNoUndoState, &cmdSlpClrEdt},
    {L"SlpRptInfo", kNoUndoState, &cmdSlpRptInfo},
};

CDtm* moduleModel()
{
    return gDtm;
}

using Commands = plugincommon::CommandTable<kCommands, &moduleModel>;

// What the commands record with their undo: the survey database's lists,
// the model's triangulation and settings, the slope manager's analysis.
plugincommon::SurveyListsMemory gListsMemory;
TerrainModelMemory gModelMemory(gDtm);
TerrainSettingsMemory gSettingsMemory(gDtm);
SlopeAnalysisMemory gSlopeMemory;

void setMemoryParts(bool on)
{
    plugincommon::setUndoStatePart(kSurveyLists, on ? &gListsMemory : nullptr);
    plugincommon::setUndoStatePart(kTerrainModel, on ? &gModelMemory : nullptr);
    plugincommon::setUndoStatePart(kTerrainSettings, on ? &gSettingsMemory : nullptr);
    plugincommon::setUndoStatePart(kSlopeAnalysis, on ? &gSlopeMemory : nullptr);
}

} // namespace

class CTUVLDtmApp : public ZcRxZrxApp {
public:
    ZcRx::AppRetCode OnInitApp(void* pkt) override
    {
        const ZcRx::AppRetCode r = ZcRxZrxApp::OnInitApp(pkt);
        Commands::add(kCommandGroup, m_hdllInstance);
        setMemoryParts(true);
        InitZcUiDLL();
        setModuleInstance(m_hdllInstance);
        addContourDialogTemplate(m_hdllInstance);
        addTriSettingsTemplates(m_hdllInstance);
        addDupPointTemplates(m_hdllInstance);
        addSlopeDialogTemplates(m_hdllInstance);
        addBandDialogTemplates(m_hdllInstance);
        try {
            CSiteWork* site = GetQVMain();
            gDtm = new CDtm();
            // Without the survey database nothing is published: the model
            // stays the module's own and there is no slope manager.
            if (site == nullptr)
                return r;
            SetQVDtm(gDtm);
            gDtm->setSmoothingFactor(3, 0.0, 0.0);
            gDtm->drawMode = 0;
            zcdbRegApp(kSlopeAppName);
            gSlope = createSlopeManager();
            publishSlopeManager(gSlope);
            CDtm::SetDisplayElevInDelTri(false);
        } catch (...) {
            qv::report::caught(L"TUVLDtm::OnInitApp");
            // Memory ran out: the module goes on with what it has.
        }
        return r;
    }

    ZcRx::AppRetCode OnUnloadApp(void* pkt) override
    {
        try {
            if (gDtm != nullptr)
                retireModel(gDtm);
            if (gSlope != nullptr) {
                publishSlopeManager(nullptr);
                freeSlopeManager(gSlope);
                gSlope = nullptr;
            }
        } catch (...) {
            qv::report::caught(L"TUVLDtm::OnUnloadApp");
            // The commands are removed below whatever happened here.
        }
        setModuleInstance(nullptr);
        // What the drawings recorded of the module's memory goes while its
        // code is here.
        setMemoryParts(false);
        for (ZcDbUndoMemory* part : {static_cast<ZcDbUndoMemory*>(&gListsMemory),
                                     static_cast<ZcDbUndoMemory*>(&gModelMemory),
                                     static_cast<ZcDbUndoMemory*>(&gSettingsMemory),
                                     static_cast<ZcDbUndoMemory*>(&gSlopeMemory),
                                     static_cast<ZcDbUndoMemory*>(&modelDrawingMemory()),
                                     static_cast<ZcDbUndoMemory*>(&recordPlacesMemory())})
            ZcDbDatabase::forgetMemory(part);
        Commands::remove(kCommandGroup);
        return ZcRxZrxApp::OnUnloadApp(pkt);
    }

    ZcRx::AppRetCode OnLoadDwg(void* pkt) override
    {
        const ZcRx::AppRetCode r = ZcRxZrxApp::OnLoadDwg(pkt);
        // Every drawing knows the slope boundaries' application name.
        zcdbRegApp(kSlopeAppName);
        try {
            if (pkt != nullptr)
                noteRecordPlaces(static_cast<ZcApDocument*>(pkt)->database());
        } catch (...) {
            qv::report::caught(L"TUVLDtm::OnLoadDwg");
            // Without them the drawing's records are saved as they are.
        }
        return r;
    }

    ZcRx::AppRetCode OnUnloadDwg(void* pkt) override
    {
        // A drawing opened later in the closed one's place is another drawing.
        if (pkt != nullptr) {
            forgetDrawing(static_cast<ZcApDocument*>(pkt)->database());
            forgetRecordPlaces(static_cast<ZcApDocument*>(pkt)->database());
        }
        return ZcRxZrxApp::OnUnloadDwg(pkt);
    }

    ZcRx::AppRetCode OnSave(void* pkt) override
    {
        try {
            CSiteWork* site = GetQVMain();
            if (site == nullptr || gDtm == nullptr)
                return ZcRx::kRetOK;
            // The document being saved; the host makes it current meanwhile.
            auto* doc =
                pkt != nullptr ? static_cast<ZcApDocument*>(pkt) : zcDocManagerPtr()->curDocument();
            if (doc == nullptr || doc != site->GetPDoc())
                return ZcRx::kRetOK;
            ZcDbDatabase* db = doc->database();
            // A store that could not be written stops the save, which would
            // otherwise write the drawing without its terrain records. Why
            // is said first.
            const unsigned long long memoryNotes = qv::report::outOfMemoryNotes();
            // The records are rewritten only from a model built in this
            // drawing: a drawing opened and not triangulated since keeps
            // its break lines, deletions and settings as it was opened with
            // them, and no drawing takes another drawing's triangles.
            // Either way they are then set against the survey store that
            // this save wrote before them.
            int failed = 0;
            bool fromModel = false;
            if (!modelBelongsTo(gDtm, db)) {
                zcutPrintf(dtmmsg::kModelNotStored, modelDrawingTitle().c_str());
            } else if (gDtm->getNOfTri() <= 0) {
                // A model that a command left in this drawing with too few
                // points for a triangulation (a rebuild that failed after
                // the points were deleted) is saved as it is: the records
                // of the triangulation it replaced, which name points the
                // drawing no longer holds, go.
                if (modelSetIn(db) && gDtm->getNOfPts() < 3)
                    return gDtm->removeDtmData(db) == 0 && gDtm->appendContLayerData(db) == 0
                               ? ZcRx::kRetOK
                               : ZcRx::kRetError;
            } else {
                // The records are written afresh in place rather than
                // removed and written anew: a record that holds what the
                // model gives already is left as it is, so that a drawing
                // saved again and again keeps nothing for each save. The
                // point break lines' record goes when the model has none.
                const int appended = gDtm->appendDtmData(db);
                const int pairs = gDtm->nPtBrklines > 0 ? 0 : removeRecord(db, dtmkeys::kPtBrkline);
                const int layers = gDtm->appendContLayerData(db);
                failed = appended != 0 && appended != RTNONE ? appended
                         : pairs != 0                        ? pairs
                                                             : layers;
                fromModel = true;
            }
            if (failed == 0)
                failed = fitRecordsToStore(*gDtm, db, fromModel);
            if (failed == 0)
                return ZcRx::kRetOK;
            plugincommon::tellStoreFailure(failed, memoryNotes, dtmmsg::kRecordsNotStored);
            return ZcRx::kRetError;
        } catch (...) {
            qv::report::caught(L"TUVLDtm::OnSave");
            return ZcRx::kRetError;
        }
    }
};

} // namespace dtmplugin

IMPLEMENT_ZRX_ENTRYPOINT(dtmplugin::CTUVLDtmApp)
