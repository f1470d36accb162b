// BlockNestingTest.cpp - no block comes to hold itself: every way a
// reference's block or owner is set refuses one that would close a loop,
// and leaves the drawing as it was; a drawing inserted under the name of
// one of its own blocks keeps that block apart; a loop that got into a
// drawing past the checks ends nothing and the audit erases it; and a
// nesting deeper than any stack is measured, copied and audited.
#include "DxfTestDrawing.h"
#include "FlawedEntity.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace hosttest;

namespace {

// Appends a reference to block into owner; its status, and the id in id.
Zcad::ErrorStatus appendReference(const ZcDbObjectId& owner, const ZcDbObjectId& block,
                                  ZcDbObjectId* id = nullptr)
{
    ZcDbBlockTableRecord* btr = nullptr;
    if (zcdbOpenObject(btr, owner, ZcDb::kForWrite) != Zcad::eOk)
        return Zcad::eNotOpenForWrite;
    auto* r = new ZcDbBlockReference(ZcGePoint3d(1, 2, 0), block);
    ZcDbObjectId made;
    const Zcad::ErrorStatus es = btr->appendZcDbEntity(made, r);
    if (es == Zcad::eOk)
        r->close();
    else
        delete r;
    btr->close();
    if (id)
        *id = made;
    return es;
}

// Applies fn to the object opened for write; fn's status.
template <class T>
Zcad::ErrorStatus withWrite(const ZcDbObjectId& id, const std::function<Zcad::ErrorStatus(T*)>& fn)
{
    T* o = nullptr;
    if (zcdbOpenObject(o, id, ZcDb::kForWrite, true) != Zcad::eOk)
        return Zcad::eNotOpenForWrite;
    const Zcad::ErrorStatus es = fn(o);
    o->close();
    return es;
}

std::size_t entityCount(const ZcDbObjectId& block)
{
    ZcDbBlockTableRecord* b = nullptr;
    zcdbOpenObject(b, block, ZcDb::kForRead);
    const std::size_t n = b->entityIds().size();
    b->close();
    return n;
}

ZcDbExtents extentsOf(const ZcDbObjectId& id)
{
    ZcDbEntity* e = nullptr;
    ZcDbExtents ext;
    EXPECT_EQ(zcdbOpenObject(e, id, ZcDb::kForRead), Zcad::eOk);
    EXPECT_EQ(e->getGeomExtents(ext), Zcad::eOk);
    e->close();
    return ext;
}

void expectBox(const ZcDbExtents& ext, const ZcGePoint3d& lo, const ZcGePoint3d& hi)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(ext.minPoint()[i], lo[i], 1e-9) << i;
        EXPECT_NEAR(ext.maxPoint()[i], hi[i], 1e-9) << i;
    }
}

void expectCleanAudit(ZcDbDatabase& db)
{
    host::Auditor a;
    a.run(db);
    EXPECT_FALSE(a.hasErrors()) << a.report();
}

} // namespace

