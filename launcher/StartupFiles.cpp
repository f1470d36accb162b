// StartupFiles.cpp - the layout of the start-up script and the launcher's
// part of the settings file.
#include "StartupFiles.h"

#include "HostFormat.h"
#include "HostProfile.h"

namespace launcher {

namespace {

// The script's fixed head; the first three lines also identify it.
const wchar_t* const kRule =
    L";;;----------------------------------------------------------------------------";
const wchar_t* const kDefun = L"(defun S::STARTUP ()";
const wchar_t* const kEchoOff = L"    (setvar %sCMDECHO%s 0)";
const wchar_t* const kEchoOn = L"    (setvar %sCMDECHO%s 1)";
const wchar_t* const kLoad = L"    (zrxload%s%s%s%s)";
const wchar_t* const kPrinc = L"    (princ)";
const wchar_t* const kClose = L")";

// Puts nothing between folder and module, so folder must already be escaped and end in a slash:
// C:/CAD/ with TUVLDtm.zrx gives (zrxload"C:/CAD/TUVLDtm.zrx") after the indent.
std::wstring loadLine(const std::wstring& folder, const wchar_t* module)
{
    return hostFormat(kLoad, L"\"", folder, module, L"\"");
}

constexpr int kValueBuffer = 1024;

std::wstring readSetting(const std::wstring& ini, const wchar_t* section, const wchar_t* key)
{
    wchar_t buf[kValueBuffer] = {};
    // A missing file, section or key reads as empty, just like an empty value, which is what the
    // callers test for. Text past 1023 characters is cut off.
    GetPrivateProfileStringW(section, key, L"", buf, kValueBuffer, ini.c_str());
    return buf;
}

} // namespace

std::wstring scriptFolderForm(std::wstring_view location)
{
    std::wstring form(location);
    for (wchar_t& c : form)
        if (c == L'\\')
            c = L'/';
    return form;
}

std::wstring lispStringBody(std::wstring_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        switch (c) {
        case L'"':
            out += L"\\\"";
            break;
        case L'\\':
            out += L"\\\\";
            break;
        case L'\n':
            out += L"\\n";
            break;
        case L'\r':
            out += L"\\r";
            break;
        case L'\t':
            out += L"\\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::vector<std::wstring> startupScriptLines(std::wstring_view location, bool loadsProfile)
{
    const std::wstring folder = lispStringBody(scriptFolderForm(location));
    // Without the profile module its entry stays as an empty string, so the result has ten entries
    // either way and the later lines keep their positions.
    return {
        kRule,
        kDefun,
        hostFormat(kEchoOff, L"\"", L"\""),
        loadsProfile ? loadLine(folder, kScriptModules[0]) : std::wstring(),
        loadLine(folder, kScriptModules[1]),
        loadLine(folder, kScriptModules[2]),
        loadLine(folder, kScriptModules[3]),
        hostFormat(kEchoOn, L"\"", L"\""),
        kPrinc,
        kClose,
    };
}

bool isScriptModule(std::wstring_view fileName)
{
    for (const wchar_t* module : kScriptModules)
        if (fileName == module)
            return true;
    return false;
}

std::string_view launcherScriptSignature()
{
    // The first three lines are ASCII, so their bytes are the same in every
    // code page.
    static const std::string signature = [] {
        // Built once, on the first call, from the same constants and format as the script lines,
        // so a change to the head changes the signature too; scripts written with the old head are
        // then no longer recognised.
        std::string s;
        for (const std::wstring& line :
             {std::wstring(kRule), std::wstring(kDefun), hostFormat(kEchoOff, L"\"", L"\"")}) {
            for (wchar_t c : line)
                s += static_cast<char>(c);
            // The line ends are part of the signature: the same three lines ending in a bare line
            // feed do not match.
            s += "\r\n";
        }
        return s;
    }();
    // The view stays valid after the return because the string it points into is static.
    return signature;
}

bool isLauncherScript(std::string_view fileBytes)
{
    // A file shorter than the signature, an empty one included, does not match and so counts as
    // the user's.
    return fileBytes.starts_with(launcherScriptSignature());
}

int defaultClassColor(int n)
{
    static const int kFirst[] = {2, 3, 4, 150, 37, 45, 35, 30, 1};
    if (n >= 0 && n < 9)
        return kFirst[n];
    // Classes 0 to 8 come from the table; from there on the colour rises by 10 a class, so 9 gives
    // 116 and 18 gives 206.
    return 10 * n + 26;
}

bool updateSettingsFile(const std::wstring& iniPath, const std::wstring& location,
                        const std::wstring& menuPath)
{
    const wchar_t* ini = iniPath.c_str();
    bool ok = true;
    // A failure is only noted and ok is never set back to true, so one failed write decides the
    // result while the remaining writes still run.
    auto write = [&](const wchar_t* section, const wchar_t* key, const std::wstring& value) {
        if (!WritePrivateProfileStringW(section, key, value.c_str(), ini))
            ok = false;
    };
    write(L"AcadLocation", L"Path", location);
    write(L"MenuFile", L"Path", menuPath);
    for (int n = 0; n < kLauncherClassColors; ++n) {
        const std::wstring key = hostFormat(L"Color%d", n);
        // Only emptiness is tested: a value that is not a number also counts as the user's choice
        // and stays.
        if (readSetting(iniPath, L"ClassColor", key.c_str()).empty())
            write(L"ClassColor", key.c_str(), hostFormat(L"%d", defaultClassColor(n)));
    }
    static const struct {
        const wchar_t* section;
        const wchar_t* file;
    } kFrames[] = {
        {L"SlpRptFrame", L"TVLX\\SlopeRptFrame.dwg"},
        {L"SlpDrawFrame", L"TVLX\\SlopeDrawFrame.dwg"},
        {L"SlpCalcFrame", L"TVLX\\SlopeCalcFrame.dwg"},
    };
    for (const auto& frame : kFrames)
        if (readSetting(iniPath, frame.section, L"Path").empty())
            write(frame.section, L"Path", location + frame.file);
    return ok;
}

} // namespace launcher
