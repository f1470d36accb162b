// SiteWindows.cpp - the module's windows: the commands that open them, what
// the module holds of them, and what they share.
#include "SiteWindows.h"

#include <algorithm>
#include <string>
#include <vector>

#include "AddPtDlg.h"
#include "CommandGuard.h"
#include "CSiteWork.h"
#include "HostFormat.h"
#include "HostPalette.h"
#include "HostRegistry.h"
#include "PtListPalette.h"
#include "SiteWorkMessages.h"
#include "SiteModule.h"
#include "SiteResources.h"
#include "SiteUtil.h"
#include "WindowGeometry.h"
#include "ZcApDocManager.h"
#include "ZcEd.h"

namespace siteplugin {

namespace {

// Plain pointers that own nothing: the windows delete themselves, and the forget functions below
// take their pointers out so that none is left dangling.
struct Windows {
    std::vector<CAddPtInputDataDlg*> addPt; // newest last
    CSurvPtListSet* set = nullptr;
    CSurvPtList* palette = nullptr;
};

Windows& windows()
{
    static Windows w;
    return w;
}

// The module's resources made current for the length of a scope.
class ModuleResources {
public:
    // The destructor pops on every way out of the scope, also the early return after a failed
    // Create. Copying is disabled because a copy would pop a second time.
    ModuleResources() { zcDocManagerPtr()->pushResourceHandle(siteModuleInstance()); }
    ~ModuleResources() { zcDocManagerPtr()->popResourceHandle(); }
    ModuleResources(const ModuleResources&) = delete;
    ModuleResources& operator=(const ModuleResources&) = delete;
};

// The palette set was docked when the user last left it: its saved docking
// state names an edge of the frame.
bool savedDocked(const CSurvPtListSet& set)
{
    // A missing key, a missing value or one of another type all count as not docked, so a first
    // run gives a floating set.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, set.stateKey().c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    // size goes in as the room available, four bytes, and comes back as the length read, so it
    // must be set before the query.
    DWORD dock = 0, size = sizeof(dock), type = 0;
    const bool read = RegQueryValueExW(key, L"Dock", nullptr, &type, reinterpret_cast<BYTE*>(&dock),
                                       &size) == ERROR_SUCCESS &&
                      type == REG_DWORD;
    RegCloseKey(key);
    return read && (dock == AFX_IDW_DOCKBAR_LEFT || dock == AFX_IDW_DOCKBAR_RIGHT ||
                    dock == AFX_IDW_DOCKBAR_TOP || dock == AFX_IDW_DOCKBAR_BOTTOM);
}

} // namespace

// ---------------------------------------------------------------------------
// The commands.

void cmdAddPt()
{
    if (siteMain() == nullptr)
        return;
    CMDIFrameWnd* frame = zcedGetZcadFrame();
    ModuleResources resources;
    auto* window = new CAddPtInputDataDlg(frame, siteModuleInstance());
    if (!window->Create(kAddPtTemplate, frame)) {
        delete window;
        return;
    }
    // Remembered only once Create has succeeded, so the list never holds a window that was deleted
    // above.
    rememberAddPtWindow(window);
}

void cmdPtList()
{
    if (CSurvPtListSet* old = pointListSet())
        old->DestroyWindow(); // its palette goes with it; both forget themselves
    CMDIFrameWnd* frame = zcedGetZcadFrame();
    auto* set = new CSurvPtListSet;
    if (!set->Create(sitemsg::kPointListSetTitle, WS_DLGFRAME | 0x1, CRect(0, 0, 370, 406), frame,
                     0x1E)) {
        delete set;
        return;
    }
    // The set is recorded before its palette exists, so that if the palette cannot be created,
    // destroying the set below also clears the module's pointer.
    rememberPointList(set, nullptr);
    auto* palette = new CSurvPtList;
    if (!palette->Create(WS_CHILD | WS_VISIBLE, sitemsg::kPointListTitle, set, 1)) {
        delete palette;
        // The set already has a window, so it is destroyed and deletes itself; a delete here as
        // well would free it twice. The palette has no window yet and needs the explicit delete.
        set->DestroyWindow();
        return;
    }
    rememberPointList(set, palette);
    set->AddPalette(palette);
    set->EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT);
    // A set the user left docked comes back docked; otherwise it floats
    // beside the drawing area's left edge.
    const bool keepDocked = savedDocked(*set);
    set->RestoreControlBar(AFX_IDW_DOCKBAR_LEFT);
    // The second test catches a set that was saved as docked but is still floating after the
    // restore; it is placed like a new one.
    if (!keepDocked || set->IsFloating()) {
        RECT area{0, 0, 0, 0};
        CWnd* view = CWnd::FromHandle(zdsw_zcadDocWnd());
        // From the drawing view up through its document frame to the MDI client area. If a step is
        // missing, area stays all zero and the position is worked out from that.
        CWnd* client = view && view->GetParent() ? view->GetParent()->GetParent() : nullptr;
        if (client != nullptr) {
            client->GetClientRect(&area);
            client->ClientToScreen(&area);
        }
        RECT now{0, 0, 0, 0};
        set->GetWindowRect(&now);
        const POINT at = floatingSetOrigin(area, now);
        // The frame class is swapped just for this one call and put back afterwards; otherwise
        // bars floated later would get the palette set's frame too.
        CRuntimeClass* previous =
            ZdUiSetFloatingFrameClass(frame, ZdUiGetRegisteredPaletteSetFloatingFrameClass());
        frame->FloatControlBar(set, CPoint(at.x, at.y), CBRS_ALIGN_TOP);
        ZdUiSetFloatingFrameClass(frame, previous);
    }
    frame->ShowControlBar(set, TRUE, FALSE);
    focusMainWindow();
}

