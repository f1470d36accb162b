// DialogCheckTest.cpp - check boxes and radio buttons set and read through
// the dialog's item functions and data exchange. A dialog's controls are
// window objects of the host's own class, not CButton, so these run clean
// under the undefined-behaviour sanitizer only when nothing downcasts them.
#include <gtest/gtest.h>

#include <string>

#include "AppTestSupport.h"
#include "HostDialog.h"

namespace {

constexpr UINT kChecks = 5101;
constexpr int kColour = 255, kLeft = 261, kRight = 262, kMissing = 299;

void addChecksTemplate()
{
    using K = host::ControlKind;
    host::DialogTemplate t(kChecks, L"경사 색 표시", 160, 80);
    t.controls = {
        {K::CheckBox, kColour, L"격자 내 경사 별 색감 표시"},
        {K::RadioButton, kLeft, L"좌측하단", WS_GROUP},
        {K::RadioButton, kRight, L"좌측상단"},
        {K::PushButton, IDOK, L"확인", BS_DEFPUSHBUTTON},
        {K::PushButton, IDCANCEL, L"취소"},
    };
    host::addDialogTemplate(nullptr, std::move(t));
}

// Exchanges its members with the controls; after the base class's
// initialisation it records what the controls show, then sets them as told.
class CChecksDlg : public CDialog {
public:
    CChecksDlg() : CDialog(kChecks) {}

    int colour = 0;
    int corner = 0;
    int checkTo = -1; // CheckDlgButton's state at start, -1 for none
    int radioTo = 0;  // CheckRadioButton's choice at start, 0 for none
    UINT shown = 99;
    UINT missingShown = 99;
    int radioShown = -1;

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        CDialog::DoDataExchange(dx);
        DDX_Check(dx, kColour, colour);
        DDX_Radio(dx, kLeft, corner);
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        shown = IsDlgButtonChecked(kColour);
        // An id the dialog lacks changes nothing and reads unchecked.
        CheckDlgButton(kMissing, BST_CHECKED);
        missingShown = IsDlgButtonChecked(kMissing);
        if (checkTo >= 0)
            CheckDlgButton(kColour, UINT(checkTo));
        if (radioTo != 0)
            CheckRadioButton(kLeft, kRight, radioTo);
        radioShown = GetCheckedRadioButton(kLeft, kRight);
        return TRUE;
    }
};

class DialogCheckTest : public HostAppTest {
protected:
    void SetUp() override
    {
        HostAppTest::SetUp();
        addChecksTemplate();
    }
    // Shows the dialog and presses Enter, which ends it with OK.
    void showAndAccept(CChecksDlg& dlg)
    {
        ui.addAnswers({L""});
        ASSERT_EQ(dlg.DoModal(), IDOK);
    }
};

TEST_F(DialogCheckTest, CheckBoxStateThroughItemFunctionsAndExchange)
{
    struct Case {
        const char* name;
        int initial; // the member before the dialog
        int checkTo; // CheckDlgButton at start, -1 for none
        UINT shown;  // what the box shows after the exchange
        int saved;   // the member after OK
    };
    const Case cases[] = {
        {"checked member shows checked", BST_CHECKED, -1, BST_CHECKED, BST_CHECKED},
        {"unchecked member shows unchecked", BST_UNCHECKED, -1, BST_UNCHECKED, BST_UNCHECKED},
        {"indeterminate is kept", BST_INDETERMINATE, -1, BST_INDETERMINATE, BST_INDETERMINATE},
        {"a value out of range shows unchecked", 7, -1, BST_UNCHECKED, BST_UNCHECKED},
        {"code checks the box", BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED, BST_CHECKED},
        {"code clears the box", BST_CHECKED, BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CChecksDlg dlg;
        dlg.colour = c.initial;
        dlg.checkTo = c.checkTo;
        ASSERT_NO_FATAL_FAILURE(showAndAccept(dlg));
        EXPECT_EQ(dlg.shown, c.shown);
        EXPECT_EQ(dlg.missingShown, UINT(BST_UNCHECKED));
        EXPECT_EQ(dlg.colour, c.saved);
    }
}

TEST_F(DialogCheckTest, RadioGroupThroughItemFunctionsAndExchange)
{
    struct Case {
        const char* name;
        int initial;   // the member's choice in the group
        int radioTo;   // CheckRadioButton at start, 0 for none
        int checkedId; // the checked button's id after that
        int saved;     // the member after OK
    };
    const Case cases[] = {
        {"the member's choice is shown", 1, 0, kRight, 1},
        {"code moves the choice", 1, kLeft, kLeft, 0},
        {"no choice checks none", -1, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CChecksDlg dlg;
        dlg.corner = c.initial;
        dlg.radioTo = c.radioTo;
        ASSERT_NO_FATAL_FAILURE(showAndAccept(dlg));
        EXPECT_EQ(dlg.radioShown, c.checkedId);
        EXPECT_EQ(dlg.corner, c.saved);
    }
}

} // namespace
