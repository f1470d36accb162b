// TriSettingsDlg.cpp - SetTri: the command, the tab dialog "삼각망 설정"
// and its four pages, with their templates.
//
// Each "설정" stores its choice at once and closes the dialog; the command
// opens it again on the tab the user was on, so that every page shows what
// is stored now. Toggles of the point page that were not applied go with
// the dialog.
#include "TriSettings.h"

#include "CDtm.h"
#include "CIntVarSet.h"
#include "CSiteWork.h"
#include "DtmMessages.h"
#include "DtmModule.h"
#include "HostCrt.h"
#include "HostFormat.h"
#include "PointListGrid.h"
#include "SiteUtil.h"
#include "ZcEd.h"

namespace {

// Control ids shared by the templates, the data exchange and the message maps below.
// CSetTriLayer::placeholder() gives 236 as a plain number, so kLayerGrid cannot change without it.
enum : int {
    kTabs = 235,
    kFind = 200,
    kZeroElevation = 203,
    kAngle = 220,
    kLayerGrid = 236,
    kPointGrid = 237,
};

// The tabs, in order, with the pages' templates.
constexpr const wchar_t* kCodeTab = L"코드별 설정";
constexpr const wchar_t* kLayerTab = L"도면층별 설정";
constexpr const wchar_t* kPointTab = L"측점별 설정";
constexpr const wchar_t* kAngleTab = L"최소각 설정";

// The largest angle accepted, 33 itself included. The note on the angle page states the same limit
// as text and has to follow any change here.
constexpr double kMaxAngle = 33.0;

// Redraws the drawing without the redraw's echo on the command line.
void quietRedraw()
{
    // A named object, so that it lives until the redraw has run; an unnamed temporary would be
    // destroyed before it.
    CIntVarSet echo(L"CMDECHO", 0);
    (void)SiteUtil::redraw();
}

// The pages' way out of a tab: the markers of shown points go, and the
// page is hidden.
BOOL leavePage(CWnd& page)
{
    quietRedraw();
    page.ShowWindow(SW_HIDE);
    return TRUE;
}

// One pass over the survey points with the status-bar progress meter: f(i,
// point) for every point that can be read.
template <class F> void forEachPoint(CSiteWork& site, F f)
{
    // f gets the point's place in pointHandles, not a count of the points read: with three handles
    // of which the second cannot be read, it is called with 0 and 2. That makes the index fit for
    // setPtAttrib. The number of handles is taken once before the loop, so f may change points but
    // must not add or remove any.
    ProgressMeterGuard meter;
    meter.start();
    const long long n = static_cast<long long>(site.pointHandles.size());
    for (long long i = 0; i < n; ++i) {
        meter.setProgress(i + 1, n);
        SurvPoint pt;
        if (site.getPointData(site.pointHandles[static_cast<std::size_t>(i)], pt) != 0)
            continue;
        f(static_cast<int>(i), pt);
    }
}

// Sets (state 1) or clears (state 0) the exclusion bit of point index when
// it differs, storing the point. A point that cannot be stored keeps its
// state; the others go on.
void setExcluded(CSiteWork& site, int index, const SurvPoint& pt, int state)
{
    // Any attribute value other than 1 counts as included. Comparing first means that only points
    // whose state really changes are stored, so pt must be the record read at index.
    const int now = site.getPtAttrib(pt, attrNoTin) == 1 ? 1 : 0;
    if (now != state)
        (void)site.setPtAttrib(index, attrNoTin, state, true);
}

} // namespace

