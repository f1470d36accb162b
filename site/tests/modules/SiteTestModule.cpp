// SiteTestModule.cpp - a small plug-in module for the site-work library's
// session tests: it keeps one survey database for the host's life, binds it
// to the drawing a point file is read into, stores the lists when that
// drawing is saved, rebuilds them from the drawing when a drawing is loaded
// whose survey points differ from the list, and offers commands that import
// and export NEZ files, read the store and list the points.
#include <memory>
#include <string>

#include "CSiteWork.h"
#include "PointFileFormats.h"
#include "SiteUtil.h"
#include "ZcApDocManager.h"
#include "ZcDb.h"
#include "ZcEd.h"
#include "ZcRxZrxApp.h"

namespace {

std::unique_ptr<CSiteWork> gSite;

// The number of survey POINTs of the current drawing.
int surveyPointCount()
{
    resbuf* filter = zcutBuildList(RTDXF0, L"POINT", 1001, QV_APP_NAME, 0);
    ads_name ss;
    long n = 0;
    if (zcedSSGet(L"X", nullptr, nullptr, filter, ss) == RTNORM) {
        zcedSSLength(ss, &n);
        zcedSSFree(ss);
    }
    zcutRelRb(filter);
    return static_cast<int>(n);
}

bool askPath(const wchar_t* prompt, wchar_t (&path)[512])
{
    return zcedGetString(1, prompt, path) == RTNORM && path[0] != L'\0';
}

class CSiteTestApp : public ZcRxZrxApp {
public:
    ZcRx::AppRetCode OnInitApp(void* pkt) override
    {
        ZcRx::AppRetCode r = ZcRxZrxApp::OnInitApp(pkt);
        gSite = std::make_unique<CSiteWork>();
        gSite->SetPDoc(zcDocManagerPtr()->curDocument());
        registerAllPointFileFormats();
        return r;
    }
    ZcRx::AppRetCode OnUnloadApp(void* pkt) override
    {
        gSite.reset();
        return ZcRxZrxApp::OnUnloadApp(pkt);
    }
    ZcRx::AppRetCode OnLoadDwg(void* pkt) override
    {
        zcdbRegApp(QV_APP_NAME);
        if (gSite && surveyPointCount() != gSite->GetNOfPts())
            zcutPrintf(L"\n[site] %d 측점을 도면에서 찾았습니다.", gSite->extractSurvPoints());
        return ZcRxZrxApp::OnLoadDwg(pkt);
    }
    ZcRx::AppRetCode OnUnloadDwg(void* pkt) override
    {
        // The lists index the drawing that goes away.
        if (gSite && gSite->GetPDoc() == pkt) {
            gSite->closeNez();
            gSite->SetPDoc(nullptr);
        }
        return ZcRxZrxApp::OnUnloadDwg(pkt);
    }
    ZcRx::AppRetCode OnSave(void* pkt) override
    {
        if (gSite && pkt != nullptr && gSite->GetPDoc() == pkt)
            // The tests read what the save left in the drawing.
            (void)gSite->updateTopoData(static_cast<ZcApDocument*>(pkt)->database());
        return ZcRx::kRetOK;
    }

    // SiteImport: reads a point file by its extension into the drawing.
    static void Import()
    {
        wchar_t path[512];
        if (!gSite || !askPath(L"\n점 파일: ", path))
            return;
        const PointFileFormat* format = pointFileFormatForPath(path);
        if (format == nullptr)
            return;
        gSite->closeNez();
        format->read(*gSite, path, zcdbHostApplicationServices()->workingDatabase());
        zcutPrintf(L"\n%d 측점이 입력되었습니다.", gSite->GetNOfPts());
        // The zoom is only for the eye.
        (void)SiteUtil::ArxZoomExt();
        gSite->SetPDoc(zcDocManagerPtr()->curDocument());
    }
    // SiteSaveNez: writes the listed points.
    static void SaveNez()
    {
        wchar_t path[512];
        if (gSite && askPath(L"\nNEZ 파일: ", path))
            zcutPrintf(L"\n[site] saveNez %d", gSite->saveNez(gSite->pointHandles, path));
    }
    // SiteReadTopo: the lists from the store of the drawing.
    static void ReadTopo()
    {
        if (!gSite)
            return;
        const int rc = gSite->readTopoData(zcdbHostApplicationServices()->workingDatabase());
        zcutPrintf(L"\n[site] readTopoData %d: %d 측점, %d 현황선", rc, gSite->GetNOfPts(),
                   static_cast<int>(gSite->segments.size()));
        gSite->SetPDoc(zcDocManagerPtr()->curDocument());
    }
};

} // namespace

ZCED_ZRXCOMMAND_ENTRY(L"SITETEST", L"_SiteImport", L"SiteImport", ZCRX_CMD_MODAL,
                      &CSiteTestApp::Import)
ZCED_ZRXCOMMAND_ENTRY(L"SITETEST", L"_SiteSaveNez", L"SiteSaveNez", ZCRX_CMD_MODAL,
                      &CSiteTestApp::SaveNez)
ZCED_ZRXCOMMAND_ENTRY(L"SITETEST", L"_SiteReadTopo", L"SiteReadTopo", ZCRX_CMD_MODAL,
                      &CSiteTestApp::ReadTopo)
IMPLEMENT_ZRX_ENTRYPOINT(CSiteTestApp)
