// CadSrc.h - the entity-source codes of the suite and the name of its
// registered application.
//
// Every entity the suite draws carries, in the extended data of the
// application QUARVELO, a group (1001 "QUARVELO") (1002 "{") (1000
// "SOURCE=%d") ... (1002 "}") whose SOURCE entry tells which part of the
// suite made it. The values are stored in drawings: never renumber one.
// Codes 0 and 1 write no SOURCE entry; survey points carry none either
// (their group starts with "CODE=").
#ifndef UTIL_CADSRC_H
#define UTIL_CADSRC_H

// The registered application of the suite's extended data.
#define QV_APP_NAME L"QUARVELO"

enum CadSrc : int {
    srcNone = 0,            // untagged: slope-cell hatches, table cell hatches
    srcPlain = 1,           // plain entities; an "ID=" or "POINT=" entry may still be written
    srcGrid = 2,            // coordinate grid lines and grid labels
    srcSegment = 100,       // segment LINE between two survey points
    srcSymbol2 = 102,       // block insert that annotation removal treats like 106
    srcAnnotNorth = 103,    // point annotation: N coordinate text
    srcAnnotElev = 104,     // point annotation: elevation text
    srcAnnotElevMark = 105, // elevation written at the point as a decimal-point text
    srcSymbol = 106,        // symbol insert
    srcAnnotCode = 107,     // point annotation: code text
    srcAnnotPointNo = 108,  // point annotation: point-number text
    srcCodeLine = 112,      // polyline joining the points of one code, and its offsets
    srcAnnotEast = 113,     // point annotation: E coordinate text
    srcAnnotSerial = 114,   // point annotation: serial number
    srcDtmAnalysis = 200,   // terrain analysis faces and cut and fill hatches
    srcDtmTin = 201,        // TIN as 3D faces or lines; elevation band hatches
    srcDtmContour = 202,    // contour polylines, contour labels, elevation marks
    srcXSectPole = 3002,    // scale rod beside cross sections
    srcXSectGround = 4000,  // cross-section ground line
    srcXSectDesign = 4001,  // cross-section design line
    srcTblText = 4002,      // quantity-table literal text
    srcTblLine = 4003,      // quantity-table line
    srcTblVarText = 4010,   // quantity-table variable text (with the key "TBL$")
    srcSlopeCell = 6000,    // slope-grid cell boundary polyline
    srcSlopeAnnot = 6001,   // slope-cell annotation text, min-max line and arrow
};

#endif // UTIL_CADSRC_H
