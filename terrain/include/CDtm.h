// CDtm.h - the terrain model: a triangulated irregular network (TIN) of the
// survey points and break lines, its records in the drawing, elevation
// queries, triangle deletion, contours, drawing, bands, volumes and areas.
//
// One CDtm is published per running host (SetQVDtm / GetQVDtm); the slope
// library and the terrain plug-in reach it there, and the library makes
// short-lived models of its own. Several data members are read or written
// directly by other libraries and the plug-in, so every data member is
// public and their order and types are part of the interface.
//
// Conventions of the members (unless a member says otherwise):
// - coordinates: x easting, y northing, z elevation, in drawing units
//   (metres); azimuths in radians clockwise from north; angles handed to
//   the host counter-clockwise from the x axis;
// - results: RTNORM done, RTNONE nothing to do or found, RTERROR failure or
//   refusal, RTCAN cancelled; members that create objects or store in the
//   drawing return 0 for success, Zcad::eOutOfMemory when memory ran out or the host could
//   not make the object, 3 for invalid input, or a host status passed on;
// - point numbers in the TIN arrays (triangles, edges, edgeLinks) are
//   1-based (number k is points[k - 1]); members that take or hand out
//   positions (point, triangle, edge indexes) are 0-based;
// - every array member is allocated with zcdbAlloc and freed with zcdbFree
//   by the model; an array handed to a caller belongs to the caller, who
//   releases it with zcdbFree;
// - "the drawing" is the host's working database;
// - nothing throws out of a member: failures become its result.
#ifndef TERRAIN_CDTM_H
#define TERRAIN_CDTM_H

#include <string>
#include <vector>

#include "CString.h"
#include "CadSrc.h"
#include "DtmHandleIndex.h"
#include "HostWindow.h"
#include "QVTypes.h"
#include "ZWQVDtm_export.h"
#include "ZcDbCore.h"
#include "ZcGe.h"

class ZcDbDatabase;
class ZcDbPolyline;
class ZcDbCurve;
class ZcDbFace;
class ZcPane;

// One model point.
struct DtmPoint {
    int id = -1;   // index of the survey point in the survey database's point list; -1 none
    int flags = 0; // the survey point's attribute bits (0x1, 0x80, 0x100; 260 for added points)
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    DtmPoint() = default;
    DtmPoint(const DtmPoint& other) = default;
    DtmPoint& operator=(const DtmPoint& other) = default;

    void set(const double xyz[3], int pointId, int pointFlags)
    {
        x = xyz[0];
        y = xyz[1];
        z = xyz[2];
        id = pointId;
        flags = pointFlags;
    }
    // 1 when the ids are equal and x, y and z each differ by at most 1e-6;
    // the flags are not compared.
    int operator==(const DtmPoint& o) const
    {
        auto near = [](double a, double b) { return (a > b ? a - b : b - a) <= 1e-6; };
        return id == o.id && near(x, o.x) && near(y, o.y) && near(z, o.z);
    }
    // Ordered by x, then by y.
    int operator<(const DtmPoint& o) const { return x < o.x || (x == o.x && y < o.y); }
};

// One traced contour vertex, as the contour tracer writes it and the
// contour builder (and the contour work file reader) read it.
struct ContourVertex {
    double x = 0.0; // rounded to 4 decimals
    double y = 0.0;
    double z = 0.0;            // the level
    unsigned char isIndex = 0; // 1 on an index contour
    int triangle = -1; // 1-based triangle crossed to reach the vertex; -1 on a line's first vertex
    // 2 continues the line; 3 starts an open line (or a piece after a gap);
    // 10 * (k - 1) + 3 starts a closed line of k distinct vertices.
    int code = 3;
};
using ContVertex = ContourVertex;

// Two model points found coincident or too close: their DtmPoint ids,
// id1 <= id2. Ordered by id1, then id2.
struct IPoint {
    int id1 = 0;
    int id2 = 0;

