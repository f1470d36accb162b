// CommandGuard.h - the boundary of every command of both plug-ins: nothing
// thrown inside a command reaches the host, and the plug-ins' undo state (what
// they keep of the drawing beside it: lists, model, settings) goes back and
// forth with the drawing when the command is undone and redone.
//
// A failure that escapes a command body (memory exhausted in the middle of
// an import, a fault of a library) would otherwise leave the drawing half
// changed and the survey database's lists out of step with it. The guard
// reports the failure in a box and takes the drawing, and the undo state
// the command records, back to where they stood when the command started.
// Memory that runs out inside a library, which says so and returns a
// failure result instead of throwing, is a failure of the command all the
// same: unless the command keeps what it did (memoryRanOut), the guard
// takes it back as it takes back a command that threw.
//
// Each plug-in declares its commands once, in a table of CommandEntry
// (name, the undo state the command changes, body); the module registers the
// table with the host (CommandTable) and each command runs behind the guard
// under its entry's name.
#ifndef PLUGINS_COMMON_COMMANDGUARD_H
#define PLUGINS_COMMON_COMMANDGUARD_H

#include <cstddef>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>

#include "WinTypes.h"
#include "ZcRx.h"

class ZcDbUndoMemory;

namespace plugincommon {

// The texts of the guard's box.
namespace guardmsg {
inline constexpr const wchar_t* kCaptionError = L"오류";
inline constexpr const wchar_t* kOutOfMemoryStop = L"메모리가 부족하여 중지합니다.";
inline constexpr const wchar_t* kCommandFailed =
    L"%s 명령을 처리하는 중 오류가 발생하여 중지합니다.";
inline constexpr const wchar_t* kDrawingRestored = L"\n도면은 명령 전으로 되돌렸습니다.";
inline constexpr const wchar_t* kDrawingNotRestored = L"\n도면을 명령 전으로 되돌리지 못했습니다.";
// The line that names exhausted memory, as the libraries print it.
inline constexpr const wchar_t* kOutOfMemoryLine = L"\n메모리가 부족합니다";
} // namespace guardmsg

// The plug-ins' undo state: what they keep of the drawing beside it, by kind,
// and a command can change. The guard records the kinds a command declares with the command's undo
// step, so that U, REDO and UNDO Back give them back as they were beside
// the drawing they come back with.
enum UndoState : unsigned {
    kNoUndoState = 0,
    kSurveyLists = 1u << 0,     // the survey database's point, segment and break lists
    kTerrainModel = 1u << 1,    // the terrain model's points, triangles and break lines
    kTerrainSettings = 1u << 2, // the terrain model's contour range, layers, flags, angle
    kSlopeAnalysis = 1u << 3,   // the slope manager's regions, cells and settings
    // One past the last kind's bit: a new kind takes the next bit and goes
    // above this line, and the guard keeps a slot for it.
    kUndoStateEnd
};

// Several kinds at once (kSurveyLists | kTerrainModel) are an UndoState too.
constexpr UndoState operator|(UndoState a, UndoState b)
{
    return static_cast<UndoState>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

// One command of a plug-in's table: its name (the local name; the global
// name is "_" and the name unless globalName gives it), the kinds of undo
// state it changes, and its body, which takes Args (the module's terrain model).
template <class... Args> struct CommandEntry {
    const wchar_t* name;
    UndoState changes;
    void (*body)(Args...);
    const wchar_t* globalName = nullptr;
};

// The module's object through which undo state of one kind is recorded (null:
// none, the kind is not recorded). A module sets its parts when it starts
// and clears them, and has the drawings forget them, when it is unloaded.
// kind is one kind of the enumeration: anything else is a fault of the
// caller (asserted; without assertions it sets nothing and gets null).
void setUndoStatePart(UndoState kind, ZcDbUndoMemory* part);
ZcDbUndoMemory* undoStatePart(UndoState kind);

// Records the undo state of the kinds in changes in the working drawing's
// open undo group (nothing when none is open). Throws std::bad_alloc when no
// copy can be made.
void recordUndoState(UndoState changes);

// Runs run(context) as the body of the command name, after recording the
// undo state of the kinds in changes. When it throws, or when memory ran out
// inside it (memoryRanOut) and it did not keep its work: the box
// kOutOfMemoryStop (memory) or kCommandFailed with the name (anything else;
// an exception's text follows on its own line in parentheses) with the
// error icon; the undo groups the command recorded are undone, with the
// undo state recorded in them (when that cannot be done, because an object was
// left open, the box says so, and with kSurveyLists the survey database's
// lists are rebuilt from the drawing). Never throws.
void guardCommand(const wchar_t* name, UndoState changes, void (*run)(void*), void* context);

// Whether memory ran out inside the running command so far, in code that
// said so and carried on with a failure result (CatchReport.h). False
// outside commands. A command asks before it reports success.
bool memoryRanOut();
// Tells the guard that the running command met exhausted memory, has said
// so, and keeps what it did up to there (an import its points, Contour the
// contours drawn): the guard then neither undoes it nor reports it again.
void keepWorkAfterMemoryFailure();
// Tells the guard that the running command has met a failure, has reported
// it in its own words, and returns without keeping anything: when its body
// returns, the guard takes the drawing and the undo state it recorded back to
// where they stood when the command started, as after a command that threw,
// and shows no box of its own (only when the drawing cannot be taken back
// does it say so). For a failure after which the command's work up to
// there would leave the drawing half changed. Nothing outside commands.
void rollBackCommand();

// Says on the command line why a plug-in's save hook could not store its
// data, before the host refuses the save naming the module: exhausted memory
// (code 6, the stores' code for it), unless what ran out has said so since
// memoryNotes (qv::report::outOfMemoryNotes() when the hook began); any other code
// with notStored, a format text with %d for the code.
void tellStoreFailure(int code, unsigned long long memoryNotes, const wchar_t* notStored);

// Whether count items, each taking about bytesEach of memory once made (its
// entities, their records and their undo), fit in the room the host leaves
// the process below its memory ceiling (HostMemory.h). A command whose
// typed value decides how much it makes asks before it starts, and refuses
// in one line what could never be finished, instead of running until memory
// runs out.
bool fitsInMemory(double count, double bytesEach);
// A count as such a refusal writes it: whole, with a comma every three
// digits ("30,212,000").
std::wstring countText(double count);

template <class... Args> void guardCommand(const CommandEntry<Args...>& entry, Args... args)
{
    struct Call {
        const CommandEntry<Args...>& entry;
        std::tuple<Args...> args;
    } call{entry, {args...}};
    guardCommand(
        entry.name, entry.changes,
        [](void* c) {
            auto* running = static_cast<Call*>(c);
            std::apply(running->entry.body, running->args);
        },
        &call);
}

// Adds one command to the host's command stack in group: a modal command
// whose global name is globalName or "_" and the name.
void addCommand(const wchar_t* group, const wchar_t* name, const wchar_t* globalName,
                ZcRxFunctionPtr handler, HINSTANCE module);
void removeCommand(const wchar_t* group, const wchar_t* name, const wchar_t* globalName);

// The host's side of a table of CommandEntry: each entry's registered
// function runs the entry behind the guard, with the arguments that
// Context... (functions without arguments) give at the time of the call.
template <const auto& Table, auto... Context> class CommandTable {
public:
    static constexpr std::size_t size = std::size(Table);

    // Registers every entry with the host, in table order.
    static void add(const wchar_t* group, HINSTANCE module)
    {
        addAll(group, module, std::make_index_sequence<size>{});
    }
    static void remove(const wchar_t* group)
    {
        for (const auto& e : Table)
            removeCommand(group, e.name, e.globalName);
    }
    // Runs the entry named name (exactly) behind the guard; false when the
    // table has none.
    static bool run(const wchar_t* name)
    {
        for (const auto& e : Table)
            if (std::wstring(e.name) == name) {
                guardCommand(e, Context()...);
                return true;
            }
        return false;
    }

private:
    template <std::size_t I> static void handler() { guardCommand(Table[I], Context()...); }
    template <std::size_t... I>
    static void addAll(const wchar_t* group, HINSTANCE module, std::index_sequence<I...>)
    {
        (addCommand(group, Table[I].name, Table[I].globalName, &handler<I>, module), ...);
    }
};

} // namespace plugincommon

#endif // PLUGINS_COMMON_COMMANDGUARD_H
