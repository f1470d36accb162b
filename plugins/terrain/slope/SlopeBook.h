// SlopeBook.h - the slope analysis workbook: calculation sheets listing
// every counted cell page by page, and the summary sheet laid out as the
// average-slope survey form with the eight report classes.
//
// The book is an .xlsx workbook made through the host's book object; the
// fonts and cell formats are made once per book and shared by both kinds of
// sheet. A SlopeBook releases its book when it goes, so every way out of a
// command frees it.
#ifndef PLUGINS_TERRAIN_SLOPE_SLOPEBOOK_H
#define PLUGINS_TERRAIN_SLOPE_SLOPEBOOK_H

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "HostXlsx.h"

class CSlopeManager;
struct CDocData;

namespace slopecmd {

struct SlopeBook {
    SlopeBook() = default;
    ~SlopeBook();
    SlopeBook(const SlopeBook&) = delete;
    SlopeBook& operator=(const SlopeBook&) = delete;

    libxl::Book* book = nullptr;
    // Formats s1..s24 at [1..24] and c1..c15 at [1..15]; null until the
    // calculation sheets made them.
    std::array<libxl::Format*, 25> s{};
    std::array<libxl::Format*, 16> c{};
    int lastCalcSheet = 0; // index of the last calculation sheet
};

// A book with the default font "돋움" 11 and the sheets "Sheet1" to
// "Sheet3"; null when no book can be made.
std::unique_ptr<SlopeBook> createSlopeBook();

// The calculation pages: 40 cells a page, 46 rows by 7 columns each, pages
// down a block of columns, blocks across a sheet, sheets "계산부<k>". Runs
// the status-bar progress meter (the caller restores the status bar).
void writeCalcSheets(SlopeBook& book, const CSlopeManager& manager, const CDocData& options);

// The eight report classes of 18 five-degree class areas (each rounded to
// 2 decimals) and their total.
std::vector<double> mergeSlopeClasses(const std::vector<double>& areas, double& total);

// The summary sheet "평균경사도" after the last calculation sheet: the eight
// classes with their shares, the total and the mean slope (degrees), and
// the report information of the settings file ini.
void writeSummarySheet(SlopeBook& book, const std::vector<double>& classes, double total,
                       double meanSlope, const std::wstring& ini);

enum class BookSave { Saved, Declined, Cancelled, Failed };
// Asks whether to save, then for the file; writes the book there. A save
// that fails is shown in a box.
BookSave saveSlopeBook(SlopeBook& book);

} // namespace slopecmd

#endif // PLUGINS_TERRAIN_SLOPE_SLOPEBOOK_H
