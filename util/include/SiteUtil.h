// SiteUtil.h - the CAD helpers that every library and plug-in of the suite
// calls: handles and ids, layers, the tagged entity creators, entity-source
// codes, extended data, curves and polygons, groups, the view, system
// variables, undo, temporary graphics, and the small plane-geometry wrappers.
//
// All members are static; the class is never instantiated. Unless a member
// says otherwise:
// - results are int: 0 for success, the host's status numbers passed through
//   (Zcad::eKeyNotFound for a name not found, eDuplicateKey for a name that exists,
//   eFailedToAppend for a refused append), Zcad::eOutOfMemory when an entity
//   cannot be allocated, Zcad::eInvalidInput for an unusable handle text, RTNONE when nothing was
//   found, RTERROR for any other failure and RTCAN for a cancelled prompt;
// - "the drawing" is the host's working database
//   (zcdbHostApplicationServices()->workingDatabase()), and a null database
//   argument means that database;
// - coordinates are world coordinates in drawing units (metres), angles are
//   radians counter-clockwise from the x axis, azimuths radians clockwise
//   from north;
// - a null application name means QUARVELO (QV_APP_NAME);
// - handle texts are at most 16 characters; buffers that receive one hold at
//   least 17;
// - nothing throws: every failure becomes a result;
// - a status result must be looked at ([[nodiscard]]): a caller that rightly
//   ignores one says why beside a (void) cast.
#ifndef UTIL_SITEUTIL_H
#define UTIL_SITEUTIL_H

#include <string>
#include <vector>

#include "CadSrc.h"
#include "QVTypes.h"
#include "ZWQVUtil_export.h"
#include "ZcDbObjects.h"

class ZWQVUTIL_EXPORT SiteUtil {
public:
    SiteUtil() = delete;

    // ---- Handles and ids --------------------------------------------------

    // The id of the object whose handle text (hexadecimal, either case) is
    // given, in db. 0 with the id set; 3 with the id null when the text is
    // null, empty or not a handle, or when no object of db has that handle.
    // An erased object still has its handle: its id is returned (opening it
    // then answers eWasErased).
    [[nodiscard]] static int handleStrToObjId(const wchar_t* handle, ZcDbObjectId& id,
                                              ZcDbDatabase* db = nullptr);

    // The handle text of an object, named by id, by entity name or held open
    // by the caller, written into buffer (size characters, at least 17).
    // 0; 3 with an empty buffer when the object does not exist or has no
    // handle (a free object), or the buffer is null or too small.
    [[nodiscard]] static int objIdToHandleStr(const ZcDbObjectId& id, wchar_t* buffer,
                                              std::size_t size = 17);
    [[nodiscard]] static int enameToHandleStr(const ads_name ent, wchar_t* buffer,
                                              std::size_t size = 17);
    [[nodiscard]] static int objToHandleStr(const ZcDbObject* obj, wchar_t* buffer,
                                            std::size_t size = 17);

    // ---- Layers and tables ------------------------------------------------

    // Makes sure db has the layer: an existing layer is returned in id as it
    // is (its colour and linetype are not touched); a missing one is added
    // with the ACI colour (values outside 1..255 give 7) and the linetype,
    // when one is named and db defines it, else CONTINUOUS. 0, or the host's
    // status (122 for an illegal name).
    [[nodiscard]] static int createLayer(const wchar_t* name, int color, ZcDbObjectId& id,
                                         const wchar_t* linetype = nullptr,
                                         ZcDbDatabase* db = nullptr);

    // Switches the states of a layer of db: off, frozen and locked each 1
    // (on), 0 (off) or -1 (left as it is). 0; 22 when there is no such layer;
    // the host's status otherwise.
    [[nodiscard]] static int SetLayerState(const wchar_t* name, int off, int frozen, int locked,
                                           ZcDbDatabase* db = nullptr);

    // The current layer's name (CLAYER of db) as a new text the caller
    // releases with zcutDelBuffer; null when db has no current layer. The
    // second form gives 0 and the text, or RTERROR and null.
    static wchar_t* getCLayer(ZcDbDatabase* db = nullptr);
    [[nodiscard]] static int getCLayer(wchar_t*& name, ZcDbDatabase* db = nullptr);

    // The layer name of an entity as a new text the caller releases with
    // zcutDelBuffer; null when the entity cannot be read.
    static wchar_t* getEntLayer(const ZcDbObjectId& id);
    static wchar_t* getEntLayer(const ads_name ent);

