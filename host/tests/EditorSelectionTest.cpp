// EditorSelectionTest.cpp - selection sets by geometry and filter lists over
// a small drawing whose every entity is known, entity picks, the "Select
// objects:" prompt, and the spatial index against the plain scan.
#include <map>

#include "AppTestSupport.h"
#include "HostDbObserver.h"

namespace {

class EditorSelectionTest : public HostAppTest {
protected:
    void SetUp() override
    {
        HostAppTest::SetUp();
        addLayer(L"A");
        addLayer(L"B");
        addLayer(L"HIDDEN", true);
        ASSERT_EQ(zcdbRegApp(L"QV"), RTNORM);
        h["p1"] = add(new ZcDbPoint(ZcGePoint3d(1, 1, 0)), L"A");
        auto* p2 = new ZcDbPoint(ZcGePoint3d(5, 5, 0));
        resbuf* xd = zcutBuildList(1001, L"QV", 1000, L"SOURCE=2", 0);
        p2->setXData(xd);
        zcutRelRb(xd);
        h["p2"] = add(p2, L"B");
        auto* l1 = new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(10, 0, 0));
        l1->setColorIndex(1);
        h["l1"] = add(l1, L"A");
        h["l2"] = add(new ZcDbLine(ZcGePoint3d(20, 20, 0), ZcGePoint3d(30, 30, 0)), L"B");
        h["c1"] = add(new ZcDbCircle(ZcGePoint3d(50, 50, 0), ZcGeVector3d(0, 0, 1), 5), L"A");
        h["a1"] = add(new ZcDbArc(ZcGePoint3d(0, 50, 0), 10, 0, M_PI / 2), L"A");
        // A half circle from (60, 0) to (70, 0) dipping to (65, -5).
        auto* pl = new ZcDbPolyline();
        pl->addVertexAt(0, ZcGePoint2d(60, 0), 1.0);
        pl->addVertexAt(1, ZcGePoint2d(70, 0));
        h["pl"] = add(pl, L"B");
        h["hid"] = add(new ZcDbLine(ZcGePoint3d(80, 80, 0), ZcGePoint3d(90, 90, 0)), L"HIDDEN");
        h["t1"] = add(new ZcDbText(ZcGePoint3d(100, 0, 0), L"ABC", ZcDbObjectId::kNull, 2.0), L"A");
    }

    std::vector<std::wstring> names(const std::vector<std::wstring>& handleTexts)
    {
        std::map<std::wstring, std::string> back;
        for (auto& [k, v] : h)
            back[v] = k;
        std::vector<std::wstring> out;
        for (const std::wstring& x : handleTexts)
            out.push_back(host::utf8ToWide(back.count(x) ? back[x] : "?"));
        return out;
    }

    std::map<std::string, std::wstring> h;
};

std::vector<std::wstring> expect(std::initializer_list<const wchar_t*> l) { return {l.begin(), l.end()}; }

resbuf* points(std::initializer_list<std::pair<double, double>> pts)
{
    resbuf* head = nullptr;
    resbuf** tail = &head;
    for (auto [x, y] : pts) {
        resbuf* rb = zcutNewRb(RTPOINT);
        rb->resval.rpoint[0] = x;
        rb->resval.rpoint[1] = y;
        rb->resval.rpoint[2] = 0;
        *tail = rb;
        tail = &rb->rbnext;
    }
    return head;
}

