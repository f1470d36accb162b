// DtmApp.cpp - the terrain and slope plug-in TUVLDtm.zrx: its application
// object, the host messages it answers, and its command table.
//
// The module owns the one terrain model and the one slope manager of the
// running host. It makes the model in any case, but publishes it (and makes
// the slope manager) only when the survey database already exists, that is
// when the survey-point plug-in was loaded first. When the drawing bound to
// the survey database is saved, the model's records in it are written
// afresh.
//
// Every handler and every command keeps its failures to itself: the host
// sees results, never exceptions.
#include "CDtm.h"
#include "CatchReport.h"
#include "CSiteWork.h"
#include "ContourCommands.h"
#include "ContourDlg.h"
#include "ContourRecognition.h"
#include "DtmModule.h"
#include "PendingCommands.h"
#include "SlopeCommands.h"
#include "SlopeLink.h"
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

} // namespace

class CTUVLDtmApp : public ZcRxZrxApp {
public:
    ZcRx::AppRetCode OnInitApp(void* pkt) override
    {
        const ZcRx::AppRetCode r = ZcRxZrxApp::OnInitApp(pkt);
        InitZcUiDLL();
        setModuleInstance(m_hdllInstance);
        addContourDialogTemplate(m_hdllInstance);
        addSlopeDialogTemplates(m_hdllInstance);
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
            qvReportCaught(L"TUVLDtm::OnInitApp");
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
            qvReportCaught(L"TUVLDtm::OnUnloadApp");
            // The commands are removed below whatever happened here.
        }
        setModuleInstance(nullptr);
        return ZcRxZrxApp::OnUnloadApp(pkt);
    }

    ZcRx::AppRetCode OnLoadDwg(void* pkt) override
    {
        const ZcRx::AppRetCode r = ZcRxZrxApp::OnLoadDwg(pkt);
        // Every drawing knows the slope boundaries' application name.
        zcdbRegApp(kSlopeAppName);
        return r;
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
            // A failed store leaves the drawing without terrain records; the
            // save itself goes on.
            (void)gDtm->removeDtmData(db);
            (void)gDtm->appendDtmData(db);
            (void)gDtm->appendContLayerData(db);
        } catch (...) {
            qvReportCaught(L"TUVLDtm::OnSave");
            // The drawing is saved with the records as they were left.
        }
        return ZcRx::kRetOK;
    }
};

// ---- The registered functions: one line each --------------------------------------

namespace {

// clang-format off
void cmdTriangulate() { runTriangulate(gDtm); }
void cmdContour() { runContour(gDtm); }
void cmdBrkline() { runBrkline(gDtm); }
void cmdTriToFace() { runTriToFace(gDtm); }
void cmdDelFace() { runDelFace(gDtm); }
void cmdDelAllCont() { runDelAllCont(gDtm); }
void cmdContD() { runContD(gDtm); }
void cmdSetCont() { runSetCont(gDtm); }
void cmdDelDupPts() { runDelDupPts(gDtm); }
void cmdDelDtmData() { runDelDtmData(gDtm); }
void cmdDelTri() { runDelTri(gDtm); }
void cmdDelTriB() { runDelTriB(gDtm); }
void cmdSetTri() { runSetTri(gDtm); }
void cmdHatchTri() { runHatchTri(gDtm); }
void cmdEdtHatchTri() { runEdtHatchTri(gDtm); }
void cmdDelTriHatch() { runDelTriHatch(gDtm); }
void cmdSlpDel() { runSlpDel(gDtm); }
void cmdSlpRun() { runSlpRun(gDtm); }
void cmdSlpEdtArea() { runSlpEdtArea(gDtm); }
void cmdSlpDelAnnot() { runSlpDelAnnot(gDtm); }
void cmdSlpAnnot() { runSlpAnnot(gDtm); }
void cmdSlpClrEdt() { runSlpClrEdt(gDtm); }
void cmdSlpRptInfo() { runSlpRptInfo(gDtm); }
// clang-format on

} // namespace

} // namespace dtmplugin

using dtmplugin::CTUVLDtmApp;