    IPoint() = default;
    IPoint(int a, int b) : id1(a), id2(b) {}
    bool operator<(const IPoint& o) const { return id1 < o.id1 || (id1 == o.id1 && id2 < o.id2); }
    bool operator==(const IPoint& o) const { return id1 == o.id1 && id2 == o.id2; }
};

// A model point of a table sorted by x, then y (getPtIndexByCoord).
struct SortPts {
    int index = 0; // position in the model's point list
    double x = 0.0;
    double y = 0.0;
};

class ZWQVDTM_EXPORT CDtm {
public:
    // ---- Construction -------------------------------------------------------

    // An empty model with the defaults listed with the data members.
    CDtm();
    // The defaults, then a copy of the points (handleIndex stays empty, so
    // handle look-ups find nothing).
    explicit CDtm(const std::vector<DtmPoint>& pts);
    // The defaults, then setPointList(handles).
    explicit CDtm(std::vector<CString>& handles);
    // clearMemory; when this is the published model, also removes the
    // elevation-pane message filter and deletes the pane. The published
    // pointer itself is not changed.
    ~CDtm();
    CDtm(const CDtm&) = delete;
    CDtm& operator=(const CDtm&) = delete;

    // Empties the points, contour vertices, handle map, TIN arrays, break
    // lines, neighbour table and hull. Settings, layers and flags stay.
    void clearMemory();

    // ---- Input --------------------------------------------------------------

    // Loads the survey points named by the handle texts: clears the model,
    // has the survey database settle coincident points, then appends every
    // readable point (id = its survey index, flags = its attribute bits) and
    // enters its handle into handleIndex (a repeated handle keeps its first
    // index). Without a survey database nothing changes.
    void setPointList(std::vector<CString>& handles);
    // Clears the model and copies the points as they are.
    void setPointList(const std::vector<DtmPoint>& pts);
    // Replaces the break segments by the survey segments whose two end
    // points are distinct usable model points (flags without 0x1, 0x80,
    // 0x100); an empty model is loaded from the survey database first. With
    // rebuild, a triangulated model is triangulated again and drawn
    // contours are drawn again.
    void setBrkSegList(std::vector<ConnectData>& segments, bool rebuild);
    // The same from n pairs of 0-based model indexes (2 ints per pair);
    // pairs out of range or with equal ends are left out, flags are not
    // examined.
    void setBrkSegList(const int* pairs, int n, bool rebuild);

    // ---- Triangulation ------------------------------------------------------

    // Triangulates the usable points with the break lines. 1 built; 0 failed
    // (a message was shown, the model has no triangles); -1 when the mesh
    // generator's output cannot be mapped onto model points, or a vertex it
    // added cannot be made a survey point (the model then has no triangles
    // and the survey points made by the build are gone again). Vertices added
    // where break lines cross become survey points "Stein-%d" (code "Stein",
    // layer steinLayer, attribute 260) and model points (flags 260). For the
    // published model only: the survey database is first purged of points
    // marked 0x80 or 0x100, the stored point-pair break lines are reloaded
    // and the stored triangle deletions re-applied. Break lines the
    // generator could not insert are reported on the command line.
    [[nodiscard]] int Tin();
    // Removes from the survey database (entities and lists) the points
    // marked 0x80 or 0x100 and the entries that cannot be read.
    void packSteinerPoints();
    // packSteinerPoints, then setPointList with the survey database's whole
    // list: what the triangulation command starts from. When the purge
    // removes nothing, the points it read are loaded without reading them
    // again.
    void purgeAndLoadSurveyPoints();

    // ---- Counts, settings and look-ups -------------------------------------

