// CSlopeManager.h - the slope-grade analysis on a grid of cells: the
// analysis (CSlopeManager), its regions (CSlopeRegion) and its cells (CCell).
//
// The terrain and slope plug-in creates one manager, publishes it with
// SetQVSlope, allocates regions itself, writes several settings straight
// into the manager's members and walks its active cells. The data members of
// the three classes are therefore public, and their order and types are part
// of the interface between the plug-in and this library.
//
// Conventions of the members (unless a member says otherwise):
// - distances and areas in drawing units (metres, square metres); the grid
//   rotation in radians counter-clockwise; slopes held in radians and shown
//   and classified in degrees;
// - kNoValue (CDtm.h) marks a real that was never computed; compare it
//   exactly;
// - entity handles are held as hexadecimal handle texts of at most 16
//   characters (17 with the terminator); an empty text means nothing is
//   drawn, and a text longer than 16 characters is never stored. Handles are
//   resolved in the host's working database; every operation tolerates a
//   handle whose entity the user has erased since;
// - results follow the host: 0 or RTNORM done, RTNONE nothing to do or found,
//   RTERROR failure; no exception leaves a member.
#ifndef SLOPE_CSLOPEMANAGER_H
#define SLOPE_CSLOPEMANAGER_H

#include <cstdint>
#include <vector>

#include "CDtm.h"
#include "CString.h"
#include "QVTypes.h"
#include "ZWQVSlope_export.h"
#include "ZcGe.h"

class CSlopeManager;

// Room for one handle text and its terminator.
inline constexpr int kSlopeHandleSize = 17;

// ---------------------------------------------------------------------------
// One cell of the grid: its corners, its boundary polyline, its slope by each
// method and the handles of everything drawn for it. Cells are values: the
// manager's two cell lists hold separate copies.
class ZWQVSLOPE_EXPORT CCell {
public:
    CCell();
    CCell(const CCell& other);
    CCell& operator=(const CCell& other);
    // Moves let the cell lists grow without copying every cell.
    CCell(CCell&& other) noexcept;
    CCell& operator=(CCell&& other) noexcept;
    ~CCell();

    // ---- Boundary and corners ---------------------------------------------

    // Stores the handle and, when it names a polyline of exactly four
    // vertices, takes LB, RB, RU, LU from vertices 1 to 4 (z 0). Otherwise
    // the corners keep their values. A text over 16 characters is refused.
    void SetBndHandle(const wchar_t* handle);
    const wchar_t* GetBndHandle() const { return bndHandle; }
    void GetLU(ZcGePoint3d& p) const { p = LU; }
    void GetRU(ZcGePoint3d& p) const { p = RU; }
    void GetLB(ZcGePoint3d& p) const { p = LB; }
    void GetRB(ZcGePoint3d& p) const { p = RB; }
    // x and y of p become the mean of the four corners; its z is left alone.
    void GetCenter(ZcGePoint3d& p) const;

    // ---- Handles of what the cell drew --------------------------------------

    const wchar_t* GetTextHandle() const { return textHandle; }
    const wchar_t* GetLineHandle() const { return lineHandle; }
    const wchar_t* GetHatchHandle() const { return hatchHandle; }
    const wchar_t* GetArrowHandle() const { return arrowHandle; }
    // Null stores the empty text; a text over 16 characters is refused.
    void SetTextHandle(const wchar_t* handle);
    void SetLineHandle(const wchar_t* handle);
    void SetHatchHandle(const wchar_t* handle);
    void SetArrowHandle(const wchar_t* handle);

    // ---- Values ---------------------------------------------------------------

