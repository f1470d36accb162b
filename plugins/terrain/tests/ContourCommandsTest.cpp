// ContourCommandsTest.cpp - the contour commands in a running host: the
// settings dialog with its presets and checks, the question about old
// contours, the refusals, DelAllCont, and ContD switching contours and
// survey segments between 2D and 3D.
#include "ContourCommands.h"

#include <cmath>

#include "COpenObject.h"
#include "ContourDlg.h"
#include "TerrainTestSupport.h"

namespace {

// Runs the contour commands with scripted answers and checks what they print, what they leave in
// the model and what stands in the drawing. A test queues its answers in ui before it calls a
// command; a dialog or prompt that finds none left is cancelled. Survey points go into the site
// and triangulate fills the fixture's model from them, so a test calls surveySlope before it
// expects contours. The drawing is queried afresh by source code at each check, so a count
// reflects the state after the last command.
class ContourCommandsTest : public terraintest::TerrainTest {
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        addContourDialogTemplate(nullptr);
    }
    // Survey points of a slope from 12.4 to 37.2, triangulated.
    void surveySlope()
    {
        // The points are stored row by row, so index 4j + i is the point at (10i, 10j). The factor
        // i + 3j runs from 0 to 12, which puts the first point at 12.4 and the last at 37.2.
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                addPoint(10.0 * i, 10.0 * j, 12.4 + (37.2 - 12.4) * (i + 3 * j) / 12.0);
        ASSERT_EQ(triangulate(model), 1);
    }
    // The contour polylines of the drawing.
    std::vector<ZcDbObjectId> contours()
    {
        std::vector<ZcDbObjectId> out;
        ads_name ss;
        const int n = SiteUtil::selectEntBySource(nullptr, 0, srcDtmContour, ss);
        for (int i = 0; i < n; ++i) {
            ads_name ent;
            ZcDbObjectId id;
            zcedSSName(ss, i, ent);
            zcdbGetObjectId(id, ent);
            // Entities of the contour source that are not lightweight polylines are left out of
            // the count.
            if (SiteUtil::IsEntity(id, L"LWPOLYLINE"))
                out.push_back(id);
        }
        // The selection set stays allocated in the host until it is freed, and this helper runs
        // several times in a test.
        if (n > 0)
            zcedSSFree(ss);
        return out;
    }
    CDtm model;
};

} // namespace

TEST(ContourPresets, MinimumIsLoweredToAMultipleOfFive)
{
    struct Case {
        double lowest, highest, minimum, maximum;
    };
    // The minimum goes down to a multiple of 5 and the maximum up to a whole number: 12.4 to 37.2
    // gives 10 to 38. Rounding is towards minus infinity, not zero, so -0.5 gives -5, and values
    // already on a step stay, as 15.0 and 20.0 do.
    for (const Case& c :
         {Case{12.4, 37.2, 10, 38}, Case{-0.5, 3.0, -5, 3}, Case{17.0, 20.0, 15, 20},
          Case{-3.0, 0.0, -5, 0}, Case{15.0, 15.2, 15, 16}}) {
        double minimum = 0, maximum = 0;
        presetContourRange(c.lowest, c.highest, minimum, maximum);
        EXPECT_EQ(minimum, c.minimum) << c.lowest;
        EXPECT_EQ(maximum, c.maximum) << c.highest;
    }
}

TEST_F(ContourCommandsTest, DialogPresetsTheRangeAndTheModelDrawsIt)
{
    surveySlope();
    ui.addAnswers({L"#222=2.5", L""});
    cmdContour(&model);
    for (const wchar_t* shown : {L"12.400", L"37.200", L"10.000", L"38.000", L"12.5"})
        EXPECT_TRUE(said(shown)) << shown;
    double min, max, interval;
    model.getContRange(min, max, interval);
    EXPECT_EQ(min, 10.0);
    EXPECT_EQ(max, 38.0);
    EXPECT_EQ(interval, 2.5);
    // The index interval follows the interval typed in the dialog, at five times 2.5.
    EXPECT_EQ(model.indexInterval, 12.5);
    const std::size_t first = contours().size();
    EXPECT_GT(first, 5u);
    EXPECT_TRUE(said(L"등고선 작업이 완료되었습니다."));
    EXPECT_FALSE(said(L"기존 등고선을 삭제 할까요?"));

    // With contours in the drawing the user is asked: No keeps them.
    ui.addAnswers({L"#222=2.5", L"", L"n"});
    cmdContour(&model);
    EXPECT_TRUE(said(L"기존 등고선을 삭제 할까요?"));
    // The same settings draw the same number of contours again beside the ones kept; answering yes
    // below brings the count back to a single set.
    EXPECT_EQ(contours().size(), 2 * first);
    ui.addAnswers({L"#222=2.5", L"", L"y"});
    cmdContour(&model);
    EXPECT_EQ(contours().size(), first);
}

TEST_F(ContourCommandsTest, CancelAndUnusableValuesChangeNothing)
{
    surveySlope();
    // The interval of 1.0 is the marker: if one of the three runs below stored its dialog values,
    // the check at the end would find another number.
    model.setContRange(0.0, 0.0, 1.0);
    cmdContour(&model); // no answers: the dialog is cancelled
    // The preset minimum for this slope is 10, so a maximum of 5 lies below it.
    ui.addAnswers({L"#221=5", L"[확인]"});
    cmdContour(&model); // maximum below the minimum
    ui.addAnswers({L"#222=0", L"#220=12", L"[확인]"});
    cmdContour(&model); // no interval: the dialog warns when the field is left
    EXPECT_EQ(count(L"주곡선 간격을 확인하시오"), 1u);
    EXPECT_TRUE(contours().empty());
    double min, max, interval;
    model.getContRange(min, max, interval);
    EXPECT_EQ(interval, 1.0);
    EXPECT_FALSE(said(L"등고선 작업이 완료되었습니다."));
}

