// LauncherTest.cpp - the launch as a user sees it: the registry look-up with
// each of its messages, the files written and the start of the host.
#include "LauncherFixture.h"

#include "RegistryReader.h"

#include <sys/stat.h>

using launcher::kTUVEL2020XB;

namespace {

const char* const kSplashSteps = "[Splash 0..100] 0\n"
                                 "[Splash] 8\n[Splash] 16\n[Splash] 24\n[Splash] 32\n"
                                 "[Splash] 40\n[Splash] 48\n[Splash] 56\n[Splash] 64\n"
                                 "[Splash] 72\n[Splash] 80\n[Splash] 88\n[Splash] 96\n"
                                 "[Splash] 100\n";

std::string failedLookUp(const char* message)
{
    return std::string("[Splash 0..100] 0\n[MessageBox \"TUVEL2020XB\" error] ") + message +
           "\n[Splash closed]\n";
}

} // namespace

TEST_F(LauncherTest, StartsTheHostWithTheScriptAndSettingsInPlace)
{
    registerHost();
    EXPECT_EQ(launch(), 0);
    EXPECT_EQ(transcript, std::string(kSplashSteps) + "[Splash closed]\n");
    EXPECT_EQ(waitForStart(install), (install / "UserDataCache").string() + "\n/nologo\n");
    EXPECT_TRUE(std::filesystem::exists(scriptFile()));
    EXPECT_EQ(setting(L"AcadLocation", L"Path"), location);
    EXPECT_EQ(setting(L"MenuFile", L"Path"), roamable + L"Support\\TUVEL");
}

TEST_F(LauncherTest, XdEditionWritesItsMenuFolder)
{
    registerHost(L"Software\\ZWSOFT\\ZWCAD\\2019");
    EXPECT_EQ(launch(launcher::kTUVEL2019XD), 0);
    EXPECT_EQ(setting(L"MenuFile", L"Path"), roamable + L"Support\\");
}

// Each way the look-up can fail ends the run with its message, before
// anything is written or started.
TEST_F(LauncherTest, RegistryFailuresShowTheirMessageAndChangeNothing)
{
    const std::wstring release = L"Software\\ZWSOFT\\ZWCAD\\2020";
    const std::wstring profile = release + L"\\ko-KR";
    const std::wstring longLocation(256, L'x');
    struct Case {
        const char* name;
        std::function<void()> spoil; // applied to a complete registration
        const char* message;
    };
    const Case cases[] = {
        {"no release of the edition's year",
         [&] {
             RegDeleteKeyW(HKEY_CURRENT_USER, profile.c_str());
             RegDeleteKeyW(HKEY_CURRENT_USER, release.c_str());
         },
         "2-ZWCAD 레지스트리를 확인하세요!!"},
        {"CurVer missing",
         [&] {
             HKEY k;
             RegOpenKeyExW(HKEY_CURRENT_USER, release.c_str(), 0, KEY_ALL_ACCESS, &k);
             RegDeleteValueW(k, L"CurVer");
             RegCloseKey(k);
         },
         "3-ZWCAD 레지스트리를 확인하세요!!"},
        {"CurVer a number",
         [&] {
             HKEY k;
             DWORD v = 7;
             RegOpenKeyExW(HKEY_CURRENT_USER, release.c_str(), 0, KEY_ALL_ACCESS, &k);
             RegSetValueExW(k, L"CurVer", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), sizeof v);
             RegCloseKey(k);
         },
         "3-ZWCAD 레지스트리를 확인하세요!!"},
        {"CurVer empty", [&] { setText(HKEY_CURRENT_USER, release, L"CurVer", L""); },
         "3-ZWCAD 레지스트리를 확인하세요!!"},
        {"no profile key of the user",
         [&] { setText(HKEY_CURRENT_USER, release, L"CurVer", L"en-US"); },
         "4-ZWCAD 레지스트리를 확인하세요!!"},
        {"RoamableRootFolder empty",
         [&] { setText(HKEY_CURRENT_USER, profile, L"RoamableRootFolder", L""); },
         "5-ZWCAD 레지스트리를 확인하세요!!"},
        {"no profile key of the machine",
         [&] { RegDeleteKeyW(HKEY_LOCAL_MACHINE, profile.c_str()); },
         "7-ZWCAD 레지스트리를 확인하세요!!"},
        {"Location binary",
         [&] { setText(HKEY_LOCAL_MACHINE, profile, L"Location", location, REG_BINARY); },
         "8-ZWCAD 레지스트리를 확인하세요!!"},
        {"Location longer than 255 characters",
         [&] { setText(HKEY_LOCAL_MACHINE, profile, L"Location", longLocation); },
         "8-ZWCAD 레지스트리를 확인하세요!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(home / "registry");
        registerHost();
        c.spoil();
        EXPECT_EQ(launch(), 1);
        EXPECT_EQ(transcript, failedLookUp(c.message));
        EXPECT_FALSE(std::filesystem::exists(scriptFile()));
        EXPECT_FALSE(std::filesystem::exists(iniFile()));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(install / "started.txt"));
}

