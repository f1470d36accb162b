// ModuleTest.cpp - the life of the survey-point plug-in in the host: its
// commands on the command stack, the survey database it creates, binds and
// frees, the geometry library's boxes, the drawing-load rebuild of the
// lists, the start-up script's retirement, and the save hook.
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "SiteWorkMessages.h"
#include "SiteModuleFixture.h"
#include "SiteSetup.h"
#include "TrigoMessage.h"

namespace {

using ModuleTest = SiteModuleTest;

// Walks the host's command stack with its iterator and keeps the entries of one group, so the
// comparison covers the order of registration as well as the names. The second half unloads the
// module and looks the names up again.
TEST_F(ModuleTest, FifteenCommandsInTheirOrderAndGoneAfterUnload)
{
    struct Entry {
        std::wstring local, global;
    };
    std::vector<Entry> found;
    // The caller owns the iterator that the host hands out; the unique_ptr frees it at the end of
    // the test, on a failed ASSERT too.
    std::unique_ptr<ZcEdCommandIterator> it(zcedRegCmds->iterator());
    for (; !it->done(); it->next())
        if (std::wstring(it->commandGroup()) == L"OMDTUVLSite")
            found.push_back({it->command()->localName(), it->command()->globalName()});
    const std::vector<std::wstring> locals = {L"QEntity",           L"OpenNez2",     L"SaveNez",
                                              L"GetTopo",           L"ImportTopo",   L"UI",
                                              L"CmdList",           L"AddPt",        L"AddTopoData",
                                              L"DelTopoData",       L"readTopoData", L"DelPts",
                                              L"OpenSurvPointFile", L"PtList",       L"TUVLHelp"};
    // Must be an ASSERT: the loop below indexes found by the positions of locals, so a shorter
    // list would be read past its end.
    ASSERT_EQ(found.size(), locals.size());
    for (std::size_t i = 0; i < locals.size(); ++i) {
        EXPECT_EQ(found[i].local, locals[i]);
        // Global names are an underscore and the local name, as in DelPts and _DelPts. Index 10 is
        // the exception: readTopoData begins with a small letter, its global name _ReadTopoData
        // with a capital.
        EXPECT_EQ(found[i].global, i == 10 ? L"_ReadTopoData" : L"_" + locals[i]);
    }

    ASSERT_TRUE(app->unloadModule(siteModulePath()));
    EXPECT_EQ(zcedRegCmds->lookupGlobalCmd(L"_OpenSurvPointFile"), nullptr);
    EXPECT_EQ(zcedRegCmds->lookupGlobalCmd(L"_ReadTopoData"), nullptr);
    EXPECT_FALSE(said(L"left command")) << "the module removed its own commands";
    EXPECT_EQ(run(L"DelPts"), RTERROR);
}

// Checks the database's fields against what the system itself reports, then unloads and loads the
// module again. The pointer s belongs to the first load and must not be used once the module is
// unloaded; the code after that asks for the database anew.
TEST_F(ModuleTest, SurveyDatabaseCreatedBoundAndFreed)
{
    CSiteWork* s = site();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetPDoc(), app->currentDocument());
    EXPECT_EQ(std::wstring(s->appName), L"QUARVELO");
    wchar_t windows[1024];
    GetWindowsDirectoryW(windows, 1024);
    EXPECT_EQ(std::wstring(s->iniPath), std::wstring(windows) + L"\\TUVEL.ini");
    wchar_t program[1024];
    GetModuleFileNameW(nullptr, program, 1024);
    const std::wstring folder = s->installDir;
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), L'\\');
    // rfind with start position 0 can match at index 0 only, so this is a prefix test: the folder
    // has to be the beginning of the program's full path.
    EXPECT_EQ(std::wstring(program).rfind(folder, 0), 0u) << "the folder of the host's program";

    ASSERT_TRUE(app->unloadModule(siteModulePath()));
    EXPECT_EQ(GetQVMain(), nullptr);
    // Loading again makes a new database, bound to the current drawing.
    app->newDocument();
    // The drawing was made while the module was unloaded, so no event of that drawing could have
    // bound the database; the binding checked below has to come from the load itself.
    ASSERT_TRUE(app->loadModule(siteModulePath()));
    ASSERT_NE(site(), nullptr);
    EXPECT_EQ(site()->GetPDoc(), app->currentDocument());
}

