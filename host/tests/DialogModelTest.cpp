// DialogModelTest.cpp - dialogs answered from the input: a dialog with every
// kind of control through its initialisation, data exchange, the user's
// answers, its handlers and its result; cancelling; the end of the input;
// refused actions; the transcript.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "HostDialog.h"
#include "HostFileDialog.h"
#include "HostFormat.h"
#include "ZcEd.h"

namespace {

// Runs modal dialogs on scripted input and checks the members, the return value and the
// transcript. The fixture registers one template, and COptionsDlg binds its members to those
// controls. Each test queues answers before DoModal, which takes them in order, applies them to
// controls and runs the mapped handlers. OK copies control values into the members, while
// cancelling leaves the members alone. Small subclasses override one step, such as OnCancel or
// OnOK, to reach the less common paths. Nested colour and file dialogs draw on the same queue, so
// the order of the answers is part of each test.
constexpr UINT kOptions = 5001;

// A dialog with one control of each kind, as a plug-in writes one.
void addOptionsTemplate()
{
    using K = host::ControlKind;
    host::DialogTemplate t(kOptions, L"경사도 분석 설정", 200, 160);
    t.font = L"Tahoma";
    // After kind, id and text come style, rectangle and a label. Answers may name a control by id
    // or by label, so "#폭=12.5" and "#220=12.5" reach the same edit. A button or check box without
    // a label goes by its text. The trailing true on 217 makes it hidden. 212 starts disabled to
    // agree with the check box 255, which starts checked; no handler runs at start to bring the
    // two into line.
    t.controls = {
        {K::Static, IDC_STATIC, L"폭"},
        {K::Edit, 220, L"", 0, {40, 8, 60, 12}, L"폭"},
        {K::Edit, 219, L"", ES_NUMBER, {40, 24, 60, 12}, L"시작 번호"},
        {K::Edit, 216, L"", ES_READONLY, {40, 40, 60, 12}, L"최근 코드"},
        {K::Edit, 217, L"", 0, {40, 56, 60, 12}, L"숨은 값", true},
        {K::CheckBox, 255, L"격자 내 경사 별 색감 표시"},
        {K::Edit, 212, L"", WS_DISABLED, {40, 72, 60, 12}, L"거리[m] :"},
        {K::RadioButton, 261, L"좌측하단", WS_GROUP},
        {K::RadioButton, 262, L"좌측상단"},
        {K::ComboBox, 221, L"", CBS_DROPDOWNLIST, {40, 90, 80, 60}, L"표기 내용"},
        {K::ListBox, 230, L"", 0, {130, 8, 60, 60}, L"도면층"},
        {K::ColorSwatch, 270, L"3", 0, {130, 70, 20, 12}, L"색"},
        {K::Static, 271, L"400.00", 0, {130, 86, 40, 8}, L"현재 면적 :"},
        {K::PushButton, 200, L"미리보기"},
        {K::PushButton, IDOK, L"확인", BS_DEFPUSHBUTTON},
        {K::PushButton, IDCANCEL, L"취소"},
    };
    host::addDialogTemplate(nullptr, std::move(t));
}

// The initial member values double as expected results: tests that cancel or have every change
// refused compare against them, so changing a default here means changing those tests and the
// listing of the shown dialog.
class COptionsDlg : public CDialog {
public:
    COptionsDlg() : CDialog(kOptions) {}