// ---------------------------------------------------------------------------
// What the module holds.

void rememberAddPtWindow(CAddPtInputDataDlg* window)
{
    windows().addPt.push_back(window);
}

void forgetAddPtWindow(CAddPtInputDataDlg* window)
{
    auto& all = windows().addPt;
    // A window that is not in the list leaves it unchanged, so forgetting twice does no harm.
    all.erase(std::remove(all.begin(), all.end(), window), all.end());
}

CAddPtInputDataDlg* newestAddPtWindow()
{
    // Windows are appended as they open and removal keeps their order, so the last entry is the
    // newest still open.
    return windows().addPt.empty() ? nullptr : windows().addPt.back();
}

int addPtWindowCount()
{
    return static_cast<int>(windows().addPt.size());
}

CSurvPtListSet* pointListSet()
{
    return windows().set;
}

CSurvPtList* pointListPalette()
{
    return windows().palette;
}

void rememberPointList(CSurvPtListSet* set, CSurvPtList* palette)
{
    windows().set = set;
    windows().palette = palette;
}

void forgetPointListSet(CSurvPtListSet* set)
{
    // The comparison matters when a set goes after another has been recorded: the late call must
    // not clear the pointer to the newer one.
    if (windows().set == set)
        windows().set = nullptr;
}

void forgetPointListPalette(CSurvPtList* palette)
{
    if (windows().palette == palette)
        windows().palette = nullptr;
}

void closeSiteWindows()
{
    // Each window forgets itself as it goes, so the lists are walked from
    // copies.
    if (CSurvPtListSet* set = pointListSet())
        set->DestroyWindow();
    // Asked for only now, because a palette that went with its set has already cleared this
    // pointer; one still recorded is destroyed by itself.
    if (CSurvPtList* palette = pointListPalette())
        palette->DestroyWindow();
    const std::vector<CAddPtInputDataDlg*> open = windows().addPt;
    for (CAddPtInputDataDlg* window : open)
        window->DestroyWindow();
}

// ---------------------------------------------------------------------------
// What the windows share.

void centreOverDrawing(CWnd& dialog)
{
    CMDIFrameWnd* frame = zcedGetZcadFrame();
    CWnd* client = frame != nullptr ? frame->mdiClient() : nullptr;
    if (client == nullptr)
        return;
    RECT area{0, 0, 0, 0}, window{0, 0, 0, 0};
    client->GetWindowRect(&area);
    dialog.GetWindowRect(&window);
    const RECT at = centredOn(window, area);
    // Both rectangles are in screen coordinates, as a top-level window's position needs.
    // SWP_NOSIZE makes the two zeros ignored, so the dialog keeps its size.
    dialog.SetWindowPos(nullptr, at.left, at.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void focusMainWindow()
{
    if (CWnd* main = CWnd::FromHandle(zdsw_zcadMainWnd())) {
        // Enabling comes first, since a disabled window cannot take the keyboard focus.
        main->EnableWindow(TRUE);
        main->SetFocus();
    }
}

void showPointInDrawing(const wchar_t* handle, double e, double n)
{
    if (handle == nullptr || *handle == L'\0')
        return;
    // The conversion returns 0 on success. A handle that names no object only skips the zoom; the
    // redraw and the mark at e, n still follow.
    ZcDbObjectId id;
    if (SiteUtil::handleStrToObjId(handle, id) == 0)
        (void)SiteUtil::ArxZoomObj(id); // an entity without extents keeps the view
    (void)SiteUtil::redraw();
    // Drawn after the redraw, so that the mark goes onto the refreshed view.
    SiteUtil::drawTempPoint(e, n, 15);
    if (CWnd* view = zcedGetZcadDwgView())
        view->SendMessage(WM_PAINT);
}

// Call this only from inside a catch handler: it rethrows the exception being handled to tell its
// kind, and with none active that throw would end the program.
void reportWindowFailure(const wchar_t* command)
{
    try {
        std::wstring text;
        try {
            throw;
        } catch (const std::bad_alloc&) {
            // Running out of memory gets a fixed text, with no formatting that would need still
            // more memory. Even copying it may throw, which the outer handler absorbs, so nothing
            // escapes to the caller.
            text = plugincommon::guardmsg::kOutOfMemoryStop;
        } catch (...) {
            text = hostFormat(plugincommon::guardmsg::kCommandFailed, command);
        }
        MessageBoxW(nullptr, text.c_str(), sitemsg::kCaptionError, MB_OK | MB_ICONERROR);
    } catch (...) {
        // Reporting failed too (memory): the window stays as it is.
    }
}

} // namespace siteplugin
