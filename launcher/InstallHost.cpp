// InstallHost.cpp - copying the host into place and registering it.
#include "InstallHost.h"

#include "HostPath.h"
#include "HostRegistry.h"
#include "HostText.h"
#include "StartupFiles.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>

namespace launcher {

namespace {

namespace fs = std::filesystem;

const char* const kUsage =
    "Usage: install-host [--release 2020|2019] [--profile NAME] [--from FOLDER] FOLDER\n"
    "Installs the CAD host (cadhost as ZWCAD), its support folder and the plug-in\n"
    "modules from FOLDER of --from (default: the folder of install-host) into FOLDER\n"
    "and registers it as ZWCAD of the release (default 2020) for the launchers.\n";

// An empty from means the folder of the running program, decided in install(). The target has no
// default, so parse() refuses a command line without one.
struct Options {
    std::string release = "2020";
    std::string profile = "ko-KR";
    std::string from;
    std::string target;
};

// Walks the arguments once, so options and the folder may come in any order, and a repeated option
// keeps its last value. On failure it returns nullopt with the reason in error, which the caller
// prints above the usage text.
std::optional<Options> parse(const std::vector<std::string>& args, std::string& error)
{
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string* slot = a == "--release"   ? &o.release
                            : a == "--profile" ? &o.profile
                            : a == "--from"    ? &o.from
                                               : nullptr;
        if (slot != nullptr) {
            // Checked before ++i takes the value, so an option in last place is reported instead
            // of reading past the end. The value is taken as it stands, even when it begins with a
            // dash.
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return std::nullopt;
            }
            *slot = args[++i];
        } else if (!a.empty() && a[0] == '-') {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        } else if (!o.target.empty()) {
            error = "only one installation folder can be given";
            return std::nullopt;
        } else {
            o.target = a;
        }
    }
    // Checked after the loop, when the final values are known. The profile becomes one registry
    // key level and one folder name, so a slash or backslash in it would add levels to both.
    if (o.target.empty())
        error = "the installation folder is missing";
    else if (o.release != "2020" && o.release != "2019")
        error = "the release must be 2020 or 2019";
    else if (o.profile.empty() || o.profile.find_first_of("\\/") != std::string::npos)
        error = "the profile must be a name without separators";
    else
        return o;
    return std::nullopt;
}

std::string programFolder()
{
    wchar_t buf[4096] = {};
    DWORD n = GetModuleFileNameW(nullptr, buf, 4096);
    // A return equal to the buffer size means the path was cut off, and its parent folder could
    // then be the wrong one.
    if (n == 0 || n >= 4096)
        throw std::runtime_error("cannot tell where install-host is");
    return fs::path(hostNativePath(buf)).parent_path().string();
}

// The build's folder also holds the modules of its tests; an installation
// gets only the plug-ins the start-up script loads, so that no test module
// sits where a user's script could load it.
bool isPlugIn(const fs::path& file)
{
    return file.extension() == ".zrx" &&
           isScriptModule(hostUtf8ToWideLossy(file.filename().string()));
}

bool isLibrary(const fs::path& file)
{
    // Searches the whole name because a versioned library such as libx.so.1 has the extension
    // ".1", not ".so".
    return file.extension() != ".zrx" && file.filename().string().find(".so") != std::string::npos;
}

void copyInto(const fs::path& from, const fs::path& to)
{
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// Creates the key if needed, or opens the existing one, and replaces the value. Any error is
// thrown, which ends the installation.
void setText(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value)
{
    HKEY k = nullptr;
    LSTATUS r = RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr);
    if (r == ERROR_SUCCESS) {
        // The size is in bytes and counts the terminating null: "ko-KR" is stored as (5 + 1) *
        // sizeof(wchar_t).
        r = RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(k);
    }
    if (r != ERROR_SUCCESS)
        throw std::runtime_error("cannot write the registry key " + hostWideToUtf8Lossy(key) +
                                 " (error " + std::to_string(r) + ")");
}

// The folder in the form the registry holds it: Windows form, with its
// trailing separator, since the launcher appends names to it directly.
std::wstring registryFolder(const fs::path& folder)
{
    return hostWindowsPath(folder.string()) + L"\\";
}

// The host program is checked before anything is created, and the registry is written after all
// the copying, so a failed copy throws before the launcher is pointed at the new folder.
void install(const Options& o, std::ostream& out)
{
    const fs::path from = o.from.empty() ? fs::path(programFolder()) : fs::absolute(o.from);
    // Made absolute because the registry keeps this path and the launcher may run from another
    // current folder.
    const fs::path target = fs::absolute(o.target).lexically_normal();
    const fs::path host = from / "cadhost";
    if (!fs::is_regular_file(host))
        throw std::runtime_error("the host program " + host.string() + " is missing");

    for (const char* sub : {"Support", "UserDataCache", "TVLX"})
        fs::create_directories(target / sub);
    copyInto(host, target / "ZWCAD");
    int modules = 0;
    // Looks only at the top level of the source folder; subfolders are handled by the loop below.
    for (const fs::directory_entry& e : fs::directory_iterator(from))
        if (e.is_regular_file() && (isPlugIn(e.path()) || isLibrary(e.path()))) {
            copyInto(e.path(), target / e.path().filename());
            // Adds 1 for a plug-in and 0 for a library, so the final message counts plug-ins only.
            modules += e.path().extension() == ".zrx";
        }
    // The slope report's frame drawings live in TVLX, where the settings
    // file's default frame paths point.
    for (const char* sub : {"Support", "TVLX"})
        if (fs::is_directory(from / sub))
            fs::copy(from / sub, target / sub,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);

    // For 2020 this gives Software\ZWSOFT\ZWCAD\2020, the same text as releaseKey in the 2020
    // editions; the two must stay equal or the launcher finds nothing.
    const std::wstring release = L"Software\\ZWSOFT\\ZWCAD\\" + hostUtf8ToWideLossy(o.release);
    const std::wstring profile = hostUtf8ToWideLossy(o.profile);
    const fs::path roaming =
        fs::path(hostHomeDir()) / "roaming" / ("ZWCAD" + o.release) / o.profile;
    fs::create_directories(roaming / "Support");
    // CurVer names the subkey that the next two calls fill. The launcher follows it under the
    // current user and then under the machine, so all three values must use the same profile.
    setText(HKEY_CURRENT_USER, release, L"CurVer", profile);
    setText(HKEY_CURRENT_USER, release + L"\\" + profile, L"RoamableRootFolder",
            registryFolder(roaming));
    setText(HKEY_LOCAL_MACHINE, release + L"\\" + profile, L"Location", registryFolder(target));

    out << "Installed the host in " << target.string() << " with " << modules
        << " plug-in module(s).\n"
        << "Registered as ZWCAD " << o.release << " (profile " << o.profile << ") in "
        << hostHomeDir() << "/registry.\n";
}

} // namespace

int installHost(const std::vector<std::string>& args, std::istream&, std::ostream& output)
{
    std::string error;
    std::optional<Options> options = parse(args, error);
    if (!options) {
        output << "install-host: " << error << "\n" << kUsage;
        return 2;
    }
    // Failures of the file copying and of setText() both arrive here as exceptions and become one
    // line of output and exit code 1, without the usage text.
    try {
        install(*options, output);
        return 0;
    } catch (const std::exception& e) {
        output << "install-host: " << e.what() << "\n";
        return 1;
    }
}

} // namespace launcher
