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

namespace {

constexpr UINT kOptions = 5001;

// A dialog with one control of each kind, as a plug-in writes one.
void addOptionsTemplate()
{
    using K = host::ControlKind;
    host::DialogTemplate t(kOptions, L"경사도 분석 설정", 200, 160);
    t.font = L"Tahoma";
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
        {K::PushButton, 200, L"미리보기"},
        {K::PushButton, IDOK, L"확인", BS_DEFPUSHBUTTON},
        {K::PushButton, IDCANCEL, L"취소"},
    };
    host::addDialogTemplate(nullptr, std::move(t));
}

class COptionsDlg : public CDialog {
public:
    COptionsDlg() : CDialog(kOptions) {}

    double width = 10.0;
    int start = 1;
    CString lastCode = L"A1";
    int colorBySlope = 1;
    int corner = 0;
    int annot = 3;
    CString layer = L"둘";
    int previews = 0;
    int distanceToggles = 0;
    std::vector<std::wstring> seen;

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        CDialog::DoDataExchange(dx);
        DDX_Text(dx, 220, width);
        DDX_Text(dx, 219, start);
        DDX_Text(dx, 216, lastCode);
        DDX_Check(dx, 255, colorBySlope);
        DDX_Radio(dx, 261, corner);
        DDX_CBIndex(dx, 221, annot);
        DDX_LBString(dx, 230, layer);
        DDX_Control(dx, 221, mAnnot);
    }
    BOOL OnInitDialog() override
    {
        // The lists are filled before the base class exchanges the values.
        auto* annotList = static_cast<CComboBox*>(GetDlgItem(221));
        for (const wchar_t* s : {L"없슴", L"번호", L"번호+면적", L"번호+경사", L"경사"})
            annotList->AddString(s);
        auto* layers = static_cast<CListBox*>(GetDlgItem(230));
        for (const wchar_t* s : {L"하나", L"둘", L"셋"})
            layers->AddString(s);
        CDialog::OnInitDialog();
        SetDlgItemText(217, L"숨김");
        return TRUE;
    }
    void OnOK() override
    {
        seen.push_back(L"OnOK");
        CDialog::OnOK();
    }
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
        GetDlgItem(212)->EnableWindow(IsDlgButtonChecked(255) ? FALSE : TRUE);
    }
    void OnAnnotChanged() { seen.push_back(L"annot " + std::to_wstring(mAnnot.GetCurSel())); }
    void OnWidthChanged() { seen.push_back(L"width changed"); }
    void OnColor() { seen.push_back(L"colour " + std::to_wstring(static_cast<CColorSwatch*>(GetDlgItem(270))->GetColorIndex())); }

    DECLARE_MESSAGE_MAP()

private:
    CComboBox mAnnot;
};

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
        ui.clearTranscript();
    }
};

TEST_F(DialogModelTest, EveryControlKindThroughInitExchangeAnswersHandlersAndResult)
{
    COptionsDlg dlg;
    ui.addAnswers({L"#폭=12.5", L"#219=7", L"#255=0", L"#좌측상단=1", L"#221=번호+면적", L"#230@2", L"#270=5",
                   L"[미리보기]", L"[확인]"});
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
    EXPECT_EQ(dlg.seen, (std::vector<std::wstring>{L"width changed", L"annot 2", L"colour 5", L"OnOK"}));
    EXPECT_EQ(dlg.m_hWnd, nullptr) << "the window is gone after DoModal";

    // What the user saw: the values of OnInitDialog, every answer, every
    // change and every handler.
    for (const wchar_t* line : {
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
             L"    #221 drop list \"표기 내용\" = \"번호+경사\" (3 of 5: \"없슴\", \"번호\", \"번호+면적\", \"번호+경사\", "
             L"\"경사\")\n"
             L"    #230 list box \"도면층\" = \"둘\" (1 of 3: \"하나\", \"둘\", \"셋\")\n"
             L"    #270 colour swatch \"색\" = 3\n"
             L"    #200 button \"미리보기\"\n"
             L"    #1 button \"확인\", default\n"
             L"    #2 button \"취소\"",
             L"[Dialog \"경사도 분석 설정\"] answer: #폭=12.5\n[Dialog \"경사도 분석 설정\"] #220 edit \"폭\" = \"12.5\"\n"
             L"[Dialog \"경사도 분석 설정\"] runs COptionsDlg::OnWidthChanged",
             L"[Dialog \"경사도 분석 설정\"] #255 check box \"격자 내 경사 별 색감 표시\" = unchecked\n"
             L"[Dialog \"경사도 분석 설정\"] runs COptionsDlg::OnColorBySlope\n"
             L"[Dialog \"경사도 분석 설정\"] #212 edit \"거리[m] :\" = \"\"\n",
             L"[Dialog \"경사도 분석 설정\"] #261 radio button \"좌측하단\" = not chosen\n"
             L"[Dialog \"경사도 분석 설정\"] #262 radio button \"좌측상단\" = chosen",
             L"[Dialog \"경사도 분석 설정\"] runs COptionsDlg::OnPreview\n"
             L"[Dialog \"경사도 분석 설정\"] #216 edit \"최근 코드\" = \"폭 12.5\", read-only",
             L"[Dialog \"경사도 분석 설정\"] answer: [확인]\n[Dialog \"경사도 분석 설정\"] runs OnOK\n"
             L"[Dialog \"경사도 분석 설정\"] closed: OK",
         })
        EXPECT_TRUE(said(line)) << host::wideToUtf8(line) << "\n---\n" << host::wideToUtf8(transcript());
}

} // namespace
