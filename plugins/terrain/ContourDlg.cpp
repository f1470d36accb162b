// ContourDlg.cpp - the contour settings dialog.
//
// The index interval is not typed: it is shown as five main intervals
// while the main interval is being typed, so that the user sees which
// contours will be index contours before closing the dialog.
#include "ContourDlg.h"

#include "CString.h"
#include "DtmMessages.h"
#include "HostCrt.h"
#include "HostFormat.h"

namespace {

// Runs a modal form for the contour range and main interval: fields are filled as text when it
// opens, and each change of the interval field recomputes the index interval beside it. Only OK
// reads the typed minimum and maximum back into the members, which cmdContour then checks. The
// control ids tie the template, the message map and the handlers together.
enum : int {
    kLowest = 202,
    kHighest = 211,
    kMinimum = 220,
    kMaximum = 221,
    kMain = 222,
    kIndex = 223,
};

} // namespace

void addContourDialogTemplate(HINSTANCE module)
{
    using K = host::ControlKind;
    host::DialogTemplate t(CContDlg::IDD, L"등고선 설정", 180, 150);
    t.font = L"Tahoma";
    t.controls = {
        {K::Edit, kLowest, L"", ES_READONLY, {80, 8, 70, 12}, L"측점의 최저표고"},
        {K::Edit, kHighest, L"", ES_READONLY, {80, 24, 70, 12}, L"측점의 최고표고"},
        {K::Edit, kMinimum, L"", 0, {80, 48, 70, 12}, L"최저 표고"},
        {K::Edit, kMaximum, L"", 0, {80, 64, 70, 12}, L"최고 표고"},
        {K::Edit, kMain, L"", 0, {80, 80, 70, 12}, L"주곡선 간격"},
        {K::Edit, kIndex, L"", ES_READONLY, {80, 96, 70, 12}, L"계곡선 간격"},
        {K::PushButton, IDOK, L"확인", BS_DEFPUSHBUTTON, {40, 124, 50, 14}},
        {K::PushButton, IDCANCEL, L"취소", 0, {100, 124, 50, 14}},
    };
    host::addDialogTemplate(module, std::move(t));
}

CContDlg::CContDlg(CWnd* parent, HINSTANCE resource) : CZcUiDialog(IDD, parent, resource) {}

BEGIN_MESSAGE_MAP(CContDlg, CZcUiDialog)
ON_EN_CHANGE(kMain, &CContDlg::OnIntervalChange)
ON_EN_KILLFOCUS(kMain, &CContDlg::OnIntervalKillFocus)
END_MESSAGE_MAP()

BOOL CContDlg::OnInitDialog()
{
    CZcUiDialog::OnInitDialog();
    SetDlgItemText(kLowest, hostFormat(L"%0.3f", lowestElevation).c_str());
    SetDlgItemText(kHighest, hostFormat(L"%0.3f", highestElevation).c_str());
    SetDlgItemText(kMinimum, hostFormat(L"%0.3f", minimum).c_str());
    SetDlgItemText(kMaximum, hostFormat(L"%0.3f", maximum).c_str());
    // One decimal is enough for cmdContour's preset of 1.0, but a finer preset would be rounded
    // here, and OnOK reads this text back.
    SetDlgItemText(kMain, hostFormat(L"%0.1f", mainInterval).c_str());
    SetDlgItemText(kIndex, hostFormat(L"%0.1f", indexInterval).c_str());
    return TRUE;
}

// Runs on half-typed text too: an empty field gives 0 and shows 0.0, while 2 shows 10.0. The
// members change even if the user then cancels.
void CContDlg::takeInterval()
{
    CString text;
    GetDlgItemText(kMain, text);
    mainInterval = _wtof(text.GetString());
    indexInterval = 5.0 * mainInterval;
    SetDlgItemText(kIndex, hostFormat(L"%0.1f", indexInterval).c_str());
}

void CContDlg::OnIntervalChange()
{
    takeInterval();
}

void CContDlg::OnIntervalKillFocus()
{
    CString text;
    GetDlgItemText(kMain, text);
    // The negated test also catches NaN. The message doesn't hold the user in the field, and the
    // value is taken regardless.
    if (!(_wtof(text.GetString()) > 0.0))
        AfxMessageBox(dtmmsg::kCheckInterval, MB_ICONERROR);
    takeInterval();
}

// No range check happens here; cmdContour draws nothing unless minimum < maximum and the interval
// is above 0.
void CContDlg::OnOK()
{
    CString text;
    GetDlgItemText(kMinimum, text);
    minimum = _wtof(text.GetString());
    GetDlgItemText(kMaximum, text);
    maximum = _wtof(text.GetString());
    GetDlgItemText(kMain, text);
    mainInterval = _wtof(text.GetString());
    indexInterval = 5.0 * mainInterval;
    EndDialog(IDOK);
}