TEST_F(ModuleTest, GeometryBoxesReachTheHostWhileLoaded)
{
    TrigoMessageBox(L"Trigo", L"while loaded", TrigoMessageKind::Error);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, L"while loaded");
    // The mask leaves only the icon bits of the box's flags, so the check does not depend on which
    // buttons the box has.
    EXPECT_EQ(boxes()[0].value & MB_ICONMASK, MB_ICONERROR);

    ASSERT_TRUE(app->unloadModule(siteModulePath()));
    // The library must still answer its caller when no host box is connected: it returns the OK
    // answer at once and shows nothing.
    EXPECT_EQ(TrigoMessageBox(L"Trigo", L"after unload", TrigoMessageKind::Error), kTrigoAnswerOk);
    EXPECT_FALSE(said(L"after unload")) << "the silent default is back";
}

// The survey database is bound to the drawing its lists describe, however
// that drawing became current: made with NEW, opened, or current again when
// another one closed. A closed drawing is never left bound.
TEST_F(ModuleTest, BindingFollowsTheDrawingTheListsDescribe)
{
    ZcApDocument* first = app->currentDocument();
    ASSERT_EQ(site()->GetPDoc(), first);
    import("a.nez");
    // Saved now because this drawing is closed further down and then opened again from the file.
    ASSERT_TRUE(app->saveDocument(first, path("a.dxf")));
    ZcApDocument* second = app->newDocument();
    EXPECT_EQ(site()->GetPDoc(), second) << "a drawing made with NEW";
    app->closeDocument(second);
    EXPECT_EQ(site()->GetPDoc(), first) << "the drawing current again";
    app->closeDocument(first);
    ZcApDocument* left = app->currentDocument();
    // The closed document's pointer is compared as an address only; it must not be dereferenced
    // after the close.
    EXPECT_NE(site()->GetPDoc(), first) << "a closed drawing";
    // The expected value is whatever the host calls current after the close, so the check also
    // holds if that is no drawing at all.
    EXPECT_EQ(site()->GetPDoc(), left);
    ZcApDocument* opened = app->openDocument(path("a.dxf"));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(site()->GetPDoc(), opened) << "a drawing opened";
    EXPECT_EQ(listedHandles(), surveyPointHandles(opened->database()));
    // Lists that are the drawing's bind it at its save, however the binding
    // stood (a rebuild that failed when it became current).
    site()->SetPDoc(nullptr);
    // Takes the stored record out of the drawing, so that the store found after the save must have
    // been written by that save.
    run(L"DelTopoData");
    ASSERT_TRUE(app->saveDocument(opened));
    EXPECT_EQ(site()->GetPDoc(), opened);
    EXPECT_EQ(storedPoints(opened->database()), surveyPointHandles(opened->database()));
}

// ---- Drawing load ------------------------------------------------------------

TEST_F(ModuleTest, EmptyDrawingWithEmptyListsRebuildsNothing)
{
    app->newDocument();
    EXPECT_FALSE(said(sitemsg::kCollectingPoints));
}

// Both drawings hold three survey points, so a comparison of counts would take a's lists for b's.
// Only the handles tell them apart, and b has to get lists of its own when it is opened.
TEST_F(ModuleTest, LoadedDrawingWithOtherPointsOfTheSameCountIsRebuilt)
{
    // Two drawings of three survey points each; b's begin after a line, so
    // their handles differ from a's.
    import("a.nez");
    run(L"SAVEAS", {path("a.dxf")});
    app->newDocument();
    ASSERT_EQ(site()->GetNOfPts(), 0) << "a new drawing has no survey points";
    run(L"LINE", {L"0,0", L"1,1", L""});
    import("b.nez", "7 300 400 1 X\r\n8 310 400 2 X\r\n9 320 410 3 X\r\n");
    run(L"SAVEAS", {path("b.dxf")});
    // Closes from the back and asks for the list again on each pass, since every close changes it.
    while (!app->documents().empty())
        app->closeDocument(app->documents().back());

    ASSERT_NE(app->openDocument(path("a.dxf")), nullptr);
    const std::vector<std::wstring> aPoints = surveyPointHandles(db());
    EXPECT_EQ(listedHandles(), aPoints);
    ui.clearTranscript();
    ASSERT_NE(app->openDocument(path("b.dxf")), nullptr);
    const std::vector<std::wstring> bPoints = surveyPointHandles(db());
    ASSERT_EQ(bPoints.size(), aPoints.size());
    // Precondition of the next check: with equal handles in both drawings, lists left over from a
    // would pass as b's.
    ASSERT_NE(bPoints, aPoints);
    EXPECT_EQ(listedHandles(), bPoints) << "no handle of a is kept for b";
    // The transcript was cleared just before b was opened, so this is the whole output of one
    // rebuild: three points collected and no segments.
    EXPECT_EQ(commandLine(), std::wstring(sitemsg::kCollectingPoints) + L"...완료(3)" +
                                 sitemsg::kCollectingSegments + L"...완료(0)");
}

