// RbChainTest.cpp - the owned result-buffer chain: groups appended with their
// exact types, the chain handed on or taken over, a failed append that
// leaves no half-built chain behind, and a built chain taken by an xrecord.
#include "HostRbChain.h"
#include "ZcDbObjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Group codes of a chain, in order.
std::vector<int> codesOf(const resbuf* rb)
{
    std::vector<int> out;
    for (; rb; rb = rb->rbnext)
        out.push_back(rb->restype);
    return out;
}

} // namespace

TEST(RbChain, AppendsTypedGroupsInOrder)
{
    host::RbChain chain;
    EXPECT_FALSE(chain);
    chain.addInt32(90, 70000).addString(300, L"VERSION=2").addString(300, nullptr);
    chain.addReal(40, -2.5).addInt16(70, -3);
    ASSERT_EQ(chain.status(), Zcad::eOk);
    const resbuf* rb = chain.get();
    ASSERT_EQ(codesOf(rb), (std::vector<int>{90, 300, 300, 40, 70}));
    EXPECT_EQ(rb->resval.rlong, 70000);
    EXPECT_EQ(std::wstring(rb->rbnext->resval.rstring), L"VERSION=2");
    EXPECT_EQ(std::wstring(rb->rbnext->rbnext->resval.rstring), L"");
    EXPECT_EQ(rb->rbnext->rbnext->rbnext->resval.rreal, -2.5);
    EXPECT_EQ(rb->rbnext->rbnext->rbnext->rbnext->resval.rint, -3);
}

TEST(RbChain, TakesOverAHostChainAndAppendsAtItsEnd)
{
    host::RbChain chain(zcutBuildList(90, 2, 300, L"1A", 300, L"1B", 0));
    chain.addString(300, L"1C");
    ASSERT_EQ(chain.status(), Zcad::eOk);
    EXPECT_EQ(codesOf(chain.get()), (std::vector<int>{90, 300, 300, 300}));

    // Handed on: the next owner releases it, the holder is empty.
    resbuf* owned = chain.release();
    EXPECT_FALSE(chain);
    EXPECT_EQ(std::wstring(owned->rbnext->rbnext->rbnext->resval.rstring), L"1C");
    // An emptied holder builds a new chain from the start.
    chain.addInt16(70, 1);
    EXPECT_EQ(codesOf(chain.get()), (std::vector<int>{70}));
    zcutRelRb(owned);

    chain.reset(zcutBuildList(40, 1.0, 0));
    chain.addReal(40, 2.0);
    EXPECT_EQ(codesOf(chain.get()), (std::vector<int>{40, 40}));
}

TEST(RbChain, MovesLeaveTheSourceEmpty)
{
    host::RbChain a;
    a.addInt32(90, 1);
    host::RbChain b(std::move(a));
    EXPECT_FALSE(a);
    ASSERT_TRUE(b);
    b.addInt32(90, 2);
    EXPECT_EQ(codesOf(b.get()), (std::vector<int>{90, 90}));

    host::RbChain c(zcutBuildList(300, L"old", 0));
    c = std::move(b); // the old chain of c is released
    EXPECT_FALSE(b);
    EXPECT_EQ(codesOf(c.get()), (std::vector<int>{90, 90}));
}

TEST(RbChain, AGroupOfTheWrongKindFailsTheWholeChain)
{
    struct Row {
        const char* name;
        std::function<void(host::RbChain&)> append;
    };
    const Row rows[] = {
        {"text under a real code", [](host::RbChain& c) { c.addString(40, L"x"); }},
        {"real under a 16-bit code", [](host::RbChain& c) { c.addReal(70, 1.0); }},
        {"16-bit under a 32-bit code", [](host::RbChain& c) { c.addInt16(90, 1); }},
        {"32-bit under a text code", [](host::RbChain& c) { c.addInt32(300, 1); }},
    };
    for (const Row& r : rows) {
        host::RbChain chain;
        chain.addInt32(90, 1).addString(300, L"kept?");
        r.append(chain);
        EXPECT_EQ(chain.status(), Zcad::eInvalidInput) << r.name;
        EXPECT_FALSE(chain) << r.name; // no half-built chain to write
        // Later appends change nothing, the first failure stays.
        chain.addInt32(90, 2);
        EXPECT_FALSE(chain) << r.name;
        EXPECT_EQ(chain.status(), Zcad::eInvalidInput) << r.name;
        chain.reset();
        EXPECT_EQ(chain.status(), Zcad::eOk) << r.name;
    }
}

// A chain built group by group goes into an xrecord as it was built, whether
// it was asked for as a chain in between or not; an xrecord refuses groups
// of the extended-data range as it refuses them in a chain.
TEST(RbChain, BuiltChainsGoIntoXrecordsWhole)
{
    auto build = [](bool askedInBetween) {
        host::RbChain chain;
        chain.addInt32(90, 3);
        for (int i = 0; i < 3; ++i) {
            chain.addInt32(90, -(i + 1)).addString(300, i == 1 ? nullptr : L"점");
            if (askedInBetween && i == 1) {
                EXPECT_EQ(codesOf(chain.get()).size(), 5u);
            }
        }
        chain.addInt16(70, 1).addReal(40, 0.5);
        return chain;
    };
    for (bool asked : {false, true}) {
        const host::RbChain chain = build(asked);
        ASSERT_EQ(chain.status(), Zcad::eOk);
        ZcDbXrecord x;
        ASSERT_EQ(x.setFromRbChain(chain), Zcad::eOk) << asked;
        EXPECT_EQ(x.numGroups(), 9) << asked;
        resbuf* back = nullptr;
        ASSERT_EQ(x.rbChain(back), Zcad::eOk);
        EXPECT_EQ(codesOf(back), (std::vector<int>{90, 90, 300, 90, 300, 90, 300, 70, 40}));
        EXPECT_EQ(codesOf(back), codesOf(chain.get())) << asked;
        EXPECT_EQ(back->rbnext->resval.rlong, -1);
        EXPECT_EQ(std::wstring(back->rbnext->rbnext->rbnext->rbnext->resval.rstring), L"");
        EXPECT_EQ(
            std::wstring(back->rbnext->rbnext->rbnext->rbnext->rbnext->rbnext->resval.rstring),
            L"점");
        zcutRelRb(back);
    }
    // Codes of the extended-data range are data in a record, in their
    // place, but a 1001, which would begin the record's extended data.
    host::RbChain ranged;
    ranged.addInt32(90, 1).addString(1000, L"kept in its place").addInt16(70, 2);
    ZcDbXrecord x;
    EXPECT_EQ(x.setFromRbChain(ranged), Zcad::eOk);
    resbuf* back = nullptr;
    ASSERT_EQ(x.rbChain(back), Zcad::eOk);
    EXPECT_EQ(codesOf(back), (std::vector<int>{90, 1000, 70}));
    zcutRelRb(back);
    host::RbChain extended;
    extended.addInt32(90, 1).addString(1001, L"QUARVELO");
    EXPECT_EQ(x.setFromRbChain(extended), Zcad::eInvalidInput);
    host::RbChain empty;
    EXPECT_EQ(x.setFromRbChain(empty), Zcad::eOk);
    EXPECT_EQ(x.numGroups(), 0);
}
