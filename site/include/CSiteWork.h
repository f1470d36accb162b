// CSiteWork.h - the survey database of the running host: survey points,
// segments and break lines, the feature-code table, point files, the store
// in the drawing, annotation and drafting tools.
//
// One CSiteWork exists while the survey-point plug-in is loaded; every
// library and plug-in reaches it through GetQVMain(). The survey points and
// segments themselves live in the drawing as POINT and LINE entities tagged
// with the QUARVELO block (QVTagging.h); the object holds their handle texts
// and an index over them. Several data members are read and written
// directly by the terrain library and both plug-ins, so they are public and
// their order and types are part of the interface.
//
// Conventions of the members (unless a member says otherwise):
// - results: 0 success (for members that create or store objects), RTNORM
//   done, RTNONE nothing to do or found, RTERROR failure or refusal, RTCAN
//   cancelled at a prompt, Zcad::eOutOfMemory when memory ran out or the host
//   could not make the object, Zcad::eInvalidInput for invalid input (empty handle, entity of the
//   wrong type), or a host status passed through where stated;
// - coordinates: x easting, y northing, z elevation, in drawing units;
//   azimuths in radians clockwise from north;
// - handle texts are upper-case hexadecimal of at most 16 characters;
//   buffers receiving one hold at least 17 characters;
// - "the drawing" is the host's working database;
// - nothing throws: failures are caught where they arise and turned into
//   the member's failure result.
#ifndef SITE_CSITEWORK_H
#define SITE_CSITEWORK_H

#include <map>
#include <string>
#include <vector>

#include "CString.h"
#include "CadSrc.h"
#include "ProgressMeterGuard.h"
#include "QVTagging.h"
#include "QVTypes.h"
#include "WinTypes.h"
#include "ZWQVSite_export.h"
#include "ZcDbCore.h"
#include "ZcGe.h"

class ZcApDocument;
class ZcDbDatabase;
class ZcDbPolyline;
class ZcDbCurve;

class ZWQVSITE_EXPORT CSiteWork {
public:
    // Initialises the members as listed below, reads the distance precision
    // from the registry and makes the new object the one GetQVMain returns.
    CSiteWork();
    // Clears the current-object reference (when it is this object), then
    // frees the lists, the map and the code table.
    ~CSiteWork();
    CSiteWork(const CSiteWork&) = delete;
    CSiteWork& operator=(const CSiteWork&) = delete;

    // ---- Public data, in declared order (read and written by others) -----

    ZcApDocument* pDoc = nullptr;              // the bound document (SetPDoc)
    wchar_t appName[15] = L"QUARVELO";         // registered application of the tagging
    wchar_t installDir[260] = {};              // host program folder, ending with "\"
    wchar_t codeTablePath[260] = {};           // last feature-code table opened
    wchar_t iniPath[260] = {};                 // Windows folder + "\TUVEL.ini"
    std::vector<CString> pointHandles;         // point list: a point's index is its position
    std::map<std::wstring, int> handleToIndex; // handle text -> index in pointHandles
    std::vector<CCodeTemplate> codeTable;      // the feature-code table
    std::vector<ConnectData> segments;         // the segment list
    std::vector<ConnectData> breakList;        // copies of the segments that are break lines
    int reserved = 0;                          // not used
    wchar_t layerElevMark[33] = {};            // elevation marks at points (source 105)
    wchar_t layerCode[33] = {};                // code texts (107)
    wchar_t layerSymbol[33] = {};              // symbol inserts (106)
    wchar_t layerCoord[33] = {};               // N, E and elevation texts (103, 113, 104)
    wchar_t layerPointNo[33] = {};             // point-number and serial texts (108, 114)
    wchar_t layerSpare1[33] = {};              // not used
    wchar_t layerSpare2[33] = {};              // not used
    wchar_t symbolDir[260] = {};               // folder of symbol drawings, ending with a separator
    CString pointFileName;                     // the point file last read
    bool seg3D = true;                         // new segments take their points' elevations
    int option1 = 4;                           // reserved option words
    int option2 = 4;                           // (the GSI reader sets 5 for 1/100 mm distances)
    int option3 = 6;
    int distPrec = 3; // decimals of distances and coordinates

