// TerrainTestModule.cpp - a small plug-in module for the terrain library's
// script tests. It plays both plug-ins of the suite as far as the terrain
// model needs them: it keeps a survey database and a published terrain
// model for the host's life, writes the terrain records when the bound
// drawing is saved, and offers the library's calls as commands: point-file
// import, break lines, point-pair break lines, the triangulation, triangle
// deletion, elevation queries and the faces between two polylines.
#include <memory>
#include <string>
#include <vector>

#include "CDtm.h"
#include "CSiteWork.h"
#include "ZcApDocManager.h"
#include "SiteUtil.h"
#include "ZcDb.h"
#include "ZcDbEntities.h"
#include "ZcEd.h"
#include "ZcMem.h"
#include "ZcRxZrxApp.h"

namespace {

std::unique_ptr<CSiteWork> gSite;
std::unique_ptr<CDtm> gDtm;

ZcDbDatabase* workingDb()
{
    return zcdbHostApplicationServices()->workingDatabase();
}

// The handle of the listed point with the number asked for.
bool askPoint(const wchar_t* prompt, std::wstring& handle)
{
    wchar_t number[32];
    if (zcedGetString(0, prompt, number) != RTNORM)
        return false;
    SurvPoint pt;
    if (gSite->getPtByEigen(number, gSite->pointHandles, pt) != 0) {
        zcutPrintf(L"\n[terrain] no point %s", number);
        return false;
    }
    handle = pt.handle;
    return true;
}

class CTerrainTestApp : public ZcRxZrxApp {
public:
    ZcRx::AppRetCode OnInitApp(void* pkt) override
    {
        ZcRx::AppRetCode r = ZcRxZrxApp::OnInitApp(pkt);
        gSite = std::make_unique<CSiteWork>();
        gSite->SetPDoc(zcDocManagerPtr()->curDocument());
        gDtm = std::make_unique<CDtm>();
        SetQVDtm(gDtm.get());
        gDtm->drawMode = 0;
        CDtm::SetDisplayElevInDelTri(false);
        return r;
    }
    ZcRx::AppRetCode OnUnloadApp(void* pkt) override
    {
        SetQVDtm(nullptr);
        gDtm.reset();
        gSite.reset();
        return ZcRxZrxApp::OnUnloadApp(pkt);
    }
    ZcRx::AppRetCode OnLoadDwg(void* pkt) override
    {
        zcdbRegApp(QV_APP_NAME);
        return ZcRxZrxApp::OnLoadDwg(pkt);
    }
    ZcRx::AppRetCode OnSave(void*) override
    {
        if (!gSite || !gDtm || zcDocManagerPtr()->curDocument() != gSite->GetPDoc())
            return ZcRx::kRetOK;
        ZcDbDatabase* db = workingDb();
        const int removed = gDtm->removeDtmData(db);
        const int written = gDtm->appendDtmData(db);
        const int layers = gDtm->appendContLayerData(db);
        zcutPrintf(L"\n[terrain] records %d %d %d", removed, written, layers);
        return ZcRx::kRetOK;
    }

    // TNez: survey points from a NEZ file.
    static void Nez()
    {
        wchar_t path[512];
        if (zcedGetString(1, L"\nPoint file: ", path) != RTNORM)
            return;
        zcdbRegApp(QV_APP_NAME);
        // The tests read the point count from the transcript.
        (void)gSite->openNez(path, workingDb());
        gSite->SetPDoc(zcDocManagerPtr()->curDocument());
        zcutPrintf(L"\n[terrain] %d points", gSite->GetNOfPts());
    }

    // TBreak: a segment between two points, made a break line.
    static void Break()
    {
        std::wstring h1, h2;
        if (!askPoint(L"\nFirst point: ", h1) || !askPoint(L"\nSecond point: ", h2))
            return;
        if (gSite->addSegment(CString(h1), CString(h2), L"SEGMENT", true, false) != 0)
            return;
        ConnectData rec = gSite->segments.back();
        zcutPrintf(L"\n[terrain] break line %d", gSite->addBrkSeg(rec));
    }

    // TPair: a point-pair break line of the model, stored at once.
    static void Pair()
    {
        std::wstring h1, h2;
        if (!askPoint(L"\nFirst point: ", h1) || !askPoint(L"\nSecond point: ", h2))
            return;
        const bool added = gDtm->AddPtBrkline(h1.c_str(), h2.c_str());
        zcutPrintf(L"\n[terrain] pair %d, stored %d", added ? 1 : 0,
                   gDtm->appendPtBrklineToDict(workingDb()));
    }

