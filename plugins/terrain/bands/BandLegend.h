// BandLegend.h - the legend of an elevation-band map: the band table with
// the area, surface area and shares of each band, below it the table of the
// lowest and the highest point, and, for a new map, a label with a leader
// at each of the two points.
#ifndef PLUGINS_TERRAIN_BANDS_BANDLEGEND_H
#define PLUGINS_TERRAIN_BANDS_BANDLEGEND_H

#include <string>
#include <vector>

#include "ZcGe.h"

// What the band hatching returned, with the bands it was given.
struct BandResults {
    std::vector<double> bounds; // count + 1, ascending
    std::vector<int> colours;   // count
    std::vector<double> areas;  // plan area of each band
    std::vector<double> surfaces;
    double totalArea = 0.0;
    double totalSurface = 0.0;
    ZcGePoint3d lowest;  // z 1e30 when nothing was hatched
    ZcGePoint3d highest; // z -1e30 when nothing was hatched
};

// Where the point labels go: beside the survey points' extent.
struct LabelPlace {
    double highestX = 0.0; // of every survey point
    double lowestY = 0.0;
    double highestY = 0.0;
};

// True when the band results hold a lowest and a highest point.
bool hasExtremes(const BandResults& r);

// The text of every cell of the band table, by row (header, bands, sums),
// column by column; an empty text for the colour column. Shares of a total
// of 0 (nothing hatched) are 0.
std::vector<std::vector<std::wstring>> bandTableTexts(const BandResults& r);

// Asks for the legend point ("\n범례 삽입점 ") and draws the tables there
// with the text scale; then, when place is given and points were hatched,
// the two labels with their leaders. False when no point was given (nothing
// drawn).
bool drawBandLegend(const BandResults& r, double textScale, const LabelPlace* place);

// Where the labels of the lowest and the highest point go (z 0).
void labelLocations(const BandResults& r, const LabelPlace& place, ZcGePoint3d& lowLabel,
                    ZcGePoint3d& highLabel);

#endif // PLUGINS_TERRAIN_BANDS_BANDLEGEND_H
