// PointFileCommandsTest.cpp - the point-file and stored-data commands run
// in the host with scripted answers: import with the reader chosen by
// extension and content, the failure a reader returned shown by the
// command, the refusal when points exist, reading a NEZ file into the
// list, writing NEZ files with the drawing's precision, collecting the
// lists from the drawing, and the store.
#include <filesystem>
#include <fstream>

#include "SiteWorkMessages.h"
#include "SiteModuleFixture.h"

namespace {

using PointFileCommandsTest = SiteModuleTest;

std::string readBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The plan position of the first listed survey point.
ZcGePoint3d firstPoint(CSiteWork* s)
{
    SurvPoint pt;
    EXPECT_EQ(s->getPointData(s->pointHandles.at(0), pt), 0);
    return ZcGePoint3d(pt.x, pt.y, pt.z);
}

TEST_F(PointFileCommandsTest, ImportListsThePointsZoomsAndBindsTheDrawing)
{
    ZcApDocument* second = app->newDocument();
    // However the binding stood before, the import binds the drawing.
    site()->SetPDoc(nullptr);
    EXPECT_EQ(import("site.nez"), RTNORM);
    EXPECT_EQ(site()->GetNOfPts(), 3);
    EXPECT_EQ(surveyPointHandles(db()), listedHandles());
    EXPECT_TRUE(said(L"\n3 측점이 입력되었습니다."));
    EXPECT_EQ(site()->GetPDoc(), second) << "the drawing the points went into";
    // Zoomed to the extents: the view's centre is the points' centre.
    resbuf centre;
    ASSERT_EQ(zcedGetVar(L"VIEWCTR", &centre), RTNORM);
    EXPECT_NEAR(centre.resval.rpoint[0], 197.5, 1e-6);
    EXPECT_NEAR(centre.resval.rpoint[1], 110.0, 1e-6);
    EXPECT_FALSE(said(L"Command: _ZOOM")) << "the zoom runs without echo";
}

TEST_F(PointFileCommandsTest, ImportCancelledAtTheDialogChangesNothing)
{
    EXPECT_EQ(run(L"OpenSurvPointFile", {L""}), RTNORM);
    EXPECT_EQ(site()->GetNOfPts(), 0);
    EXPECT_TRUE(handles().empty());
    EXPECT_FALSE(said(L"측점이 입력되었습니다"));
}

TEST_F(PointFileCommandsTest, ImportRefusedWhilePointsAreListed)
{
    import("site.nez");
    const std::vector<std::wstring> before = handles();
    const std::size_t dialogs = ui.events(host::UiEventKind::FileDialog).size();
    run(L"OpenSurvPointFile", {writeFile("more.nez", "9 1 1 1 X\r\n")});
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, sitemsg::kPointsExist);
    EXPECT_EQ(boxes()[0].value, MB_TOPMOST | MB_ICONINFORMATION);
    EXPECT_EQ(ui.events(host::UiEventKind::FileDialog).size(), dialogs) << "no dialog was shown";
    EXPECT_EQ(handles(), before);
    EXPECT_EQ(site()->GetNOfPts(), 3);
}

