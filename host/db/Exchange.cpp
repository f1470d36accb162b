// Exchange.cpp - entities between drawings: write-block into a new drawing,
// insertion of a drawing as a block, and copies.
//
// Symbols are merged by name and the target's own records win: an entity
// copied onto layer "A" takes the target's "A" with the target's colour.
// The same goes for blocks, but for one the target holds under the name
// that leads to the block being filled (a drawing inserted as block "X"
// whose model space inserts a block "X" of its own): taking it would make
// the block hold itself, so the source's block is copied under the next
// free "_n" suffix, as anonymous blocks are. The block definitions the
// entities need are made as they are met and filled afterwards, one after
// the other from a list, so that no nesting, however deep, is followed by
// recursion. A drawing inserted without being preserved gives up its
// entities rather than copies of them, so that a large drawing is never
// held twice.
//
// What an entity owns goes with it: its extension dictionary with the
// records in it, and the objects it owns through handles kept as read (an
// image's reactor); so does what each of its attributes and vertices owns
// (an attribute's field), and what a block definition owns (its extension
// dictionary, its draw order made the order of the copies), with its
// extended data. Each copy owns its own: nothing in it names an object of
// the source, which may be closed the moment the copy is made. Every
// handle the copies hold as text (kept groups, extended data's 1005,
// records' handle groups) is then renumbered: one that names an object
// copied names its copy. One that names an object not
// copied keeps naming it within one drawing; into another it names the
// target's object of the same place (the record of the same name, the
// entry of the same keys under the named object dictionary), which a hard
// pointer makes there when the target has none (an image's definition is
// copied into the target's image dictionary), and the null handle when
// there is no such place; handles 320-329 stay as they are, as the format
// says. A hatch's links to its boundary are ids rather than handle texts,
// and follow the same rule once every copy is made, but a hatch is never
// linked to a boundary that does not name it back: one copied without all
// of its boundary objects is no longer associative. A hatch kept as read
// (bounded by edges) follows the same rule in its groups.
//
// What a copy's extended data names comes with it: the applications of an
// entity's, a record's (a layer's description and transparency are
// extended data of applications of their own) and an owned object's. A
// dimension kept as read names its picture block and its style by name:
// both come with it, the picture as one of its own; so does one the host
// draws while its picture shows it as it stands (its style's every
// setting, as another program drew it). A picture is followed once for
// the dimensions inside pictures, so that pictures drawing one another end.
#include "KeptGroups.h"
#include "KeptHatch.h"
#include "host_drawing/BlockNesting.h"
#include "host_drawing/DbImpl.h"
#include "host_drawing/KeptHandles.h"

#include <algorithm>
#include <cwctype>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

using namespace host;

namespace {
class Copier {
public:
    // move: the source's entities themselves go to the target (the source
    // is left only fit to be deleted).
    Copier(ZcDbDatabase* from, ZcDbDatabase* to, bool move = false)
        : mFrom(implOf(from)), mTo(implOf(to)), mMove(move)
    {
    }

    // Entities copied into block owner, then the blocks they need, then the
    // handles the copies hold renumbered (which may need more blocks).
    Zcad::ErrorStatus copyInto(const std::vector<ZcDbObjectId>& ids, const ZcDbObjectId& owner,
                               ZcDbObjectIdArray* newIds)
    {
        mInto = owner;
        Zcad::ErrorStatus es = copyEntities(ids, owner, newIds);
        while (es == Zcad::eOk) {
            if (!mToFill.empty()) {
                const auto [src, dst] = mToFill.front();
                mToFill.pop_front();
                mFillingPicture = mPictures.count(dst.slot()) > 0;
                es = copyEntities(mFrom->object<ZcDbBlockTableRecord>(src)->entityIds(), dst,
                                  nullptr);
                mFillingPicture = false;
            } else if (!mToTranslate.empty()) {
                translate(mToTranslate.front());
                mToTranslate.pop_front();
            } else {
                break;
            }
        }
        if (es == Zcad::eOk) {
            linkHatches();
            tellCounterparts();
            sortCopies();
            keepPictures();
        }
        return es;
    }

    ZcDbObjectId copyRecord(const ZcDbObjectId& srcTable, const ZcDbObjectId& dstTable,
                            const ZcDbObjectId& src)
    {
        // A copy of a million entities asks for the same few layers and
        // applications a million times: each record is looked up by name
        // once. Records are only added while one copy runs, so the answer
        // for a source record never changes.
        if (auto it = mRecords.find(src.slot()); it != mRecords.end())
            return it->second;
        ZcDbObjectId found = copyRecordByName(srcTable, dstTable, src);
        mRecords.emplace(src.slot(), found);
        return found;
    }

    ZcDbObjectId copyRecordByName(const ZcDbObjectId& srcTable, const ZcDbObjectId& dstTable,
                                  const ZcDbObjectId& src)
    {
        auto* r =
            src.slot() && src.slot()->obj ? ZcDbSymbolTableRecord::cast(src.slot()->obj) : nullptr;
        if (!r)
            return {};
        (void)srcTable;
        ZcDbObjectId found = mTo->findRecord(dstTable, r->name());
        if (!found.isNull())
            return found;
        auto* copy = static_cast<ZcDbSymbolTableRecord*>(r->clone());
        if (auto* l = ZcDbLayerTableRecord::cast(copy))
            l->setLinetypeObjectId(
                copyRecord(mFrom->linetypeTable, mTo->linetypeTable, l->linetypeObjectId()));
        auto* t = mTo->object<ZcDbSymbolTable>(dstTable);
        ZcDbObjectId id;
        UndoAccess::setOpenMode(*t, ZcDb::kForWrite);
        Zcad::ErrorStatus es = t->add(id, copy);
        UndoAccess::setOpenMode(*t, ZcDb::kNotOpen);
        if (es != Zcad::eOk) {
            delete copy;
            return {};
        }
        copy->close();
        copied(src.slot(), id);
        return id;
    }

