// PtListPalette.h - the point-list palette: the palette set "측점데이터"
// holding the palette "측점리스트", whose whole area is a page carrying the
// point grid and the buttons that pick and find a point, add, modify and
// delete points from the grid's rows, refill the grid and sort it.
//
// Each object deletes itself when its window is destroyed and tells the
// module, which holds at most one set and one palette.
#ifndef PLUGINS_SITE_PTLISTPALETTE_H
#define PLUGINS_SITE_PTLISTPALETTE_H

#include <vector>

#include "HostDialog.h"
#include "HostGdi.h"
#include "HostPalette.h"
#include "MyPtGrid.h"

namespace siteplugin {

class CSurvPtListChildDlg : public CZcUiDialog {
public:
    explicit CSurvPtListChildDlg(CWnd* parent = nullptr, HINSTANCE resource = nullptr);
    ~CSurvPtListChildDlg() override;

    MyPtGrid grid;
    // Flipped by each sort: true shows ascending point numbers.
    bool sortAscending = false;
    // Point-list indices in the order of the last sort; empty while the
    // grid follows the list order.
    std::vector<int> sortedIndices;

    // Lays the page out for a client size of cx x cy pixels.
    void layOut(int cx, int cy);
    // The palette set the page is shown in; null when none.
    CZdUiPaletteSet* paletteSet() const;

protected:
    BOOL OnInitDialog() override;
    // Enter and Escape neither close the page nor press a button.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
    LRESULT OnKeepFocus(WPARAM, LPARAM);
    void OnPick();
    void OnAdd();
    void OnModify();
    void OnDelete();
    void OnRefill();
    void OnSort();
    DECLARE_MESSAGE_MAP()

private:
    // Runs a menu command of the grid for its current cell.
    void runGridCommand(int item);
    // Asks the grid for a new set-up over n points (of the list or sorted).
    void setUpGrid(long n);
    CBrush mBackground;
};

class CSurvPtList : public CZdUiPalette {
public:
    CSurvPtList();
    ~CSurvPtList() override;
    CSurvPtListChildDlg page;
    // The host may take the focus back only while the set floats.
    bool CanFrameworkTakeFocus() override;
    BOOL Load(IUnknown* storage) override;
    BOOL Save(IUnknown* storage) override;

protected:
    int OnCreate(LPCREATESTRUCT create);
    void OnSize(UINT type, int cx, int cy);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};

class CSurvPtListSet : public CZdUiPaletteSet {
public:
    CSurvPtListSet();
    ~CSurvPtListSet() override;

protected:
    void GetMinimumSize(CSize& size) override;
    // The palette goes; a docked set goes with it, a floating one stays
    // (empty, hidden) until the next PtList replaces it.
    bool OnClosing() override;
    void PostNcDestroy() override;
};

} // namespace siteplugin

#endif // PLUGINS_SITE_PTLISTPALETTE_H
