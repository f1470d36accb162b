// CTinySect.h - the small section sheets: an overview of every station of
// one section file (ESC or TSC), each drawn as its ground (or design) line
// with a short mark at its centre-line point and the labels
// "STA <chainage>" and "GL <centre-line elevation>" under it.
//
// Sections stand Rows to a column, rising from the starting point; columns
// follow to the right, Cols to a page, and pages follow to the right of each
// other. A caller makes an object with CreateCTinySect, sets FileName (and
// any of the scales, gaps, counts and text heights), calls Draw and frees
// the object with DeleteCTinySect. The members are public and in this order;
// callers read and write them directly.
//
// Offsets and elevations are drawing units; HScale and VScale are drawing
// units of offset and elevation per sheet unit; gaps, ticks and text heights
// are sheet units. Everything is drawn into model space of the working
// drawing at world coordinates, tagged with the source code 4000.
#ifndef DRAFTING_CTINYSECT_H
#define DRAFTING_CTINYSECT_H

#include <vector>

#include "CString.h"
#include "ZWDNXUtilW_export.h"

class ZWDNXUTILW_EXPORT CTinySect {
public:
    int NStations = 0;           // entries of StaList
    std::vector<double> StaList; // the file's chainages, ascending, none within 0.001
    CString FileName;            // the section file to draw
    std::vector<double> ReservedList1, ReservedList2, ReservedList3, ReservedList4; // kept
    double MaxOff = 0.0; // offset and elevation ranges of all points, each
    double MaxZ = 0.0;   // including 0 (SetMinMax starts them there)
    double MinOff = 0.0;
    double MinZ = 0.0;
    unsigned int ReservedInt1 = 0; // kept
    double PageGap = 40.0;         // between pages, in place of ColGap
    CString EscLayer;              // "_ESC" after SetLayer
    CString ClLayer;               // "_CLN" after SetLayer
    int ReservedInt2 = 1;          // kept
    double ClTick = 0.5;           // length of the centre-line mark
    double ColGap = 3.0;
    double RowGap = 3.0;
    double ReservedReal1 = 0.0, ReservedReal2 = 0.0; // kept
    int Cols = 3;                                    // columns per page
    int Rows = 3;                                    // sections per column
    double HScale = 1.0;
    double VScale = 1.0;
    double StaTextHeight = 1.0;
    double GLTextHeight = 0.6;

    CTinySect() = default;
    ~CTinySect() = default;
    CTinySect(const CTinySect&) = default;
    CTinySect& operator=(const CTinySect&) = default;

    // ---- Reading -----------------------------------------------------------
    //
    // Paths may use \ or /. A file that cannot be opened shows the message
    // box "TSC/ESC File Open Error" and gives 0; a file whose first line
    // after empty and "/" lines is no header "Section data(Surface)" gives 0
    // silently. Lines are read whatever their length. The lines the sheets
    // cannot read (values that are no numbers, a point line under no
    // readable station) are named on the command line, with their lines, by
    // GetStaFromESC, the first reading of a file.

    // Rebuilds StaList (sorted) and NStations from FileName; 0 when FileName
    // is empty, else 1 (an unreadable file leaves the list empty).
    int SetStaList();
    // Appends the chainage of every station line of the file to StaList
    // unless an entry lies within 0.001 of it; does not sort. 1 when read.
    int GetStaFromESC(CString path);
    // Sets the four ranges to 0 and widens them by the file; 0 when
    // FileName is empty, else 1.
    int SetMinMax();
    // Widens the four ranges by every point of the file, of any station
    // (points within 1.5 of 999999.5 in offset or elevation excepted).
    int GetMinMaxFromESC(CString path);
    // Sets EscLayer to "_ESC" (made with colour 1) and ClLayer to "_CLN"
    // (colour 7); 0 when the drawing refuses.
    int SetLayer();
    // The points of the station within 0.001 of station, from every block
    // of it in the file (a block ends at the next station line, whatever
    // the order of the stations), in file order: offsets, elevations and
    // the third and fourth values (0 when absent). The centre-line point is
    // set when the station has points: (0, elevation) at offset 0 or where
    // two successive points change sides (elevation interpolated), else the
    // point nearest the centre line at one end (the last point when all
    // offsets are negative, the first when all are positive); without
    // points the caller's values stay. The number of points, 0 when the file
    // has no header or cannot be opened.
    int ReadESC(CString path, double station, std::vector<double>& offsets,
                std::vector<double>& elevations, std::vector<double>& values3,
                std::vector<double>& values4, double& clOffset, double& clElevation);

    // ---- Drawing -----------------------------------------------------------

    // One section: the points (offsets negated with mirror) at
    // ((o - offsetOrigin) / HScale + sheetX, (e - elevationOrigin) / VScale
    // + sheetY) as one open polyline on EscLayer (two points at least), and
    // with drawMark a vertical mark ClTick long on ClLayer at the centre-line
    // point (mirrored with the line; source 4001 with design). The bounds
    // are widened by the real offsets and elevations.
    void DrawAStaESC(std::vector<double> offsets, std::vector<double> elevations, double clOffset,
                     double clElevation, double sheetX, double sheetY, double offsetOrigin,
                     double elevationOrigin, double& minOffset, double& minElevation,
                     double& maxOffset, double& maxElevation, int drawMark, int mirror, int design);
    // Draws the whole sheet with the first section's centre-line point at
    // height y and the left end of the offset range at x, then zooms to the
    // drawing's extents. Builds StaList and the ranges first when they are
    // unset (NStations below 1; all four ranges 0); an empty FileName draws
    // nothing. A station without points is passed over.
    void Draw(double x, double y);

    // Real to sheet coordinates: sheet = (real - realOrigin) * factor +
    // sheetOrigin on each axis; S2R is its exact inverse.
    void R2S(double sheetOriginX, double sheetOriginY, double realOriginX, double realOriginY,
             double factorX, double factorY, double realX, double realY, double& sheetX,
             double& sheetY) const;
    void S2R(double sheetOriginX, double sheetOriginY, double realOriginX, double realOriginY,
             double factorX, double factorY, double sheetX, double sheetY, double& realX,
             double& realY) const;
};

// Null when memory runs out; the delete function takes null.
ZWDNXUTILW_EXPORT CTinySect* CreateCTinySect();
ZWDNXUTILW_EXPORT void DeleteCTinySect(CTinySect* sheet);

#endif // DRAFTING_CTINYSECT_H
