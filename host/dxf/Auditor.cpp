// Auditor.cpp - the drawing auditor: what would make a drawing's file
// unreadable or wrong in another program, by coded findings.
//
// One pass over the objects in handle order. Each check either records an
// error, or, when fixing, repairs and records a fix; a finding that cannot
// be repaired stays an error. Repairs that change an object in place happen
// during the pass; erasing (a reference to a block that does not exist) is
// deferred to the end, so that no check sees half a repair.
//
// The DXF reader runs the pass with fixing on every drawing it reads, so a
// repair here must keep what the file holds (an owner is set to the
// container that lists the object, a name no program accepts is renamed, a
// zero scale factor becomes the 1 the file could have left out, a normal of
// zero length the (0, 0, 1)), and the pass must stay linear in the number
// of objects.
#include "HostDxf.h"
#include "DxfIo.h"
#include "host_drawing/BlockNesting.h"
#include "host_drawing/HeaderTable.h"
#include "host_drawing/KeptHandles.h"

#include "ZcCurveKernel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace host {

void Auditor::error(AuditCode c, ZcDbHandle h, std::string msg, bool repairable)
{
    mErrors.push_back({c, h, std::move(msg), repairable});
}
void Auditor::fixed(AuditCode c, ZcDbHandle h, std::string msg)
{
    mFixes.push_back({c, h, std::move(msg)});
}

namespace {
bool live(const ObjectSlot& s)
{
    return s.obj && !s.erased && !s.undoneCreation;
}
bool live(const ZcDbObjectId& id)
{
    return id.slot() && live(*id.slot());
}
// Whether id names an object that is there, erased or not: what a list
// names that is gone for good is taken out of it.
bool present(const ZcDbObjectId& id)
{
    return id.slot() && id.slot()->obj && !id.slot()->undoneCreation;
}

// An object, not a function: the sort and the merge over a million slots
// call it inline.
constexpr auto byHandle = [](const ObjectSlot* a, const ObjectSlot* b) {
    return a->handle < b->handle;
};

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

// Opens an object for a repair without lock checks. In an undo group (the
// AUDIT command's) the object is recorded first, so that the repair is
// undone with the command; a drawing being read records nothing.
class Pass {
public:
    Pass(Auditor& a, DatabaseImpl& d) : mA(a), mDb(d) {}

    void run()
    {
        standardRecords();
        headerValues();
        mOrder = liveByHandle();
        collectListers();
        blockLoops();
        for (std::size_t i = 0; i < mOrder.size(); ++i)
            object(*mOrder[i], i);
        layoutLinks();
        for (ZcDbObject* o : mErase) {
            WriteScope w(*o);
            o->erase(true);
        }
        renameInKeptLayers();
    }

private:
    // An entity of an erased block (or a vertex or attribute of one) goes
    // with its block, as the file leaves both out: erasing a block record
    // leaves its entities as they were, so that U brings the block back
    // whole, and the audit does not take them for objects of no owner.
    static bool goneWithBlock(const ObjectSlot& s)
    {
        const ObjectSlot* owner = s.obj->ownerId().slot();
        if (owner && owner->obj && !owner->erased && ZcDbEntity::cast(owner->obj))
            owner = owner->obj->ownerId().slot();
        return owner && owner->obj && owner->erased && ZcDbBlockTableRecord::cast(owner->obj) &&
               ZcDbEntity::cast(s.obj);
    }

    // The live objects by handle; objects of one handle (a file's duplicate)
    // in slot order.
    std::vector<ObjectSlot*> liveByHandle() const
    {
        std::vector<ObjectSlot*> order;
        order.reserve(mDb.slots.size());
        for (ObjectSlot& s : mDb.slots)
            if (live(s) && !goneWithBlock(s))
                order.push_back(&s);
        // Objects are made in handle order: a drawing built in a session
        // needs no sort, and one read from a file nearly none.
        if (!std::is_sorted(order.begin(), order.end(), byHandle) && !mergeRuns(order))
            sortByHandle(order);
        return order;
    }

    // A read from a file makes a slot for each handle an object refers to
    // before the object itself (the tables the header names, the owners in
    // the objects section), and a file may list a block's entities in
    // another order than their handles': the list in slot order is a few
    // runs in handle order. Each is merged into those before it, stably, so
    // that objects of one handle keep slot order, with a buffer of the
    // shorter side at most (the audit on open runs while the whole drawing
    // is held). False, with order as it was, when the runs are many.
    static bool mergeRuns(std::vector<ObjectSlot*>& order)
    {
        constexpr std::size_t kMostRuns = 64;
        std::vector<std::size_t> ends;
        for (std::size_t i = 1; i < order.size(); ++i)
            if (order[i]->handle < order[i - 1]->handle) {
                if (ends.size() == kMostRuns)
                    return false;
                ends.push_back(i);
            }
        ends.push_back(order.size());
        for (std::size_t k = 1; k < ends.size(); ++k)
            std::inplace_merge(order.begin(), order.begin() + std::ptrdiff_t(ends[k - 1]),
                               order.begin() + std::ptrdiff_t(ends[k]), byHandle);
        return true;
    }

    // A stable sort by the handle's bytes, low to high, over the bytes some
    // handle uses (three for most drawings): a few linear passes do what a
    // comparison sort does in twenty-odd. The sort goes over the handles
    // next to each other (each with its slot), not through a pointer to
    // each slot per step; the list goes while they are sorted, so that the
    // sort takes no more memory at its peak than the keys.
    static void sortByHandle(std::vector<ObjectSlot*>& order)
    {
        struct Key {
            std::uint64_t handle;
            ObjectSlot* slot;
        };
        const std::size_t n = order.size();
        std::vector<Key> keys(n);
        std::uint64_t all = 0;
        for (std::size_t i = 0; i < n; ++i) {
            keys[i] = {order[i]->handle, order[i]};
            all |= order[i]->handle;
        }
        std::vector<ObjectSlot*>().swap(order);
        {
            std::vector<Key> spare(n);
            for (int shift = 0; shift < 64 && (all >> shift) != 0; shift += 8) {
                std::size_t start[257] = {};
                for (const Key& k : keys)
                    ++start[((k.handle >> shift) & 0xff) + 1];
                for (int d = 0; d < 256; ++d)
                    start[d + 1] += start[d];
                for (const Key& k : keys)
                    spare[start[(k.handle >> shift) & 0xff]++] = k;
                keys.swap(spare);
            }
        }
        order.reserve(n);
        for (const Key& k : keys)
            order.push_back(k.slot);
    }

