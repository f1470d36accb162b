// PtSelCodeDlg.cpp - the code dialog.
#include "PtSelCodeDlg.h"

#include "CSiteWork.h"
#include "SiteWorkMessages.h"
#include "SiteModule.h"
#include "SiteResources.h"
#include "SiteWindows.h"
#include "ZcEd.h"

namespace siteplugin {

namespace {
constexpr int kMaxChosenCode = 1024;
} // namespace

CPtSelCodeDlg::CPtSelCodeDlg(CWnd* parent, HINSTANCE resource)
    : CZcUiDialog(kSelCodeTemplate, parent, resource)
{
}

CPtSelCodeDlg::~CPtSelCodeDlg() = default;

BEGIN_MESSAGE_MAP(CPtSelCodeDlg, CZcUiDialog)
ON_BN_CLICKED(selcode::kPick, &CPtSelCodeDlg::OnPick)
ON_MESSAGE(WM_ZCAD_KEEPFOCUS, &CPtSelCodeDlg::OnKeepFocus)
END_MESSAGE_MAP()

BOOL CPtSelCodeDlg::OnInitDialog()
{
    CZcUiDialog::OnInitDialog();
    if (DlgItem<CButton> pick(*this, selcode::kPick); pick.get())
        pick.get()->SetIcon(LoadIconW(siteModuleInstance(), MAKEINTRESOURCEW(kPickIcon)));
    // A modal dialog disables its owner, so the main window is enabled again here; without that
    // OnPick could not have a point picked in the drawing.
    focusMainWindow();
    centreOverDrawing(*this);
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CPtSelCodeDlg::OnPick()
{
    // Paired with CompleteEditorCommand below. Every branch runs on to it, and a return added in
    // between would leave the editor command open.
    BeginEditorCommand();
    if (CSiteWork* site = siteMain()) {
        if (site->pointHandles.empty()) {
            AfxMessageBox(sitemsg::kNoPoints, MB_TOPMOST | MB_ICONINFORMATION);
        } else {
            SurvPoint pt;
            // A result of 0 means a point was obtained; with any other result the code already
            // typed stays in the field.
            if (site->selectPoint(nullptr, nullptr, pt) == 0)
                SetDlgItemText(selcode::kCode, pt.code);
        }
    }
    CompleteEditorCommand();
}

void CPtSelCodeDlg::OnOK()
{
    CString text;
    GetDlgItemText(selcode::kCode, text);
    // Cancel does not come through here, so code then keeps the value it had before.
    code = text.Left(kMaxChosenCode);
    EndDialog(IDOK);
}

LRESULT CPtSelCodeDlg::OnKeepFocus(WPARAM, LPARAM)
{
    return TRUE;
}

} // namespace siteplugin