// Block A holds a reference to B, which holds a circle; model space holds
// a reference to A. Each way in that would close a loop is refused with
// eInvalidInput and changes nothing: the drawing audits clean and saves.
TEST(BlockNesting, AReferenceThatWouldMakeABlockHoldItselfIsRefusedWhereItEnters)
{
    struct Drawing {
        ZcDbDatabase db;
        ZcDbObjectId a, b, ms, inA, inMs;
    };
    struct Way {
        const char* name;
        std::function<Zcad::ErrorStatus(Drawing&)> attempt;
        bool bTakesA = false; // B holds a reference to A afterwards
    };
    const Way ways[] = {
        {"a reference to B appended to B", [](Drawing& d) { return appendReference(d.b, d.b); }},
        {"a reference to A appended to B, which A holds",
         [](Drawing& d) { return appendReference(d.b, d.a); }},
        {"a reference of model space given model space",
         [](Drawing& d) {
             return withWrite<ZcDbBlockReference>(
                 d.inMs, [&](ZcDbBlockReference* r) { return r->setBlockTableRecord(d.ms); });
         }},
        {"a reference of A given A",
         [](Drawing& d) {
             return withWrite<ZcDbBlockReference>(
                 d.inA, [&](ZcDbBlockReference* r) { return r->setBlockTableRecord(d.a); });
         }},
        {"a reference to A given B as its owner",
         [](Drawing& d) {
             return withWrite<ZcDbBlockReference>(
                 d.inMs, [&](ZcDbBlockReference* r) { return r->setOwnerId(d.b); });
         }},
        // Erased, A's reference to B lets B take one to A; then it cannot
        // come back.
        {"A's reference to B unerased once B holds A",
         [](Drawing& d) {
             EXPECT_EQ(withWrite<ZcDbBlockReference>(
                           d.inA, [](ZcDbBlockReference* r) { return r->erase(); }),
                       Zcad::eOk);
             EXPECT_EQ(appendReference(d.b, d.a), Zcad::eOk);
             return withWrite<ZcDbBlockReference>(
                 d.inA, [](ZcDbBlockReference* r) { return r->erase(false); });
         },
         true},
        {"model space's reference to A copied into B",
         [](Drawing& d) {
             ZcDbObjectIdArray ids;
             ids.append(d.inMs);
             return d.db.copyEntitiesFrom(ids, d.b);
         }},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        Drawing d;
        d.ms = d.db.modelSpaceId();
        d.a = addBlock(d.db, L"A");
        d.b = addBlock(d.db, L"B");
        addEntity(d.db, new ZcDbCircle(ZcGePoint3d(0, 0, 0), ZcGeVector3d(0, 0, 1), 1.0), d.b);
        ASSERT_EQ(appendReference(d.a, d.b, &d.inA), Zcad::eOk);
        ASSERT_EQ(appendReference(d.ms, d.a, &d.inMs), Zcad::eOk);
        const std::size_t inB = entityCount(d.b);

        EXPECT_EQ(w.attempt(d), Zcad::eInvalidInput);
        ZcDbBlockReference* r = nullptr;
        ASSERT_EQ(zcdbOpenObject(r, d.inMs, ZcDb::kForRead), Zcad::eOk);
        EXPECT_EQ(r->blockTableRecord(), d.a);
        EXPECT_EQ(r->ownerId(), d.ms);
        r->close();
        if (!w.bTakesA) {
            EXPECT_EQ(entityCount(d.b), inB);
            // The circle of B, one unit round (1, 2) moved twice by (1, 2).
            expectBox(extentsOf(d.inMs), {1, 3, 0}, {3, 5, 0});
        }
        expectCleanAudit(d.db);
        EXPECT_NE(save(d.db).find("ENDBLK"), std::string::npos);
    }
}

// The drawing inserted as block "X" inserts a block "X" of its own: that
// one is copied under the next free name, not taken for the block being
// made (which would then hold itself).
TEST(BlockNesting, ADrawingInsertedUnderTheNameOfOneOfItsBlocksKeepsThatBlockApart)
{
    ZcDbDatabase source;
    const ZcDbObjectId x = addBlock(source, L"X");
    addEntity(source, new ZcDbCircle(ZcGePoint3d(0, 0, 0), ZcGeVector3d(0, 0, 1), 1.0), x);
    ASSERT_EQ(appendReference(source.modelSpaceId(), x), Zcad::eOk);

    ZcDbDatabase target;
    ZcDbObjectId made;
    ASSERT_EQ(target.insert(made, L"X", &source, true), Zcad::eOk);
    ZcDbBlockTable* t = nullptr;
    target.getBlockTable(t, ZcDb::kForRead);
    ZcDbObjectId apart;
    EXPECT_EQ(t->getAt(L"X_1", apart), Zcad::eOk);
    t->close();
    ZcDbBlockTableRecord* b = nullptr;
    ASSERT_EQ(zcdbOpenObject(b, made, ZcDb::kForRead), Zcad::eOk);
    ASSERT_EQ(b->entityIds().size(), 1u);
    const ZcDbObjectId inner = b->entityIds()[0];
    b->close();
    ZcDbBlockReference* r = nullptr;
    ASSERT_EQ(zcdbOpenObject(r, inner, ZcDb::kForRead), Zcad::eOk);
    EXPECT_EQ(r->blockTableRecord(), apart);
    r->close();

    ZcDbObjectId placed;
    ASSERT_EQ(appendReference(target.modelSpaceId(), made, &placed), Zcad::eOk);
    expectBox(extentsOf(placed), {1, 3, 0}, {3, 5, 0});
    expectCleanAudit(target);
}

