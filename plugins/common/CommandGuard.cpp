// CommandGuard.cpp - the catch-all boundary of the plug-ins' commands, the
// undo state it records with their undo, and their registration with the host.
#include "CommandGuard.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <exception>
#include <new>
#include <string>

#include "CatchReport.h"
#include "CSiteWork.h"
#include "HostFormat.h"
#include "HostMemory.h"
#include "HostText.h"
#include "HostWindow.h"
#include "WorkingDb.h"
#include "ZcApDocManager.h"
#include "ZcDbDatabase.h"
#include "ZcEd.h"

namespace plugincommon {

namespace {

// One slot a bit below kUndoStateEnd: a kind added to the enumeration gets its
// own slot instead of sharing the last one.
constexpr std::size_t kUndoStateKinds = std::bit_width(static_cast<unsigned>(kUndoStateEnd) - 1u);
static_assert(std::has_single_bit(static_cast<unsigned>(kUndoStateEnd) - 1u),
              "the kind before kUndoStateEnd is one bit: the kinds take the bits in turn");

// The module's parts, by the bit of their kind.
std::array<ZcDbUndoMemory*, kUndoStateKinds>& parts()
{
    static std::array<ZcDbUndoMemory*, kUndoStateKinds> all{};
    return all;
}

// The slot of a kind, or kUndoStateKinds for anything that is not one kind.
std::size_t slotOf(UndoState kind)
{
    const auto bits = static_cast<unsigned>(kind);
    const bool oneKind = std::has_single_bit(bits) && bits < static_cast<unsigned>(kUndoStateEnd);
    assert(oneKind && "an undo state part is set or asked for one kind at a time");
    return oneKind ? static_cast<std::size_t>(std::countr_zero(bits)) : kUndoStateKinds;
}

// Undoes what the command recorded: every undo group that holds changes
// and was not there when the command began. The host opened the command's
// own group before calling it, so the groups above the count at the start
// are the command's alone once that group is ended. False when an object
// is still open (the host then refuses to undo) or the drawing went away.
bool undoCommandChanges(ZcDbDatabase* db, int groupsAtStart)
{
    if (db == nullptr || zcDocManagerPtr()->document(db) == nullptr)
        return false;
    while (db->numUndoGroups() > groupsAtStart) {
        // The open group is ended first: one that recorded only undo state
        // the command left as it was goes, and is no longer counted.
        if (db->isUndoGroupOpen()) {
            db->endUndoGroup();
            continue;
        }
        if (db->undoLastGroup() != Zcad::eOk)
            return false;
    }
    // The user's UNDO BEgin group goes on after the command.
    if (db->isUserUndoStepOpen() && !db->isUndoGroupOpen())
        (void)db->beginUndoGroup();
    return true;
}

void rebuildLists()
{
    CSiteWork* site = GetQVMain();
    if (site == nullptr)
        return;
    try {
        site->extractSurvPoints();
        site->extractSegments(nullptr);
    } catch (...) {
        qv::report::caught(L"rebuildLists");
        // Lists that cannot be rebuilt must not name entities that the undo
        // took away: better empty than wrong.
        site->clearPointList();
        site->segments.clear();
        site->breakList.clear();
    }
}

// The command the guard runs now: what it knew of exhausted memory when
// the command began, and whether the command keeps its work.
struct Running {
    unsigned long long notesAtStart = 0;
    bool keeps = false;
    bool rollsBack = false; // the body reported a failure and asks to be undone
};
Running* gRunning = nullptr;

// Makes running the command the guard runs for the length of a scope; the
// one it interrupted (a command a command runs) comes back at its end.
class RunningScope {
public:
    explicit RunningScope(Running& running) : mOuter(gRunning) { gRunning = &running; }
    ~RunningScope() { gRunning = mOuter; }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

private:
    Running* mOuter;
};

// While a command runs, memory that the C++ allocator cannot give is noted
// before the failure goes on as it would: so that a library that catches it
// and carries on, or asks without exceptions and leaves something out,
// still does not make the command look done. The handler met outside
// commands comes back at the command's end.
std::new_handler gOuterNewHandler = nullptr;

void noteFailedNew()
{
    qv::report::noteOutOfMemory();
    if (gOuterNewHandler == nullptr)
        throw std::bad_alloc();
    gOuterNewHandler();
}

class NewHandlerScope {
public:
    NewHandlerScope() : mOuter(std::set_new_handler(&noteFailedNew))
    {
        if (mOuter != &noteFailedNew)
            gOuterNewHandler = mOuter;
    }
    ~NewHandlerScope() { std::set_new_handler(mOuter); }
    NewHandlerScope(const NewHandlerScope&) = delete;
    NewHandlerScope& operator=(const NewHandlerScope&) = delete;

private:
    std::new_handler mOuter;
};

void report(const std::wstring& text, bool restored)
{
    const std::wstring box =
        text + (restored ? guardmsg::kDrawingRestored : guardmsg::kDrawingNotRestored);
    MessageBoxW(nullptr, box.c_str(), guardmsg::kCaptionError, MB_OK | MB_ICONERROR);
}

// Takes the command back and reports failure with the outcome. Without a
// failure text the command has reported its failure itself: a box only
// says that the drawing could not be taken back. Never throws: the box and
// the undo are the host's own calls, which report through results.
void rollBack(ZcDbDatabase* db, int groupsAtStart, UndoState changes, const std::wstring& failure)
{
    try {
        const bool restored = undoCommandChanges(db, groupsAtStart);
        // Without the undo the lists may name what the command made and
        // the drawing lost, or miss what it took: they are read again.
        if (!restored && (changes & kSurveyLists) != 0)
            rebuildLists();
        if (!failure.empty())
            report(failure, restored);
        else if (!restored)
            // The text without the line break that follows another's.
            MessageBoxW(nullptr, guardmsg::kDrawingNotRestored + 1, guardmsg::kCaptionError,
                        MB_OK | MB_ICONERROR);
    } catch (...) {
        // Reporting failed too (memory): the host's command loop goes on.
    }
}

} // namespace

void setUndoStatePart(UndoState kind, ZcDbUndoMemory* part)
{
    if (const std::size_t slot = slotOf(kind); slot < kUndoStateKinds)
        parts()[slot] = part;
}

ZcDbUndoMemory* undoStatePart(UndoState kind)
{
    const std::size_t slot = slotOf(kind);
    return slot < kUndoStateKinds ? parts()[slot] : nullptr;
}

void recordUndoState(UndoState changes)
{
    ZcDbDatabase* db = qv::db::workingDb();
    if (db == nullptr || !db->isUndoGroupOpen())
        return;
    for (std::size_t i = 0; i < kUndoStateKinds; ++i)
        if ((changes & (1u << i)) != 0 && parts()[i] != nullptr)
            db->recordMemory(parts()[i]);
}

void guardCommand(const wchar_t* name, UndoState changes, void (*run)(void*), void* context)
{
    ZcDbDatabase* db = qv::db::workingDb();
    // Inside the user's UNDO BEgin group the command records in a group of
    // that step of its own, so that a failure takes back the command and
    // not what the group held before it.
    if (db != nullptr && db->isUserUndoStepOpen() && db->isUndoGroupOpen()) {
        (void)db->endUndoGroup();
        (void)db->beginUndoGroup();
    }
    const int groupsAtStart = db != nullptr ? db->numUndoGroups() : 0;
    Running running{qv::report::outOfMemoryNotes(), false, false};
    std::wstring failure;
    try {
        const RunningScope scope(running);
        const NewHandlerScope handler;
        recordUndoState(changes);
        run(context);
        if (!running.keeps && qv::report::outOfMemoryNotes() != running.notesAtStart)
            // The library that met it has said so; the command's outcome is
            // not one the user can rely on.
            failure = guardmsg::kOutOfMemoryStop;
        else if (!running.rollsBack)
            return;
        // Else the body has said what failed: taken back without a box.
    } catch (const std::bad_alloc&) {
        failure = guardmsg::kOutOfMemoryStop;
    } catch (const std::exception& e) {
        // The exception's own text is what tells a fault from another.
        failure = hostFormat(guardmsg::kCommandFailed, name);
        const std::wstring text = hostUtf8ToWideLossy(e.what() ? e.what() : "");
        if (!text.empty())
            failure += L"\n(" + text + L")";
    } catch (...) {
        failure = hostFormat(guardmsg::kCommandFailed, name);
    }
    rollBack(db, groupsAtStart, changes, failure);
}

bool memoryRanOut()
{
    return gRunning != nullptr && qv::report::outOfMemoryNotes() != gRunning->notesAtStart;
}

void keepWorkAfterMemoryFailure()
{
    if (gRunning != nullptr)
        gRunning->keeps = true;
}

void rollBackCommand()
{
    if (gRunning != nullptr)
        gRunning->rollsBack = true;
}

void tellStoreFailure(int code, unsigned long long memoryNotes, const wchar_t* notStored)
{
    try {
        if (qv::report::outOfMemoryNotes() != memoryNotes)
            return; // said where it ran out
        if (code == static_cast<int>(Zcad::eOutOfMemory)) {
            qv::report::noteOutOfMemory();
            zcutPrintf(L"%s", guardmsg::kOutOfMemoryLine);
            return;
        }
        zcutPrintf(notStored, code);
    } catch (...) {
        // The host's refusal names the module all the same.
    }
}

bool fitsInMemory(double count, double bytesEach)
{
    // Not a number of items counts as too many.
    const double need = count * bytesEach;
    return need >= 0.0 && need <= static_cast<double>(hostMemoryRoom());
}

std::wstring countText(double count)
{
    const std::wstring digits = hostFormat(L"%.0f", std::max(count, 0.0));
    std::wstring text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += L',';
        text += digits[i];
    }
    return text;
}

void addCommand(const wchar_t* group, const wchar_t* name, const wchar_t* globalName,
                ZcRxFunctionPtr handler, HINSTANCE module)
{
    ZcEdCommandStack* stack = zcedRegCmds;
    if (stack == nullptr)
        return;
    const std::wstring global = globalName != nullptr ? globalName : L"_" + std::wstring(name);
    // A name taken already (a module loaded twice) keeps its first command.
    (void)stack->addCommand(group, global.c_str(), name, ZCRX_CMD_MODAL, handler, nullptr, -1,
                            module);
}

void removeCommand(const wchar_t* group, const wchar_t* name, const wchar_t* globalName)
{
    ZcEdCommandStack* stack = zcedRegCmds;
    if (stack == nullptr)
        return;
    const std::wstring global = globalName != nullptr ? globalName : L"_" + std::wstring(name);
    // A command gone already leaves nothing to remove.
    (void)stack->removeCmd(group, global.c_str());
}

} // namespace plugincommon