// Reading the installation is all the launcher does with the machine's key,
// so a user who may not change it can still launch.
TEST_F(LauncherTest, ReadsTheMachineKeyWithoutTheRightToChangeIt)
{
    registerHost();
    hostRegistrySetReadOnly(HKEY_LOCAL_MACHINE, true);
    hostRegistrySetReadOnly(HKEY_CURRENT_USER, true);
    EXPECT_EQ(launch(), 0) << transcript;
    hostRegistrySetReadOnly(HKEY_LOCAL_MACHINE, false);
    hostRegistrySetReadOnly(HKEY_CURRENT_USER, false);
    EXPECT_FALSE(waitForStart(install).empty());
}

TEST_F(LauncherTest, ReaderTakesTextsOfUpTo255CharactersUnexpanded)
{
    const std::wstring key = L"Software\\Test";
    setText(HKEY_CURRENT_USER, key, L"Longest", std::wstring(255, L'a'));
    setText(HKEY_CURRENT_USER, key, L"TooLong", std::wstring(256, L'a'));
    setText(HKEY_CURRENT_USER, key, L"Expand", L"%SystemRoot%\\x", REG_EXPAND_SZ);
    // A text stored without its terminator is taken from the bytes returned.
    HKEY k;
    RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_ALL_ACCESS, &k);
    RegSetValueExW(k, L"Bare", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"abc"),
                   3 * sizeof(wchar_t));
    RegCloseKey(k);

    launcher::CRegistryReader reg;
    ASSERT_TRUE(reg.Open(key));
    EXPECT_EQ(reg.ReadString(L"Longest", L"-"), std::wstring(255, L'a'));
    EXPECT_EQ(reg.ReadString(L"TooLong", L"-"), L"-");
    EXPECT_EQ(reg.ReadString(L"Expand", L"-"), L"%SystemRoot%\\x");
    EXPECT_EQ(reg.ReadString(L"Bare", L"-"), L"abc");
    EXPECT_EQ(reg.ReadString(L"Missing", L"-"), L"-");
    EXPECT_EQ(reg.lastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(reg.Open(L"Software\\None"));
    EXPECT_EQ(reg.lastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reg.keyPath(), key);
    reg.setRoot(HKEY_LOCAL_MACHINE);
    reg.Close();
    EXPECT_EQ(reg.root(), HKEY_CURRENT_USER);
    EXPECT_TRUE(reg.keyPath().empty());
}

// An installation folder on a drive: every path is formed by appending to
// it as the registry gives it, the working folder with its doubled
// backslash included.
TEST_F(LauncherTest, FolderOnADriveFormsEveryPathByAppending)
{
    const auto drive = home / "drives" / "c" / "CAD";
    std::filesystem::create_directories(drive / "Support");
    std::filesystem::create_directories(drive / "UserDataCache");
    writeStandInHost(drive);
    location = L"C:\\CAD\\";
    registerHost();
    EXPECT_EQ(launch(), 0) << transcript;
    EXPECT_EQ(waitForStart(drive), (drive / "UserDataCache").string() + "\n/nologo\n");
    const std::string script = readBytes(drive / "Support" / "zwcad.lsp");
    EXPECT_NE(script.find("    (zrxload\"C:/CAD/TUVLSiteWork.zrx\")\r\n"), std::string::npos);
    EXPECT_EQ(setting(L"AcadLocation", L"Path"), L"C:\\CAD\\");
    EXPECT_EQ(setting(L"SlpRptFrame", L"Path"), L"C:\\CAD\\TVLX\\SlopeRptFrame.dwg");
}

TEST_F(LauncherTest, ReportsAScriptThatCannotBeWrittenAndStillStartsTheHost)
{
    std::filesystem::remove_all(install / "Support");
    registerHost();
    EXPECT_EQ(launch(), 1);
    EXPECT_EQ(transcript, std::string(kSplashSteps) +
                              "[MessageBox \"TUVEL2020XB\" error] 시작 스크립트 파일을 쓸 수 "
                              "없습니다.\n" +
                              hostWideToUtf8Lossy(location) + "Support\\zwcad.lsp\n" +
                              "[Splash closed]\n");
    EXPECT_FALSE(waitForStart(install).empty());
    EXPECT_EQ(setting(L"AcadLocation", L"Path"), location);
}