// Registers the five templates under the IDD of the class that uses each one; the dialogs are
// opened by these ids, so this has to run before the command does.
void addTriSettingsTemplates(HINSTANCE module)
{
    using K = host::ControlKind;
    {
        host::DialogTemplate t(CSetTriMain::IDD, L"삼각망 설정", 245, 181);
        t.font = L"Tahoma";
        t.controls = {
            {K::Tab, kTabs, L"", 0, {4, 0, 237, 161}},
            {K::PushButton, IDOK, L"OK", BS_DEFPUSHBUTTON, {4, 164, 50, 14}, L"", true},
            {K::PushButton, IDCANCEL, L"닫기", 0, {190, 164, 50, 14}},
        };
        host::addDialogTemplate(module, std::move(t));
    }
    // Every page is a 233 by 145 child window, which fits the 237 by 161 tab control and leaves 16
    // units of height for the row of tabs. The controls come by value so that they can be moved
    // into the template.
    auto page = [&](UINT id, std::vector<host::ControlTemplate> controls) {
        host::DialogTemplate t(id, L"", 233, 145);
        t.style = WS_CHILD;
        t.font = L"Tahoma";
        t.controls = std::move(controls);
        host::addDialogTemplate(module, std::move(t));
    };
    // The sunken static marks where the grid goes. It can keep the general id IDC_STATIC, which
    // placeholder() returns, because it is the only static on this page.
    page(CSetTriCode::IDD, {
                               {K::Static, IDC_STATIC, L"", SS_SUNKEN, {0, 0, 233, 125}},
                               {K::PushButton, IDOK, L"설정", BS_DEFPUSHBUTTON, {120, 128, 50, 14}},
                               {K::PushButton, kFind, L"찾기", 0, {176, 128, 50, 14}},
                               {K::PushButton, IDCANCEL, L"Cancel", 0, {4, 128, 10, 10}, L"", true},
                           });
    page(CSetTriLayer::IDD,
         {
             {K::Static, kLayerGrid, L"", SS_SUNKEN, {0, 0, 233, 125}},
             {K::PushButton, IDOK, L"설정", BS_DEFPUSHBUTTON, {120, 128, 50, 14}},
             {K::PushButton, kFind, L"찾기", 0, {176, 128, 50, 14}},
             {K::PushButton, IDCANCEL, L"Cancel", 0, {4, 128, 10, 10}, L"", true},
         });
    page(CSetTriPt::IDD, {
                             {K::Static, kPointGrid, L"", SS_SUNKEN, {0, 0, 233, 125}},
                             {K::PushButton, IDOK, L"설정", BS_DEFPUSHBUTTON, {64, 128, 50, 14}},
                             {K::PushButton, kZeroElevation, L"[Z≤0] 설정", 0, {120, 128, 50, 14}},
                             {K::PushButton, kFind, L"찾기", 0, {176, 128, 50, 14}},
                             {K::PushButton, IDCANCEL, L"Cancel", 0, {4, 128, 10, 10}, L"", true},
                         });
    page(CSetTriAng::IDD,
         {
             {K::GroupBox, IDC_STATIC, L"각 설정", 0, {6, 4, 220, 34}},
             {K::Edit, kAngle, L"", 0, {100, 16, 60, 12}, L"최소각(도)  :  "},
             {K::GroupBox, IDC_STATIC, L"참고", 0, {6, 44, 220, 44}},
             {K::Static, IDC_STATIC, L"최소각의 최소값은 0도", 0, {14, 56, 200, 10}},
             {K::Static, IDC_STATIC, L"최소각의 최대값은 33도 입니다.", 0, {14, 70, 200, 10}},
             {K::PushButton, IDOK, L"설정", BS_DEFPUSHBUTTON, {176, 128, 50, 14}},
             {K::PushButton, IDCANCEL, L"Cancel", 0, {4, 128, 10, 10}, L"", true},
         });
}

// ---- Code and layer pages -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSetTriNamePage, CZcUiTabChildDialog)
ON_BN_CLICKED(kFind, &CSetTriNamePage::OnFind)
END_MESSAGE_MAP()

void CSetTriNamePage::DoDataExchange(CDataExchange* dx)
{
    CZcUiTabChildDialog::DoDataExchange(dx);
    DDX_Control(dx, IDOK, mSet);
    DDX_Control(dx, kFind, mFind);
}