    // Records a finding: repaired (fix given and fixing) or an error.
    template <class Fix>
    void finding(AuditCode c, const ObjectSlot& s, const std::string& msg, Fix fix)
    {
        if (mA.fixing()) {
            fix();
            mA.fixed(c, ZcDbHandle(s.handle), msg);
        } else {
            mA.error(c, ZcDbHandle(s.handle), msg, true);
        }
    }
    // The same with what the repair did told after the finding.
    template <class Fix>
    void finding(AuditCode c, const ObjectSlot& s, const std::string& msg, const std::string& done,
                 Fix fix)
    {
        finding(c, s, mA.fixing() ? msg + "; " + done : msg, fix);
    }
    void error(AuditCode c, const ObjectSlot& s, const std::string& msg)
    {
        mA.error(c, ZcDbHandle(s.handle), msg);
    }

    // ---- Who lists whom.
    // The first container that holds each object by id: tables their
    // records, block records their entities, dictionaries their entries,
    // objects their extension dictionaries, and objects kept as read the
    // objects their owner groups (350-369) name. Kept beside mOrder, so the
    // owner checks need no search through a container: a byte for each
    // object, the number of its lister among the few containers that list
    // most objects (the audit on open runs while a drawing of millions of
    // objects is held).
    void collectListers()
    {
        mListerCode.assign(mOrder.size(), 0);
        for (ObjectSlot* s : mOrder) {
            ZcDbObject* o = s->obj;
            list(o->extensionDictionary(), s);
            // Objects owned through handles kept as read (an image's
            // reactor, an unread object's entries): a known entity of the
            // survey has none, and is passed by at the cost of a test.
            if (const ObjectData* d = o->hostData(); !plainEntity(o) || (d && !d->extra().empty()))
                forEachKeptOwnerHandle(
                    *o, [&](std::uint64_t h) { list(ZcDbObjectId(mDb.find(h)), s); });
            if (plainEntity(o))
                continue;
            if (auto* t = ZcDbSymbolTable::cast(o))
                for (const ZcDbObjectId& r : t->recordIds())
                    list(r, s);
            else if (auto* b = ZcDbBlockTableRecord::cast(o))
                for (const ZcDbObjectId& e : b->entityIds())
                    list(e, s);
            else if (auto* d = ZcDbDictionary::cast(o))
                for (const auto& en : d->entries())
                    list(en.id, s);
        }
    }
    // The place of s in mOrder, or mOrder.size() for an object whose handle
    // an object before it holds (only the first of them has a lister).
    // Containers list their objects mostly in handle order, so the place
    // after the last one found is tried first.
    std::size_t indexOf(const ObjectSlot* s)
    {
        std::size_t i = mNextIndex;
        if (i >= mOrder.size() || mOrder[i] != s) {
            auto it = std::lower_bound(
                mOrder.begin(), mOrder.end(), s->handle,
                [](const ObjectSlot* a, std::uint64_t h) { return a->handle < h; });
            if (it == mOrder.end() || *it != s)
                return mOrder.size();
            i = std::size_t(it - mOrder.begin());
        } else if (i > 0 && mOrder[i - 1]->handle == s->handle) {
            return mOrder.size();
        }
        mNextIndex = i + 1;
        return i;
    }
    void list(const ZcDbObjectId& id, ObjectSlot* by)
    {
        if (!live(id) || id.slot() == by)
            return;
        std::size_t i = indexOf(id.slot());
        if (i >= mListerCode.size() || mListerCode[i])
            return;
        // Containers list their objects in long runs: by is mostly the last.
        if (by != mLastLister) {
            mLastLister = by;
            auto [at, added] = mListerCodes.try_emplace(by, kManyListers);
            if (added && mListers.size() < kManyListers) {
                at->second = std::uint8_t(mListers.size());
                mListers.push_back(by);
            }
            mLastCode = at->second;
        }
        mListerCode[i] = mLastCode;
        if (mLastCode == kManyListers)
            mMoreListers.emplace(i, by);
    }
    // The lister of mOrder[i].
    ObjectSlot* listerOf(std::size_t i) const
    {
        if (i > 0 && mOrder[i - 1]->handle == mOrder[i]->handle)
            return nullptr;
        const std::uint8_t code = mListerCode[i];
        return code == kManyListers ? mMoreListers.at(i) : mListers[code];
    }

    // Whether o is an entity of a class none of the checks below looks at
    // more closely (points, lines, faces: most of a survey drawing). Asked
    // once for a run of objects of one class.
    bool plainEntity(const ZcDbObject* o)
    {
        const ZcRxClass* c = o->isA();
        if (c != mPlainClass) {
            mPlainClass = c;
            mPlain = c->isDerivedFrom(ZcDbEntity::desc());
            for (const ZcRxClass* special :
                 {ZcDbProxyEntity::desc(), ZcDbText::desc(), ZcDbMText::desc(),
                  ZcDbBlockReference::desc(), ZcDbCircle::desc(), ZcDbArc::desc(),
                  ZcDbPolyline::desc(), ZcDbPolylineBase::desc(), ZcDbHatch::desc(),
                  ZcDbLeader::desc()})
                mPlain = mPlain && !c->isDerivedFrom(special);
        }
        return mPlain;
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
                mA.error(AuditCode::MissingStandardRecord, ZcDbHandle(), msg, true);
        }
        if (missing && mA.fixing()) {
            bool was = mDb.undoDisabled;
            mDb.undoDisabled = true;
            mDb.buildTables();
            mDb.undoDisabled = was;
        }
    }

