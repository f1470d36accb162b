// HostGuards.cpp - the status-bar meter, the display pause and the view at
// the drawing's extents that every library's long loops, bulk changes and
// selections use.
#include "DisplayPause.h"
#include "ExtentsView.h"
#include "ProgressMeterGuard.h"

#include "HostWindow.h"
#include "SiteUtil.h"
#include "ZcEd.h"

#include <algorithm>

// The guards' ends tell the host, which may need memory to write down what
// it was told: when none is left the end is lost, not the program (an
// exception out of a destructor would end it).

ProgressMeterGuard::~ProgressMeterGuard()
{
    try {
        end();
    } catch (...) {
        // The status bar stays as the loop left it.
    }
}

void ProgressMeterGuard::start(const wchar_t* label)
{
    end();
    position = 0;
    // Only a meter the host took is to be restored.
    active = zcedSetStatusBarProgressMeter(label ? label : L"", 1, 100) == 0;
}

void ProgressMeterGuard::setProgress(long long done, long long total)
{
    if (total > 0)
        setPercent(static_cast<int>(std::min(done, total) * 100 / total));
}

void ProgressMeterGuard::setPercent(int percent)
{
    if (!active || percent == position)
        return;
    position = percent;
    zcedSetStatusBarProgressMeterPos(percent);
    // Looking at the frame's queue, without taking anything out, is what
    // lets the host repaint in the middle of a long loop.
    MSG msg;
    if (CWnd* frame = zcedGetZcadFrame())
        PeekMessageW(&msg, frame->GetSafeHwnd(), 0, 0, PM_NOREMOVE);
}

void ProgressMeterGuard::end()
{
    if (!active)
        return;
    active = false;
    zcedRestoreStatusBar();
}

namespace {

// The extents views active now: only the outermost zooms and restores.
int gExtentsDepth = 0;

} // namespace

ExtentsView::ExtentsView()
{
    if (gExtentsDepth++ > 0)
        return;
    mOwner = true;
    mSaved = SiteUtil::GetCurView(mView) == 0;
    // Selection does not depend on the view: the zoom is only for the eye.
    (void)SiteUtil::ArxZoomExt();
}

ExtentsView::~ExtentsView()
{
    --gExtentsDepth;
    try {
        if (mOwner && mSaved)
            zcedSetCurrentView(&mView, nullptr);
    } catch (...) {
        // The view stays at the extents.
    }
}

DisplayPause::DisplayPause() : mWasPaused(zcedIsUpdateDisplayPaused())
{
    if (!mWasPaused)
        zcedUpdateDisplayPause(true);
}

DisplayPause::~DisplayPause()
{
    try {
        if (!mWasPaused)
            zcedUpdateDisplayPause(false);
    } catch (...) {
        // The display stays paused until the next pause ends.
    }
}
