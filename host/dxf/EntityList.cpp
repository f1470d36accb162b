// EntityList.cpp - entity and table-entry definition lists (zcdbEntGet,
// zcdbEntGetX, zcdbTblSearch, zcdbTblNext), written through the same field
// tables as DXF files.
#include "DxfIo.h"

namespace host {

// Entity lists through the same field tables, into a resbuf chain.
namespace {
// Collects the groups the field tables write into a resbuf chain instead of a file. It has no
// destructor that frees the chain: whoever receives head owns the nodes.
class RbSink : public Sink {
public:
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    // Takes one node at a time: tail moves to rb itself, not to the end of a longer chain. A null
    // rb leaves the chain as it was.
    void add(resbuf* rb)
    {
        if (!rb)
            return;
        (tail ? tail->rbnext : head) = rb;
        tail = rb;
    }
    void str(int code, std::string_view s) override
    {
        // A 0 among the arguments of zcutBuildList ends its list, so group 0 has to go in as
        // RTDXF0.
        add(zcutBuildList(code == 0 ? RTDXF0 : code, fromUtf8(s).c_str(), 0));
    }
    void real(int code, double v) override { add(zcutBuildList(code, v, 0)); }
    void i16(int code, int v) override { add(zcutBuildList(code, v, 0)); }
    void i32(int code, long long v) override { add(zcutBuildList(code, int(v), 0)); }
    void handle(int code, std::uint64_t h) override
    {
        add(zcutBuildList(code, handleText(h).c_str(), 0));
    }
    void point(int code, const ZcGePoint3d& p, int) override
    {
        double v[3] = {p.x, p.y, p.z};
        // A point under a code that is not of the point kind is dropped, without a node.
        if (rbKindOf(code) == RbKind::Point)
            add(zcutBuildList(code, v, 0));
    }
    void raw(int code, const std::string& value) override
    {
        // Only string codes pass; going through str gives them the same conversion to wide text.
        if (rbKindOf(code) == RbKind::String)
            str(code, value);
    }
};

struct IoDb : Io {
    IoDb(Sink* s, DatabaseImpl* d) : Io(s) { setDb(d); }
};

// (-1 name) (0 type) (330 owner) (5 handle) then the object's groups;
// with xdata, (-3) and the data of the applications in apps (strings; "*"
// or null: all).
resbuf* entityList(const ZcDbObject* obj, bool withXdata, const resbuf* apps)
{
    // Anything but an entity gives null, as does an entity that is in no database yet.
    auto* e = ZcDbEntity::cast(obj);
    if (!e || !e->database())
        return nullptr;
    RbSink s;
    ads_name n;
    zcdbGetZdsName(n, e->objectId());
    s.add(zcutBuildList(-1, n, 0));
    s.str(0, dxfTypeOf(e));
    ads_name owner;
    zcdbGetZdsName(owner, e->ownerId());
    s.add(zcutBuildList(330, handleText(e->ownerId().handle().value()).c_str(), 0));
    s.handle(5, e->handle().value());
    IoDb io(&s, implOf(e->database()));
    // The common groups come before the entity's own. Both functions take a non-const object,
    // hence the casts.
    entityCommon(const_cast<ZcDbEntity*>(e), io, false);
    fieldsOf(const_cast<ZcDbEntity*>(e), io);
    if (withXdata) {
        resbuf* x = nullptr;
        if (!apps) {
            x = e->xData(nullptr);
        } else {
            for (const resbuf* a = apps; a; a = a->rbnext) {
                // Nodes of apps that hold no string are passed over rather than ending the search.
                if (rbKindOf(a->restype) != RbKind::String || !a->resval.rstring)
                    continue;
                resbuf* part = nullptr;
                try {
                    part = e->xData(a->resval.rstring);
                } catch (...) {
                    // The parts gathered so far are not linked into s yet, so they are released
                    // here before the exception goes on.
                    zcutRelRb(x);
                    throw;
                }
                if (!part)
                    continue;
                if (!x)
                    x = part;
                else {
                    // One application's data may span several nodes, so the next part is hung on
                    // the last of them.
                    resbuf* t = x;
                    while (t->rbnext)
                        t = t->rbnext;
                    t->rbnext = part;
                }
                // "*" has already brought the data of all applications; names after it would only
                // repeat some.
                if (std::wstring(a->resval.rstring) == L"*")
                    break;
            }
        }
        // Without any data found there is no -3 group either.
        if (x) {
            s.add(zcutBuildList(-3, 0));
            // Linked directly because x is a whole chain. The tail stays on the -3 node, so
            // nothing may be added to s after this.
            s.tail->rbnext = x;
        }
    }
    return s.head;
}

// (0 type) (2 name) (70 flags) and the record's groups.
resbuf* tableEntryList(const ZcDbObject* rec)
{
    auto* r = ZcDbSymbolTableRecord::cast(rec);
    if (!r)
        return nullptr;
    RbSink s;
    std::string type = toUtf8(r->isA()->dxfName());
    s.str(0, type == "BLOCK_RECORD" ? "BLOCK" : type);
    s.str(2, toUtf8(r->name()));
    s.i16(70, r->flags());
    if (auto* l = ZcDbLayerTableRecord::cast(r)) {
        int c = l->color().colorIndex();
        // The sign carries the on/off state: colour 7 gives 7 for a layer that is on and -7 for
        // one that is off.
        s.i16(62, l->isOff() ? -c : c);
        // The slot and its object are tested first, so a layer whose linetype does not resolve is
        // listed as Continuous.
        auto* lt = l->linetypeObjectId().slot() && l->linetypeObjectId().slot()->obj
                       ? ZcDbSymbolTableRecord::cast(l->linetypeObjectId().slot()->obj)
                       : nullptr;
        s.str(6, toUtf8(lt ? lt->name() : L"Continuous"));
    } else if (auto* st = ZcDbTextStyleTableRecord::cast(r)) {
        s.real(40, st->textSize());
        s.real(41, st->xScale());
        s.str(3, toUtf8(st->fileNameConst()));
    } else if (auto* b = ZcDbBlockTableRecord::cast(r)) {
        double v[3] = {b->origin().x, b->origin().y, b->origin().z};
        s.add(zcutBuildList(10, v, 0));
    }
    return s.head;
}

} // namespace
} // namespace host

