// SlopeCommands.h - the slope analysis commands of the terrain and slope
// plug-in: SlpRun (regions, options, grid, slopes, annotation, class
// hatching, report drawing and workbook), the commands on an analysis
// already in the drawing (SlpAnnot, SlpDelAnnot, SlpDel and the area
// correction SlpEdtArea), SlpRptInfo (the report information of the
// settings file) and SlpClrEdt (the slope-class colours).
//
// The module shell owns the terrain model, keeps the per-drawing options
// and names each handler in its command table, which runs it behind the
// guard both plug-ins share (plugins/common) with the module's model (null
// when it has none). The handlers reach the slope manager through
// GetQVSlope.
#ifndef PLUGINS_TERRAIN_SLOPE_SLOPECOMMANDS_H
#define PLUGINS_TERRAIN_SLOPE_SLOPECOMMANDS_H

#include "DocData.h"
#include "WinTypes.h"

class CDtm;
class CSlopeManager;
class CSlopeRegion;

// The per-drawing options of the module shell: the current drawing's
// record, made with the defaults on first use.
using dtmplugin::currentDocData;

// Registers the dialog templates of the slope commands (options 122,
// annotation 123, colour legend 125, report information 207, applied-for
// area 211) among the module's resources; the shell calls it once at
// initialisation.
void addSlopeDialogTemplates(HINSTANCE module);

void cmdSlpRun(CDtm* model);
void cmdSlpAnnot(CDtm* model);
void cmdSlpDelAnnot(CDtm* model);
void cmdSlpDel(CDtm* model);
void cmdSlpEdtArea(CDtm* model);
void cmdSlpRptInfo(CDtm* model);
void cmdSlpClrEdt(CDtm* model);

// Rebuilds the slope report in model space from the frames named in the
// settings file, after the cells were hatched (SlpRun, SlpAnnot) or their
// areas corrected (SlpEdtArea). Writes the layer of the drawn terrain model
// into currentDocData().tinLayer. Nothing happens without a slope manager
// or a survey database.
void MakeSlopeReport(CDtm* model);

// Asks for a point inside a stored analysis ("\n영역 내부점 지정: ") and
// loads the analysis whose outer boundary holds it (a point in a hole
// counts) into the slope manager; the region of that boundary, whose owner
// is the manager. Enter asks again; ESC gives null. Null, with "\n데이타가
// 없습니다." on the command line, when no stored analysis holds the point
// or it cannot be loaded. Null without a slope manager.
CSlopeRegion* findSlopeRegion();

// Hatches the manager's counted cells by 5-degree slope class in the
// colours of the settings file (ini: its path); prints "\n데이타가
// 없습니다." when the manager cannot hatch them.
void hatchSlopeClasses(CSlopeManager* manager, const wchar_t* ini);

// Brings the outer and inner boundaries of the manager's regions in front
// of everything else once the cells, their numbers and hatches are drawn
// (for the analysis drawing), and again once the report is placed: the top
// and left sides of a boundary lie on grid lines, and a pick there, or on a
// number or a report page over a side, must still take the boundary for
// LIST as for the next SlpRun or HatchTri.
void boundariesToFront(const CSlopeManager& manager);

#endif // PLUGINS_TERRAIN_SLOPE_SLOPECOMMANDS_H
