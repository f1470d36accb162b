// DatabaseChangeTest.cpp - what the database tells about its changes: the
// notices its observers hear, the revisions of its objects, the "changed
// since saved" flag, and extended data read where it is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "HostDbObserver.h"
#include "HostUi.h"
#include "ZcDb.h"

namespace {

// Records every notice as "appended L1", "modified L1", "erased L1",
// "unerased L1", "block B", "reset", "destroyed" (names from the test's
// table of handles).
class Recorder : public host::DbObserver {
public:
    // Registers on construction, so a recorder must exist before the changes whose notices a test
    // expects.
    explicit Recorder(ZcDbDatabase* db) : mDb(db) { host::addDbObserver(db, this); }
    // mDb is null once the database has announced its end, so a recorder that outlives its
    // database does not unregister from a destroyed object.
    ~Recorder() override
    {
        if (mDb)
            host::removeDbObserver(mDb, this);
    }
    void entityAppended(ZcDbDatabase&, const ZcDbEntity& e) override
    {
        log.push_back("appended " + name(e));
    }
    void entityModified(ZcDbDatabase&, const ZcDbEntity& e) override
    {
        log.push_back("modified " + name(e));
    }
    void entityErased(ZcDbDatabase&, const ZcDbEntity& e, bool erased) override
    {
        log.push_back((erased ? "erased " : "unerased ") + name(e));
    }
    void blockModified(ZcDbDatabase&, const ZcDbBlockTableRecord& b) override
    {
        log.push_back("block " + host::wideToUtf8(b.name()));
    }
    void databaseReset(ZcDbDatabase&) override { log.push_back("reset"); }
    void databaseDestroyed(ZcDbDatabase&) override
    {
        log.push_back("destroyed");
        mDb = nullptr;
    }
    // Hands the notices over and leaves the log empty, so each expectation covers only what
    // happened since the previous call.
    std::vector<std::string> take() { return std::exchange(log, {}); }

    std::vector<std::string> log;

private:
    // The name is just the entity's kind, found by casting. Two lines would log alike, so a test
    // that must tell entities apart needs them of different kinds.
    static std::string name(const ZcDbEntity& e)
    {
        if (ZcDbLine::cast(&e))
            return "line";
        if (ZcDbPoint::cast(&e))
            return "point";
        if (ZcDbCircle::cast(&e))
            return "circle";
        return "other";
    }
    ZcDbDatabase* mDb;
};

using Log = std::vector<std::string>;

// A null block means model space. The entity is closed before its block, and that order shows in
// the log: "modified circle" comes ahead of "block B".
ZcDbObjectId append(ZcDbDatabase& db, ZcDbEntity* e, ZcDbObjectId block = {})
{
    ZcDbBlockTableRecord* space = nullptr;
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot stand
    // in a function that returns an id.
    EXPECT_EQ(zcdbOpenObject(space, block.isNull() ? db.modelSpaceId() : block, ZcDb::kForWrite),
              Zcad::eOk);
    ZcDbObjectId id;
    EXPECT_EQ(space->appendZcDbEntity(id, e), Zcad::eOk);
    e->close();
    space->close();
    return id;
}

// Must return void for ASSERT_EQ to compile, and a failed assertion leaves only this helper, not
// the calling test.
template <class T, class F> void change(const ZcDbObjectId& id, F f)
{
    T* obj = nullptr;
    // The last argument also opens erased objects; without it an erased line could not be opened
    // to be brought back with erase(false).
    ASSERT_EQ(zcdbOpenObject(obj, id, ZcDb::kForWrite, true), Zcad::eOk);
    f(*obj);
    obj->close();
}

// The process id in the name keeps test processes running side by side from overwriting each
// other's files.
std::filesystem::path scratchFile(const char* name)
{
    return std::filesystem::temp_directory_path() /
           ("dbchange-" + std::to_string(::getpid()) + "-" + name);
}

TEST(DatabaseChange, ObserversHearEveryChangeOfAnEntity)
{
    EXPECT_TRUE(host::dbObserversSupported()) << "the host's database sends its notices";
    auto db = std::make_unique<ZcDbDatabase>();
    Recorder rec(db.get());
    ZcDbObjectId line = append(*db, new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(1, 0, 0)));
    // An append to model space gives no "block" notice here, unlike the append to block B further
    // down.
    EXPECT_EQ(rec.take(), (Log{"appended line", "modified line"})) << "the close after the append";

    ZcDbLine* read = nullptr;
    ASSERT_EQ(zcdbOpenObject(read, line, ZcDb::kForRead), Zcad::eOk);
    read->close();
    EXPECT_EQ(rec.take(), Log{}) << "reading is no change";

