// SectionConvertersTest.cpp - DNXUtil::ASC2ESC and DNXUtil::LOG2ESC: tables
// of inputs with the ESC files they give, output names, the failures, and
// the property that both converters write the same stations and points,
// which both section readers read back alike.
#include <filesystem>
#include <random>
#include <sstream>

#include "../SectionFile.h"
#include "CTinySect.h"
#include "DnxTestSupport.h"
#include "HostPath.h"

namespace {

// Each expected output in the tables starts with this line, and an input without points gives this
// line alone, so a change of the header in the converters is made here once.
const std::string kHeader = "Section data(Surface)\r\n";

// Works on real files: convert writes the input into the scratch folder, runs one converter and
// returns the bytes of its ESC file, while faultsSaid condenses the messages on the command line
// into a short text that a table row can hold. Tests that check file names or failures call the
// converters directly.
class SectionConverters : public dnxtest::DnxTest {
protected:
    using Converter = int (*)(const wchar_t*, wchar_t*, std::size_t);

    // Converts bytes written as name; the ESC file's bytes, or "result 0".
    // faults: the input's lines the converter named, as "3 number, 5 ...".
    std::string convert(Converter f, const std::string& name, const std::string& bytes,
                        std::string* faults = nullptr)
    {
        const std::wstring in = scratch.write(name, bytes);
        // The transcript grows over the whole test, so its length before the call marks where this
        // conversion's messages begin. Without it a table row would also see the faults of the
        // rows before it.
        const std::size_t said = transcript().size();
        // A marker text: it must still be there after a failure, because a converter may fill the
        // buffer only when it succeeds.
        wchar_t out[1024] = L"untouched";
        if (f(in.c_str(), out, 1024) != 1) {
            EXPECT_STREQ(out, L"untouched");
            return "result 0";
        }
        // The name is compared with the one escPathFor derives from the same input, so the rows
        // need not know the scratch folder.
        std::wstring expected;
        EXPECT_TRUE(sections::escPathFor(in, expected));
        EXPECT_EQ(std::wstring(out), expected);
        // Faults are collected only on success. After a failure the caller's string stays as it
        // was, and the returned "result 0" already makes the comparison fail.
        if (faults)
            *faults = faultsSaid(transcript().substr(said), in);
        // The converter returns a path in Windows form, which has to be mapped to the host before
        // opening. The bytes are compared raw, so the line ends count too.
        return testsupport::readBytes(hostNativePath(out));
    }
    // The lines named on the command line for the file, and what of each.
    static std::string faultsSaid(const std::wstring& said, const std::wstring& path)
    {
        // Pairs a piece of each Korean message with the short word the tables use. The pieces have
        // to match the converters' wording: a message that contains none of them comes out as "?"
        // and fails the row.
        static const std::pair<const wchar_t*, const char*> kWords[] = {
            {L"숫자가 아닌 값이 있어", "number"},
            {L"뒤따르는 좌표 행이 없어", "no coordinates"},
            {L"H=, N=, E= 가 한 번씩 있지 않아", "coordinates"},
            {L"앞에 Chainage 와 Offset 이 없는", "no chainage/offset"},
            {L"OFF:, Z:, No: 가 차례대로 있지 않아", "incomplete"},
            {L"파일 끝 표시(Ctrl-Z) 뒤에 있는 글은", "after end mark"},
        };
        std::string out;
        // A fault message has the path, this word with a blank on both sides, then the line
        // number. The blank after the word matters: the message about UTF-16 text has a particle
        // there instead and is not taken for a line fault.
        const std::wstring lead = path + L" 파일 ";
        for (std::size_t at = said.find(lead); at != std::wstring::npos;
             at = said.find(lead, at + 1)) {
            const std::size_t number = at + lead.size();
            // Takes the message from its number to the end of its line. For a last line without a
            // newline, find gives npos and the length becomes huge, which substr cuts to what is
            // left.
            const std::wstring rest = said.substr(number, said.find(L'\n', number) - number);
            std::string what = "?";
            // The loop does not stop at a match, so if two pieces occurred in one message the
            // later entry would win.
            for (const auto& [word, name] : kWords)
                if (rest.find(word) != std::wstring::npos)
                    what = name;
            // stoi reads the leading digits and ignores the text after them. It throws if no
            // number follows the path, so a changed message layout shows up as a failed test.
            out += (out.empty() ? "" : ", ") + std::to_string(std::stoi(rest)) + " " + what;
        }
        return out;
    }
    // Joins the lines with CR LF, the last one included. An empty string gives an empty line,
    // which is how the expected files show their blank lines. The text is copied at once, so a
    // c_str() of a temporary in the same expression is a valid argument.
    static std::string lines(std::initializer_list<const char*> ls)
    {
        std::string out;
        for (const char* l : ls)
            out += std::string(l) + "\r\n";
        return out;
    }
};

TEST_F(SectionConverters, InstrumentExportLinesGiveStationsInOrder)
{
    // A row that leaves faults out still checks them: it demands that no line is named.
    struct Case {
        const char* name;
        std::string input, esc;
        std::string faults = "";
    };
    const Case cases[] = {
        {"a labelled line: Ch: not used, the station up to the -",
         lines({"Ch: 0+020.000 OFF: -5.250 Z: 101.340 No: 20-3"}),
         kHeader + lines({"Station 20.000", "-5.250,101.340"})},
        {"lines without No:, or with the labels out of order, give no point and are named",
         lines({"OFF: 1 Z: 2", "Z: 2 OFF: 1 No: 5", "OFF: 1 No: 3 Z: 2"}), kHeader,
         "1 incomplete, 2 number, 3 number"},
        {"labels without blanks", lines({"OFF:1.5Z:100No:7"}),
         kHeader + lines({"Station 7.000", "1.500,100.000"})},
        {"text around the labels, blanks inside values, units after them",
         lines({"pt 12 OFF: - 2 . 5 m Z: 1 0 0 m No: 3 -x"}),
         kHeader + lines({"Station 3.000", "-2.500,100.000"})},
        {"values that are no number: never 0, never the digits before the fault",
         lines({"OFF: abc Z: 1 No: 2", "OFF: 1 Z: 1e999 No: 2", "OFF: 1 Z: 2 No: -3",
                "OFF: 2x0 Z: 2 No: 2", "OFF: 1 Z: 2 No: 4"}),
         kHeader + lines({"Station 4.000", "1.000,2.000"}),
         "1 number, 2 number, 3 number, 4 number"},
        {"stations 40, 20, 20.000004: two, ascending, an empty line between",
         lines({"OFF:1 Z:1 No:40", "OFF:2 Z:2 No:20", "OFF:1 Z:3 No:20.000004"}),
         kHeader + lines({"Station 20.000", "1.000,3.000", "2.000,2.000", "", "Station 40.000",
                          "1.000,1.000"})},
        {"offsets 3, -2, 0 are written -2, 0, 3",
         lines({"OFF:3 Z:1 No:5", "OFF:-2 Z:2 No:5", "OFF:0 Z:3 No:5"}),
         kHeader + lines({"Station 5.000", "-2.000,2.000", "0.000,3.000", "3.000,1.000"})},
        {"a repeated point is written once, wherever it stands",
         lines({"OFF:5 Z:100 No:1", "OFF:5 Z:100 No:1", "OFF:5 Z:100 No:2", "OFF:8 Z:101 No:2",
                "OFF:5 Z:100.000004 No:2"}),
         kHeader + lines({"Station 1.000", "5.000,100.000", "", "Station 2.000", "5.000,100.000",
                          "8.000,101.000"})},
        {"points at one offset keep their file order",
         lines({"OFF:5 Z:100 No:1", "OFF:5 Z:102 No:1", "OFF:5 Z:100 No:2", "OFF:8 Z:101 No:2",
                "OFF:5 Z:102 No:2"}),
         kHeader + lines({"Station 1.000", "5.000,100.000", "5.000,102.000", "", "Station 2.000",
                          "5.000,100.000", "5.000,102.000", "8.000,101.000"})},
        {"stations 10.000 and 10.0005 share one station line",
         lines({"OFF:9 Z:1 No:10.0005", "OFF:1 Z:1 No:10.000"}),
         kHeader + lines({"Station 10.000", "1.000,1.000", "9.000,1.000"})},
        {"a line of any length is read whole",
         lines({("OFF:1 Z:1" + std::string(300, ' ') + "No:1").c_str(), "OFF:3 Z:3 No:3"}),
         kHeader + lines({"Station 1.000", "1.000,1.000", "", "Station 3.000", "3.000,3.000"})},
        {"a last line without a line end", "OFF:1 Z:2 No:3",
         kHeader + lines({"Station 3.000", "1.000,2.000"})},
        {"no point at all: the header alone", lines({"nothing here"}), kHeader},
        {"Ctrl-Z ends the export; the points after it are named, not read",
         lines({"OFF:1 Z:2 No:3"}) + "\x1A" + lines({"OFF:4 Z:5 No:3", "OFF:6 Z:7 No:3"}),
         kHeader + lines({"Station 3.000", "1.000,2.000"}), "2 after end mark"},
    };
    // All rows use one file name, so each conversion also has to replace the ESC file left by the
    // row before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string faults;
        EXPECT_EQ(convert(DNXUtil::ASC2ESC, "line.asc", c.input, &faults), c.esc);
        EXPECT_EQ(faults, c.faults);
    }
}