TEST_F(ModuleTest, DrawingOpenedWhileTheListsAreEmptyIsListed)
{
    import("a.nez");
    run(L"SAVEAS", {path("a.dxf")});
    while (!app->documents().empty())
        app->closeDocument(app->documents().back());
    // Puts an empty drawing in front, so that the opening below starts from empty lists and not
    // from lists that already name a's points.
    app->newDocument();
    ASSERT_EQ(site()->GetNOfPts(), 0) << "a new drawing has no survey points";
    ASSERT_NE(app->openDocument(path("a.dxf")), nullptr);
    EXPECT_EQ(listedHandles(), surveyPointHandles(db()));
    EXPECT_EQ(listedHandles().size(), 3u);
}

// The counterpart of the rebuild test: a copied file carries the same handles, so the lists
// already describe the drawing and the collecting message must not appear.
TEST_F(ModuleTest, LoadedDrawingWithTheListedPointsKeepsTheLists)
{
    import("a.nez");
    run(L"SAVEAS", {path("a.dxf")});
    std::filesystem::copy_file(dir / "a.dxf", dir / "copy.dxf");
    ui.clearTranscript();
    ASSERT_NE(app->openDocument(path("copy.dxf")), nullptr);
    EXPECT_FALSE(said(sitemsg::kCollectingPoints));
    EXPECT_EQ(listedHandles(), surveyPointHandles(db()));
}

// ---- Start-up script -----------------------------------------------------------

struct ScriptCase {
    const char* name;
    const char* script; // null: no zwcad.lsp
    const char* backup; // null: no zwcad.lsp.tuvel-backup
    // Null in either of the two fields for the state afterwards means that the file must not
    // exist.
    const char* scriptAfter;
    const char* backupAfter;
};

// These three strings have to be named objects defined ahead of kScriptCases: the table keeps the
// pointers from their c_str(), and globals of one source file are initialised in the order of
// their definition.
const std::string kLaunchers = std::string(siteplugin::launcherScriptSignature()) +
                               "    (zrxload\"/cad/TUVLSiteWork.zrx\")\r\n)\r\n";
const std::string kUsers = "(princ \"mine\")\r\n";
// Ends its lines with a bare line feed, where the strings above use carriage return and line feed.
const std::string kLaunchersWithLf =
    ";;;" + std::string(76, '-') + "\n(defun S::STARTUP ()\n    (setvar \"CMDECHO\" 0)\n";

const ScriptCase kScriptCases[] = {
    {"the launcher's script goes", kLaunchers.c_str(), nullptr, nullptr, nullptr},
    {"the user's script stays", kUsers.c_str(), nullptr, kUsers.c_str(), nullptr},
    {"the user's script comes back from its backup", kLaunchers.c_str(), kUsers.c_str(),
     kUsers.c_str(), nullptr},
    {"a user's script and a backup both stay", kUsers.c_str(), "(older)", kUsers.c_str(),
     "(older)"},
    {"a lone backup comes back", nullptr, kUsers.c_str(), kUsers.c_str(), nullptr},
    {"other line ends are not the launcher's", kLaunchersWithLf.c_str(), nullptr,
     kLaunchersWithLf.c_str(), nullptr},
};

