// DxfWriter.cpp - the database as DXF AC1027 text, and entity lists.
//
// Output is deterministic: tables, blocks and entities in their stored
// order, objects by handle with the named object dictionary first.
#include "dxf/DxfIo.h"

#include "db/EntityList.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace host {

namespace {
void commonHead(const ZcDbObject* o, const char* type, Sink& s, bool dimstyle = false)
{
    s.str(0, type);
    s.handle(dimstyle ? 105 : 5, o->handle().value());
    if (ObjectData* d = o->hostData(); d && !d->reactors.empty()) {
        s.str(102, "{ACAD_REACTORS");
        for (const ZcDbObjectId& r : d->reactors)
            s.handle(330, r.handle().value());
        s.str(102, "}");
    }
    ZcDbObjectId xd = o->extensionDictionary();
    if (!xd.isNull() && xd.isValid() && !xd.isErased()) {
        s.str(102, "{ACAD_XDICTIONARY");
        s.handle(360, xd.handle().value());
        s.str(102, "}");
    }
    s.handle(330, o->ownerId().handle().value());
}

void tail(const ZcDbObject* o, Sink& s)
{
    ObjectData* d = o->hostData();
    if (!d)
        return;
    for (const auto& g : d->extra)
        if (g.code >= 0)
            s.raw(g.code, g.value);
    if (!d->xdata.empty()) {
        resbuf* rb = xdataToChain(d->xdata, nullptr);
        for (resbuf* r = rb; r; r = r->rbnext) {
            switch (rbKindOf(r->restype)) {
            case RbKind::String: s.str(r->restype, toUtf8(r->resval.rstring)); break;
            case RbKind::Real: s.real(r->restype, r->resval.rreal); break;
            case RbKind::Point:
                s.point(r->restype, {r->resval.rpoint[0], r->resval.rpoint[1], r->resval.rpoint[2]}, 3);
                break;
            case RbKind::Int16: s.i16(r->restype, r->resval.rint); break;
            case RbKind::Int32: s.i32(r->restype, r->resval.rlong); break;
            case RbKind::Binary: {
                static const char* hex = "0123456789ABCDEF";
                std::string h;
                for (int k = 0; k < r->resval.rbinary.clen; ++k) {
                    auto c = std::uint8_t(r->resval.rbinary.buf[k]);
                    h += hex[c >> 4];
                    h += hex[c & 15];
                }
                s.str(r->restype, h);
                break;
            }
            default: break;
            }
        }
        zcutRelRb(rb);
    }
}

bool live(const ZcDbObjectId& id) { return id.slot() && id.slot()->obj && !id.slot()->erased; }

class Writer {
public:
    Writer(const ZcDbDatabase& db, std::string& out) : mDb(*db.impl()), mOut(out), mSink(out) {}

    void run()
    {
        header();
        mSink.str(0, "SECTION");
        mSink.str(2, "CLASSES");
        mSink.str(0, "ENDSEC");
        tables();
        blocks();
        entities();
        objects();
        mSink.str(0, "EOF");
    }

private:
    void hvar(const char* name) { mSink.str(9, name); }

    std::wstring recName(const ZcDbObjectId& id, const wchar_t* def)
    {
        auto* r = mDb.object<ZcDbSymbolTableRecord>(id);
        return r ? r->name() : def;
    }

