// XlsxBookTest.cpp - the workbook: a slope-analysis-like book written
// through the book interface and read back by an independent spreadsheet
// library (sheets, values, merges, fonts, borders, fills, widths, heights,
// paper, margins); what Excel cannot hold is refused without a change; a
// failed save leaves what was there; a workbook there is no memory for is
// refused in words.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include "HostPath.h"
#include "HostUi.h"
#include "HostXlsx.h"
#include "MemoryLimit.h"

namespace {

namespace fs = std::filesystem;
using namespace libxl;

class XlsxBookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("xlsx-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        book = xlCreateBookW();
        ASSERT_NE(book, nullptr);
    }
    void TearDown() override
    {
        book->release();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // What the independent reader finds in the file.
    std::string dump(const fs::path& file)
    {
        fs::path listing = dir / "dump.txt";
        int status = std::system(("/usr/bin/python3 " SUITE_TEST_DATA_DIR "/xlsx_dump.py '" +
                                  file.string() + "' > '" + listing.string() + "' 2>&1")
                                     .c_str());
        std::ifstream in(listing);
        std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fs::remove(listing);
        EXPECT_EQ(status, 0) << out;
        return out;
    }
    fs::path dir;
    Book* book = nullptr;
};

// The shapes the slope workbook uses: a calculation page and a summary
// sheet, sharing fonts and formats.
TEST_F(XlsxBookTest, ASlopeWorkbookReadsBackInAnotherProgram)
{
    book->setDefaultFont(L"돋움", 11);
    for (int i = 1; i <= 3; ++i)
        ASSERT_NE(book->addSheet((L"Sheet" + std::to_wstring(i)).c_str()), nullptr);
    Font* d20 = book->addFont();
    d20->setName(L"돋움");
    d20->setSize(20);
    Font* g15b = book->addFont();
    ASSERT_TRUE(g15b->setName(L"굴림"));
    g15b->setSize(15);
    g15b->setBold();

    Format* c1 = book->addFormat();
    c1->setFont(d20);
    c1->setAlignH(ALIGNH_CENTER);
    c1->setAlignV(ALIGNV_CENTER);
    Format* c2 = book->addFormat();
    c2->setBorderTop(BORDERSTYLE_MEDIUM);
    c2->setBorderLeft(BORDERSTYLE_MEDIUM);
    c2->setBorderRight(BORDERSTYLE_THIN);
    c2->setBorderBottom(BORDERSTYLE_THIN);
    c2->setFillPattern(FILLPATTERN_GRAY12P5);
    c2->setAlignH(ALIGNH_CENTER);
    c2->setAlignV(ALIGNV_CENTER);
    Format* c14 = book->addFormat();
    c14->setBorder(BORDERSTYLE_THIN);
    ASSERT_TRUE(c14->setNumFormat(NUMFORMAT_NUMBER_D2));
    Format* s10 = book->addFormat(c2);
    s10->setFont(g15b);
    s10->setAlignH(ALIGNH_GENERAL);

    Sheet* calc = book->getSheet(0);
    ASSERT_TRUE(calc->setName(L"계산부1"));
    calc->setPaper(PAPER_A4);
    calc->setMarginTop(0.59);
    calc->setMarginLeft(0.709);
    calc->setMarginRight(0.709);
    calc->setMarginBottom(0.709);
    ASSERT_TRUE(calc->setCol(0, 0, 8.11));
    ASSERT_TRUE(calc->setCol(1, 2, 10));
    ASSERT_TRUE(calc->setRow(0, 30.75));
    ASSERT_TRUE(calc->setRow(43, 6));
    ASSERT_TRUE(calc->writeStr(0, 0, L"경사 분석표(1/2)", c1));
    ASSERT_TRUE(calc->setMerge(0, 0, 0, 6));
    ASSERT_TRUE(calc->writeStr(1, 0, L"No.", c2));
    ASSERT_TRUE(calc->setMerge(1, 2, 0, 0));
    ASSERT_TRUE(calc->writeNum(3, 0, 101, c14));
    ASSERT_TRUE(calc->writeNum(3, 4, 12.3456, c14));
    // A cell written twice keeps the second value and format.
    ASSERT_TRUE(calc->writeStr(3, 6, L"first"));
    ASSERT_TRUE(calc->writeNum(3, 6, 0, c14));

    Sheet* summary = book->getSheet(1);
    ASSERT_TRUE(summary->setName(L"평균경사도"));
    summary->setPaper(PAPER_A4);
    // Cells of a merged range keep their own formats.
    ASSERT_TRUE(summary->writeStr(1, 5, L"평균경사도 조사서", s10));
    summary->setCellFormat(2, 7, c2);
    ASSERT_TRUE(summary->setMerge(1, 5, 5, 7));
    ASSERT_TRUE(summary->writeStr(8, 1, L"1234.50㎡"));

    // What the book says of itself.
    EXPECT_STREQ(calc->readStr(0, 0), L"경사 분석표(1/2)");
    EXPECT_DOUBLE_EQ(calc->readNum(3, 4), 12.3456);
    EXPECT_EQ(calc->cellType(3, 6), CELLTYPE_NUMBER);
    EXPECT_EQ(calc->cellFormat(3, 6), c14);
    EXPECT_DOUBLE_EQ(calc->colWidth(2), 10.0);
    EXPECT_DOUBLE_EQ(calc->colWidth(9), 8.43);
    EXPECT_DOUBLE_EQ(calc->rowHeight(43), 6.0);
    EXPECT_EQ(calc->mergeSize(), 2);
    EXPECT_EQ(s10->font(), g15b);
    EXPECT_EQ(s10->borderTop(), BORDERSTYLE_MEDIUM)
        << "a format made from another starts as a copy";

    // The plug-in's save dialog offers ".xls": the workbook is .xlsx.
    fs::path asked = dir / "slope.xls";
    ASSERT_TRUE(book->save(host::utf8ToWide(asked.string()).c_str())) << book->errorMessage();
    EXPECT_FALSE(fs::exists(asked));
    fs::path written = dir / "slope.xlsx";
    ASSERT_TRUE(fs::exists(written));
    EXPECT_EQ(std::wstring(book->savedPath()).substr(std::wstring(book->savedPath()).size() - 10),
              L"slope.xlsx");

    std::string out = dump(written);
    for (const char* line : {
             "sheet 계산부1\n  paper 9 portrait margins 0.709 0.709 0.59 0.709\n  merge A1:G1\n  "
             "merge A2:A3\n"
             "  col A 8.14\n  col B 10.00\n  col C 10.00\n  row 1 30.75\n  row 44 6\n",
             "  A1 '경사 분석표(1/2)' font 돋움 20 align center/center border -/-/-/- fill - "
             "format General\n",
             "  A2 'No.' font 돋움 11 align center/center border medium/medium/thin/thin fill "
             "gray125 format General\n",
             "  A4 101 font 돋움 11 align -/- border thin/thin/thin/thin fill - format 0.00\n",
             "  E4 12.3456 font 돋움 11 align -/- border thin/thin/thin/thin fill - format 0.00\n",
             "  G4 0 font 돋움 11 align -/- border thin/thin/thin/thin fill - format 0.00\n",
             "sheet 평균경사도\n  paper 9 portrait margins 0.7 0.7 0.75 0.75\n  merge F2:H6\n",
             "  F2 '평균경사도 조사서' font 굴림 15 bold align -/center border "
             "medium/medium/thin/thin fill gray125 "
             "format General\n",
             "  B9 '1234.50㎡' font 돋움 11 align -/- border -/-/-/- fill - format General\n",
             "sheet Sheet3\n",
         })
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n---\n" << out;
    // The cell of the merged range with a format of its own keeps it: the
    // same style as the other cell of that format.
    auto xf = [&](const std::string& cell) {
        std::size_t at = out.find("xf " + cell + " ");
        return at == std::string::npos
                   ? std::string("?")
                   : out.substr(at + cell.size() + 4, out.find('\n', at) - at - cell.size() - 4);
    };
    EXPECT_EQ(xf("평균경사도 H3"), xf("계산부1 A2"));
    EXPECT_NE(xf("평균경사도 H3"), "0");
}

TEST_F(XlsxBookTest, WhatExcelCannotHoldIsRefusedAndChangesNothing)
{
    Sheet* s = book->addSheet(L"Data");
    ASSERT_NE(s, nullptr);
    ASSERT_NE(book->addSheet(L"Other"), nullptr);
    Book* other = xlCreateBookW();
    Format* foreign = other->addFormat();
    struct NameCase {
        const wchar_t* name;
        const char* why;
    };
    for (const NameCase& c :
         {NameCase{L"", "empty"}, NameCase{L"0123456789012345678901234567890x", "32 characters"},
          NameCase{L"a:b", "a colon"}, NameCase{L"[x]", "brackets"},
          NameCase{L"'x", "an apostrophe"},
          NameCase{L"OTHER", "the name of another sheet in other letters"}}) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(s->setName(c.name));
        EXPECT_STREQ(s->name(), L"Data");
        EXPECT_STRNE(book->errorMessage(), "ok");
        EXPECT_EQ(book->addSheet(c.name), nullptr);
    }
    EXPECT_EQ(book->sheetCount(), 2);
    EXPECT_TRUE(s->setName(L"DATA")) << "a sheet may change the letter case of its own name";

