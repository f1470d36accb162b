// SlopeOptDlg.cpp - the options dialog of the slope analysis and the
// templates of the slope commands' dialogs.
#include "SlopeDialogs.h"

#include "DtmMessages.h"
#include "HostCrt.h"
#include "HostFormat.h"
#include "SlopeCommands.h"

// In list order: none, number, number and area, number and slope, slope. The position is not the
// stored value; annotPosition and annotStored convert between them, so a change of order must be
// made there too.
const wchar_t* const kSlopeAnnotNames[5] = {L"없슴", L"번호", L"번호+면적", L"번호+경사", L"경사"};
// Lower left, then upper left. Here the list position is itself the stored cellSort, 0 or 1.
const wchar_t* const kSlopeSortNames[2] = {L"좌측하단", L"좌측상단"};

namespace {

// Control ids shared by the template and the dialog's code. They need to be unique only within one
// dialog: 202, 211, 219, 220 and 221 appear again in the CSlopeReport template for other fields.
enum : int {
    kInsideOnly = 260,
    kWidth = 220,
    kHeight = 202,
    kAnnot = 221,
    kSort = 215,
    kStart = 219,
    kTextSize = 211,
    kColour = 255,
    kOuterCells = 259,
    kTinLayer = 261,
};

// The annotation list shows positions 0 to 4 for the stored contents 0, 1,
// 2, 4 and 14.
int annotPosition(int stored)
{
    // Stored 4 gives position 3 and stored 14 gives position 4; other values pass through. A value
    // such as 7 lands beyond the five entries, so nothing is selected and OnOK keeps the stored 7.
    return stored == 4 ? 3 : stored == 14 ? 4 : stored;
}
int annotStored(int position)
{
    // The way back: position 3 is stored as 4, position 4 as 14, and 0 to 2 as they are. OnOK
    // calls it only with a selection, never with -1.
    return position == 3 ? 4 : position == 4 ? 14 : position;
}

CString itemText(CWnd& dialog, int id)
{
    CString text;
    dialog.GetDlgItemText(id, text);
    return text;
}

} // namespace

