// Objects.cpp - symbol tables and records, block definitions, dictionaries,
// xrecords, groups and the draw-order table.
#include "host_drawing/BlockNesting.h"
#include "host_drawing/DbImpl.h"
#include "EntryChecks.h"

#include "HostRbChain.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <new>
#include <unordered_map>
#include <unordered_set>

using namespace host;

// ---------------------------------------------------------------------------
ZCDB_DEFINE_ABSTRACT(ZcDbSymbolTableRecord, ZcDbObject)

Zcad::ErrorStatus ZcDbSymbolTableRecord::getName(wchar_t*& name) const
{
    // This overload gives the caller a string of its own, so it stays good after the record is
    // renamed or deleted.
    name = zcutNewString(mName.c_str());
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbSymbolTableRecord::getName(const wchar_t*& name) const
{
    // This points into mName itself: the pointer is good only until the next setName or the end of
    // the record, and it is not the caller's to free.
    name = mName.c_str();
    return Zcad::eOk;
}
// Every test returns before mName is touched, so a refused name leaves the record as it was.
Zcad::ErrorStatus ZcDbSymbolTableRecord::setName(const wchar_t* name)
{
    // The null and empty tests come first because wcslen needs a string and because the search
    // below starts at name + 1, which for a one-character name is its terminator. 255 characters
    // pass, 256 do not.
    if (!name || !*name || std::wcslen(name) > 255 || std::wcspbrk(name, L"<>/\\\":;?|,=`"))
        return Zcad::eInvalidSymbolTableName;
    // "*" only leads names of the special blocks and the active view port.
    if (std::wcschr(name + 1, L'*'))
        return Zcad::eInvalidSymbolTableName;
    // Only a record in a database has neighbours to collide with; for one still outside,
    // ZcDbSymbolTable::add makes this test. The record itself is left out by its id, so giving it
    // the name it already has succeeds, and erased records no longer hold their names.
    if (database()) {
        auto* t = implOf(database())->object<ZcDbSymbolTable>(ownerId());
        if (t)
            for (const ZcDbObjectId& id : t->recordIds())
                if (id != objectId() && !id.isErased() && id.slot()->obj &&
                    sameName(static_cast<ZcDbSymbolTableRecord*>(id.slot()->obj)->name(), name))
                    return Zcad::eDuplicateKey;
    }
    assertWriteEnabled();
    mName = name;
    // getAt finds live records through the database's lookupRecord, so the database must hear of a
    // changed name, and only after mName holds the new one.
    if (database())
        implOf(database())->symbolsChanged();
    return Zcad::eOk;
}
// This replaces the whole word. On a layer it therefore also sets or clears the frozen bit (1) and
// the locked bit (4), which setIsFrozen and setIsLocked change one at a time.
Zcad::ErrorStatus ZcDbSymbolTableRecord::setFlags(std::int16_t f)
{
    assertWriteEnabled();
    mFlags = f;
    return Zcad::eOk;
}

ZCDB_DEFINE_MEMBERS(ZcDbLayerTableRecord, ZcDbSymbolTableRecord, L"LAYER")
Zcad::ErrorStatus ZcDbLayerTableRecord::setColor(const ZcCmColor& c)
{
    // ByLayer entities take their colour from here, so the layer itself has to name a real colour:
    // a ByLayer or ByBlock value would leave nothing to resolve to.
    if (c.isByLayer() || c.isByBlock())
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mColor = c;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbLayerTableRecord::setLinetypeObjectId(const ZcDbObjectId& id)
{
    // The id has to lead to a linetype record. A new layer whose linetype is still null gets the
    // database's continuous one through this same setter, in ZcDbSymbolTable::add.
    if (!liveRecord<ZcDbLinetypeTableRecord>(id))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mLinetype = id;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbLayerTableRecord::setIsOff(bool off)
{
    assertWriteEnabled();
    // Off has a member of its own and is no bit of mFlags, so setFlags leaves it alone.
    mOff = off;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbLayerTableRecord::setIsFrozen(bool on)
{
    assertWriteEnabled();
    // Only bit 1 changes. A layer both frozen and locked has 1 and 4 set, 5 in these two bits;
    // thawing it leaves 4, still locked. The arithmetic is done in int, hence the cast back.
    mFlags = std::int16_t(on ? mFlags | 1 : mFlags & ~1);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbLayerTableRecord::setIsLocked(bool on)
{
    assertWriteEnabled();
    // The same for bit 4: locking a layer that has only the frozen bit takes 1 to 5, and unlocking
    // it returns to 1.
    mFlags = std::int16_t(on ? mFlags | 4 : mFlags & ~4);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbLayerTableRecord::setIsPlottable(bool on)
{
    assertWriteEnabled();
    mPlot = on;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbLayerTableRecord::setLineWeight(ZcDb::LineWeight w)
{
    assertWriteEnabled();
    mLineWeight = std::int16_t(w);
    return Zcad::eOk;
}

ZCDB_DEFINE_MEMBERS(ZcDbLinetypeTableRecord, ZcDbSymbolTableRecord, L"LTYPE")
Zcad::ErrorStatus ZcDbLinetypeTableRecord::comments(wchar_t*& text) const
{
    text = zcutNewString(mComments.c_str());
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbLinetypeTableRecord::setComments(const wchar_t* t)
{
    assertWriteEnabled();
    // A std::wstring cannot be assigned a null pointer, so null is taken as the empty text. The
    // other text setters here do the same.
    mComments = t ? t : L"";
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbLinetypeTableRecord::setNumDashes(int n)
{
    if (n < 0 || n > 12)
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    // Both lists are resized together, so that a dash and its element share one index. The leading
    // dashes keep their lengths and new ones start at 0.0: going from 4 dashes to 2 and back to 4
    // leaves the last two at zero.
    mDashes.resize(std::size_t(n), 0.0);
    mElements.resize(std::size_t(n));
    return Zcad::eOk;
}
double ZcDbLinetypeTableRecord::dashLengthAt(int i) const
{
    // An index out of range reads as 0.0, which a real dash may hold as well; a caller who must
    // tell them apart has to compare with the number of dashes first. The setter below reports
    // such an index instead.
    return i >= 0 && i < int(mDashes.size()) ? mDashes[std::size_t(i)] : 0.0;
}
Zcad::ErrorStatus ZcDbLinetypeTableRecord::setDashLengthAt(int i, double v)
{
    if (i < 0 || i >= int(mDashes.size()))
        return Zcad::eInvalidIndex;
    // One NaN or infinity kept here would spoil the sum in patternLength.
    if (!finiteValue(v))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mDashes[std::size_t(i)] = v;
    return Zcad::eOk;
}
// A gap is held as a negative length and a dot as zero, so the absolute values are added: 0.5,
// -0.25, 0, -0.25 gives 1.0, where a plain sum would give 0. A linetype with no dashes gives 0.
double ZcDbLinetypeTableRecord::patternLength() const
{
    double s = 0;
    for (double d : mDashes)
        s += std::abs(d);
    return s;
}

ZCDB_DEFINE_MEMBERS(ZcDbTextStyleTableRecord, ZcDbSymbolTableRecord, L"STYLE")
#define STYLE_SETTER(NAME, MEMBER, CHECK)                                                          \
    Zcad::ErrorStatus ZcDbTextStyleTableRecord::NAME(double v)                                     \
    {                                                                                              \
        if (!(CHECK) || !finiteValue(v))                                                           \
            return Zcad::eInvalidInput;                                                            \
        assertWriteEnabled();                                                                      \
        MEMBER = v;                                                                                \
        return Zcad::eOk;                                                                          \
    }
STYLE_SETTER(setTextSize, mSize, v >= 0)
STYLE_SETTER(setXScale, mXScale, v > 0)
STYLE_SETTER(setObliquingAngle, mOblique, std::isfinite(v))
STYLE_SETTER(setPriorSize, mPrior, v > 0)
#undef STYLE_SETTER
Zcad::ErrorStatus ZcDbTextStyleTableRecord::fileName(wchar_t*& n) const
{
    n = zcutNewString(mFile.c_str());
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbTextStyleTableRecord::setFileName(const wchar_t* n)
{
    assertWriteEnabled();
    mFile = n ? n : L"";
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbTextStyleTableRecord::setBigFontFileName(const wchar_t* n)
{
    assertWriteEnabled();
    mBigFont = n ? n : L"";
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbTextStyleTableRecord::setFlagBits(std::int16_t f)
{
    assertWriteEnabled();
    mGenFlags = f;
    return Zcad::eOk;
}

ZCDB_DEFINE_MEMBERS(ZcDbRegAppTableRecord, ZcDbSymbolTableRecord, L"APPID")
ZCDB_DEFINE_MEMBERS(ZcDbDimStyleTableRecord, ZcDbSymbolTableRecord, L"DIMSTYLE")
double ZcDbDimStyleTableRecord::dimvar(int code, double fallback) const
{
    // A variable that was not set on this style has no pair, and the caller's fallback stands in
    // for it. The scan is linear and takes the first pair with the code.
    for (auto& v : mVars)
        if (v.first == code)
            return v.second;
    return fallback;
}
Zcad::ErrorStatus ZcDbDimStyleTableRecord::setDimvar(int code, double value)
{
    if (!finiteValue(value))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    // A code that is present is overwritten in place and only a new one is appended, so setting a
    // variable twice leaves one pair for dimvar to find.
    for (auto& v : mVars)
        if (v.first == code) {
            v.second = value;
            return Zcad::eOk;
        }
    mVars.emplace_back(code, value);
    return Zcad::eOk;
}
ZCDB_DEFINE_MEMBERS(ZcDbUCSTableRecord, ZcDbSymbolTableRecord, L"UCS")
Zcad::ErrorStatus ZcDbUCSTableRecord::set(const ZcGePoint3d& o, const ZcGeVector3d& x,
                                          const ZcGeVector3d& y)
{
    // All three values are tested before any is stored, so origin and axes change together or not
    // at all. The axes are kept as given, without being normalized.
    if (!finiteValue(o) || !finiteValue(x) || !finiteValue(y))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mOrigin = o;
    mX = x;
    mY = y;
    return Zcad::eOk;
}
ZCDB_DEFINE_ABSTRACT(ZcDbAbstractViewTableRecord, ZcDbSymbolTableRecord)
ZCDB_DEFINE_MEMBERS(ZcDbViewTableRecord, ZcDbAbstractViewTableRecord, L"VIEW")
ZCDB_DEFINE_MEMBERS(ZcDbViewportTableRecord, ZcDbAbstractViewTableRecord, L"VPORT")

// ---------------------------------------------------------------------------
ZCDB_DEFINE_MEMBERS(ZcDbBlockTableRecord, ZcDbSymbolTableRecord, L"BLOCK_RECORD")
ZcDbBlockTableRecord::~ZcDbBlockTableRecord() = default;

Zcad::ErrorStatus ZcDbBlockTableRecord::appendZcDbEntity(ZcDbEntity* e)
{
    // For callers who do not want the id; it is still needed here to receive the result.
    ZcDbObjectId id;
    return appendZcDbEntity(id, e);
}

Zcad::ErrorStatus ZcDbBlockTableRecord::appendZcDbEntity(ZcDbObjectId& id, ZcDbEntity* e)
{
    // With no known records given, appendEntity resolves the entity's pending layer and linetype
    // names itself.
    return DatabaseImpl::appendEntity(*this, id, e, nullptr);
}

// The one way into a block's list for both public overloads and for callers inside the database
// that pass known. The tests, and the memory for the list, come before addObject: until that
// succeeds the entity is still the caller's, and a failure leaves the block without it. Afterwards
// the database owns it.
Zcad::ErrorStatus DatabaseImpl::appendEntity(ZcDbBlockTableRecord& block, ZcDbObjectId& id,
                                             ZcDbEntity* e, const KnownRecords* known)
{
    id.setNull();
    if (!e)
        return Zcad::eInvalidInput;
    if (e->hostSlot())
        return Zcad::eAlreadyInDb;
    // The block has to be resident itself, since its id becomes the entity's owner and its
    // database supplies the slot.
    if (!block.database())
        return Zcad::eFailedToAppend;
    DatabaseImpl* d = implOf(block.database());
    // Extended data checked against this database's registered applications.
    if (ObjectData* data = e->hostData();
        data && !data->xdata.empty() && !xdataAppsRegistered(data->xdata, *d))
        return Zcad::eRegappIdNotFound;
    if (Zcad::ErrorStatus es = checkEntry(*e, block.database()); es != Zcad::eOk)
        return es;
    // A reference whose block leads here would make the block hold itself.
    if (auto* r = ZcDbBlockReference::cast(e);
        r && blockNests(r->blockTableRecord(), block.objectId()))
        return Zcad::eInvalidInput;
    static_cast<ZcDbObject&>(block).assertWriteEnabled();
    // Room in the block's list before the entity joins the drawing: one in
    // the drawing that its block does not list fails every later save.
    try {
        reserveEntities(block, 1);
    } catch (const std::bad_alloc&) {
        return Zcad::eOutOfMemory;
    }
    // On success addObject has set the entity's slot and owner and left it open for write, with
    // its vertices or attributes given slots too. It stays open when this method returns; closing
    // it is up to the caller.
    Zcad::ErrorStatus es = d->addObject(e, block.objectId(), &id);
    if (es != Zcad::eOk)
        return es;
    // The capacity was had above, so this push does not reallocate and cannot fail between the
    // entity joining the database and its block listing it.
    block.mEntities.push_back(id);
    // A caller that already knows the layer and linetype records passes them in, which spares this
    // entity the resolving of names.
    if (known) {
        e->setLayer(known->layer);
        e->setLinetype(known->linetype);
    } else {
        resolvePendingNames(e, d);
    }
    // addSubEntities gives a sub-entity its slot and owner but does not open it, so it is opened
    // for write just for these changes and closed again. The owner's properties are copied before
    // pending names are resolved, and the layer is set last, so that a vertex ends on its owner's
    // layer whatever the steps before chose.
    auto fixSubs = [&](ZcDbEntity* sub) {
        UndoAccess::setOpenMode(*sub, ZcDb::kForWrite);
        sub->setPropertiesFrom(e);
        resolvePendingNames(sub, d);
        sub->setLayer(e->layerId());
        UndoAccess::setOpenMode(*sub, ZcDb::kNotOpen);
    };
    // Its class asked once: most entities have no sub-entities.
    const ZcRxClass* cls = e->isA();
    // Vertices take over the properties of their polyline. Attributes do not go through fixSubs:
    // they keep properties of their own, which may differ from the reference's, and only have
    // their pending names resolved. The class tests are what make the static casts valid.
    if (cls->isDerivedFrom(ZcDbPolylineBase::desc()))
        for (ZcDbEntity* v : static_cast<ZcDbPolylineBase*>(e)->vertexObjects())
            fixSubs(v);
    else if (cls->isDerivedFrom(ZcDbBlockReference::desc()))
        for (ZcDbAttribute* a : static_cast<ZcDbBlockReference*>(e)->attributes()) {
            UndoAccess::setOpenMode(*a, ZcDb::kForWrite);
            resolvePendingNames(a, d);
            UndoAccess::setOpenMode(*a, ZcDb::kNotOpen);
        }
    // Told last, when layer, linetype and sub-entities are in place, so that whoever is notified
    // sees the finished entity.
    d->noticeAppended(*e);
    return Zcad::eOk;
}

// Makes room for more ids and, when it has to grow, at least doubles the capacity. Reserving just
// size + 1 on each append could move the whole list every time. With 100 ids in a capacity of 100
// and one more wanted, max(101, 200) reserves 200; an empty list gets max(1, 0), which is 1.
void DatabaseImpl::reserveEntities(ZcDbBlockTableRecord& block, std::size_t more)
{
    std::vector<ZcDbObjectId>& ids = block.mEntities;
    if (ids.capacity() - ids.size() < more)
        ids.reserve(std::max(ids.size() + more, 2 * ids.capacity()));
}

Zcad::ErrorStatus ZcDbBlockTableRecord::newIterator(ZcDbBlockTableRecordIterator*& it,
                                                    bool atBeginning, bool skipDeleted) const
{
    // The iterator is the caller's to delete. It refers to this block and reads its list at each
    // call, so the block has to outlive it.
    it = new ZcDbBlockTableRecordIterator(this);
    it->start(atBeginning, skipDeleted);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbBlockTableRecord::setOrigin(const ZcGePoint3d& p)
{
    if (!finiteValue(p))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mOrigin = p;
    return Zcad::eOk;
}
bool ZcDbBlockTableRecord::isLayout() const
{
    // Model space is one block with one name, but paper spaces are several, such as *Paper_Space
    // and *Paper_Space0, so those are matched by prefix. rfind with position 0 looks at the start
    // only, and upper makes the match ignore case.
    return sameName(mName, ZCDB_MODEL_SPACE) || upper(mName).rfind(L"*PAPER_SPACE", 0) == 0;
}
bool ZcDbBlockTableRecord::hasAttributeDefinitions() const
{
    // Asked of the entities at each call, with no stored flag to keep up to date; erased
    // definitions do not count.
    for (const ZcDbObjectId& id : mEntities)
        if (!id.isErased() && id.slot()->obj && ZcDbAttributeDefinition::cast(id.slot()->obj))
            return true;
    return false;
}
Zcad::ErrorStatus ZcDbBlockTableRecord::setComments(const wchar_t* c)
{
    assertWriteEnabled();
    mComments = c ? c : L"";
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbBlockTableRecord::setPathName(const wchar_t* path)
{
    assertWriteEnabled();
    mPath = path ? path : L"";
    return Zcad::eOk;
}
// The table hangs in the block's extension dictionary under ACAD_SORTENTS. Without create, a
// missing dictionary or entry gives eKeyNotFound and nothing is made; with create, whichever is
// missing is added. On success only the table is left open, in the mode asked for.
Zcad::ErrorStatus ZcDbBlockTableRecord::getSortentsTable(ZcDbSortentsTable*& table,
                                                         ZcDb::OpenMode mode, bool create)
{
    table = nullptr;
    if (!database())
        return Zcad::eNotInDatabase;
    if (extensionDictionary().isNull() || extensionDictionary().isErased()) {
        if (!create)
            return Zcad::eKeyNotFound;
        Zcad::ErrorStatus es = createExtensionDictionary();
        if (es != Zcad::eOk)
            return es;
    }
    ZcDbDictionary* xd = nullptr;
    // The dictionary is opened for write only when an entry may have to be added, so a plain query
    // does not need write access to it.
    Zcad::ErrorStatus es =
        zcdbOpenObject(xd, extensionDictionary(), create ? ZcDb::kForWrite : ZcDb::kForRead);
    if (es != Zcad::eOk)
        return es;
    ZcDbObjectId sid;
    if (xd->getAt(L"ACAD_SORTENTS", sid) != Zcad::eOk) {
        if (!create) {
            xd->close();
            return Zcad::eKeyNotFound;
        }
        auto* st = new ZcDbSortentsTable;
        // The table reads its entities through this block id, and getFullDrawOrder fails without
        // it, so it is set before the table is filed.
        st->setBlockId(objectId());
        es = xd->setAt(L"ACAD_SORTENTS", st, sid);
        // Joining the database left the new table open for write. It is closed here so that the
        // open at the end can apply the caller's own mode.
        st->close();
        if (es != Zcad::eOk) {
            xd->close();
            return es;
        }
    }
    xd->close();
    return zcdbOpenObject(table, sid, mode);
}

// The walk holds a position and no list: the caller hands in the ids at each call. The position is
// signed, so that stepping back from 0 gives -1, which done takes as the end. An empty list is
// done at once from either side, at 0 or at -1.
void host::IdListWalk::start(const std::vector<ZcDbObjectId>& ids, bool atBeginning,
                             bool skipDeleted)
{
    mSkipDeleted = skipDeleted;
    mPos = atBeginning ? 0 : long(ids.size()) - 1;
    skip(ids, atBeginning);
}
bool host::IdListWalk::done(const std::vector<ZcDbObjectId>& ids) const
{
    return mPos < 0 || mPos >= long(ids.size());
}
void host::IdListWalk::step(const std::vector<ZcDbObjectId>& ids, bool forward, bool skipDeleted)
{
    // The setting given here replaces the one from start, so a caller has to pass the same value
    // at each step to keep one view of the list.
    mSkipDeleted = skipDeleted;
    mPos += forward ? 1 : -1;
    skip(ids, forward);
}
// Moves on from the present position, which may itself qualify, to the next id worth stopping at.
// With A, erased B and C, a step forward from A lands on B and goes on to C, and a step back from
// C goes on to A. Ids without an object, or whose creation was undone, are passed over even when
// erased ones are wanted.
void host::IdListWalk::skip(const std::vector<ZcDbObjectId>& ids, bool forward)
{
    while (!done(ids)) {
        ObjectSlot* s = ids[std::size_t(mPos)].slot();
        if (s->obj && !s->undoneCreation && !(mSkipDeleted && s->erased))
            return;
        mPos += forward ? 1 : -1;
    }
}
Zcad::ErrorStatus host::IdListWalk::current(const std::vector<ZcDbObjectId>& ids,
                                            ZcDbObjectId& id) const
{
    if (done(ids))
        return Zcad::eInvalidIndex;
    id = ids[std::size_t(mPos)];
    return Zcad::eOk;
}
Zcad::ErrorStatus host::IdListWalk::seek(const std::vector<ZcDbObjectId>& ids,
                                         const ZcDbObjectId& id)
{
    // The position found is taken as it is, without a skip, so it may be that of an erased object.
    // An id that is not in the list leaves the walk where it was.
    auto it = std::find(ids.begin(), ids.end(), id);
    if (it == ids.end())
        return Zcad::eKeyNotFound;
    mPos = long(it - ids.begin());
    return Zcad::eOk;
}

void ZcDbBlockTableRecordIterator::start(bool atBeginning, bool skipDeleted)
{
    // Each iterator call hands the walk the block's list as it is at that moment, so entities
    // appended during a walk are reached as well.
    mWalk.start(mBlock->entityIds(), atBeginning, skipDeleted);
}
bool ZcDbBlockTableRecordIterator::done() const
{
    return mWalk.done(mBlock->entityIds());
}
void ZcDbBlockTableRecordIterator::step(bool forward, bool skipDeleted)
{
    mWalk.step(mBlock->entityIds(), forward, skipDeleted);
}
Zcad::ErrorStatus ZcDbBlockTableRecordIterator::getEntityId(ZcDbObjectId& id) const
{
    return mWalk.current(mBlock->entityIds(), id);
}
Zcad::ErrorStatus ZcDbBlockTableRecordIterator::getEntity(ZcDbEntity*& e, ZcDb::OpenMode mode,
                                                          bool openErased) const
{
    ZcDbObjectId id;
    Zcad::ErrorStatus es = getEntityId(id);
    if (es != Zcad::eOk)
        return es;
    // A walk started with skipDeleted off can stand on an erased entity; opening that one needs
    // openErased.
    return zcdbOpenZcDbEntity(e, id, mode, openErased);
}
Zcad::ErrorStatus ZcDbBlockTableRecordIterator::seek(const ZcDbObjectId& id)
{
    return mWalk.seek(mBlock->entityIds(), id);
}

// ---------------------------------------------------------------------------
ZCDB_DEFINE_ABSTRACT(ZcDbSymbolTable, ZcDbObject)

Zcad::ErrorStatus ZcDbSymbolTable::getAt(const wchar_t* name, ZcDbObjectId& id,
                                         bool getErased) const
{
    id.setNull();
    if (!name)
        return Zcad::eInvalidInput;
    // Live names in a resident table go through the database's lookup. The scan below serves the
    // rest: a table outside a database, or a search that includes erased records, where the first
    // match in table order is taken.
    if (!getErased && database()) {
        ObjectSlot* s = implOf(database())->lookupRecord(*this, name);
        if (!s)
            return Zcad::eKeyNotFound;
        id = ZcDbObjectId(s);
        return Zcad::eOk;
    }
    for (const ZcDbObjectId& r : mRecords) {
        ObjectSlot* s = r.slot();
        // A record whose creation was undone does not exist for the caller, so it is left out even
        // when erased ones are wanted. The slot is tested before its object's name is read.
        if (!s->obj || s->undoneCreation || (s->erased && !getErased))
            continue;
        if (sameName(static_cast<ZcDbSymbolTableRecord*>(s->obj)->name(), name)) {
            id = r;
            return Zcad::eOk;
        }
    }
    return Zcad::eKeyNotFound;
}
Zcad::ErrorStatus ZcDbSymbolTable::getAt(const wchar_t* name, ZcDbSymbolTableRecord*& rec,
                                         ZcDb::OpenMode mode, bool openErased) const
{
    rec = nullptr;
    ZcDbObjectId id;
    // The same flag serves the search and the open, so a record found because erased ones were
    // allowed can also be opened.
    Zcad::ErrorStatus es = getAt(name, id, openErased);
    if (es != Zcad::eOk)
        return es;
    return zcdbOpenObject(rec, id, mode, openErased);
}
bool ZcDbSymbolTable::has(const wchar_t* name) const
{
    ZcDbObjectId id;
    return getAt(name, id) == Zcad::eOk;
}
bool ZcDbSymbolTable::has(const ZcDbObjectId& id) const
{
    // By identity, not by name: the id has to be in this table's own list, and an erased record
    // does not count as present.
    return !id.isErased() && std::find(mRecords.begin(), mRecords.end(), id) != mRecords.end();
}
Zcad::ErrorStatus ZcDbSymbolTable::add(ZcDbSymbolTableRecord* rec)
{
    ZcDbObjectId id;
    return add(id, rec);
}
Zcad::ErrorStatus ZcDbSymbolTable::add(ZcDbObjectId& id, ZcDbSymbolTableRecord* rec)
{
    id.setNull();
    // recordClass is the kind of record this table holds, so a layer record offered to a linetype
    // table is refused. The casts that treat a table's entries as records rest on this.
    if (!rec || !rec->isKindOf(recordClass()))
        return Zcad::eWrongObjectType;
    if (rec->hostSlot())
        return Zcad::eAlreadyInDb;
    if (!database())
        return Zcad::eNotInDatabase;
    if (rec->name().empty())
        return Zcad::eInvalidSymbolTableName;
    // has sees live records only, so the name of an erased record can be used again.
    if (has(rec->name().c_str()))
        return Zcad::eDuplicateKey;
    assertWriteEnabled();
    // From success on, the record belongs to the database and is open for write, which the
    // defaults set below make use of. On failure it is still the caller's and the table does not
    // list it.
    Zcad::ErrorStatus es = implOf(database())->addObject(rec, objectId(), &id);
    if (es != Zcad::eOk)
        return es;
    mRecords.push_back(id);
    if (auto* l = ZcDbLayerTableRecord::cast(rec); l && l->linetypeObjectId().isNull())
        l->setLinetypeObjectId(implOf(database())->continuous);
    // A block's begin and end need handles of their own besides the record's. newSlot takes the
    // next free numbers, and the slots stay without an object, so no later object is given the
    // same handles.
    if (auto* b = ZcDbBlockTableRecord::cast(rec)) {
        b->blockBeginHandle = implOf(database())->newSlot()->handle;
        b->blockEndHandle = implOf(database())->newSlot()->handle;
    }
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbSymbolTable::newIterator(ZcDbSymbolTableIterator*& it, bool atBeginning,
                                               bool skipDeleted) const
{
    it = new ZcDbSymbolTableIterator(this);
    it->start(atBeginning, skipDeleted);
    return Zcad::eOk;
}

void ZcDbSymbolTableIterator::start(bool atBeginning, bool skipDeleted)
{
    mWalk.start(mTable->recordIds(), atBeginning, skipDeleted);
}
bool ZcDbSymbolTableIterator::done() const
{
    return mWalk.done(mTable->recordIds());
}
void ZcDbSymbolTableIterator::step(bool forward, bool skipDeleted)
{
    mWalk.step(mTable->recordIds(), forward, skipDeleted);
}
Zcad::ErrorStatus ZcDbSymbolTableIterator::getRecordId(ZcDbObjectId& id) const
{
    return mWalk.current(mTable->recordIds(), id);
}
Zcad::ErrorStatus ZcDbSymbolTableIterator::getRecord(ZcDbSymbolTableRecord*& rec,
                                                     ZcDb::OpenMode mode, bool openErased) const
{
    ZcDbObjectId id;
    Zcad::ErrorStatus es = getRecordId(id);
    if (es != Zcad::eOk)
        return es;
    return zcdbOpenObject(rec, id, mode, openErased);
}

#define DEFINE_TABLE(TABLE) ZCDB_DEFINE_MEMBERS(TABLE, ZcDbSymbolTable, L"TABLE")
DEFINE_TABLE(ZcDbBlockTable)
DEFINE_TABLE(ZcDbLayerTable)
DEFINE_TABLE(ZcDbLinetypeTable)
DEFINE_TABLE(ZcDbTextStyleTable)
DEFINE_TABLE(ZcDbRegAppTable)
DEFINE_TABLE(ZcDbViewTable)
DEFINE_TABLE(ZcDbViewportTable)
DEFINE_TABLE(ZcDbDimStyleTable)
DEFINE_TABLE(ZcDbUCSTable)
#undef DEFINE_TABLE

// ---------------------------------------------------------------------------
ZCDB_DEFINE_MEMBERS(ZcDbDictionary, ZcDbObject, L"DICTIONARY")

int ZcDbDictionary::find(const wchar_t* key) const
{
    if (!key)
        return -1;
    // A linear scan through sameName. The entry is matched whether or not its object is erased,
    // which is how setAt comes to replace the entry of an object that is gone.
    for (std::size_t i = 0; i < mEntries.size(); ++i)
        if (sameName(mEntries[i].key, key))
            return int(i);
    return -1;
}
Zcad::ErrorStatus ZcDbDictionary::getAt(const wchar_t* key, ZcDbObjectId& id) const
{
    int i = find(key);
    if (i < 0) {
        id.setNull();
        return Zcad::eKeyNotFound;
    }
    // The id is returned without asking whether its object is erased; the overload that opens the
    // object leaves that to the open.
    id = mEntries[std::size_t(i)].id;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbDictionary::getAt(const wchar_t* key, ZcDbObject*& obj,
                                        ZcDb::OpenMode mode) const
{
    obj = nullptr;
    ZcDbObjectId id;
    Zcad::ErrorStatus es = getAt(key, id);
    if (es != Zcad::eOk)
        return es;
    return zcdbOpenZcDbObject(obj, id, mode);
}
// The reverse of getAt: the scan is by id and gives the key as stored. ZcDbGroup::getName finds a
// group's name this way.
Zcad::ErrorStatus ZcDbDictionary::nameAt(const ZcDbObjectId& id, std::wstring& name) const
{
    for (auto& e : mEntries)
        if (e.id == id) {
            name = e.key;
            return Zcad::eOk;
        }
    return Zcad::eKeyNotFound;
}
Zcad::ErrorStatus ZcDbDictionary::nameAt(const ZcDbObjectId& id, wchar_t*& name) const
{
    std::wstring n;
    Zcad::ErrorStatus es = nameAt(id, n);
    // The caller gets a copy of the key, or null when the id has no entry, so name is set in both
    // cases.
    name = es == Zcad::eOk ? zcutNewString(n.c_str()) : nullptr;
    return es;
}
bool ZcDbDictionary::has(const wchar_t* key) const
{
    return find(key) >= 0;
}
bool ZcDbDictionary::has(const ZcDbObjectId& id) const
{
    return std::any_of(mEntries.begin(), mEntries.end(),
                       [&](const Entry& e) { return e.id == id; });
}
std::uint32_t ZcDbDictionary::numEntries() const
{
    std::uint32_t n = 0;
    // Entries whose object is gone or erased stay in mEntries but are not counted. The iterator's
    // skip makes the same test, so this number matches what a walk yields.
    for (auto& e : mEntries)
        n += (e.id.slot() && e.id.slot()->obj && !e.id.isErased()) ? 1 : 0;
    return n;
}
Zcad::ErrorStatus ZcDbDictionary::setAt(const wchar_t* key, ZcDbObject* obj, ZcDbObjectId& retId)
{
    retId.setNull();
    if (!key || !*key || !obj || std::wcslen(key) > 255)
        return Zcad::eInvalidInput;
    if (!database())
        return Zcad::eNotInDatabase;
    // An object already in the database is accepted only when this very dictionary owns it, which
    // makes the call a change of key. One that was taken out with remove has no owner left and is
    // refused.
    if (obj->hostSlot() && (obj->database() != database() || obj->ownerId() != objectId()))
        return Zcad::eAlreadyInDb;
    assertWriteEnabled();
    const int i = find(key);
    // The key already leads to this object: returning here keeps the code below from treating the
    // object as the one to be replaced and erasing it.
    if (i >= 0 && mEntries[std::size_t(i)].id == obj->objectId()) {
        retId = obj->objectId();
        return Zcad::eOk;
    }
    // Everything that can fail is done before anything changes, and before
    // a new object joins the database (which then owns it): the room for
    // its entry, its key, and the write open of the object it replaces.
    // A failure leaves the dictionary as it was and the object the caller's.
    Entry entry;
    ZcDbObject* replaced = nullptr;
    try {
        entry.key = key;
        mEntries.reserve(mEntries.size() + 1);
    } catch (const std::bad_alloc&) {
        return Zcad::eOutOfMemory;
    }
    if (i >= 0) {
        const Zcad::ErrorStatus es =
            zcdbOpenZcDbObject(replaced, mEntries[std::size_t(i)].id, ZcDb::kForWrite);
        if (es == Zcad::eOutOfMemory)
            return es;
        if (es != Zcad::eOk)
            replaced = nullptr; // gone already: only its entry is replaced
    }
    const bool rekeyed = obj->hostSlot() != nullptr;
    if (rekeyed) {
        // Re-keying an object this dictionary already holds.
        entry.id = obj->objectId();
    } else if (Zcad::ErrorStatus es = implOf(database())->addObject(obj, objectId(), &entry.id);
               es != Zcad::eOk) {
        // The object to be replaced was only opened so far. Closing it unchanged leaves the old
        // entry and its object as they were.
        if (replaced)
            replaced->close();
        return es;
    }
    // Nothing below takes memory.
    if (i >= 0)
        mEntries.erase(mEntries.begin() + i);
    // The object's former entry goes too, or it would be listed under two keys. It is searched for
    // by id, as the erase above may have shifted positions. With A for x and B for y, setting A to
    // y drops A, then finds B at 0 and drops it, and leaves the one new entry A for y.
    if (rekeyed)
        for (std::size_t k = 0; k < mEntries.size(); ++k)
            if (mEntries[k].id == entry.id) {
                mEntries.erase(mEntries.begin() + std::ptrdiff_t(k));
                break;
            }
    // Read before entry is moved into the list.
    retId = entry.id;
    mEntries.push_back(std::move(entry));
    if (replaced) {
        // The replaced object is erased, as the platform does.
        replaced->erase();
        replaced->close();
    }
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbDictionary::remove(const wchar_t* key)
{
    ZcDbObjectId id;
    return remove(key, id);
}
Zcad::ErrorStatus ZcDbDictionary::remove(const wchar_t* key, ZcDbObjectId& returnId)
{
    int i = find(key);
    if (i < 0)
        return Zcad::eKeyNotFound;
    return removeAt(std::size_t(i), returnId);
}
Zcad::ErrorStatus ZcDbDictionary::removeAt(std::size_t i, ZcDbObjectId& returnId)
{
    // i has to be a valid position; the callers get it from a search. The undo record comes first,
    // the entry goes next and the owner last, so a failed record returns with the entry still in
    // place.
    assertWriteEnabled();
    returnId = mEntries[std::size_t(i)].id;
    ObjectSlot* s = returnId.slot();
    // The object's undo record is had before anything changes.
    if (s && s->obj && s->obj->openMode() == ZcDb::kNotOpen)
        if (Zcad::ErrorStatus es = implOf(s->db)->tryRecordModified(s->obj); es != Zcad::eOk)
            return es;
    mEntries.erase(mEntries.begin() + i);
    // The object stays, ownerless, until the caller erases it.
    if (s && s->obj)
        UndoAccess::setOwnerRaw(*s->obj, ZcDbObjectId());
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbDictionary::remove(const ZcDbObjectId& id)
{
    // By position, not by key: a read file's key may hold a character no
    // C string carries, or match another entry's but for case.
    for (std::size_t i = 0; i < mEntries.size(); ++i)
        if (mEntries[i].id == id) {
            ZcDbObjectId removed;
            return removeAt(i, removed);
        }
    return Zcad::eKeyNotFound;
}
Zcad::ErrorStatus ZcDbDictionary::setName(const wchar_t* oldName, const wchar_t* newName)
{
    int i = find(oldName);
    if (i < 0)
        return Zcad::eKeyNotFound;
    if (!newName || !*newName)
        return Zcad::eInvalidInput;
    int j = find(newName);
    // Finding the entry itself is no clash: that is how a key is changed to another spelling that
    // sameName takes as equal. A different entry under the new key is refused.
    if (j >= 0 && j != i)
        return Zcad::eDuplicateKey;
    assertWriteEnabled();
    mEntries[std::size_t(i)].key = newName;
    return Zcad::eOk;
}
ZcDbDictionaryIterator* ZcDbDictionary::newIterator(ZcRx::DictIterType) const
{
    return new ZcDbDictionaryIterator(mEntries);
}

// Moves to the first entry at or after mPos whose object is live, or to the end. next moves one on
// before calling it, since an entry that is already live would stop it at once.
void ZcDbDictionaryIterator::skip()
{
    while (mPos < mEntries.size()) {
        ObjectSlot* s = mEntries[mPos].id.slot();
        if (s && s->obj && !s->erased)
            return;
        ++mPos;
    }
}
const wchar_t* ZcDbDictionaryIterator::name() const
{
    // Past the end there is no key and null is returned. Otherwise the text is the iterator's
    // entry, not a copy for the caller to free.
    return done() ? nullptr : mEntries[mPos].key.c_str();
}
ZcDbObjectId ZcDbDictionaryIterator::objectId() const
{
    return done() ? ZcDbObjectId() : mEntries[mPos].id;
}
Zcad::ErrorStatus ZcDbDictionaryIterator::getObject(ZcDbObject*& obj, ZcDb::OpenMode mode)
{
    return zcdbOpenZcDbObject(obj, objectId(), mode);
}
bool ZcDbDictionaryIterator::done() const
{
    return mPos >= mEntries.size();
}
bool ZcDbDictionaryIterator::next()
{
    ++mPos;
    skip();
    return !done();
}
bool ZcDbDictionaryIterator::setPosition(const ZcDbObjectId& id)
{
    // The position is set to the entry with this id even if its object is erased, as no skip
    // follows. An unknown id returns false and leaves the position alone.
    for (std::size_t i = 0; i < mEntries.size(); ++i)
        if (mEntries[i].id == id) {
            mPos = i;
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------
ZCDB_DEFINE_RX(ZcDbXrecord, ZcDbObject, L"XRECORD")
ZcDbObject* ZcDbXrecord::cloneImpl() const
{
    return new ZcDbXrecord(*this);
}
ZcDbXrecord::~ZcDbXrecord() = default;
void ZcDbXrecord::visitGroups(const std::function<void(const resbuf&)>& f) const
{
    forEachGroup(mGroups, f);
}

namespace {
bool validXrecordCode(int c)
{
    // Group codes end at 1071, the highest of the extended data codes. 0 would begin a new object
    // in a DXF file, and negative codes do not stand for stored data.
    if (c <= 0 || c > 1071)
        return false;
    // A 1001 would begin the record's extended data in its file.
    if (c == 1001)
        return false;
    // A code passes when it has a value type this host can store or names a reference to another
    // object.
    return rbKindOf(c) != RbKind::None || referenceCode(c);
}
} // namespace

Zcad::ErrorStatus ZcDbXrecord::rbChain(resbuf*& chain, ZcDbDatabase*) const
{
    // groupsToChain has no status to return, so it reports memory that ran out through ok.
    bool ok = true;
    chain = groupsToChain(mGroups, ok);
    return ok ? Zcad::eOk : Zcad::eOutOfMemory;
}

// Works in three steps: the chain is checked and counted, then encoded into a local string, and
// only then put into the record. Bad input or a lack of memory thus leaves the old data in place.
Zcad::ErrorStatus ZcDbXrecord::setFromRbChain(const resbuf& chain, ZcDbDatabase*)
{
    // A bound against runaway chains only: stores of whole surveys hold one
    // group per point and must not be capped anywhere near real sizes.
    constexpr int kMaxXrecordGroups = 1 << 24;
    int n = 0;
    bool references = false;
    for (const resbuf* rb = &chain; rb; rb = rb->rbnext) {
        // A single RTNONE buffer stands for an empty chain and empties the record. It counts only
        // when it is both first and last; anywhere else it has to pass the code check like other
        // groups.
        if (rb->restype == RTNONE && rb == &chain && !rb->rbnext)
            return clearData();
        // n goes up last, after a group has passed both checks, so at the end it is the number of
        // groups. Exactly 16777216 are accepted and one more is refused.
        if (!validXrecordCode(rb->restype) || !finiteGroup(*rb) || ++n > kMaxXrecordGroups)
            return Zcad::eInvalidInput;
        references = references || referenceCode(rb->restype);
    }
    std::string groups;
    try {
        for (const resbuf* rb = &chain; rb; rb = rb->rbnext)
            groupPut(groups, *rb);
    } catch (const std::bad_alloc&) {
        return Zcad::eOutOfMemory;
    }
    // The string grew by appending and may have spare capacity, which the record would otherwise
    // carry for as long as it lives.
    groups.shrink_to_fit();
    assertWriteEnabled();
    mGroups = std::move(groups);
    mCount = n;
    mReferences = references;
    return Zcad::eOk;
}
// An RbChain carries its groups either in the compact form or as linked result buffers. Linked
// ones go through the overload above; compact ones are checked in place and copied whole, without
// building a chain first.
Zcad::ErrorStatus ZcDbXrecord::setFromRbChain(const host::RbChain& chain)
{
    if (chain.status() != Zcad::eOk)
        return chain.status();
    if (chain.compactCount() == 0) {
        // get can fail itself, so a null head is ambiguous: the status is asked again to tell an
        // error from a chain that is really empty, which clears the record.
        const resbuf* head = chain.get();
        if (!head)
            return chain.status() != Zcad::eOk ? chain.status() : clearData();
        return setFromRbChain(*head);
    }
    constexpr int kMaxXrecordGroups = 1 << 24;
    bool valid = chain.compactCount() <= kMaxXrecordGroups;
    bool references = false;
    // The visit does not stop early, so once valid is false the remaining groups are passed
    // through without being checked.
    forEachGroup(chain.compactGroups(), [&](const resbuf& rb) {
        valid = valid && validXrecordCode(rb.restype) && finiteGroup(rb);
        references = references || referenceCode(rb.restype);
    });
    if (!valid)
        return Zcad::eInvalidInput;
    std::string groups;
    try {
        groups.assign(chain.compactGroups());
    } catch (const std::bad_alloc&) {
        return Zcad::eOutOfMemory;
    }
    assertWriteEnabled();
    mGroups = std::move(groups);
    mCount = chain.compactCount();
    mReferences = references;
    return Zcad::eOk;
}
// True means the record surely holds the same groups. False can also mean that the chain is in
// error or memory ran out, so a caller may use true to leave out a write but should not read false
// as proof of a difference.
bool ZcDbXrecord::holdsSame(const host::RbChain& chain) const noexcept
{
    if (chain.status() != Zcad::eOk)
        return false;
    // Both sides have the same encoding here, so equal groups are equal bytes; the counts are
    // compared first because that is cheap.
    if (chain.compactCount() > 0)
        return mCount == chain.compactCount() && mGroups == chain.compactGroups();
    const resbuf* head = chain.get();
    if (chain.status() != Zcad::eOk)
        return false;
    // The two chains that setFromRbChain turns into an empty record, so they equal a record
    // without groups.
    if (!head || (head->restype == RTNONE && !head->rbnext))
        return mCount == 0;
    // A chain of result buffers is set through the same compact form.
    int n = 0;
    for (const resbuf* rb = head; rb; rb = rb->rbnext)
        ++n;
    if (n != mCount)
        return false;
    // Group by group, as RbMatch does: the whole compact form of a terrain
    // model's records would be megabytes in one piece.
    try {
        std::string one;
        std::size_t at = 0;
        for (const resbuf* rb = head; rb; rb = rb->rbnext) {
            one.clear();
            groupPut(one, *rb);
            // at does not pass the end of mGroups, so the subtraction cannot wrap around. The size
            // test rejects a group longer than what is left: with 10 bytes stored and at 8, a
            // 4-byte group fails as 4 > 2.
            if (one.size() > mGroups.size() - at || mGroups.compare(at, one.size(), one) != 0)
                return false;
            at += one.size();
        }
        // Matching every group of the chain is not enough: the stored bytes have to be used up as
        // well.
        return at == mGroups.size();
    } catch (const std::bad_alloc&) {
        return false;
    }
}
Zcad::ErrorStatus ZcDbXrecord::clearData()
{
    assertWriteEnabled();
    // Swapped out, not assigned: an empty string assigned keeps the buffer
    // it replaces, and a record emptied before it is erased would keep a
    // terrain model's groups for as long as the drawing is open.
    std::string().swap(mGroups);
    mCount = 0;
    mReferences = false;
    return Zcad::eOk;
}

// ---------------------------------------------------------------------------
ZCDB_DEFINE_MEMBERS(ZcDbGroup, ZcDbObject, L"GROUP")
ZcDbGroup::ZcDbGroup(const wchar_t* d, bool selectable)
    : mDescription(d ? d : L""), mSelectable(selectable)
{
}
Zcad::ErrorStatus ZcDbGroup::append(const ZcDbObjectId& id)
{
    return insertAt(std::uint32_t(mMembers.size()), id);
}
Zcad::ErrorStatus ZcDbGroup::append(const ZcDbObjectIdArray& ids)
{
    // Stops at the first id that is refused; the ids before it stay in the group.
    for (const ZcDbObjectId& id : ids) {
        Zcad::ErrorStatus es = append(id);
        if (es != Zcad::eOk)
            return es;
    }
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbGroup::prepend(const ZcDbObjectId& id)
{
    return insertAt(0, id);
}
Zcad::ErrorStatus ZcDbGroup::insertAt(std::uint32_t index, const ZcDbObjectId& id)
{
    // The null and validity tests have to come before the slot is read. Only entities can be
    // members.
    if (id.isNull() || !id.isValid() || !ZcDbEntity::cast(id.slot()->obj))
        return Zcad::eInvalidInput;
    // A group not yet in a database has nothing to compare with, so this is asked only of a
    // resident one.
    if (database() && id.database() != database())
        return Zcad::eWrongDatabase;
    // An index equal to the size is allowed and appends; append relies on that.
    if (index > mMembers.size())
        return Zcad::eInvalidIndex;
    // An entity is a member once, so remove and getIndex can stop at the first match. The scan
    // makes each insertion cost the group's size.
    if (has(id))
        return Zcad::eDuplicateKey;
    assertWriteEnabled();
    mMembers.insert(mMembers.begin() + index, id);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbGroup::remove(const ZcDbObjectId& id)
{
    auto it = std::find(mMembers.begin(), mMembers.end(), id);
    if (it == mMembers.end())
        return Zcad::eKeyNotFound;
    assertWriteEnabled();
    mMembers.erase(it);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbGroup::removeAt(std::uint32_t index)
{
    if (index >= mMembers.size())
        return Zcad::eInvalidIndex;
    assertWriteEnabled();
    mMembers.erase(mMembers.begin() + index);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbGroup::clear()
{
    assertWriteEnabled();
    mMembers.clear();
    return Zcad::eOk;
}
bool ZcDbGroup::has(const ZcDbEntity* e) const
{
    return e && has(e->objectId());
}
bool ZcDbGroup::has(const ZcDbObjectId& id) const
{
    return std::find(mMembers.begin(), mMembers.end(), id) != mMembers.end();
}
Zcad::ErrorStatus ZcDbGroup::getIndex(const ZcDbObjectId& id, std::uint32_t& index) const
{
    auto it = std::find(mMembers.begin(), mMembers.end(), id);
    if (it == mMembers.end())
        return Zcad::eKeyNotFound;
    // Positions count every member, erased ones included, so they can differ from those in the
    // list allEntityIds returns.
    index = std::uint32_t(it - mMembers.begin());
    return Zcad::eOk;
}
std::uint32_t ZcDbGroup::allEntityIds(ZcDbObjectIdArray& ids) const
{
    ids.removeAll();
    // Erased members are left out of the result but stay in mMembers, so an entity whose erasure
    // is undone is in its group again.
    for (const ZcDbObjectId& id : mMembers)
        if (id.isValid() && !id.isErased())
            ids.append(id);
    return std::uint32_t(ids.length());
}
Zcad::ErrorStatus ZcDbGroup::setSelectable(bool on)
{
    assertWriteEnabled();
    mSelectable = on;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbGroup::setDescription(const wchar_t* d)
{
    assertWriteEnabled();
    mDescription = d ? d : L"";
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbGroup::getName(wchar_t*& name) const
{
    name = nullptr;
    // A group does not store its name: it is the key under which the owning dictionary lists it. A
    // group outside a database, or without an owner, has none.
    auto* d = database() ? implOf(database())->object<ZcDbDictionary>(ownerId()) : nullptr;
    if (!d)
        return Zcad::eKeyNotFound;
    return d->nameAt(objectId(), name);
}
ZcDbGroupIterator* ZcDbGroup::newIterator() const
{
    // The iterator gets its own list of the members live at this moment, so changing the group
    // during a walk does not disturb it.
    std::vector<ZcDbObjectId> ids;
    for (const ZcDbObjectId& id : mMembers)
        if (id.isValid() && !id.isErased())
            ids.push_back(id);
    return new ZcDbGroupIterator(std::move(ids));
}
Zcad::ErrorStatus ZcDbGroupIterator::getObject(ZcDbObject*& obj, ZcDb::OpenMode mode)
{
    return zcdbOpenZcDbObject(obj, objectId(), mode);
}

// ---------------------------------------------------------------------------
ZCDB_DEFINE_MEMBERS(ZcDbSortentsTable, ZcDbObject, L"SORTENTSTABLE")
Zcad::ErrorStatus ZcDbSortentsTable::setBlockId(const ZcDbObjectId& id)
{
    assertWriteEnabled();
    mBlock = id;
    return Zcad::eOk;
}
namespace {
// Draw-order changes touch every entity of a block, so the pairs and the
// moved entities are asked through hashes: a scan of either for each
// entity would cost the block's size times theirs.
using SlotSet = std::unordered_set<const host::ObjectSlot*>;
using SortKeys = std::unordered_map<const host::ObjectSlot*, std::uint64_t>;

SlotSet slotsOf(const ZcDbObjectIdArray& ids)
{
    // Slots stand for ids here because an id is a pointer to its slot, which stays put while the
    // database lives. An id given twice counts once.
    SlotSet set;
    set.reserve(std::size_t(ids.length()));
    for (const ZcDbObjectId& id : ids)
        set.insert(id.slot());
    return set;
}

// The sort handle of each entity that has one; where an entity is paired
// twice, the first pair counts (or the last, with lastWins).
template <class Pairs> SortKeys sortKeysOf(const Pairs& pairs, bool lastWins)
{
    SortKeys keys;
    keys.reserve(pairs.size());
    // With the pairs (A, 5) and (A, 9), the first rule gives A the key 5 and the last rule 9.
    for (const auto& p : pairs) {
        if (lastWins)
            keys.insert_or_assign(p.entity.slot(), p.sortHandle);
        else
            keys.try_emplace(p.entity.slot(), p.sortHandle);
    }
    return keys;
}

// The entities of the draw order that are among ids and the others, each
// in draw order.
std::pair<std::vector<ZcDbObjectId>, std::vector<ZcDbObjectId>>
movedAndRest(const ZcDbObjectIdArray& order, const ZcDbObjectIdArray& ids)
{
    const SlotSet movedSet = slotsOf(ids);
    std::vector<ZcDbObjectId> moved, rest;
    // The result follows the draw order, not the order in which the caller listed ids. Ids that
    // are not in the draw order add nothing.
    for (const ZcDbObjectId& id : order)
        (movedSet.count(id.slot()) ? moved : rest).push_back(id);
    return {std::move(moved), std::move(rest)};
}

std::uint64_t sortKeyOf(const SortKeys& keys, const ZcDbObjectId& id)
{
    auto it = keys.find(id.slot());
    return it == keys.end() ? id.handle().value() : it->second;
}
} // namespace

Zcad::ErrorStatus ZcDbSortentsTable::getFullDrawOrder(ZcDbObjectIdArray& ids, std::uint8_t) const
{
    ids.removeAll();
    // The block is reached through its slot, with null and type tested, as the table may have been
    // given no block or one whose object is gone.
    auto* btr = mBlock.slot() && mBlock.slot()->obj ? ZcDbBlockTableRecord::cast(mBlock.slot()->obj)
                                                    : nullptr;
    if (!btr)
        return Zcad::eInvalidInput;
    // Sort key of each entity: its sort handle when the table has one, else its own handle.
    const SortKeys sortKeys = sortKeysOf(mPairs, false);
    std::vector<std::pair<std::uint64_t, ZcDbObjectId>> keyed;
    for (const ZcDbObjectId& id : btr->entityIds()) {
        if (id.isErased() || !id.slot()->obj)
            continue;
        keyed.emplace_back(sortKeyOf(sortKeys, id), id);
    }
    // Entities are appended with rising handles: without a draw-order change
    // the order is there already.
    const auto byKey = [](auto& a, auto& b) { return a.first < b.first; };
    // Drawn from the smallest key to the largest. With the handles 10, 11, 12 and the pairs 11 to
    // 10, 12 to 11 and 10 to 12, the order is 11, 12, 10. The sort is stable, so equal keys keep
    // the order of the block's list.
    if (!std::is_sorted(keyed.begin(), keyed.end(), byKey))
        std::stable_sort(keyed.begin(), keyed.end(), byKey);
    ids.setPhysicalLength(int(keyed.size()));
    for (auto& k : keyed)
        ids.append(k.second);
    return Zcad::eOk;
}
// Moving 10 to the top of 10, 11, 12 passes the order 11, 12, 10. The keys are 10, 11, 12, so the
// pairs become 11 to 10, 12 to 11 and 10 to 12. Moving 10 back to the bottom gives each entity its
// own handle again, and no pair is left.
Zcad::ErrorStatus ZcDbSortentsTable::reorder(const std::vector<ZcDbObjectId>& order,
                                             const ZcDbObjectIdArray& current)
{
    // Give the entities, in their new order, the sort handles their
    // positions had: the set of sort keys stays a set of real handles.
    std::vector<std::uint64_t> keys;
    const SortKeys sortKeys = sortKeysOf(mPairs, true);
    keys.reserve(std::size_t(current.length()));
    for (const ZcDbObjectId& id : current)
        keys.push_back(sortKeyOf(sortKeys, id));
    // Ascending, so that the entity at position i gets the i-th smallest key and is drawn at that
    // position.
    std::sort(keys.begin(), keys.end());
    assertWriteEnabled();
    const std::size_t n = std::min(order.size(), keys.size());
    // Counted first, so that the list is reserved at its exact size. An entity whose key is its
    // own handle needs no pair, as sortKeyOf falls back to that handle.
    std::size_t moved = 0;
    for (std::size_t i = 0; i < n; ++i)
        moved += order[i].handle().value() != keys[i];
    mPairs.clear();
    mPairs.reserve(moved);
    for (std::size_t i = 0; i < n; ++i)
        if (order[i].handle().value() != keys[i])
            mPairs.push_back({order[i], keys[i]});
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbSortentsTable::moveToTop(const ZcDbObjectIdArray& ids)
{
    ZcDbObjectIdArray cur;
    Zcad::ErrorStatus es = getFullDrawOrder(cur);
    if (es != Zcad::eOk)
        return es;
    auto [moved, rest] = movedAndRest(cur, ids);
    // What comes last in the order is drawn over the rest, so the moved entities go to the end and
    // keep their order among themselves.
    rest.insert(rest.end(), moved.begin(), moved.end());
    return reorder(rest, cur);
}
Zcad::ErrorStatus ZcDbSortentsTable::moveToBottom(const ZcDbObjectIdArray& ids)
{
    ZcDbObjectIdArray cur;
    Zcad::ErrorStatus es = getFullDrawOrder(cur);
    if (es != Zcad::eOk)
        return es;
    auto [moved, rest] = movedAndRest(cur, ids);
    // The reverse of moveToTop: the moved entities go in front of the rest and are drawn first.
    moved.insert(moved.end(), rest.begin(), rest.end());
    return reorder(moved, cur);
}
Zcad::ErrorStatus ZcDbSortentsTable::moveAbove(const ZcDbObjectIdArray& ids,
                                               const ZcDbObjectId& target)
{
    ZcDbObjectIdArray cur;
    getFullDrawOrder(cur);
    const SlotSet movedSet = slotsOf(ids);
    std::vector<ZcDbObjectId> out, moved;
    for (const ZcDbObjectId& id : cur)
        if (movedSet.count(id.slot()) && id != target)
            moved.push_back(id);
    // The target stays as the anchor even when ids names it too. With A B C D, the ids A and D and
    // the target B, A is passed over, B is put out followed by A and D, then C, and D is passed
    // over: B A D C.
    for (const ZcDbObjectId& id : cur) {
        if (movedSet.count(id.slot()) && id != target)
            continue;
        out.push_back(id);
        if (id == target)
            out.insert(out.end(), moved.begin(), moved.end());
    }
    return reorder(out, cur);
}
Zcad::ErrorStatus ZcDbSortentsTable::moveBelow(const ZcDbObjectIdArray& ids,
                                               const ZcDbObjectId& target)
{
    ZcDbObjectIdArray cur;
    getFullDrawOrder(cur);
    const SlotSet movedSet = slotsOf(ids);
    std::vector<ZcDbObjectId> out, moved;
    for (const ZcDbObjectId& id : cur)
        if (movedSet.count(id.slot()) && id != target)
            moved.push_back(id);
    for (const ZcDbObjectId& id : cur) {
        if (movedSet.count(id.slot()) && id != target)
            continue;
        // Here the moved entities go in before the target: the same A B C D with A and D moved
        // below B gives A D B C.
        if (id == target)
            out.insert(out.end(), moved.begin(), moved.end());
        out.push_back(id);
    }
    return reorder(out, cur);
}
Zcad::ErrorStatus ZcDbSortentsTable::firstEntityIsDrawnBeforeSecond(const ZcDbObjectId& a,
                                                                    const ZcDbObjectId& b,
                                                                    bool& result) const
{
    ZcDbObjectIdArray cur;
    getFullDrawOrder(cur);
    int ia, ib;
    // An entity outside the block, or an erased one, is not in the draw order; result is then left
    // unset.
    if (!cur.find(a, ia) || !cur.find(b, ib))
        return Zcad::eInvalidInput;
    result = ia < ib;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbSortentsTable::getSortHandle(const ZcDbObjectId& id, ZcDbHandle& h) const
{
    // An entity without a pair sorts by its own handle, so that is the answer to start from and no
    // error.
    h = id.handle();
    for (const Pair& p : mPairs)
        if (p.entity == id)
            h = ZcDbHandle(p.sortHandle);
    return Zcad::eOk;
}

ZCDB_DEFINE_MEMBERS(ZcDbProxyObject, ZcDbObject, L"")