    ASSERT_TRUE(s->writeStr(0, 0, L"kept"));
    ASSERT_TRUE(s->setMerge(0, 1, 0, 1));
    EXPECT_FALSE(s->writeStr(-1, 0, L"x"));
    EXPECT_FALSE(s->writeNum(0, 16384, 1));
    EXPECT_FALSE(s->writeNum(1048576, 0, 1));
    EXPECT_FALSE(s->writeNum(0, 0, std::nan("")));
    EXPECT_FALSE(s->writeStr(2, 1, std::wstring(32768, L'x').c_str()));
    EXPECT_NE(std::string(book->errorMessage()).find("32767 characters: B3"), std::string::npos)
        << book->errorMessage();
    EXPECT_EQ(s->cellType(2, 1), CELLTYPE_EMPTY);
    EXPECT_FALSE(s->writeStr(0, 0, L"x", foreign));
    EXPECT_STREQ(s->readStr(0, 0), L"kept");
    EXPECT_FALSE(s->setMerge(1, 2, 1, 2)) << "overlaps";
    EXPECT_FALSE(s->setMerge(3, 3, 3, 3)) << "one cell";
    EXPECT_FALSE(s->setMerge(5, 4, 0, 1)) << "first after last";
    EXPECT_EQ(s->mergeSize(), 1);
    EXPECT_FALSE(s->setCol(2, 1, 10));
    EXPECT_FALSE(s->setCol(0, 0, 300));
    EXPECT_FALSE(s->setRow(0, 500));
    Format* f = book->addFormat();
    EXPECT_FALSE(f->setNumFormat(163));
    EXPECT_EQ(f->numFormat(), NUMFORMAT_GENERAL);
    int custom = book->addCustomNumFormat(L"0.000");
    EXPECT_GE(custom, 164);
    EXPECT_TRUE(f->setNumFormat(custom));
    EXPECT_FALSE(f->setFont(other->addFont()));
    other->release();
}