    // The kind of an anonymous block, as its name begins: "*D" for a
    // dimension's picture, "*U" for one of no kind the name tells.
    static std::wstring anonymousKind(const std::wstring& name)
    {
        if (name.size() > 1 && name[0] == L'*' && std::iswalpha(wint_t(name[1])))
            return name.substr(0, 2);
        return L"*U";
    }

    // A dimension kept as read names its picture block and its style by
    // name: the picture is copied for it alone, as each copy moves its own;
    // the style as the records of a copy are. Each name becomes the
    // target's.
    void keptDimension(ZcDbProxyEntity& p)
    {
        std::vector<ZcDbProxyEntity::Group>& groups = p.groups();
        if (const long at = keptgroups::groupIn(groups, "AcDbDimension", 2); at >= 0) {
            std::string& value = groups[std::size_t(at)].value;
            const ZcDbObjectId made =
                picture(mFrom->findRecord(mFrom->blockTable, fromUtf8(value)));
            if (auto* b = mTo->object<ZcDbBlockTableRecord>(made))
                value = toUtf8(b->name());
        }
        if (const long at = keptgroups::groupIn(groups, "AcDbDimension", 3); at >= 0) {
            std::string& value = groups[std::size_t(at)].value;
            const ZcDbObjectId style =
                copyRecord(mFrom->dimStyleTable, mTo->dimStyleTable,
                           mFrom->findRecord(mFrom->dimStyleTable, fromUtf8(value)));
            if (auto* r = mTo->object<ZcDbSymbolTableRecord>(style))
                value = toUtf8(r->name());
        }
    }

    // The copy of a dimension's picture src: one of its own, as each copy
    // moves its own. A dimension inside a picture being filled takes the
    // one copy of its picture made there, so that pictures that draw one
    // another (which the reader breaks) are each followed once. A block
    // that is no picture is a definition like any other.
    ZcDbObjectId picture(const ZcDbObjectId& src)
    {
        auto* b = mFrom->object<ZcDbBlockTableRecord>(src);
        if (!b)
            return {};
        if (!b->isAnonymous())
            return block(src);
        if (mFillingPicture)
            if (auto it = mInnerPictures.find(src.slot()); it != mInnerPictures.end())
                return it->second;
        const ZcDbObjectId made = newBlock(anonymousKind(b->name()), b->origin());
        if (made.isNull())
            return {};
        if (auto* m = mTo->object<ZcDbBlockTableRecord>(made)) {
            definitionData(*b, *m);
            copyApplications(*m);
        }
        if (mFillingPicture)
            mInnerPictures.emplace(src.slot(), made);
        mPictures.insert(made.slot());
        mToFill.emplace_back(src, made);
        return made;
    }

    // Block definition of the source in the target: made when missing,
    // and filled once the entities being copied are.
    ZcDbObjectId block(const ZcDbObjectId& src)
    {
        auto it = mBlocks.find(src);
        if (it != mBlocks.end())
            return it->second;
        auto* b = mFrom->object<ZcDbBlockTableRecord>(src);
        if (!b)
            return {};
        if (b->isLayout())
            return mBlocks[src] =
                       sameName(b->name(), ZCDB_MODEL_SPACE) ? mTo->modelSpace : mTo->paperSpace;
        std::wstring name = b->name();
        auto* bt = mTo->object<ZcDbBlockTable>(mTo->blockTable);
        if (bt->has(name.c_str()) && !b->isAnonymous()) {
            // The target's block of that name wins, unless it leads to the
            // block being filled: within one drawing that is refused when
            // the reference is appended, from another the source's block is
            // a definition of its own.
            ZcDbObjectId id;
            bt->getAt(name.c_str(), id);
            if (mFrom == mTo || !blockNests(id, mInto))
                return mBlocks[src] = id;
        }
        ZcDbObjectId id = newBlock(b->isAnonymous() ? anonymousKind(name) : name, b->origin());
        if (auto* made = mTo->object<ZcDbBlockTableRecord>(id)) {
            // An external reference stays one, with its drawing's path.
            UndoAccess::setOpenMode(*made, ZcDb::kForWrite);
            made->setBlockFlags(b->blockFlags());
            made->setPathName(b->pathName());
            made->setComments(b->commentsConst());
            UndoAccess::setOpenMode(*made, ZcDb::kNotOpen);
            definitionData(*b, *made);
        }
        mBlocks[src] = id;
        mToFill.emplace_back(src, id);
        // What the definition owns (its extension dictionary) comes with
        // it, as an entity's does.
        copied(src.slot(), id);
        return id;
    }

    // What other programs keep with a block definition, given to its copy:
    // the extended data of its record and the groups of its BLOCK and
    // ENDBLK kept as read, with the layer and the applications they name.
    void definitionData(const ZcDbBlockTableRecord& b, ZcDbBlockTableRecord& made)
    {
        if (const ObjectData* data = b.hostData(); data && !data->xdata.empty())
            made.hostDataRef().xdata = data->xdata;
        made.blockBeginGroups = markGroups(b.blockBeginGroups);
        made.blockEndGroups = markGroups(b.blockEndGroups);
    }

    std::vector<std::pair<int, std::string>>
    markGroups(const std::vector<std::pair<int, std::string>>& groups)
    {
        std::vector<std::pair<int, std::string>> out = groups;
        bool data = false;
        for (auto& [code, value] : out) {
            data = data || code == 1001;
            if (code == 8 && !data) {
                const ZcDbObjectId layer =
                    copyRecord(mFrom->layerTable, mTo->layerTable,
                               mFrom->findRecord(mFrom->layerTable, fromUtf8(value)));
                if (auto* r = mTo->object<ZcDbSymbolTableRecord>(layer))
                    value = toUtf8(r->name());
                else
                    value.assign(1, '0');
            } else if (code == 1001) {
                copyRecord(mFrom->regAppTable, mTo->regAppTable,
                           mFrom->findRecord(mFrom->regAppTable, fromUtf8(value)));
            }
        }
        return out;
    }