    void header()
    {
        const HeaderVars& h = mDb.header;
        mSink.str(0, "SECTION");
        mSink.str(2, "HEADER");
        hvar("$ACADVER");
        mSink.str(1, "AC1027");
        hvar("$DWGCODEPAGE");
        mSink.str(3, "ANSI_1252");
        hvar("$INSBASE");
        mSink.point(10, h.insbase, 3);
        hvar("$EXTMIN");
        mSink.point(10, h.extmin, 3);
        hvar("$EXTMAX");
        mSink.point(10, h.extmax, 3);
        hvar("$LIMMIN");
        mSink.point(10, {h.limmin.x, h.limmin.y, 0}, 2);
        hvar("$LIMMAX");
        mSink.point(10, {h.limmax.x, h.limmax.y, 0}, 2);
        hvar("$LTSCALE");
        mSink.real(40, h.ltscale);
        hvar("$TEXTSIZE");
        mSink.real(40, h.textsize);
        hvar("$CLAYER");
        mSink.str(8, toUtf8(recName(h.clayer, L"0")));
        hvar("$CELTYPE");
        mSink.str(6, toUtf8(recName(h.celtype, L"ByLayer")));
        hvar("$CECOLOR");
        mSink.i16(62, h.cecolor.colorIndex());
        hvar("$TEXTSTYLE");
        mSink.str(7, toUtf8(recName(h.textstyle, L"Standard")));
        hvar("$DIMSTYLE");
        mSink.str(2, toUtf8(recName(h.dimstyle, L"Standard")));
        hvar("$LUPREC");
        mSink.i16(70, h.luprec);
        hvar("$PDMODE");
        mSink.i16(70, h.pdmode);
        hvar("$PDSIZE");
        mSink.real(40, h.pdsize);
        hvar("$TILEMODE");
        mSink.i16(70, h.tilemode ? 1 : 0);
        hvar("$UCSORG");
        mSink.point(10, h.ucsorg, 3);
        hvar("$UCSXDIR");
        mSink.point(10, {h.ucsxdir.x, h.ucsxdir.y, h.ucsxdir.z}, 3);
        hvar("$UCSYDIR");
        mSink.point(10, {h.ucsydir.x, h.ucsydir.y, h.ucsydir.z}, 3);
        hvar("$INSUNITS");
        mSink.i16(70, h.insunits);
        for (const auto& f : h.foreign) {
            mSink.str(9, f.first);
            for (const auto& g : f.second)
                mSink.raw(g.code, g.value);
        }
        hvar("$HANDSEED");
        mSink.handle(5, mDb.seed);
        mSink.str(0, "ENDSEC");
    }

    void tables()
    {
        mSink.str(0, "SECTION");
        mSink.str(2, "TABLES");
        for (ZcDbObjectId t : {mDb.viewportTable, mDb.linetypeTable, mDb.layerTable, mDb.textStyleTable,
                               mDb.viewTable, mDb.ucsTable, mDb.regAppTable, mDb.dimStyleTable, mDb.blockTable}) {
            auto* table = mDb.object<ZcDbSymbolTable>(t);
            if (!table)
                continue;
            commonHead(table, "TABLE", mSink);
            // The table name precedes its handle in files: rewrite the head.
            std::vector<ZcDbObjectId> recs;
            for (const ZcDbObjectId& r : table->recordIds())
                if (live(r))
                    recs.push_back(r);
            mSink.str(100, "AcDbSymbolTable");
            mSink.i16(70, int(recs.size()));
            if (t == mDb.dimStyleTable) {
                mSink.str(100, "AcDbDimStyleTable");
                mSink.i16(71, 0);
            }
            tail(table, mSink);
            for (const ZcDbObjectId& r : recs)
                record(mDb.object<ZcDbSymbolTableRecord>(r));
            mSink.str(0, "ENDTAB");
        }
        mSink.str(0, "ENDSEC");
    }

