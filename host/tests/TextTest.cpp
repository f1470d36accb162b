// TextTest.cpp - code-page conversions and Windows text-mode files: Korean
// text round-trips through code page 949, bad bytes are errors, CR LF and
// Ctrl-Z behave as in text mode, long lines are reported.
#include "HostPath.h"
#include "HostText.h"
#include "HostTextFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <unistd.h>

namespace {

// "측점 번호" in code page 949.
const std::string kCp949 = "\xC3\xF8\xC1\xA1 \xB9\xF8\xC8\xA3";
// The same five characters as kCp949, which takes nine bytes for them. The two must change
// together, and so must the count of 6 that the Windows conversion test expects.
const std::wstring kKorean = L"측점 번호";

// Gives each test a folder of its own, named by process id and test name, so that test processes
// running side by side do not share files.
class HostTextFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() /
              ("hostsvc-text-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended before TearDown may have left a folder of the same name; old files in
        // it would otherwise be read as this test's.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string readBytes(const std::filesystem::path& p)
    {
        // Binary mode hands over the bytes as stored, so that CR LF and Ctrl-Z are compared
        // unconverted.
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void writeBytes(const std::filesystem::path& p, const std::string& bytes)
    {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::filesystem::path dir;
};

} // namespace

TEST(HostText, Cp949RoundTripOfKoreanText)
{
    // The byte strings below mean this text in code page 949 alone, so the test stops here under
    // another setting.
    ASSERT_EQ(hostAnsiCodePage(), 949);
    std::wstring wide;
    ASSERT_TRUE(hostAnsiToWide(kCp949, wide));
    EXPECT_EQ(wide, kKorean);
    std::string back;
    ASSERT_TRUE(hostWideToAnsi(wide, back));
    EXPECT_EQ(back, kCp949);

    // Every Hangul syllable survives the round trip (code page 949 holds all
    // 11,172 of them, not only the 2,350 of plain EUC-KR).
    std::wstring all;
    // Both ends are included: 0xD7A3 - 0xAC00 + 1 = 11,172 characters.
    for (wchar_t c = 0xAC00; c <= 0xD7A3; ++c)
        all += c;
    std::string bytes;
    ASSERT_TRUE(hostWideToAnsi(all, bytes));
    std::wstring again;
    ASSERT_TRUE(hostAnsiToWide(bytes, again));
    EXPECT_EQ(again, all);

    std::string utf8;
    ASSERT_TRUE(hostWideToUtf8(kKorean, utf8));
    EXPECT_EQ(utf8, "측점 번호");
}

TEST(HostText, BytesThatDoNotConvertAreErrors)
{
    // Filled beforehand to show that a failed conversion leaves the caller's text as it was.
    std::wstring out = L"kept";
    std::wstring error;
    // A lead byte cut off at the end, then a byte that is never text.
    EXPECT_FALSE(hostAnsiToWide("ab\xC3", out, &error));
    EXPECT_EQ(out, L"kept");
    // Offsets count bytes from 0: a is 0, b is 1, the cut-off lead byte is 2.
    EXPECT_EQ(error, L"byte 0xC3 at offset 2 is not text in code page 949");
    EXPECT_FALSE(hostAnsiToWide("\xFF", out, &error));
    EXPECT_FALSE(hostUtf8ToWide("a\xC0\xAF", out, &error)); // overlong '/'

    std::string bytes = "kept";
    EXPECT_FALSE(hostWideToAnsi(L"a\u00E9b", bytes, &error)); // é is not in code page 949
    EXPECT_EQ(bytes, "kept");
    EXPECT_EQ(error, L"character U+00E9 at position 1 cannot be written in code page 949");

    // The literal is split because a hex escape takes every hex digit after it: written in one
    // piece, the b would become part of the number. The lossy form replaces the bad byte and goes
    // on with the b.
    EXPECT_EQ(hostAnsiToWideLossy("a\xFF"
                                  "b"),
              std::wstring(L"a") + wchar_t(0xFFFD) + L"b");
    EXPECT_EQ(hostWideToAnsiLossy(L"a\u00E9"), "a?");
}

TEST(HostText, CodePageIsASetting)
{
    // An unknown number is refused and leaves the setting at 949.
    EXPECT_FALSE(hostSetAnsiCodePage(123456));
    EXPECT_EQ(hostAnsiCodePage(), 949);
    ASSERT_TRUE(hostSetAnsiCodePage(1252));
    std::wstring w;
    EXPECT_TRUE(hostAnsiToWide("\xE9", w));
    EXPECT_EQ(w, L"\u00E9");
    // The setting outlives this test, and other tests in the process count on 949.
    ASSERT_TRUE(hostSetAnsiCodePage(949));
}

TEST(HostText, WindowsConversionFunctions)
{
    wchar_t buf[16];
    // A length of -1 means the source ends at its terminator, which is then converted and counted
    // too.
    int n = MultiByteToWideChar(CP_ACP, 0, kCp949.c_str(), -1, buf, 16);
    EXPECT_EQ(n, 6); // five characters and the terminator
    EXPECT_STREQ(buf, kKorean.c_str());
    // A size of 0 asks for the room needed and writes nothing.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, kCp949.c_str(), -1, nullptr, 0), 6);
    // Room for 3 where 6 are needed gives 0, with the reason in GetLastError, which must be read
    // before another call can change it.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, kCp949.c_str(), -1, buf, 3), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, "\xFF", 1, buf, 16), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));

    char out[16];
    BOOL usedDefault = FALSE;
    // With an explicit length of 2 no terminator is written, so the result is built from the
    // returned count.
    n = WideCharToMultiByte(CP_ACP, 0, L"a\u00E9", 2, out, 16, nullptr, &usedDefault);
    EXPECT_EQ(std::string(out, static_cast<std::size_t>(n)), "a?");
    EXPECT_TRUE(usedDefault);
    // The last argument must be null for CP_UTF8, as Windows does not accept a used-default flag
    // there.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"측", 1, out, 16, nullptr, nullptr), 3);
}

TEST(HostText, TextModeDecodingAndEncoding)
{
    // CR LF is one line end, and so is a CR or LF alone.
    EXPECT_EQ(hostTextModeDecode("a\r\nb\rc\n\r\nd"), "a\nb\nc\n\nd");
    EXPECT_EQ(hostTextModeDecode("a\r\nb\x1A"
                                 "ignored\r\n"),
              "a\nb");
    EXPECT_EQ(hostTextModeDecode("\r"), "\n");
    // Runs of line ends, a CR last, nothing to change, nothing at all.
    const std::pair<std::string, std::string> cases[] = {
        {"\r\r\n", "\n\n"},   {"\r\n\r\n", "\n\n"},        {"ab\r", "ab\n"},
        {"a\n\rb", "a\n\nb"}, {"plain", "plain"},          {"", ""},
        {"\x1A\r\n", ""},     {"x\ry\r\nz\r", "x\ny\nz\n"}};
    // In "\r\r\n" the first CR has no LF behind it and ends a line alone, then the pair ends
    // another: two ends. In "a\n\rb" the order is reversed, so LF and CR count separately.
    for (const auto& [raw, text] : cases)
        EXPECT_EQ(hostTextModeDecode(raw), text) << raw;
    EXPECT_EQ(hostTextModeEncode("a\nb\n"), "a\r\nb\r\n");
}

TEST(HostText, Utf16TextIsToldByItsMarkOrItsZeroBytes)
{
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes; a plain literal would end at the first one. Four bytes of
    // text suffice behind a mark but not without one.
    const struct {
        const char* name;
        std::string head;
        const wchar_t* form; // null: no UTF-16
    } rows[] = {
        {"little-endian mark", "\xFF\xFE"s + "S\0e\0"s, L"UTF-16 LE"},
        {"big-endian mark", "\xFE\xFF"s + "\0S\0e"s, L"UTF-16 BE"},
        {"ASCII text without a mark", "S\0e\0c\0t\0i\0o\0n\0\r\0\n\0"s, L"UTF-16 LE"},
        {"the same big-endian", "\0S\0e\0c\0t\0i\0o\0n\0\r\0\n"s, L"UTF-16 BE"},
        {"8-bit text with a stray zero byte", "1,2\r\n3,\0\r\n4,5\r\n"s, nullptr},
        {"code page 949", "\xC3\xF8\xC1\xA1 20\r\n1,2\r\n", nullptr},
        {"UTF-8 with its mark", "\xEF\xBB\xBFStation 10\r\n", nullptr},
        {"too short to tell", "S\0e\0"s, nullptr},
        {"zero bytes in both places of a pair: no text at all", "\0\0\0\0a\0\0b\0\0"s, nullptr},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const wchar_t* form = hostUtf16Form(r.head);
        // A null form becomes "-", since a wstring cannot be built from null, and text is compared
        // instead of pointers.
        EXPECT_EQ(std::wstring(form ? form : L"-"), std::wstring(r.form ? r.form : L"-"));
    }
}

TEST(HostText, LineReaderReportsLongLinesAndBadText)
{
    // One reader runs through all the lines, so each check also shows that it goes on properly
    // after the problem before.
    AnsiLineReader r;
    // Line 2 has 6 bytes against a limit of 5; line 3 ends in the middle of a
    // Korean character at the limit; line 4 holds a byte that is not text;
    // the last line has no line end.
    r.openBytes("abc\r\n123456\r\nab" + kCp949 + "\n\xFF\nlast", 5);
    std::wstring line;
    EXPECT_EQ(r.next(line), AnsiLineReader::Status::Line);
    EXPECT_EQ(line, L"abc");
    EXPECT_TRUE(r.lineEnded());

    EXPECT_EQ(r.next(line), AnsiLineReader::Status::LongLine);
    EXPECT_EQ(line, L"12345");
    EXPECT_EQ(r.error(), L"line 2 of text is longer than 5 bytes");

    EXPECT_EQ(r.next(line), AnsiLineReader::Status::LongLine);
    // The limit of 5 bytes takes "ab", the two bytes of the first Korean character and half of the
    // second; that half is left out.
    EXPECT_EQ(line, L"ab측") << "never half a character";

    EXPECT_EQ(r.next(line), AnsiLineReader::Status::BadText);
    EXPECT_EQ(r.lineNumber(), 4);
    EXPECT_EQ(r.error(), L"line 4 of text: byte 0xFF at offset 0 is not text in code page 949");

    EXPECT_EQ(r.next(line), AnsiLineReader::Status::Line);
    EXPECT_EQ(line, L"last");
    // Tells a last line without a line end from one that has it, though both have status Line.
    EXPECT_FALSE(r.lineEnded());
    EXPECT_EQ(r.position(), r.size());
    EXPECT_EQ(r.next(line), AnsiLineReader::Status::End);
}

TEST_F(HostTextFile, WrittenFilesUseCrLfAndReadBack)
{
    std::wstring path = hostWindowsPath((dir / "points.nez").string());
    ASSERT_NE(path.find(L'\\'), std::wstring::npos) << "the host hands out Windows-form paths";
    AnsiTextWriter w;
    ASSERT_TRUE(w.create(path));
    // writeLine adds the line end itself, while write sends just what it is given and turns its LF
    // into CR LF.
    EXPECT_TRUE(w.writeLine(L"1 100.000 200.000 10.000 " + kKorean));
    EXPECT_TRUE(w.write(L"2 1 2 3\n"));
    // A character the code page cannot hold refuses the whole text.
    EXPECT_FALSE(w.writeLine(L"3 \u00E9"));
    EXPECT_NE(w.error().find(L"U+00E9"), std::wstring::npos);
    // A refused text does not spoil the writer: close still succeeds, and the file holds the two
    // accepted lines with nothing of the third.
    EXPECT_TRUE(w.close());
    EXPECT_EQ(readBytes(dir / "points.nez"),
              "1 100.000 200.000 10.000 " + kCp949 + "\r\n2 1 2 3\r\n");

    // Read back through a path that differs in letter case and uses both separators.
    AnsiLineReader r;
    // The file on disk is points.nez, so opening it by this name needs a lookup that ignores
    // letter case even where the file system does not.
    std::wstring upper = hostWindowsPath(dir.string()) + L"/POINTS.NEZ";
    ASSERT_TRUE(r.open(upper, 255)) << std::string(r.error().begin(), r.error().end());
    std::wstring line;
    ASSERT_EQ(r.next(line), AnsiLineReader::Status::Line);
    EXPECT_EQ(line, L"1 100.000 200.000 10.000 " + kKorean);

    AnsiLineReader missing;
    EXPECT_FALSE(missing.open(hostWindowsPath((dir / "none.nez").string()), 255));
    EXPECT_NE(missing.error().find(L"cannot open"), std::wstring::npos);
}

TEST_F(HostTextFile, CtrlZEndsAFile)
{
    // Ctrl-Z stands right after the line end of b, so the third read gives End, neither an empty
    // line nor the garbage.
    writeBytes(dir / "old.txt", "a\r\nb\r\n\x1A\x1A garbage after the end\r\n");
    AnsiLineReader r;
    ASSERT_TRUE(r.open(hostWindowsPath((dir / "old.txt").string()), 255));
    std::wstring line;
    EXPECT_EQ(r.next(line), AnsiLineReader::Status::Line);
    EXPECT_EQ(r.next(line), AnsiLineReader::Status::Line);
    EXPECT_EQ(line, L"b");
    EXPECT_EQ(r.next(line), AnsiLineReader::Status::End);
}
