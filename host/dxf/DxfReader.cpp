// DxfReader.cpp - DXF text into a database.
//
// Not complete yet: the reader refuses every file with a clear error and
// leaves the database untouched, so that no caller mistakes a half-read
// drawing for a whole one.
#include "dxf/DxfIo.h"

#include <fstream>
#include <sstream>

namespace host {

Zcad::ErrorStatus readDxf(ZcDbDatabase&, std::string_view, DxfError& err)
{
    err = {0, "reading DXF drawings is not available yet"};
    return Zcad::eNotImplementedYet;
}

Zcad::ErrorStatus readDxfFile(ZcDbDatabase& db, const std::wstring& path, DxfError& err)
{
    std::string p = toUtf8(drawingPath(path));
    std::ifstream f(p, std::ios::binary);
    if (!f) {
        err = {0, "cannot open '" + p + "'"};
        return Zcad::eFileNotFound;
    }
    std::ostringstream ss;
    ss << f.rdbuf();
    std::string text = ss.str();
    return readDxf(db, text, err);
}

// Entity lists through the same field tables, into a resbuf chain.
namespace {
class RbSink : public Sink {
public:
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    void add(resbuf* rb)
    {
        if (!rb)
            return;
        (tail ? tail->rbnext : head) = rb;
        tail = rb;
    }
    void str(int code, const std::string& s) override { add(zcutBuildList(code == 0 ? RTDXF0 : code, fromUtf8(s).c_str(), 0)); }
    void real(int code, double v) override { add(zcutBuildList(code, v, 0)); }
    void i16(int code, int v) override { add(zcutBuildList(code, v, 0)); }
    void i32(int code, long long v) override { add(zcutBuildList(code, int(v), 0)); }
    void handle(int code, std::uint64_t h) override { add(zcutBuildList(code, handleText(h).c_str(), 0)); }
    void point(int code, const ZcGePoint3d& p, int) override
    {
        double v[3] = {p.x, p.y, p.z};
        if (rbKindOf(code) == RbKind::Point)
            add(zcutBuildList(code, v, 0));
    }
    void raw(int code, const std::string& value) override
    {
        if (rbKindOf(code) == RbKind::String)
            str(code, value);
    }
};

struct IoDb : Io {
    IoDb(Sink* s, DatabaseImpl* d) : Io(s) { setDb(d); }
};
} // namespace

resbuf* entityList(const ZcDbObject* obj, bool withXdata, const resbuf* apps)
{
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
    entityCommon(const_cast<ZcDbEntity*>(e), io, false);
    fieldsOf(const_cast<ZcDbEntity*>(e), io);
    if (withXdata) {
        resbuf* x = nullptr;
        if (!apps) {
            x = e->xData(nullptr);
        } else {
            for (const resbuf* a = apps; a; a = a->rbnext) {
                if (rbKindOf(a->restype) != RbKind::String || !a->resval.rstring)
                    continue;
                resbuf* part = e->xData(a->resval.rstring);
                if (!part)
                    continue;
                if (!x)
                    x = part;
                else {
                    resbuf* t = x;
                    while (t->rbnext)
                        t = t->rbnext;
                    t->rbnext = part;
                }
                if (std::wstring(a->resval.rstring) == L"*")
                    break;
            }
        }
        if (x) {
            s.add(zcutBuildList(-3, 0));
            s.tail->rbnext = x;
        }
    }
    return s.head;
}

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
        s.i16(62, l->isOff() ? -c : c);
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

// ---------------------------------------------------------------------------
void Auditor::error(AuditCode c, ZcDbHandle h, std::string msg) { mErrors.push_back({c, h, std::move(msg)}); }
void Auditor::fixed(AuditCode c, ZcDbHandle h, std::string msg) { mFixes.push_back({c, h, std::move(msg)}); }

void Auditor::run(ZcDbDatabase& db)
{
    DatabaseImpl* d = db.impl();
    for (ObjectSlot& s : d->slots) {
        if (!s.obj || s.erased)
            continue;
        if (s.handle >= d->seed)
            error(AuditCode::HandleAboveSeed, ZcDbHandle(s.handle), "handle at or above the handle seed");
        if (auto* e = ZcDbEntity::cast(s.obj)) {
            if (!d->object<ZcDbLayerTableRecord>(e->layerId()))
                error(AuditCode::UndefinedLayer, ZcDbHandle(s.handle), "entity without a defined layer");
            ZcDbExtents ext;
            if (e->getGeomExtents(ext) == Zcad::eOk)
                for (int i = 0; i < 3; ++i)
                    if (!std::isfinite(ext.minPoint()[i]) || !std::isfinite(ext.maxPoint()[i]))
                        error(AuditCode::NotFinite, ZcDbHandle(s.handle), "coordinate not finite");
        }
    }
}

std::string Auditor::report() const
{
    std::string r;
    for (auto& f : mErrors)
        r += "E" + std::to_string(int(f.code)) + " #" + toUtf8(f.handle.text()) + ": " + f.message + "\n";
    for (auto& f : mFixes)
        r += "F" + std::to_string(int(f.code)) + " #" + toUtf8(f.handle.text()) + ": " + f.message + "\n";
    return r;
}

} // namespace host