// Gathers the state of each name in one pass, then shows the names in the map's order. The row
// count must be set before the grid is attached, because the grid's set-up reads it; the texts can
// only follow afterwards.
BOOL CSetTriNamePage::OnInitDialog()
{
    CZcUiTabChildDialog::OnInitDialog();
    CSiteWork* site = GetQVMain();
    if (!site || site->pointHandles.empty()) {
        noPoints();
        EndDialog(IDCANCEL);
        return TRUE;
    }
    mStates.clear();
    forEachPoint(*site, [&](int, const SurvPoint& pt) {
        std::wstring name;
        if (!nameOf(*site, pt, name))
            return;
        const int state = site->getPtAttrib(pt, attrNoTin) == 1 ? 1 : 0;
        const auto [it, added] = mStates.emplace(name, state);
        // The first point of a name sets its state and a differing one turns it to 2. Points with
        // 0, 0 and 1 give 0, 0 and then 2; from there it stays 2, since no point's state equals 2.
        if (!added && it->second != state)
            it->second = 2;
    });
    // Pointers into mStates, valid because the map is not changed again while the list is filled.
    std::vector<const std::pair<const std::wstring, int>*> listed;
    for (const auto& entry : mStates)
        if (entry.first != steinerName())
            listed.push_back(&entry);
    NameStateGrid& g = grid();
    // Without names the grid still shows ten blank rows. Their empty name cells keep clicks from
    // changing them and make OnOK pass over them.
    g.rowCount = listed.empty() ? 10 : static_cast<int>(listed.size());
    g.AttachGrid(this, static_cast<UINT>(placeholder()));
    // Indexed by the state in mStates, so the order must stay included, excluded, mixed.
    const wchar_t* texts[] = {kStateIncluded, kStateExcluded, kStateMixed};
    for (std::size_t r = 0; r < listed.size(); ++r) {
        const long row = static_cast<long>(r);
        g.QuickSetText(0, row, listed[r]->first.c_str());
        g.QuickSetText(1, row, texts[listed[r]->second]);
        g.QuickSetAlignment(0, row, UG_ALIGNRIGHT);
        g.QuickSetAlignment(1, row, UG_ALIGNRIGHT);
    }
    g.RedrawAll();
    return TRUE;
}

// The choice is read back from the grid's texts, not from mStates, which still holds the states
// found at opening. It takes two passes: the rows give a state for each name, then each point is
// looked up by its name.
void CSetTriNamePage::OnOK()
{
    CSiteWork* site = GetQVMain();
    if (!site)
        return;
    // Only the rows the user can read as "YES" or "NO" decide: a row still
    // reading "Custom" keeps its points as they are.
    std::map<std::wstring, int> chosen;
    NameStateGrid& g = grid();
    for (long r = 0; r < g.GetNumberRows(); ++r) {
        CString name, state;
        g.QuickGetText(0, r, &name);
        g.QuickGetText(1, r, &state);
        if (name.IsEmpty())
            continue;
        if (_wcsicmp(state.GetString(), kStateIncluded) == 0)
            chosen[name.GetString()] = 0;
        else if (_wcsicmp(state.GetString(), kStateExcluded) == 0)
            chosen[name.GetString()] = 1;
    }
    // Points are named by the same nameOf that built the list, so the names match exactly. With
    // "A" at "YES" and "B" at "Custom", only the points of "A" are found in chosen; Steiner points
    // have no row and are passed over as well.
    forEachPoint(*site, [&](int i, const SurvPoint& pt) {
        std::wstring name;
        if (!nameOf(*site, pt, name))
            return;
        const auto it = chosen.find(name);
        if (it != chosen.end())
            setExcluded(*site, i, pt, it->second);
    });
    CZcUiTabChildDialog::OnOK();
}

BOOL CSetTriNamePage::OnTabChanging()
{
    return leavePage(*this);
}

void CSetTriNamePage::OnFind()
{
    grid().FindDialog();
}

bool CSetTriCode::nameOf(CSiteWork&, const SurvPoint& point, std::wstring& name)
{
    // A point without a code has no row, so this page never changes it.
    if (point.code[0] == L'\0')
        return false;
    name = point.code;
    return true;
}

void CSetTriCode::noPoints()
{
    AfxMessageBox(dtmmsg::kSetTriNoPoints, MB_ICONINFORMATION | MB_TOPMOST);
}

bool CSetTriLayer::nameOf(CSiteWork&, const SurvPoint& point, std::wstring& name)
{
    ZcDbObjectId id;
    // The layer is read from the point's entity in the drawing, not from the survey record. A
    // point whose handle leads to no entity, or whose layer cannot be read, stays off the list and
    // keeps its state.
    if (SiteUtil::handleStrToObjId(point.handle, id) != 0)
        return false;
    wchar_t* layer = SiteUtil::getEntLayer(id);
    if (!layer)
        return false;
    name = layer;
    // The buffer is ours to release, and only after name has taken its copy.
    zcutDelBuffer(layer);
    return true;
}