// Each row lays out the script and its backup, makes a new drawing, which is what sets the
// start-up check going, and compares both files with the row.
TEST_F(ModuleTest, StartupScriptFollowsTheLaunchersRule)
{
    const std::filesystem::path support = dir / "cad" / "Support";
    writeSettings(host::utf8ToWide((dir / "cad").string()) + L"\\");
    // A missing file gives nullopt, which differs from an empty file. The binary mode keeps the
    // line ends as they are on disk, which the row about line ends depends on.
    auto read = [](const std::filesystem::path& p) -> std::optional<std::string> {
        if (!std::filesystem::exists(p))
            return std::nullopt;
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Removes the file first, so nothing from the previous row is left when bytes is null.
    // writeFile takes a name relative to the test folder, hence the conversion, for example to
    // cad/Support/zwcad.lsp.
    auto put = [&](const std::filesystem::path& p, const char* bytes) {
        std::filesystem::remove(p);
        if (bytes)
            writeFile(std::filesystem::relative(p, dir).string(), bytes);
    };
    auto expected = [](const char* bytes) {
        return bytes ? std::optional<std::string>(bytes) : std::nullopt;
    };
    for (const ScriptCase& c : kScriptCases) {
        SCOPED_TRACE(c.name);
        put(support / "zwcad.lsp", c.script);
        put(support / "zwcad.lsp.tuvel-backup", c.backup);
        app->newDocument();
        EXPECT_EQ(read(support / "zwcad.lsp"), expected(c.scriptAfter));
        EXPECT_EQ(read(support / "zwcad.lsp.tuvel-backup"), expected(c.backupAfter));
    }
}

TEST_F(ModuleTest, StartupScriptUntouchedWithoutSettings)
{
    // Without the settings file the host's folder is unknown; nothing is
    // looked for relative to the folder the host runs in.
    writeFile("XXXSupport/zwcad.lsp", kLaunchers);
    const std::filesystem::path cwd = std::filesystem::current_path();
    // The working folder belongs to the whole process, so it is changed for the one call and put
    // back before the check; later tests would otherwise run in this test's folder.
    std::filesystem::current_path(dir);
    app->newDocument();
    std::filesystem::current_path(cwd);
    EXPECT_TRUE(std::filesystem::exists(dir / "XXXSupport" / "zwcad.lsp"));
}

// ---- Save hook ------------------------------------------------------------------

TEST_F(ModuleTest, SaveWritesTheStoreOfTheDrawingItsListsDescribe)
{
    import("a.nez");
    ZcApDocument* bound = app->currentDocument();
    ASSERT_TRUE(app->saveDocument(bound, path("a.dxf")));
    const std::vector<std::wstring> points = surveyPointHandles(bound->database());
    EXPECT_EQ(storedPoints(bound->database()), points);

    ZcApDocument* other = app->newDocument();
    // A point drawn with the host's own command is not a survey point, so the drawing has an
    // entity but nothing for the store.
    run(L"POINT", {L"5,5"});
    ASSERT_TRUE(app->saveDocument(other, path("b.dxf")));
    EXPECT_EQ(storedPoints(other->database()), std::nullopt) << "no survey points to store";

    // The lists describe the other drawing (no points) until the save makes
    // the bound drawing current: then they are its own again, and so is
    // its store.
    ASSERT_TRUE(app->saveDocument(bound));
    EXPECT_EQ(storedPoints(bound->database()), points);
    // Saving a drawing that is not current makes it current for the length of the save only; the
    // host then returns to the other one.
    EXPECT_EQ(app->currentDocument(), other);
    EXPECT_TRUE(listedHandles().empty()) << "the other drawing's lists once it is current again";
}

// Survey points erased by the host's own command leave the lists naming
// them: the save keeps the store as it was and says how to mend the lists,
// after which the store follows the drawing.
TEST_F(ModuleTest, SkippedStoreNamesTheWayOut)
{
    import("a.nez");
    ASSERT_TRUE(app->saveDocument(app->currentDocument(), path("a.dxf")));
    const std::vector<std::wstring> points = surveyPointHandles(db());
    ASSERT_EQ(points.size(), 3u);
    run(L"ERASE", {L"200,100", L""});
    // Makes sure that the pick hit exactly one survey point, three becoming two; without it the
    // lists would still be right and the save would have nothing to skip.
    ASSERT_EQ(surveyPointHandles(db()).size(), 2u);
    ui.clearTranscript();
    ASSERT_TRUE(app->saveDocument(app->currentDocument()));
    EXPECT_TRUE(said(L"\n도면 a.dxf 의 측점 데이타를 저장하지 않았습니다: 측점 목록에 지워진 "
                     L"측점이 있습니다. GetTopo 명령으로 도면을 다시 읽은 뒤 저장하세요."));
    // The store still has all three handles, the erased point's among them: a skipped store is
    // left whole and not cut down to what remains.
    EXPECT_EQ(storedPoints(db()), points);
    run(L"GetTopo");
    ASSERT_TRUE(app->saveDocument(app->currentDocument()));
    EXPECT_EQ(storedPoints(db()), surveyPointHandles(db()));
}

// The handle list alone decides whether the store is written. An emptied map does not stop it, and
// a map that agrees with a wrong list does not let it through.
TEST_F(ModuleTest, SaveTellsTheListedPointsFromOthersWhetherOrNotTheHandleMapAgrees)
{
    struct Case {
        const char* name;
        void (*change)(CSiteWork&);
        bool written;
    };
    // A handle of no entity of the drawing in the first point's place.
    constexpr const wchar_t* kNone = L"FFFFFF";
    const Case cases[] = {
        {"the lists as the import made them", [](CSiteWork&) {}, true},
        {"the handle map out of step with the list", [](CSiteWork& s) { s.handleToIndex.clear(); },
         true},
        {"a listed handle that names nothing, the map in step",
         [](CSiteWork& s) {
             // The old key has to be erased while pointHandles[0] still holds it; the last line of
             // this change overwrites that entry.
             s.handleToIndex.erase(s.pointHandles[0].str());
             s.handleToIndex[kNone] = 0;
             s.pointHandles[0] = kNone;
         },
         false},
        {"a listed handle that names nothing, the map out of step",
         [](CSiteWork& s) { s.pointHandles[0] = kNone; }, false},
    };
    import("a.nez");
    ZcApDocument* bound = app->currentDocument();
    const std::vector<std::wstring> points = surveyPointHandles(bound->database());
    // Copies of the lists as imported. The changes edit the live database, so each row starts by
    // putting these back.
    const std::vector<CString> list = site()->pointHandles;
    const std::map<std::wstring, int> map = site()->handleToIndex;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the store of the previous row, so that a store found after the save belongs to
        // this row.
        run(L"DelTopoData");
        ASSERT_EQ(storedPoints(bound->database()), std::nullopt);
        site()->pointHandles = list;
        site()->handleToIndex = map;
        c.change(*site());
        ui.clearTranscript();
        // The save itself succeeds in every row: stale lists cost the drawing its store and bring
        // a message, but do not stop the file from being written.
        ASSERT_TRUE(app->saveDocument(bound, path("a.dxf")));
        if (c.written)
            EXPECT_EQ(storedPoints(bound->database()), points);
        else
            EXPECT_EQ(storedPoints(bound->database()), std::nullopt);
        EXPECT_EQ(said(L"\n도면 a.dxf 의 측점 데이타를 저장하지 않았습니다: 측점 목록에 지워진 "
                       L"측점이 있습니다."),
                  !c.written);
    }
}