    // ---- The object, its settings and services ----------------------------

    void SetPDoc(ZcApDocument* doc);
    ZcApDocument* GetPDoc();
    // Sets distPrec and stores it as REG_DWORD "DistPrec" under
    // HKEY_CURRENT_USER\Software\QUARVELO\QVSettings (a key that cannot be
    // written leaves only the value in memory).
    void SetDistPrec(int prec);
    // Reads "DistPrec" into distPrec at every call; a missing key or value
    // keeps distPrec as it is.
    int GetDistPrec();
    void SetPointFName(CString name);
    // A pointer-sized value as decimal text under
    // HKEY_CURRENT_USER\Software\QUARVELO\Modules. RegGetPointer gives false
    // (ptr unchanged) on any failure and for the values 0 and all bits set.
    static bool RegSetPointer(const wchar_t* name, void* ptr);
    static bool RegGetPointer(const wchar_t* name, void*& ptr);
    // Shows (creating it when label is null) or moves an information label
    // beside the drawing point (x, y); lines split at "\n", at most 1023
    // characters.
    void ShowInfoLbl(double x, double y, const wchar_t* text, HWND& label);

    // ---- Survey points ------------------------------------------------------

    // Makes a survey POINT at (x, y, z) on layer in db (a missing layer is
    // created: colour and linetype of the code's table entry, else 7 and
    // CONTINUOUS); attrib is in and out (bit 0x8 recomputed from the code);
    // handle (may be null) receives the handle text. The point is not
    // listed. 0, Zcad::eOutOfMemory or RTERROR.
    [[nodiscard]] int createQVPoint(double x, double y, double z, const wchar_t* layer,
                                    ZcDbObjectId& id, int& attrib, const wchar_t* code,
                                    const wchar_t* pointNo, wchar_t* handle, ZcDbDatabase* db);
    // Moves the point's entity (by pt.handle) to pt's position and rewrites
    // its block from pt (attrib as given). 0, RTERROR, or the host's status of
    // opening the entity.
    [[nodiscard]] int modifyQVPoint(SurvPoint& pt);
    // Reads a survey point: position, block, handle and index (-1 when not
    // listed). By entity name: 0 or RTERROR. By handle: 3 for an empty text,
    // the status of the handle look-up, or as by name.
    [[nodiscard]] int getPointData(const ads_name ent, SurvPoint& pt);
    [[nodiscard]] int getPointData(const CString& handle, SurvPoint& pt);
    // 1 when the point has all bits of mask, else 0; the index form reads the
    // listed point first (RTERROR when it cannot be read).
    int getPtAttrib(SurvPoint pt, int mask);
    int getPtAttrib(int index, int mask);
    // value 1 sets the mask's bits; any other value clears them when the
    // point has the whole mask. With write true the point is rewritten when
    // something changed. 0, or RTERROR when the point cannot be read or the
    // rewrite fails.
    [[nodiscard]] int setPtAttrib(SurvPoint& pt, int mask, int value, bool write);
    [[nodiscard]] int setPtAttrib(int index, int mask, int value, bool write);
    // Index of a listed handle, -1 when absent; the vector form gives the
    // position of the first element with that handle (exact), or -1.
    int getPtIndex(const wchar_t* handle);
    int getPtIndex(const wchar_t* handle, std::vector<SurvPoint>& pts);
    int GetNOfPts();
    // Copies the handle at index into out (17 characters); false outside the list.
    bool GetPtHandle(int index, wchar_t* out);
    // Appends pt.handle to the list and the map; pt.index becomes its position.
    void enlistPt(SurvPoint& pt);
    void AddAPointToList(const wchar_t* handle);
    // Removes a point from the list (the later points move up) and rebuilds
    // the map; an unknown handle or an index outside the list changes nothing.
    void unlistPt(int index);
    void unlistPt(const wchar_t* handle);
    // Empties pointHandles and handleToIndex (segments stay).
    void clearPointList();
    // createQVPoint with attribute 0, then, when enlist is non-zero and db is
    // the working database, appends the point to the list. 0, Zcad::eOutOfMemory or the
    // result of createQVPoint.
    [[nodiscard]] int FAddAPoint(double x, double y, double z, const wchar_t* layer, int enlist,
                                 const wchar_t* code, const wchar_t* pointNo, ZcDbDatabase* db);
    // Erases a POINT: a plain POINT is erased (0 or RTERROR); a survey point
    // that ends a segment is refused (RTERROR); otherwise it is erased and
    // unlisted (0). 3 for an unknown handle or an entity that is no POINT.
    [[nodiscard]] int deleteASurvPts(ZcDbObjectId id);
    [[nodiscard]] int deleteASurvPts(const wchar_t* handle);
    // Erases every POINT with the application's block; the list is not
    // changed. Returns the number erased.
    int deleteAllPoint();
    // Indices of the readable listed points in natural order of their point
    // numbers (A2 < A10 < B1 < 1 < 2 < 2-1 < 2-3 < 3), equal numbers in list
    // order. Returns their number.
    int GetSortedPtList(std::vector<int>& indices);