    // The slope of method 0, 1 or 2 in radians; other methods are ignored.
    void SetSlopeData(int method, double radians);
    // out = the slope of the method; false when it is kNoValue. For a method
    // other than 0, 1, 2: out = kNoValue and false.
    bool GetSlopeData(int method, double& out) const;
    void SetMinMaxByContN(double lo, double hi);
    // Writes both; false when either is kNoValue.
    bool GetMinMaxByContN(double& lo, double& hi) const;
    void SetMinMaxPts(const double lo[3], const double hi[3]);
    // Copies the lowest and highest point (x, y, z); false, writing nothing,
    // when either is unset (its x is kNoValue).
    bool GetMinMaxPts(double (&lo)[3], double (&hi)[3]) const;
    double GetEffectiveArea() const { return effectiveArea; }
    void SetEffectiveArea(double area) { effectiveArea = area; }
    int GetNOfCont() const { return nOfCont; }
    void SetNOfCont(int n) { nOfCont = n; }
    int GetNOfTri() const { return nOfTri; }
    void SetNOfTri(int n) { nOfTri = n; }
    double GetTriArea() const { return triArea; }
    void SetTriArea(double area) { triArea = area; }
    int GetEffectiveID() const { return effectiveID; }
    void SetEffectiveID(int id) { effectiveID = id; }
    CSlopeManager* GetOwner() const { return owner; }
    void SetOwner(CSlopeManager* manager) { owner = manager; }

    // ---- Erasing what the cell drew -----------------------------------------
    //
    // Each erase resolves a handle and, when it resolves, erases the entity
    // and empties the handle; a handle that does not resolve is kept.

    // The text, then the lowest-to-highest line, then the arrow head.
    void DeleteAnnot();
    void DeleteBnd();
    void DeleteHatch();
    // Every effective-area boundary that resolves; the list is then emptied.
    void DeleteEffectiveBnd();
    // DeleteAnnot, DeleteBnd, DeleteHatch, DeleteEffectiveBnd.
    void DeleteCell();

    // ---- Slope ----------------------------------------------------------------

    // The slope by the owner's calcMethod: 0 contour count, 1 terrain model,
    // 2 lowest and highest point. True when it was computed. A cell that
    // cannot have a slope by the method (not square for the contour count,
    // no overlap with the model, no height found) is left with the slope
    // unset (kNoValue); other failures leave the slope as it was.
    bool CalcSlope();
    // Method 1: the inclinations of the published terrain model's triangles
    // weighted by their overlap with the cell (or with its effective-area
    // boundaries when useEffectiveBnd is set and it has some). Sets nOfTri
    // and triArea. False without a model with triangles or without overlap.
    bool CalcSlopeByTin();
    // The number of contour polylines (source 202, lightweight or 2D, of the
    // application QUARVELO) that cross the cell; lo and hi become their
    // lowest and highest elevation (left alone when there is none). Also
    // sets nOfCont, minByContN and maxByContN.
    int GetNOfContLines(double& lo, double& hi);

    // ---- Annotation -----------------------------------------------------------

    // Erases the cell's earlier text, line and arrow and writes text at the
    // cell centre (height TEXTSIZE, centred, layer cellAnnotLayer, source
    // 6001); with drawLine the line from the lowest to the highest point and
    // with drawArrow also an arrow head at the lowest point pointing downhill
    // (both only when the points are set). Prints "\n표기 오류" on failure.
    void Annotate(const wchar_t* text, bool drawLine, bool drawArrow);

    // ---- Data members, in declared order --------------------------------------

    ZcGePoint3d LU; // fourth boundary vertex (upper left when rows go upwards)
    ZcGePoint3d RU; // third vertex
    ZcGePoint3d LB; // first vertex
    ZcGePoint3d RB; // second vertex
    wchar_t bndHandle[kSlopeHandleSize];
    double slope[3];      // radians per method (index = eCalcMethod), kNoValue unset
    double minByContN;    // lowest elevation of the contours counted, kNoValue
    double maxByContN;    // highest elevation of those contours, kNoValue
    double effectiveArea; // area inside the regions, outside their holes; kNoValue
    std::int32_t nOfCont; // contours counted, -1 before counting
    std::int32_t nOfTri;  // triangle overlaps of the terrain-model method
    double triArea;       // their total area
    wchar_t textHandle[kSlopeHandleSize];
    wchar_t lineHandle[kSlopeHandleSize];
    wchar_t hatchHandle[kSlopeHandleSize];
    wchar_t arrowHandle[kSlopeHandleSize];
    CSlopeManager* owner;
    double minPt[3];          // lowest point of method 2 (x, y, z), kNoValue each when unset
    double maxPt[3];          // highest point of method 2
    std::int32_t effectiveID; // running number from 0 of the cells with area; -1 outer cell
    bool useEffectiveBnd;     // the manager's flag, copied before every calculation
    std::vector<CString> effectiveBnds; // outlines of the cell's part inside a region

private:
    bool calcSlopeUnguarded();
    bool calcSlopeByTinUnguarded();
};

