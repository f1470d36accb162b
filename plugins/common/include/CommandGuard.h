// CommandGuard.h - the boundary of every command of both plug-ins: nothing
// thrown inside a command reaches the host.
//
// A failure that escapes a command body (memory exhausted in the middle of
// an import, a fault of a library) would otherwise leave the drawing half
// changed and the survey database's lists out of step with it. The guard
// reports the failure in a box, takes the drawing back to where it stood
// when the command started, and, for commands that change the lists,
// rebuilds the lists from the drawing so that they name what is there.
#ifndef PLUGINS_COMMON_COMMANDGUARD_H
#define PLUGINS_COMMON_COMMANDGUARD_H

namespace siteplugin {

// The texts of the guard's box.
namespace guardmsg {
inline constexpr const wchar_t* kOutOfMemoryStop = L"메모리가 부족하여 중지합니다.";
inline constexpr const wchar_t* kCommandFailed =
    L"%s 명령을 처리하는 중 오류가 발생하여 중지합니다.";
inline constexpr const wchar_t* kDrawingRestored = L"\n도면은 명령 전으로 되돌렸습니다.";
inline constexpr const wchar_t* kDrawingNotRestored = L"\n도면을 명령 전으로 되돌리지 못했습니다.";
} // namespace guardmsg

// Whether a command changes the survey database's point and segment lists.
enum class ListUse { Reads, Changes };

// Runs body. When it throws: the box kOutOfMemoryStop (memory) or
// kCommandFailed with the command's name (anything else; an exception's
// text follows on its own line in parentheses) with the error icon; the undo groups the command
// recorded are undone (the drawing is as before the command, unless an object was left open, which
// is then said on the command line); with ListUse::Changes the lists of the survey database are
// rebuilt from the drawing. Never throws.
void guardCommand(const wchar_t* name, ListUse lists, void (*body)());

} // namespace siteplugin

#endif // PLUGINS_COMMON_COMMANDGUARD_H