    change<ZcDbLine>(line, [](ZcDbLine& l) { l.setEndPoint(ZcGePoint3d(5, 0, 0)); });
    EXPECT_EQ(rec.take(), Log{"modified line"});

    ZcDbLine* up = nullptr;
    ASSERT_EQ(zcdbOpenObject(up, line, ZcDb::kForRead), Zcad::eOk);
    // The read open becomes a write open and then a read open again. The downgrade ends the write,
    // so the final close adds no second notice.
    ASSERT_EQ(up->upgradeOpen(), Zcad::eOk);
    up->downgradeOpen();
    up->close();
    EXPECT_EQ(rec.take(), Log{"modified line"}) << "downgraded once, then only read";

    change<ZcDbLine>(line, [](ZcDbLine& l) { l.erase(); });
    change<ZcDbLine>(line, [](ZcDbLine& l) { l.erase(false); });
    // Each erase or return gives its own notice at once, and the close of the write open then adds
    // "modified line".
    EXPECT_EQ(rec.take(), (Log{"erased line", "modified line", "unerased line", "modified line"}));

    // Undo: a creation undone erases; an erasure undone brings the entity
    // back; a change undone restores the earlier state.
    db->beginUndoGroup();
    ZcDbObjectId point = append(*db, new ZcDbPoint(ZcGePoint3d(2, 2, 0)));
    change<ZcDbLine>(line, [](ZcDbLine& l) { l.erase(); });
    db->endUndoGroup();
    // Drops what the group itself caused, so that only the notices sent by the undo are compared.
    rec.take();
    ASSERT_EQ(db->undoLastGroup(), Zcad::eOk);
    Log undone = rec.take();
    // Sorting leaves the order in which the undo visits its objects out of the comparison; only
    // the set of notices counts.
    std::sort(undone.begin(), undone.end());
    // The line's state is restored, which gives "unerased" and "modified"; the point only
    // disappears, which gives "erased" alone.
    EXPECT_EQ(undone, (Log{"erased point", "modified line", "unerased line"}));
    EXPECT_TRUE(point.isErased());
    EXPECT_FALSE(line.isErased());

    // An entity of a block definition, and the definition's own record.
    ZcDbBlockTable* blocks = nullptr;
    ASSERT_EQ(db->getBlockTable(blocks, ZcDb::kForWrite), Zcad::eOk);
    auto* def = new ZcDbBlockTableRecord();
    def->setName(L"B");
    ZcDbObjectId defId;
    ASSERT_EQ(blocks->add(defId, def), Zcad::eOk);
    def->close();
    blocks->close();
    // Adding the definition may have sent notices too; they are dropped so the next check sees
    // just the circle's append.
    rec.take();
    append(*db, new ZcDbCircle(ZcGePoint3d(0, 0, 0), ZcGeVector3d(0, 0, 1), 1), defId);
    EXPECT_EQ(rec.take(), (Log{"appended circle", "modified circle", "block B"}));

    // Reading a drawing into the database replaces it whole.
    const std::filesystem::path file = scratchFile("notices.dxf");
    ASSERT_EQ(db->saveAs(host::utf8ToWide(file.string()).c_str()), Zcad::eOk);
    rec.take();
    ASSERT_EQ(db->readDwgFile(host::utf8ToWide(file.string()).c_str()), Zcad::eOk);
    // One "reset" stands for the whole replacement, so an observer has to drop what it knew of
    // single entities instead of waiting for a notice about each.
    EXPECT_EQ(rec.take(), Log{"reset"});
    std::filesystem::remove(file);

    // The recorder is still registered here. The notice sets its mDb to null, which its destructor
    // relies on at the end of the test.
    db.reset();
    EXPECT_EQ(rec.take(), Log{"destroyed"});
}

