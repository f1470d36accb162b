// HostDialog.h - dialogs without a screen: dialog templates, the dialog
// class with its data exchange, the standard controls, the host's dialog
// base with editor hand-over, and its tab dialogs.
//
// A plug-in describes each dialog once, as a template registered under its
// module's instance handle (what a resource script is on Windows):
//
//   host::DialogTemplate t{105, L"등고선 설정", 160, 120};
//   t.font = L"Tahoma";
//   t.controls = {
//       {host::ControlKind::Edit, 202, L"", ES_READONLY, {70, 8, 60, 12}, L"측점의 최저표고"},
//       {host::ControlKind::Edit, 220, L"", 0, {70, 24, 60, 12}, L"최저 표고"},
//       {host::ControlKind::CheckBox, 255, L"해치"},
//       {host::ControlKind::PushButton, IDOK, L"확인", BS_DEFPUSHBUTTON},
//       {host::ControlKind::PushButton, IDCANCEL, L"취소"},
//   };
//   host::addDialogTemplate(moduleInstance, std::move(t));
//
// and derives its dialog classes from CDialog (or CZcUiDialog) as on
// Windows: DoDataExchange with DDX_ functions, OnInitDialog, OnOK, message
// maps (HostWindow.h). DoModal creates the controls from the template, runs
// OnInitDialog, writes the dialog to the transcript and then takes the
// user's actions from the input, one per line, until the dialog ends:
//
//   #220=15.5        types the text into edit 220 (all of it replaced)
//   #최저 표고=15.5   the same, the control named by its label or its text
//   #255=1           sets check box 255 (0, 1, 2 or on, off): clicked
//                    until it shows that state
//   #261=1           chooses radio button 261 of its group
//   #221=번호+경사    chooses the item of a combo or list box with that text
//                    (the text itself in an editable combo box)
//   #270=5           gives colour swatch 270 the index colour 5
//   #221@3           chooses item 3 (counting from 0) of a combo, list box
//                    or tab control
//   #235=측점별 설정  chooses the tab with that label
//   [확인]  [1]  [OK] presses a button, named by its text, its id, or OK /
//                    Cancel for buttons 1 and 2; a check box or radio
//                    button named so is clicked
//   (a blank line)   Enter: presses the default button of the innermost
//                    dialog that has one (or sends it OK)
//   ~esc  escape     Escape: sends Cancel to the innermost dialog
//   close            the close box of the window
//   #grid click 2,10 and the other grid actions (HostGrid.h)
//   ; comment        skipped
//
// The end of the input cancels the dialog (and ends it as cancelled should
// it refuse). Only what a user could do is allowed: a disabled, hidden or
// read-only control refuses the action with a line in the transcript, and
// a line that names no control or no valid value is reported and skipped;
// the dialog goes on with the next line. A control is found first in the
// visible pages and child dialogs, innermost first, then in the dialog
// itself; "#name" matches the label given in the template or the
// control's text, letter case and "&" ignored.
//
// Modeless dialogs and palettes take the same actions between commands
// (or at any prompt) from directive lines naming the window by its title
// ("#129" for one without a title):
//
//   ~window 측점정보입력창 #219=P12
//   ~window 측점정보입력창 [추가]
//
// Transcript: the dialog, when shown, with each control, its value and
// flags; each answer; each change of a control's value, enabled or visible
// flag by the dialog's code; each handler of the message maps and each
// framework notification (OnInitDialog, OnOK, OnCancel, tab page changes)
// that runs; the end with the result. Events of child dialogs are written
// under their top-level window's title.
#ifndef HOST_HOSTDIALOG_H
#define HOST_HOSTDIALOG_H

#include <string>
#include <utility>
#include <vector>

#include "CString.h"
#include "HostWindow.h"
#include "host_export.h"

// ---------------------------------------------------------------------------
// Resources.
struct HICON__;
using HICON = HICON__*;
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEW
#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)
// An icon of a module's resources (by number): the host draws nothing, so
// any number gives an icon that the transcript shows by its number.
HOST_EXPORT HICON LoadIconW(HINSTANCE module, LPCWSTR name);
#define LoadIcon LoadIconW
// The number an icon was loaded by, 0 for a null icon.
HOST_EXPORT int hostIconNumber(HICON icon);
// The module whose resources are current: the document manager's current
// resource handle (null: the host's own).
HOST_EXPORT HINSTANCE AfxGetResourceHandle();

