// DialogTabAndModelessTest.cpp - the host's tab dialogs (pages made from
// their own templates, tab changes a page may refuse, a page's OK and
// Cancel ending the dialog) and modeless windows worked from the input
// between commands, with the editor taking the input in between.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "HostDialog.h"
#include "HostFormat.h"
#include "ZcEd.h"

namespace {

using K = host::ControlKind;
// The templates, the dialog classes and the Create call all share these ids, so the tests only
// find a template that addTemplates has put under the same number.
constexpr UINT kMain = 6112, kCodes = 6113, kAngle = 6116, kAddPoint = 6107;

// SetUp runs this before each test of the fixture. The two page templates have no title of their
// own: the names the user sees on the tabs are given to AddTab instead.
void addTemplates()
{
    host::DialogTemplate main(kMain, L"삼각망 설정", 245, 181);
    // The trailing true hides a control. The main dialog keeps a hidden default OK, while the
    // button that ends it with OK in the tests sits on a page.
    main.controls = {
        {K::Tab, 235, L"", 0, {4, 4, 237, 161}},
        {K::PushButton, IDOK, L"OK", BS_DEFPUSHBUTTON, {0, 0, 10, 10}, L"", true},
        {K::PushButton, IDCANCEL, L"닫기", 0, {190, 166, 50, 14}},
    };
    host::addDialogTemplate(nullptr, std::move(main));
    host::DialogTemplate codes(kCodes, L"", 230, 140);
    // A page is a child window, as it lives inside the main dialog rather than beside it.
    codes.style = WS_CHILD;
    codes.controls = {
        {K::Edit, 220, L"", 0, {4, 4, 100, 12}, L"코드"},
        {K::PushButton, IDOK, L"설정", BS_DEFPUSHBUTTON},
        {K::PushButton, IDCANCEL, L"Cancel", 0, {0, 0, 10, 10}, L"", true},
    };
    host::addDialogTemplate(nullptr, std::move(codes));
    // The angle page uses 220, IDOK and IDCANCEL just as the codes page does. An answer such as
    // #220=12 therefore means the edit of whichever page is showing.
    host::DialogTemplate angle(kAngle, L"", 230, 140);
    angle.style = WS_CHILD;
    angle.controls = {
        {K::Edit, 220, L"", 0, {60, 10, 40, 12}, L"최소각(도)  :  "},
        {K::PushButton, IDOK, L"설정", BS_DEFPUSHBUTTON},
        {K::PushButton, IDCANCEL, L"Cancel", 0, {0, 0, 10, 10}, L"", true},
    };
    host::addDialogTemplate(nullptr, std::move(angle));
    host::DialogTemplate add(kAddPoint, L"측점정보입력창", 113, 143);
    add.controls = {
        {K::Edit, 219, L"", 0, {40, 8, 60, 12}, L"측번 입력"},
        {K::Edit, 217, L"", ES_READONLY, {40, 24, 60, 12}},
        {K::PushButton, IDOK, L"추가", BS_DEFPUSHBUTTON},
        {K::PushButton, IDCANCEL, L"닫기"},
    };
    host::addDialogTemplate(nullptr, std::move(add));
}

// Hands back the typed code through the public member, which stays empty unless this page's own OK
// runs.
class CCodesPage : public CZcUiTabChildDialog {
public:
    bool cancelAtInit = false;
    CString code;

protected:
    BOOL OnInitDialog() override
    {
        CZcUiTabChildDialog::OnInitDialog();
        // Ending a page from its own start cancels the whole dialog before it is shown.
        if (cancelAtInit)
            EndDialog(IDCANCEL);
        return TRUE;
    }
    void OnOK() override
    {
        // The text is read before the base OnOK, which passes the OK on to the main dialog and
        // closes it.
        GetDlgItemText(220, code);
        CZcUiTabChildDialog::OnOK();
    }
};

class CAnglePage : public CZcUiTabChildDialog {
public:
    // Goes in as the value to show and comes back changed only by OnOK; typing in the edit alone
    // leaves it as it was.
    double angle = 0;
    // Counts each request to leave the page, refused or granted.
    int changingAsked = 0;

protected:
    BOOL OnInitDialog() override
    {
        CZcUiTabChildDialog::OnInitDialog();
        // Three decimals, so 20 is shown as "20.000".
        SetDlgItemText(220, hostFormat(L"%0.3f", angle).c_str());
        return TRUE;
    }
    // The page keeps the user while its angle is not a number in 0..33.
    BOOL OnTabChanging() override
    {
        ++changingAsked;
        CString t;
        GetDlgItemText(220, t);
        double a = std::wcstod(t, nullptr);
        // Empty text needs its own test, because wcstod gives 0 for it and 0 is within the range.
        // Both ends, 0 and 33, are accepted.
        return !t.IsEmpty() && a >= 0 && a <= 33;
    }
    void OnOK() override
    {
        CString t;
        GetDlgItemText(220, t);
        angle = std::wcstod(t, nullptr);
        CZcUiTabChildDialog::OnOK();
    }
};

// The pages are members handed to the tab by address, so they live as long as the dialog. mTab is
// declared after them and is therefore destroyed first.
class CSetTriMain : public CZcUiTabMainDialog {
public:
    explicit CSetTriMain(int tab) : CZcUiTabMainDialog(kMain), active(tab) {}
    // The index of the tab to start on, and after a change the index of the tab changed to.
    int active;
    CCodesPage codes;
    CAnglePage angle;

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        CZcUiTabMainDialog::DoDataExchange(dx);
        // Binds mTab to the template's tab control.
        DDX_Control(dx, 235, mTab);
    }
    BOOL OnInitDialog() override
    {
        // The base call comes first: as in MFC it runs DoDataExchange, and mTab must be bound to
        // its control before tabs are added.
        CZcUiTabMainDialog::OnInitDialog();
        SetZcadTabPointer(&mTab);
        mTab.AddTab(0, L"코드별 설정", kCodes, &codes);
        mTab.AddTab(1, L"최소각 설정", kAngle, &angle);
        // Comes after both AddTab calls, since active may name either of them.
        mTab.SetActiveTab(active);
        return TRUE;
    }
    // TCN_SELCHANGE comes once the change is made, so GetActiveTab already gives the new tab.
    void OnSelChange(NMHDR*, LRESULT*) { active = mTab.GetActiveTab(); }
    LRESULT OnKeepFocus(WPARAM, LPARAM) { return TRUE; }
    DECLARE_MESSAGE_MAP()

private:
    CZcUiTab mTab;
};

