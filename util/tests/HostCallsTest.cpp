// HostCallsTest.cpp - the members that need a running host: system variables
// and their scoped setter, selection by source, picking, section crossings
// of a selection, the view, temporary graphics, undo, the progress window,
// the status-bar meter and the display pause.
#include <cmath>
#include <stdexcept>

#include "AppTestSupport.h"
#include "CIntVarSet.h"
#include "CProgressBar.h"
#include "DisplayPause.h"
#include "HostApp.h"
#include "ProgressMeterGuard.h"
#include "UtilTestSupport.h"
#include "ZcEd.h"

namespace {

// A running host of the test's own, with one new drawing.
class HostCalls : public HostAppTest {
protected:
    // The check is an EXPECT because ASSERT macros need a function that returns void. A failed
    // creation is therefore reported, but the id is still returned and the test goes on with it.
    // Tests that do not care about the source leave src at srcGrid.
    ZcDbObjectId line(double x1, double y1, double z1, double x2, double y2, double z2,
                      CadSrc src = srcGrid)
    {
        const double a[3] = {x1, y1, z1}, b[3] = {x2, y2, z2};
        ZcDbObjectId id;
        EXPECT_EQ(SiteUtil::createLine(a, b, L"L", src, nullptr, nullptr, &id), 0);
        return id;
    }
};

// ---- System variables ----------------------------------------------------------

TEST_F(HostCalls, ReadVariablesByType)
{
    // These reads rely on the values a fresh drawing starts with; nothing in the test sets PICKBOX
    // first.
    EXPECT_EQ(SiteUtil::getIntVar(L"PICKBOX"), 3);
    // The error comes back in place of the value, so a caller cannot tell RTERROR from a variable
    // that really holds that number.
    EXPECT_EQ(SiteUtil::getIntVar(L"NOSUCHVAR"), RTERROR);
    EXPECT_EQ(SiteUtil::getIntVar(L"VIEWSIZE"), RTERROR) << "a real is no integer";
    EXPECT_GT(SiteUtil::getRealVar(L"VIEWSIZE"), 0.0);
    EXPECT_EQ(SiteUtil::getRealVar(L"CLAYER"), RTERROR) << "a text is no real";
    // Filled with ones so that the z of 0 checked below must have been written by the call.
    double screen[3] = {1, 1, 1};
    ASSERT_EQ(SiteUtil::getPointVar(L"SCREENSIZE", screen), 0);
    EXPECT_GT(screen[0], 0.0);
    EXPECT_EQ(screen[2], 0.0) << "a 2D point gets z 0";
    // screen[0] was above 0 after the successful read, so the 0 found next shows that a failed
    // read clears the point instead of leaving old coordinates in it.
    EXPECT_EQ(SiteUtil::getPointVar(L"PICKBOX", screen), RTERROR);
    EXPECT_EQ(screen[0], 0.0);
}

// A function that leaves early while holding the variable.
int earlyReturn(bool leave)
{
    CIntVarSet hold(L"OSMODE", 8);
    // The return value is read before hold is destroyed: the caller receives 8 although OSMODE is
    // back at its old value by the time the call ends.
    if (leave)
        return SiteUtil::getIntVar(L"OSMODE");
    return -1;
}

// The exception passes through the holder's scope, so the restore has to come from the destructor
// during unwinding; no statement after the throw could do it.
void throwing()
{
    CIntVarSet hold(L"OSMODE", 8);
    throw std::runtime_error("failure in the middle");
}

TEST_F(HostCalls, IntVarSetRestoresOnEveryWayOut)
{
    // Both start values are asserted because the later checks compare with them. If OSMODE already
    // stood at 8, a holder that restored nothing would pass unnoticed.
    ASSERT_EQ(SiteUtil::getIntVar(L"OSMODE"), 0);
    ASSERT_EQ(SiteUtil::getIntVar(L"CMDECHO"), 1);
    {
        CIntVarSet hold(L"CMDECHO", 0);
        EXPECT_TRUE(hold.isSet());
        EXPECT_EQ(hold.oldValue(), 1);
        EXPECT_EQ(SiteUtil::getIntVar(L"CMDECHO"), 0);
    }
    EXPECT_EQ(SiteUtil::getIntVar(L"CMDECHO"), 1) << "end of scope";

    EXPECT_EQ(earlyReturn(true), 8);
    EXPECT_EQ(SiteUtil::getIntVar(L"OSMODE"), 0) << "early return";

    EXPECT_THROW(throwing(), std::runtime_error);
    EXPECT_EQ(SiteUtil::getIntVar(L"OSMODE"), 0) << "exception";

    {
        // The outer holder finds 0 and sets 8, the inner finds 8 and sets 32. Destroyed in reverse
        // order, they put back 8 and then 0. This works because a holder remembers the value it
        // met, not a fixed default.
        CIntVarSet outer(L"OSMODE", 8);
        {
            CIntVarSet inner(L"OSMODE", 32);
            EXPECT_EQ(SiteUtil::getIntVar(L"OSMODE"), 32);
        }
        EXPECT_EQ(SiteUtil::getIntVar(L"OSMODE"), 8) << "the inner holder restores what it found";
    }
    EXPECT_EQ(SiteUtil::getIntVar(L"OSMODE"), 0) << "nested holders";

    {
        CIntVarSet unknown(L"NOSUCHVAR", 1);
        EXPECT_FALSE(unknown.isSet());
        // CMDECHO exists and is an integer, but 7 is refused, so the variable must still read 1
        // while the holder is alive.
        CIntVarSet outOfRange(L"CMDECHO", 7);
        EXPECT_FALSE(outOfRange.isSet()) << "the host refuses the value";
        EXPECT_EQ(SiteUtil::getIntVar(L"CMDECHO"), 1);
        // Third kind of refusal: the variable exists but holds a real. The holders in this block
        // are destroyed together at its end, and a holder that is not set must write nothing back
        // then.
        CIntVarSet notAnInteger(L"VIEWSIZE", 1);
        EXPECT_FALSE(notAnInteger.isSet());
    }
    EXPECT_EQ(SiteUtil::getIntVar(L"CMDECHO"), 1) << "nothing to restore after a refusal";
}

// ---- Selection by source and picking ---------------------------------------------

TEST_F(HostCalls, SelectBySourceGivesASetInDrawingOrder)
{
    // The drawing is built so that type and source can be told apart: two contour lines, a TIN
    // line between them, and a contour text. Asking for lines of the contour source gives 2,
    // asking for any type gives 3 with the text.
    const ZcDbObjectId a = line(0, 0, 0, 1, 0, 0, srcDtmContour);
    line(0, 1, 0, 1, 1, 0, srcDtmTin);
    const ZcDbObjectId c = line(0, 2, 0, 1, 2, 0, srcDtmContour);
    const double pt[3] = {0, 0, 0};
    ZcDbObjectId text;
    ASSERT_EQ(SiteUtil::createGenText(pt, L"50", 1, 0, 0, 0, L"T", nullptr, 256, srcDtmContour,
                                      nullptr, nullptr, nullptr, nullptr, &text),
              0);
    // A hand-made group whose first SOURCE entry is another code.
    const ZcDbObjectId twice = line(0, 3, 0, 1, 3, 0, srcPlain);
    {
        // Extended data can be attached only while the entity is open for write, and the entity is
        // closed again before the selection has to read it. The result buffer list stays with the
        // caller, so it is released here after the call. The counts of 2 and 3 below leave this
        // line out.
        ZcDbEntity* ent = nullptr;
        ASSERT_EQ(zcdbOpenZcDbEntity(ent, twice, ZcDb::kForWrite), Zcad::eOk);
        resbuf* tag = zcutBuildList(1001, L"QUARVELO", 1002, L"{", 1000, L"SOURCE=201", 1000,
                                    L"SOURCE=202", 1002, L"}", 0);
        ASSERT_EQ(ent->setXData(tag), Zcad::eOk);
        zcutRelRb(tag);
        ent->close();
    }
    ads_name ss;
    const wchar_t* lines[] = {L"line"};
    // The return value is the number of entities found, not a status. The set belongs to the
    // caller, who frees it before the name is used for the next selection.
    ASSERT_EQ(SiteUtil::selectEntBySource(lines, 1, srcDtmContour, ss), 2);
    std::vector<ZcDbObjectId> ids;
    for (long i = 0; i < 2; ++i) {
        ads_name ent;
        ZcDbObjectId id;
        ASSERT_EQ(zcedSSName(ss, i, ent), RTNORM);
        ASSERT_EQ(zcdbGetObjectId(id, ent), Zcad::eOk);
        ids.push_back(id);
    }
    // Comparing the vectors checks the order as well as the members: a was drawn before c.
    EXPECT_EQ(ids, (std::vector<ZcDbObjectId>{a, c}));
    zcedSSFree(ss);

    ASSERT_EQ(SiteUtil::selectEntBySource(nullptr, 0, srcDtmContour, ss), 3) << "any type";
    zcedSSFree(ss);
    // With no match the count is 0 and the name is nil, so there is no set to free on this path.
    EXPECT_EQ(SiteUtil::selectEntBySource(nullptr, 0, srcSlopeCell, ss), 0);
    EXPECT_TRUE(ads_name_nil(ss)) << "no set is left when nothing matches";
}

TEST_F(HostCalls, EntityAtAPointIsTheNearestWithinTheTolerance)
{
    // At x = 5 this line is at height 150 while the picks are at z 0. It can be found within 0.5
    // only because the distance is measured in plan.
    const ZcDbObjectId low = line(0, 0, 100, 10, 0, 200, srcSegment); // 3D: projected
    const ZcDbObjectId high = line(0, 0.3, 0, 10, 0.3, 0, srcPlain);  // untagged
    // Passes lines that carry extended data of this application. The line drawn with srcPlain has
    // none and so drops out when the filter is used.
    resbuf* segments = zcutBuildList(RTDXF0, L"LINE", 1001, L"QUARVELO", 0);
    // Distances to low and high decide the rows. At y = 0.2 they are 0.2 and 0.1, so high wins; at
    // y = 0.1 it is the reverse. At y = 1.0 they are 1.0 and 0.7, both beyond 0.5. At y = 0.15
    // both are 0.15, exactly so in doubles too, since 0.3 is twice 0.15 there, and the entity
    // drawn later wins.
    struct Row {
        const char* name;
        double x, y, tol;
        const resbuf* filter;
        int result;
        ZcDbObjectId id;
    } rows[] = {
        {"on the 3D line", 5, 0, 0.5, nullptr, 0, low},
        {"nearer the other line", 5, 0.2, 0.5, nullptr, 0, high},
        {"between, nearer the first", 5, 0.1, 0.5, nullptr, 0, low},
        {"outside the tolerance", 5, 1.0, 0.5, nullptr, RTNONE, ZcDbObjectId()},
        {"equally near: the later entity", 5, 0.15, 0.5, nullptr, 0, high},
    };
    for (const auto& row : rows) {
        // A fresh id for each row, so that the row outside the tolerance is compared with a null
        // id and not with the find of the row before.
        ZcDbObjectId id;
        const double pt[3] = {row.x, row.y, 0};
        EXPECT_EQ(SiteUtil::getEntityAt(id, pt, row.filter, row.tol), row.result) << row.name;
        EXPECT_EQ(id, row.id) << row.name;
    }
    // Only entities that pass the filter count; the pick box of the view is
    // the default tolerance.
    ZcDbObjectId id;
    const double onBoth[3] = {5, 0.2, 0};
    // Without a filter high won at this very point, being 0.1 away. The filter must be applied
    // before the nearest is chosen; otherwise the call would find high, reject it and miss low at
    // 0.2.
    ASSERT_EQ(SiteUtil::getEntityAt(id, onBoth, segments, 0.5), 0);
    EXPECT_EQ(id, low);
    // The point is 1e-9 off high and about 0.3 off low, so high is the answer even where the
    // default tolerance takes in both.
    const double near[3] = {5, 0.3 + 1e-9, 0};
    EXPECT_EQ(SiteUtil::getEntityAt(id, near), 0);
    EXPECT_EQ(id, high);
    zcutRelRb(segments);
}

TEST_F(HostCalls, SelectEntityAnswers)
{
    const ZcDbObjectId target = line(0, 0, 0, 10, 0, 0);
    // One answer is used up by each prompt: a point on the line, Enter, and a point in empty
    // space. The fourth call below finds no answer left, which counts as a cancel.
    ui.addAnswers({L"5,0", L"", L"50,50"});
    ZcDbObjectId id;
    double pick[3] = {};
    EXPECT_EQ(SiteUtil::selectEntity(L"\n객체 선택: ", id, pick), 0);
    EXPECT_EQ(id, target);
    EXPECT_EQ(pick[0], 5.0);
    EXPECT_EQ(SiteUtil::selectEntity(L"\n객체 선택: ", id), RTNONE) << "Enter";
    EXPECT_EQ(SiteUtil::selectEntity(L"\n객체 선택: ", id), RTERROR) << "a miss";
    // The first call had put the target in id, so a null id here shows that a pick without a
    // result does not leave an older entity behind.
    EXPECT_TRUE(id.isNull());
    EXPECT_EQ(SiteUtil::selectEntity(L"\n객체 선택: ", id), RTCAN) << "end of the input cancels";
}

TEST_F(HostCalls, SelectEntityOfAKindPassesOverTheRest)
{
    // A parcel drawn back to its start (not closed), and what the suite
    // draws on its sides later: a slope cell and its number on the south
    // side, a closed contour along the north side, a survey segment on the
    // east side under a face.
    const auto polyline = [](std::vector<ZcGePoint3d> pts, int closed, CadSrc src) {
        // Returns the id for the expected lists below. As in line(), a failed creation is reported
        // without ending the test.
        ZcDbObjectId id;
        EXPECT_EQ(SiteUtil::createPolyline(int(pts.size()), pts.data(), closed, L"L", src, nullptr,
                                           nullptr, &id),
                  0);
        return id;
    };
    // Five vertices with the closed flag 0, the last repeating the first. The Boundary rows expect
    // this parcel, so coinciding ends must count as closed just as the flag does for the contour.
    const ZcDbObjectId parcel =
        polyline({{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}, {0, 0, 0}}, 0, srcNone);
    // Closed, and lying on the parcel's south side, so its shape would make it a boundary too. It
    // is its source that keeps it out of the Boundary answer, while the Polyline kind still
    // returns it.
    const ZcDbObjectId cell =
        polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, 1, srcSlopeCell);
    const double at[3] = {5, 0, 0};
    ASSERT_EQ(SiteUtil::createGenText(at, L"1", 1.0, 0, 1, 2, L"L", nullptr, 256, srcSlopeAnnot),
              0);
    const ZcDbObjectId contour =
        polyline({{0, 10, 0}, {20, 10, 0}, {20, 14, 0}, {0, 14, 0}}, 1, srcDtmContour);
    const ZcDbObjectId segment = line(20, 0, 0, 20, 10, 0, srcSegment);
    // Shares the edge from (20,0) to (20,10) with the parcel's east side and has its tip at
    // (25,5). The pick at (22.5,7.5) is the middle of the edge from (20,10) to the tip, where
    // nothing else lies.
    const ZcGePoint3d face[3] = {{20, 0, 0}, {20, 10, 0}, {25, 5, 0}};
    ASSERT_EQ(SiteUtil::createFace(3, face, 1, L"L", srcDtmTin), 0);