// ---- Point page -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSetTriPt, CZcUiTabChildDialog)
ON_BN_CLICKED(kZeroElevation, &CSetTriPt::OnZeroElevation)
ON_BN_CLICKED(kFind, &CSetTriPt::OnFind)
END_MESSAGE_MAP()

void CSetTriPt::DoDataExchange(CDataExchange* dx)
{
    CZcUiTabChildDialog::DoDataExchange(dx);
    DDX_Control(dx, IDOK, mSet);
    DDX_Control(dx, kFind, mFind);
    DDX_Control(dx, kZeroElevation, mZero);
}

BOOL CSetTriPt::OnInitDialog()
{
    CZcUiTabChildDialog::OnInitDialog();
    CSiteWork* site = GetQVMain();
    // Without a database n is 0 as well, so the return for an empty list below also keeps site
    // from being used when it is null.
    const long n = site ? static_cast<long>(site->pointHandles.size()) : 0;
    points.site = site;
    // The grid's set-up reads rows as the number of points and replaces it by the rows of one
    // page, which fillPage then multiplies by the page number. Hence rows is set before the grid
    // is attached, and the first page is filled after.
    points.rows = n;
    points.pages = dtmplugin::gridPages(n).pages;
    points.AttachGrid(this, kPointGrid);
    if (n == 0) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    points.distPrec = site->GetDistPrec();
    points.fillPage(0);
    points.RedrawAll();
    return TRUE;
}

// The pending table holds the choices made on every page of the list, not just the one on show. It
// is keyed by handle, so each point's index is looked up now; a handle the database does not know
// gives a negative index and is skipped.
void CSetTriPt::OnOK()
{
    if (CSiteWork* site = GetQVMain())
        for (const auto& [handle, state] : points.pending) {
            const int index = site->getPtIndex(handle.c_str());
            if (index >= 0)
                (void)site->setPtAttrib(index, attrNoTin, state, true);
        }
    CZcUiTabChildDialog::OnOK();
}

void CSetTriPt::OnZeroElevation()
{
    // Works on the stored points rather than the rows, so points on other pages are covered too.
    // Elevation 0.0 is excluded and 0.001 is left alone; the bit is only ever set here, never
    // cleared. The pending toggles are not applied.
    if (CSiteWork* site = GetQVMain())
        forEachPoint(*site, [&](int i, const SurvPoint& pt) {
            if (pt.z <= 0.0)
                setExcluded(*site, i, pt, 1);
        });
    CZcUiTabChildDialog::OnOK();
}

BOOL CSetTriPt::OnTabChanging()
{
    return leavePage(*this);
}

void CSetTriPt::OnFind()
{
    points.FindDialog();
}

// ---- Angle page -----------------------------------------------------------------------

BOOL CSetTriAng::OnInitDialog()
{
    CZcUiTabChildDialog::OnInitDialog();
    CDtm* model = GetQVDtm();
    // Three decimals are shown, and OnOK reads this text back: a stored 12.34567 appears as
    // 12.346, and pressing "설정" without an edit stores 12.346. Without a model the field shows
    // 0.000.
    SetDlgItemText(kAngle, hostFormat(L"%0.3f", model ? model->getDtmMinAng() : 0.0).c_str());
    return TRUE;
}

void CSetTriAng::OnOK()
{
    CString text;
    GetDlgItemText(kAngle, text);
    // A text that is no number reads as 0; one that reads as no finite
    // number at all ("nan") is as wrong as one beyond the range.
    const double angle = _wtof(text.GetString());
    // Written as a negated range test because every comparison with NaN is false, so NaN is
    // refused along with -0.5 and 33.001. The early return leaves the page open for another try.
    if (!(angle >= 0.0 && angle <= kMaxAngle)) {
        AfxMessageBox(dtmmsg::kMinAngleRange, MB_ICONERROR | MB_TOPMOST);
        return;
    }
    if (CDtm* model = GetQVDtm())
        model->setDtmMinAng(angle);
    CZcUiTabChildDialog::OnOK();
}