TEST_F(SectionConverters, SurveyLogLinesGiveStationsInOrder)
{
    // The expected files differ from those of ASC2ESC in their empty lines: here none stands
    // between stations and one ends the file, but only if a point was written.
    struct Case {
        const char* name;
        std::string input, esc;
        std::string faults = "";
    };
    const std::string point20 = lines({"Chainage: 20.000", "Differences: Strgl Offset= -5.25 m",
                                       "H= 101.340 N= 4512.1 E= 2031.7"});
    const Case cases[] = {
        {"chainage, offset and coordinates make a point; an empty line ends the file", point20,
         kHeader + lines({"Station 20.000", "-5.250,101.340", ""})},
        {"letters of the prefixes in any case; h= is no label",
         lines({"chainage:20", "DIFFERENCES:STRGLOFFSET=1", "h=101", "H=5 N=1 E=2"}),
         kHeader + lines({"Station 20.000", "1.000,5.000", ""})},
        {"the offset line may come before the chainage line",
         lines({"Differences:StrglOffset=2", "Chainage:7", "H=3N=4E=5"}),
         kHeader + lines({"Station 7.000", "2.000,3.000", ""})},
        {"a coordinate line before its offset line loses that point",
         lines({"Chainage:7", "H=1 N=1 E=1", "Differences:StrglOffset=2", "Chainage:8",
                "Differences:StrglOffset=3", "H=9 N=1 E=1"}),
         kHeader + lines({"Station 8.000", "3.000,9.000", ""}),
         "1 no coordinates, 2 no chainage/offset, 3 no coordinates"},
        {"a newer chainage or offset replaces the one waiting for coordinates",
         lines({"Chainage:10", "Differences:StrglOffset=1", "Differences:StrglOffset=2",
                "H=5 N=0 E=0", "Chainage:20", "Chainage:30", "Differences:StrglOffset=4",
                "H=6 N=0 E=0"}),
         kHeader + lines({"Station 10.000", "2.000,5.000", "Station 30.000", "4.000,6.000", ""}),
         "2 no coordinates, 5 no coordinates"},
        {"a chainage or offset that is no number waits for no coordinates",
         lines({"Chainage:10", "Differences:StrglOffset=1", "H=5 N=0 E=0", "Chainage:1e309",
                "Differences:StrglOffset=2", "H=6 N=0 E=0", "Chainage:11",
                "Differences:StrglOffset=abc", "H=7 N=0 E=0", "Chainage:12",
                "Differences:StrglOffset=3", "H=8.1.2 N=0 E=0", "Chainage:13"}),
         kHeader + lines({"Station 10.000", "1.000,5.000", ""}),
         "4 number, 5 no coordinates, 6 no chainage/offset, 7 no coordinates, 8 number, "
         "9 no chainage/offset, 12 number, 13 no coordinates"},
        {"nothing after the end marker is read",
         point20 + lines({"System 1200 Logfile - End", "Chainage:30", "Differences:StrglOffset=1",
                          "H=1 N=1 E=1"}),
         kHeader + lines({"Station 20.000", "-5.250,101.340", ""})},
        {"a coordinate line without E= loses its point only",
         lines({"Chainage:7", "Differences:StrglOffset=1", "H=1 N=1", "Chainage:8",
                "Differences:StrglOffset=2", "H=2 N=2 E=2"}),
         kHeader + lines({"Station 8.000", "2.000,2.000", ""}), "3 coordinates"},
        {"a coordinate line of any length",
         lines({"Chainage:7", "Differences:StrglOffset=1",
                ("H=3" + std::string(300, ' ') + "N=1 E=2").c_str()}),
         kHeader + lines({"Station 7.000", "1.000,3.000", ""})},
        {"the labels in the order H, E, N",
         lines({"Chainage:7", "Differences:StrglOffset=1", "H=3 E=2031.7 N=4512.1"}),
         kHeader + lines({"Station 7.000", "1.000,3.000", ""})},
        {"points within 1e-4 are written once, others both",
         lines({"Chainage:5", "Differences:StrglOffset=1.0", "H=50.0 N=0 E=0", "Chainage:5",
                "Differences:StrglOffset=1.00005", "H=50.00005 N=0 E=0", "Chainage:6",
                "Differences:StrglOffset=1.0", "H=50.0 N=0 E=0", "Chainage:6",
                "Differences:StrglOffset=1.0", "H=50.2 N=0 E=0", "Chainage:6",
                "Differences:StrglOffset=1.0", "H=50.0 N=0 E=0"}),
         kHeader + lines({"Station 5.000", "1.000,50.000", "Station 6.000", "1.000,50.000",
                          "1.000,50.200", ""})},
        {"chainages 20.0 and 20.0005 are one station",
         lines({"Chainage:20.0", "Differences:StrglOffset=1", "H=3 N=0 E=0", "Chainage:20.0005",
                "Differences:StrglOffset=-1", "H=2 N=0 E=0"}),
         kHeader + lines({"Station 20.000", "1.000,3.000", "-1.000,2.000", ""})},
        {"chainages 40, 20, 40: stations ascending, offsets ascending",
         lines({"Chainage:40", "Differences:StrglOffset=3", "H=1 N=0 E=0", "Chainage:20",
                "Differences:StrglOffset=1", "H=1 N=0 E=0", "Chainage:40",
                "Differences:StrglOffset=-3", "H=2 N=0 E=0"}),
         kHeader + lines({"Station 20.000", "1.000,1.000", "Station 40.000", "-3.000,2.000",
                          "3.000,1.000", ""})},
        {"a chainage of kilometres and metres",
         lines({"Chainage: 0+020", "Differences:StrglOffset=1", "H=1 N=0 E=0", "Chainage:1+000.5",
                "Differences:StrglOffset=1", "H=1 N=0 E=0"}),
         kHeader + lines({"Station 20.000", "1.000,1.000", "Station 1000.500", "1.000,1.000", ""})},
        {"a last line without a line end is read",
         "Chainage:7\r\nDifferences:StrglOffset=1\r\nH=1 N=2 E=3",
         kHeader + lines({"Station 7.000", "1.000,1.000", ""})},
        {"a UTF-8 byte-order mark before the first line", "\xEF\xBB\xBF" + point20,
         kHeader + lines({"Station 20.000", "-5.250,101.340", ""})},
        {"no point at all: the header alone", lines({"Chainage:7"}), kHeader, "1 no coordinates"},
        {"Ctrl-Z ends the log; what follows it is named, not read",
         point20 + "\x1A" + lines({"Chainage:30", "Differences:StrglOffset=1", "H=1 N=1 E=1"}),
         kHeader + lines({"Station 20.000", "-5.250,101.340", ""}), "4 after end mark"},
    };
    // As in the other table, the rows share one input name and so one ESC file, which each run has
    // to replace.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string faults;
        EXPECT_EQ(convert(DNXUtil::LOG2ESC, "survey.log", c.input, &faults), c.esc);
        EXPECT_EQ(faults, c.faults);
    }
}

