// DxfReadEntities.cpp - the entities of a DXF file read, in the ENTITIES
// section and in blocks: each with its vertices or attributes, the plain
// ones of a large file read aside on other threads and placed in file order,
// and the types the host does not read kept as read.
#include "DxfBuilder.h"

#include <utility>

namespace host::dxfread {

void Builder::entities()
{
    ensureTables();
    for (;;) {
        expectZero();
        if (isZero("ENDSEC"))
            break;
        entity(ZcDbObjectId(), false);
    }
    advance();
}

// One entity (with its vertices or attributes) into block, or into
// model or paper space (by its 67 group) when block is null.
void Builder::entity(ZcDbObjectId block, bool paperBlock)
{
    refuseStructure();
    int line = mCur.line;
    std::string type;
    if (const char* plain = mAside && mHave ? asideType(mCur.value) : nullptr) {
        if (collectAside(plain, line, block, paperBlock))
            return;
        type = plain; // its groups in mGroups: read here after all
    } else {
        type = collect();
    }
    if (type == "VERTEX" || type == "SEQEND" || type == "ATTRIB")
        throw ReadError(line, shown(type) + " outside a polyline or block reference");
    bool paper = paperBlock;
    if (block.isNull()) {
        paper = inPaperSpace(mGroups);
        block = paper ? mDb.paperSpace : mDb.modelSpace;
    }
    drainAside();
    int polyFlags = 0;
    if (type == "POLYLINE" || type == "DIMENSION")
        for (const RawGroup& g : mGroups)
            if (g.code == 70) {
                polyFlags = int(trimmedInt(g));
                break;
            }
    if (type == "INSERT")
        polyFlags = arrayReference(mGroups) ? 1 : 0;
    ZcDbObject* obj =
        type == "HATCH" && hasEdgeLoops(mGroups) ? nullptr : newObjectFor(type, polyFlags);
    if (obj && !ZcDbEntity::cast(obj)) {
        delete obj;
        throw ReadError(line, shown(type) + " is not an entity");
    }
    auto& list = DxfReader::entities(*mDb.object<ZcDbBlockTableRecord>(block));
    ZcDbObjectId id = obj ? place(obj, block, paper) : proxyEntity(type, block);
    list.push_back(id);
    if (obj) {
        negativeRadius(obj, line);
        ellipseRatio(obj, line);
        arrayCounts(obj, line);
    }
    if (auto* dim = ZcDbDimension::cast(obj)) {
        dimensionOverrides(dim);
        // The file's geometry block is the dimension's picture as read.
        if (!dim->dimBlockId().isNull()) {
            mDb.dimensionState[dim->hostSlot()] = dimensionDefinition(*dim);
            if (auto* b = mDb.object<ZcDbBlockTableRecord>(dim->dimBlockId());
                b && mOnlyReferenced.count(upper(b->name())))
                mPictures.push_back({id, b->name(), line});
        }
    }
    if (!obj && type == "DIMENSION")
        if (std::wstring picture = keptPicture(); !picture.empty())
            mPictures.push_back({ZcDbObjectId(), picture, line});
    if (!obj && type == "POLYLINE") {
        // A mesh: its vertices and end marker are kept the same way.
        while (isZero("VERTEX") || isZero("SEQEND")) {
            bool last = isZero("SEQEND");
            std::string t = collect();
            list.push_back(proxyEntity(t, block));
            if (last)
                break;
        }
    }
    if (auto* pl = ZcDbPolylineBase::cast(obj)) {
        bool threeD = ZcDb3dPolyline::cast(pl) != nullptr;
        while (isZero("VERTEX")) {
            collect();
            ZcDbEntity* v = threeD ? static_cast<ZcDbEntity*>(new ZcDb3dPolylineVertex)
                                   : static_cast<ZcDbEntity*>(new ZcDb2dVertex);
            place(v, id, paper);
            DxfReader::vertices(*pl).push_back(v);
        }
        pl->setSeqendHandle(seqend(line));
    } else if (auto* br = ZcDbBlockReference::cast(obj); br && isZero("ATTRIB")) {
        while (isZero("ATTRIB")) {
            collect();
            auto* a = new ZcDbAttribute;
            place(a, id, paper);
            DxfReader::attributes(*br).push_back(a);
        }
        br->setSeqendHandle(seqend(line));
    }
}

// The entity of a plain type whose 0 group is current, collected
// straight into the batch being filled, to be read aside; false, with
// its groups in mGroups, for a hatch that is read on this thread.
bool Builder::collectAside(const char* type, int line, ZcDbObjectId block, bool paper)
{
    AsideBatch& b = mAside->filling();
    if (!b.used) {
        shareNames();
        b.names = mNamesShared;
        b.zeroCoordinates = oldest();
        b.text = &mFileText;
    }
    const std::size_t first = b.groups.size();
    collectOnto(b.groups, type);
    const std::span<const RawGroup> groups(b.groups.data() + first, b.groups.size() - first);
    // A hatch kept as read, or one that names the objects that bound it
    // (which takes slots for their handles), is read on this thread.
    if (type == std::string_view("HATCH") && (hasEdgeLoops(groups) || hasBoundaryObjects(groups))) {
        mGroups.assign(groups.begin(), groups.end());
        b.groups.resize(first);
        return false;
    }
    if (block.isNull()) {
        paper = inPaperSpace(groups);
        block = paper ? mDb.paperSpace : mDb.modelSpace;
    }
    if (b.entities.size() == b.used)
        b.entities.emplace_back();
    AsideEntity& e = b.entities[b.used++];
    e.first = std::uint32_t(first);
    e.count = std::uint32_t(groups.size());
    e.line = line;
    e.type = type;
    e.block = block;
    e.paper = paper;
    e.obj = nullptr;
    if (!mAside->full())
        return true;
    mAside->send();
    while (AsideBatch* read = mAside->front(mAside->crowded()))
        adopt(*read);
    return true;
}

// The names entities read aside find their records by. Before the
// first batch, every record of the tables they name, as the file writes
// it, so that a drawing of many layers is read aside like one of few.
// After that the copy is made again only once the names resolved since
// are half as many as it holds: a drawing whose entities each name a
// new record costs a copy of its names about twice, not once a batch;
// an entity naming what the copy lacks is read on this thread.
void Builder::shareNames()
{
    if (!mNamesShared) {
        for (const ZcDbObjectId& table : {mDb.layerTable, mDb.linetypeTable, mDb.textStyleTable}) {
            auto* t = mDb.object<ZcDbSymbolTable>(table);
            if (!t)
                continue;
            auto& exact = mExactNames[table.slot()];
            for (const ZcDbObjectId& id : t->recordIds()) {
                auto* r = mDb.object<ZcDbSymbolTableRecord>(id);
                if (!r)
                    continue;
                std::string key = toUtf8(r->name());
                // A file in a code page writes the name in other bytes.
                if (mFileText.plain(key) && !exact.count(key))
                    exact.emplace(std::move(key), mDb.findRecord(table, r->name()));
            }
        }
    } else if (mNamesAdded == 0 || 2 * mNamesAdded < mNamesSharedCount) {
        return;
    }
    mNamesShared = std::make_shared<const NamesByTable>(mExactNames);
    mNamesSharedCount = 0;
    for (const auto& [table, names] : mExactNames)
        mNamesSharedCount += names.size();
    mNamesAdded = 0;
}

// Whether an entity of model or paper space (by its 67 group) is of
// paper space.
bool Builder::inPaperSpace(std::span<const RawGroup> groups) const
{
    for (const RawGroup& g : groups) {
        if (g.code == 67)
            return trimmedInt(g) == 1;
        if (g.code == 100 && g.value != "AcDbEntity")
            break;
    }
    return false;
}

// Every entity sent aside, read and placed: before anything else of
// the drawing is made.
void Builder::drainAside()
{
    if (!mAside || mAside->empty())
        return;
    mAside->send();
    while (AsideBatch* read = mAside->front(true))
        adopt(*read);
}

// The entities of a batch read aside, placed in file order; one not
// made aside is read here, as any other.
void Builder::adopt(AsideBatch& b)
{
    // The object collected last (the one that made the batches be
    // placed) is read after them: what it is is kept aside meanwhile.
    std::swap(mGroups, mHeldGroups);
    struct Held {
        Builder& b;
        std::string type;
        int line;
        ~Held()
        {
            std::swap(b.mGroups, b.mHeldGroups);
            b.mType = std::move(type);
            b.mTypeLine = line;
        }
    } held{*this, mType, mTypeLine};
    try {
        const ObjectSlot* listed = nullptr;
        std::vector<ZcDbObjectId>* list = nullptr;
        for (std::size_t i = 0; i < b.used; ++i) {
            AsideEntity& e = b.entities[i];
            mType = e.type;
            mTypeLine = e.line;
            if (e.block.slot() != listed) {
                listed = e.block.slot();
                list = &DxfReader::entities(*mDb.object<ZcDbBlockTableRecord>(e.block));
            }
            ZcDbObject* obj = std::exchange(e.obj, nullptr);
            if (!obj) {
                mGroups.assign(b.groups.begin() + e.first, b.groups.begin() + e.first + e.count);
                list->push_back(place(newObjectFor(mType, 0), e.block, e.paper));
                continue;
            }
            list->push_back(attach(obj, e.head, e.block));
            if (!e.kept.empty())
                obj->hostDataRef().extraRef() = std::move(e.kept);
            if (!e.xdata.empty())
                obj->hostDataRef().xdata = XdataBytes(e.xdata);
        }
    } catch (...) {
        mAsideFault = true;
        throw;
    }
    mAside->release();
}

// Whether an INSERT's groups make an array of references (its own
// subclass, or more than one column or row).
bool Builder::arrayReference(std::span<const RawGroup> groups) const
{
    for (const RawGroup& g : groups)
        if ((g.code == 100 && g.value == "AcDbMInsertBlock") ||
            ((g.code == 70 || g.code == 71) && trimmedInt(g) > 1))
            return true;
    return false;
}

// The "ACAD" DSTYLE list of a dimension becomes its overrides (see the
// writer); a list of another shape stays extended data as it was.
void Builder::dimensionOverrides(ZcDbDimension* dim)
{
    ObjectData* data = dim->hostData();
    if (!data || data->xdata.empty())
        return;
    resbuf* chain = xdataToChain(data->xdata, L"ACAD");
    std::vector<std::pair<int, double>> vars;
    const resbuf* rb = chain ? chain->rbnext : nullptr;
    bool ok = rb && rb->restype == 1000 && std::wstring(rb->resval.rstring) == L"DSTYLE";
    rb = ok ? rb->rbnext : nullptr;
    ok = ok && rb && rb->restype == 1002 && std::wstring(rb->resval.rstring) == L"{";
    for (rb = ok ? rb->rbnext : nullptr; ok && rb && rb->restype == 1070; rb = rb->rbnext) {
        int code = rb->resval.rint;
        rb = rb->rbnext;
        if (!rb || (rb->restype != 1040 && rb->restype != 1070)) {
            ok = false;
            break;
        }
        vars.emplace_back(code, rb->restype == 1040 ? rb->resval.rreal : double(rb->resval.rint));
    }
    ok = ok && rb && rb->restype == 1002 && std::wstring(rb->resval.rstring) == L"}" && !rb->rbnext;
    zcutRelRb(chain);
    if (!ok)
        return;
    UndoAccess::setOpenMode(*dim, ZcDb::kForWrite);
    for (const auto& [code, value] : vars)
        dim->setDimvar(code, value);
    UndoAccess::setOpenMode(*dim, ZcDb::kNotOpen);
    resbuf* drop = zcutBuildList(1001, L"ACAD", 0);
    std::string rest(data->xdata.view());
    mergeXdata(rest, drop, nullptr);
    data->xdata = XdataBytes(rest);
    zcutRelRb(drop);
}

// A hatch bounded by edges (lines, arcs, splines) rather than polylines
// is kept as it was read: the host's hatch holds polyline loops only.
bool Builder::hasEdgeLoops(std::span<const RawGroup> groups) const
{
    bool inHatch = false;
    for (const RawGroup& g : groups) {
        if (g.code == 100)
            inHatch = g.value == "AcDbHatch";
        else if (inHatch && g.code == 92 && !(trimmedInt(g) & ZcDbHatch::kPolyline))
            return true;
    }
    return false;
}

// Whether a hatch names objects that bound its loops (a 97 count of
// them that is not 0).
bool Builder::hasBoundaryObjects(std::span<const RawGroup> groups) const
{
    bool inHatch = false;
    for (const RawGroup& g : groups) {
        if (g.code == 100)
            inHatch = g.value == "AcDbHatch";
        else if (inHatch && g.code == 97 && trimmedInt(g) != 0)
            return true;
    }
    return false;
}

std::uint64_t Builder::seqend(int ownerLine)
{
    if (!isZero("SEQEND"))
        throw ReadError(mHave ? mCur.line : ownerLine,
                        "sequence of vertices or attributes without its SEQEND");
    int line = mCur.line;
    collect();
    return reserve(head(false), line);
}

ZcDbObjectId Builder::proxyEntity(const std::string& type, const ZcDbObjectId& block)
{
    Head h = head(false);
    auto* p = new ZcDbProxyEntity;
    p->setOriginalDxfName(fromUtf8(type));
    const std::size_t xdata = keptGroupsInto(*p, h);
    ZcDbObjectId id = attach(p, h, block);
    // The layer is known so that selection and the auditor see it.
    ZcDbObjectId layer = mDb.layerZero;
    for (std::size_t i = h.end; i < xdata; ++i)
        if (mGroups[i].code == 8) {
            std::wstring name = mFileText.wide(mGroups[i].value);
            layer = resolve(mDb.layerTable, name, L"0", mGroups[i].line);
            // The kept group is written back: read as layer "0", it
            // says "0", or the saved drawing would name the layer again.
            if (!validRecordName(name) && mDb.findRecord(mDb.layerTable, name).isNull())
                p->groups()[i - h.end].value = "0";
            break;
        }
    UndoAccess::setOpenMode(*p, ZcDb::kForWrite);
    p->setLayer(layer);
    p->setLinetype(mDb.byLayer);
    UndoAccess::setOpenMode(*p, ZcDb::kNotOpen);
    return id;
}

// The groups of an object kept as read after its head h, into its own;
// the run of extended data at their end as its extended data, which a copy
// registers and a transform carries as every other object's (see
// keptXdataStart). Where that run begins.
std::size_t Builder::keptGroupsInto(ZcDbObject& o, const Head& h)
{
    const std::size_t xdata = keptXdataStart(mGroups, h.end);
    std::vector<ZcDbProxyEntity::Group>& groups = ZcDbProxyEntity::cast(&o)
                                                      ? ZcDbProxyEntity::cast(&o)->groups()
                                                      : ZcDbProxyObject::cast(&o)->groups();
    for (std::size_t i = h.end; i < xdata; ++i)
        groups.push_back({mGroups[i].code, std::string(mFileText.utf8(mGroups[i].value, mRoom))});
    if (const std::string_view x = readXdataInto(mGroups, xdata, mDb, mUsed, mXdata, mFileText);
        !x.empty())
        o.hostDataRef().xdata = XdataBytes(x);
    return xdata;
}

} // namespace host::dxfread
