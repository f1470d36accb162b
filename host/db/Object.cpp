// Object.cpp - the base of every database object: run-time classes,
// identity, opening and closing, erasure, extended data, extension
// dictionaries, clones and persistent reactors; and zcdbOpenObject.
#include "host_drawing/BlockNesting.h"
#include "host_drawing/DbImpl.h"
#include "host_drawing/KeptHandles.h"
#include "host_drawing/WriteGate.h"

#include <algorithm>
#include <utility>

using namespace host;

// ---------------------------------------------------------------------------
const ZcRxClass* ZcRxClass::walkUp(std::uint32_t steps) const
{
    // Zero steps give this class itself. The loop follows mParent without a null test, so steps
    // must not lead past the root.
    const ZcRxClass* c = this;
    for (; steps > 0; --steps)
        c = c->mParent;
    return c;
}

ZcRxClass* ZcDbObject::desc()
{
    // Built on the first call, so it is ready even when used during other static initialisation,
    // and later calls return the same address.
    static ZcRxClass c(L"ZcDbObject", L"", nullptr);
    return &c;
}
const ZcRxClass* ZcDbObject::isA() const
{
    return desc();
}
ZcDbObject* ZcDbObject::cloneImpl() const
{
    // The base has no concrete type to copy; clone() hands this null on to its caller.
    return nullptr;
}

ZcDbObject::ZcDbObject() = default;
ZcDbObject::~ZcDbObject() = default;

// Neither the slot nor the open state is taken over, so the copy does not share the original's
// identity in the database. Its ObjectData is a duplicate of its own.
ZcDbObject::ZcDbObject(const ZcDbObject& o)
    : mOwner(o.mOwner), mExtDict(o.mExtDict),
      mData(o.mData ? std::make_unique<ObjectData>(*o.mData) : nullptr)
{
}

ZcDbObject& ZcDbObject::operator=(const ZcDbObject& o)
{
    // The slot and open state of the target stay, so an object in a database takes new values but
    // keeps its id and handle.
    if (this != &o) {
        mOwner = o.mOwner;
        mExtDict = o.mExtDict;
        mData = o.mData ? std::make_unique<ObjectData>(*o.mData) : nullptr;
    }
    return *this;
}

ZcDbObjectId ZcDbObject::objectId() const
{
    // Without a slot, this query and those below answer with an empty id or handle, a null
    // database, not erased and revision 0, so they may be called before the object is in a
    // database.
    return ZcDbObjectId(mSlot);
}
ZcDbHandle ZcDbObject::handle() const
{
    return mSlot ? ZcDbHandle(mSlot->handle) : ZcDbHandle();
}
ZcDbDatabase* ZcDbObject::database() const
{
    return mSlot ? mSlot->db : nullptr;
}
bool ZcDbObject::isErased() const
{
    return mSlot && mSlot->erased;
}
std::uint64_t ZcDbObject::hostRevision() const
{
    return mSlot ? mSlot->revision : 0;
}
bool ZcDbObject::isNewObject() const
{
    return mSlot == nullptr;
}

Zcad::ErrorStatus ZcDbObject::setOwnerId(const ZcDbObjectId& owner)
{
    // A reference cannot belong to a block its own block leads to.
    if (auto* r = ZcDbBlockReference::cast(this); r && blockNests(r->blockTableRecord(), owner))
        return Zcad::eInvalidInput;
    // Only this side of the link is written; the owner's own list of contents is not touched here.
    mOwner = owner;
    return Zcad::eOk;
}

ObjectData& ZcDbObject::hostDataRef()
{
    // Made on first need. Readers test mData instead, so an object without extended data or
    // reactors need not carry the block.
    if (!mData)
        mData = std::make_unique<ObjectData>();
    return *mData;
}

void ZcDbObject::assertWriteEnabled()
{
    // Objects are recorded for undo when opened for write; nothing to do here.
}

