// DtmModelTest.cpp - the terrain model object: its point record, defaults,
// small accessors and look-ups, the point-pair break lines, the published
// model and the edge look-up table.
#include <bit>
#include <cstdint>
#include <cwchar>
#include <map>

#include "DtmPrivate.h"
#include "TerrainTestSupport.h"

using terraintest::TerrainTest;

// Points are equal when their ids match and x, y and z each agree within a small tolerance. Shifts
// of 9e-7 on the three axes still compare equal, while 2e-6 in z alone does not. The operator
// yields an int, so the rows hold 1 and 0.
TEST(DtmPoint, EqualityComparesIdsAndCoordinatesNotFlags)
{
    struct Row {
        const char* name;
        DtmPoint a, b;
        int equal;
    };
    auto pt = [](int id, int flags, double x, double y, double z) {
        DtmPoint p;
        const double xyz[3] = {x, y, z};
        p.set(xyz, id, flags);
        return p;
    };
    const Row rows[] = {
        {"same", pt(1, 0, 1, 2, 3), pt(1, 0, 1, 2, 3), 1},
        {"flags differ", pt(1, 0x80, 1, 2, 3), pt(1, 0, 1, 2, 3), 1},
        {"within 1e-6", pt(1, 0, 1, 2, 3), pt(1, 0, 1 + 9e-7, 2 - 9e-7, 3 + 9e-7), 1},
        {"ids differ", pt(1, 0, 1, 2, 3), pt(2, 0, 1, 2, 3), 0},
        {"z beyond 1e-6", pt(1, 0, 1, 2, 3), pt(1, 0, 1, 2, 3 + 2e-6), 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.a == r.b, r.equal) << r.name;
    // Order goes by x, then y: (1, 5) precedes (2, 0) although its y is larger. Equal coordinates
    // give 0 both ways round, the strict order a sort needs.
    EXPECT_EQ(pt(0, 0, 1, 5, 0) < pt(0, 0, 2, 0, 0), 1);
    EXPECT_EQ(pt(0, 0, 1, 0, 0) < pt(0, 0, 1, 1, 0), 1);
    EXPECT_EQ(pt(0, 0, 1, 1, 0) < pt(0, 0, 1, 1, 0), 0);
    EXPECT_EQ(DtmPoint().id, -1);
}

TEST(DtmModel, NoValueHasItsBitPattern)
{
    // Comparing the bits pins the marker to its last digit, which a comparison with a tolerance
    // would not do.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(kNoValue), 0xC353B8B5B5056E17ULL);
}

TEST(DtmModel, DefaultsOfEveryConstructor)
{
    std::vector<DtmPoint> pts(3);
    CDtm plain;
    CDtm fromPoints(pts);
    // Both constructors must leave the same settings; the one taking points differs in its point
    // count alone. Those points came without handles, so a look-up by handle finds nothing.
    for (CDtm* m : {&plain, &fromPoints}) {
        EXPECT_EQ(m->getNOfTri(), 0);
        EXPECT_EQ(m->getNOfEdges(), 0);
        EXPECT_EQ(m->GetNOfBrkline(), 0);
        EXPECT_EQ(std::wstring(m->getMainLayer()), L"MainContour");
        EXPECT_EQ(std::wstring(m->getIndexLayer()), L"IndexContour");
        EXPECT_EQ(std::wstring(m->getLblLayer()), L"ContourLabel");
        EXPECT_EQ(std::wstring(m->steinLayer), L"SteinLayer");
        EXPECT_EQ(m->ptBrklineCap, 0);
        EXPECT_EQ(m->nLevels, 0);
        EXPECT_EQ(m->contLevels, nullptr);
        EXPECT_EQ(m->neighbours, nullptr);
        EXPECT_EQ(m->drawMode, 0);
        EXPECT_EQ(m->getContD(), 3);
        EXPECT_TRUE(m->showTinProgress);
        EXPECT_EQ(m->faceColor, 90);
        EXPECT_EQ(m->nFaceColors, 8);
        double lo, hi, step;
        m->getContRange(lo, hi, step);
        EXPECT_EQ(lo, 0.0);
        EXPECT_EQ(hi, 0.0);
        EXPECT_EQ(step, 1.0);
        EXPECT_EQ(m->indexInterval, 5.0);
    }
    EXPECT_EQ(fromPoints.getNOfPts(), 3);
    EXPECT_TRUE(fromPoints.handleIndex.empty());
    EXPECT_EQ(fromPoints.getPtIndex(L"1A"), -1);
}

TEST(DtmModel, SettingsAndAccessors)
{
    CDtm m;
    struct FaceRow {
        int first, count, storedFirst;
    };
    // The first colour is rounded down to a multiple of ten, 95 to 90 and 7 to 0, while 120 stays.
    // The count is stored as given.
    for (const FaceRow& r : {FaceRow{95, 5, 90}, FaceRow{7, 8, 0}, FaceRow{120, 3, 120}}) {
        m.setFaceColor(r.first, r.count);
        EXPECT_EQ(m.faceColor, r.storedFirst) << r.first;
        EXPECT_EQ(m.nFaceColors, r.count);
    }
    // The index interval follows the step at five times its value: a step of 2 makes it 10, as the
    // default step of 1 goes with 5.
    m.setContRange(100, 110, 2);
    double lo, hi, step;
    m.getContRange(lo, hi, step);
    EXPECT_EQ(lo, 100);
    EXPECT_EQ(hi, 110);
    EXPECT_EQ(step, 2);
    EXPECT_EQ(m.indexInterval, 10);
    m.smoothing = 0.7;
    m.labelSpacing = 50;
    m.labelHeight = 2.5;
    // The smoothing fraction comes back as whole tenths, 0.7 as 7, while label spacing and height
    // pass through unchanged.
    int factor;
    double spacing, height;
    m.smoothingFactor(factor, spacing, height);
    EXPECT_EQ(factor, 7);
    EXPECT_EQ(spacing, 50);
    EXPECT_EQ(height, 2.5);
    m.setDtmMinAng(20);
    m.setDigitalMap(true);
    EXPECT_EQ(m.getDtmMinAng(), 20);
    EXPECT_TRUE(m.getDigitalMap());
    m.setLayer(L"C1", L"C5");
    m.setLblLayer(L"LBL");
    EXPECT_EQ(std::wstring(m.getMainLayer()), L"C1");
    EXPECT_EQ(std::wstring(m.getIndexLayer()), L"C5");
    EXPECT_EQ(std::wstring(m.getLblLayer()), L"LBL");
    CDtmTestAccess access;
    // The middle value by size is returned, whatever the order of the arguments: 3, 9, 5 and 9, 3,
    // 5 both give 5.
    EXPECT_EQ(access.middle(m, 3, 9, 5), 5);
    EXPECT_EQ(access.middle(m, 9, 3, 5), 5);
    EXPECT_EQ(access.middle(m, 1, 2, 3), 2);
}

TEST(DtmModel, LookUpsRefuseIndexesOutsideTheArrays)
{
    std::vector<DtmPoint> pts(3);
    CDtm m(pts);
    // The outputs start at 7 and 1 so that a refused look-up which still wrote to them would show.
    int a = 7, b = 7, c = 7;
    ZcGePoint3d p(1, 1, 1), q(1, 1, 1), r(1, 1, 1);
    // No triangles yet.
    EXPECT_FALSE(m.getPtsOfTri(0, a, b, c));
    EXPECT_EQ(m.getTriCoords(0, p, q, r), RTERROR);
    EXPECT_FALSE(m.isTriDeleted(0));

    // The triangle count and the array are set by hand and must agree: two triangles take six
    // ints, three corners each.
    m.nTri = 2;
    m.triangles = dtm::allocArray<int>(6);
    const int tris[6] = {1, 2, 3, 1, 3, 4}; // the second names a fourth point
    std::copy(tris, tris + 6, m.triangles);
    for (int bad : {-1, 2})
        EXPECT_FALSE(m.getPtsOfTri(bad, a, b, c)) << bad;
    EXPECT_EQ(a, 7);
    // Stored corners count from 1 and returned ones from 0, so (1, 3, 4) comes back as 0, 2, 3.
    // The index 3 is handed out although the model has just three points, so a caller must still
    // check it against the point count.
    EXPECT_TRUE(m.getPtsOfTri(1, a, b, c));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(m.getTriCoords(0, p, q, r), 0);
    // The first corner of triangle 1 is a valid point, yet keep stays at 5: the bad third corner
    // is noticed before the first output is written.
    ZcGePoint3d keep(5, 5, 5);
    EXPECT_EQ(m.getTriCoords(1, keep, q, r), RTERROR);
    EXPECT_EQ(keep.x, 5);
}

TEST(EdgeTable, FindsEdgesByBisectionAndByIndex)
{
    // Edges of two triangles (1 2 3) and (2 3 4), given in mixed order.
    int rowsData[5][2] = {{2, 1}, {3, 2}, {1, 3}, {4, 2}, {3, 4}};
    int* rows[5] = {rowsData[0], rowsData[1], rowsData[2], rowsData[3], rowsData[4]};
    std::vector<dtm::EdgeRecord> table;
    ASSERT_TRUE(dtm::buildEdgeTable(rows, 5, table));
    dtm::EdgeIndex index; // the same look-up without a search
    ASSERT_TRUE(index.build(rows, 5));
    // Each record must sort strictly before the next. Bisection depends on that order, and a
    // repeated edge would break it.
    for (std::size_t i = 1; i < table.size(); ++i)
        EXPECT_LT(dtm::compareEdgeRecords(&table[i - 1], &table[i]), 0);
    struct Row {
        int p, q, edge;
    };
    // An edge's number is its place in the input rows, counted from 1: {3, 2} is the second row,
    // so 2-3 and 3-2 both give 2. Pairs that are not edges give -1, also when both points occur in
    // the table, as 1 and 4 do.
    for (const Row& r : {Row{1, 2, 1}, Row{2, 1, 1}, Row{3, 2, 2}, Row{3, 1, 3}, Row{2, 4, 4},
                         Row{4, 3, 5}, Row{1, 4, -1}, Row{5, 6, -1}, Row{0, 1, -1}}) {
        EXPECT_EQ(dtm::findEdgeNumber(table.data(), 5, r.p, r.q), r.edge) << r.p << "-" << r.q;
        EXPECT_EQ(index.find(r.p, r.q), r.edge) << r.p << "-" << r.q;
    }
    // Both bounds are inclusive. Sorted by lower end the edges are 1-2, 1-3, 2-3, 2-4, 3-4, so the
    // first with lower end 2 is at position 2. Point 4 is nowhere a lower end and gives -1.
    EXPECT_EQ(dtm::findFirstEdgeRecord(table.data(), 0, 4, 2), 2);
    EXPECT_EQ(dtm::findFirstEdgeRecord(table.data(), 0, 4, 4), -1);
    int e1, e2, e3;
    // Edge numbers come in the order first-second, second-third, third-first: 2-3 is 2, 3-4 is 5
    // and 4-2 is 4. A single missing side, such as 1-4 below, fails the whole call.
    EXPECT_EQ(dtm::findTriangleEdges(table.data(), 5, 2, 3, 4, e1, e2, e3), 0);
    EXPECT_EQ(e1, 2);
    EXPECT_EQ(e2, 5);
    EXPECT_EQ(e3, 4);
    EXPECT_EQ(dtm::findTriangleEdges(table.data(), 5, 1, 2, 4, e1, e2, e3), -1);
    // A range of one record is the smallest bisection: it must end both on a miss and on a hit.
    const dtm::EdgeRecord one{1, 3, 5};
    EXPECT_EQ(dtm::findFirstEdgeRecord(&one, 0, 0, 2), -1);
    EXPECT_EQ(dtm::findFirstEdgeRecord(&one, 0, 0, 3), 0);
}

TEST_F(TerrainTest, TinProgressMovesWithTheGeneratorAndClosesFull)
{
    ui.setVerbose(true);
    // Nothing shown closes nothing.
    EXPECT_EQ(tinProgressCallback(0), 1);
    EXPECT_EQ(tinProgressCallback(-3), 1);
    // A phase: its end (100) is the bar's end, not its start.
    for (int value : {10, 40, 100, 0})
        EXPECT_EQ(tinProgressCallback(value), 1);
    // A value past the end keeps the bar full.
    for (int value : {50, 250, 0})
        EXPECT_EQ(tinProgressCallback(value), 1);
    std::vector<std::wstring> shown;
    for (const host::UiEvent& e : ui.events(host::UiEventKind::Dialog))
        shown.push_back(e.text);
    // The bar runs from 1 to 100, so a value shows as (value - 1) / 99 in whole percent: 10 gives
    // 9%, 40 gives 39%, 50 gives 49%. The leading calls with 0 and -3 leave no entry, and each
    // later 0 closes the bar at its end.
    EXPECT_EQ(shown,
              (std::vector<std::wstring>{L"open 1..100", L"9%", L"39%", L"100%", L"closed at 100",
                                         L"open 1..100", L"49%", L"100%", L"closed at 100"}));
}

TEST_F(TerrainTest, PublishingRegistersTheMessageFilterOnce)
{
    CDtm first, second;
    // The registration count is static, shared by the models, so publishing a second model must
    // leave it at 1.
    SetQVDtm(&first);
    EXPECT_EQ(CDtm::MsgHookRegistered, 1);
    SetQVDtm(&second);
    EXPECT_EQ(GetQVDtm(), &second);
    EXPECT_EQ(CDtm::MsgHookRegistered, 1);
    // Unpublishing before the two local models go out of scope leaves no global pointer to a
    // destroyed object.
    SetQVDtm(nullptr);
    EXPECT_EQ(GetQVDtm(), nullptr);
}

TEST_F(TerrainTest, PointPairBreakLinesGrowByOneHundred)
{
    const std::wstring a = addPoint(0, 0, 1, L"1");
    const std::wstring b = addPoint(10, 0, 2, L"2");
    CDtm m;
    m.setPointList(site->pointHandles);
    ASSERT_EQ(m.getNOfPts(), 2);
    // One unknown handle refuses the whole pair, and the count stays as it was.
    EXPECT_FALSE(m.AddPtBrkline(a.c_str(), L"FFFFF"));
    EXPECT_EQ(m.nPtBrklines, 0);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(m.AddPtBrkline(a.c_str(), b.c_str()));
    // Capacity counts pairs, not ints: the hundredth pair still fits, and the next one adds room
    // for another hundred.
    EXPECT_EQ(m.ptBrklineCap, 100);
    ASSERT_TRUE(m.AddPtBrkline(b.c_str(), b.c_str())); // a point may pair with itself
    EXPECT_EQ(m.ptBrklineCap, 200);
    EXPECT_EQ(m.nPtBrklines, 101);
    EXPECT_EQ(m.GetNOfBrkline(), 101);
    // Each pair takes two ints, so the 101st starts at 2 * 100 = 200. It holds the point's place
    // counted from 0, and b is at place 1.
    EXPECT_EQ(m.ptBrklines[200], 1);
}

TEST_F(TerrainTest, ClearingPointPairsRewritesTheRecordOnlyWhenPairsWereHeld)
{
    const std::wstring a = addPoint(0, 0, 1, L"1");
    const std::wstring b = addPoint(10, 0, 2, L"2");
    CDtm m;
    m.setPointList(site->pointHandles);
    // With no pair held, clearing must not touch the drawing, so not even the dictionary is
    // created.
    m.ClearPtBrkList();
    ZcDbDictionary* nod = nullptr;
    ASSERT_EQ(db()->getNamedObjectsDictionary(nod, ZcDb::kForRead), Zcad::eOk);
    EXPECT_FALSE(nod->has(L"DTM_DICTIONARY"));
    nod->close();

    ASSERT_TRUE(m.AddPtBrkline(a.c_str(), b.c_str()));
    m.ClearPtBrkList();
    EXPECT_EQ(m.nPtBrklines, 0);
    EXPECT_EQ(m.ptBrklineCap, 0);
    CDtm other;
    other.setPointList(site->pointHandles);
    // A second model reads the drawing rather than memory, which shows that the stored pair is
    // gone too. Zero here is the number of pairs read.
    EXPECT_EQ(other.readPtBrklineFromDict(db()), 0);
    ASSERT_EQ(db()->getNamedObjectsDictionary(nod, ZcDb::kForRead), Zcad::eOk);
    EXPECT_TRUE(nod->has(L"DTM_DICTIONARY"));
    nod->close();
}

TEST_F(TerrainTest, ClearMemoryEmptiesTheModelAndKeepsItsSettings)
{
    addPoint(0, 0, 1, L"1");
    addPoint(10, 0, 2, L"2");
    addPoint(0, 10, 3, L"3");
    CDtm m;
    m.setContRange(1, 9, 2);
    ASSERT_EQ(triangulate(m), 1);
    EXPECT_EQ(m.getElevTE(1, 1, 0), m.getElevTE(1, 1, 1)); // builds the caches
    m.clearMemory();
    // A second call meets null arrays and zero counts and must cope with them.
    m.clearMemory();
    EXPECT_EQ(m.getNOfPts(), 0);
    EXPECT_EQ(m.getNOfTri(), 0);
    EXPECT_EQ(m.getNOfEdges(), 0);
    EXPECT_EQ(m.triangles, nullptr);
    EXPECT_EQ(m.neighbours, nullptr);
    EXPECT_EQ(m.hull, nullptr);
    EXPECT_TRUE(m.handleIndex.empty());
    EXPECT_EQ(m.contInterval, 2);
}