    using Kind = SiteUtil::PickKind;
    // The picked list is compared in order, with the entity drawn later first: contour before
    // parcel, cell before parcel. RTREJ means that something was hit but nothing of the kind asked
    // for; RTERROR means that nothing was hit.
    struct Row {
        const char* name;
        Kind kind;
        const wchar_t* answer;
        int result;
        std::vector<ZcDbObjectId> picked;
    };
    const Row rows[] = {
        {"typed to the centimetre on the cell line and the number",
         Kind::Boundary,
         L"5,0.004",
         0,
         {parcel}},
        {"on the north side: the parcel and the closed contour",
         Kind::Boundary,
         L"5,10",
         0,
         {contour, parcel}},
        {"on the east side, a segment there", Kind::Boundary, L"20,5", 0, {parcel}},
        {"on the face's edge alone", Kind::Boundary, L"22.5,7.5", RTREJ, {}},
        {"a segment under a face", Kind::Line, L"20,5", 0, {segment}},
        {"polylines on the south side", Kind::Polyline, L"5,0", 0, {cell, parcel}},
        {"nothing there", Kind::Line, L"50,50", RTERROR, {}},
    };
    for (const Row& row : rows) {
        ui.addAnswer(row.answer);
        // The list starts with an entity in it, so the rows that expect an empty list prove that
        // the call clears what the caller passed in.
        std::vector<ZcDbObjectId> picked{segment};
        EXPECT_EQ(SiteUtil::selectEntity(L"\n경계선 선택: ", row.kind, picked), row.result)
            << row.name;
        EXPECT_EQ(picked, row.picked) << row.name;
    }
}