    // ---- 3xx properties of the drawing as a whole. The setters and the
    // reader keep these in range; a value out of it came some other way.
    void headerValues()
    {
        for (const HeaderVariable& row : headerVariables()) {
            if (row.type == HeaderType::Record)
                continue; // the records named are the references' checks
            HeaderNumbers n = row.get(mDb.header);
            if (row.takes(n))
                continue;
            std::string msg = row.refusal(n);
            if (mA.fixing()) {
                row.set(mDb.headerForWrite(), row.def);
                mA.fixed(AuditCode::InvalidHeaderVariable, ZcDbHandle(),
                         msg + "; set to " + row.valueText(row.def));
            } else {
                mA.error(AuditCode::InvalidHeaderVariable, ZcDbHandle(), msg, true);
            }
        }
    }

    // mOrder[i].
    void object(ObjectSlot& s, std::size_t i)
    {
        ZcDbObject* o = s.obj;
        if (mDb.find(s.handle) != &s)
            error(AuditCode::DuplicateHandle, s, "another object has the same handle");
        if (s.handle >= mDb.seed)
            finding(AuditCode::HandleAboveSeed, s, "handle at or above the handle seed",
                    "seed raised above it", [&] { mDb.seed = s.handle + 1; });
        owner(s, i);
        if (o->hostData() && !o->hostData()->xdata.empty()) {
            if (!xdataAppsRegistered(o->hostData()->xdata, mDb))
                xdataApps(s);
            if (!xdataListsBalanced(o->hostData()->xdata.view()))
                xdataLists(s);
        }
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
        else if (auto* p = ZcDbProxyObject::cast(o); p && layoutGroups(*p).part != kNone)
            mLayouts.push_back(&s);
    }

    void owner(ObjectSlot& s, std::size_t i)
    {
        ZcDbObject* o = s.obj;
        ZcDbObjectId own = o->ownerId();
        bool root = !plainEntity(o) && (ZcDbSymbolTable::cast(o) || ZcDbObjectId(&s) == mDb.nod);
        if (root)
            return;
        ObjectSlot* lister = listerOf(i);
        auto ownText = [&] { return toUtf8(own.handle().text()); };
        if (!live(own)) {
            std::string msg =
                own.isNull() ? std::string("no owner") : "owner #" + ownText() + " does not exist";
            if (lister)
                finding(AuditCode::MissingOwner, s, msg, owned(lister), [&] {
                    WriteScope w(*o);
                    UndoAccess::setOwnerRaw(*o, ZcDbObjectId(lister));
                });
            else if (adoptable(o))
                adopt(AuditCode::MissingOwner, s, msg + " and nothing lists it",
                      mDb.object<ZcDbDictionary>(mDb.nod));
            else
                error(AuditCode::MissingOwner, s, msg);
            return;
        }
        ZcDbObject* ow = own.slot()->obj;
        if (lister == own.slot() || listedBy(ZcDbObjectId(&s), ow))
            return;
        std::string msg = "not listed by its owner #" + ownText();
        if (lister)
            finding(AuditCode::OwnerMismatch, s, msg, owned(lister), [&] {
                WriteScope w(*o);
                UndoAccess::setOwnerRaw(*o, ZcDbObjectId(lister));
            });
        else if (auto* d = ZcDbDictionary::cast(ow); adoptable(o) && d && d != o)
            adopt(AuditCode::OwnerMismatch, s, msg, d);
        else if (adoptable(o))
            adopt(AuditCode::OwnerMismatch, s, msg, mDb.object<ZcDbDictionary>(mDb.nod));
        else
            error(AuditCode::OwnerMismatch, s, msg);
    }

    // Whether the owner ow holds the object id (the slow way, for an object
    // whose first lister is not its owner).
    static bool listedBy(const ZcDbObjectId& id, ZcDbObject* ow)
    {
        if (ow->extensionDictionary() == id)
            return true;
        if (auto* t = ZcDbSymbolTable::cast(ow))
            return t->has(id);
        if (auto* b = ZcDbBlockTableRecord::cast(ow))
            return std::find(b->entityIds().begin(), b->entityIds().end(), id) !=
                   b->entityIds().end();
        if (auto* d = ZcDbDictionary::cast(ow))
            return d->has(id);
        return true; // vertices, attributes: their owners keep them by pointer
    }

    static std::string owned(const ObjectSlot* lister)
    {
        return "owner set to #" + toUtf8(ZcDbHandle(lister->handle).text()) + ", which lists it";
    }

    // Objects of the OBJECTS section: nothing but a dictionary entry makes
    // them part of the drawing. Entities and records have their place from
    // the file's structure.
    static bool adoptable(const ZcDbObject* o)
    {
        return !ZcDbEntity::cast(o) && !ZcDbSymbolTableRecord::cast(o) && !ZcDbSymbolTable::cast(o);
    }

    // Keeps an object nobody lists in dictionary d (its owner, when that is
    // a dictionary, else the named object dictionary), under the first free
    // anonymous key ("*A1", "*A2", ...), and makes d its owner.
    void adopt(AuditCode c, ObjectSlot& s, const std::string& msg, ZcDbDictionary* d)
    {
        if (!d) {
            error(c, s, msg);
            return;
        }
        std::wstring key;
        for (int n = 1; key.empty() || d->has(key.c_str()); ++n)
            key = L"*A" + std::to_wstring(n);
        finding(c, s, msg,
                "kept in dictionary #" + toUtf8(d->handle().text()) + " as '" + toUtf8(key) + "'",
                [&] {
                    WriteScope w(*d), ws(*s.obj);
                    d->appendEntryRaw(key, ZcDbObjectId(&s));
                    UndoAccess::setOwnerRaw(*s.obj, d->objectId());
                });
    }

    // ---- 2xx references.
    void xdataApps(ObjectSlot& s)
    {
        for (const std::wstring& app : s.obj->xDataApplications()) {
            if (!mDb.findRecord(mDb.regAppTable, app).isNull())
                continue;
            // A name no table can hold cannot be registered, and dropping
            // the application's data would lose it.
            if (!validRecordName(app) || app.find(L'\0') != std::wstring::npos) {
                error(AuditCode::UnregisteredXDataApp, s,
                      "extended data of application '" + toUtf8(app) +
                          "', a name no table can hold");
                continue;
            }
            finding(AuditCode::UnregisteredXDataApp, s,
                    "extended data of unregistered application '" + toUtf8(app) + "'",
                    "application registered", [&] {
                        auto* t = mDb.object<ZcDbSymbolTable>(mDb.regAppTable);
                        auto* r = new ZcDbRegAppTableRecord;
                        r->setName(app.c_str());
                        WriteScope w(*t);
                        if (t->add(r) != Zcad::eOk)
                            delete r;
                        else
                            r->close();
                    });
        }
    }

