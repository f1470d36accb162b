// PathTest.cpp - path mapping, the Windows folder, module names, file search
// and temporary files.
#include "HostPath.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <set>
#include <sys/stat.h>

namespace {

// Adds nothing to TempHome; the name only groups the tests. They lean on what it supplies: home as
// a native path to look at directly, writeBytes to put files there, and winPath to spell a path
// below it the way the suite would.
class Paths : public TempHome {};

// The backslash stays in the result, so a file name can be appended at once: \opt\bin\aclt gives
// \opt\bin\. Without a backslash rfind returns npos, which wraps to 0 when 1 is added, and the
// result is empty.
std::wstring dirOf(const std::wstring& path)
{
    // As the survey-point plug-in derives the install folder: cut behind the
    // last backslash.
    return path.substr(0, path.rfind(L'\\') + 1);
}

} // namespace

TEST_F(Paths, SuitePathsMapToLinuxPaths)
{
    ::setenv("TUVEL_DRIVE_D", "/mnt/data", 1);
    const std::string drives = home.string() + "/drives/";
    struct Row {
        const wchar_t* path;
        std::string want;
    } rows[] = {
        {L"\\work\\a b\\x.txt", "/work/a b/x.txt"},
        {L"/work/x", "/work/x"},
        {L"rel\\dir/file", "rel/dir/file"},
        {L"C:\\CAD\\\\UserDataCache\\", drives + "c/CAD//UserDataCache/"},
        {L"c:name.txt", drives + "c/name.txt"},
        {L"C:\\", drives + "c"},
        {L"D:\\survey\\측점.nez", "/mnt/data/survey/측점.nez"},
    };
    // The variable has to stay set until the loop is through, because the D: row needs it. It is
    // removed afterwards so that later tests in this process do not see it.
    for (const Row& r : rows)
        EXPECT_EQ(hostNativePath(r.path), r.want) << std::string(r.want);
    ::unsetenv("TUVEL_DRIVE_D");
    EXPECT_EQ(hostWindowsPath("/work/x/y.ini"), L"\\work\\x\\y.ini");
}

