// EditStep.h - a change that a window makes to the drawing outside any
// command, as one step of undo of its own.
#ifndef PLUGINS_SITE_EDITSTEP_H
#define PLUGINS_SITE_EDITSTEP_H

#include "CommandGuard.h"
#include "DocWriteLock.h"
#include "ZcDbDatabase.h"

namespace siteplugin {

// For the length of a scope: the current document locked for writing
// (DocWriteLock), a step of undo begun in its drawing, and the memory of
// the kinds in changes recorded in it; the step ends and the lock goes on
// every way out. U then takes back the window's change, and nothing before
// it, with the lists as they were. A group already open (UNDO BEgin) takes
// the change instead of a step of its own.
class EditStep {
public:
    explicit EditStep(plugincommon::UndoState changes = plugincommon::kSurveyLists)
    {
        ZcApDocument* doc = mLock.document();
        mDb = doc != nullptr ? doc->database() : nullptr;
        mBegan = mDb != nullptr && mDb->beginUndoStep() == Zcad::eOk;
        try {
            plugincommon::recordUndoState(changes);
        } catch (...) {
            end();
            throw;
        }
    }
    ~EditStep() { end(); }
    EditStep(const EditStep&) = delete;
    EditStep& operator=(const EditStep&) = delete;

    ZcApDocument* document() const { return mLock.document(); }

private:
    void end()
    {
        if (mBegan)
            mDb->endUndoStep();
        mBegan = false;
    }

    DocWriteLock mLock;
    ZcDbDatabase* mDb = nullptr;
    bool mBegan = false;
};

} // namespace siteplugin

#endif // PLUGINS_SITE_EDITSTEP_H
