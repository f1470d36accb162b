// InstallHostTest.cpp - the install step registers the host so that the
// launcher finds it, writes into it and starts it.
#include "LauncherFixture.h"

#include "InstallHost.h"
#include "RegistryReader.h"

namespace {

// Runs the install step in-process on argument strings and hands back its exit code, with what it
// printed in output. The tests then judge it by its effects: the files in the target folder, the
// registry keys, and whether a launch that never calls registerHost finds the new host.
int installHost(const std::vector<std::string>& args, std::string& output)
{
    // Empty input, so any read from it ends at once instead of waiting for a user.
    std::istringstream in;
    std::ostringstream out;
    int code = launcher::installHost(args, in, out);
    output = out.str();
    return code;
}

} // namespace

TEST_F(LauncherTest, InstalledHostIsFoundWrittenIntoAndStarted)
{
    const auto build = home / "build";
    writeStandInHost(build);
    std::filesystem::rename(build / "ZWCAD", build / "cadhost");
    // What the build's folder holds and whether a user gets it: the
    // plug-ins the start-up script loads and the libraries, not the modules
    // of the build's tests nor anything else.
    const struct {
        const char* name;
        bool installed;
    } files[] = {
        {"TUVLSiteWork.zrx", true},
        {"TUVLDtm.zrx", true},
        {"TUVLProfile.zrx", true},
        {"TUVLReactors.zrx", true},
        {"libhost.so", true},
        {"libZWQVUtil.so.1", true},
        {"HostOldModule.zrx", false},
        {"HostTestModule.zrx", false},
        {"SegmentTestModule.zrx", false},
        {"SiteTestModule.zrx", false},
        {"TerrainTestModule.zrx", false},
        {"notes.txt", false},
    };
    // Each file holds its own name, so the comparison after the install also catches contents
    // copied to the wrong name.
    for (const auto& f : files)
        writeBytes(build / f.name, f.name);
    writeBytes(build / "Support" / "acad.pat", "patterns");
    writeBytes(build / "TVLX" / "SlopeRptFrame.dxf", "frame");

    const auto target = home / "inst";
    std::string output;
    ASSERT_EQ(installHost({"--from", build.string(), target.string()}, output), 0) << output;
    for (const auto& f : files) {
        EXPECT_EQ(std::filesystem::exists(target / f.name), f.installed) << f.name;
        if (f.installed) {
            EXPECT_EQ(readBytes(target / f.name), f.name);
        }
    }
    // Four of the six installed files are .zrx modules; the two libraries are not counted.
    EXPECT_NE(output.find("with 4 plug-in module(s)"), std::string::npos) << output;
    EXPECT_EQ(readBytes(target / "Support" / "acad.pat"), "patterns");
    // The build has no such folder, so the install has to create it; the host is started in it.
    EXPECT_TRUE(std::filesystem::is_directory(target / "UserDataCache"));
    EXPECT_EQ(readBytes(target / "TVLX" / "SlopeRptFrame.dxf"), "frame");

    launcher::CRegistryReader reg;
    // The reader starts at the current user's root, while Location is a value of the machine's
    // key.
    reg.setRoot(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.Open(L"Software\\ZWSOFT\\ZWCAD\\2020\\ko-KR"));
    // The closing backslash matters because the launcher forms its paths by plain appending.
    EXPECT_EQ(reg.ReadString(L"Location", L""), hostWindowsPath(target.string()) + L"\\");

    ASSERT_EQ(launch(), 0) << transcript;
    EXPECT_EQ(waitForStart(target), (target / "UserDataCache").string() + "\n/nologo\n");
    EXPECT_TRUE(launcher::isLauncherScript(readBytes(target / "Support" / "zwcad.lsp")));
}

TEST_F(LauncherTest, InstallOfThe2019ReleaseServesIts2019Editions)
{
    const auto build = home / "build";
    writeStandInHost(build);
    std::filesystem::rename(build / "ZWCAD", build / "cadhost");
    std::string output;
    ASSERT_EQ(installHost({"--release", "2019", "--profile", "TUVEL", "--from", build.string(),
                           (home / "inst").string()},
                          output),
              0)
        << output;
    // The launcher takes the profile name from CurVer, so a profile other than ko-KR is found too.
    EXPECT_EQ(launch(launcher::kTUVEL2019XD), 0) << transcript;
    // Only the 2019 release is registered here, so the 2020 edition stops at its first look-up.
    EXPECT_EQ(launch(launcher::kTUVEL2020XD), 1);
    EXPECT_NE(transcript.find("2-ZWCAD 레지스트리를 확인하세요!!"), std::string::npos);
}

TEST_F(LauncherTest, InstallRefusesWrongArgumentsAndAMissingHost)
{
    struct Case {
        std::vector<std::string> args;
        int code;
        // Part of the expected output, searched for anywhere in it.
        const char* says;
    };
    const std::string target = (home / "inst").string();
    // Wrong arguments give 2; the last case is well formed but names a folder without a host
    // program, which gives 1.
    const Case cases[] = {
        {{}, 2, "the installation folder is missing"},
        {{"--release", "2018", target}, 2, "the release must be 2020 or 2019"},
        {{"--profile", "a\\b", target}, 2, "the profile must be a name without separators"},
        {{"--from"}, 2, "--from needs a value"},
        {{"--bogus", target}, 2, "unknown option '--bogus'"},
        {{"--from", home.string(), target}, 1, "the host program"},
    };
    for (const Case& c : cases) {
        std::string output;
        EXPECT_EQ(installHost(c.args, output), c.code) << output;
        EXPECT_NE(output.find(c.says), std::string::npos) << output;
    }
    launcher::CRegistryReader reg;
    // Checked once after all the cases: none of them may leave a release key for the user.
    EXPECT_FALSE(reg.Open(L"Software\\ZWSOFT\\ZWCAD\\2020"));
}
