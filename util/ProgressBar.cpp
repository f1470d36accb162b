// ProgressBar.cpp - the progress window of the host's user interface.
#include "CProgressBar.h"

#include <algorithm>

#include "HostFormat.h"
#include "HostUi.h"

// The progress window is written to the transcript as a dialog of the host's
// user interface: its opening and closing always, its positions only when
// the interface writes verbose events (as it does for the status-bar meter).

CProgressBar::CProgressBar(int from, int to, int step)
    : mFrom(from), mTo(to < from ? from : to), mStep(step), mPos(from)
{
    if (host::UserInterface* ui = host::currentUi()) {
        ui->dialogEvent(L"Progress", hostFormat(L"open %d..%d", mFrom, mTo));
        mOpen = true;
    }
}

CProgressBar::~CProgressBar()
{
    try {
        if (host::UserInterface* ui = host::currentUi(); ui && mOpen)
            ui->dialogEvent(L"Progress", hostFormat(L"closed at %d", mPos));
    } catch (...) {
        // Memory ran out telling the host: the window closes unsaid.
    }
}

int CProgressBar::SetPos(int pos)
{
    const int previous = mPos;
    mPos = std::clamp(pos, mFrom, mTo);
    const int span = mTo - mFrom;
    const int percent =
        span > 0 ? static_cast<int>((static_cast<long long>(mPos - mFrom) * 100) / span) : 100;
    if (percent != mShown) {
        mShown = percent;
        if (host::UserInterface* ui = host::currentUi(); ui && mOpen && ui->verbose())
            ui->dialogEvent(L"Progress", hostFormat(L"%d%%", percent));
    }
    return previous;
}

int CProgressBar::StepIt()
{
    int next = mPos + mStep;
    if (next > mTo)
        next = mFrom;
    return SetPos(next);
}