// ---------------------------------------------------------------------------
// Control styles and values.
#define ES_LEFT 0x0000
#define ES_CENTER 0x0001
#define ES_RIGHT 0x0002
#define ES_MULTILINE 0x0004
#define ES_PASSWORD 0x0020
#define ES_AUTOHSCROLL 0x0080
#define ES_READONLY 0x0800
#define ES_NUMBER 0x2000
#define BS_PUSHBUTTON 0x0000
#define BS_DEFPUSHBUTTON 0x0001
#define BS_CHECKBOX 0x0002
#define BS_AUTOCHECKBOX 0x0003
#define BS_RADIOBUTTON 0x0004
#define BS_3STATE 0x0005
#define BS_AUTO3STATE 0x0006
#define BS_GROUPBOX 0x0007
#define BS_AUTORADIOBUTTON 0x0009
#define BS_TYPEMASK 0x000F
#define BS_ICON 0x0040
#define CBS_SIMPLE 0x0001
#define CBS_DROPDOWN 0x0002
#define CBS_DROPDOWNLIST 0x0003
#define CBS_SORT 0x0100
#define LBS_NOTIFY 0x0001
#define LBS_SORT 0x0002
#define SS_LEFT 0x0000
#define SS_CENTER 0x0001
#define SS_RIGHT 0x0002
#define SS_ICON 0x0003
#define SS_SUNKEN 0x1000
#define DS_SETFONT 0x0040
#define DS_MODALFRAME 0x0080
#define DS_CONTROL 0x0400
#define DS_CENTER 0x0800
#define PBS_SMOOTH 0x0001

#define BST_UNCHECKED 0
#define BST_CHECKED 1
#define BST_INDETERMINATE 2
#define CB_ERR (-1)
#define LB_ERR (-1)
#define IDC_STATIC (-1)

#define TCN_SELCHANGE (0u - 551u)
#define TCN_SELCHANGING (0u - 552u)

// The host's keep-focus query, sent to a modeless window or palette after
// a user action on it: a non-zero answer keeps the keyboard focus in the
// window, 0 gives it back to the command line.
#define WM_ZCAD_KEEPFOCUS 0x7101

namespace host {

enum class ControlKind {
    Static,      // text or icon; a placeholder for a grid
    GroupBox,    // a frame with a title
    Edit,        // a text field
    PushButton,  // BS_DEFPUSHBUTTON makes it the default button
    CheckBox,    // automatic unless BS_CHECKBOX or BS_3STATE is given
    RadioButton, // automatic; WS_GROUP starts a new group
    ComboBox,    // CBS_DROPDOWNLIST (the default): choose only; CBS_DROPDOWN: type too
    ListBox,
    Tab,         // a tab control
    Progress,    // a progress bar, range 0..100 until set
    ColorSwatch, // an index colour (its text: the first one, 7 by default);
                 // a click opens the host's colour dialog
};

// One control of a dialog template. Rectangles are in dialog units.
struct ControlTemplate {
    ControlTemplate() = default;
    ControlTemplate(ControlKind kind_, int id_, std::wstring text_ = {}, DWORD style_ = 0,
                    RECT rect_ = {0, 0, 0, 0}, std::wstring label_ = {}, bool hidden_ = false)
        : kind(kind_), id(id_), text(std::move(text_)), style(style_), rect(rect_),
          label(std::move(label_)), hidden(hidden_)
    {
    }
    ControlKind kind = ControlKind::Static;
    int id = IDC_STATIC;
    std::wstring text; // caption of buttons and statics, first text of edits
    DWORD style = 0;   // the kind's styles (ES_, BS_, CBS_, ...) and WS_DISABLED, WS_GROUP
    RECT rect{0, 0, 0, 0};
    std::wstring label; // the text beside the control, naming it in the transcript and the input
    bool hidden = false;
};

// A dialog as its template describes it. Size in dialog units; font as
// the template names it (the host measures with its fixed font model: one
// dialog unit is 1.5 pixels across and 1.625 pixels down).
struct DialogTemplate {
    DialogTemplate() = default;
    DialogTemplate(UINT id_, std::wstring caption_, int cx_, int cy_)
        : id(id_), caption(std::move(caption_)), cx(cx_), cy(cy_)
    {
    }
    UINT id = 0;
    std::wstring caption;
    int cx = 0;
    int cy = 0;
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    std::wstring font = L"MS Shell Dlg";
    int fontSize = 8;
    std::vector<ControlTemplate> controls;
};

// Registers a template among the resources of a module (null: the host's
// own). A template of the same module and id is replaced.
HOST_EXPORT void addDialogTemplate(HINSTANCE module, DialogTemplate dialogTemplate);
// Forgets a module's templates (when it is unloaded).
HOST_EXPORT void removeDialogTemplates(HINSTANCE module);
// The template id of the module named first, else of the current resource
// module, else of the host's own, else of the one module that has it (the
// last registered when several have). Null when none has it.
HOST_EXPORT const DialogTemplate* findDialogTemplate(UINT id, HINSTANCE preferred = nullptr);

} // namespace host

