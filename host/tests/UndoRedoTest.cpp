// UndoRedoTest.cpp - steps of undo: U takes back a command whole (also one
// that set marks), REDO does it again with the same objects, what a save
// writes goes with the step before it so that the drawing always saves
// again, and a module's memory recorded with a step comes back with the
// drawing.
#include <malloc.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "DrawingReaders.h"
#include "HostDxf.h"
#include "HostRbChain.h"
#include "MemoryLimit.h"
#include "ZcDbObjects.h"
#include "ZcRx.h"
#include "host_drawing/DbImpl.h"

namespace {

// A module's memory of the drawing: one number.
struct NumberMemory : ZcDbUndoMemory {
    int value = 0;
    // What ready() answers: a memory that cannot make its older state whole.
    Zcad::ErrorStatus refuse = Zcad::eOk;
    std::shared_ptr<void> capture() override { return std::make_shared<int>(value); }
    bool matches(const void* state) override { return *static_cast<const int*>(state) == value; }
    Zcad::ErrorStatus ready(void*) noexcept override { return refuse; }
    void exchange(void* state) noexcept override { std::swap(value, *static_cast<int*>(state)); }
};

class UndoRedoTest : public HostAppTest {
protected:
    void SetUp() override
    {
        HostAppTest::SetUp();
        for (auto [name, fn] : {std::pair{L"TWOMARKS", &twoMarks},
                                {L"MARKED", &marked},
                                {L"MARKCOUNT", &markCount},
                                {L"STORE", &store},
                                {L"COUNT", &count},
                                {L"GROW", &grow},
                                {L"FILL", &fill},
                                {L"MANY", &many},
                                {L"MANYTHENFAIL", &manyThenFail},
                                {L"NOTHING", &nothing}})
            ASSERT_EQ(zcedRegCmds->addCommand(L"UNDOTEST", (L"_" + std::wstring(name)).c_str(),
                                              name, 0, fn),
                      Zcad::eOk);
    }
    void TearDown() override
    {
        zcedRegCmds->removeGroup(L"UNDOTEST");
        ZcDbDatabase::forgetMemory(&memory);
        memory.refuse = Zcad::eOk;
        HostAppTest::TearDown();
    }