BEGIN_MESSAGE_MAP(CSetTriMain, CZcUiTabMainDialog)
ON_NOTIFY(TCN_SELCHANGE, 235, &CSetTriMain::OnSelChange)
ON_MESSAGE(WM_ZCAD_KEEPFOCUS, &CSetTriMain::OnKeepFocus)
END_MESSAGE_MAP()

class DialogTabTest : public HostAppTest {
protected:
    void SetUp() override
    {
        HostAppTest::SetUp();
        addTemplates();
        // Drops what the start-up printed, so the checks see only the test's own lines.
        ui.clearTranscript();
    }
};

// The tab is chosen once by its title and once by its index (@0). Emptying 220 makes the first
// choice fail; 12 lets the second through, and [설정] on the codes page then ends the dialog.
TEST_F(DialogTabTest, PagesChangeWithTheTabsAndAPageEndsTheDialog)
{
    CSetTriMain dlg(1);
    dlg.angle.angle = 20;
    // The first answer leaves the angle page unfit to leave; the tab change
    // is refused until the angle is fixed; the codes page's button ends the
    // dialog with OK.
    ui.addAnswers({L"#220=", L"#235=코드별 설정", L"#220=12", L"#235@0", L"#코드=A01", L"[설정]"});
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.active, 0) << "the main dialog heard the change of tab";
    EXPECT_EQ(dlg.codes.code, CString(L"A01"));
    // One refusal with the edit empty, one consent with 12 in it.
    EXPECT_EQ(dlg.angle.changingAsked, 2);
    EXPECT_DOUBLE_EQ(dlg.angle.angle, 20.0) << "the angle page's own OK never ran";
    // The tab the page kept is the one answer the dialog refused.
    ASSERT_TRUE(ui.firstRefusedLine());
    EXPECT_EQ(ui.firstRefusedLine()->number, 2u);
    EXPECT_EQ(ui.refusedLines(), 1u);
    for (const wchar_t* line : {
             L"[Dialog \"삼각망 설정\"] shown\n"
             L"    #235 tab = \"최소각 설정\" (1 of 2: \"코드별 설정\", \"최소각 설정\")\n"
             L"    #1 button \"OK\", default, hidden\n"
             L"    #2 button \"닫기\"\n"
             L"    page \"최소각 설정\":\n"
             L"      #220 edit \"최소각(도)  :  \" = \"20.000\"\n"
             L"      #1 button \"설정\", default\n"
             L"      #2 button \"Cancel\", hidden",
             L"[Dialog \"삼각망 설정\"] page \"최소각 설정\" OnTabChanging\n"
             L"[Dialog \"삼각망 설정\"] the page keeps the tab\n"
             L"[Dialog \"삼각망 설정\"] answer: #220=12",
             L"[Dialog \"삼각망 설정\"] page \"최소각 설정\" hidden\n"
             L"[Dialog \"삼각망 설정\"] page \"코드별 설정\" OnTabActivation(TRUE)\n"
             L"[Dialog \"삼각망 설정\"] page \"코드별 설정\" shown\n"
             L"    #220 edit \"코드\" = \"\"\n",
             L"[Dialog \"삼각망 설정\"] runs CSetTriMain::OnSelChange",
             L"answer: [설정]\n[Dialog \"삼각망 설정\"] runs OnOK\n[Dialog \"삼각망 설정\"] runs "
             L"OnOK\n"
             L"[Dialog \"삼각망 설정\"] closed: OK",
         })
        EXPECT_TRUE(said(line)) << host::wideToUtf8(line) << "\n---\n"
                                << host::wideToUtf8(transcript());
}

