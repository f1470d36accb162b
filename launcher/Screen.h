// Screen.h - what the launcher shows: the splash strip with its progress bar
// and the message boxes.
//
// The launcher runs without windows here, so both are written to its
// transcript (standard output, UTF-8), one event a line:
//   [Splash 0..100] 0            the strip appears with its range and position
//   [Splash] 8                   the bar moved
//   [Splash closed]
//   [MessageBox "TUVEL2020XB" error] text
#ifndef LAUNCHER_SCREEN_H
#define LAUNCHER_SCREEN_H

#include <exception>
#include <iosfwd>
#include <string_view>

namespace launcher {

// The splash strip: a smooth progress bar across the whole window. Like the
// progress control it stands for, it steps by a fixed amount; a step past
// the end leaves the bar full.
class CSplashWnd {
public:
    explicit CSplashWnd(std::ostream& out) : mOut(out) {}
    ~CSplashWnd() { DestroyWindow(); }
    CSplashWnd(const CSplashWnd&) = delete;
    CSplashWnd& operator=(const CSplashWnd&) = delete;

    // Shows the strip with the range and position set so far.
    void Create();
    void SetRange(int lower, int upper);
    void SetPos(int pos);
    void SetStep(int step) { mStep = step; }
    void StepIt();
    void DestroyWindow();

    int pos() const { return mPos; }

private:
    std::ostream& mOut;
    bool mShown = false;
    int mLower = 0, mUpper = 100, mPos = 0, mStep = 10;
};

// A message box with the error icon and the given caption.
void showError(std::ostream& out, std::wstring_view caption, std::wstring_view text);

// Reports an exception that reached a program's main: out of memory in the
// system's own words, anything else with its description.
void showUnexpected(std::ostream& out, std::wstring_view caption, std::exception_ptr error);

} // namespace launcher

#endif // LAUNCHER_SCREEN_H
