// ZcStatusBar.h - the application status bar and its panes.
//
// The host's status bar starts with four panes, indexes 0 to 3: "MODEL",
// "SNAP", "ORTHO" and the cursor coordinates. The coordinate pane is also
// the default pane ZCSBPANE_APP_CURSORCOORD (identifier 1); it shows the
// cursor position as "x, y, z" with LUPREC decimals while COORDS is not 0
// and changes when the script moves the cursor (~move, HostUi.h). Modules add
// their own panes (classes derived from ZcPane) with Insert or Add; the
// status bar then holds them until they are removed (it never deletes a
// module's pane). A left click on a pane (~click n) calls its OnLButtonDown.
// Text changes of a module's pane are written to the transcript.
#ifndef HOST_ZCSTATUSBAR_H
#define HOST_ZCSTATUSBAR_H

#include <memory>
#include <vector>

#include "CString.h"
#include "HostWindow.h"
#include "host_export.h"

class ZcApStatusBar;

// Identifiers of the host's own panes for GetDefaultPane.
enum ZcDefaultPane {
    ZCSBPANE_APP_MODEL = 0,
    ZCSBPANE_APP_CURSORCOORD = 1,
    ZCSBPANE_APP_SNAP = 2,
    ZCSBPANE_APP_ORTHO = 3,
};

// Pane styles.
#define ZCSB_NORMAL 0x0000
#define ZCSB_POPOUT 0x0001
#define ZCSB_NOBORDERS 0x0002
#define ZCSB_STRETCH 0x0004
#define ZCSB_COMMAND 0x0008

// Something shown in the status bar.
class HOST_EXPORT ZcStatusBarItem {
public:
    ZcStatusBarItem();
    virtual ~ZcStatusBarItem();
    ZcStatusBarItem(const ZcStatusBarItem&) = delete;
    ZcStatusBarItem& operator=(const ZcStatusBarItem&) = delete;

    virtual BOOL SetIcon(void* icon);
    virtual void* GetIcon() const;
    virtual BOOL SetToolTipText(const CString& text);
    virtual BOOL GetToolTipText(CString& text) const;
    virtual BOOL QueryToolTipText(CString& text) const { return GetToolTipText(text); }
    virtual void Enable(BOOL enable);
    virtual BOOL IsEnabled();
    virtual void SetVisible(BOOL visible);
    virtual BOOL IsVisible();
    // Mouse clicks on the item (point in item coordinates).
    virtual void OnLButtonDown(UINT flags, POINT point);
    virtual void OnRButtonDown(UINT flags, POINT point);
    virtual void OnLButtonDblClk(UINT flags, POINT point);
    // The status bar removes the item (it is not deleted).
    virtual void OnDelete();
    virtual BOOL ClientToScreen(RECT* rect);
    virtual BOOL ClientToScreen(POINT* point);
    virtual BOOL ScreenToClient(RECT* rect);
    virtual BOOL ScreenToClient(POINT* point);
    virtual BOOL DisplayContextMenu(void* menu, POINT point);
    virtual BOOL ShowTraySettingsDialog();
    // Two values every item keeps for the status bar: the command identifier
    // of the item and its sort position. The item stores them and gives them
    // back unchanged.
    virtual void SetCommandId(int id) = 0;
    virtual int GetCommandId() const = 0;
    virtual void SetSortOrder(int order) = 0;
    virtual int GetSortOrder() const = 0;

    // The status bar holding the item, null when not in one.
    ZcApStatusBar* statusBar() const { return mBar; }

private:
    friend class ZcApStatusBar;
    ZcApStatusBar* mBar = nullptr;
    CString mToolTip;
    void* mIcon = nullptr;
    bool mEnabled = true;
    bool mVisible = true;
};

// A pane with a text.
class HOST_EXPORT ZcPane : public ZcStatusBarItem {
public:
    ZcPane();
    ~ZcPane() override;

    virtual BOOL SetInternalData(void* data);
    virtual void* GetInternalData() const;
    // Setting the text of a pane in the status bar shows it at once.
    virtual BOOL SetText(const wchar_t* text);
    // FALSE when the pane has no text yet.
    virtual BOOL GetText(CString& text) const;
    CString GetText() const
    {
        CString t;
        GetText(t);
        return t;
    }
    virtual BOOL SetStyle(int style);
    virtual int GetStyle() const;
    virtual BOOL SetMinWidth(int width);
    virtual int GetMinWidth() const;
    virtual BOOL SetMaxWidth(int width);
    virtual int GetMaxWidth() const;
    virtual BOOL SetPaneName(const wchar_t* name);
    virtual CString GetPaneName() const;
    virtual BOOL SetRegistryKey(const wchar_t* key);
    virtual CString GetRegistryKey() const;
    virtual BOOL DisplayPopupPaneMenu();

private:
    CString mText, mName, mKey;
    void* mData = nullptr;
    int mStyle = ZCSB_NORMAL, mMinWidth = 0, mMaxWidth = 0;
    bool mHasText = false;
};

class HOST_EXPORT ZcApStatusBar {
public:
    ZcApStatusBar();
    ~ZcApStatusBar();
    ZcApStatusBar(const ZcApStatusBar&) = delete;
    ZcApStatusBar& operator=(const ZcApStatusBar&) = delete;

    // Appends; returns the index, -1 for a null pane or one already in a bar.
    int Add(ZcPane* pane, BOOL update = TRUE);
    // Inserts before index (clamped to the end); TRUE on success, FALSE for a
    // null pane or one already in a bar.
    BOOL Insert(int index, ZcPane* pane, BOOL update = TRUE);
    // Takes the pane out (OnDelete is called; the pane is not deleted).
    BOOL Remove(ZcPane* pane, BOOL update = TRUE);
    BOOL Remove(int index, BOOL update = TRUE);
    int GetPaneCount() const;
    // Null for an index out of range.
    ZcPane* GetPane(int index) const;
    int GetIndex(const ZcPane* pane) const;
    // One of the host's own panes, null for an unknown identifier.
    ZcPane* GetDefaultPane(ZcDefaultPane id) const;
    void Update() {}

    // Internal, for the host: a text change of a pane in the bar.
    void paneTextChanged(ZcPane* pane);
    // Internal: the left click of ~click.
    bool click(int index);
    // Internal: puts the host's own panes back and drops the others.
    void reset();

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

// The status bar of the host (exists for the whole process).
HOST_EXPORT ZcApStatusBar* zcedGetApplicationStatusBar();

#endif // HOST_ZCSTATUSBAR_H
