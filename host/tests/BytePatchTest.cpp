// BytePatchTest.cpp - a block kept as its differences from another: it
// comes back byte for byte from the block it was made against, is refused
// against any other, and holds little when the two are mostly the same.
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "HostBytePatch.h"

namespace {

std::string noise(std::size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(random());
    return s;
}

// A deletion list as the terrain plug-in stores it: a count, then the
// values; the next one has a few more values and a new count.
std::string countedList(std::int32_t count, const std::string& values)
{
    std::string s(sizeof count, '\0');
    std::memcpy(s.data(), &count, sizeof count);
    return s + values;
}

const std::string kValues = noise(200000, 1);

struct Case {
    const char* name;
    std::string base, target;
    // The most the patch may hold; 0: no bound (nothing in common).
    std::size_t most;
};

Case kCases[] = {
    // The undo of a pick: the live list has grown, the kept one is older.
    {"ListThatGrew", countedList(10003, kValues + noise(48, 2)), countedList(10000, kValues), 256},
    // Done again: the live list is the shorter one.
    {"ListThatShrank", countedList(10000, kValues), countedList(10003, kValues + noise(48, 2)),
     512},
    {"SameBlock", kValues, kValues, 128},
    {"ChangedInPlaces",
     kValues.substr(0, 50000) + noise(100, 3) + kValues.substr(50100, 100000) + noise(7, 4) +
         kValues.substr(150107),
     kValues, 512},
    {"CutInTheMiddle", kValues.substr(0, 90000) + kValues.substr(90500), kValues, 0},
    {"NothingInCommon", noise(5000, 5), noise(7000, 6), 0},
    {"EmptyBase", std::string(), kValues.substr(0, 1000), 0},
    {"EmptyTarget", kValues.substr(0, 1000), std::string(), 128},
};

class BytePatchTest : public ::testing::TestWithParam<Case> {};

TEST_P(BytePatchTest, GivesTheTargetBackFromItsBaseOnly)
{
    const Case& c = GetParam();
    const host::BytePatch patch = host::BytePatch::make(c.base, c.target);
    std::string out = "untouched";
    ASSERT_TRUE(patch.apply(c.base, out));
    EXPECT_TRUE(out == c.target) << "the target comes back byte for byte";
    EXPECT_EQ(patch.targetSize(), c.target.size());
    if (c.most > 0) {
        EXPECT_LE(patch.bytes(), c.most);
    }

    // A base with one byte changed, or of another length, is not the one
    // the patch was made from: refused, out as it was.
    std::string other = c.base.empty() ? std::string("x") : c.base;
    if (!c.base.empty()) {
        other[other.size() / 2] = static_cast<char>(other[other.size() / 2] ^ 0x40);
    }
    out = "untouched";
    EXPECT_FALSE(patch.apply(other, out));
    EXPECT_EQ(out, "untouched");
    EXPECT_FALSE(patch.apply(c.base + "z", out));
    EXPECT_EQ(out, "untouched");
}

INSTANTIATE_TEST_SUITE_P(Blocks, BytePatchTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& c) { return c.param.name; });

} // namespace
