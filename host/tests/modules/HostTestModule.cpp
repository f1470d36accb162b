// HostTestModule.cpp - a tiny plug-in module for the host's tests: it
// reports every message it receives, registers commands that prompt,
// select, draw, run host commands and show dialogs, keeps a record per
// document and writes a dictionary entry when a drawing is saved.
#include <algorithm>
#include <string>
#include <vector>

#include "HostDialog.h"
#include "ZcApDocManager.h"
#include "ZcDb.h"
#include "ZcEd.h"
#include "ZcRxZrxApp.h"

namespace {

// TOptions: a modal dialog of the module's own template, with the data
// exchange and handlers a plug-in's dialog has.
constexpr UINT kOptionsDialog = 122;

void addDialogTemplates(HINSTANCE module)
{
    using K = host::ControlKind;
    host::DialogTemplate t(kOptionsDialog, L"경사도 분석 설정", 180, 120);
    t.font = L"Tahoma";
    t.controls = {
        {K::Edit, 220, L"", 0, {60, 8, 50, 12}, L"폭"},
        {K::ComboBox, 221, L"", CBS_DROPDOWNLIST, {60, 24, 80, 60}, L"표기 내용"},
        {K::CheckBox, 255, L"격자 내 경사 별 색감 표시"},
        {K::Edit, 219, L"", WS_DISABLED, {60, 56, 50, 12}, L"시작 번호"},
        {K::PushButton, IDOK, L"확인", BS_DEFPUSHBUTTON},
        {K::PushButton, IDCANCEL, L"취소"},
    };
    host::addDialogTemplate(module, std::move(t));
}

class COptionsDlg : public CDialog {
public:
    COptionsDlg() : CDialog(kOptionsDialog) {}
    double width = 10;
    int annot = 0;
    int colorBySlope = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        CDialog::DoDataExchange(dx);
        DDX_Text(dx, 220, width);
        DDX_CBIndex(dx, 221, annot);
        DDX_Check(dx, 255, colorBySlope);
    }
    BOOL OnInitDialog() override
    {
        // Through a control object: the dialog's own window is no CComboBox.
        mAnnot.SubclassDlgItem(221, this);
        for (const wchar_t* s : {L"없슴", L"번호", L"경사"})
            mAnnot.AddString(s);
        return CDialog::OnInitDialog();
    }
    void OnColorBySlope() { GetDlgItem(219)->EnableWindow(IsDlgButtonChecked(255) ? TRUE : FALSE); }
    DECLARE_MESSAGE_MAP()

private:
    CComboBox mAnnot;
};

BEGIN_MESSAGE_MAP(COptionsDlg, CDialog)
ON_BN_CLICKED(255, &COptionsDlg::OnColorBySlope)
END_MESSAGE_MAP()

struct DocRecord {
    int uses = 0;
};
ZcApDataManager<DocRecord> gDocData;

const wchar_t* title(void* pkt)
{
    auto* doc = static_cast<ZcApDocument*>(pkt);
    return doc ? doc->docTitle() : L"?";
}

class CHostTestApp : public ZcRxZrxApp {
public:
    ZcRx::AppRetCode OnInitApp(void* pkt) override
    {
        ZcRx::AppRetCode r = ZcRxZrxApp::OnInitApp(pkt);
        addDialogTemplates(m_hdllInstance);
        zcutPrintf(L"\n[test] init");
        return r;
    }
    ZcRx::AppRetCode OnUnloadApp(void* pkt) override
    {
        zcutPrintf(L"\n[test] unload");
        return ZcRxZrxApp::OnUnloadApp(pkt);
    }
    ZcRx::AppRetCode OnLoadDwg(void* pkt) override
    {
        zcutPrintf(L"\n[test] load %s", title(pkt));
        zcdbRegApp(L"HOSTTEST");
        return ZcRxZrxApp::OnLoadDwg(pkt);
    }
    ZcRx::AppRetCode OnUnloadDwg(void* pkt) override
    {
        zcutPrintf(L"\n[test] unload %s", title(pkt));
        return ZcRxZrxApp::OnUnloadDwg(pkt);
    }
    ZcRx::AppRetCode OnSave(void* pkt) override
    {
        zcutPrintf(L"\n[test] save %s", title(pkt));
        // Leave a mark in the drawing being saved; a mark that cannot be
        // left fails the save, as a plug-in's store does.
        ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
        ZcDbDictionary* nod = nullptr;
        if (!db || db->getNamedObjectsDictionary(nod, ZcDb::kForWrite) != Zcad::eOk) {
            zcutPrintf(L"\n[test] cannot mark %s", title(pkt));
            return ZcRx::kRetError;
        }
        auto* xr = new ZcDbXrecord();
        resbuf* data = zcutBuildList(1, L"saved by the test module", 0);
        xr->setFromRbChain(*data);
        zcutRelRb(data);
        ZcDbObjectId id;
        if (nod->setAt(L"HOSTTEST_SAVED", xr, id) == Zcad::eOk)
            xr->close();
        else
            delete xr;
        nod->close();
        return ZcRx::kRetOK;
    }
    ZcRx::AppRetCode On_kQuitMsg(void*) override
    {
        zcutPrintf(L"\n[test] quit");
        return ZcRx::kRetOK;
    }

