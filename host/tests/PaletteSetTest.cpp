// PaletteSetTest.cpp - palette sets: docking at the edges and floating
// within the size limits, auto-hide, the docking state kept in the registry
// and restored by the next set of that title, the palette's child dialog
// laid out and worked from the input, and closing.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "HostDialog.h"
#include "HostPalette.h"
#include "HostRegistry.h"
#include "ZcEd.h"

namespace {

// Ties the dialog class to the template registered in SetUp, and appears as "dialog 8132" in the
// transcript.
constexpr UINT kChild = 8132;

// The dialog inside the palette. It counts the clicks on button 202, so a test can tell that input
// reached the handler through the message map.
class CPointListChild : public CZcUiDialog {
public:
    CPointListChild() : CZcUiDialog(kChild) {}
    int refills = 0;

protected:
    // Enter and Escape never close the palette's dialog.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // A zero notification code with a null lParam marks a command that no control sent, as
        // Enter and Escape give when the dialog has no such buttons. Returning TRUE keeps it from
        // the base class, whose handling would end the dialog.
        if ((LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) && HIWORD(wParam) == 0 &&
            lParam == 0)
            return TRUE;
        return CZcUiDialog::OnCommand(wParam, lParam);
    }
    void OnRefill() { ++refills; }
    LRESULT OnKeepFocus(WPARAM, LPARAM) { return TRUE; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPointListChild, CZcUiDialog)
ON_BN_CLICKED(202, &CPointListChild::OnRefill)
ON_MESSAGE(WM_ZCAD_KEEPFOCUS, &CPointListChild::OnKeepFocus)
END_MESSAGE_MAP()

class CPointList : public CZdUiPalette {
public:
    CPointListChild child;
    // Only a floating set gives up the focus. The null check covers a palette that belongs to no
    // set yet.
    bool CanFrameworkTakeFocus() override
    {
        return GetPaletteSet() && GetPaletteSet()->IsFloating();
    }
    // The palette is made with new and deletes itself along with its window, so nobody else may
    // delete it, and pointers to it are dead after DestroyWindow.
    void PostNcDestroy() override { delete this; }

protected:
    int OnCreate(LPCREATESTRUCT create)
    {
        // The base class goes first, since the dialog needs a finished parent window; -1 makes the
        // creation fail.
        if (CZdUiPalette::OnCreate(create) == -1)
            return -1;
        child.Create(kChild, this);
        CRect r;
        GetWindowRect(&r);
        // GetWindowRect gives screen coordinates while a child is placed relative to its parent,
        // so only the width and height are used.
        child.MoveWindow(0, 0, r.Width(), r.Height());
        return 0;
    }
    void OnSize(UINT type, int cx, int cy)
    {
        CZdUiPalette::OnSize(type, cx, cy);
        // A size message can arrive before OnCreate has made the dialog, hence the check for a
        // window.
        if (child.m_hWnd) {
            child.MoveWindow(0, 0, cx, cy);
            // Keeps the button 30 above the lower edge: at a height of 1000 its top is at 970.
            child.GetDlgItem(202)->MoveWindow(35, cy - 30, 60, 24);
        }
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPointList, CZdUiPalette)
ON_WM_CREATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

class CPointListSet : public CZdUiPaletteSet {
public:
    // Static, so that it can be read whatever has become of the set. It is shared by all sets, so
    // a test zeroes it before counting.
    static inline int destroyed = 0;
    CPointList* palette = nullptr;

protected:
    // Widths of 200 and 100 asked for in the tests both come out as 360.
    void GetMinimumSize(CSize& size) override { size = CSize(360, 300); }
    // Closing a docked set destroys it (the palette goes too); a floating
    // one stays, empty, hidden by the host.
    bool OnClosing() override
    {
        // The palette leaves the set before its window is destroyed, because that destruction
        // deletes the object and the set would be left with a dead pointer.
        RemovePalette(palette);
        palette->DestroyWindow();
        if (!IsFloating()) {
            DestroyWindow();
            // The window no longer exists here, so the host must not go on to hide it.
            return false;
        }
        return true;
    }
    // Counts and does not delete: the set belongs to the test, and deleting it here as well would
    // free it twice.
    void PostNcDestroy() override { ++destroyed; }
};

class PaletteSetTest : public HostAppTest {
protected:
    void SetUp() override
    {
        HostAppTest::SetUp();
        using K = host::ControlKind;
        host::DialogTemplate t(kChild, L"", 384, 240);
        t.style = WS_CHILD | WS_VISIBLE;
        t.controls = {{K::PushButton, 202, L"측점갱신", 0, {35, 200, 40, 16}}};
        host::addDialogTemplate(nullptr, std::move(t));
    }
    // Makes the set as the point-list command does.
    std::unique_ptr<CPointListSet> makeSet()
    {
        auto set = std::make_unique<CPointListSet>();
        EXPECT_TRUE(set->Create(L"측점데이터", WS_DLGFRAME | 1, CRect(0, 0, 370, 406),
                                zcedGetZcadFrame(), 0x1E));
        // Held by a plain pointer because the palette frees itself; the set's unique_ptr does not
        // cover it.
        set->palette = new CPointList;
        EXPECT_TRUE(set->palette->Create(WS_CHILD | WS_VISIBLE, L"측점리스트", set.get(), 1));
        set->AddPalette(set->palette);
        // Top and bottom are left out, which is why "dock top" is refused later.
        set->EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT);
        // The left side applies only when no usable state is saved for this title; otherwise the
        // saved state wins.
        set->RestoreControlBar(AFX_IDW_DOCKBAR_LEFT);
        zcedGetZcadFrame()->ShowControlBar(set.get(), TRUE, FALSE);
        return set;
    }
    // Queues all lines first; the single read then works through the window actions among them.
    void act(const std::vector<std::wstring>& lines)
    {
        ui.addAnswers(lines);
        ui.readAnswer();
    }
    static DWORD saved(const wchar_t* name)
    {
        HKEY key = nullptr;
        // The starting value comes back when the key or the value is missing, so an absent entry
        // cannot pass for an expected one.
        DWORD value = 0xFFFFFFFF, size = sizeof(value), type = 0;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\cadhost\\Palettes\\측점데이터", 0,
                          KEY_READ, &key) == ERROR_SUCCESS) {
            RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
            RegCloseKey(key);
        }
        return value;
    }
};