    int getNOfPts();
    int getNOfTri();
    int getNOfEdges();
    // Point-pair break lines plus break segments.
    int GetNOfBrkline();
    // Minimum triangle angle in degrees for the triangulation (0: none).
    double getDtmMinAng();
    void setDtmMinAng(double degrees);
    // Digital-map mode: the drawing's contour polylines are break lines.
    bool getDigitalMap();
    void setDigitalMap(bool on);
    // Whether the triangulation shows its progress (default true).
    void ShowTinProgressBar(bool show);
    // First face colour (rounded down to a multiple of 10) and count.
    void setFaceColor(int first, int count);
    // 3 when contours carry their elevation, else 2.
    int getContD();
    // Switches contours between 3D and 2D and converts the drawn ones.
    void setCont3D(bool on);
    // Contour levels min + k * interval up to max; index interval 5 * interval.
    void setContRange(double min, double max, double interval);
    void getContRange(double& min, double& max, double& interval);
    // factor = int(smoothing * 10), and the label spacing and height.
    void smoothingFactor(int& factor, double& labelSpacing, double& labelHeight);
    // smoothing = factor / 10, label spacing and height; redraws drawn contours.
    void setSmoothingFactor(int factor, double labelSpacing, double labelHeight);
    void setLayer(CString main, CString index);
    CString& getMainLayer();
    CString& getIndexLayer();
    CString& getLblLayer();
    void setLblLayer(CString layer);
    void setContFile(CString path);
    // Model index of a survey point's handle text; -1 when not in the model.
    int getPtIndex(const wchar_t* handle);
    // 0-based point positions of triangle tri / edge edge; false (nothing
    // written) outside the arrays.
    bool getPtsOfTri(int tri, int& a, int& b, int& c);
    bool getPtsOfEdge(int edge, int& a, int& b);
    // Corners of triangle tri in stored order: 0, or RTERROR (nothing written)
    // for an index or a corner out of range.
    [[nodiscard]] int getTriCoords(int tri, ZcGePoint3d& a, ZcGePoint3d& b, ZcGePoint3d& c);
    // True when triangle tri (0-based) is marked deleted; false for an index
    // outside 0 .. triangle count - 1 and for a model without flags.
    bool isTriDeleted(int tri);

    // ---- Point-pair break lines ---------------------------------------------

    // Appends the pair of model points named by two survey handles; false
    // (list unchanged) when either is no model point or memory runs out.
    bool AddPtBrkline(const wchar_t* handle1, const wchar_t* handle2);
    // Drops every pair and, when pairs were ever held, rewrites the stored
    // record PTBRKLINE in the drawing.
    void ClearPtBrkList();

    static void clearVector(std::vector<DP4>& v);
    static void clearVector(std::vector<IPoint>& v);

    // ---- Records in the drawing (DTM_DICTIONARY, DTM_TRIDELDICT) -----------

    // TRIANGLES, EDGES, DTMMINANG, DIGITALMAP and (with pairs) PTBRKLINE.
    // 0; RTNONE without triangles; RTERROR; Zcad::eOutOfMemory.
    [[nodiscard]] int appendDtmData(ZcDbDatabase* db);
    // Removes those records where present (CONTLAYER stays). 0 or RTERROR.
    [[nodiscard]] int removeDtmData(ZcDbDatabase* db);
    // Rebuilds the triangles, edges, flags, settings and pairs from the
    // records. 0; RTNONE empty records; RTERROR or the host's look-up status. A
    // malformed record is refused and the model stays as it was.
    [[nodiscard]] int readDtmData(ZcDbDatabase* db);
    // PTBRKLINE, also with no pair. 0, Zcad::eOutOfMemory or RTERROR.
    [[nodiscard]] int appendPtBrklineToDict(ZcDbDatabase* db);
    // Replaces the pairs by the stored ones; their number (0 and the list
    // unchanged when nothing is stored; RTERROR without database).
    [[nodiscard]] int readPtBrklineFromDict(ZcDbDatabase* db);
    // CONTLAYER from the main and index contour layers. 0, Zcad::eOutOfMemory or RTERROR.
    [[nodiscard]] int appendContLayerData(ZcDbDatabase* db);
    [[nodiscard]] int readContLayerData(ZcDbDatabase* db);
    // TRIDEL with count plan points, replacing the earlier record.
    [[nodiscard]] int appendTriDelList(const double* xs, const double* ys, int count,
                                       ZcDbDatabase* db);
    // The stored plan points: their number, and two arrays of that many
    // values that the caller frees with zcdbFree (untouched when 0).
    [[nodiscard]] int readTriDelList(double*& xs, double*& ys, ZcDbDatabase* db);
    void removeTriDelList(ZcDbDatabase* db);

