// DnxHelpersTest.cpp - time stamps, number and letter texts, fixed-decimal
// numbers, path parts, listing and finding files.
#include <algorithm>

#include "DnxTestSupport.h"
#include "HostClock.h"

namespace {

using DnxHelpers = dnxtest::DnxTest;

// A layout is read as seven decimal digits, from the year down to the milliseconds, and a nonzero
// digit prints its field: 1110000 gives the date alone, and 1100 gives hour and minute, 0905.
TEST_F(DnxHelpers, TimeStampsInTheirLayouts)
{
    SYSTEMTIME fixed{};
    fixed.wYear = 2024;
    fixed.wMonth = 3;
    fixed.wDay = 7;
    fixed.wHour = 9;
    fixed.wMinute = 5;
    fixed.wSecond = 4;
    fixed.wMilliseconds = 42;
    HostClock clock;
    clock.localTime = [fixed] { return fixed; };
    hostSetClock(clock);
    struct Case {
        int layout;
        const wchar_t* stamp;
    };
    // A last digit of 2 puts a dot before the milliseconds and 1 leaves it out. Layout 0 prints
    // the same as 1111112, and -1 prints all fields without the dot. The 42 milliseconds are not
    // padded to three digits.
    const Case cases[] = {
        {0, L"20240307090504.42"},
        {-1, L"2024030709050442"},
        {1110000, L"20240307"},
        {1111112, L"20240307090504.42"},
        {1, L"42"},
        {2, L".42"},
        {10, L"04"},
        {1100, L"0905"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DNXUtil::GetCurTime(c.layout).str(), c.stamp) << c.layout;
    // An empty clock replaces the fixed one so that later tests do not run at this time. The loop
    // uses EXPECT rather than ASSERT, so a failed case still gets here.
    hostSetClock({});
}

TEST_F(DnxHelpers, NumberAndLetterTexts)
{
    struct Num {
        const wchar_t* text;
        int result;
    };
    // The answer is about the shape of the text, not whether it converts: 1-2, 1.2.3 and 1E+ all
    // pass. An exponent needs a capital E with a sign after it, so 1E5 and 1e5 fail, and neither a
    // leading plus nor a leading space is taken.
    const Num nums[] = {
        {L"", 0},   {L"12", 1},  {L"-", 0},   {L"3.14E-2", 1}, {L"1-2", 1},    {L"1.2.3", 1},
        {L".5", 1}, {L"5.", 1},  {L"1E+", 1}, {L"1e5", 0},     {L"+1", 0},     {L"-.5", 0},
        {L" 1", 0}, {L"1E5", 0}, {L"-12", 1}, {L"12a", 0},     {L"1.5E+3", 1},
    };
    for (const Num& n : nums)
        EXPECT_EQ(DNXUtil::IsNum(n.text), n.result) << host::wideToUtf8(n.text);

    struct Alpha {
        const wchar_t* text;
        int mode, result;
    };
    // Mode 1 wants lower case, 0 wants upper case and -1 takes both; mode 2 refuses even ABC. An
    // empty text passes in mode 0. The word nab fails in mode 1 because n does not count as a
    // letter.
    const Alpha alphas[] = {
        {L"abc", 1, 1}, {L"nab", 1, 0}, {L"AbC", -1, 1}, {L"ABC", 2, 0},
        {L"ABC", 0, 1}, {L"AbC", 0, 0}, {L"", 0, 1},     {L"A1", -1, 0},
    };
    for (const Alpha& a : alphas)
        EXPECT_EQ(DNXUtil::IsAlpha(a.text, a.mode), a.result)
            << host::wideToUtf8(a.text) << " mode " << a.mode;

    // The answer is the character's own code at that index, or -1 for a digit, an index past the
    // end or an empty text.
    EXPECT_EQ(DNXUtil::GetAlphaNum(L"An", 0), L'A');
    EXPECT_EQ(DNXUtil::GetAlphaNum(L"An", 1), -1) << "n is no letter here";
    EXPECT_EQ(DNXUtil::GetAlphaNum(L"An", 5), -1);
    EXPECT_EQ(DNXUtil::GetAlphaNum(L"", 0), -1);
    EXPECT_EQ(DNXUtil::GetAlphaNum(L"a9", 1), -1);
    // Unlike GetAlphaNum, GetAlpha does take n as a letter, and it answers a non-letter with the
    // character 0 instead of -1.
    EXPECT_EQ(DNXUtil::GetAlpha(L'n'), L'n');
    EXPECT_EQ(DNXUtil::GetAlpha(L'Z'), L'Z');
    EXPECT_EQ(DNXUtil::GetAlpha(L'5'), L'0');
}

TEST_F(DnxHelpers, FixedDecimalsRoundHalfAwayFromZero)
{
    struct Case {
        double value;
        int decimals;
        const wchar_t* text;
    };
    // 2.125, 2.5 and 1250 are exact in binary, so these are true ties; rounding half to even would
    // give 2.12, 2 and 1200. Asking for 9 decimals yields six, and -2 rounds to whole hundreds.
    const Case cases[] = {
        {2.125, 2, L"2.13"},   {-2.125, 2, L"-2.13"}, {2.5, 0, L"3"},
        {2.5, 6, L"2.500000"}, {2.5, 9, L"2.500000"}, {1234.5678, 1, L"1234.6"},
        {1250.0, -2, L"1300"},
    };
    for (const Case& c : cases) {
        // The old text must be replaced, not appended to.
        CString out = L"stale";
        DNXUtil::nFormat(out, c.value, c.decimals);
        EXPECT_EQ(out.str(), c.text) << c.value << " " << c.decimals;
    }
}

TEST_F(DnxHelpers, PathParts)
{
    struct Case {
        const wchar_t* path;
        const wchar_t *folder, *name, *title;
    };
    // The title ends at the last dot, so name.tar.gz keeps name.tar. A path without a backslash is
    // taken whole as the folder too, with a backslash added.
    const Case cases[] = {
        {L"C:\\dir\\name.tar.gz", L"C:\\dir\\", L"name.tar.gz", L"name.tar"},
        {L"name", L"name\\", L"name", L"name"},
        {L"C:\\dir\\", L"C:\\dir\\", L"", L""},
        {L"C:\\dir\\trailing.", L"C:\\dir\\", L"trailing.", L"trailing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(host::wideToUtf8(c.path));
        wchar_t folder[1100] = L"", name[1100] = L"", title[1100] = L"", either[1100] = L"";
        DNXUtil::GetFilePath(c.path, folder);
        DNXUtil::GetFileName(c.path, name);
        DNXUtil::GetFileTitle(c.path, title);
        EXPECT_STREQ(folder, c.folder);
        EXPECT_STREQ(name, c.name);
        EXPECT_STREQ(title, c.title);
        // The flag picks the part: true writes the folder, false the name. Both calls share one
        // buffer, so the second result must fully replace the first.
        DNXUtil::GetFilePathName(c.path, either, true);
        EXPECT_STREQ(either, c.folder);
        DNXUtil::GetFilePathName(c.path, either, false);
        EXPECT_STREQ(either, c.name);
    }
    wchar_t folder[64] = L"", name[64] = L"";
    DNXUtil::GetFilePathName(L"C:name.txt", folder, name);
    EXPECT_STREQ(name, L"name.txt") << "a drive prefix is no part of the name";
    EXPECT_STREQ(folder, L"C:name.txt\\");
    DNXUtil::GetFilePathName(L"C:\\dir\\a.txt", folder, name);
    EXPECT_STREQ(folder, L"C:\\dir\\");
    EXPECT_STREQ(name, L"a.txt");
    // A path longer than the working buffers is taken up to their size.
    const std::wstring longPath = L"C:\\" + std::wstring(2000, L'x');
    // The buffer could hold the whole path of 2003 characters, so the shortening seen below comes
    // from GetFileName and not from the space given to it.
    std::vector<wchar_t> out(2100);
    DNXUtil::GetFileName(longPath.c_str(), out.data());
    // 1020 is what remains of 1023 characters once the three of the drive and backslash are taken
    // off.
    EXPECT_EQ(std::wstring(out.data()).size(), 1020u);
}

TEST_F(DnxHelpers, ReadableFilesOfAFolderAndExistence)
{
    scratch.write("list/a.txt", "1");
    scratch.write("list/.b.txt", "hidden");
    scratch.write("list/d.dat", "other");
    std::filesystem::create_directories(dir / "list" / "c.txt");
    const CString folder = scratch.file("list").c_str();
    std::vector<CString> names{L"kept"};
    // The answer is the length of the whole list, not the number of files added: kept plus a.txt
    // makes 2. The dot file and the folder named c.txt are passed over although both match the
    // pattern.
    EXPECT_EQ(DNXUtil::GetExtFileNames(L"*.txt", folder, names), 2);
    EXPECT_EQ(names.back().str(), L"a.txt");
    const CString withSlash = (scratch.file("list") + L"\\").c_str();
    // The list is added to without a check for duplicates: a.txt comes in again beside d.dat,
    // which makes 4. A folder may be given with or without its closing backslash.
    EXPECT_EQ(DNXUtil::GetExtFileNames(L"*.*", withSlash, names), 4);
    EXPECT_EQ(DNXUtil::GetExtFileNames(L"*.txt", scratch.file("none").c_str(), names), -1);
    EXPECT_EQ(DNXUtil::GetExtFileNames(L"*.txt", L"", names), -1);

    // A folder counts as existing just as a file does; the answer for a missing or empty name is
    // -1, not 0.
    EXPECT_EQ(DNXUtil::ExistFileNames(scratch.file("list/a.txt").c_str()), 1);
    EXPECT_EQ(DNXUtil::ExistFileNames(folder), 1);
    EXPECT_EQ(DNXUtil::ExistFileNames(scratch.file("list/none.txt").c_str()), -1);
    EXPECT_EQ(DNXUtil::ExistFileNames(L""), -1);

    std::vector<CString> texts{L"a", L"b"};
    const std::size_t capacity = texts.capacity();
    DNXUtil::clearTempCString(texts);
    EXPECT_TRUE(texts.empty());
    // Clearing must keep the storage, so that a list can be filled again without a new allocation.
    EXPECT_EQ(texts.capacity(), capacity);
    std::vector<TPolyVertex> vertices(3);
    std::vector<DP4> records(2);
    std::vector<double> values(4);
    DNXUtil::clearVector(vertices);
    DNXUtil::clearVector(records);
    DNXUtil::clearDouble(values);
    EXPECT_TRUE(vertices.empty() && records.empty() && values.empty());
    EXPECT_GE(values.capacity(), 4u);
}

} // namespace