TEST_F(HostCalls, SectionCrossingsOfASelection)
{
    // The section from (5,0) to (-5,10) meets this line at (3,2), which is hypot(2,2), about 2.83,
    // from its start.
    const ZcDbObjectId contour = line(3, -2, 50, 3, 12, 50, srcDtmContour);
    // The height rises by 1 per unit of x, from 100 at x = -1. The section crosses at (0,5), so
    // the height found there must be 101.
    line(-1, 5, 100, 20, 5, 121, srcSegment);
    // Lies away from both sections, yet it is in the selection; the count of 2 shows that it adds
    // no point.
    line(40, 40, 0, 50, 50, 0, srcGrid);
    ads_name ss;
    ASSERT_EQ(zcedSSGet(L"X", nullptr, nullptr, nullptr, ss), RTNORM);
    const double p[3] = {5, 0, 0}, q[3] = {-5, 10, 0};
    std::vector<DP4> out;
    ASSERT_EQ(SiteUtil::calcIntersectPts(ss, p, q, out, true), 0);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NEAR(out[0].first, std::hypot(2.0, 2.0), 1e-9);
    EXPECT_EQ(out[0].tag, srcDtmContour);
    EXPECT_NEAR(out[1].second, 101.0, 1e-9);

    // The curve form measures along the section curve and skips it.
    const std::vector<TPolyVertex> route = {{0, 0, 0, 0}, {6, 0, 0, 0}, {6, 10, 0, 0}};
    ZcDbObjectId section;
    ASSERT_EQ(SiteUtil::createPolyline(route, 0, L"S", srcPlain, nullptr, nullptr, &section), 0);
    zcedSSFree(ss);
    // Selected again after the route was drawn, so the section curve is now in its own selection
    // and has to be skipped by the call.
    ASSERT_EQ(zcedSSGet(L"X", nullptr, nullptr, nullptr, ss), RTNORM);
    // Emptied so that the count of 2 below comes from the curve form alone.
    out.clear();
    ASSERT_EQ(SiteUtil::calcIntersectPts(ss, section, out, true), 0);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NEAR(out[0].first, 3.0, 1e-9);
    EXPECT_NEAR(out[1].first, 11.0, 1e-9);
    // A crossing keeps the handle of the entity it came from as a plain number, which leads back
    // to that entity.
    EXPECT_EQ(out[0].ref, static_cast<std::int64_t>(contour.handle().value()));
    zcedSSFree(ss);
    // A nil selection name must be answered with an error and not taken for an empty set.
    ads_name bad = {0, 0};
    EXPECT_EQ(SiteUtil::calcIntersectPts(bad, p, q, out, true), RTERROR);
}

