// DxfReadObjects.cpp - the OBJECTS section of a DXF file read, and the
// placing of every object read: its slot by the file's handle (a new one for
// a handle missing or taken, told), its owner, extension dictionary and
// reactors, and its fields through the field table.
#include "DxfBuilder.h"

namespace host::dxfread {

void Builder::objects()
{
    ensureTables();
    for (;;) {
        expectZero();
        if (isZero("ENDSEC"))
            break;
        refuseStructure();
        int line = mCur.line;
        std::string type = collect();
        ZcDbObject* obj = newObjectFor(type, 0);
        if (obj && ZcDbEntity::cast(obj)) {
            delete obj;
            throw ReadError(line, "entity " + shown(type) + " in the OBJECTS section");
        }
        ZcDbObjectId id;
        if (obj) {
            id = place(obj, ZcDbObjectId(), false);
        } else {
            Head h = head(false);
            auto* p = new ZcDbProxyObject;
            p->setOriginalDxfName(fromUtf8(type));
            keptGroupsInto(*p, h);
            id = attach(p, h, ZcDbObjectId());
        }
        // The first dictionary without an owner is the root.
        if (mDb.nod.isNull() && ZcDbDictionary::cast(id.slot()->obj) &&
            id.slot()->obj->ownerId().isNull())
            mDb.nod = id;
    }
    advance();
}

// Gives the object its slot (the file's handle, or a new one when the
// file has none), owner, extension dictionary and reactors.
ZcDbObjectId Builder::attach(ZcDbObject* obj, const Head& h, const ZcDbObjectId& owner)
{
    ObjectSlot* s = slotFor(h, mTypeLine);
    s->obj = obj;
    UndoAccess::setSlot(*obj, s);
    ZcDbObjectId own = owner;
    if (own.isNull() && h.hasOwner && h.owner)
        own = ZcDbObjectId(mDb.slotForHandle(h.owner, true));
    UndoAccess::setOwnerRaw(*obj, own);
    if (h.extDict)
        UndoAccess::setExtDictRaw(*obj, ZcDbObjectId(mDb.slotForHandle(h.extDict, true)));
    if (!h.reactors.empty()) {
        auto& r = obj->hostDataRef().reactorsRef();
        for (std::uint64_t x : h.reactors)
            r.push_back(ZcDbObjectId(mDb.slotForHandle(x, true)));
    }
    return ZcDbObjectId(s);
}

// A known type: head, fields through the field table, extended data;
// groups the table did not take are kept and written back.
ZcDbObjectId Builder::place(ZcDbObject* obj, const ZcDbObjectId& owner, bool paper)
{
    Head h;
    try {
        h = head(ZcDbSymbolTable::cast(obj) != nullptr);
    } catch (...) {
        delete obj;
        throw;
    }
    ZcDbObjectId id = attach(obj, h, owner);
    Body body = readBody(
        *obj, h, mGroups, mDb, mUsed, mXdata,
        [this](const ZcDbObjectId& t, std::string_view n, const std::wstring& def, int line) {
            return resolveBytes(t, n, def, line);
        },
        ZcDbEntity::cast(obj) && oldest(), paper, mFileText);
    if (!body.kept.empty())
        obj->hostDataRef().extraRef() = std::move(body.kept);
    if (!body.xdata.empty())
        obj->hostDataRef().xdata = XdataBytes(body.xdata);
    return id;
}

// Whether the drawing is of R12 or older: its header names no later
// version (one without $ACADVER is of the oldest).
bool Builder::oldest()
{
    if (mVersionRead < mVars.size()) {
        for (; mVersionRead < mVars.size(); ++mVersionRead)
            if (mVars[mVersionRead].first == "$ACADVER" && !mVars[mVersionRead].second.empty()) {
                std::string_view v = mVars[mVersionRead].second.front().value;
                mOldest = !(v.substr(0, 2) == "AC" && v > "AC1009");
            }
    }
    return mOldest;
}

// Handle of a marker the host does not keep as an object (BLOCK, ENDBLK,
// SEQEND): reserved so that no later object takes it.
std::uint64_t Builder::reserve(const Head& h, int line)
{
    ObjectSlot* s = slotFor(h, line);
    mReserved.insert(s->handle);
    return s->handle;
}

// The slot of the object whose head h is: its handle's, or a new one
// when the file gives none. An empty handle, or one an earlier object or
// marker has, gets a new handle, told: references by the handle keep
// meaning the first, as every program that reads the file on takes them.
ObjectSlot* Builder::slotFor(const Head& h, int line)
{
    ObjectSlot* s =
        h.handle && !mReserved.count(h.handle) ? mDb.slotForHandle(h.handle, false) : nullptr;
    if (s)
        return s;
    s = mDb.newSlot();
    std::string given = "; given #" + toUtf8(handleText(s->handle));
    if (h.handle)
        mRepairs.push_back({line, mType + ": handle '" + toUtf8(handleText(h.handle)) +
                                      "' already used by an earlier object" + given});
    else if (h.emptyHandle)
        mRepairs.push_back({line, mType + ": empty handle" + given});
    return s;
}

} // namespace host::dxfread
