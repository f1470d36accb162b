// PointFileFrameTest.cpp - what the frame does around a format's record
// reader: a failure the reader meets is reported under the format's
// registry name and either ends the read with the format's box or passes
// over the one line whose handling failed; the points made before stay.
#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "PointFileFrame.h"
#include "ReaderTestSupport.h"

namespace {

using site::PointFileRead;
using sitetest::Pt;

// A point of each line "x y z", numbered by its line; the lines "throw",
// "memory" and "refuse" fail as they say.
void pointOrFailure(PointFileRead& file, std::string_view line)
{
    if (line == "throw")
        throw std::runtime_error("broken record");
    if (line == "memory")
        throw std::bad_alloc();
    if (line == "refuse")
        throw site::PointFileRefusal{{L"Unit refused", L"Error", 0}};
    double x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(std::string(line).c_str(), "%lf %lf %lf", &x, &y, &z), 3);
    file.add(x, y, z, L"", std::to_wstring(file.lineNumber()));
}

void wholeRead(PointFileRead& file)
{
    std::string_view line;
    while (file.next(line))
        pointOrFailure(file, line);
}

void lineByLine(PointFileRead& file)
{
    std::string_view line;
    while (file.next(line) && file.guardLine([&] {
        pointOrFailure(file, line);
        return true;
    })) {
    }
}

constexpr site::PointFileReader testReader(void (*read)(PointFileRead&), site::PointFileBox failure,
                                           site::PointFileBox outOfMemory)
{
    return {.lineLimit = 255,
            .noFile = {},
            .failure = failure,
            .outOfMemory = outOfMemory,
            .pauseDisplay = true,
            .hold = site::PointFileLines::Hold::Whole,
            .read = read};
}

const site::PointFileReader kWhole = testReader(wholeRead, {L"File format error", L"Error", 0}, {});
const site::PointFileReader kByLine = testReader(lineByLine, {}, {});
const site::PointFileReader kByLineMemoryEnds =
    testReader(lineByLine, {}, {L"메모리가 부족하여 중지합니다.", nullptr, 0});

struct FrameCase {
    const char* name;
    const site::PointFileReader* reader;
    std::string text;
    std::vector<std::wstring> numbers; // of the points made
    std::vector<std::wstring> said;    // on the command line, or "[caption] text" of the box
    bool stopped;
};

class PointFileFrameTest : public sitetest::ReaderTest {};

TEST_F(PointFileFrameTest, FailuresAreTheFramesNamedByTheFormat)
{
    const FrameCase rows[] = {
        {"a failure ends the read with the format's box",
         &kWhole,
         "1 2 3\nthrow\n4 5 6\n",
         {L"1"},
         {L"TEST 파일 읽기 오류: broken record", L"2 행에서 오류가 나서 읽기를 멈춥니다.",
          L"[Error] File format error"},
         true},
        {"a failing line is passed over",
         &kByLine,
         "1 2 3\nthrow\n4 5 6\n",
         {L"1", L"3"},
         {L"TEST 파일 읽기 오류: broken record", L"2 행의 레코드를 읽을 수 없어 건너뜁니다."},
         false},
        {"a line that runs out of memory is passed over",
         &kByLine,
         "1 2 3\nmemory\n4 5 6\n",
         {L"1", L"3"},
         {L"메모리가 부족합니다", L"2 행의 레코드를 읽을 수 없어 건너뜁니다."},
         false},
        {"running out of memory ends the read where the format says so",
         &kByLineMemoryEnds,
         "1 2 3\nmemory\n4 5 6\n",
         {L"1"},
         {L"[] 메모리가 부족하여 중지합니다."},
         true},
        {"a refusal ends the read with its own box, also from a line",
         &kByLine,
         "1 2 3\nrefuse\n4 5 6\n",
         {L"1"},
         {L"Unit refused", L"[Error] Unit refused"},
         true},
    };
    // A row without a record reader reads nothing, and is not registered.
    const site::PointFileReader none{};
    for (const site::PointFileReader* reader :
         {&none, static_cast<const site::PointFileReader*>(nullptr)}) {
        const PointFileFormat format{L"NONE", L"none", L"", 0, nullptr, reader};
        EXPECT_EQ(format.read(*site, scratch.write("none.none", "1 2 3\n").c_str(), db()).status,
                  RTERROR);
        EXPECT_EQ(registerPointFileFormat(format), 3);
    }
    for (const FrameCase& c : rows) {
        SCOPED_TRACE(c.name);
        const PointFileFormat format{L"TEST", L"tst", L"", 0, nullptr, c.reader};
        const sitetest::Outcome o = readText(&format, c.text);
        std::vector<std::wstring> numbers;
        for (const Pt& p : o.points)
            numbers.push_back(p.number);
        EXPECT_EQ(numbers, c.numbers);
        o.expectShown(c.said);
        EXPECT_EQ(o.result.stopped, c.stopped);
    }
}

} // namespace
