// MovedPointsTest.cpp - what was made from survey points follows them when
// they move: a coded and annotated site whose points are moved is compared,
// entity by entity and group by group, with the same site made afresh on
// the moved points; a series two of whose points move is drawn again once;
// a point nothing was made from changes nothing; and what cannot be made
// again is reported.
#include <gtest/gtest.h>

#include "CodeTestSupport.h"

using namespace codetest;

namespace {

struct SitePoint {
    const wchar_t* number;
    const wchar_t* code;
    double x, y, z;
};

// A small coded site: a tree, a stream (a series along its line), a road
// edge (a line), the top of a cut (a band series) and a ground shot whose
// code the table lacks.
const SitePoint kSite[] = {
    {L"1", L"TREE", 5, 5, 1},  {L"2", L"STR", 0, 20, 2}, {L"3", L"STR", 12, 20, 2.5},
    {L"4", L"STR", 24, 20, 3}, {L"5", L"EP", 0, 40, 4},  {L"6", L"EP", 15, 40, 4.5},
    {L"7", L"EP", 30, 40, 5},  {L"8", L"TOP", 0, 60, 6}, {L"9", L"TOP", 20, 60, 7},
    {L"10", L"GND", 40, 0, 8},
};

// The moves: point number and its new position.
const SitePoint kMoves[] = {
    {L"1", L"", 6, 7, 2},   {L"3", L"", 12, 23, 5}, {L"4", L"", 25, 18, 3.5},
    {L"6", L"", 15, 43, 3}, {L"9", L"", 20, 62, 4},
};

// The annotated points.
const wchar_t* const kAnnotated[] = {L"1", L"3", L"6"};

class MovedPointsTest : public CodeTest {
protected:
    void SetUp() override
    {
        CodeTest::SetUp();
        CCodeTemplate tree = seriesEntry(L"TREE", L"TREE", 0.0);
        tree.lining = 0;
        tree.eleMark = 1;
        CCodeTemplate stream = seriesEntry(L"STR", L"STRFLOW", 5.0, 0.0, 0.0, 0.0, 4);
        CCodeTemplate edge = seriesEntry(L"EP", L"", 0.0);
        CCodeTemplate top = seriesEntry(L"TOP", L"SLOPE", 1.0, 2.0, 1.0, 0.0, 30);
        site->codeTable = {tree, stream, edge, top};
    }

    // Makes the site's points at the given positions, processes their codes
    // and annotates some of them.
    void buildSite(const std::vector<SitePoint>& points)
    {
        for (const SitePoint& p : points)
            number[p.number] = addPoint(p.x, p.y, p.z, p.number, p.code);
        std::vector<CString> list = site->pointHandles;
        ASSERT_EQ(site->processCodeTemplate(list), 1);
        for (const wchar_t* n : kAnnotated) {
            PtAnnotParm parm;
            parm.point = read(number[n]);
            parm.textHeight = 1.5;
            parm.coordDecimals = 3;
            parm.elevDecimals = 2;
            parm.showElevMark = parm.showSymbol = parm.showPointNo = parm.showNorth = 1;
            qv::text::copyText(parm.symbolName, L"MH");
            parm.symbolScaleX = parm.symbolScaleY = parm.symbolScaleZ = 1.0;
            ASSERT_EQ(site->pntAnnotate(parm), 0);
        }
    }

    // The site's points at their moved positions.
    static std::vector<SitePoint> movedSite()
    {
        std::vector<SitePoint> out(std::begin(kSite), std::end(kSite));
        for (const SitePoint& m : kMoves)
            for (SitePoint& p : out)
                if (std::wstring(p.number) == m.number) {
                    p.x = m.x;
                    p.y = m.y;
                    p.z = m.z;
                }
        return out;
    }

    // Writes the moves with modifyQVPoint, as a caller does; the moved
    // points.
    std::vector<SurvPoint> move(const std::vector<const wchar_t*>& numbers)
    {
        std::vector<SurvPoint> moved;
        for (const wchar_t* n : numbers)
            for (const SitePoint& m : kMoves)
                if (std::wstring(m.number) == n) {
                    SurvPoint pt = read(number[n]);
                    pt.x = m.x;
                    pt.y = m.y;
                    pt.z = m.z;
                    EXPECT_EQ(site->modifyQVPoint(pt), 0);
                    moved.push_back(pt);
                }
        return moved;
    }

    // Entities of model space ever made (erased ones included).
    std::size_t everMade()
    {
        COpenObjectOf<ZcDbBlockTableRecord> space(db()->modelSpaceId());
        return space->entityIds().size();
    }

