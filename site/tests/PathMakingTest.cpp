// PathMakingTest.cpp - path making as a user runs it: scripted sessions of
// each keyword, a cancel at every prompt, connections made and taken back,
// the finished polyline, and what must stay as it was: the picked objects,
// the user's earlier work, and the clipboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SiteTestSupport.h"
#include "ZcDbEntities.h"
#include "ZcRx.h"

using sitetest::SiteTest;

namespace {

CSiteWork* gSite = nullptr;
int gResult = 0;

void makePathCommand()
{
    gResult = gSite->makePath();
}

struct Ends {
    double s[3], e[3];
    bool operator==(const Ends& o) const
    {
        return std::equal(s, s + 3, o.s) && std::equal(e, e + 3, o.e);
    }
};

class PathTest : public SiteTest {
protected:
    void SetUp() override
    {
        SiteTest::SetUp();
        gSite = site.get();
        gResult = 12345;
        ASSERT_EQ(zcedRegCmds->addCommand(L"SITEPATHTEST", L"MAKEPATH", L"MAKEPATH", ZCRX_CMD_MODAL,
                                          makePathCommand),
                  Zcad::eOk);
        // The kerb of a road drawn in pieces: a along the road, b across it
        // through a at (8, 0), c along the far side crossing b at (8, 8).
        a = line(0, 0, 10, 0);
        b = line(8, -2, 8, 10);
        c = line(6, 8, 20, 8);
    }
    void TearDown() override
    {
        zcedRegCmds->removeGroup(L"SITEPATHTEST");
        gSite = nullptr;
        SiteTest::TearDown();
    }

    ZcDbObjectId line(double x1, double y1, double x2, double y2)
    {
        return idOf(add(new ZcDbLine(ZcGePoint3d(x1, y1, 0), ZcGePoint3d(x2, y2, 0))));
    }
    static ZcDbObjectId idOf(const std::wstring& handle)
    {
        ZcDbObjectId id;
        EXPECT_EQ(SiteUtil::handleStrToObjId(handle.c_str(), id), 0);
        return id;
    }
    static Ends ends(const ZcDbObjectId& id)
    {
        Ends e{};
        EXPECT_EQ(SiteUtil::getLinePts(id, e.s, e.e), 0);
        return e;
    }

    // Runs the procedure with the answers; the result it returned.
    int makePath(const std::vector<std::wstring>& answers)
    {
        before = handles();
        ends0 = {ends(a), ends(b), ends(c)};
        run(L"MAKEPATH", answers);
        return gResult;
    }
    // The entities made by the last session.
    std::vector<std::wstring> made() const
    {
        std::vector<std::wstring> out;
        for (const std::wstring& h : handles())
            if (std::find(before.begin(), before.end(), h) == before.end())
                out.push_back(h);
        return out;
    }
    // The vertices of the one polyline the session made.
    std::vector<std::vector<double>> path() const
    {
        const std::vector<std::wstring> added = made();
        EXPECT_EQ(added.size(), 1u);
        std::vector<std::vector<double>> out;
        if (added.size() != 1)
            return out;
        std::vector<TPolyVertex> vertices;
        EXPECT_EQ(SiteUtil::getPolyVertices(idOf(added[0]), vertices), 0);
        EXPECT_TRUE(SiteUtil::IsEntity(idOf(added[0]), L"LWPOLYLINE"));
        for (const TPolyVertex& v : vertices)
            out.push_back({v.x, v.y});
        return out;
    }
    // The picked objects are as they were, none erased, none added.
    void expectObjectsAsTheyWere() const
    {
        EXPECT_EQ(ends(a), ends0[0]);
        EXPECT_EQ(ends(b), ends0[1]);
        EXPECT_EQ(ends(c), ends0[2]);
        for (const std::wstring& h : before)
            EXPECT_NE(std::find(handles().begin(), handles().end(), h), handles().end());
    }

