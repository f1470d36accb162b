// EditorSelectionTest.cpp - selection sets by geometry and filter lists over
// a small drawing whose every entity is known, entity picks, the "Select
// objects:" prompt, and the spatial index against the plain scan.
#include <algorithm>
#include <map>

#include "AppTestSupport.h"
#include "HostDbObserver.h"

namespace {

// A small drawing of nine entities on three layers is built afresh for each test, and the handle
// of each entity is kept in h under a short name. The tests select or pick through the editor
// calls, turn the handles that come back into those names with names() or expectPicks(), and
// compare them in order with the expected names. Some tests add entities of their own and enter
// them in h too, so the same helpers can name them. The later tests run the same queries with the
// spatial index and with the plain scan and require equal answers, order included.
class EditorSelectionTest : public HostAppTest {
protected:
    void SetUp() override
    {
        HostAppTest::SetUp();
        addLayer(L"A");
        addLayer(L"B");
        // The flag turns the layer off. Its line "hid" must stay out of a window or crossing, yet
        // a selection over the whole drawing still returns it, as the filter tests expect.
        addLayer(L"HIDDEN", true);
        // The application has to be registered before an entity can carry extended data under its
        // name, so this comes before setXData below.
        ASSERT_EQ(zcdbRegApp(L"QV"), RTNORM);
        h["p1"] = add(new ZcDbPoint(ZcGePoint3d(1, 1, 0)), L"A");
        auto* p2 = new ZcDbPoint(ZcGePoint3d(5, 5, 0));
        // Group 1001 names the application, and the 1000 string after it belongs to that
        // application. The closing 0 ends the argument list; without it zcutBuildList would read
        // on past the arguments.
        resbuf* xd = zcutBuildList(1001, L"QV", 1000, L"SOURCE=2", 0);
        p2->setXData(xd);
        zcutRelRb(xd);
        h["p2"] = add(p2, L"B");
        auto* l1 = new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(10, 0, 0));
        // The one entity given colour 1 itself, which is why the colour filter 62 = 1 expects l1
        // and nothing else.
        l1->setColorIndex(1);
        h["l1"] = add(l1, L"A");
        h["l2"] = add(new ZcDbLine(ZcGePoint3d(20, 20, 0), ZcGePoint3d(30, 30, 0)), L"B");
        h["c1"] = add(new ZcDbCircle(ZcGePoint3d(50, 50, 0), ZcGeVector3d(0, 0, 1), 5), L"A");
        // A quarter circle about (0, 50) from (10, 50) up to (0, 60). At y = 55 it lies at x =
        // sqrt(100 - 25), about 8.66, where the fence in ByGeometry cuts it.
        h["a1"] = add(new ZcDbArc(ZcGePoint3d(0, 50, 0), 10, 0, M_PI / 2), L"A");
        // A half circle from (60, 0) to (70, 0) dipping to (65, -5).
        auto* pl = new ZcDbPolyline();
        // A bulge is the tangent of a quarter of the arc's angle, so 1.0 means 180 degrees. A
        // positive one runs counterclockwise, which from left to right passes below the chord.
        pl->addVertexAt(0, ZcGePoint2d(60, 0), 1.0);
        pl->addVertexAt(1, ZcGePoint2d(70, 0));
        h["pl"] = add(pl, L"B");
        h["hid"] = add(new ZcDbLine(ZcGePoint3d(80, 80, 0), ZcGePoint3d(90, 90, 0)), L"HIDDEN");
        h["t1"] = add(new ZcDbText(ZcGePoint3d(100, 0, 0), L"ABC", ZcDbObjectId::kNull, 2.0), L"A");
    }

    // Inverts h on each call, so entities a test added after SetUp are known as well. The order of
    // the input is kept, since the tests compare order too. A handle that is not in h becomes "?"
    // instead of being dropped, so an unexpected entity shows up as a mismatch.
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

    // What the pick at each row's answer takes: the name of the entity, or
    // "nothing".
    struct PickRow {
        const char* name;
        // The point as typed text, not as numbers: the count of digits decides how exactly the
        // pick takes it, so "219,2" and "219,2.0" are different rows.
        const wchar_t* at;
        const wchar_t* expected;
    };
    // Runs the rows one after another against the present drawing and draw order. An empty handle
    // from picked() stands for no entity and is compared as "nothing". The checks don't stop at a
    // mismatch, so one run reports each row that fails.
    void expectPicks(std::initializer_list<PickRow> rows)
    {
        for (const PickRow& r : rows) {
            const std::wstring got = picked(r.at);
            EXPECT_EQ(got.empty() ? std::wstring(L"nothing") : names({got}).front(), r.expected)
                << r.name;
        }
    }

    std::map<std::string, std::wstring> h;
};

// Turns literals into the vector type that names() returns, so the two compare directly. In the
// tables of this suite an empty list means that the selection must fail with RTERROR.
std::vector<std::wstring> expect(std::initializer_list<const wchar_t*> l)
{
    return {l.begin(), l.end()};
}

// Builds the linked list of RTPOINT nodes that polygon and fence selections take, in the order
// given and with z = 0. The caller owns the list and must free it with zcutRelRb. No points give a
// null list.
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
        // The tail is the address of the link to fill next, at first head itself, so the first
        // node needs no special case.
        tail = &rb->rbnext;
    }
    return head;
}