    // Lists of extended data that other programs refuse to read: each
    // application's mended as they would be read, keeping every value.
    void xdataLists(ObjectSlot& s)
    {
        ZcDbObject* o = s.obj;
        std::string blob(o->hostData()->xdata.view());
        const std::vector<XdataListFaults> faults = balanceXdataLists(blob);
        for (const XdataListFaults& f : faults) {
            std::string found, done;
            auto add = [&](int n, const char* one, const char* many, const char* fixed) {
                if (n == 0)
                    return;
                found +=
                    (found.empty() ? "" : ", ") + std::to_string(n) + " " + (n == 1 ? one : many);
                done += (done.empty() ? "" : ", ") + std::string(fixed);
            };
            add(f.unopened, "'}' without its '{'", "'}' without their '{'", "removed");
            add(f.unclosed, "list not closed", "lists not closed", "closed at the end of its data");
            add(f.notMarkers, "1002 group that is no list marker",
                "1002 groups that are no list marker", "kept as 1000 strings");
            const std::string msg = "extended data of application '" + f.app + "': " + found;
            if (!mA.fixing()) {
                error(AuditCode::InvalidXData, s, msg);
                continue;
            }
            mA.fixed(AuditCode::InvalidXData, ZcDbHandle(s.handle), msg + "; " + done);
        }
        if (mA.fixing() && !faults.empty()) {
            WriteScope w(*o);
            o->hostDataRef().xdata = XdataBytes(blob);
        }
    }

    void entity(ObjectSlot& s, ZcDbEntity* e)
    {
        if (!liveAs<ZcDbLayerTableRecord>(e->layerId()))
            finding(AuditCode::UndefinedLayer, s, "layer is not defined", "set to '0'", [&] {
                WriteScope w(*e);
                e->setLayer(mDb.layerZero);
            });
        if (!liveAs<ZcDbLinetypeTableRecord>(e->linetypeId()))
            finding(AuditCode::UndefinedLinetype, s, "linetype is not defined", "set to ByLayer",
                    [&] {
                        WriteScope w(*e);
                        e->setLinetype(mDb.byLayer);
                    });
        if (plainEntity(e)) {
            geometry(s, e);
            return;
        }
        ZcDbObjectId style;
        auto* text = ZcDbText::cast(e);
        auto* mtext = ZcDbMText::cast(e);
        if (text || mtext) {
            // No style at all is the standard one (the file says "Standard").
            style = text ? text->textStyle() : mtext->textStyle();
            if (!style.isNull() && !liveAs<ZcDbTextStyleTableRecord>(style))
                finding(AuditCode::UndefinedTextStyle, s, "text style is not defined",
                        "set to Standard", [&] {
                            WriteScope w(*e);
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
                    mA.error(AuditCode::UndefinedBlock, ZcDbHandle(s.handle),
                             "block reference to a block that does not exist", true);
                }
            }
            scale(s, ref);
        }
        geometry(s, e);
    }

    // A reference that makes a block hold itself (directly or through other
    // blocks) leaves the block no extents and no drawing: it goes.
    void blockLoops()
    {
        auto name = [](const ObjectSlot* b) {
            return "'" + toUtf8(static_cast<ZcDbBlockTableRecord*>(b->obj)->name()) + "'";
        };
        for (const LoopingReference& loop : loopingReferences(mDb)) {
            ZcDbObject* ref = loop.reference->obj;
            const ObjectSlot* to = loop.to;
            const std::string what = ZcDbBlockReference::cast(ref)
                                         ? "reference to block " + name(to)
                                         : "dimension drawn by block " + name(to);
            const std::string msg = to == loop.block ? what + " inside that block"
                                                     : what + " inside block " + name(loop.block) +
                                                           ", which " + name(to) + " holds";
            finding(AuditCode::BlockNestsItself, *loop.reference, msg, "erased",
                    [&] { mErase.push_back(ref); });
        }
    }

    // A zero factor is one other programs read as 1, the factor a file
    // leaves out; a factor that is not a number has no reading.
    void scale(ObjectSlot& s, ZcDbBlockReference* ref)
    {
        ZcGeScale3d sc = ref->scaleFactors();
        double* f[3] = {&sc.sx, &sc.sy, &sc.sz};
        std::string zero;
        for (int i = 0; i < 3; ++i) {
            if (!std::isfinite(*f[i])) {
                error(AuditCode::InvalidScale, s, "scale factor is not a number");
                return;
            }
            if (*f[i] == 0) {
                zero += zero.empty() ? "" : ", ";
                zero += "xyz"[i];
                *f[i] = 1;
            }
        }
        if (!zero.empty())
            finding(AuditCode::InvalidScale, s, "zero scale factor (" + zero + ")", "set to 1",
                    [&] {
                        WriteScope w(*ref);
                        ref->setScaleFactors(sc);
                    });
    }

    void record(ObjectSlot& s, ZcDbSymbolTableRecord* r)
    {
        const std::wstring& n = r->name();
        auto* style = ZcDbTextStyleTableRecord::cast(r);
        if (!validRecordName(n) && !(n.empty() && style && (style->flags() & 1)) &&
            !dependentName(r))
            rename(s, r);
        if (ZcDbBlockTableRecord::cast(r))
            mBlockRecords.push_back(&s);
        if (auto* lt = ZcDbLinetypeTableRecord::cast(r))
            countFits(s, std::size_t(lt->numDashes()), "dashes", 73);
        if (auto* l = ZcDbLayerTableRecord::cast(r)) {
            std::uint16_t c = l->color().colorIndex();
            if (c < 1 || c > 255)
                finding(AuditCode::InvalidColor, s,
                        "layer colour " + std::to_string(c) + " is not a colour", "set to 7", [&] {
                            ZcCmColor seven;
                            seven.setColorIndex(7);
                            WriteScope w(*l);
                            l->setColor(seven);
                        });
            if (!liveAs<ZcDbLinetypeTableRecord>(l->linetypeObjectId()))
                finding(AuditCode::UndefinedLinetype, s, "layer linetype is not defined",
                        "set to Continuous", [&] {
                            WriteScope w(*l);
                            l->setLinetypeObjectId(mDb.continuous);
                        });
        }
    }

