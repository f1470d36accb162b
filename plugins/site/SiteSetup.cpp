// SiteSetup.cpp - settings-file path, host folder and the start-up script's
// retirement.
//
// The survey database keeps the two paths in fixed fields of 260
// characters that other deliverables read directly. The Windows folder and
// the program path can be longer than that; a path cut to fit would name a
// different file, so a value that does not fit leaves its field empty and
// is reported.
#include "SiteSetup.h"

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "CSiteWork.h"
#include "HostPath.h"
#include "HostProfile.h"
#include "SiteWorkMessages.h"
#include "ZcEd.h"

namespace siteplugin {

namespace {

// The Windows folder, however long.
std::wstring windowsFolder()
{
    std::vector<wchar_t> buf(2048);
    UINT n = GetWindowsDirectoryW(buf.data(), static_cast<UINT>(buf.size()));
    if (n >= buf.size()) {
        buf.assign(n + 1, L'\0');
        n = GetWindowsDirectoryW(buf.data(), static_cast<UINT>(buf.size()));
    }
    return n < buf.size() ? std::wstring(buf.data(), n) : std::wstring();
}

// The path of the host program, however long.
std::wstring programPath()
{
    std::vector<wchar_t> buf(260);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0)
            return {};
        if (n < buf.size())
            return std::wstring(buf.data(), n);
        if (buf.size() >= 32768)
            return {};
        buf.assign(buf.size() * 4, L'\0');
    }
}

bool fileExists(const std::wstring& path)
{
    return PathFileExistsW(path.c_str()) != FALSE;
}

} // namespace

std::wstring settingsFilePath()
{
    return windowsFolder() + L"\\TUVEL.ini";
}

std::wstring programFolder(std::wstring_view programPath)
{
    for (std::size_t i = programPath.size(); i-- > 1;)
        if (programPath[i] == L'\\')
            return std::wstring(programPath.substr(0, i + 1));
    return std::wstring(programPath);
}

bool copyWhole(wchar_t* field, std::size_t n, std::wstring_view text)
{
    if (n == 0)
        return false;
    if (text.size() >= n) {
        field[0] = L'\0';
        return false;
    }
    std::wmemcpy(field, text.data(), text.size());
    field[text.size()] = L'\0';
    return true;
}

void fillSitePaths(CSiteWork& site)
{
    const std::wstring ini = settingsFilePath();
    if (!copyWhole(site.iniPath, std::size(site.iniPath), ini))
        zcutPrintf(sitemsg::kSettingsPathTooLong, ini.c_str());
    const std::wstring folder = programFolder(programPath());
    if (!copyWhole(site.installDir, std::size(site.installDir), folder))
        zcutPrintf(sitemsg::kProgramFolderTooLong, folder.c_str());
}

std::string_view launcherScriptSignature()
{
    static const std::string signature = ";;;" + std::string(76, '-') +
                                         "\r\n(defun S::STARTUP ()\r\n"
                                         "    (setvar \"CMDECHO\" 0)\r\n";
    return signature;
}

namespace {

constexpr const wchar_t* kUnknownLocation = L"XXX";

bool isLaunchersScript(const std::wstring& path)
{
    std::FILE* f = hostOpenFile(path, "rb");
    if (f == nullptr)
        return false;
    const std::string_view signature = launcherScriptSignature();
    std::string head(signature.size(), '\0');
    const std::size_t n = std::fread(head.data(), 1, head.size(), f);
    std::fclose(f);
    return n == signature.size() && head == signature;
}

} // namespace

void retireStartupScript(const std::wstring& settingsFile)
{
    // Large enough for any folder the settings file can hold: a value cut
    // short would point at another folder.
    std::vector<wchar_t> location(32768);
    GetPrivateProfileStringW(L"AcadLocation", L"Path", kUnknownLocation, location.data(),
                             static_cast<DWORD>(location.size()), settingsFile.c_str());
    // Without the setting the host's folder is unknown: "XXX" would make a
    // path relative to whatever folder the host runs in.
    if (std::wstring_view(location.data()) == kUnknownLocation)
        return;
    const std::wstring script = std::wstring(location.data()) + L"Support\\zwcad.lsp";
    if (isLaunchersScript(script))
        DeleteFileW(script.c_str());
    const std::wstring backup = script + L".tuvel-backup";
    if (fileExists(backup) && !fileExists(script)) {
        std::error_code ec;
        std::filesystem::rename(hostResolvePath(backup), hostNativePath(script), ec);
    }
}

} // namespace siteplugin