// clang-format off
ZCED_ZRXCOMMAND_ENTRY(L"OMDTUVLDtm", L"_Triangulate", L"Triangulate", ZCRX_CMD_MODAL, &dtmplugin::cmdTriangulate)
ZCED_ZRXCOMMAND_ENTRY(L"OMDTUVLDtm", L"_Contour", L"Contour", ZCRX_CMD_MODAL, &dtmplugin::cmdContour)
ZCED_ZRXCOMMAND_ENTRY(L"OMDTUVLDtm", L"_Brkline", L"Brkline", ZCRX_CMD_MODAL, &dtmplugin::cmdBrkline)
ZCED_ZRXCOMMAND_ENTRY(L"OMDTUVLDtm", L"_TriToFace", L"TriToFace", ZCRX_CMD_MODAL, &dtmplugin::cmdTriToFace)
ZCED_ZRXCOMMAND_ENTRY(L"OMDTUVLDtm", L"_DelFace", L"DelFace", ZCRX_CMD_MODAL, &dtmplugin::cmdDelFace)
ZCED_ZRXCOMMAND_ENTRY(L"OMDTUVLDtm", L"_DelAllCont", L"DelAllCont", ZCRX_CMD_MODAL, &dtmplugin::cmdDelAllCont)
ZCED_ZRXCOMMAND_ENTRY(L"OMDTUVLDtm", L"_ContD", L"ContD", ZCRX_CMD_MODAL, &dtmplugin::cmdContD)
ZCED_ZRXCOMMAND_ENTRY(L"OMDTUVLDtm", L"_SetCont", L"SetCont", ZCRX_CMD_MODAL, &dtmplugin::cmdSetCont)
ZCED_ZRXCOMMAND_ENTRY(L"OMDTUVLDtm", L"_DelDupPts", L"DelDupPts", ZCRX_CMD_MODAL, &dtmplugin::cmdDelDupPts)
ZCED_ZRXCOMMAND_ENTRY(L"OMDTUVLDtm", L"_delDtmData", L"delDtmData", ZCRX_CMD_MODAL, &dtmplugin::cmdDelDtmData)
ZCED_ZRXCOMMAND_ENTRY(L"OMDTUVLDtm", L"_DelTri", L"DelTri", ZCRX_CMD_MODAL, &dtmplugin::cmdDelTri)
ZCED_ZRXCOMMAND_ENTRY(L"OMDTUVLDtm", L"_DelTriB", L"DelTriB", ZCRX_CMD_MODAL, &dtmplugin::cmdDelTriB)
ZCED_ZRXCOMMAND_ENTRY(L"OMDTUVLDtm", L"_SetTri", L"SetTri", ZCRX_CMD_MODAL, &dtmplugin::cmdSetTri)
ZCED_ZRXCOMMAND_ENTRY(L"OMDTUVLDtm", L"_HatchTri", L"HatchTri", ZCRX_CMD_MODAL, &dtmplugin::cmdHatchTri)
ZCED_ZRXCOMMAND_ENTRY(L"OMDTUVLDtm", L"_EdtHatchTri", L"EdtHatchTri", ZCRX_CMD_MODAL, &dtmplugin::cmdEdtHatchTri)
ZCED_ZRXCOMMAND_ENTRY(L"OMDTUVLDtm", L"_DelTriHatch", L"DelTriHatch", ZCRX_CMD_MODAL, &dtmplugin::cmdDelTriHatch)
ZCED_ZRXCOMMAND_ENTRY(L"OMDTUVLDtm", L"_SlpDel", L"SlpDel", ZCRX_CMD_MODAL, &dtmplugin::cmdSlpDel)
ZCED_ZRXCOMMAND_ENTRY(L"OMDTUVLDtm", L"_SlpRun", L"SlpRun", ZCRX_CMD_MODAL, &dtmplugin::cmdSlpRun)
ZCED_ZRXCOMMAND_ENTRY(L"OMDTUVLDtm", L"_SlpEdtArea", L"SlpEdtArea", ZCRX_CMD_MODAL, &dtmplugin::cmdSlpEdtArea)
ZCED_ZRXCOMMAND_ENTRY(L"OMDTUVLDtm", L"_SlpDelAnnot", L"SlpDelAnnot", ZCRX_CMD_MODAL, &dtmplugin::cmdSlpDelAnnot)
ZCED_ZRXCOMMAND_ENTRY(L"OMDTUVLDtm", L"_SlpAnnot", L"SlpAnnot", ZCRX_CMD_MODAL, &dtmplugin::cmdSlpAnnot)
ZCED_ZRXCOMMAND_ENTRY(L"OMDTUVLDtm", L"_SlpClrEdt", L"SlpClrEdt", ZCRX_CMD_MODAL, &dtmplugin::cmdSlpClrEdt)
ZCED_ZRXCOMMAND_ENTRY(L"OMDTUVLDtm", L"_SlpRptInfo", L"SlpRptInfo", ZCRX_CMD_MODAL, &dtmplugin::cmdSlpRptInfo)
// clang-format on
IMPLEMENT_ZRX_ENTRYPOINT(CTUVLDtmApp)