    // The name of a record that an external reference brought ("BASE|KERB",
    // flag 16): "|" parts the reference's name from the record's own.
    static bool dependentName(const ZcDbSymbolTableRecord* r)
    {
        const auto* b = ZcDbBlockTableRecord::cast(r);
        if (!(b ? b->isDependent() : r->isDependent()))
            return false;
        std::wstring n = r->name();
        if (n.empty() || n.front() == L'|' || n.back() == L'|')
            return false;
        std::replace(n.begin(), n.end(), L'|', L'_');
        return validRecordName(n);
    }

    // A name no program accepts (one a lost code page turned into "?"s):
    // each character names exclude becomes "_", and a number follows when
    // the table has the name already. Entities keep the record.
    void rename(ObjectSlot& s, ZcDbSymbolTableRecord* r)
    {
        std::wstring base = r->name().substr(0, 240);
        for (std::size_t i = 0; i < base.size(); ++i)
            if (std::wcschr(L"<>/\\\":;?|,=`", base[i]) || (base[i] == L'*' && i > 0))
                base[i] = L'_';
        if (base.empty())
            base = L"_";
        std::wstring name = base;
        ZcDbObjectId table = r->ownerId();
        for (int n = 2; !mDb.findRecord(table, name).isNull(); ++n)
            name = base + L"_" + std::to_wstring(n);
        finding(AuditCode::InvalidName, s, "name '" + toUtf8(r->name()) + "' is not valid",
                "renamed '" + toUtf8(name) + "'", [&] {
                    WriteScope w(*r);
                    if (ZcDbLayerTableRecord::cast(r))
                        mRenamedLayers.emplace(upper(r->name()), toUtf8(name));
                    r->setName(name.c_str());
                });
    }

    // Entities kept as read name their layer in their own groups, and so do
    // entities with a layer group out of its place, kept as read too (other
    // programs read the last layer group of an entity).
    void renameInKeptLayers()
    {
        if (mRenamedLayers.empty())
            return;
        auto rename = [&](std::vector<ZcDbProxyEntity::Group>& groups) {
            for (auto& g : groups)
                if (g.code == 8)
                    if (auto it = mRenamedLayers.find(upper(fromUtf8(g.value)));
                        it != mRenamedLayers.end())
                        g.value = it->second;
        };
        for (ObjectSlot* s : mOrder) {
            if (!ZcDbEntity::cast(s->obj))
                continue;
            if (auto* p = ZcDbProxyEntity::cast(s->obj))
                rename(p->groups());
            if (ObjectData* d = s->obj->hostData(); d && !d->extra().empty())
                rename(d->extraRef());
        }
    }

    void dictionary(ObjectSlot& s, ZcDbDictionary* d)
    {
        // Taken out by id: a read file's key may hold a character (a NUL) that
        // a look-up by key cannot reach. Dangling entries that share an id go
        // one per call, first first, as they were listed.
        std::vector<ZcDbDictionary::Entry> dangling;
        for (const auto& en : d->entries())
            if (!present(en.id))
                dangling.push_back(en);
        for (const ZcDbDictionary::Entry& en : dangling)
            finding(AuditCode::DanglingDictionaryEntry, s,
                    "entry '" + toUtf8(en.key) + "' names no object", "entry removed", [&] {
                        WriteScope w(*d);
                        d->remove(en.id);
                    });
    }

    void group(ObjectSlot& s, ZcDbGroup* g)
    {
        std::vector<ZcDbObjectId> dangling;
        for (const ZcDbObjectId& m : g->memberIds())
            if (!present(m) || !ZcDbEntity::cast(m.slot()->obj))
                dangling.push_back(m);
        for (const ZcDbObjectId& m : dangling)
            finding(AuditCode::DanglingGroupMember, s,
                    "member #" + toUtf8(m.handle().text()) + " is no entity", "member removed",
                    [&] {
                        WriteScope w(*g);
                        g->remove(m);
                    });
    }

    void sortents(ObjectSlot& s, ZcDbSortentsTable* st)
    {
        auto exists = [](const ZcDbSortentsTable::Pair& p) { return present(p.entity); };
        // A copy only for a repair: the table of a large drawing has a place
        // for each of its entities.
        const auto& pairs = st->pairs();
        if (std::all_of(pairs.begin(), pairs.end(), exists))
            return;
        std::vector<ZcDbSortentsTable::Pair> keep;
        std::copy_if(pairs.begin(), pairs.end(), std::back_inserter(keep), exists);
        finding(AuditCode::DanglingSortentsEntry, s, "draw order names entities that do not exist",
                "their places removed", [&] {
                    WriteScope w(*st);
                    st->setPairsRaw(std::move(keep));
                });
    }

    // ---- Layouts and their blocks, after the pass. A layout (kept as
    // read) names its block record in the 330 of its AcDbLayout part, and
    // the record names the layout in its 340; readers find each through the
    // other, so both must hold. A record's link mends its layout's first (a
    // file whose records had no handle, or other ones, names them in its
    // layouts by handles that are gone), then a layout's link its record's.
    // What is left over is kept, not dropped: a layout that no record takes
    // gets a block of its own (its plot settings, its tab stay), a layout's
    // block that no layout takes a layout (readers drop the block, and what
    // it holds, otherwise); a link of any other record to no layout goes.
    static constexpr std::size_t kNone = std::size_t(-1);
    struct LayoutGroups {
        std::size_t part = kNone; // the AcDbLayout marker
        std::size_t link = kNone; // the 330 after it
        std::size_t end = 0;      // the group after the part
    };
    static LayoutGroups layoutGroups(const ZcDbProxyObject& p)
    {
        LayoutGroups at;
        const auto& g = p.groups();
        if (p.originalDxfName() != L"LAYOUT")
            return at;
        for (at.end = 0; at.end < g.size(); ++at.end) {
            const auto& x = g[at.end];
            if (at.part == kNone) {
                if (x.code == 100 && x.value == "AcDbLayout")
                    at.part = at.end;
            } else if (x.code == 100 || x.code == 102 || x.code == 1001) {
                break;
            } else if (x.code == 330 && at.link == kNone) {
                at.link = at.end;
            }
        }
        return at;
    }
    static ZcDbProxyObject* layoutOf(const ObjectSlot* s)
    {
        return static_cast<ZcDbProxyObject*>(s->obj);
    }
    static ZcDbBlockTableRecord* recordOf(const ObjectSlot* s)
    {
        return static_cast<ZcDbBlockTableRecord*>(s->obj);
    }
    static std::string hex(std::uint64_t h) { return toUtf8(handleText(h)); }

