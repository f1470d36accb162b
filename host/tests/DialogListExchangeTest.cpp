// DialogListExchangeTest.cpp - combo and list boxes exchanged by their text,
// and an edit's character limit. The dialog's controls are window objects of
// the host's own class, not CComboBox, CListBox or CEdit, so these run clean
// under the undefined-behaviour sanitizer only when the exchange goes
// through the window data.
#include <gtest/gtest.h>

#include <string>

#include "AppTestSupport.h"
#include "HostDialog.h"

namespace {

constexpr UINT kLists = 5201;
constexpr int kTyped = 301, kDropList = 302, kLayers = 303, kCode = 304, kNote = 305, kColour = 306;

void addListsTemplate()
{
    using K = host::ControlKind;
    host::DialogTemplate t(kLists, L"표기 설정", 200, 120);
    t.controls = {
        {K::ComboBox, kTyped, L"", CBS_DROPDOWN, {10, 10, 80, 60}, L"표기 내용"},
        {K::ComboBox, kDropList, L"", CBS_DROPDOWNLIST, {10, 30, 80, 60}, L"정렬"},
        {K::ListBox, kLayers, L"", 0, {100, 10, 80, 60}, L"도면층"},
        {K::Edit, kCode, L"", 0, {10, 50, 60, 12}, L"코드"},
        {K::ComboBox, kNote, L"", CBS_DROPDOWN, {10, 70, 80, 60}, L"메모"},
        {K::ColorSwatch, kColour, L"3", 0, {100, 70, 20, 12}, L"색"},
        {K::PushButton, IDOK, L"확인", BS_DEFPUSHBUTTON},
        {K::PushButton, IDCANCEL, L"취소"},
    };
    host::addDialogTemplate(nullptr, std::move(t));
}

// Fills its lists through control objects, exchanges its members by text,
// and records what the controls show after the exchange. The note combo and
// the code edit are exchanged while no control object stands for them, and
// the colour swatch never has one.
class CListsDlg : public CDialog {
public:
    CListsDlg() : CDialog(kLists) {}

    CString typed, sorted, layer, code, note = L"메모";
    bool exact = false;
    int maxChars = 4;
    CString typedShown, sortedShown, layerShown, noteShown;
    UINT limitShown = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        CDialog::DoDataExchange(dx);
        DDX_CBString(dx, kTyped, typed);
        if (exact)
            DDX_CBStringExact(dx, kDropList, sorted);
        else
            DDX_CBString(dx, kDropList, sorted);
        DDX_LBString(dx, kLayers, layer);
        DDX_Text(dx, kCode, code);
        DDV_MaxChars(dx, code, maxChars);
        DDX_CBString(dx, kNote, note);
    }
    BOOL OnInitDialog() override
    {
        mTyped.SubclassDlgItem(kTyped, this);
        mDropList.SubclassDlgItem(kDropList, this);
        mLayers.SubclassDlgItem(kLayers, this);
        for (const wchar_t* s : {L"번호", L"번호+면적", L"경사"}) {
            mTyped.AddString(s);
            mDropList.AddString(s);
        }
        for (const wchar_t* s : {L"하나", L"둘"})
            mLayers.AddString(s);
        CDialog::OnInitDialog();
        mTyped.GetWindowText(typedShown);
        mDropList.GetWindowText(sortedShown);
        layerShown = L"(none)";
        if (int sel = mLayers.GetCurSel(); sel >= 0)
            mLayers.GetText(sel, layerShown);
        GetDlgItemText(kNote, noteShown);
        mCode.SubclassDlgItem(kCode, this);
        limitShown = mCode.GetLimitText();
        return TRUE;
    }

private:
    CComboBox mTyped, mDropList;
    CListBox mLayers;
    CEdit mCode;
};

class DialogListExchangeTest : public HostAppTest {
protected:
    void SetUp() override
    {
        HostAppTest::SetUp();
        addListsTemplate();
    }
};

TEST_F(DialogListExchangeTest, TextSelectsTheItemItBeginsOrNamesAndIsReadBack)
{
    struct Case {
        const char* name;
        const wchar_t* typed;  // the editable combo's member
        const wchar_t* sorted; // the drop list's member
        bool exact;
        const wchar_t* layer;
        const wchar_t *typedShown, *sortedShown, *layerShown;
    };
    const Case cases[] = {
        {"the beginning of an item selects it", L"경", L"번호+", false, L"둘", L"경사",
         L"번호+면적", L"둘"},
        {"an exact name selects only that item", L"번호", L"번호", true, L"하나", L"번호", L"번호",
         L"하나"},
        {"exactly, a beginning selects nothing", L"번호", L"번", true, L"하나", L"번호", L"",
         L"하나"},
        {"an editable combo keeps text no item has", L"면적만", L"없는 것", false, L"셋", L"면적만",
         L"", L"(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CListsDlg dlg;
        dlg.typed = c.typed;
        dlg.sorted = c.sorted;
        dlg.exact = c.exact;
        dlg.layer = c.layer;
        ui.addAnswers({L""});
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.typedShown, CString(c.typedShown));
        EXPECT_EQ(dlg.sortedShown, CString(c.sortedShown));
        EXPECT_EQ(dlg.layerShown, CString(c.layerShown));
        EXPECT_EQ(dlg.noteShown, CString(L"메모"));
        // OK reads back what the controls show; a list without a choice
        // reads as empty.
        EXPECT_EQ(dlg.typed, CString(c.typedShown));
        EXPECT_EQ(dlg.sorted, CString(c.sortedShown));
        EXPECT_EQ(dlg.layer,
                  std::wstring(c.layerShown) == L"(none)" ? CString() : CString(c.layerShown));
    }
}

TEST_F(DialogListExchangeTest, AnEditTakesItsLimitAndALongerValueKeepsTheDialogOpen)
{
    CListsDlg dlg;
    dlg.code = L"ABCDEFG";
    // OK with the member's longer value refuses, and the edit has the focus;
    // an answer is cut at the limit.
    ui.addAnswers({L"[확인]", L"#코드=WXYZ12", L"[확인]"});
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.limitShown, 4u);
    EXPECT_TRUE(said(L"[MessageBox \"cadhost\" warning] Enter no more than 4 characters.\n"
                     L"[Dialog \"표기 설정\"] #304 edit \"코드\" gets the focus"))
        << host::wideToUtf8(transcript());
    EXPECT_EQ(dlg.code, CString(L"WXYZ"));
    EXPECT_EQ(dlg.note, CString(L"메모"));
}

TEST_F(DialogListExchangeTest, TheUsersColourReachesASwatchWithoutAControlObject)
{
    CListsDlg dlg;
    ui.addAnswers({L"#색=9", L"#색=300", L"[확인]"});
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(said(L"[Dialog \"표기 설정\"] #306 colour swatch \"색\" = 9"))
        << host::wideToUtf8(transcript());
    EXPECT_TRUE(said(L"takes an index colour from 1 to 255")) << host::wideToUtf8(transcript());
}

} // namespace
