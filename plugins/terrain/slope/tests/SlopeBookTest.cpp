// SlopeBookTest.cpp - the slope workbook: calculation pages with their
// numbering, titles, merges and blank cells for slopes never computed; the
// eight report classes; a summary without area; the saved file read back
// with openpyxl; a save that fails shown with its reason.
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "HostFormat.h"
#include "SlopeBook.h"
#include "ScratchDir.h"
#include "SlopeCommandTestSupport.h"
#include "host_base/FileReplacement.h"

namespace {

namespace fs = std::filesystem;
using namespace slopecmd;
using namespace slopecmdtest;

int gInjected = 0;

// Fails the writing of the workbook's bytes with gInjected.
int failWriting(hostplatform::ReplaceStep step, const std::string&)
{
    return step == hostplatform::ReplaceStep::Writing ? gInjected : 0;
}

class SlopeBookTest : public SlopeCommandTest {
protected:
    // A counted cell with a slope (degrees) by the terrain model, or none.
    static CCell cell(double degrees, double effective, int triangles = 2, double triArea = 100.0)
    {
        CCell c;
        if (!std::isnan(degrees))
            c.SetSlopeData(1, degrees * slopetest::kPi / 180.0);
        c.SetEffectiveArea(effective);
        c.SetNOfTri(triangles);
        c.SetTriArea(triArea);
        return c;
    }
    static bool merged(libxl::Sheet* s, int r0, int r1, int c0, int c1)
    {
        for (int i = 0; i < s->mergeSize(); ++i) {
            int a, b, c, d;
            if (s->merge(i, &a, &b, &c, &d) && a == r0 && b == r1 && c == c0 && d == c1)
                return true;
        }
        return false;
    }
    static std::wstring str(libxl::Sheet* s, int r, int c)
    {
        const wchar_t* t = s->readStr(r, c);
        return t ? t : L"<none>";
    }
};

TEST_F(SlopeBookTest, PagesNumberEveryRowAndLeaveUncomputedSlopesBlank)
{
    manager->firstNumber = 101;
    manager->activeCells.push_back(cell(20.0, 100.0));
    for (int i = 1; i < 41; ++i)
        manager->activeCells.push_back(cell(i == 5 ? NAN : 10.0, 50.0));
    std::unique_ptr<SlopeBook> book = createSlopeBook();
    ASSERT_TRUE(book);
    writeCalcSheets(*book, *manager, testDocData());
    // The pages' meter ends with them, not with the caller.
    EXPECT_EQ(ui.events(host::UiEventKind::ProgressStart).size(), 1u);
    EXPECT_EQ(ui.events(host::UiEventKind::ProgressEnd).size(), 1u);
    EXPECT_FALSE(ui.progressActive());
    libxl::Sheet* s = book->book->getSheet(0);
    ASSERT_EQ(book->book->sheetCount(), 3);
    EXPECT_EQ(std::wstring(s->name()), L"계산부1");
    EXPECT_EQ(str(s, 0, 0), L"경사 분석표(1/2)");
    EXPECT_EQ(str(s, 46, 0), L"경사 분석표(2/2)");
    EXPECT_TRUE(merged(s, 0, 0, 0, 6));
    EXPECT_TRUE(merged(s, 1, 2, 0, 0));
    EXPECT_TRUE(merged(s, 1, 1, 1, 2));
    EXPECT_TRUE(merged(s, 44, 44, 0, 2));
    EXPECT_EQ(str(s, 44, 0), L"격자크기 : 10M x 10M");

    // First row: number, triangles, area x slope, area, slope, effective area.
    const double first[] = {101, 2, 2000, 100, 20, 100};
    for (int c = 0; c < 6; ++c)
        EXPECT_DOUBLE_EQ(s->readNum(3, c), first[c]) << c;
    // A cell without a slope shows blanks, never the "unset" marker.
    EXPECT_EQ(s->cellType(8, 2), libxl::CELLTYPE_BLANK);
    EXPECT_EQ(s->cellType(8, 4), libxl::CELLTYPE_BLANK);
    EXPECT_DOUBLE_EQ(s->readNum(8, 5), 50);
    // Page 2: cell 41 first, then numbered rows of zeros up to 101 + 79.
    EXPECT_DOUBLE_EQ(s->readNum(49, 0), 141);
    EXPECT_DOUBLE_EQ(s->readNum(49, 4), 10);
    EXPECT_DOUBLE_EQ(s->readNum(88, 0), 180);
    for (int c = 1; c <= 5; ++c)
        EXPECT_EQ(s->cellType(50, c), libxl::CELLTYPE_NUMBER) << c;
    EXPECT_DOUBLE_EQ(s->readNum(50, 3), 0);
    // Paper and margins of the sheet.
    EXPECT_EQ(s->paper(), libxl::PAPER_A4);
    EXPECT_DOUBLE_EQ(s->marginTop(), 0.59);
    EXPECT_DOUBLE_EQ(s->marginLeft(), 0.709);
}

TEST(SlopeClasses, FiveDegreeClassesMergeIntoTheEightOfTheReport)
{
    struct Case {
        const char* name;
        std::vector<double> areas;
        std::vector<double> classes;
        double total;
    };
    std::vector<double> upper(18, 0.0);
    upper[8] = 1.004;
    upper[17] = 2.004;
    const Case cases[] = {
        {"empty", std::vector<double>(18, 0.0), std::vector<double>(8, 0.0), 0.0},
        {"under ten degrees joins two classes", {1.0, 2.0}, {3, 0, 0, 0, 0, 0, 0, 0}, 3.0},
        {"forty and over rounded first, the total once", upper, {0, 0, 0, 0, 0, 0, 0, 3.0}, 3.01},
        {"each middle class", {0, 0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5, 6, 0}, 21.0},
    };
    for (const Case& c : cases) {
        double total = -1;
        const std::vector<double> got = mergeSlopeClasses(c.areas, total);
        ASSERT_EQ(got.size(), 8u) << c.name;
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(got[std::size_t(i)], c.classes[std::size_t(i)], 1e-9) << c.name << " " << i;
        EXPECT_NEAR(total, c.total, 1e-9) << c.name;
    }
}

TEST(SlopeClasses, AppliedAreaIsTheAreaRoundedOnce)
{
    // Areas split into 18 classes at uneven cuts, as cells fall: the class
    // rows are rounded each (the rectangle's add up to 75,250.05), the
    // applied area is the whole rounded once.
    const auto split = [](double whole, double unit, int pattern) {
        std::vector<double> cuts = {0.0};
        for (int i = 1; i < 18; ++i)
            cuts.push_back(whole * i / 18 + 0.003 * ((i * pattern) % 5 - 2));
        cuts.push_back(whole);
        std::vector<double> areas;
        for (int i = 0; i < 18; ++i)
            areas.push_back((cuts[std::size_t(i) + 1] - cuts[std::size_t(i)]) * unit);
        return areas;
    };
    struct Case {
        const char* name;
        std::vector<double> areas;
        const wchar_t* total;
    };
    std::vector<double> small(18, 0.0);
    std::fill(small.begin(), small.begin() + 8, 0.004);
    const Case cases[] = {
        {"eight classes of 0.004 m2", small, L"0.03"},
        {"a rectangle of 350 by 215 m", split(350.0, 215.0, 7), L"75250.00"},
        {"a circle of 40 m", split(2 * M_PI, 40.0 * 40.0 / 2, 3), L"5026.55"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double total = -1;
        mergeSlopeClasses(c.areas, total);
        EXPECT_EQ(hostFormat(L"%0.2f", total), c.total);
    }
}

TEST_F(SlopeBookTest, SummaryWithoutAreaShowsZeroShares)
{
    std::unique_ptr<SlopeBook> book = createSlopeBook();
    writeCalcSheets(*book, *manager, testDocData());
    writeSummarySheet(*book, std::vector<double>(8, 0.0), 0.0, 0.0, ini);
    libxl::Sheet* s = book->book->getSheet(1);
    EXPECT_EQ(std::wstring(s->name()), L"평균경사도");
    for (int r = 12; r <= 19; ++r) {
        EXPECT_EQ(s->readNum(r, 3), 0.0) << r;
        EXPECT_FALSE(std::isnan(s->readNum(r, 3))) << r;
    }
    EXPECT_EQ(str(s, 8, 1), L"0.00㎡");
}

TEST_F(SlopeBookTest, SavedBookReadsBackWithOpenpyxl)
{
    setting(L"SlopeInfo", L"SiteAdress", L"경기도 가평군 1-2");
    setting(L"SlopeInfo", L"Submit", L"홍길동");
    setting(L"SlopeInfo", L"Admit", L"가평군수 귀하");
    manager->activeCells = {cell(5.0, 100.0), cell(12.0, 100.0, 3, 90.0), cell(47.0, 50.0)};
    std::unique_ptr<SlopeBook> book = createSlopeBook();
    writeCalcSheets(*book, *manager, testDocData());
    std::vector<double> areas(18, 0.0);
    areas[0] = 100;
    areas[2] = 100;
    areas[9] = 50;
    double total = 0;
    const std::vector<double> classes = mergeSlopeClasses(areas, total);
    writeSummarySheet(*book, classes, total, 17.4, ini);

    // "N" leaves no file; "Y" and a path write it.
    ui.addAnswers({L"N"});
    EXPECT_EQ(saveSlopeBook(*book), BookSave::Declined);
    EXPECT_FALSE(std::filesystem::exists(dir / "slope.xlsx"));
    ui.addAnswers({L"Y", bookPath});
    ASSERT_EQ(saveSlopeBook(*book), BookSave::Saved);
    EXPECT_TRUE(said(L"Microsoft Excel 통합 문서(*.xlsx)"));

    const std::string script =
        std::string(SUITE_SOURCE_DIR) + "/plugins/terrain/slope/tests/check_book.py";
    const std::string command =
        "/usr/bin/python3 '" + script + "' '" + (dir / "slope.xlsx").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// A name typed with ".xls" is saved with ".xlsx": a workbook of that name
// is replaced only when the user says so, and No asks for another name.
TEST_F(SlopeBookTest, AnXlsNameReplacesTheXlsxWorkbookOnlyWhenTheUserSaysSo)
{
    testsupport::writeBytes(dir / "other.xlsx", "kept");
    std::unique_ptr<SlopeBook> book = createSlopeBook();
    writeCalcSheets(*book, *manager, testDocData());
    ui.addAnswers({L"Y", wide(dir / "other.xls"), L"No", wide(dir / "fresh.xls")});
    ASSERT_EQ(saveSlopeBook(*book), BookSave::Saved);
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back().text, L"other.xlsx already exists.\nDo you want to replace it?");
    EXPECT_EQ(testsupport::readBytes(dir / "other.xlsx"), "kept");
    EXPECT_FALSE(fs::exists(dir / "other.xls"));
    EXPECT_TRUE(fs::exists(dir / "fresh.xlsx"));
    EXPECT_FALSE(fs::exists(dir / "fresh.xls"));

    ui.addAnswers({L"Y", wide(dir / "other.xls"), L"Yes"});
    ASSERT_EQ(saveSlopeBook(*book), BookSave::Saved);
    EXPECT_NE(testsupport::readBytes(dir / "other.xlsx"), "kept");
}

// A workbook that cannot be saved is shown with the reason, in the host's
// words: a missing folder, a read-only file, a full disk.
TEST_F(SlopeBookTest, AFailedSaveIsShown)
{
    const fs::path kept = dir / "kept.xlsx";
    struct Row {
        const char* name;
        fs::path file;
        int injected; // the errno a write fails with, 0 for none
        std::string reason;
    };
    const Row rows[] = {
        {"a folder that does not exist", dir / "no such folder" / "slope.xlsx", 0,
         "the folder \"" + (dir / "no such folder").string() + "\" does not exist"},
        {"a read-only file, replaced when asked", kept, 0,
         "cannot replace '" + kept.string() + "': the file is read-only"},
        {"a full disk", dir / "full.xlsx", ENOSPC,
         "cannot write '" + (dir / "full.xlsx").string() + "': No space left on device"},
    };
    testsupport::writeBytes(kept, "kept");
    ::chmod(kept.c_str(), 0444);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<SlopeBook> book = createSlopeBook();
        writeCalcSheets(*book, *manager, testDocData());
        gInjected = row.injected;
        hostplatform::setStepHook(row.injected ? failWriting : nullptr);
        ui.addAnswers({L"Y", wide(row.file)});
        if (fs::exists(row.file))
            ui.addAnswers({L"Yes"}); // to the dialog's question whether to replace it
        EXPECT_EQ(saveSlopeBook(*book), BookSave::Failed);
        hostplatform::setStepHook(nullptr);
        ASSERT_FALSE(boxes().empty());
        EXPECT_EQ(boxes().back().text,
                  L"파일을 저장하지 못했습니다.\r\n" + host::utf8ToWide(row.reason));
    }
    EXPECT_EQ(testsupport::readBytes(kept), "kept");
    EXPECT_FALSE(fs::exists(dir / "full.xlsx"));
}

} // namespace