    // ---- Elevations ---------------------------------------------------------

    // Elevation at (x, y), or kNoValue. type: 0 hull test, deleted triangles
    // count; 1 no hull test, beyond the mesh the plane of the nearest
    // triangle; 2 as 0 with deleted triangles giving kNoValue; 3 as 1 with
    // deleted triangles giving kNoValue; 4 as 2 unless elevations inside
    // deleted triangles are displayed (SetDisplayElevInDelTri).
    double getElevTE(double x, double y, int type);
    // The same by a search over all triangles; flags (may be null) switches
    // the deletion rule on for types 2 and 3.
    double getElev(double x, double y, const bool* flags, int type);
    // 0-based triangle holding (x, y), or -1.
    int searchTri(double x, double y);
    // Writes the elevation at pt as a text (source 202); pt[2] receives it
    // (0 for 2D contours). The text's status, or RTERROR outside the model.
    [[nodiscard]] int eleMark(double pt[3], const wchar_t* layer, double textHeight, int decimals,
                              double rotation);

    // ---- Elevation status-bar pane ------------------------------------------

    // The window-message filter that shows the elevation under the cursor.
    static int MessageHooker(MSG* msg);
    // The cursor position of the host's coordinate pane. 0 or RTERROR.
    [[nodiscard]] static int GetCursorPos(double& x, double& y);
    static void SetDisplayElevInDelTri(bool show);
    static int MsgHookRegistered; // 1 once MessageHooker is registered

    // ---- Triangle deletion --------------------------------------------------

    // A deleted triangle keeps its place; its flag is set and its edges'
    // use counts go down by one. "record" adds the plan centroids of the
    // triangles a call deleted to the drawing's list TRIDEL, behind the
    // points already there, so that the next triangulation deletes them
    // again; without it the deletions last until the next triangulation.

    // Marks the triangle holding pt deleted. 1, or 0 when none holds it or
    // it is deleted already.
    int deleteTriangle(const double pt[2]);
    // Deletes the live triangles whose centroid lies inside the boundary
    // (open for reading), or outside it with outside; a centroid on the
    // boundary is never deleted. The number deleted.
    int deleteTriangles(ZcDbCurve* boundary, bool record, bool outside);
    // Deletes the triangles holding p1 and p2 and every live triangle the
    // segment p1-p2 crosses (a segment along a side meets the triangles of
    // that side only). The number deleted (0 for points outside the model
    // whose segment meets nothing).
    int deleteTriangles(const double p1[2], const double p2[2], bool record);
    // Appends to out (not cleared) the triangles the segment p1-p2 crosses,
    // each once, in the order the segment meets them; their number.
    int getTriangles(const double p1[2], const double p2[2], std::vector<int>& out);

    // ---- Contour boundaries -------------------------------------------------

    void presetIncBnd(ZcDbObjectId boundary);
    void incBnd(ZcDbObjectId boundary);
    void omitBnd(ZcDbObjectId boundary);

    // ---- Contours -----------------------------------------------------------