    // A block of the name in the target, or of the next free name after
    // it ("_n" added); an anonymous kind ("*U", "*D") takes the next free
    // number of its kind.
    ZcDbObjectId newBlock(std::wstring name, const ZcGePoint3d& origin)
    {
        auto* bt = mTo->object<ZcDbBlockTable>(mTo->blockTable);
        const std::wstring base = name;
        const bool anonymous = base.size() == 2 && base[0] == L'*';
        for (int n = 1; bt->has(name.c_str()) || (anonymous && name == base); ++n)
            name = base + (anonymous ? L"" : L"_") + std::to_wstring(n);
        auto* r = new ZcDbBlockTableRecord;
        r->setName(name.c_str());
        r->setOrigin(origin);
        ZcDbObjectId id;
        UndoAccess::setOpenMode(*bt, ZcDb::kForWrite);
        Zcad::ErrorStatus es = bt->add(id, r);
        UndoAccess::setOpenMode(*bt, ZcDb::kNotOpen);
        if (es != Zcad::eOk) {
            delete r;
            return {};
        }
        r->close();
        return id;
    }

    Zcad::ErrorStatus copyEntities(const std::vector<ZcDbObjectId>& ids, const ZcDbObjectId& owner,
                                   ZcDbObjectIdArray* newIds)
    {
        auto* btr = mTo->object<ZcDbBlockTableRecord>(owner);
        if (!btr)
            return Zcad::eInvalidInput;
        DatabaseImpl::reserveEntities(*btr, ids.size());
        for (const ZcDbObjectId& id : ids) {
            ObjectSlot* s = id.slot();
            auto* e = s && s->obj && !s->erased ? ZcDbEntity::cast(s->obj) : nullptr;
            if (!e) {
                if (newIds)
                    newIds->append(ZcDbObjectId());
                continue;
            }
            ZcDbObjectId nid;
            Zcad::ErrorStatus es = copyOne(e, btr, nid);
            if (es != Zcad::eOk)
                return es;
            if (newIds)
                newIds->append(nid);
        }
        return Zcad::eOk;
    }

    // The entity itself as a free object, as clone() would give it, when it
    // can leave its drawing without leaving anything pointing at it;
    // otherwise null.
    ZcDbEntity* takeOut(const ZcDbEntity* source)
    {
        auto* e = const_cast<ZcDbEntity*>(source);
        ObjectSlot* s = e->hostSlot();
        const ObjectData* data = e->hostData();
        if (!s || e->openMode() != ZcDb::kNotOpen || !e->extensionDictionary().isNull() ||
            (data && !data->reactors().empty()) || ZcDbDimension::cast(e))
            return nullptr;
        // An attribute or a vertex that owns objects, is named by others or
        // names them keeps its entity in the drawing: the copy brings its
        // own of those.
        bool plain = true;
        forEachSub(*e, [&](const ZcDbEntity& sub) {
            const ObjectData* d = sub.hostData();
            plain = plain && sub.extensionDictionary().isNull() && !(d && !d->reactors().empty());
            forEachKeptHandle(sub, [&](int, std::uint64_t) { plain = false; });
        });
        if (!plain)
            return nullptr;
        auto release = [](ZcDbEntity* sub) {
            if (ObjectSlot* ss = sub->hostSlot()) {
                ss->obj = nullptr;
                ss->erased = true;
                UndoAccess::setSlot(*sub, nullptr);
            }
        };
        if (auto* p = ZcDbPolylineBase::cast(e))
            for (ZcDbEntity* v : p->vertexObjects())
                release(v);
        if (auto* r = ZcDbBlockReference::cast(e))
            for (ZcDbAttribute* a : r->attributes())
                release(a);
        s->obj = nullptr;
        s->erased = true;
        UndoAccess::setSlot(*e, nullptr);
        UndoAccess::setOwnerRaw(*e, ZcDbObjectId());
        return e;
    }

