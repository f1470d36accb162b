// DatabaseTest.cpp - objects keep their ids and handles, xdata is checked
// against registered applications, undo restores what a group changed, a
// drawing inserted as a block, copies taking the target's records by name, the
// groups an xrecord keeps, extended data shared by equal objects, and records
// found by name.
#include "ZcDb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <cwchar>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "DxfTestDrawing.h"
#include "HostDxf.h"

// Drives the database as a client would: objects are opened by id, changed and closed, and the
// result is read back by another route, such as a written DXF text, an undo or a look-up by name.
// Calls that are given no database act on the working one, so tests that need it set it first and
// clear it before their database goes away. Failed opens and refused values are checked beside the
// good ones. Helpers between the tests add table records and report what a copied entity points
// at.
TEST(HostDatabase, AppendOpenEraseUndo)
{
    ZcDbDatabase db;
    zcdbHostApplicationServices()->setWorkingDatabase(&db);
    ZcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(zcdbOpenObject(ms, db.modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
    // The group opens after model space was opened for write, and the append that follows must
    // still belong to it.
    db.beginUndoGroup();
    auto* pt = new ZcDbPoint(ZcGePoint3d(1, 2, 3));
    ZcDbObjectId id;
    ASSERT_EQ(ms->appendZcDbEntity(id, pt), Zcad::eOk);
    resbuf* xd = zcutBuildList(1001, L"QUARVELO", 1000, L"CODE=A", 0);
    // The same chain is refused and then accepted; only the registration in between differs.
    EXPECT_EQ(pt->setXData(xd), Zcad::eRegappIdNotFound);
    EXPECT_EQ(zcdbRegApp(L"QUARVELO"), RTNORM);
    EXPECT_EQ(pt->setXData(xd), Zcad::eOk);
    // The chain remains the caller's to release after setXData, whether it was refused or
    // accepted.
    zcutRelRb(xd);
    pt->close();
    ms->close();
    db.endUndoGroup();
    ads_name last;
    ASSERT_EQ(zcdbEntLast(last), RTNORM);
    // zcdbEntLast gives an ads_name, which has to be turned into an object id before it can be
    // compared.
    ZcDbObjectId lastId;
    zcdbGetObjectId(lastId, last);
    EXPECT_EQ(lastId, id);
    EXPECT_EQ(db.undoLastGroup(), Zcad::eOk);
    // With its creation undone the point counts as erased, so the drawing has no last entity to
    // report.
    EXPECT_EQ(zcdbEntLast(last), RTERROR);
    std::string dxf;
    // A drawing whose only entity was undone must still be written without an error.
    EXPECT_EQ(host::writeDxf(db, dxf), Zcad::eOk);
    EXPECT_NE(dxf.find("AC1027"), std::string::npos);
    zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

// Each group keeps the state before its own first write open: changed in
// three groups (twice in the second, and again after a mark), a circle goes
// back one state per undone group, whatever the earlier groups recorded.
TEST(HostDatabase, EachGroupRecordsTheStateBeforeItsFirstWriteOpen)
{
    ZcDbDatabase db;
    zcdbHostApplicationServices()->setWorkingDatabase(&db);
    ZcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(zcdbOpenObject(ms, db.modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
    // Made outside any group, so its creation is not undoable. That is why the fourth undo finds
    // no group instead of removing the circle.
    auto* circle = new ZcDbCircle(ZcGePoint3d(0, 0, 0), ZcGeVector3d(0, 0, 1), 1.0);
    ZcDbObjectId id;
    ASSERT_EQ(ms->appendZcDbEntity(id, circle), Zcad::eOk);
    circle->close();
    ms->close();
    // Each call is a write open of its own, which is the unit the undo list records.
    auto setRadius = [&](double r) {
        ZcDbCircle* c = nullptr;
        ASSERT_EQ(zcdbOpenObject(c, id, ZcDb::kForWrite), Zcad::eOk);
        c->setRadius(r);
        c->close();
    };
    // A failed open is reported and gives 0.0, a radius that none of the expectations use.
    auto radius = [&] {
        ZcDbCircle* c = nullptr;
        EXPECT_EQ(zcdbOpenObject(c, id, ZcDb::kForRead), Zcad::eOk);
        const double r = c ? c->radius() : 0.0;
        if (c)
            c->close();
        return r;
    };
    db.beginUndoGroup();
    setRadius(2.0);
    db.endUndoGroup();
    db.beginUndoGroup();
    setRadius(3.0);
    // The second write open in the same group adds no new state. The group holds radius 2 from
    // before its first one, so a single undo goes from 4 straight back to 2.
    setRadius(4.0);
    db.endUndoGroup();
    // The mark lies between two groups and must not count as a group; otherwise one of the undos
    // below would change nothing.
    db.setUndoMark();
    db.beginUndoGroup();
    setRadius(5.0);
    db.endUndoGroup();

    // From radius 5 the undos give 4 (before the third group), 2 (before the second) and 1 (before
    // the first).
    for (double expected : {4.0, 2.0, 1.0}) {
        ASSERT_EQ(db.undoLastGroup(), Zcad::eOk);
        EXPECT_EQ(radius(), expected);
    }
    EXPECT_EQ(db.undoLastGroup(), Zcad::eNoUndoGroup);

    // After the undo list is cleared inside an open group, the next write
    // open is recorded again.
    db.beginUndoGroup();
    setRadius(6.0);
    // This drops the record of the change from 1 to 6, so the later undo can go back only to 6. If
    // the circle were still taken for recorded in the open group, the write of 7 would leave
    // nothing to restore.
    db.clearUndo();
    db.beginUndoGroup();
    setRadius(7.0);
    db.endUndoGroup();
    ASSERT_EQ(db.undoLastGroup(), Zcad::eOk);
    EXPECT_EQ(radius(), 6.0);
    zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

// A group of thousands of records (objects made, changed and erased, some
// of them made and changed in the same group) is undone and redone whole:
// its entities go back and forth byte for byte (the handle seed, in the
// header, never goes back).
TEST(HostDatabase, ALargeGroupIsUndoneAndRedoneWhole)
{
    ZcDbDatabase db;
    zcdbHostApplicationServices()->setWorkingDatabase(&db);
    // Model space stays open for the whole batch while each point is closed as soon as it is
    // appended; the ids are collected for the later changes.
    auto appendPoints = [&](int count, double y, std::vector<ZcDbObjectId>& ids) {
        ZcDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(zcdbOpenObject(ms, db.modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
        for (int i = 0; i < count; ++i) {
            ZcDbObjectId id;
            auto* p = new ZcDbPoint(ZcGePoint3d(i, y, 0));
            ASSERT_EQ(ms->appendZcDbEntity(id, p), Zcad::eOk);
            p->close();
            ids.push_back(id);
        }
        ms->close();
    };
    // Cuts the written drawing down to what lies between the ENTITIES and OBJECTS markers, which
    // leaves the header with its handle seed out of the comparison.
    auto entities = [&] {
        std::string dxf;
        EXPECT_EQ(host::writeDxf(db, dxf), Zcad::eOk);
        const std::size_t from = dxf.find("\nENTITIES\n"), to = dxf.find("\nOBJECTS\n");
        EXPECT_TRUE(from != std::string::npos && to != std::string::npos);
        // The order and presence of the markers are tested again because EXPECT does not stop the
        // lambda; without this, to - from could wrap around or substr could throw.
        return from < to && to != std::string::npos ? dxf.substr(from, to - from) : std::string();
    };
    std::vector<ZcDbObjectId> before, made;
    appendPoints(3000, 0, before);
    const std::string start = entities();

    // Uses the step calls throughout, as undoStep and redoStep below go back and forth over a
    // step.
    ASSERT_EQ(db.beginUndoStep(), Zcad::eOk);
    appendPoints(9000, 1, made);
    for (std::size_t i = 0; i < before.size(); ++i) {
        ZcDbPoint* p = nullptr;
        ASSERT_EQ(zcdbOpenObject(p, before[i], ZcDb::kForWrite), Zcad::eOk);
        // Every third of the 3000 old points is erased, 1000 in all, and the other 2000 are moved,
        // so the step mixes both kinds of record.
        if (i % 3 == 0)
            p->erase();
        else
            p->setPosition(ZcGePoint3d(double(i), -1, 0));
        p->close();
    }
    // Changes every second new point, 4500 of the 9000, in the step that made it. Undo has to
    // remove these points, and redo has to bring them back at their second position, y = 2.
    for (std::size_t i = 0; i < made.size(); i += 2) {
        ZcDbPoint* p = nullptr;
        ASSERT_EQ(zcdbOpenObject(p, made[i], ZcDb::kForWrite), Zcad::eOk);
        p->setPosition(ZcGePoint3d(double(i), 2, 0));
        p->close();
    }
    db.endUndoStep();
    const std::string end = entities();
    // Without a real difference the rounds below would pass even if undo and redo did nothing. A
    // plain truth check also keeps a failure from printing both long texts.
    ASSERT_TRUE(end != start);

    // The second round shows that a redo leaves the step ready to be undone again.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(db.undoStep(), Zcad::eOk);
        EXPECT_TRUE(entities() == start) << "undone, round " << round;
        ASSERT_EQ(db.redoStep(), Zcad::eOk);
        EXPECT_TRUE(entities() == end) << "redone, round " << round;
    }
    zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

// A drawing inserted as a block gives the same block whether it is
// preserved (its entities copied) or not (its entities moved, where nothing
// else points at them: extension dictionaries, group members and
// dimensions are still copied); the preserved drawing keeps its own.
TEST(HostDatabase, InsertedDrawingGivesTheSameBlockMovedOrCopied)
{
    // Inserts a freshly built drawing and returns the target's DXF text. sourceAfter is filled
    // only when the source is preserved, so it stays empty for the moving case.
    auto inserted = [](bool preserve, std::string& sourceAfter) {
        auto source = std::make_unique<ZcDbDatabase>();
        const hosttest::TestDrawing made = hosttest::buildTestDrawing(*source);
        ZcDbObjectId lineId;
        // The builder reports the line by its handle; the id belonging to that handle is looked up
        // in the source.
        EXPECT_EQ(source->getZcDbObjectId(lineId, false, made.line), Zcad::eOk);
        // The object is closed before its address is returned, so callers may compare the pointer
        // but must not use it to reach the object.
        auto objectOf = [](const ZcDbObjectId& id) {
            ZcDbObject* o = nullptr;
            if (zcdbOpenObject(o, id, ZcDb::kForRead) == Zcad::eOk)
                o->close();
            return o;
        };
        // Remembers which object in memory the line is before the insert, to tell a moved entity
        // from a copied one.
        const ZcDbObject* line = objectOf(lineId);
        std::string sourceBefore;
        EXPECT_EQ(host::writeDxf(*source, sourceBefore), Zcad::eOk);
        ZcDbDatabase target;
        zcdbHostApplicationServices()->setWorkingDatabase(&target);
        ZcDbObjectId block;
        EXPECT_EQ(target.insert(block, L"SIDE", source.get(), preserve), Zcad::eOk);
        EXPECT_FALSE(block.isNull());
        ZcDbBlockTableRecord* btr = nullptr;
        EXPECT_EQ(zcdbOpenObject(btr, block, ZcDb::kForRead), Zcad::eOk);
        bool lineItself = false;
        // Finding the same address in the block means the line was moved. A copy cannot have that
        // address by chance, since the source with its own line is still alive here.
        for (const ZcDbObjectId& id : btr->entityIds())
            lineItself |= objectOf(id) == line;
        btr->close();
        EXPECT_EQ(lineItself, !preserve);
        if (preserve) {
            EXPECT_EQ(host::writeDxf(*source, sourceAfter), Zcad::eOk);
            EXPECT_EQ(sourceAfter, sourceBefore) << "a preserved drawing is left as it was";
        }
        // The source is destroyed before the target is written, so the text has to come from what
        // the target holds by itself.
        source.reset();
        std::string text;
        EXPECT_EQ(host::writeDxf(target, text), Zcad::eOk);
        zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
        return text;
    };
    std::string unused, kept;
    const std::string copied = inserted(true, kept);
    const std::string moved = inserted(false, unused);
    EXPECT_NE(copied.find("SIDE"), std::string::npos);
    // The two texts are compared whole, so a difference in handles, order or properties between
    // moving and copying would show.
    EXPECT_EQ(moved, copied);
}

namespace {
// A record added to one of db's tables; its id.
template <class Table, class Record> ZcDbObjectId addRecord(ZcDbDatabase& db, Record* record)
{
    Table* table = nullptr;
    ZcDbObjectId id;
    EXPECT_EQ(db.getSymbolTable(table, ZcDb::kForWrite), Zcad::eOk);
    EXPECT_EQ(table->add(id, record), Zcad::eOk);
    record->close();
    table->close();
    return id;
}

// Name and colour are set while the record is still free, because addRecord closes it.
ZcDbObjectId addLayer(ZcDbDatabase& db, const wchar_t* name, std::uint16_t colour)
{
    auto* layer = new ZcDbLayerTableRecord;
    layer->setName(name);
    ZcCmColor c;
    c.setColorIndex(colour);
    layer->setColor(c);
    return addRecord<ZcDbLayerTable>(db, layer);
}

// What the copy tests compare about an entity. layerOfItsDrawing covers the linetype too, and
// layerColour stays 0 if the layer cannot be opened.
struct CopiedEntity {
    std::wstring layer, linetype;
    std::uint16_t layerColour = 0;
    bool layerOfItsDrawing = false;
};

CopiedEntity copiedEntity(const ZcDbObjectId& id)
{
    CopiedEntity out;
    ZcDbEntity* e = nullptr;
    EXPECT_EQ(zcdbOpenObject(e, id, ZcDb::kForRead), Zcad::eOk);
    if (!e)
        return out;
    out.layer = e->layerName();
    out.linetype = e->linetypeName();
    // An id left over from the source drawing would belong to another database than the entity,
    // even where the names happen to agree.
    out.layerOfItsDrawing =
        e->layerId().database() == e->database() && e->linetypeId().database() == e->database();
    ZcDbLayerTableRecord* layer = nullptr;
    if (zcdbOpenObject(layer, e->layerId(), ZcDb::kForRead) == Zcad::eOk) {
        out.layerColour = layer->color().colorIndex();
        layer->close();
    }
    e->close();
    return out;
}
} // namespace

// Entities copied, written out or inserted into another drawing take that
// drawing's records of the same names (its own winning, letter case aside),
// and records it lacks are copied with their properties; a linetype by layer
// stays by layer.
TEST(HostDatabase, CopiesTakeTheTargetsRecordsByName)
{
    // One way of bringing entities into another drawing. copy returns the new ids in the order of
    // the source entities, since the checks take the first for the one on the shared layer.
    struct Way {
        const char* name;
        std::function<std::vector<ZcDbObjectId>(ZcDbDatabase& source, const ZcDbObjectIdArray& ids,
                                                ZcDbDatabase& target)>
            copy;
    };
    const auto blockEntities = [](const ZcDbObjectId& block) {
        ZcDbBlockTableRecord* btr = nullptr;
        EXPECT_EQ(zcdbOpenObject(btr, block, ZcDb::kForRead), Zcad::eOk);
        std::vector<ZcDbObjectId> ids = btr ? btr->entityIds() : std::vector<ZcDbObjectId>();
        if (btr)
            btr->close();
        return ids;
    };
    const auto inserted = [&](bool preserve) {
        // Captures by value because the lambda outlives the call that makes it; a reference to
        // preserve would dangle by the time a way is run.
        return [=](ZcDbDatabase& source, const ZcDbObjectIdArray&, ZcDbDatabase& target) {
            ZcDbObjectId block;
            EXPECT_EQ(target.insert(block, L"SIDE", &source, preserve), Zcad::eOk);
            return blockEntities(block);
        };
    };
    // Owns the drawing that "written out" creates, so its entities can still be opened after the
    // way has returned. Whether it is set also tells the checks which drawing took the entities.
    std::unique_ptr<ZcDbDatabase> written;
    const Way ways[] = {
        {"copied",
         [&](ZcDbDatabase&, const ZcDbObjectIdArray& ids, ZcDbDatabase& target) {
             // The database gives back the new ids itself here, while the other ways read them
             // from the block that received the entities.
             ZcDbObjectIdArray made;
             EXPECT_EQ(target.copyEntitiesFrom(ids, target.modelSpaceId(), &made), Zcad::eOk);
             return made.std();
         }},
        {"inserted, kept", inserted(true)},
        {"inserted, moved", inserted(false)},
        {"written out",
         [&](ZcDbDatabase& source, const ZcDbObjectIdArray& ids, ZcDbDatabase&) {
             // wblock creates the new database and hands it to the caller, so the prepared target
             // plays no part in this way.
             ZcDbDatabase* out = nullptr;
             EXPECT_EQ(source.wblock(out, ids, ZcGePoint3d()), Zcad::eOk);
             written.reset(out);
             return out ? blockEntities(out->modelSpaceId()) : std::vector<ZcDbObjectId>();
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Source and target are made anew for each way, since an insert that moves its entities
        // takes them out of the source.
        ZcDbDatabase source;
        const ZcDbObjectId shared = addLayer(source, L"Shared", 1);
        const ZcDbObjectId own = addLayer(source, L"Own", 2);
        auto* dashed = new ZcDbLinetypeTableRecord;
        dashed->setName(L"DASHED");
        const ZcDbObjectId dashedId = addRecord<ZcDbLinetypeTable>(source, dashed);
        ZcDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(zcdbOpenObject(ms, source.modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
        ZcDbObjectIdArray ids;
        // Two lines: one on the layer that the target also has, with its linetype left by layer,
        // and one on a layer and a linetype that the target lacks.
        for (const auto& [layer, linetype] :
             {std::pair{shared, ZcDbObjectId()}, std::pair{own, dashedId}}) {
            auto* line = new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(1, 1, 0));
            ZcDbObjectId id;
            ASSERT_EQ(ms->appendZcDbEntity(id, line), Zcad::eOk);
            EXPECT_EQ(line->setLayer(layer), Zcad::eOk);
            if (!linetype.isNull()) {
                EXPECT_EQ(line->setLinetype(linetype), Zcad::eOk);
            }
            line->close();
            ids.append(id);
        }
        ms->close();
        ZcDbDatabase target;
        // Same name as the source's layer except for letter case, but with colour 5 instead of 1,
        // so the colour tells whose record was taken.
        addLayer(target, L"SHARED", 5);

        const std::vector<ZcDbObjectId> made = way.copy(source, ids, target);
        ASSERT_EQ(made.size(), 2u);
        const CopiedEntity onShared = copiedEntity(made[0]), onOwn = copiedEntity(made[1]);
        // A drawing written out starts without a layer of that name, so the source's spelling and
        // colour 1 are expected there; the other ways must give the target's "SHARED" and 5.
        const bool intoTarget = written == nullptr;
        EXPECT_EQ(onShared.layer, intoTarget ? L"SHARED" : L"Shared");
        EXPECT_EQ(onShared.layerColour, intoTarget ? 5 : 1);
        EXPECT_EQ(onShared.linetype, L"ByLayer");
        EXPECT_EQ(onOwn.layer, L"Own");
        EXPECT_EQ(onOwn.layerColour, 2);
        EXPECT_EQ(onOwn.linetype, L"DASHED");
        EXPECT_TRUE(onShared.layerOfItsDrawing && onOwn.layerOfItsDrawing);
        // Cleared in each round, or the next way would be judged as if it had written out a
        // drawing of its own.
        written.reset();
    }
}

// An xrecord gives back every group it was given, value kind by value kind,
// and counts them; an empty chain empties it.
TEST(HostDatabase, XrecordKeepsEveryGroupKind)
{
    // Holds a zero byte in the middle and a byte above 0x7F, which treating the data as a text
    // would cut short or change.
    const char binary[] = {0, 1, char(0xFE), 'x'};
    const double p[3] = {1.5, -2.25, 1e300};
    // Eight groups with awkward values: an empty text, negative integers, one that needs 32 bits,
    // a negative zero and a text beyond ASCII. The final 0 only ends the argument list.
    resbuf* chain = zcutBuildList(1, L"name", 300, L"", 70, -7, 90, -70000, 40, -0.0, 10, p, 330,
                                  L"1F", 301, L"설정", 0);
    resbuf* tail = chain;
    // Walks to the last group, so that the 64-bit and the binary group can be linked on by hand.
    while (tail->rbnext)
        tail = tail->rbnext;
    tail->rbnext = zcutNewRb(160);
    // Minus two to the 40th does not fit in 32 bits, so a value cut down on the way would show.
    tail->rbnext->resval.mnInt64 = -(1LL << 40);
    tail = tail->rbnext->rbnext = zcutNewRb(310);
    tail->resval.rbinary.clen = short(sizeof binary);
    tail->resval.rbinary.buf = static_cast<char*>(std::malloc(sizeof binary));
    std::memcpy(tail->resval.rbinary.buf, binary, sizeof binary);

    ZcDbXrecord x;
    ASSERT_EQ(x.setFromRbChain(*chain), Zcad::eOk);
    // Eight groups from the list plus the two linked on by hand.
    EXPECT_EQ(x.numGroups(), 10);
    resbuf* back = nullptr;
    ASSERT_EQ(x.rbChain(back), Zcad::eOk);
    const resbuf* a = chain;
    const resbuf* b = back;
    // Stops at the end of the shorter chain; the two null checks after the loop are what prove
    // that both have the same length.
    for (; a && b; a = a->rbnext, b = b->rbnext) {
        ASSERT_EQ(a->restype, b->restype);
        switch (host::rbKindOf(a->restype)) {
        case host::RbKind::String:
            EXPECT_EQ(std::wstring(a->resval.rstring), std::wstring(b->resval.rstring));
            break;
        case host::RbKind::Binary:
            // The lengths must agree before the bytes are compared, because memcmp reads the full
            // size of the original from both buffers.
            ASSERT_EQ(a->resval.rbinary.clen, b->resval.rbinary.clen);
            EXPECT_EQ(std::memcmp(a->resval.rbinary.buf, b->resval.rbinary.buf, sizeof binary), 0);
            break;
        case host::RbKind::Point:
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(a->resval.rpoint[k], b->resval.rpoint[k]);
            break;
        case host::RbKind::Real:
            // Negative zero equals zero in a plain comparison, so the sign is checked separately.
            EXPECT_EQ(std::signbit(a->resval.rreal), std::signbit(b->resval.rreal));
            EXPECT_EQ(a->resval.rreal, b->resval.rreal);
            break;
        case host::RbKind::Int16:
            EXPECT_EQ(a->resval.rint, b->resval.rint);
            break;
        case host::RbKind::Int32:
            EXPECT_EQ(a->resval.rlong, b->resval.rlong);
            break;
        case host::RbKind::Int64:
            EXPECT_EQ(a->resval.mnInt64, b->resval.mnInt64);
            break;
        // A kind without a comparison above fails the test instead of passing unnoticed.
        default:
            ADD_FAILURE() << a->restype;
        }
    }
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    zcutRelRb(back);
    zcutRelRb(chain);

    // A single RTNONE node stands for an empty chain; it sits on the stack and is not released.
    resbuf none{};
    none.restype = RTNONE;
    ASSERT_EQ(x.setFromRbChain(none), Zcad::eOk);
    EXPECT_EQ(x.numGroups(), 0);
    ASSERT_EQ(x.rbChain(back), Zcad::eOk);
    // An empty xrecord reads back with eOk and a null chain, so callers cannot take eOk to mean
    // that there is a first group.
    EXPECT_EQ(back, nullptr);
}

// Objects whose extended data are the same bytes hold them together; each
// still changes only its own, also a copy and an undone change. The same
// whether the data were offered for sharing, kept as the object's own (a
// tag no other object holds), or some of each with the same bytes.
TEST(HostDatabase, EqualExtendedDataStayEachObjectsOwn)
{
    enum class Mode { kShared, kOwn, kMixed };
    for (Mode mode : {Mode::kShared, Mode::kOwn, Mode::kMixed}) {
        SCOPED_TRACE(int(mode));
        int calls = 0;
        auto setTag = [&](ZcDbObject* o, const resbuf* chain) {
            // In mixed mode the calls alternate, beginning with the object's own. The three lines
            // get own, shared and own; the change of the middle line is then shared and that of
            // the clone its own. The counter does not move in the other two modes.
            const bool own = mode == Mode::kOwn || (mode == Mode::kMixed && calls++ % 2 == 0);
            return own ? o->setOwnXData(chain) : o->setXData(chain);
        };
        ZcDbDatabase db;
        zcdbHostApplicationServices()->setWorkingDatabase(&db);
        ASSERT_EQ(zcdbRegApp(L"QUARVELO"), RTNORM);
        resbuf* tag = zcutBuildList(1001, L"QUARVELO", 1000, L"SOURCE=201", 0);
        resbuf* other = zcutBuildList(1001, L"QUARVELO", 1000, L"SOURCE=202", 0);
        // Reads the text in the group after the application's name, and gives an empty text where
        // there is no such group.
        auto textOf = [](const ZcDbObject* o) {
            resbuf* x = o->xData(L"QUARVELO");
            std::wstring t = x && x->rbnext ? x->rbnext->resval.rstring : L"";
            zcutRelRb(x);
            return t;
        };
        ZcDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(zcdbOpenObject(ms, db.modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
        ZcDbObjectId ids[3];
        for (ZcDbObjectId& id : ids) {
            auto* line = new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(1, 1, 0));
            // The lines are still free when they get the data; the application is found because
            // the working database has it registered.
            ASSERT_EQ(setTag(line, tag), Zcad::eOk);
            ASSERT_EQ(ms->appendZcDbEntity(id, line), Zcad::eOk);
            line->close();
        }
        ms->close();

        db.beginUndoGroup();
        ZcDbEntity* e = nullptr;
        ASSERT_EQ(zcdbOpenObject(e, ids[1], ZcDb::kForWrite), Zcad::eOk);
        // Cloned before the line changes, so the clone starts with the very data the line is about
        // to replace.
        std::unique_ptr<ZcDbObject> copy(e->clone());
        ASSERT_EQ(setTag(e, other), Zcad::eOk);
        e->close();
        db.endUndoGroup();
        // The line now holds the second text; if the change had been written into shared bytes,
        // the clone would show it as well.
        EXPECT_EQ(textOf(copy.get()), L"SOURCE=201");
        // The change the other way round: the clone gets new data after the group has closed,
        // which must leave the drawing's lines alone.
        ASSERT_EQ(setTag(copy.get(), other), Zcad::eOk);
        // Only the middle line was changed in the drawing; its neighbours were given equal bytes
        // and must still show the first text.
        const std::wstring expected[3] = {L"SOURCE=201", L"SOURCE=202", L"SOURCE=201"};
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(zcdbOpenObject(e, ids[i], ZcDb::kForRead), Zcad::eOk);
            EXPECT_EQ(textOf(e), expected[i]) << i;
            e->close();
        }
        // Undo has to give the middle line its earlier data back, although equal data are still in
        // use by the lines beside it.
        ASSERT_EQ(db.undoLastGroup(), Zcad::eOk);
        ASSERT_EQ(zcdbOpenObject(e, ids[1], ZcDb::kForRead), Zcad::eOk);
        EXPECT_EQ(textOf(e), L"SOURCE=201");
        e->close();
        copy.reset();
        // A written drawing reads back with the same data, however each
        // object held them.
        std::string dxf;
        ASSERT_EQ(host::writeDxf(db, dxf), Zcad::eOk);
        // The second text was undone in the line, and the clone that held it was not part of the
        // drawing, so no trace of it may be written.
        EXPECT_EQ(dxf.find("SOURCE=202"), std::string::npos);
        EXPECT_NE(dxf.find("SOURCE=201"), std::string::npos);
        zcutRelRb(tag);
        zcutRelRb(other);
        zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
    }
}

// Records are found by name, letter case aside, whatever happened to the
// table since the last look-up: added, renamed, erased, brought back, and
// undone.
TEST(HostDatabase, RecordsAreFoundByTheirNameAsItIsNow)
{
    ZcDbDatabase db;
    zcdbHostApplicationServices()->setWorkingDatabase(&db);
    // Returns the handle text of the layer found, or an empty text if there is none. The two
    // cannot be confused, since even a zero handle gives "0".
    auto found = [&](const wchar_t* name) {
        ZcDbLayerTable* t = nullptr;
        EXPECT_EQ(db.getLayerTable(t, ZcDb::kForRead), Zcad::eOk);
        ZcDbObjectId id;
        const bool has = t->getAt(name, id) == Zcad::eOk;
        t->close();
        // An entity takes the same layer by the name.
        ZcDbLine line;
        // A free line looks the name up through the working database, and its answer has to agree
        // with the table's own.
        EXPECT_EQ(line.setLayer(name) == Zcad::eOk, has);
        return has ? id.handle().text() : std::wstring();
    };
    // Hides the helper of the same name above; this one opens the table through getLayerTable and
    // uses the test's own database.
    auto addLayer = [&](const wchar_t* name) {
        ZcDbLayerTable* t = nullptr;
        EXPECT_EQ(db.getLayerTable(t, ZcDb::kForWrite), Zcad::eOk);
        auto* r = new ZcDbLayerTableRecord;
        r->setName(name);
        ZcDbObjectId id;
        EXPECT_EQ(t->add(id, r), Zcad::eOk);
        r->close();
        t->close();
        return id;
    };
    // Opens erased records too, which is needed to bring a layer back after it was erased.
    auto change = [&](const ZcDbObjectId& id, auto f) {
        ZcDbLayerTableRecord* r = nullptr;
        ASSERT_EQ(zcdbOpenObject(r, id, ZcDb::kForWrite, true), Zcad::eOk);
        f(*r);
        r->close();
    };
    // Looked for before it exists, so that a remembered miss would be noticed once the layer is
    // added.
    EXPECT_EQ(found(L"측점"), L"");
    const ZcDbObjectId a = addLayer(L"측점");
    EXPECT_EQ(found(L"측점"), a.handle().text());
    const ZcDbObjectId b = addLayer(L"Contour");
    EXPECT_EQ(found(L"CONTOUR"), b.handle().text());
    change(b, [](ZcDbLayerTableRecord& r) { r.setName(L"Index"); });
    // After the rename the old name must be gone in every spelling, while the same record answers
    // to the new one.
    EXPECT_EQ(found(L"contour"), L"");
    EXPECT_EQ(found(L"INDEX"), b.handle().text());
    change(a, [](ZcDbLayerTableRecord& r) { r.erase(); });
    EXPECT_EQ(found(L"측점"), L"");
    // The name is free again once its first holder is erased, so a second record can take it.
    const ZcDbObjectId c = addLayer(L"측점");
    EXPECT_EQ(found(L"측점"), c.handle().text());
    // The second holder is erased before the first is brought back, so that one live record has
    // the name at a time and the look-up has a single answer.
    change(c, [](ZcDbLayerTableRecord& r) { r.erase(); });
    change(a, [](ZcDbLayerTableRecord& r) { r.erase(false); });
    EXPECT_EQ(found(L"측점"), a.handle().text());

    // Within one group the old record gives up the name "Index" and a new one takes it. Undoing it
    // must both remove the new record and return the name to the old one.
    db.beginUndoGroup();
    change(b, [](ZcDbLayerTableRecord& r) { r.setName(L"Main"); });
    const ZcDbObjectId d = addLayer(L"Index");
    db.endUndoGroup();
    EXPECT_EQ(found(L"index"), d.handle().text());
    ASSERT_EQ(db.undoLastGroup(), Zcad::eOk);
    EXPECT_EQ(found(L"Main"), L"");
    EXPECT_EQ(found(L"Index"), b.handle().text());

    // An entity appended without a layer goes to the layer named "0" as it
    // is now: one made anew once the first has another name.
    auto layerOfAppended = [&] {
        ZcDbBlockTableRecord* ms = nullptr;
        EXPECT_EQ(zcdbOpenObject(ms, db.modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
        auto* point = new ZcDbPoint;
        EXPECT_EQ(ms->appendZcDbEntity(point), Zcad::eOk);
        const ZcDbObjectId layer = point->layerId();
        point->close();
        ms->close();
        return layer;
    };
    const ZcDbObjectId zero = layerOfAppended();
    EXPECT_EQ(found(L"0"), zero.handle().text());
    // The second append has to give the same layer, not another one made for the purpose.
    EXPECT_EQ(layerOfAppended(), zero);
    change(zero, [](ZcDbLayerTableRecord& r) { r.setName(L"Zero"); });
    // No layer is called "0" at this moment, so this append has to create one; a remembered id
    // would wrongly lead to the renamed layer.
    const ZcDbObjectId madeAnew = layerOfAppended();
    EXPECT_NE(madeAnew, zero);
    EXPECT_EQ(found(L"0"), madeAnew.handle().text());
    EXPECT_EQ(layerOfAppended(), madeAnew);

    // A table that grows by a record at a time, each looked for before and
    // after it comes, as an import makes a layer for each code: every one
    // is found, the first ones too, and appends keep their layer.
    std::vector<ZcDbObjectId> codes;
    // Each round misses a name, adds it and finds it. A look-up that keeps an index must take in
    // the new record every time, without keeping the miss from just before.
    for (int k = 0; k < 1000; ++k) {
        const std::wstring name = L"CODE" + std::to_wstring(k);
        EXPECT_EQ(found(name.c_str()), L"");
        codes.push_back(addLayer(name.c_str()));
        EXPECT_EQ(found(name.c_str()), codes.back().handle().text());
        // The default layer is asked for while the table grows, so a growing table must not make
        // the remembered layer "0" stale.
        EXPECT_EQ(layerOfAppended(), madeAnew);
    }
    // The first and last record are looked for in another letter case than they were added with,
    // once the table has its full size.
    EXPECT_EQ(found(L"code0"), codes.front().handle().text());
    EXPECT_EQ(found(L"Code999"), codes.back().handle().text());
    zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

TEST(HostDatabase, EntitiesTakeTheDrawingsCurrentLayerColourAndLinetype)
{
    ZcDbDatabase db;
    zcdbHostApplicationServices()->setWorkingDatabase(&db);
    ZcDbLayerTable* layers = nullptr;
    ASSERT_EQ(db.getLayerTable(layers, ZcDb::kForWrite), Zcad::eOk);
    auto* layer = new ZcDbLayerTableRecord;
    layer->setName(L"FRAME");
    ZcDbObjectId layerId;
    ASSERT_EQ(layers->add(layerId, layer), Zcad::eOk);
    layer->close();
    layers->close();
    // The current layer, colour and linetype are all set to values a new drawing's plain entity
    // would not need to have, so that taking them over can be seen.
    ASSERT_EQ(db.setClayer(layerId), Zcad::eOk);
    ZcCmColor red;
    red.setColorIndex(1);
    ASSERT_EQ(db.setCecolor(red), Zcad::eOk);
    ASSERT_EQ(db.setCeltype(db.continuousLinetype()), Zcad::eOk);

    // A free entity takes them by name, resolved when it is appended.
    auto* line = new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(1, 0, 0));
    // No database is passed and the line is still free, so the working database supplies the
    // defaults.
    ASSERT_EQ(line->setDatabaseDefaults(), Zcad::eOk);
    ZcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(zcdbOpenObject(ms, db.modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
    ASSERT_EQ(ms->appendZcDbEntity(line), Zcad::eOk);
    ms->close();
    // The line was not closed by the append, so its ids can be read directly, now as ids of
    // records in the drawing.
    EXPECT_EQ(line->layerId(), layerId);
    EXPECT_EQ(line->colorIndex(), 1);
    EXPECT_EQ(line->linetypeId(), db.continuousLinetype());
    line->close();

    ZcDbDatabase other;
    auto* point = new ZcDbPoint;
    // A database passed in goes before the working one: the point gets layer "0" of the other
    // drawing, not the current layer FRAME of the working drawing.
    EXPECT_EQ(point->setDatabaseDefaults(&other), Zcad::eOk);
    EXPECT_EQ(point->layerName(), L"0");
    // The point was not appended to a drawing, so it still belongs to the test, which has to
    // delete it.
    delete point;
    zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
    auto* orphan = new ZcDbPoint;
    // With neither an argument nor a working database there is nothing to take defaults from, and
    // the call says so.
    EXPECT_EQ(orphan->setDatabaseDefaults(), Zcad::eNoDatabase);
    delete orphan;
}

// A text made with the drawing's defaults takes its current text style and
// TEXTSIZE, as the host's TEXT command would, free or in the drawing; what
// the caller sets afterwards stays its own.
TEST(HostDatabase, TextsTakeTheDrawingsCurrentTextStyleAndSize)
{
    ZcDbDatabase db;
    zcdbHostApplicationServices()->setWorkingDatabase(&db);
    auto* style = new ZcDbTextStyleTableRecord;
    style->setName(L"LABELS");
    // The record is closed by the helper, so from here on the style is known only by its id.
    const ZcDbObjectId styleId = addRecord<ZcDbTextStyleTable>(db, style);
    ASSERT_EQ(db.setTextstyle(styleId), Zcad::eOk);
    ASSERT_EQ(db.setTextsize(1.75), Zcad::eOk);

    auto* mtext = new ZcDbMText;
    // Called while the text is free, so style and size come from the working database.
    ASSERT_EQ(mtext->setDatabaseDefaults(), Zcad::eOk);
    EXPECT_EQ(mtext->textHeight(), 1.75);
    EXPECT_EQ(mtext->textStyle(), styleId);
    auto* text = new ZcDbText(ZcGePoint3d(0, 0, 0), L"label");
    ASSERT_EQ(text->setDatabaseDefaults(), Zcad::eOk);
    EXPECT_EQ(text->height(), 1.75);
    EXPECT_EQ(text->textStyle(), styleId);
    // Set after the defaults and before the append; the check below shows that appending does not
    // apply the drawing's size again.
    ASSERT_EQ(text->setHeight(4.0), Zcad::eOk);
    ZcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(zcdbOpenObject(ms, db.modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
    ASSERT_EQ(ms->appendZcDbEntity(mtext), Zcad::eOk);
    ASSERT_EQ(ms->appendZcDbEntity(text), Zcad::eOk);
    ms->close();
    EXPECT_EQ(text->height(), 4.0);
    text->close();

    // In the drawing: the size it holds now.
    ASSERT_EQ(db.setTextsize(0.5), Zcad::eOk);
    // The text has stayed open since its creation and now lies in the drawing. Calling the
    // defaults again takes 0.5 in place of the 1.75 it took before, so defaults are read at the
    // time of the call.
    EXPECT_EQ(mtext->setDatabaseDefaults(), Zcad::eOk);
    EXPECT_EQ(mtext->textHeight(), 0.5);
    mtext->close();
    zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

// Draw-order changes in sequence, each on the order the one before left;
// the sort handles stay the entities' own handles, redistributed, and the
// order survives a save and a load.
TEST(HostDatabase, DrawOrderChangesBuildOnEachOther)
{
    ZcDbDatabase db;
    zcdbHostApplicationServices()->setWorkingDatabase(&db);
    ZcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(zcdbOpenObject(ms, db.modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
    // Letters by handle, A to F in the order of creation, so that a whole draw order can be
    // compared as one short text.
    std::map<std::uint64_t, char> names;
    ZcDbObjectId e[6];
    for (int i = 0; i < 6; ++i) {
        auto* p = new ZcDbPoint(ZcGePoint3d(i, 0, 0));
        ASSERT_EQ(ms->appendZcDbEntity(e[i], p), Zcad::eOk);
        p->close();
        names[e[i].handle().value()] = char('A' + i);
    }
    ZcDbSortentsTable* table = nullptr;
    // The last argument asks for the table to be made if the block has none yet. It stays open for
    // write through all the moves, after model space is closed.
    ASSERT_EQ(ms->getSortentsTable(table, ZcDb::kForWrite, true), Zcad::eOk);
    ms->close();
    auto ids = [&](std::initializer_list<int> which) {
        ZcDbObjectIdArray a;
        for (int i : which)
            a.append(e[i]);
        return a;
    };
    // Spells the order from the entity drawn first, at the bottom, to the one drawn last, on top.
    auto orderOf = [&](const ZcDbSortentsTable& t) {
        ZcDbObjectIdArray order;
        EXPECT_EQ(t.getFullDrawOrder(order), Zcad::eOk);
        std::string s;
        for (const ZcDbObjectId& id : order)
            s += names[id.handle().value()];
        return s;
    };
    enum Move { Bottom, Top, Above, Below };
    // moved and target are indexes into e; the target is -1 for moves that have none.
    struct Case {
        Move move;
        std::initializer_list<int> moved;
        int target;
        // Starting from ABCDEF, D and F go to the bottom: DFABCE. A goes to the top: DFBCEA. D
        // goes just above C: FBCDEA. A and E go below F, with E first because it was drawn before
        // A at that point: EAFBCD. The last two moves change nothing.
        const char* expected;
    } const cases[] = {
        {Bottom, {5, 3, 3}, -1, "DFABCE"}, // draw order kept among the moved; twice is once
        {Top, {0}, -1, "DFBCEA"},          {Above, {3}, 2, "FBCDEA"},
        {Below, {0, 4}, 5, "EAFBCD"},      {Above, {2}, 2, "EAFBCD"}, // onto itself: nothing moves
        {Bottom, {}, -1, "EAFBCD"},
    };
    for (const Case& c : cases) {
        const ZcDbObjectIdArray moved = ids(c.moved);
        switch (c.move) {
        case Bottom:
            ASSERT_EQ(table->moveToBottom(moved), Zcad::eOk);
            break;
        case Top:
            ASSERT_EQ(table->moveToTop(moved), Zcad::eOk);
            break;
        case Above:
            ASSERT_EQ(table->moveAbove(moved, e[c.target]), Zcad::eOk);
            break;
        case Below:
            ASSERT_EQ(table->moveBelow(moved, e[c.target]), Zcad::eOk);
            break;
        }
        // The expected text holds the effect of all the moves so far, so one wrong move also fails
        // the cases after it.
        EXPECT_EQ(orderOf(*table), c.expected);
    }
    std::set<std::uint64_t> keys;
    // The table lists entities whose sort handle differs from their own. In the final order
    // EAFBCD, for example, E sorts by the handle of A, and A by that of B.
    for (const ZcDbSortentsTable::Pair& p : table->pairs()) {
        EXPECT_NE(p.entity.handle().value(), p.sortHandle) << "only entities out of place";
        keys.insert(p.sortHandle);
    }
    // Two entities with one sort handle would have no definite order, so the set must be as large
    // as the list.
    EXPECT_EQ(keys.size(), table->pairs().size());
    // Each sort handle has to be the handle of one of the six entities; none may be invented.
    for (std::uint64_t k : keys)
        EXPECT_TRUE(names.count(k)) << std::hex << k;
    table->close();

    std::string text;
    ASSERT_EQ(host::writeDxf(db, text), Zcad::eOk);
    ZcDbDatabase back;
    host::DxfError err;
    ASSERT_EQ(host::readDxf(back, text, err), Zcad::eOk) << err.text();
    ZcDbBlockTableRecord* backMs = nullptr;
    ASSERT_EQ(zcdbOpenObject(backMs, back.modelSpaceId(), ZcDb::kForRead), Zcad::eOk);
    ZcDbSortentsTable* backTable = nullptr;
    // Asks for the table without having it made, so the call fails if the file did not carry it.
    ASSERT_EQ(backMs->getSortentsTable(backTable, ZcDb::kForRead, false), Zcad::eOk);
    backMs->close();
    // The letters still fit because the entities keep their handles through the save and the load.
    EXPECT_EQ(orderOf(*backTable), "EAFBCD");
    backTable->close();
    zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

// Extended-data text is kept as UTF-8: ASCII runs, Korean, characters beyond
// the basic plane and the ones that are no characters (a lone surrogate,
// beyond U+10FFFF) read back as written, or as U+FFFD for the last two.
TEST(HostDatabase, ExtendedDataTextReadsBackAsWritten)
{
    // Built from numbers, one wchar_t for each character, which relies on the 32-bit wchar_t of
    // this platform.
    const wchar_t beyondBmp[] = {L'A', wchar_t(0x1F600), L'B', 0};
    const wchar_t loneSurrogate[] = {L'P', wchar_t(0xD800), L'Q', 0};
    const wchar_t tooHigh[] = {wchar_t(0x110000), L'Z', 0};
    const struct {
        const wchar_t* written;
        const wchar_t* read;
    } cases[] = {
        {L"GND", L"GND"},
        {L"", L""},
        {L"측점", L"측점"},
        {L"MH-측점 1", L"MH-측점 1"},
        {L"측점 MH", L"측점 MH"},
        {beyondBmp, beyondBmp},
        {loneSurrogate, L"P\xFFFDQ"},
        {tooHigh, L"\xFFFDZ"},
    };
    for (const auto& c : cases) {
        // Names the case by its length, since some of these texts have characters that cannot be
        // printed.
        SCOPED_TRACE(testing::Message() << "case of " << std::wcslen(c.written) << " characters");
        // A free point with no working database set: the application's name is accepted here
        // without having been registered.
        ZcDbPoint pt(ZcGePoint3d(0, 0, 0));
        resbuf* xd = zcutBuildList(1001, L"QUARVELO", 1000, c.written, 0);
        ASSERT_EQ(pt.setXData(xd), Zcad::eOk);
        zcutRelRb(xd);
        resbuf* back = pt.xData(L"QUARVELO");
        ASSERT_NE(back, nullptr);
        // The first group is the application's name; the text under test is in the second, so both
        // must exist.
        ASSERT_NE(back->rbnext, nullptr);
        EXPECT_EQ(back->rbnext->restype, 1000);
        EXPECT_STREQ(back->rbnext->resval.rstring, c.read);
        zcutRelRb(back);
    }
}

// Extended data offered to an object are checked the same way whether the
// object has none yet or holds another application's: a refused chain
// leaves what the object held, and an application found registered once is
// refused again after its record is erased.
TEST(HostDatabase, ExtendedDataChainsAreCheckedAsTheyAreSet)
{
    ZcDbDatabase db;
    zcdbHostApplicationServices()->setWorkingDatabase(&db);
    ASSERT_EQ(zcdbRegApp(L"QUARVELO"), RTNORM);
    ASSERT_EQ(zcdbRegApp(L"OTHER"), RTNORM);
    ASSERT_EQ(zcdbRegApp(L"GONE"), RTNORM);
    // The two sides of the limit: 255 characters are accepted and 256 refused, both for a text
    // and, where tried, for a name.
    const std::wstring longest(255, L'W'), tooLong(256, L'W');
    // Builds a chain from codes and texts. For numbers and points the text is ignored and a fixed
    // value is used, so an entry of 1040 with an empty text gives 2.5. The caller releases the
    // chain.
    auto chainOf = [](std::initializer_list<std::pair<int, std::wstring>> items) {
        resbuf* head = nullptr;
        resbuf** tail = &head;
        for (const auto& [code, text] : items) {
            *tail = zcutNewRb(code);
            if (code == 1040) {
                (*tail)->resval.rreal = 2.5;
            } else if (code == 1070) {
                (*tail)->resval.rint = 7;
            } else if (code == 1071) {
                (*tail)->resval.rlong = 70000;
            } else if (code == 1010) {
                (*tail)->resval.rpoint[0] = 1.5;
                (*tail)->resval.rpoint[1] = -2;
                (*tail)->resval.rpoint[2] = 3;
            } else if (code == 1004) {
                (*tail)->resval.rbinary.clen = short(text.size());
                (*tail)->resval.rbinary.buf = static_cast<char*>(std::malloc(text.size() + 1));
                // Each character of the text becomes one byte of binary data, which lets a case
                // write its bytes as an ordinary literal.
                for (std::size_t k = 0; k < text.size(); ++k)
                    (*tail)->resval.rbinary.buf[k] = char(text[k]);
            } else {
                // A new node may already own a text, which has to be freed before the pointer is
                // replaced.
                std::free((*tail)->resval.rstring);
                (*tail)->resval.rstring = zcutNewString(text.c_str());
            }
            tail = &(*tail)->rbnext;
        }
        return head;
    };
    // 70 texts of 255 bytes make 17850 bytes, above the 16384 of 16 KB, although each text is
    // acceptable by itself.
    auto bigChain = [&] {
        std::initializer_list<std::pair<int, std::wstring>> name = {{1001, L"QUARVELO"}};
        resbuf* head = chainOf(name);
        resbuf* tail = head;
        for (int k = 0; k < 70; ++k) // 70 texts of 255 bytes: over 16 KB
            tail = tail->rbnext = chainOf({{1000, longest}});
        return head;
    };
    const struct {
        const char* name;
        std::function<resbuf*()> chain;
        Zcad::ErrorStatus expected;
    } cases[] = {
        {"texts and numbers",
         [&] {
             return chainOf({{1001, L"QUARVELO"}, {1000, L"CODE=MH"}, {1040, L""}, {1070, L""}});
         },
         Zcad::eOk},
        {"only the name",
         [&] {
             // Accepted, yet it leaves nothing to read back; the loop below has a branch of its
             // own for this.
             return chainOf({{1001, L"QUARVELO"}});
         },
         Zcad::eOk},
        {"every kind of value",
         [&] {
             // Both an empty and a filled binary value are included, and the list that 1002 opens
             // is closed at the end, as it has to be.
             return chainOf({{1001, L"QUARVELO"},
                             {1002, L"{"},
                             {1000, L"CODE=MH"},
                             {1003, L"0"},
                             {1005, L"1F"},
                             {1004, L"\x01\x02"},
                             {1004, L""},
                             {1010, L""},
                             {1040, L""},
                             {1070, L""},
                             {1071, L""},
                             {1002, L"}"}});
         },
         Zcad::eOk},
        {"text beyond ASCII",
         [&] {
             return chainOf({{1001, L"QUARVELO"}, {1000, L"CODE=맨홀"}, {1000, L"PNO=7"}});
         },
         Zcad::eOk},
        {"many items",
         [&] {
             resbuf* head = chainOf({{1001, L"QUARVELO"}});
             resbuf* tail = head;
             // Forty more groups after the name, so the chain is long in items while far from the
             // limit in bytes.
             for (int k = 0; k < 40; ++k)
                 tail = tail->rbnext = chainOf({{1000, L"PNO=" + std::to_wstring(k)}});
             return head;
         },
         Zcad::eOk},
        {"longest text",
         [&] {
             return chainOf({{1001, L"QUARVELO"}, {1000, longest}});
         },
         Zcad::eOk},
        {"text too long",
         [&] {
             return chainOf({{1001, L"QUARVELO"}, {1000, tooLong}});
         },
         Zcad::eBadXDataChain},
        {"empty name",
         [&] {
             return chainOf({{1001, L""}, {1000, L"A"}});
         },
         Zcad::eBadXDataChain},
        {"name too long",
         [&] {
             return chainOf({{1001, tooLong}, {1000, L"A"}});
         },
         Zcad::eBadXDataChain},
        {"code outside extended data",
         [&] {
             return chainOf({{1001, L"QUARVELO"}, {1, L"A"}});
         },
         Zcad::eBadXDataChain},
        {"binary length without its bytes",
         [&] {
             // Takes the bytes away but leaves the length at 3, so a check that trusted the length
             // alone would read through a null pointer.
             resbuf* head = chainOf({{1001, L"QUARVELO"}, {1004, L"\x01\x02\x03"}});
             std::free(head->rbnext->resval.rbinary.buf);
             head->rbnext->resval.rbinary.buf = nullptr;
             return head;
         },
         Zcad::eBadXDataChain},
        {"over 16 KB", bigChain, Zcad::eBadXDataChain},
        // Lists other programs refuse to read.
        {"list not closed",
         [&] {
             return chainOf({{1001, L"QUARVELO"}, {1002, L"{"}, {1000, L"A"}});
         },
         Zcad::eBadXDataChain},
        {"list closed without being opened",
         [&] {
             // One closing and one opening mark, so a mere count would balance; only their order
             // makes this chain wrong.
             return chainOf({{1001, L"QUARVELO"}, {1000, L"A"}, {1002, L"}"}, {1002, L"{"}});
         },
         Zcad::eBadXDataChain},
        {"list marker of another text",
         [&] {
             return chainOf({{1001, L"QUARVELO"}, {1002, L"["}, {1002, L"}"}});
         },
         Zcad::eBadXDataChain},
        {"nested lists",
         [&] {
             // Lists may lie inside each other as long as every one is closed.
             return chainOf({{1001, L"QUARVELO"},
                             {1002, L"{"},
                             {1002, L"{"},
                             {1000, L"A"},
                             {1002, L"}"},
                             {1002, L"}"}});
         },
         Zcad::eOk},
        // A number that is not finite has no text in a file.
        {"real that is not a number",
         [&] {
             // The value is replaced after the chain is built, because chainOf fills in 2.5 for
             // each real.
             resbuf* head = chainOf({{1001, L"QUARVELO"}, {1000, L"A"}, {1040, L""}});
             head->rbnext->rbnext->resval.rreal = std::nan("");
             return head;
         },
         Zcad::eInvalidInput},
        {"infinite real",
         [&] {
             resbuf* head = chainOf({{1001, L"QUARVELO"}, {1040, L""}});
             head->rbnext->resval.rreal = -std::numeric_limits<double>::infinity();
             return head;
         },
         Zcad::eInvalidInput},
        {"point with an infinite coordinate",
         [&] {
             // Only y is infinite, so each coordinate has to be looked at, not just the first.
             resbuf* head = chainOf({{1001, L"QUARVELO"}, {1010, L""}});
             head->rbnext->resval.rpoint[1] = std::numeric_limits<double>::infinity();
             return head;
         },
         Zcad::eInvalidInput},
        {"not registered",
         [&] {
             // Well formed in every respect except that the name has no record, which gives an
             // error of its own.
             return chainOf({{1001, L"NOBODY"}, {1000, L"A"}});
         },
         Zcad::eRegappIdNotFound},
    };
    ZcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(zcdbOpenObject(ms, db.modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
    // Null visits the data of all applications, so this text shows any change to what the object
    // holds.
    auto dataOf = [](const ZcDbObject* o) {
        std::string bytes;
        o->visitXData(nullptr, [&](int code, std::string_view value) {
            bytes += std::to_string(code) + ":" + std::string(value) + ";";
            return true;
        });
        return bytes;
    };
    // Limited to one application, so the result can be compared between a point that also holds
    // other data and one that does not.
    auto appDataOf = [](const ZcDbObject* o) {
        std::string bytes;
        o->visitXData(L"QUARVELO", [&](int code, std::string_view value) {
            bytes += std::to_string(code) + ":" + std::string(value) + ";";
            return true;
        });
        return bytes;
    };
    for (const auto& c : cases) {
        // The bytes an object without data gets, which one holding another
        // application's must get alike.
        std::string fresh;
        // The round without held data must come first, because it fills in the bytes that the
        // second round is compared with.
        for (bool heldBefore : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (heldBefore ? ", data held" : ""));
            // A new point for each round, so that no data are left over from an earlier chain.
            auto* point = new ZcDbPoint(ZcGePoint3d(0, 0, 0));
            ASSERT_EQ(ms->appendZcDbEntity(point), Zcad::eOk);
            if (heldBefore) {
                resbuf* other = chainOf({{1001, L"OTHER"}, {1000, L"KEPT"}});
                ASSERT_EQ(point->setXData(other), Zcad::eOk);
                zcutRelRb(other);
            }
            // Empty for a new point, or the other application's groups; a refused chain must leave
            // exactly this.
            const std::string before = dataOf(point);
            resbuf* chain = c.chain();
            EXPECT_EQ(point->setXData(chain), c.expected);
            resbuf* back = point->xData(L"QUARVELO");
            if (c.expected != Zcad::eOk) {
                EXPECT_EQ(dataOf(point), before);
            } else if (!chain->rbnext) {
                // A name with no values after it is accepted but gives the object no data under
                // that name.
                EXPECT_EQ(back, nullptr);
            } else {
                ASSERT_NE(back, nullptr);
                const resbuf* b = back;
                // Compares the type of every group but the value only of names and texts; the
                // remaining values are covered by comparing the stored bytes between the two
                // rounds.
                for (const resbuf* rb = chain; rb; rb = rb->rbnext, b = b->rbnext) {
                    ASSERT_NE(b, nullptr);
                    EXPECT_EQ(b->restype, rb->restype);
                    if (rb->restype == 1000 || rb->restype == 1001) {
                        EXPECT_STREQ(b->resval.rstring, rb->resval.rstring);
                    }
                }
                // The object must not give back more groups than it was given.
                EXPECT_EQ(b, nullptr);
            }
            if (!heldBefore)
                fresh = appDataOf(point);
            else
                EXPECT_EQ(appDataOf(point), fresh);
            if (heldBefore) {
                resbuf* kept = point->xData(L"OTHER");
                ASSERT_NE(kept, nullptr);
                // The other application's text has to survive both an accepted and a refused
                // chain.
                EXPECT_STREQ(kept->rbnext->resval.rstring, L"KEPT");
                zcutRelRb(kept);
            }
            zcutRelRb(back);
            zcutRelRb(chain);
            point->close();
        }
    }

    // Found registered, then erased: refused from then on.
    auto* point = new ZcDbPoint(ZcGePoint3d(0, 0, 0));
    ASSERT_EQ(ms->appendZcDbEntity(point), Zcad::eOk);
    resbuf* gone = chainOf({{1001, L"GONE"}, {1000, L"A"}});
    // Sets the data once while the name is registered, so that an answer remembered from this call
    // would be caught by the second try.
    EXPECT_EQ(point->setXData(gone), Zcad::eOk);
    ZcDbRegAppTable* apps = nullptr;
    ASSERT_EQ(db.getRegAppTable(apps, ZcDb::kForRead), Zcad::eOk);
    ZcDbSymbolTableRecord* record = nullptr;
    // Opens the record itself for write along with the look-up, so the table can be closed before
    // the record is erased.
    ASSERT_EQ(apps->getAt(L"GONE", record, ZcDb::kForWrite), Zcad::eOk);
    apps->close();
    ASSERT_EQ(record->erase(), Zcad::eOk);
    record->close();
    point->close();
    point = new ZcDbPoint(ZcGePoint3d(0, 0, 0));
    ASSERT_EQ(ms->appendZcDbEntity(point), Zcad::eOk);
    // The same chain as before on a new point; only the erased record is different.
    EXPECT_EQ(point->setXData(gone), Zcad::eRegappIdNotFound);
    zcutRelRb(gone);
    point->close();
    ms->close();
    zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

// A handle's text: upper-case hexadecimal without leading zeros, the same
// in every form, refused (the buffer left alone) where it does not fit with
// its terminator, and parsed back to the same handle.
TEST(HostDatabase, HandleTextIsUpperHexWithoutLeadingZeros)
{
    const struct {
        std::uint64_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {0x1, "1"},
        {0xF, "F"},
        {0x10, "10"},
        {0x2AB, "2AB"},
        {0xFFFFFFFF, "FFFFFFFF"},
        {0x100000000, "100000000"},
        {0xFFFFFFFFFFFFFFFF, "FFFFFFFFFFFFFFFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ZcDbHandle h(c.value);
        const std::size_t n = std::strlen(c.text);
        const std::wstring wide(c.text, c.text + n);
        EXPECT_EQ(h.text(), wide);
        // Room for the longest text of 16 digits, its terminator and one more character that must
        // stay untouched.
        char narrow[18];
        wchar_t wbuf[18];
        std::memset(narrow, '#', sizeof narrow);
        std::wmemset(wbuf, L'#', 18);
        // A size of n holds the digits but not the terminator, so the call has to refuse, and the
        // marks checked next show that it wrote nothing.
        EXPECT_FALSE(h.getIntoAsciiBuffer(narrow, n));
        EXPECT_FALSE(h.getIntoAsciiBuffer(wbuf, n));
        EXPECT_EQ(narrow[0], '#');
        EXPECT_EQ(wbuf[0], L'#');
        // One more character is exactly enough.
        ASSERT_TRUE(h.getIntoAsciiBuffer(narrow, n + 1));
        ASSERT_TRUE(h.getIntoAsciiBuffer(wbuf, n + 1));
        EXPECT_STREQ(narrow, c.text);
        EXPECT_EQ(std::wstring(wbuf), wide);
        EXPECT_EQ(narrow[n + 1], '#') << "nothing written past the terminator";
        // Parsing the text must give the value back, including the largest 64-bit one.
        EXPECT_EQ(ZcDbHandle(wbuf).value(), c.value);
    }
    // A null buffer is refused even though the stated size would be large enough.
    EXPECT_FALSE(ZcDbHandle(1).getIntoAsciiBuffer(static_cast<char*>(nullptr), 17));
}

// An array of references is as large as all its copies, whatever its
// rotation, and a copy or a scaling keeps its grid (spacing in drawing
// units, scaled with the drawing).
TEST(HostDatabase, ArrayOfReferencesCoversEveryCopy)
{
    ZcDbDatabase db;
    ZcDbBlockTable* bt = nullptr;
    ASSERT_EQ(db.getBlockTable(bt, ZcDb::kForWrite), Zcad::eOk);
    auto* cell = new ZcDbBlockTableRecord;
    cell->setName(L"CELL");
    ZcDbObjectId cellId;
    ASSERT_EQ(bt->add(cellId, cell), Zcad::eOk);
    bt->close();
    // The definition is still open for write after its table was closed, so the circle can be
    // added to it directly.
    ASSERT_EQ(cell->appendZcDbEntity(new ZcDbCircle({0, 0, 0}, {0, 0, 1}, 1.0)), Zcad::eOk);
    cell->close();

    auto* grid = new ZcDbMInsertBlock;
    ASSERT_EQ(grid->setBlockTableRecord(cellId), Zcad::eOk);
    grid->setPosition({10, 0, 0});
    grid->setRotation(M_PI / 2);
    grid->setColumns(3);
    grid->setRows(2);
    grid->setColumnSpacing(5);
    grid->setRowSpacing(4);
    // Refused values must leave the grid as it was: three columns and a row spacing of 4, on which
    // the extents below depend.
    EXPECT_EQ(grid->setColumns(0), Zcad::eInvalidInput);
    EXPECT_EQ(grid->setRowSpacing(NAN), Zcad::eInvalidInput);
    ZcDbExtents ext;
    // The circles' centres lie at y 0, 5 and 10 and at x 10 and 6. With the radius of 1 the
    // corners are (5, -1) and (11, 11).
    ASSERT_EQ(grid->getGeomExtents(ext), Zcad::eOk);
    // The columns run up the y axis, the rows back along x.
    EXPECT_NEAR(ext.minPoint().x, 5, 1e-9);
    EXPECT_NEAR(ext.minPoint().y, -1, 1e-9);
    EXPECT_NEAR(ext.maxPoint().x, 11, 1e-9);
    EXPECT_NEAR(ext.maxPoint().y, 11, 1e-9);

    std::unique_ptr<ZcDbMInsertBlock> copy(ZcDbMInsertBlock::cast(grid->clone()));
    ASSERT_TRUE(copy);
    // Scaling doubles the spacings, 5 to 10 and 4 to 8, but leaves the number of columns and rows
    // alone.
    ASSERT_EQ(copy->transformBy(ZcGeMatrix3d::scaling(2.0)), Zcad::eOk);
    EXPECT_EQ(copy->columns(), 3);
    EXPECT_EQ(copy->rows(), 2);
    EXPECT_DOUBLE_EQ(copy->columnSpacing(), 10);
    EXPECT_DOUBLE_EQ(copy->rowSpacing(), 8);
    // The array was not appended to the drawing, so the test still owns it.
    delete grid;
}

// An array of references inside a block is every copy there too: the
// drawing's extents, from which ZOOM E and the saved $EXTMIN and $EXTMAX
// come, cover the copies of arrays nested at any depth. TREE is a circle of
// radius 1 at its origin; the expected corners are worked out by hand.
TEST(HostDatabase, ArraysInsideBlocksCoverEveryCopy)
{
    // The defaults describe a single plain reference, so a case states only what differs from
    // that.
    struct Reference {
        const wchar_t* block;
        ZcGePoint3d at;
        double rotation = 0, scale = 1;
        std::uint16_t columns = 1, rows = 1;
        double columnSpacing = 0, rowSpacing = 0;
    };
    struct Case {
        const char* name;
        Reference inGrove;  // what block GROVE holds
        Reference inForest; // what block FOREST holds (of GROVE)
        Reference inModel;  // of FOREST
        ZcGePoint3d min, max;
    };
    const Reference forestOfOneGrove{L"GROVE", {0, 0, 0}};
    // In the last case the right edge is 1000 for the forest, 2 x 100 for the third grove, 3 x 5
    // for its fourth tree and 1 for the radius, which gives 1216.
    const Case cases[] = {
        // 99 steps of 6 m inside, 99 of 600 m outside: 594 + 59400 + 1.
        {"GroveOfTreesPlantedInRows",
         {L"TREE", {0, 0, 0}, 0, 1, 100, 100, 6, 6},
         forestOfOneGrove,
         {L"FOREST", {0, 0, 0}, 0, 1, 100, 100, 600, 600},
         {-1, -1, 0},
         {59995, 59995, 0}},
        // Turned a quarter: the columns run up y (0 to 12), the rows back
        // along x (0 to -4); the grove is placed at 100,0.
        {"TurnedArrayInABlock",
         {L"TREE", {0, 0, 0}, M_PI / 2, 1, 3, 2, 6, 4},
         forestOfOneGrove,
         {L"FOREST", {100, 0, 0}},
         {95, -1, 0},
         {101, 13, 0}},
        // The spacing of an array inside a block scales with the reference
        // to the block: x -1 to 11 becomes -2 to 22.
        {"ScaledReferenceToABlockWithAnArray",
         {L"TREE", {0, 0, 0}, 0, 1, 2, 1, 10, 0},
         forestOfOneGrove,
         {L"FOREST", {0, 0, 0}, 0, 2},
         {-2, -2, 0},
         {22, 2, 0}},
        // Two arrays on the way down: 3 groves 100 m apart, each 4 trees
        // 5 m apart, the forest at 1000,1000.
        {"ArrayOfBlocksHoldingArrays",
         {L"TREE", {0, 0, 0}, 0, 1, 4, 1, 5, 0},
         {L"GROVE", {0, 0, 0}, 0, 1, 3, 1, 100, 0},
         {L"FOREST", {1000, 1000, 0}},
         {999, 999, 0},
         {1216, 1001, 0}},
    };
    // Makes an array only where there is more than one copy, so both kinds of reference take part
    // in the nesting.
    auto reference = [](const Reference& r, const ZcDbObjectId& block) -> ZcDbBlockReference* {
        ZcDbBlockReference* ref = nullptr;
        if (r.columns > 1 || r.rows > 1) {
            auto* array = new ZcDbMInsertBlock;
            array->setColumns(r.columns);
            array->setRows(r.rows);
            array->setColumnSpacing(r.columnSpacing);
            array->setRowSpacing(r.rowSpacing);
            ref = array;
        } else {
            ref = new ZcDbBlockReference;
        }
        ref->setBlockTableRecord(block);
        ref->setPosition(r.at);
        ref->setRotation(r.rotation);
        ref->setScaleFactors(ZcGeScale3d(r.scale, r.scale, r.scale));
        return ref;
    };
    // Each case gets its own database, so the extents of one cannot widen those of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZcDbDatabase db;
        ZcDbBlockTable* bt = nullptr;
        ASSERT_EQ(db.getBlockTable(bt, ZcDb::kForWrite), Zcad::eOk);
        std::map<std::wstring, ZcDbObjectId> blocks;
        // All three blocks are added before anything is put in them, because a reference needs the
        // id of the block it shows.
        for (const wchar_t* name : {L"TREE", L"GROVE", L"FOREST"}) {
            auto* b = new ZcDbBlockTableRecord;
            b->setName(name);
            ASSERT_EQ(bt->add(blocks[name], b), Zcad::eOk);
            b->close();
        }
        bt->close();
        // Closes the entity and its block again at once, so every definition is closed when the
        // extents are worked out.
        auto append = [&](const ZcDbObjectId& owner, ZcDbEntity* e) {
            ZcDbBlockTableRecord* b = nullptr;
            ASSERT_EQ(zcdbOpenObject(b, owner, ZcDb::kForWrite), Zcad::eOk);
            ASSERT_EQ(b->appendZcDbEntity(e), Zcad::eOk);
            e->close();
            b->close();
        };
        // Filled from the inside out: the tree, the grove that holds trees, the forest that holds
        // groves, and last the forest's reference in model space.
        append(blocks[L"TREE"], new ZcDbCircle({0, 0, 0}, {0, 0, 1}, 1.0));
        append(blocks[L"GROVE"], reference(c.inGrove, blocks[c.inGrove.block]));
        append(blocks[L"FOREST"], reference(c.inForest, blocks[c.inForest.block]));
        append(db.modelSpaceId(), reference(c.inModel, blocks[c.inModel.block]));
        // Works the stored extents out anew from the entities; extmin and extmax are read only
        // after it.
        ASSERT_EQ(db.updateExt(), Zcad::eOk);
        // Only x and y are compared, as the drawings are flat.
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(db.extmin()[k], c.min[k], 1e-6) << "min "
                                                        << "xy"[k];
            EXPECT_NEAR(db.extmax()[k], c.max[k], 1e-6) << "max "
                                                        << "xy"[k];
        }
    }
}