    void record(ZcDbSymbolTableRecord* r)
    {
        std::string type = toUtf8(r->isA()->dxfName());
        commonHead(r, type.c_str(), mSink, type == "DIMSTYLE");
        mSink.str(100, "AcDbSymbolTableRecord");
        if (auto* l = ZcDbLayerTableRecord::cast(r)) {
            mSink.str(100, "AcDbLayerTableRecord");
            mSink.str(2, toUtf8(l->name()));
            mSink.i16(70, l->flags());
            int c = l->color().colorIndex();
            mSink.i16(62, l->isOff() ? -c : c);
            if (l->color().isByColor())
                mSink.i32(420, l->color().rgb());
            mSink.str(6, toUtf8(recName(l->linetypeObjectId(), L"Continuous")));
            if (!l->isPlottable())
                mSink.i16(290, 0);
            mSink.i16(370, l->lineWeight());
        } else if (auto* lt = ZcDbLinetypeTableRecord::cast(r)) {
            mSink.str(100, "AcDbLinetypeTableRecord");
            mSink.str(2, toUtf8(lt->name()));
            mSink.i16(70, lt->flags());
            mSink.str(3, toUtf8(lt->commentsConst()));
            mSink.i16(72, 65);
            mSink.i16(73, lt->numDashes());
            mSink.real(40, lt->patternLength());
            for (int i = 0; i < lt->numDashes(); ++i) {
                mSink.real(49, lt->dashLengthAt(i));
                mSink.i16(74, 0);
            }
        } else if (auto* st = ZcDbTextStyleTableRecord::cast(r)) {
            mSink.str(100, "AcDbTextStyleTableRecord");
            mSink.str(2, toUtf8(st->name()));
            mSink.i16(70, st->flags());
            mSink.real(40, st->textSize());
            mSink.real(41, st->xScale());
            mSink.real(50, st->obliquingAngle() * 180.0 / M_PI);
            mSink.i16(71, st->flagBits());
            mSink.real(42, st->priorSize());
            mSink.str(3, toUtf8(st->fileNameConst()));
            mSink.str(4, toUtf8(st->bigFontFileNameConst()));
        } else if (auto* vp = ZcDbViewportTableRecord::cast(r)) {
            mSink.str(100, "AcDbViewportTableRecord");
            mSink.str(2, toUtf8(vp->name()));
            mSink.i16(70, vp->flags());
            mSink.point(10, {vp->lowerLeftCorner().x, vp->lowerLeftCorner().y, 0}, 2);
            mSink.point(11, {vp->upperRightCorner().x, vp->upperRightCorner().y, 0}, 2);
            mSink.point(12, {vp->centerPoint().x, vp->centerPoint().y, 0}, 2);
            mSink.point(13, {0, 0, 0}, 2);
            mSink.point(14, {10, 10, 0}, 2);
            mSink.point(15, {10, 10, 0}, 2);
            ZcGeVector3d d = vp->viewDirection();
            mSink.point(16, {d.x, d.y, d.z}, 3);
            mSink.point(17, vp->target(), 3);
            mSink.real(40, vp->height());
            mSink.real(41, vp->height() > 0 ? vp->width() / vp->height() : 1.0);
            mSink.real(42, vp->lensLength());
            mSink.real(43, vp->frontClipDistance());
            mSink.real(44, vp->backClipDistance());
            mSink.real(50, 0.0);
            mSink.real(51, vp->viewTwist() * 180.0 / M_PI);
            mSink.i16(71, vp->viewMode());
            mSink.i16(72, 1000);
            mSink.i16(73, 1);
            mSink.i16(74, 3);
            mSink.i16(75, 0);
            mSink.i16(76, 0);
            mSink.i16(77, 0);
            mSink.i16(78, 0);
            mSink.i16(281, vp->renderMode());
        } else if (auto* v = ZcDbViewTableRecord::cast(r)) {
            mSink.str(100, "AcDbViewTableRecord");
            mSink.str(2, toUtf8(v->name()));
            mSink.i16(70, v->flags() | (v->isPaperspaceView() ? 1 : 0));
            mSink.real(40, v->height());
            mSink.point(10, {v->centerPoint().x, v->centerPoint().y, 0}, 2);
            mSink.real(41, v->width());
            ZcGeVector3d d = v->viewDirection();
            mSink.point(11, {d.x, d.y, d.z}, 3);
            mSink.point(12, v->target(), 3);
            mSink.real(42, v->lensLength());
            mSink.real(43, v->frontClipDistance());
            mSink.real(44, v->backClipDistance());
            mSink.real(50, v->viewTwist() * 180.0 / M_PI);
            mSink.i16(71, v->viewMode());
            mSink.i16(281, v->renderMode());
            mSink.i16(72, 0);
        } else if (auto* u = ZcDbUCSTableRecord::cast(r)) {
            mSink.str(100, "AcDbUCSTableRecord");
            mSink.str(2, toUtf8(u->name()));
            mSink.i16(70, u->flags());
            mSink.point(10, u->origin(), 3);
            mSink.point(11, {u->xAxis().x, u->xAxis().y, u->xAxis().z}, 3);
            mSink.point(12, {u->yAxis().x, u->yAxis().y, u->yAxis().z}, 3);
            mSink.i16(79, 0);
        } else if (auto* a = ZcDbRegAppTableRecord::cast(r)) {
            mSink.str(100, "AcDbRegAppTableRecord");
            mSink.str(2, toUtf8(a->name()));
            mSink.i16(70, a->flags());
        } else if (auto* ds = ZcDbDimStyleTableRecord::cast(r)) {
            mSink.str(100, "AcDbDimStyleTableRecord");
            mSink.str(2, toUtf8(ds->name()));
            mSink.i16(70, ds->flags());
            for (auto& v2 : ds->dimvars())
                mSink.real(v2.first, v2.second);
        } else if (auto* b = ZcDbBlockTableRecord::cast(r)) {
            mSink.str(100, "AcDbBlockTableRecord");
            mSink.str(2, toUtf8(b->name()));
            mSink.handle(340, b->layoutId.handle().value());
            mSink.i16(70, 0);
            mSink.i16(280, 1);
            mSink.i16(281, 0);
        }
        tail(r, mSink);
    }