    // 1 when the symbol table of db named like zcdbTblSearch ("LAYER",
    // "LTYPE", "STYLE", "BLOCK", "APPID", "VIEW", "DIMSTYLE", "UCS", "VPORT",
    // any case) holds a record of that name (compared ignoring case) that is
    // not erased; else 0.
    static int isTableObject(const wchar_t* table, const wchar_t* name, ZcDbDatabase* db = nullptr);

    // ---- Entities ---------------------------------------------------------

    // Appends a free entity to a block of a database: block null or
    // "*Model_Space" for model space, db null for the drawing (the first form
    // always uses the drawing's model space). Applications named in the
    // entity's extended data that db does not know are registered first, so
    // that the append never fails on them. On success the drawing owns the
    // entity, id names it and it is closed when closeIt is true, else left
    // open for write for the caller to close. On failure the entity is left
    // free and untouched and the caller deletes it: 22 when the block does
    // not exist, 93 when the host refuses the append (an entity that already
    // is in a database), RTERROR for a null entity.
    [[nodiscard]] static int appendEntity(ZcDbObjectId& id, ZcDbEntity* ent, bool closeIt);
    [[nodiscard]] static int appendEntity(ZcDbObjectId& id, ZcDbEntity* ent, const wchar_t* block,
                                          ZcDbDatabase* db, bool closeIt = false);

    // Erases an entity. 0, or the host's status (a locked layer: 105).
    [[nodiscard]] static int deleteEntity(const ZcDbObjectId& id);
    [[nodiscard]] static int deleteEntity(const ads_name ent);

    // 1 when the entity's type is the given DXF type name, compared ignoring
    // case ("POINT", "LINE", "LWPOLYLINE", "POLYLINE" (2D and 3D heavy
    // polylines), "ARC", "CIRCLE", "TEXT", "INSERT", "3DFACE", "HATCH" ...);
    // 0 otherwise, also when the entity cannot be read.
    static int IsEntity(const ZcDbObjectId& id, const wchar_t* type);
    static int IsEntity(const ads_name ent, const wchar_t* type);

    // Start and end point of a LINE. 0, or RTERROR when the entity is no line
    // or cannot be read (the outputs are then untouched).
    [[nodiscard]] static int getLinePts(const ZcDbObjectId& id, double start[3], double end[3]);
    [[nodiscard]] static int getLinePts(const ads_name ent, double start[3], double end[3]);

    // Moves both ends of a LINE. 0; RTERROR when it is no line; the host's
    // status when it cannot be opened for write.
    [[nodiscard]] static int modifyLinePts(const ZcDbObjectId& id, const double start[3],
                                           const double end[3]);

    // Puts an entity at elevation z: both ends of a line, the elevation of a
    // lightweight or 2D polyline (and its vertices), every vertex of a 3D
    // polyline, the position of a point, text, block reference or circle,
    // the centre of an arc, every corner of a 3D face. 0; RTERROR for another
    // kind of entity; the host's status when it cannot be opened for write.
    [[nodiscard]] static int setEntZ(const ZcDbObjectId& id, double z);
    [[nodiscard]] static int setEntZ(const ads_name ent, double z);

    // The entity of the drawing's model space that lies nearest to pt in the
    // plan and passes the selection filter (a zcutBuildList chain of the
    // selection groups, null for any entity): 3D lines and polylines are
    // taken projected onto the plan; curves by their closest point, points by
    // their position, other entities by their extents. Only entities within
    // the pick tolerance count: tolerance in drawing units, or, when
    // negative, the host's pick box (PICKBOX x VIEWSIZE / SCREENSIZE height).
    // Of equally near entities the one made last wins. 0 and the id; RTNONE
    // when none lies within the tolerance; RTERROR when there is no drawing.
    [[nodiscard]] static int getEntityAt(ZcDbObjectId& id, const double pt[3],
                                         const resbuf* filter = nullptr, double tolerance = -1.0);

    // Asks the user to pick one entity with the prompt. 0 with its id (and
    // the pick point, when pickPoint is given); RTCAN when cancelled; RTNONE on
    // an empty answer; RTERROR when the pick hit nothing. Callers that want to
    // ask again on a miss loop themselves.
    [[nodiscard]] static int selectEntity(const wchar_t* prompt, ZcDbObjectId& id,
                                          double* pickPoint = nullptr);