    // ---- Collecting points from the drawing ---------------------------------

    // Rebuilds the point list from the drawing's survey points (reverse
    // selection order), runs the duplicate check, returns the list size.
    int extractSurvPoints();
    // Makes every POINT of the drawing a survey point (plain ones numbered by
    // their place in the walk, repeated numbers made unique), lists them,
    // runs the duplicate check, returns the list size.
    int importPoints();
    // Of coincident listed points (closer than 1e-8 in plan) all but one get
    // attrNoTin and are rewritten. Returns the number marked.
    int deleteDupPts();
    // A listed point's index and plan position, as read.
    struct DupPlace {
        int index;
        double x, y;
    };
    // The same check over points the caller has read: places holds every
    // readable listed point without attrPurge and attrNoTin. The indices
    // of the points it tried to mark go to settled (ascending). Returns the
    // number marked.
    int deleteDupPts(const std::vector<DupPlace>& places, std::vector<int>& settled);

    // ---- Topographic store (TOPO_DICTIONARY) --------------------------------

    // Writes the point and segment lists. 0; RTNONE empty point list; RTERROR no
    // database or named-object dictionary; Zcad::eOutOfMemory.
    [[nodiscard]] int appendTopoData(ZcDbDatabase* db);
    // Brings the store up to date (appends what was appended, else rewrites).
    [[nodiscard]] int updateTopoData(ZcDbDatabase* db);
    // Removes the records (the empty dictionary stays). 0 or RTERROR.
    [[nodiscard]] int removeTopoData(ZcDbDatabase* db);
    // Replaces the lists by the stored ones. 0; RTERROR a broken record (the
    // lists are then as they were); Zcad::eOutOfMemory; the host's status when
    // the dictionary or the points record is missing.
    [[nodiscard]] int readTopoData(ZcDbDatabase* db);

    // ---- Selection and picking ----------------------------------------------

    // True when (x, y) lies within tol of the open polyline or inside it.
    bool IsPtInPolygon(ZcDbPolyline* polyline, double x, double y, double tol);
    // The unmarked survey point within 0.001 of pt (plan). 0 or RTERROR.
    [[nodiscard]] int pickPoint(const double pt[3], SurvPoint& out);
    // First point of handles whose number equals pointNo (case ignored).
    int getPtByEigen(const wchar_t* pointNo, std::vector<CString>& handles, SurvPoint& out);
    // Pick a point or type its number. 0, RTCAN cancelled, RTERROR.
    [[nodiscard]] int selectPoint(const double* basePt, const wchar_t* prompt, SurvPoint& out);
    // The next free point number after pointNo into out (16 characters).
    void NextEigen(const wchar_t* pointNo, wchar_t* out);
    bool isPolygonConvex(ZcDbObjectId polyline, bool& positiveTurns);
    int selectSurvPoints(std::vector<CString>& out);
    // mode 0 on the outline, 1 inside, -1 outside. 0, or RTERROR.
    [[nodiscard]] int selectPtsInPoly(ZcDbObjectId polyline, int mode, std::vector<SurvPoint>& in,
                                      std::vector<SurvPoint>& out, double tol);
    // kind 0 by code, 1 user selection, 2 whole list, 3 triangulation points.
    int selectSurvPointsEx(std::vector<CString>& out, int kind, const wchar_t* code);
    // Interactive: options C, G, A, T.
    int selectSurvPointsEx(std::vector<CString>& out);