TEST_F(ModuleTest, SaveHookWritesTheDocumentBeingSavedNotTheCurrentOne)
{
    import("a.nez");
    ZcApDocument* bound = app->currentDocument();
    ASSERT_TRUE(app->saveDocument(bound, path("a.dxf")));
    std::filesystem::copy_file(dir / "a.dxf", dir / "copy.dxf");
    run(L"DelTopoData");
    ASSERT_EQ(storedPoints(bound->database()), std::nullopt);

    // The copy has the same points: the lists stay, and it becomes current.
    ZcApDocument* copy = app->openDocument(path("copy.dxf"));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(app->currentDocument(), copy);
    // The save message goes straight to the module. A save through the host would first make this
    // drawing current, and the test could not show that the hook uses the document it is handed.
    EXPECT_EQ(sendToModule(ZcRx::kSaveMsg, bound), 0);
    EXPECT_EQ(storedPoints(bound->database()), surveyPointHandles(bound->database()));
}

// A store that cannot be written stops the save, which would otherwise
// write the drawing without its survey lists; no points to store is no
// failure.
TEST_F(ModuleTest, SaveFailsWhenTheStoreCannotBeWritten)
{
    ZcApDocument* bound = app->currentDocument();
    EXPECT_EQ(sendToModule(ZcRx::kSaveMsg, bound), ZcRx::kRetOK) << "no points, nothing to store";
    import("a.nez");
    ASSERT_TRUE(app->saveDocument(bound, path("a.dxf")));
    const std::string saved = testsupport::readBytes(dir / "a.dxf");

    // Held open by other code, the named object dictionary takes no store.
    ZcDbDictionary* nod = nullptr;
    // The open for write is held until the close further down, and meanwhile the module cannot
    // open the dictionary itself. The checks in between are EXPECTs, so a failed one does not
    // leave the test with the dictionary still open.
    ASSERT_EQ(db()->getNamedObjectsDictionary(nod, ZcDb::kForWrite), Zcad::eOk);
    EXPECT_EQ(sendToModule(ZcRx::kSaveMsg, bound), ZcRx::kRetError);
    ui.clearTranscript();
    EXPECT_FALSE(app->saveDocument(bound));
    EXPECT_TRUE(said(L"module TUVLSiteWork.zrx could not store its data in it; the file is left "
                     L"as it was."))
        << host::wideToUtf8(transcript());
    // Byte for byte the earlier file: the refusal has to come before the host touches the file on
    // disk.
    EXPECT_EQ(testsupport::readBytes(dir / "a.dxf"), saved);
    nod->close();
    EXPECT_TRUE(app->saveDocument(bound));
    EXPECT_EQ(storedPoints(bound->database()), surveyPointHandles(bound->database()));
}