    Zcad::ErrorStatus copyOne(const ZcDbEntity* e, ZcDbBlockTableRecord* btr, ZcDbObjectId& nid)
    {
        ObjectSlot* source = e->hostSlot();
        const ZcDbObjectId layer = e->layerId(), linetype = e->linetypeId();
        ZcDbEntity* copy = mMove ? takeOut(e) : nullptr;
        if (!copy)
            copy = static_cast<ZcDbEntity*>(e->clone());
        if (!copy)
            return Zcad::eNotApplicable;
        // The target's records, found once per source record; by name at
        // the append only where one of them is not a live record.
        DatabaseImpl::KnownRecords known;
        known.layer = copyRecord(mFrom->layerTable, mTo->layerTable, layer);
        if (!linetype.isNull())
            known.linetype = copyRecord(mFrom->linetypeTable, mTo->linetypeTable, linetype);
        const bool byRecords = liveIn(*mFrom, layer) && liveIn(*mFrom, linetype) &&
                               liveIn(*mTo, known.layer) && liveIn(*mTo, known.linetype);
        if (byRecords)
            DatabaseImpl::detachRecords(copy);
        else
            DatabaseImpl::detachNames(copy, copy == e ? copy : e);
        if (auto* t = ZcDbText::cast(copy))
            t->setTextStyle(copyRecord(mFrom->textStyleTable, mTo->textStyleTable, t->textStyle()));
        if (auto* t = ZcDbMText::cast(copy))
            t->setTextStyle(copyRecord(mFrom->textStyleTable, mTo->textStyleTable, t->textStyle()));
        ZcDbObjectId pictured;
        if (auto* d = ZcDbDimension::cast(copy)) {
            d->setDimensionStyle(
                copyRecord(mFrom->dimStyleTable, mTo->dimStyleTable, d->dimensionStyle()));
            // A picture that shows the dimension as it stands is the one
            // its style drew (another program's, its every setting): the
            // copy keeps one of its own. Another is drawn anew.
            pictured = pictureAsDrawn(*ZcDbDimension::cast(e));
            d->setDimBlockId(pictured);
        }
        if (auto* l = ZcDbLeader::cast(copy)) {
            l->setDimensionStyle(
                copyRecord(mFrom->dimStyleTable, mTo->dimStyleTable, l->dimensionStyle()));
            // The annotation is an object of the source drawing.
            l->detachAnnotation();
        }
        if (auto* r = ZcDbBlockReference::cast(copy)) {
            r->setBlockTableRecord(block(r->blockTableRecord()));
            for (ZcDbAttribute* a : r->attributes()) {
                DatabaseImpl::detachNames(a, a);
                a->setTextStyle(
                    copyRecord(mFrom->textStyleTable, mTo->textStyleTable, a->textStyle()));
            }
        }
        if (auto* p = ZcDbProxyEntity::cast(copy); p && keptgroups::isDimension(*p))
            keptDimension(*p);
        if (auto* p = ZcDbPolylineBase::cast(copy))
            p->setSeqendHandle(0);
        if (auto* r = ZcDbBlockReference::cast(copy))
            r->setSeqendHandle(0);
        // The copy's attributes and vertices are copies too, made with the
        // entity: each owns nothing and is named by nothing until what its
        // source owns is copied for it, once it is in the drawing.
        std::vector<std::pair<ObjectSlot*, ZcDbEntity*>> subs;
        std::vector<ObjectSlot*> subSources;
        if (copy != e)
            forEachSub(*e, [&](const ZcDbEntity& sub) { subSources.push_back(sub.hostSlot()); });
        if (!subSources.empty()) {
            std::size_t i = 0;
            forEachSub(*copy, [&](const ZcDbEntity& sub) {
                auto* c = const_cast<ZcDbEntity*>(&sub);
                UndoAccess::setExtDictRaw(*c, ZcDbObjectId());
                if (c->hostData() && !std::as_const(*c->hostData()).reactors().empty())
                    c->hostDataRef().reactorsRef().clear();
                if (i < subSources.size())
                    subs.emplace_back(subSources[i++], c);
            });
        }
        // An entity is appended only with its applications registered.
        copyApplications(*copy);
        int mode = btr->openMode();
        UndoAccess::setOpenMode(*btr, ZcDb::kForWrite);
        Zcad::ErrorStatus es =
            DatabaseImpl::appendEntity(*btr, nid, copy, byRecords ? &known : nullptr);
        UndoAccess::setOpenMode(*btr, mode);
        if (es != Zcad::eOk) {
            // A moved entity has no drawing to go back to either.
            delete copy;
            return es;
        }
        // A hatch names the objects that bound it by id: its copy still
        // names the source's until every copy is made.
        if (auto* h = ZcDbHatch::cast(copy))
            if (std::any_of(h->loops().begin(), h->loops().end(),
                            [](const ZcDbHatch::Loop& l) { return !l.sources.empty(); }))
                mHatches.push_back(nid);
        // One kept as read (bounded by edges) names them by handle, still
        // the source's.
        if (auto* p = ZcDbProxyEntity::cast(copy); p && p->originalDxfName() == L"HATCH")
            if (const std::vector<std::uint64_t> handles = kepthatch::boundary(p->groups());
                !handles.empty()) {
                std::vector<ObjectSlot*> sources;
                for (std::uint64_t h : handles)
                    sources.push_back(h ? mFrom->find(h) : nullptr);
                mKeptHatches.emplace_back(nid, std::move(sources));
            }
        if (!pictured.isNull())
            mPictured.push_back(nid);
        copy->close();
        copied(source, nid);
        for (const auto& [from, sub] : subs)
            copied(from, sub->objectId());
        return Zcad::eOk;
    }

    // Calls f with each attribute of a block reference or vertex of a
    // polyline, in order.
    template <class F> static void forEachSub(const ZcDbEntity& e, F f)
    {
        if (auto* p = ZcDbPolylineBase::cast(&e))
            for (const ZcDbEntity* v : p->vertexObjects())
                f(*v);
        if (auto* r = ZcDbBlockReference::cast(&e))
            for (const ZcDbAttribute* a : r->attributes())
                f(*a);
    }

    // The copy of the picture of a dimension the host draws, when the
    // picture shows the dimension as it stands (read with it, or drawn for
    // it and not changed since); null otherwise.
    ZcDbObjectId pictureAsDrawn(const ZcDbDimension& d)
    {
        const ZcDbObjectId src = d.dimBlockId();
        auto* b = mFrom->object<ZcDbBlockTableRecord>(src);
        const auto known = mFrom->dimensionState.find(d.hostSlot());
        if (!b || !b->isAnonymous() || !liveIn(*mFrom, src) ||
            known == mFrom->dimensionState.end() || known->second != dimensionDefinition(d))
            return {};
        return picture(src);
    }

    // The dimensions given their pictures' copies are known to be drawn
    // by them: a save draws them anew only once they change.
    void keepPictures()
    {
        for (const ZcDbObjectId& id : mPictured)
            if (auto* d = liveIn(*mTo, id) ? ZcDbDimension::cast(id.slot()->obj) : nullptr;
                d && liveIn(*mTo, d->dimBlockId()))
                mTo->dimensionState[id.slot()] = dimensionDefinition(*d);
    }

