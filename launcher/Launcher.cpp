// Launcher.cpp - the launch, step by step.
//
// The look-up reads the current user's key of the host release for the
// current profile name (CurVer), then that profile's key for the per-user
// root folder, then the machine's key of the same profile for the
// installation folder. Every path formed afterwards appends to those folders
// as the registry gives them, without adding a separator.
#include "Launcher.h"

#include "RegistryReader.h"
#include "Screen.h"
#include "StartupFiles.h"

#include "HostFormat.h"
#include "HostPath.h"
#include "HostShell.h"
#include "HostText.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace launcher {

namespace {

namespace fs = std::filesystem;

// Look-up failures, numbered by the step that meets them.
const wchar_t* const kNoRelease = L"2-ZWCAD 레지스트리를 확인하세요!!";
const wchar_t* const kNoCurVer = L"3-ZWCAD 레지스트리를 확인하세요!!";
const wchar_t* const kNoProfile = L"4-ZWCAD 레지스트리를 확인하세요!!";
const wchar_t* const kNoRoamable = L"5-ZWCAD 레지스트리를 확인하세요!!";
const wchar_t* const kNoMachineProfile = L"7-ZWCAD 레지스트리를 확인하세요!!";
const wchar_t* const kNoLocation = L"8-ZWCAD 레지스트리를 확인하세요!!";

// Failures after the look-up: each is reported with the file concerned and
// the launch goes on.
const wchar_t* const kScriptNotWritten = L"시작 스크립트 파일을 쓸 수 없습니다.\n";
const wchar_t* const kUserScriptKept =
    L"사용자의 시작 스크립트를 보관할 수 없어 그대로 둡니다. TUVEL이 로드되지 않습니다.\n";
const wchar_t* const kSettingsNotWritten = L"설정 파일을 쓸 수 없습니다.\n";
const wchar_t* const kHostNotStarted = L"ZWCAD를 실행할 수 없습니다.\n";

constexpr UINT kWindowsDirBuffer = 1024;

// What stands where a file is read, said after the failure's message.
const wchar_t* const kNotAFile = L"파일이 아니라 %s입니다.";

const wchar_t* kindWord(HostNotAFile kind)
{
    switch (kind) {
    case HostNotAFile::Folder:
        return L"폴더";
    case HostNotAFile::Pipe:
        return L"이름 있는 파이프(FIFO)";
    case HostNotAFile::Socket:
        return L"소켓";
    case HostNotAFile::LinkLoop:
        return L"순환하는 심볼릭 링크";
    case HostNotAFile::Device:
    case HostNotAFile::None:
        break;
    }
    return L"장치";
}

// Reads the file's whole content. False when there is none to read; a
// path that names no file (a named pipe, a device, a folder, a loop of
// links) is never opened for more than a look, and *kind says what it is.
bool readFile(const std::string& path, std::string& bytes, HostNotAFile& kind)
{
    kind = HostNotAFile::None;
    const int fd = hostOpenToRead(path, &kind);
    if (fd < 0)
        return false;
    bytes.clear();
    char block[1 << 16];
    ssize_t got = 0;
    while ((got = ::read(fd, block, sizeof block)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0)
            bytes.append(block, std::size_t(got));
    ::close(fd);
    return got == 0;
}

enum class Written { Done, NotCreated, Failed };

// Writes the lines as the file's whole content. Failed: the file was created
// or truncated but not fully written.
Written writeFile(const std::string& path, const std::vector<std::string>& lines)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return Written::NotCreated;
    bool ok = true;
    for (const std::string& l : lines)
        if (std::fwrite(l.data(), 1, l.size(), f) != l.size())
            ok = false;
    return std::fclose(f) == 0 && ok ? Written::Done : Written::Failed;
}

class Launch {
public:
    Launch(const Edition& edition, std::ostream& out) : mEdition(edition), mOut(out), mSplash(out)
    {
    }