// ---- View, graphics, undo, progress --------------------------------------------

TEST_F(HostCalls, ScreenAndDrawingCoordinates)
{
    const ZcDbObjectId far = line(1000, 2000, 0, 1100, 2050, 0);
    ASSERT_EQ(SiteUtil::ArxZoomObj(far), 0);
    double centre[3], screen[3];
    ASSERT_EQ(SiteUtil::getPointVar(L"VIEWCTR", centre), 0);
    // Middle of the line's extents: (1000 + 1100) / 2 and (2000 + 2050) / 2.
    EXPECT_NEAR(centre[0], 1050.0, 1e-9);
    EXPECT_NEAR(centre[1], 2025.0, 1e-9);
    ASSERT_EQ(SiteUtil::getPointVar(L"SCREENSIZE", screen), 0);
    ads_point s, back;
    ASSERT_EQ(SiteUtil::WCSToScreen(centre, s), 0);
    EXPECT_NEAR(s[0], screen[0] / 2, 1e-9);
    EXPECT_NEAR(s[1], screen[1] / 2, 1e-9);
    // Pixel rows count downwards from the upper-left corner while world y grows upwards, so pixel
    // (0,0) must lie above the entity: its y is not less than 2050. The 1e-9 allows a view that
    // fits the entity exactly.
    const ads_point corner = {0, 0, 0};
    ASSERT_EQ(SiteUtil::ScreenToWCS(corner, back), 0);
    EXPECT_LT(back[0], 1000.0 + 1e-9) << "the upper-left pixel lies left of the entity";
    EXPECT_GT(back[1], 2050.0 - 1e-9);
    // The way back: the world point of the corner must return to pixel (0,0).
    ASSERT_EQ(SiteUtil::WCSToScreen(back, s), 0);
    EXPECT_NEAR(s[0], 0.0, 1e-6);
    EXPECT_NEAR(s[1], 0.0, 1e-6);

    ZcDbViewTableRecord saved;
    // Saved before the next zoom, so that setting it again can be told from a view that did not
    // change: the centre goes from 1050 to 300 and back to 1050.
    ASSERT_EQ(SiteUtil::GetCurView(saved), 0);
    line(-500, -500, 0, -400, -400, 0);
    ASSERT_EQ(SiteUtil::ArxZoomExt(), 0);
    ASSERT_EQ(SiteUtil::getPointVar(L"VIEWCTR", centre), 0);
    // The extents now run from -500 to 1100 in x, which puts the centre at 300.
    EXPECT_NEAR(centre[0], (1100.0 - 500.0) / 2, 1e-6);
    ASSERT_EQ(zcedSetCurrentView(&saved, nullptr), Zcad::eOk);
    ASSERT_EQ(SiteUtil::getPointVar(L"VIEWCTR", centre), 0);
    EXPECT_NEAR(centre[0], 1050.0, 1e-9);
    EXPECT_EQ(SiteUtil::ArxZoomObj(ZcDbObjectId()), RTERROR);

    // The screen mapping is of world points also in a shifted user system,
    // whose VIEWCTR is a user point.
    ASSERT_EQ(db()->setUcs(ZcGePoint3d(300, 400, 0), ZcGeVector3d::kXAxis, ZcGeVector3d::kYAxis),
              Zcad::eOk);
    // Written as world numbers and not read from VIEWCTR, which in this user system would give
    // 1050 - 300 = 750 and 2025 - 400 = 1625. The view itself has not moved, so the world centre
    // must still map to the middle of the screen.
    const ads_point viewCentre = {1050.0, 2025.0, 0.0};
    ASSERT_EQ(SiteUtil::WCSToScreen(viewCentre, s), 0);
    EXPECT_NEAR(s[0], screen[0] / 2, 1e-9);
    EXPECT_NEAR(s[1], screen[1] / 2, 1e-9);
}

