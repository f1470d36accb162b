// SiteWindows.h - the windows the survey-point plug-in keeps open between
// commands, as the module holds them: any number of add-point windows (the
// newest last) and at most one point-list palette set with its palette;
// and what the windows share.
//
// Each window tells the module when it is gone, so the module never holds
// a window that no longer exists; at unload the module closes what is left,
// as the windows' code leaves with it.
#ifndef PLUGINS_SITE_SITEWINDOWS_H
#define PLUGINS_SITE_SITEWINDOWS_H

#include <new>

#include "HostWindow.h"

namespace siteplugin {

class CAddPtInputDataDlg;
class CSurvPtListSet;
class CSurvPtList;

// ---- What the module holds ---------------------------------------------------

void rememberAddPtWindow(CAddPtInputDataDlg* window);
// Forgets this window only (another may be the newest).
void forgetAddPtWindow(CAddPtInputDataDlg* window);
// The newest add-point window, null when none is open.
CAddPtInputDataDlg* newestAddPtWindow();
int addPtWindowCount();

CSurvPtListSet* pointListSet();
CSurvPtList* pointListPalette();
void rememberPointList(CSurvPtListSet* set, CSurvPtList* palette);
// Forget the set or the palette when it is gone (others are kept).
void forgetPointListSet(CSurvPtListSet* set);
void forgetPointListPalette(CSurvPtList* palette);

// Destroys every window of the module (at unload).
void closeSiteWindows();

// ---- What the windows share -------------------------------------------------------

// Centres a dialog over the host frame's drawing area (its MDI client) and
// keeps its size.
void centreOverDrawing(CWnd& dialog);
// Enables the host's main window and gives it the keyboard focus.
void focusMainWindow();
// Shows a survey point in the drawing: zooms to the entity of the handle
// text (in the working database), regenerates the display, draws a
// temporary mark of 15 pixels at (e, n) and has the drawing view repainted.
// An empty handle text shows nothing.
void showPointInDrawing(const wchar_t* handle, double e, double n);

// A control of a dialog seen through its framework class (CEdit, CButton)
// for the length of a scope; null when the dialog has no such control. The
// control stays the dialog's: its own object is not replaced.
template <class Control> class DlgItem {
public:
    DlgItem(const CWnd& dialog, int id)
    {
        if (CWnd* item = dialog.GetDlgItem(id))
            mAttached = mControl.Attach(item->GetSafeHwnd()) != FALSE;
    }
    ~DlgItem()
    {
        if (mAttached)
            mControl.Detach();
    }
    DlgItem(const DlgItem&) = delete;
    DlgItem& operator=(const DlgItem&) = delete;
    Control* get() { return mAttached ? &mControl : nullptr; }

private:
    Control mControl;
    bool mAttached = false;
};

// Runs a window's handler so that nothing it throws leaves the window: the
// failure is shown in a box naming the window's command.
void reportWindowFailure(const wchar_t* command);
template <class F> void guardWindow(const wchar_t* command, F&& f)
{
    try {
        f();
    } catch (...) {
        reportWindowFailure(command);
    }
}

} // namespace siteplugin

#endif // PLUGINS_SITE_SITEWINDOWS_H