    ZcDbObjectId a, b, c;
    std::vector<std::wstring> before;
    std::vector<Ends> ends0;
};

using Path = std::vector<std::vector<double>>;

TEST_F(PathTest, PickedObjectsAreCutAndJoinedIntoOnePath)
{
    ASSERT_EQ(makePath({L"S", L"2,0", L"8,5", L"15,8", L"", L"Q"}), 0);
    EXPECT_EQ(path(), (Path{{0, 0}, {8, 0}, {8, 8}, {20, 8}}));
    expectObjectsAsTheyWere();
    EXPECT_TRUE(app->highlightedEntities().empty());
    EXPECT_TRUE(said(L"\n객체선택(S)/마지막객체취소(D)/연결한계(T)/실행취소(U)/종료(Q): "));
    EXPECT_TRUE(said(L"\n객체를 선택하시오[종료는 ESC]: "));
}

TEST_F(PathTest, OneObjectOnlyBecomesAPathOfItself)
{
    ASSERT_EQ(makePath({L"S", L"2,0", L"", L"Q"}), 0);
    EXPECT_EQ(path(), (Path{{0, 0}, {10, 0}}));
    expectObjectsAsTheyWere();
}

TEST_F(PathTest, TakingBackTheLastObjectKeepsTheChainBeforeIt)
{
    // Three objects, the last taken back; a fourth crossing b at (8, 5)
    // then joins b with its own crossing.
    const ZcDbObjectId d = line(4, 5, 12, 5);
    ASSERT_EQ(makePath({L"S", L"2,0", L"8,1", L"15,8", L"", L"D", L"S", L"11,5", L"", L"Q"}), 0);
    EXPECT_EQ(path(), (Path{{0, 0}, {8, 0}, {8, 5}, {12, 5}}));
    expectObjectsAsTheyWere();
    EXPECT_EQ(ends(d), (Ends{{4, 5, 0}, {12, 5, 0}}));
}

TEST_F(PathTest, RefusedPicks)
{
    // c twice; then an arc that dips under c and comes up again, crossing
    // it twice.
    const double pi = 3.14159265358979323846;
    add(new ZcDbArc(ZcGePoint3d(14, 7, 0), 3, pi * 5 / 6, pi / 6));
    ASSERT_EQ(makePath({L"S", L"15,8", L"15,8", L"14,4", L"", L"Q"}), 0);
    EXPECT_EQ(count(L"\n선택된 객체입니다."), 1u);
    EXPECT_EQ(count(L"\n교점이 한개이상입니다."), 1u);
    EXPECT_EQ(path(), (Path{{6, 8}, {20, 8}}));
}

TEST_F(PathTest, ObjectsThatDoNotMeetAreConnectedOnRequest)
{
    // f stops 1 short of b: connecting lengthens it to b.
    const ZcDbObjectId f = line(9, 3, 20, 3);
    struct Case {
        const char* name;
        std::vector<std::wstring> answers;
        int result;
        Ends fAfter;
        Path path;
        bool connectError;
    } cases[] = {
        {"answered no: not taken",
         {L"S", L"8,1", L"15,3", L"No", L"", L"Q"},
         0,
         {{9, 3, 0}, {20, 3, 0}},
         {{8, -2}, {8, 10}},
         false},
        {"answered yes: lengthened and taken",
         {L"S", L"8,1", L"15,3", L"Yes", L"", L"Q"},
         0,
         {{8, 3, 0}, {20, 3, 0}},
         {{8, -2}, {8, 3}, {20, 3}},
         false},
        {"beyond the limit: a connection error",
         {L"T", L"0.5", L"S", L"8,1", L"15,3", L"Yes", L"", L"Q"},
         0,
         {{9, 3, 0}, {20, 3, 0}},
         {{8, -2}, {8, 10}},
         true},
        {"limit prompt cancelled: the limit stays 1",
         {L"T", L"~esc", L"S", L"8,1", L"15,3", L"Yes", L"", L"Q"},
         0,
         {{8, 3, 0}, {20, 3, 0}},
         {{8, -2}, {8, 3}, {20, 3}},
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ui.clearTranscript();
        ASSERT_EQ(makePath(k.answers), k.result);
        EXPECT_EQ(ends(f), k.fAfter);
        EXPECT_EQ(path(), k.path);
        EXPECT_EQ(said(L"\n연결오류"), k.connectError);
        EXPECT_EQ(said(L"연결 되지 않았습니다, 연결할까요?"), true);
        // Put f back for the next case, outside the procedure.
        const Ends back{{9, 3, 0}, {20, 3, 0}};
        ASSERT_EQ(SiteUtil::modifyLinePts(f, back.s, back.e), 0);
        for (const std::wstring& h : made())
            ASSERT_EQ(SiteUtil::deleteEntity(idOf(h)), 0);
    }
    EXPECT_TRUE(said(L"\n연결한계 거리<1.000>: "));
}

TEST_F(PathTest, UndoTakesBackTheLastObjectAndItsConnection)
{
    const ZcDbObjectId f = line(9, 3, 20, 3);
    ASSERT_EQ(makePath({L"S", L"2,0", L"8,1", L"15,3", L"Yes", L"", L"U", L"Q"}), 0);
    EXPECT_EQ(ends(f), (Ends{{9, 3, 0}, {20, 3, 0}}));
    EXPECT_EQ(path(), (Path{{0, 0}, {8, 0}, {8, 10}}));
    expectObjectsAsTheyWere();
}

TEST_F(PathTest, UndoWithoutAConnectionLeavesTheDrawingAsItWas)
{
    // The user's own work just before: a line drawn with the host's LINE.
    run(L"LINE", {L"30,30", L"40,40", L""});
    const std::vector<std::wstring> withLine = handles();
    ASSERT_EQ(makePath({L"S", L"2,0", L"8,1", L"", L"U", L"U", L"U", L"Q"}), RTERROR);
    EXPECT_EQ(handles(), withLine);
    expectObjectsAsTheyWere();
    EXPECT_TRUE(app->highlightedEntities().empty());
}

TEST_F(PathTest, CancelAtEveryPrompt)
{
    const ZcDbObjectId f = line(9, 3, 20, 3);
    struct Case {
        const char* name;
        std::vector<std::wstring> answers;
    } cases[] = {
        {"at the keyword prompt", {L"~esc"}},
        {"at the pick prompt, then the keyword prompt", {L"S", L"2,0", L"~esc", L"~esc"}},
        {"at the limit prompt, then the keyword prompt", {L"T", L"~esc", L"~esc"}},
        {"at the question, then the keyword prompt", {L"S", L"8,1", L"15,3", L"~esc", L"~esc"}},
        {"at the end of the input", {L"S", L"2,0", L"8,1"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(makePath(k.answers), RTCAN);
        EXPECT_TRUE(made().empty());
        expectObjectsAsTheyWere();
        EXPECT_EQ(ends(f), (Ends{{9, 3, 0}, {20, 3, 0}}));
        EXPECT_TRUE(app->highlightedEntities().empty());
    }
}

TEST_F(PathTest, TheClipboardKeepsWhatTheUserPutThere)
{
    add(new ZcDbCircle(ZcGePoint3d(50, 50, 0), ZcGeVector3d(0, 0, 1), 2));
    run(L"COPYBASE", {L"50,50", L"52,50", L""});
    ASSERT_EQ(makePath({L"S", L"2,0", L"8,5", L"15,8", L"", L"Q"}), 0);
    EXPECT_EQ(path(), (Path{{0, 0}, {8, 0}, {8, 8}, {20, 8}}));

    before = handles();
    run(L"PASTECLIP", {L"70,70"});
    const std::vector<std::wstring> pasted = made();
    ASSERT_EQ(pasted.size(), 1u);
    ZcDbCircle* circle = nullptr;
    ASSERT_EQ(zcdbOpenObject(circle, idOf(pasted[0]), ZcDb::kForRead), Zcad::eOk);
    EXPECT_EQ(circle->center(), ZcGePoint3d(70, 70, 0));
    EXPECT_EQ(circle->radius(), 2.0);
    circle->close();
}

TEST_F(PathTest, EmptyChainMakesNoPath)
{
    EXPECT_EQ(makePath({L"Q"}), RTERROR);
    EXPECT_TRUE(made().empty());
    EXPECT_EQ(makePath({L"S", L"2,0", L"", L"D", L"D", L"Q"}), RTERROR);
    EXPECT_TRUE(made().empty());
}

} // namespace
