// ScriptHandoverTest.cpp - the start-up script as the launcher writes it is
// the one the survey-point plug-in takes away again.
//
// The launcher shares no code with the suite: each side spells the script's
// first lines itself. Here the two meet, so that a change to the launcher's
// script that the plug-in no longer knows fails a test instead of leaving
// the script to load the suite again at every start of the host.
#include "LauncherFixture.h"

#include "SiteSetup.h"

namespace {

struct EditionCase {
    const char* name;
    const launcher::Edition* edition;
    const wchar_t* release;
};

const EditionCase kEditions[] = {
    {"XB, with the profile line", &launcher::kTUVEL2020XB, L"Software\\ZWSOFT\\ZWCAD\\2020"},
    {"XD, without it", &launcher::kTUVEL2019XD, L"Software\\ZWSOFT\\ZWCAD\\2019"},
};

} // namespace

TEST_F(LauncherTest, ThePluginRetiresTheScriptTheLauncherWrote)
{
    const std::wstring ini = hostWindowsPath(iniFile().string());
    for (const EditionCase& c : kEditions) {
        SCOPED_TRACE(c.name);
        registerHost(c.release);
        ASSERT_EQ(launch(*c.edition), 0) << transcript;
        // The stand-in host must be done before the next start, and before
        // the fixture removes the folder it writes in.
        EXPECT_FALSE(waitForStart(install).empty());
        std::filesystem::remove(install / "started.txt");
        ASSERT_TRUE(std::filesystem::exists(scriptFile()));
        siteplugin::retireStartupScript(ini);
        EXPECT_FALSE(std::filesystem::exists(scriptFile()));
    }
}

TEST_F(LauncherTest, ThePluginPutsBackTheScriptTheLauncherMovedAside)
{
    const std::string users = "(princ \"mine\")\r\n";
    writeBytes(scriptFile(), users);
    registerHost();
    ASSERT_EQ(launch(), 0) << transcript;
    EXPECT_FALSE(waitForStart(install).empty());
    siteplugin::retireStartupScript(hostWindowsPath(iniFile().string()));
    EXPECT_EQ(readBytes(scriptFile()), users);
    EXPECT_FALSE(std::filesystem::exists(install / "Support" / "zwcad.lsp.tuvel-backup"));
}