TEST_F(PointFileCommandsTest, ReaderChosenByExtensionIgnoringCase)
{
    // x is the easting. NEZ lists northing first, ENZ easting first; files
    // of other or no extensions are read as NEZ.
    struct Case {
        const char* file;
        const char* bytes;
        double x, y;
    };
    const Case cases[] = {
        {"p.nez", "1 100 200 5 A\r\n", 200, 100}, {"p.NEZ", "1 100 200 5 A\r\n", 200, 100},
        {"p.csv", "1,100,200,5,A\r\n", 200, 100}, {"p.enz", "1 100 200 5 A\r\n", 100, 200},
        {"p.Enz", "1 100 200 5 A\r\n", 100, 200}, {"p.and", "1 100 200 5 A\r\n", 200, 100},
        {"p.txt", "1 100 200 5 A\r\n", 200, 100}, {"points", "1 100 200 5 A\r\n", 200, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        app->newDocument(); // empty lists: the import is allowed
        import(c.file, c.bytes);
        ASSERT_EQ(site()->GetNOfPts(), 1);
        const ZcGePoint3d p = firstPoint(site());
        EXPECT_DOUBLE_EQ(p.x, c.x);
        EXPECT_DOUBLE_EQ(p.y, c.y);
        EXPECT_DOUBLE_EQ(p.z, 5.0);
    }
}

// The readers show no box: the command shows the failure that ended the read,
// after it, and then the count.
TEST_F(PointFileCommandsTest, TheCommandShowsTheFailureTheReaderReturned)
{
    // A GSI angle in mil: the reading ends with the reader's box.
    import("angles.gsi", "110001+00000012 21.105+00400000 22.104+09000000 31..00+00010000\r\n");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, L"Angle unit error");
    EXPECT_EQ(boxes()[0].detail, L"Error");
    EXPECT_TRUE(said(L"\n0 측점이 입력되었습니다."));
}

// A file is read by what it holds when its extension does not tell: an M5
// file named .m5 gives its points, not points at (1, 0, 0), (2, 0, 0) ...
TEST_F(PointFileCommandsTest, AFileNoReaderClaimsIsReadByItsContent)
{
    const std::string record =
        "For M5|Adr     7|PI1 CURB                      |Y         100.000 m   "
        "|X         200.000 m   |Z          10.000 m   |\r\n";
    import("survey.m5", record);
    ASSERT_EQ(site()->GetNOfPts(), 1);
    const ZcGePoint3d p = firstPoint(site());
    EXPECT_DOUBLE_EQ(p.x, 100.0);
    EXPECT_DOUBLE_EQ(p.y, 200.0);
    EXPECT_DOUBLE_EQ(p.z, 10.0);
}

TEST_F(PointFileCommandsTest, OpenNez2AppendsAndUndoesToItsMark)
{
    import("site.nez");
    const std::vector<std::wstring> before = handles();
    ui.clearTranscript();
    run(L"OpenNez2", {writeFile("more.nez", "4 130 210 13 GND\r\n5 140 215 14 GND\r\n")});
    EXPECT_EQ(site()->GetNOfPts(), 5) << "added to the list, not replacing it";
    EXPECT_EQ(handles().size(), 5u);
    EXPECT_FALSE(said(L"측점이 입력되었습니다")) << "OpenNez2 prints nothing of its own";

    run(L"OpenNez2", {L""});
    EXPECT_EQ(handles().size(), 5u) << "cancelled";

    run(L"UI");
    EXPECT_EQ(handles(), before) << "back to the mark set before the read";
}

TEST_F(PointFileCommandsTest, SaveNezWritesTheDrawingsPrecision)
{
    import("site.nez");
    struct Case {
        int lunits, luprec;
        const char* firstLine;
    };
    const Case cases[] = {
        {2, 2, "1 100.00 200.00 10.00 GND"},
        {4, 2, "1 100.0000 200.0000 10.0000 GND"},
        {2, 3, "1 100.000 200.000 10.000 GND"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstLine);
        setUnits(c.lunits, c.luprec);
        std::filesystem::remove(dir / "out.nez");
        run(L"SaveNez", {path("out")}); // the default extension is added
        const std::string text = readBytes(dir / "out.nez");
        EXPECT_EQ(text.substr(0, text.find_first_of("\r\n")), c.firstLine);
    }
}

TEST_F(PointFileCommandsTest, SaveNezCancelledWritesNoFileButKeepsThePrecision)
{
    import("site.nez");
    setUnits(2, 5);
    run(L"SaveNez", {L""});
    EXPECT_FALSE(std::filesystem::exists(dir / "out.nez"));
    EXPECT_EQ(site()->GetDistPrec(), 5) << "stored as the user's setting before the dialog";
}

