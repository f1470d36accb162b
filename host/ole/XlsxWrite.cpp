// XlsxWrite.cpp - the spreadsheet application's workbooks saved as .xlsx
// through libxlsxwriter: values, styles, merged areas, sizes, protection of
// sheets and of the workbook's structure, the active sheet and selection,
// and charts.
//
// libxlsxwriter writes a file in one pass and wants each format settled
// before use, so the writer makes one format per distinct style. A workbook
// is replaced whole or not at all (hostplatform::FileReplacement): through
// a link to the file it names, its mode and owner kept, a read-only file
// refused; a file with other names becomes a file of its own. It is written
// only when the host has the memory for it, and in a process of its own, as
// the library does not survive every allocation it is refused.
#include "SheetModel.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <fcntl.h>
#include <malloc.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "HostFormat.h"
#include "HostMemory.h"
#include "HostPath.h"
#include "HostText.h"
#include "host_base/FileReplacement.h"

namespace host::sheet {

namespace {

std::string utf8(const std::wstring& s)
{
    return hostWideToBytesLossy(65001, s);
}

// 0xBBGGRR to libxlsxwriter's 0xRRGGBB.
lxw_color_t rgbOf(long bgr)
{
    long r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
    return lxw_color_t((r << 16) | (g << 8) | b);
}

const lxw_color_t kIndexColors[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00,
                                    0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF};

uint8_t hAlignOf(int a)
{
    switch (a) {
    case kLeft:
        return LXW_ALIGN_LEFT;
    case kCenter:
        return LXW_ALIGN_CENTER;
    case kRight:
        return LXW_ALIGN_RIGHT;
    case kFill:
        return LXW_ALIGN_FILL;
    case kJustify:
        return LXW_ALIGN_JUSTIFY;
    case kCenterAcross:
        return LXW_ALIGN_CENTER_ACROSS;
    case kDistributed:
        return LXW_ALIGN_DISTRIBUTED;
    default:
        return LXW_ALIGN_NONE;
    }
}

uint8_t vAlignOf(int a)
{
    switch (a) {
    case kTop:
        return LXW_ALIGN_VERTICAL_TOP;
    case kCenter:
        return LXW_ALIGN_VERTICAL_CENTER;
    case kJustify:
        return LXW_ALIGN_VERTICAL_JUSTIFY;
    case kDistributed:
        return LXW_ALIGN_VERTICAL_DISTRIBUTED;
    default:
        return LXW_ALIGN_NONE; // bottom, the file's default
    }
}

uint8_t chartTypeOf(int t)
{
    switch (t) {
    case 52:
        return LXW_CHART_COLUMN_STACKED;
    case 57:
        return LXW_CHART_BAR;
    case 58:
        return LXW_CHART_BAR_STACKED;
    case 4:
    case 65:
        return LXW_CHART_LINE;
    case 5:
        return LXW_CHART_PIE;
    case -4120:
        return LXW_CHART_DOUGHNUT;
    case 1:
        return LXW_CHART_AREA;
    case -4169:
        return LXW_CHART_SCATTER;
    case -4151:
        return LXW_CHART_RADAR;
    default:
        return LXW_CHART_COLUMN;
    }
}

// The file's formats of a sheet's styles, made as the cells first use them.
// (libxlsxwriter gives formats of equal properties one number in the file,
// so a style shared by two sheets is written once.)
class Formats {
public:
    Formats(lxw_workbook* wb, const Sheet& sheet)
        : mWb(wb), mSheet(sheet), mFormats(sheet.styles.size(), nullptr)
    {
    }