// What stands where the start-up script goes and is no file is neither read
// nor written (a named pipe would hold the launch until someone wrote to
// it, /dev/zero would be read for ever): the launch says what it is, leaves
// it, and starts the host with its settings written.
TEST_F(LauncherTest, LeavesWhatIsNoFileWhereTheScriptGoes)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        void (*make)(const fs::path&);
        const char* kind;
        fs::file_type left;
    };
    const Case cases[] = {
        {"named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "이름 있는 파이프(FIFO)", fs::file_type::fifo},
        {"device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "장치",
         fs::file_type::character},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, "폴더",
         fs::file_type::directory},
        {"link loop",
         [](const fs::path& p) {
             fs::create_symlink(p.filename().string() + ".b", p);
             fs::create_symlink(p.filename(), p.string() + ".b");
         },
         "순환하는 심볼릭 링크", fs::file_type::symlink},
    };
    registerHost();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(scriptFile().string() + ".b");
        fs::remove_all(scriptFile());
        fs::remove(install / "started.txt");
        fs::remove(iniFile());
        c.make(scriptFile());
        EXPECT_EQ(launch(), 1);
        EXPECT_NE(transcript.find("[MessageBox \"TUVEL2020XB\" error] 시작 스크립트 파일을 쓸 수 "
                                  "없습니다.\n" +
                                  hostWideToUtf8Lossy(location) +
                                  "Support\\zwcad.lsp\n파일이 아니라 " + c.kind + "입니다.\n"),
                  std::string::npos)
            << transcript;
        // Left as it was: a loop is still the link it was made as.
        EXPECT_EQ(c.left == fs::file_type::symlink ? fs::symlink_status(scriptFile()).type()
                                                   : fs::status(scriptFile()).type(),
                  c.left);
        EXPECT_FALSE(fs::exists(install / "Support" / "zwcad.lsp.tuvel-backup"));
        EXPECT_FALSE(waitForStart(install).empty());
        EXPECT_EQ(setting(L"AcadLocation", L"Path"), location);
    }
}

TEST_F(LauncherTest, ReportsSettingsThatCannotBeWritten)
{
    std::filesystem::create_directories(iniFile()); // a folder where the file should be
    registerHost();
    EXPECT_EQ(launch(), 1);
    EXPECT_NE(transcript.find("[MessageBox \"TUVEL2020XB\" error] 설정 파일을 쓸 수 없습니다.\n" +
                              hostWideToUtf8Lossy(hostWindowsPath(iniFile().string())) + "\n"),
              std::string::npos)
        << transcript;
    EXPECT_TRUE(std::filesystem::exists(scriptFile()));
}

TEST_F(LauncherTest, ReportsAHostThatDoesNotStart)
{
    std::filesystem::remove(install / "ZWCAD");
    registerHost();
    EXPECT_EQ(launch(), 1);
    EXPECT_NE(transcript.find("[MessageBox \"TUVEL2020XB\" error] ZWCAD를 실행할 수 없습니다.\n" +
                              hostWideToUtf8Lossy(location) + "ZWCAD.exe\n[Splash closed]\n"),
              std::string::npos)
        << transcript;
}

// A start-up script of the user's is moved aside, not overwritten, and one
// kept aside already is never replaced.
TEST_F(LauncherTest, KeepsTheUsersOwnStartUpScript)
{
    const std::string users = "(princ \"mine\")\r\n";
    const auto backup = install / "Support" / "zwcad.lsp.tuvel-backup";
    writeBytes(scriptFile(), users);
    registerHost();
    ASSERT_EQ(launch(), 0) << transcript;
    EXPECT_EQ(readBytes(backup), users);
    const std::string ours = readBytes(scriptFile());
    EXPECT_TRUE(launcher::isLauncherScript(ours));

    // Launched again before the host loaded a drawing: our own script is
    // simply rewritten, the user's stays aside.
    ASSERT_EQ(launch(), 0) << transcript;
    EXPECT_EQ(readBytes(backup), users);
    EXPECT_EQ(readBytes(scriptFile()), ours);

    // Another script of the user's while the first is still aside: both stay.
    const std::string second = "(princ \"second\")\r\n";
    writeBytes(scriptFile(), second);
    EXPECT_EQ(launch(), 1);
    EXPECT_NE(transcript.find("[MessageBox \"TUVEL2020XB\" error] 사용자의 시작 스크립트를"),
              std::string::npos)
        << transcript;
    EXPECT_EQ(readBytes(backup), users);
    EXPECT_EQ(readBytes(scriptFile()), second);
}

// Launching twice rewrites the same script and path keys and leaves every
// other key of the settings file as it was.
TEST_F(LauncherTest, SecondLaunchChangesNothingElse)
{
    registerHost();
    ASSERT_EQ(launch(), 0);
    const std::string script = readBytes(scriptFile());
    const std::wstring ini = hostWindowsPath(iniFile().string());
    WritePrivateProfileStringW(L"SlopeInfo", L"Worker", L"홍길동", ini.c_str());
    WritePrivateProfileStringW(L"ClassColor", L"Color5", L"7", ini.c_str());
    const std::string settings = readBytes(iniFile());
    ASSERT_EQ(launch(), 0);
    EXPECT_EQ(readBytes(scriptFile()), script);
    EXPECT_EQ(readBytes(iniFile()), settings);
}
