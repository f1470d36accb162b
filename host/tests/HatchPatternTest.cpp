// HatchPatternTest.cpp - a hatch keeps the pattern a drawing gives it: a
// predefined name the host's own table lacks keeps its lines, which scale
// and turn with the hatch as those of a pattern the host knows do.
#include "ZcDb.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
ZcDbHatch::PatternLine line(double angle, double bx, double by, double ox, double oy,
                            std::vector<double> dashes)
{
    ZcDbHatch::PatternLine l;
    l.angle = angle;
    l.base.set(bx, by);
    l.offset = ZcGeVector2d(ox, oy);
    l.dashes = std::move(dashes);
    return l;
}

void expectLines(const std::vector<ZcDbHatch::PatternLine>& got,
                 const std::vector<ZcDbHatch::PatternLine>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].angle, want[i].angle, 1e-12) << i;
        EXPECT_NEAR(got[i].base.x, want[i].base.x, 1e-12) << i;
        EXPECT_NEAR(got[i].base.y, want[i].base.y, 1e-12) << i;
        EXPECT_NEAR(got[i].offset.x, want[i].offset.x, 1e-12) << i;
        EXPECT_NEAR(got[i].offset.y, want[i].offset.y, 1e-12) << i;
        ASSERT_EQ(got[i].dashes.size(), want[i].dashes.size()) << i;
        for (std::size_t k = 0; k < got[i].dashes.size(); ++k)
            EXPECT_NEAR(got[i].dashes[k], want[i].dashes[k], 1e-12) << i;
    }
}
} // namespace

TEST(HatchPattern, APatternTheHostDoesNotKnowKeepsItsLinesAndScalesWithTheHatch)
{
    ZcDbHatch h;
    ASSERT_EQ(h.setPatternScale(0.5), Zcad::eOk);
    ASSERT_EQ(h.setPatternAngle(M_PI / 2), Zcad::eOk);
    // As a drawing gives it at scale 0.5, turned a quarter.
    const std::vector<ZcDbHatch::PatternLine> read = {
        line(M_PI / 2, 1, 2, -0.5, 0.25, {1, -0.5}),
        line(M_PI, 0, 0, 0, 0.75, {}),
    };
    h.setPatternAsRead(ZcDbHatch::kPreDefined, L"GRASS", read);
    EXPECT_STREQ(h.patternName(), L"GRASS");
    EXPECT_FALSE(h.isSolidFill());
    expectLines(h.patternLines(), read);

    // Twice as large: every length of the pattern doubles, its angles stay.
    ASSERT_EQ(h.transformBy(ZcGeMatrix3d::scaling(2.0)), Zcad::eOk);
    EXPECT_DOUBLE_EQ(h.patternScale(), 1.0);
    expectLines(h.patternLines(), {
                                      line(M_PI / 2, 2, 4, -1, 0.5, {2, -1}),
                                      line(M_PI, 0, 0, 0, 1.5, {}),
                                  });
    // Turned back to angle 0: every line turns a quarter back about the origin.
    ASSERT_EQ(h.setPatternAngle(0), Zcad::eOk);
    expectLines(h.patternLines(), {
                                      line(0, 4, -2, 0.5, 1, {2, -1}),
                                      line(M_PI / 2, 0, 0, 1.5, 0, {}),
                                  });

    // A program sets only the patterns the host can draw itself.
    ZcDbHatch other;
    EXPECT_EQ(other.setPattern(ZcDbHatch::kPreDefined, L"GRASS"), Zcad::eInvalidInput);
    EXPECT_EQ(other.setPattern(ZcDbHatch::kPreDefined, L"ANSI31"), Zcad::eOk);
    EXPECT_EQ(other.patternLines().size(), 1u);
}

TEST(HatchPattern, AnAssociativeHatchNamesTheObjectsThatBoundItsLoops)
{
    ZcDbHatch h;
    EXPECT_FALSE(h.associative());
    ASSERT_EQ(h.setAssociative(true), Zcad::eOk);
    EXPECT_TRUE(h.associative());
    ZcDbHatch::Loop loop;
    loop.vertices = {{0, 0}, {1, 0}, {1, 1}};
    h.setLoopsRaw({loop});
    ZcDbObjectIdArray ids;
    EXPECT_EQ(h.getAssocObjIdsAt(0, ids), Zcad::eOk);
    EXPECT_TRUE(ids.isEmpty());
    EXPECT_EQ(h.getAssocObjIdsAt(1, ids), Zcad::eInvalidIndex);
}