// The order of the steps matters: message boxes add up over the test, so the check for none comes
// before the two failed openings, and the later checks expect the count to stay at two.
TEST_F(SectionConverters, OutputNamesAndFailures)
{
    // Paths on drive D: live in the host's folder of that drive.
    std::filesystem::create_directories(hostNativePath(L"D:\\data"));
    testsupport::writeBytes(hostNativePath(L"D:\\data\\sec.part2.asc"), "OFF:1 Z:2 No:3\r\n");
    // This file exists, so the refusal of "sec." below comes from its name and not from a missing
    // input.
    testsupport::writeBytes(hostNativePath(L"D:\\data\\sec."), "OFF:1 Z:2 No:3\r\n");
    testsupport::writeBytes(hostNativePath(L"D:/data/line3"), "OFF:1 Z:2 No:3\r\n");

    // A null output stands for a refusal, after which the buffer must still hold its marker text.
    struct Case {
        const wchar_t* input;
        int result;
        const wchar_t* output;
    };
    // Only the last extension is replaced, so "sec.part2.asc" keeps its ".part2". A name without
    // an extension gets one added, and the slashes stay as the caller wrote them.
    const Case names[] = {
        {L"D:\\data\\sec.part2.asc", 1, L"D:\\data\\sec.part2.ESC"},
        {L"D:/data/line3", 1, L"D:/data/line3.ESC"},
        {L"D:\\data\\sec.", 0, nullptr},
        {L"D:\\data\\", 0, nullptr},
        {L"", 0, nullptr},
    };
    for (const Case& c : names) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.input)));
        // The files hold export lines, which mean nothing to LOG2ESC. It still returns 1, because
        // an input without points is converted to the header alone.
        const Converter converters[] = {DNXUtil::ASC2ESC, DNXUtil::LOG2ESC};
        for (Converter f : converters) {
            wchar_t out[64] = L"untouched";
            EXPECT_EQ(f(c.input, out, 64), c.result);
            EXPECT_STREQ(out, c.output ? c.output : L"untouched");
        }
    }
    EXPECT_TRUE(boxes().empty()) << "a name without an output name is refused silently";
    std::wstring bare;
    ASSERT_TRUE(sections::escPathFor(L"line3.asc", bare));
    EXPECT_EQ(bare, L"line3.ESC");

    // The ESC path does not fit the caller's buffer: nothing is read or
    // written, the buffer stays as it was.
    const std::wstring in = scratch.write("a.asc", "OFF:1 Z:2 No:3\r\n");
    std::wstring esc;
    ASSERT_TRUE(sections::escPathFor(in, esc));
    // One element too few: esc.size() characters fit, but not the terminating zero. The fill of x
    // reveals even a partial write.
    std::vector<wchar_t> small(esc.size(), L'x');
    EXPECT_EQ(DNXUtil::ASC2ESC(in.c_str(), small.data(), small.size()), 0);
    EXPECT_EQ(small, std::vector<wchar_t>(esc.size(), L'x'));
    EXPECT_FALSE(std::filesystem::exists(hostNativePath(esc)));
    // One element more, with the same input, succeeds. This shows that the refusal above was due
    // to the size alone, and it has to come second because it creates the ESC file whose absence
    // was just checked.
    std::vector<wchar_t> exact(esc.size() + 1, L'x');
    EXPECT_EQ(DNXUtil::ASC2ESC(in.c_str(), exact.data(), exact.size()), 1);
    EXPECT_EQ(std::wstring(exact.data()), esc);

    // An input that cannot be opened: the box of each converter.
    wchar_t out[1024] = L"untouched";
    // The remaining calls of this test that use this buffer all fail, so its marker text has to
    // last to the end.
    EXPECT_EQ(DNXUtil::ASC2ESC(scratch.file("none.asc").c_str(), out), 0);
    EXPECT_EQ(DNXUtil::LOG2ESC(scratch.file("none.log").c_str(), out), 0);
    EXPECT_STREQ(out, L"untouched");
    // Stops the test here on a wrong count, since the next lines index the boxes.
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[0].text, L"ASC File Open Error");
    EXPECT_EQ(boxes()[1].text, L"LOG File Open Error");

    // An input of UTF-16 text ("Unicode text" of a spreadsheet or an
    // editor) is named and not converted: no ESC file of no station replaces
    // the one there, and the result is no success.
    std::string unicode = "\xFF\xFE";
    for (char c : std::string("OFF:1 Z:2 No:3\r\nChainage:7\r\n"))
        unicode += std::string{c, '\0'};
    // Both wide inputs lead to this one ESC name, so the content read back at the end covers both
    // refusals.
    const std::wstring escBefore = scratch.write("wide.ESC", "kept");
    const std::pair<const char*, Converter> wideInputs[] = {{"wide.asc", DNXUtil::ASC2ESC},
                                                            {"wide.log", DNXUtil::LOG2ESC}};
    for (const auto& [name, f] : wideInputs) {
        SCOPED_TRACE(name);
        const std::wstring wide = scratch.write(name, unicode);
        EXPECT_EQ(f(wide.c_str(), out, 1024), 0);
        EXPECT_STREQ(out, L"untouched");
        EXPECT_TRUE(said(wide + L" 파일은 UTF-16 LE 텍스트여서 읽지 않았습니다."));
    }
    EXPECT_EQ(testsupport::readBytes(hostNativePath(escBefore)), "kept");
    EXPECT_EQ(boxes().size(), 2u) << "no box of its own";

    // An ESC file that cannot be created is a failure, not a success.
    const std::wstring blocked = scratch.write("blocked.log", "Chainage:1\r\n");
    // A folder that already has the output's name makes creating the file fail, while the input
    // itself can be read.
    std::filesystem::create_directories(scratch.path() / "blocked.ESC");
    EXPECT_EQ(DNXUtil::LOG2ESC(blocked.c_str(), out), 0);
    EXPECT_STREQ(out, L"untouched");
    EXPECT_TRUE(said(L"ESC 파일을 쓸 수 없습니다"));
}