TEST_F(EditorSelectionTest, ByGeometry)
{
    struct Case {
        const char* name;
        const wchar_t* mode;
        double x0, y0, x1, y1;
        std::vector<std::wstring> expected;
    };
    const Case cases[] = {
        {"window holds whole entities only", L"W", 0, -1, 11, 2, expect({L"p1", L"l1"})},
        {"window the other way round", L"W", 11, 2, 0, -1, expect({L"p1", L"l1"})},
        {"crossing takes what it touches", L"C", 9, -1, 21, 21, expect({L"l1", L"l2"})},
        {"crossing inside a circle misses it", L"C", 48, 48, 52, 52, expect({})},
        {"crossing the bottom of a bulge", L"C", 64, -6, 66, -4, expect({L"pl"})},
        {"crossing above the bulge", L"C", 64, 1, 66, 6, expect({})},
        {"crossing inside a text box", L"C", 100.5, 0.5, 100.6, 0.6, expect({L"t1"})},
        {"a layer that is off is not selected", L"C", 79, 79, 91, 91, expect({})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ads_point a{c.x0, c.y0, 0}, b{c.x1, c.y1, 0};
        ads_name ss;
        int rc = zcedSSGet(c.mode, a, b, nullptr, ss);
        if (c.expected.empty()) {
            EXPECT_EQ(rc, RTERROR);
            continue;
        }
        ASSERT_EQ(rc, RTNORM);
        EXPECT_EQ(names(handlesOf(ss)), c.expected);
    }

    struct PolyCase {
        const char* name;
        const wchar_t* mode;
        std::initializer_list<std::pair<double, double>> pts;
        std::vector<std::wstring> expected;
    };
    const PolyCase polys[] = {
        {"fence across the arc", L"F", {{-1, 55}, {15, 55}}, expect({L"a1"})},
        {"fence through the points' gap", L"F", {{2, 2}, {4, 4.5}}, expect({})},
        {"crossing polygon", L"CP", {{4, -1}, {12, -1}, {12, 6}, {4, 6}}, expect({L"p2", L"l1"})},
        {"window polygon, concave", L"WP", {{-1, -1}, {11, -1}, {11, 0.5}, {2, 0.5}, {2, 6}, {-1, 6}},
         expect({L"p1", L"l1"})},
        {"window polygon cutting the line", L"WP", {{-1, -1}, {5, -1}, {5, 2}, {-1, 2}}, expect({L"p1"})},
    };
    for (const PolyCase& c : polys) {
        SCOPED_TRACE(c.name);
        resbuf* list = points(c.pts);
        ads_name ss;
        int rc = zcedSSGet(c.mode, list, nullptr, nullptr, ss);
        zcutRelRb(list);
        if (c.expected.empty()) {
            EXPECT_EQ(rc, RTERROR);
            continue;
        }
        ASSERT_EQ(rc, RTNORM);
        EXPECT_EQ(names(handlesOf(ss)), c.expected);
    }
}

TEST_F(EditorSelectionTest, ByFilterList)
{
    struct Case {
        const char* name;
        resbuf* filter;
        std::vector<std::wstring> expected;
    };
    double p4[3] = {4, 4, 0};
    Case cases[] = {
        {"type", zcutBuildList(RTDXF0, L"LINE", 0), expect({L"l1", L"l2", L"hid"})},
        {"type pattern", zcutBuildList(RTDXF0, L"L*", 0), expect({L"l1", L"l2", L"pl", L"hid"})},
        {"layer ignores case", zcutBuildList(8, L"a", 0), expect({L"p1", L"l1", L"c1", L"a1", L"t1"})},
        {"layer negated", zcutBuildList(8, L"~A", 0), expect({L"p2", L"l2", L"pl", L"hid"})},
        {"or", zcutBuildList(-4, L"<OR", RTDXF0, L"CIRCLE", RTDXF0, L"ARC", -4, L"OR>", 0), expect({L"c1", L"a1"})},
        {"not", zcutBuildList(RTDXF0, L"POINT", -4, L"<NOT", 8, L"B", -4, L"NOT>", 0), expect({L"p1"})},
        {"and inside or",
         zcutBuildList(-4, L"<OR", -4, L"<AND", RTDXF0, L"LINE", 8, L"B", -4, L"AND>", RTDXF0, L"TEXT", -4, L"OR>", 0),
         expect({L"l2", L"t1"})},
        {"application", zcutBuildList(RTDXF0, L"POINT", -3, 1001, L"QV", 0), expect({L"p2"})},
        {"colour", zcutBuildList(62, 1, 0), expect({L"l1"})},
        {"point above and right", zcutBuildList(-4, L">,>,*", 10, p4, 0), expect({L"p2", L"l2", L"c1", L"hid"})},
        {"radius", zcutBuildList(RTDXF0, L"CIRCLE,ARC", -4, L">=", 40, 8.0, 0), expect({L"a1"})},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ads_name ss;
        int rc = zcedSSGet(L"_X", nullptr, nullptr, c.filter, ss);
        zcutRelRb(c.filter);
        ASSERT_EQ(rc, RTNORM);
        EXPECT_EQ(names(handlesOf(ss)), c.expected);
    }
    // A filter list with an open group is refused.
    resbuf* bad = zcutBuildList(-4, L"<OR", RTDXF0, L"LINE", 0);
    ads_name ss;
    EXPECT_EQ(zcedSSGet(L"X", nullptr, nullptr, bad, ss), RTREJ);
    zcutRelRb(bad);
}

TEST_F(EditorSelectionTest, PicksLastPreviousAndThePrompt)
{
    struct Pick {
        const wchar_t* answer;
        const wchar_t* expected; // null: nothing there
    };
    // The pick box is 3 pixels of a 297-unit view on a 1000-pixel screen.
    const Pick picks[] = {{L"5,0.5", L"l1"}, {L"100.5,1", L"t1"}, {L"50,50", nullptr}, {L"5,5", L"p2"}};
    for (const Pick& p : picks) {
        SCOPED_TRACE(host::wideToUtf8(p.answer));
        ui.addAnswer(p.answer);
        ads_name en;
        ads_point at;
        int rc = zcedEntSel(L"\nSelect object: ", en, at);
        if (!p.expected) {
            EXPECT_EQ(rc, RTERROR);
            continue;
        }
        ASSERT_EQ(rc, RTNORM);
        ZcDbObjectId id;
        ASSERT_EQ(zcdbGetObjectId(id, en), Zcad::eOk);
        EXPECT_EQ(names({id.handle().text()}), expect({p.expected}));
    }

    ads_name ss;
    ASSERT_EQ(zcedSSGet(L"L", nullptr, nullptr, nullptr, ss), RTNORM);
    EXPECT_EQ(names(handlesOf(ss)), expect({L"t1"}));

    // Window, then a pick in remove mode, then Enter.
    ui.addAnswers({L"W", L"0,-1", L"11,2", L"R", L"1,1", L""});
    ASSERT_EQ(zcedSSGet(nullptr, nullptr, nullptr, nullptr, ss), RTNORM);
    EXPECT_EQ(names(handlesOf(ss)), expect({L"l1"}));
    EXPECT_TRUE(said(L"2 found"));
    EXPECT_TRUE(said(L"1 found, 1 removed, 1 total"));
    ASSERT_EQ(zcedSSGet(L"P", nullptr, nullptr, nullptr, ss), RTNORM);
    EXPECT_EQ(names(handlesOf(ss)), expect({L"l1"}));

    ui.addAnswers({L"W", L"0,-1"});
    EXPECT_EQ(zcedSSGet(nullptr, nullptr, nullptr, nullptr, ss), RTCAN) << "input ended at the second corner";
}

TEST_F(EditorSelectionTest, SetFunctions)
{
    ads_name ss, en, result;
    ASSERT_EQ(zcedSSGet(L"X", nullptr, nullptr, nullptr, ss), RTNORM);
    std::int32_t n = 0;
    zcedSSLength(ss, &n);
    EXPECT_EQ(n, 9);
    ASSERT_EQ(zcedSSName(ss, 0, en), RTNORM);
    EXPECT_EQ(zcedSSName(ss, 9, en), RTERROR);
    EXPECT_EQ(zcedSSMemb(en, ss), RTNORM);
    EXPECT_EQ(zcedSSDel(en, ss), RTNORM);
    EXPECT_EQ(zcedSSMemb(en, ss), RTERROR);
    EXPECT_EQ(zcedSSAdd(en, ss, result), RTNORM);
    zcedSSLength(ss, &n);
    EXPECT_EQ(n, 9);
    EXPECT_EQ(zcedSSFree(ss), RTNORM);
    EXPECT_EQ(zcedSSFree(ss), RTERROR) << "freed twice";
    ASSERT_EQ(zcedSSAdd(nullptr, nullptr, result), RTNORM);
    zcedSSLength(result, &n);
    EXPECT_EQ(n, 0);
    zcedSSFree(result);
}

TEST_F(EditorSelectionTest, IndexAnswersAsTheScan)
{
    // A grid of short lines, then the same queries through the index and by scan.
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j)
            add(new ZcDbLine(ZcGePoint3d(200 + i * 3, j * 3, 0), ZcGePoint3d(201 + i * 3, j * 3 + 1, 0)));
    const double boxes[][4] = {{200, 0, 203, 3}, {210.5, 10.5, 230.2, 40}, {199, -1, 400, 400}, {0, 0, 400, 400},
                               {-50, -50, -10, -10}};
    for (const auto& b : boxes)
        for (const wchar_t* mode : {L"W", L"C"}) {
            ads_point a{b[0], b[1], 0}, c{b[2], b[3], 0};
            host::setSelectionIndexMode(host::SelectionIndexMode::Never);
            ads_name ss;
            std::vector<std::wstring> scanned;
            if (zcedSSGet(mode, a, c, nullptr, ss) == RTNORM)
                scanned = handlesOf(ss);
            host::setSelectionIndexMode(host::SelectionIndexMode::Always);
            std::vector<std::wstring> indexed;
            if (zcedSSGet(mode, a, c, nullptr, ss) == RTNORM)
                indexed = handlesOf(ss);
            EXPECT_EQ(indexed, scanned);
        }
    host::setSelectionIndexMode(host::SelectionIndexMode::Auto);
}

