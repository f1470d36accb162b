// DocData.h - the slope-analysis options of each open drawing, and the
// option names that the analysis options dialog lists.
//
// The options live per drawing, not per host: a record is made with the
// defaults below the first time a drawing's options are asked for, and it
// is dropped when the host destroys that drawing, so that a drawing opened
// again starts from the defaults. The slope commands read and write the
// fields; which command uses which field is said where it is used.
#ifndef PLUGINS_TERRAIN_DOCDATA_H
#define PLUGINS_TERRAIN_DOCDATA_H

#include <string>
#include <vector>

class ZcApDocument;

struct CDocData {
    int calcMethod = 1;         // CSlopeManager::eCalcMethod: 0 contours, 1 model, 2 lowest/highest
    double cellWidth = 10.0;    // drawing units
    double cellHeight = 10.0;   // drawing units
    double rotation = 0.0;      // degrees
    double mainContInter = 1.0; // main contour interval handed to the slope manager
    int cellAnnot = 1;          // stored CSlopeManager::eCellAnnot: 0, 1, 2, 4 or 14
    int cellSort = 1;           // CSlopeManager::eCellSort: 0 bottom-left, 1 top-left first
    double textSize = 1.0;      // annotation height; text scale of the band legend tables
    int startNumber = 1;        // number of the first cell
    int colorBySlope = 0;       // 1: hatch the cells by slope class
    int outerCellShow = 1;      // CSlopeManager::eOuterCellShow
    int tinLayerOn = 1;         // the TIN layer stays on in the analysis drawing
    wchar_t tinLayer[1024] = {}; // layer that tinLayerOn switches
    int insideOnly = 0;          // 1: cells count only their part inside the region
};

namespace dtmplugin {

// The current drawing's options (a record for "no drawing" when none is
// open), made with the defaults on first use.
CDocData& currentDocData();
// Whether the drawing has had its options asked for since it was opened.
bool hasDocData(ZcApDocument* doc);

// The annotation contents in list order (positions 0 to 4) and the number
// orders (positions 0 and 1), as the options dialog shows them.
const std::vector<std::wstring>& cellAnnotNames();
const std::vector<std::wstring>& cellSortNames();

} // namespace dtmplugin

#endif // PLUGINS_TERRAIN_DOCDATA_H
