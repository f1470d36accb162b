// TriSettings.h - SetTri, the triangulation settings: which survey points
// take part in the next triangulation, chosen by point code, by layer or
// point by point, and the model's minimum triangle angle.
//
// The tab dialog "삼각망 설정" stores nothing itself: every "설정" of a
// page writes its choice at once (the exclusion bit 0x1 of the survey
// points, or the terrain model's minimum angle) and closes the dialog,
// which the command opens again on the same tab with every page read
// afresh. "닫기" ends the command.
//
// The Steiner points an earlier triangulation added (code "Stein", layer
// "SteinLayer") are on none of the lists; only "[Z≤0] 설정" treats them like
// every other point.
#ifndef PLUGINS_TERRAIN_TRISETTINGS_H
#define PLUGINS_TERRAIN_TRISETTINGS_H

#include <map>
#include <string>

#include "HostDialog.h"
#include "HostGrid.h"

class CDtm;
class CSiteWork;
struct SurvPoint;

// The dialog's templates (resources 112 to 116) among the module's
// resources; the module shell calls it once at initialisation.
void addTriSettingsTemplates(HINSTANCE module);

// Needs the survey database and the published terrain model ("메인 DB 가
// 없습니다." in an error box otherwise).
void cmdSetTri(CDtm* model);

// ---- Grids --------------------------------------------------------------------------

// The state texts of the lists.
inline constexpr const wchar_t* kStateIncluded = L"YES";
inline constexpr const wchar_t* kStateExcluded = L"NO";
inline constexpr const wchar_t* kStateMixed = L"Custom";

// A list of names (codes or layers) with their state: column 0 the name,
// column 1 "YES" (every point of the name included), "NO" (every one
// excluded) or "Custom" (some of each). The state cell is a drop-down list
// after a right click and plain text again when the user leaves it or
// clicks it; a double click toggles it. Only the texts change here: the page
// reads them when "설정" is pressed.
class NameStateGrid : public CUGCtrl {
public:
    explicit NameStateGrid(const wchar_t* nameHeading) : mNameHeading(nameHeading) {}
    // Set by the page before the grid is placed.
    int rowCount = 0;

    void OnSetup() override;
    void OnCellChange(int oldCol, int newCol, long oldRow, long newRow) override;
    void OnLClicked(int col, long row, int updn, RECT* rect, POINT* point, int processed) override;
    void OnRClicked(int col, long row, int updn, RECT* rect, POINT* point, int processed) override;
    void OnDClicked(int col, long row, RECT* rect, POINT* point, BOOL processed) override;

private:
    const wchar_t* mNameHeading;
};

class Mygrid : public NameStateGrid {
public:
    Mygrid() : NameStateGrid(L"코드명") {}
};

class MyLyrgrid : public NameStateGrid {
public:
    MyLyrgrid() : NameStateGrid(L"도면층 이름") {}
};

// The survey points one page at a time: column 0 the point number, 1 to 3
// N, E and Z, 4 the state ("YES" or "NO"), 5 (hidden) the entity handle.
// A double click on a state toggles it, and so does a choice from its
// drop-down list (a right click makes one); either is kept in the table of
// pending changes, which the page applies on "설정". A left click on a row
// shows its point in the drawing.
class MyPtGrid : public CUGCtrl {
public:
    // Set by the page to the number of survey points; the set-up replaces
    // it by the rows of a page.
    long rows = 0;
    // Set by the page to the number of pages the set-up corrects.
    int pages = 0;
    // N and E of the point last shown.
    double lastN = 0.0;
    double lastE = 0.0;
    // Entity handle -> chosen state (0 included, 1 excluded).
    std::map<std::wstring, int> pending;
    // The survey database and its distance decimals, set by the page.
    CSiteWork* site = nullptr;
    int distPrec = 3;