    // Draws the contour lines. 1 when levels were processed, 0 when it
    // cannot start.
    [[nodiscard]] int Contour();
    void ContLinesToPoly();
    void DeleteAllContObj();
    int labelContPoly(ZcDbCurve* curve, const wchar_t* layer, double spacing, int decimals,
                      double height);
    void labelContPoly(ZcDbCurve* curve, const wchar_t* layer, double point[3], int decimals,
                       double height);
    bool AllocContLevels(int count);
    void FreeContLevels();
    void ContTriangle(double p1[3], double p2[3], double p3[3]);
    void ContTriangle(double p1[3], double p2[3], double p3[3], double level, const wchar_t* layer);
    void ContTriangle(int vertices[3]);
    // Digital-map mode: each run of a contour polyline of the drawing
    // (source 202) between two consecutive vertices that are model points
    // (within 1e-4) becomes a break segment, appended behind the site's
    // nBrkSegs ones; nContBrkSegs is their number. Of two model points closer
    // than 1e-8 the earlier in x, then y, order gets the flag 0x80 and breaks
    // the contours through it. A call starts again from the site's segments,
    // so a second call gives the same list. The number of pairs; 0 without a
    // survey database or when no contour runs through two model points.
    int setAllContToBrkline();
    // The point index of the first record of table (count records sorted by
    // x, then y) whose x and y each differ from the given ones by at most
    // tolerance; -1 when there is none.
    static int getPtIndexByCoord(SortPts* table, int count, double x, double y, double tolerance);
    // The crossings of the segment p1-p2 (x, y) with the drawing's contours
    // (polylines of source 202), found by a fence along it and appended to
    // out by SiteUtil::calcIntersectPts (flag is its sorted flag): station
    // from p1, elevation, x, y. The size of out after the call; 0 when
    // nothing is crossed or the crossings cannot be computed (out is then as
    // it was). The view is put back as it was.
    int calcLineSectWithCont(const double p1[], const double p2[], std::vector<DP4>& out,
                             bool flag);
    // The same along a curve of the drawing (stations along it), the fence
    // following all of its vertices and arcs; step is accepted for the
    // callers written against it and changes nothing. 0 also for a curve
    // that cannot be read or has fewer than two vertices.
    int calcLineSectWithCont(ZcDbObjectId curve, std::vector<DP4>& out, bool flag, int step);

    // ---- Terrain point files ------------------------------------------------

    // Appends the points of a text file (one point a line: N E Z, or name N
    // E Z, then a code that is not kept; fields separated by blanks, commas
    // or tabs, two commas or two tabs holding an empty field; '/' or ';'
    // first: a comment; blank lines skipped) to the point list: x = E, y = N,
    // id = the point's position in the file's points, flags 0. Lines are read
    // as the survey library reads an imported NEZ file: lines taken across
    // the file decide whether it has a name column (a word or a whole number
    // first is a name; a decimal number with a point is a coordinate, unless
    // the lines carry the NEZ writer's decimals), and where they cannot tell,
    // the lines that could be read the other way are named on the command
    // line. A line that gives no point (a header, a point without elevation,
    // a coordinate that is no number, a line longer than 255 bytes) is said
    // on the command line with its number and passed over; the reading goes
    // on. minXYZ and maxXYZ (may be null) receive the range of the points
    // read ((1e10, 1e10, 1e10) and (-1e10, -1e10, -1e10) for none). 0, also
    // after the user's break (the points read stay); RTERROR for an empty
    // path, a file that cannot be opened ("파일을 열 수 없습니다" in a box)
    // or read to its end, a file of UTF-16 text or a log of records rather
    // than a list of points (said on the command line): the model then keeps
    // exactly the points it had.
    [[nodiscard]] int openNez(const wchar_t* path, double minXYZ[3], double maxXYZ[3]);
    // Thins n points to those that describe their surface within tolerance
    // (vertically): keep[i] becomes 1 for a kept point, -1 for a dropped one
    // and 0 for one never decided (only points of a set that is one line in
    // the plan, which no triangle of non-zero area holds); kept counts the
    // 1s. The highest point is kept first; the rectangle of the points,
    // 2 x tolerance below the lowest, is split into triangles at the kept
    // points while a point lies farther than tolerance from its triangle's
    // plane. Shows the status-bar progress meter.
    static void reduceDTMPoints(double x[], double y[], double z[], int n, double tolerance,
                                int keep[], int& kept);
    // The same on survey points (their x, y and z); keep has one entry per
    // point.
    static void reduceDTMPoints(std::vector<SurvPoint>& pts, double tolerance, int keep[],
                                int& kept);
    // Thins a point file (layout as openNez reads it) into outPath: chunks
    // of at most 100,000,000 points (fewer when the machine's memory is
    // smaller, or when a chunk can grow no further) are thinned one by one
    // with the array form, and the points each keeps (and those it leaves
    // undecided) are written in input order as "%.4f %.4f %.4f" (first
    // coordinate, second, elevation; CR LF). Prints "\n%d 점에서 %d 점이
    // 선택되었습니다" with the points read and written, and which lines gave
    // no point; an input that cannot be opened or that openNez refuses, an
    // output that cannot be made or that names the input are said on the
    // command line and nothing is written. ESC thins and writes what was read.
    static void reduceDTMPoints(const wchar_t* inPath, double tolerance, const wchar_t* outPath);
    // Erases from the drawing the survey points around which the model is
    // flat: a point of the triangulation whose neighbours, but those already
    // marked, all lie within tolerance of its elevation. Points on the
    // model's outline, points that end a segment, and points whose survey
    // entity is not at the model point's position (the id no longer names
    // it) stay. Neither the model nor the survey lists change: the caller
    // rebuilds them. The number erased; 0 without edges or survey database.
    int sievePtsByEle(double tolerance);

