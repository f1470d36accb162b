// WindowData.h - the state behind a window handle, and the services the
// dialog model, the grid and the palettes share: the handle table, message
// dispatch with deferred destruction, the posted-message queue, the
// keyboard focus and the transcript of windows.
//
// A window's state belongs to its permanent CWnd object (CWnd::ownData);
// every other CWnd looking at the same handle reaches it through the
// handle table. Children are kept as handles, so that a child object
// destroyed on its own (a control object that is a member of its dialog)
// leaves no dangling pointer behind.
#ifndef HOST_UI_WINDOWDATA_H
#define HOST_UI_WINDOWDATA_H

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "HostDialog.h"
#include "HostWindow.h"

namespace host {

class UserInterface;

enum class WindowKind {
    Plain,      // the frame's own windows and windows made by code
    Dialog,     // CDialog and its descendants
    Control,    // a standard control of a dialog
    Grid,       // CUGCtrl
    PaletteSet, // CZdUiPaletteSet
    Palette,    // CZdUiPalette
};

struct WindowData {
    CWnd* object = nullptr; // the permanent object
    WindowKind kind = WindowKind::Plain;
    ControlKind control = ControlKind::Static;
    int id = 0;
    std::wstring text;
    std::wstring label; // the text beside a control (its template's label)
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{0, 0, 0, 0}; // parent's client coordinates for a child, else screen
    HWND parent = nullptr;
    HWND owner = nullptr;
    std::vector<HWND> children;
    std::vector<std::unique_ptr<CWnd>> owned; // controls made from the template
    bool enabled = true;
    bool visible = false;
    CFont* font = nullptr;

    // Controls.
    std::vector<std::wstring> items;
    std::vector<DWORD_PTR> itemData;
    int sel = -1;
    int check = BST_UNCHECKED;
    UINT limit = 0;
    int selStart = 0;
    int selEnd = 0;
    int rangeLower = 0;
    int rangeUpper = 100;
    int pos = 0;
    int step = 10;
    HICON icon = nullptr;
    int color = 7; // a colour swatch's index colour

    // Dialogs.
    UINT templateId = 0;
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
    UINT defId = 0;

    // Dispatch.
    int busy = 0;
    bool destroyPending = false;
    bool destroying = false;
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Message> messages; // being dispatched, innermost last
    // Shown to the user: its changes go to the transcript.
    bool live = false;

    bool isChild() const { return (style & WS_CHILD) != 0; }
    bool readOnly() const { return control == ControlKind::Edit && (style & ES_READONLY) != 0; }
    UINT buttonType() const { return style & BS_TYPEMASK; }
};

// The state of a handle, null for an unknown one.
WindowData* dataOf(HWND hwnd);
CWnd* objectOf(HWND hwnd);

// Makes a new window for object with the given state: a new handle, the
// object its permanent one, linked to its parent's children.
HWND createWindow(CWnd& object, std::unique_ptr<WindowData, WindowDataDeleter> data);
// Every window in the order they were made.
std::vector<CWnd*> allWindows();
// The parent's children in order, skipping handles that are gone.
std::vector<CWnd*> childrenOf(HWND hwnd);

// Dispatches a message to a window, keeping it alive until the handler has
// returned (a DestroyWindow from inside waits until then).
LRESULT sendTo(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Marks a window busy for the lifetime of the guard, for framework
// notifications called directly (the grid's, the palettes').
class BusyGuard {
public:
    explicit BusyGuard(HWND hwnd);
    ~BusyGuard();
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    HWND mHwnd;
};
// Delivers the posted messages (also those posted meanwhile).
void deliverPostedMessages();

// The keyboard focus; notifies the windows that lose and get it.
void setFocusWindow(HWND hwnd);
HWND focusWindow();

// ---- Transcript.
// The running user interface, null without one.
UserInterface* windowUi();
// The window whose title names w's events: its top-level window.
CWnd* topLevelOf(CWnd* w);
// The title events of w are written under ("#129" for a window without one).
std::wstring transcriptTitle(CWnd* w);
// True when w's top-level window is shown to the user.
bool isLive(CWnd* w);
// Writes an event of w's window (when it is live, or always with force).
void windowEvent(CWnd* w, std::wstring_view text, bool force = false);
// The user's action on w's window, asked for by the line of the input read
// last, is not taken: written as an event, and the line refused
// (UserInterface::refuseLine).
void windowRefusal(CWnd* w, std::wstring_view text);
// "#220 edit "최저 표고"": how the transcript names a control.
std::wstring controlName(CWnd* control);
// How the transcript names a child window (a page, a child dialog, a
// palette): its title, else "dialog 132".
std::wstring windowName(CWnd* w);
// One line describing a control: name, value, flags.
std::wstring describeControl(CWnd* control);
// The window's controls (and those of its visible child dialogs), one per
// line, for the listing when it is shown.
std::wstring describeControls(CWnd* window);
// Shows a window to the user: makes its top-level window live and lists it
// the first time.
void showToUser(CWnd* w, std::wstring_view how);
// The grid's line in a listing (Grid.cpp).
std::wstring describeGrid(CWnd* grid);
// How a palette set sits: ", floating at 30,30, 370 x 406" (Palette.cpp).
std::wstring paletteSetState(CWnd* set);
// Quotes a text for the transcript: "text" with quotes and line feeds escaped.
std::wstring quoted(std::wstring_view text);
// Writes a change of a control by the dialog's code.
void controlChanged(CWnd* control);
// Sets a colour swatch's index colour (1 to 255) through its window data,
// whatever class its window object is; false for another control or colour.
bool setColorIndex(CWnd* control, int color);

// ---- Dialogs.
// Creates the controls of a template as children of dialog.
void createControls(CWnd& dialog, const DialogTemplate& dialogTemplate);
// Pixels of dialog units.
int dialogUnitsX(int du);
int dialogUnitsY(int du);

// ---- The user's actions (Script.cpp).
// Runs one action line on a window (a dialog or a palette); a line that
// cannot be carried out is reported in the transcript.
void runWindowAction(CWnd& window, std::wstring_view line);
// The shown top-level window with this title ("#id" for untitled ones),
// null when none.
CWnd* findWindowByTitle(std::wstring_view title);
// Presses a button as the user does: BN_CLICKED to its parent after the
// button's own change (check boxes toggle, radio buttons check).
void clickButton(CWnd* button);
// The actions of grids (Grid.cpp) and palette sets (Palette.cpp): each
// reports what it cannot do in the transcript.
void gridAction(CWnd& grid, std::wstring_view command, std::wstring_view args);
// False when the command is no palette-set command.
bool paletteAction(CWnd& window, std::wstring_view command, std::wstring_view args);

// "a,b": two whole numbers, blanks allowed around them; nothing else.
std::optional<std::pair<long, long>> parseNumberPair(std::wstring_view text);

// Letter case and "&" ignored, surrounding blanks too.
bool sameName(std::wstring_view a, std::wstring_view b);

} // namespace host

#endif // HOST_UI_WINDOWDATA_H
