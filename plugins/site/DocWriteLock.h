// DocWriteLock.h - the write lock of the current document for the length of
// a scope, for the windows that change the drawing outside any command.
#ifndef PLUGINS_SITE_DOCWRITELOCK_H
#define PLUGINS_SITE_DOCWRITELOCK_H

#include "ZcApDocManager.h"

namespace siteplugin {

// Locks the current document (or the one given) for writing (no command
// names, with prompting) and unlocks it on every way out of the scope.
// Without a document, or when the lock is refused, nothing is held and the
// drawing refuses the writes that follow.
class DocWriteLock {
public:
    DocWriteLock() : DocWriteLock(zcDocManagerPtr()->curDocument()) {}
    explicit DocWriteLock(ZcApDocument* doc) : mDoc(doc)
    {
        mLocked = mDoc != nullptr && zcDocManagerPtr()->lockDocument(mDoc, ZcAp::kWrite, nullptr,
                                                                     nullptr, true) == Zcad::eOk;
    }
    ~DocWriteLock()
    {
        if (mLocked)
            zcDocManagerPtr()->unlockDocument(mDoc);
    }
    DocWriteLock(const DocWriteLock&) = delete;
    DocWriteLock& operator=(const DocWriteLock&) = delete;

    ZcApDocument* document() const { return mDoc; }

private:
    ZcApDocument* mDoc;
    bool mLocked = false;
};

} // namespace siteplugin

#endif // PLUGINS_SITE_DOCWRITELOCK_H