TEST_F(Paths, ExistingNamesAreFoundWithLetterCaseIgnored)
{
    writeBytes(home / "Frames" / "SlopeRptFrame.DWG", "x");
    // Both the folder and the file name differ in case from what is on disk, so each component of
    // the path has to be matched, not just the last.
    std::wstring asWritten = winPath("frames\\sloperptframe.dwg");
    EXPECT_EQ(hostResolvePath(asWritten), (home / "Frames" / "SlopeRptFrame.DWG").string());
    EXPECT_NE(GetFileAttributesW(asWritten.c_str()), INVALID_FILE_ATTRIBUTES);
    // A new file in an existing folder of another case lands in that folder.
    EXPECT_EQ(hostResolvePath(winPath("FRAMES\\new.dwg")), (home / "Frames" / "new.dwg").string());
    // The file goes but Frames stays, so the query after it reports a missing file. For none\x the
    // folder itself is missing, which has an error code of its own. Each GetLastError comes
    // straight after the call it belongs to, before another can replace the code.
    EXPECT_TRUE(DeleteFileW(asWritten.c_str()));
    EXPECT_EQ(GetFileAttributesW(asWritten.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(DeleteFileW(asWritten.c_str()));
    EXPECT_EQ(GetFileAttributesW(winPath("none\\x").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(Paths, WindowsFolderAndSettingsPath)
{
    wchar_t buf[1024];
    UINT n = GetWindowsDirectoryW(buf, 1024);
    ASSERT_GT(n, 0u);
    std::wstring dir(buf, n);
    EXPECT_EQ(dir, winPath("windows"));
    EXPECT_NE(dir.back(), L'\\') << "no trailing separator";
    // On success the count leaves out the terminator; when the buffer is too small it includes it.
    // A folder of 20 characters answers 20 above and 21 here. dir was copied out of buf before
    // this second call.
    EXPECT_EQ(GetWindowsDirectoryW(buf, 3), n + 1) << "too small: the size needed";
    // The suite appends "\TUVEL.ini"; the result is a usable path.
    std::wstring ini = dir + L"\\TUVEL.ini";
    std::FILE* f = hostOpenFile(ini, "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // Asks the file system by its native path rather than the host's own calls, so a file created
    // in some other place would be noticed.
    EXPECT_TRUE(std::filesystem::exists(home / "windows" / "TUVEL.ini"));
}

TEST_F(Paths, ModuleFileNames)
{
    wchar_t buf[1024];
    DWORD n = GetModuleFileNameW(nullptr, buf, 1024);
    ASSERT_GT(n, 0u);
    std::wstring program(buf, n);
    // Ties the test to the name of the test binary: renaming the program means changing this line.
    EXPECT_EQ(program.substr(program.rfind(L'\\') + 1), L"host_tests");
    // The install folder the plug-in derives is a real folder.
    std::wstring install = dirOf(program);
    EXPECT_EQ(GetFileAttributesW(install.c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));

    // Cut to the buffer, with the size returned and the error set.
    wchar_t small[5];
    // Five places hold four characters and the terminator, but the return is 5, the buffer size,
    // not 4. That is how a caller can tell a cut name from a whole one.
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 5u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::wstring(small), program.substr(0, 4));

    // A test plays another edition of the host: the program answers to the
    // name given, in its own folder, until the name is taken back.
    hostSetProgramFileName(L"aclt.exe");
    n = GetModuleFileNameW(nullptr, buf, 1024);
    EXPECT_EQ(std::wstring(buf, n), dirOf(program) + L"aclt.exe");
    hostSetProgramFileName(L"");
    n = GetModuleFileNameW(nullptr, buf, 1024);
    EXPECT_EQ(std::wstring(buf, n), program);

    // A loaded module names its own file.
    void* lib = ::dlopen("libhost.so", RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so null here means
    // the tests run without libhost.so loaded. The handle still counts as a reference, hence the
    // dlclose.
    ASSERT_NE(lib, nullptr);
    n = GetModuleFileNameW(reinterpret_cast<HMODULE>(lib), buf, 1024);
    ::dlclose(lib);
    std::wstring libPath(buf, n);
    EXPECT_EQ(libPath.substr(libPath.rfind(L'\\') + 1), L"libhost.so");
}

TEST_F(Paths, FileSearch)
{
    // The entries cover one case each: a plain name, upper-case letters, a hidden file, a name
    // without extension and, last, a directory named like a text file.
    writeBytes(home / "d" / "a.txt", "1");
    writeBytes(home / "d" / "B.TXT", "22");
    writeBytes(home / "d" / ".hidden.txt", "");
    writeBytes(home / "d" / "noext", "");
    std::filesystem::create_directories(home / "d" / "c.txt");

    // Collects name and attributes of all matches, or nothing if the search cannot start.
    // FindFirstFileW already delivers the first match in fd, hence the do loop. The final error is
    // checked before FindClose, which could change it.
    auto search = [&](const std::wstring& pattern) {
        std::vector<std::pair<std::wstring, DWORD>> found;
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW(pattern.c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE)
            return found;
        do
            found.emplace_back(fd.cFileName, fd.dwFileAttributes);
        while (FindNextFileW(h, &fd));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        EXPECT_TRUE(FindClose(h));
        return found;
    };

    auto txt = search(winPath("d") + L"\\*.txt");
    // The checks go by index and so rely on results sorted by character code: the point, then B,
    // then a, then c. Only noext is left out.
    ASSERT_EQ(txt.size(), 4u);
    EXPECT_EQ(txt[0], std::make_pair(std::wstring(L".hidden.txt"),
                                     static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN)));
    EXPECT_EQ(txt[1].first, L"B.TXT");
    EXPECT_EQ(txt[2],
              std::make_pair(std::wstring(L"a.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL)));
    EXPECT_EQ(txt[3],
              std::make_pair(std::wstring(L"c.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY)));
    // Five are exactly the entries made above, so the folder's own "." and ".." are not reported.
    EXPECT_EQ(search(winPath("d") + L"\\*.*").size(), 5u)
        << "*.* also matches a name without a point";
    // The question mark stands for one character, which fits B.TXT, a.txt and c.txt but not
    // .hidden.txt.
    EXPECT_EQ(search(winPath("d") + L"\\?.TxT").size(), 3u);

    // A path without wildcards finds that entry, in any letter case.
    auto one = search(winPath("d") + L"\\b.txt");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].first, L"B.TXT");

    WIN32_FIND_DATAW fd;
    // An existing folder without a match and a missing folder both return the invalid handle; only
    // the error code tells them apart.
    EXPECT_EQ(FindFirstFileW((winPath("d") + L"\\*.dwg").c_str(), &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileW((winPath("none") + L"\\*.*").c_str(), &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

TEST_F(Paths, TemporaryFiles)
{
    ::setenv("TMPDIR", home.c_str(), 1);
    wchar_t folder[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, folder);
    ::unsetenv("TMPDIR");
    EXPECT_EQ(std::wstring(folder, n), winPath(""));
    // n counts this backslash but not the terminator. The substr(n) below depends on that to cut
    // off exactly the folder.
    EXPECT_EQ(folder[n - 1], L'\\');

    wchar_t a[MAX_PATH], b[MAX_PATH];
    // The 0 asks for a unique number to be chosen and the file to be created. Both calls pass the
    // same folder and prefix, so the second has to avoid the name the first has taken.
    UINT ua = GetTempFileNameW(folder, L"TVLX", 0, a);
    UINT ub = GetTempFileNameW(folder, L"TVLX", 0, b);
    ASSERT_NE(ua, 0u);
    ASSERT_NE(ub, 0u);
    EXPECT_NE(std::wstring(a), std::wstring(b));
    std::wstring name = std::wstring(a).substr(n);
    // Only three characters of the prefix are used: TVLX becomes TVL, followed by the number and
    // .TMP.
    EXPECT_EQ(name.substr(0, 3), L"TVL");
    EXPECT_EQ(name.substr(name.size() - 4), L".TMP");
    EXPECT_TRUE(PathFileExistsW(a)) << "created empty";
    // Reuses a as the output buffer, so the checks on the first file have to come before this
    // call.
    EXPECT_EQ(GetTempFileNameW(winPath("none").c_str(), L"x", 0, a), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(HostPathSplit, SplitPath)
{
    wchar_t drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    // The folder part keeps its separators at both ends, and the extension starts at the last
    // point, so name.tar.gz splits into name.tar and .gz.
    ASSERT_EQ(_wsplitpath_s(L"C:\\dir\\name.tar.gz", drive, _MAX_DRIVE, dir, _MAX_DIR, fname,
                            _MAX_FNAME, ext, _MAX_EXT),
              0);
    EXPECT_STREQ(drive, L"C:");
    EXPECT_STREQ(dir, L"\\dir\\");
    EXPECT_STREQ(fname, L"name.tar");
    EXPECT_STREQ(ext, L".gz");
    // A null buffer with size 0 skips that part. The name starts behind the last separator even
    // when both kinds are mixed, and a name without a point gives an empty extension.
    ASSERT_EQ(_wsplitpath_s(L"\\opt\\tuvel/bin\\aclt", nullptr, 0, nullptr, 0, fname, _MAX_FNAME,
                            ext, _MAX_EXT),
              0);
    EXPECT_STREQ(fname, L"aclt");
    EXPECT_STREQ(ext, L"");
    wchar_t tiny[3];
    // abcdef needs seven places with its terminator and tiny has three. The call fails and empties
    // the buffer rather than leaving a cut name in it.
    EXPECT_EQ(_wsplitpath_s(L"abcdef.x", nullptr, 0, nullptr, 0, tiny, 3, nullptr, 0), EINVAL);
    EXPECT_STREQ(tiny, L"");
}
