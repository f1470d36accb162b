// DocManager.cpp - documents, locks, document events and the strings queued
// for the command prompt.
#include "ZcApDocManager.h"

#include <algorithm>

#include "AppInternal.h"
#include "host/DialogResources.h"

using namespace host;

// The state points back to its document, so code that is handed only the state can reach it.
ZcApDocument::ZcApDocument() : mState(std::make_unique<DocumentState>())
{
    mState->doc = this;
}
// Defined here, where DocumentState is complete, as the unique_ptr needs that to delete it.
ZcApDocument::~ZcApDocument() = default;

ZcDbDatabase* ZcApDocument::database() const
{
    return mState->db.get();
}
// The pointer leads into the state's own string and is good only until the path changes; a caller
// that keeps the name must copy it.
const wchar_t* ZcApDocument::fileName() const
{
    return mState->path.c_str();
}
const wchar_t* ZcApDocument::docTitle() const
{
    return mState->title.c_str();
}
bool ZcApDocument::isQuiescent() const
{
    return mState->commandDepth == 0;
}
// A document without a database counts as unmodified.
bool ZcApDocument::isModified() const
{
    return mState->db && mState->db->isModifiedSinceSave();
}

// The mode is worked out from the counts, not stored. A running command counts as a write lock, so
// taking a lock inside one leaves the mode as it was.
ZcAp::DocLockMode ZcApDocument::lockMode(bool) const
{
    return mState->locks > 0 || mState->commandDepth > 0 ? ZcAp::kWrite : ZcAp::kNotLocked;
}

namespace host {

// Marks a document as being worked on by the host, which lets documentWriteGate() pass writes
// without a lock or command. It is a count, so such marks may nest. A null or closed document is
// kept as null and both ends do nothing.
HostWork::HostWork(ZcApDocument* doc)
    : mDoc(doc && zcDocManagerPtr()->impl().isOpen(doc) ? doc : nullptr)
{
    if (mDoc)
        ++mDoc->state().hostWork;
}

HostWork::~HostWork()
{
    // The work may have closed the document.
    if (mDoc && zcDocManagerPtr()->impl().isOpen(mDoc))
        --mDoc->state().hostWork;
}

// Remembers which documents are unmodified at the start; the destructor clears the modified mark
// of just those. A document with real unsaved changes is not recorded and keeps its mark.
UnchangedByHostWork::UnchangedByHostWork(const std::vector<ZcApDocument*>& docs)
{
    for (ZcApDocument* doc : docs)
        if (doc != nullptr && !doc->isModified())
            mUnchanged.push_back(doc);
}

UnchangedByHostWork::~UnchangedByHostWork()
{
    // The work may have closed a document.
    for (ZcApDocument* doc : mUnchanged)
        if (zcDocManagerPtr()->impl().isOpen(doc))
            zcdbSetDbmod(doc->database(), 0);
}

// Decides whether a database may be written. One that belongs to no open document is free to
// write; a document's needs a command, a lock or host work under way. With all three counts at 0
// the answer is eLockViolation.
Zcad::ErrorStatus documentWriteGate(const ZcDbDatabase* db)
{
    const ZcApDocument* doc = zcDocManagerPtr()->document(db);
    if (!doc)
        return Zcad::eOk;
    const DocumentState& st = doc->state();
    return st.commandDepth > 0 || st.locks > 0 || st.hostWork > 0 ? Zcad::eOk
                                                                  : Zcad::eLockViolation;
}

} // namespace host

ZcApDocManagerReactor::~ZcApDocManagerReactor()
{
    // A reactor that forgot to remove itself must not be called after its end.
    zcDocManagerPtr()->removeReactor(this);
}

// ---------------------------------------------------------------------------
ZcApDocManager::ZcApDocManager() : mImpl(std::make_unique<Impl>()) {}
ZcApDocManager::~ZcApDocManager() = default;

// Kept to the very end of the process: module reactors and data managers
// with static storage may go away after any other static object.
ZcApDocManager* zcDocManagerPtr()
{
    static ZcApDocManager* manager = new ZcApDocManager;
    return manager;
}

ZcDbDatabase* zcdbCurDwg()
{
    ZcApDocument* d = zcDocManagerPtr()->curDocument();
    return d ? d->database() : nullptr;
}

ZcApDocument* ZcApDocManager::curDocument() const
{
    return mImpl->current;
}

// A null database matches nothing, not even a document that has no database yet.
ZcApDocument* ZcApDocManager::document(const ZcDbDatabase* db) const
{
    for (const auto& d : mImpl->docs)
        if (db && d->database() == db)
            return d.get();
    return nullptr;
}

int ZcApDocManager::documentCount() const
{
    return int(mImpl->docs.size());
}

// The iterator gets its own list of the documents open now, so later opening or closing does not
// change it. Its pointers do not keep a document alive. The caller must delete the iterator.
ZcApDocumentIterator* ZcApDocManager::newZcApDocumentIterator() const
{
    std::vector<ZcApDocument*> docs;
    for (const auto& d : mImpl->docs)
        docs.push_back(d.get());
    return new ZcApDocumentIterator(std::move(docs));
}