    // A copied draw-order table (a block definition's) orders the copies
    // of its source's entities, in its copied block.
    void sortCopies()
    {
        for (const auto& [source, copy] : mSortCopies) {
            auto* t = liveIn(*mTo, copy) ? ZcDbSortentsTable::cast(copy.slot()->obj) : nullptr;
            const ZcDbObject* from = t ? sourceOf(source) : nullptr;
            auto* f = from ? ZcDbSortentsTable::cast(from) : nullptr;
            if (!f)
                continue;
            std::vector<ZcDbSortentsTable::Pair> pairs;
            for (const ZcDbSortentsTable::Pair& p : f->pairs())
                if (ZcDbObjectId c = p.entity.slot() ? copyOf(p.entity.slot()) : ZcDbObjectId();
                    !c.isNull())
                    pairs.push_back({c, p.sortHandle});
            const ZcDbObjectId block =
                f->blockId().slot() ? known(f->blockId().slot()) : ZcDbObjectId();
            WriteScope change(*t);
            t->setPairsRaw(std::move(pairs));
            t->setBlockId(block);
        }
    }

    // A copied hatch follows the copies of the objects that bound it, which
    // name it among their reactors; one whose boundary was not all copied
    // is no longer associative, and the boundaries that were copied no
    // longer name it: no link is left that is not named back. So too for a
    // hatch kept as read (bounded by edges), whose links are handles,
    // renumbered with the rest.
    void linkHatches()
    {
        for (const ZcDbObjectId& id : mHatches) {
            auto* h = liveIn(*mTo, id) ? ZcDbHatch::cast(id.slot()->obj) : nullptr;
            if (!h)
                continue;
            std::vector<ZcDbHatch::Loop> loops = h->loops();
            std::vector<ZcDbObjectId> copies;
            bool whole = true;
            for (ZcDbHatch::Loop& l : loops)
                for (ZcDbObjectId& source : l.sources) {
                    source = source.slot() ? copyOf(source.slot()) : ZcDbObjectId();
                    if (source.isNull())
                        whole = false;
                    else
                        copies.push_back(source);
                }
            WriteScope change(*h);
            if (!whole) {
                forgetHatch(id, copies);
                for (ZcDbHatch::Loop& l : loops)
                    l.sources.clear();
                h->setAssociative(false);
            }
            h->setLoopsRaw(std::move(loops));
        }
        for (const auto& [id, sources] : mKeptHatches) {
            auto* p = liveIn(*mTo, id) ? ZcDbProxyEntity::cast(id.slot()->obj) : nullptr;
            if (!p)
                continue;
            std::vector<ZcDbObjectId> copies;
            for (const ObjectSlot* s : sources)
                if (ZcDbObjectId c = s ? copyOf(s) : ZcDbObjectId(); !c.isNull())
                    copies.push_back(c);
            if (copies.size() == sources.size())
                continue;
            forgetHatch(id, copies);
            WriteScope change(*p);
            kepthatch::unlink(p->groups());
        }
    }

    // The copied boundaries of a hatch that is no longer associative no
    // longer name it.
    void forgetHatch(const ZcDbObjectId& hatch, const std::vector<ZcDbObjectId>& boundaries)
    {
        for (const ZcDbObjectId& c : boundaries)
            if (liveIn(*mTo, c)) {
                WriteScope boundary(*c.slot()->obj);
                (void)c.slot()->obj->removePersistentReactor(hatch);
            }
    }

    // ---- What goes with a copy, and the handles the copies hold.

    // The source's object of slot source has its copy: noted, and what it
    // owns copied with it.
    void copied(ObjectSlot* source, const ZcDbObjectId& copy)
    {
        if (!source || copy.isNull())
            return;
        std::vector<ObjectSlot*> owners;
        noteCopy(source, copy, owners);
        while (!owners.empty()) {
            ObjectSlot* s = owners.back();
            owners.pop_back();
            copyOwned(s, owners);
        }
    }

    // The copy noted; one that holds handles as text, or whose source has
    // reactors, to be translated, and one that may own objects on owners.
    void noteCopy(ObjectSlot* source, const ZcDbObjectId& copy, std::vector<ObjectSlot*>& owners)
    {
        mCopyList.emplace_back(source, copy);
        if (const ZcDbObject* c = copy.slot()->obj)
            copyApplications(*c);
        const ZcDbObject* from = source->obj ? source->obj : copy.slot()->obj;
        if (!from)
            return;
        const ObjectData* data = from->hostData();
        bool handles = false;
        forEachKeptHandle(*from, [&](int, std::uint64_t) { handles = true; });
        if (handles || (data && !data->reactors().empty()))
            mToTranslate.push_back(source);
        if (handles || !from->extensionDictionary().isNull() || ZcDbDictionary::cast(from))
            owners.push_back(source);
    }

    // The copy of the source's object of slot s, or null. The copies are
    // indexed only when something is looked up: a copy of a million points
    // that hold no handles needs no index of them.
    ZcDbObjectId copyOf(const ObjectSlot* s)
    {
        for (; mIndexed < mCopyList.size(); ++mIndexed)
            mCopies.emplace(mCopyList[mIndexed].first, mCopyList[mIndexed].second);
        auto it = mCopies.find(s);
        return it == mCopies.end() ? ZcDbObjectId() : it->second;
    }

    // The source object of slot s as it was copied: the object itself, or,
    // for one moved out of its drawing, its copy, which is it.
    const ZcDbObject* sourceOf(const ObjectSlot* s)
    {
        if (s->obj)
            return s->obj;
        const ObjectSlot* c = copyOf(s).slot();
        return c ? c->obj : nullptr;
    }

    // Whether the source's live object of slot o is owned by the object of
    // slot owner.
    bool ownedBy(const ObjectSlot* o, const ObjectSlot* owner) const
    {
        return o && liveIn(*mFrom, ZcDbObjectId(const_cast<ObjectSlot*>(o))) &&
               o->obj->ownerId().slot() == owner;
    }