TEST_F(HostCalls, TemporaryMarksVanishOnRedraw)
{
    SiteUtil::drawTempPoint(10, 10, 15);
    SiteUtil::drawTempLineCl(0, 0, 5, 5, 51);
    const std::vector<host::TempVector> vectors = app->temporaryGraphics();
    ASSERT_EQ(vectors.size(), 11u);
    // Vectors are listed in drawing order: the last belongs to the coloured line, the first to the
    // point mark.
    EXPECT_EQ(vectors.back().color, 51);
    // VIEWSIZE is the height of the view in drawing units and s[1] the height of the screen in
    // pixels, so their quotient is the size of one pixel. With a view 300 high on 600 pixels it is
    // 0.5, e is 7.5 and the first stroke is 15 units long, reaching 15 pixels to either side of
    // the point.
    const double e = SiteUtil::getRealVar(L"VIEWSIZE") / [] {
        double s[3];
        EXPECT_EQ(SiteUtil::getPointVar(L"SCREENSIZE", s), 0);
        return s[1];
    }() * 15;
    EXPECT_NEAR(vectors[0].to.x - vectors[0].from.x, 2 * e, 1e-9) << "size in pixels";
    ASSERT_EQ(SiteUtil::redraw(), 0);
    EXPECT_TRUE(app->temporaryGraphics().empty());
}