    // What a command that asks for an entity can use; a pick passes over the
    // rest as if it were not drawn.
    enum class PickKind {
        // A curve that encloses an area (enclosesArea) and is no cell, cell
        // outline or annotation of a slope analysis (its output, drawn on and
        // along the boundary it analysed).
        Boundary,
        Line,     // a LINE: a survey segment, a break line
        Polyline, // a lightweight, 2D or 3D polyline
    };
    // selectEntity for one kind: 0 with picked holding the entities of the
    // kind nearest to the pick, all that lie as near as the typed point is
    // known (half a unit of its last digit) (the caller decides when there
    // are several), the topmost in draw order first, and same, when given,
    // how near two outlines may lie and be one to this pick
    // (hostOutlinesCoincide); RTREJ when only entities of other kinds lie
    // there (the caller says what it wants and asks again); RTERROR when
    // nothing does; RTCAN, RTNONE as selectEntity.
    [[nodiscard]] static int selectEntity(const wchar_t* prompt, PickKind kind,
                                          std::vector<ZcDbObjectId>& picked,
                                          double* pickPoint = nullptr, double* same = nullptr);

    // Prints a result-buffer chain on the command line, one group per line
    // as "(code . value)" (points as "(code x y z)"); nothing for null.
    static void printDxf(const resbuf* chain);

    // ---- Tagged entity creators -------------------------------------------
    //
    // Every creator builds one entity, puts it on the layer (a missing layer
    // is created in the target database with colour 7 and CONTINUOUS; a null
    // layer means the current layer), attaches the tag and appends it to the
    // model space of db. The tag is the group of the application app:
    //   (1001 app) (1002 "{") (1000 "SOURCE=%d") (1000 "POINT=%s")
    //   (1000 "ID=%s") (1002 "}")
    // with SOURCE left out for the codes 0 and 1, POINT only when a point
    // handle is given and ID only when an id is given; an entity with none
    // of the three carries no group at all. The application is registered in
    // db when it is missing. When the host refuses the tag the entity is not
    // added: an entity never comes out untagged while the call reports
    // success. Results: 0 (the entity is then the drawing's last entity, and
    // newId, when given, names it); Zcad::eOutOfMemory when the entity cannot be allocated;
    // RTERROR for degenerate geometry, an unusable argument or a refusal of
    // the host (nothing is left behind).

    // A survey POINT at (x, y, z) with the survey-point group
    //   (1001 "QUARVELO") (1002 "{") (1000 "CODE=" code) (1000 "PNO=" number)
    //   (1000 "ATTRIB=" attribute word in decimal) (1002 "}"),
    // null texts giving empty values. The attribute word is in and out (null
    // means 0): its bit 0x8 is recomputed from the code (set when the code
    // has at least 3 characters and splits at "+" into at least two
    // non-empty parts). The point is not entered in any point list. handle,
    // when given, receives the new entity's handle text (17 characters).
    [[nodiscard]] static int createPoint(double x, double y, double z, const wchar_t* layer,
                                         const wchar_t* code, const wchar_t* pointNo, int* attrib,
                                         wchar_t* handle, ZcDbDatabase* db = nullptr,
                                         ZcDbObjectId* newId = nullptr);

    // A LINE from p1 to p2 (RTERROR when they are less than 1e-8 apart).
    [[nodiscard]] static int createLine(const double p1[3], const double p2[3],
                                        const wchar_t* layer, CadSrc src,
                                        const wchar_t* app = nullptr, ZcDbDatabase* db = nullptr,
                                        ZcDbObjectId* newId = nullptr);
    [[nodiscard]] static int createLine(const ZcGePoint3d& p1, const ZcGePoint3d& p2,
                                        const wchar_t* layer, CadSrc src,
                                        const wchar_t* app = nullptr, ZcDbDatabase* db = nullptr,
                                        ZcDbObjectId* newId = nullptr);

    // A lightweight polyline through n points (x, y; straight segments),
    // closed when closed is 1, at the elevation of the first point's z. The
    // vertex form takes x, y and bulge of each vertex and the first vertex's
    // z as elevation, closed when bit 0 of flags is set. Fewer than 2
    // vertices: RTERROR.
    [[nodiscard]] static int createPolyline(int n, const ads_point* pts, int closed,
                                            const wchar_t* layer, CadSrc src,
                                            const wchar_t* app = nullptr,
                                            ZcDbDatabase* db = nullptr,
                                            ZcDbObjectId* newId = nullptr);
    [[nodiscard]] static int createPolyline(int n, const ZcGePoint3d* pts, int closed,
                                            const wchar_t* layer, CadSrc src,
                                            const wchar_t* app = nullptr,
                                            ZcDbDatabase* db = nullptr,
                                            ZcDbObjectId* newId = nullptr);
    [[nodiscard]] static int createPolyline(const std::vector<TPolyVertex>& vertices, int flags,
                                            const wchar_t* layer, CadSrc src,
                                            const wchar_t* app = nullptr,
                                            ZcDbDatabase* db = nullptr,
                                            ZcDbObjectId* newId = nullptr);