    // Copies what the source's object of slot s owns under its copy: its
    // extension dictionary, a dictionary's entries, the objects named by
    // its owner handles kept as read. Each copy made goes on owners, whose
    // own objects follow it.
    void copyOwned(ObjectSlot* s, std::vector<ObjectSlot*>& owners)
    {
        const ZcDbObject* from = sourceOf(s);
        const ZcDbObjectId copy = copyOf(s);
        ZcDbObject* c = copy.slot() ? copy.slot()->obj : nullptr;
        if (!from || !c)
            return;
        auto made = [&](ObjectSlot* owned) {
            if (ZcDbObjectId done = copyOf(owned); !done.isNull())
                return done;
            ZcDbObject* o = owned->obj->clone();
            ZcDbObjectId id;
            if (!o || mTo->addObject(o, copy, &id) != Zcad::eOk) {
                delete o;
                return ZcDbObjectId();
            }
            o->close();
            if (ZcDbSortentsTable::cast(o))
                mSortCopies.emplace_back(owned, id);
            noteCopy(owned, id, owners);
            return id;
        };
        const ZcDbObjectId xd = from->extensionDictionary();
        if (ownedBy(xd.slot(), s))
            UndoAccess::setExtDictRaw(*c, made(xd.slot()));
        if (auto* d = ZcDbDictionary::cast(from)) {
            std::vector<ZcDbDictionary::Entry> entries;
            for (const ZcDbDictionary::Entry& en : d->entries()) {
                if (ownedBy(en.id.slot(), s)) {
                    const ZcDbObjectId id = made(en.id.slot());
                    if (!id.isNull())
                        entries.push_back({en.key, id, en.code});
                } else if (mFrom == mTo) {
                    entries.push_back(en);
                }
            }
            ZcDbDictionary::cast(c)->setEntriesRaw(std::move(entries));
        }
        forEachKeptOwnerHandle(*from, [&](std::uint64_t h) {
            if (ObjectSlot* o = mFrom->find(h); ownedBy(o, s))
                made(o);
        });
    }

    // The handles the copy of the source's object of slot s holds as text,
    // renumbered, and its reactors those of the source's object that have a
    // copy or a counterpart.
    void translate(ObjectSlot* s)
    {
        const ZcDbObjectId copy = copyOf(s);
        ZcDbObject* c = copy.slot() ? copy.slot()->obj : nullptr;
        if (!c)
            return;
        WriteScope change(*c);
        rewriteKeptHandles(*c, [&](int code, std::uint64_t h) { return translated(code, h); });
        const ZcDbObject* from = s->obj;
        if (!from || from == c)
            return;
        std::vector<ZcDbObjectId> reactors;
        for (const ZcDbObjectId& r : from->reactors()) {
            const ZcDbObjectId t = known(r.slot());
            if (!t.isNull())
                reactors.push_back(t);
        }
        if (!reactors.empty())
            c->hostDataRef().reactorsRef() = std::move(reactors);
    }

    // The copy or the counterpart already found of the source's object of
    // slot s; null when it has neither.
    ZcDbObjectId known(const ObjectSlot* s)
    {
        if (ZcDbObjectId c = copyOf(s); !c.isNull())
            return c;
        if (auto it = mCounterparts.find(s); it != mCounterparts.end())
            return it->second;
        return {};
    }

    // The target's handle for the source's handle h held in a group of the
    // code.
    std::uint64_t translated(int code, std::uint64_t h)
    {
        if (h == 0 || !translatedCode(code))
            return h;
        ObjectSlot* s = mFrom->find(h);
        if (ZcDbObjectId c = s ? copyOf(s) : ZcDbObjectId(); !c.isNull())
            return c.handle().value();
        if (mFrom == mTo)
            return h;
        if (!s || !liveIn(*mFrom, ZcDbObjectId(s)))
            return 0;
        const bool hard = (code >= 340 && code <= 349) || (code >= 390 && code <= 399) ||
                          code == 480 || code == 481;
        return counterpart(s, hard).handle().value();
    }

    // The target's object of the place the source's object of slot s has:
    // the table or record of the same name, the named object dictionary,
    // the entry of the same keys under it. With make, one the target lacks
    // is made there (a record, a block, the dictionaries on the way and a
    // copy of the object itself); without, it is null.
    ZcDbObjectId counterpart(ObjectSlot* s, bool make)
    {
        if (ZcDbObjectId t = known(s); !t.isNull())
            return t;
        const ZcDbObjectId id(s);
        ZcDbObjectId found;
        if (auto* b = ZcDbBlockTableRecord::cast(s->obj)) {
            found = make ? block(id) : mTo->findRecord(mTo->blockTable, b->name());
        } else if (auto* r = ZcDbSymbolTableRecord::cast(s->obj)) {
            const ZcDbObjectId to = targetTable(r->ownerId());
            if (!to.isNull())
                found = make ? copyRecord(r->ownerId(), to, id) : mTo->findRecord(to, r->name());
        } else if (ZcDbSymbolTable::cast(s->obj)) {
            found = targetTable(id);
        } else if (id == mFrom->nod) {
            found = mTo->nod;
        } else {
            found = samePlace(s, make);
        }
        if (!found.isNull() && copyOf(s).isNull())
            mCounterparts.emplace(s, found);
        return found;
    }

    // The target's table of the source's table.
    ZcDbObjectId targetTable(const ZcDbObjectId& table) const
    {
        for (ZcDbObjectId DatabaseImpl::*t :
             {&DatabaseImpl::blockTable, &DatabaseImpl::layerTable, &DatabaseImpl::linetypeTable,
              &DatabaseImpl::textStyleTable, &DatabaseImpl::regAppTable, &DatabaseImpl::viewTable,
              &DatabaseImpl::viewportTable, &DatabaseImpl::dimStyleTable, &DatabaseImpl::ucsTable})
            if (table == mFrom->*t)
                return mTo->*t;
        return {};
    }