using namespace host;

resbuf* zcdbEntGet(const ads_name ent)
{
    ZcDbObjectId id;
    if (zcdbGetObjectId(id, ent) != Zcad::eOk || !id.isValid())
        return nullptr;
    return entityList(id.slot()->obj, false, nullptr);
}

resbuf* zcdbEntGetX(const ads_name ent, const resbuf* apps)
{
    ZcDbObjectId id;
    if (zcdbGetObjectId(id, ent) != Zcad::eOk || !id.isValid())
        return nullptr;
    return entityList(id.slot()->obj, true, apps);
}

namespace {
DatabaseImpl* working()
{
    return implOf(zcdbHostApplicationServices()->workingDatabase());
}

// The tables by the names the ADS functions give them.
ZcDbObjectId tableByName(DatabaseImpl* d, const std::wstring& n)
{
    // Upper-cased first, so "layer" and "LAYER" find the same table; an unknown name ends in the
    // null id below.
    std::wstring u = upper(n);
    if (u == L"LAYER")
        return d->layerTable;
    if (u == L"LTYPE")
        return d->linetypeTable;
    if (u == L"STYLE")
        return d->textStyleTable;
    if (u == L"BLOCK")
        return d->blockTable;
    if (u == L"APPID")
        return d->regAppTable;
    if (u == L"VIEW")
        return d->viewTable;
    if (u == L"DIMSTYLE")
        return d->dimStyleTable;
    if (u == L"UCS")
        return d->ucsTable;
    if (u == L"VPORT")
        return d->viewportTable;
    return {};
}
} // namespace

resbuf* zcdbTblSearch(const wchar_t* tblname, const wchar_t* sym, int)
{
    DatabaseImpl* d = working();
    if (!d || !tblname || !sym)
        return nullptr;
    ZcDbObjectId t = tableByName(d, tblname);
    // findRecord is called only with a table that was found.
    ZcDbObjectId r = t.isNull() ? ZcDbObjectId() : d->findRecord(t, sym);
    if (r.isNull())
        return nullptr;
    return tableEntryList(r.slot()->obj);
}

resbuf* zcdbTblNext(const wchar_t* tblname, int rewind)
{
    // The position lasts from call to call, which is how successive calls walk one table.
    static std::wstring lastTable;
    static std::size_t pos = 0;
    DatabaseImpl* d = working();
    if (!d || !tblname)
        return nullptr;
    ZcDbObjectId t = tableByName(d, tblname);
    auto* table = d->object<ZcDbSymbolTable>(t);
    if (!table)
        return nullptr;
    // Reached only once the table is found, so a call with an unknown name does not disturb a walk
    // in progress.
    if (rewind || !sameName(lastTable, tblname)) {
        lastTable = tblname;
        pos = 0;
    }
    const auto& ids = table->recordIds();
    // Erased records are stepped over. With records A, B (erased), C, the first call returns A and
    // leaves pos at 1, the second moves to 2, returns C and leaves 3, and the third returns null.
    // It stays null until a rewind, another table or a new record.
    while (pos < ids.size() && ids[pos].isErased())
        ++pos;
    if (pos >= ids.size())
        return nullptr;
    return tableEntryList(ids[pos++].slot()->obj);
}