    double width = 10.0;
    int start = 1;
    CString lastCode = L"A1";
    int colorBySlope = 1;
    // Position in the radio group, not a control id: 0 stands for 261 and 1 for 262.
    int corner = 0;
    // Zero-based index into the combo's items, so 3 is "번호+경사", the fourth string added in
    // OnInitDialog.
    int annot = 3;
    CString layer = L"둘";
    int previews = 0;
    int distanceToggles = 0;
    // Log of handler runs in order. The first exchange adds nothing to it, so "width changed"
    // appears once per user answer to 220.
    std::vector<std::wstring> seen;

protected:
    // Runs in both directions: members to controls at start, controls to members on OK. The
    // members are therefore stale while the dialog is open, and handlers read the controls
    // instead.
    void DoDataExchange(CDataExchange* dx) override
    {
        CDialog::DoDataExchange(dx);
        DDX_Text(dx, 220, width);
        DDX_Text(dx, 219, start);
        // The edit is read-only for the user but still exchanged, which is how text written by
        // OnPreview ends up in lastCode.
        DDX_Text(dx, 216, lastCode);
        DDX_Check(dx, 255, colorBySlope);
        DDX_Radio(dx, 261, corner);
        DDX_CBIndex(dx, 221, annot);
        DDX_LBString(dx, 230, layer);
        // By the time this runs, OnInitDialog has already attached mAnnot to 221, since it needed
        // the object to fill the list.
        DDX_Control(dx, 221, mAnnot);
    }
    BOOL OnInitDialog() override
    {
        // The lists are filled before the base class exchanges the values,
        // through control objects: the dialog's own window objects are no
        // CComboBox or CListBox to cast to.
        mAnnot.SubclassDlgItem(221, this);
        mLayers.SubclassDlgItem(230, this);
        mColour.SubclassDlgItem(270, this);
        // Item order matters: annot is an index, and the tests expect "번호+면적" to give 2. With an
        // empty list, index 3 and the text "둘" below would find nothing to select.
        for (const wchar_t* s : {L"없슴", L"번호", L"번호+면적", L"번호+경사", L"경사"})
            mAnnot.AddString(s);
        for (const wchar_t* s : {L"하나", L"둘", L"셋"})
            mLayers.AddString(s);
        CDialog::OnInitDialog();
        // 217 has no member in the exchange, so its text is set by hand; the listing then shows
        // that a hidden control still carries a value.
        SetDlgItemText(217, L"숨김");
        return TRUE;
    }
    void OnOK() override
    {
        // Logged before the base class validates, so a press that the exchange refuses is counted
        // as well.
        seen.push_back(L"OnOK");
        CDialog::OnOK();
    }
    // Takes the width from the control because the member still holds the value from before the
    // dialog. After the answer 12.5, the edit 216 becomes "폭 12.5" although width is still 10.
    void OnPreview()
    {
        ++previews;
        CString w;
        GetDlgItemText(220, w);
        SetDlgItemText(216, L"폭 " + w);
    }
    void OnColorBySlope()
    {
        ++distanceToggles;
        // The edit is enabled when the box is unchecked and disabled when it is checked. The box
        // already has its new state when the handler runs.
        GetDlgItem(212)->EnableWindow(IsDlgButtonChecked(255) ? FALSE : TRUE);
    }
    void OnAnnotChanged() { seen.push_back(L"annot " + std::to_wstring(mAnnot.GetCurSel())); }
    void OnWidthChanged() { seen.push_back(L"width changed"); }
    void OnColor() { seen.push_back(L"colour " + std::to_wstring(mColour.GetColorIndex())); }