    // Null for the default style.
    lxw_format* format(std::uint32_t style)
    {
        if (style == 0 || style >= mFormats.size())
            return nullptr;
        lxw_format*& cached = mFormats[style];
        if (!cached)
            cached = make(mSheet.styles[style]);
        return cached;
    }

private:
    lxw_format* make(const Style& s)
    {
        lxw_format* f = workbook_add_format(mWb);
        if (!f)
            throw std::bad_alloc();
        long builtin = builtinNumberFormatId(s.numberFormat);
        if (builtin > 0)
            format_set_num_format_index(f, uint8_t(builtin));
        else if (builtin < 0)
            format_set_num_format(f, utf8(s.numberFormat).c_str());
        format_set_font_name(f, utf8(s.fontName).c_str());
        format_set_font_size(f, s.fontSize);
        if (s.fontColor != 0)
            format_set_font_color(f, rgbOf(s.fontColor));
        if (s.bold)
            format_set_bold(f);
        if (s.italic)
            format_set_italic(f);
        if (s.pattern != kNone) {
            uint8_t p = s.pattern == kSolid ? uint8_t(LXW_PATTERN_SOLID)
                        : s.pattern == 17   ? uint8_t(LXW_PATTERN_GRAY_125)
                        : s.pattern == 18   ? uint8_t(LXW_PATTERN_GRAY_0625)
                                            : uint8_t(std::clamp(s.pattern, 1, 18));
            format_set_pattern(f, p);
            if (s.fillColor >= 0)
                format_set_bg_color(f, rgbOf(s.fillColor));
        }
        if (uint8_t a = hAlignOf(s.hAlign))
            format_set_align(f, a);
        if (uint8_t a = vAlignOf(s.vAlign))
            format_set_align(f, a);
        if (s.wrap)
            format_set_text_wrap(f);
        using SetStyle = void (*)(lxw_format*, uint8_t);
        using SetColor = void (*)(lxw_format*, lxw_color_t);
        const SetStyle styles[4] = {format_set_left, format_set_top, format_set_bottom,
                                    format_set_right};
        const SetColor colors[4] = {format_set_left_color, format_set_top_color,
                                    format_set_bottom_color, format_set_right_color};
        for (int e = 0; e < 4; ++e) {
            int st = numberOfBorder(s.edges[e]);
            if (st == 0)
                continue;
            styles[e](f, uint8_t(st));
            int ci = s.edges[e].colorIndex;
            if (ci >= 2 && ci <= 8)
                colors[e](f, kIndexColors[ci - 1]);
        }
        return f;
    }