// What the database reports keeps the index right: a moved, an added and an
// erased entity, each announced as the database implementation announces it.
TEST_F(EditorSelectionTest, IndexFollowsReportedChanges)
{
    host::setSelectionIndexMode(host::SelectionIndexMode::Always);
    auto crossing = [](double x0, double y0, double x1, double y1) {
        ads_point a{x0, y0, 0}, b{x1, y1, 0};
        ads_name ss;
        return zcedSSGet(L"C", a, b, nullptr, ss) == RTNORM ? handlesOf(ss) : std::vector<std::wstring>();
    };
    ASSERT_EQ(names(crossing(19, 19, 21, 21)), expect({L"l2"})) << "the index is built here";

    ZcDbObjectId id;
    ASSERT_EQ(zcdbHandleToId(db(), h["l2"].c_str(), id), Zcad::eOk);
    ZcDbLine* line = nullptr;
    ASSERT_EQ(zcdbOpenObject(line, id, ZcDb::kForWrite), Zcad::eOk);
    line->setStartPoint(ZcGePoint3d(500, 500, 0));
    line->setEndPoint(ZcGePoint3d(510, 500, 0));
    line->close();
    host::notifyEntityModified(db(), *line);
    std::wstring added = add(new ZcDbPoint(ZcGePoint3d(20, 20, 0)));
    ZcDbObjectId addedId;
    ASSERT_EQ(zcdbHandleToId(db(), added.c_str(), addedId), Zcad::eOk);
    ZcDbEntity* point = nullptr;
    ASSERT_EQ(zcdbOpenObject(point, addedId, ZcDb::kForRead), Zcad::eOk);
    host::notifyEntityAppended(db(), *point);
    point->close();

    EXPECT_EQ(crossing(19, 19, 21, 21), (std::vector<std::wstring>{added}));
    EXPECT_EQ(names(crossing(499, 499, 501, 501)), expect({L"l2"}));

    ZcDbEntity* e = nullptr;
    ASSERT_EQ(zcdbOpenObject(e, addedId, ZcDb::kForWrite), Zcad::eOk);
    e->erase();
    e->close();
    host::notifyEntityErased(db(), *e, true);
    EXPECT_TRUE(crossing(19, 19, 21, 21).empty());
    host::setSelectionIndexMode(host::SelectionIndexMode::Auto);
}

} // namespace