    int run()
    {
        mSplash.SetRange(0, 100);
        mSplash.SetPos(0);
        mSplash.SetStep(8);
        mSplash.Create();
        if (!lookUp())
            return 1;
        mSplash.StepIt();
        mSplash.StepIt(); // the script form of the folder is made with the lines
        writeScript();
        writeSettings();
        startHost();
        mSplash.DestroyWindow();
        return mReported ? 1 : 0;
    }

private:
    bool lookUp()
    {
        CRegistryReader reg;
        auto failed = [&](const wchar_t* message) {
            report(message);
            reg.Close();
            mSplash.DestroyWindow();
            return false;
        };
        const std::wstring release = mEdition.releaseKey;
        if (!reg.Open(release))
            return failed(kNoRelease);
        const std::wstring curVer = reg.ReadString(L"CurVer", L"");
        if (curVer.empty())
            return failed(kNoCurVer);
        const std::wstring profile = release + L"\\" + curVer;
        if (!reg.Open(profile))
            return failed(kNoProfile);
        mRoamable = reg.ReadString(L"RoamableRootFolder", L"");
        if (mRoamable.empty())
            return failed(kNoRoamable);
        reg.Close();
        reg.setRoot(HKEY_LOCAL_MACHINE);
        reg.setFlush(1);
        if (!reg.Open(profile))
            return failed(kNoMachineProfile);
        mLocation = reg.ReadString(L"Location", L"");
        if (mLocation.empty())
            return failed(kNoLocation);
        reg.Close();
        return true;
    }

    // Writes the start-up script in the host's support folder, one progress
    // step after each line position and one after the last. A script of the
    // user's that is found there is moved aside first and put back when the
    // new one cannot be written.
    void writeScript()
    {
        const std::wstring scriptPath = mLocation + L"Support\\" + kScriptName;
        const std::string native = hostResolvePath(
            hostWindowsPath(hostResolvePath(mLocation + L"Support")) + L"\\" + kScriptName);
        const std::string backup = native + hostWideToUtf8Lossy(kScriptBackupSuffix);

        std::vector<std::string> lines;
        for (const std::wstring& text : startupScriptLines(mLocation, mEdition.loadsProfile)) {
            std::string bytes;
            if (!text.empty() && !hostWideToAnsi(text, bytes)) {
                // A folder name that the script's code page cannot hold:
                // nothing is touched.
                stepThroughScript();
                report(kScriptNotWritten + scriptPath);
                return;
            }
            lines.push_back(text.empty() ? std::string() : bytes + "\r\n");
        }

        bool movedAside = false;
        std::error_code ec;
        std::string existing;
        HostNotAFile kind = HostNotAFile::None;
        const bool found = readFile(native, existing, kind);
        if (kind != HostNotAFile::None) {
            // Writing there would wait for a pipe's reader or feed a
            // device: it is left as it is.
            stepThroughScript();
            report(kScriptNotWritten + scriptPath + L"\n" + hostFormat(kNotAFile, kindWord(kind)));
            return;
        }
        if (found && !isLauncherScript(existing)) {
            // A second user's script while one is still kept aside would
            // have nowhere to go: it stays, and the suite is not loaded.
            movedAside = !fs::exists(backup, ec);
            if (movedAside) {
                fs::rename(native, backup, ec);
                movedAside = !ec;
            }
            if (!movedAside) {
                stepThroughScript();
                report(kUserScriptKept + scriptPath);
                return;
            }
        }
        const Written written = writeFile(native, lines);
        stepThroughScript();
        if (written == Written::Done)
            return;
        if (written == Written::Failed)
            fs::remove(native, ec);
        if (movedAside)
            fs::rename(backup, native, ec);
        report(kScriptNotWritten + scriptPath);
    }

    void stepThroughScript()
    {
        for (int i = 0; i <= kScriptLinePositions; ++i)
            mSplash.StepIt();
    }

    void writeSettings()
    {
        wchar_t windowsDir[kWindowsDirBuffer] = {};
        UINT len = GetWindowsDirectoryW(windowsDir, kWindowsDirBuffer);
        const std::wstring iniPath = std::wstring(windowsDir) + L"\\TUVEL.ini";
        if (len == 0 || len >= kWindowsDirBuffer ||
            !updateSettingsFile(iniPath, mLocation, mRoamable + mEdition.menuSuffix))
            report(kSettingsNotWritten + iniPath);
    }

    void startHost()
    {
        const std::wstring program = mLocation + L"ZWCAD.exe";
        const std::wstring folder = mLocation + L"\\UserDataCache\\";
        HINSTANCE started = ShellExecuteW(nullptr, nullptr, program.c_str(), L"/nologo",
                                          folder.c_str(), SW_SHOWNORMAL);
        if (reinterpret_cast<std::intptr_t>(started) <= 32)
            report(kHostNotStarted + program);
    }

    void report(const std::wstring& message)
    {
        mReported = true;
        showError(mOut, mEdition.name, message);
    }

    const Edition& mEdition;
    std::ostream& mOut;
    CSplashWnd mSplash;
    std::wstring mRoamable, mLocation;
    bool mReported = false;
};

} // namespace

int run(const Edition& edition, const std::vector<std::string>&, std::istream&,
        std::ostream& output)
{
    return Launch(edition, output).run();
}

} // namespace launcher
