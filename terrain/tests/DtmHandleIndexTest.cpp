// DtmHandleIndexTest.cpp - the terrain model's map from handle texts to
// model indexes.
#include "DtmHandleIndex.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

TEST(DtmHandleIndex, FindsTheExactTextAndKeepsTheFirstIndex)
{
    DtmHandleIndex index;
    EXPECT_TRUE(index.empty());
    EXPECT_EQ(index.find(L"A"), -1);
    struct Row {
        const wchar_t* handle;
        int index;
    };
    // Handle texts, and texts that only look like one: each is its own key.
    const Row rows[] = {{L"A", 0},  {L"1F3", 1}, {L"FFFFFFFFFFFFFFFF", 2},
                        {L"0A", 3}, {L"a", 4},   {L"1234567890ABCDEF0", 5},
                        {L"", 6},   {L"G1", 7}};
    for (const Row& r : rows)
        index.emplace(r.handle, r.index);
    index.emplace(L"A", 99); // a repeated handle keeps its first index
    index.emplace(L"0A", 98);
    EXPECT_EQ(index.size(), std::size(rows));
    for (const Row& r : rows)
        EXPECT_EQ(index.find(r.handle), r.index) << std::wstring(r.handle).size();
    EXPECT_EQ(index.find(L"B"), -1);
    EXPECT_EQ(index.find(L"00A"), -1);
    EXPECT_EQ(index.find(nullptr), -1);

    std::map<std::wstring, int> seen;
    index.forEach([&](const wchar_t* h, int i) { seen.emplace(h, i); });
    ASSERT_EQ(seen.size(), std::size(rows));
    for (const Row& r : rows)
        EXPECT_EQ(seen[r.handle], r.index);

    // A drawing's run of handles, past many growths of the table.
    DtmHandleIndex many;
    wchar_t text[17];
    for (int i = 0; i < 50000; ++i) {
        swprintf(text, 17, L"%X", 0x2A0 + i);
        many.emplace(text, i);
    }
    EXPECT_EQ(many.size(), 50000u);
    for (int i = 0; i < 50000; i += 997) {
        swprintf(text, 17, L"%X", 0x2A0 + i);
        ASSERT_EQ(many.find(text), i);
    }
    many.clear();
    EXPECT_TRUE(many.empty());
    EXPECT_EQ(many.find(L"2A0"), -1);
}

TEST(DtmHandleIndex, SetReplacesAndEraseKeepsTheOthersFound)
{
    // Enough neighbouring handles that runs of the table collide and wrap,
    // with texts of the other kind among them.
    DtmHandleIndex index;
    std::vector<std::wstring> handles;
    for (int i = 0; i < 3000; ++i) {
        wchar_t text[17];
        swprintf(text, 17, i % 10 == 0 ? L"0%X" : L"%X", 0x40 + i);
        handles.emplace_back(text);
        const auto [at, entered] = index.emplace(text, i);
        ASSERT_TRUE(entered);
        ASSERT_EQ(at, i);
    }
    const auto again = index.emplace(handles[7].c_str(), 70);
    EXPECT_FALSE(again.second);
    EXPECT_EQ(again.first, 7);

    index.set(handles[7].c_str(), 77);
    index.set(handles[10].c_str(), 1010);
    index.set(L"FFFF0", 5);
    EXPECT_EQ(index.find(handles[7].c_str()), 77);
    EXPECT_EQ(index.find(handles[10].c_str()), 1010);
    EXPECT_EQ(index.find(L"FFFF0"), 5);
    EXPECT_EQ(index.size(), handles.size() + 1);

    // Every third handle goes; each of the rest is found where it was.
    std::size_t left = index.size();
    for (std::size_t i = 0; i < handles.size(); i += 3) {
        ASSERT_TRUE(index.erase(handles[i].c_str()));
        --left;
    }
    EXPECT_FALSE(index.erase(handles[0].c_str()));
    EXPECT_FALSE(index.erase(L"ABCDEF"));
    EXPECT_FALSE(index.erase(nullptr));
    EXPECT_EQ(index.size(), left);
    for (std::size_t i = 0; i < handles.size(); ++i) {
        const int expected = i % 3 == 0 ? -1 : i == 7 ? 77 : i == 10 ? 1010 : static_cast<int>(i);
        ASSERT_EQ(index.find(handles[i].c_str()), expected) << i;
    }
    // A handle taken out can come back with a new index.
    EXPECT_TRUE(index.emplace(handles[3].c_str(), 333).second);
    EXPECT_EQ(index.find(handles[3].c_str()), 333);
}

TEST(DtmHandleIndex, ACopyAndItsOriginalChangeApart)
{
    DtmHandleIndex original;
    for (int i = 0; i < 100; ++i) {
        wchar_t text[17];
        swprintf(text, 17, L"%X", 0x100 + i);
        original.emplace(text, i);
    }
    original.emplace(L"0B", 500);
    // Each change, made to the copy and to the original in turn: the other
    // one still finds what it held.
    struct Change {
        const char* name;
        void (*apply)(DtmHandleIndex&);
    };
    const Change changes[] = {
        {"emplace", [](DtmHandleIndex& x) { x.emplace(L"FFFFF", 7); }},
        {"set", [](DtmHandleIndex& x) { x.set(L"100", 42); }},
        {"erase", [](DtmHandleIndex& x) { x.erase(L"101"); }},
        {"clear", [](DtmHandleIndex& x) { x.clear(); }},
        {"growth",
         [](DtmHandleIndex& x) {
             for (int i = 0; i < 1000; ++i) {
                 wchar_t text[17];
                 swprintf(text, 17, L"%X", 0x10000 + i);
                 x.set(text, -2);
             }
             x.set(L"101", -3);
         }},
    };
    auto unchanged = [](const DtmHandleIndex& x) {
        return x.size() == 101 && x.find(L"100") == 0 && x.find(L"101") == 1 &&
               x.find(L"163") == 99 && x.find(L"0B") == 500 && x.find(L"FFFFF") == -1;
    };
    for (const Change& c : changes) {
        DtmHandleIndex copy = original;
        c.apply(copy);
        EXPECT_TRUE(unchanged(original)) << c.name << " on the copy";
        EXPECT_FALSE(unchanged(copy)) << c.name << " on the copy";

        DtmHandleIndex source = original;
        DtmHandleIndex taken = source;
        c.apply(source);
        EXPECT_TRUE(unchanged(taken)) << c.name << " on the original";
        EXPECT_FALSE(unchanged(source)) << c.name << " on the original";
    }
    DtmHandleIndex assigned;
    assigned.emplace(L"ABC", 1);
    assigned = original;
    assigned.emplace(L"ABC", 2);
    EXPECT_EQ(original.find(L"ABC"), -1);
    EXPECT_EQ(assigned.find(L"ABC"), 2);
}

} // namespace
