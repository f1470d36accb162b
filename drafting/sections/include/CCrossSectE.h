// CCrossSectE.h - the cross-section set: the stations read from section
// files, each with a ground line and a design line, their cut and fill,
// and the sheet on which they are laid out and drawn with scale rods and
// quantity tables.
//
// Offsets (X) run across the centre line, negative on one side; elevations
// (Z) are heights. Both are in the file's units. The no-elevation value
// (-2.2204460492503132e+16) marks a real without a value. Sheet lengths are
// drawing units: an offset difference d is drawn as d / HScale, an
// elevation difference e as e / VScale.
//
// Use: CreateCCrossSectE; set ZRefMode, ByColumns and any options; addXSect
// once per section file; setXSectDispOption or SetDispOption; GroupingTiny
// (lays out every station); drawXSectTiny at a sheet point (draws that
// layout, as often as wanted); getXSectMinMax; DeleteCCrossSectE. Members
// are public and in this order: callers read and set them directly.
#ifndef DRAFTING_CCROSSSECTE_H
#define DRAFTING_CCROSSSECTE_H

#include <vector>

#include "CTbl.h"
#include "ZWDNXUtilW_export.h"

// One point of a section line.
class ZWDNXUTILW_EXPORT CXPointE {
public:
    double Sta = 0.0; // chainage of its station
    double X = 0.0;   // offset from the centre line
    double Z = 0.0;   // elevation
    double V3 = 0.0;  // third and fourth field of the point line, kept
    double V4 = 0.0;
    // 1 read from a section file; -1 made otherwise; -2 a gap marker of a
    // design line (cut and fill skip the stretch between two of them);
    // every negative flag breaks the drawn line.
    int Flag = -1;
    int Aux = -1; // carried, not read
};

// Display options: the set holds the master, each station a copy.
class ZWDNXUTILW_EXPORT CXDispOptE {
public:
    double GapX = 1.0; // between layout cells, drawing units
    double GapY = 1.0;
    double TblGap = 3.0;    // between the quantity table and its section
    double RodMargin = 1.0; // between the scale rod and the section
    double TblWidth = 8.0;  // quantity table size, drawing units
    double TblHeight = 5.0;
    double TblTextSize = 10.0;   // the table's TextSize
    wchar_t TblAlign[4] = L"TM"; // the table's Align
    int DrawRod = 1;             // rods drawn when both the set's and the station's are set
    int RodTwoCols = 1;
    int RodOpt = 0;       // handed to the rod, which keeps it
    int RodLabelsFar = 1; // labels on the far side of the rod
    double RodWidth = 1.0;
    double RodLabelStep = 10.0;
    double RodTextFactor = 1.0;
    double RodStart = 0.0; // rod value range, set by the layout
    double RodEnd = 0.0;
    int UserInt1 = 1; // set and returned by SetValue / GetValue only
    int UserInt2 = 1;
    // With GridMode 1: a station's extents widen to multiples of GridX and
    // GridY.
    int GridSnap = 0;
    int GridMode = 0;
    int Reserved1 = 5; // kept and copied
    int Reserved2 = 5;
    double GridX = 2.0; // offset and elevation grid spacing
    double GridY = 1.0;
    int Reserved3 = 0; // kept and copied; SetDispOption does not hand it on

    // TblAlign from text (at most 3 characters, null: empty), then the seven
    // integers in this order.
    void SetValue(const wchar_t* align, int drawRod, int rodTwoCols, int rodOpt, int rodLabelsFar,
                  int userInt1, int userInt2, int gridSnap);
    // The same members back; align needs room for 4 characters (null: not
    // written).
    void GetValue(wchar_t* align, int& drawRod, int& rodTwoCols, int& rodOpt, int& rodLabelsFar,
                  int& userInt1, int& userInt2, int& gridSnap) const;
};

// One station: one cross section at one chainage.
class ZWDNXUTILW_EXPORT CXStaE {
public:
    double Sta = 0.0;
    int NGround = 0;                         // size of Ground
    std::vector<CXPointE*> Ground;           // kind 0, owned, in file order (ascending X assumed)
    int NDesign = 0;                         // size of Design
    std::vector<CXPointE*> Design;           // kind 1, owned
    CTblInfo Info;                           // the station's quantity-table record
    CXDispOptE Opt;                          // TblAlign "TL" until the set's options are copied in
    double DesignClX = 0.0, DesignClZ = 0.0; // centre points (setStaInfo)
    double GroundClX = 0.0, GroundClZ = 0.0;
    double DataMinX = 0.0, DataMaxX = 0.0, DataMinZ = 0.0, DataMaxZ = 0.0; // SetMinMax
    double TblMinX = 0.0, TblMinY = 0.0, TblMaxX = 0.0, TblMaxY = 0.0;     // drawn table
    // Everything drawn or measured for the station last; Selected tests it.
    double BoxMinX = 0.0, BoxMinY = 0.0, BoxMaxX = 0.0, BoxMaxY = 0.0;
    double CellX = 0.0, CellY = 0.0; // layout cell origin
    double OrgX = 0.0, OrgY = 0.0;   // sheet point of (OffBase, ZBase)
    double OffBase = 0.0, ZBase = 0.0;
    double TblX = 0.0, TblY = 0.0; // quantity table insertion point
    double RodX = 0.0, RodY = 0.0; // scale rod origin
    double RodStart = 0.0, RodEnd = 0.0;