    // The handle a layout's link names (0 for none) and the live block
    // record of that handle.
    std::uint64_t linkOf(const ObjectSlot* layout) const
    {
        LayoutGroups at = layoutGroups(*layoutOf(layout));
        std::uint64_t h = 0;
        if (at.link != kNone)
            parseHandle(layoutOf(layout)->groups()[at.link].value, h);
        return h;
    }
    ObjectSlot* recordNamed(const ObjectSlot* layout) const
    {
        ObjectSlot* s = mDb.find(linkOf(layout));
        return s && live(*s) && ZcDbBlockTableRecord::cast(s->obj) ? s : nullptr;
    }
    // What is wrong with a layout's link that names no record naming it.
    std::string layoutFault(const ObjectSlot* layout) const
    {
        std::uint64_t h = linkOf(layout);
        const ObjectSlot* s = mDb.find(h);
        if (!h)
            return "layout names no block record";
        if (!s || !live(*s))
            return "layout's block record #" + hex(h) + " does not exist";
        if (!ZcDbBlockTableRecord::cast(s->obj))
            return "layout's block record #" + hex(h) + " is no block record";
        return "layout's block record #" + hex(h) + " does not name it";
    }
    static void setLink(ObjectSlot* layout, const ObjectSlot* record)
    {
        ZcDbProxyObject* p = layoutOf(layout);
        LayoutGroups at = layoutGroups(*p);
        WriteScope w(*p);
        ZcDbProxyEntity::Group link{330, hex(record->handle)};
        if (at.link != kNone)
            p->groups()[at.link] = link;
        else
            p->groups().insert(p->groups().begin() + std::ptrdiff_t(at.end), link);
    }
    static void setLayout(ObjectSlot* record, ObjectSlot* layout)
    {
        WriteScope w(*record->obj);
        recordOf(record)->layoutId = layout ? ZcDbObjectId(layout) : ZcDbObjectId();
    }

    void layoutLinks()
    {
        std::unordered_set<const ObjectSlot*> paired;
        std::unordered_set<const ObjectSlot*> layouts(mLayouts.begin(), mLayouts.end());
        auto layoutNamed = [&](const ObjectSlot* record) -> ObjectSlot* {
            ZcDbObjectId id = recordOf(record)->layoutId;
            return live(id) && layouts.count(id.slot()) ? id.slot() : nullptr;
        };
        // From the records' links.
        for (ObjectSlot* r : mBlockRecords) {
            ObjectSlot* l = layoutNamed(r);
            if (!l || paired.count(l))
                continue;
            ObjectSlot* named = recordNamed(l);
            // A layout whose own record names it too: this record's link
            // is the one astray.
            if (named != r && named && layoutNamed(named) == l)
                continue;
            if (named != r)
                finding(AuditCode::DanglingLayoutLink, *l, layoutFault(l),
                        "set to #" + hex(r->handle) + ", the block record naming it",
                        [&] { setLink(l, r); });
            paired.insert(l);
            paired.insert(r);
        }
        // From the layouts' links.
        std::unordered_map<const ObjectSlot*, ObjectSlot*> naming; // record -> layout
        for (ObjectSlot* l : mLayouts)
            if (ObjectSlot* r = paired.count(l) ? nullptr : recordNamed(l))
                naming.try_emplace(r, l);
        std::vector<std::pair<ObjectSlot*, std::string>> orphans; // layouts' blocks, why
        for (ObjectSlot* r : mBlockRecords) {
            if (paired.count(r))
                continue;
            ZcDbObjectId was = recordOf(r)->layoutId;
            auto it = naming.find(r);
            // Readers drop a layout's block that no layout names, when the
            // drawing has layouts (one without any gets its layouts made).
            bool needs = recordOf(r)->isLayout() && !mLayouts.empty();
            if (it == naming.end() && was.isNull() && !needs)
                continue;
            std::string fault = "block record names no layout";
            if (!was.isNull()) {
                fault = "layout #" + hex(was.slot()->handle) + " of the block record ";
                fault += !live(was)                   ? "does not exist"
                         : !layouts.count(was.slot()) ? "is no layout"
                                                      : "is another's";
            }
            if (it == naming.end() && needs) {
                orphans.emplace_back(r, fault);
                continue;
            }
            if (it == naming.end()) {
                finding(AuditCode::DanglingLayoutLink, *r, fault, "link removed",
                        [&] { setLayout(r, nullptr); });
                continue;
            }
            ObjectSlot* l = it->second;
            finding(AuditCode::DanglingLayoutLink, *r, fault,
                    "set to #" + hex(l->handle) + ", the layout naming it",
                    [&] { setLayout(r, l); });
            paired.insert(l);
            paired.insert(r);
        }
        // Layouts that no record takes, and layouts' blocks left without one.
        for (ObjectSlot* l : mLayouts)
            if (!paired.count(l))
                blockForLayout(*l, paired);
        for (const auto& [r, fault] : orphans)
            if (!paired.count(r))
                layoutForBlock(*r, fault);
    }