    // The entry of the same keys under the target's named object
    // dictionary as the source's object of slot s has under the source's.
    ZcDbObjectId samePlace(ObjectSlot* s, bool make)
    {
        // The keys from the named object dictionary down to s, and the
        // source's object at each.
        std::vector<std::pair<std::wstring, ObjectSlot*>> path;
        for (ObjectSlot* at = s; ZcDbObjectId(at) != mFrom->nod;) {
            const ZcDbObjectId up = at->obj->ownerId();
            std::wstring key;
            if (!liveIn(*mFrom, up) || path.size() > kDeepestPlace ||
                !keyIn(*up.slot()->obj, at, key))
                return {};
            path.emplace_back(std::move(key), at);
            at = up.slot();
        }
        // As far as the target has the place.
        ZcDbObjectId here = mTo->nod;
        auto step = path.rbegin();
        for (; step != path.rend(); ++step) {
            const ZcDbObjectId next =
                liveIn(*mTo, here) ? entryIn(*mTo, *here.slot()->obj, step->first) : ZcDbObjectId();
            if (next.isNull())
                break;
            here = next;
        }
        if (step == path.rend() || !make)
            return step == path.rend() ? here : ZcDbObjectId();
        // The rest is made: the object itself is copied with what it owns;
        // a dictionary on the way, which must be of the host's kind (it
        // makes entries only in those), is made empty, for the entries
        // copied into it.
        for (auto k = step; k != path.rend(); ++k)
            if (k->second != s && !ZcDbDictionary::cast(k->second->obj))
                return {};
        for (; step != path.rend(); ++step) {
            const auto& [key, source] = *step;
            auto* d = mTo->object<ZcDbDictionary>(here);
            if (!d)
                return {};
            const bool last = source == s;
            ZcDbObject* o = source->obj->clone();
            if (!o)
                return {};
            if (!last)
                if (auto* dd = ZcDbDictionary::cast(o))
                    dd->setEntriesRaw({});
            copyApplications(*o);
            WriteScope change(*d);
            ZcDbObjectId next;
            if (d->setAt(key.c_str(), o, next) != Zcad::eOk) {
                delete o;
                return {};
            }
            o->close();
            if (last)
                copied(source, next);
            else
                mCounterparts.emplace(source, next);
            here = next;
        }
        return here;
    }

    // The groups of a dictionary kept as read (one with a default, as the
    // plot styles' is), or null for another object.
    static const std::vector<ZcDbProxyEntity::Group>* keptDictionary(const ZcDbObject& o)
    {
        auto* p = ZcDbProxyObject::cast(&o);
        if (!p)
            return nullptr;
        const auto& groups = p->groups();
        const bool dictionary =
            std::any_of(groups.begin(), groups.end(), [](const ZcDbProxyEntity::Group& g) {
                return g.code == 100 && g.value == "AcDbDictionary";
            });
        return dictionary ? &groups : nullptr;
    }

    // The key under which dictionary d holds the object of slot at; false
    // when d is no dictionary or holds no such entry.
    static bool keyIn(const ZcDbObject& d, const ObjectSlot* at, std::wstring& key)
    {
        if (auto* dd = ZcDbDictionary::cast(&d))
            return dd->nameAt(ZcDbObjectId(const_cast<ObjectSlot*>(at)), key) == Zcad::eOk;
        const auto* groups = keptDictionary(d);
        for (std::size_t i = 0; groups && i + 1 < groups->size(); ++i)
            if (std::uint64_t h = 0;
                (*groups)[i].code == 3 &&
                ((*groups)[i + 1].code == 350 || (*groups)[i + 1].code == 360) &&
                parseHandleText((*groups)[i + 1].value, h) && h == at->handle) {
                key = fromUtf8((*groups)[i].value);
                return true;
            }
        return false;
    }

    // The live object dictionary d of drawing db holds under key, or null.
    static ZcDbObjectId entryIn(const DatabaseImpl& db, const ZcDbObject& d,
                                const std::wstring& key)
    {
        ZcDbObjectId next;
        if (auto* dd = ZcDbDictionary::cast(&d))
            return dd->getAt(key.c_str(), next) == Zcad::eOk && liveIn(db, next) ? next
                                                                                 : ZcDbObjectId();
        const auto* groups = keptDictionary(d);
        for (std::size_t i = 0; groups && i + 1 < groups->size(); ++i)
            if (std::uint64_t h = 0; (*groups)[i].code == 3 &&
                                     sameName(fromUtf8((*groups)[i].value), key) &&
                                     parseHandleText((*groups)[i + 1].value, h))
                if (ObjectSlot* o = db.find(h); o && liveIn(db, ZcDbObjectId(o)))
                    return ZcDbObjectId(o);
        return {};
    }

    // The target's objects that stand for source objects (an image's
    // definition found in its dictionary) take as reactors the copies of
    // the source objects' reactors (the copied image's reactor).
    void tellCounterparts()
    {
        for (const auto& [s, t] : mCounterparts) {
            if (!s->obj || !liveIn(*mTo, t) || t.slot()->obj->openMode() != ZcDb::kNotOpen)
                continue;
            std::vector<ZcDbObjectId> add;
            for (const ZcDbObjectId& r : s->obj->reactors())
                if (ZcDbObjectId c = copyOf(r.slot()); !c.isNull())
                    add.push_back(c);
            if (add.empty())
                continue;
            ZcDbObject* o = t.slot()->obj;
            WriteScope change(*o);
            for (const ZcDbObjectId& r : add)
                o->addPersistentReactor(r);
        }
    }

