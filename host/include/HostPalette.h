// HostPalette.h - the host's palettes: a palette set is a control bar of
// the main frame that holds palettes (one shown at a time, chosen by its
// tab), docks at the frame's left or right edge or floats, may hide itself
// automatically, and keeps its docking state in the registry.
//
// A plug-in builds one as on the CAD platform:
//
//   set->Create(L"측점데이터", WS_DLGFRAME | 1, CRect(0, 0, 370, 406), zcedGetZcadFrame(), 0x1E);
//   palette->Create(WS_CHILD | WS_VISIBLE, L"측점리스트", set, 1);
//   set->AddPalette(palette);
//   set->EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT);
//   set->RestoreControlBar(AFX_IDW_DOCKBAR_LEFT);
//   zcedGetZcadFrame()->FloatControlBar(set, CPoint(30, 30));   // when wanted
//   zcedGetZcadFrame()->ShowControlBar(set, TRUE, FALSE);
//
// Geometry: a docked set covers the edge of the drawing area (1600 x 1000
// pixels) over its whole height, with its own width; the drawing view keeps
// its size. A floating set has its own rectangle. The set's size always
// stays within GetMinimumSize and GetMaximumSize. A palette fills its set.
//
// Docking state: under HKEY_CURRENT_USER\Software\cadhost\Palettes\<set
// title>, the values Dock (the dock bar: AFX_IDW_DOCKBAR_LEFT, _RIGHT, _TOP,
// _BOTTOM or _FLOAT), Left, Top, Width, Height (the floating rectangle and
// the docked width, pixels) and AutoHide (0 or 1), all REG_DWORD. They are
// written at every change of docking, size or auto-hide and when the set is
// destroyed, and read by RestoreControlBar. Values that cannot be read (a
// missing key, a damaged value) count as no saved state.
//
// The user's actions on a palette set, after "~window <title>" (see
// HostDialog.h for the controls of its palettes): "dock left", "dock
// right", "float" or "float x,y", "autohide on" / "autohide off", "size
// w,h", "palette <name>" (its tab), "close" (the close button).
#ifndef HOST_HOSTPALETTE_H
#define HOST_HOSTPALETTE_H

#include <vector>

#include "CString.h"
#include "HostWindow.h"
#include "host_export.h"

struct IUnknown;

// Palette-set styles.
#define PSS_AUTO_ROLLUP 0x02
#define PSS_PROPERTIES_MENU 0x04
#define PSS_CLOSE_BUTTON 0x08
#define PSS_EDIT_NAME 0x10
#define PSS_SNAP 0x20
// Palette styles.
#define PS_EDIT_NAME 0x01

class HOST_EXPORT CZdUiDockControlBar : public CControlBar {
public:
    CZdUiDockControlBar();
    ~CZdUiDockControlBar() override;
    // Docks or floats the bar as its saved state says; without a saved state
    // at defaultDockBar (floating for AFX_IDW_DOCKBAR_FLOAT or an edge it may
    // not dock at), rect (screen) being the floating rectangle when given.
    // FALSE when the bar has no window.
    BOOL RestoreControlBar(UINT defaultDockBar = AFX_IDW_DOCKBAR_LEFT, CRect* rect = nullptr);
    // Writes the docking state now.
    void SaveControlBar();
    // The registry key of the state, under HKEY_CURRENT_USER.
    std::wstring stateKey() const;

    // Internal, for the frame: docks or floats the bar, writes the state.
    void hostDock(UINT dockBar, const RECT* floatRect);
    // The floating rectangle (screen), kept while docked.
    CRect hostFloatRect() const { return mFloatRect; }
    // Internal: the user sizes the bar (a docked bar keeps its edge's length).
    void hostSetSize(int width, int height);

protected:
    // Size limits, pixels.
    virtual void GetMinimumSize(CSize& size);
    virtual void GetMaximumSize(CSize& size);
    // Resizes within the limits; WM_SIZE reaches the bar when the size changed.
    void hostResize(int width, int height);
    CRect mFloatRect;
    bool mAutoHide = false;
};