    // A layout for a layout's block that has none, made as the drawing's
    // other layouts are (their plot settings, a paper one's first), named
    // and put last among the tabs, in their dictionary.
    void layoutForBlock(ObjectSlot& r, const std::string& fault)
    {
        const ObjectSlot* like = mLayouts.front();
        for (const ObjectSlot* l : mLayouts)
            if (!isModelLayout(*layoutOf(l))) {
                like = l;
                break;
            }
        auto* dict = liveAs<ZcDbDictionary>(layoutOf(like)->ownerId());
        if (!dict) {
            error(AuditCode::DanglingLayoutLink, r, fault);
            return;
        }
        int tab = 0;
        for (const ObjectSlot* l : mLayouts)
            if (std::size_t at = field(*layoutOf(l), 71); at != kNone)
                tab = std::max(tab, std::atoi(layoutOf(l)->groups()[at].value.c_str()) + 1);
        auto taken = [&](const std::wstring& key) {
            return std::any_of(dict->entries().begin(), dict->entries().end(),
                               [&](const auto& en) { return sameName(en.key, key); });
        };
        std::wstring name = ZcDbObjectId(&r) == mDb.modelSpace ? L"Model" : L"";
        for (int n = 1; name.empty() || taken(name); ++n)
            name = L"Layout" + std::to_wstring(n);
        finding(AuditCode::DanglingLayoutLink, r, fault,
                "layout '" + toUtf8(name) + "' made for it", [&] {
                    const auto& from = layoutOf(like)->groups();
                    auto* p = new ZcDbProxyObject;
                    p->setOriginalDxfName(L"LAYOUT");
                    p->groups().assign(from.begin(),
                                       std::find_if(from.begin(), from.end(),
                                                    [](const auto& g) { return g.code == 1001; }));
                    ZcDbObjectId id;
                    WriteScope w(*dict);
                    if (dict->setAt(name.c_str(), p, id) != Zcad::eOk) {
                        delete p;
                        return;
                    }
                    if (std::size_t at = field(*p, 1); at != kNone)
                        p->groups()[at].value = toUtf8(name);
                    if (std::size_t at = field(*p, 71); at != kNone)
                        p->groups()[at].value = std::to_string(tab);
                    setLink(id.slot(), &r);
                    p->close();
                    setLayout(&r, id.slot());
                });
    }
    // The place of the first group of the code in a layout's AcDbLayout
    // part.
    static std::size_t field(const ZcDbProxyObject& p, int code)
    {
        LayoutGroups at = layoutGroups(p);
        for (std::size_t i = at.part; at.part != kNone && i < at.end; ++i)
            if (p.groups()[i].code == code)
                return i;
        return kNone;
    }
    static bool isModelLayout(const ZcDbProxyObject& p)
    {
        std::size_t at = field(p, 1);
        return at != kNone && sameName(fromUtf8(p.groups()[at].value), L"Model");
    }

    // A layout's own block: model space for the model's layout when model
    // space has none, else a new paper space block.
    void blockForLayout(ObjectSlot& l, std::unordered_set<const ObjectSlot*>& paired)
    {
        std::string fault = layoutFault(&l) + " and no block record names it";
        if (isModelLayout(*layoutOf(&l)) && !paired.count(mDb.modelSpace.slot()) &&
            live(mDb.modelSpace)) {
            ObjectSlot* ms = mDb.modelSpace.slot();
            finding(AuditCode::DanglingLayoutLink, l, fault,
                    "set to model space #" + hex(ms->handle), [&] {
                        setLink(&l, ms);
                        setLayout(ms, &l);
                    });
            paired.insert(ms);
            return;
        }
        auto* table = mDb.object<ZcDbSymbolTable>(mDb.blockTable);
        if (!table) {
            error(AuditCode::DanglingLayoutLink, l, fault);
            return;
        }
        std::wstring name;
        for (int n = 0; name.empty() || !mDb.findRecord(mDb.blockTable, name).isNull(); ++n)
            name = ZCDB_PAPER_SPACE + std::to_wstring(n);
        std::string made = "block record '" + toUtf8(name) + "' made for it";
        finding(AuditCode::DanglingLayoutLink, l, fault, made, [&] {
            auto* r = new ZcDbBlockTableRecord;
            r->setName(name.c_str());
            r->layoutId = ZcDbObjectId(&l);
            ZcDbObjectId id;
            WriteScope w(*table);
            if (table->add(id, r) != Zcad::eOk) {
                delete r;
                return;
            }
            r->close();
            setLink(&l, id.slot());
        });
    }

    // ---- 4xx geometry.
    void geometry(ObjectSlot& s, ZcDbEntity* e)
    {
        if (!finiteExtents(e))
            error(AuditCode::NotFinite, s, "coordinate not finite");
        normal(s, e);
        if (plainEntity(e))
            return;
        // A radius of 0 is a point other programs write and read; a
        // negative one is no circle at all.
        if (auto* c = ZcDbCircle::cast(e); c && !(c->radius() >= 0))
            error(AuditCode::DegenerateGeometry, s, "circle radius is negative");
        if (auto* a = ZcDbArc::cast(e); a && !(a->radius() >= 0))
            error(AuditCode::DegenerateGeometry, s, "arc radius is negative");
        int vertices = -1;
        if (auto* p = ZcDbPolyline::cast(e))
            vertices = int(p->numVerts());
        else if (auto* pb = ZcDbPolylineBase::cast(e))
            vertices = pb->numVertices();
        if (vertices >= 0 && vertices < 2)
            error(AuditCode::TooFewVertices, s,
                  "polyline with " + std::to_string(vertices) + " vertices");
        if (auto* h = ZcDbHatch::cast(e)) {
            for (const auto& l : h->loops())
                if (l.vertices.size() < 2) {
                    error(AuditCode::TooFewVertices, s,
                          "hatch boundary with fewer than 2 vertices");
                    break;
                }
            for (const auto& l : h->patternLines())
                if (!countFits(s, l.dashes.size(), "pattern line dashes", 79))
                    break;
        }
        if (auto* l = ZcDbLeader::cast(e))
            countFits(s, std::size_t(l->numVertices()), "vertices", 76);
        if (auto* p = ZcDbProxyEntity::cast(e); p && p->originalDxfName() == L"SPLINE")
            spline(s, *p);
    }