    // A single-line TEXT. pt is the insertion point: the text's position for
    // horizontal mode 0 with vertical mode 0, its alignment point for every
    // other combination, except that aligned and fit texts (modes 3 and 5)
    // start their baseline at pt and keep their natural width (their
    // vertical mode is always the baseline). Height 0 means the drawing's
    // TEXTSIZE; a null style
    // means the current text style (an unknown style name: RTERROR). Modes are
    // the host's: horizontal 0 left, 1 centre, 2 right, 3 aligned, 4 middle,
    // 5 fit; vertical 0 baseline, 1 bottom, 2 middle, 3 top (others: RTERROR).
    // color is an ACI index, 256 by layer, 0 by block. A null or empty text:
    // RTERROR. pointHandle is the "POINT=" link of the tag, id its "ID=" entry.
    [[nodiscard]] static int createGenText(const double pt[3], const wchar_t* text, double height,
                                           double rotation, int hMode, int vMode,
                                           const wchar_t* layer, const wchar_t* style, int color,
                                           CadSrc src, const wchar_t* pointHandle = nullptr,
                                           const wchar_t* id = nullptr,
                                           const wchar_t* app = nullptr, ZcDbDatabase* db = nullptr,
                                           ZcDbObjectId* newId = nullptr);

    // A decimal-point text: a left-aligned TEXT of the number text placed so
    // that its decimal point (the first "."; the end of the text when it has
    // none) sits on pt, the baseline through pt, measured with the host's
    // font model and turned by rotation about pt. The rest as createGenText.
    [[nodiscard]] static int createDPText(const double pt[3], const wchar_t* text, double height,
                                          double rotation, const wchar_t* layer,
                                          const wchar_t* style, int color, CadSrc src,
                                          const wchar_t* pointHandle = nullptr,
                                          const wchar_t* app = nullptr, ZcDbDatabase* db = nullptr,
                                          ZcDbObjectId* newId = nullptr);

    // A block reference of a block that db defines (RTERROR when it does not)
    // at pt with the scale factors (null: 1, 1, 1; a zero factor: RTERROR) and
    // the rotation.
    [[nodiscard]] static int createInsert(const wchar_t* blockName, const double pt[3],
                                          const wchar_t* layer, const double scale[3], CadSrc src,
                                          const wchar_t* pointHandle = nullptr,
                                          double rotation = 0.0, const wchar_t* app = nullptr,
                                          ZcDbDatabase* db = nullptr,
                                          ZcDbObjectId* newId = nullptr);

    // The same for a symbol drawing file: the drawing (a ".dwg" name is read
    // as the ".dxf" beside it) is inserted as a block named after its file
    // title (without folder and extension) unless db already defines that
    // block, which is then used; then a reference is made as createInsert
    // does. RTERROR when the file cannot be read (nothing is added).
    [[nodiscard]] static int externSymbol(const wchar_t* dwgPath, const double pt[3],
                                          const wchar_t* layer, const double scale[3], CadSrc src,
                                          const wchar_t* pointHandle = nullptr,
                                          double rotation = 0.0, const wchar_t* app = nullptr,
                                          ZcDbDatabase* db = nullptr,
                                          ZcDbObjectId* newId = nullptr);

    // A 3D face of n corners (3 or 4; a triangle repeats its third corner),
    // all edges visible, in the ACI colour.
    [[nodiscard]] static int createFace(int n, const ZcGePoint3d* corners, int color,
                                        const wchar_t* layer, CadSrc src,
                                        const wchar_t* app = nullptr, ZcDbDatabase* db = nullptr,
                                        ZcDbObjectId* newId = nullptr);
    [[nodiscard]] static int createFace(int n, const ads_point* corners, int color,
                                        const wchar_t* layer, CadSrc src,
                                        const wchar_t* app = nullptr, ZcDbDatabase* db = nullptr,
                                        ZcDbObjectId* newId = nullptr);

    // ---- Entity-source codes ----------------------------------------------

    // The entity's source code: the number after "SOURCE=" in the first 1000
    // string of its group of app that begins with "SOURCE="; 0 when the
    // entity has no such entry (codes 0 and 1, survey points, foreign
    // entities) or cannot be read.
    static int getEntSource(const ZcDbObjectId& id, const wchar_t* app = nullptr);
    static int getEntSource(const ads_name ent, const wchar_t* app = nullptr);
    static int getEntSource(const ZcDbEntity* ent, const wchar_t* app = nullptr);