    CXStaE();
    ~CXStaE();
    // Deep copies: two stations never share a point.
    CXStaE(const CXStaE& other);
    CXStaE& operator=(const CXStaE& other);

    // Frees both lines and zeroes everything but Sta; Opt back to the
    // station defaults.
    void staclear();
    // Empties the ground (kind 0) or design (kind 1) line; other kinds: nothing.
    void EscClear(int kind);
    // Appends a copy unless the line holds a point within 1e-5 in both X and
    // Z: 0 for such a duplicate, else 1 (1 and nothing stored for a kind
    // other than 0 and 1).
    int AddXPoint(const CXPointE& point, int kind);
    // Stores a new point without a duplicate test: appended when position is
    // negative (or past the end), else inserted before position. Always 1.
    int AddXPoint(double sta, double x, double z, double v3, double v4, int flag, int aux,
                  int position, int kind);

    // Station number, rest and text by the chain interval (nothing of these
    // when interval <= 0), a fresh table record, and the centre points of
    // both lines with their table elevations.
    void setStaInfo(double chainage, double interval);
    // Extents of both lines of at least 2 points, widened to the grid when
    // Opt asks (GridSnap and GridMode 1). Always true.
    bool SetMinMax();
    // Elevation at offset x of the line xs, zs (clamped to its end points);
    // the no-elevation value, with a message, for fewer than 2 offsets or
    // fewer elevations than offsets; without a message when the offsets do
    // not ascend.
    double GetElev(double x, const std::vector<double>& xs, const std::vector<double>& zs);
    // The same on the ground (0) or design (1) line; a one-point line gives
    // its elevation everywhere, an empty one no value.
    double GetElev(double x, int kind);
    // Areas between line a and line b (kinds 0 and 1, different): first
    // where a lies above b, second where below; a design line leaves out the
    // stretches between its gap markers (Flag -2). False, both 0, with a
    // message, when the kinds are wrong, a line is too short or the areas
    // cannot be measured.
    bool CalcCutFill2(int a, int b, double& first, double& second);
    // Areas of the ground line above and below a reference: kind 0 the level
    // line at the ground centre elevation (GroundClZ), any other kind the
    // straight line joining the ground line's ends. False, both 0, with a
    // message, when the ground line is too short or cannot be measured.
    bool CalcGLArea(int kind, double& above, double& below);
    // On the line through (x1, z1), (x2, z2): the elevation at offset v
    // (wantZ) or the offset at elevation v. A level or vertical line gives
    // z1 or x1; two coincident points give no value.
    double PtOnLine(double x1, double z1, double x2, double z2, double v, bool wantZ);
    // Removes every point of the line whose Flag equals flag. Always true.
    bool delESCByFlag(int flag, int kind);
    // Removes the points not read from a section file (Flag -1).
    bool ResetPtsOri(int kind);
    // Whether (x, y) lies in the box, bounds included.
    bool Selected(double x, double y) const;

private:
    void copyFrom(const CXStaE& other);
    void freePoints();
};

// The set of cross sections.
class ZWDNXUTILW_EXPORT CCrossSectE {
public:
    wchar_t TblPath[1024] = {};    // table definition file
    int NStations = 0;             // size of Stations
    std::vector<CXStaE*> Stations; // owned, ascending chainage, none within 1e-5
    double RefX = 0.0, RefY = 0.0; // returned first by getXSectMinMax
    double HScale = 1.0;           // offsets drawn divided by HScale (0: at full size)
    double VScale = 1.0;           // elevations drawn divided by VScale (0: at full size)
    double StaInterval = 20.0;     // chain length of the station texts
    int StaForm = 0;               // the table's StaForm
    double MaxOff = 0.0, MaxZ = 0.0, MinOff = 0.0, MinZ = 0.0; // all stations' points
    double SheetMaxX = 0.0, SheetMaxY = 0.0, SheetMinX = 0.0, SheetMinY = 0.0; // layout
    CTbl* Tbl = nullptr;    // owned quantity table, never null
    int Cols = 5, Rows = 5; // layout grid (GroupingTiny sets them)
    int Reserved4 = 0;
    long long Reserved5 = 0;
    int Reserved6 = 0;
    CXDispOptE Opt; // the set's options (TblTextSize 5, RodEnd 1)
    // Elevation drawn at a station's origin: 1 design centre, 2 ground
    // centre, other: MinZ. Kept by XSectClear.
    int ZRefMode = 0;
    wchar_t EscLayer[256] = {}; // ground lines, design lines, centre marks, rods
    wchar_t TscLayer[256] = {};
    wchar_t ClLayer[256] = {};
    wchar_t PoleLayer[256] = {};
    int DrawCl = 1;      // centre-line marks
    double ClTick = 0.5; // mark length before vertical scaling
    int ByColumns = 0;   // layout order: 0 row by row, else column by column; kept by XSectClear
    int Reserved7 = 0;   // kept by XSectClear