TEST_F(SectionConverters, AnInputIsNeverWrittenOver)
{
    // A log or export saved under the ESC name, in any letter case (one
    // file on the system the files come from), or reached through a link.
    const std::string log = lines({"Chainage:7", "Differences:StrglOffset=1", "H=1 N=2 E=3"});
    std::vector<std::wstring> inputs;
    // For these names the derived output is the input itself, or differs from it in letter case
    // only.
    for (const char* name : {"a.ESC", "b.esc", "c.Esc"})
        inputs.push_back(scratch.write(name, log));
    const std::wstring target = scratch.write("d.ESC", log);
    // The names d.log and d.ESC differ, yet the ESC path derived from the link is the file the
    // link leads to. Comparing names would not find this; the files themselves have to be
    // compared.
    std::filesystem::create_symlink(hostNativePath(target), scratch.path() / "d.log");
    inputs.push_back(hostWindowsPath((scratch.path() / "d.log").string()));
    for (const std::wstring& in : inputs) {
        SCOPED_TRACE(testing::PrintToString(in));
        for (Converter f : {Converter(DNXUtil::ASC2ESC), Converter(DNXUtil::LOG2ESC)}) {
            wchar_t out[1024] = L"untouched";
            EXPECT_EQ(f(in.c_str(), out, 1024), 0);
            EXPECT_STREQ(out, L"untouched");
            EXPECT_EQ(testsupport::readBytes(hostNativePath(in)), log) << "the input is kept";
        }
        // Two messages are expected, one from each converter. The inputs have different paths, so
        // the count over the whole transcript does not mix them.
        EXPECT_EQ(count(in + L" 는 입력 파일과 같은 파일이라 ESC 파일로 쓰지 않습니다."), 2u);
    }
    EXPECT_TRUE(boxes().empty());
}