TEST_F(ContourCommandsTest, RefusedWithoutTriangulationOrDatabase)
{
    addPoint(0, 0, 1);
    cmdContour(&model);
    EXPECT_TRUE(said(L"삼각망 데이타가 없습니다."));
    cmdContour(nullptr);
    // The count runs over the whole test, so the second hit comes from the null model.
    EXPECT_EQ(count(L"삼각망 데이타가 없습니다."), 2u);
    site.reset();
    // The model is still untriangulated here, yet the missing database has to be reported.
    cmdContour(&model);
    cmdContD(&model);
    EXPECT_EQ(count(L"메인 DB 가 없습니다."), 2u);
}

TEST_F(ContourCommandsTest, WithoutSurveyPointsTheModelKeepsItsRange)
{
    std::vector<DtmPoint> pts(4);
    const double xyz[4][3] = {{0, 0, 100}, {50, 0, 110}, {0, 50, 115}, {50, 50, 120}};
    for (int i = 0; i < 4; ++i)
        pts[static_cast<std::size_t>(i)].set(xyz[i], i, 0);
    // The points go straight into the model and the site gets none, so there are no survey heights
    // to preset a range from. Only the interval typed in the dialog replaces a value set here.
    model.setPointList(pts);
    ASSERT_EQ(model.Tin(), 1);
    model.setContRange(100.0, 120.0, 1.0);
    ui.addAnswers({L"#222=2", L""});
    cmdContour(&model);
    EXPECT_TRUE(said(L"100.000"));
    EXPECT_TRUE(said(L"120.000"));
    EXPECT_FALSE(contours().empty());
    double min, max, interval;
    model.getContRange(min, max, interval);
    EXPECT_EQ(min, 100.0);
    EXPECT_EQ(max, 120.0);
    EXPECT_EQ(interval, 2.0);
}

TEST_F(ContourCommandsTest, DelAllContErasesEveryContour)
{
    surveySlope();
    ui.addAnswers({L""});
    cmdContour(&model);
    ASSERT_FALSE(contours().empty());
    cmdDelAllCont(&model);
    EXPECT_TRUE(contours().empty());
    // The 4 by 4 survey points must outlive the contours.
    EXPECT_EQ(site->GetNOfPts(), 16);
}

TEST_F(ContourCommandsTest, ContDSwitchesContoursAndSegments)
{
    surveySlope();
    addBreakLine(site->pointHandles[0].GetString(), site->pointHandles[5].GetString());
    const ZcDbObjectId segment = [&] {
        ZcDbObjectId id;
        EXPECT_EQ(SiteUtil::handleStrToObjId(site->segments.back().lineHandle, id), 0);
        return id;
    }();
    ui.addAnswers({L""});
    cmdContour(&model);
    auto segmentZ = [&] {
        double a[3], b[3];
        EXPECT_EQ(SiteUtil::getLinePts(segment, a, b), 0);
        return a[2] + b[2];
    };
    auto contourZ = [&] {
        double sum = 0;
        // Absolute values keep elevations of opposite sign from cancelling out, so the sum is 0
        // only when every contour lies at 0.
        for (const ZcDbObjectId& id : contours())
            sum += std::fabs(COpenObject(id).as<ZcDbPolyline>()->elevation());
        return sum;
    };
    ASSERT_GT(contourZ(), 0.0);

    ui.addAnswers({L"2"});
    cmdContD(&model);
    EXPECT_TRUE(said(L"현재 3차원입니다."));
    EXPECT_TRUE(said(L"<3>"));
    EXPECT_EQ(model.getContD(), 2);
    EXPECT_FALSE(site->seg3D);
    EXPECT_EQ(contourZ(), 0.0);
    EXPECT_EQ(segmentZ(), 0.0);

    cmdContD(&model); // cancelled at the prompt: nothing changes
    EXPECT_EQ(model.getContD(), 2);
    EXPECT_TRUE(said(L"현재 2차원입니다."));

    ui.addAnswers({L"3"});
    cmdContD(&model);
    EXPECT_EQ(model.getContD(), 3);
    EXPECT_TRUE(site->seg3D);
    EXPECT_GT(contourZ(), 0.0);
    // The segment joins point 0 at 12.4 and point 5, at i = 1 and j = 1, whose factor of 4 gives
    // about 20.667; the two heights add up to about 33.067.
    EXPECT_NEAR(segmentZ(), 12.4 + (12.4 + (37.2 - 12.4) * 4 / 12.0), 1e-9);

    // Enter keeps 3D and still converts the segments.
    site->Seg2D();
    // The segments are now flat while the model still says 3D, so the heights can return only if
    // the command converts them without a change of dimension.
    ASSERT_EQ(segmentZ(), 0.0);
    ui.addAnswers({L""});
    cmdContD(&model);
    EXPECT_EQ(model.getContD(), 3);
    EXPECT_NEAR(segmentZ(), 12.4 + (12.4 + (37.2 - 12.4) * 4 / 12.0), 1e-9);
}