TEST_F(PaletteSetTest, TheDockingStateRoundTripsThroughTheRegistry)
{
    auto set = makeSet();
    CRect r;
    set->GetWindowRect(&r);
    EXPECT_FALSE(set->IsFloating()) << "without a saved state the set docks where it is told";
    EXPECT_EQ(set->dockBar(), UINT(AFX_IDW_DOCKBAR_LEFT));
    EXPECT_EQ(r, CRect(0, 0, 370, 1000));
    CRect child;
    set->palette->child.GetWindowRect(&child);
    EXPECT_EQ(child.Size(), CSize(370, 1000)) << "the palette lays its dialog over the set";
    EXPECT_FALSE(set->palette->CanFrameworkTakeFocus());

    // Docked, the size 200,500 changes only the width, to 360, and the height stays 1000. Floating
    // starts from the created size of 370 x 406, and 100,900 then becomes 360 x 900. From 30,40
    // that gives the rectangle 30,40 to 390,940.
    act({L"~window 측점데이터 dock top", L"~window 측점데이터 dock right",
         L"~window 측점데이터 size 200,500", L"~window 측점데이터 autohide on",
         L"~window 측점데이터 float 30,40", L"~window 측점데이터 size 100,900",
         L"~window 측점데이터 autohide maybe"});
    set->GetWindowRect(&r);
    EXPECT_TRUE(set->IsFloating());
    EXPECT_EQ(r, CRect(30, 40, 390, 940)) << "held to the set's minimum width";
    EXPECT_TRUE(set->GetAutoRollup());
    EXPECT_TRUE(set->palette->CanFrameworkTakeFocus());
    // Entries that span several lines also pin down that the result follows directly on the echoed
    // answer.
    for (const wchar_t* line : {
             L"[Dialog \"측점데이터\"] shown, docked left, 370 x 1000\n"
             L"    palette \"측점리스트\":\n"
             L"      dialog 8132:\n"
             L"        #202 button \"측점갱신\"",
             L"[Dialog \"측점데이터\"] cannot dock there",
             L"[Dialog \"측점데이터\"] answer: dock right\n[Dialog \"측점데이터\"] docked right, "
             L"370 x 1000",
             L"[Dialog \"측점데이터\"] answer: size 200,500\n[Dialog \"측점데이터\"] runs OnSize\n"
             L"[Dialog \"측점데이터\"] docked right, 360 x 1000",
             L"[Dialog \"측점데이터\"] auto-hide on",
             L"[Dialog \"측점데이터\"] floating at 30,40, 370 x 406, auto-hide",
             L"[Dialog \"측점데이터\"] floating at 30,40, 360 x 900, auto-hide",
             L"[Dialog \"측점데이터\"] autohide takes on or off",
         })
        EXPECT_TRUE(said(line)) << host::wideToUtf8(line) << "\n---\n"
                                << host::wideToUtf8(transcript());

    set.reset();
    EXPECT_EQ(saved(L"Dock"), DWORD(AFX_IDW_DOCKBAR_FLOAT));
    EXPECT_EQ(saved(L"Left"), 30u);
    EXPECT_EQ(saved(L"Top"), 40u);
    EXPECT_EQ(saved(L"Width"), 360u);
    EXPECT_EQ(saved(L"Height"), 900u);
    EXPECT_EQ(saved(L"AutoHide"), 1u);

    // The next set of that title comes back as the user left it.
    auto again = makeSet();
    again->GetWindowRect(&r);
    EXPECT_TRUE(again->IsFloating());
    EXPECT_EQ(r, CRect(30, 40, 390, 940));
    EXPECT_TRUE(again->GetAutoRollup());
    // The set is gone before the registry is altered, so nothing it saves can overwrite the bogus
    // value.
    again.reset();

    // A saved state that cannot be read counts as none.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\cadhost\\Palettes\\측점데이터", 0,
                            KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    // Not the id of a dock bar, so the next set has to fall back to the left side it is given.
    DWORD bogus = 12345;
    RegSetValueExW(key, L"Dock", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&bogus),
                   sizeof(bogus));
    RegCloseKey(key);
    auto third = makeSet();
    EXPECT_EQ(third->dockBar(), UINT(AFX_IDW_DOCKBAR_LEFT));
}

