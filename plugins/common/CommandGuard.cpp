// CommandGuard.cpp - the catch-all boundary of the plug-in's commands.
#include "CommandGuard.h"

#include <exception>
#include <new>
#include <string>

#include "CatchReport.h"
#include "CSiteWork.h"
#include "HostFormat.h"
#include "HostText.h"
#include "HostWindow.h"
#include "ZcApDocManager.h"
#include "ZcDbDatabase.h"

namespace siteplugin {

namespace {

// Undoes what the command recorded: every undo group that holds changes
// and was not there when the command began. The host opened the command's
// own group before calling it, so the groups above the count at the start
// are the command's alone. False when an object is still open (the host
// then refuses to undo) or the drawing went away.
bool undoCommandChanges(ZcDbDatabase* db, int groupsAtStart)
{
    if (db == nullptr || zcDocManagerPtr()->document(db) == nullptr)
        return false;
    while (db->numUndoGroups() > groupsAtStart)
        if (db->undoLastGroup() != Zcad::eOk)
            return false;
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
        qvReportCaught(L"rebuildLists");
        // Lists that cannot be rebuilt must not name entities that the undo
        // took away: better empty than wrong.
        site->clearPointList();
        site->segments.clear();
        site->breakList.clear();
    }
}

void report(const std::wstring& text, bool restored)
{
    const std::wstring box =
        text + (restored ? guardmsg::kDrawingRestored : guardmsg::kDrawingNotRestored);
    MessageBoxW(nullptr, box.c_str(), L"오류", MB_OK | MB_ICONERROR);
}

} // namespace

void guardCommand(const wchar_t* name, ListUse lists, void (*body)())
{
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    const int groupsAtStart = db != nullptr ? db->numUndoGroups() : 0;
    std::wstring failure;
    try {
        body();
        return;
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
    // From here on nothing may throw: the box and the undo are the host's
    // own calls, which report through results.
    try {
        const bool restored = undoCommandChanges(db, groupsAtStart);
        if (lists == ListUse::Changes)
            rebuildLists();
        report(failure, restored);
    } catch (...) {
        // Reporting failed too (memory): the host's command loop goes on.
    }
}

} // namespace siteplugin
