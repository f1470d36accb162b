// Contents.cpp - a drawing's contents as a whole: the standard tables,
// records and objects every drawing has, finding a record by name, and
// exchanging the contents of two databases.
#include "host_drawing/DbImpl.h"

#include <algorithm>
#include <cwctype>
#include <utility>

namespace host {

// ---------------------------------------------------------------------------
ZcDbObjectId DatabaseImpl::findRecord(const ZcDbObjectId& table, const std::wstring& name) const
{
    auto* t = object<ZcDbSymbolTable>(table);
    if (!t)
        return {};
    return ZcDbObjectId(lookupRecord(*t, name.c_str()));
}

namespace {
// A name's hash with letters folded as sameName compares them.
std::size_t nameHash(const wchar_t* name)
{
    std::size_t h = 14695981039346656037ull;
    for (; *name; ++name)
        h = (h ^ std::size_t(upperChar(*name))) * 1099511628211ull;
    return h;
}

bool liveRecord(const ObjectSlot* s)
{
    return s && s->obj && !s->erased && !s->undoneCreation;
}
} // namespace

void DatabaseImpl::NameIndex::add(std::size_t hash, ObjectSlot* slot)
{
    const auto at = std::uint32_t(entries.size());
    entries.push_back({slot, kEnd});
    auto [it, fresh] = byHash.try_emplace(hash, Chain{at, at});
    if (!fresh) {
        entries[it->second.last].next = at;
        it->second.last = at;
    }
}

ObjectSlot* DatabaseImpl::lookupRecord(const ZcDbSymbolTable& table, const wchar_t* name) const
{
    // No name finds the nameless text styles of shape files.
    if (!name || !*name)
        return nullptr;
    const std::vector<ZcDbObjectId>& ids = table.recordIds();
    if (lastIndexTable != &table || lastIndexGeneration != symbolGeneration) {
        lastIndex = &nameIndexes[&table];
        lastIndexTable = &table;
        lastIndexGeneration = symbolGeneration;
    }
    NameIndex& index = *lastIndex;
    // A table has records taken from it only by changes that start a new
    // generation (undo, a read): fewer records than indexed is one of those.
    if (index.generation != symbolGeneration || index.records > ids.size()) {
        index.generation = symbolGeneration;
        index.records = 0;
        index.entries.clear();
        index.byHash.clear();
    }
    for (; index.records < ids.size(); ++index.records)
        if (ObjectSlot* s = ids[index.records].slot(); liveRecord(s))
            index.add(nameHash(static_cast<ZcDbSymbolTableRecord*>(s->obj)->name().c_str()), s);
    auto chain = index.byHash.find(nameHash(name));
    if (chain == index.byHash.end())
        return nullptr;
    for (std::uint32_t i = chain->second.first; i != NameIndex::kEnd; i = index.entries[i].next) {
        ObjectSlot* s = index.entries[i].slot;
        if (liveRecord(s) && sameName(static_cast<ZcDbSymbolTableRecord*>(s->obj)->name(), name))
            return s;
    }
    return nullptr;
}

ObjectSlot* DatabaseImpl::layerNamedZero() const
{
    auto* t = object<ZcDbSymbolTable>(layerTable);
    if (!t)
        return nullptr;
    if (zeroLayerGeneration != symbolGeneration || !liveRecord(zeroLayer)) {
        zeroLayer = lookupRecord(*t, L"0");
        zeroLayerGeneration = symbolGeneration;
    }
    return zeroLayer;
}

// The standard contents of a drawing. Each piece is made only when it is
// missing, so that the DXF reader can complete a foreign file that lacks
// some (an old file without a block-record table, a minimal file with only
// entities) and every caller can rely on the ids of the impl being set.
void DatabaseImpl::buildDefaults()
{
    buildTables();
    buildObjects();
}

void DatabaseImpl::buildTables()
{
    auto table = [&](ZcDbObjectId& id, ZcDbSymbolTable* t) {
        if (!id.isNull()) {
            delete t;
            return;
        }
        addObject(t, {}, &id);
        t->close();
    };
    table(blockTable, new ZcDbBlockTable);
    table(layerTable, new ZcDbLayerTable);
    table(linetypeTable, new ZcDbLinetypeTable);
    table(textStyleTable, new ZcDbTextStyleTable);
    table(regAppTable, new ZcDbRegAppTable);
    table(viewTable, new ZcDbViewTable);
    table(viewportTable, new ZcDbViewportTable);
    table(dimStyleTable, new ZcDbDimStyleTable);
    table(ucsTable, new ZcDbUCSTable);

    auto record = [&](const ZcDbObjectId& t, const wchar_t* name, auto make) {
        ZcDbObjectId id = findRecord(t, name);
        if (!id.isNull())
            return id;
        ZcDbSymbolTableRecord* r = make();
        r->setName(name);
        auto* tab = object<ZcDbSymbolTable>(t);
        int mode = tab->openMode();
        UndoAccess::setOpenMode(*tab, ZcDb::kForWrite);
        tab->add(id, r);
        UndoAccess::setOpenMode(*tab, mode);
        r->close();
        return id;
    };
    byBlock = record(linetypeTable, L"ByBlock", [] { return new ZcDbLinetypeTableRecord; });
    byLayer = record(linetypeTable, L"ByLayer", [] { return new ZcDbLinetypeTableRecord; });
    continuous = record(linetypeTable, L"Continuous", [] {
        auto* cont = new ZcDbLinetypeTableRecord;
        cont->setComments(L"Solid line");
        return cont;
    });
    layerZero = record(layerTable, L"0", [&] {
        auto* l0 = new ZcDbLayerTableRecord;
        l0->setLinetypeObjectId(continuous);
        return l0;
    });
    ZcDbObjectId standard =
        record(textStyleTable, L"Standard", [] { return new ZcDbTextStyleTableRecord; });
    record(regAppTable, L"ACAD", [] { return new ZcDbRegAppTableRecord; });
    ZcDbObjectId dimStandard =
        record(dimStyleTable, L"Standard", [] { return new ZcDbDimStyleTableRecord; });
    record(viewportTable, L"*Active", [] {
        auto* vp = new ZcDbViewportTableRecord;
        vp->setCenterPoint({210, 148.5});
        vp->setHeight(297);
        vp->setWidth(420);
        return vp;
    });
    modelSpace = record(blockTable, ZCDB_MODEL_SPACE, [] { return new ZcDbBlockTableRecord; });
    paperSpace = record(blockTable, ZCDB_PAPER_SPACE, [] { return new ZcDbBlockTableRecord; });

    if (header.clayer.isNull())
        header.clayer = layerZero;
    if (header.textstyle.isNull())
        header.textstyle = standard;
    if (header.celtype.isNull())
        header.celtype = byLayer;
    if (header.dimstyle.isNull())
        header.dimstyle = dimStandard;
}

void DatabaseImpl::buildObjects()
{
    if (nod.isNull()) {
        auto* root = new ZcDbDictionary;
        addObject(root, {}, &nod);
        root->close();
    }
    auto* root = object<ZcDbDictionary>(nod);
    ZcDbObjectId gid;
    if (root->getAt(L"ACAD_GROUP", gid) != Zcad::eOk || !object<ZcDbDictionary>(gid)) {
        auto* groups = new ZcDbDictionary;
        int mode = root->openMode();
        UndoAccess::setOpenMode(*root, ZcDb::kForWrite);
        root->setAt(L"ACAD_GROUP", groups, gid);
        UndoAccess::setOpenMode(*root, mode);
        groups->close();
    }
    groupDict = gid;
}

void DatabaseImpl::swapContents(DatabaseImpl& o)
{
    using std::swap;
    swap(slots, o.slots);
    swap(handles, o.handles);
    swap(seed, o.seed);
    swap(blockTable, o.blockTable);
    swap(layerTable, o.layerTable);
    swap(linetypeTable, o.linetypeTable);
    swap(textStyleTable, o.textStyleTable);
    swap(regAppTable, o.regAppTable);
    swap(viewTable, o.viewTable);
    swap(viewportTable, o.viewportTable);
    swap(dimStyleTable, o.dimStyleTable);
    swap(ucsTable, o.ucsTable);
    swap(nod, o.nod);
    swap(groupDict, o.groupDict);
    swap(modelSpace, o.modelSpace);
    swap(paperSpace, o.paperSpace);
    swap(byLayer, o.byLayer);
    swap(byBlock, o.byBlock);
    swap(continuous, o.continuous);
    swap(layerZero, o.layerZero);
    swap(header, o.header);
    swap(dimensionState, o.dimensionState);
    swap(classesSection, o.classesSection);
    swap(unknownSections, o.unknownSections);
    // The name indexes belong to the tables of each side, and so do the
    // index and the layer kept from the last look-ups.
    nameIndexes.clear();
    o.nameIndexes.clear();
    lastIndexTable = o.lastIndexTable = nullptr;
    lastIndex = o.lastIndex = nullptr;
    zeroLayer = o.zeroLayer = nullptr;
    symbolsChanged();
    o.symbolsChanged();
    swap(undo, o.undo);
    swap(redo, o.redo);
    swap(groupOpen, o.groupOpen);
    swap(undoDisabled, o.undoDisabled);
    swap(undoing, o.undoing);
    swap(stepOpen, o.stepOpen);
    swap(lastStep, o.lastStep);
    swap(stepMemory, o.stepMemory);
    swap(olderStepsDropped, o.olderStepsDropped);
    for (ObjectSlot& s : slots)
        s.db = self;
    for (ObjectSlot& s : o.slots)
        s.db = o.self;
}

} // namespace host
