// HeldSelectionSetTest.cpp - names of the drawing written into a selection filter
// as literal values, and the holder of a selection set.
#include <map>

#include "AppTestSupport.h"
#include "HeldSelectionSet.h"
#include "UtilTestSupport.h"
#include "ZcEd.h"

namespace {

class HeldSelection : public HostAppTest {
protected:
    // A point carrying one string of application app (registered here).
    ZcDbObjectId pointOf(const wchar_t* app)
    {
        EXPECT_EQ(zcdbRegApp(app), RTNORM) << app;
        auto* pt = new ZcDbPoint(ZcGePoint3d(0, 0, 0));
        resbuf* data = zcutBuildList(1001, app, 1000, L"X", 0);
        EXPECT_EQ(pt->setXData(data), Zcad::eOk) << app;
        zcutRelRb(data);
        ZcDbBlockTableRecord* ms = nullptr;
        ZcDbObjectId id;
        EXPECT_EQ(zcdbOpenObject(ms, db()->modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
        EXPECT_EQ(ms->appendZcDbEntity(id, pt), Zcad::eOk);
        pt->close();
        ms->close();
        return id;
    }
    // The entities a filter on the 1001 group value selects.
    std::vector<ZcDbObjectId> selectedBy(const std::wstring& value)
    {
        resbuf* filter = zcutBuildList(1001, value.c_str(), 0);
        HeldSelectionSet set;
        std::vector<ZcDbObjectId> ids;
        if (set.select(L"X", nullptr, nullptr, filter) == RTNORM)
            for (long i = 0; i < set.length(); ++i) {
                ads_name ent;
                ZcDbObjectId id;
                if (set.entity(i, ent) && zcdbGetObjectId(id, ent) == Zcad::eOk)
                    ids.push_back(id);
            }
        zcutRelRb(filter);
        return ids;
    }
};

TEST(SelectionFilter, QuotesEveryWildcardOfTheFilter)
{
    EXPECT_EQ(qv::select::filterLiteral(L"A.B*C?#@~[1-2],`x"), L"A`.B`*C`?`#`@`~`[1`-2`]`,``x");
    EXPECT_EQ(qv::select::filterLiteral(L"QUARVELO"), L"QUARVELO");
    EXPECT_EQ(qv::select::filterLiteral(L"측량_1"), L"측량_1");
    EXPECT_EQ(qv::select::filterLiteral(nullptr), L"");
}

// An application whose name the filter would read as a pattern selects
// only its own entities, not those of the names the pattern also matches.
TEST_F(HeldSelection, AQuotedNameSelectsOnlyItself)
{
    const wchar_t* names[] = {L"Q.V",    L"QXV", L"Q#1", L"Q51", L"~Q",
                              L"Q[A-C]", L"QB",  L"Q-R", L"QR"};
    std::map<std::wstring, ZcDbObjectId> ids;
    for (const wchar_t* name : names)
        ids[name] = pointOf(name);
    for (const wchar_t* name : names)
        EXPECT_EQ(selectedBy(qv::select::filterLiteral(name)), std::vector<ZcDbObjectId>{ids[name]})
            << name;
}

TEST_F(HeldSelection, TheSetIsHeldUntilHandedOver)
{
    pointOf(L"QV");
    HeldSelectionSet set;
    EXPECT_FALSE(set.valid());
    EXPECT_EQ(set.length(), 0);
    ads_name ent;
    EXPECT_FALSE(set.entity(0, ent));
    ASSERT_EQ(set.select(L"X", nullptr, nullptr, nullptr), RTNORM);
    EXPECT_EQ(set.length(), 1);
    ads_name mine;
    set.handOver(mine);
    EXPECT_FALSE(set.valid());
    long n = 0;
    EXPECT_EQ(zcedSSLength(mine, &n), RTNORM) << "the caller's set outlives the holder";
    EXPECT_EQ(n, 1);
    set.borrow(mine);
    set.release();
    EXPECT_EQ(zcedSSLength(mine, &n), RTNORM) << "a borrowed set stays the caller's";
    EXPECT_EQ(zcedSSFree(mine), RTNORM);
}

} // namespace