// The queued [닫기] would also give IDCANCEL if the dialog were shown, so the result alone proves
// little. The answer still pending is what shows that the page's start cancelled it.
TEST_F(DialogTabTest, APageThatCancelsWhileItStartsCancelsTheDialog)
{
    CSetTriMain dlg(0);
    dlg.codes.cancelAtInit = true;
    ui.addAnswers({L"[닫기]"});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(ui.pendingAnswers(), 1u) << "the dialog was never shown, so it read nothing";
    EXPECT_FALSE(said(L"shown"));
}

TEST_F(DialogTabTest, EscapeInAPageCancelsTheMainDialog)
{
    // Counts the calls because IDCANCEL could also be returned without the main dialog's own
    // OnCancel having run.
    struct CMain : CSetTriMain {
        CMain() : CSetTriMain(0) {}
        int cancels = 0;
        void OnCancel() override
        {
            ++cancels;
            CSetTriMain::OnCancel();
        }
    } dlg;
    ui.addAnswers({L"~esc"});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.cancels, 1);
}

// ---------------------------------------------------------------------------
// The add-point window: modeless, made by a command, worked between commands.
class CAddPtDlg : public CZcUiDialog {
public:
    CAddPtDlg() : CZcUiDialog(kAddPoint) {}
    // Static because the window deletes itself, leaving no object to ask.
    static inline bool destroyed = false;
    std::vector<std::wstring> added;

protected:
    BOOL OnInitDialog() override
    {
        CZcUiDialog::OnInitDialog();
        SetDlgItemText(219, L"P1");
        CenterWindow();
        // A modeless window is not shown by a modal loop, so it shows itself.
        ShowWindow(SW_SHOW);
        return TRUE;
    }
    // Mapped to IDOK in place of the usual OnOK, so the window stays open for the next point.
    void OnAdd()
    {
        CString number;
        GetDlgItemText(219, number);
        BeginEditorCommand();
        ads_point p;
        int rc = zcedGetPoint(nullptr, L"\n새 측점을 입력하시오: ", p);
        // The input is taken back before rc is looked at. With the return first, an Escape at the
        // point prompt would leave the window hidden.
        CompleteEditorCommand();
        if (rc != RTNORM)
            return;
        // P7 picked at 10,20 is kept as "P7 10,20".
        added.push_back(hostFormat(L"%s %g,%g", number, p[0], p[1]));
        SetDlgItemText(217, number);
        // The next number comes from how many points were added, not from the typed one: after P7
        // as the first point it offers P2.
        SetDlgItemText(219, (L"P" + std::to_wstring(added.size() + 1)).c_str());
    }
    // A modeless window is destroyed, not ended with EndDialog; that leads to PostNcDestroy.
    void OnClose() { DestroyWindow(); }
    LRESULT OnKeepFocus(WPARAM, LPARAM) { return TRUE; }
    void PostNcDestroy() override
    {
        destroyed = true;
        // Must stay the last statement, as no member may be used after it. It also means the
        // window has to be made with new.
        delete this;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CAddPtDlg, CZcUiDialog)
ON_BN_CLICKED(IDOK, &CAddPtDlg::OnAdd)
ON_BN_CLICKED(IDCANCEL, &CAddPtDlg::OnClose)
ON_MESSAGE(WM_ZCAD_KEEPFOCUS, &CAddPtDlg::OnKeepFocus)
END_MESSAGE_MAP()

TEST_F(DialogTabTest, AModelessWindowIsWorkedBetweenCommands)
{
    CAddPtDlg::destroyed = false;
    // Not deleted here, since closing the window does that; the pointer is dead once the loop has
    // run.
    auto* dlg = new CAddPtDlg;
    ASSERT_TRUE(dlg->Create(kAddPoint, zcedGetZcadFrame()));
    // Taken while the window lives, to look it up after the object is gone.
    HWND h = dlg->m_hWnd;
    // A bare ~window line presses the default button, which starts the second OnAdd. Its prompt is
    // then open when #219=P9 is tried and ~esc ends it. Lines without ~window go to the editor.
    ui.addAnswers({
        L"~window 측점정보입력창 #219=P7",
        L"~window 측점정보입력창 [추가]",
        L"10,20",
        L"~window 측점정보입력창",
        L"~window 측점정보입력창 #219=P9",
        L"~esc",
        L"~window 없는창 [추가]",
        L"~window 측점정보입력창 [닫기]",
        L"~window 측점정보입력창 [추가]",
    });
    EXPECT_TRUE(app->runCommandLoop());
    EXPECT_TRUE(CAddPtDlg::destroyed);
    EXPECT_EQ(CWnd::FromHandle(h), nullptr);
    for (const wchar_t* line : {
             L"[Dialog \"측점정보입력창\"] OnInitDialog\n[Dialog \"측점정보입력창\"] shown\n"
             L"    #219 edit \"측번 입력\" = \"P1\"\n",
             L"Command: \n[Dialog \"측점정보입력창\"] answer: #219=P7\n"
             L"[Dialog \"측점정보입력창\"] #219 edit \"측번 입력\" = \"P7\"\n"
             L"[Dialog \"측점정보입력창\"] runs CAddPtDlg::OnKeepFocus\n"
             L"[Dialog \"측점정보입력창\"] answer: [추가]\n"
             L"[Dialog \"측점정보입력창\"] runs CAddPtDlg::OnAdd\n"
             L"[Dialog \"측점정보입력창\"] hands the input to the drawing editor\n"
             L"새 측점을 입력하시오: 10,20\n"
             L"[Dialog \"측점정보입력창\"] takes the input back\n"
             L"[Dialog \"측점정보입력창\"] #217 edit = \"P7\", read-only\n"
             L"[Dialog \"측점정보입력창\"] #219 edit \"측번 입력\" = \"P2\"\n",
             L"[Dialog \"측점정보입력창\"] answer: \n[Dialog \"측점정보입력창\"] runs "
             L"CAddPtDlg::OnAdd",
             // While the editor has the input, the window is out of reach.
             L"새 측점을 입력하시오: \n[Dialog \"측점정보입력창\"] answer: #219=P9\n"
             L"[Dialog \"측점정보입력창\"] is hidden: the action is not taken\n"
             L"[Dialog \"측점정보입력창\"] takes the input back\n",
             L"No window \"없는창\" is open.",
             L"[Dialog \"측점정보입력창\"] answer: [닫기]\n[Dialog \"측점정보입력창\"] runs "
             L"CAddPtDlg::OnClose\n",
             L"[Dialog \"측점정보입력창\"] closed\nNo window \"측점정보입력창\" is open.",
         })
        EXPECT_TRUE(said(line)) << host::wideToUtf8(line) << "\n---\n"
                                << host::wideToUtf8(transcript());
}

} // namespace