TEST_F(HostCalls, UndoBackToTheMark)
{
    // As inside a command, which records its changes in an undo group.
    ASSERT_EQ(db()->beginUndoGroup(), Zcad::eOk);
    const ZcDbObjectId kept = line(0, 0, 0, 1, 0, 0);
    // The mark stands between the two lines. Undoing back to it must remove the second line and
    // the deletion that follow it, but keep the creation of the first line.
    ASSERT_EQ(SiteUtil::setUndoMark(), 0);
    const ZcDbObjectId made = line(0, 1, 0, 1, 1, 0);
    ASSERT_EQ(SiteUtil::deleteEntity(kept), 0);
    ASSERT_EQ(SiteUtil::undoCmd(), 0);
    EXPECT_FALSE(kept.isErased());
    // Undoing a creation may leave an id that is no longer valid or an object marked as erased;
    // both are accepted. Validity is asked first, so an invalid id is not asked whether it is
    // erased.
    EXPECT_TRUE(!made.isValid() || made.isErased());
    db()->endUndoGroup();
}

TEST_F(HostCalls, ProgressWindowAndPrintedData)
{
    ui.setVerbose(true);
    {
        CProgressBar bar(1, 100, 1);
        bar.SetPos(50);
        // The same position again gives no event, and 500 is cut to the upper limit of 100. That
        // leaves open, 50, 100 and closed, the last one sent when bar goes out of scope.
        bar.SetPos(50);
        bar.SetPos(500);
    }
    const auto events = ui.events(host::UiEventKind::Dialog);
    ASSERT_EQ(events.size(), 4u) << "open, two positions, closed";
    EXPECT_EQ(events.front().text, L"open 1..100");
    EXPECT_EQ(events.back().text, L"closed at 100");

    // Emptied so that the texts searched for below can only come from the printed chain.
    ui.clearTranscript();
    resbuf* chain = zcutBuildList(1001, L"QUARVELO", 1000, L"SOURCE=202", 1040, 2.5, 1071, 7, 0);
    SiteUtil::printDxf(chain);
    zcutRelRb(chain);
    EXPECT_NE(ui.transcript().find(L"(1001 . \"QUARVELO\")"), std::wstring::npos);
    EXPECT_NE(ui.transcript().find(L"(1071 . 7)"), std::wstring::npos);
}

