// PoleTest.cpp - the scale rod: its boxes and their fill, its labels and
// ticks, its extents drawn or measured, and the rods it refuses to loop on.
#include "CPole.h"
#include "DnxTestSupport.h"
#include "SiteUtil.h"

namespace {

using dnxtest::near;

// One box of the rod as drawn: filled (a band) or outlined, and the value
// span along the rod it covers (y of a vertical rod at scale 1, from 0).
struct Box {
    bool filled;
    double from, to;
    double at; // across the rod: x of a vertical rod's centre line
};

class Pole : public dnxtest::DnxTest {
protected:
    // The boxes drawn, in order: a band is a two-vertex polyline along the
    // centre line, an outline a four-vertex one around it.
    std::vector<Box> boxes()
    {
        std::vector<Box> out;
        for (const ZcDbObjectId& id : testsupport::entitiesOfType(db(), L"LWPOLYLINE")) {
            const std::vector<TPolyVertex> v = vertices(id);
            if (v.size() == 2)
                out.push_back({true, v[0].y, v[1].y, v[0].x});
            else if (v.size() == 4)
                out.push_back({false, v[0].y, v[2].y, (v[0].x + v[1].x) / 2});
        }
        return out;
    }
    std::vector<std::wstring> labels()
    {
        std::vector<std::wstring> out;
        for (const ZcDbObjectId& id : testsupport::entitiesOfType(db(), L"TEXT")) {
            wchar_t text[256];
            DNXUtil::GetTextInfoByObjId(id, text);
            out.push_back(text);
        }
        return out;
    }
    // A vertical rod of one column at scale 1, base (0, 0), width 1.
    void vertical(double start, double end, double labelStep = 1.0, int twoCols = 0, int draw = 1)
    {
        pole.Draw(L"ROD", 0, 0, start, end, 1.0, 1.0, 1, twoCols, 1.0, 1.0, 0, 0, 1.0, labelStep,
                  srcXSectPole, nullptr, draw);
    }
    void clearDrawing()
    {
        for (const ZcDbObjectId& id : entities())
            EXPECT_EQ(SiteUtil::deleteEntity(id), 0);
    }
    CPole pole;
};

bool sameBoxes(const std::vector<Box>& got, const std::vector<Box>& want)
{
    if (got.size() != want.size())
        return false;
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i].filled != want[i].filled || !near(got[i].from, want[i].from, 1e-9) ||
            !near(got[i].to, want[i].to, 1e-9) || !near(got[i].at, want[i].at, 1e-9))
            return false;
    return true;
}

