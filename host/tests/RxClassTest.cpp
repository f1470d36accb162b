// RxClassTest.cpp - a class is derived from itself and from each of its
// ancestors and from nothing else, whether its line of ancestors is short,
// as the drawing's classes have it, or longer than the part of it a class
// keeps at hand.
#include "ZcDb.h"
#include "ZcRx.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct DerivedCase {
    std::string name;
    const ZcRxClass* cls;
    const ZcRxClass* other;
    bool derived;
};

void PrintTo(const DerivedCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<DerivedCase> drawingCases()
{
    return {
        {"ItselfAtTheRoot", ZcDbObject::desc(), ZcDbObject::desc(), true},
        {"Itself", ZcDbPoint::desc(), ZcDbPoint::desc(), true},
        {"Parent", ZcDbPoint::desc(), ZcDbEntity::desc(), true},
        {"Root", ZcDbAlignedDimension::desc(), ZcDbObject::desc(), true},
        {"Grandparent", ZcDbAlignedDimension::desc(), ZcDbEntity::desc(), true},
        {"Sibling", ZcDbPoint::desc(), ZcDbText::desc(), false},
        {"ChildOfASibling", ZcDbPoint::desc(), ZcDbPolylineBase::desc(), false},
        {"SiblingsChildAtTheSameDepth", ZcDbLine::desc(), ZcDbAttribute::desc(), false},
        {"ParentIsNotDerivedFromChild", ZcDbEntity::desc(), ZcDbPoint::desc(), false},
        {"RootIsNotDerivedFromChild", ZcDbObject::desc(), ZcDbEntity::desc(), false},
        {"OtherBranch", ZcDbBlockTableRecord::desc(), ZcDbEntity::desc(), false},
        {"ThroughSymbolRecords", ZcDbBlockTableRecord::desc(), ZcDbSymbolTableRecord::desc(), true},
        {"OtherHierarchy", ZcDbPoint::desc(), ZcRxObject::desc(), false},
        {"Null", ZcDbPoint::desc(), nullptr, false},
    };
}

class DrawingClassTest : public testing::TestWithParam<DerivedCase> {};

TEST_P(DrawingClassTest, DerivedExactlyFromItsAncestors)
{
    const DerivedCase& c = GetParam();
    EXPECT_EQ(c.cls->isDerivedFrom(c.other), c.derived);
}

INSTANTIATE_TEST_SUITE_P(Classes, DrawingClassTest, testing::ValuesIn(drawingCases()),
                         [](const auto& param) { return param.param.name; });

TEST(RxClassTest, LinesLongerThanTheKeptPartAnswerAlike)
{
    // Two lines of 20 generations from one root, parting after generation 9.
    ZcRxClass root(L"Root", L"", nullptr);
    std::vector<std::unique_ptr<ZcRxClass>> a, b;
    const ZcRxClass* parentA = &root;
    const ZcRxClass* parentB = &root;
    for (int g = 1; g <= 20; ++g) {
        a.push_back(std::make_unique<ZcRxClass>(L"A", L"", parentA));
        parentA = a.back().get();
        if (g < 10) {
            parentB = parentA;
            continue;
        }
        b.push_back(std::make_unique<ZcRxClass>(L"B", L"", parentB));
        parentB = b.back().get();
    }
    const ZcRxClass* leafA = a.back().get();
    const ZcRxClass* leafB = b.back().get();
    for (std::size_t g = 0; g < a.size(); ++g) {
        SCOPED_TRACE(g);
        EXPECT_TRUE(leafA->isDerivedFrom(a[g].get()));
        EXPECT_FALSE(a[g]->isDerivedFrom(leafA) && a[g].get() != leafA);
        // Shared ancestors up to generation 9, the other line's own after.
        EXPECT_EQ(leafB->isDerivedFrom(a[g].get()), g < 9);
    }
    for (const auto& c : b) {
        EXPECT_TRUE(leafB->isDerivedFrom(c.get()));
        EXPECT_FALSE(leafA->isDerivedFrom(c.get()));
    }
    EXPECT_TRUE(leafA->isDerivedFrom(&root));
    EXPECT_FALSE(root.isDerivedFrom(leafA));
    EXPECT_EQ(leafA->myParent(), a[a.size() - 2].get());
}

} // namespace