void addSlopeDialogTemplates(HINSTANCE module)
{
    using K = host::ControlKind;
    {
        host::DialogTemplate t(CSlopOptDlg::IDD, L"경사도 분석 설정", 200, 210);
        t.font = L"Tahoma";
        // The braces hold x, y, width and height. The first group runs from y 4 to 154 and the
        // second from 158 to 184, so an added row means moving everything below it and raising the
        // dialog height of 210. A combo box's height includes its opened list, which is why it
        // reaches over the rows beneath.
        t.controls = {
            {K::GroupBox, IDC_STATIC, L"격자 설정", 0, {6, 4, 188, 150}},
            {K::CheckBox, kInsideOnly, L"경계내 면적만 적용", 0, {14, 16, 170, 10}},
            {K::Edit, kWidth, L"", 0, {70, 30, 60, 12}, L"폭"},
            {K::Edit, kHeight, L"", 0, {70, 46, 60, 12}, L"높이"},
            {K::ComboBox, kAnnot, L"", CBS_DROPDOWNLIST, {70, 62, 90, 60}, L"표기 내용"},
            {K::ComboBox, kSort, L"", CBS_DROPDOWNLIST, {70, 78, 90, 40}, L"번호 정렬"},
            {K::Edit, kStart, L"", 0, {70, 94, 60, 12}, L"시작 번호"},
            {K::Edit, kTextSize, L"", 0, {70, 110, 60, 12}, L"글자 크기"},
            {K::CheckBox, kColour, L"격자 내 경사 별 색감 표시", 0, {14, 126, 170, 10}},
            {K::CheckBox, kOuterCells, L"좌측 외곽 격자 보이기", 0, {14, 140, 170, 10}},
            {K::GroupBox, IDC_STATIC, L"리포트 설정", 0, {6, 158, 188, 26}},
            {K::CheckBox, kTinLayer, L"분석도 삼각망 도면층 켜기", 0, {14, 170, 170, 10}},
            {K::PushButton, IDOK, L"확인", BS_DEFPUSHBUTTON, {50, 190, 45, 14}},
            {K::PushButton, IDCANCEL, L"취소", 0, {105, 190, 45, 14}},
        };
        // The template is moved away here, so t must not be used afterwards; each dialog builds
        // its own in a separate block.
        host::addDialogTemplate(module, std::move(t));
    }
    {
        host::DialogTemplate t(CClassColor::IDD, L"색상 범례 편집", 153, 239);
        t.font = L"Tahoma";
        t.controls = {
            {K::Static, 254, L"", 0, {4, 4, 146, 213}},
            {K::PushButton, 200, L"초기화", 0, {4, 221, 40, 14}},
            {K::PushButton, IDOK, L"확인", BS_DEFPUSHBUTTON, {60, 221, 40, 14}},
            {K::PushButton, IDCANCEL, L"취소", 0, {108, 221, 40, 14}},
        };
        host::addDialogTemplate(module, std::move(t));
    }
    {
        host::DialogTemplate t(CSlopeReport::IDD, L"정보", 234, 215);
        t.font = L"Tahoma";
        // The edit ids must agree with kInfoKeys in SlopeInfoDlg.cpp, which reads and writes the
        // fields by number. ES_AUTOHSCROLL lets an entry grow longer than its box.
        t.controls = {
            {K::GroupBox, IDC_STATIC, L"작업 정보", 0, {6, 4, 222, 76}},
            {K::Edit, 220, L"", ES_AUTOHSCROLL, {60, 16, 160, 12}, L"소재지 :"},
            {K::Edit, 202, L"", ES_AUTOHSCROLL, {60, 32, 160, 12}, L"제출인 :"},
            {K::Edit, 211, L"", ES_AUTOHSCROLL, {60, 48, 160, 12}, L"작성자 :"},
            {K::Edit, 212, L"", ES_AUTOHSCROLL, {60, 64, 160, 12}, L"승인권자 :"},
            {K::GroupBox, IDC_STATIC, L"회사 정보", 0, {6, 84, 222, 106}},
            {K::Edit, 225, L"", ES_AUTOHSCROLL, {60, 96, 160, 12}, L"회사명 :"},
            {K::Edit, 221, L"", ES_AUTOHSCROLL, {60, 112, 160, 12}, L"등록번호 :"},
            {K::Edit, 219, L"", ES_AUTOHSCROLL, {60, 128, 160, 12}, L"회사주소 :"},
            {K::Edit, 222, L"", ES_AUTOHSCROLL, {60, 144, 160, 12}, L"전화 :"},
            {K::Edit, 223, L"", ES_AUTOHSCROLL, {60, 160, 160, 12}, L"팩스 :"},
            {K::PushButton, IDOK, L"확인", BS_DEFPUSHBUTTON, {70, 196, 45, 14}},
            {K::PushButton, IDCANCEL, L"취소", 0, {120, 196, 45, 14}},
        };
        host::addDialogTemplate(module, std::move(t));
    }
    addSlopeEditDialogTemplates(module);
}

// The dialog works on the caller's options, which must outlive it.
CSlopOptDlg::CSlopOptDlg(CDocData& options, CWnd* parent, HINSTANCE resource)
    : CZcUiDialog(IDD, parent, resource), mOptions(options)
{
}

BEGIN_MESSAGE_MAP(CSlopOptDlg, CZcUiDialog)
ON_MESSAGE(WM_ZCAD_KEEPFOCUS, &CSlopOptDlg::OnKeepFocus)
END_MESSAGE_MAP()

LRESULT CSlopOptDlg::OnKeepFocus(WPARAM, LPARAM)
{
    // TRUE asks the host to leave the keyboard focus with the dialog instead of taking it back to
    // the drawing.
    return TRUE;
}

// Only binds the member controls to their windows; no values pass through here. OnInitDialog and
// OnOK move the values themselves, and the edit fields are reached by id.
void CSlopOptDlg::DoDataExchange(CDataExchange* dx)
{
    CZcUiDialog::DoDataExchange(dx);
    DDX_Control(dx, kAnnot, mAnnot);
    DDX_Control(dx, kSort, mSort);
    DDX_Control(dx, kColour, mColour);
    DDX_Control(dx, kOuterCells, mOuterCells);
    DDX_Control(dx, kTinLayer, mTinLayer);
    DDX_Control(dx, kInsideOnly, mInsideOnly);
}