// What an older build or a fault could have left: LOOP holds a reference to
// itself. Measuring a reference to it ends; the audit finds the reference
// that closes the loop, and AUDIT with fixing erases it and only it.
TEST(BlockNesting, ALoopPastTheChecksEndsNothingAndTheAuditErasesIt)
{
    ZcDbDatabase db;
    const ZcDbObjectId loop = addBlock(db, L"LOOP");
    addEntity(db, new ZcDbCircle(ZcGePoint3d(0, 0, 0), ZcGeVector3d(0, 0, 1), 1.0), loop);
    const ZcDbObjectId closing =
        addFlawedEntity(db, new ZcDbBlockReference(ZcGePoint3d(10, 0, 0), loop), loop);
    ZcDbObjectId placed;
    ASSERT_EQ(appendReference(db.modelSpaceId(), loop, &placed), Zcad::eOk);

    // The circle, and the reference inside at its place (10, 0) of LOOP.
    expectBox(extentsOf(placed), {0, 1, 0}, {11, 3, 0});
    ZcDbDatabase* out = nullptr;
    EXPECT_EQ(db.wblock(out), Zcad::eInvalidInput);
    delete out;

    host::Auditor found;
    found.run(db);
    ASSERT_EQ(found.errors().size(), 1u) << found.report();
    EXPECT_EQ(found.errors()[0].code, host::AuditCode::BlockNestsItself);
    EXPECT_EQ(found.errors()[0].handle, closing.handle());
    EXPECT_EQ(found.errors()[0].message, "reference to block 'LOOP' inside that block");

    const host::DrawingAudit mended = host::auditDrawing(db, true);
    ASSERT_EQ(mended.fixed.size(), 1u);
    EXPECT_EQ(mended.fixed[0], "INSERT #" + ascii(closing.handle().text()) +
                                   ": reference to block 'LOOP' inside that block; erased");
    EXPECT_TRUE(mended.errors.empty());
    EXPECT_TRUE(closing.isErased());
    EXPECT_FALSE(placed.isErased());
    expectBox(extentsOf(placed), {0, 1, 0}, {2, 3, 0});
    EXPECT_EQ(db.wblock(out), Zcad::eOk);
    delete out;
}

// The same for a dimension that its own picture draws, as a fault could
// leave one: a copy of it follows the picture once, the copy's picture
// drawing the dimension inside it, and ends; the audit finds the dimension
// inside the picture and erases it and only it.
TEST(BlockNesting, ADimensionItsPictureDrawsIsCopiedOnceAndTheAuditErasesIt)
{
    ZcDbDatabase db;
    const ZcDbObjectId picture = addBlock(db, L"*D1");
    addEntity(db, new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(10, 0, 0)), picture);
    auto dimension = [&](const ZcDbObjectId& owner) {
        auto* d = new ZcDbAlignedDimension(ZcGePoint3d(0, 0, 0), ZcGePoint3d(10, 0, 0),
                                           ZcGePoint3d(0, 2, 0));
        d->setDimBlockId(picture);
        const ZcDbObjectId id = addFlawedEntity(db, d, owner);
        // Drawn by the picture as it stands, as one read with it would be.
        host::implOf(&db)->dimensionState[id.slot()] = host::dimensionDefinition(*d);
        return id;
    };
    const ZcDbObjectId placed = dimension(db.modelSpaceId());
    const ZcDbObjectId inside = dimension(picture);

    ZcDbDatabase* out = nullptr;
    ZcDbObjectIdArray ids;
    ids.append(placed);
    ASSERT_EQ(db.wblock(out, ids, ZcGePoint3d()), Zcad::eOk);
    std::unique_ptr<ZcDbDatabase> copy(out);
    ZcDbBlockTable* bt = nullptr;
    ASSERT_EQ(copy->getBlockTable(bt, ZcDb::kForRead), Zcad::eOk);
    int pictures = 0;
    for (const ZcDbObjectId& id : bt->recordIds())
        if (host::implOf(copy.get())->object<ZcDbBlockTableRecord>(id)->isAnonymous())
            ++pictures;
    bt->close();
    EXPECT_EQ(pictures, 2); // the placed dimension's, and the one inside it

    const host::DrawingAudit mended = host::auditDrawing(db, true);
    ASSERT_EQ(mended.fixed.size(), 1u);
    EXPECT_EQ(mended.fixed[0], "DIMENSION #" + ascii(inside.handle().text()) +
                                   ": dimension drawn by block '*D1' inside that block; erased");
    EXPECT_TRUE(inside.isErased());
    EXPECT_FALSE(placed.isErased());
}