    // ---- Drawing the triangles ----------------------------------------------

    // Every edge that a live triangle uses as a temporary vector at z 0:
    // with drawMode 0 in the colour, with 1 only the edges in the view,
    // in colour 2. Nothing without edges.
    void drawTriangles(int colour);
    // One 3D face per live triangle (layer TRIFACE, source 201), coloured
    // by its mean elevation on the face ramp over the contour range (the
    // points' range when the contour range is empty): the highest the first
    // colour, kept within 1 .. 255. Earlier faces are erased first. 1; 0
    // without triangles.
    int TriToFace();
    // One LINE per used edge (layer TRILINE, source 201) with its ends'
    // elevations, replacing earlier ones. 1; 0 without triangles, or without
    // edges (said on the command line).
    int TriToLine();
    // The ends of edge e when TriToLine draws it: a used edge between two
    // points of the model. False for any other.
    bool edgeLineEnds(int e, ZcGePoint3d& p, ZcGePoint3d& q) const;
    // Erase the 3D faces, and the lines, of source 201.
    void deleteFaces();
    void deleteTriLines();
    // Erases the analysis faces (3D faces of source 200): all of them, or
    // with a boundary those whose centroid lies strictly inside it.
    void deleteDtmFaces(ZcDbCurve* boundary);
    // The 3D faces between two polylines, appended to faces as new objects
    // of no drawing that the caller owns: the triangles of the vertices of
    // both (the first in order, then the second backwards: the ring) whose
    // centroid lies in the ring, or, when the first is closed, outside the
    // inner of the two and inside the outer. The lines' sides are edges of
    // the triangles where the lines meet nowhere but at their vertices, so
    // that the faces cover the ring exactly. 0, also when the vertices give
    // no triangulation (said by it); RTERROR when a polyline cannot be read,
    // without a survey database, or when a face cannot be made (nothing is
    // appended then). The survey points are not touched.
    static int facingPolylines(ZcDbObjectId first, ZcDbObjectId second,
                               std::vector<ZcDbFace*>& faces);

    // ---- Bands, volumes and areas -------------------------------------------

    [[nodiscard]] static int createSolidHatch(ZcArray<ZcGePoint3d>& loop, const wchar_t* layer,
                                              int colour, CadSrc source, ZcDbObjectId* out);
    [[nodiscard]] static int createHatch(const ZcGePoint3d* points, int count, const wchar_t* layer,
                                         int colour, const wchar_t* pattern, CadSrc source,
                                         ZcDbObjectId* out);
    static int hatchTriangle(const ZcGePoint3d tri[3], const double* bounds, int n,
                             const wchar_t* layer, const int* colours, double* areas, bool hatch,
                             bool faces, double* surfaces);
    int hatchTriangles(const double* bounds, int n, const wchar_t* layer, const int* colours,
                       double* totalArea, double* areas, ZcGePoint3d& lowest, ZcGePoint3d& highest,
                       bool hatch, bool faces, ZcDbCurve* boundary, double* totalSurface,
                       double* surfaces);
    void deleteTriHatch(ZcDbCurve* boundary);
    static void setHatchDrawOrderToBottom();