    lxw_workbook* mWb;
    const Sheet& mSheet;
    std::vector<lxw_format*> mFormats;
};

// A merged area as libxlsxwriter keeps one. worksheet_merge_range would
// also visit every cell of the area to blank it, billions of visits for an
// area over a whole sheet; the cells of an area are the sheet's own here.
void addMerge(lxw_worksheet* ws, const Area& m)
{
    auto* range = static_cast<lxw_merged_range*>(std::calloc(1, sizeof(lxw_merged_range)));
    if (!range)
        throw std::bad_alloc();
    range->first_row = lxw_row_t(m.row1 - 1);
    range->first_col = lxw_col_t(m.col1 - 1);
    range->last_row = lxw_row_t(m.row2 - 1);
    range->last_col = lxw_col_t(m.col2 - 1);
    STAILQ_INSERT_TAIL(ws->merged_ranges, range, list_pointers);
    // The library counts in 16 bits and writes no area at all when the
    // count is 0: from 65,536 areas on, the count stays at its largest
    // (the file's count is a hint that readers pass over) and every area
    // in the list is written.
    if (ws->merged_range_count < 0xFFFF)
        ws->merged_range_count++;
}

std::string quotedSheet(const std::wstring& name)
{
    std::string n = utf8(name);
    std::string q = "'";
    for (char c : n)
        q += c == '\'' ? std::string("''") : std::string(1, c);
    return q + "'";
}

std::string rangeRef(const std::wstring& sheet, int r1, int c1, int r2, int c2)
{
    char a[32], b[32];
    lxw_rowcol_to_cell_abs(a, lxw_row_t(r1 - 1), lxw_col_t(c1 - 1), 1, 1);
    lxw_rowcol_to_cell_abs(b, lxw_row_t(r2 - 1), lxw_col_t(c2 - 1), 1, 1);
    return "=" + quotedSheet(sheet) + "!" + a + ":" + b;
}

void addChart(lxw_workbook* wb, lxw_worksheet* ws, const Book& book, const Sheet& sheet,
              const Chart& c)
{
    lxw_chart* chart = workbook_add_chart(wb, chartTypeOf(c.type));
    if (!chart)
        throw std::bad_alloc();
    const Sheet* data = nullptr;
    for (const auto& s : book.sheets)
        if (s->name == c.sourceSheet)
            data = s.get();
    if (c.hasSource && data) {
        const Area& a = c.source;
        // Texts in the first column (or row) name the categories, as the
        // application's chart wizard takes them.
        auto isText = [&](int r, int col) {
            const Cell* cell = data->find(r, col);
            return cell && cell->kind == Value::Text;
        };
        if (!c.byRows) {
            bool cats = a.col2 > a.col1 && isText(a.row2, a.col1);
            bool names = a.row2 > a.row1 && isText(a.row1, a.col2);
            int r1 = names ? a.row1 + 1 : a.row1;
            for (int col = cats ? a.col1 + 1 : a.col1; col <= a.col2; ++col) {
                std::string values = rangeRef(c.sourceSheet, r1, col, a.row2, col);
                std::string categories =
                    cats ? rangeRef(c.sourceSheet, r1, a.col1, a.row2, a.col1) : std::string();
                lxw_chart_series* s =
                    chart_add_series(chart, cats ? categories.c_str() : nullptr, values.c_str());
                if (s && names) {
                    std::string name = rangeRef(c.sourceSheet, a.row1, col, a.row1, col);
                    chart_series_set_name(s, name.c_str());
                }
            }
        } else {
            bool cats = a.row2 > a.row1 && isText(a.row1, a.col2);
            bool names = a.col2 > a.col1 && isText(a.row2, a.col1);
            int c1 = names ? a.col1 + 1 : a.col1;
            for (int r = cats ? a.row1 + 1 : a.row1; r <= a.row2; ++r) {
                std::string values = rangeRef(c.sourceSheet, r, c1, r, a.col2);
                std::string categories =
                    cats ? rangeRef(c.sourceSheet, a.row1, c1, a.row1, a.col2) : std::string();
                lxw_chart_series* s =
                    chart_add_series(chart, cats ? categories.c_str() : nullptr, values.c_str());
                if (s && names) {
                    std::string name = rangeRef(c.sourceSheet, r, a.col1, r, a.col1);
                    chart_series_set_name(s, name.c_str());
                }
            }
        }
    } else {
        // The file format has no chart without a series: a chart that was
        // given no data points at its own sheet's first cell.
        std::string values = rangeRef(sheet.name, 1, 1, 1, 1);
        chart_add_series(chart, nullptr, values.c_str());
    }
    if (c.hasTitle) {
        std::string title = utf8(c.title);
        chart_title_set_name(chart, title.c_str());
        lxw_chart_font font{};
        std::string fontName = utf8(c.titleFont);
        font.name = const_cast<char*>(fontName.c_str());
        font.size = c.titleSize;
        font.bold = c.titleBold ? 1 : LXW_EXPLICIT_FALSE;
        font.italic = c.titleItalic ? 1 : 0;
        font.color = rgbOf(c.titleColor);
        chart_title_set_name_font(chart, &font);
    } else {
        chart_title_off(chart);
    }
    // Position: the cell under the chart's top left corner and the offset
    // in it, in pixels (4/3 of a point).
    int row = 1, col = 1;
    double top = c.top, left = c.left;
    while (row < kMaxRows && top >= sheet.rowHeight(row)) {
        top -= sheet.rowHeight(row);
        ++row;
    }
    while (col < kMaxCols && left >= columnPoints(sheet.colWidth(col))) {
        left -= columnPoints(sheet.colWidth(col));
        ++col;
    }
    lxw_chart_options opt{};
    opt.x_offset = int32_t(std::lround(left * 4 / 3));
    opt.y_offset = int32_t(std::lround(top * 4 / 3));
    opt.x_scale = c.width * 4 / 3 / 480;
    opt.y_scale = c.height * 4 / 3 / 288;
    worksheet_insert_chart_opt(ws, lxw_row_t(row - 1), lxw_col_t(col - 1), chart, &opt);
}

// libxlsxwriter has no protection of a workbook's structure: the package it
// wrote is copied with the protection added to the workbook part. False when
// the copy fails.
bool addStructureProtection(const std::string& from, const std::string& to, unsigned hash)
{
    unzFile in = unzOpen64(from.c_str());
    if (!in)
        return false;
    zipFile out = zipOpen64(to.c_str(), 0);
    if (!out) {
        unzClose(in);
        return false;
    }
    bool ok = unzGoToFirstFile(in) == UNZ_OK;
    bool added = false;
    while (ok) {
        char name[512];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(in, &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
                UNZ_OK ||
            unzOpenCurrentFile(in) != UNZ_OK) {
            ok = false;
            break;
        }
        std::string data;
        char buf[65536];
        int n;
        while ((n = unzReadCurrentFile(in, buf, sizeof buf)) > 0)
            data.append(buf, std::size_t(n));
        if (unzCloseCurrentFile(in) != UNZ_OK || n < 0) {
            ok = false;
            break;
        }
        if (std::strcmp(name, "xl/workbook.xml") == 0) {
            std::size_t at = data.find("<bookViews");
            if (at == std::string::npos)
                at = data.find("<sheets");
            if (at == std::string::npos) {
                ok = false;
                break;
            }
            char protection[96];
            if (hash)
                std::snprintf(protection, sizeof protection,
                              "<workbookProtection workbookPassword=\"%04X\" lockStructure=\"1\"/>",
                              hash & 0xFFFF);
            else
                std::snprintf(protection, sizeof protection,
                              "<workbookProtection lockStructure=\"1\"/>");
            data.insert(at, protection);
            added = true;
        }
        zip_fileinfo zi{};
        zi.tmz_date.tm_mday = 1;
        zi.tmz_date.tm_year = 1980;
        if (zipOpenNewFileInZip64(out, name, &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 0) != ZIP_OK ||
            zipWriteInFileInZip(out, data.data(), unsigned(data.size())) != ZIP_OK ||
            zipCloseFileInZip(out) != ZIP_OK) {
            ok = false;
            break;
        }
        int next = unzGoToNextFile(in);
        if (next == UNZ_END_OF_LIST_OF_FILE)
            break;
        ok = next == UNZ_OK;
    }
    unzClose(in);
    if (zipClose(out, nullptr) != ZIP_OK)
        ok = false;
    return ok && added;
}

// A file without a name in memory, which the zip writers open by a name
// of it ("/proc/self/fd/<n>"); false when none could be made.
class Scratch {
public:
    Scratch() : mFd(::memfd_create("workbook", MFD_CLOEXEC)) {}
    ~Scratch()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    explicit operator bool() const { return mFd >= 0; }
    std::string path() const { return "/proc/self/fd/" + std::to_string(mFd); }
    // Writes the whole content to the replacement; false (its message says
    // why) when a write failed.
    bool copyTo(hostplatform::FileReplacement& file) const
    {
        char buf[1 << 16];
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(mFd, buf, sizeof buf, at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                file.writeFailed(errno);
                return false;
            }
            if (n == 0)
                return true;
            if (!file.write(buf, std::size_t(n)))
                return false;
            at += n;
        }
    }

private:
    int mFd;
};

// A cell or setting the library refuses fails the save: a workbook is not
// reported saved with something missing.
struct WriteError {
    lxw_error code;
};
void check(lxw_error e)
{
    if (e != LXW_NO_ERROR)
        throw WriteError{e};
}

void writePage(lxw_worksheet* ws, const PageSetup& p)
{
    if (p.paper != 0)
        worksheet_set_paper(ws, uint8_t(p.paper));
    if (p.landscape)
        worksheet_set_landscape(ws);
    worksheet_set_margins(ws, p.marginLeft, p.marginRight, p.marginTop, p.marginBottom);
    if (p.hCenter)
        worksheet_center_horizontally(ws);
    if (p.vCenter)
        worksheet_center_vertically(ws);
    if (p.gridlines)
        worksheet_gridlines(ws, LXW_SHOW_PRINT_GRIDLINES);
    if (p.zoom != 100)
        worksheet_set_print_scale(ws, uint16_t(p.zoom));
    if (p.fit)
        worksheet_fit_to_pages(ws, uint16_t(p.fitWidth), uint16_t(p.fitHeight));
}

// What making a workbook's package came to.
struct Made {
    enum Kind { kDone, kRefused, kWriteFailed, kFailed } kind = kFailed;
    int code = 0; // the library's error (kRefused), errno (kWriteFailed)
};

// Makes the package of the book in package (and, for a book whose structure
// is protected, the protected copy in withProtection).
Made makePackage(const Book& book, const Scratch& package, const Scratch& withProtection)
{
    lxw_workbook* wb = workbook_new(package.path().c_str());
    if (!wb)
        return {};
    try {
        for (const auto& sp : book.sheets) {
            const Sheet& sheet = *sp;
            lxw_worksheet* ws = workbook_add_worksheet(wb, utf8(sheet.name).c_str());
            if (!ws)
                throw std::runtime_error("sheet");
            Formats formats(wb, sheet);
            writePage(ws, sheet.page);
            if (sheet.defaultRowHeight != 15)
                worksheet_set_default_row(ws, sheet.defaultRowHeight, 0);
            for (const auto& [first, span] : sheet.columns.spans()) {
                lxw_row_col_options options{};
                options.hidden = span.hidden ? 1 : 0;
                check(worksheet_set_column_opt(ws, lxw_col_t(first - 1), lxw_col_t(span.last - 1),
                                               span.width, formats.format(span.style), &options));
            }
            for (const auto& [r, row] : sheet.rows) {
                if (row.height < 0 && row.style == 0 && !row.hidden)
                    continue; // nothing but the defaults
                lxw_row_col_options options{};
                options.hidden = row.hidden ? 1 : 0;
                check(worksheet_set_row_opt(ws, lxw_row_t(r - 1),
                                            row.height >= 0 ? row.height : LXW_DEF_ROW_HEIGHT,
                                            formats.format(row.style), &options));
            }
            for (const Area& m : sheet.merges.list())
                addMerge(ws, m);
            sheet.cells.visit([&](int row, int col, const Cell& cell) {
                lxw_row_t r = lxw_row_t(row - 1);
                lxw_col_t c = lxw_col_t(col - 1);
                lxw_format* f = formats.format(cell.style);
                switch (cell.kind) {
                case Value::Number:
                    check(worksheet_write_number(ws, r, c, cell.number, f));
                    break;
                case Value::Text:
                    check(worksheet_write_string(ws, r, c, sheet.textUtf8(cell).c_str(), f));
                    break;
                case Value::Boolean:
                    check(worksheet_write_boolean(ws, r, c, cell.number != 0, f));
                    break;
                case Value::Empty:
                    if (f)
                        check(worksheet_write_blank(ws, r, c, f));
                    break;
                }
                return true;
            });
            if (sheet.isProtected) {
                worksheet_protect(ws, nullptr, nullptr);
                if (sheet.passwordHash)
                    std::snprintf(ws->protection.hash, sizeof(ws->protection.hash), "%04X",
                                  sheet.passwordHash & 0xFFFF);
            }
            const Area& s = sheet.selection;
            worksheet_set_selection(ws, lxw_row_t(s.row1 - 1), lxw_col_t(s.col1 - 1),
                                    lxw_row_t(s.row2 - 1), lxw_col_t(s.col2 - 1));
            for (const Chart& c : sheet.charts)
                addChart(wb, ws, book, sheet, c);
        }
        if (!book.sheets.empty()) {
            lxw_worksheet* active = workbook_get_worksheet_by_name(
                wb, utf8(book.sheets[std::size_t(book.activeSheet)]->name).c_str());
            if (active)
                worksheet_activate(active);
        }
    } catch (const WriteError& e) {
        workbook_close(wb);
        return {Made::kRefused, int(e.code)};
    } catch (...) {
        workbook_close(wb);
        return {};
    }
    // libxlsxwriter writes each part of the package to a temporary file
    // first, and the package to memory, and tells a failed write only as
    // its own error ("Zip generic error"): the system's reason, when it is
    // one of a full disk, is said instead, as a drawing's save says it.
    errno = 0;
    lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        const int err = errno;
        if (err == ENOSPC || err == EDQUOT || err == EFBIG || err == EIO)
            return {Made::kWriteFailed, err};
        return {Made::kRefused, int(rc)};
    }
    if (book.structureProtected &&
        !addStructureProtection(package.path(), withProtection.path(), book.passwordHash))
        return {};
    return {Made::kDone, 0};
}

