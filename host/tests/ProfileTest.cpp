// ProfileTest.cpp - private-profile files: defaults, truncation, names
// without case, writes that change one line only, code page 949 text.
#include "HostProfile.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test works on one settings file, reached in two ways: through the profile calls by its
// Windows path in ini, and as raw bytes by its native path. Tests that need a starting content put
// it there with writeBytes first.
class Profile : public TempHome {
protected:
    // Reads one value into a buffer prefilled with '#', so characters left unwritten would show up
    // in the comparison. The count never includes the terminator and must therefore stay below
    // size. The result ends at the first terminator, so lists of names cannot be read this way.
    std::wstring get(const wchar_t* section, const wchar_t* key, const wchar_t* def = L"",
                     DWORD size = 1024)
    {
        std::wstring buf(size, L'#');
        DWORD n = GetPrivateProfileStringW(section, key, def, buf.data(), size, ini.c_str());
        EXPECT_LT(n, size);
        return std::wstring(buf.c_str());
    }
    // Shows line ends, blanks, quotes and code page bytes, which a value read through get no
    // longer has.
    std::string fileBytes() { return readBytes(home / "TUVEL.ini"); }

    // The base goes first, so that ini is built from a home that has been set up.
    void SetUp() override
    {
        TempHome::SetUp();
        ini = winPath("TUVEL.ini");
    }
    // A full path on purpose: a bare file name would lead to the Windows folder instead.
    std::wstring ini;
};

// The launcher's and the plug-ins' settings, with a comment, a blank line, LF
// line ends in one place and Korean text in code page 949.
const std::string kSample = "; written by hand\r\n"
                            "[AcadLocation]\r\n"
                            "Path = C:\\CAD\\ \r\n"
                            "\r\n"
                            "[ClassColor]\n"
                            "Color0=2\n"
                            "Color5=\n"
                            "[SlopeInfo]\r\n"
                            "Worker=\"\xC8\xAB\xB1\xE6\xB5\xBF\"\r\n"
                            "Company='TUVEL'";

} // namespace