    // A spline kept as read whose degree its points cannot carry: no
    // program draws it, and some refuse the file. A degree the knots give
    // (their count less the control points' and one) is taken; without
    // one the spline stays an error.
    void spline(ObjectSlot& s, ZcDbProxyEntity& p)
    {
        std::size_t knots = 0, control = 0, fit = 0;
        long degreeAt = -1;
        auto& groups = p.groups();
        for (std::size_t i = 0; i < groups.size(); ++i) {
            const int code = groups[i].code;
            knots += code == 40;
            control += code == 10;
            fit += code == 11;
            if (code == 71 && degreeAt < 0)
                degreeAt = long(i);
        }
        auto carries = [&](long long d) {
            if (d < 1)
                return false;
            if (control > 0)
                return control >= std::size_t(std::max(d + 1, 2LL)) &&
                       knots >= control + std::size_t(d) + 1;
            return fit >= std::size_t(std::max(d - 1, 2LL));
        };
        long long degree = 0;
        const std::string text = degreeAt < 0 ? std::string() : groups[std::size_t(degreeAt)].value;
        const std::size_t from = text.find_first_not_of(' ');
        const bool number =
            from != std::string::npos &&
            std::from_chars(text.data() + from, text.data() + text.size(), degree).ec ==
                std::errc();
        if (number && carries(degree))
            return;
        const std::string points = control > 0 ? std::to_string(control) + " control points"
                                               : std::to_string(fit) + " fit points";
        const std::string msg =
            (degreeAt < 0 ? std::string("no degree")
                          : "degree '" + text.substr(from == std::string::npos ? 0 : from) + "'") +
            " does not fit its " + points + " and " + std::to_string(knots) + " knots";
        const long long given =
            control > 0 && knots > control ? static_cast<long long>(knots - control - 1) : 0;
        if (degreeAt < 0 || !carries(given)) {
            error(AuditCode::DegenerateGeometry, s, msg);
            return;
        }
        finding(AuditCode::DegenerateGeometry, s, msg,
                "set to " + std::to_string(given) + ", which they give", [&] {
                    WriteScope w(p);
                    groups[std::size_t(degreeAt)].value = std::to_string(given);
                });
    }

    // Counts the file writes in a 16-bit group: one larger would be read
    // as another number, or refused, by every reader.
    bool countFits(ObjectSlot& s, std::size_t count, const char* what, int code)
    {
        if (count <= std::size_t(INT16_MAX))
            return true;
        error(AuditCode::CountBeyondItsGroup, s,
              std::to_string(count) + " " + what + ", more than its group " + std::to_string(code) +
                  " can count (" + std::to_string(INT16_MAX) + ")");
        return false;
    }

    // A normal of zero length gives the entity no plane to be drawn in; the
    // repair gives it the normal of a file that leaves it out.
    void normal(ObjectSlot& s, ZcDbEntity* e)
    {
        const ZcRxClass* c = e->isA();
        if (c == mFaceClass)
            return;
        auto check = [&](auto* typed) {
            if (!typed || !typed->normal().isZeroLength())
                return;
            finding(AuditCode::DegenerateGeometry, s, "normal of zero length", "set to (0, 0, 1)",
                    [&] {
                        WriteScope w(*e);
                        typed->setNormal(ZcGeVector3d::kZAxis);
                    });
        };
        if (c == mPointClass)
            return check(static_cast<ZcDbPoint*>(e));
        if (auto* l = ZcDbLine::cast(e))
            return check(l);
        if (auto* t = ZcDbText::cast(e))
            return check(t);
        if (auto* p = ZcDbPolyline::cast(e))
            return check(p);
        if (auto* r = ZcDbBlockReference::cast(e))
            return check(r);
        if (auto* h = ZcDbHatch::cast(e))
            return check(h);
        if (auto* ci = ZcDbCircle::cast(e))
            return check(ci);
        if (auto* a = ZcDbArc::cast(e))
            return check(a);
        check(ZcDbSolid::cast(e));
    }

    // Whether e's extents are finite (or, for a curve without extents, the
    // numbers the kernel takes). Points and faces, most of a survey drawing,
    // are answered from the corners they hold, as their extents would be:
    // a point's extents are its position; a face's start from a box that a
    // NaN corner never enters (min and max keep the box's side), so only an
    // infinite corner makes them not finite.
    bool finiteExtents(const ZcDbEntity* e) const
    {
        const ZcRxClass* c = e->isA();
        if (c == mPointClass)
            return finite(static_cast<const ZcDbPoint*>(e)->position());
        if (c == mFaceClass) {
            auto* f = static_cast<const ZcDbFace*>(e);
            bool ok = true;
            ZcGePoint3d p;
            for (std::uint16_t i = 0; i < 4; ++i) {
                f->getVertexAt(i, p);
                ok = ok && !std::isinf(p.x) && !std::isinf(p.y) && !std::isinf(p.z);
            }
            return ok;
        }
        // A reference's block is audited entity by entity where it is: the
        // reference's own numbers place it (its extents would walk every
        // block nested in it, for each reference).
        if (auto* ref = ZcDbBlockReference::cast(e)) {
            const ZcGeVector3d n = ref->normal();
            return finite(ref->position()) && std::isfinite(ref->rotation()) &&
                   std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z);
        }
        ZcDbExtents ext;
        if (e->getGeomExtents(ext) == Zcad::eOk)
            return finite(ext.minPoint()) && finite(ext.maxPoint());
        return finiteCurve(e);
    }

    Auditor& mA;
    DatabaseImpl& mDb;
    const ZcRxClass* const mPointClass = ZcDbPoint::desc();
    const ZcRxClass* const mFaceClass = ZcDbFace::desc();
    std::vector<ZcDbObject*> mErase;
    std::vector<ObjectSlot*> mOrder; // live objects by handle
    // Beside mOrder: the first container listing each, as its place in
    // mListers (0: none), or kManyListers, and then in mMoreListers.
    static constexpr std::uint8_t kManyListers = 255;
    std::vector<std::uint8_t> mListerCode;
    std::vector<ObjectSlot*> mListers{nullptr};
    std::unordered_map<ObjectSlot*, std::uint8_t> mListerCodes;
    std::unordered_map<std::size_t, ObjectSlot*> mMoreListers; // place in mOrder -> lister
    ObjectSlot* mLastLister = nullptr;
    std::uint8_t mLastCode = 0;
    std::size_t mNextIndex = 0; // indexOf's first guess
    const ZcRxClass* mPlainClass = nullptr;
    bool mPlain = false;
    std::map<std::wstring, std::string> mRenamedLayers; // old name in capitals -> new name
    std::vector<ObjectSlot*> mBlockRecords, mLayouts;   // live, by handle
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