// Expected names stand in the order the entities were added, which is the order a selection set
// lists them in. Swapping two names in a row makes it fail.
TEST_F(EditorSelectionTest, ByGeometry)
{
    struct Case {
        const char* name;
        const wchar_t* mode;
        double x0, y0, x1, y1;
        std::vector<std::wstring> expected;
    };
    // The window from (0, -1) to (11, 2) holds p1 at (1, 1) and l1 along y = 0, while p2 at (5, 5)
    // lies above it. The crossing from 48 to 52 sits inside the circle of radius 5 about (50, 50):
    // its corners are about 2.83 from the centre, so the outline is not touched. The box about
    // (65, -5) meets the lowest point of the bulge, though the chord of the polyline runs at y =
    // 0.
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
            // An empty result is reported as RTERROR, not as a set of length 0, so there is no set
            // in ss to read and the row ends here.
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
    // The concave window polygon is an L: a low strip up to y = 0.5 that holds l1, and an upright
    // arm up to x = 2 that holds p1. The point p2 at (5, 5) lies in the notch, though inside the
    // polygon's bounding box, so a test of the box alone would wrongly take it. In the last row
    // the side x = 5 cuts l1, and a window takes whole entities.
    const PolyCase polys[] = {
        {"fence across the arc", L"F", {{-1, 55}, {15, 55}}, expect({L"a1"})},
        {"fence through the points' gap", L"F", {{2, 2}, {4, 4.5}}, expect({})},
        {"crossing polygon", L"CP", {{4, -1}, {12, -1}, {12, 6}, {4, 6}}, expect({L"p2", L"l1"})},
        {"window polygon, concave",
         L"WP",
         {{-1, -1}, {11, -1}, {11, 0.5}, {2, 0.5}, {2, 6}, {-1, 6}},
         expect({L"p1", L"l1"})},
        {"window polygon cutting the line",
         L"WP",
         {{-1, -1}, {5, -1}, {5, 2}, {-1, 2}},
         expect({L"p1"})},
    };
    for (const PolyCase& c : polys) {
        SCOPED_TRACE(c.name);
        resbuf* list = points(c.pts);
        ads_name ss;
        // For these modes the first point argument carries the list of vertices instead of a
        // corner.
        int rc = zcedSSGet(c.mode, list, nullptr, nullptr, ss);
        // Freed before the checks, so that neither the continue nor a failing ASSERT, which leaves
        // the test, can leak the list.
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
    // Handed to zcutBuildList as a pointer for group 10, in the row that compares points.
    double p4[3] = {4, 4, 0};
    // With ">,>,*" x and y must both be greater than 4 and z is free. That leaves p2 (5, 5), the
    // start of l2 (20, 20), the centre of c1 (50, 50) and the start of hid (80, 80); a1 has its
    // centre at x = 0, and pl and t1 stand at y = 0. For the radius, c1 with 5 fails >= 8 and a1
    // with 10 passes. The pattern "L*" takes pl because a light polyline has the type name
    // LWPOLYLINE.
    Case cases[] = {
        {"type", zcutBuildList(RTDXF0, L"LINE", 0), expect({L"l1", L"l2", L"hid"})},
        {"type pattern", zcutBuildList(RTDXF0, L"L*", 0), expect({L"l1", L"l2", L"pl", L"hid"})},
        {"layer ignores case", zcutBuildList(8, L"a", 0),
         expect({L"p1", L"l1", L"c1", L"a1", L"t1"})},
        {"layer negated", zcutBuildList(8, L"~A", 0), expect({L"p2", L"l2", L"pl", L"hid"})},
        {"or", zcutBuildList(-4, L"<OR", RTDXF0, L"CIRCLE", RTDXF0, L"ARC", -4, L"OR>", 0),
         expect({L"c1", L"a1"})},
        {"not", zcutBuildList(RTDXF0, L"POINT", -4, L"<NOT", 8, L"B", -4, L"NOT>", 0),
         expect({L"p1"})},
        {"and inside or",
         zcutBuildList(-4, L"<OR", -4, L"<AND", RTDXF0, L"LINE", 8, L"B", -4, L"AND>", RTDXF0,
                       L"TEXT", -4, L"OR>", 0),
         expect({L"l2", L"t1"})},
        {"application", zcutBuildList(RTDXF0, L"POINT", -3, 1001, L"QV", 0), expect({L"p2"})},
        {"colour", zcutBuildList(62, 1, 0), expect({L"l1"})},
        {"point above and right", zcutBuildList(-4, L">,>,*", 10, p4, 0),
         expect({L"p2", L"l2", L"c1", L"hid"})},
        {"radius", zcutBuildList(RTDXF0, L"CIRCLE,ARC", -4, L">=", 40, 8.0, 0), expect({L"a1"})},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ads_name ss;
        // X goes over the whole drawing without regard to what is visible, so hid on the layer
        // that is off belongs to the expected names.
        int rc = zcedSSGet(L"_X", nullptr, nullptr, c.filter, ss);
        zcutRelRb(c.filter);
        ASSERT_EQ(rc, RTNORM);
        EXPECT_EQ(names(handlesOf(ss)), c.expected);
    }
    // A filter list with an open group is refused.
    resbuf* bad = zcutBuildList(-4, L"<OR", RTDXF0, L"LINE", 0);
    ads_name ss;
    // RTREJ tells a malformed list from a well-formed one that matches nothing, which gives
    // RTERROR. The refused list still belongs to the caller and is freed below.
    EXPECT_EQ(zcedSSGet(L"X", nullptr, nullptr, bad, ss), RTREJ);
    zcutRelRb(bad);
}

// Extended data is tested where the database keeps it: application names
// and texts of every application, with patterns, negation and numbers.
TEST_F(EditorSelectionTest, ByExtendedData)
{
    // A second application beside QV, so that data of one, of the other and of both can be told
    // apart.
    ASSERT_EQ(zcdbRegApp(L"OTHER"), RTNORM);
    // Attaches the data before the entity goes into the drawing, frees the list and returns the
    // new handle. The list passed in must not be used afterwards.
    auto tagged = [&](ZcDbEntity* e, resbuf* xd) {
        EXPECT_EQ(e->setXData(xd), Zcad::eOk);
        zcutRelRb(xd);
        return add(e, L"A");
    };
    // Carries data of both applications: SOURCE=3 and the number 5 under QV, "note" under OTHER.
    // With p2 (QV, SOURCE=2) and x2 (OTHER, SOURCE=2) there is one entity for each combination.
    h["x1"] = tagged(
        new ZcDbPoint(ZcGePoint3d(200, 0, 0)),
        zcutBuildList(1001, L"QV", 1000, L"SOURCE=3", 1070, 5, 1001, L"OTHER", 1000, L"note", 0));
    h["x2"] = tagged(new ZcDbLine(ZcGePoint3d(210, 0, 0), ZcGePoint3d(211, 0, 0)),
                     zcutBuildList(1001, L"OTHER", 1000, L"SOURCE=2", 0));
    struct Case {
        const char* name;
        resbuf* filter;
        std::vector<std::wstring> expected;
    };
    // Application names match whole and without regard to case, so "other" finds OTHER while
    // "OTHE" does not; texts do mind case, so "NOTE" misses "note". "Not QV" leaves x2 alone: x1
    // also has OTHER data but does have QV, and an entity without extended data doesn't match. "#"
    // stands for one digit, so SOURCE=# takes SOURCE=2 and SOURCE=3.
    Case cases[] = {
        {"application pattern, any case", zcutBuildList(-3, 1001, L"q*", 0),
         expect({L"p2", L"x1"})},
        {"either application", zcutBuildList(-3, 1001, L"QV,OTHER", 0),
         expect({L"p2", L"x1", L"x2"})},
        {"application named in another case", zcutBuildList(1001, L"other", 0),
         expect({L"x1", L"x2"})},
        {"application named in part", zcutBuildList(1001, L"OTHE", 0), expect({})},
        {"any application", zcutBuildList(-4, L"*", 1001, L"", 0), expect({L"p2", L"x1", L"x2"})},
        {"data, but not of QV", zcutBuildList(-4, L"!=", 1001, L"QV", 0), expect({L"x2"})},
        {"text of any application", zcutBuildList(1000, L"SOURCE=2", 0), expect({L"p2", L"x2"})},
        {"text pattern", zcutBuildList(1000, L"SOURCE=#", 0), expect({L"p2", L"x1", L"x2"})},
        {"texts with case", zcutBuildList(1000, L"NOTE", 0), expect({})},
        {"number", zcutBuildList(1070, 5, 0), expect({L"x1"})},
        {"number compared", zcutBuildList(-4, L">", 1070, 4, 0), expect({L"x1"})},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ads_name ss;
        int rc = zcedSSGet(L"X", nullptr, nullptr, c.filter, ss);
        zcutRelRb(c.filter);
        if (c.expected.empty()) {
            EXPECT_EQ(rc, RTERROR);
            continue;
        }
        ASSERT_EQ(rc, RTNORM);
        EXPECT_EQ(names(handlesOf(ss)), c.expected);
    }
}

TEST_F(EditorSelectionTest, PicksLastPreviousAndThePrompt)
{
    struct Pick {
        const wchar_t* answer;
        const wchar_t* expected; // null: nothing there
    };
    // The pick box is 3 pixels of a 297-unit view on a 1000-pixel screen.
    const Pick picks[] = {
        {L"5,0.5", L"l1"}, {L"100.5,1", L"t1"}, {L"50,50", nullptr}, {L"5,5", L"p2"}};
    // 3 * 297 / 1000 gives a reach of 0.891. The point 5,0.5 is 0.5 from l1 and hits it; 50,50 is
    // the centre of c1, 5 units from its outline, and hits nothing.
    for (const Pick& p : picks) {
        SCOPED_TRACE(host::wideToUtf8(p.answer));
        // Answers are queued before the call that asks for them, because the call reads its input
        // while it runs.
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
        // The pick hands back an entity name, which has to be turned into an object id before its
        // handle can be looked up in h.
        ASSERT_EQ(zcdbGetObjectId(id, en), Zcad::eOk);
        EXPECT_EQ(names({id.handle().text()}), expect({p.expected}));
    }

    ads_name ss;
    // L takes the entity added last, and SetUp adds t1 last. Another entity added at the end of
    // SetUp would change this answer.
    ASSERT_EQ(zcedSSGet(L"L", nullptr, nullptr, nullptr, ss), RTNORM);
    EXPECT_EQ(names(handlesOf(ss)), expect({L"t1"}));

    // Window, then a pick in remove mode, then Enter.
    ui.addAnswers({L"W", L"0,-1", L"11,2", L"R", L"1,1", L""});
    // A null mode asks at the prompt. The window finds p1 and l1, R switches to removing, the pick
    // at 1,1 takes p1 out (l1 is 1 unit away, beyond 0.891), and the empty answer ends the prompt
    // with l1 left.
    ASSERT_EQ(zcedSSGet(nullptr, nullptr, nullptr, nullptr, ss), RTNORM);
    EXPECT_EQ(names(handlesOf(ss)), expect({L"l1"}));
    EXPECT_TRUE(said(L"2 found"));
    EXPECT_TRUE(said(L"1 found, 1 removed, 1 total"));
    // P gives back the set the prompt has just finished, after the removal, so p1 must not
    // reappear.
    ASSERT_EQ(zcedSSGet(L"P", nullptr, nullptr, nullptr, ss), RTNORM);
    EXPECT_EQ(names(handlesOf(ss)), expect({L"l1"}));

    ui.addAnswers({L"W", L"0,-1"});
    EXPECT_EQ(zcedSSGet(nullptr, nullptr, nullptr, nullptr, ss), RTCAN)
        << "input ended at the second corner";
}

// The rule the rows pin down: among the outlines and texts within the pick box the nearest wins,
// distances count as equal when they differ by no more than half a unit of the last typed digit,
// and equals go to the one on top. A solid fill is taken where no outline is in reach.
TEST_F(EditorSelectionTest, PickTakesTheNearestDrawnGeometry)
{
    // A boundary drawn first, as when the parcel comes with the drawing,
    // and what the suite draws later over and beside it: solid cells sent
    // behind it, a face whose edge runs near it, a contour crossing it, a
    // segment under a face's edge, a cell number on its side. The pick box
    // is 0.891 units (3 pixels of a 297-unit view on 1000).
    auto* boundary = new ZcDbPolyline();
    for (auto [x, y] : {std::pair{202.0, 2.0}, {258.0, 2.0}, {258.0, 18.0}, {202.0, 18.0}})
        boundary->addVertexAt(boundary->numVerts(), ZcGePoint2d(x, y));
    boundary->setClosed(true);
    // Added first, so it lies under the entities added later until the draw order is changed
    // below. The rows won by "the one on top" depend on this.
    h["bnd"] = add(boundary, L"A");
    for (int j = 0; j < 2; ++j) {
        auto* cell = new ZcDbHatch;
        cell->setPattern(ZcDbHatch::kPreDefined, L"SOLID");
        ZcGePoint2dArray loop;
        // Two squares of side 10, one above the other, from (200, 0) to (210, 20). They reach over
        // the boundary's west side at x = 202 and its south side at y = 2.
        for (auto [dx, dy] : {std::pair{0, 0}, {10, 0}, {10, 10}, {0, 10}})
            loop.append(ZcGePoint2d(200 + dx, 10 * j + dy));
        cell->appendLoop(ZcDbHatch::kExternal, loop, ZcGeDoubleArray());
        h["cell" + std::to_string(j)] = add(cell, L"A");
    }
    // Run before the face, contour, segment and number are added, so it moves the hatches without
    // touching the order of those.
    ASSERT_EQ(run(L"HATCHTOBACK"), RTNORM);
    const auto face = [](double x0, double y0, double x1, double y1, double x2, double y2) {
        // A face has four corners; giving the same point as third and fourth makes it a triangle.
        const ZcGePoint3d c(x2, y2, 0);
        return new ZcDbFace(ZcGePoint3d(x0, y0, 0), ZcGePoint3d(x1, y1, 0), c, c);
    };
    // Its lower edge at y = 1.5 runs 0.5 below the boundary's south side at y = 2, close enough
    // for both to be inside the pick box.
    h["face"] = add(face(216, 1.5, 222, 1.5, 219, 8), L"A");
    auto* contour = new ZcDbPolyline();
    contour->addVertexAt(0, ZcGePoint2d(230, -3));
    contour->addVertexAt(1, ZcGePoint2d(230, 23));
    h["contour"] = add(contour, L"A");
    // Lies exactly on the lower edge of "cover", which is added next, so a pick at 243,6 is the
    // same distance, zero, from both and the draw order decides.
    h["segment"] = add(new ZcDbLine(ZcGePoint3d(240, 6, 0), ZcGePoint3d(246, 6, 0)), L"A");
    h["cover"] = add(face(240, 6, 246, 6, 243, 12), L"A");
    h["number"] =
        add(new ZcDbText(ZcGePoint3d(253.5, 1.5, 0), L"12", ZcDbObjectId::kNull, 1.0), L"A");

    // "219,2" is known to half a unit, so the face's edge 0.5 away ties with the boundary and wins
    // on top; "219,2.0" is known to 0.05 and the boundary wins alone. The finer of the two
    // coordinates counts, as 219 has no decimals in either row. At 219,4 the nearest edge of the
    // face is about 1.68 away, beyond 0.891. Inside the number its distance is zero, so at 254,2.4
    // it beats the boundary, which is 0.4 away.
    expectPicks({
        {"on the boundary over solid cells", L"206,2", L"bnd"},
        {"at its vertex", L"202,2", L"bnd"},
        {"just inside its side, on the line between two cells", L"206,2.5", L"bnd"},
        {"deep inside a cell: its fill", L"205,6", L"cell0"},
        {"on the boundary typed to the decimetre, a face's edge 0.5 away", L"219,2.0", L"bnd"},
        {"typed to the metre: the face's edge 0.5 away is as near, the one on top", L"219,2",
         L"face"},
        {"on the face's edge", L"219,1.5", L"face"},
        {"inside the face, far from its edges: a face is its edges", L"219,4", L"nothing"},
        {"on the boundary, a contour 0.3 away", L"229.7,2", L"bnd"},
        {"where the contour crosses it: the one on top", L"230,2", L"contour"},
        {"on a segment under a face's edge: the one on top", L"243,6", L"cover"},
        {"on the boundary beside a cell number", L"252.8,2", L"bnd"},
        {"where the number lies on it: the one on top", L"254,2", L"number"},
        {"inside the number, beside the boundary", L"254,2.4", L"number"},
        {"typed to the centimetre on the boundary, inside the number on top: the one on top",
         L"254,2.00", L"number"},
        {"typed to the millimetre 4 mm beside the boundary, inside the number", L"254,2.004",
         L"number"},
    });

    // The boundary brought to the front, as a slope analysis leaves it, and
    // the face sent to the back, as the model's faces go: ties change, the
    // nearest still wins.
    ASSERT_EQ(run(L"DRAWORDER", {L"206,2", L"", L"F"}), RTNORM);
    // 243,12 is the tip of "cover", 6 units from the segment under its lower edge, so the command
    // takes the face and not the segment. The empty answer ends the selection and B sends it to
    // the back.
    ASSERT_EQ(run(L"DRAWORDER", {L"243,12", L"", L"B"}), RTNORM);
    // At 254,2.00 the boundary and the number tie and the boundary now wins. At 254,2.004 the
    // boundary is 0.004 away and the point is known to 0.0005, so there is no tie and the number
    // keeps the pick, whatever the order.
    expectPicks({
        {"at the crossing, the boundary in front", L"230,2", L"bnd"},
        {"on the number, the boundary in front", L"254,2", L"bnd"},
        {"inside the number, beside the boundary in front", L"254,2.4", L"number"},
        {"typed to the centimetre on the boundary in front, inside the number", L"254,2.00",
         L"bnd"},
        {"typed to the millimetre 4 mm beside the boundary in front, inside the number: the "
         "number, under the pick",
         L"254,2.004", L"number"},
        {"typed to the millimetre 4 mm beside the boundary in front, on the contour", L"230,2.004",
         L"contour"},
        {"on the segment, the face behind", L"243,6", L"segment"},
    });
    // Picks the cell by its fill, as no outline is within reach at 205,6, and brings it to the
    // front. The rows after it show that a fill gives way to an outline in reach even when the
    // fill is on top.
    ASSERT_EQ(run(L"DRAWORDER", {L"205,6", L"", L"F"}), RTNORM);
    expectPicks({
        {"a cell in front hides no outline", L"206,2", L"bnd"},
        {"the cell in front, deep inside", L"205,6", L"cell0"},
    });
}

// Coordinates in the hundreds of thousands, with differences of millimetres, test the typed
// precision apart from the pick box. The order of the adds matters: north over south and slope
// over survey settle the ties.
TEST_F(EditorSelectionTest, PickKnowsATypedPointToItsLastDigit)
{
    // Two parcel sides 0.1 apart, the north one drawn later (on top), a
    // survey point with a side sloping 1 in 10 drawn over it, and a stray
    // point at 0,0: after ZOOM E a pixel spans kilometres and the pick box
    // reaches everything, yet the pick tells apart what the typed point
    // does, half a unit of its last digit, and only that.
    h["south"] =
        add(new ZcDbLine(ZcGePoint3d(201000, 451000, 0), ZcGePoint3d(201010, 451000, 0)), L"A");
    h["north"] =
        add(new ZcDbLine(ZcGePoint3d(201000, 451000.1, 0), ZcGePoint3d(201010, 451000.1, 0)), L"A");
    h["survey"] = add(new ZcDbPoint(ZcGePoint3d(201025.03, 451000.5, 0)), L"A");
    // At x = 201025.03 this line stands at y = 451000.503, 3 mm above the survey point.
    h["slope"] =
        add(new ZcDbLine(ZcGePoint3d(201020, 451000, 0), ZcGePoint3d(201030, 451001, 0)), L"A");
    h["stray"] = add(new ZcDbPoint(ZcGePoint3d(0, 0, 0)), L"A");
    ASSERT_EQ(run(L"ZOOM", {L"E"}), RTNORM);
    // Half a unit of the last digit: 0.005 for "451000.02", so south at 0.02 beats north at 0.08;
    // 0.5 for "451000", so both tie and north wins on top. An exponent shifts the last digit:
    // 2.0102503e5 has seven decimals less five, so it is known to the centimetre, and the trailing
    // zero of 2.01025030e5 makes it the millimetre.
    expectPicks({
        {"to the centimetre on the south side's side", L"201005,451000.02", L"south"},
        {"to the centimetre on the north side's side", L"201005,451000.08", L"north"},
        {"to the centimetre halfway: as near, the one on top", L"201005,451000.05", L"north"},
        {"on the south side to the decimetre", L"201005,451000.0", L"south"},
        {"on the south side to the metre: both within half a metre, the one on top",
         L"201005,451000", L"north"},
        {"on the survey point to the centimetre: the sloping side 3 mm away is as near, on top",
         L"201025.03,451000.50", L"slope"},
        {"on the survey point to the millimetre", L"201025.030,451000.500", L"survey"},
        {"in exponent notation, to the centimetre", L"2.0102503e5,4.510005e5", L"slope"},
        {"in exponent notation, to the millimetre", L"2.01025030e5,4.51000500e5", L"survey"},
        {"beside everything", L"201050.00,451050.00", L"slope"},
    });
    // The view still bounds how far a pick reaches.
    ASSERT_EQ(run(L"ZOOM", {L"C", L"201005,451000", L"10"}), RTNORM);
    // In a view 10 units high three pixels of 1000 come to 0.03, so sides 0.05 away are out of
    // reach although the typed digits would allow them.
    expectPicks({
        {"0.05 from both, beyond the pick box", L"201005,451000.05", L"nothing"},
        {"on the south side", L"201005,451000.00", L"south"},
    });
}

// Two outlines coincide when each lies along the other over its whole length within the given
// distance. Start, direction, extra vertices, the closed flag and the entity type don't matter.
TEST_F(EditorSelectionTest, OutlinesCoincideWhole)
{
    // The one bulge is given to each vertex, so for a closed outline it also bends the segment
    // back to the start.
    const auto polyline = [&](std::initializer_list<std::pair<double, double>> points,
                              bool closed = true, double bulge = 0.0) {
        auto* p = new ZcDbPolyline();
        for (auto [x, y] : points)
            p->addVertexAt(p->numVerts(), ZcGePoint2d(x, y), bulge);
        p->setClosed(closed);
        return add(p, L"A");
    };
    // A failed lookup is recorded but doesn't stop the test; the id then comes back as it was
    // constructed.
    const auto idOf = [&](const std::wstring& handle) {
        ZcDbObjectId id;
        EXPECT_EQ(db()->getZcDbObjectId(id, false, ZcDbHandle(handle.c_str())), Zcad::eOk);
        return id;
    };
    // A parcel, 20 by 10, and outlines drawn over it or beside it.
    const std::wstring parcel = polyline({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
    struct Row {
        const char* name;
        std::wstring other;
        // The greatest gap, in drawing units, at which the two still count as one.
        double within;
        bool coincide;
    };
    // The copy moved by 0.001 fails at 0.0005 and passes at 0.005. The corners in another order
    // make a bow tie whose diagonals cross at (10, 5): equal corners are not enough, the sides
    // must agree. The open polyline lies wholly on the parcel but leaves its west side bare, so a
    // check in one direction alone would pass it.
    const Row rows[] = {
        {"itself", parcel, 0.0, true},
        {"traced the other way from another corner, with a vertex on a side",
         polyline({{20, 10}, {20, 5}, {20, 0}, {0, 0}, {0, 10}}), 0.0, true},
        {"drawn back to its start instead of closed",
         polyline({{0, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}}, false), 0.0, true},
        {"traced 1 mm off, told apart to the millimetre",
         polyline({{0.001, 0}, {20, 0}, {20, 10}, {0.001, 10}}), 0.0005, false},
        {"traced 1 mm off, one to the centimetre",
         polyline({{0.001, 0}, {20, 0}, {20, 10}, {0.001, 10}}), 0.005, true},
        {"its corners in another order", polyline({{0, 0}, {20, 10}, {20, 0}, {0, 10}}), 0.005,
         false},
        {"a parcel sharing one side", polyline({{20, 0}, {40, 0}, {40, 10}, {20, 10}}), 0.005,
         false},
        {"a parcel over part of it", polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), 0.005, false},
        {"the parcel with a notch",
         polyline({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 9}, {9, 9}, {9, 10}, {0, 10}}), 0.005,
         false},
        {"an open polyline on three of its sides",
         polyline({{0, 0}, {20, 0}, {20, 10}, {0, 10}}, false), 0.005, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(hostOutlinesCoincide(idOf(parcel), idOf(r.other), r.within), r.coincide)
            << r.name;
        // The answer must not depend on which outline is named first; the open polyline and the
        // notch are the rows where a one-sided check would differ.
        EXPECT_EQ(hostOutlinesCoincide(idOf(r.other), idOf(parcel), r.within), r.coincide)
            << r.name << ", asked the other way";
    }

    // A circle and a polyline of two half circles over it; the same
    // polyline drawn the other way round (its bulges turned), and one of
    // its arcs the other way, bulging out of the circle.
    const std::wstring circle =
        add(new ZcDbCircle(ZcGePoint3d(100, 0, 0), ZcGeVector3d(0, 0, 1), 5), L"A");
    // The first arc runs from (95, 0) through (100, -5) to (105, 0), the second back through (100,
    // 5): together the circle of radius 5 about (100, 0).
    const std::wstring halves = polyline({{95, 0}, {105, 0}}, true, 1.0);
    const std::wstring reversed = polyline({{95, 0}, {105, 0}}, true, -1.0);
    auto* bent = new ZcDbPolyline();
    bent->addVertexAt(0, ZcGePoint2d(95, 0), 1.0);
    // From (105, 0) back to (95, 0) a bulge of -1 runs clockwise, through (100, -5) like the first
    // arc. The upper half of the circle is left uncovered, so the outlines don't coincide although
    // the ends agree.
    bent->addVertexAt(1, ZcGePoint2d(105, 0), -1.0);
    bent->setClosed(true);
    const std::wstring wrong = add(bent, L"A");
    EXPECT_TRUE(hostOutlinesCoincide(idOf(circle), idOf(halves), 0.0005));
    EXPECT_TRUE(hostOutlinesCoincide(idOf(reversed), idOf(circle), 0.0005));
    EXPECT_FALSE(hostOutlinesCoincide(idOf(circle), idOf(wrong), 0.0005));
    EXPECT_FALSE(hostOutlinesCoincide(idOf(circle), idOf(parcel), 0.0005));
}

TEST_F(EditorSelectionTest, PickOfAKindPassesOverTheRest)
{
    // Two parcels sharing the side x = 220, the east one drawn first, a
    // cell line on the west one's south side and a number and a hatch over
    // it, drawn later: a pick that takes closed polylines alone.
    const auto parcel = [&](double x0, double x1) {
        auto* p = new ZcDbPolyline();
        for (auto [x, y] : {std::pair{x0, 2.0}, {x1, 2.0}, {x1, 18.0}, {x0, 18.0}})
            p->addVertexAt(p->numVerts(), ZcGePoint2d(x, y));
        p->setClosed(true);
        return p;
    };
    // East goes in before west, so on their shared side west lies on top and must come first in
    // the result.
    h["east"] = add(parcel(220, 240), L"A");
    h["west"] = add(parcel(200, 220), L"A");
    h["line"] = add(new ZcDbLine(ZcGePoint3d(195, 2, 0), ZcGePoint3d(225, 2, 0)), L"A");
    h["number"] =
        add(new ZcDbText(ZcGePoint3d(209.5, 1.5, 0), L"12", ZcDbObjectId::kNull, 1.0), L"A");
    auto* hatch = new ZcDbHatch;
    hatch->setPattern(ZcDbHatch::kPreDefined, L"SOLID");
    ZcGePoint2dArray loop;
    for (auto [x, y] : {std::pair{202, 4}, {208, 4}, {208, 10}, {202, 10}})
        loop.append(ZcGePoint2d(x, y));
    hatch->appendLoop(ZcDbHatch::kExternal, loop, ZcGeDoubleArray());
    h["hatch"] = add(hatch, L"A");
    // The test the pick applies to each candidate. The cast gives null for other kinds of entity,
    // so the line, the number and the hatch fail it, as would an open polyline.
    const auto closed = [](const ZcDbEntity& e) {
        const ZcDbPolyline* p = ZcDbPolyline::cast(&e);
        return p && p->isClosed();
    };
    struct Row {
        const char* name;
        const wchar_t* answer;
        int rc;
        std::vector<std::wstring> picked; // names, topmost first
    };
    // At 210,2.004 the number is under the pick and the line is as near as the west side, yet west
    // is the one that passes the filter. At 220.003,10 both parcels are 0.003 away, so both come
    // back. RTREJ means something was there but of other kinds, RTERROR that nothing was, RTNONE
    // that the user pressed Enter.
    const Row rows[] = {
        {"typed to the centimetre on the line and in the number, beside the west side",
         L"210,2.004",
         RTNORM,
         {L"west"}},
        {"at the west one's vertex", L"200,18", RTNORM, {L"west"}},
        {"on the shared side: both, the one drawn later first",
         L"220.003,10",
         RTNORM,
         {L"west", L"east"}},
        {"inside the hatch, no side near: only other kinds", L"205,7", RTREJ, {}},
        {"on the line beyond the parcels", L"196,2", RTREJ, {}},
        {"nothing there", L"300,300", RTERROR, {}},
        {"Enter", L"", RTNONE, {}},
    };
    for (const Row& r : rows) {
        ui.addAnswer(r.answer);
        // A fresh vector for each row, so a row that must find nothing can't see the ids of the
        // row before.
        std::vector<ZcDbObjectId> picked;
        ads_point at;
        EXPECT_EQ(hostEntSelOfKind(L"\nBoundary: ", closed, picked, at), r.rc) << r.name;
        std::vector<std::wstring> texts;
        for (const ZcDbObjectId& id : picked)
            texts.push_back(id.handle().text());
        EXPECT_EQ(names(texts), r.picked) << r.name;
    }
    // How near two outlines may lie and be one to the pick: as near as the
    // point is known.
    ui.addAnswer(L"220.003,10");
    std::vector<ZcDbObjectId> picked;
    ads_point at;
    double same = 0.0;
    ASSERT_EQ(hostEntSelOfKind(L"\nBoundary: ", closed, picked, at, &same), RTNORM);
    // 220.003 has three decimals, so the point is known to half of 0.001.
    EXPECT_NEAR(same, 0.0005, 1e-9);
}

TEST_F(EditorSelectionTest, SetFunctions)
{
    ads_name ss, en, result;
    ASSERT_EQ(zcedSSGet(L"X", nullptr, nullptr, nullptr, ss), RTNORM);
    std::int32_t n = 0;
    zcedSSLength(ss, &n);
    // The nine entities of SetUp, the one on the layer that is off included.
    EXPECT_EQ(n, 9);
    ASSERT_EQ(zcedSSName(ss, 0, en), RTNORM);
    // Indexes run from 0 to 8, so 9 is the first one past the end. The calls below go on using the
    // name that index 0 gave.
    EXPECT_EQ(zcedSSName(ss, 9, en), RTERROR);
    EXPECT_EQ(zcedSSMemb(en, ss), RTNORM);
    EXPECT_EQ(zcedSSDel(en, ss), RTNORM);
    EXPECT_EQ(zcedSSMemb(en, ss), RTERROR);
    EXPECT_EQ(zcedSSAdd(en, ss, result), RTNORM);
    zcedSSLength(ss, &n);
    EXPECT_EQ(n, 9);
    EXPECT_EQ(zcedSSFree(ss), RTNORM);
    EXPECT_EQ(zcedSSFree(ss), RTERROR) << "freed twice";
    // With neither an entity nor a set given, zcedSSAdd makes a new empty set, which the caller
    // has to free like any other.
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
            add(new ZcDbLine(ZcGePoint3d(200 + i * 3, j * 3, 0),
                             ZcGePoint3d(201 + i * 3, j * 3 + 1, 0)));
    // One line across all of them, kept out of the cells, and a few on the
    // other side of the origin, at the edges of the grid of cells.
    add(new ZcDbLine(ZcGePoint3d(190, -5, 0), ZcGePoint3d(330, 125, 0)));
    // Short lines at negative coordinates, from (-30, -20) out to (-57, -15). Cell numbers rounded
    // toward zero instead of down would show here.
    for (int i = 0; i < 5; ++i)
        add(new ZcDbLine(ZcGePoint3d(-30 - i * 7, -20 + i, 0),
                         ZcGePoint3d(-29 - i * 7, -19 + i, 0)));
    // The grid of lines fills x 200 to 318 and y 0 to 118. The boxes take a corner of it, a part
    // from inside it and the whole, as well as the lines on the negative side and an area where
    // nothing lies.
    const double boxes[][4] = {
        {200, 0, 203, 3},    {-40, -20, -30, -15}, {-100, -100, -64, 0}, {210.5, 10.5, 230.2, 40},
        {199, -1, 400, 400}, {0, 0, 400, 400},     {-50, -50, -10, -10},
    };
    for (const auto& b : boxes)
        for (const wchar_t* mode : {L"W", L"C"}) {
            ads_point a{b[0], b[1], 0}, c{b[2], b[3], 0};
            // The scan is the reference answer. The mode is shared by later selections, so it is
            // set before each query and put back to Auto after the loops.
            host::setSelectionIndexMode(host::SelectionIndexMode::Never);
            ads_name ss;
            std::vector<std::wstring> scanned;
            if (zcedSSGet(mode, a, c, nullptr, ss) == RTNORM)
                scanned = handlesOf(ss);
            host::setSelectionIndexMode(host::SelectionIndexMode::Always);
            std::vector<std::wstring> indexed;
            if (zcedSSGet(mode, a, c, nullptr, ss) == RTNORM)
                indexed = handlesOf(ss);
            // An empty vector stands for a selection that found nothing, so both ways must also
            // agree on that. Comparing the vectors checks the order as well as the members.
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
        return zcedSSGet(L"C", a, b, nullptr, ss) == RTNORM ? handlesOf(ss)
                                                            : std::vector<std::wstring>();
    };
    // The query has to come before the changes: an index built after them would be right without
    // following any notification.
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

    // One query checks two notices: l2 must be gone from its old place and the new point must be
    // found there.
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

// A set built one entity at a time keeps the order of the adds, takes no
// entity twice, and answers membership past the size where it starts
// hashing its members.
TEST_F(EditorSelectionTest, SetBuiltOneEntityAtATime)
{
    std::vector<std::wstring> made;
    for (int i = 0; i < 100; ++i)
        made.push_back(add(new ZcDbPoint(ZcGePoint3d(200 + i, 0, 0))));
    // Writes the entity name of the i-th created point into en. A failing ASSERT leaves this
    // lambda and not the test.
    auto name = [&](std::size_t i, ads_name en) {
        ZcDbObjectId id;
        ASSERT_EQ(zcdbHandleToId(db(), made[i].c_str(), id), Zcad::eOk);
        zcdbGetZdsName(en, id);
    };
    ads_name ss, result, en;
    ASSERT_EQ(zcedSSAdd(nullptr, nullptr, ss), RTNORM);
    // Every third entity first, then all of them: the repeats are no members twice.
    for (std::size_t step : {3u, 1u})
        for (std::size_t i = 0; i < made.size(); i += step) {
            // The first round adds indexes 0, 3, up to 99, which are 34 entities. The second goes
            // over all 100, and adding a member again must succeed without a second entry.
            name(i, en);
            ASSERT_EQ(zcedSSAdd(en, ss, result), RTNORM);
        }
    // The order that results: the 34 multiples of 3 first, then the other 66 in ascending order.
    std::vector<std::wstring> expected;
    for (std::size_t i = 0; i < made.size(); i += 3)
        expected.push_back(made[i]);
    for (std::size_t i = 0; i < made.size(); ++i)
        if (i % 3)
            expected.push_back(made[i]);
    // Taken out and added again: it goes to the end.
    name(42, en);
    // 42 is a multiple of 3 and stands fifteenth in the set, so taking it out shifts the members
    // after it. The later membership checks show that lookups survive the shift.
    EXPECT_EQ(zcedSSDel(en, ss), RTNORM);
    EXPECT_EQ(zcedSSMemb(en, ss), RTERROR);
    EXPECT_EQ(zcedSSDel(en, ss), RTERROR) << "no member any more";
    EXPECT_EQ(zcedSSAdd(en, ss, result), RTNORM);
    EXPECT_EQ(zcedSSMemb(en, ss), RTNORM);
    expected.erase(std::find(expected.begin(), expected.end(), made[42]));
    expected.push_back(made[42]);
    // 99 was the last entity of the first round and has moved up one place since 42 was taken out.
    name(99, en);
    EXPECT_EQ(zcedSSMemb(en, ss), RTNORM);
    ZcDbObjectId outside;
    ASSERT_EQ(zcdbHandleToId(db(), h["p1"].c_str(), outside), Zcad::eOk);
    zcdbGetZdsName(en, outside);
    EXPECT_EQ(zcedSSMemb(en, ss), RTERROR);
    EXPECT_EQ(handlesOf(ss), expected);
}

// The index is the default for geometric selections and follows every
// change the database reports: after each step, every window, crossing,
// polygon and fence over the drawing gives exactly the handles of the scan,
// in the same order.
TEST_F(EditorSelectionTest, IndexFollowsTheDatabase)
{
    // Puts the mode back when the test ends, also when a failing ASSERT returns early; otherwise
    // the last mode set in compareAll would carry over into later tests.
    struct Restore {
        ~Restore() { host::setSelectionIndexMode(host::SelectionIndexMode::Auto); }
    } restore;
    auto id = [&](const char* name) {
        ZcDbObjectId out;
        EXPECT_EQ(zcdbHandleToId(db(), h[name].c_str(), out), Zcad::eOk);
        return out;
    };
    // Opens the named entity for writing, applies f and closes it again before the next
    // comparison. The last argument of zcdbOpenObject admits erased entities, which the step that
    // unerases a1 needs.
    auto change = [&](const char* name, auto f) {
        ZcDbEntity* e = nullptr;
        ASSERT_EQ(zcdbOpenObject(e, id(name), ZcDb::kForWrite, true), Zcad::eOk);
        f(*e);
        e->close();
    };
    // W and C span a square from (x, y), C with its corners given from upper right to lower left.
    // The other modes, told apart by their second letter or by being F, get four points with a
    // slanted top side, so polygons and fences are not mere boxes. A selection that finds nothing
    // gives an empty vector.
    auto select = [](const wchar_t* mode, double x, double y, double size) {
        ads_name ss;
        int rc;
        if (mode[0] == L'W' && !mode[1]) {
            ads_point a{x, y, 0}, b{x + size, y + size, 0};
            rc = zcedSSGet(mode, a, b, nullptr, ss);
        } else if (mode[0] == L'C' && !mode[1]) {
            ads_point a{x + size, y + size, 0}, b{x, y, 0};
            rc = zcedSSGet(mode, a, b, nullptr, ss);
        } else {
            resbuf* pts =
                points({{x, y}, {x + size, y}, {x + size, y + size * 0.7}, {x, y + size}});
            rc = zcedSSGet(mode, pts, nullptr, nullptr, ss);
            zcutRelRb(pts);
        }
        return rc == RTNORM ? handlesOf(ss) : std::vector<std::wstring>();
    };
    // Asks the same queries on a grid of 9 by 9 places in five modes, by index and by scan. The
    // loops end early once three differences are found, so a broken index doesn't flood the
    // output.
    auto compareAll = [&](const char* step) {
        int differences = 0;
        int k = 0;
        for (double x = -30; x <= 130 && differences < 3; x += 20)
            for (double y = -30; y <= 130 && differences < 3; y += 20)
                for (const wchar_t* mode : {L"W", L"C", L"WP", L"CP", L"F"}) {
                    // Five modes are an odd number, so the count flips parity from place to place
                    // and each mode alternates between the small and the large size.
                    const double size = ++k % 2 ? 12.0 : 45.0;
                    host::setSelectionIndexMode(host::SelectionIndexMode::Auto);
                    std::vector<std::wstring> indexed = select(mode, x, y, size);
                    host::setSelectionIndexMode(host::SelectionIndexMode::Never);
                    std::vector<std::wstring> scanned = select(mode, x, y, size);
                    if (indexed != scanned && ++differences <= 3)
                        ADD_FAILURE() << step << ": " << host::wideToUtf8(mode) << " at " << x
                                      << "," << y << " size " << size << " gives " << indexed.size()
                                      << " by the index, " << scanned.size() << " by the scan";
                }
    };
    compareAll("built");

    h["n1"] = add(new ZcDbLine(ZcGePoint3d(2, 2, 0), ZcGePoint3d(8, 3, 0)), L"A");
    h["n2"] = add(new ZcDbCircle(ZcGePoint3d(110, 110, 0), ZcGeVector3d(0, 0, 1), 3), L"B");
    compareAll("appended");

    change("l1", [](ZcDbEntity& e) {
        // l1 moves from y = 0 to the stretch from (40, 60) to (50, 60), far enough that its old
        // and its new place are met by different queries.
        e.transformBy(ZcGeMatrix3d::translation(ZcGeVector3d(40, 60, 0)));
    });
    change("c1",
           [](ZcDbEntity& e) { e.transformBy(ZcGeMatrix3d::scaling(3, ZcGePoint3d(50, 50, 0))); });
    compareAll("moved");

    change("a1", [](ZcDbEntity& e) { e.erase(); });
    change("p1", [](ZcDbEntity& e) { e.erase(); });
    compareAll("erased");
    // The unerased arc must return to its old place in the order, not to the end, because the scan
    // lists it there.
    change("a1", [](ZcDbEntity& e) { e.erase(false); });
    compareAll("unerased, back in its place");

    // An append, a move and an erase in one group, so that a single undo has to take back each of
    // these kinds of change in the index.
    db()->beginUndoGroup();
    h["n3"] = add(new ZcDbPoint(ZcGePoint3d(20, 25, 0)), L"A");
    change("l2", [](ZcDbEntity& e) {
        e.transformBy(ZcGeMatrix3d::translation(ZcGeVector3d(-25, -25, 0)));
    });
    change("pl", [](ZcDbEntity& e) { e.erase(); });
    db()->endUndoGroup();
    compareAll("before undo");
    ASSERT_EQ(db()->undoLastGroup(), Zcad::eOk);
    compareAll("undone");

    // A 2D polyline moved by one of its vertices.
    auto* p2 = new ZcDb2dPolyline();
    p2->appendVertex(new ZcDb2dVertex(ZcGePoint3d(30, 60, 0)));
    p2->appendVertex(new ZcDb2dVertex(ZcGePoint3d(40, 70, 0)));
    h["p2d"] = add(p2, L"A");
    compareAll("2D polyline");
    {
        ZcDb2dPolyline* poly = nullptr;
        ASSERT_EQ(zcdbOpenObject(poly, id("p2d"), ZcDb::kForRead), Zcad::eOk);
        // Vertices of a 2D polyline are objects of their own. The change below is made to the last
        // vertex while the polyline itself is not open for writing, so the index has to carry it
        // over to the polyline.
        ZcDbObjectId vertex = poly->vertexObjects().back()->objectId();
        poly->close();
        ZcDb2dVertex* v = nullptr;
        ASSERT_EQ(zcdbOpenObject(v, vertex, ZcDb::kForWrite), Zcad::eOk);
        v->setPosition(ZcGePoint3d(100, 20, 0));
        v->close();
    }
    compareAll("vertex moved");

    // A reference grows with its block.
    ZcDbBlockTable* blocks = nullptr;
    ASSERT_EQ(db()->getBlockTable(blocks, ZcDb::kForWrite), Zcad::eOk);
    auto* def = new ZcDbBlockTableRecord();
    def->setName(L"MARK");
    ZcDbObjectId defId;
    // The record joins the block table, and gets its id, before entities are appended to it; the
    // reference below needs that id.
    ASSERT_EQ(blocks->add(defId, def), Zcad::eOk);
    ZcDbObjectId inDef;
    auto* first = new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(1, 1, 0));
    ASSERT_EQ(def->appendZcDbEntity(inDef, first), Zcad::eOk);
    first->close();
    def->close();
    blocks->close();
    h["ref"] = add(new ZcDbBlockReference(ZcGePoint3d(70, 40, 0), defId), L"A");
    compareAll("reference");
    ZcDbLine* inner = nullptr;
    ASSERT_EQ(zcdbOpenObject(inner, inDef, ZcDb::kForWrite), Zcad::eOk);
    // The reference at (70, 40) now reaches to (110, 85) instead of (71, 41), though the reference
    // itself was not touched.
    inner->setEndPoint(ZcGePoint3d(40, 45, 0));
    inner->close();
    compareAll("block changed");
    ZcDbBlockTableRecord* grown = nullptr;
    ASSERT_EQ(zcdbOpenObject(grown, defId, ZcDb::kForWrite), Zcad::eOk);
    // Inside the block the circle lies about (-30, 0), so through the reference it appears about
    // (40, 40) and extends the reference to the left as well. Here the record changes by a new
    // entity and not by an edit of one it has.
    auto* second = new ZcDbCircle(ZcGePoint3d(-30, 0, 0), ZcGeVector3d(0, 0, 1), 5);
    ASSERT_EQ(grown->appendZcDbEntity(second), Zcad::eOk);
    second->close();
    grown->close();
    compareAll("block grew");

    // A drawing read into the database replaces everything the index knew.
    const std::wstring file = host::utf8ToWide((dir / "saved.dxf").string());
    ASSERT_EQ(db()->saveAs(file.c_str()), Zcad::eOk);
    // This line and the erasing of t1 come after the save, so reading the file must undo both in
    // the drawing and in the index.
    add(new ZcDbLine(ZcGePoint3d(-20, -20, 0), ZcGePoint3d(120, 120, 0)), L"A");
    change("t1", [](ZcDbEntity& e) { e.erase(); });
    compareAll("after save");
    ASSERT_EQ(db()->readDwgFile(file.c_str()), Zcad::eOk);
    compareAll("read back");
    // Nine from SetUp less the erased p1, plus n1, n2, p2d and ref. The point n3 was undone, the
    // line added after the save is gone and t1 is back.
    EXPECT_EQ(handles().size(), 12u) << "the drawing as saved";

    // More changes at once than the index holds: it is built anew.
    for (int i = 0; i < 4200; ++i)
        add(new ZcDbPoint(ZcGePoint3d(5 + (i % 70) * 0.1, 5 + (i / 70) * 0.1, 0)), L"B");
    // The 4200 points stand in 70 columns and 60 rows, 0.1 apart, from (5, 5) to (11.9, 10.9), so
    // the larger queries there return thousands of handles whose order must agree too.
    compareAll("many appended");
}

} // namespace