TEST_F(Profile, ReadingFollowsTheWindowsRules)
{
    writeBytes(home / "TUVEL.ini", kSample);
    // Defaults such as XXX differ from the stored values, so a key that is not found cannot pass
    // by chance. Color5 turns this round: it has the default 45 but must read as empty, because
    // the key is there.
    struct Row {
        const char* name;
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* def;
        const wchar_t* want;
    } rows[] = {
        {"blanks around the value go", L"AcadLocation", L"Path", L"XXX", L"C:\\CAD\\"},
        {"names ignore case", L"acadlocation", L"PATH", L"XXX", L"C:\\CAD\\"},
        {"LF-only lines", L"ClassColor", L"Color0", L"", L"2"},
        {"an empty value is a value", L"ClassColor", L"Color5", L"45", L""},
        {"a missing key reads as the default", L"ClassColor", L"Color19", L"216", L"216"},
        {"a missing section too", L"SlpRptFrame", L"Path", L"", L""},
        {"a null default is empty", L"SlpRptFrame", L"Path", nullptr, L""},
        {"trailing blanks of the default go", L"SlpRptFrame", L"Path", L"ab  ", L"ab"},
        {"double quotes go, code page 949 text", L"SlopeInfo", L"Worker", L"", L"홍길동"},
        {"single quotes go, last line without a line end", L"SlopeInfo", L"Company", L"", L"TUVEL"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(get(r.section, r.key, r.def), r.want) << r.name;

    // A missing file reads as the defaults.
    wchar_t buf[16];
    // The count is that of the default just copied, three characters for XXX, and does not show
    // that the file was missing.
    EXPECT_EQ(GetPrivateProfileStringW(L"AcadLocation", L"Path", L"XXX", buf, 16,
                                       winPath("none.ini").c_str()),
              3u);
    EXPECT_STREQ(buf, L"XXX");
}

TEST_F(Profile, ResultsAreCutToTheBuffer)
{
    writeBytes(home / "TUVEL.ini", kSample);
    wchar_t buf[4];
    // The value has seven characters and the buffer four places: three are kept, one is the
    // terminator, and the count is size - 1. A default that is too long is cut in the same way
    // below.
    EXPECT_EQ(GetPrivateProfileStringW(L"AcadLocation", L"Path", L"", buf, 4, ini.c_str()), 3u);
    EXPECT_STREQ(buf, L"C:\\");
    EXPECT_EQ(GetPrivateProfileStringW(L"X", L"Y", L"default", buf, 4, ini.c_str()), 3u);
    EXPECT_STREQ(buf, L"def");
    // With size 0 there is no room even for a terminator, and the count is 0.
    EXPECT_EQ(GetPrivateProfileStringW(L"X", L"Y", L"d", buf, 0, ini.c_str()), 0u);

    // Lists of names: each ended by a terminator, then one more; a list that
    // does not fit is cut and ends with two terminators.
    wchar_t list[64];
    DWORD n = GetPrivateProfileStringW(L"ClassColor", nullptr, L"", list, 64, ini.c_str());
    // The count includes the terminator of each name but not the extra one at the end: 2 * (6 + 1)
    // = 14. The expected string needs its length spelled out, or it would stop at the first
    // terminator.
    EXPECT_EQ(std::wstring(list, n), std::wstring(L"Color0\0Color5\0", 14));
    n = GetPrivateProfileStringW(nullptr, nullptr, L"", list, 64, ini.c_str());
    // Without a section the call lists the sections, in file order: 13 + 11 + 10 = 34 characters
    // with their terminators.
    EXPECT_EQ(std::wstring(list, n), std::wstring(L"AcadLocation\0ClassColor\0SlopeInfo\0", 34));
    n = GetPrivateProfileStringW(L"ClassColor", nullptr, L"", list, 9, ini.c_str());
    // A cut list returns size - 2, here 7, where a cut value returns size - 1. Color0 and its
    // terminator fill places 0 to 6; the two closing terminators take 7 and 8, so nothing of
    // Color5 is left.
    EXPECT_EQ(n, 7u);
    EXPECT_EQ(list[7], L'\0');
    EXPECT_EQ(list[8], L'\0');
}

TEST_F(Profile, NumbersAsTheCLibraryReadsThem)
{
    writeBytes(home / "TUVEL.ini", "[C]\r\nA=45\r\nB= -3\r\nC=7x\r\nD=abc\r\nE=\r\n");
    EXPECT_EQ(GetPrivateProfileIntW(L"C", L"A", 9, ini.c_str()), 45u);
    // The function returns an unsigned type, so a negative value has to be cast back before it is
    // compared.
    EXPECT_EQ(static_cast<INT>(GetPrivateProfileIntW(L"C", L"B", 9, ini.c_str())), -3);
    EXPECT_EQ(GetPrivateProfileIntW(L"C", L"C", 9, ini.c_str()), 7u);
    // The default 9 is for a missing key only. Text without leading digits and an empty value both
    // count as present and read as 0, while 7x above gives the digits before the x.
    EXPECT_EQ(GetPrivateProfileIntW(L"C", L"D", 9, ini.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileIntW(L"C", L"E", 9, ini.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileIntW(L"C", L"Missing", 9, ini.c_str()), 9u);
}

TEST_F(Profile, WritingCreatesTheFileWithCrLf)
{
    ASSERT_TRUE(WritePrivateProfileStringW(L"AcadLocation", L"Path", L"C:\\CAD\\", ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(L"MenuFile", L"Path", L"C:\\Users\\me\\Support\\TUVEL",
                                           ini.c_str()));
    // Written last, but it belongs to the first section, so the new line must go in before
    // [MenuFile] and not at the end of the file.
    ASSERT_TRUE(WritePrivateProfileStringW(L"AcadLocation", L"Other", L"1", ini.c_str()));
    EXPECT_EQ(fileBytes(), "[AcadLocation]\r\nPath=C:\\CAD\\\r\nOther=1\r\n"
                           "[MenuFile]\r\nPath=C:\\Users\\me\\Support\\TUVEL\r\n");
    EXPECT_EQ(get(L"MenuFile", L"Path"), L"C:\\Users\\me\\Support\\TUVEL");

    // A bare file name means the file in the Windows folder.
    ASSERT_TRUE(WritePrivateProfileStringW(L"S", L"K", L"v", L"Bare.ini"));
    EXPECT_EQ(readBytes(std::filesystem::path(hostWindowsDir()) / "Bare.ini"), "[S]\r\nK=v\r\n");

    // A missing folder is not created.
    EXPECT_FALSE(WritePrivateProfileStringW(L"S", L"K", L"v", winPath("no/such/x.ini").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(Profile, WritingChangesOnlyTheKeyLine)
{
    writeBytes(home / "TUVEL.ini", kSample);
    // Section and key are found whatever their case. The key line is then written with the
    // caller's spelling, COLOR5, while the section header keeps its own.
    ASSERT_TRUE(WritePrivateProfileStringW(L"classcolor", L"COLOR5", L"45", ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(L"ClassColor", L"Color6", L"35", ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(L"SlopeInfo", L"Company", L"측량", ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(L"SlpRptFrame", L"Path",
                                           L"C:\\CAD\\TVLX\\SlopeRptFrame.dwg", ini.c_str()));
    // A replaced line keeps its line end, so COLOR5 still ends in LF, but the new Color6 gets CR
    // LF although its neighbours have LF. Company had no line end and gains one, or the new
    // section header would run on in the same line. The untouched lines keep their comment, blanks
    // and quotes.
    EXPECT_EQ(fileBytes(), "; written by hand\r\n"
                           "[AcadLocation]\r\n"
                           "Path = C:\\CAD\\ \r\n"
                           "\r\n"
                           "[ClassColor]\n"
                           "Color0=2\n"
                           "COLOR5=45\n"
                           "Color6=35\r\n"
                           "[SlopeInfo]\r\n"
                           "Worker=\"\xC8\xAB\xB1\xE6\xB5\xBF\"\r\n"
                           "Company=\xC3\xF8\xB7\xAE\r\n"
                           "[SlpRptFrame]\r\n"
                           "Path=C:\\CAD\\TVLX\\SlopeRptFrame.dwg\r\n");
    EXPECT_EQ(get(L"SlopeInfo", L"Company"), L"측량");

    // Removing a key and a whole section.
    ASSERT_TRUE(WritePrivateProfileStringW(L"ClassColor", L"Color0", nullptr, ini.c_str()));
    // A null value removes one key; a null key removes the section with all its keys. The section
    // behind it has to survive, which the last check covers.
    ASSERT_TRUE(WritePrivateProfileStringW(L"SlopeInfo", nullptr, nullptr, ini.c_str()));
    EXPECT_EQ(get(L"ClassColor", L"Color0", L"gone"), L"gone");
    EXPECT_EQ(get(L"SlopeInfo", L"Worker", L"gone"), L"gone");
    EXPECT_EQ(get(L"SlpRptFrame", L"Path"), L"C:\\CAD\\TVLX\\SlopeRptFrame.dwg");
}

TEST_F(Profile, RefusedWritesLeaveTheFileAsItWas)
{
    writeBytes(home / "TUVEL.ini", kSample);
    // A character that code page 949 cannot hold.
    EXPECT_FALSE(WritePrivateProfileStringW(L"SlopeInfo", L"Worker", L"Jos\u00E9", ini.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    // A line break would smuggle in keys and sections of its own.
    EXPECT_FALSE(WritePrivateProfileStringW(L"SlopeInfo", L"Worker",
                                            L"x\r\n[AcadLocation]\r\nPath=D:\\", ini.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(WritePrivateProfileStringW(nullptr, L"k", L"v", ini.c_str()));
    // One comparison after all three refusals: none of them may have left a trace, not even a
    // rewritten line end.
    EXPECT_EQ(fileBytes(), kSample);
}

TEST_F(Profile, Utf16FilesStayUtf16)
{
    std::wstring text = L"[S]\r\nK=가\r\n";
    std::string bytes = "\xFF\xFE";
    // Low byte first, to match the FF FE mark at the start: 가 (U+AC00) becomes 00 AC. Two bytes
    // per character are enough because the text has nothing above U+FFFF.
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    writeBytes(home / "TUVEL.ini", bytes);
    EXPECT_EQ(get(L"S", L"K"), L"가");
    // The same letter is refused in a code page 949 file. Here it has to be accepted, since the
    // mark at the start makes the file UTF-16.
    ASSERT_TRUE(WritePrivateProfileStringW(L"S", L"L", L"\u00E9", ini.c_str()));
    EXPECT_EQ(get(L"S", L"L"), L"\u00E9");
    // S is the last section, so the new key goes behind the old content, which must still be there
    // byte for byte, mark included.
    EXPECT_EQ(fileBytes().substr(0, bytes.size()), bytes);
}

TEST_F(Profile, ProcessesWritingAtOnceLoseNothing)
{
    // Every write reads and rewrites the whole content of one file that does not exist at first.
    // Each of the 4 * 6 = 24 keys is written once, so an overlap that drops another process's line
    // shows up as a missing key.
    constexpr int kProcesses = 4, kWrites = 6;
    inProcesses(kProcesses, [&](int p) {
        bool ok = true;
        for (int i = 0; i < kWrites; ++i) {
            std::wstring key = L"K" + std::to_wstring(p) + L"_" + std::to_wstring(i);
            // The call stands before && ok so that it still runs after an earlier failure; the
            // other way round, one failure would skip the remaining writes.
            ok = WritePrivateProfileStringW(L"Shared", key.c_str(), L"v", ini.c_str()) && ok;
        }
        return ok;
    });
    // Reads K0_0 to K3_5 back in the parent, which relies on inProcesses returning only when the
    // writers are done.
    for (int p = 0; p < kProcesses; ++p)
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(
                get(L"Shared", (L"K" + std::to_wstring(p) + L"_" + std::to_wstring(i)).c_str()),
                L"v");
}