    // The entities of the drawing's model space whose DXF type is one of the
    // nTypes names (compared ignoring case; types null or nTypes 0 for any
    // type) and whose source code is src. selectEntBySource gives them as a
    // new selection set in ss, in drawing order, which the caller frees with
    // zcedSSFree, and returns their number; with none it returns 0 and
    // leaves no set (ss is cleared). deleteEntBySource erases them (entities
    // on locked layers stay) and returns the number erased; showProgress
    // runs the status-bar progress meter meanwhile. Codes 0 and 1 select
    // nothing, as no entity carries them. RTERROR when there is no drawing.
    static int selectEntBySource(const wchar_t* const* types, int nTypes, CadSrc src, ads_name ss,
                                 const wchar_t* app = nullptr);
    static int deleteEntBySource(const wchar_t* const* types, int nTypes, CadSrc src,
                                 bool showProgress = false, const wchar_t* app = nullptr);

    // ---- Extended data and extension data ---------------------------------

    // The object's extended data of app, from its (1001 app) item to the
    // item before the next application, as a chain the caller releases with
    // zcutRelRb; null when it has none or cannot be read.
    static resbuf* getXData(const ZcDbObjectId& id, const wchar_t* app = nullptr);
    static resbuf* getXData(const ZcDbObject* obj, const wchar_t* app = nullptr);

    // Extension data: a record of typed groups (an xrecord) kept under a
    // name in the object's extension dictionary. addXtnData stores a copy of
    // the chain under the name, replacing an earlier record of that name
    // (never appending to it), and creates the dictionary when missing: 0,
    // RTERROR for a null chain or name, or the host's status. getXtnData gives
    // a copy of the record's chain, which the caller releases with zcutRelRb;
    // null when there is none.
    [[nodiscard]] static int addXtnData(const ZcDbObjectId& id, const wchar_t* name,
                                        const resbuf* chain);
    static resbuf* getXtnData(const ZcDbObjectId& id, const wchar_t* name);

    // ---- Curves and polygons ----------------------------------------------
    //
    // Curves are lines, arcs, circles, ellipses, lightweight polylines and
    // 2D and 3D polylines; every question below is answered in the plan (3D
    // curves are taken projected). Where a curve is named by id it is opened
    // for read and closed again; an open curve object may be passed instead.

    // The vertices of a curve into vertices (emptied first): x, y, elevation
    // and the bulge of the segment starting there. A lightweight or 2D
    // polyline gives its elevation as z, a 3D polyline its vertices' z and
    // bulges 0, a line its two ends, an arc its two ends with the arc's
    // bulge, a circle two vertices with bulge 1 each. A closed curve does not
    // repeat its first vertex. 0; RTERROR for an ellipse, another kind of
    // entity or an entity that cannot be read.
    [[nodiscard]] static int getPolyVertices(const ZcDbObjectId& id,
                                             std::vector<TPolyVertex>& vertices);
    [[nodiscard]] static int getPolyVertices(const ZcDbCurve* curve,
                                             std::vector<TPolyVertex>& vertices);

    // The polyline flags in DXF form: 1 closed, 8 a 3D polyline. Other
    // curves: a circle or full ellipse 1, lines and arcs 0. An id that names
    // no readable curve gives 0 (it counts as open).
    static int getPolylineFlag(const ZcDbObjectId& id);
    static int getPolylineFlag(const ZcDbCurve* curve);

    // Whether a curve encloses an area, the one rule for a boundary: a
    // closed curve, or one whose last point lies on its first (a polyline
    // drawn back to its start without being closed, as a surveyor draws a
    // parcel); never a line. False for null.
    static bool enclosesArea(const ZcDbCurve* curve);

    // The turning of the curve closed by its chord: ccw true when its signed
    // plan area is positive (counter-clockwise). An outline that touches
    // itself with lobes turning opposite ways (signed area 0) reads the turn
    // at its lowest, then leftmost, vertex. 0; RTERROR when the curve
    // encloses no area or cannot be read (ccw then untouched).
    [[nodiscard]] static int getTurnOfPolygon(const ZcDbCurve* curve, bool& ccw);
    [[nodiscard]] static int getTurnOfPolygon(const ZcDbObjectId& id, bool& ccw);