// ---------------------------------------------------------------------------
// A region of the analysis: an outer boundary (a closed polyline of the
// drawing) and optional inner boundaries (holes), by handle. The manager
// owns its regions and deletes them.
class ZWQVSLOPE_EXPORT CSlopeRegion {
public:
    // An empty region of owner (which may be null until AddARegion);
    // useEffectiveBnd is copied from the owner.
    CSlopeRegion(CSlopeManager* owner, bool flag);
    CSlopeRegion(const CSlopeRegion& other) = default;
    CSlopeRegion& operator=(const CSlopeRegion& other) = default;
    ~CSlopeRegion();

    // Stores the handle as the outer boundary; when the owner holds no region
    // yet it also becomes the owner's name. Then tags the entity with the
    // SLOPEMAN data (NAME=<owner's name>) and takes its plan extent. False
    // when the handle gives no entity, the entity cannot be opened for write
    // or tagged (the handle stays stored), or the text is over 16
    // characters (nothing stored).
    bool SetOuterBnd(const wchar_t* handle);
    const wchar_t* GetOuterBnd() const { return outerBnd; }
    // Appends an inner boundary; a null or empty text, or one over 16
    // characters, is ignored.
    void AddInnerBnd(const wchar_t* handle);
    // Copies inner handle i into out (17 characters of room); false, out
    // untouched, when i is negative or not below the count.
    bool GetInnerBnd(int i, wchar_t* out) const;
    int GetNOfInnerBnd() const { return int(innerBnds.size()); }
    void ClearInnerBndList() { innerBnds.clear(); }
    void SetOwner(CSlopeManager* manager) { owner = manager; }
    CSlopeManager* GetOwner() const { return owner; }
    // Empties the outer boundary and the inner list, regionKey 1, extent 0.
    void Initialize();
    int operator<(const CSlopeRegion& other) const { return regionKey < other.regionKey; }
    int operator==(const CSlopeRegion& other) const { return regionKey == other.regionKey; }

    // ---- Area correction --------------------------------------------------

    // Indexes into the owner's gridCells of the cells whose boundary overlaps
    // the outer boundary (holes not considered), in grid order; their
    // number. 0 without grid cells or when a boundary cannot be read.
    int SelectRegionCells(std::vector<int>& out);
    // The sum of the effective areas of the region's cells; 0 without grid
    // cells or when a boundary cannot be read.
    double CalcEffectiveArea();
    // Brings the total effective area of the region's cells to target by
    // equal steps over its partial cells, keeping each between 1e-8 and the
    // full cell area, and rewrites the record. 1 corrected; 0 nothing to do
    // (no cell, target equal to the total within 1e-8, or not above 1e-8);
    // -1 not possible (no partial cell, or the partial cells cannot take
    // the difference): the areas are then left as they were.
    [[nodiscard]] int EditTotalArea(double target);

    // ---- Data members, in declared order --------------------------------------

    wchar_t outerBnd[kSlopeHandleSize];
    std::vector<CString> innerBnds;
    CSlopeManager* owner;
    std::int32_t regionKey;        // compared by < and ==; never changed
    bool regionFlag;               // kept, not used
    double minX, minY, maxX, maxY; // plan extent of the outer boundary entity
    bool useEffectiveBnd;          // kept, not used
};

