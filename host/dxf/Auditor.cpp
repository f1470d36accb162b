// Auditor.cpp - the drawing auditor: what would make a drawing's file
// unreadable or wrong in another program, by coded findings.
//
// One pass over the objects in handle order. Each check either records an
// error, or, when fixing, repairs and records a fix; a finding that cannot
// be repaired stays an error. Repairs that change an object in place happen
// during the pass; erasing (a reference to a block that does not exist) is
// deferred to the end, so that no check sees half a repair.
#include "HostDxf.h"
#include "DxfIo.h"

#include "ZcCurveKernel.h"

#include <algorithm>
#include <cmath>

namespace host {

void Auditor::error(AuditCode c, ZcDbHandle h, std::string msg)
{
    mErrors.push_back({c, h, std::move(msg)});
}
void Auditor::fixed(AuditCode c, ZcDbHandle h, std::string msg)
{
    mFixes.push_back({c, h, std::move(msg)});
}

namespace {
bool live(const ZcDbObjectId& id)
{
    return id.slot() && id.slot()->obj && !id.slot()->erased && !id.slot()->undoneCreation;
}

template <class T> T* liveAs(const ZcDbObjectId& id)
{
    return live(id) ? T::cast(id.slot()->obj) : nullptr;
}

bool finite(const ZcGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// A curve the kernel refuses has no extents; its numbers tell why.
bool finiteCurve(const ZcDbEntity* e)
{
    auto* c = ZcDbCurve::cast(e);
    curve::Curve k;
    if (!c || !c->toKernel(k))
        return true;
    bool ok = finite(k.start) && finite(k.end) && finite(k.center) && std::isfinite(k.radius) &&
              std::isfinite(k.startParam) && std::isfinite(k.endParam) &&
              std::isfinite(k.majorAxis.x) && std::isfinite(k.majorAxis.y) &&
              std::isfinite(k.radiusRatio);
    for (const auto& v : k.vertices)
        ok = ok && finite(v.point) && std::isfinite(v.bulge);
    return ok;
}

// Opens an object for a repair without undo or lock checks.
struct WriteScope {
    explicit WriteScope(ZcDbObject* o) : obj(o), mode(o->openMode())
    {
        UndoAccess::setOpenMode(*o, ZcDb::kForWrite);
    }
    ~WriteScope() { UndoAccess::setOpenMode(*obj, mode); }
    ZcDbObject* obj;
    int mode;
};

class Pass {
public:
    Pass(Auditor& a, DatabaseImpl& d) : mA(a), mDb(d) {}

    void run()
    {
        standardRecords();
        std::vector<ObjectSlot*> order;
        for (ObjectSlot& s : mDb.slots)
            if (s.obj && !s.erased && !s.undoneCreation)
                order.push_back(&s);
        std::stable_sort(order.begin(), order.end(),
                         [](auto* a, auto* b) { return a->handle < b->handle; });
        for (ObjectSlot* s : order)
            object(*s);
        for (ZcDbObject* o : mErase) {
            WriteScope w(o);
            o->erase(true);
        }
    }

private:
    // Records a finding: repaired (fix given and fixing) or an error.
    template <class Fix>
    void finding(AuditCode c, const ObjectSlot& s, const std::string& msg, Fix fix)
    {
        if (mA.fixing()) {
            fix();
            mA.fixed(c, ZcDbHandle(s.handle), msg);
        } else {
            mA.error(c, ZcDbHandle(s.handle), msg);
        }
    }
    void error(AuditCode c, const ObjectSlot& s, const std::string& msg)
    {
        mA.error(c, ZcDbHandle(s.handle), msg);
    }

    // ---- 1xx structure.
    void standardRecords()
    {
        struct Need {
            const ZcDbObjectId* table;
            const wchar_t* name;
        };
        bool missing = false;
        for (Need n :
             {Need{&mDb.layerTable, L"0"}, Need{&mDb.linetypeTable, L"ByLayer"},
              Need{&mDb.linetypeTable, L"ByBlock"}, Need{&mDb.linetypeTable, L"Continuous"},
              Need{&mDb.textStyleTable, L"Standard"}, Need{&mDb.blockTable, ZCDB_MODEL_SPACE},
              Need{&mDb.blockTable, ZCDB_PAPER_SPACE}}) {
            if (!mDb.findRecord(*n.table, n.name).isNull())
                continue;
            missing = true;
            std::string msg = "standard record '" + toUtf8(n.name) + "' missing";
            if (mA.fixing())
                mA.fixed(AuditCode::MissingStandardRecord, ZcDbHandle(), msg);
            else
                mA.error(AuditCode::MissingStandardRecord, ZcDbHandle(), msg);
        }
        if (missing && mA.fixing()) {
            bool was = mDb.undoDisabled;
            mDb.undoDisabled = true;
            mDb.buildTables();
            mDb.undoDisabled = was;
        }
    }

    void object(ObjectSlot& s)
    {
        ZcDbObject* o = s.obj;
        if (mDb.find(s.handle) != &s)
            error(AuditCode::DuplicateHandle, s, "another object has the same handle");
        if (s.handle >= mDb.seed)
            error(AuditCode::HandleAboveSeed, s, "handle at or above the handle seed");
        owner(s);
        if (o->hostData() && !o->hostData()->xdata.empty())
            xdataApps(s);
        if (auto* e = ZcDbEntity::cast(o))
            entity(s, e);
        else if (auto* r = ZcDbSymbolTableRecord::cast(o))
            record(s, r);
        else if (auto* d = ZcDbDictionary::cast(o))
            dictionary(s, d);
        else if (auto* g = ZcDbGroup::cast(o))
            group(s, g);
        else if (auto* so = ZcDbSortentsTable::cast(o))
            sortents(s, so);
    }

    void owner(ObjectSlot& s)
    {
        ZcDbObject* o = s.obj;
        ZcDbObjectId own = o->ownerId();
        bool root = ZcDbSymbolTable::cast(o) || ZcDbObjectId(&s) == mDb.nod;
        if (root)
            return;
        if (!live(own)) {
            error(AuditCode::MissingOwner, s,
                  "owner " + toUtf8(own.handle().text()) + " does not exist");
            return;
        }
        ZcDbObject* ow = own.slot()->obj;
        ZcDbObjectId id(&s);
        bool listed = ow->extensionDictionary() == id;
        if (listed)
            ;
        else if (auto* t = ZcDbSymbolTable::cast(ow))
            listed = t->has(id);
        else if (auto* b = ZcDbBlockTableRecord::cast(ow))
            listed =
                std::find(b->entityIds().begin(), b->entityIds().end(), id) != b->entityIds().end();
        else if (auto* d = ZcDbDictionary::cast(ow))
            listed = d->has(id);
        else
            listed = true; // vertices, attributes: their owners keep them by pointer
        if (!listed)
            error(AuditCode::OwnerMismatch, s,
                  "not listed by its owner " + toUtf8(own.handle().text()));
    }

    // ---- 2xx references.
    void xdataApps(ObjectSlot& s)
    {
        for (const std::wstring& app : s.obj->xDataApplications()) {
            if (!mDb.findRecord(mDb.regAppTable, app).isNull())
                continue;
            finding(AuditCode::UnregisteredXDataApp, s,
                    "extended data of unregistered application '" + toUtf8(app) + "'", [&] {
                        auto* t = mDb.object<ZcDbSymbolTable>(mDb.regAppTable);
                        auto* r = new ZcDbRegAppTableRecord;
                        r->setName(app.c_str());
                        WriteScope w(t);
                        if (t->add(r) != Zcad::eOk)
                            delete r;
                        else
                            r->close();
                    });
        }
    }

    void entity(ObjectSlot& s, ZcDbEntity* e)
    {
        if (!liveAs<ZcDbLayerTableRecord>(e->layerId()))
            finding(AuditCode::UndefinedLayer, s, "layer is not defined", [&] {
                WriteScope w(e);
                e->setLayer(mDb.layerZero);
            });
        if (!liveAs<ZcDbLinetypeTableRecord>(e->linetypeId()))
            finding(AuditCode::UndefinedLinetype, s, "linetype is not defined", [&] {
                WriteScope w(e);
                e->setLinetype(mDb.byLayer);
            });
        ZcDbObjectId style;
        auto* text = ZcDbText::cast(e);
        auto* mtext = ZcDbMText::cast(e);
        if (text || mtext) {
            // No style at all is the standard one (the file says "Standard").
            style = text ? text->textStyle() : mtext->textStyle();
            if (!style.isNull() && !liveAs<ZcDbTextStyleTableRecord>(style))
                finding(AuditCode::UndefinedTextStyle, s, "text style is not defined", [&] {
                    WriteScope w(e);
                    ZcDbObjectId standard = mDb.findRecord(mDb.textStyleTable, L"Standard");
                    text ? text->setTextStyle(standard) : mtext->setTextStyle(standard);
                });
        }
        if (text) {
            if (!(text->height() >= 0) || !std::isfinite(text->height()))
                error(AuditCode::InvalidTextHeight, s, "text height is negative or not a number");
            if (!(text->widthFactor() > 0) || !std::isfinite(text->widthFactor()))
                error(AuditCode::InvalidWidthFactor, s, "width factor is not positive");
        }
        if (auto* ref = ZcDbBlockReference::cast(e)) {
            if (!liveAs<ZcDbBlockTableRecord>(ref->blockTableRecord())) {
                if (mA.fixing()) {
                    mErase.push_back(ref);
                    mA.fixed(AuditCode::UndefinedBlock, ZcDbHandle(s.handle),
                             "block reference to no block erased");
                } else {
                    error(AuditCode::UndefinedBlock, s,
                          "block reference to a block that does not exist");
                }
            }
            ZcGeScale3d sc = ref->scaleFactors();
            for (double f : {sc.sx, sc.sy, sc.sz})
                if (!(std::abs(f) > 0) || !std::isfinite(f)) {
                    error(AuditCode::InvalidScale, s, "scale factor is zero or not a number");
                    break;
                }
        }
        geometry(s, e);
    }

    void record(ObjectSlot& s, ZcDbSymbolTableRecord* r)
    {
        const std::wstring& n = r->name();
        if (!validRecordName(n))
            error(AuditCode::InvalidName, s, "record name '" + toUtf8(n) + "' is not valid");
        if (auto* l = ZcDbLayerTableRecord::cast(r)) {
            std::uint16_t c = l->color().colorIndex();
            if (c < 1 || c > 255)
                finding(AuditCode::InvalidColor, s,
                        "layer colour " + std::to_string(c) + " is not a colour", [&] {
                            ZcCmColor seven;
                            seven.setColorIndex(7);
                            WriteScope w(l);
                            l->setColor(seven);
                        });
            if (!liveAs<ZcDbLinetypeTableRecord>(l->linetypeObjectId()))
                finding(AuditCode::UndefinedLinetype, s, "layer linetype is not defined", [&] {
                    WriteScope w(l);
                    l->setLinetypeObjectId(mDb.continuous);
                });
        }
    }

    void dictionary(ObjectSlot& s, ZcDbDictionary* d)
    {
        std::vector<std::wstring> dangling;
        for (const auto& en : d->entries())
            if (!en.id.slot() || !en.id.slot()->obj || en.id.slot()->undoneCreation)
                dangling.push_back(en.key);
        for (const std::wstring& key : dangling)
            finding(AuditCode::DanglingDictionaryEntry, s,
                    "entry '" + toUtf8(key) + "' names no object", [&] {
                        WriteScope w(d);
                        d->remove(key.c_str());
                    });
    }

    void group(ObjectSlot& s, ZcDbGroup* g)
    {
        std::vector<ZcDbObjectId> dangling;
        for (const ZcDbObjectId& m : g->memberIds())
            if (!m.slot() || !m.slot()->obj || m.slot()->undoneCreation ||
                !ZcDbEntity::cast(m.slot()->obj))
                dangling.push_back(m);
        for (const ZcDbObjectId& m : dangling)
            finding(AuditCode::DanglingGroupMember, s,
                    "member " + toUtf8(m.handle().text()) + " is no entity", [&] {
                        WriteScope w(g);
                        g->remove(m);
                    });
    }

    void sortents(ObjectSlot& s, ZcDbSortentsTable* st)
    {
        std::vector<ZcDbSortentsTable::Pair> keep;
        for (const auto& p : st->pairs())
            if (p.entity.slot() && p.entity.slot()->obj && !p.entity.slot()->undoneCreation)
                keep.push_back(p);
        if (keep.size() != st->pairs().size())
            finding(AuditCode::DanglingSortentsEntry, s,
                    "draw order names entities that do not exist", [&] {
                        WriteScope w(st);
                        st->setPairsRaw(std::move(keep));
                    });
    }

    // ---- 4xx geometry.
    void geometry(ObjectSlot& s, ZcDbEntity* e)
    {
        ZcDbExtents ext;
        bool hasExtents = e->getGeomExtents(ext) == Zcad::eOk;
        if (hasExtents ? !finite(ext.minPoint()) || !finite(ext.maxPoint()) : !finiteCurve(e))
            error(AuditCode::NotFinite, s, "coordinate not finite");
        if (auto* c = ZcDbCircle::cast(e); c && !(c->radius() > 1e-9))
            error(AuditCode::DegenerateGeometry, s, "circle radius is not positive");
        if (auto* a = ZcDbArc::cast(e); a && !(a->radius() > 1e-9))
            error(AuditCode::DegenerateGeometry, s, "arc radius is not positive");
        int vertices = -1;
        if (auto* p = ZcDbPolyline::cast(e))
            vertices = int(p->numVerts());
        else if (auto* pb = ZcDbPolylineBase::cast(e))
            vertices = pb->numVertices();
        if (vertices >= 0 && vertices < 2)
            error(AuditCode::TooFewVertices, s,
                  "polyline with " + std::to_string(vertices) + " vertices");
        if (auto* h = ZcDbHatch::cast(e))
            for (const auto& l : h->loops())
                if (l.vertices.size() < 2) {
                    error(AuditCode::TooFewVertices, s,
                          "hatch boundary with fewer than 2 vertices");
                    break;
                }
    }

    Auditor& mA;
    DatabaseImpl& mDb;
    std::vector<ZcDbObject*> mErase;
};
} // namespace

void Auditor::run(ZcDbDatabase& db)
{
    Pass(*this, *db.impl()).run();
}

std::string Auditor::report() const
{
    std::string r;
    for (auto& f : mErrors)
        r += "E" + std::to_string(int(f.code)) + " #" + toUtf8(f.handle.text()) + ": " + f.message +
             "\n";
    for (auto& f : mFixes)
        r += "F" + std::to_string(int(f.code)) + " #" + toUtf8(f.handle.text()) + ": " + f.message +
             "\n";
    return r;
}

} // namespace host
