// ClassColorDlg.cpp - SlpClrEdt and the colour legend dialog with its grid.
//
// A colour in the settings file that is not a usable colour number is
// shown, and written back, as the class's default colour rather than as
// colour 0.
#include "SlopeCommands.h"

#include "CSiteWork.h"
#include "DtmMessages.h"
#include "HostCrt.h"
#include "HostFormat.h"
#include "HostProfile.h"
#include "SlopeDialogs.h"
#include "SlopeSettings.h"
#include "ZcEd.h"

using namespace slopecmd;

namespace {

constexpr int kGridPlaceholder = 254;
constexpr int kResetButton = 200;
// Id of the popup menu item, added in OnMenuStart and recognised again in OnMenuCommand.
constexpr int kChooseColour = 1000;

} // namespace

// Column 2 has width 0: it keeps the colour number as text behind the swatch in column 1, and OnOK
// reads the result from there. rowCount must be set before the grid is attached, as the rows are
// created here.
void Myclrgrid::OnSetup()
{
    SetDefFont(AddFont(L"Tahoma", 13, 400));
    SetDefRowHeight(18);
    SetNumberRows(rowCount);
    SetNumberCols(3);
    SetSH_Width(0);
    SetColWidth(0, 100);
    SetColWidth(1, 100);
    SetColWidth(2, 0);
    QuickSetText(0, -1, L"구분");
    QuickSetText(1, -1, L"색깔");
    EnableMenu(TRUE);
}

int Myclrgrid::OnMenuStart(int col, long, int section)
{
    // Emptied at every opening, or the items would pile up; the colour item is offered only over
    // the colour column of the grid body.
    EmptyMenu();
    if (section == UG_GRID && col == 1)
        AddMenuItem(kChooseColour, L"색상 선택");
    return TRUE;
}

void Myclrgrid::OnMenuCommand(int, long row, int section, int item)
{
    if (section != UG_GRID || item != kChooseColour)
        return;
    ZcCmColor colour;
    colour.setColorIndex(255);
    ZcCmColor layerColour;
    // Only the indexed-colour tab is offered, because the grid and the settings file store a
    // colour index. Cancel leaves the row as it was.
    if (!zcedSetColorDialogTrueColor(colour, false, layerColour, ZCED_COLOR_TAB_ACI))
        return;
    setColour(row, colour.colorIndex());
    RedrawAll();
}

// Sets swatch and hidden number together; a swatch changed alone would be lost at OK. It doesn't
// redraw, so callers finish with RedrawAll.
void Myclrgrid::setColour(long row, int colour)
{
    QuickSetBackColor(1, row, zcedGetRGB(colour));
    QuickSetText(2, row, hostFormat(L"%d", colour).c_str());
}

CClassColor::CClassColor(CWnd* parent, HINSTANCE resource) : CZcUiDialog(IDD, parent, resource) {}

BEGIN_MESSAGE_MAP(CClassColor, CZcUiDialog)
ON_MESSAGE(WM_ZCAD_KEEPFOCUS, &CClassColor::OnKeepFocus)
ON_BN_CLICKED(kResetButton, &CClassColor::OnReset)
END_MESSAGE_MAP()

LRESULT CClassColor::OnKeepFocus(WPARAM, LPARAM)
{
    return TRUE;
}

BOOL CClassColor::OnInitDialog()
{
    CZcUiDialog::OnInitDialog();
    // Copied before any editing, so that OnReset can return to the colours the dialog opened with.
    mGiven = colours;
    grid.rowCount = classCount;
    grid.AttachGrid(this, kGridPlaceholder);
    for (int i = 0; i < classCount; ++i) {
        const double lo = std::size_t(i) < bounds.size() ? bounds[std::size_t(i)] : 0.0;
        // A class without an upper bound shows its lower one twice, and one without any bound
        // shows 0.0-0.0, so a short list is never read past its end.
        const double hi = std::size_t(i) + 1 < bounds.size() ? bounds[std::size_t(i) + 1] : lo;
        grid.QuickSetText(0, i, hostFormat(L"%0.1f-%0.1f", lo, hi).c_str());
        grid.QuickSetAlignment(0, i, UG_ALIGNRIGHT | UG_ALIGNVCENTER);
        grid.setColour(i, std::size_t(i) < colours.size() ? colours[std::size_t(i)] : 7);
    }
    grid.RedrawAll();
    return TRUE;
}

// Changes the grid only; colours stays untouched until OnOK, so a reset followed by Cancel has no
// effect. Source 1 takes the class defaults, any other value the colours given at opening.
void CClassColor::OnReset()
{
    for (int i = 0; i < classCount; ++i) {
        const int given = std::size_t(i) < mGiven.size() ? mGiven[std::size_t(i)] : 7;
        grid.setColour(i, resetSource == 1 ? defaultClassColor(i) : given);
    }
    grid.RedrawAll();
}

// Rebuilds colours from the grid with exactly classCount entries, so entries passed in beyond that
// count are gone afterwards.
void CClassColor::OnOK()
{
    colours.clear();
    for (int i = 0; i < classCount; ++i) {
        const wchar_t* number = grid.QuickGetText(2, i);
        colours.push_back(number ? _wtoi(number) : 0);
    }
    EndDialog(IDOK);
}

void cmdSlpClrEdt(CDtm*)
{
    CSiteWork* site = GetQVMain();
    if (!site) {
        AfxMessageBox(dtmmsg::kNoMainDb, MB_ICONERROR);
        return;
    }
    const std::wstring ini = site->iniPath;
    CClassColor dialog;
    // The grid shows classes 0 to 17, from 0.0-5.0 up to 85.0-90.0, although 19 colours and 20
    // bounds are handed over.
    dialog.classCount = 18;
    dialog.resetSource = 1;
    for (int i = 0; i <= 18; ++i)
        dialog.bounds.push_back(5.0 * i);
    dialog.bounds.push_back(100.0);
    for (int i = 0; i <= 18; ++i)
        dialog.colours.push_back(readClassColor(ini, i));
    // Must be taken before DoModal: OnOK leaves only 18 entries, so index 18 would then be out of
    // range.
    const int classEighteen = dialog.colours[18];
    if (dialog.DoModal() != IDOK)
        return;
    for (int i = 0; i < 18 && std::size_t(i) < dialog.colours.size(); ++i)
        WritePrivateProfileStringW(L"ClassColor", hostFormat(L"Color%d", i).c_str(),
                                   hostFormat(L"%d", dialog.colours[std::size_t(i)]).c_str(),
                                   ini.c_str());
    // Class 18 isn't in the grid, so the value read at the start is written back.
    WritePrivateProfileStringW(L"ClassColor", L"Color18", hostFormat(L"%d", classEighteen).c_str(),
                               ini.c_str());
}