// ---------------------------------------------------------------------------
// Data exchange between a dialog's controls and its members.
class HOST_EXPORT CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog)
    {
    }
    // TRUE: controls to members (reading, validating); FALSE: members to controls.
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    // The control the next DDV_ function validates.
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Ends the exchange as failed: the last prepared control gets the focus.
    [[noreturn]] void Fail();

    HWND m_idLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
};

// The framework's conversions: integers are read in decimal with an
// optional sign and surrounding blanks; reals as a C floating-point number;
// a text that does not convert shows "Please enter an integer." or "Please
// enter a number." and fails the exchange. Written: integers "%d" / "%u",
// doubles "%.15g", floats "%.6g".
HOST_EXPORT void DDX_Text(CDataExchange* dx, int id, CString& value);
HOST_EXPORT void DDX_Text(CDataExchange* dx, int id, wchar_t* value, int maxLen);
HOST_EXPORT void DDX_Text(CDataExchange* dx, int id, int& value);
HOST_EXPORT void DDX_Text(CDataExchange* dx, int id, UINT& value);
HOST_EXPORT void DDX_Text(CDataExchange* dx, int id, long& value);
HOST_EXPORT void DDX_Text(CDataExchange* dx, int id, double& value);
HOST_EXPORT void DDX_Text(CDataExchange* dx, int id, float& value);
// Check state BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE (others written as unchecked).
HOST_EXPORT void DDX_Check(CDataExchange* dx, int id, int& value);
// The index of the chosen radio button in the group that starts at id
// (-1: none); the group runs up to the next control with WS_GROUP.
HOST_EXPORT void DDX_Radio(CDataExchange* dx, int id, int& value);
// The selected item's index (-1: none).
HOST_EXPORT void DDX_CBIndex(CDataExchange* dx, int id, int& index);
// The text: reading, the edit text (or the selected item); writing, the
// first item beginning with the value (any case) is selected, or in an
// editable box the text is set.
HOST_EXPORT void DDX_CBString(CDataExchange* dx, int id, CString& value);
// As DDX_CBString with a whole-text match.
HOST_EXPORT void DDX_CBStringExact(CDataExchange* dx, int id, CString& value);
HOST_EXPORT void DDX_LBIndex(CDataExchange* dx, int id, int& index);
HOST_EXPORT void DDX_LBString(CDataExchange* dx, int id, CString& value);
// Binds a control object to the dialog's control (once): the object
// becomes the control's permanent object.
HOST_EXPORT void DDX_Control(CDataExchange* dx, int id, CWnd& control);
// Validation when reading; a value out of range shows the framework's
// message and fails the exchange.
HOST_EXPORT void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars);
HOST_EXPORT void DDV_MinMaxInt(CDataExchange* dx, int value, int minVal, int maxVal);
HOST_EXPORT void DDV_MinMaxDouble(CDataExchange* dx, const double& value, double minVal,
                                  double maxVal);

// ---------------------------------------------------------------------------
class HOST_EXPORT CDialog : public CWnd {
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog modally (see the top of this file) and returns the
    // result given to EndDialog: IDOK, IDCANCEL or the dialog's own; -1 when
    // its template cannot be found. Without a running host the dialog is
    // cancelled after OnInitDialog.
    virtual INT_PTR DoModal();
    // Creates the dialog as a modeless window (a child window when the
    // template's style has WS_CHILD), runs OnInitDialog and shows it when
    // the template's style has WS_VISIBLE. FALSE when the template cannot be
    // found.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    // A modal dialog ends with the result; a modeless one is hidden.
    void EndDialog(int result);
    // Runs UpdateData(FALSE) and returns TRUE (focus to the first control).
    virtual BOOL OnInitDialog();
    void SetDefID(UINT id);
    // MAKELONG(id, DC_HASDEFID) of the default button, 0 when none.
    DWORD GetDefID() const;
    void GotoDlgCtrl(CWnd* control);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    // Dialog units to pixels with the host's font model.
    void MapDialogRect(RECT* rect) const;
    bool isModal() const;
    UINT templateId() const { return mTemplateId; }

