// SlopeEditDlg.cpp - the dialogs of the commands that work on a stored
// analysis: what its cells show (CSlopeAnnot) and the applied-for area
// (CSlopEdtAreaDlg).
#include "SlopeDialogs.h"

#include <cmath>
#include <cwchar>
#include <cwctype>

#include "DocData.h"
#include "DtmMessages.h"
#include "HostFormat.h"

namespace {

// kTextSize and kAppliedArea are both 220, which works because each belongs to a different dialog
// and is looked up within it. The five radio ids from 246 to 250 must stay consecutive, since
// OnInitDialog checks one of them as a range.
enum : int {
    kAnnotNone = 246,
    kAnnotNumber = 247,
    kAnnotNumberArea = 248,
    kAnnotNumberSlope = 249,
    kAnnotSlope = 250,
    kColour = 255,
    kTextSize = 220,
    kArrowSize = 202,
    kCurrentArea = 262,
    kAppliedArea = 220,
};

// The buttons in the order OK tests them, with the content each stands for.
struct AnnotButton {
    int id;
    int annot;
};
// The table is read both ways: OnInitDialog turns a stored content into a button, OnOK turns the
// checked button back into a content. A new radio button needs its row here as well as its control
// in the template.
constexpr AnnotButton kAnnotButtons[] = {
    {kAnnotNumberSlope, 4}, {kAnnotNumberArea, 2}, {kAnnotNumber, 1},
    {kAnnotNone, 0},        {kAnnotSlope, 14},
};

// The number a whole entry stands for (blanks around it allowed); false
// for an empty entry, trailing text, or no finite number. A typing slip
// must not become a figure of the report.
bool entryNumber(const CString& text, double& value)
{
    const wchar_t* s = text.GetString();
    while (std::iswspace(*s))
        ++s;
    // wcstod leaves end at the first character it could not use, so "12.5 " passes once its blank
    // is skipped, while "12.5m" stops at the m and fails. On failure the caller's value stays as
    // it was. The sign is not tested here; callers that need a positive number check it
    // themselves.
    wchar_t* end = nullptr;
    const double v = std::wcstod(s, &end);
    if (end == s)
        return false;
    while (std::iswspace(*end))
        ++end;
    if (*end != L'\0' || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

CString itemText(CWnd& dialog, int id)
{
    CString text;
    dialog.GetDlgItemText(id, text);
    return text;
}

} // namespace

void addSlopeEditDialogTemplates(HINSTANCE module)
{
    using K = host::ControlKind;
    {
        host::DialogTemplate t(CSlopeAnnot::IDD, L"경사도 표기 편집", 160, 150);
        t.font = L"Tahoma";
        // The order of the controls matters: WS_GROUP on the first radio button opens the group
        // and WS_GROUP on the check box ends it, so the five radio buttons exclude one another.
        t.controls = {
            {K::GroupBox, IDC_STATIC, L"항목", 0, {6, 4, 148, 74}},
            {K::RadioButton, kAnnotNone, L"없슴", WS_GROUP, {14, 16, 120, 10}},
            {K::RadioButton, kAnnotNumber, L"번호", 0, {14, 28, 120, 10}},
            {K::RadioButton, kAnnotNumberArea, L"번호 + 면적", 0, {14, 40, 120, 10}},
            {K::RadioButton, kAnnotNumberSlope, L"번호 + 경사", 0, {14, 52, 120, 10}},
            {K::RadioButton, kAnnotSlope, L"경사", 0, {14, 64, 120, 10}},
            {K::CheckBox, kColour, L"격자 내 경사 별 색감 표시", WS_GROUP, {10, 84, 140, 10}},
            {K::Edit, kTextSize, L"", 0, {70, 98, 60, 12}, L"글자 크기"},
            {K::Edit, kArrowSize, L"", 0, {70, 114, 60, 12}, L"화살표 크기", true},
            {K::PushButton, IDOK, L"확인", BS_DEFPUSHBUTTON, {30, 130, 45, 14}},
            {K::PushButton, IDCANCEL, L"취소", 0, {85, 130, 45, 14}},
        };
        host::addDialogTemplate(module, std::move(t));
    }
    {
        host::DialogTemplate t(CSlopEdtAreaDlg::IDD, L"신청 면적", 150, 70);
        t.font = L"Tahoma";
        t.controls = {
            {K::Static, kCurrentArea, L"", 0, {60, 8, 80, 10}, L"현재 면적 :"},
            {K::Edit, kAppliedArea, L"", ES_AUTOHSCROLL, {60, 26, 80, 12}, L"신청 면적 :"},
            {K::PushButton, IDOK, L"확인", BS_DEFPUSHBUTTON, {25, 48, 45, 14}},
            {K::PushButton, IDCANCEL, L"취소", 0, {80, 48, 45, 14}},
        };
        host::addDialogTemplate(module, std::move(t));
    }
}

// ---- CSlopeAnnot ------------------------------------------------------------------

CSlopeAnnot::CSlopeAnnot(CDocData& options, CWnd* parent, HINSTANCE resource)
    : CZcUiDialog(IDD, parent, resource), mOptions(options)
{
}

BEGIN_MESSAGE_MAP(CSlopeAnnot, CZcUiDialog)
ON_MESSAGE(WM_ZCAD_KEEPFOCUS, &CSlopeAnnot::OnKeepFocus)
END_MESSAGE_MAP()

LRESULT CSlopeAnnot::OnKeepFocus(WPARAM, LPARAM)
{
    // TRUE tells the host that the dialog keeps the keyboard focus, so that typing reaches the
    // edit boxes and not the drawing window.
    return TRUE;
}

BOOL CSlopeAnnot::OnInitDialog()
{
    CZcUiDialog::OnInitDialog();
    // A stored content without a button in the table shows as the plain number choice, and OK
    // would then store that choice.
    int checked = kAnnotNumber;
    for (const AnnotButton& b : kAnnotButtons)
        if (b.annot == annot)
            checked = b.id;
    CheckRadioButton(kAnnotNone, kAnnotSlope, checked);
    CheckDlgButton(kColour, mOptions.colorBySlope == 1 ? BST_CHECKED : BST_UNCHECKED);
    // %g drops trailing zeros, so 2.50 appears as 2.5. Should a large size appear with an
    // exponent, entryNumber can still read it back.
    SetDlgItemText(kTextSize, hostFormat(L"%g", mOptions.textSize).c_str());
    return TRUE;
}

// The text size is checked before anything is stored, so a refused entry leaves the options and
// annot unchanged and the dialog open for another try. Zero and negative sizes are refused along
// with text that is no number.
void CSlopeAnnot::OnOK()
{
    double size = 0.0;
    if (!entryNumber(itemText(*this, kTextSize), size) || !(size > 0.0)) {
        AfxMessageBox(dtmmsg::kBadTextSize, MB_ICONERROR);
        return;
    }
    for (const AnnotButton& b : kAnnotButtons)
        if (IsDlgButtonChecked(b.id) == BST_CHECKED) {
            annot = b.annot;
            break;
        }
    mOptions.colorBySlope = IsDlgButtonChecked(kColour) == BST_CHECKED ? 1 : 0;
    mOptions.textSize = size;
    EndDialog(IDOK);
}

// ---- CSlopEdtAreaDlg --------------------------------------------------------------

CSlopEdtAreaDlg::CSlopEdtAreaDlg(CWnd* parent, HINSTANCE resource)
    : CZcUiDialog(IDD, parent, resource)
{
}

BEGIN_MESSAGE_MAP(CSlopEdtAreaDlg, CZcUiDialog)
ON_MESSAGE(WM_ZCAD_KEEPFOCUS, &CSlopEdtAreaDlg::OnKeepFocus)
END_MESSAGE_MAP()

LRESULT CSlopEdtAreaDlg::OnKeepFocus(WPARAM, LPARAM)
{
    return TRUE;
}

BOOL CSlopEdtAreaDlg::OnInitDialog()
{
    CZcUiDialog::OnInitDialog();
    SetDlgItemText(kCurrentArea, hostFormat(L"%.2f", currentArea).c_str());
    // The field starts empty and not with the current area; since entryNumber rejects an empty
    // entry, OK without typing gives the error message.
    SetDlgItemText(kAppliedArea, L"");
    return TRUE;
}

// Any finite number is accepted here, zero and negative ones included. appliedArea changes just
// before the dialog closes with IDOK, so the caller should read it after that result.
void CSlopEdtAreaDlg::OnOK()
{
    double area = 0.0;
    if (!entryNumber(itemText(*this, kAppliedArea), area)) {
        AfxMessageBox(dtmmsg::kAreaNotNumber, MB_ICONERROR);
        return;
    }
    appliedArea = area;
    EndDialog(IDOK);
}
