// DupPoints.h - DelDupPts, the duplicate-point check: survey points that
// coincide, or that an edge of their triangulation joins over no more than
// a check distance, listed in pairs side by side; the points the user
// ticks are deleted from the survey database.
//
// Looking is free: the search reads the survey points into a model of its
// own and marks nothing, so a check that is cancelled leaves the survey
// database and the drawing exactly as they were.
#ifndef PLUGINS_TERRAIN_DUPPOINTS_H
#define PLUGINS_TERRAIN_DUPPOINTS_H

#include <map>
#include <string>
#include <vector>

#include "CDtm.h"
#include "HostDialog.h"
#include "HostGrid.h"

class CSiteWork;

// The dialogs' templates (resources 120 and 126) among the module's
// resources; the module shell calls it once at initialisation.
void addDupPointTemplates(HINSTANCE module);

// Needs the survey database with at least one point (each refusal in an
// error box).
void cmdDelDupPts(CDtm* model);

// The pairs (survey indexes, smaller first, sorted, no repeats) of readable
// survey points at the same x, y and, when distance is above 0, of those
// joined by an edge of their triangulation no longer than distance. Points
// marked 0x80 take no part; points excluded from the triangulation (0x1)
// are found only where they coincide with another. Reads the survey
// database and changes nothing.
std::vector<IPoint> findDuplicatePoints(CSiteWork& site, double distance);

// The check distance, asked for first. An empty field is refused; any
// number is taken (a text that is no number reads as 0).
class CCheckPtsDlg : public CZcUiDialog {
public:
    enum { IDD = 120 };
    explicit CCheckPtsDlg(CWnd* parent = nullptr, HINSTANCE resource = nullptr);
    double distance = 0.0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT OnKeepFocus(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};

// The pairs, one a row: columns 0 to 4 the first point (a check box with
// its number, N, E, Z, its handle hidden), 5 to 9 the second. The tick map
// (handle -> 1 ticked, 0 not), not the cells, says what is deleted, so
// ticks outlive a change of sheet; at the start every second point is
// ticked. A point listed in several pairs shows one state everywhere.
// Sheets are the grid's tabs, filled when chosen.
class DupPtgrid : public CUGCtrl {
public:
    // Set before the grid is placed.
    const std::vector<IPoint>* pairs = nullptr;
    CSiteWork* site = nullptr;
    int distPrec = 3;
    // Handle -> tick state.
    std::map<std::wstring, int> ticks;
    // Set by the set-up from the number of pairs.
    long rowsPerSheet = 1000;
    int sheets = 0;

    void OnSetup() override;
    void OnLClicked(int col, long row, int updn, RECT* rect, POINT* point, int processed) override;
    void OnTH_LClicked(int col, long row, int updn, RECT* rect, POINT* point,
                       BOOL processed) override;
    int OnMenuStart(int col, long row, int section) override;
    void OnMenuCommand(int col, long row, int section, int item) override;
    void OnTabSelected(int id) override;

    // Every second point ticked.
    void tickSecondPoints();
    // The rows of sheet (counted from 0), every row of it filled.
    void fillSheet(int sheet);
    // The handles of pair i.
    std::wstring firstHandle(std::size_t i) const;
    std::wstring secondHandle(std::size_t i) const;

private:
    // Ticks (1) or clears (0) a whole column: every pair, whatever sheet.
    void setColumn(int col, int state);
    // The check boxes of the filled rows as the tick map says.
    void showTicks();
    void showPointAt(int col, long row);
    int mSheet = 0;
};

// The list of pairs: "삭제" hands over the ticked handles, in the order of
// their texts; "취소" hands over nothing.
class CCheckPts : public CZcUiDialog {
public:
    enum { IDD = 126 };
    CCheckPts(const std::vector<IPoint>& pairs, CSiteWork& site, CWnd* parent = nullptr,
              HINSTANCE resource = nullptr);

    DupPtgrid grid;
    // After "삭제": the handles to delete.
    std::vector<CString> handles;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSize(UINT type, int cx, int cy);
    LRESULT OnKeepFocus(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    // The grid over the client area but a strip at the bottom for the buttons.
    void layout();
    const std::vector<IPoint>& mPairs;
    CSiteWork& mSite;
};

#endif // PLUGINS_TERRAIN_DUPPOINTS_H