    UINT m_nIDHelp = 0;

protected:
    // The default buttons: OnOK reads the controls (UpdateData(TRUE)) and
    // ends with IDOK when that succeeds; OnCancel ends with IDCANCEL.
    virtual void OnOK();
    virtual void OnCancel();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The module whose templates come first (CZcUiDialog's resource).
    HINSTANCE mResource = nullptr;
    // Styles added to the template's when the window is made (pages are
    // child windows whatever their template says).
    DWORD mCreateStyle = 0;

    DECLARE_MESSAGE_MAP()

private:
    friend struct host::WindowData;
    BOOL createFromTemplate(bool modal);
    UINT mTemplateId = 0;
    CWnd* mParentWnd = nullptr;
};

#define DC_HASDEFID 0x534B

// ---------------------------------------------------------------------------
// Control objects: each looks at a control of a dialog (DDX_Control,
// GetDlgItem, SubclassDlgItem) and changes it as a user of the framework
// would. Changes made by code notify nobody; the user's actions send the
// notifications of HostWindow.h to the dialog.
class HOST_EXPORT CStatic : public CWnd {
public:
    HICON SetIcon(HICON icon);
    HICON GetIcon() const;
};

// The controls that modules make themselves define their destructors in the
// host, so that their type information is the host's alone and no module
// exports it again.
class HOST_EXPORT CButton : public CWnd {
public:
    ~CButton() override;
    int GetCheck() const;
    void SetCheck(int check);
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);
    HICON SetIcon(HICON icon);
    HICON GetIcon() const;
};

class HOST_EXPORT CEdit : public CWnd {
public:
    ~CEdit() override;
    // Selects characters start..end-1; end -1 selects to the end.
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    void ReplaceSel(const wchar_t* text, BOOL canUndo = FALSE);
    // The most characters the user can type (0: no limit of its own).
    void SetLimitText(UINT maxChars);
    void LimitText(int maxChars = 0) { SetLimitText(UINT(maxChars)); }
    UINT GetLimitText() const;
    BOOL SetReadOnly(BOOL readOnly = TRUE);
};

namespace host {
// What combo and list boxes share: their items, each with a value of the
// caller's, and the selected one.
class HOST_EXPORT ItemListControl : public CWnd {
public:
    ~ItemListControl() override;
    // The index of the new item (in order with CBS_SORT / LBS_SORT), -1 on
    // failure.
    int AddString(const wchar_t* text);
    int InsertString(int index, const wchar_t* text);
    // The number of items left, -1 for a wrong index.
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    // -1 clears the selection; -1 for a wrong index (nothing selected then).
    int SetCurSel(int index);
    // The first item after start (-1: from the top) that begins with the
    // text / equals it, letter case ignored; -1 when none.
    int FindString(int start, const wchar_t* text) const;
    int FindStringExact(int start, const wchar_t* text) const;
    int SelectString(int start, const wchar_t* text);
    int SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;

protected:
    // The item's text into buffer (when not null); its length, -1 for a
    // wrong index.
    int itemText(int index, wchar_t* buffer) const;
    CString itemText(int index) const;
};
} // namespace host

class HOST_EXPORT CComboBox : public host::ItemListControl {
public:
    int GetLBText(int index, wchar_t* buffer) const { return itemText(index, buffer); }
    void GetLBText(int index, CString& text) const { text = itemText(index); }
    int GetLBTextLen(int index) const { return itemText(index, nullptr); }
};

class HOST_EXPORT CListBox : public host::ItemListControl {
public:
    int GetText(int index, wchar_t* buffer) const { return itemText(index, buffer); }
    void GetText(int index, CString& text) const { text = itemText(index); }
    int GetTextLen(int index) const { return itemText(index, nullptr); }
};

#define TCIF_TEXT 0x0001
#define TCIF_PARAM 0x0008
struct TCITEMW {
    UINT mask = 0;
    DWORD dwState = 0;
    DWORD dwStateMask = 0;
    LPWSTR pszText = nullptr;
    int cchTextMax = 0;
    int iImage = -1;
    LPARAM lParam = 0;
};
using TCITEM = TCITEMW;