    void blocks()
    {
        mSink.str(0, "SECTION");
        mSink.str(2, "BLOCKS");
        auto* bt = mDb.object<ZcDbSymbolTable>(mDb.blockTable);
        for (const ZcDbObjectId& id : bt->recordIds()) {
            if (!live(id))
                continue;
            auto* b = mDb.object<ZcDbBlockTableRecord>(id);
            bool paper = id == mDb.paperSpace;
            mSink.str(0, "BLOCK");
            mSink.handle(5, b->blockBeginHandle);
            mSink.handle(330, b->handle().value());
            mSink.str(100, "AcDbEntity");
            if (paper)
                mSink.i16(67, 1);
            mSink.str(8, "0");
            mSink.str(100, "AcDbBlockBegin");
            mSink.str(2, toUtf8(b->name()));
            mSink.i16(70, b->isAnonymous() ? 1 : 0);
            mSink.point(10, b->origin(), 3);
            mSink.str(3, toUtf8(b->name()));
            mSink.str(1, "");
            if (!b->isLayout())
                for (const ZcDbObjectId& e : b->entityIds())
                    entity(e, false);
            mSink.str(0, "ENDBLK");
            mSink.handle(5, b->blockEndHandle);
            mSink.handle(330, b->handle().value());
            mSink.str(100, "AcDbEntity");
            if (paper)
                mSink.i16(67, 1);
            mSink.str(8, "0");
            mSink.str(100, "AcDbBlockEnd");
        }
        mSink.str(0, "ENDSEC");
    }

    void entities()
    {
        mSink.str(0, "SECTION");
        mSink.str(2, "ENTITIES");
        for (ZcDbObjectId space : {mDb.modelSpace, mDb.paperSpace}) {
            auto* b = mDb.object<ZcDbBlockTableRecord>(space);
            if (b)
                for (const ZcDbObjectId& e : b->entityIds())
                    entity(e, space == mDb.paperSpace);
        }
        mSink.str(0, "ENDSEC");
    }

    void entity(const ZcDbObjectId& id, bool paper)
    {
        if (!live(id))
            return;
        ZcDbObject* o = id.slot()->obj;
        auto* e = ZcDbEntity::cast(o);
        if (!e)
            return;
        std::string type = dxfTypeOf(e);
        commonHead(e, type.c_str(), mSink);
        if (auto* p = ZcDbProxyEntity::cast(e)) {
            for (const auto& g : p->groups())
                mSink.raw(g.code, g.value);
            tail(e, mSink);
            return;
        }
        writeFields(e, paper);
        tail(e, mSink);
        if (auto* pl = ZcDbPolylineBase::cast(e)) {
            for (ZcDbEntity* v : pl->vertexObjects())
                if (!v->isErased()) {
                    commonHead(v, "VERTEX", mSink);
                    writeFields(v, paper);
                    tail(v, mSink);
                }
            seqend(pl->seqendHandle(), e, paper);
        }
        if (auto* br = ZcDbBlockReference::cast(e); br && !br->attributes().empty()) {
            for (ZcDbAttribute* a : br->attributes())
                if (!a->isErased()) {
                    commonHead(a, "ATTRIB", mSink);
                    writeFields(a, paper);
                    tail(a, mSink);
                }
            seqend(br->seqendHandle(), e, paper);
        }
    }

    void writeFields(ZcDbEntity* e, bool paper)
    {
        IoWithDb io(&mSink, &mDb);
        entityCommon(e, io, paper);
        fieldsOf(e, io);
    }

    void seqend(std::uint64_t h, ZcDbEntity* owner, bool paper)
    {
        mSink.str(0, "SEQEND");
        mSink.handle(5, h);
        mSink.handle(330, owner->handle().value());
        mSink.str(100, "AcDbEntity");
        if (paper)
            mSink.i16(67, 1);
        mSink.str(8, toUtf8(owner->layerName()));
    }

    void objects()
    {
        mSink.str(0, "SECTION");
        mSink.str(2, "OBJECTS");
        std::vector<ObjectSlot*> objs;
        for (ObjectSlot& s : mDb.slots) {
            if (!s.obj || s.erased || s.undoneCreation)
                continue;
            if (ZcDbEntity::cast(s.obj) || ZcDbSymbolTable::cast(s.obj) || ZcDbSymbolTableRecord::cast(s.obj))
                continue;
            objs.push_back(&s);
        }
        std::stable_sort(objs.begin(), objs.end(), [&](ObjectSlot* a, ObjectSlot* b) {
            bool ra = ZcDbObjectId(a) == mDb.nod, rb = ZcDbObjectId(b) == mDb.nod;
            if (ra != rb)
                return ra;
            return a->handle < b->handle;
        });
        for (ObjectSlot* s : objs)
            object(s->obj);
        mSink.str(0, "ENDSEC");
    }

