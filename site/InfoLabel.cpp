// InfoLabel.cpp - the information label: a small text window beside a
// drawing point, which the point palettes move along with the cursor.
//
// The host has no window system of its own; the label is a window object of
// the host (it has a handle the caller keeps) whose text and place are
// written to the transcript as a dialog event each time it is shown. The
// drawing view's font is taken as 16 pixels high, the height the host's
// fixed screen model gives a line of text.
#include "CSiteWork.h"

#include <map>
#include <memory>
#include <string>

#include "CatchReport.h"
#include "HostApp.h"
#include "HostWindow.h"
#include "SitePrivate.h"
#include "SiteUtil.h"
#include "ZcEd.h"

namespace {

constexpr int kTextHeight = 16; // pixels of one line in the drawing view
constexpr std::size_t kMaxText = 1023;

class InfoLabel : public CWnd {
public:
    InfoLabel() { attachNewHandle(); }
    ~InfoLabel() override { detachHandle(); }
    site::InfoLabelState state;
};

std::map<HWND, std::unique_ptr<InfoLabel>>& labels()
{
    static std::map<HWND, std::unique_ptr<InfoLabel>> all;
    return all;
}

} // namespace

const site::InfoLabelState* site::infoLabelState(HWND label)
{
    const auto it = labels().find(label);
    return it == labels().end() ? nullptr : &it->second->state;
}

void CSiteWork::ShowInfoLbl(double x, double y, const wchar_t* text, HWND& label)
{
    try {
        std::wstring shown = site::orEmpty(text);
        if (shown.size() > kMaxText)
            shown.resize(kMaxText);
        int lines = 0;
        std::size_t longest = 0;
        for (std::size_t start = 0;;) {
            const std::size_t nl = shown.find(L'\n', start);
            const std::size_t end = nl == std::wstring::npos ? shown.size() : nl;
            longest = std::max(longest, end - start);
            ++lines;
            if (nl == std::wstring::npos)
                break;
            start = nl + 1;
        }
        ads_point wcs, screen;
        SiteUtil::setAdsPoint(wcs, x, y, 0.0);
        if (SiteUtil::WCSToScreen(wcs, screen) != 0)
            return;
        CWnd* view = zcedGetZcadDwgView();
        RECT rect{};
        if (view == nullptr || !GetWindowRect(view->GetSafeHwnd(), &rect))
            return;
        const int width = static_cast<int>(longest) * (kTextHeight / 2);
        const int height = kTextHeight * lines;
        int px = static_cast<int>(screen[0]);
        int py = static_cast<int>(screen[1]);
        const int viewWidth = rect.right - rect.left;
        const int viewHeight = rect.bottom - rect.top;
        if (px + width > viewWidth)
            px = viewWidth - width;
        if (py + height > viewHeight)
            py = viewHeight - height;
        if (px < 0 || px > rect.right)
            px = 10;
        if (py < 0 || py > rect.bottom)
            py = 10;

        InfoLabel* window = nullptr;
        if (label != nullptr) {
            const auto it = labels().find(label);
            if (it != labels().end())
                window = it->second.get();
        }
        if (window == nullptr) {
            auto made = std::make_unique<InfoLabel>();
            window = made.get();
            label = window->GetSafeHwnd();
            labels()[label] = std::move(made);
        }
        window->state = {px + 15, py + 15, width, height, shown, true};
        if (host::Application* app = host::Application::current())
            app->ui().dialogEvent(L"InfoLabel", hostFormat(L"(%d,%d) %s", px + 15, py + 15, shown));
    } catch (...) {
        qv::report::caught(L"CSiteWork::ShowInfoLbl");
        // The label is a convenience: a failure shows nothing more.
    }
}
