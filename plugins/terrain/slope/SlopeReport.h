// SlopeReport.h - the slope report drawing: frame drawings inserted as
// blocks and their placeholder texts filled from the analysis.
//
// A frame is an ordinary drawing whose model space becomes a block
// definition; its placeholders are TEXT entities (exact, case-sensitive
// strings) that the fillers replace inside that definition. Every filler
// works on the block reference that InsertFrameDwg placed, named by its id,
// so that a frame that could not be inserted is never confused with
// whatever entity the drawing happens to end with.
#ifndef PLUGINS_TERRAIN_SLOPE_SLOPEREPORT_H
#define PLUGINS_TERRAIN_SLOPE_SLOPEREPORT_H

#include <memory>
#include <string>

#include "ZcDb.h"

class CSlopeManager;
struct CDocData;

namespace slopecmd {

// Inserts the drawing file at path as a new block named after the file
// (its title cut at the first "."; "_1", "_2", ... added while the name is
// taken) and places one reference at point with the scale on layer. True
// with the reference's id; false when the file cannot be read or inserted
// (nothing is added then). Memory that runs out meanwhile throws
// std::bad_alloc: the command fails, no frame is at fault.
bool InsertFrameDwg(const std::wstring& path, const double scale[3], const double point[3],
                    const wchar_t* layer, ZcDbObjectId& reference);
// The same for a drawing just written to path and still in memory: the
// block is made of written's own entities, the very drawing the file holds,
// without reading the file back (which would hold a large analysis drawing
// twice more: as text and as a second database).
bool InsertWrittenDwg(std::unique_ptr<ZcDbDatabase> written, const std::wstring& path,
                      const double scale[3], const double point[3], const wchar_t* layer,
                      ZcDbObjectId& reference);

// The rows a calculation frame offers: highest - lowest + 1 over its texts
// "No_<n>"; 1 when it has none; -1 when the reference cannot be read.
int CountFrameRows(const ZcDbObjectId& reference);

// The plan size of the frame's border, the last lightweight polyline on
// layer (exact name); false, outputs untouched, when there is none.
bool GetFrameSize(const ZcDbObjectId& reference, const wchar_t* layer, double& width,
                  double& height);

// Writes "1/<n>" into the frame's texts "SCALE".
void SetFrameScale(const ZcDbObjectId& reference, double n);

// The report sheet: site information and the eight report classes.
void FillRptFrame(const ZcDbObjectId& reference, const CSlopeManager& manager,
                  const std::wstring& ini);

// One calculation page: first is the list index of its first cell, rows
// the rows of a page, pages the page count.
void FillCalcFrame(const ZcDbObjectId& reference, const CSlopeManager& manager,
                   const CDocData& options, int first, int rows, int pages);

// The analysis sheet's texts and legend colours. Gives the viewport
// rectangle (left x, top y, width, height in frame units) and the ratios of
// its width and height to the data extent (infinite for an empty extent);
// false, outputs untouched, when the frame has no "OMD_VPORT" polyline.
bool FillDrawFrame(const ZcDbObjectId& reference, const CSlopeManager& manager,
                   const CDocData& options, const std::wstring& ini, double minX, double minY,
                   double maxX, double maxY, double& rx, double& ry, double& vw, double& vh,
                   double& vx, double& vy);

// The bar graph of the class shares in the analysis sheet's graph area.
void DrawSlopeGraph(const ZcDbObjectId& reference, const CSlopeManager& manager,
                    const CDocData& options, const std::wstring& ini);

// The axis top in percent for a largest share c: 5 above the first
// multiple of 5 that exceeds c, 100 when none up to 100 does.
double graphAxisTop(double c);

} // namespace slopecmd

#endif // PLUGINS_TERRAIN_SLOPE_SLOPEREPORT_H
