// ZcApDocManager.h - open drawings as documents: the current document,
// write locks for code that runs outside a command, document events, and
// per-document records of a module.
//
// The document manager exists for the whole process (zcDocManagerPtr() never
// returns null), so that a module can register its reactors while it is
// being loaded; the documents themselves belong to the running host
// (host::Application), which opens, creates, saves and closes them. The
// working database of zcdbHostApplicationServices() is always the current
// document's database (null when no document is open).
//
// Locks: a command runs with its document locked for writing. Code that
// changes a drawing outside a command (a modeless window, a palette) locks
// the document first and unlocks it afterwards; locks nest and every lock
// needs its unlock. Without either, a write open of one of the document's
// objects fails with eLockViolation, as on the platform; the host's own
// work on a document (loading, saving, closing it, and the modules' messages
// about it) counts as a command. A lock changes nothing by itself: the
// drawing counts as changed once something is written.
#ifndef HOST_ZCAPDOCMANAGER_H
#define HOST_ZCAPDOCMANAGER_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "WinTypes.h"
#include "ZcDbDatabase.h"
#include "host_export.h"

namespace host {
class Application;
struct DocumentState;
} // namespace host

namespace ZcAp {
enum DocLockMode {
    kNone = 0x00,
    kAutoWrite = 0x01,
    kNotLocked = 0x02,
    kWrite = 0x04,
    kProtectedAutoWrite = 0x14,
    kRead = 0x20,
    kXWrite = 0x40,
};
} // namespace ZcAp

class HOST_EXPORT ZcApDocument {
public:
    ~ZcApDocument();
    ZcApDocument(const ZcApDocument&) = delete;
    ZcApDocument& operator=(const ZcApDocument&) = delete;

    ZcDbDatabase* database() const;
    // Full path of the drawing file; empty for a drawing never saved.
    const wchar_t* fileName() const;
    // The file name without folder ("Drawing1.dxf" for a new drawing).
    const wchar_t* docTitle() const;
    // kWrite while locked for writing (by a command or a lock), else kNotLocked.
    ZcAp::DocLockMode lockMode(bool includeMyLocks = true) const;
    ZcAp::DocLockMode myLockMode() const { return lockMode(true); }
    bool isReadOnly() const { return false; }
    // No command runs in the document.
    bool isQuiescent() const;
    // Changed since it was opened or last saved (also DBMOD).
    bool isModified() const;

    // Internal.
    host::DocumentState& state() const { return *mState; }

private:
    friend class host::Application;
    ZcApDocument();
    std::unique_ptr<host::DocumentState> mState;
};

class HOST_EXPORT ZcApDocumentIterator {
public:
    bool done() const { return mPos >= mDocs.size(); }
    void step() { ++mPos; }
    ZcApDocument* document() const { return done() ? nullptr : mDocs[mPos]; }

private:
    friend class ZcApDocManager;
    explicit ZcApDocumentIterator(std::vector<ZcApDocument*> docs) : mDocs(std::move(docs)) {}
    std::vector<ZcApDocument*> mDocs;
    std::size_t mPos = 0;
};

// Events of the document manager. A reactor may be added and removed at any
// time, also from inside a notification.
class HOST_EXPORT ZcApDocManagerReactor {
public:
    virtual ~ZcApDocManagerReactor();
    virtual void documentCreated(ZcApDocument*) {}
    virtual void documentToBeDestroyed(ZcApDocument*) {}
    virtual void documentBecameCurrent(ZcApDocument*) {}
    virtual void documentToBeActivated(ZcApDocument*) {}
    virtual void documentActivated(ZcApDocument*) {}
    virtual void documentLockModeChanged(ZcApDocument*, ZcAp::DocLockMode /*myPrevious*/,
                                         ZcAp::DocLockMode /*myCurrent*/)
    {
    }
};

class HOST_EXPORT ZcApDocManager {
public:
    ZcApDocManager();
    ~ZcApDocManager();
    ZcApDocManager(const ZcApDocManager&) = delete;
    ZcApDocManager& operator=(const ZcApDocManager&) = delete;

