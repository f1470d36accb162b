// MyPtGrid.h - the point grid of the point-list palette: one row per survey
// point (number, N, E, Z, code and, hidden, the handle of its entity), one
// page of the point list at a time chosen by tabs "Sheet1", "Sheet2", ...;
// rows edited in place are written to the drawing by the menu commands
// (add, modify, delete), each under the current document's write lock, as
// the palette works outside any command.
#ifndef PLUGINS_SITE_MYPTGRID_H
#define PLUGINS_SITE_MYPTGRID_H

#include "HostGrid.h"

class CSiteWork;
class ProgressMeterGuard;

namespace siteplugin {

class CSurvPtListChildDlg;

// Menu items of the grid's pop-up menu, also run by the palette's buttons.
enum PtGridCommand : int {
    kCmdAdd = 4000,
    kCmdModify = 5000,
    kCmdDelete = 6000,
    kCmdAddSheet = 7000,
    kCmdFind = 8000,
    kCmdReplace = 9000,
};

class MyPtGrid : public CUGCtrl {
public:
    // The palette page whose list order (sorted indices and direction) the
    // pages follow.
    explicit MyPtGrid(CSurvPtListChildDlg& owner);
    ~MyPtGrid() override;

    // Set before set-up: the pages asked for and the points to show.
    int pagesAsked = 0;
    long pointCount = 0;
    // After set-up: the pages (tabs) and the rows of each.
    int pageCount = 0;
    long rowsPerPage = 0;
    // The rounded coordinates of the row last clicked.
    double lastClickedN = 0.0;
    double lastClickedE = 0.0;

    void OnSetup() override;
    void OnGetCell(int col, long row, CUGCell* cell) override;
    void OnSetCell(int col, long row, CUGCell* cell) override;
    void OnLClicked(int col, long row, int updn, RECT* rect, POINT* point, int processed) override;
    void OnDClicked(int col, long row, RECT* rect, POINT* point, BOOL processed) override;
    int OnMenuStart(int col, long row, int section) override;
    void OnMenuCommand(int col, long row, int section, int item) override;
    void OnTabSelected(int id) override;

    // Fills the table with page k of the list (empties it first when it
    // holds anything), then shows the current row's point.
    void fillPage(int page);
    // Empties every cell of every row; the meter, when running, follows.
    void emptyRows(ProgressMeterGuard* meter);
    // Empties the table and deletes its tabs (before a new set-up).
    void emptyAll();
    // Shows the current row's point in the drawing.
    void showCurrentRowPoint();
    // The first row whose number (column 0) is the text, letter case
    // ignored; -1 when none.
    long findNumberRow(const wchar_t* number);

private:
    void addRows(CSiteWork& site, long first, long last);
    void modifyRows(CSiteWork& site, long first, long last);
    void deleteRows(CSiteWork& site, long first, long last);
    void addSheet();
    void openFind(bool replace);
    CString cellText(int col, long row);

    CSurvPtListChildDlg& mOwner;
    int mFont = -1;
};

} // namespace siteplugin

#endif // PLUGINS_SITE_MYPTGRID_H