// ---------------------------------------------------------------------------
// One slope analysis: its settings, regions and cells, and the steps that lay
// the grid, compute, annotate, hatch, count and correct it. Each step that
// changes the analysis rewrites its record in the drawing's
// SLOPE_DICTIONARY unless noStore is set.
class ZWQVSLOPE_EXPORT CSlopeManager {
public:
    enum eCalcMethod : std::int32_t {
        kByContourCount = 0, // atan(contours crossing x main interval / cell width)
        kByTin = 1,          // triangle inclinations weighted by overlap area
        kByMinMaxPoint = 2,  // between the lowest and the highest point in the cell
    };
    enum eCellSort : std::int32_t {
        kRowsUpward = 0,   // rows laid and numbered from the bottom upwards
        kRowsDownward = 1, // from the top downwards (any value but 0)
    };
    enum eOuterCellShow : std::int32_t {
        kOuterCellHide = 0, // any value but 1
        kOuterCellShow = 1,
    };
    // What each cell shows (N its number, slopes in degrees with one
    // decimal); lines run from the lowest to the highest point, arrows point
    // downhill at the lowest point.
    enum eCellAnnot : std::int32_t {
        kAnnotNone = 0,
        kAnnotNumber = 1,         // "N"
        kAnnotNumberArea = 2,     // "N, area"
        kAnnotNumberSlope0 = 3,   // "N, slope by method 0"
        kAnnotNumberSlope1 = 4,   // "N, slope by method 1"
        kAnnotNumberSlope2 = 5,   // "N, slope by method 2"
        kAnnotNumberContours = 6, // "N, contour count"
        kAnnotNumberContZ = 7,    // "N, lowest contour, highest contour"
        kAnnotNumberMinMaxZ = 8,  // "N, lowest z, highest z"
        kAnnotMinMaxZLine = 9,    // as 8 with the line
        kAnnotNumberLine = 10,    // "N" with the line
        kAnnotMinMaxZArrow = 11,  // as 8 with line and arrow
        kAnnotNumberArrow = 12,   // "N" with line and arrow
        kAnnotSlope0 = 13,        // slope by method 0
        kAnnotSlope1 = 14,        // slope by method 1
        kAnnotSlope2 = 15,        // slope by method 2
    };

    // A manager with the defaults listed with the data members.
    CSlopeManager();
    // Deletes the regions and frees the cells; erases nothing in the drawing.
    ~CSlopeManager();
    // Not copyable: a copy would share (and delete twice) the regions.
    CSlopeManager(const CSlopeManager&) = delete;
    CSlopeManager& operator=(const CSlopeManager&) = delete;

    // ---- Settings (plain reads and writes of the members) -------------------

    void SetSortMethod(eCellSort m) { sortMethod = m; }
    eCellSort GetSortMethod() const { return sortMethod; }
    void SetCalcMethod(eCalcMethod m) { calcMethod = m; }
    eCalcMethod GetCalcMethod() const { return calcMethod; }
    void SetCellAnnot(eCellAnnot a) { cellAnnot = a; }
    eCellAnnot GetCellAnnot() const { return cellAnnot; }
    void SetCellSize(double width, double height)
    {
        cellWidth = width;
        cellHeight = height;
    }
    void GetCellSize(double& width, double& height) const
    {
        width = cellWidth;
        height = cellHeight;
    }
    void SetRotate(double radians) { rotate = radians; }
    double GetRotate() const { return rotate; }
    void SetMainContInter(double interval) { mainContInter = interval; }
    double GetMainContInter() const { return mainContInter; }
    void SetOuterCellShow(eOuterCellShow show) { outerCellShow = show; }
    eOuterCellShow GetOuterCellShow() const { return outerCellShow; }
    void SetArrowRatio(double ratio) { arrowRatio = ratio; }
    double GetArrowRatio() const { return arrowRatio; }
    void SetName(CString text) { name = text; }
    CString GetName() const { return name; }
    // The four layer names; a null argument leaves that layer unchanged.
    void SetLayer(const wchar_t* cell, const wchar_t* annotation, const wchar_t* minMaxLine,
                  const wchar_t* hatch);
    void GetLayer(CString& cell, CString& annotation, CString& minMaxLine, CString& hatch) const;
    CString GetCellBndLayer() const { return cellBndLayer; }
    CString GetCellMinMaxLineLayer() const { return cellMinMaxLineLayer; }
    CString GetCellHatchLayer() const { return cellHatchLayer; }
    // Whether method 0, 1 or 2 computed at least one cell since the grid was
    // laid; false for any other value.
    bool IsCalculated(int method) const;
    // The number of active cells (effective area above 1e-8).
    int GetNOfAllCells() const { return int(activeCells.size()); }
    // cellAnnot 1, firstNumber 1, cell 10 x 10, rotate 0, sortMethod 0,
    // calcMethod 0, mainContInter 0; nothing else.
    void Initialize();