TEST(DatabaseChange, RevisionsAreRenewedByEveryPossibleChange)
{
    ZcDbDatabase db;
    auto* free = new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(1, 0, 0));
    EXPECT_EQ(free->hostRevision(), 0u) << "a free object has none";
    ZcDbObjectId line = append(db, free);
    auto* pl = new ZcDb2dPolyline();
    pl->appendVertex(new ZcDb2dVertex(ZcGePoint3d(0, 0, 0)));
    pl->appendVertex(new ZcDb2dVertex(ZcGePoint3d(4, 0, 0)));
    ZcDbObjectId poly = append(db, pl);

    // Gives 0 when the object cannot be opened, the same value a free object has, so a real
    // revision must differ from 0.
    auto revision = [](const ZcDbObjectId& id) {
        ZcDbObject* o = nullptr;
        EXPECT_EQ(zcdbOpenObject(o, id, ZcDb::kForRead, true), Zcad::eOk);
        std::uint64_t r = o ? o->hostRevision() : 0;
        if (o)
            o->close();
        return r;
    };
    std::uint64_t before = revision(line);
    EXPECT_NE(before, 0u);
    EXPECT_EQ(revision(line), before) << "reading keeps it";
    change<ZcDbLine>(line, [](ZcDbLine&) {});
    std::uint64_t written = revision(line);
    EXPECT_NE(written, before) << "a write open renews it, even without a change";

    // A vertex is part of its polyline.
    std::uint64_t polyBefore = revision(poly);
    // Only the vertex's id is kept; the polyline is closed again before the vertex is opened for
    // write on its own.
    ZcDbObjectId vertex;
    {
        ZcDb2dPolyline* p = nullptr;
        ASSERT_EQ(zcdbOpenObject(p, poly, ZcDb::kForRead), Zcad::eOk);
        vertex = p->vertexObjects().front()->objectId();
        p->close();
    }
    // Read while the vertex is open for write: the close renews it again, so
    // a cache filled meanwhile is not taken for the moved polyline.
    std::uint64_t whileOpen = 0;
    // The polyline is opened for read inside the callback, while its vertex is still open for
    // write and not yet moved.
    change<ZcDb2dVertex>(vertex, [&](ZcDb2dVertex& v) {
        whileOpen = revision(poly);
        v.setPosition(ZcGePoint3d(0, 1, 0));
    });
    EXPECT_NE(whileOpen, polyBefore);
    EXPECT_NE(revision(poly), whileOpen);

    db.beginUndoGroup();
    change<ZcDbLine>(line, [](ZcDbLine& l) { l.setStartPoint(ZcGePoint3d(9, 9, 0)); });
    db.endUndoGroup();
    // Taken after the group's write, so the undo has to produce a value different from both this
    // one and the one before the group.
    std::uint64_t changed = revision(line);
    ASSERT_EQ(db.undoLastGroup(), Zcad::eOk);
    EXPECT_NE(revision(line), changed) << "undo renews it";
    EXPECT_NE(revision(line), written) << "never an earlier value again";
}

// The flag behind DBMOD and the document's isModified().
TEST(DatabaseChange, ChangedSinceSavedFlag)
{
    const std::filesystem::path file = scratchFile("flag.dxf");
    const std::wstring path = host::utf8ToWide(file.string());
    ZcDbDatabase db;
    EXPECT_FALSE(db.isModifiedSinceSave()) << "the standard contents are no change";
    ZcDbObjectId line = append(db, new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(1, 0, 0)));
    EXPECT_TRUE(db.isModifiedSinceSave());
    ASSERT_EQ(db.saveAs(path.c_str()), Zcad::eOk);
    EXPECT_FALSE(db.isModifiedSinceSave());

    // act is a plain function pointer, which works because the lambdas in the table capture
    // nothing.
    struct Step {
        const char* name;
        void (*act)(ZcDbDatabase& db, const ZcDbObjectId& line);
        bool changed;
    };
    // The order matters: "erase" leaves the line erased, and "read open" does not ask for erased
    // objects, so it must come earlier.
    const Step steps[] = {
        {"read open",
         [](ZcDbDatabase&, const ZcDbObjectId& id) {
             ZcDbLine* l = nullptr;
             zcdbOpenObject(l, id, ZcDb::kForRead);
             l->close();
         },
         false},
        {"undo mark and empty group",
         [](ZcDbDatabase& d, const ZcDbObjectId&) {
             d.setUndoMark();
             d.beginUndoGroup();
             d.endUndoGroup();
         },
         false},
        {"write open",
         [](ZcDbDatabase&, const ZcDbObjectId& id) { change<ZcDbLine>(id, [](ZcDbLine&) {}); },
         true},
        {"erase",
         [](ZcDbDatabase&, const ZcDbObjectId& id) {
             change<ZcDbLine>(id, [](ZcDbLine& l) { l.erase(); });
         },
         true},
        {"header variable", [](ZcDbDatabase& d, const ZcDbObjectId&) { d.setTextsize(3.5); }, true},
        {"refused header variable", [](ZcDbDatabase& d, const ZcDbObjectId&) { d.setTextsize(-1); },
         false},
        {"append",
         [](ZcDbDatabase& d, const ZcDbObjectId&) { append(d, new ZcDbPoint(ZcGePoint3d())); },
         true},
    };
    for (const Step& step : steps) {
        // Saving clears the flag before each step, so the result belongs to that step alone and
        // not to an earlier one.
        ASSERT_EQ(db.saveAs(path.c_str()), Zcad::eOk);
        step.act(db, line);
        EXPECT_EQ(db.isModifiedSinceSave(), step.changed) << step.name;
    }

    // Undo counts; a failed read leaves the flag; a good read clears it.
    db.beginUndoGroup();
    append(db, new ZcDbPoint(ZcGePoint3d()));
    db.endUndoGroup();
    // Saved after the group was recorded, so the flag can only be set by the undo that follows.
    ASSERT_EQ(db.saveAs(path.c_str()), Zcad::eOk);
    ASSERT_EQ(db.undoLastGroup(), Zcad::eOk);
    EXPECT_TRUE(db.isModifiedSinceSave()) << "undo";
    // The suffix names a file that does not exist, so the read fails while the flag is still set
    // from the undo.
    EXPECT_NE(db.readDwgFile((path + L".missing").c_str()), Zcad::eOk);
    EXPECT_TRUE(db.isModifiedSinceSave()) << "a failed read changes nothing";
    ASSERT_EQ(db.readDwgFile(path.c_str()), Zcad::eOk);
    EXPECT_FALSE(db.isModifiedSinceSave()) << "read";
    db.setModifiedSinceSave();
    EXPECT_TRUE(db.isModifiedSinceSave());
    std::filesystem::remove(file);
}