TEST_F(HostCalls, TheMeterMovesByWholePercentsAndIsRestoredOnce)
{
    {
        ProgressMeterGuard meter;
        meter.start();
        // Percentages are cut, not rounded: 1 of 3 gives 33, 2 of 3 gives 66 and not 67, 3 of 3
        // gives 100.
        for (int k = 1; k <= 3; ++k)
            meter.setProgress(k, 3);
        meter.setProgress(3, 3); // the same percentage again: no move
        meter.setProgress(1, 0); // no total: no move
    }
    std::vector<long long> positions;
    for (const host::UiEvent& e : ui.events(host::UiEventKind::ProgressPos))
        positions.push_back(e.value);
    EXPECT_EQ(positions, (std::vector<long long>{33, 66, 100}));
    // Events pile up over the whole test, so the expected ends count on from here: 1 after this
    // block, 2 after the restart, 3 after the explicit end, 4 after the exception.
    EXPECT_EQ(ui.events(host::UiEventKind::ProgressEnd).size(), 1u);

    // An owner that ends the meter itself leaves nothing to the destructor,
    // and a restart ends the meter it replaces.
    {
        ProgressMeterGuard meter;
        meter.start();
        meter.start();
        EXPECT_EQ(ui.events(host::UiEventKind::ProgressEnd).size(), 2u);
        meter.end();
        EXPECT_FALSE(meter.active);
        // A second end must do nothing, and neither may the destructor that follows; both would
        // show as a count above 3.
        meter.end();
    }
    EXPECT_EQ(ui.events(host::UiEventKind::ProgressEnd).size(), 3u);

    // An exception leaving the loop restores the status bar too.
    try {
        ProgressMeterGuard meter;
        meter.start();
        meter.setPercent(40);
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ui.events(host::UiEventKind::ProgressEnd).size(), 4u);
    EXPECT_FALSE(ui.progressActive());

    // A loop that visits past its estimate (the slope grid finds its edge a
    // row late) stays within the meter, shown under its owner's label.
    {
        ProgressMeterGuard meter;
        meter.start(L"격자를 생성합니다.");
        // 7 of 4 would be 175 percent; the position sent must be 100.
        meter.setProgress(7, 4);
    }
    EXPECT_EQ(ui.events(host::UiEventKind::ProgressStart).back().text, L"격자를 생성합니다.");
    EXPECT_EQ(ui.events(host::UiEventKind::ProgressPos).back().value, 100);
}

TEST_F(HostCalls, DisplayPausesNestAndPutBackWhatTheyFound)
{
    EXPECT_FALSE(zcedIsUpdateDisplayPaused());
    {
        DisplayPause outer;
        EXPECT_TRUE(zcedIsUpdateDisplayPaused());
        {
            // Finds the display already paused and must leave it so. If its destructor simply
            // resumed the display, the rest of the outer scope would run with updates on.
            DisplayPause inner;
            EXPECT_TRUE(zcedIsUpdateDisplayPaused());
        }
        EXPECT_TRUE(zcedIsUpdateDisplayPaused()) << "the inner pause found it paused";
    }
    EXPECT_FALSE(zcedIsUpdateDisplayPaused());
}

} // namespace