class CZdUiPalette;

class HOST_EXPORT CZdUiPaletteSet : public CZdUiDockControlBar {
public:
    explicit CZdUiPaletteSet(int toolId = 0);
    ~CZdUiPaletteSet() override;
    // Creates the set's window, hidden, floating at rect (screen); FALSE when
    // it exists already.
    virtual BOOL Create(const wchar_t* title, DWORD style, const RECT& rect, CWnd* parent,
                        DWORD paletteSetStyle = PSS_PROPERTIES_MENU | PSS_AUTO_ROLLUP |
                                                PSS_CLOSE_BUTTON);
    // The index of the palette in the set; it becomes the active one. -1 for
    // a palette without a window.
    int AddPalette(CZdUiPalette* palette);
    // Takes the palette out of the set (the palette's window stays, hidden).
    BOOL RemovePalette(CZdUiPalette* palette);
    BOOL RemovePalette(int index);
    int GetPaletteCount() const { return int(mPalettes.size()); }
    CZdUiPalette* GetPalette(int index) const;
    int GetActivePaletteTabIndex() const { return mActive; }
    BOOL SetActivePalette(CZdUiPalette* palette);
    BOOL SetActivePalette(int index);
    // Auto-hide: the set rolls up to its title bar when the pointer leaves it.
    BOOL GetAutoRollup() const { return mAutoHide ? TRUE : FALSE; }
    void SetAutoRollup(BOOL autoRollup = TRUE);
    DWORD GetPaletteSetStyle() const { return mStyle; }
    void SetPaletteSetStyle(DWORD style) { mStyle = style; }
    CString GetName() const;
    BOOL SetName(const wchar_t* name);

    // The user closes the set: true lets the host hide it (the default);
    // false says the set has seen to its closing itself. The set may destroy
    // itself from here: the destruction waits until this returns.
    virtual bool OnClosing();

protected:
    void GetMinimumSize(CSize& size) override;
    void GetMaximumSize(CSize& size) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void placePalettes();
    std::vector<CZdUiPalette*> mPalettes;
    int mActive = -1;
    DWORD mStyle = 0;
    int mToolId = 0;
};

class HOST_EXPORT CZdUiPalette : public CWnd {
public:
    CZdUiPalette();
    ~CZdUiPalette() override;
    // Creates the palette's window as a child of the set (WM_CREATE reaches
    // it; -1 from OnCreate refuses the creation and Create returns FALSE).
    virtual BOOL Create(DWORD style, const wchar_t* name, CZdUiPaletteSet* parent,
                        DWORD paletteStyle = 0);
    CString GetName() const;
    BOOL SetName(const wchar_t* name);
    CZdUiPaletteSet* GetPaletteSet() const { return mSet; }
    // Whether the host may take the keyboard focus away after the user
    // worked in the palette (false: the palette keeps it).
    virtual bool CanFrameworkTakeFocus();
    // The palette became the active one of its set / stops being it.
    virtual void OnSetActive();
    virtual BOOL OnKillActive();
    // Persistent state beyond the set's docking state: the host keeps none.
    virtual BOOL Load(IUnknown* storage);
    virtual BOOL Save(IUnknown* storage);
    DWORD GetPaletteStyle() const { return mStyle; }

private:
    friend class CZdUiPaletteSet;
    CZdUiPaletteSet* mSet = nullptr;
    DWORD mStyle = 0;
};

// The frame class the host registers for floating palette sets, and the
// call that makes a frame float its bars in it; it returns the class the
// frame used before.
HOST_EXPORT CRuntimeClass* ZdUiGetRegisteredPaletteSetFloatingFrameClass();
HOST_EXPORT CRuntimeClass* ZdUiSetFloatingFrameClass(CFrameWnd* frame,
                                                     CRuntimeClass* floatingFrameClass);

#endif // HOST_HOSTPALETTE_H