TEST(DatabaseChange, ExtendedDataReadInPlace)
{
    ZcDbDatabase db;
    // zcdbRegApp is given no database, so the working one has to be set before the names are
    // registered.
    zcdbHostApplicationServices()->setWorkingDatabase(&db);
    ASSERT_EQ(zcdbRegApp(L"QUARVELO"), RTNORM);
    ASSERT_EQ(zcdbRegApp(L"Ünï"), RTNORM);
    auto* pt = new ZcDbPoint(ZcGePoint3d());
    const double at[3] = {1, 2, 3};
    // Each 1001 group starts one application's part: three items for the first name and four for
    // the second, seven together. The final 0 ends the argument list and is not stored.
    resbuf* xd = zcutBuildList(1001, L"QUARVELO", 1000, L"SOURCE=7", 1070, 12, 1001, L"Ünï", 1000,
                               L"ß", 1010, at, 1040, 2.5, 0);
    ASSERT_EQ(pt->setXData(xd), Zcad::eOk);
    zcutRelRb(xd);
    ZcDbObjectId id = append(db, pt);
    ZcDbPoint* p = nullptr;
    ASSERT_EQ(zcdbOpenObject(p, id, ZcDb::kForRead), Zcad::eOk);

    // Turns each visited item into "code:value" text; returning false from the callback ends the
    // visit once stopAfter items are collected.
    auto items = [&](const wchar_t* app, int stopAfter = 100) {
        std::vector<std::string> out;
        bool has = p->visitXData(app, [&](int code, std::string_view v) {
            std::string text = std::to_string(code) + ":";
            if (code == 1070) {
                std::int16_t x;
                // The value arrives as raw bytes with no promise of alignment, so it is copied out
                // instead of being read through a cast pointer.
                std::memcpy(&x, v.data(), sizeof x);
                text += std::to_string(x);
            } else if (code == 1040 || code == 1010) {
                double x;
                std::memcpy(&x, v.data(), sizeof x);
                // Three characters are enough for the values used: 2.5 prints as "2.500000" and is
                // cut to "2.5". For a point only x is shown, followed by the byte count, 24 for
                // three doubles.
                text += std::to_string(x).substr(0, 3) +
                        (code == 1010 ? "/" + std::to_string(v.size()) : "");
            } else {
                text += std::string(v);
            }
            out.push_back(text);
            return int(out.size()) < stopAfter;
        });
        if (!has)
            out.push_back("none");
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(items(L"quarvelo"), (V{"1001:QUARVELO", "1000:SOURCE=7", "1070:12"}))
        << "names ignore case";
    EXPECT_EQ(items(L"Ünï"), (V{"1001:Ünï", "1000:ß", "1010:1.0/24", "1040:2.5"}));
    // Null and "*" both visit the data of every application: 3 + 4 = 7 items.
    EXPECT_EQ(items(nullptr).size(), 7u);
    EXPECT_EQ(items(L"*").size(), 7u);
    EXPECT_EQ(items(L"QUARVELO", 2), (V{"1001:QUARVELO", "1000:SOURCE=7"})) << "stopped early";
    // A name that is only the beginning of a registered one must not match.
    EXPECT_EQ(items(L"QUARVEL"), V{"none"}) << "the whole name";
    EXPECT_EQ(items(L"ACAD"), V{"none"});
    p->close();
    // The services must not keep pointing at a database that is destroyed when the test ends.
    zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

} // namespace