    // ---- Segments and break lines -------------------------------------------

    // A segment LINE between two survey points on layer. 0 made, 10 already
    // there (checkDup), Zcad::eOutOfMemory, RTERROR, or the block-series result (useCode).
    [[nodiscard]] int addSegment(SurvPoint& p1, SurvPoint& p2, const wchar_t* layer, bool checkDup,
                                 bool useCode);
    [[nodiscard]] int addSegment(const CString& h1, const CString& h2, const wchar_t* layer,
                                 bool checkDup, bool useCode);
    [[nodiscard]] int addSegment(int i1, int i2, const wchar_t* layer, bool checkDup, bool useCode);
    // Tagged lines of the drawing with an end at p, or from p1 to p2 either
    // way; ss (may be null) receives the selection, which the caller frees.
    int hasSegment(SurvPoint& p, ads_name* ss);
    int hasSegment(SurvPoint& p1, SurvPoint& p2, ads_name* ss);
    // The segment list uses p; joins p1 and p2 by a live line.
    bool hasSegment(SurvPoint& p);
    bool hasSegment(SurvPoint& p1, SurvPoint& p2);
    // 0, RTNONE no second point, RTERROR not a segment.
    [[nodiscard]] int getSegmentData(const ads_name line, ConnectData& out);
    // Refits the segment lines that end at the point. Always 0.
    int modifySegment(const wchar_t* pointHandle);
    void Seg2D();
    void Seg3D();
    int deleteAllSegment();
    // Crossings of p-q with all segments (DP4: station, elevation, x, y).
    int calcLineSectWithSeg(const double p[3], const double q[3], std::vector<DP4>& out, bool flag);
    // 0, 16 line handle not resolved, RTERROR.
    [[nodiscard]] int setBrkSeg(ConnectData& rec);
    // 0, 26 already a break line, RTERROR.
    [[nodiscard]] int addBrkSeg(ConnectData& rec);
    void setAllSegBrk();
    void clearBrkList();
    void clearConnectList();
    void clearPointVector(std::vector<CString>& list);

    // ---- Collecting segments from the drawing -------------------------------

    int extractSegments(int* unused);
    int importSegments();
    int lineToSegment(const ads_name ss);

    // ---- Connecting points by code ------------------------------------------

    int connectAllCode(std::vector<CString>& handles);
    int connectContCode(std::vector<CString>& handles);
    int connectAllPoints(std::vector<CString>& handles);
    int connectPointsWithCode(std::vector<CString>& handles, const wchar_t* code, bool closed,
                              double* offset, std::vector<int>* joined);

    // ---- Point files ----------------------------------------------------------
    //
    // Each reader reads its file, creates one survey point per record in db
    // and, when db is the working database, lists it; a line it cannot read
    // is reported on the command line and passed over. The readers show no
    // box: readPointFile (PointFileFormats.h) chooses the reader of a file by
    // its extension and content and returns the failure for the caller to
    // show.