    CCrossSectE();
    ~CCrossSectE();
    // Deep copies of the stations and the table; they throw std::bad_alloc
    // when memory runs out (the assignment then leaves the set as it was).
    CCrossSectE(const CCrossSectE& other);
    CCrossSectE& operator=(const CCrossSectE& other);

    // Back to a new set (TblTextSize 10), with a new empty table; ZRefMode,
    // ByColumns and Reserved7 keep their values.
    void XSectClear();
    // The index of the station within 1e-5 of the chainage, made (with a
    // copy of the set's options) when missing. The text is not used.
    int AddStation(double chainage, const wchar_t* text = nullptr);
    // RefX, RefY and the layout extents SheetMinX, SheetMinY, SheetMaxX,
    // SheetMaxY. Always 1.
    int getXSectMinMax(double& refX, double& refY, double& minX, double& minY, double& maxX,
                       double& maxY) const;
    // Names the four layers "_ESC", "_TSC", "_CL", "_POLE" and makes them
    // in the working drawing (colours 1, 3, 7, 1). 1, or 0 when that throws.
    int SetLayer();
    // Real to sheet: ((real - realOrigin) * factor + sheetOrigin) per axis.
    void R2S(double sheetOriginX, double sheetOriginY, double realOriginX, double realOriginY,
             double factorX, double factorY, double realX, double realY, double& sheetX,
             double& sheetY) const;

    // ---- Reading and preparing --------------------------------------------

    // Reads one section file. kind 0 first empties every ground line, 1
    // every design line, -1 keeps everything; point lines go to the ground
    // (kinds -1, 0) or design (1) lines, and with -1 a station line's design
    // pairs to the design line; kinds 2 to 4 make only stations. Lines are
    // read whatever their length; a line whose values are no numbers, and a
    // point line under no readable station, is named on the command line
    // with its line and passed over. 1 when read to the end; 0 when the file
    // has no header, and 0 after "\nFile Open Error." when it cannot be
    // opened (the set unchanged in both cases).
    int ReadESC(int kind, const wchar_t* path);
    // Reads a file (kind -1) and prepares the set with the table definition
    // at tblPath (null: keep TblPath). -1 when the set then has no station,
    // else 1.
    int addXSect(const wchar_t* escPath, const wchar_t* tblPath);
    // Station texts, centre points and table records; the table from TblPath
    // or the built-in one, with its calculation items.
    void AfterReadCrossFiles();
    // Extents of all stations and the table size. 0 for an empty set, else 1.
    int SetMinMax();

    // ---- Layout and drawing -----------------------------------------------

    // index < 0: the set's and every station's options (Reserved3 not handed
    // to stations); else that station's only (an index past the end is
    // ignored).
    void SetDispOption(int index, CXDispOptE option);
    void setXSectDispOption(double hScale, double vScale, CXDispOptE option);
    // Draws (draw 1) or only measures (draw 0) the ground (kind 0) or design
    // (kind 1) line of station i with (offBase, zBase) at (x0, y0), widening
    // the station's box; its centre mark too when DrawCl is set.
    void DrawXLine(int kind, int i, double x0, double y0, double offBase, double zBase, int draw);
    // Lays out every station of at least one 2-point line on a square-ish
    // grid of cells. 1, or 0 when an exception stopped it or when the layout
    // does not lie in the plane (offsets or elevations near the limit of a
    // double), said on the command line.
    int GroupingTiny();
    // Draws every laid-out station shifted by the sheet point (two doubles).
    // 1, or 0 when an exception stopped it or, with a message and nothing
    // drawn, when the layout shifted there does not lie in the plane.
    int drawXSectTiny(const double* sheetPoint);

    // The values of station i's table record, by calculation code of the
    // set's table (zeroed when a computation throws).
    void FillTableValues(int i);

private:
    void copyFrom(const CCrossSectE& other);
    void freeStations();
    void prepareTable(const CXStaE& station);
};

// Null when memory runs out; the delete function takes null.
ZWDNXUTILW_EXPORT CCrossSectE* CreateCCrossSectE();
ZWDNXUTILW_EXPORT void DeleteCCrossSectE(CCrossSectE* set);

#endif // DRAFTING_CCROSSSECTE_H
