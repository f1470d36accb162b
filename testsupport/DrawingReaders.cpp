// DrawingReaders.cpp - readers of a drawing's entities and records.
#include "DrawingReaders.h"

#include "HostCrt.h"

namespace testsupport {

// Turns drawing data into plain values a test can compare: result buffers become pairs of code and
// text, entities become ids or handle texts. chainOf only reads its list; xdataOf and
// storedRecord, which obtain the buffers, release them after the copy. entitiesOfType filters what
// modelSpaceIds returns, while hasRecord and storedRecord share the lookup in recordId.
Chain chainOf(const resbuf* rb)
{
    Chain out;
    for (; rb; rb = rb->rbnext) {
        switch (host::rbKindOf(rb->restype)) {
        case host::RbKind::String:
            out.emplace_back(rb->restype, rb->resval.rstring ? rb->resval.rstring : L"");
            break;
        case host::RbKind::Int16:
            out.emplace_back(rb->restype, std::to_wstring(rb->resval.rint));
            break;
        case host::RbKind::Int32:
            out.emplace_back(rb->restype, std::to_wstring(rb->resval.rlong));
            break;
        case host::RbKind::Real:
            // to_wstring writes six decimals, so 2.5 becomes "2.500000" and smaller differences
            // are lost.
            out.emplace_back(rb->restype, std::to_wstring(rb->resval.rreal));
            break;
        default:
            // Other kinds keep their code and their place in the chain, with "?" for the value.
            out.emplace_back(rb->restype, L"?");
        }
    }
    return out;
}

Chain xdataOf(const ZcDbObjectId& id, const wchar_t* app)
{
    ZcDbObject* obj = nullptr;
    if (zcdbOpenZcDbObject(obj, id, ZcDb::kForRead) != Zcad::eOk)
        return {};
    resbuf* rb = obj->xData(app);
    obj->close();
    Chain c = chainOf(rb);
    zcutRelRb(rb);
    return c;
}

std::vector<ZcDbObjectId> modelSpaceIds(ZcDbDatabase* db)
{
    std::vector<ZcDbObjectId> ids;
    ZcDbBlockTableRecord* ms = nullptr;
    if (db == nullptr || zcdbOpenObject(ms, db->modelSpaceId(), ZcDb::kForRead) != Zcad::eOk)
        return ids;
    // Erased ids are dropped here, so entitiesOfType does not have to test for them.
    for (const ZcDbObjectId& id : ms->entityIds())
        if (!id.isErased())
            ids.push_back(id);
    ms->close();
    return ids;
}

std::vector<ZcDbObjectId> entitiesOfType(ZcDbDatabase* db, const wchar_t* type,
                                         const wchar_t* layer)
{
    std::vector<ZcDbObjectId> out;
    for (const ZcDbObjectId& id : modelSpaceIds(db)) {
        ZcDbEntity* e = nullptr;
        if (zcdbOpenObject(e, id, ZcDb::kForRead) != Zcad::eOk)
            continue;
        // The type is compared without regard to case, the layer name exactly; a null layer
        // accepts every layer.
        if (_wcsicmp(e->isA()->dxfName(), type) == 0 && (!layer || e->layerName() == layer))
            out.push_back(id);
        e->close();
    }
    return out;
}

std::vector<std::wstring> handleTexts(const std::vector<ZcDbObjectId>& ids)
{
    std::vector<std::wstring> out;
    for (const ZcDbObjectId& id : ids)
        out.push_back(id.handle().text());
    return out;
}

namespace {

// The entry key of the dictionary dict of the named-objects dictionary.
bool recordId(ZcDbDatabase* db, const wchar_t* dict, const wchar_t* key, ZcDbObjectId& out)
{
    ZcDbDictionary* nod = nullptr;
    if (db == nullptr || db->getNamedObjectsDictionary(nod, ZcDb::kForRead) != Zcad::eOk)
        return false;
    ZcDbObjectId dictId;
    const bool found = nod->getAt(dict, dictId) == Zcad::eOk;
    // Closed before the result is tested, so the early return leaves nothing open.
    nod->close();
    if (!found)
        return false;
    // A null key asks for the dictionary itself, which lets hasRecord test whether the dictionary
    // exists.
    if (key == nullptr) {
        out = dictId;
        return true;
    }
    ZcDbDictionary* d = nullptr;
    if (zcdbOpenObject(d, dictId, ZcDb::kForRead) != Zcad::eOk)
        return false;
    const bool has = d->getAt(key, out) == Zcad::eOk;
    d->close();
    return has;
}

} // namespace

bool hasRecord(ZcDbDatabase* db, const wchar_t* dict, const wchar_t* key)
{
    ZcDbObjectId id;
    return recordId(db, dict, key, id);
}

std::optional<Chain> storedRecord(ZcDbDatabase* db, const wchar_t* dict, const wchar_t* key)
{
    ZcDbObjectId id;
    ZcDbXrecord* rec = nullptr;
    // A record that is absent or can't be opened gives nullopt, whereas one read with no data
    // gives an empty Chain.
    if (!recordId(db, dict, key, id) || zcdbOpenObject(rec, id, ZcDb::kForRead) != Zcad::eOk)
        return std::nullopt;
    resbuf* chain = nullptr;
    const bool read = rec->rbChain(chain) == Zcad::eOk;
    rec->close();
    if (!read)
        return std::nullopt;
    Chain out = chainOf(chain);
    zcutRelRb(chain);
    return out;
}

} // namespace testsupport