    // ---- Regions ----------------------------------------------------------------

    // Takes ownership of region (its owner becomes this manager). A region
    // whose outer handle equals the new one's (ignoring case) is deleted and
    // replaced in its place, the extent left as it was (laying the grid
    // takes it afresh); otherwise the region is appended and the extent
    // becomes the union of the regions' extents. False for null.
    bool AddARegion(CSlopeRegion* region);
    // The first region whose outer handle equals the text ignoring case, or null.
    CSlopeRegion* GetRegion(const wchar_t* handle) const;
    // The extent becomes the union of the regions' extents; when the grid is
    // rotated, the square about its centre that the rotated grid needs.
    // False, nothing changed, without regions.
    bool CalcExtent();
    // Index into gridCells of the active cell whose boundary holds the plan
    // point (tolerance 1e-8), or -1.
    int selectCell(const double pt[3]) const;

    // ---- Erasing (each stores the record unless noStore) ---------------------

    void DeleteAllAnnot();
    void DeleteAllHatch();
    void DeleteEffectiveBnd();
    // Erases every cell boundary and empties both cell lists.
    void DeleteAllCellBnd();
    // Erases everything the grid drew, deletes the regions, empties both cell
    // lists and removes the record (unless noStore). name, the extent and
    // the calculated flags stay. Without regions only the cells are erased.
    void deleteAllSlope();

    // ---- The record in the drawing ----------------------------------------------

    // Writes the analysis under name into SLOPE_DICTIONARY, replacing an
    // earlier record of that name only once the new one is complete. 0;
    // RTERROR without regions or grid cells, or on failure; Zcad::eOutOfMemory when memory runs
    // out; the host's status when the record cannot take the data (the
    // earlier record then stays).
    [[nodiscard]] int appendSlopeData();
    // Loads the analysis stored under name. The whole record is checked
    // first: the manager changes only when it is sound. 0; the host's status
    // when the dictionary or entry is missing; RTERROR for a record that is
    // not a complete slope record.
    [[nodiscard]] int readSlopeData(const wchar_t* recordName);
    // Removes and erases the record named by name; reports nothing.
    void removeSlopeData();
    // removeSlopeData, then appendSlopeData.
    void UpdateDictionary();
    // Handles of the polylines that carry SLOPEMAN data; their number (out
    // untouched when there is none).
    [[nodiscard]] int getOuterBndFromDict(std::vector<CString>& out);
    // The analysis name (at most 16 characters) of a tagged entity into out
    // (17 characters of room).
    [[nodiscard]] static bool GetSlpName(const wchar_t* handle, wchar_t* out);
    // Loads the analysis of the first tagged boundary that holds the plan
    // point and whose record loads; outHandle receives that boundary's
    // handle. 0 loaded; RTNONE none; RTERROR on failure.
    [[nodiscard]] int selectSlopeBnd(const double pt[3], wchar_t* outHandle);
    // readSlopeData(name) == 0.
    [[nodiscard]] bool selectSlopeBnd(const wchar_t* recordName);

    // ---- The steps of an analysis -----------------------------------------------