// ---- The main dialog ------------------------------------------------------------------

CSetTriMain::CSetTriMain(int tab, CWnd* parent, HINSTANCE resource)
    : CZcUiTabMainDialog(IDD, parent, resource), activeTab(tab)
{
}

BEGIN_MESSAGE_MAP(CSetTriMain, CZcUiTabMainDialog)
ON_MESSAGE(WM_ZCAD_KEEPFOCUS, &CSetTriMain::OnKeepFocus)
ON_NOTIFY(TCN_SELCHANGE, kTabs, &CSetTriMain::OnTabChange)
END_MESSAGE_MAP()

void CSetTriMain::DoDataExchange(CDataExchange* dx)
{
    CZcUiTabMainDialog::DoDataExchange(dx);
    DDX_Control(dx, kTabs, mTab);
    DDX_Control(dx, IDCANCEL, mClose);
}

BOOL CSetTriMain::OnInitDialog()
{
    CZcUiTabMainDialog::OnInitDialog();
    SetZcadTabPointer(&mTab);
    // The tab numbers are what activeTab holds between two openings of the dialog. The pages are
    // handed over by address and are members of this dialog, so they live as long as it does.
    mTab.AddTab(0, kCodeTab, CSetTriCode::IDD, &codePage);
    mTab.AddTab(1, kLayerTab, CSetTriLayer::IDD, &layerPage);
    mTab.AddTab(2, kPointTab, CSetTriPt::IDD, &pointPage);
    mTab.AddTab(3, kAngleTab, CSetTriAng::IDD, &anglePage);
    mTab.SetActiveTab(activeTab);
    CMDIFrameWnd* frame = zcedGetZcadFrame();
    if (frame) {
        // A modal dialog disables its owner window; enabling the frame again lets the user work in
        // the drawing while the dialog is open.
        frame->EnableWindow(TRUE);
        frame->SetFocus();
    }
    // Beside the drawing rather than over it: the user watches the points
    // shown from the lists.
    RECT area{}, own{};
    CWnd* client = frame ? CWnd::FromHandle(frame->m_hWndMDIClient) : nullptr;
    // Only the position changes, the size is kept: a drawing area starting at 100, 150 puts the
    // dialog at 100, 152. If either rectangle cannot be had, the dialog stays where it opened.
    if (client && client->GetWindowRect(&area) && GetWindowRect(&own))
        MoveWindow(area.left, area.top + 2, own.right - own.left, own.bottom - own.top);
    return TRUE;
}

void CSetTriMain::OnCancel()
{
    // Closing the dialog does not pass through leavePage, so the markers of shown points are
    // cleared here.
    quietRedraw();
    CZcUiTabMainDialog::OnCancel();
}

LRESULT CSetTriMain::OnKeepFocus(WPARAM, LPARAM)
{
    // TRUE answers the host's question whether the dialog wants to keep the focus, so that it is
    // not taken back by the drawing window.
    return TRUE;
}

void CSetTriMain::OnTabChange(NMHDR*, LRESULT*)
{
    // Kept in a plain member because the command reads it after DoModal, when the tab control's
    // window is gone.
    activeTab = mTab.GetActiveTab();
}

// ---- The command ----------------------------------------------------------------------

void cmdSetTri(CDtm*)
{
    // The pages fetch the database and the model through these same calls rather than from the
    // command's argument, so both must exist before the dialog opens.
    if (!GetQVMain() || !GetQVDtm()) {
        AfxMessageBox(dtmmsg::kNoMainDb, MB_ICONERROR);
        return;
    }
    dtmplugin::ModuleResourceGuard resources;
    int tab = 0;
    for (;;) {
        // A new dialog on each round, so the pages read the stored states afresh and the pending
        // table starts empty; only the tab number is carried over.
        CSetTriMain dialog(tab);
        const INT_PTR result = dialog.DoModal();
        tab = dialog.activeTab;
        // A "설정" ends the dialog with another result and goes round again. The -1 is DoModal's
        // failure to create the dialog; without that test the loop would never end.
        if (result == IDCANCEL || result == -1)
            return;
    }
}