    std::map<std::wstring, std::wstring> number; // point number -> handle
};

TEST_F(MovedPointsTest, WhatWasMadeFromMovedPointsStandsWhereAFreshRunPutsIt)
{
    buildSite(std::vector<SitePoint>(std::begin(kSite), std::end(kSite)));
    std::vector<SurvPoint> moved = move({L"1", L"3", L"4", L"6", L"9"});
    ASSERT_EQ(site->modifyPointFamily(moved), 0);
    const std::vector<std::wstring> updated = describeDrawing(*site);
    const std::vector<std::wstring> updatedGroups = describeGroups(*site);

    // The same site made afresh on the moved points, in a new drawing.
    app->newDocument();
    zcdbRegApp(QV_APP_NAME);
    site->clearPointList();
    site->clearConnectList();
    number.clear();
    buildSite(movedSite());
    EXPECT_EQ(updated, describeDrawing(*site));
    EXPECT_EQ(updatedGroups, describeGroups(*site));
}

TEST_F(MovedPointsTest, TwoPointsOfOneSeriesDrawItAgainOnceUnderItsName)
{
    buildSite(std::vector<SitePoint>(std::begin(kSite), std::end(kSite)));
    const Group before = group(L"BLK_SER_STR");
    ASSERT_EQ(before.members.size(), 1u + 3u + 3u) << "the polyline and three symbols a leg";
    std::vector<SurvPoint> moved = move({L"3", L"4"});
    ASSERT_EQ(site->modifyPointFamily(moved), 0);

    // Drawn twice, the first drawing's members would be erased as well.
    std::size_t erased = 0;
    COpenObjectOf<ZcDbBlockTableRecord> space(db()->modelSpaceId());
    for (const ZcDbObjectId& id : space->entityIds()) {
        COpenObject open(id, ZcDb::kForRead, true);
        if (open.isOpen() && open.pObj->isErased() && open.pEnt->layerName() == L"BLK_SER_STR")
            ++erased;
    }
    EXPECT_EQ(erased, before.members.size());
    const Group after = group(L"BLK_SER_STR");
    EXPECT_EQ(after.members.size(), before.members.size());
    EXPECT_EQ(after.data, before.data);
    std::vector<std::wstring> names = groupNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"BLK_SER_STR", L"BLK_SER_TOP"}));
}

TEST_F(MovedPointsTest, APointNothingWasMadeFromChangesNothing)
{
    buildSite(std::vector<SitePoint>(std::begin(kSite), std::end(kSite)));
    const std::wstring lone = addPoint(50, 50, 1, L"11", L"GND");
    SurvPoint pt = read(lone);
    pt.x = 55.0;
    ASSERT_EQ(site->modifyQVPoint(pt), 0);
    const std::vector<std::wstring> drawing = describeDrawing(*site);
    const std::vector<std::wstring> groups = describeGroups(*site);
    const std::size_t made = everMade();
    std::vector<SurvPoint> moved = {pt};
    ASSERT_EQ(site->modifyPointFamily(moved), 0);
    EXPECT_EQ(describeDrawing(*site), drawing);
    EXPECT_EQ(describeGroups(*site), groups);
    EXPECT_EQ(everMade(), made) << "not even a measuring insert";
}

TEST_F(MovedPointsTest, WhatCannotBeMadeAgainIsReportedAndTheRestFollows)
{
    buildSite(std::vector<SitePoint>(std::begin(kSite), std::end(kSite)));
    std::vector<SurvPoint> moved = move({L"3", L"6"});
    // The table no longer knows the stream: its series stays as drawn.
    site->codeTable.erase(site->codeTable.begin() + 1);
    SurvPoint ghost = moved[0];
    qv::text::copyText(ghost.handle, L"FFFFFF");
    moved.push_back(ghost);
    const std::vector<ZcDbObjectId> series = group(L"BLK_SER_STR").members;
    EXPECT_EQ(site->modifyPointFamily(moved), RTERROR);

    EXPECT_EQ(group(L"BLK_SER_STR").members, series);
    for (const ConnectData& s : site->segments) {
        const segtest::LineEnds ends = segtest::lineEnds(s.lineHandle);
        if (std::wstring(s.pt2Handle) == number[L"3"]) {
            EXPECT_EQ(ends.end, ZcGePoint3d(12, 23, 5)) << "the segment follows all the same";
        }
    }
    // The annotation of point 6 is made again at its new place.
    bool annotated = false;
    for (const Text& t : texts())
        if (t.link == number[L"6"] && t.source == srcAnnotNorth) {
            EXPECT_EQ(t.text, L"43.000");
            annotated = true;
        }
    EXPECT_TRUE(annotated);
}

} // namespace