class HOST_EXPORT CTabCtrl : public CWnd {
public:
    // The index of the new tab, -1 on failure.
    LONG InsertItem(int index, const wchar_t* text);
    LONG InsertItem(int index, const TCITEM* item);
    BOOL DeleteItem(int index);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    BOOL GetItem(int index, TCITEM* item) const;
    BOOL SetItem(int index, const TCITEM* item);
    CString GetItemText(int index) const;
    int GetCurSel() const;
    // The previously selected tab, -1 when none or for a wrong index.
    int SetCurSel(int index);
};

class HOST_EXPORT CProgressCtrl : public CWnd {
public:
    void SetRange(short lower, short upper);
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    // Each returns the previous position. A step past the upper end starts
    // again from the lower end (what the progress control does).
    int SetPos(int pos);
    int GetPos() const;
    int OffsetPos(int delta);
    int SetStep(int step);
    int StepIt();
};

// A button that shows an index colour (ACI 1..255). The user's click opens
// the host's colour dialog preset to it; a colour chosen there (or given
// as "#id=5") becomes the swatch's, and the dialog hears BN_CLICKED.
class HOST_EXPORT CColorSwatch : public CWnd {
public:
    int GetColorIndex() const;
    // 1..255; other values are refused (FALSE).
    BOOL SetColorIndex(int color);
    // The colour's RGB value (zcedGetRGB).
    COLORREF GetColor() const;
};

// ---------------------------------------------------------------------------
// The host's dialog base for plug-ins. Handing the input to the drawing
// editor hides the dialog and enables the frame (the user picks in the
// drawing at the prompts that follow); completing shows it again.
class HOST_EXPORT CZcUiDialog : public CDialog {
public:
    explicit CZcUiDialog(UINT templateId, CWnd* parent = nullptr,
                         HINSTANCE dialogResource = nullptr);
    ~CZcUiDialog() override;
    void BeginEditorCommand();
    void CompleteEditorCommand(BOOL restoreDialogs = TRUE);
    void CancelEditorCommand();
    // True between BeginEditorCommand and CompleteEditorCommand.
    bool editorHasInput() const { return mEditorInput; }

private:
    bool mEditorInput = false;
};

class CZcUiTabChildDialog;
class CZcUiTabMainDialog;

// The tab control of a tab dialog: each tab carries a page, a child dialog
// made from its own template when the tab is added.
class HOST_EXPORT CZcUiTab : public CTabCtrl {
public:
    CZcUiTab();
    ~CZcUiTab() override;
    // Creates the page from its template as a child of the main dialog,
    // placed over the tab control's page area, hidden; FALSE when the
    // template cannot be found.
    BOOL AddTab(int index, const wchar_t* name, UINT templateId, CZcUiTabChildDialog* page);
    // Shows the page of index (the current page is asked OnTabChanging
    // first when askCurrent is true and may refuse). FALSE when refused or
    // for a wrong index.
    BOOL SetActiveTab(int index, bool askCurrent = false);
    int GetActiveTab() const;
    CZcUiTabChildDialog* GetDialogPtr(int index) const;
    int GetTabCount() const { return int(mPages.size()); }

private:
    std::vector<CZcUiTabChildDialog*> mPages;
    CZcUiTabMainDialog* mMain = nullptr;
    friend class CZcUiTabMainDialog;
};

class HOST_EXPORT CZcUiTabMainDialog : public CZcUiDialog {
public:
    explicit CZcUiTabMainDialog(UINT templateId, CWnd* parent = nullptr,
                                HINSTANCE dialogResource = nullptr);
    ~CZcUiTabMainDialog() override;
    // The tab control the pages belong to (bound with DDX_Control first).
    void SetZcadTabPointer(CZcUiTab* tab);
    CZcUiTab* GetTab() const { return mTab; }

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    CZcUiTab* mTab = nullptr;
};

class HOST_EXPORT CZcUiTabChildDialog : public CZcUiDialog {
public:
    explicit CZcUiTabChildDialog(CWnd* parent = nullptr, HINSTANCE dialogResource = nullptr);
    ~CZcUiTabChildDialog() override;
    // The page became active (shown) or inactive (hidden): shows or hides it.
    virtual void OnTabActivation(BOOL activate);
    // The user is leaving the page: TRUE allows it.
    virtual BOOL OnTabChanging();
    CZcUiTabMainDialog* GetMainDialog() const { return mMain; }
    int GetTabIndex() const;

protected:
    // A page's OK and Cancel end the main dialog with IDOK and IDCANCEL.
    void OnOK() override;
    void OnCancel() override;

private:
    friend class CZcUiTab;
    CZcUiTabMainDialog* mMain = nullptr;
};

#endif // HOST_HOSTDIALOG_H
