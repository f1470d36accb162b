// SlopeCommandsTestModule.cpp - a stand-in of the terrain plug-in for the
// cadhost script cases of the slope commands, until the module shell
// exists: it creates and publishes a terrain model and a slope manager,
// keeps one options record per drawing, and offers SlpRun, SlpRptInfo and
// SlpClrEdt with TTin, which triangulates the survey points.
#include "CDtm.h"
#include "CSiteWork.h"
#include "CSlopeManager.h"
#include "SlopeCommands.h"
#include "ZcApDocManager.h"
#include "ZcRxZrxApp.h"

namespace {

CDtm* gModel = nullptr;
CSlopeManager* gManager = nullptr;
ZcApDataManager<CDocData> gDocData;

class CSlopeTestApp : public ZcRxZrxApp {
public:
    ZcRx::AppRetCode OnInitApp(void* pkt) override
    {
        ZcRx::AppRetCode r = ZcRxZrxApp::OnInitApp(pkt);
        addSlopeDialogTemplates(m_hdllInstance);
        if (GetQVMain()) {
            gModel = new CDtm();
            SetQVDtm(gModel);
            zcdbRegApp(L"SLOPEMAN");
            gManager = new CSlopeManager();
            SetQVSlope(gManager);
        }
        return r;
    }
    ZcRx::AppRetCode OnUnloadApp(void* pkt) override
    {
        SetQVDtm(nullptr);
        delete gModel;
        gModel = nullptr;
        SetQVSlope(nullptr);
        delete gManager;
        gManager = nullptr;
        return ZcRxZrxApp::OnUnloadApp(pkt);
    }
    ZcRx::AppRetCode OnLoadDwg(void* pkt) override
    {
        zcdbRegApp(L"SLOPEMAN");
        return ZcRxZrxApp::OnLoadDwg(pkt);
    }

    static void Tin()
    {
        CSiteWork* site = GetQVMain();
        if (!site || !gModel)
            return;
        gModel->packSteinerPoints();
        gModel->setPointList(site->pointHandles);
        zcutPrintf(L"\n%d triangles", gModel->Tin() == 1 ? gModel->getNOfTri() : 0);
    }
    static void SlpRun() { runSlpRun(gModel); }
    static void SlpRptInfo() { runSlpRptInfo(gModel); }
    static void SlpClrEdt() { runSlpClrEdt(gModel); }
};

} // namespace

CDocData& currentDocData()
{
    return gDocData.docData();
}

ZCED_ZRXCOMMAND_ENTRY(L"SLOPETEST", L"_TTin", L"TTin", ZCRX_CMD_MODAL, &CSlopeTestApp::Tin)
ZCED_ZRXCOMMAND_ENTRY(L"SLOPETEST", L"_SlpRun", L"SlpRun", ZCRX_CMD_MODAL, &CSlopeTestApp::SlpRun)
ZCED_ZRXCOMMAND_ENTRY(L"SLOPETEST", L"_SlpRptInfo", L"SlpRptInfo", ZCRX_CMD_MODAL, &CSlopeTestApp::SlpRptInfo)
ZCED_ZRXCOMMAND_ENTRY(L"SLOPETEST", L"_SlpClrEdt", L"SlpClrEdt", ZCRX_CMD_MODAL, &CSlopeTestApp::SlpClrEdt)
IMPLEMENT_ZRX_ENTRYPOINT(CSlopeTestApp)
