// Screen.cpp - the launcher's transcript of its splash and message boxes.
#include "Screen.h"

#include "HostFormat.h"
#include "HostText.h"

#include <new>
#include <ostream>
#include <stdexcept>

namespace launcher {

namespace {

void line(std::ostream& out, const std::wstring& text)
{
    // Flushing after every event puts the line out at once, so it is not held back while the
    // launcher goes on.
    out << hostWideToUtf8Lossy(text) << '\n' << std::flush;
}

} // namespace

void CSplashWnd::Create()
{
    mShown = true;
    line(mOut, hostFormat(L"[Splash %d..%d] %d", mLower, mUpper, mPos));
}

void CSplashWnd::SetRange(int lower, int upper)
{
    mLower = lower;
    mUpper = upper;
    // Setting the old position again pulls it into the new range; on a shown strip this also
    // writes a position line.
    SetPos(mPos);
}

void CSplashWnd::SetPos(int pos)
{
    // With the range 0..100, position 96 and step 8, StepIt asks for 104 and the bar stops at 100.
    mPos = pos < mLower ? mLower : pos > mUpper ? mUpper : pos;
    if (mShown)
        line(mOut, hostFormat(L"[Splash] %d", mPos));
}

void CSplashWnd::StepIt()
{
    SetPos(mPos + mStep);
}

void CSplashWnd::DestroyWindow()
{
    // The destructor calls this too, so the flag keeps the closing line from appearing twice.
    if (!mShown)
        return;
    mShown = false;
    line(mOut, L"[Splash closed]");
}

void showError(std::ostream& out, std::wstring_view caption, std::wstring_view text)
{
    line(out,
         hostFormat(L"[MessageBox \"%s\" error] %s", std::wstring(caption), std::wstring(text)));
}

void showUnexpected(std::ostream& out, std::wstring_view caption, std::exception_ptr error)
{
    try {
        // Rethrowing lets the handlers sort the error by type; bad_alloc must come before its base
        // std::exception. The pointer must not be null.
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        showError(out, caption, L"메모리가 부족합니다");
    } catch (const std::exception& e) {
        showError(out, caption, hostUtf8ToWideLossy(e.what()));
    } catch (...) {
        showError(out, caption, L"알 수 없는 오류가 발생했습니다.");
    }
}

} // namespace launcher