// The same random stations and distinct points, given to both converters,
// give the same file but for its empty lines; both section readers read it
// back as those stations and points.
TEST_F(SectionConverters, BothConvertersWriteWhatBothReadersReadBack)
{
    // The fixed seed makes a failure repeatable with the same standard library. The distributions
    // may give other values with another library, so nothing below relies on particular numbers.
    std::mt19937 random(35);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // Stations on whole centimetres at least a metre apart; offsets on
        // millimetres, distinct at a station.
        std::vector<double> stations;
        // The gap is in hundredths: 100 to 5000 gives 1.00 to 50.00 between stations, far more
        // than the small differences at which the converters merge them. In this loop count is the
        // distribution and hides the fixture's function of that name.
        std::uniform_int_distribution<int> stationGap(100, 5000), count(1, 8);
        double s = std::uniform_int_distribution<int>(0, 100000)(random) / 100.0;
        // Adding up the gaps leaves small rounding errors in s, which is why the stations read
        // back are compared within 1e-9 and not exactly.
        for (int k = count(random); k > 0; --k, s += stationGap(random) / 100.0)
            stations.push_back(s);
        struct Point {
            double station, offset, elevation;
        };
        std::vector<Point> points;
        for (double st : stations) {
            std::vector<int> offsets;
            for (int k = count(random); k > 0; --k) {
                int o = std::uniform_int_distribution<int>(-30000, 30000)(random);
                // Offsets are kept as whole numbers here so that the test for a repeat is exact. A
                // repeated offset would leave the order of its two points to the order in the
                // input, and the sorted list below could not predict it.
                while (std::find(offsets.begin(), offsets.end(), o) != offsets.end())
                    ++o;
                offsets.push_back(o);
                points.push_back({st, o / 1000.0,
                                  std::uniform_int_distribution<int>(0, 500000)(random) / 1000.0});
            }
        }
        // Mixes the points of different stations, so the converters have to group and sort them
        // instead of copying the order they find.
        std::shuffle(points.begin(), points.end(), random);

        std::ostringstream asc, log;
        // With 17 digits a double is written so that it reads back as the same value. The nonzero
        // values are at least 0.001 in size, so none is written with an exponent.
        asc.precision(17);
        log.precision(17);
        for (const Point& p : points) {
            // The chainage after Ch: is the same on each line and must be ignored. The station
            // comes from No:, where "-1" after the number marks its end.
            asc << "Ch: 0+000 OFF: " << p.offset << " Z: " << p.elevation << " No: " << p.station
                << "-1\r\n";
            log << "Chainage: " << p.station << "\r\nDifferences: Strgl Offset= " << p.offset
                << " m\r\nH= " << p.elevation << " N= 1.0 E= 2.0\r\n";
        }
        // Both inputs lead to the same r.ESC. The second run replaces the first file, but convert
        // has already returned the bytes of each.
        const std::string a = convert(DNXUtil::ASC2ESC, "r.asc", asc.str());
        const std::string l = convert(DNXUtil::LOG2ESC, "r.log", log.str());
        // Removes one line end of each double one and searches again from the start, so a longer
        // run shrinks to a single line end as well.
        auto withoutEmptyLines = [](std::string t) {
            std::string::size_type at;
            while ((at = t.find("\r\n\r\n")) != std::string::npos)
                t.erase(at, 2);
            return t;
        };
        EXPECT_EQ(withoutEmptyLines(a), withoutEmptyLines(l));
        // This holds for a single station too: the export's file then has no empty line, while the
        // log's file still ends with one.
        EXPECT_NE(a, l) << "the converters differ in their empty lines";

        // What went in, in the order it must come out.
        std::sort(points.begin(), points.end(), [](const Point& x, const Point& y) {
            // Comparing stations with != is exact here, because all points of a station copy the
            // same double. With distinct offsets no two points tie, so the order is fully
            // determined.
            return x.station != y.station ? x.station < y.station : x.offset < y.offset;
        });
        for (const std::string& esc : {a, l}) {
            // The file on disk is the log's at this point, so each text is written again before
            // the readers get it.
            const std::wstring path = scratch.write("r.ESC", esc);
            std::vector<sections::SetStation> set;
            std::vector<sections::LineFault> faults;
            ASSERT_EQ(sections::readSetStations(path, 0, set, faults), 1);
            EXPECT_TRUE(faults.empty());
            CTinySect sheet;
            sheet.FileName = path.c_str();
            // FileName has to be set before this call, which then fills StaList.
            ASSERT_EQ(sheet.SetStaList(), 1);
            // Both lists must have the expected length before the loop indexes them.
            ASSERT_EQ(set.size(), stations.size());
            ASSERT_EQ(sheet.StaList.size(), stations.size());
            // Runs on through all stations, because points is one sorted list and not a list per
            // station.
            std::size_t next = 0;
            for (std::size_t i = 0; i < stations.size(); ++i) {
                EXPECT_NEAR(set[i].chainage, stations[i], 1e-9);
                EXPECT_NEAR(sheet.StaList[i], stations[i], 1e-9);
                std::vector<double> o, e, v3, v4;
                double clo = 0, cle = 0;
                // Asks for the station by its value before writing, not by the value read back, so
                // the search has to work despite the rounding to three decimals. The number of
                // points returned must agree with the other reader.
                ASSERT_EQ(sheet.ReadESC(path.c_str(), stations[i], o, e, v3, v4, clo, cle),
                          static_cast<int>(set[i].ground.size()));
                for (std::size_t k = 0; k < o.size(); ++k, ++next) {
                    ASSERT_LT(next, points.size());
                    EXPECT_NEAR(o[k], points[next].offset, 1e-9);
                    EXPECT_NEAR(e[k], points[next].elevation, 1e-9);
                    // The two readers must agree exactly, since they read the same text; only the
                    // comparison with the original values needs a tolerance.
                    EXPECT_EQ(set[i].ground[k].x, o[k]);
                    EXPECT_EQ(set[i].ground[k].z, e[k]);
                }
            }
            // Catches points missing at the end, which the loops above would pass over because
            // they go only as far as the points that were read.
            EXPECT_EQ(next, points.size());
        }
    }
}

} // namespace
