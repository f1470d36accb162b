// SlopeReportLink.h - which analysis a slope report belongs to: the tag
// its references carry, finding an analysis's report to replace or erase,
// and the reports a new one may not be laid over.
//
// A report is the block references its frames and analysis drawing were
// placed as. Each carries, in the suite's extended data, the name of the
// analysis it reports (the key SLOPEREPORT, the analysis's name the key of
// its record in SLOPE_DICTIONARY), so that the link survives a save. A
// reference on the report layer without that tag was placed before reports
// named their analysis: whose report it is cannot be told, and it is never
// erased for an analysis, only kept from being covered by a new report.
#ifndef PLUGINS_TERRAIN_SLOPE_SLOPEREPORTLINK_H
#define PLUGINS_TERRAIN_SLOPE_SLOPEREPORTLINK_H

#include <string>
#include <vector>

#include "ZcDbCore.h"

namespace slopecmd {

// The layer every report reference is placed on.
inline constexpr const wchar_t* kReportLayer = L"SLOPE_REPORT";

// Names the analysis in a reference just placed for its report. False when
// the tag cannot be written.
bool tagReportPart(const ZcDbObjectId& reference, const std::wstring& analysis);

// The references of the report of the analysis (names compared as handles
// are, letter case ignored) that can be erased, in drawing order: those on
// a locked layer are left to the user, as every command leaves them.
std::vector<ZcDbObjectId> reportOf(const std::wstring& analysis);

// Erases the references and every block they show that no other reference
// in the drawing shows (a frame's block, the analysis drawing's). A
// reference that cannot be opened for write stays, and so does its block.
void eraseReportParts(const std::vector<ZcDbObjectId>& parts);

// Erases the report of the analysis: its references and their blocks.
void eraseReportOf(const std::wstring& analysis);

// What lies under references placed for the report of an analysis.
enum class ReportCover {
    none,
    otherAnalysis,   // a reference of another analysis's report
    unknownAnalysis, // a report reference that names no analysis
    keptReport,      // a reference of this analysis's report that stays (on a locked layer)
};

// Whether the placed references overlap (with more than a touch) a report
// reference that is neither among them nor among the replaced ones, which
// the new report takes the place of. Another analysis's report is said
// first.
ReportCover reportUnder(const std::vector<ZcDbObjectId>& placed,
                        const std::vector<ZcDbObjectId>& replaced, const std::wstring& analysis);

} // namespace slopecmd

#endif // PLUGINS_TERRAIN_SLOPE_SLOPEREPORTLINK_H