TEST_F(PaletteSetTest, ThePalettesDialogIsWorkedAndTheSetCloses)
{
    CPointListSet::destroyed = 0;
    auto set = makeSet();
    HWND h = set->m_hWnd;
    act({L"~window 측점데이터 [측점갱신]", L"~window 측점데이터", L"~window 측점데이터 escape",
         L"~window 측점데이터 size 400,500"});
    EXPECT_EQ(set->palette->child.refills, 1);
    EXPECT_TRUE(set->palette->child.IsWindowVisible())
        << "Enter and Escape do not close the palette's dialog";
    CRect button;
    set->palette->child.GetDlgItem(202)->GetWindowRect(&button);
    // The set is docked, so the 500 asked for leaves its height at 1000 and the button at 970.
    EXPECT_EQ(button.top, 1000 - 30) << "the palette laid its dialog out for the new size";

    // Closing a floating set hides it; the host keeps it.
    zcedGetZcadFrame()->FloatControlBar(set.get(), CPoint(30, 30));
    // OnClosing returns true for a floating set, so the window survives without its palette, and
    // the click that follows finds it hidden and is not taken.
    act({L"~window 측점데이터 close", L"~window 측점데이터 [측점갱신]"});
    EXPECT_FALSE(set->IsWindowVisible());
    EXPECT_EQ(set->GetPaletteCount(), 0);
    EXPECT_TRUE(said(L"[Dialog \"측점데이터\"] is hidden: the action is not taken"));
    set.reset();

    // Closing a docked set destroys it from inside its own notification.
    CPointListSet::destroyed = 0;
    // Released from the unique_ptr because the window is destroyed during the close while the C++
    // object remains, to be deleted at the end of the test.
    auto* docked = makeSet().release();
    EXPECT_TRUE(docked->IsFloating()) << "as the set before it was left";
    // The set comes back floating from the saved state, and only a docked one takes the destroying
    // branch of OnClosing.
    zcedGetZcadFrame()->DockControlBar(docked, AFX_IDW_DOCKBAR_LEFT);
    h = docked->m_hWnd;
    act({L"~window 측점데이터 close"});
    // The handle must no longer lead to a window object, and the count below shows that the
    // destruction ran exactly once.
    EXPECT_EQ(CWnd::FromHandle(h), nullptr) << host::wideToUtf8(transcript());
    EXPECT_EQ(CPointListSet::destroyed, 1);
    EXPECT_TRUE(said(
        L"[Dialog \"측점데이터\"] docked left, 370 x 1000\n[Dialog \"측점데이터\"] answer: close\n"
        L"[Dialog \"측점데이터\"] OnClosing\n"
        L"[Dialog \"측점데이터\"] palette \"측점리스트\" hidden\n"
        L"[Dialog \"측점데이터\"] palette \"측점리스트\" removed\n"
        L"[Dialog \"측점데이터\"] closed"));
    delete docked;
}

} // namespace