    static void line(double y)
    {
        ads_point a{0, y, 0}, b{10, y, 0};
        zcedCommand(RTSTR, L"_LINE", RTPOINT, a, RTPOINT, b, RTSTR, L"", RTNONE);
    }
    // A line, a mark, a line, a mark, a line: as the plug-ins' commands
    // that set marks as they go.
    static void twoMarks()
    {
        line(1);
        zcedCommand(RTSTR, L"_.UNDO", RTSTR, L"_M", RTNONE);
        line(2);
        zcedCommand(RTSTR, L"_.UNDO", RTSTR, L"_M", RTNONE);
        line(3);
    }
    // A mark, then a line: as TriToFace sets its mark before it draws.
    static void marked()
    {
        zcedCommand(RTSTR, L"_.UNDO", RTSTR, L"_M", RTNONE);
        line(9);
    }
    // Appends lines until the drawing refuses one, which it then deletes, as
    // the suite's creators delete what the drawing did not take; filled says
    // how many it took.
    static void fill()
    {
        ZcDbDatabase* d = zcdbHostApplicationServices()->workingDatabase();
        for (filled = 0;; ++filled) {
            ZcDbBlockTableRecord* space = nullptr;
            if (zcdbOpenObject(space, d->modelSpaceId(), ZcDb::kForWrite) != Zcad::eOk)
                return;
            auto* l = new (std::nothrow) ZcDbLine(ZcGePoint3d(0, filled, 0), ZcGePoint3d(1, 0, 0));
            Zcad::ErrorStatus es = Zcad::eOutOfMemory;
            try {
                if (l)
                    es = space->appendZcDbEntity(l);
            } catch (const std::bad_alloc&) {
                es = Zcad::eOutOfMemory;
            }
            space->close();
            if (es != Zcad::eOk) {
                delete l;
                return;
            }
            l->close();
        }
    }
    // Lines and polylines with their vertices, tagged with extended data
    // (whose records the host keeps in pools): a command that makes many
    // entities. made keeps their ids.
    static void many()
    {
        made.clear();
        ZcDbDatabase* d = zcdbHostApplicationServices()->workingDatabase();
        zcdbRegApp(L"UNDOTEST");
        ZcDbBlockTableRecord* space = nullptr;
        ASSERT_EQ(zcdbOpenObject(space, d->modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
        for (int i = 0; i < kMany; ++i) {
            ZcDbEntity* e = nullptr;
            if (i % 10 == 0) {
                auto* p = new ZcDb2dPolyline();
                for (int v = 0; v < 8; ++v)
                    p->appendVertex(new ZcDb2dVertex(ZcGePoint3d(v, i, 0)));
                e = p;
            } else {
                e = new ZcDbLine(ZcGePoint3d(0, i, 0), ZcGePoint3d(1, i, 0));
            }
            const std::wstring number = L"N=" + std::to_wstring(i);
            host::RbChain tag;
            tag.addString(1001, L"UNDOTEST").addString(1000, number.c_str());
            ASSERT_EQ(e->setXData(tag.get()), Zcad::eOk);
            ZcDbObjectId id;
            ASSERT_EQ(space->appendZcDbEntity(id, e), Zcad::eOk);
            e->close();
            made.push_back(id);
        }
        space->close();
        madeInUse = heldBytes();
    }
    // The same, then memory runs out: the host takes the command back.
    static void manyThenFail()
    {
        many();
        throw std::bad_alloc();
    }
    // Records the memory, sets a mark, then changes the memory with a line:
    // as a plug-in command behind its guard that sets a mark (DelDupPts).
    static void markCount()
    {
        zcdbHostApplicationServices()->workingDatabase()->recordMemory(&memory);
        zcedCommand(RTSTR, L"_.UNDO", RTSTR, L"_M", RTNONE);
        ++memory.value;
        line(7);
    }
    // Puts a dictionary into the named-object dictionary, as a command of
    // the terrain plug-in puts its deletion list there.
    static void store() { addToNod(L"COMMAND_DICT"); }
    // Changes the module's memory with a line, recorded as a command does.
    static void count()
    {
        zcdbHostApplicationServices()->workingDatabase()->recordMemory(&memory);
        ++memory.value;
        line(5);
    }
    // Rewrites the long record LONG_DICT/LONG as the terrain plug-in
    // rewrites its deletion list at each pick: the count of points, then
    // every point's two values, three points more each time (made with
    // 4,000 points, some 80 KB, the first time).
    static void grow()
    {
        ZcDbDatabase* d = zcdbHostApplicationServices()->workingDatabase();
        ZcDbDictionary* nod = nullptr;
        ASSERT_EQ(d->getNamedObjectsDictionary(nod, ZcDb::kForWrite), Zcad::eOk);
        ZcDbObjectId dictId;
        if (nod->getAt(L"LONG_DICT", dictId) != Zcad::eOk) {
            auto* made = new ZcDbDictionary;
            ASSERT_EQ(nod->setAt(L"LONG_DICT", made, dictId), Zcad::eOk);
            made->close();
        }
        nod->close();
        ZcDbObject* obj = nullptr;
        ASSERT_EQ(zcdbOpenZcDbObject(obj, dictId, ZcDb::kForWrite), Zcad::eOk);
        auto* dict = ZcDbDictionary::cast(obj);
        ZcDbObjectId recordId;
        ZcDbXrecord* record = nullptr;
        int points = 4000;
        if (dict->getAt(L"LONG", recordId) == Zcad::eOk) {
            ZcDbObject* r = nullptr;
            ASSERT_EQ(zcdbOpenZcDbObject(r, recordId, ZcDb::kForWrite), Zcad::eOk);
            record = ZcDbXrecord::cast(r);
            resbuf* chain = nullptr;
            ASSERT_EQ(record->rbChain(chain), Zcad::eOk);
            points = chain->resval.rlong + 3;
            zcutRelRb(chain);
        }
        host::RbChain chain;
        chain.addInt32(90, points);
        for (int i = 0; i < points; ++i)
            chain.addReal(40, 200000.0 + 0.37 * i).addReal(40, 450000.0 - 0.53 * i);
        if (!record) {
            record = new ZcDbXrecord;
            ASSERT_EQ(dict->setAt(L"LONG", record, recordId), Zcad::eOk);
        }
        ASSERT_EQ(record->setFromRbChain(chain), Zcad::eOk);
        record->close();
        dict->close();
    }
    static std::optional<testsupport::Chain> longRecord(ZcDbDatabase* d)
    {
        return testsupport::storedRecord(d, L"LONG_DICT", L"LONG");
    }
    // The bytes of the long record's states that the undo list keeps.
    std::size_t keptRecordBytes() const
    {
        std::size_t bytes = 0;
        for (const host::UndoGroup& g : host::implOf(db())->undo) {
            g.records.forEach([&](const host::UndoRecord& r) {
                if (auto* x = r.other ? ZcDbXrecord::cast(r.other.get()) : nullptr)
                    bytes += host::UndoAccess::groups(*x).size();
            });
            for (const host::XrecordPatch& p : g.patches)
                bytes += p.patch.bytes();
        }
        return bytes;
    }
    static void nothing()
    {
        zcdbHostApplicationServices()->workingDatabase()->recordMemory(&memory);
    }
    static void addToNod(const wchar_t* key)
    {
        ZcDbDictionary* nod = nullptr;
        ASSERT_EQ(zcdbHostApplicationServices()->workingDatabase()->getNamedObjectsDictionary(
                      nod, ZcDb::kForWrite),
                  Zcad::eOk);
        auto* d = new ZcDbDictionary;
        ZcDbObjectId id;
        ASSERT_EQ(nod->setAt(key, d, id), Zcad::eOk);
        d->close();
        nod->close();
    }
    // What a module writes while the drawing is saved, as the host records
    // it (Application::saveDocument).
    void storeAtSave(const wchar_t* key)
    {
        ASSERT_EQ(db()->beginSaveUndoGroup(), Zcad::eOk);
        addToNod(key);
        db()->endUndoGroup();
    }
    std::vector<std::wstring> nodKeys() const
    {
        std::vector<std::wstring> keys;
        ZcDbDictionary* nod = nullptr;
        if (db()->getNamedObjectsDictionary(nod) != Zcad::eOk)
            return keys;
        std::unique_ptr<ZcDbDictionaryIterator> it(nod->newIterator());
        for (; !it->done(); it->next())
            keys.emplace_back(it->name());
        nod->close();
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    // The y of each live line of model space, in creation order.
    std::vector<double> lines() const
    {
        std::vector<double> ys;
        for (const ZcDbObjectId& id : testsupport::modelSpaceIds(db())) {
            ZcDbObject* obj = nullptr;
            if (zcdbOpenZcDbObject(obj, id, ZcDb::kForRead) != Zcad::eOk)
                continue;
            if (auto* l = ZcDbLine::cast(obj))
                ys.push_back(l->startPoint().y);
            obj->close();
        }
        return ys;
    }
    // The drawing's text but for the next handle to give, which the
    // objects made took on.
    static std::string withoutHandleSeed(std::string text)
    {
        const std::size_t at = text.find("$HANDSEED\n");
        const std::size_t value =
            at == std::string::npos ? at : text.find('\n', text.find('\n', at) + 1);
        if (value != std::string::npos)
            text.erase(at, text.find('\n', value + 1) - at);
        return text;
    }
    bool saves(const char* name)
    {
        return db()->saveAs(host::utf8ToWide((dir / name).string()).c_str()) == Zcad::eOk;
    }

    // The bytes the allocator has handed out: from its heap, and the large
    // blocks it maps apart. Which of the two a block comes from depends on
    // what the process freed before (the allocator raises its threshold for
    // mapping as large blocks are freed), so only their sum says what a
    // command took whatever ran before it.
    static std::size_t heldBytes()
    {
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    }

    static constexpr int kMany = 20000;
    static inline std::vector<ZcDbObjectId> made;
    static inline std::size_t madeInUse = 0; // the bytes held once they were made
    static inline NumberMemory memory;
    static inline std::size_t filled = 0;
};

// An entity appended when memory runs out is either the drawing's or, refused
// with eOutOfMemory, still the caller's to delete: never both, so that the
// drawing with what it took, and taken back, saves and reads again. Memory
// runs out at another allocation for each room (an entity, its slot, its
// handle, the record of its creation).
TEST_F(UndoRedoTest, AnEntityTheDrawingHasNoMemoryForStaysTheCallers)
{
    if (!testsupport::memoryLimitUsable())
        GTEST_SKIP() << "a sanitizer's reserved address space leaves no room for a limit";
    for (std::size_t room = std::size_t(64) << 10; room <= (std::size_t(3) << 20);
         room += std::size_t(48) << 10) {
        SCOPED_TRACE(room);
        const std::string report = testsupport::inChildUnderMemoryLimit(
            room, [this] { run(L"FILL"); },
            [this] {
                std::string out = "saved: " + std::to_string(saves("filled.dxf")) + "\n";
                run(L"U");
                out += "saved after U: " + std::to_string(saves("undone.dxf")) + "\n";
                ZcDbDatabase again(false, true);
                out +=
                    "read again: " +
                    std::to_string(again.readDwgFile(
                                       host::utf8ToWide((dir / "filled.dxf").string()).c_str()) ==
                                   Zcad::eOk) +
                    "\n";
                return out;
            });
        EXPECT_EQ(report, "saved: 1\nsaved after U: 1\nread again: 1\n");
    }
}

// What a command made goes with it when nothing can bring it back: a
// command taken back because memory ran out, and a step undone whose redo
// a new change dropped. The memory it took is the host's again (its ids
// stay, and say erased), and the drawing saves as it was before.
TEST_F(UndoRedoTest, WhatCanNoLongerComeBackIsLetGo)
{
    run(L"POINT", {L"5,5"});
    std::string before;
    ASSERT_EQ(host::writeDxf(*db(), before), Zcad::eOk);
    const std::vector<std::wstring> drawn = handles();
    auto allErased = [] {
        return std::all_of(made.begin(), made.end(), [](const ZcDbObjectId& id) {
            ZcDbObject* obj = nullptr;
            return zcdbOpenObject(obj, id, ZcDb::kForRead, true) == Zcad::eWasErased;
        });
    };
    struct Row {
        const char* name;
        std::vector<std::pair<std::wstring, std::vector<std::wstring>>> commands;
    };
    const Row rows[] = {
        {"taken back", {{L"MANYTHENFAIL", {}}}},
        {"undone, then a change", {{L"MANY", {}}, {L"U", {}}, {L"POINT", {L"6,6"}}, {L"U", {}}}},
    };
    // What the host keeps for the whole process (the table of the extended
    // data that objects share) is sized by the most ever held at once, which
    // the tests run before in the process decide: the command runs once
    // first, so that what it keeps is there before the count begins.
    run(L"MANYTHENFAIL");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::size_t start = heldBytes();
        for (const auto& [command, answers] : row.commands)
            run(command, answers);
        ASSERT_EQ(made.size(), std::size_t(kMany));
        // A sanitizer's allocator keeps no count that mallinfo2 reads.
        if (!testsupport::kSanitizedBuild) {
            EXPECT_GT(madeInUse, start + (std::size_t(4) << 20)) << "the command took memory";
            EXPECT_LT(heldBytes(), start + (std::size_t(1) << 20)) << "and gave it back";
        }
        EXPECT_TRUE(allErased());
        EXPECT_EQ(handles(), drawn);
        std::string after;
        ASSERT_EQ(host::writeDxf(*db(), after), Zcad::eOk);
        EXPECT_EQ(withoutHandleSeed(after), withoutHandleSeed(before));
    }
}

TEST_F(UndoRedoTest, OneUndoTakesBackACommandThatSetMarks)
{
    run(L"POINT", {L"5,5"});
    run(L"TWOMARKS");
    ASSERT_EQ(handles().size(), 4u);
    run(L"UNDO", {L"B"});
    EXPECT_EQ(handles().size(), 3u) << "back to the last mark inside the command";
    run(L"REDO");
    EXPECT_EQ(handles().size(), 4u);
    run(L"U");
    EXPECT_EQ(handles().size(), 1u) << "one U, the whole command";
    run(L"U");
    EXPECT_TRUE(handles().empty());
    run(L"U");
    EXPECT_TRUE(said(L"Nothing to undo."));
}

TEST_F(UndoRedoTest, RedoGivesBackTheSameObjectsUntilAChangeIsMade)
{
    run(L"PLINE", {L"0,0", L"10,0", L"10,10", L""});
    run(L"POINT", {L"5,5"});
    run(L"ERASE", {L"ALL", L""});
    std::string erased;
    ASSERT_EQ(host::writeDxf(*db(), erased), Zcad::eOk);
    run(L"U");
    run(L"U");
    run(L"U");
    ASSERT_TRUE(handles().empty());
    run(L"REDO");
    run(L"REDO");
    const std::vector<std::wstring> drawn = handles();
    EXPECT_EQ(drawn.size(), 2u);
    run(L"REDO");
    std::string again;
    ASSERT_EQ(host::writeDxf(*db(), again), Zcad::eOk);
    EXPECT_EQ(again, erased) << "object by object, handle by handle";
    run(L"REDO");
    EXPECT_TRUE(said(L"Nothing to redo."));

    run(L"U");
    EXPECT_EQ(handles(), drawn);
    run(L"CIRCLE", {L"0,0", L"1"});
    ui.clearEvents();
    run(L"REDO");
    EXPECT_TRUE(said(L"Nothing to redo.")) << "the circle came after what was undone";
}

// A save writes into the named-object dictionary; an undo of a command that
// changed that dictionary before the save gives back the dictionary of its
// time, and the stored dictionary must go with it or the drawing no longer
// saves (its owner would not list it).
TEST_F(UndoRedoTest, WhatASaveWroteGoesWithTheStepBeforeIt)
{
    run(L"STORE");
    storeAtSave(L"SAVED_STORE");
    EXPECT_TRUE(saves("a.dxf"));
    run(L"U");
    EXPECT_EQ(nodKeys(), (std::vector<std::wstring>{L"ACAD_GROUP"}));
    EXPECT_TRUE(saves("b.dxf")) << db()->lastFileError();

    // Saved again after the undo, then redone: the step goes back onto the
    // drawing it was undone from, with the store of its own save.
    storeAtSave(L"LATER_STORE");
    run(L"REDO");
    EXPECT_EQ(nodKeys(),
              (std::vector<std::wstring>{L"ACAD_GROUP", L"COMMAND_DICT", L"SAVED_STORE"}));
    EXPECT_TRUE(saves("c.dxf")) << db()->lastFileError();
    run(L"U");
    run(L"REDO");
    EXPECT_TRUE(saves("d.dxf")) << db()->lastFileError();

    // A save with nothing before it to undo stays: U has no step to take.
    db()->clearUndo();
    storeAtSave(L"FIRST_STORE");
    ui.clearEvents();
    run(L"U");
    EXPECT_TRUE(said(L"Nothing to undo."));
    EXPECT_EQ(nodKeys().size(), 4u);
}

// A save replaces its store at every save (the survey store written anew
// when its list changed): saves one after the other keep one record of
// what they changed, the states before the first, and nothing of the
// stores they made and replaced, so that the drawing holds as many objects
// after the tenth save as after the second, each store emptied when it
// goes. U still takes them back with the step before them.
TEST_F(UndoRedoTest, SavesOneAfterTheOtherKeepNothingOfTheirOwn)
{
    run(L"STORE");
    auto replaceStore = [&](int save) {
        ASSERT_EQ(db()->beginSaveUndoGroup(), Zcad::eOk);
        ZcDbDictionary* nod = nullptr;
        ASSERT_EQ(db()->getNamedObjectsDictionary(nod, ZcDb::kForWrite), Zcad::eOk);
        host::RbChain chain;
        for (int i = 0; i < 20000; ++i)
            chain.addInt32(90, save + i);
        auto* record = new ZcDbXrecord;
        ASSERT_EQ(record->setFromRbChain(chain), Zcad::eOk);
        ZcDbObjectId id;
        ASSERT_EQ(nod->setAt(L"SAVED_STORE", record, id), Zcad::eOk);
        record->close();
        nod->close();
        ASSERT_EQ(db()->endUndoGroup(), Zcad::eOk);
    };
    auto held = [&] {
        std::size_t objects = 0, bytes = 0;
        for (const host::ObjectSlot& slot : host::implOf(db())->slots) {
            objects += slot.obj != nullptr;
            if (auto* x = slot.obj ? ZcDbXrecord::cast(slot.obj) : nullptr)
                bytes += host::UndoAccess::groups(*x).capacity();
        }
        return std::pair{objects, bytes};
    };
    replaceStore(0);
    replaceStore(1);
    const auto second = held();
    const std::size_t groups = host::implOf(db())->undo.size();
    for (int save = 2; save < 10; ++save)
        replaceStore(save);
    EXPECT_EQ(held(), second);
    EXPECT_EQ(host::implOf(db())->undo.size(), groups);

    // An emptied record keeps nothing of what it held.
    ZcDbXrecord* record = nullptr;
    {
        ZcDbDictionary* nod = nullptr;
        ASSERT_EQ(db()->getNamedObjectsDictionary(nod), Zcad::eOk);
        ZcDbObjectId id;
        ASSERT_EQ(nod->getAt(L"SAVED_STORE", id), Zcad::eOk);
        nod->close();
        ASSERT_EQ(zcdbOpenObject(record, id, ZcDb::kForWrite), Zcad::eOk);
    }
    ASSERT_EQ(record->clearData(), Zcad::eOk);
    EXPECT_LT(host::UndoAccess::groups(*record).capacity(), 16u) << "no buffer of its own";
    record->close();

    run(L"U");
    EXPECT_EQ(nodKeys(), (std::vector<std::wstring>{L"ACAD_GROUP"}));
    EXPECT_TRUE(saves("a.dxf")) << db()->lastFileError();
}

// A save that does not happen (a module could not store its data, the file
// could not be written) takes back what it recorded: the stores it made
// and changed, and the modules' memory, are as they were before it, and so
// is whether the drawing has changes; what it made goes.
TEST_F(UndoRedoTest, ASaveThatDidNotHappenLeavesTheDrawingAsItWas)
{
    run(L"GROW");
    run(L"COUNT");
    ASSERT_TRUE(saves("a.dxf"));
    ASSERT_FALSE(db()->isModifiedSinceSave());
    std::string before;
    ASSERT_EQ(host::writeDxf(*db(), before), Zcad::eOk);
    const std::optional<testsupport::Chain> record = longRecord(db());
    const int value = memory.value;

    ASSERT_EQ(db()->beginSaveUndoGroup(), Zcad::eOk);
    db()->recordMemory(&memory);
    ++memory.value;
    grow();
    addToNod(L"SAVED_STORE");
    const std::size_t made = host::implOf(db())->slots.size();
    ASSERT_EQ(db()->takeBackSaveUndoGroup(), Zcad::eOk);

    EXPECT_FALSE(db()->isUndoGroupOpen());
    EXPECT_EQ(memory.value, value);
    EXPECT_EQ(longRecord(db()), record);
    EXPECT_EQ(nodKeys(), (std::vector<std::wstring>{L"ACAD_GROUP", L"LONG_DICT"}));
    EXPECT_FALSE(db()->isModifiedSinceSave());
    EXPECT_EQ(host::implOf(db())->slots.back().obj, nullptr) << "what the save made goes";
    EXPECT_EQ(host::implOf(db())->slots.size(), made);
    std::string after;
    ASSERT_EQ(host::writeDxf(*db(), after), Zcad::eOk);
    EXPECT_EQ(withoutHandleSeed(after), withoutHandleSeed(before));
    EXPECT_EQ(db()->takeBackSaveUndoGroup(), Zcad::eNoUndoGroup);

    // The steps before it still go back one by one.
    run(L"U");
    EXPECT_EQ(memory.value, value - 1);
    run(L"U");
    EXPECT_FALSE(longRecord(db()).has_value());
}

// Steps undone before a save are redone after it, with the saves that
// followed them when they were first done.
TEST_F(UndoRedoTest, StepsUndoneAcrossASaveAreRedoneOnTheDrawingTheyCameFrom)
{
    run(L"STORE");
    storeAtSave(L"SAVED_STORE");
    run(L"POINT", {L"1,1"});
    run(L"U");
    run(L"U");
    storeAtSave(L"LATER_STORE");
    run(L"REDO");
    run(L"REDO");
    EXPECT_EQ(nodKeys(),
              (std::vector<std::wstring>{L"ACAD_GROUP", L"COMMAND_DICT", L"SAVED_STORE"}));
    EXPECT_EQ(handles().size(), 1u);
    EXPECT_TRUE(saves("a.dxf")) << db()->lastFileError();
}

// A save after U, then steps that leave the drawing as it is (marks, UNDO's
// options, a command that records nothing), then REDO: what the save wrote
// is taken back before the step is redone, also across the marks those
// steps leave, so that every store is listed by its owner and the drawing
// saves again.
struct Between {
    const char* name;
    // Each a command and its answers; {L"SAVE"}: a save.
    std::vector<std::vector<std::wstring>> steps;
};

const Between kBetween[] = {
    {"Mark", {{L"UNDO", L"M"}}},
    {"TwoMarksAndASave", {{L"UNDO", L"M"}, {L"SAVE"}, {L"UNDO", L"M"}}},
    {"BeginAndEnd", {{L"UNDO", L"BE"}, {L"UNDO", L"E"}}},
    {"Back", {{L"UNDO", L"M"}, {L"SAVE"}, {L"UNDO", L"B"}}},
    {"ANumber", {{L"UNDO", L"2"}}},
    {"Auto", {{L"UNDO", L"A", L"OFF"}}},
    {"Control", {{L"UNDO", L"C", L"One"}}},
    {"ACommandThatRecordsNothing", {{L"NOTHING"}, {L"SAVE"}}},
};

class RedoAfterASaveTest : public UndoRedoTest, public ::testing::WithParamInterface<Between> {};

TEST_P(RedoAfterASaveTest, TakesBackWhatTheSaveWroteAndSavesAgain)
{
    run(L"STORE");
    storeAtSave(L"SAVED_STORE");
    ASSERT_TRUE(saves("a.dxf"));
    run(L"U");
    storeAtSave(L"LATER_STORE");
    ASSERT_TRUE(saves("b.dxf")) << db()->lastFileError();
    int saved = 0;
    for (const std::vector<std::wstring>& step : GetParam().steps) {
        if (step.front() == L"SAVE") {
            storeAtSave((L"STORE_" + std::to_wstring(++saved)).c_str());
            continue;
        }
        run(step.front(), std::vector<std::wstring>(step.begin() + 1, step.end()));
    }
    ui.clearEvents();
    run(L"REDO");
    EXPECT_FALSE(said(L"Nothing to redo."));
    const std::vector<std::wstring> redone = {L"ACAD_GROUP", L"COMMAND_DICT", L"SAVED_STORE"};
    EXPECT_EQ(nodKeys(), redone);
    EXPECT_TRUE(saves("c.dxf")) << db()->lastFileError();
    run(L"U");
    EXPECT_EQ(nodKeys(), (std::vector<std::wstring>{L"ACAD_GROUP"}));
    run(L"REDO");
    EXPECT_EQ(nodKeys(), redone);
    EXPECT_TRUE(saves("d.dxf")) << db()->lastFileError();
}

INSTANTIATE_TEST_SUITE_P(StepsThatChangeNothing, RedoAfterASaveTest, ::testing::ValuesIn(kBetween),
                         [](const ::testing::TestParamInfo<Between>& b) { return b.param.name; });

// Marks, the user's UNDO BEgin group and saves, typed as a user types
// them: a mark is one wherever it is set and however many are set, the
// user's group is one step whatever marks and saves it holds, and a save in
// it is none.
struct MarkRow {
    const char* name;
    // Each a command and its answers; {L"LINE", y}: a line at y; {L"SAVE"}:
    // a save that stores a module's record.
    std::vector<std::vector<std::wstring>> steps;
    std::vector<double> lines; // the lines left, by their y
    int memory = 0;            // the module's memory left (COUNT, MARKCOUNT)
    const wchar_t* said = nullptr;
    const wchar_t* notSaid = nullptr;
};

// clang-format off
const MarkRow kMarkRows[] = {
    {"TwoMarksAreTwo",
     {{L"LINE", L"1"}, {L"UNDO", L"M"}, {L"UNDO", L"M"}, {L"LINE", L"2"}, {L"UNDO", L"B"},
      {L"UNDO", L"B"}},
     {1}},
    {"AMarkAfterASaveStaysAfterU",
     {{L"LINE", L"1"}, {L"SAVE"}, {L"MARKED"}, {L"U"}, {L"UNDO", L"B"}},
     {1}, 0, nullptr, L"No mark is set"},
    {"AMarkAfterASaveIsTheOneBack",
     {{L"LINE", L"1"}, {L"SAVE"}, {L"UNDO", L"M"}, {L"LINE", L"2"}, {L"UNDO", L"B"}},
     {1}},
    {"BackWithoutAMarkSaysSo",
     {{L"LINE", L"1"}, {L"UNDO", L"B"}},
     {}, 0, L"No mark is set: the drawing went back to the start of this session."},
    {"AMarkInTheUsersGroupLeavesItOneStep",
     {{L"LINE", L"1"}, {L"UNDO", L"BE"}, {L"MARKCOUNT"}, {L"LINE", L"2"}, {L"UNDO", L"E"},
      {L"U"}},
     {1}},
    {"AMarkTypedInTheUsersGroupLeavesItOneStep",
     {{L"UNDO", L"BE"}, {L"LINE", L"1"}, {L"UNDO", L"M"}, {L"LINE", L"2"}, {L"UNDO", L"E"},
      {L"U"}},
     {}},
    {"BackToAMarkInTheUsersGroup",
     {{L"UNDO", L"BE"}, {L"LINE", L"1"}, {L"UNDO", L"M"}, {L"LINE", L"2"}, {L"UNDO", L"E"},
      {L"UNDO", L"B"}},
     {1}},
    {"ASaveInTheUsersGroupLeavesWhatWaitsToBeRedone",
     {{L"LINE", L"1"}, {L"SAVE"}, {L"LINE", L"2"}, {L"U"}, {L"UNDO", L"BE"}, {L"SAVE"},
      {L"UNDO", L"E"}, {L"REDO"}},
     {1, 2}, 0, nullptr, L"Nothing to redo."},
    {"ASaveInTheUsersGroupGoesWithTheStepBeforeIt",
     {{L"LINE", L"1"}, {L"UNDO", L"BE"}, {L"SAVE"}, {L"UNDO", L"E"}, {L"U"}},
     {}},
    {"UTypedInTheUsersGroupEndsIt",
     {{L"COUNT"}, {L"UNDO", L"BE"}, {L"MARKCOUNT"}, {L"U"}, {L"LINE", L"3"}, {L"U"}},
     {5}, 1},
};
// clang-format on

class MarksAndGroupsTest : public UndoRedoTest, public ::testing::WithParamInterface<MarkRow> {};

TEST_P(MarksAndGroupsTest, LeaveTheDrawingAndTheMemoryAsTyped)
{
    const MarkRow& row = GetParam();
    memory.value = 0;
    int saved = 0;
    for (const std::vector<std::wstring>& step : row.steps) {
        if (step.front() == L"SAVE") {
            storeAtSave((L"STORE_" + std::to_wstring(++saved)).c_str());
            ASSERT_TRUE(saves(("save" + std::to_string(saved) + ".dxf").c_str()))
                << db()->lastFileError();
        } else if (step.front() == L"LINE") {
            run(L"LINE", {L"0," + step[1], L"10," + step[1], L""});
        } else {
            run(step.front(), std::vector<std::wstring>(step.begin() + 1, step.end()));
        }
    }
    EXPECT_EQ(lines(), row.lines) << host::wideToUtf8(transcript());
    EXPECT_EQ(memory.value, row.memory);
    if (row.said) {
        EXPECT_TRUE(said(row.said)) << host::wideToUtf8(transcript());
    }
    if (row.notSaid) {
        EXPECT_FALSE(said(row.notSaid)) << host::wideToUtf8(transcript());
    }
    EXPECT_FALSE(db()->isUndoGroupOpen());
    EXPECT_TRUE(saves("last.dxf")) << db()->lastFileError();
}

INSTANTIATE_TEST_SUITE_P(Sessions, MarksAndGroupsTest, ::testing::ValuesIn(kMarkRows),
                         [](const ::testing::TestParamInfo<MarkRow>& r) { return r.param.name; });

// The list keeps the steps UNDOLIMIT says, with the saves between them; U
// says so when it reaches the oldest one kept, and the drawing saves and
// redoes as before.
TEST_F(UndoRedoTest, TheOldestStepsGoBeyondTheLimit)
{
    run(L"UNDOLIMIT", {L"3"});
    memory.value = 0;
    for (int i = 0; i < 5; ++i) {
        run(L"COUNT");
        storeAtSave((L"STORE_" + std::to_wstring(i)).c_str());
    }
    ASSERT_EQ(handles().size(), 5u);
    for (int i = 0; i < 3; ++i)
        run(L"U");
    EXPECT_EQ(handles().size(), 2u);
    EXPECT_EQ(memory.value, 2);
    EXPECT_FALSE(said(L"Nothing"));
    run(L"U");
    EXPECT_TRUE(said(L"Nothing older to undo: the drawing keeps its last 3 steps (UNDOLIMIT)."));
    EXPECT_EQ(handles().size(), 2u) << "the steps beyond the limit stay done";
    EXPECT_EQ(nodKeys().size(), 3u) << "with the stores their saves wrote";
    EXPECT_TRUE(saves("a.dxf")) << db()->lastFileError();
    for (int i = 0; i < 3; ++i)
        run(L"REDO");
    EXPECT_EQ(handles().size(), 5u);
    EXPECT_EQ(memory.value, 5);
    EXPECT_TRUE(saves("b.dxf")) << db()->lastFileError();

    // Values outside 1 .. 32767 are refused; a drawing's undo cleared
    // starts again from its beginning.
    ui.clearEvents();
    run(L"UNDOLIMIT", {L"0"});
    EXPECT_EQ(ZcDbDatabase::undoStepLimit(), 3);
    db()->clearUndo();
    run(L"U");
    EXPECT_TRUE(said(L"Nothing to undo."));
}

TEST_F(UndoRedoTest, MemoryRecordedWithAStepComesBackWithTheDrawing)
{
    memory.value = 0;
    run(L"COUNT");
    run(L"COUNT");
    EXPECT_EQ(memory.value, 2);
    run(L"U");
    EXPECT_EQ(memory.value, 1);
    EXPECT_EQ(handles().size(), 1u);
    run(L"REDO");
    EXPECT_EQ(memory.value, 2);
    run(L"U");
    run(L"U");
    EXPECT_EQ(memory.value, 0);
    EXPECT_TRUE(handles().empty());

    // A step that recorded its memory and left it as it was is no step.
    run(L"COUNT");
    run(L"NOTHING");
    run(L"U");
    EXPECT_EQ(memory.value, 0) << "U took back COUNT, not the step that changed nothing";
}

// A memory that cannot give its older state back (memory ran out, or the
// state no longer fits the live memory) refuses the U: the drawing and the
// memory stay together as they are, and the user is told why.
TEST_F(UndoRedoTest, AMemoryThatCannotGoBackRefusesTheUndoWithAMessage)
{
    memory.value = 0;
    run(L"COUNT");
    run(L"COUNT");
    const struct {
        Zcad::ErrorStatus refuse;
        const wchar_t* said;
    } rows[] = {
        {Zcad::eOutOfMemory, L"Memory ran out: nothing more can be undone now."},
        {Zcad::eInvalidInput, L"An older state of a record or of a model no longer fits the "
                              L"drawing: nothing more can be undone."},
    };
    for (const auto& row : rows) {
        memory.refuse = row.refuse;
        run(L"U");
        EXPECT_TRUE(said(row.said)) << host::wideToUtf8(transcript());
        EXPECT_EQ(memory.value, 2);
        EXPECT_EQ(lines().size(), 2u);
    }
    memory.refuse = Zcad::eOk;
    run(L"U");
    EXPECT_EQ(memory.value, 1);
    EXPECT_EQ(lines().size(), 1u);
    run(L"REDO");
    EXPECT_EQ(memory.value, 2);
    EXPECT_EQ(lines().size(), 2u);
}

TEST_F(UndoRedoTest, HeaderVariablesGoBackWithTheirStep)
{
    const double before = db()->textsize();
    run(L"SETVAR", {L"TEXTSIZE", L"7.5"});
    run(L"TEXTSIZE", {L"9"});
    EXPECT_EQ(db()->textsize(), 9.0);
    run(L"U");
    EXPECT_EQ(db()->textsize(), 7.5);
    run(L"U");
    EXPECT_EQ(db()->textsize(), before);
    run(L"REDO");
    EXPECT_EQ(db()->textsize(), 7.5);
}

} // namespace

// A long record rewritten by each pick (the terrain plug-in's deletion list
// after DelTriB O): the undo keeps what a pick changed in it, not the
// record again, and gives it back byte for byte through U, REDO, saves
// that write it too, a write the undo does not record, and the file.
TEST_F(UndoRedoTest, ALongRecordRewrittenAtEachPickComesBackAsItWas)
{
    std::vector<testsupport::Chain> states;
    for (int pick = 0; pick < 4; ++pick) {
        run(L"GROW");
        ASSERT_TRUE(longRecord(db()));
        states.push_back(*longRecord(db()));
    }
    // The record's creation holds nothing of it; each of the three picks
    // after it a few points, not the record's 80 KB.
    EXPECT_LT(keptRecordBytes(), 3 * 1024u);

    run(L"U");
    EXPECT_EQ(longRecord(db()), states[2]);
    run(L"U");
    EXPECT_EQ(longRecord(db()), states[1]);
    run(L"REDO");
    EXPECT_EQ(longRecord(db()), states[2]);
    ASSERT_TRUE(saves("a.dxf")) << db()->lastFileError();
    {
        ZcDbDatabase back(false);
        host::DxfError err;
        ASSERT_EQ(host::readDxfFile(back, (dir / "a.dxf").wstring(), err), Zcad::eOk) << err.text();
        EXPECT_EQ(longRecord(&back), states[2]);
    }

    // A pick, then saves that rewrite it (the second adds to the first's
    // record), then U: the pick and the saves go; REDO brings all back.
    run(L"GROW");
    ASSERT_EQ(longRecord(db()), states[3]);
    for (int save = 0; save < 2; ++save) {
        ASSERT_EQ(db()->beginSaveUndoGroup(), Zcad::eOk);
        grow();
        db()->endUndoGroup();
    }
    const testsupport::Chain saved = *longRecord(db());
    run(L"U");
    EXPECT_EQ(longRecord(db()), states[2]);
    run(L"REDO");
    EXPECT_EQ(longRecord(db()), saved);
    EXPECT_TRUE(saves("b.dxf")) << db()->lastFileError();

    // Written where the undo does not look: U still gives back each pick's
    // state before it.
    db()->disableUndoRecording(true);
    grow();
    db()->disableUndoRecording(false);
    ui.clearEvents();
    run(L"U");
    EXPECT_EQ(longRecord(db()), states[2]);
    run(L"U");
    EXPECT_EQ(longRecord(db()), states[1]);
    EXPECT_FALSE(said(L"nothing more can be undone")) << transcript();
    EXPECT_TRUE(saves("c.dxf")) << db()->lastFileError();
}