Zcad::ErrorStatus ZcDbObject::close()
{
    if (!mSlot)
        return Zcad::eOk;
    // One of several readers leaves: only the count drops. With 3 readers, two closes bring it to
    // 1 and the third goes on to clear the mode.
    if (mOpenMode == ZcDb::kForRead && mReaders > 1) {
        --mReaders;
        return Zcad::eOk;
    }
    bool wrote = mOpenMode == ZcDb::kForWrite;
    // The mode is cleared before writeEnded runs, so that call meets an object already closed;
    // wrote remembers what it was.
    mOpenMode = ZcDb::kNotOpen;
    mReaders = 0;
    if (wrote)
        implOf(mSlot->db)->writeEnded(*this);
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbObject::upgradeOpen()
{
    // An object outside a database needs no opening, and one already open for write has nothing to
    // gain, so both succeed.
    if (!mSlot || mOpenMode == ZcDb::kForWrite)
        return Zcad::eOk;
    if (mOpenMode != ZcDb::kForRead)
        return Zcad::eNotOpenForRead;
    // Only a sole reader may upgrade, since the others still hold the object as read-only.
    if (mReaders > 1)
        return Zcad::eWasOpenForRead;
    if (auto* e = ZcDbEntity::cast(this); e && e->isOnLockedLayer())
        return Zcad::eOnLockedLayer;
    // The tests that can refuse come before the mode changes, so on failure the caller still has
    // the object open for read and must close it as such.
    if (Zcad::ErrorStatus es = askWriteGate(mSlot->db); es != Zcad::eOk)
        return es;
    // Without memory for its undo record the object is not opened: it could
    // not be taken back.
    if (Zcad::ErrorStatus es = implOf(mSlot->db)->tryRecordModified(this); es != Zcad::eOk)
        return es;
    implOf(mSlot->db)->touch(mSlot);
    mOpenMode = ZcDb::kForWrite;
    // Readers are not counted while an object is open for write; downgradeOpen sets the count to 1
    // again for the one holder.
    mReaders = 0;
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbObject::downgradeOpen()
{
    if (mSlot && mOpenMode == ZcDb::kForWrite) {
        mOpenMode = ZcDb::kForRead;
        mReaders = 1;
        // Unlike in close(), the object is still open here, for read, when writeEnded runs.
        implOf(mSlot->db)->writeEnded(*this);
    }
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbObject::erase(bool erasing)
{
    if (!mSlot)
        return Zcad::eNotInDatabase;
    if (mOpenMode != ZcDb::kForWrite)
        return Zcad::eNotOpenForWrite;
    // Erasing twice is an error, but restoring an object that is not erased simply succeeds.
    if (mSlot->erased == erasing)
        return erasing ? Zcad::eWasErased : Zcad::eOk;
    // Back in its block, a reference must not make the block hold itself
    // (a reference to it may have been added meanwhile).
    if (auto* r = ZcDbBlockReference::cast(this);
        r && !erasing && blockNests(r->blockTableRecord(), mOwner))
        return Zcad::eInvalidInput;
    mSlot->erased = erasing;
    if (ZcDbSymbolTableRecord::cast(this))
        implOf(mSlot->db)->symbolsChanged();
    // An extension dictionary, a dictionary's entries and the objects owned
    // through handles kept as read (an image's reactor) go with their owner;
    // so do those of its vertices and attributes, which go with it.
    std::vector<std::pair<ZcDbObjectId, ZcDbObjectId>> owned; // owner, owned
    // The pairs are gathered first and worked off below, so none of these lists is being walked
    // while the objects in it are erased.
    auto ownedBy = [&](const ZcDbObject& o) {
        if (!o.extensionDictionary().isNull())
            owned.emplace_back(o.objectId(), o.extensionDictionary());
        for (const ZcDbObjectId& id : keptOwned(o))
            owned.emplace_back(o.objectId(), id);
    };
    ownedBy(*this);
    auto setSub = [&](ZcDbEntity* e) {
        // Vertices and attributes have their flag set in the slot directly, without being opened
        // or passed through erase(). One without a slot is not in a database and is skipped.
        if (e->hostSlot()) {
            e->hostSlot()->erased = erasing;
            ownedBy(*e);
        }
    };
    if (auto* p = ZcDbPolylineBase::cast(this))
        for (ZcDbEntity* v : p->vertexObjects())
            setSub(v);
    if (auto* b = ZcDbBlockReference::cast(this))
        for (ZcDbAttribute* a : b->attributes())
            setSub(a);
    if (auto* d = ZcDbDictionary::cast(this))
        for (auto& e : d->entries())
            owned.emplace_back(objectId(), e.id);
    // This object is still open for write, so an owned id that leads back to it fails to open and
    // is passed over; a cycle cannot recurse without end.
    for (const auto& [owner, id] : owned) {
        ZcDbObject* o = nullptr;
        // Erased objects are opened too, since on restoring, the owned ones are still erased.
        if (zcdbOpenZcDbObject(o, id, ZcDb::kForWrite, true) == Zcad::eOk) {
            // A dictionary may list objects that belong elsewhere; only those naming the lister as
            // their owner follow it.
            if (o->ownerId() == owner)
                o->erase(erasing);
            o->close();
        }
    }
    // Comes last, when the owned objects that could be opened have already been dealt with.
    implOf(mSlot->db)->noticeErased(*this, erasing);
    return Zcad::eOk;
}

resbuf* ZcDbObject::xData(const wchar_t* app) const
{
    if (!mData || mData->xdata.empty())
        return nullptr;
    return xdataToChain(mData->xdata, app);
}

Zcad::ErrorStatus ZcDbObject::setXData(const resbuf* xdata)
{
    return setXData(xdata, false);
}

Zcad::ErrorStatus ZcDbObject::setOwnXData(const resbuf* xdata)
{
    return setXData(xdata, true);
}

Zcad::ErrorStatus ZcDbObject::setXData(const resbuf* xdata, bool own)
{
    // An object not yet in a database may be tagged without being opened.
    if (mSlot && mOpenMode != ZcDb::kForWrite)
        return Zcad::eNotOpenForWrite;
    const auto sharing = own ? XdataBytes::Sharing::kOwn : XdataBytes::Sharing::kShared;
    if (!mData || mData->xdata.empty()) {
        XdataBytes bytes;
        // A first tagging may skip the merge: the bytes are made directly where firstXdataOfOneApp
        // takes the chain on. When it answers false, es is not read and the general way below
        // runs.
        if (Zcad::ErrorStatus es; firstXdataOfOneApp(xdata, database(), sharing, bytes, es)) {
            // With no bytes to keep and no ObjectData yet, none is created.
            if (es != Zcad::eOk || (bytes.empty() && !mData))
                return es;
            hostDataRef().xdata = std::move(bytes);
            return Zcad::eOk;
        }
    }
    // One buffer for every call: the bytes are copied into the object's own
    // block anyway, and an import tags a million new points in a row. The
    // host is single-threaded, as the platform's database is.
    static std::string blob;
    // assign replaces whatever an earlier call left in the buffer. The merge starts from the
    // object's present data and works on this copy, so a failure leaves the object's own data
    // untouched.
    blob.assign(mData ? mData->xdata.view() : std::string_view());
    Zcad::ErrorStatus es = mergeXdata(blob, xdata, database());
    if (es != Zcad::eOk)
        return es;
    // An empty result is skipped only where there is no ObjectData. Otherwise it must be stored,
    // or data the merge removed would stay on the object.
    if (blob.empty() && !mData)
        return Zcad::eOk;
    hostDataRef().xdata = XdataBytes(blob, sharing);
    return Zcad::eOk;
}

bool ZcDbObject::visitXData(const wchar_t* app,
                            host::FunctionRef<bool(int, std::string_view)> f) const
{
    return mData && !mData->xdata.empty() && visitXdata(mData->xdata, app, f);
}

std::vector<std::wstring> ZcDbObject::xDataApplications() const
{
    return mData ? xdataApps(mData->xdata) : std::vector<std::wstring>();
}

Zcad::ErrorStatus ZcDbObject::createExtensionDictionary()
{
    if (!mSlot)
        return Zcad::eNotInDatabase;
    // A live dictionary counts as success before the open mode is looked at, so a reader may call
    // this too. One that is erased or invalid is replaced.
    if (!mExtDict.isNull() && mExtDict.isValid() && !mExtDict.isErased())
        return Zcad::eOk;
    if (mOpenMode != ZcDb::kForWrite)
        return Zcad::eNotOpenForWrite;
    auto* d = new ZcDbDictionary;
    d->setTreatElementsAsHard(true);
    ZcDbObjectId id;
    implOf(mSlot->db)->addObject(d, objectId(), &id);
    // Once added, the dictionary is closed rather than deleted, and this object keeps only its id.
    d->close();
    mExtDict = id;
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbObject::releaseExtensionDictionary()
{
    if (mExtDict.isNull())
        return Zcad::eOk;
    ZcDbDictionary* d = nullptr;
    Zcad::ErrorStatus es = zcdbOpenObject(d, mExtDict, ZcDb::kForWrite);
    if (es != Zcad::eOk)
        return es;
    // A dictionary still in use is not released. It has to be closed on this way out too, or later
    // opens would fail with eWasOpenForWrite.
    if (d->numEntries() > 0) {
        d->close();
        return Zcad::eInvalidInput;
    }
    // Must come before close(), as erase() demands an object open for write.
    d->erase();
    d->close();
    mExtDict.setNull();
    return Zcad::eOk;
}

ZcDbObject* ZcDbObject::clone() const
{
    ZcDbObject* c = cloneImpl();
    if (c) {
        // The copy constructor takes over both ids. Left in place, the copy would name the
        // original's owner and share its extension dictionary.
        c->mOwner.setNull();
        c->mExtDict.setNull();
        // Asked without making the block of reactors and kept groups where
        // there is none: a copy of a million tagged entities would carry an
        // empty one each.
        if (c->mData && !std::as_const(*c->mData).reactors().empty()) {
            // Only the reactors are dropped here; extended data stays with the copy.
            c->mData->reactorsRef().clear();
            c->mData->trim();
        }
    }
    return c;
}

const std::vector<ZcDbObjectId>& ZcDbObject::reactors() const
{
    // The result is a reference, so the empty list must outlive the call; one is shared by the
    // objects without data.
    static const std::vector<ZcDbObjectId> none;
    return mData ? std::as_const(*mData).reactors() : none;
}

void ZcDbObject::addPersistentReactor(const ZcDbObjectId& id)
{
    auto& r = hostDataRef().reactorsRef();
    // An id is kept once however often it is added, so a single removal takes it out.
    if (std::find(r.begin(), r.end(), id) == r.end())
        r.push_back(id);
}

Zcad::ErrorStatus ZcDbObject::removePersistentReactor(const ZcDbObjectId& id)
{
    if (!mData)
        return Zcad::eKeyNotFound;
    // Asked through the const view first, so that a failed removal does not make the block of
    // reactors on an object that has none.
    if (std::as_const(*mData).reactors().empty())
        return Zcad::eKeyNotFound;
    auto& r = mData->reactorsRef();
    auto it = std::find(r.begin(), r.end(), id);
    if (it == r.end())
        return Zcad::eKeyNotFound;
    r.erase(it);
    return Zcad::eOk;
}

// ---------------------------------------------------------------------------
// Opening.
namespace {
// One gate serves the whole program; while it is null, askWriteGate lets every write pass.
WriteGate gWriteGate = nullptr;
} // namespace

WriteGate host::setWriteGate(WriteGate gate)
{
    // The previous gate is returned so that a caller can put it back afterwards.
    return std::exchange(gWriteGate, gate);
}

Zcad::ErrorStatus host::askWriteGate(const ZcDbDatabase* db)
{
    return gWriteGate != nullptr ? gWriteGate(db) : Zcad::eOk;
}

Zcad::ErrorStatus zcdbOpenObjectOfClass(ZcDbObject*& obj, const ZcDbObjectId& id,
                                        ZcDb::OpenMode mode, bool openErased, const ZcRxClass* cls)
{
    // Cleared first, so the failing returns below leave the caller with null.
    obj = nullptr;
    ObjectSlot* s = id.slot();
    if (!s)
        return Zcad::eNullObjectId;
    if (!s->obj)
        return s->undoneCreation ? Zcad::eWasErased : Zcad::eKeyNotFound;
    // An object whose creation was undone stays closed even to callers that accept erased ones.
    if (s->undoneCreation || (s->erased && !openErased))
        return Zcad::eWasErased;
    ZcDbObject* o = s->obj;
    // Tested before any state changes, and it is what lets callers cast the result without a
    // further check.
    if (cls && !o->isKindOf(cls))
        return Zcad::eNotThatKindOfClass;
    if (mode == ZcDb::kForWrite) {
        // Opening for write is exclusive and refuses even the caller's own earlier open; a sole
        // reader uses upgradeOpen instead.
        if (o->openMode() == ZcDb::kForWrite)
            return Zcad::eWasOpenForWrite;
        if (o->openMode() == ZcDb::kForRead)
            return Zcad::eWasOpenForRead;
        // A locked layer stops writing only; the read branch has no such test.
        if (auto* e = ZcDbEntity::cast(o); e && e->isOnLockedLayer())
            return Zcad::eOnLockedLayer;
        if (Zcad::ErrorStatus es = askWriteGate(s->db); es != Zcad::eOk)
            return es;
        // Without memory for its undo record the object is not opened: it
        // could not be taken back.
        if (Zcad::ErrorStatus es = implOf(s->db)->tryRecordModified(o); es != Zcad::eOk)
            return es;
        // Reached only when the undo record has been made, so the caller gets the object for
        // writing after it has been recorded.
        implOf(s->db)->touch(s);
        UndoAccess::setOpenMode(*o, ZcDb::kForWrite);
    } else {
        if (o->openMode() == ZcDb::kForWrite)
            return Zcad::eWasOpenForWrite;
        host::UndoAccess::setOpenMode(*o, ZcDb::kForRead);
        // Readers are counted so that each close matches one open.
        host::UndoAccess::readers(*o)++;
    }
    obj = o;
    return Zcad::eOk;
}

Zcad::ErrorStatus zcdbOpenZcDbObject(ZcDbObject*& obj, const ZcDbObjectId& id, ZcDb::OpenMode mode,
                                     bool openErased)
{
    // A null class means that any kind of object will do.
    return zcdbOpenObjectOfClass(obj, id, mode, openErased, nullptr);
}

Zcad::ErrorStatus zcdbOpenZcDbEntity(ZcDbEntity*& ent, const ZcDbObjectId& id, ZcDb::OpenMode mode,
                                     bool openErased)
{
    ZcDbObject* o = nullptr;
    Zcad::ErrorStatus es = zcdbOpenObjectOfClass(o, id, mode, openErased, ZcDbEntity::desc());
    // The class was tested during opening, so the static cast holds; after a failure o is null and
    // so is ent.
    ent = static_cast<ZcDbEntity*>(o);
    return es;
}

ZcDbHostApplicationServices* zcdbHostApplicationServices()
{
    static ZcDbHostApplicationServices services;
    return &services;
}