// A file of fifty thousand blocks, each holding the next, the last a
// circle, inserted once in model space: the walks that recursed once a
// block ran out of stack long before. Read, audited, measured and written.
TEST(BlockNesting, NestingDeeperThanAnyStackIsReadMeasuredAndWritten)
{
    constexpr int kDepth = 50000;
    std::string text = "  0\nSECTION\n  2\nBLOCKS\n";
    for (int i = 0; i < kDepth; ++i) {
        text += "  0\nBLOCK\n  8\n0\n  2\nN" + std::to_string(i) +
                "\n 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n";
        if (i + 1 < kDepth)
            text += "  0\nINSERT\n  8\n0\n  2\nN" + std::to_string(i + 1) +
                    "\n 10\n0.0\n 20\n0.0\n 30\n0.0\n";
        else
            text += "  0\nCIRCLE\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 40\n1.0\n";
        text += "  0\nENDBLK\n  8\n0\n";
    }
    text += "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n"
            "  0\nINSERT\n  8\n0\n  2\nN0\n 10\n1.0\n 20\n2.0\n 30\n0.0\n"
            "  0\nENDSEC\n  0\nEOF\n";
    ZcDbDatabase db(false);
    host::DxfError err;
    std::vector<host::DxfError> repairs;
    ASSERT_EQ(host::readDxf(db, text, err, &repairs), Zcad::eOk) << err.text();
    EXPECT_TRUE(repairs.empty()) << repairs.front().text();
    ZcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(zcdbOpenObject(ms, db.modelSpaceId(), ZcDb::kForRead), Zcad::eOk);
    ASSERT_EQ(ms->entityIds().size(), 1u);
    const ZcDbObjectId top = ms->entityIds()[0];
    ms->close();
    expectBox(extentsOf(top), {0, 1, 0}, {2, 3, 0});
    expectCleanAudit(db);
    const std::string saved = save(db);
    EXPECT_NE(saved.find("N49999"), std::string::npos);
}

// Copies of a nesting a few thousand deep, between drawings and into a
// block: each block copied once, filled from a list.
TEST(BlockNesting, DeepNestingIsCopiedBlockByBlock)
{
    constexpr int kDepth = 3000;
    ZcDbDatabase db;
    std::vector<ZcDbObjectId> blocks;
    for (int i = 0; i < kDepth; ++i)
        blocks.push_back(addBlock(db, (L"N" + std::to_wstring(i)).c_str()));
    for (int i = 0; i + 1 < kDepth; ++i)
        addEntity(db, new ZcDbBlockReference(ZcGePoint3d(0, 0, 0), blocks[std::size_t(i) + 1]),
                  blocks[std::size_t(i)]);
    addEntity(db, new ZcDbCircle(ZcGePoint3d(0, 0, 0), ZcGeVector3d(0, 0, 1), 1.0), blocks.back());
    ZcDbObjectId top;
    ASSERT_EQ(appendReference(db.modelSpaceId(), blocks.front(), &top), Zcad::eOk);

    ZcDbDatabase* written = nullptr;
    ASSERT_EQ(db.wblock(written), Zcad::eOk);
    std::unique_ptr<ZcDbDatabase> copy(written);
    ZcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(zcdbOpenObject(ms, copy->modelSpaceId(), ZcDb::kForRead), Zcad::eOk);
    ASSERT_EQ(ms->entityIds().size(), 1u);
    const ZcDbObjectId copiedTop = ms->entityIds()[0];
    ms->close();
    expectBox(extentsOf(copiedTop), {0, 1, 0}, {2, 3, 0});
    expectCleanAudit(*copy);

    ZcDbDatabase other;
    ZcDbObjectId inserted, placed;
    ASSERT_EQ(other.insert(inserted, L"DEEP", copy.get(), true), Zcad::eOk);
    ASSERT_EQ(appendReference(other.modelSpaceId(), inserted, &placed), Zcad::eOk);
    expectBox(extentsOf(placed), {1, 3, 0}, {3, 5, 0});
    expectCleanAudit(other);
}