// The package made in a process of its own. libxlsxwriter does not check
// every allocation it makes: one refused (the host at its memory ceiling)
// can end the process inside it, and the host with its drawings would go
// with it. Made apart, such an end costs the workbook, and the host says
// so. The child writes into the same files in memory, says how it went
// through a pipe and ends without running anything of the host's. Where no
// process can be made, the package is made here.
Made makePackageApart(const Book& book, const Scratch& package, const Scratch& withProtection)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return makePackage(book, package, withProtection);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return makePackage(book, package, withProtection);
    }
    if (child == 0) {
        // The library's own complaints are no words of the host's.
        if (const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC); quiet >= 0)
            ::dup2(quiet, STDERR_FILENO);
        Made made;
        try {
            made = makePackage(book, package, withProtection);
        } catch (...) {
            made = {};
        }
        const bool told = ::write(ends[1], &made, sizeof made) == ssize_t(sizeof made);
        ::_exit(told ? 0 : 1);
    }
    ::close(ends[1]);
    Made made;
    std::size_t got = 0;
    while (got < sizeof made) {
        const ssize_t n = ::read(ends[0], reinterpret_cast<char*>(&made) + got, sizeof made - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    ::close(ends[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return got == sizeof made ? made : Made{};
}

// About the most memory libxlsxwriter takes to write the book (measured at
// a little under 2 MB, 130 bytes a number and 240 bytes a short text, with
// room to spare).
double bytesToWrite(const Book& book)
{
    double bytes = 4.0 * 1024 * 1024;
    for (const auto& sp : book.sheets) {
        const Sheet& sheet = *sp;
        bytes += 192.0 * double(sheet.cells.size()) + 128.0 * double(sheet.rows.size()) +
                 64.0 * double(sheet.merges.list().size()) + 512.0 * double(sheet.styles.size()) +
                 65536.0 * double(sheet.charts.size());
        sheet.cells.visit([&](int, int, const Cell& cell) {
            if (cell.kind == Value::Text)
                bytes += 128.0 + 3.0 * double(sheet.textUtf8(cell).size());
            return true;
        });
    }
    return bytes;
}

#if defined(__GLIBC__)
// The free memory of the allocator's main arena. The package is made in a
// process forked from the host's own thread, which allocates there; what
// the other arenas hold free (left by the drawing files' reading threads)
// is no room for it, though the allocator's totals count it. The allocator
// lists its arenas with the main one first.
std::size_t mainArenaFree()
{
    char* text = nullptr;
    std::size_t size = 0;
    FILE* listing = ::open_memstream(&text, &size);
    if (!listing)
        return 0;
    const int rc = ::malloc_info(0, listing);
    std::fclose(listing);
    std::size_t free = 0;
    if (rc == 0 && text) {
        const std::string_view all(text, size);
        const std::string_view main = all.substr(0, all.find("</heap>"));
        for (const std::string_view total : {"<total type=\"fast\"", "<total type=\"rest\""}) {
            const std::size_t at = main.find(total);
            const std::size_t value = at == std::string_view::npos ? at : main.find("size=\"", at);
            if (value != std::string_view::npos)
                free += std::strtoull(main.data() + value + 6, nullptr, 10);
        }
    }
    std::free(text);
    return free;
}
#endif

// Whether the host has room to write the book: below its memory ceiling,
// or free in the memory it holds already.
bool roomToWrite(const Book& book)
{
    double room = double(hostMemoryRoom());
#if defined(__GLIBC__)
    room += double(mainArenaFree());
#endif
    return bytesToWrite(book) <= room;
}

} // namespace

bool writeXlsx(const Book& book, const std::wstring& path, std::wstring* error)
{
    hostplatform::FileReplacement file(hostNativePath(path));
    if (!file.open()) {
        if (error)
            *error = hostPathToWide(file.message()); // the drawings' words
        return false;
    }
    const std::wstring cannot = L"파일을 저장할 수 없습니다: " + path;
    // The package is made whole in memory first, and protected there when
    // the workbook's structure is; only then are its bytes written to the
    // file, here, so that a full disk is said in the system's words.
    const Scratch package, withProtection;
    if (!package || (book.structureProtected && !withProtection)) {
        if (error)
            *error = cannot;
        return false;
    }
    // Refused in words rather than begun without the memory to end it.
    if (!roomToWrite(book)) {
        if (error)
            *error = cannot + L" (메모리가 부족합니다)";
        return false;
    }
    const Made made = makePackageApart(book, package, withProtection);
    switch (made.kind) {
    case Made::kDone:
        break;
    case Made::kRefused:
        if (error)
            *error = cannot + L" (" +
                     hostBytesToWideLossy(65001, lxw_strerror(static_cast<lxw_error>(made.code))) +
                     L")";
        return false;
    case Made::kWriteFailed:
        file.writeFailed(made.code);
        if (error)
            *error = hostPathToWide(file.message()); // the drawings' words
        return false;
    case Made::kFailed:
        if (error)
            *error = cannot;
        return false;
    }
    if (!(book.structureProtected ? withProtection : package).copyTo(file) || !file.commit()) {
        if (error)
            *error = hostPathToWide(file.message()); // the drawings' words
        return false;
    }
    return true;
}

} // namespace host::sheet
