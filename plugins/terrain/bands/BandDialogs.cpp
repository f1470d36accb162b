// BandDialogs.cpp - the band options and band interval dialogs.
#include "BandDialogs.h"

#include "CString.h"
#include "HostCrt.h"
#include "HostFormat.h"
#include "ZcEd.h"

namespace {

// Builds both dialogs' templates in code and carries values between their controls and the public
// members. A control id appears in the template and again in DoDataExchange, and the two must
// agree or the control is not bound. OnInitDialog fills the controls and OnOK copies them back, so
// after a cancel the members keep what the caller put there.
enum : int {
    kHatchBox = 255,
    kFacesBox = 259,
    kIntervalEdit = 220,
};

} // namespace

// Each template is registered under the IDD that its dialog's constructor passes on, so this has
// to run before either dialog is opened.
void addBandDialogTemplates(HINSTANCE module)
{
    using K = host::ControlKind;
    {
        host::DialogTemplate t(CTriOpt::IDD, L"표고 분석 옵션", 115, 54);
        t.font = L"Tahoma";
        t.controls = {
            {K::GroupBox, IDC_STATIC, L"", 0, {4, 2, 107, 48}},
            {K::CheckBox, kHatchBox, L"해치", 0, {10, 10, 45, 10}},
            {K::CheckBox, kFacesBox, L"3D 삼각면", 0, {58, 10, 50, 10}},
            {K::PushButton, IDOK, L"확인", BS_DEFPUSHBUTTON, {10, 30, 45, 14}},
            {K::PushButton, IDCANCEL, L"취소", 0, {60, 30, 45, 14}},
        };
        host::addDialogTemplate(module, std::move(t));
    }
    {
        host::DialogTemplate t(CHTGapDlg::IDD, L"표고 분석 간격", 141, 50);
        t.font = L"Tahoma";
        t.controls = {
            {K::Edit, kIntervalEdit, L"", 0, {50, 8, 80, 12}, L"간격[m]"},
            {K::PushButton, IDOK, L"확인", BS_DEFPUSHBUTTON, {20, 30, 45, 14}},
            {K::PushButton, IDCANCEL, L"취소", 0, {75, 30, 45, 14}},
        };
        host::addDialogTemplate(module, std::move(t));
    }
}

CTriOpt::CTriOpt(CWnd* parent, HINSTANCE resource) : CZcUiDialog(IDD, parent, resource) {}

void CTriOpt::DoDataExchange(CDataExchange* dx)
{
    CZcUiDialog::DoDataExchange(dx);
    DDX_Control(dx, kHatchBox, hatchBox);
    DDX_Control(dx, kFacesBox, facesBox);
}

BOOL CTriOpt::OnInitDialog()
{
    // The base call comes first because it runs the data exchange that attaches the check boxes;
    // SetCheck needs attached controls.
    CZcUiDialog::OnInitDialog();
    hatchBox.SetCheck(BST_CHECKED);
    facesBox.SetCheck(BST_UNCHECKED);
    CWnd* frame = zcedGetZcadFrame();
    if (frame) {
        frame->EnableWindow(TRUE);
        frame->SetFocus();
    }
    CenterWindow(frame);
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CTriOpt::OnOK()
{
    hatch = hatchBox.GetCheck() == BST_CHECKED;
    faces = facesBox.GetCheck() == BST_CHECKED;
    CZcUiDialog::OnOK();
}

CHTGapDlg::CHTGapDlg(CWnd* parent, HINSTANCE resource) : CZcUiDialog(IDD, parent, resource) {}

void CHTGapDlg::DoDataExchange(CDataExchange* dx)
{
    CZcUiDialog::DoDataExchange(dx);
    DDX_Control(dx, kIntervalEdit, intervalEdit);
}

BOOL CHTGapDlg::OnInitDialog()
{
    CZcUiDialog::OnInitDialog();
    // "%g" keeps six significant digits: 0.1234567 is shown as 0.123457, and OK reads back the
    // shown text.
    intervalEdit.SetWindowText(hostFormat(L"%g", interval).c_str());
    return TRUE;
}

void CHTGapDlg::OnOK()
{
    CString text;
    intervalEdit.GetWindowText(text);
    // _wtof takes the leading number, so "2.5m" gives 2.5. The range is not judged here;
    // cmdEdtHatchTri refuses zero, negative and non-finite values.
    interval = _wtof(text.GetString());
    CZcUiDialog::OnOK();
}