    // Where the plan point lies against the region of a curve (an open curve
    // closed by its chord): where = 0 on the boundary, when its plan distance
    // to the curve is at most tolerance (negative counts as 0; rounding noise
    // of the coordinates' magnitude is always allowed); otherwise 1 inside or
    // -1 outside by the non-zero winding rule, with bulged segments followed
    // as arcs. 0 when tested; RTERROR when the curve cannot be read (where
    // untouched). Asked again and again of one curve of a drawing, it
    // answers from a prepared copy of the curve made at the first question
    // and kept with those of the last few curves asked about, under the
    // curve's id and revision (ZcDbObject::hostRevision): a question then
    // costs about log2(n) steps for n segments instead of n, and a curve
    // changed since (also by undo) is prepared again. A curve open for write
    // or not in a drawing is read afresh at every question.
    [[nodiscard]] static int isPtInPolyline(const ZcDbCurve* curve, const double pt[3], int& where,
                                            double tolerance);
    [[nodiscard]] static int isPtInPolyline(const ZcDbObjectId& id, const double pt[3], int& where,
                                            double tolerance);
    [[nodiscard]] static int isPtInPolyline(const ZcDbCurve* curve, const ZcGePoint3d& pt,
                                            int& where, double tolerance);
    [[nodiscard]] static int isPtInPolyline(const ZcDbObjectId& id, const ZcGePoint3d& pt,
                                            int& where, double tolerance);

    // How the points of a curve lie against the region of a boundary (as
    // isPtInPolyline sees it, with the tolerance; 0 or less means 1e-8): 1
    // inside (no part outside; touching the boundary allowed), 2 outside (no
    // part inside; touching allowed), 3 crossing (parts inside and parts
    // outside), 4 on the boundary (every part within the tolerance of it).
    // Only the curve's own points count: a curve that encircles the boundary
    // is outside. RTERROR when either cannot be read.
    [[nodiscard]] static int getPolygonsGeom(const ZcDbCurve* boundary, const ZcDbCurve* curve,
                                             double tolerance = 0.0);
    [[nodiscard]] static int getPolygonsGeom(const ZcDbObjectId& boundary,
                                             const ZcDbObjectId& curve, double tolerance = 0.0);

    // The plan crossings of two curves into pts (emptied first). mode
    // extends them as the host does: kOnBothOperands neither,
    // kExtendThis the first (a line to an infinite line, an arc to its
    // circle, a polyline's end segments beyond its ends), kExtendArg the
    // second, kExtendBoth both. A tangency gives one point; a collinear
    // overlap gives both ends of the overlap (one point when it shrinks to a
    // touch); points within 1e-9 of each other are one. The points are
    // ordered along the first curve; their z is the first curve's elevation
    // there when keepZ is true, else 0. 0 (also with no crossing); RTERROR
    // when either entity is no curve or cannot be read.
    [[nodiscard]] static int intersectPts2D(const ZcDbEntity* a, const ZcDbEntity* b,
                                            ZcGePoint3dArray& pts,
                                            ZcDb::Intersect mode = ZcDb::kOnBothOperands,
                                            bool keepZ = false);
    [[nodiscard]] static int intersectPts2D(const ZcDbObjectId& a, const ZcDbObjectId& b,
                                            ZcGePoint3dArray& pts,
                                            ZcDb::Intersect mode = ZcDb::kOnBothOperands,
                                            bool keepZ = false);

    // The crossings of a section line (the segment p-q, or a curve) with the
    // curves of a selection set, or with one entity: one DP4 per crossing is
    // appended to out (nothing is removed): first = the station, the plan
    // distance from p (for a curve: the plan length along it from its start),
    // second = the elevation of the crossed entity at the crossing (a 3D line
    // or polyline interpolated, a polyline's elevation), third and fourth =
    // x and y, tag = the crossed entity's source code, ref = its handle. A
    // collinear overlap gives both of its ends. Entities of the set that are
    // no curves, and the section curve itself, are passed over. With sorted
    // true the records this call appends are ordered by station, then
    // elevation (equal ones keep the set's order). 0; RTERROR for an invalid
    // set, p equal to q in plan, or a section curve that cannot be read.
    [[nodiscard]] static int calcIntersectPts(const ads_name ss, const double p[3],
                                              const double q[3], std::vector<DP4>& out,
                                              bool sorted);
    [[nodiscard]] static int calcIntersectPts(const ZcDbObjectId& ent, const double p[3],
                                              const double q[3], std::vector<DP4>& out,
                                              bool sorted);
    [[nodiscard]] static int calcIntersectPts(const ads_name ss, const ZcDbObjectId& curve,
                                              std::vector<DP4>& out, bool sorted);