// Locks are counted and the mode asked for is ignored: each one taken needs its own
// unlockDocument(). Reactors hear of it only when the mode really changes, so a second lock, or
// one inside a command, is silent.
Zcad::ErrorStatus ZcApDocManager::lockDocument(ZcApDocument* doc, ZcAp::DocLockMode, const wchar_t*,
                                               const wchar_t*, bool)
{
    if (!doc || !mImpl->isOpen(doc))
        return Zcad::eNullObjectId;
    ZcAp::DocLockMode before = doc->lockMode();
    ++doc->state().locks;
    // A lock is leave to write, not a change: each write open marks the
    // drawing changed itself, and a lock taken for a pick, or for a change
    // that is then refused, leaves it as it was.
    ZcAp::DocLockMode after = doc->lockMode();
    if (before != after)
        mImpl->notify(
            [&](ZcApDocManagerReactor* r) { r->documentLockModeChanged(doc, before, after); });
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcApDocManager::unlockDocument(ZcApDocument* doc)
{
    if (!doc || !mImpl->isOpen(doc))
        return Zcad::eNullObjectId;
    // The count must not fall below zero, so an unlock without a lock is refused. Going from 2 to
    // 1 tells the reactors nothing; from 1 to 0 outside a command they hear that the document is
    // no longer locked.
    if (doc->state().locks == 0)
        return Zcad::eNotOpenForWrite;
    ZcAp::DocLockMode before = doc->lockMode();
    --doc->state().locks;
    ZcAp::DocLockMode after = doc->lockMode();
    if (before != after)
        mImpl->notify(
            [&](ZcApDocManagerReactor* r) { r->documentLockModeChanged(doc, before, after); });
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcApDocManager::setCurDocument(ZcApDocument* doc, ZcAp::DocLockMode mode,
                                                 bool activate)
{
    if (!doc || !mImpl->isOpen(doc))
        return Zcad::eNullObjectId;
    // What the modules do on hearing of it keeps them in step with the
    // drawing: making it current changes nothing in it.
    UnchangedByHostWork unchanged({doc});
    if (activate)
        mImpl->notify([&](ZcApDocManagerReactor* r) { r->documentToBeActivated(doc); });
    // A document already current skips this step, though the activation notices around it still go
    // out when asked for. The pointer and the working database are both set before
    // documentBecameCurrent, so a reactor that asks for either gets the new one.
    if (mImpl->current != doc) {
        mImpl->current = doc;
        mImpl->noteUsed(doc);
        zcdbHostApplicationServices()->setWorkingDatabase(doc->database());
        mImpl->notify([&](ZcApDocManagerReactor* r) { r->documentBecameCurrent(doc); });
    }
    if (activate)
        mImpl->notify([&](ZcApDocManagerReactor* r) { r->documentActivated(doc); });
    // The lock comes after all notices and stays held on return; the caller must give it back with
    // unlockDocument().
    if (mode != ZcAp::kNone)
        return lockDocument(doc, mode);
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcApDocManager::activateDocument(ZcApDocument* doc, bool)
{
    return setCurDocument(doc, ZcAp::kNone, true);
}

// Queues the text and does not run it. A null document is accepted. Activation happens at once,
// before the text is queued, and the queue does not record which document the text was meant for.
Zcad::ErrorStatus ZcApDocManager::sendStringToExecute(ZcApDocument* doc, const wchar_t* text,
                                                      bool activate, bool, bool)
{
    if (!Application::current() || !text || (doc && !mImpl->isOpen(doc)))
        return Zcad::eInvalidInput;
    if (doc && activate)
        activateDocument(doc);
    mImpl->pending.push_back(text);
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcApDocManager::appContextNewDocument(const wchar_t*)
{
    Application* app = Application::current();
    return app && app->newDocument() ? Zcad::eOk : Zcad::eNotApplicable;
}

Zcad::ErrorStatus ZcApDocManager::appContextOpenDocument(const wchar_t* fileName)
{
    Application* app = Application::current();
    if (!app || !fileName)
        return Zcad::eInvalidInput;
    // Each failure to open is reported as eFileNotFound, whatever its cause.
    return app->openDocument(fileName) ? Zcad::eOk : Zcad::eFileNotFound;
}

Zcad::ErrorStatus ZcApDocManager::closeDocument(ZcApDocument* doc)
{
    Application* app = Application::current();
    if (!app || !doc || !mImpl->isOpen(doc))
        return Zcad::eInvalidInput;
    return app->closeDocument(doc) ? Zcad::eOk : Zcad::eNotApplicable;
}

void ZcApDocManager::pushResourceHandle(HINSTANCE handle)
{
    // The host:: prefix is needed: without it the name would find this method again and call
    // itself without end.
    host::pushResourceHandle(handle);
}

void ZcApDocManager::popResourceHandle()
{
    host::popResourceHandle();
}

HINSTANCE ZcApDocManager::currentResourceHandle() const
{
    return host::currentResourceHandle();
}

// A null reactor is ignored, and one already in the list is not added again, so it hears each
// event once.
void ZcApDocManager::addReactor(ZcApDocManagerReactor* reactor)
{
    if (reactor &&
        std::find(mImpl->reactors.begin(), mImpl->reactors.end(), reactor) == mImpl->reactors.end())
        mImpl->reactors.push_back(reactor);
}

// Removing a reactor that is not in the list does nothing, so its destructor may call this after
// it has already been removed.
void ZcApDocManager::removeReactor(ZcApDocManagerReactor* reactor)
{
    auto& r = mImpl->reactors;
    r.erase(std::remove(r.begin(), r.end(), reactor), r.end());
}

// True when there is no current document or when it runs no command; commands in other documents
// do not count.
bool ZcApDocManager::isApplicationContext() const
{
    return !mImpl->current || mImpl->current->state().commandDepth == 0;
}