// ---- Paths --------------------------------------------------------------------------

TEST(SitePathsTest, ProgramFolderEndsWithItsBackslash)
{
    struct Case {
        const wchar_t* program;
        const wchar_t* folder;
    };
    // The folder is everything up to and including the last backslash. A path with no backslash,
    // or with one only as its first character, comes back unchanged, so a caller cannot count on a
    // closing backslash for such input.
    const Case cases[] = {
        {L"C:\\Prog\\ZWCAD\\ZWCAD.exe", L"C:\\Prog\\ZWCAD\\"},
        {L"\\home\\me\\cad\\cadhost", L"\\home\\me\\cad\\"},
        {L"ZWCAD.exe", L"ZWCAD.exe"},
        {L"\\cadhost", L"\\cadhost"}, // the first character is not looked at
        {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(siteplugin::programFolder(c.program), c.folder) << host::wideToUtf8(c.program);
}

// A field of 8 holds 7 characters and the terminator, so seven digits fit and eight do not.
TEST(SitePathsTest, TextTooLongForItsFieldLeavesItEmpty)
{
    wchar_t field[8] = L"old";
    EXPECT_TRUE(siteplugin::copyWhole(field, 8, L"1234567"));
    EXPECT_EQ(std::wstring(field), L"1234567");
    EXPECT_FALSE(siteplugin::copyWhole(field, 8, L"12345678"));
    // The field held 1234567 before the failed call, so an empty field shows that a failure clears
    // it instead of keeping the old text or a cut one.
    EXPECT_EQ(std::wstring(field), L"");
}

class LongWindowsFolderTest : public SiteModuleTest {
protected:
    // Set in the constructor because it runs before SetUp: the module must not be loaded until the
    // test has changed the Windows folder, from which the settings path is made at load.
    LongWindowsFolderTest() { loadAtStart = false; }
};

TEST_F(LongWindowsFolderTest, SettingsPathThatDoesNotFitIsLeftEmpty)
{
    // Three nested folders add over 300 characters to the path, while each name stays at 100,
    // within the usual limit of 255 for a single name.
    const std::string part(100, 'w');
    const std::string longDir = (dir / part / part / part).string();
    std::filesystem::create_directories(longDir);
    hostSetWindowsDir(longDir);
    const bool loaded = app->loadModule(siteModulePath());
    // Put back before the ASSERT, which leaves the test when it fails and would hand the long
    // folder on to later tests; that is why the result of the load is kept in a variable.
    hostSetWindowsDir("");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(std::wstring(site()->iniPath), L"");
    EXPECT_TRUE(said(L"설정 파일 경로가 너무 길어 사용할 수 없습니다: "));
}

} // namespace