    // TDraw: a line between two points, tagged with the module's data.
    static void Draw()
    {
        ads_point a, b;
        if (zcedGetPoint(nullptr, L"\nFirst point: ", a) != RTNORM)
            return;
        if (zcedGetPoint(a, L"\nSecond point: ", b) != RTNORM)
            return;
        ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
        auto* line = new ZcDbLine(ZcGePoint3d(a[0], a[1], a[2]), ZcGePoint3d(b[0], b[1], b[2]));
        resbuf* xd = zcutBuildList(1001, L"HOSTTEST", 1000, L"TDRAW", 0);
        line->setXData(xd);
        zcutRelRb(xd);
        ZcDbBlockTableRecord* ms = nullptr;
        if (zcdbOpenObject(ms, db->modelSpaceId(), ZcDb::kForWrite) != Zcad::eOk) {
            delete line;
            return;
        }
        ZcDbObjectId id;
        if (ms->appendZcDbEntity(id, line) == Zcad::eOk)
            line->close();
        else
            delete line;
        ms->close();
        zcutPrintf(L"\n[test] line %s", id.handle().text().c_str());
    }

    // TAsk: a keyword, a distance, an integer and a text.
    static void Ask()
    {
        wchar_t kw[32];
        zcedInitGet(RSG_NONULL, L"Yes No");
        int rc = zcedGetKword(L"\nGo on? [Yes/No]: ", kw);
        zcutPrintf(L"\n[test] keyword %d %s", rc, rc == RTNORM ? kw : L"-");
        if (rc != RTNORM)
            return;
        double d = 0;
        rc = zcedGetDist(nullptr, L"\nDistance: ", &d);
        zcutPrintf(L"\n[test] distance %d %.3f", rc, d);
        int n = 0;
        rc = zcedGetInt(L"\nCount: ", &n);
        zcutPrintf(L"\n[test] count %d %d", rc, n);
        wchar_t text[64];
        rc = zcedGetString(1, L"\nName: ", text);
        zcutPrintf(L"\n[test] name %d %s", rc, rc == RTNORM ? text : L"-");
    }

    // TSelect: the handles of the entities on a layer, sorted.
    static void Select()
    {
        wchar_t layer[64];
        if (zcedGetString(0, L"\nLayer: ", layer) != RTNORM)
            return;
        resbuf* filter = zcutBuildList(8, layer, 0);
        ads_name ss;
        int rc = zcedSSGet(L"X", nullptr, nullptr, filter, ss);
        zcutRelRb(filter);
        std::vector<std::wstring> handles;
        if (rc == RTNORM) {
            std::int32_t n = 0;
            zcedSSLength(ss, &n);
            for (long i = 0; i < n; ++i) {
                ads_name en;
                ZcDbObjectId id;
                if (zcedSSName(ss, i, en) == RTNORM && zcdbGetObjectId(id, en) == Zcad::eOk)
                    handles.push_back(id.handle().text());
            }
            zcedSSFree(ss);
        }
        std::sort(handles.begin(), handles.end());
        std::wstring all;
        for (const std::wstring& h : handles)
            all += L" " + h;
        zcutPrintf(L"\n[test] selected%s", all.c_str());
    }

    // TDocData: the number of times this command ran in the current drawing.
    static void DocData() { zcutPrintf(L"\n[test] uses %d", ++gDocData.docData().uses); }

    // TNested: a line drawn by the host's LINE command run from code.
    static void Nested()
    {
        ads_point a{0, 0, 0}, b{5, 5, 0};
        int rc = zcedCommand(RTSTR, L"_LINE", RTPOINT, a, RTPOINT, b, RTSTR, L"", RTNONE);
        zcutPrintf(L"\n[test] nested %d", rc);
    }

    // TLoop: a long loop under the progress meter that stops on ESC.
    static void Loop()
    {
        zcedSetStatusBarProgressMeter(L"", 1, 100);
        int i = 1;
        for (; i <= 100; ++i) {
            zcedSetStatusBarProgressMeterPos(i);
            if (zcedUsrBrk())
                break;
        }
        zcedRestoreStatusBar();
        zcutPrintf(L"\n[test] loop stopped at %d", i);
    }

    // TOptions: the options dialog; what it gave back.
    static void Options()
    {
        COptionsDlg dlg;
        INT_PTR rc = dlg.DoModal();
        zcutPrintf(L"\n[test] options %s width %g annot %d colour %d",
                   rc == IDOK ? L"OK" : L"cancelled", dlg.width, dlg.annot, dlg.colorBySlope);
    }
};

} // namespace

ZCED_ZRXCOMMAND_ENTRY(L"HOSTTEST", L"_TDraw", L"TDraw", ZCRX_CMD_MODAL, &CHostTestApp::Draw)
ZCED_ZRXCOMMAND_ENTRY(L"HOSTTEST", L"_TAsk", L"TAsk", ZCRX_CMD_MODAL, &CHostTestApp::Ask)
ZCED_ZRXCOMMAND_ENTRY(L"HOSTTEST", L"_TSelect", L"TSelect", ZCRX_CMD_MODAL, &CHostTestApp::Select)
ZCED_ZRXCOMMAND_ENTRY(L"HOSTTEST", L"_TDocData", L"TDocData", ZCRX_CMD_MODAL,
                      &CHostTestApp::DocData)
ZCED_ZRXCOMMAND_ENTRY(L"HOSTTEST", L"_TNested", L"TNested", ZCRX_CMD_MODAL, &CHostTestApp::Nested)
ZCED_ZRXCOMMAND_ENTRY(L"HOSTTEST", L"_TLoop", L"TLoop", ZCRX_CMD_MODAL, &CHostTestApp::Loop)
ZCED_ZRXCOMMAND_ENTRY(L"HOSTTEST", L"_TOptions", L"TOptions", ZCRX_CMD_MODAL,
                      &CHostTestApp::Options)
IMPLEMENT_ZRX_ENTRYPOINT(CHostTestApp)
