// HandleLookupTest.cpp - a handle finds its object however the drawing's
// handles are numbered: the run the database hands out, a file's handles
// in any order, closely or sparsely numbered or far apart, and the objects
// made after them.
#include "ZcDb.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

struct HandleCase {
    std::string name;
    // Handles as a file reader takes them, in this order, counted from the
    // fresh drawing's seed.
    std::vector<std::uint64_t> taken;
};

void PrintTo(const HandleCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<std::uint64_t> range(std::uint64_t from, std::uint64_t to, std::uint64_t step = 1)
{
    std::vector<std::uint64_t> out;
    for (std::uint64_t h = from; h < to; h += step)
        out.push_back(h);
    return out;
}

std::vector<HandleCase> handleCases()
{
    std::vector<HandleCase> cases;
    cases.push_back({"OnlyTheDatabasesOwnRun", {}});
    cases.push_back({"ConsecutiveAsAFileWritesThem", range(0, 5000)});
    // A file's objects in the order of its sections: each stride of the
    // numbering visited in turn, so that most handles land below others.
    std::vector<std::uint64_t> shuffled;
    for (std::uint64_t k = 0; k < 7; ++k)
        for (std::uint64_t h : range(k, 4000, 7))
            shuffled.push_back(h);
    cases.push_back({"CloseButOutOfOrder", shuffled});
    cases.push_back({"Descending", [] {
                         std::vector<std::uint64_t> v = range(0, 3000);
                         return std::vector<std::uint64_t>(v.rbegin(), v.rend());
                     }()});
    cases.push_back({"SparseAsAPurgedDrawingLeavesThem", range(0, 150000, 37)});
    cases.push_back({"FarApart",
                     {std::uint64_t(1) << 40, 5, std::uint64_t(1) << 20, std::uint64_t(1) << 61, 3,
                      std::uint64_t(1) << 33, (std::uint64_t(1) << 40) + 1}});
    // A handle far beyond a run, then the run grows past it.
    std::vector<std::uint64_t> bridged = range(0, 1000);
    bridged.push_back(20000);
    for (std::uint64_t h : range(1000, 25000))
        if (h != 20000)
            bridged.push_back(h);
    cases.push_back({"RunGrowsOverAHandleTakenBeforeIt", bridged});
    // A sparse drawing, then a close one above it: the table moves to
    // the second run.
    std::vector<std::uint64_t> twoRuns = range(0, 20000, 50);
    for (std::uint64_t h : range(30000, 40000))
        twoRuns.push_back(h);
    for (std::uint64_t h : range(25, 20000, 50))
        twoRuns.push_back(h);
    cases.push_back({"SparseThenCloseAbove", twoRuns});
    return cases;
}

class HandleLookup : public ::testing::TestWithParam<HandleCase> {};

TEST_P(HandleLookup, EveryHandleFindsItsObjectAndNoOther)
{
    ZcDbDatabase db;
    zcdbHostApplicationServices()->setWorkingDatabase(&db);
    const std::uint64_t base = db.handseed().value();
    std::map<std::uint64_t, ZcDbObjectId> held;
    std::set<ZcDbObjectId> ids;
    for (std::uint64_t offset : GetParam().taken) {
        const std::uint64_t h = base + offset;
        ZcDbObjectId id;
        ASSERT_EQ(db.getZcDbObjectId(id, true, ZcDbHandle(h)), Zcad::eOk) << h;
        ASSERT_TRUE(held.emplace(h, id).second);
        ASSERT_TRUE(ids.insert(id).second) << "a new handle gets an id of its own: " << h;
    }
    const std::uint64_t top = held.empty() ? 0 : held.rbegin()->first;

    // Objects made afterwards are numbered above every handle taken.
    ZcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(zcdbOpenObject(ms, db.modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
    for (int k = 0; k < 3000; ++k) {
        auto* point = new ZcDbPoint(ZcGePoint3d(k, 0, 0));
        ZcDbObjectId id;
        ASSERT_EQ(ms->appendZcDbEntity(id, point), Zcad::eOk);
        const std::uint64_t h = point->objectId().handle().value();
        point->close();
        EXPECT_GT(h, top);
        ASSERT_TRUE(held.emplace(h, id).second) << "a handle handed out twice: " << h;
        ids.insert(id);
    }
    ms->close();

    const std::size_t objects = db.approxNumObjects();
    for (const auto& [h, id] : held) {
        ZcDbObjectId found;
        ASSERT_EQ(db.getZcDbObjectId(found, true, ZcDbHandle(h)), Zcad::eOk);
        ASSERT_EQ(found, id) << "handle " << h;
    }
    EXPECT_EQ(db.approxNumObjects(), objects) << "a handle held was taken as a new one";

    // Handles next to those held, and beyond the highest, are not held:
    // asking for one makes a new slot rather than answering another's.
    std::set<std::uint64_t> absent;
    for (const auto& [h, id] : held)
        for (std::uint64_t near : {h - 1, h + 1, h + 64})
            if (near >= base && !held.count(near))
                absent.insert(near);
    for (std::uint64_t h : absent) {
        ZcDbObjectId none;
        EXPECT_EQ(db.getZcDbObjectId(none, false, ZcDbHandle(h)), Zcad::eKeyNotFound) << h;
        ZcDbObjectId made;
        ASSERT_EQ(db.getZcDbObjectId(made, true, ZcDbHandle(h)), Zcad::eOk);
        ASSERT_TRUE(ids.insert(made).second) << "handle " << h << " answered another's id";
    }
    EXPECT_EQ(db.approxNumObjects(), objects + absent.size());
    zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

INSTANTIATE_TEST_SUITE_P(HostDatabase, HandleLookup, ::testing::ValuesIn(handleCases()),
                         [](const ::testing::TestParamInfo<HandleCase>& row) {
                             return row.param.name;
                         });

} // namespace