    // NEZ (and CSV) and ENZ coordinate lists. 0 once the file was opened
    // (whatever was read), RTERROR when it cannot be opened.
    [[nodiscard]] int openNez(const wchar_t* path, ZcDbDatabase* db);
    [[nodiscard]] int openEnz(const wchar_t* path, ZcDbDatabase* db);
    void openGsiFileV2(const wchar_t* path, ZcDbDatabase* db);
    void openSdrFile(const wchar_t* path, ZcDbDatabase* db);
    void openSdrCoorFile(const wchar_t* path, ZcDbDatabase* db);
    void openSdr33File(const wchar_t* path, int coordMode, ZcDbDatabase* db);
    void openEltFile(const wchar_t* path, ZcDbDatabase* db);
    void openGeoFile(const wchar_t* path, ZcDbDatabase* db);
    void openTrimbleM5File(const wchar_t* path, ZcDbDatabase* db);
    void openIdxFile(const wchar_t* path, ZcDbDatabase* db);
    void openGt5File(const wchar_t* path, ZcDbDatabase* db);
    void openGt7File(const wchar_t* path, ZcDbDatabase* db);
    void openNknFile(const wchar_t* path, ZcDbDatabase* db);
    void openRedFile(const wchar_t* path, ZcDbDatabase* db);
    void openNmeaLlq(const wchar_t* path, ZcDbDatabase* db);
    void openLeicaGps(const wchar_t* path, ZcDbDatabase* db);
    // Empties the point, segment and break lists and the point-file name.
    void closeNez();
    // Writes a NEZ file: number, N, E, elevation (distPrec decimals) and the
    // code. The handle form leaves out unreadable points and points marked
    // 0x80 or 0x100. 0, or RTERROR (null path, file not created, empty list,
    // write failure).
    [[nodiscard]] int saveNez(std::vector<CString>& handles, const wchar_t* path);
    [[nodiscard]] int saveNez(std::vector<SurvPoint>& points, const wchar_t* path);

    // ---- Feature-code table ---------------------------------------------------

    // Appends the entries of a code-table file (a dialog asks when path is
    // null). 0, or RTERROR cancelled or not readable.
    [[nodiscard]] int openCodeTemplate(const wchar_t* path);
    // The entry governing code (also numbered variants: FENCE3 -> FENCE);
    // root (33 characters) receives the code or its root. Index, -1 (code
    // starts with a digit), -2 (no entry), -4 (null or empty code).
    int getCodeRoot(const wchar_t* code, wchar_t* root);
    void clearCodeTemplateList();

    // ---- Code processing, symbols and block series ----------------------------
    //
    // A symbol of block name B is the drawing's block B when the drawing
    // defines it, else the drawing symbolDir + B + ".dwg" (read from the
    // ".dxf" beside it), which is then defined in the drawing. A block series
    // is the group "BLK_SER_" + code ("~1", "~2" ... when that name is taken)
    // on the layer of the same name: the series' symbols, its code polyline
    // and offset curves; its extended data of appName is, without braces,
    // "Code=%s", "Interval=%0.3f", "LineOffset=%0.3f", "SymbolWidth=%0.3f",
    // "ScaleX=%0.3f", "ScaleY=%0.3f", "Rotate=%0.4f", "Closing=%d" and the
    // handle of each joined point in order (a closed series ends with its
    // first point again).

