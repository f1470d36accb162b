// DxfReadNames.cpp - the records the objects of a DXF file name by name
// (layers, linetypes, text and dimension styles, blocks): found by the
// name's bytes as the file has them, made when the file lacks them so that
// the name survives, or, for a name no record may have, the standard record
// in its place, told.
#include "DxfBuilder.h"

namespace host::dxfread {

// The block record of a name, made when the file has none (old files
// without a block-record table, references before definitions).
ZcDbObjectId Builder::blockNamed(const std::wstring& name)
{
    auto it = mBlocksByName.find(upper(name));
    if (it != mBlocksByName.end())
        return it->second;
    auto* b = new ZcDbBlockTableRecord;
    ZcDbObjectId id = addRecord(mDb.blockTable, b, name);
    b->blockBeginHandle = mDb.newSlot()->handle;
    b->blockEndHandle = mDb.newSlot()->handle;
    mBlocksByName[upper(name)] = id;
    return id;
}

ZcDbObjectId Builder::addRecord(const ZcDbObjectId& table, ZcDbSymbolTableRecord* r,
                                const std::wstring& name)
{
    DxfReader::setName(*r, name);
    ZcDbObjectId id;
    mDb.addObject(r, table, &id);
    UndoAccess::setOpenMode(*r, ZcDb::kNotOpen);
    DxfReader::records(*mDb.object<ZcDbSymbolTable>(table)).push_back(id);
    return id;
}

// Entities name the same few records over and over: the name's bytes
// as the file has them find the record before any conversion.
ZcDbObjectId Builder::resolveBytes(const ZcDbObjectId& table, std::string_view utf8,
                                   const std::wstring& def, int line)
{
    // Runs of entities name the same records, one per table (an
    // entity's layer and linetype alternate): the last answer of the
    // table first.
    LastName* last = nullptr;
    for (LastName& l : mLast)
        if (l.table == table.slot() || !l.table) {
            last = &l;
            break;
        }
    if (last && last->table && utf8 == last->name)
        return last->id;
    auto& exact = mExactNames[table.slot()];
    std::string key(utf8);
    auto it = exact.find(key);
    ZcDbObjectId id;
    if (it != exact.end()) {
        id = it->second;
    } else {
        id = resolve(table, mFileText.wide(utf8), def, line);
        exact.emplace(key, id);
        ++mNamesAdded;
    }
    if (!last)
        last = &mLast[mLastEvicted++ % mLast.size()];
    last->table = table.slot();
    last->name = std::move(key);
    last->id = id;
    return id;
}

// A record named by an entity or a record: found, or made when the file
// lacks it so that the name survives (layers as the host makes them:
// colour 7, Continuous). A name no record may have (empty, too long,
// a character names exclude) is not made: the reference gets the
// standard record def instead, and the repair is told once per name,
// so that the drawing is written with names it can read again. A block
// has no standard record: an empty block name stays a reference to none,
// as an absent one is.
ZcDbObjectId Builder::resolve(const ZcDbObjectId& table, const std::wstring& name,
                              const std::wstring& def, int line)
{
    if (!mDb.object<ZcDbSymbolTable>(table))
        return {};
    if (table == mDb.blockTable) {
        if (name.empty())
            return {};
        std::wstring key = upper(name);
        if (!mBlocksByName.count(key))
            mOnlyReferenced.insert(key);
        return blockNamed(name);
    }
    std::wstring key = upper(name);
    auto& cache = mNames[table.slot()];
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    ZcDbObjectId id = mDb.findRecord(table, name);
    if (id.isNull() && !validRecordName(name)) {
        id = standIn(table, name, def, line);
        cache.emplace(key, id);
        return id;
    }
    if (id.isNull()) {
        ZcDbSymbolTableRecord* r = nullptr;
        if (table == mDb.layerTable) {
            auto* l = new ZcDbLayerTableRecord;
            l->setLinetypeObjectId(mDb.continuous);
            r = l;
        } else if (table == mDb.linetypeTable) {
            r = new ZcDbLinetypeTableRecord;
        } else if (table == mDb.textStyleTable) {
            r = new ZcDbTextStyleTableRecord;
        } else if (table == mDb.dimStyleTable) {
            r = new ZcDbDimStyleTableRecord;
        }
        if (!r)
            return {};
        id = addRecord(table, r, name);
    }
    cache.emplace(key, id);
    return id;
}

// The standard record that stands in for an invalid name, with the
// repair noted; a reference without a default is refused.
ZcDbObjectId Builder::standIn(const ZcDbObjectId& table, const std::wstring& name,
                              const std::wstring& def, int line)
{
    std::string what = table == mDb.layerTable       ? "layer"
                       : table == mDb.linetypeTable  ? "linetype"
                       : table == mDb.textStyleTable ? "text style"
                       : table == mDb.dimStyleTable  ? "dimension style"
                                                     : "record";
    std::string shownName = "'" + toUtf8(name.substr(0, 40)) + "'";
    if (def.empty() || !validRecordName(def))
        throw ReadError(line, what + " name " + shownName + " is not valid");
    ZcDbObjectId id = resolve(table, def, L"", line);
    mRepairs.push_back(
        {line, what + " name " + shownName + " is not valid; read as '" + toUtf8(def) + "'"});
    return id;
}

} // namespace host::dxfread