    void object(ZcDbObject* o)
    {
        std::string type = dxfTypeOf(o);
        commonHead(o, type.c_str(), mSink);
        if (auto* p = ZcDbProxyObject::cast(o)) {
            for (const auto& g : p->groups())
                mSink.raw(g.code, g.value);
        } else if (auto* d = ZcDbDictionary::cast(o)) {
            mSink.str(100, "AcDbDictionary");
            if (d->isTreatElementsAsHard())
                mSink.i16(280, 1);
            mSink.i16(281, d->mergeStyle());
            for (const auto& en : d->entries())
                if (live(en.id)) {
                    mSink.str(3, toUtf8(en.key));
                    mSink.handle(d->isTreatElementsAsHard() ? 360 : 350, en.id.handle().value());
                }
        } else if (auto* x = ZcDbXrecord::cast(o)) {
            mSink.str(100, "AcDbXrecord");
            mSink.i16(280, x->mergeStyle());
            for (const resbuf* r = x->data(); r; r = r->rbnext) {
                switch (rbKindOf(r->restype)) {
                case RbKind::String: mSink.str(r->restype, toUtf8(r->resval.rstring)); break;
                case RbKind::Real: mSink.real(r->restype, r->resval.rreal); break;
                case RbKind::Point:
                    mSink.point(r->restype, {r->resval.rpoint[0], r->resval.rpoint[1], r->resval.rpoint[2]}, 3);
                    break;
                case RbKind::Int16: mSink.i16(r->restype, r->resval.rint); break;
                case RbKind::Int32: mSink.i32(r->restype, r->resval.rlong); break;
                case RbKind::Int64: mSink.i32(r->restype, r->resval.mnInt64); break;
                default: break;
                }
            }
        } else if (auto* g = ZcDbGroup::cast(o)) {
            mSink.str(100, "AcDbGroup");
            mSink.str(300, toUtf8(g->description()));
            mSink.i16(70, g->isAnonymous() ? 1 : 0);
            mSink.i16(71, g->isSelectable() ? 1 : 0);
            for (const ZcDbObjectId& m : g->memberIds())
                if (live(m))
                    mSink.handle(340, m.handle().value());
        } else if (auto* st = ZcDbSortentsTable::cast(o)) {
            mSink.str(100, "AcDbSortentsTable");
            mSink.handle(330, st->blockId().handle().value());
            for (const auto& p : st->pairs())
                if (live(p.entity)) {
                    mSink.handle(331, p.entity.handle().value());
                    mSink.handle(5, p.sortHandle);
                }
        }
        tail(o, mSink);
    }

    struct IoWithDb : Io {
        IoWithDb(Sink* s, DatabaseImpl* d) : Io(s) { setDb(d); }
    };

    DatabaseImpl& mDb;
    std::string& mOut;
    TextSink mSink;
};
} // namespace

Zcad::ErrorStatus writeDxf(const ZcDbDatabase& db, std::string& out)
{
    out.clear();
    Writer(db, out).run();
    return Zcad::eOk;
}

std::wstring drawingPath(const std::wstring& path)
{
    if (path.size() >= 4) {
        std::wstring ext = upper(path.substr(path.size() - 4));
        if (ext == L".DWG")
            return path.substr(0, path.size() - 4) + L".dxf";
    }
    return path;
}

Zcad::ErrorStatus writeDxfFile(const ZcDbDatabase& db, const std::wstring& path, DxfError& err)
{
    std::string text;
    writeDxf(db, text);
    std::string target = toUtf8(drawingPath(path));
    std::string tmp = target + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) {
            err = {0, "cannot create '" + target + "'"};
            return Zcad::eFileAccessErr;
        }
        f.write(text.data(), std::streamsize(text.size()));
        f.close();
        if (!f) {
            std::remove(tmp.c_str());
            err = {0, "cannot write '" + target + "'"};
            return Zcad::eFileWriteError;
        }
    }
    if (std::rename(tmp.c_str(), target.c_str()) != 0) {
        std::remove(tmp.c_str());
        err = {0, "cannot replace '" + target + "'"};
        return Zcad::eFileWriteError;
    }
    return Zcad::eOk;
}

std::string DxfError::text() const
{
    return line > 0 ? "line " + std::to_string(line) + ": " + message : message;
}

} // namespace host