    // Lays the grid over the regions and draws its cells; firstNumber becomes
    // the number of the first active cell. The number of active cells; 0
    // (the previous grid untouched) without regions, with a cell size that is
    // not positive, or when an outer boundary cannot be read.
    int MakeCellList(int first);
    // Computes every active cell's slope by calcMethod. False without regions
    // or grid cells, or (methods 1, 2) without a terrain model with
    // triangles; otherwise true whatever the cells gave (failures are
    // printed per cell).
    bool CalcAllSlopes();
    // Writes each active cell's annotation in the layout of cellAnnot.
    void AnnotateCells();
    // Gives every active cell a solid hatch in the colour of its slope class
    // by method (degrees; class 0 up to bounds[1], class count - 2 above
    // bounds[count - 3]; colours has count - 1 entries); a null layer means
    // cellHatchLayer. 0 done (also when making a hatch failed and the run
    // stopped there); RTNONE without grid cells or when an active cell has no
    // slope by the method (nothing is changed then); RTERROR for null arrays,
    // a count below 2, or a failure.
    [[nodiscard]] int hatchCells(const double* bounds, int count, const wchar_t* layer,
                                 const int* colours, int method);
    // Area per slope class of width degrees (classes k while k < 90 / width;
    // 90 degrees and above in the last), the total effective area, the
    // smallest, largest and area-weighted mean slope in degrees of the cells
    // with a slope by calcMethod. False for width <= 0 (areas empty, total 0,
    // min 90, max 0, mean 0).
    bool GetStatistics(double width, std::vector<double>& areas, double& total, double& minSlope,
                       double& maxSlope, double& meanSlope) const;
    // Brings the total effective area of all grid cells to target by equal
    // steps over the partial cells and rewrites the record; results as
    // CSlopeRegion::EditTotalArea.
    [[nodiscard]] int EditTotalArea(double target);

    // ---- Triangle helpers -------------------------------------------------------

    // centroid, plan area, inclination (radians from the horizontal) and
    // lowest and highest z of a triangle; each pointer may be null. False,
    // only the centroid written, for a degenerate triangle.
    static bool GetTriInfo(const ZcGePoint3d& p1, const ZcGePoint3d& p2, const ZcGePoint3d& p3,
                           ZcGePoint3d& centroid, double* area, double* slope, double* minZ,
                           double* maxZ);
    // Appends to out the points (x in first, y in second, triangle in tag)
    // where the plan segment a-b crosses edges of the published model's
    // triangles; returns the size of out (0 without a model, or when a and b
    // lie in one triangle).
    static int CalcIntersectWithTri(const double* a, const double* b, std::vector<DP4>& out);

    // ---- Data members, in declared order --------------------------------------

    eCellSort sortMethod;
    eCalcMethod calcMethod;
    eCellAnnot cellAnnot;
    double cellWidth;
    double cellHeight;
    double rotate;               // radians about the centre of the extent
    double mainContInter;        // main contour interval of the contour-count method
    CString cellBndLayer;        // "SM_Cell": cell and effective-area boundaries
    CString cellAnnotLayer;      // "SM_Annotate"
    CString cellMinMaxLineLayer; // "SM_CellMinMaxLine": lines and arrows
    CString cellHatchLayer;      // "SM_Hatch"
    eOuterCellShow outerCellShow;
    double arrowRatio;     // arrow head length / lowest-to-highest distance
    CString name;          // handle of the first region's outer boundary; record key
    std::int32_t reserved; // not used
    bool noStore;          // the steps do not rewrite the record
    std::vector<CSlopeRegion*> regions;
    std::vector<CCell> gridCells;   // every drawn cell, outer cells included, in order
    std::vector<CCell> activeCells; // copies of the cells with area above 1e-8
    bool calculated[3];             // per method: a cell was computed since the grid was laid
    std::int32_t firstNumber;       // number shown for the first active cell
    bool useEffectiveBnd;           // draw effective-area boundaries; method 1 over them
    double minX, minY, maxX, maxY;  // extent of the analysis
};

// The current manager of the process (null at load); setting it has no
// other effect.
ZWQVSLOPE_EXPORT void SetQVSlope(CSlopeManager* manager);
ZWQVSLOPE_EXPORT CSlopeManager* GetQVSlope();

#endif // SLOPE_CSLOPEMANAGER_H