    // Cuts a curve of the drawing at a plan point on it (within 1e-6): the
    // curve is replaced by its pieces, which keep its layer, colour,
    // linetype, linetype scale, lineweight and extended data; an open curve
    // gives two pieces, a closed one a single open piece starting and ending
    // at the point. A point at an end of an open curve cuts nothing. 0 (the
    // new ids, when pieces is given, in order along the curve; empty when
    // nothing was cut); RTERROR when the entity is no curve, the point is not
    // on it, or the host refuses (the curve then stays).
    [[nodiscard]] static int breakEntityAt(const ZcDbObjectId& id, const double pt[3],
                                           ZcDbObjectIdArray* pieces = nullptr);

    // Makes two open curves (lines, arcs, polylines) meet: of the points
    // where their extensions cross, the one that needs the least lengthening
    // is taken, and the nearer end of each curve that does not reach it is
    // extended to it (a line or straight end segment moved along its
    // direction, an arc or bulged end segment along its circle). Each end may
    // move by at most limit. When the curves do not cross (parallel), but
    // their nearest ends are at most limit apart, the nearer end of b is
    // moved onto that end of a. 0 when they meet afterwards (also when they
    // met already); RTERROR otherwise, the curves then unchanged.
    [[nodiscard]] static int connect2Entities(const ZcDbObjectId& a, const ZcDbObjectId& b,
                                              double limit);

    // Joins curves end to end into one new polyline of the drawing: first
    // starts the chain in its own direction and every other curve is added,
    // reversed where needed, where one of its ends meets a free end of the
    // chain (within 1e-6). Lines and arcs become straight and bulged
    // segments; the result is a lightweight polyline (a 3D polyline when a
    // 3D polyline takes part), closed when its ends meet, on the layer and
    // with the colour and linetype of first, without extended data. The
    // given curves are not changed. 0 and newPolyline; RTERROR when a curve
    // cannot be read, is an ellipse, or touches the chain nowhere (nothing
    // is made).
    [[nodiscard]] static int joinToPolyline(const ZcDbObjectId& first,
                                            const ZcDbObjectIdArray& others,
                                            ZcDbObjectId& newPolyline);

    // The direction of a curve at the point of it nearest to pt: rotation is
    // the tangent's direction turned into the readable half-plane
    // (-pi/2, pi/2] (so that a text along it reads from left to right),
    // probe = rotation + pi/2 (the side a text's top faces), both in [0,
    // 2*pi). 0; RTERROR when the curve cannot be read or has no direction there.
    [[nodiscard]] static int getCurveDirection(const ZcDbCurve* curve, const double pt[3],
                                               double& rotation, double& probe);

    // Turns a heavy 2D or 3D polyline of the drawing into a lightweight
    // polyline with the same vertices (x, y, bulge), closed flag, elevation
    // (a 2D polyline's, a 3D polyline's first vertex z), layer, colour,
    // linetype and extended data; the old entity is erased and id names the
    // new one. A lightweight polyline stays as it is. 0; RTERROR when the
    // entity is no polyline or the host refuses (the old one then stays).
    [[nodiscard]] static int convert3dPoly(ZcDbObjectId& id);

    // The vertices of the drawing's polylines as point values (x, y, the
    // vertex's elevation; handle = the polyline's handle, index -1, no code):
    // with contoursOnly true the polylines of source 202 (contours), else
    // every lightweight, 2D and 3D polyline; polylines in drawing order,
    // vertices in order, a vertex at the plan position of one already given
    // (within 1e-6) left out. out is emptied first; the result is its size.
    static int extractPoints(std::vector<SurvPoint>& out, bool contoursOnly);

    // ---- Groups -----------------------------------------------------------

    // A new named group of db with the entities (none for an empty group),
    // selectable. 0 and groupId; 23 when the name is taken; the host's
    // status otherwise.
    [[nodiscard]] static int createGroup(ZcDbObjectId& groupId, const wchar_t* name,
                                         const ZcDbObjectIdArray& ids = ZcDbObjectIdArray(),
                                         ZcDbDatabase* db = nullptr);
    // Appends an entity to a group (by id or by name in the drawing). 0; 22
    // when there is no such group; 23 when the entity already is a member.
    [[nodiscard]] static int appendToGroup(const ZcDbObjectId& groupId, const ZcDbObjectId& entity);
    [[nodiscard]] static int appendToGroup(const wchar_t* groupName, const ZcDbObjectId& entity);

