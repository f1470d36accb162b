// StartupFilesTest.cpp - the start-up script byte for byte and the
// launcher's keys of the settings file.
#include "LauncherFixture.h"

#include "StartupFiles.h"

#include "HostText.h"

#include <algorithm>

namespace {

std::string rule()
{
    return ";;;" + std::string(76, '-') + "\r\n";
}

std::string ascii(const std::wstring& w)
{
    return hostWideToUtf8Lossy(w);
}

} // namespace

// The script of each edition, byte for byte: CR LF line ends, the XB
// editions load the profile plug-in first (ten lines), the XD editions do
// not (nine).
TEST_F(LauncherTest, ScriptOfEachEditionByteForByte)
{
    const struct {
        const launcher::Edition& edition;
        const wchar_t* release;
        bool profile;
    } cases[] = {
        {launcher::kTUVEL2020XB, L"Software\\ZWSOFT\\ZWCAD\\2020", true},
        {launcher::kTUVEL2019XD, L"Software\\ZWSOFT\\ZWCAD\\2019", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ascii(c.edition.name));
        registerHost(c.release);
        ASSERT_EQ(launch(c.edition), 0) << transcript;
        const std::string folder = ascii(launcher::scriptFolderForm(location));
        auto load = [&](const char* module) {
            return "    (zrxload\"" + folder + module + "\")\r\n";
        };
        const std::string expected =
            rule() + "(defun S::STARTUP ()\r\n" + "    (setvar \"CMDECHO\" 0)\r\n" +
            (c.profile ? load("TUVLProfile.zrx") : "") + load("TUVLSiteWork.zrx") +
            load("TUVLDtm.zrx") + load("TUVLReactors.zrx") + "    (setvar \"CMDECHO\" 1)\r\n" +
            "    (princ)\r\n" + ")\r\n";
        const std::string script = readBytes(scriptFile());
        EXPECT_EQ(script, expected);
        EXPECT_EQ(std::count(script.begin(), script.end(), '\n'), c.profile ? 10 : 9);
    }
}

// The folder goes into the load lines with its slashes turned and nothing
// else changed, except what would end the string: a quote in a folder name
// cannot add code to the script.
TEST(StartupScript, LoadLinesQuoteTheFolder)
{
    struct Case {
        const wchar_t* location;
        const wchar_t* siteWorkLine;
    };
    const Case cases[] = {
        {L"C:\\CAD\\", L"    (zrxload\"C:/CAD/TUVLSiteWork.zrx\")"},
        {L"C:\\Program Files\\ZWCAD 2020\\",
         L"    (zrxload\"C:/Program Files/ZWCAD 2020/TUVLSiteWork.zrx\")"},
        {L"C:\\a\")(command \"shell\" \"x\")(\"\\",
         L"    (zrxload\"C:/a\\\")(command \\\"shell\\\" \\\"x\\\")(\\\"/TUVLSiteWork.zrx\")"},
        {L"C:\\a\nb\t\x01\\", L"    (zrxload\"C:/a\\nb\\t\x01/TUVLSiteWork.zrx\")"},
        {L"D:\\캐드\\", L"    (zrxload\"D:/캐드/TUVLSiteWork.zrx\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hostWideToUtf8Lossy(c.location));
        const auto lines = launcher::startupScriptLines(c.location, false);
        ASSERT_EQ(lines.size(), 10u);
        EXPECT_EQ(lines[4], c.siteWorkLine);
        EXPECT_TRUE(lines[launcher::kProfileLinePosition].empty());
    }
}

TEST(StartupScript, RecognisesOnlyTheLaunchersOwnScript)
{
    std::string ours;
    for (const auto& line : launcher::startupScriptLines(L"C:\\CAD\\", true))
        ours += hostWideToUtf8Lossy(line) + "\r\n";
    EXPECT_TRUE(launcher::isLauncherScript(ours));
    EXPECT_FALSE(launcher::isLauncherScript(""));
    EXPECT_FALSE(launcher::isLauncherScript("(defun S::STARTUP () (princ))\r\n"));
    EXPECT_FALSE(launcher::isLauncherScript(ours.substr(0, 60)));
}

TEST(SettingsFile, DefaultClassColours)
{
    const int expected[] = {2,   3,   4,   150, 37,  45,  35,  30,  1,   116,
                            126, 136, 146, 156, 166, 176, 186, 196, 206, 216};
    for (int n = 0; n < 20; ++n)
        EXPECT_EQ(launcher::defaultClassColor(n), expected[n]) << "Color" << n;
}

TEST_F(LauncherTest, FreshSettingsFileGetsEveryLauncherKey)
{
    registerHost();
    ASSERT_EQ(launch(), 0);
    EXPECT_EQ(setting(L"AcadLocation", L"Path"), location);
    EXPECT_EQ(setting(L"MenuFile", L"Path"), roamable + L"Support\\TUVEL");
    for (int n = 0; n < 19; ++n)
        EXPECT_EQ(setting(L"ClassColor", hostFormat(L"Color%d", n).c_str()),
                  hostFormat(L"%d", launcher::defaultClassColor(n)));
    EXPECT_EQ(setting(L"ClassColor", L"Color19"), L"(none)");
    EXPECT_EQ(setting(L"SlpRptFrame", L"Path"), location + L"TVLX\\SlopeRptFrame.dwg");
    EXPECT_EQ(setting(L"SlpDrawFrame", L"Path"), location + L"TVLX\\SlopeDrawFrame.dwg");
    EXPECT_EQ(setting(L"SlpCalcFrame", L"Path"), location + L"TVLX\\SlopeCalcFrame.dwg");
}

// The user's colours and frames stay; an emptied key gets its default back;
// the two path keys follow the installation at every run; Color19 is never
// written, not even where it is empty.
TEST_F(LauncherTest, SettingsKeepTheUsersValues)
{
    const auto file = home / "TUVEL.ini";
    std::string bytes;
    ASSERT_TRUE(hostWideToAnsi(L"[AcadLocation]\r\nPath=C:\\Old\\\r\n"
                               L"[ClassColor]\r\nColor5=7\r\nColor6=\r\nColor19=\r\n"
                               L"[SlpRptFrame]\r\nPath=D:\\frames\\mine.dwg\r\n"
                               L"[SlopeInfo]\r\nWorker=홍길동\r\n",
                               bytes));
    writeBytes(file, bytes);
    const std::wstring ini = hostWindowsPath(file.string());
    ASSERT_TRUE(launcher::updateSettingsFile(ini, L"C:\\CAD\\", L"C:\\Users\\me\\Support\\"));
    auto get = [&](const wchar_t* section, const wchar_t* key) {
        wchar_t buf[1024] = {};
        GetPrivateProfileStringW(section, key, L"(none)", buf, 1024, ini.c_str());
        return std::wstring(buf);
    };
    EXPECT_EQ(get(L"AcadLocation", L"Path"), L"C:\\CAD\\");
    EXPECT_EQ(get(L"MenuFile", L"Path"), L"C:\\Users\\me\\Support\\");
    EXPECT_EQ(get(L"ClassColor", L"Color5"), L"7");
    EXPECT_EQ(get(L"ClassColor", L"Color6"), L"35");
    EXPECT_EQ(get(L"ClassColor", L"Color19"), L"");
    EXPECT_EQ(get(L"SlpRptFrame", L"Path"), L"D:\\frames\\mine.dwg");
    EXPECT_EQ(get(L"SlpDrawFrame", L"Path"), L"C:\\CAD\\TVLX\\SlopeDrawFrame.dwg");
    EXPECT_EQ(get(L"SlopeInfo", L"Worker"), L"홍길동");
}