    void OnSetup() override;
    void OnGetCell(int col, long row, CUGCell* cell) override;
    void OnSetCell(int col, long row, CUGCell* cell) override;
    void OnCellChange(int oldCol, int newCol, long oldRow, long newRow) override;
    void OnLClicked(int col, long row, int updn, RECT* rect, POINT* point, int processed) override;
    void OnRClicked(int col, long row, int updn, RECT* rect, POINT* point, int processed) override;
    void OnDClicked(int col, long row, RECT* rect, POINT* point, BOOL processed) override;
    int OnCellTypeNotify(long id, int col, long row, long msg, LONG_PTR param) override;
    void OnTabSelected(int id) override;

    // Fills the rows with the points of page (counted from 0), Steiner
    // points left out and the rows kept packed; the rest stay empty.
    void fillPage(int page);

private:
    void clearRows();
    void choose(long row, int state);
    long mPoints = 0;
};

// ---- Pages ----------------------------------------------------------------------------

// The code and layer pages: one pass over the survey points lists every
// name with its state; "설정" includes or excludes the points of every name
// whose row reads "YES" or "NO". A row still reading "Custom" leaves its
// points as they are.
class CSetTriNamePage : public CZcUiTabChildDialog {
protected:
    CSetTriNamePage() = default;
    // The name a point is listed under; false for a point left off the list.
    virtual bool nameOf(CSiteWork& site, const SurvPoint& point, std::wstring& name) = 0;
    // The name the triangulation gives the points it adds (never listed).
    virtual const wchar_t* steinerName() const = 0;
    // Without survey points: says so or not, then the dialog is cancelled.
    virtual void noPoints() {}
    virtual NameStateGrid& grid() = 0;
    virtual int placeholder() const = 0;

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnTabChanging() override;
    void OnFind();
    DECLARE_MESSAGE_MAP()

private:
    // Name -> 0 all included, 1 all excluded, 2 mixed (ordinal order).
    std::map<std::wstring, int> mStates;
    CButton mSet;
    CButton mFind;
};

class CSetTriCode : public CSetTriNamePage {
public:
    enum { IDD = 113 };
    Mygrid codes;

protected:
    bool nameOf(CSiteWork& site, const SurvPoint& point, std::wstring& name) override;
    const wchar_t* steinerName() const override { return L"Stein"; }
    void noPoints() override;
    NameStateGrid& grid() override { return codes; }
    int placeholder() const override { return IDC_STATIC; }
};

class CSetTriLayer : public CSetTriNamePage {
public:
    enum { IDD = 114 };
    MyLyrgrid layers;

protected:
    bool nameOf(CSiteWork& site, const SurvPoint& point, std::wstring& name) override;
    const wchar_t* steinerName() const override { return L"SteinLayer"; }
    NameStateGrid& grid() override { return layers; }
    int placeholder() const override { return 236; }
};

class CSetTriPt : public CZcUiTabChildDialog {
public:
    enum { IDD = 115 };
    MyPtGrid points;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Applies the pending changes.
    void OnOK() override;
    BOOL OnTabChanging() override;
    // Excludes every point at elevation 0 or below, Steiner points too.
    void OnZeroElevation();
    void OnFind();
    DECLARE_MESSAGE_MAP()

private:
    CButton mSet;
    CButton mFind;
    CButton mZero;
};

class CSetTriAng : public CZcUiTabChildDialog {
public:
    enum { IDD = 116 };

protected:
    BOOL OnInitDialog() override;
    // Hands the angle to the published model; one outside 0..33 (or no
    // number at all) is refused and the page stays.
    void OnOK() override;
    BOOL OnTabChanging() override { return TRUE; }
};

class CSetTriMain : public CZcUiTabMainDialog {
public:
    enum { IDD = 112 };
    explicit CSetTriMain(int tab, CWnd* parent = nullptr, HINSTANCE resource = nullptr);

    // The tab shown first, and after the dialog the last one chosen.
    int activeTab = 0;
    CSetTriCode codePage;
    CSetTriLayer layerPage;
    CSetTriPt pointPage;
    CSetTriAng anglePage;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    LRESULT OnKeepFocus(WPARAM, LPARAM);
    void OnTabChange(NMHDR*, LRESULT*);
    DECLARE_MESSAGE_MAP()

private:
    CZcUiTab mTab;
    CButton mClose;
};

#endif // PLUGINS_TERRAIN_TRISETTINGS_H