TEST_F(Pole, BoxesAlternateFromTheGraduations)
{
    struct Case {
        const char* name;
        double start, end;
        std::vector<Box> boxes;
        std::vector<std::wstring> labels;
    };
    const Case cases[] = {
        {"98.6 to 103.2: a partial box each end",
         98.6,
         103.2,
         {{true, 0, 0.4, -0.5},
          {false, 0.4, 1.4, -0.5},
          {true, 1.4, 2.4, -0.5},
          {false, 2.4, 3.4, -0.5},
          {true, 3.4, 4.4, -0.5},
          {false, 4.4, 4.6, -0.5}},
         {L" 99", L" 100", L" 101", L" 102", L" 103"}},
        {"100 to 104: no partial box, the first whole one filled",
         100,
         104,
         {{true, 0, 1, -0.5}, {false, 1, 2, -0.5}, {true, 2, 3, -0.5}, {false, 3, 4, -0.5}},
         {L" 100", L" 101", L" 102", L" 103", L" 104"}},
        {"105 to 100: the end becomes 106", 105, 100, {{true, 0, 1, -0.5}}, {L" 105", L" 106"}},
        {"below zero the graduations are those below the start too",
         -2.5,
         -0.5,
         {{true, 0, 0.5, -0.5}, {false, 0.5, 1.5, -0.5}, {true, 1.5, 2, -0.5}},
         {L" -2", L" -1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearDrawing();
        vertical(c.start, c.end);
        EXPECT_TRUE(sameBoxes(boxes(), c.boxes));
        EXPECT_EQ(labels(), c.labels);
    }
}

TEST_F(Pole, TwoColumnsSwapTheFill)
{
    vertical(100, 102, 1.0, 1);
    // The first column's centre line at -1.5, the second's at -0.5.
    EXPECT_TRUE(sameBoxes(
        boxes(),
        {{true, 0, 1, -1.5}, {false, 0, 1, -0.5}, {false, 1, 2, -1.5}, {true, 1, 2, -0.5}}));
}

TEST_F(Pole, LabelsTicksAndExtents)
{
    vertical(98.6, 103.2);
    // Every entity is the rod's, on its layer.
    for (const ZcDbObjectId& id : entities()) {
        EXPECT_EQ(xdata(id), dnxtest::tag({L"SOURCE=3002"}));
        EXPECT_EQ(layerOf(id), L"ROD");
    }
    // The tick of 99 runs right from the base line as wide as "999".
    const std::vector<ZcDbObjectId> ticks = testsupport::entitiesOfType(db(), L"LINE");
    ASSERT_EQ(ticks.size(), 5u);
    ZcDbLine* tick = nullptr;
    ASSERT_EQ(zcdbOpenObject(tick, ticks[0], ZcDb::kForRead), Zcad::eOk);
    EXPECT_TRUE(tick->startPoint().isEqualTo(ZcGePoint3d(0, 0.4, 0)));
    EXPECT_TRUE(tick->endPoint().isEqualTo(ZcGePoint3d(3, 0.4, 0)));
    tick->close();
    ZcDbText* label = nullptr;
    ASSERT_EQ(zcdbOpenObject(label, testsupport::entitiesOfType(db(), L"TEXT")[0], ZcDb::kForRead),
              Zcad::eOk);
    EXPECT_TRUE(label->alignmentPoint().isEqualTo(ZcGePoint3d(0, 0.4, 0)));
    EXPECT_EQ(label->horizontalMode(), ZcDb::kTextLeft);
    EXPECT_EQ(label->verticalMode(), ZcDb::kTextBottom);
    label->close();
    // The centre line widened by half a width to the far side and one and
    // a half to the near; the longest tick; the last label's height.
    EXPECT_DOUBLE_EQ(pole.ExtMinX, -1.0);
    EXPECT_DOUBLE_EQ(pole.ExtMaxX, 4.0);
    EXPECT_DOUBLE_EQ(pole.ExtMinY, 0.0);
    EXPECT_NEAR(pole.ExtMaxY, 5.4, 1e-9);

    // Measuring draws nothing and gives the same extents.
    const std::size_t drawn = entities().size();
    double minX, minY, maxX, maxY;
    DNXUtil::DrawAPole(L"ROD", 0, 0, 98.6, 103.2, 1.0, 1.0, 1, 0, 1.0, 1.0, 0, 0, 1.0, 1.0,
                       srcXSectPole, nullptr, 0, minX, minY, maxX, maxY);
    EXPECT_EQ(entities().size(), drawn);
    EXPECT_EQ(minX, pole.ExtMinX);
    EXPECT_EQ(maxX, pole.ExtMaxX);
    EXPECT_EQ(minY, pole.ExtMinY);
    EXPECT_EQ(maxY, pole.ExtMaxY);
}

TEST_F(Pole, LabelSteps)
{
    vertical(97, 112, 5.0);
    EXPECT_EQ(labels(), (std::vector<std::wstring>{L" 100", L" 105", L" 110"}));
    clearDrawing();
    // A fractional step writes its decimals: no two labels read the same.
    vertical(98, 99.6, 0.5);
    EXPECT_EQ(labels(), (std::vector<std::wstring>{L" 98.0", L" 98.5", L" 99.0", L" 99.5"}));
}

// The end label of a decimal step, whose multiples are formed with
// rounding (3 x 0.1 is 0.30000000000000004), and whole labels beyond the
// range of int: each row's labels as the values say.
TEST_F(Pole, LabelsAtTheEndAndBeyondTheRangeOfInt)
{
    const struct Row {
        const char* name;
        double start, end, step;
        std::vector<std::wstring> labels;
    } rows[] = {
        {"0 to 0.3 by 0.1", 0, 0.3, 0.1, {L" 0.0", L" 0.1", L" 0.2", L" 0.3"}},
        {"1.7 to 2.3 by 0.2", 1.7, 2.3, 0.2, {L" 1.8", L" 2.0", L" 2.2"}},
        {"0 to 0.7 by 0.1",
         0,
         0.7,
         0.1,
         {L" 0.0", L" 0.1", L" 0.2", L" 0.3", L" 0.4", L" 0.5", L" 0.6", L" 0.7"}},
        {"beyond int", 3e9, 3e9 + 2, 1, {L" 3000000000", L" 3000000001", L" 3000000002"}},
        {"below int", -3e9 - 1, -3e9, 1, {L" -3000000001", L" -3000000000"}},
    };
    for (const Row& r : rows) {
        vertical(r.start, r.end, r.step);
        EXPECT_EQ(labels(), r.labels) << r.name;
        clearDrawing();
    }
}

TEST_F(Pole, AHorizontalRodHangsItsTicksAndTurnsItsTexts)
{
    CPole* rod = CreateCPole(L"ROD", 10, 5, 0, 2, 1.0, 1.0, 0, 0, 2.0, 1.0, 0, 0, 1.0, 1.0,
                             srcXSectPole, L"R1");
    ASSERT_NE(rod, nullptr);
    rod->Draw(1);
    EXPECT_STREQ(rod->Id, L"R1");
    // Along x at scale 2: a band 2 long on the centre line y = 5.5, then an
    // outline.
    const std::vector<ZcDbObjectId> boxes = testsupport::entitiesOfType(db(), L"LWPOLYLINE");
    ASSERT_EQ(boxes.size(), 2u);
    const std::vector<TPolyVertex> first = vertices(boxes[0]);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_TRUE(first[0] == TPolyVertex(10, 5.5));
    EXPECT_TRUE(first[1] == TPolyVertex(12, 5.5));
    EXPECT_EQ(vertices(boxes[1]).size(), 4u);
    const std::vector<ZcDbObjectId> ticks = testsupport::entitiesOfType(db(), L"LINE");
    ASSERT_EQ(ticks.size(), 3u);
    ZcDbLine* tick = nullptr;
    ASSERT_EQ(zcdbOpenObject(tick, ticks[1], ZcDb::kForRead), Zcad::eOk);
    EXPECT_TRUE(tick->startPoint().isEqualTo(ZcGePoint3d(12, 5, 0)));
    EXPECT_LT(tick->endPoint().y, 5.0) << "below the base line";
    tick->close();
    ZcDbText* text = nullptr;
    ASSERT_EQ(zcdbOpenObject(text, testsupport::entitiesOfType(db(), L"TEXT")[1], ZcDb::kForRead),
              Zcad::eOk);
    EXPECT_DOUBLE_EQ(text->rotation(), 4.71238898038469);
    text->close();
    DeleteCPole(rod);
    DeleteCPole(nullptr);
}

TEST_F(Pole, ParametersAreMadeUsableAndNoStepLoopsForEver)
{
    const double noValue = -2.2204460492503132e+16;
    pole.Draw(L"ROD", 0, 0, noValue, noValue, 1.0, 1.0, 1, 0, 1.0, 1.0, 0, 0, 1.0, 1.0, srcNone,
              nullptr, 1);
    EXPECT_EQ(pole.StartVal, 0.0);
    EXPECT_EQ(pole.EndVal, 1.0);
    EXPECT_EQ(pole.Src, srcPlain);
    EXPECT_STREQ(pole.Id, L"");
    for (const ZcDbObjectId& id : entities())
        EXPECT_TRUE(xdata(id).empty()) << "code 0 is drawn as plain";

    for (double step : {0.0, -1.0}) {
        SCOPED_TRACE(step);
        clearDrawing();
        pole.Draw(L"ROD", 0, 0, 0, 3, 1.0, step, 1, 0, 1.0, 1.0, 0, 0, 1.0, step, srcXSectPole,
                  nullptr, 1);
        EXPECT_TRUE(entities().empty());
        EXPECT_EQ(pole.ExtMinX + pole.ExtMaxX + pole.ExtMinY + pole.ExtMaxY, 0.0);
    }
    // A wild value (a section file's elevation of 1e9) would ask for a
    // billion boxes: the rod is refused, drawn as nothing and said so.
    clearDrawing();
    pole.Draw(L"ROD", 0, 0, 0, 1e9, 1.0, 1.0, 1, 0, 1.0, 1.0, 0, 0, 1.0, 1.0, srcXSectPole, nullptr,
              1);
    EXPECT_TRUE(entities().empty());
    EXPECT_EQ(pole.ExtMinX + pole.ExtMaxX + pole.ExtMinY + pole.ExtMaxY, 0.0);
    EXPECT_TRUE(said(L"눈금자가 너무 길어 그리지 않았습니다 (0 ~ 1e+09)."));
    // Boxes without labels still measure.
    pole.Draw(L"ROD", 0, 0, 0, 3, 1.0, 1.0, 1, 0, 1.0, 1.0, 0, 0, 1.0, 0.0, srcXSectPole, nullptr,
              0);
    EXPECT_DOUBLE_EQ(pole.ExtMaxY, 3.0);
}

} // namespace