    // TTin: the triangulation, as the terrain plug-in runs it.
    static void Tin()
    {
        gDtm->packSteinerPoints();
        gDtm->setPointList(gSite->pointHandles);
        if (!gSite->breakList.empty())
            gDtm->setBrkSegList(gSite->breakList, false);
        const int rc = gDtm->Tin();
        zcutPrintf(L"\n[terrain] Tin %d: %d points, %d triangles, %d edges, %d break lines", rc,
                   gDtm->getNOfPts(), gDtm->getNOfTri(), gDtm->getNOfEdges(),
                   gDtm->GetNOfBrkline());
    }

    // TDel: deletes the triangle under a point and keeps the point in the
    // drawing's deletion list.
    static void Del()
    {
        ads_point p;
        if (zcedGetPoint(nullptr, L"\nPoint in the triangle: ", p) != RTNORM)
            return;
        const int deleted = gDtm->deleteTriangle(p);
        if (deleted == 1) {
            double* xs = nullptr;
            double* ys = nullptr;
            const int n = gDtm->readTriDelList(xs, ys, workingDb());
            std::vector<double> x(xs, xs + (n > 0 ? n : 0)), y(ys, ys + (n > 0 ? n : 0));
            zcdbFree(xs);
            zcdbFree(ys);
            x.push_back(p[0]);
            y.push_back(p[1]);
            // The tests read the stored list back from the drawing.
            (void)gDtm->appendTriDelList(x.data(), y.data(), static_cast<int>(x.size()),
                                         workingDb());
        }
        zcutPrintf(L"\n[terrain] deleted %d", deleted);
    }

    // TElev: the elevation at a point (type 0).
    static void Elev()
    {
        ads_point p;
        if (zcedGetPoint(nullptr, L"\nPoint: ", p) != RTNORM)
            return;
        const double z = gDtm->getElevTE(p[0], p[1], 0);
        if (z == kNoValue)
            zcutPrintf(L"\n[terrain] no elevation");
        else
            zcutPrintf(L"\n[terrain] elevation %.3f", z);
    }

    // TFacing: the faces between two picked polylines, added to the drawing.
    static void Facing()
    {
        ads_name first, second;
        ads_point at;
        ZcDbObjectId a, b;
        if (zcedEntSel(L"\nFirst polyline: ", first, at) != RTNORM ||
            zcedEntSel(L"\nSecond polyline: ", second, at) != RTNORM ||
            zcdbGetObjectId(a, first) != Zcad::eOk || zcdbGetObjectId(b, second) != Zcad::eOk)
            return;
        std::vector<ZcDbFace*> faces;
        const int rc = CDtm::facingPolylines(a, b, faces);
        int added = 0;
        for (ZcDbFace* face : faces) {
            ZcDbObjectId id;
            if (SiteUtil::appendEntity(id, face, true) == 0)
                ++added;
            else
                delete face;
        }
        zcutPrintf(L"\n[terrain] faces %d: %d", rc, added);
    }
};

} // namespace

ZCED_ZRXCOMMAND_ENTRY(L"TERRAINTEST", L"_TNez", L"TNez", ZCRX_CMD_MODAL, &CTerrainTestApp::Nez)
ZCED_ZRXCOMMAND_ENTRY(L"TERRAINTEST", L"_TBreak", L"TBreak", ZCRX_CMD_MODAL,
                      &CTerrainTestApp::Break)
ZCED_ZRXCOMMAND_ENTRY(L"TERRAINTEST", L"_TPair", L"TPair", ZCRX_CMD_MODAL, &CTerrainTestApp::Pair)
ZCED_ZRXCOMMAND_ENTRY(L"TERRAINTEST", L"_TTin", L"TTin", ZCRX_CMD_MODAL, &CTerrainTestApp::Tin)
ZCED_ZRXCOMMAND_ENTRY(L"TERRAINTEST", L"_TDel", L"TDel", ZCRX_CMD_MODAL, &CTerrainTestApp::Del)
ZCED_ZRXCOMMAND_ENTRY(L"TERRAINTEST", L"_TElev", L"TElev", ZCRX_CMD_MODAL, &CTerrainTestApp::Elev)
ZCED_ZRXCOMMAND_ENTRY(L"TERRAINTEST", L"_TFacing", L"TFacing", ZCRX_CMD_MODAL,
                      &CTerrainTestApp::Facing)
IMPLEMENT_ZRX_ENTRYPOINT(CTerrainTestApp)