    // Whether id is a live record of the drawing d.
    static bool liveIn(const DatabaseImpl& d, const ZcDbObjectId& id)
    {
        const ObjectSlot* s = id.slot();
        return s && s->db == d.self && s->obj && !s->erased && !s->undoneCreation;
    }

    // The applications the extended data of a copy names (an entity's and
    // its attributes' or vertices', a layer's description, a record's own),
    // copied by name when one of them was not met before: a drawing holds
    // no extended data of an application it does not register.
    void copyApplications(const ZcDbObject& copy)
    {
        bool known = true;
        copy.visitXData(nullptr, [&](int code, std::string_view app) {
            if (code == 1001 && mApps.find(std::string(app)) == mApps.end())
                known = false;
            return known;
        });
        if (!known) {
            for (const std::wstring& app : copy.xDataApplications())
                copyRecord(mFrom->regAppTable, mTo->regAppTable,
                           mFrom->findRecord(mFrom->regAppTable, app));
            copy.visitXData(nullptr, [&](int code, std::string_view app) {
                if (code == 1001)
                    mApps.emplace(app);
                return true;
            });
        }
        if (auto* p = ZcDbPolylineBase::cast(&copy))
            for (const ZcDbEntity* v : p->vertexObjects())
                copyApplications(*v);
        if (auto* r = ZcDbBlockReference::cast(&copy))
            for (const ZcDbAttribute* a : r->attributes())
                copyApplications(*a);
    }

    DatabaseImpl* mFrom;
    DatabaseImpl* mTo;
    bool mMove;
    ZcDbObjectId mInto;                                        // the block copied into
    std::deque<std::pair<ZcDbObjectId, ZcDbObjectId>> mToFill; // source block, its copy
    std::unordered_map<const ObjectSlot*, ZcDbObjectId> mRecords;
    std::unordered_set<std::string> mApps;
    std::map<ZcDbObjectId, ZcDbObjectId> mBlocks;
    // The pictures made for copied dimensions; while one is filled, the
    // copies of pictures made for the dimensions inside it, by source.
    std::unordered_set<const ObjectSlot*> mPictures;
    bool mFillingPicture = false;
    std::unordered_map<const ObjectSlot*, ZcDbObjectId> mInnerPictures;
    // The copied dimensions drawn by their pictures' copies.
    std::vector<ZcDbObjectId> mPictured;
    // The copied draw-order tables, by source slot.
    std::vector<std::pair<const ObjectSlot*, ZcDbObjectId>> mSortCopies;
    // What the source's objects became: their copies (in the order made,
    // and indexed by copyOf), and the target's own objects that stand for
    // them (found or made at the same place).
    std::vector<std::pair<const ObjectSlot*, ZcDbObjectId>> mCopyList;
    std::unordered_map<const ObjectSlot*, ZcDbObjectId> mCopies, mCounterparts;
    std::size_t mIndexed = 0; // of mCopyList, in mCopies
    // The copies whose handles are still the source's, by source slot.
    std::deque<ObjectSlot*> mToTranslate;
    // The copies of hatches that name the objects bounding them; of those
    // kept as read, with the source's objects they named.
    std::vector<ZcDbObjectId> mHatches;
    std::vector<std::pair<ZcDbObjectId, std::vector<ObjectSlot*>>> mKeptHatches;
    // How deep an object may sit under the named object dictionary.
    static constexpr std::size_t kDeepestPlace = 64;
};
} // namespace

Zcad::ErrorStatus ZcDbDatabase::wblock(ZcDbDatabase*& out, const ZcDbObjectIdArray& ids,
                                       const ZcGePoint3d& base)
{
    out = nullptr;
    auto db = std::make_unique<ZcDbDatabase>();
    db->disableUndoRecording(true);
    Copier c(this, db.get());
    Zcad::ErrorStatus es = c.copyInto(ids.std(), db->modelSpaceId(), nullptr);
    if (es != Zcad::eOk)
        return es;
    db->setInsbase(base);
    db->disableUndoRecording(false);
    out = db.release();
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbDatabase::wblock(ZcDbDatabase*& out)
{
    auto* ms = mImpl->object<ZcDbBlockTableRecord>(mImpl->modelSpace);
    ZcDbObjectIdArray ids;
    for (const ZcDbObjectId& id : ms->entityIds())
        ids.append(id);
    return wblock(out, ids, insbase());
}

Zcad::ErrorStatus ZcDbDatabase::insert(ZcDbObjectId& blockId, const wchar_t* name,
                                       ZcDbDatabase* source, bool preserveSourceDatabase)
{
    blockId.setNull();
    if (!name || !*name || !source || source == this)
        return Zcad::eInvalidInput;
    if (!mImpl->findRecord(mImpl->blockTable, name).isNull())
        return Zcad::eDuplicateKey;
    Copier c(source, this, !preserveSourceDatabase);
    ZcDbObjectId id = c.newBlock(name, source->insbase());
    if (id.isNull())
        return Zcad::eInvalidSymbolTableName;
    auto* ms = source->impl()->object<ZcDbBlockTableRecord>(source->modelSpaceId());
    Zcad::ErrorStatus es = c.copyInto(ms->entityIds(), id, nullptr);
    if (es != Zcad::eOk)
        return es;
    blockId = id;
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbDatabase::copyEntitiesFrom(const ZcDbObjectIdArray& ids,
                                                 const ZcDbObjectId& owner,
                                                 ZcDbObjectIdArray* newIds)
{
    if (ids.isEmpty())
        return Zcad::eOk;
    ZcDbDatabase* from = ids[0].database();
    if (!from)
        return Zcad::eInvalidInput;
    Copier c(from, this);
    return c.copyInto(ids.std(), owner, newIds);
}
