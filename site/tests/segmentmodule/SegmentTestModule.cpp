// SegmentTestModule.cpp - a plug-in module for the script cases of the
// site-work library. Like the survey-point plug-in it owns the survey
// database, rebuilds the point and segment lists from each drawing that is
// loaded and stores them when the drawing is saved; its commands call the
// library directly:
//   TNez      reads a NEZ file into the drawing
//   TConnect  joins the listed points by code
//   TBreakAll makes every segment a break line, as the break-line command does
//   TShow     prints the segments, their break flags and the break list
//   TStore    replaces the lists by those stored in the drawing
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CSiteWork.h"
#include "ZcApDocManager.h"
#include "ZcDb.h"
#include "ZcEd.h"
#include "ZcRxZrxApp.h"

namespace {

std::unique_ptr<CSiteWork> gSite;

// The point number of a handle, "?" when it does not read.
std::wstring numberOf(const wchar_t* handle)
{
    SurvPoint pt;
    return gSite->getPointData(CString(handle), pt) == 0 ? std::wstring(pt.pointNo) : L"?";
}

class CSegmentTestApp : public ZcRxZrxApp {
public:
    ZcRx::AppRetCode OnInitApp(void* pkt) override
    {
        ZcRx::AppRetCode r = ZcRxZrxApp::OnInitApp(pkt);
        gSite = std::make_unique<CSiteWork>();
        gSite->SetPDoc(zcDocManagerPtr()->curDocument());
        return r;
    }
    ZcRx::AppRetCode OnUnloadApp(void* pkt) override
    {
        gSite.reset();
        return ZcRxZrxApp::OnUnloadApp(pkt);
    }
    ZcRx::AppRetCode OnLoadDwg(void* pkt) override
    {
        if (gSite) {
            zcdbRegApp(gSite->appName);
            gSite->SetPDoc(static_cast<ZcApDocument*>(pkt));
            gSite->extractSurvPoints();
            gSite->extractSegments(nullptr);
        }
        return ZcRxZrxApp::OnLoadDwg(pkt);
    }
    ZcRx::AppRetCode OnSave(void*) override
    {
        if (gSite)
            // The tests read what the save left in the drawing.
            (void)gSite->updateTopoData(zcdbHostApplicationServices()->workingDatabase());
        return ZcRx::kRetOK;
    }

    static void Nez()
    {
        wchar_t path[512] = {};
        if (zcedGetString(1, L"\nPoint file: ", path) != RTNORM)
            return;
        zcdbRegApp(gSite->appName);
        // The tests read the point count printed next.
        (void)gSite->openNez(path, zcdbHostApplicationServices()->workingDatabase());
        zcutPrintf(L"\n[site] %d points", gSite->GetNOfPts());
    }

    static void Connect()
    {
        std::vector<CString> handles = gSite->pointHandles;
        zcutPrintf(L"\n[site] %d segments made", gSite->connectAllCode(handles));
    }

    static void BreakAll()
    {
        gSite->setAllSegBrk();
        for (ConnectData& rec : gSite->breakList) {
            rec.brk = true;
            // The tests read the flags from the drawing.
            (void)gSite->setBrkSeg(rec);
        }
        zcutPrintf(L"\n[site] %d break lines", static_cast<int>(gSite->breakList.size()));
    }

    // Sorted, so that lists rebuilt in another order print alike.
    static void Show()
    {
        std::vector<std::wstring> lines;
        for (const ConnectData& rec : gSite->segments) {
            ads_name ent;
            ConnectData onLine;
            const bool live = zcdbHandEnt(rec.lineHandle, ent) == RTNORM &&
                              gSite->getSegmentData(ent, onLine) == 0;
            lines.push_back(numberOf(rec.pt1Handle) + L"-" + numberOf(rec.pt2Handle) +
                            (rec.brk ? L" break" : L" plain") +
                            (live ? (onLine.brk ? L" BRK=1" : L" BRK=0") : L" no line"));
        }
        std::sort(lines.begin(), lines.end());
        zcutPrintf(L"\n[site] %d points, %d segments, %d break lines", gSite->GetNOfPts(),
                   static_cast<int>(gSite->segments.size()),
                   static_cast<int>(gSite->breakList.size()));
        for (const std::wstring& line : lines)
            zcutPrintf(L"\n[site]   %s", line.c_str());
    }

    static void Store()
    {
        const int rc = gSite->readTopoData(zcdbHostApplicationServices()->workingDatabase());
        zcutPrintf(L"\n[site] store read: %d", rc);
    }
};

} // namespace

ZCED_ZRXCOMMAND_ENTRY(L"SEGTEST", L"_TNez", L"TNez", ZCRX_CMD_MODAL, &CSegmentTestApp::Nez)
ZCED_ZRXCOMMAND_ENTRY(L"SEGTEST", L"_TConnect", L"TConnect", ZCRX_CMD_MODAL,
                      &CSegmentTestApp::Connect)
ZCED_ZRXCOMMAND_ENTRY(L"SEGTEST", L"_TBreakAll", L"TBreakAll", ZCRX_CMD_MODAL,
                      &CSegmentTestApp::BreakAll)
ZCED_ZRXCOMMAND_ENTRY(L"SEGTEST", L"_TShow", L"TShow", ZCRX_CMD_MODAL, &CSegmentTestApp::Show)
ZCED_ZRXCOMMAND_ENTRY(L"SEGTEST", L"_TStore", L"TStore", ZCRX_CMD_MODAL, &CSegmentTestApp::Store)
IMPLEMENT_ZRX_ENTRYPOINT(CSegmentTestApp)
