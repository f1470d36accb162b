// LauncherFixture.h - a host home with a registered host installation, for
// running the launcher in-process.
//
// The installation folder holds the support folder, the working folder and
// a stand-in host program that records how it was started, so a test can see
// the start without a real host.
#ifndef LAUNCHER_TESTS_LAUNCHERFIXTURE_H
#define LAUNCHER_TESTS_LAUNCHERFIXTURE_H

#include "TempHome.h"

#include "Edition.h"
#include "Launcher.h"
#include "StartupFiles.h"

#include "HostFormat.h"
#include "HostProfile.h"
#include "HostRegistry.h"
#include "HostText.h"

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

class LauncherTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        install = home / "cad";
        std::filesystem::create_directories(install / "Support");
        std::filesystem::create_directories(install / "UserDataCache");
        hostSetWindowsDir((home / "windows").string());
        location = winPath("cad") + L"\\";
        writeStandInHost(install);
    }

    // A host program that writes its working folder and its arguments, one a
    // line, to started.txt beside itself.
    static void writeStandInHost(const std::filesystem::path& folder)
    {
        const auto program = folder / "ZWCAD";
        writeBytes(program, "#!/bin/sh\n"
                            "out=\"$(dirname \"$0\")/started\"\n"
                            "{ pwd; printf '%s\\n' \"$@\"; } > \"$out.tmp\" && mv \"$out.tmp\" "
                            "\"$out.txt\"\n");
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }

    static void setText(HKEY root, const std::wstring& key, const wchar_t* name,
                        const std::wstring& value, DWORD type = REG_SZ)
    {
        HKEY k = nullptr;
        ASSERT_EQ(
            RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(k, name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
        RegCloseKey(k);
    }

    // The three keys as an installed host has them.
    void registerHost(const std::wstring& release = L"Software\\ZWSOFT\\ZWCAD\\2020")
    {
        setText(HKEY_CURRENT_USER, release, L"CurVer", L"ko-KR");
        setText(HKEY_CURRENT_USER, release + L"\\ko-KR", L"RoamableRootFolder", roamable);
        setText(HKEY_LOCAL_MACHINE, release + L"\\ko-KR", L"Location", location);
    }

    int launch(const launcher::Edition& edition = launcher::kTUVEL2020XB)
    {
        std::istringstream in;
        std::ostringstream out;
        int code = launcher::run(edition, {}, in, out);
        transcript = out.str();
        return code;
    }

    // What the stand-in host recorded: its working folder, then its
    // arguments; empty when it was not started within a few seconds.
    static std::string waitForStart(const std::filesystem::path& folder)
    {
        const auto file = folder / "started.txt";
        for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return readBytes(file);
    }

    std::filesystem::path iniFile() const { return home / "windows" / "TUVEL.ini"; }
    std::filesystem::path scriptFile() const { return install / "Support" / "zwcad.lsp"; }

    std::wstring setting(const wchar_t* section, const wchar_t* key) const
    {
        wchar_t buf[1024] = {};
        GetPrivateProfileStringW(section, key, L"(none)", buf, 1024,
                                 hostWindowsPath(iniFile().string()).c_str());
        return buf;
    }

    std::filesystem::path install;
    std::wstring location;
    std::wstring roamable = L"\\users\\me\\roaming\\";
    std::string transcript;
};

#endif // LAUNCHER_TESTS_LAUNCHERFIXTURE_H
