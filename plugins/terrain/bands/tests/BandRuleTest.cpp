// BandRuleTest.cpp - the automatic bands of a site, another interval over
// the same base, the default colours and the legend's band table texts.
#include <gtest/gtest.h>

#include "BandLegend.h"
#include "BandRule.h"

// Exact comparison of doubles holds here because the expected intervals and bases are multiples of
// 2.5, which binary floating point stores without rounding.
TEST(BandRuleTest, AutomaticBandsOfElevationRanges)
{
    struct Row {
        double low, high;
        double interval, base;
        int count;
    };
    // Traced for 12.4 to 63.0: the range of 50.6 needs two 50-metre steps, so the interval is 5;
    // 12.4 floors to 12 and then to the base 10; the count search falls from 20 to 10 (top 60) and
    // climbs once to 11 (top 65).
    const Row rows[] = {
        {12.4, 63.0, 5.0, 10, 11},
        {100.2, 118.9, 2.5, 100, 8},
        {-7.3, 20.0, 2.5, -10, 12},
        // Rounded down, not toward zero: the ground below -10 is in a band.
        {-10.5, -2.0, 2.5, -15, 6},
        // A site at one elevation still gets one band above its base.
        {30.0, 30.0, 2.5, 30, 1},
        {31.2, 31.2, 2.5, 30, 1},
        {0.0, 260.0, 15.0, 0, 18},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.low << ".." << r.high);
        const BandPlan p = automaticBands(r.low, r.high);
        EXPECT_EQ(p.interval, r.interval);
        EXPECT_EQ(p.base, r.base);
        EXPECT_EQ(p.count, r.count);
        const std::vector<double> b = bandBounds(p);
        ASSERT_EQ(int(b.size()), r.count + 1);
        // Together these two checks state what the bands must guarantee: no ground lies below the
        // first bound or above the last one.
        EXPECT_LE(b.front(), r.low);
        EXPECT_GE(b.back(), r.high);
    }
}

// The start count is only a hint: from 11, ten-metre bands step down to 5 (top 60, below 63) and
// then up to 6.
TEST(BandRuleTest, AnotherIntervalCountsFromTheSameBase)
{
    // 12.4 .. 63.0: ten-metre bands from 10 need six to reach 63.
    EXPECT_EQ(bandCountFrom(10, 10.0, 63.0, 11), 6);
    EXPECT_EQ(bandCountFrom(10, 5.0, 63.0, 11), 11); // unchanged interval, same count
    // Here the search only climbs, and it stops at 53 because a top of exactly 63 already counts
    // as reaching the highest elevation.
    EXPECT_EQ(bandCountFrom(10, 1.0, 63.0, 11), 53);
    // One band already tops out at 110, but the count must not fall to 0.
    EXPECT_EQ(bandCountFrom(10, 100.0, 63.0, 11), 1);
}

TEST(BandRuleTest, DefaultColoursSpreadOverTheBands)
{
    // A single band takes its own branch, since the formula would divide by count - 1 = 0.
    EXPECT_EQ(defaultBandColours(1), (std::vector<int>{26}));
    EXPECT_EQ(defaultBandColours(2), (std::vector<int>{26, 226}));
    // With five bands 20 * k / 4 gives 0, 5, 10, 15, 20, hence steps of 50; the division is in
    // integers, so other counts may step unevenly.
    EXPECT_EQ(defaultBandColours(5), (std::vector<int>{26, 76, 126, 176, 226}));
    const auto eleven = defaultBandColours(11);
    EXPECT_EQ(eleven.front(), 26);
    EXPECT_EQ(eleven[1], 46);
    EXPECT_EQ(eleven.back(), 226);
}

TEST(BandLegendTest, OneBandGivesAThreeRowTable)
{
    BandResults r;
    r.bounds = {100, 102.5};
    r.colours = {26};
    r.areas = {40.0};
    r.surfaces = {50.0};
    r.totalArea = 40.0;
    r.totalSurface = 50.0;
    const auto rows = bandTableTexts(r);
    // One header row, one row for the band and one for the sums.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::wstring>{L"구분", L"범례", L"면적", L"구성비(%)",
                                                  L"표면적", L"구성비(%)"}));
    EXPECT_EQ(rows[1], (std::vector<std::wstring>{L"100.0-102.5", L"", L"40.000", L"100.000",
                                                  L"50.000", L"100.000"}));
    EXPECT_EQ(rows[2], (std::vector<std::wstring>{L"합계", L"", L"40.000", L"100.000", L"50.000",
                                                  L"100.000"}));
}

TEST(BandLegendTest, NothingHatchedSharesNothingInsteadOfNaN)
{
    BandResults r;
    r.bounds = {0, 5, 10};
    r.colours = {26, 226};
    r.areas = {0.0, 0.0};
    r.surfaces = {0.0, 0.0};
    // The marks that stand for no points found; hasExtremes must answer false for them.
    r.lowest.z = 1e30;
    r.highest.z = -1e30;
    const auto rows = bandTableTexts(r);
    ASSERT_EQ(rows.size(), 4u);
    for (const auto& row : rows)
        for (const std::wstring& cell : row)
            EXPECT_EQ(cell.find(L"nan"), std::wstring::npos);
    // Both a band's share and the share in the sums row divide by a total of 0, so both are
    // checked for a plain zero.
    EXPECT_EQ(rows[1][3], L"0.000");
    EXPECT_EQ(rows[3][5], L"0.000");
    EXPECT_FALSE(hasExtremes(r));
}

TEST(BandLegendTest, LabelsStandBesideTheSurveyPoints)
{
    BandResults r;
    r.lowest.set(495, 120, 10);
    r.highest.set(505, 180, 60);
    const LabelPlace place{500, 100, 200};
    ZcGePoint3d low, high;
    labelLocations(r, place, low, high);
    // The lowest point at y 120 is nearer to 100 than to 200, so its label takes the lower end;
    // the labels lie at z 0 whatever the points' elevations.
    EXPECT_EQ(low, ZcGePoint3d(520, 100, 0));
    EXPECT_EQ(high, ZcGePoint3d(520, 200, 0));
    // The lowest point farther from the lowest y: the labels swap ends.
    r.lowest.set(100, 190, 10);
    r.highest.set(120, 110, 60);
    labelLocations(r, place, low, high);
    EXPECT_EQ(low, ZcGePoint3d(500, 200, 0));
    EXPECT_EQ(high, ZcGePoint3d(500, 100, 0));
}