    // ---- View, display and temporary graphics -------------------------------

    static void setAdsPoint(ads_point p, double x, double y, double z = 0.0);
    // Drawing point to screen pixels of the current view and back (x to the
    // right from the left edge, y down from the top edge; z 0). 0, or RTERROR
    // when the view cannot be read.
    [[nodiscard]] static int WCSToScreen(const ads_point wcs, ads_point screen);
    [[nodiscard]] static int ScreenToWCS(const ads_point screen, ads_point wcs);
    // The current view as a view record (not made current): 0 or RTERROR.
    [[nodiscard]] static int GetCurView(ZcDbViewTableRecord& view);
    // Zooms to the drawing's extents (nothing on an empty drawing) or to one
    // entity's extents. 0; RTERROR when the entity's extents cannot be read.
    [[nodiscard]] static int ArxZoomExt();
    [[nodiscard]] static int ArxZoomObj(const ZcDbObjectId& id);
    // Regenerates the display, which removes the temporary graphics.
    [[nodiscard]] static int redraw();
    // Redraws one entity: mode 1 show, 2 hide, 3 highlight, 4 remove the
    // highlight. 0 or RTERROR.
    [[nodiscard]] static int redrawEnt(const ZcDbObjectId& id, int mode);
    [[nodiscard]] static int redrawEnt(const ads_name ent, int mode);
    // Temporary vectors that vanish at the next regeneration: a point marker
    // of size pixels at (x, y, 0) (a cross in colours 1 and 2 inside two
    // diamonds), and one line in an ACI colour.
    static void drawTempPoint(double x, double y, int size);
    static void drawTempLineCl(double x1, double y1, double x2, double y2, int color);

    // ---- System variables and undo ----------------------------------------

    // The value of a system variable; RTERROR (-5001.0 for a real) when it cannot be read
    // or has another type. getPointVar gives 0 and the point, or RTERROR and
    // (0, 0, 0).
    static int getIntVar(const wchar_t* name);
    static double getRealVar(const wchar_t* name);
    [[nodiscard]] static int getPointVar(const wchar_t* name, double pt[3]);

    // Sets an undo mark in the drawing's undo list, and takes the drawing
    // back to the last mark (everything done since is undone). 0, or RTERROR.
    [[nodiscard]] static int setUndoMark();
    [[nodiscard]] static int undoCmd();

    // ---- Small helpers ------------------------------------------------------

    template <class T> static void clearAcArray(ZcArray<T>& array) { array.removeAll(); }
    template <class T> static void clearVector(std::vector<T>& vector)
    {
        std::vector<T>().swap(vector);
    }

    // ---- Plane geometry (the geometry library's functions) ------------------

    // +1 when the third point lies left of the directed line from the first
    // to the second (counter-clockwise), -1 right, 0 exactly collinear.
    static int CCW(double x1, double y1, double x2, double y2, double x3, double y3);
    static int CCW(const double p1[3], const double p2[3], const double p3[3]);
    static int CCW(const ZcGePoint3d& p1, const ZcGePoint3d& p2, const ZcGePoint3d& p3);
    // Twice the signed plan area of the triangle, positive counter-clockwise.
    static double triArea(double x1, double y1, double x2, double y2, double x3, double y3);
    static double triArea(const double p1[3], const double p2[3], const double p3[3]);
    // Plan distance.
    static double dist2(double x1, double y1, double x2, double y2);
    static double dist2(const double p1[3], const double p2[3]);
    // Azimuth from point 1 to point 2 in [0, 2*pi), clockwise from north.
    static double getAZM(double x1, double y1, double x2, double y2);
    static double getAZM(const double p1[3], const double p2[3]);
    // The mathematical direction (counter-clockwise from east) of an azimuth.
    static double AZMToMD(double azimuth);
    // Angle at V between V->A and V->B, in [0, pi].
    static double Angle3D(double ax, double ay, double az, double vx, double vy, double vz,
                          double bx, double by, double bz);
    // Foot of the perpendicular from p3 on the line p1-p2, the distance of p3
    // from the line and the signed distance of the foot from p1. Always 0.
    static int PtToLine(const double p1[3], const double p2[3], const double p3[3], double& footX,
                        double& footY, double& footZ, double& distance, double& along);
    // value rounded to decimals (halves away from zero).
    static double round(double value, int decimals);
    // value rounded and written with that many decimals (at most 6; none for
    // 0 or less), "." as decimal point.
    static std::wstring nFormat(double value, int decimals);
};

#endif // UTIL_SITEUTIL_H