    static double calcTriPrism(const double a[3], const double b[3], const double c[3]);
    static double calcQuadPrism(const double p[3], const double q[3], const double r[3],
                                const double s[3], const double t[3]);
    int calcATriVolume(const ZcGePoint3d tri[3], double level, double& cutVolume,
                       double& fillVolume, double& cutArea, double& fillArea,
                       const wchar_t* cutLayer, const wchar_t* fillLayer);
    static double calcTriCutNFill(const ZcGePoint3d tri[3], const double reference[3],
                                  double& cutVolume, double& fillVolume, double& cutArea,
                                  double& fillArea, const wchar_t* cutLayer,
                                  const wchar_t* fillLayer, const wchar_t* levelLayer,
                                  bool atReference, bool hatch, bool faces,
                                  const wchar_t* cutPattern, const wchar_t* fillPattern);
    int calcTriVolume(double level, double& cutVolume, double& fillVolume, double& cutArea,
                      double& fillArea, const wchar_t* cutLayer, const wchar_t* fillLayer,
                      ZcDbCurve* boundary);

    // Twice the signed plan area (positive counter-clockwise).
    static double triArea(double x1, double y1, double x2, double y2, double x3, double y3);
    static void triArea3D(const ZcGePoint3d tri[3], double& planArea, double& surfaceArea);
    static void unitNormOfTri(const ZcGePoint3d tri[3], ZcGePoint3d& normal);
    static double polygonArea(const ZcArray<ZcGePoint3d>& polygon, int n);
    static double polygonArea3D(const ZcArray<ZcGePoint3d>& polygon, int n,
                                const ZcGePoint3d& normal);
    bool SurfaceArea(double& surfaceArea, double& planArea, ZcDbCurve* boundary);
    int calcEleSect(const double p1[], const double p2[], std::vector<DP4>& out, bool withContours,
                    bool withSegments, double interval, bool crossFlag, bool deletedAsOutside);

    // ---- Duplicate points ---------------------------------------------------

    // Pairs of points (flags without 0x80) at one plan position and, with
    // tol > 0, pairs joined by a TIN edge no longer than tol; with mark the
    // later point of each pair gets 0x80 in points. Pairs are appended to
    // pairs (sorted, no repeats); returns the number appended.
    int checkDupPoints(double tol, std::vector<IPoint>& pairs, bool mark);

    // ---- The model as a state that undo and redo give back -----------------

    // Makes this model's triangulation a copy of other's: the points, the
    // handle index, the triangles and edges with their marks, flags and use
    // counts, the break segments, the point-pair break lines and the
    // neighbour table. What this model held of them, and its hull, is freed
    // first (the hull is built again at the next elevation query); its
    // settings, layer names and flags stay. Throws std::bad_alloc when
    // memory runs out, and this model then holds no points and no TIN.
    void copyTinFrom(const CDtm& other);
    // Exchanges the same members, and the hulls, with other; nothing is
    // copied.
    void swapTin(CDtm& other) noexcept;
    // Whether other holds what copyTinFrom would copy, value for value.
    bool sameTin(const CDtm& other) const;

    // ---- Data members, in declared order ------------------------------------

