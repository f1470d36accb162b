// ProgressMeterGuard.cpp - the status-bar progress meter of the drafting
// library's loops.
#include "ProgressMeterGuard.h"

#include "HostWindow.h"
#include "ZcEd.h"

ProgressMeterGuard::~ProgressMeterGuard()
{
    restore();
}

void ProgressMeterGuard::start()
{
    restore();
    position = 0;
    active = zcedSetStatusBarProgressMeter(L"", 1, 100) == 0;
}

void ProgressMeterGuard::setPos(int percent)
{
    if (!active || percent == position)
        return;
    position = percent;
    zcedSetStatusBarProgressMeterPos(percent);
    // Looking at the frame's queue, without taking anything out, is what
    // lets the host repaint in the middle of a long loop.
    MSG msg;
    CMDIFrameWnd* frame = zcedGetZcadFrame();
    PeekMessageW(&msg, frame ? frame->GetSafeHwnd() : nullptr, 0, 0, PM_NOREMOVE);
}

void ProgressMeterGuard::step(long long k, long long n)
{
    if (n > 0)
        setPos(static_cast<int>(k * 100 / n));
}

void ProgressMeterGuard::restore()
{
    if (!active)
        return;
    active = false;
    zcedRestoreStatusBar();
}