BOOL CSlopOptDlg::OnInitDialog()
{
    // Has to come first: the base class runs DoDataExchange, and until then the member controls
    // have no window to act on.
    CZcUiDialog::OnInitDialog();
    // Three of the boxes are ticked only for the value 1, while tinLayerOn ticks its box for any
    // value but 0.
    mColour.SetCheck(mOptions.colorBySlope == 1 ? BST_CHECKED : BST_UNCHECKED);
    mOuterCells.SetCheck(mOptions.outerCellShow == 1 ? BST_CHECKED : BST_UNCHECKED);
    mTinLayer.SetCheck(mOptions.tinLayerOn != 0 ? BST_CHECKED : BST_UNCHECKED);
    mInsideOnly.SetCheck(mOptions.insideOnly == 1 ? BST_CHECKED : BST_UNCHECKED);
    // The lists must be filled before SetCurSel can select in them. They are created without
    // CBS_SORT, so the entries keep the array order that the position mapping relies on.
    for (const wchar_t* name : kSlopeAnnotNames)
        mAnnot.AddString(name);
    for (const wchar_t* name : kSlopeSortNames)
        mSort.AddString(name);
    // Kept for OnCancel, in stored form rather than as a list position.
    mStoredAnnot = mOptions.cellAnnot;
    mAnnot.SetCurSel(annotPosition(mOptions.cellAnnot));
    mSort.SetCurSel(mOptions.cellSort);
    SetDlgItemText(kWidth, hostFormat(L"%g", mOptions.cellWidth).c_str());
    SetDlgItemText(kHeight, hostFormat(L"%g", mOptions.cellHeight).c_str());
    SetDlgItemText(kStart, hostFormat(L"%d", mOptions.startNumber).c_str());
    SetDlgItemText(kTextSize, hostFormat(L"%g", mOptions.textSize).c_str());
    CenterWindow();
    return TRUE;
}

void CSlopOptDlg::OnOK()
{
    // Text that does not start with a number reads as 0 and is refused below. Both sizes go into
    // locals first, so a refusal leaves every option untouched. The negated test also refuses a
    // NaN, which a test for <= 0 would let through.
    const double width = _wtof(itemText(*this, kWidth).GetString());
    const double height = _wtof(itemText(*this, kHeight).GetString());
    // The grid needs cells of some size; the dialog stays open so that the
    // user can mend the entry.
    if (!(width > 0.0) || !(height > 0.0)) {
        AfxMessageBox(dtmmsg::kBadCellSize, MB_ICONERROR);
        return;
    }
    mOptions.cellWidth = width;
    mOptions.cellHeight = height;
    mOptions.startNumber = _wtoi(itemText(*this, kStart).GetString());
    mOptions.textSize = _wtof(itemText(*this, kTextSize).GetString());
    // GetCurSel gives -1 when nothing is selected; the stored content then stays, including a
    // value the list does not offer.
    const int annot = mAnnot.GetCurSel();
    if (annot >= 0)
        mOptions.cellAnnot = annotStored(annot);
    const int sort = mSort.GetCurSel();
    if (sort >= 0)
        mOptions.cellSort = sort;
    mOptions.colorBySlope = mColour.GetCheck() == BST_CHECKED ? 1 : 0;
    mOptions.outerCellShow = mOuterCells.GetCheck() == BST_CHECKED ? 1 : 0;
    mOptions.tinLayerOn = mTinLayer.GetCheck() == BST_CHECKED ? 1 : 0;
    // GetCheck on a two-state box gives 0 or 1, the same values OnInitDialog tests for.
    mOptions.insideOnly = mInsideOnly.GetCheck();
    EndDialog(IDOK);
}

// Cancel leaves every option as it was, the annotation content included.
void CSlopOptDlg::OnCancel()
{
    // The other options need no restoring, because they are written only in OnOK, once the sizes
    // are accepted and the dialog is about to end.
    mOptions.cellAnnot = mStoredAnnot;
    EndDialog(IDCANCEL);
}