TEST_F(PointFileCommandsTest, GetTopoRebuildsTheListsFromTheDrawing)
{
    import("site.nez");
    ASSERT_EQ(site()->addSegment(site()->pointHandles[0], site()->pointHandles[1], L"L_GND", false,
                                 false),
              0);
    site()->clearPointList();
    site()->segments.clear();
    ui.clearTranscript();
    run(L"GetTopo");
    EXPECT_EQ(site()->GetNOfPts(), 3);
    EXPECT_EQ(site()->segments.size(), 1u);
    EXPECT_EQ(commandLine(),
              L"\n측점 정보를 수집합니다...완료(3)\n현황선 정보를 수집합니다...완료(1)");
}

TEST_F(PointFileCommandsTest, ImportTopoMakesSurveyPointsOfPlainPoints)
{
    run(L"POINT", {L"5,5"});
    run(L"POINT", {L"7,9"});
    ui.clearTranscript();
    run(L"ImportTopo");
    EXPECT_EQ(site()->GetNOfPts(), 2);
    EXPECT_EQ(surveyPointHandles(db()).size(), 2u);
    EXPECT_EQ(
        commandLine(),
        L"\n측점 정보를 수집합니다...완료(측점=2)\n현황선 정보를 수집합니다...완료(현황선=0)");
}

// GetTopo and ImportTopo change a drawing only where its points and lines
// are not yet what they make of them: run on a drawing saved after an
// import, neither leaves it changed; a plain point, or a plain line between
// survey points, that ImportTopo takes in does.
TEST_F(PointFileCommandsTest, GetTopoAndImportTopoMarkOnlyAChange)
{
    struct Row {
        const char* name;
        std::vector<std::wstring> draw; // a command and its answers, before the save
        const wchar_t* command;
        bool changed;
    };
    const Row rows[] = {
        {"GetTopo, nothing new", {}, L"GetTopo", false},
        {"ImportTopo, nothing new", {}, L"ImportTopo", false},
        {"GetTopo beside a plain point", {L"POINT", L"5,5"}, L"GetTopo", false},
        {"ImportTopo of a plain point", {L"POINT", L"5,5"}, L"ImportTopo", true},
        {"ImportTopo of a plain line", {L"LINE", L"200,100", L"205,110", L""}, L"ImportTopo", true},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ZcApDocument* doc = app->newDocument();
        ASSERT_EQ(import("site.nez"), RTNORM);
        run(L"LINE", {L"205,110", L"190,120", L""});
        run(L"ImportTopo");
        ASSERT_EQ(site()->segments.size(), 1u);
        if (!r.draw.empty())
            run(r.draw[0], std::vector<std::wstring>(r.draw.begin() + 1, r.draw.end()));
        ASSERT_TRUE(app->saveDocument(doc, path("topo" + std::to_string(++n) + ".dxf")));
        ASSERT_FALSE(doc->isModified());
        run(r.command);
        EXPECT_EQ(doc->isModified(), r.changed);
        EXPECT_EQ(site()->GetNOfPts(), r.changed && r.draw[0] == L"POINT" ? 4 : 3);
    }
}

TEST_F(PointFileCommandsTest, StoreAddReadAndRemove)
{
    run(L"AddTopoData");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, sitemsg::kNoPointData);
    EXPECT_EQ(boxes()[0].value & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(storedPoints(db()), std::nullopt) << "nothing stored";

    import("site.nez");
    run(L"AddTopoData");
    EXPECT_TRUE(said(L"\n데이타를 DB에 삽입했습니다."));
    EXPECT_EQ(storedPoints(db()), listedHandles());

    site()->clearPointList();
    run(L"readTopoData");
    EXPECT_TRUE(said(L"\n측점=3, 현황선=0, 브레이크라인=0."));
    EXPECT_EQ(listedHandles(), surveyPointHandles(db()));

    run(L"DelTopoData");
    EXPECT_TRUE(said(L"\n데이타를 삭제했습니다."));
    EXPECT_EQ(storedPoints(db()), std::nullopt);
    run(L"readTopoData");
    EXPECT_TRUE(said(L"\nTopo 데이타가 없습니다."));
}

} // namespace