    std::vector<DtmPoint> points;            // load order; position = model index
    std::vector<ContourVertex> contVertices; // vertices of the level being traced
    DtmHandleIndex handleIndex;              // survey handle text -> model index
    int* triangles = nullptr;                // 3 point numbers (1-based) per triangle
    int** edgeLinks = nullptr;               // per edge 6 ints, only during a contour run
    int** edges = nullptr;                   // per edge 2 point numbers (1-based), lower first
    bool* boundaryEdge = nullptr;            // per edge: exactly one triangle uses it
    bool* triDeleted = nullptr;              // per triangle: marked deleted
    int* brkSegs = nullptr;                  // nBrkSegs + nContBrkSegs pairs of model indexes
    int* ptBrklines = nullptr;      // nPtBrklines pairs of model indexes (capacity ptBrklineCap)
    signed char* edgeUse = nullptr; // per edge: number of live triangles using it
    CString contFile;               // contour work file path
    bool contDrawn = false;
    bool facesDrawn = false;
    bool linesDrawn = false;
    CString mainLayer = L"MainContour";
    CString indexLayer = L"IndexContour";
    CString steinLayer = L"SteinLayer";
    CString lblLayer = L"ContourLabel";
    double contInterval = 1.0;
    double indexInterval = 5.0;
    double labelSpacing = 0.0;
    double contMin = 0.0;
    double contMax = 0.0;
    int nLevels = 0;
    double* contLevels = nullptr;
    double labelHeight = 0.0;
    bool cont3D = true;
    double smoothing = 0.0; // factor / 10
    double dtmMinAng = 0.0; // degrees
    int nBrkSegs = 0;
    int nPtBrklines = 0;
    int ptBrklineCap = 0;
    int nEdges = 0;
    int nTri = 0;
    int faceColor = 90;
    int nFaceColors = 8;
    ZcDbPolyline* hull = nullptr; // convex hull, owned, in no drawing
    ZcDbObjectId incBoundary;     // contours are trimmed to it when set
    bool digitalMap = false;
    int nContBrkSegs = 0;
    bool showTinProgress = true;
    bool scanMode = false;
    int drawMode = 0;          // temporary TIN display: 0 every used edge, 1 edges in view
    int* neighbours = nullptr; // per triangle 3 triangles across its sides, -1 none; built lazily
    bool neighboursBusy = false;

private:
    friend struct CDtmTestAccess; // tests of the private members

    // Look-ups on the TIN arrays (1-based numbers).
    int EdgeNoFrom2Pts(int p, int q);
    int TriNoFrom2Edges(int e1, int e2);
    int aMIDDLE(int a, int b, int c);
    // Builds the neighbour table; 0, or -1 when it cannot be built.
    int buildTriNeighbours();
    double getEleFromBrkSeg(double x, double y);

    // Contour tracing and objects.
    void NSInterP(double x[], double y[], double z[], double level, int edgeCount, int** edgeTable,
                  int outEdge[], double outX[], double outY[], int& count);
    bool NSCntour(double level, double x[], double y[], int edge[], int count,
                  const bool boundaryFlags[], int** adjacency, CString layer);
    int TyCSpline(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                  double y3, int n, double outX[], double outY[], double s, double maxOffset);
    int ContObjToStr(const wchar_t* unused1, const wchar_t* unused2);
    int CreateContPoly(std::vector<TPolyVertex>& vertices, int closed, const wchar_t* layer,
                       ZcDbObjectId& newId);
    void Cont2D();
    void Cont3D();
    double getContEle(ZcDbObjectId id);
    bool MakeCont2Obj(const wchar_t* path);
    int trimOutsideBnd(ZcDbObjectId boundary, ZcDbObjectId contour);
    int trimInsideBnd(ZcDbObjectId boundary, ZcDbObjectId contour);

    static ZcPane* ElevPane;
    static bool DisplayElevInDelTri;
};

// Makes model the published terrain model (null allowed); the first call
// also registers CDtm::MessageHooker with the host.
ZWQVDTM_EXPORT void SetQVDtm(CDtm* model);
// The published terrain model, null before SetQVDtm.
ZWQVDTM_EXPORT CDtm* GetQVDtm();

// The progress callback the triangulation hands to the mesh generator:
// value <= 0 closes the progress window (the generator starts each phase
// with 0, so each phase has a window of its own); otherwise the window (made
// on first use) shows value, at most 100. 1 to go on, 0 when the window
// cannot be made (the generator then stops).
ZWQVDTM_EXPORT int tinProgressCallback(int value);

#endif // TERRAIN_CDTM_H