    ZcApDocument* curDocument() const;
    ZcApDocument* mdiActiveDocument() const { return curDocument(); }
    // The document of a database, null when none has it.
    ZcApDocument* document(const ZcDbDatabase* db) const;
    int documentCount() const;
    // The caller deletes the iterator.
    ZcApDocumentIterator* newZcApDocumentIterator() const;

    // eOk; eNullObjectId for a null document or one that is not open,
    // eNotOpenForWrite when unlocking a document that is not locked. Every
    // mode counts as a write lock.
    Zcad::ErrorStatus lockDocument(ZcApDocument* doc, ZcAp::DocLockMode mode = ZcAp::kWrite,
                                   const wchar_t* globalCmdName = nullptr,
                                   const wchar_t* localCmdName = nullptr, bool prompt = true);
    Zcad::ErrorStatus unlockDocument(ZcApDocument* doc);
    // Makes doc current (and its database the working database).
    Zcad::ErrorStatus setCurDocument(ZcApDocument* doc, ZcAp::DocLockMode mode = ZcAp::kNone,
                                     bool activate = false);
    Zcad::ErrorStatus activateDocument(ZcApDocument* doc, bool passScript = false);
    // Queues text to run at the command prompt of doc (each line feed or
    // blank ends one answer, as typed); it runs when the current command
    // ends. eInvalidInput without a running host.
    Zcad::ErrorStatus sendStringToExecute(ZcApDocument* doc, const wchar_t* text,
                                          bool activate = true, bool wrapUpInactiveDoc = false,
                                          bool echoString = true);
    // New drawing, drawing from a file, as the NEW and OPEN commands do.
    Zcad::ErrorStatus appContextNewDocument(const wchar_t* templateName);
    Zcad::ErrorStatus appContextOpenDocument(const wchar_t* fileName);
    Zcad::ErrorStatus closeDocument(ZcApDocument* doc);

    // The module resources made current while a module builds a dialog.
    void pushResourceHandle(HINSTANCE handle);
    void popResourceHandle();
    HINSTANCE currentResourceHandle() const;

    void addReactor(ZcApDocManagerReactor* reactor);
    void removeReactor(ZcApDocManagerReactor* reactor);

    // True when no command runs (code called from outside the command loop).
    bool isApplicationContext() const;

    // Internal, for the host.
    struct Impl;
    Impl& impl() const { return *mImpl; }

private:
    std::unique_ptr<Impl> mImpl;
};

HOST_EXPORT ZcApDocManager* zcDocManagerPtr();
#define zcDocManager (zcDocManagerPtr())

// Current document's database, or null.
HOST_EXPORT ZcDbDatabase* zcdbCurDwg();

// A record of type T per document: made with T's default constructor the
// first time a document's record is asked for, dropped when the document is
// destroyed. Build it at module start (static storage) so that it hears the
// document manager for the module's whole life.
template <class T> class ZcApDataManager : public ZcApDocManagerReactor {
public:
    ZcApDataManager() { zcDocManagerPtr()->addReactor(this); }
    ~ZcApDataManager() override { zcDocManagerPtr()->removeReactor(this); }
    ZcApDataManager(const ZcApDataManager&) = delete;
    ZcApDataManager& operator=(const ZcApDataManager&) = delete;

    // The current document's record (a record kept for "no document" when
    // none is open).
    T& docData() { return docData(zcDocManagerPtr()->curDocument()); }
    T& docData(ZcApDocument* doc)
    {
        auto it = mData.find(doc);
        if (it == mData.end())
            it = mData.emplace(doc, std::make_unique<T>()).first;
        return *it->second;
    }
    bool hasData(ZcApDocument* doc) const { return mData.count(doc) != 0; }
    std::size_t size() const { return mData.size(); }
    void documentToBeDestroyed(ZcApDocument* doc) override { mData.erase(doc); }

private:
    std::map<ZcApDocument*, std::unique_ptr<T>> mData;
};

#endif // HOST_ZCAPDOCMANAGER_H