    DECLARE_MESSAGE_MAP()

private:
    CComboBox mAnnot;
    CListBox mLayers;
    CColorSwatch mColour;
};

// Subclasses below declare no map of their own and inherit these entries; CPickDlg relies on that
// for its "colour 42" record. The radio buttons and the list box have no entry, so their changes
// show in the transcript and the members but not in seen.
BEGIN_MESSAGE_MAP(COptionsDlg, CDialog)
ON_BN_CLICKED(200, &COptionsDlg::OnPreview)
ON_BN_CLICKED(255, &COptionsDlg::OnColorBySlope)
ON_CBN_SELCHANGE(221, &COptionsDlg::OnAnnotChanged)
ON_EN_CHANGE(220, &COptionsDlg::OnWidthChanged)
ON_BN_CLICKED(270, &COptionsDlg::OnColor)
END_MESSAGE_MAP()

class DialogModelTest : public HostAppTest {
protected:
    void SetUp() override
    {
        HostAppTest::SetUp();
        addOptionsTemplate();
        // Some tests compare the entire transcript, so it has to be empty when the test body
        // starts.
        ui.clearTranscript();
    }
};

TEST_F(DialogModelTest, EveryControlKindThroughInitExchangeAnswersHandlersAndResult)
{
    COptionsDlg dlg;
    // "=" sets a value or picks an item by its text, "@" picks an item by zero-based index, and
    // brackets press a button. So "#230@2" selects "셋", the third layer.
    ui.addAnswers({L"#폭=12.5", L"#219=7", L"#255=0", L"#좌측상단=1", L"#221=번호+면적", L"#230@2",
                   L"#270=5", L"[미리보기]", L"[확인]"});
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(ui.pendingAnswers(), 0u);
    EXPECT_DOUBLE_EQ(dlg.width, 12.5);
    EXPECT_EQ(dlg.start, 7);
    EXPECT_EQ(dlg.colorBySlope, 0);
    EXPECT_EQ(dlg.corner, 1);
    EXPECT_EQ(dlg.annot, 2);
    EXPECT_EQ(dlg.layer, CString(L"셋"));
    EXPECT_EQ(dlg.lastCode, CString(L"폭 12.5")) << "the handler's change is read back on OK";
    EXPECT_EQ(dlg.previews, 1);
    EXPECT_EQ(dlg.distanceToggles, 1);
    EXPECT_EQ(dlg.seen,
              (std::vector<std::wstring>{L"width changed", L"annot 2", L"colour 5", L"OnOK"}));
    EXPECT_EQ(dlg.m_hWnd, nullptr) << "the window is gone after DoModal";

    // What the user saw: the values of OnInitDialog, every answer, every
    // change and every handler.
    for (const wchar_t* line : {
             // Each entry must occur as one unbroken run of text, which also checks the order of
             // events. Static controls with IDC_STATIC are left out of the listing, unlike 271
             // with its own id. The entry for 212 ends in a newline right after the empty quotes:
             // that proves the ", disabled" suffix is gone once the box is unchecked.
             L"[Dialog \"경사도 분석 설정\"] OnInitDialog",
             L"[Dialog \"경사도 분석 설정\"] shown\n"
             L"    #220 edit \"폭\" = \"10\"\n"
             L"    #219 edit \"시작 번호\" = \"1\"\n"
             L"    #216 edit \"최근 코드\" = \"A1\", read-only\n"
             L"    #217 edit \"숨은 값\" = \"숨김\", hidden\n"
             L"    #255 check box \"격자 내 경사 별 색감 표시\" = checked\n"
             L"    #212 edit \"거리[m] :\" = \"\", disabled\n"
             L"    #261 radio button \"좌측하단\" = chosen\n"
             L"    #262 radio button \"좌측상단\" = not chosen\n"
             L"    #221 drop list \"표기 내용\" = \"번호+경사\" (3 of 5: \"없슴\", \"번호\", "
             L"\"번호+면적\", \"번호+경사\", "
             L"\"경사\")\n"
             L"    #230 list box \"도면층\" = \"둘\" (1 of 3: \"하나\", \"둘\", \"셋\")\n"
             L"    #270 colour swatch \"색\" = 3\n"
             L"    #271 static \"현재 면적 :\" = \"400.00\"\n"
             L"    #200 button \"미리보기\"\n"
             L"    #1 button \"확인\", default\n"
             L"    #2 button \"취소\"",
             L"[Dialog \"경사도 분석 설정\"] answer: #폭=12.5\n[Dialog \"경사도 분석 설정\"] #220 "
             L"edit \"폭\" = \"12.5\"\n"
             L"[Dialog \"경사도 분석 설정\"] runs COptionsDlg::OnWidthChanged",
             L"[Dialog \"경사도 분석 설정\"] #255 check box \"격자 내 경사 별 색감 표시\" = "
             L"unchecked\n"
             L"[Dialog \"경사도 분석 설정\"] runs COptionsDlg::OnColorBySlope\n"
             L"[Dialog \"경사도 분석 설정\"] #212 edit \"거리[m] :\" = \"\"\n",
             L"[Dialog \"경사도 분석 설정\"] #261 radio button \"좌측하단\" = not chosen\n"
             L"[Dialog \"경사도 분석 설정\"] #262 radio button \"좌측상단\" = chosen",
             L"[Dialog \"경사도 분석 설정\"] runs COptionsDlg::OnPreview\n"
             L"[Dialog \"경사도 분석 설정\"] #216 edit \"최근 코드\" = \"폭 12.5\", read-only",
             L"[Dialog \"경사도 분석 설정\"] answer: [확인]\n[Dialog \"경사도 분석 설정\"] runs "
             L"OnOK\n"
             L"[Dialog \"경사도 분석 설정\"] closed: OK",
         })
        EXPECT_TRUE(said(line)) << host::wideToUtf8(line) << "\n---\n"
                                << host::wideToUtf8(transcript());
}

TEST_F(DialogModelTest, CancelEscapeCloseBoxAndTheEndOfTheInput)
{
    struct Case {
        const char* name;
        // The first and last cases change the width to 3 before cancelling, so the check for 10.0
        // shows that the edit was discarded.
        std::vector<std::wstring> answers;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {"the cancel button",
         {L"#폭=3", L"[취소]"},
         L"answer: [취소]\n[Dialog \"경사도 분석 설정\"] runs OnCancel"},
        {"cancel by its other name", {L"[Cancel]"}, L"runs OnCancel"},
        {"escape", {L"~esc"}, L"runs OnCancel"},
        {"the close box", {L"close"}, L"runs OnCancel"},
        {"no answers left",
         {L"#폭=3"},
         L"] the input ended\n[Dialog \"경사도 분석 설정\"] runs OnCancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases expect the same "runs OnCancel"; without clearing, the text from an
        // earlier case would satisfy a later one.
        ui.clearTranscript();
        COptionsDlg dlg;
        ui.addAnswers(c.answers);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_DOUBLE_EQ(dlg.width, 10.0) << "a cancelled dialog reads nothing back";
        EXPECT_TRUE(said(c.shown)) << host::wideToUtf8(transcript());
        EXPECT_TRUE(said(L"closed: Cancel"));
    }
}

// A dialog that will not be cancelled while its text is empty.
class CStubbornDlg : public COptionsDlg {
protected:
    // Not calling the base class is what keeps the dialog open. The test below empties the width
    // edit to bring this about.
    void OnCancel() override
    {
        CString w;
        GetDlgItemText(220, w);
        if (!w.IsEmpty())
            CDialog::OnCancel();
    }
};

TEST_F(DialogModelTest, TheEndOfTheInputEndsADialogThatRefusesToBeCancelled)
{
    CStubbornDlg dlg;
    // The escape is refused and then no answers remain. OnCancel refuses again at the end of the
    // input, yet DoModal must still return IDCANCEL instead of waiting forever.
    ui.addAnswers({L"#폭=", L"~esc"});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(said(L"the input ended"));
    // An escape it refuses leaves it open for the next answer.
    CStubbornDlg again;
    ui.addAnswers({L"#폭=", L"~esc", L"#폭=2", L"[확인]"});
    EXPECT_EQ(again.DoModal(), IDOK);
}

TEST_F(DialogModelTest, ActionsAUserCannotTakeAreReportedAndTheDialogGoesOn)
{
    struct Case {
        const wchar_t* answer;
        const wchar_t* report;
    };
    // Each answer breaks one rule of its control. For instance, 221 has five items, so index 9 is
    // out of range, and 219 has ES_NUMBER, so "12a" is refused whole and start stays 1.
    const Case cases[] = {
        {L"#216=x", L"#216 edit \"최근 코드\" is read-only"},
        {L"#217=x", L"#217 edit \"숨은 값\" is hidden"},
        {L"#거리[m] :=5", L"#212 edit \"거리[m] :\" is disabled"},
        {L"#999=1", L"has no control \"999\""},
        {L"#221=없는것", L"#221 drop list \"표기 내용\" has no item \"없는것\""},
        {L"#221@9", L"#221 drop list \"표기 내용\" has no item 9"},
        {L"#219=12a", L"#219 edit \"시작 번호\" takes digits only"},
        {L"#255=5", L"#255 check box \"격자 내 경사 별 색감 표시\" takes 1 or 0"},
        {L"#262=0",
         L"#262 radio button \"좌측상단\" is cleared by choosing another button of its group"},
        {L"#270=300", L"#270 colour swatch \"색\" takes an index colour from 1 to 255"},
        {L"[없는 버튼]", L"has no control \"없는 버튼\""},
        {L"#220@1", L"#220 edit \"폭\" has no items"},
        {L"dock left", L"cannot read the action \"dock left\""},
    };
    COptionsDlg dlg;
    for (const Case& c : cases)
        ui.addAnswer(c.answer);
    // The refused answers are consumed without closing the dialog, so this one is still needed to
    // end it.
    ui.addAnswer(L"[확인]");
    ASSERT_EQ(dlg.DoModal(), IDOK);
    for (const Case& c : cases)
        EXPECT_TRUE(said(std::wstring(L"[Dialog \"경사도 분석 설정\"] ") + c.report))
            << host::wideToUtf8(c.report);
    EXPECT_DOUBLE_EQ(dlg.width, 10.0);
    EXPECT_EQ(dlg.start, 1);
    EXPECT_EQ(dlg.annot, 3);
    EXPECT_EQ(dlg.corner, 0);
    EXPECT_EQ(dlg.colorBySlope, 1);
}

TEST_F(DialogModelTest, AValueThatDoesNotConvertKeepsTheDialogOpen)
{
    COptionsDlg dlg;
    // "abc" is accepted by the edit and fails only when OK converts it to a double; the dialog
    // then stays open for the next answer. The spaces around 4 do not prevent conversion.
    ui.addAnswers({L"#폭=abc", L"[확인]", L"#폭= 4 ", L"[확인]"});
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_DOUBLE_EQ(dlg.width, 4.0);
    EXPECT_TRUE(said(L"[MessageBox \"cadhost\" warning] Please enter a number.\n"
                     L"[Dialog \"경사도 분석 설정\"] #220 edit \"폭\" gets the focus"));
    EXPECT_EQ(dlg.seen,
              (std::vector<std::wstring>{L"width changed", L"OnOK", L"width changed", L"OnOK"}));
}

TEST_F(DialogModelTest, EnterPressesTheDefaultButtonUnlessItIsDisabled)
{
    COptionsDlg dlg;
    // An empty answer stands for Enter.
    ui.addAnswers({L""});
    EXPECT_EQ(dlg.DoModal(), IDOK);

    class CNoDefault : public COptionsDlg {
        BOOL OnInitDialog() override
        {
            // The base version runs first to fill the lists and exchange the values; the button is
            // disabled afterwards, before any answer is taken.
            COptionsDlg::OnInitDialog();
            GetDlgItem(IDOK)->EnableWindow(FALSE);
            return TRUE;
        }
    } disabled;
    ui.clearTranscript();
    // Enter on the disabled default button uses up its answer and leaves the dialog open, so a
    // second answer has to close it.
    ui.addAnswers({L"", L"[취소]"});
    EXPECT_EQ(disabled.DoModal(), IDCANCEL);
    EXPECT_TRUE(said(L"Enter: the default button #1 button \"확인\" is disabled"));
}

TEST_F(DialogModelTest, AMissingTemplateCannotBeShown)
{
    CDialog dlg(4999);
    EXPECT_EQ(dlg.DoModal(), -1);
    // Compared before Create is tried, so the text covers DoModal's report alone.
    EXPECT_EQ(transcript(),
              L"[Dialog \"#4999\"] cannot be shown: there is no dialog template 4999");
    CDialog modeless;
    EXPECT_FALSE(modeless.Create(4999));
}

TEST_F(DialogModelTest, TheTranscriptOfASmallDialog)
{
    using K = host::ControlKind;
    host::DialogTemplate t(5002, L"중복점 점검", 120, 50);
    t.controls = {
        {K::Static, IDC_STATIC, L"점검 거리"},
        {K::Edit, 220, L"0", 0, {50, 8, 50, 12}, L"점검 거리"},
        {K::PushButton, IDOK, L"확인", BS_DEFPUSHBUTTON},
        {K::PushButton, IDCANCEL, L"취소"},
    };
    host::addDialogTemplate(nullptr, std::move(t));
    class CCheckDlg : public CDialog {
    public:
        CCheckDlg() : CDialog(5002) {}
        double distance = 0;

    protected:
        // Replaces the base OnOK entirely: no exchange takes place, and the dialog closes only
        // through EndDialog. Returning early after the message box leaves it open for another
        // answer.
        void OnOK() override
        {
            CString text;
            GetDlgItemText(220, text);
            if (text.IsEmpty()) {
                MessageBoxW(m_hWnd, L"입력값을 확인하세요!!", L"오류", MB_ICONERROR);
                return;
            }
            distance = std::wcstod(text, nullptr);
            EndDialog(IDOK);
        }
    } dlg;
    // Empty the edit, press Enter and be refused, enter 0.05, press Enter again. The message box
    // takes no answer from the queue.
    ui.addAnswers({L"#220=", L"", L"#점검 거리=0.05", L""});
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_DOUBLE_EQ(dlg.distance, 0.05);
    // The full text is compared, so any change in the wording or order of the transcript shows up
    // here.
    EXPECT_EQ(ui.transcriptUtf8(), "[Dialog \"중복점 점검\"] OnInitDialog\n"
                                   "[Dialog \"중복점 점검\"] shown\n"
                                   "    #220 edit \"점검 거리\" = \"0\"\n"
                                   "    #1 button \"확인\", default\n"
                                   "    #2 button \"취소\"\n"
                                   "[Dialog \"중복점 점검\"] answer: #220=\n"
                                   "[Dialog \"중복점 점검\"] #220 edit \"점검 거리\" = \"\"\n"
                                   "[Dialog \"중복점 점검\"] answer: \n"
                                   "[Dialog \"중복점 점검\"] runs OnOK\n"
                                   "[MessageBox \"오류\" error] 입력값을 확인하세요!!\n"
                                   "[Dialog \"중복점 점검\"] answer: #점검 거리=0.05\n"
                                   "[Dialog \"중복점 점검\"] #220 edit \"점검 거리\" = \"0.05\"\n"
                                   "[Dialog \"중복점 점검\"] answer: \n"
                                   "[Dialog \"중복점 점검\"] runs OnOK\n"
                                   "[Dialog \"중복점 점검\"] closed: OK");
}

// The host's colour and file dialogs opened from a dialog take their
// answers from the same input, in turn.
TEST_F(DialogModelTest, ColourAndFileDialogsFromADialog)
{
    class CPickDlg : public COptionsDlg {
    public:
        int picked = 0;
        CString path;

    protected:
        void OnOK() override
        {
            // Both the colour offered at first, seen as "[ColorDialog 7]", and the variable that
            // receives the choice.
            int c = 7;
            if (zcedSetColorDialog(c, false, 256))
                picked = c;
            CFileDialog save(FALSE, L"xlsx", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                             L"Excel 통합 문서 (*.xlsx)|*.xlsx||");
            if (save.DoModal() == IDOK)
                path = save.GetPathName();
            // Comes last because it closes the dialog; the colour and file dialogs must have taken
            // their answers by then.
            COptionsDlg::OnOK();
        }
    } dlg;
    std::wstring target = host::utf8ToWide((dir / "slope").string());
    // Pressing the swatch opens a colour dialog that takes 42. OK then runs OnOK, whose colour
    // dialog takes 5 and whose file dialog takes the path.
    ui.addAnswers({L"[270]", L"42", L"[확인]", L"5", target});
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(static_cast<int>(dlg.seen.size()), 2);
    EXPECT_EQ(dlg.seen[0], L"colour 42")
        << "the swatch took the colour chosen in the colour dialog";
    EXPECT_EQ(dlg.picked, 5);
    // The path was given without an extension, and the default "xlsx" was added. "slope.xlsx" is
    // exactly 10 characters.
    EXPECT_TRUE(dlg.path.Right(10) == CString(L"slope.xlsx")) << host::wideToUtf8(dlg.path.str());
    EXPECT_TRUE(said(L"[ColorDialog 3] colour: 42\n[Dialog \"경사도 분석 설정\"] #270 colour "
                     L"swatch \"색\" = 42"));
    EXPECT_TRUE(said(L"[ColorDialog 7] colour: 5"));
    EXPECT_TRUE(said(L"[FileDialog save \"Save As\" Excel 통합 문서 (*.xlsx)|*.xlsx] path: "));
    // A cancelled colour dialog leaves the swatch as it was.
    COptionsDlg again;
    // "Cancel" answers the colour dialog, not the options dialog. OnColor does not run, so seen
    // holds just the final OnOK.
    ui.addAnswers({L"[색]", L"Cancel", L"[확인]"});
    ASSERT_EQ(again.DoModal(), IDOK);
    EXPECT_EQ(again.seen, std::vector<std::wstring>{L"OnOK"}) << host::wideToUtf8(transcript());
}

} // namespace