    // For each readable point without joined codes: its symbol and elevation
    // (codeProcessAPt, with TEXTSIZE; a code the table lacks gets its
    // elevation only); then code by code: a code the table lacks is joined
    // and reported, an entry with Lining=1 is joined, and one with an
    // interval or a line offset becomes a series. 1 processed, 0 for an
    // empty list, RTERROR when the drawing failed on the way.
    int processCodeTemplate(std::vector<CString>& handles);
    // The symbol of the entry at the point (not for series entries) on
    // layerSymbol, source 106, and, with EleMark=1, the elevation with 2
    // decimals as a decimal-point text of textHeight on layerElevMark,
    // source 105; both linked to the point. 0, or -1 when the symbol is
    // neither a block of the drawing nor a drawing that opens (no symbol is
    // placed then).
    int codeProcessAPt(SurvPoint point, CCodeTemplate entry, double textHeight);
    // The symbols of the entry between p1 and p2 (plan), elevation 0, source
    // 106, on layer (made with the code's colour when missing). On the line
    // (lineOffset 0): the first base point one symbol length from p1, then
    // every interval while the symbol stays on the leg; an interval that
    // does not move on places only the first. In a band (lineOffset not 0):
    // each symbol's box stretched over symbolWidth along the leg and
    // |lineOffset| across, starting |lineOffset| from p1, to the right of
    // p1 -> p2 for a positive offset, every interval + symbolWidth (a step
    // that does not move on places only the first); entry.rotate is brought
    // into 0..360 degrees in place. 0; RTERROR when the symbol cannot be
    // measured, or in the band form when symbolWidth is not positive or the
    // symbol has no width or no height.
    int createInsertSeries(const double p1[3], const double p2[3], CCodeTemplate& entry,
                           const wchar_t* layer, CadSrc source);
    // Draws one series of the entry's code over the points under name (null:
    // "BLK_SER_" + code), replacing a group of that name; an entry without
    // interval or offset only joins the points. 0; RTERROR for an empty list,
    // a code the table does not resolve or fewer than two joined points; or
    // the host's status of the group.
    int processBlockSeries(std::vector<CString>& handles, CCodeTemplate& entry,
                           const wchar_t* name);
    // Reads a series back: the settings its data holds overwrite those of
    // entry (symbol, colour, linetype, lining and eleMark stay the caller's),
    // handles (emptied first) the joined points that still read, a closed
    // series' repeated first point left out. 0; RTERROR when no point reads;
    // the host's status when there is no such group.
    int getBlockSeriesData(const wchar_t* name, std::vector<CString>& handles,
                           CCodeTemplate& entry);
    // Erases the members of the group and empties it; the group stays.
    void deleteBlockSeries(const wchar_t* name);
    bool hasGroup(const wchar_t* name);
    // The first group of the drawing that holds the entity, or whose series
    // names the point (handle compared exactly); its name into name (size
    // characters, cut to fit).
    bool getGroupName(ZcDbObjectId entity, wchar_t* name, std::size_t size = 256);
    bool getGroupName(SurvPoint& point, wchar_t* name, std::size_t size = 256);
    // The symbol's box at unit scale turned by rotation (radians), measured
    // on a reference inserted at the origin and erased again: min and max
    // corners, base (the insertion point) and scale. 0, or RTERROR (nothing
    // is left behind).
    int getBlockInfo(const wchar_t* block, double scale[3], double rotation, double min[3],
                     double max[3], double base[3]);

    // ---- Point annotation -----------------------------------------------------
    //
    // The annotating entities carry their source (105 elevation at the
    // point, 106 symbol, 107 code, 108 point number, 114 serial number, 103
    // N, 113 E, 104 elevation) and the point's handle as "POINT="; the point
    // keeps the record "PTANNOT" (group-300 strings): "SOURCE=%d,%s" per
    // entity, "FSIZE=%0.3f,%d,%d" (height, coordinate and elevation
    // decimals) when a text was asked for, "SYMBOL=%s,%s,%0.3f,%0.3f,%0.3f,
    // %0.6f" (insert, block, scales, degrees) when the symbol was made.

    // Annotates parm.point as parm asks. The status of the last creating
    // call (0 also when nothing was asked for), or RTERROR.
    int pntAnnotate(PtAnnotParm parm);
    // The annotation of a listed point, from its record or from the entities
    // of a selection that link to it: parm cleared and filled (options,
    // height, decimals, symbol), the ids of its live entities appended. 0
    // when some were found, RTNONE when none, RTERROR when the point is not
    // listed or does not read, it has no record, or the selection is empty.
    int getPtAnnotStatus(const wchar_t* handle, PtAnnotParm& parm, ZcDbObjectIdArray& ids);
    int getPtAnnotStatus(const ads_name ss, const wchar_t* handle, PtAnnotParm& parm,
                         ZcDbObjectIdArray& ids);
    // Erases the texts and the symbol inserts (106, 102) that link to the
    // points; their records stay. 0, or RTERROR when the drawing has no tagged
    // text or insert.
    int deletePtAnnot(std::vector<SurvPoint>& points);

    // ---- Drafting tools -------------------------------------------------------
    //
    // Outlines completed from surveyed LINE sides. A line end on a survey
    // point takes the point's elevation; a new side between two survey
    // points is a segment, any other a plain LINE, on the first line's
    // layer; a new corner that becomes a survey point is listed and
    // numbered after the last listed point. The result is the status of the
    // last side made (0 when it was made), or RTERROR, before anything is
    // made, for lines that cannot be read or do not fit the tool.