TEST_F(XlsxBookTest, AMergedAreaOverTheWholeSheetIsSavedAsOneArea)
{
    Sheet* s = book->addSheet(L"표지");
    ASSERT_TRUE(s->writeStr(0, 0, L"평균경사도 조사서"));
    ASSERT_TRUE(s->setMerge(0, 1048575, 0, 16383));
    EXPECT_FALSE(s->setMerge(5, 6, 5, 6)) << "inside the area";
    fs::path file = dir / "cover.xlsx";
    ASSERT_TRUE(book->save(host::utf8ToWide(file.string()).c_str())) << book->errorMessage();
    std::string xml;
    FILE* p = popen(("unzip -p '" + file.string() + "' xl/worksheets/sheet1.xml").c_str(), "r");
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
        xml.append(buf, n);
    EXPECT_EQ(pclose(p), 0);
    EXPECT_NE(xml.find("<mergeCells count=\"1\"><mergeCell ref=\"A1:XFD1048576\"/></mergeCells>"),
              std::string::npos)
        << xml;
    EXPECT_TRUE(s->delMerge(70000, 9000));
    EXPECT_EQ(s->mergeSize(), 0);
}

// A name is the bytes the user gave: names that differ only in bytes that
// are no UTF-8 (Latin-1, code page 949) are files of their own, in a folder
// whose name is no UTF-8 either, and none is saved under U+FFFD.
TEST_F(XlsxBookTest, NamesThatAreNoUtf8AreSavedAsGiven)
{
    const fs::path folder = dir / "d\xe9";
    fs::create_directories(folder);
    const std::string names[] = {"caf\xe9.xlsx", "caf\xe8.xlsx", "\xb0\xe6\xbb\xe7.xlsx"};
    int n = 0;
    for (const std::string& name : names) {
        Book* b = xlCreateBookW();
        b->addSheet(L"Sheet1")->writeNum(0, 0, ++n);
        const std::wstring given = hostPathToWide((folder / name).string());
        ASSERT_TRUE(b->save(given.c_str())) << b->errorMessage();
        EXPECT_EQ(hostNativePath(b->savedPath()), (folder / name).string());
        b->release();
    }
    std::set<std::string> found;
    for (const auto& e : fs::directory_iterator(folder))
        found.insert(e.path().filename().string());
    EXPECT_EQ(found, std::set<std::string>(std::begin(names), std::end(names)));
    std::set<std::string> contents;
    for (const std::string& name : names) {
        std::ifstream in(folder / name, std::ios::binary);
        contents.insert(
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    EXPECT_EQ(contents.size(), std::size(names)) << "each its own workbook";
}

// The spreadsheet library writes the package's parts to temporary files
// and the package to memory first: a write of those that fails as on a
// full disk is said with the system's reason, as a drawing's save says it,
// not as the library's own error. A limit on the size of a file stands for
// the full disk (its signal ignored, so that the write fails with its
// reason).
TEST_F(XlsxBookTest, APartThatCannotBeWrittenIsSaidInTheSystemsWords)
{
    Sheet* s = book->addSheet(L"Sheet1");
    for (int r = 0; r < 200; ++r)
        s->writeStr(r, 0, L"경사 분석표");
    const fs::path file = dir / "full.xlsx";
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    void (*oldHandler)(int) = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 512;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const bool saved = book->save(host::utf8ToWide(file.string()).c_str());
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(std::string(book->errorMessage()),
              "cannot write '" + file.string() + "': File too large");
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(XlsxBookTest, AFailedSaveLeavesWhatWasThere)
{
    auto bytes = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    Sheet* s = book->addSheet(L"Sheet1");
    s->writeNum(0, 0, 1);
    fs::path file = dir / "book.xlsx";
    ASSERT_TRUE(book->save(host::utf8ToWide(file.string()).c_str()));
    std::string first = bytes(file);
    s->writeStr(0, 0, L"changed");

    EXPECT_FALSE(book->save(host::utf8ToWide((dir / "missing" / "book.xlsx").string()).c_str()));
    EXPECT_NE(std::string(book->errorMessage()).find("does not exist"), std::string::npos)
        << book->errorMessage();
    fs::create_directories(dir / "taken.xlsx" / "inside");
    EXPECT_FALSE(book->save(host::utf8ToWide((dir / "taken.xlsx").string()).c_str()));
    EXPECT_TRUE(fs::exists(dir / "taken.xlsx" / "inside")) << "a folder in the way stays as it was";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2)
        << "no temporary file is left";
    EXPECT_EQ(bytes(file), first) << "the file saved before is untouched";

    // Saving again replaces it.
    ASSERT_TRUE(book->save(host::utf8ToWide(file.string()).c_str()));
    EXPECT_NE(bytes(file), first);
    Book* empty = xlCreateBookW();
    EXPECT_FALSE(empty->save(host::utf8ToWide((dir / "empty.xlsx").string()).c_str()))
        << "a book needs a sheet";
    empty->release();
}

// Held to a little more memory than it holds, the host refuses to write a
// workbook it has no room for, in words, and leaves no file; with the
// memory back, the same book saves.
TEST_F(XlsxBookTest, AWorkbookWithoutRoomIsRefusedInWords)
{
    if (!testsupport::memoryLimitUsable())
        GTEST_SKIP() << "a sanitizer's reserved address space leaves no room for a limit";
    Sheet* s = book->addSheet(L"계산부1");
    for (int r = 0; r < 2000; ++r) {
        s->writeNum(r, 0, r);
        s->writeStr(r, 1, L"경사 분석표");
    }
    const fs::path file = dir / "book.xlsx";
    const std::wstring name = host::utf8ToWide(file.string());
    std::string refused;
    const std::string report = testsupport::inChildUnderMemoryLimit(
        std::size_t(1) << 20,
        [&] {
            const bool saved = book->save(name.c_str());
            refused = saved ? std::string("saved") : std::string(book->errorMessage());
        },
        [&] {
            const bool left = fs::exists(file);
            const bool savedAfter = book->save(name.c_str());
            return refused + "\nleft a file: " + std::to_string(left) +
                   "\nsaved after: " + std::to_string(savedAfter);
        });
    EXPECT_EQ(report, "파일을 저장할 수 없습니다: " + file.string() +
                          " (메모리가 부족합니다)\nleft a file: 0\nsaved after: 1");
}

} // namespace
