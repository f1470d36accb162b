// SlopeBook.cpp - the slope analysis workbook.
//
// The layout is the one of the paper forms the users hand in, so every
// width, height, merge and border is written as the form has it. Cells
// whose slope was never computed stay blank instead of showing the
// library's "unset" marker as a number.
#include "SlopeBook.h"

#include <cmath>

#include "CSlopeManager.h"
#include "DtmMessages.h"
#include "HostFileDialog.h"
#include "HostCrt.h"
#include "HostFormat.h"
#include "HostUi.h"
#include "HostWindow.h"
#include "ProgressMeterGuard.h"
#include "SiteUtil.h"
#include "SlopeCommands.h"
#include "SlopeSettings.h"
#include "ZcEd.h"

using namespace libxl;

namespace slopecmd {

namespace {

// Fills an .xlsx workbook with paginated cell listings and a one-page survey form, then saves it
// where the user says. The calls have an order: createSlopeBook makes the book, writeCalcSheets
// lays out the pages, writeSummarySheet puts its form on the sheet after them, and saveSlopeBook
// writes the file. The steps share one SlopeBook, which carries the formats and, in lastCalcSheet,
// the position the summary follows. The look of a cell comes from two format tables, indexed by
// the same numbers as the arrays s and c. Row and column numbers are zero-based throughout.
constexpr int kRowsPerPage = 40;
// One title row, two head rows, 40 cell rows, a thin gap row and the footer make 45; the 46th row
// stays empty between one page and the next.
constexpr int kPageRows = 46;
constexpr int kPageCols = 7;
// Pages start at multiples of 46, so the last start within this limit is 65458 (page 1424 of a
// block) and that page ends at row 65502. The next start, 65504, is over the limit and opens a new
// block of columns.
constexpr int kLastStartRow = 65503;
// Blocks start at multiples of 7, so the last one starts at column 245 and ends at 251. A sheet
// thus holds 36 blocks of 1424 pages, 51264 pages in all.
constexpr int kLastStartCol = 251;

enum class Align { None, Centred, VCentre, LeftV, RightV };
// One-letter border codes keep the format tables readable as grids; border() turns them into
// library styles.
enum : char { N = '-', M = 'm', T = 't' };

// The tables below fill this by position, so the order of the members is part of their meaning:
// the four borders run top, left, right, bottom.
struct FormatDef {
    char top, left, right, bottom;
    bool fill;
    Align align;
    int font; // index into the font list, -1 none
    int num;  // built-in number format, 0 none
};

// Fonts in the order of kFonts: G30, G15B, G12, G11B, G12B, D20, D12B, D10.
enum FontIx { G30, G15B, G12, G11B, G12B, D20, D12B, D10 };
struct FontDef {
    const wchar_t* name;
    int size;
    bool bold;
};
// FormatDef::font indexes this list through FontIx, so an entry added or moved here must be added
// or moved there too. G12B, for example, is 4 and picks the bold 12 point entry.
constexpr FontDef kFonts[] = {
    {L"굴림", 30, false}, {L"굴림", 15, true},  {L"굴림", 12, false}, {L"굴림", 11, true},
    {L"굴림", 12, true},  {L"돋움", 20, false}, {L"돋움", 12, true},  {L"돋움", 10, false},
};

// The position of a row is its number in SlopeBook::s, so rows can't be reordered, and a new one
// needs a larger array there. Many rows draw only part of a box: s1, s2 and s3 are the top, middle
// and bottom of one left edge that runs down a merged range.
constexpr FormatDef kSummaryFormats[] = {
    {N, N, N, N, false, Align::None, -1, 0},      // unused index 0
    {M, M, N, N, true, Align::None, -1, 0},       // s1
    {N, M, N, N, true, Align::None, -1, 0},       // s2
    {N, M, N, M, true, Align::None, -1, 0},       // s3
    {M, N, N, N, true, Align::Centred, G30, 0},   // s4
    {N, N, N, M, true, Align::None, -1, 0},       // s5
    {N, N, N, N, true, Align::None, G15B, 0},     // s6
    {M, N, M, N, true, Align::None, -1, 0},       // s7
    {N, N, M, N, true, Align::None, -1, 0},       // s8
    {N, N, M, M, true, Align::None, -1, 0},       // s9
    {M, N, N, N, true, Align::VCentre, G15B, 0},  // s10
    {N, M, N, N, false, Align::Centred, G12, 0},  // s11
    {N, N, M, N, false, Align::Centred, G12, 0},  // s12
    {N, N, N, N, false, Align::VCentre, G12, 0},  // s13
    {N, N, N, N, false, Align::Centred, G11B, 0}, // s14
    {T, M, T, T, true, Align::Centred, G12B, 0},  // s15
    {T, T, T, T, true, Align::Centred, G12B, 0},  // s16
    {T, T, M, T, true, Align::Centred, G12B, 0},  // s17
    {T, M, T, T, false, Align::Centred, G12, 0},  // s18
    {T, T, T, T, false, Align::Centred, G12, 2},  // s19
    {T, T, M, T, false, Align::None, -1, 0},      // s20
    {N, M, N, M, false, Align::None, -1, 0},      // s21
    {N, N, N, M, false, Align::None, -1, 0},      // s22
    {N, N, M, M, false, Align::None, -1, 0},      // s23
    {N, M, N, N, false, Align::VCentre, G15B, 0}, // s24
};

// Works like the summary table, for SlopeBook::c. The formats with a medium bottom edge (c8, c9,
// c13, c15) belong to the last cell row of a page and otherwise match c6, c7, c12 and c14.
constexpr FormatDef kCalcFormats[] = {
    {N, N, N, N, false, Align::None, -1, 0},     // unused index 0
    {N, N, N, N, false, Align::Centred, D20, 0}, // c1
    {M, M, T, T, true, Align::Centred, D12B, 0}, // c2
    {M, T, T, T, true, Align::Centred, D12B, 0}, // c3
    {T, T, T, T, true, Align::Centred, D12B, 0}, // c4
    {M, T, M, T, true, Align::Centred, D12B, 0}, // c5
    {T, M, T, T, false, Align::Centred, D10, 0}, // c6
    {T, T, M, T, false, Align::Centred, D10, 0}, // c7
    {T, M, T, M, false, Align::Centred, D10, 0}, // c8
    {T, T, M, M, false, Align::Centred, D10, 0}, // c9
    {N, N, N, N, false, Align::LeftV, -1, 0},    // c10
    {N, N, N, N, false, Align::RightV, -1, 0},   // c11
    {T, T, T, T, false, Align::Centred, D10, 0}, // c12
    {T, T, T, M, false, Align::Centred, D10, 0}, // c13
    {T, T, T, T, false, Align::Centred, D10, 2}, // c14
    {T, T, T, M, false, Align::Centred, D10, 2}, // c15
};

BorderStyle border(char kind)
{
    return kind == M ? BORDERSTYLE_MEDIUM : kind == T ? BORDERSTYLE_THIN : BORDERSTYLE_NONE;
}

// Applies only what the definition asks for, so a side marked N, font -1 or number format 0 keeps
// the library's default. The fonts array must hold an entry for every index used in the tables.
// Gives null when the book can't add a format.
Format* makeFormat(Book* book, const FormatDef& def, Font* const* fonts)
{
    Format* f = book->addFormat();
    if (!f)
        return nullptr;
    if (def.font >= 0)
        f->setFont(fonts[def.font]);
    if (def.num)
        f->setNumFormat(def.num);
    switch (def.align) {
    case Align::Centred:
        f->setAlignH(ALIGNH_CENTER);
        f->setAlignV(ALIGNV_CENTER);
        break;
    case Align::VCentre:
        f->setAlignV(ALIGNV_CENTER);
        break;
    case Align::LeftV:
        f->setAlignH(ALIGNH_LEFT);
        f->setAlignV(ALIGNV_CENTER);
        break;
    case Align::RightV:
        f->setAlignH(ALIGNH_RIGHT);
        f->setAlignV(ALIGNV_CENTER);
        break;
    case Align::None:
        break;
    }
    if (def.top != N)
        f->setBorderTop(border(def.top));
    if (def.left != N)
        f->setBorderLeft(border(def.left));
    if (def.right != N)
        f->setBorderRight(border(def.right));
    if (def.bottom != N)
        f->setBorderBottom(border(def.bottom));
    if (def.fill)
        f->setFillPattern(FILLPATTERN_GRAY12P5);
    return f;
}

// Fonts and formats, once per book.
void makeFormats(SlopeBook& b)
{
    // Both sheet writers call this first, and s[1] is the first format made, so a filled s[1]
    // means the work is done. Without the check the summary would add every font and format to the
    // book a second time.
    if (b.s[1])
        return;
    Font* fonts[std::size(kFonts)] = {};
    for (std::size_t i = 0; i < std::size(kFonts); ++i) {
        fonts[i] = b.book->addFont();
        fonts[i]->setName(kFonts[i].name);
        fonts[i]->setSize(kFonts[i].size);
        fonts[i]->setBold(kFonts[i].bold);
    }
    // Starts at 1 because row 0 of each table is a placeholder; s[0] and c[0] stay null and must
    // not be used for a cell.
    for (std::size_t i = 1; i < std::size(kSummaryFormats); ++i)
        b.s[i] = makeFormat(b.book, kSummaryFormats[i], fonts);
    for (std::size_t i = 1; i < std::size(kCalcFormats); ++i)
        b.c[i] = makeFormat(b.book, kCalcFormats[i], fonts);
}

void setUpSheet(Sheet* sheet, const std::wstring& name)
{
    // The name is set here even though sheetAt takes one, because sheetAt may hand back a sheet
    // that already existed under another name, such as "Sheet1".
    sheet->setName(name.c_str());
    sheet->setPaper(PAPER_A4);
    // Margins are in inches: 0.59 is about 15 mm and 0.709 about 18 mm.
    sheet->setMarginTop(0.59);
    sheet->setMarginLeft(0.709);
    sheet->setMarginRight(0.709);
    sheet->setMarginBottom(0.709);
}

// The sheet at index, added (named so) when the book has none there yet.
Sheet* sheetAt(Book* book, int index, const std::wstring& name)
{
    // Sheets can only be appended here, so gaps are filled with "Sheet<n>" until the index exists.
    // With three sheets and index 5, the loop adds "Sheet4" and "Sheet5" and then the named one.
    // Null means that a sheet could not be added.
    while (book->sheetCount() <= index) {
        if (!book->addSheet(book->sheetCount() == index
                                ? name.c_str()
                                : hostFormat(L"Sheet%d", book->sheetCount() + 1).c_str()))
            return nullptr;
    }
    return book->getSheet(index);
}

// Writes a number rounded to 2 decimals, or a blank cell for a value the
// analysis never computed.
void writeValue(Sheet* sheet, int row, int col, bool known, double value, Format* f)
{
    // The finite test also keeps NaN and infinity out of the sheet. The blank is written with the
    // format, so the cell keeps its borders.
    if (known && std::isfinite(value))
        sheet->writeNum(row, col, SiteUtil::round(value, 2), f);
    else
        sheet->writeBlank(row, col, f);
}

// Writes one page with its top left corner at row R, column C. first is the index of the page's
// first cell in activeCells, while page and pages only feed the title.
void writePage(SlopeBook& b, Sheet* sheet, int R, int C, int page, int pages, int first,
               const CSlopeManager& manager, const CDocData& options)
{
    auto& c = b.c;
    // A column width holds for the whole sheet, so the top page of each block sets it for all the
    // pages below.
    if (R == 0) {
        sheet->setCol(C, C, 8.11);
        sheet->setCol(C + 1, C + 2, 10);
        sheet->setCol(C + 3, C + 5, 10.78);
        sheet->setCol(C + 6, C + 6, 10);
    }
    // Row heights are likewise shared across the sheet. The leftmost block is filled to the bottom
    // before a second one begins, so its pages have already sized every row that later blocks use.
    if (C == 0) {
        sheet->setRow(R, 30.75);
        sheet->setRow(R + 1, 19.5);
        sheet->setRow(R + 2, 19.5);
        for (int r = R + 3; r <= R + 42; ++r)
            sheet->setRow(r, 15.75);
        sheet->setRow(R + 43, 6);
        sheet->setRow(R + 44, 13.5);
    }
    sheet->writeStr(R, C, hostFormat(L"경사 분석표(%d/%d)", page, pages).c_str(), c[1]);
    for (int col = C + 1; col <= C + 6; ++col)
        sheet->writeBlank(R, col, c[1]);
    sheet->setMerge(R, R, C, C + 6);

    sheet->writeStr(R + 1, C, L"No.", c[2]);
    // A merged range shows the text of its top left cell, but its outline comes from the borders
    // of the separate cells. The covered cells are therefore written blank with the same format,
    // here and in the other merges with borders.
    sheet->writeBlank(R + 2, C, c[2]);
    sheet->setMerge(R + 1, R + 2, C, C);
    sheet->writeStr(R + 1, C + 1, L"삼각형", c[3]);
    sheet->writeBlank(R + 1, C + 2, c[3]);
    sheet->setMerge(R + 1, R + 1, C + 1, C + 2);
    sheet->writeStr(R + 2, C + 1, L"개수", c[4]);
    sheet->writeStr(R + 2, C + 2, L"∑면적x경사", c[4]);
    const wchar_t* heads[] = {L"총면적", L"경사도(°)", L"면 적(㎡)"};
    for (int i = 0; i < 3; ++i) {
        sheet->writeStr(R + 1, C + 3 + i, heads[i], c[3]);
        sheet->writeBlank(R + 2, C + 3 + i, c[3]);
        sheet->setMerge(R + 1, R + 2, C + 3 + i, C + 3 + i);
    }
    sheet->writeStr(R + 1, C + 6, L"비 고", c[5]);
    sheet->writeBlank(R + 2, C + 6, c[5]);
    sheet->setMerge(R + 1, R + 2, C + 6, C + 6);

    const int n = manager.GetNOfAllCells();
    // The grid is always drawn with all 40 rows, also when the cells run out on the last page.
    for (int i = 0; i < kRowsPerPage; ++i) {
        const int row = R + 3 + i;
        const bool last = i == kRowsPerPage - 1;
        const int index = first + i;
        // The numbering goes on through the filler rows. With 45 cells, page 2 has first = 40: its
        // rows 0 to 4 show cells, and rows 5 to 39 carry the next numbers with zeros beside them.
        sheet->writeNum(row, C, manager.firstNumber + index, last ? c[8] : c[6]);
        Format* count = last ? c[13] : c[12];
        Format* value = last ? c[15] : c[14];
        if (index < n) {
            const CCell& cell = manager.activeCells[std::size_t(index)];
            double slope = 0.0;
            // A cell without a slope gets blanks in the two columns that depend on it, the product
            // and the degrees; its triangle count and both areas are still written.
            const bool known = cell.GetSlopeData(CSlopeManager::kByTin, slope);
            const double degrees = toDegrees(slope);
            sheet->writeNum(row, C + 1, cell.GetNOfTri(), count);
            // Area times degrees is the term that the footer's formula sums. A cell of 50 m² at
            // 12.5° gives 625, and dividing that by the area gives back the 12.5 of the slope
            // column.
            writeValue(sheet, row, C + 2, known, cell.GetTriArea() * degrees, value);
            writeValue(sheet, row, C + 3, true, cell.GetTriArea(), value);
            writeValue(sheet, row, C + 4, known, degrees, value);
            writeValue(sheet, row, C + 5, true, cell.GetEffectiveArea(), value);
        } else {
            sheet->writeNum(row, C + 1, 0, count);
            for (int col = C + 2; col <= C + 5; ++col)
                sheet->writeNum(row, col, 0, value);
        }
        sheet->writeBlank(row, C + 6, last ? c[9] : c[7]);
    }
    // The grid size is printed without decimals, so a width of 12.4 reads as 12. Row R + 43 above
    // is the thin gap and gets no cells.
    sheet->writeStr(
        R + 44, C,
        hostFormat(L"격자크기 : %0.0fM x %0.0fM", options.cellWidth, options.cellHeight).c_str(),
        c[10]);
    sheet->setMerge(R + 44, R + 44, C, C + 2);
    sheet->writeStr(R + 44, C + 3, L"경사도 = ∑면적 x 경사/ 총면적", c[11]);
    sheet->setMerge(R + 44, R + 44, C + 3, C + 6);
}

} // namespace

SlopeBook::~SlopeBook()
{
    // The sheets, fonts and formats belong to the book and go with it, so no pointer taken from s
    // or c may outlive the SlopeBook.
    if (book)
        book->release();
}

std::unique_ptr<SlopeBook> createSlopeBook()
{
    Book* book = xlCreateBookW();
    if (!book)
        return nullptr;
    auto b = std::make_unique<SlopeBook>();
    b->book = book;
    book->setDefaultFont(L"돋움", 11);
    // sheetAt later reuses these by index. When the calculation fits on one sheet, it takes the
    // first, the summary takes the second, and "Sheet3" stays in the file empty.
    for (int i = 1; i <= 3; ++i)
        book->addSheet(hostFormat(L"Sheet%d", i).c_str());
    return b;
}

void writeCalcSheets(SlopeBook& b, const CSlopeManager& manager, const CDocData& options)
{
    makeFormats(b);
    const int n = manager.GetNOfAllCells();
    // Rounds up: 80 cells give 119 / 40 = 2 pages and 81 give 120 / 40 = 3. No cells give 39 / 40
    // = 0, so the sheet is named and set up but gets no page.
    const int pages = (n + kRowsPerPage - 1) / kRowsPerPage;
    // k is the zero-based sheet index; the sheet's name shows k + 1.
    int k = 0;
    Sheet* sheet = sheetAt(b.book, 0, L"계산부1");
    if (!sheet)
        return;
    setUpSheet(sheet, L"계산부1");
    ProgressMeterGuard meter;
    meter.start();
    int R = 0, C = 0;
    for (int p = 1; p <= pages; ++p) {
        meter.setProgress(p, pages);
        // The position advances before a page is written, and page 1 stays at the origin. It moves
        // down first, then to the next block, then to a new sheet: page 1425 lands at row 0,
        // column 7, and page 51265 opens the second sheet.
        if (p > 1) {
            R += kPageRows;
            if (R > kLastStartRow) {
                R = 0;
                C += kPageCols;
                if (C > kLastStartCol) {
                    ++k;
                    const std::wstring name = hostFormat(L"계산부%d", k + 1);
                    sheet = sheetAt(b.book, k, name);
                    if (!sheet)
                        break;
                    setUpSheet(sheet, name);
                    C = 0;
                }
            }
        }
        writePage(b, sheet, R, C, p, pages, (p - 1) * kRowsPerPage, manager, options);
    }
    meter.setPercent(100);
    // writeSummarySheet places its form at this index plus one, so it has to run after this
    // function, or it would land on a sheet that the calculation still needs.
    b.lastCalcSheet = k;
}

std::vector<double> mergeSlopeClasses(const std::vector<double>& areas, double& total)
{
    // reportClasses also fills total. The resize guarantees exactly eight entries, padding with 0,
    // to match the eight rows of the form.
    std::vector<double> classes = reportClasses(areas, total);
    classes.resize(8);
    return classes;
}

void writeSummarySheet(SlopeBook& b, const std::vector<double>& classes, double total,
                       double meanSlope, const std::wstring& ini)
{
    makeFormats(b);
    const auto& s = b.s;
    Sheet* sh = sheetAt(b.book, b.lastCalcSheet + 1, L"평균경사도");
    if (!sh)
        return;
    setUpSheet(sh, L"평균경사도");

    const double widths[] = {14.78, 5.22, 7.56, 6.56, 4.89, 7.56, 5.33, 16};
    for (int col = 0; col < 8; ++col)
        sh->setCol(col, col, widths[col]);
    // One height for each of rows 0 to 31. Row 11 (55.5) is the head of the class table and the
    // eight rows of 27 after it are the classes, so moving a part of the form means moving its
    // heights too.
    const double heights[] = {13.5,  9.75,  18,   6,     18,   9.75,  13.5,  24,   24, 24,   13.5,
                              55.5,  27,    27,   27,    27,   27,    27,    27,   27, 10.5, 24.75,
                              24.75, 24.75, 19.5, 24.75, 19.5, 24.75, 24.75, 10.5, 27, 13.5};
    for (int row = 0; row < int(std::size(heights)); ++row)
        sh->setRow(row, heights[row]);

    // Head block, rows 1 to 5.
    Format* col0[] = {s[1], s[2], s[2], s[2], s[3]};
    for (int i = 0; i < 5; ++i)
        sh->writeBlank(1 + i, 0, col0[i]);
    sh->setMerge(1, 5, 0, 0);
    sh->writeStr(1, 1, L"〔", s[4]);
    sh->writeBlank(5, 1, s[5]);
    sh->setMerge(1, 5, 1, 1);
    const wchar_t* marks[] = {nullptr, L"□ 산지전용지", nullptr, L"□ 토석채취지", nullptr};
    Format* markFormats[] = {s[4], s[6], s[6], s[6], s[5]};
    // The two form names sit in rows 2 and 4; a null mark gives a blank row of the same block. The
    // first and last formats add the top and bottom edges of the head.
    for (int i = 0; i < 5; ++i) {
        if (marks[i])
            sh->writeStr(1 + i, 2, marks[i], markFormats[i]);
        else
            sh->writeBlank(1 + i, 2, markFormats[i]);
        sh->writeBlank(1 + i, 3, markFormats[i]);
        sh->setMerge(1 + i, 1 + i, 2, 3);
    }
    sh->writeStr(1, 4, L"〕", s[4]);
    sh->writeBlank(5, 4, s[5]);
    sh->setMerge(1, 5, 4, 4);
    sh->writeStr(1, 5, L"평균경사도 조사서", s[10]);
    sh->writeBlank(1, 6, s[4]);
    sh->writeBlank(1, 7, s[7]);
    // The title's merged box needs its right edge in every row, so column 7 gets s8 in the middle
    // rows, between the corners s7 and s9.
    for (int row = 2; row <= 4; ++row) {
        sh->writeBlank(row, 5, s[6]);
        sh->writeBlank(row, 6, s[6]);
        sh->writeBlank(row, 7, s[8]);
    }
    sh->writeBlank(5, 5, s[5]);
    sh->writeBlank(5, 6, s[5]);
    sh->writeBlank(5, 7, s[9]);
    sh->setMerge(1, 5, 5, 7);

    // The frame of the form: column 0 and column 7 of rows 6 to 29.
    for (int row = 6; row <= 29; ++row) {
        if (row >= 11 && row <= 19)
            continue;
        sh->writeBlank(row, 0, s[11]);
        sh->writeBlank(row, 7, s[12]);
    }
    const std::wstring site = readSetting(ini, L"SlopeInfo", L"SiteAdress");
    sh->writeStr(7, 0, L" ◈ 소   재   지 :", s[11]);
    sh->writeStr(7, 1, site.c_str(), s[13]);
    sh->setMerge(7, 7, 1, 7);
    sh->writeStr(8, 0, L" ◈ 신 청 면 적 :", s[11]);
    // Written as text so that the unit stands in the cell; a formula in the workbook can't use it
    // as a number. The mean slope below is handled the same way.
    sh->writeStr(8, 1, hostFormat(L"%0.2f㎡", total).c_str(), s[14]);
    sh->setMerge(8, 8, 1, 2);
    sh->writeStr(9, 0, L" ◈ 평균 경사도:", s[11]);
    sh->writeStr(9, 1, hostFormat(L"%0.2f°", meanSlope).c_str(), s[14]);
    sh->setMerge(9, 9, 1, 2);

    // The class table.
    sh->writeStr(11, 0, L"구          분", s[15]);
    sh->writeStr(11, 1, L"면   적 (㎡)", s[16]);
    sh->writeBlank(11, 2, s[16]);
    sh->setMerge(11, 11, 1, 2);
    sh->writeStr(11, 3, L"구성비 (%)", s[16]);
    sh->writeBlank(11, 4, s[16]);
    sh->setMerge(11, 11, 3, 4);
    sh->writeStr(11, 5, L"평균경사도", s[16]);
    sh->writeBlank(11, 6, s[16]);
    sh->setMerge(11, 11, 5, 6);
    sh->writeStr(11, 7, L"비    고", s[17]);
    // The ranges are uneven at the ends: the first label spans two five-degree steps and the last
    // is open upwards, with six single steps between them. Their order must be that of classes.
    static const wchar_t* const kLabels[] = {
        L"10˚미만",        L"10˚이상15˚미만", L"15˚이상20˚미만", L"20˚이상25˚미만",
        L"25˚이상30˚미만", L"30˚이상35˚미만", L"35˚이상40˚미만", L"40˚이상",
    };
    for (int i = 0; i < 8; ++i) {
        const int row = 12 + i;
        // A list shorter than eight counts as 0 for the missing classes instead of being read past
        // its end.
        const double area = i < int(classes.size()) ? classes[std::size_t(i)] : 0.0;
        sh->writeStr(row, 0, kLabels[i], s[18]);
        sh->writeNum(row, 1, area, s[19]);
        sh->writeBlank(row, 2, s[19]);
        sh->setMerge(row, row, 1, 2);
        sh->writeNum(row, 3, sharePercent(area, total), s[19]);
        sh->writeBlank(row, 4, s[19]);
        sh->setMerge(row, row, 3, 4);
        // Columns 5 and 6 become one merged box over all eight rows, with the mean slope in its
        // top left cell. That cell is skipped here and written after the loop; the others only
        // carry borders.
        for (int col = 5; col <= 6; ++col)
            if (row != 12 || col != 5)
                sh->writeBlank(row, col, s[19]);
        if (row != 12)
            sh->writeBlank(row, 7, s[20]);
    }
    sh->writeStr(12, 5, hostFormat(L"%0.2f°", meanSlope).c_str(), s[19]);
    sh->setMerge(12, 19, 5, 6);
    sh->writeBlank(12, 7, s[20]);
    sh->setMerge(12, 19, 7, 7);

    // Attachments, date, signatures.
    sh->writeStr(21, 0, L"   ＊붙   임", s[11]);
    const wchar_t* attachments[] = {L"1. 평균경사분석도",
                                    L"2. 원본파일 CD (수치지형도를 이용하여 산출하는 경우에 한함)",
                                    L"3. 작성자 자격증 사본"};
    // The first attachment shares row 21 with its caption in column 0, so the list starts at 21
    // and not below it.
    for (int i = 0; i < 3; ++i) {
        sh->writeStr(21 + i, 1, attachments[i], s[13]);
        sh->setMerge(21 + i, 21 + i, 1, 7);
    }
    sh->writeStr(25, 1, todayText().c_str(), s[13]);
    sh->setMerge(25, 25, 1, 6);
    // Ties a row of the form to its caption and to the SlopeInfo key that holds the name. The name
    // is merged over columns 1 to 6 only, which leaves column 7 for the seal mark.
    struct Signer {
        int row;
        const wchar_t* label;
        const wchar_t* key;
    };
    for (const Signer& g :
         {Signer{27, L"제    출    인 :", L"Submit"}, Signer{28, L"작    성    자 :", L"Worker"}}) {
        sh->writeStr(g.row, 0, g.label, s[11]);
        sh->writeStr(g.row, 1, readSetting(ini, L"SlopeInfo", g.key).c_str(), s[13]);
        sh->setMerge(g.row, g.row, 1, 6);
        sh->writeStr(g.row, 7, L"(인)", s[12]);
    }
    // The text sits in column 0 with the left edge of the frame, and column 7 is written for the
    // right edge, since the merge spans the full width.
    sh->writeStr(30, 0, readSetting(ini, L"SlopeInfo", L"Admit").c_str(), s[24]);
    sh->writeBlank(30, 7, s[12]);
    sh->setMerge(30, 30, 0, 7);
    // The last row closes the frame: left corner, bottom edge, right corner.
    sh->writeBlank(31, 0, s[21]);
    for (int col = 1; col <= 6; ++col)
        sh->writeBlank(31, col, s[22]);
    sh->writeBlank(31, 7, s[23]);
}

BookSave saveSlopeBook(SlopeBook& b)
{
    wchar_t answer[32] = {};
    // The keyword list holds for the next input call only, so it must stay directly before
    // zcedGetKword. RSG_NONULL stops a bare Enter from counting as an answer.
    zcedInitGet(RSG_NONULL, L"Y N");
    // Anything but a Y ends here, ESC included, and no file is written.
    if (zcedGetKword(dtmmsg::kAskSaveBook, answer) != RTNORM || _wcsicmp(answer, L"Y") != 0)
        return BookSave::Declined;
    CFileDialog dialog(FALSE, L"xlsx", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       dtmmsg::kBookFilter);
    std::wstring path;
    for (;;) {
        if (dialog.DoModal() != IDOK)
            return BookSave::Cancelled;
        path = dialog.GetPathName().GetString();
        // The workbook is an .xlsx file: a name typed with ".xls" is saved
        // with ".xlsx", a file the dialog did not ask about. No answer, or
        // No, asks for another name.
        const std::size_t n = path.size();
        // The length test comes first so that the pointer never starts before the text. "a.xls"
        // ends in ".xls" and becomes "a.xlsx", while "a.xlsx" has "xlsx" as its last four
        // characters and passes unchanged.
        if (n < 4 || _wcsicmp(path.c_str() + n - 4, L".xls") != 0)
            break;
        path += L"x";
        if (hostConfirmReplace(path.c_str()))
            break;
    }
    if (!b.book->save(path.c_str())) {
        const char* reason = b.book->errorMessage();
        // A missing message is replaced by an empty one before the conversion, so the box still
        // shows the general failure text.
        const std::wstring why = dtmmsg::kBookFailed + host::utf8ToWide(reason ? reason : "");
        AfxMessageBox(why.c_str(), MB_ICONERROR);
        return BookSave::Failed;
    }
    return BookSave::Saved;
}

} // namespace slopecmd