    // Two adjacent sides (sharing an end) get the other two, with a survey
    // point at the new corner when line 2's second end is one; two opposite
    // sides are joined end to end without crossing. Crossing lines: RTERROR.
    int rectBy2Lines(ZcDbObjectId line1, ZcDbObjectId line2);
    // Two sides whose carrying lines meet beyond both: the corner between
    // them cut off (cRect) or notched out (lRect), the new corners always
    // survey points. Crossing or parallel lines, or a meeting point on an
    // end: RTERROR.
    int cRectBy2Lines(ZcDbObjectId line1, ZcDbObjectId line2);
    int lRectBy2Lines(ZcDbObjectId line1, ZcDbObjectId line2);
    // A rectangle of the width on the line, on the side of the point side
    // (a point on the line: clockwise from the line's direction). On a
    // segment the new corners are survey points and the sides segments.
    // RTERROR for a width below 1e-6 or a line shorter than 1e-6.
    int quickRect(ZcDbObjectId line, double width, const double side[3]);

    // A coordinate grid at elevation 0, source 2: lines parallel to p1-p2
    // every spacing1 and parallel to q1-q2 every spacing2, clipped to the
    // closed curve boundary or, for a null id, to the parallelogram on
    // p1-p2 and q1-q2 (whose far sides are drawn too). A null or empty
    // layer means the current layer. false when the boundary cannot be
    // read or a spacing does not move a line by more than 1e-6.
    static bool DrawGridLines(const double p1[3], const double p2[3], double spacing1,
                              const double q1[3], const double q2[3], double spacing2,
                              ZcDbObjectId boundary, const wchar_t* layer);
    // The pieces inside boundary (an open curve object) of the infinite
    // line through a and b, as LINEs at elevation 0 with the source. 0;
    // RTERROR when the line crosses the boundary fewer than twice; or the
    // status of the intersection.
    static int DrawLineInBnd(ZcDbCurve* boundary, ZcGePoint3d a, ZcGePoint3d b,
                             const wchar_t* layer, CadSrc source);
    // Labels where the segment p1-p2 crosses a grid line once: its x
    // (coordinate 0), y (1) or z with the decimals, written along the grid
    // line in the sense that points to the right-hand side of p1 -> p2,
    // offset by (dx, dy) in the text's frame (dx negated for hMode 2, dy
    // for vMode 3). false when the drawing has no tagged LINE.
    static bool GridLabel(const double p1[3], const double p2[3], int decimals, double height,
                          int hMode, int vMode, int coordinate, const wchar_t* layer, double dx,
                          double dy);
    // Interactive: builds one polyline from objects picked in a chain
    // (options S pick, D drop the last, T connection limit, U drop the last
    // and take back its connection, Q finish). The picked objects stay as
    // they were (connections made on request stay unless taken back with
    // U) and the clipboard is not used. 0 path made, RTCAN cancelled at
    // the keyword prompt, RTERROR no path.
    int makePath();

    // ---- Updating moved points ------------------------------------------------

    // After the points moved (their new data already written with
    // modifyQVPoint, and given here): refits their segment lines, puts their
    // code-processing symbols and elevations on them, annotates them again
    // with the options of their records, and draws each block series they
    // belong to again once, under its group name. 0; RTERROR when a point
    // does not read or something could not be made again (the rest is
    // still brought up to date).
    int modifyPointFamily(std::vector<SurvPoint>& points);
};

// The survey database of the running host, null when none exists.
ZWQVSITE_EXPORT CSiteWork* GetQVMain();

