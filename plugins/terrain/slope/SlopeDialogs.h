// SlopeDialogs.h - the dialogs of the slope commands: the analysis options
// (CSlopOptDlg), the report information (CSlopeReport) and the class colour
// legend with its grid (CClassColor, Myclrgrid).
#ifndef PLUGINS_TERRAIN_SLOPE_SLOPEDIALOGS_H
#define PLUGINS_TERRAIN_SLOPE_SLOPEDIALOGS_H

#include <string>
#include <vector>

#include "HostDialog.h"
#include "HostGrid.h"

struct CDocData;

// The names of the annotation contents (list positions 0 to 4) and of the
// number orders (positions 0 and 1), in the order the options list them.
extern const wchar_t* const kSlopeAnnotNames[5];
extern const wchar_t* const kSlopeSortNames[2];

// The options of a slope analysis, read from and written to the drawing's
// options. OK takes the edits as plain numbers (a text that is no number
// gives 0) but refuses a cell width or height that is not above 0.
class CSlopOptDlg : public CZcUiDialog {
public:
    enum { IDD = 122 };
    explicit CSlopOptDlg(CDocData& options, CWnd* parent = nullptr, HINSTANCE resource = nullptr);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT OnKeepFocus(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    CDocData& mOptions;
    CComboBox mAnnot;
    CComboBox mSort;
    CButton mColour, mOuterCells, mTinLayer, mInsideOnly;
    int mStoredAnnot = 0;
};

// What the cells of a stored analysis show: the annotation content (a
// stored value of CSlopeManager::eCellAnnot: 0, 1, 2, 4 or 14; one without
// a button shows as "번호"), set before DoModal and read after OK. OK also
// stores the class hatching and the text size in the drawing's options; a
// text size that is not a number above 0 is refused and the dialog stays
// open, so that no annotation is ever written without a height.
class CSlopeAnnot : public CZcUiDialog {
public:
    enum { IDD = 123 };
    explicit CSlopeAnnot(CDocData& options, CWnd* parent = nullptr, HINSTANCE resource = nullptr);

    int annot = 1;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT OnKeepFocus(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    CDocData& mOptions;
};

// The applied-for area: shows currentArea (square metres, "%.2f") and
// asks for the new figure, which OK leaves in appliedArea. An entry that is
// not a number is refused and the dialog stays open; any number is taken
// (the correction itself says what it cannot reach). The entry starts empty
// at every DoModal.
class CSlopEdtAreaDlg : public CZcUiDialog {
public:
    enum { IDD = 211 };
    explicit CSlopEdtAreaDlg(CWnd* parent = nullptr, HINSTANCE resource = nullptr);

    double currentArea = 0.0;
    double appliedArea = 0.0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT OnKeepFocus(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};

// Registers the templates of the annotation (123) and area (211) dialogs
// among the module's resources.
void addSlopeEditDialogTemplates(HINSTANCE module);

// The report information: nine values of section SlopeInfo of the settings
// file, written back on OK.
class CSlopeReport : public CZcUiDialog {
public:
    enum { IDD = 207 };
    explicit CSlopeReport(std::wstring ini, CWnd* parent = nullptr, HINSTANCE resource = nullptr);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    std::wstring mIni;
};

// The grid of the colour legend: column 0 the class range, column 1 its
// colour as the background, column 2 (hidden) the colour number.
class Myclrgrid : public CUGCtrl {
public:
    int rowCount = 0;

    void OnSetup() override;
    void OnMenuCommand(int col, long row, int section, int item) override;
    int OnMenuStart(int col, long row, int section) override;

    // Shows colour number colour in row.
    void setColour(long row, int colour);
};

// The colour legend of classes: bounds (classCount + 1 values) and one ACI
// colour per class. After OK, colours holds exactly classCount colours.
class CClassColor : public CZcUiDialog {
public:
    enum { IDD = 125 };
    explicit CClassColor(CWnd* parent = nullptr, HINSTANCE resource = nullptr);

    int classCount = 0;
    int resetSource = 0; // 1: the reset button restores the default list
    std::vector<double> bounds;
    std::vector<int> colours;
    Myclrgrid grid;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnReset();
    LRESULT OnKeepFocus(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    std::vector<int> mGiven;
};

#endif // PLUGINS_TERRAIN_SLOPE_SLOPEDIALOGS_H