namespace site {
// For walks over the whole point list: whether handleToIndex maps every
// handle of pointHandles to its own position (no handle is listed twice),
// found in one pass over both.
ZWQVSITE_EXPORT bool listIsPositional(const CSiteWork& site);
// getPointData of pointHandles[index] in a list that is positional, without
// the look-up of each point's index in handleToIndex: a point read with its
// list handle has its list position as index; one read with another is
// looked up as getPointData does.
ZWQVSITE_EXPORT int readListedPoint(CSiteWork& site, int index, SurvPoint& pt);

// The handles of db's stored point list (record "POINTS" of
// TOPO_DICTIONARY) in their stored order. False, with handles empty, when
// db holds no such record or it is broken.
ZWQVSITE_EXPORT bool readStoredPoints(ZcDbDatabase* db, std::vector<std::wstring>& handles);
// Puts the listed points in the order of db's stored point list: the points
// it names first, in its order, then the others as they were listed, so
// that a drawing saved again keeps the positions that its other records
// name its points by. handleToIndex follows; the segment lists are not
// touched. Nothing changes when db stores no list.
ZWQVSITE_EXPORT void orderAsStored(CSiteWork& site, ZcDbDatabase* db);

// One survey database serves every open drawing in turn, while its lists
// hold handle texts, which mean something only in the drawing they came
// from: two versions of one job (a drawing saved under another name, one
// point file imported into two drawings) share handles for entities that
// differ. The two checks below set the lists against db's model space.

// True when the lists are exactly what a rebuild from db would make of
// them: extractSurvPoints (the points in its order, put in the order of
// db's stored point list by orderAsStored), then extractSegments (each
// segment line, whose tags name survey points lying at its two ends, with
// its points and break flag, in its order) and the break list those give.
// A drawing load keeps such lists; any other is rebuilt. The duplicate
// check's marks, which a rebuild also writes, are not looked at.
ZWQVSITE_EXPORT bool listsAsRebuilt(const CSiteWork& site, ZcDbDatabase* db);

// Why the lists do not describe db, for its save and its triangulation
// (what a rebuild would order otherwise aside): kSame when every listed
// point is a survey point of db, every survey point of db (but those on
// locked layers, which no rebuild lists) is listed, and every listed
// segment and break line names a segment line of db whose tags are its
// record. The first cause found in that order is given.
enum class ListsFit {
    kSame,
    kErasedPoints,   // the point list names points that db no longer holds
    kUnlistedPoints, // db holds survey points that the point list lacks
    kErasedLines,    // the segment or break list names lines db no longer holds
    kOtherLines,     // a listed line's tags name other points or another break flag
    kBrokenList,     // the point list names a point twice (the lists are out of step)
};
ZWQVSITE_EXPORT ListsFit listsFitDrawing(const CSiteWork& site, ZcDbDatabase* db);

// For a loop that deletes many points with deleteASurvPts: while it lives,
// a point deleted from its site stays in pointHandles and handleToIndex
// (its entity already erased) until finish(), or the end of the scope,
// takes every such point out in one pass. The list and the map then hold
// exactly what deleting the points one by one leaves, at O(n + k log n)
// for k of n points instead of a rebuild of the map per point; the points
// that segments end on are looked up once. Meanwhile the deleted points
// still count in GetNOfPts and keep their indices, and nothing but
// deleteASurvPts may change the site's point list. One runs at a time: one
// made while another runs leaves the work to that one.
class ZWQVSITE_EXPORT PointDeletion {
public:
    // Throws std::bad_alloc when the bookkeeping for the list does not fit
    // (nothing is changed then).
    explicit PointDeletion(CSiteWork& site);
    ~PointDeletion();
    PointDeletion(const PointDeletion&) = delete;
    PointDeletion& operator=(const PointDeletion&) = delete;

    // Takes the points deleted so far out of the list and the map; the
    // deletion goes on collecting afterwards.
    void finish() noexcept;

    // The deletion running on site, or null (for deleteASurvPts).
    static PointDeletion* runningOn(const CSiteWork& site) noexcept;
    // Whether the survey point of the handle ends a segment of the site.
    bool endsSegment(const wchar_t* handle) const;
    // The point of the listed handle was deleted (an unlisted one changes
    // nothing, as unlistPt).
    void deleted(const wchar_t* handle) noexcept;

private:
    CSiteWork& mSite;
    bool mRunning = false;
    // Per listed point: -1 once deleted; finish() turns the others into
    // their new positions.
    std::vector<int> mMarks;
    bool mAny = false;                      // a point was deleted since the last finish
    bool mPositional = false;               // the map holds each listed handle at its position
    std::vector<std::wstring> mEnds;        // handles that segments end on, sorted
    const ConnectData* mSegments = nullptr; // the segment list they were read from
    std::size_t mSegmentCount = 0;
};
} // namespace site

#endif // SITE_CSITEWORK_H
