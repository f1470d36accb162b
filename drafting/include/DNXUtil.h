// DNXUtil.h - the drafting utilities: static helpers that draw, tag, find
// and measure drawing entities for the tables, legends and sections of the
// suite.
//
// DNXUtil is a class of static members only and is never instantiated. Its
// members are grouped by subject below; each group's contracts are stated
// beside its declarations.
#ifndef DRAFTING_DNXUTIL_H
#define DRAFTING_DNXUTIL_H

#include <cstddef>
#include <vector>

#include "CString.h"
#include "CadSrc.h"
#include "QVTypes.h"
#include "ZWDNXUtilW_export.h"
#include "ZcDbCore.h"

class ZcDbEntity;
class ZcDbObject;
class ZcDbObjectId;
class ZcDbPolyline;
class ZcDbSortentsTable;
class ZcDbViewTableRecord;
class DP4CELL;

class ZWDNXUTILW_EXPORT DNXUtil {
public:
    DNXUtil() = delete;

    // ==== Entities: source tags, creation, draw order, texts, views, system
    // ==== variables, drawing helpers, jigs and text helpers
    //
    // Unless a member says otherwise: "app" is a registered-application name
    // of at most 31 characters, null for QUARVELO; "the drawing" is the
    // host's working database; coordinates are world coordinates in drawing
    // units, angles radians counter-clockwise from the x axis; results are
    // the host's status numbers (0 success, Zcad::eKeyNotFound for a name not
    // found, eDuplicateKey for a name that exists, eFailedToAppend for a refused append),
    // Zcad::eOutOfMemory when memory runs out and RTERROR for any other failure. Nothing throws.

    // ---- Source tags -------------------------------------------------------
    //
    // The source tag of an entity is its extended data of one application:
    //   (1001 app) (1002 "{") (1000 "SOURCE=<code>") (1000 "ID=<id>")
    //   (1000 "POINT=<handle>") (1000 "<key>=<value>") ... (1002 "}")
    // SOURCE is left out for the codes 0 and 1, ID and POINT when not given;
    // an entity with none of the three carries no group. A SOURCE entry is a
    // string beginning "SOURCE=" followed by the decimal code, an ID entry
    // one beginning "ID=".

    // The object's extended data of app as a chain the caller releases with
    // zcutRelRb; null when the object cannot be read or has none. The second
    // form reads an entity the caller holds open.
    static resbuf* getXData(const ZcDbObjectId& id, const wchar_t* app = nullptr);
    static resbuf* getXData(const ZcDbEntity* ent, const wchar_t* app = nullptr);

    // Sets the chain (a leading -3 item is skipped) as the object's extended
    // data of the applications it names, which are registered in the
    // object's drawing first. The host's status of opening the object for
    // write or of setting the data; RTERROR on an exception. The chain stays
    // the caller's.
    static int addXData(const ZcDbObjectId& id, const resbuf* chain, const wchar_t* app = nullptr);

    // Adds the items of the chain that follow its first 1001 item to the
    // object's data of app: inside the existing group, just before its
    // closing "}" (a "{" ... "}" pair around the caller's items is taken
    // off, so that the group stays one group); at the end of the data when
    // it has no group. Without data of app the chain is set as it is.
    // Results as addXData.
    static int appXData(const ZcDbObjectId& id, const resbuf* chain, const wchar_t* app = nullptr);

    // Sets "key=value" in the object's group of app: every string of the
    // group whose key (the text before its first "=") equals key, letter
    // case ignored, is replaced by the new string (with the key as written
    // here); when none does, the string goes just before the group's
    // closing "}". Every other item, of any group code, inside or after the
    // group, is kept. An object without data of app gets
    // (1001 app) (1002 "{") (1000 key=value) (1002 "}").
    // The status of writing the data back, Zcad::eOutOfMemory when memory runs out, or the
    // host's open status.
    static int appendStrXData(const ZcDbObjectId& id, const wchar_t* key, const wchar_t* value,
                              const wchar_t* app = nullptr);

    // The value of the first string of the object's data of app that begins
    // with key and "=" (letter case counts) copied into buffer, cut to
    // bufferSize - 1 characters; returns the number of characters written.
    // 0 with the buffer untouched when the object cannot be read, no string
    // matches, or the buffer is null or of size 0.
    static int getStrXData(const ZcDbObjectId& id, const wchar_t* key, wchar_t* buffer,
                           std::size_t bufferSize, const wchar_t* app = nullptr);
    template <std::size_t N>
    static int getStrXData(const ZcDbObjectId& id, const wchar_t* key, wchar_t (&buffer)[N],
                           const wchar_t* app = nullptr)
    {
        return getStrXData(id, key, buffer, N, app);
    }

    // Selection among the entities of the drawing that carry data of app,
    // visited from the last to the first under the status-bar progress
    // meter. The codes 0 and 1 select nothing, as no entity carries them.
    //
    // selectEntBySrcId: those whose SOURCE is code and whose ID is id
    // (letter case ignored). selectEntBySrcFindStr: those whose SOURCE is
    // code and that carry a string beginning with text (letter case counts;
    // the SOURCE entry itself included). Each returns the number selected,
    // the entities in ss in drawing order (a new set the caller frees with
    // zcedSSFree; none, and ss cleared, when 0); 0 on an exception. The
    // handle form gives, in place of the set, the handle texts of the
    // selected entities in reverse drawing order (out is emptied first).
    static int selectEntBySrcId(CadSrc code, const wchar_t* id, ads_name ss,
                                const wchar_t* app = nullptr);
    static int selectEntBySrcFindStr(CadSrc code, const wchar_t* text, ads_name ss,
                                     const wchar_t* app = nullptr);
    static int selectEntBySrcFindStr(CadSrc code, const wchar_t* text, std::vector<CString>& out,
                                     const wchar_t* app = nullptr);

    // Erases the entities whose SOURCE entries (all of them, when there are
    // several) are among the n codes; entities without a SOURCE entry, such
    // as survey points, and those on locked layers stay. 1, or 0 on an
    // exception. showProgress runs the meter over both passes.
    static int deleteEntBySource(const CadSrc* codes, int n, bool showProgress = false,
                                 const wchar_t* app = nullptr);
    // Erases what selectEntBySrcId selects.
    static void deleteEntBySrcId(CadSrc code, const wchar_t* id, const wchar_t* app = nullptr);

    // ---- Entity creation ---------------------------------------------------
    //
    // Every creator builds one entity, puts it on layer (a layer the target
    // drawing lacks is made there with colour 7; a null layer, or one that
    // cannot be made, leaves the entity on "0"), attaches the source tag
    // (code, app, id), registers app in the target drawing when it lacks it,
    // and appends the entity to the block (null: "*Model_Space") of db (the
    // target drawing; callers pass the working database). Results: 0 when
    // the entity is in the drawing with its whole tag; Zcad::eOutOfMemory when it cannot be
    // allocated; RTERROR for degenerate geometry, an unusable argument, a
    // missing db or block, or a refusal of the host. Nothing half made
    // stays behind.

    static int createPoint(double x, double y, double z, const wchar_t* layer, CadSrc code,
                           const wchar_t* app, const wchar_t* id, const wchar_t* block,
                           ZcDbDatabase* db);
    // RTERROR when the ends are less than 1e-8 apart.
    static int createLine(double x1, double y1, double z1, double x2, double y2, double z2,
                          const wchar_t* layer, CadSrc code, const wchar_t* app, const wchar_t* id,
                          const wchar_t* block, ZcDbDatabase* db);
    // Circle and arc (counter-clockwise from the start to the end angle) in
    // the plan; RTERROR for a radius that is not positive.
    static int createCircle(double cx, double cy, double cz, double radius, const wchar_t* layer,
                            CadSrc code, const wchar_t* app, const wchar_t* id,
                            const wchar_t* block, ZcDbDatabase* db);
    static int createArc(double cx, double cy, double cz, double radius, double startAngle,
                         double endAngle, const wchar_t* layer, CadSrc code, const wchar_t* app,
                         const wchar_t* id, const wchar_t* block, ZcDbDatabase* db);
    // Lightweight polylines of at least 2 vertices (fewer: RTERROR), closed
    // when bit 0 of flags is set, at the elevation of the first vertex's z.
    // Vertices from points (straight), from vertex records (with their
    // bulges), or from points with each vertex's start and end width and
    // bulge (a null array gives zeros).
    static int createPolyline(int n, const ads_point* pts, int flags, const wchar_t* layer,
                              CadSrc code, const wchar_t* app, const wchar_t* id,
                              const wchar_t* block, ZcDbDatabase* db);
    static int createPolyline(const std::vector<TPolyVertex>& vertices, int flags,
                              const wchar_t* layer, CadSrc code, const wchar_t* app,
                              const wchar_t* id, const wchar_t* block, ZcDbDatabase* db);
    static int createPolyline(int n, const ads_point* pts, int flags, const double* startWidths,
                              const double* endWidths, const double* bulges, const wchar_t* layer,
                              CadSrc code, const wchar_t* app, const wchar_t* id,
                              const wchar_t* block, ZcDbDatabase* db);
    // A full ellipse from user coordinates: centre midway between p1 and p2,
    // major axis from the centre to p1, minor radius the distance from the
    // centre to p3, in the plane of the user system. RTERROR when p1 and p2
    // coincide or p3 lies farther from the centre than p1.
    static int createEllipse(const double p1[3], const double p2[3], const double p3[3],
                             const wchar_t* layer, CadSrc code, const wchar_t* app,
                             const wchar_t* id, const wchar_t* block, ZcDbDatabase* db);
    // An aligned dimension between the extension-line points x1 and x2 with
    // its dimension line through dimLine, and text (null or "": the
    // measurement). A size of at least 1e-6 in magnitude sets the
    // dimension's own arrow size (half of it), text gap (a fifth), text
    // height, extension beyond the dimension line and offset from the
    // points (the size). RTERROR when x1 and x2 are less than 1e-8 apart.
    static int createAlignedDim(const double x1[3], const double dimLine[3], const double x2[3],
                                double size, const wchar_t* text, const wchar_t* layer, CadSrc code,
                                const wchar_t* app, const wchar_t* id, const wchar_t* block,
                                ZcDbDatabase* db);
    // A single-line TEXT at pt moved by the user system's origin (UCSORG);
    // the caller's pt is not changed. Height 0 means TEXTSIZE, a null layer
    // the current layer, a null style the current text style (which the
    // target drawing must have). Modes are the host's: horizontal 0 left,
    // 1 centre, 2 right, 3 aligned, 4 middle, 5 fit; vertical 0 baseline,
    // 1 bottom, 2 middle, 3 top. Left on the baseline places the text's
    // position at the point, aligned and fit texts start their baseline
    // there and run their natural width, every other combination anchors
    // the alignment point there. colour is an ACI index (256 by layer).
    // pointHandle adds the "POINT=" entry after SOURCE and ID. Command echo
    // is off for the call. RTERROR also for a null or empty text, for fit on
    // the baseline (mode 5 with 0) and for modes outside those ranges.
    static int createGenText(const double pt[3], const wchar_t* text, double height,
                             double rotation, int hMode, int vMode, const wchar_t* layer,
                             const wchar_t* style, int colour, CadSrc code,
                             const wchar_t* pointHandle, const wchar_t* app, const wchar_t* id,
                             const wchar_t* block, ZcDbDatabase* db);

    // ---- Tables ------------------------------------------------------------

    // The id of the layer of db (null: the drawing), made with the ACI
    // colour (outside 1..255: 7) when missing; an existing layer keeps its
    // colour. 0, or the host's status.
    static int createLayer(const wchar_t* name, int colour, ZcDbObjectId& id, ZcDbDatabase* db);
    // Appends a free entity to model space of the drawing, or to the named
    // block (null: model space) of db. With takeOver the entity is the
    // library's from the call on: closed after the append, deleted after a
    // failure; otherwise it stays the caller's (open for write after a
    // successful append, to be deleted by the caller after a failure).
    // 0; 22 when the block does not exist; 93 when the host refuses.
    static int appendEntity(ZcDbObjectId& id, ZcDbEntity* ent, bool takeOver);
    static int appendEntity(ZcDbObjectId& id, ZcDbEntity* ent, const wchar_t* block,
                            ZcDbDatabase* db, bool takeOver);
    // A new empty block definition with its base point; 0, 23 when the name
    // is taken (nothing changes), the host's status, RTERROR on an exception.
    static int createBlockRecord(const wchar_t* name, const double origin[3], ZcDbDatabase* db);
    // 0 with the block's id; 22 when db has no such block.
    static int getBlockObjId(const wchar_t* name, ZcDbObjectId& id, ZcDbDatabase* db);
    // Erases a block definition (the host refuses one still referred to).
    static int delBlock(const wchar_t* name, ZcDbDatabase* db);
    // The text style of the drawing; 0, 22, or RTERROR when there is no drawing.
    static int getTextStyleId(const wchar_t* name, ZcDbObjectId& id);

    // ---- Draw order, texts and layers --------------------------------------
    //
    // Handles are the host's hexadecimal handle texts. Modes of the draw
    // order: 0 to the top, 1 to the bottom, others change nothing.

    // The draw-order table of the drawing's model space, made when missing,
    // open for write for the caller to close; false (after a message on the
    // command line) when it cannot be had.
    static bool getOrCreateSortEntsDictionary(ZcDbSortentsTable*& table);
    // Every entity of the layer to the top or bottom of the draw order; a
    // name written " name " or "*name*" means name.
    static void LayerEntMoveToTop(const wchar_t* layer, int mode);
    // Appends the handles of the drawing's entities on the layer (the name
    // is taken literally, wildcard characters included) to handles, which is
    // not emptied first; returns its size, 0 when nothing is on the layer.
    static int getAllEntitiesOnLayer(const wchar_t* layer, std::vector<CString>& handles);
    // The named entities to the top or bottom of the draw order; handles
    // that name no entity are passed over.
    static void EntHandsMoveToTop(const std::vector<CString>& handles, int mode);

    // A TEXT entity's text and style (at most 255 characters each; buffers
    // of 256), height, insertion and alignment points and justifications
    // (DXF 72 and 73). 1 for a text with a non-empty text, else 0 with the
    // outputs emptied; 0 with the outputs untouched when the handle names no
    // entity.
    static int GetTextInfo(const wchar_t* handle, wchar_t* text, wchar_t* style, double& height,
                           double& insertX, double& insertY, double& alignX, double& alignY,
                           int& hJust, int& vJust);
    // The text of a TEXT (1) or MTEXT (2, its whole contents with formatting
    // codes, from the first character) entity; 0 otherwise or when it is
    // empty. Buffer of 256: a longer text is cut to its first 255.
    static int GetTextInfo(const wchar_t* handle, wchar_t* text);
    // 1 for a text, 2 for a multi-line text (its plain text), RTERROR for
    // another entity, or the host's open status. Buffer of 256.
    static int GetTextInfoByObjId(const ZcDbObjectId& id, wchar_t* text);
    // Replaces the text of a TEXT (a formatted multi-line string such as
    // "{\fArial;Hello}" becomes its plain runs) or the contents of an MTEXT.
    // The host's status; 0 for an MTEXT or another entity; RTERROR on an
    // exception.
    static int changeText(const ZcDbObjectId& id, const wchar_t* text);
    // Letter case of the ASCII letters of a text or multi-line text: mode 0
    // upper, 1 lower, 2 the first lower-case letter raised, 3 swapped; the
    // formatting codes of a multi-line text stay. Results as changeText.
    static int changeTextUpDn(const ZcDbObjectId& id, int mode);
    // Arithmetic on the number that begins a text, the rest kept: mode -1
    // subtracts value, 0 puts value in its place, 1 adds it. decimals -1
    // keeps the number's own decimals, -9 writes none, others as nFormat.
    // The number is a plain decimal one after any blanks (no hexadecimal,
    // infinity or value beyond a double). The host's status; RTERROR when the
    // entity is no text, its text does not begin with a number, or the mode
    // is another.
    static int changeNumberText(const ZcDbObjectId& id, double value, int decimals, int mode);
    // The colour index of the layer (letter case ignored; the layer "0" is
    // never matched), also in colour; -1 when not found.
    static int GetLayerColor(const wchar_t* layer, int& colour);
    // Gives every layer of that name (letter case ignored) the colour.
    static void SetLayerColor(const wchar_t* layer, int colour);
    // Makes the layer current, making it when missing. 0, or RTERROR.
    static int SetCLayer(const wchar_t* layer);
    // Whether the symbol table ("LAYER", "STYLE", "BLOCK" ...) of the
    // drawing has the entry.
    static bool IsTableObject(const wchar_t* table, const wchar_t* name);

    // ---- View, zoom, handles and temporary graphics ------------------------
    //
    // Zoom coordinates are user coordinates. A window is shown with six
    // pixels of margin in height; an empty window keeps the view size.

    static void ArxZoom(double x, double y, double z, double height);
    static void ArxZoomW(double x1, double y1, double z1, double x2, double y2, double z2);
    static void ArxZoomCnt(double x, double y, double z);
    // The drawing's extents; nothing on an empty drawing.
    static void ArxZoomExt();
    // One entity's extents, or the united extents of a selection set's
    // entities (nothing for an empty set).
    static void ArxZoomObj(const ZcDbObjectId& id);
    static void ArxZoomObj(const ZcDbEntity* ent);
    static void ArxZoomObj(const ads_name ss);
    // The current view as a record (not made current).
    static void GetCurView(ZcDbViewTableRecord& view);
    // Upper-left and lower-right corners of the current view (user
    // coordinates) without the margin; z values 0.
    static void GetCurZoom(double& x1, double& y1, double& z1, double& x2, double& y2, double& z2);
    // The active viewport's view settings; false when they cannot be read.
    static bool GetActiveViewPortInfo(ZcDbViewTableRecord& view);
    // Drawing units per screen pixel, and whole pixels per drawing unit
    // (truncated); 0 when the screen size cannot be read.
    static double distPerPix();
    static int pixPerDist();
    // Handle texts (buffers of at least 17): 0, or 3 (the buffer emptied
    // when the object cannot be read; untouched when the name gives no id).
    static int objIdToHandleStr(const ZcDbObjectId& id, wchar_t* buffer);
    static int enameToHandleStr(const ads_name ent, wchar_t* buffer);
    static int objToHandleStr(const ZcDbObject* obj, wchar_t* buffer);
    // 0 with the id of the handle in db (null: the drawing); 3 when it names
    // no object.
    static int handleStrToObjId(const wchar_t* handle, ZcDbObjectId& id, ZcDbDatabase* db);
    // Temporary vectors at z 0 that vanish at the next redraw: one line in
    // an ACI colour, and a point marker size pixels wide (a cross in colours
    // 1 and 2 within two diamonds of colours 3 to 6).
    static void drawTempLineCl(double x1, double y1, double x2, double y2, int colour);
    static void drawTempPoint(double x, double y, int size);

    // ---- System variables and undo -----------------------------------------
    //
    // A refused setting prints a warning on the command line and gives
    // RTERROR; on the LT edition of the host an integer or real variable that
    // the host refuses is set by command instead.

    static int setIntVar(const wchar_t* name, short value);
    // The value, or RTERROR when it cannot be read.
    static short getIntVar(const wchar_t* name);
    // A new copy the caller releases with zcutDelBuffer; null when it
    // cannot be read.
    static wchar_t* getStringVar(const wchar_t* name);
    static int setStringVar(const wchar_t* name, const wchar_t* text);
    static int setRealVar(const wchar_t* name, double value);
    // The value, or RTERROR.0.
    static double getRealVar(const wchar_t* name);
    static int setPointVar(const wchar_t* name, double x, double y, double z);
    // 0 with the point (a 2D point with z 0); RTERROR with (0, 0, 0) and a
    // warning when it cannot be read or is no point.
    static int getPointVar(const wchar_t* name, double& x, double& y, double& z);
    // An undo mark in the current drawing, command echo kept as it was.
    static void setUndoMark();
    // Whether the host is the LT edition (program file title "aclt").
    static bool isLT();

    // ---- Drawing helpers -----------------------------------------------------

    // The closed outline of the rectangle of width |width| centred on p1-p2
    // (a polyline A B C D, A and B beside p1), with the code and app.
    static int DrawRect(const wchar_t* layer, const double p1[3], const double p2[3], double width,
                        CadSrc code, const wchar_t* app, ZcDbDatabase* db);
    // The band p1-p2 as a closed two-vertex polyline of constant width |width|.
    static int DrawFillRect(const wchar_t* layer, const double p1[3], const double p2[3],
                            double width, CadSrc code, const wchar_t* app, ZcDbDatabase* db);
    // A filled arrowhead of that length pointing from q's side to the tip t,
    // starting width wide; and an open one (two barbs width apart).
    static int DrawArrow(const wchar_t* layer, const double q[3], const double t[3], double length,
                         double width, ZcDbDatabase* db);
    static int DrawArrowLine(const wchar_t* layer, const double q[3], const double t[3],
                             double length, double width, ZcDbDatabase* db);
    // Each shape helper makes its layer (colour 7) in db when missing and
    // returns 1 when the shape was drawn, else the creator's result.

    // The width of the text's box at that height (0: TEXTSIZE) in the style
    // (null: TEXTSTYLE), its height in heightOut. -1 for an empty text
    // (heightOut untouched); 0 when the style is missing or the host cannot
    // measure.
    static double GetTextWid(const wchar_t* text, double height, double& heightOut,
                             const wchar_t* layer, const wchar_t* style);
    // A SOLID hatch over the closed loop (plan points), on the layer, in the
    // ACI colour, tagged with the code (0 and 1: untagged) under QUARVELO,
    // in model space of the drawing. 0 (and id when asked), Zcad::eOutOfMemory, or RTERROR.
    static int createSolidHatch(const ZcGePoint2dArray& loop, const wchar_t* layer, int colour,
                                CadSrc code, ZcDbObjectId* id);
    // Inserts a drawing file as a reference of the block named after its
    // file title (the name without folder and last extension, so that
    // frame.old.dwg and frame.new.dwg stay two blocks), defined from the
    // file unless the drawing has that block already, into the block
    // (null: model space) on the layer. Failures end it silently.
    static void ArxInsert(const wchar_t* path, const double pt[3], const double scale[3],
                          double rotation, const wchar_t* layer, const wchar_t* block);
    // A drawing file's stored extents and insertion base (all 0 when it
    // cannot be read); with define, its block (named as ArxInsert names it)
    // is also defined in the drawing.
    static void GetDWGInsInfo(const wchar_t* path, double& minX, double& minY, double& maxX,
                              double& maxY, double& baseX, double& baseY, bool define);

    // ---- Text, number, file-name and time helpers ----------------------------
    //
    // Paths use backslashes and hold at most 1023 characters (the rest is
    // not looked at); output buffers have room for the input and one more
    // backslash. Letters are the ASCII letters.

    // The local time: layout 0 "YYYYMMDDhhmmss.m", below 0 the same without
    // the point, above 0 the parts chosen by its digits (1,000,000 year,
    // 100,000 month, 10,000 day, 1,000 hour, 100 minute, 10 second, units
    // digit 1 milliseconds, 2 or more "." and milliseconds).
    static CString GetCurTime(int layout);
    // 1 for a number in the library's loose sense (digits with '-', '.'
    // and "E+"/"E-" where they may stand), else 0.
    static int IsNum(const wchar_t* text);
    // 1 when every character is a letter of the mode: 0 A-Z, 1 a-z but n,
    // negative either; other modes none. An empty text gives 1.
    static int IsAlpha(const wchar_t* text, int mode);
    // The code of the character at index when it is A-Z or a-z but n, else -1.
    static int GetAlphaNum(const wchar_t* text, int index);
    // The character of code when it is a letter, else '0'.
    static wchar_t GetAlpha(int code);
    // value rounded half away from zero to that many decimals; negative
    // decimals round to tens, hundreds ... (the geometry library's Round).
    static double round(double value, int decimals);
    // value rounded half away from zero and written with exactly that many
    // decimals (at most 6; none, without a point, for 0; negative decimals
    // round to tens, hundreds ... and write none).
    static void nFormat(CString& out, double value, int decimals);
    // The folder (up to the last backslash, which stays; a text without one
    // gets one appended), the name after it, and the title (the name less
    // its last extension).
    static void GetFilePath(const wchar_t* path, wchar_t* folder);
    static void GetFileName(const wchar_t* path, wchar_t* name);
    static void GetFileTitle(const wchar_t* path, wchar_t* title);
    static void GetFilePathName(const wchar_t* path, wchar_t* out, bool folder);
    // Both at once; a drive prefix such as "C:" never counts as the name.
    static void GetFilePathName(const wchar_t* path, wchar_t* folder, wchar_t* name);
    // Appends the names of the readable files of the folder that match the
    // pattern (no folders, hidden, system or temporary files) in search
    // order; returns the size of names, -1 when the search cannot start, 0
    // when it breaks off.
    static int GetExtFileNames(const CString& pattern, const CString& folder,
                               std::vector<CString>& names);
    // 1 when the file or folder exists (or the folder has an entry), -1
    // otherwise and for an empty path.
    static int ExistFileNames(const CString& path);
    // Empty the vectors, keeping their capacity.
    static void clearTempCString(std::vector<CString>& texts);
    static void clearVector(std::vector<TPolyVertex>& vertices);
    static void clearVector(std::vector<DP4>& records);
    static void clearDouble(std::vector<double>& values);

    // ---- Scale rod (CPole.h) -------------------------------------------------

    // Draws (draw non-zero) or only measures a scale rod with a temporary
    // CPole of the 17 parameters, and gives its extents.
    static void DrawAPole(const wchar_t* layer, double baseX, double baseY, double startVal,
                          double endVal, double width, double step, int vertical, int twoCols,
                          double sx, double sy, int rodOpt, int labelsFar, double textFactor,
                          double labelStep, CadSrc src, const wchar_t* id, int draw, double& minX,
                          double& minY, double& maxX, double& maxY);

    // ==== Plane geometry, alignment curves, vertex lists and stations,
    // ==== profiles, bulges and areas
    // Conventions of this group. Plane coordinates: x east, y north. A
    // direction is an azimuth: radians clockwise from north (+y) in
    // [0, 2*pi), the unit vector of azimuth a being (sin a, cos a); only
    // the members that pass angles to or from the host count radians
    // counter-clockwise from +x, and they say so. Orientation 1 is a
    // counter-clockwise turn. A bulge is tan(included angle / 4), positive
    // for a counter-clockwise arc. A signed radius is positive for a
    // clockwise arc. Offsets are positive to the right of the direction of
    // travel in the stationing members, and to the left in GetDistP2L and
    // GetPtOnLineFromPt. Comparisons are exact unless a tolerance is named.
    // None of these members keeps state; only those that print say so.

    // The "no result" value of the station, profile and line members.
    static constexpr double kNoValue = ::kNoValue;

    // -- Orientation, crossings and infinite lines --

    // 1 when P3 lies left of P1->P2, -1 right. Collinear points are ranked
    // by their order: -1 when x (or else y) grows from P1 through P2 to P3
    // or P1 lies between the others, 1 when it falls or P2 lies nearer to
    // P1 than P3 on the same side, else 0 (P3 between P1 and P2, or equal
    // points). -2 when a coordinate is not a number.
    static int CCW2(double x1, double y1, double x2, double y2, double x3, double y3);
    // 1 when the segments P1-P2 and P3-P4 cross properly; touching,
    // overlapping and collinear segments give 0.
    static int IntersectLine(double x1, double y1, double x2, double y2, double x3, double y3,
                             double x4, double y4);
    // Lines P1-P2 and P3-P4: 1 both vertical, 0 equal slopes, -1 otherwise.
    static int IsParallel(double x1, double y1, double x2, double y2, double x3, double y3,
                          double x4, double y4);
    // Slope dy/dx of P1->P2; 0 with vertical set for x1 == x2 (dy != 0),
    // 0 for a horizontal line or two equal points.
    static double getSlope(double x1, double y1, double x2, double y2, bool& vertical);
    // Crossing of the line through (x1, y1) with slope m1 and the line
    // through (x2, y2) with slope m2: 1. Equal slopes have no single
    // crossing: 0 and x, y untouched.
    static int CalcLineInter(double x1, double y1, double m1, double x2, double y2, double m2,
                             double& x, double& y);
    // Crossing of the infinite lines through P1, P2 and through P3, P4
    // (either may be a single point): 0 and the point when there is one
    // crossing, 1 when the lines coincide (x, y = P1), -1 when they do not
    // meet (x, y = P1, but P3 when the first is a sloped line and the
    // second a single point).
    static int ixy(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                   double y4, double& x, double& y);

    // -- Points on and along a line --

    // 1 when P lies on the segment P1-P2 within 1e-5: within 1e-5 of the
    // segment's bounding box and of its line (perpendicular distance).
    static int IsPtOnLine(double x1, double y1, double x2, double y2, double px, double py);
    // yFromX: the y of the line P1-P2 at x = value, else the x at y =
    // value. A vertical or horizontal line (within 1e-7) gives y1 (yFromX)
    // or x1; a degenerate line kNoValue.
    static double PtOnLine(double x1, double y1, double x2, double y2, double value, bool yFromX);
    // Point at the distance from P1 towards P2 (backwards when negative):
    // 1, or 0 and x, y untouched when P1 and P2 are within 1e-7.
    static int RtOnLine(double x1, double y1, double x2, double y2, double distance, double& x,
                        double& y);
    // Point of the line P1-P2 by mode: 1 whose x is x1 + distance, 2 whose
    // y is y1 + distance, 3 and 4 the same from P2, 5 P1 moved the
    // distance further from P2, 6 P2 moved the distance further from P1.
    // A vertical line answers modes 1 and 3 with P1 and P2, a horizontal
    // one modes 2 and 4. Other modes leave x, y untouched. Returns 1.
    static int linexy(double x1, double y1, double x2, double y2, double distance, int mode,
                      double& x, double& y);
    // Two points of the perpendicular bisector of P1-P2, at the smaller
    // and the larger x of the two (both the midpoint when the segment is
    // vertical or horizontal). false when P1 equals P2.
    static bool rxy(double x1, double y1, double x2, double y2, double& xa, double& ya, double& xb,
                    double& yb);
    // The two points at |distance| from B square to P1-P2, the one left of
    // P1->P2 first (for B on the line). false when P1 equals P2.
    static bool rxy2(double x1, double y1, double x2, double y2, double bx, double by,
                     double distance, double& xa, double& ya, double& xb, double& yb);

    // -- Perpendicular feet, stations and offsets along a line --

    // Station of P's foot on the line P1->P2 from P1 (negative behind P1)
    // and P's distance from the line, positive to the LEFT. 1; 0 with both
    // 0 for a degenerate line (within 1e-7) or coordinates that are not
    // numbers.
    static int GetDistP2L(double x1, double y1, double x2, double y2, double px, double py,
                          double& station, double& offset);
    // P's foot on the line P1-P2 into x, y; returns P's distance from the
    // line, positive to the LEFT. kNoValue for a degenerate line (x, y
    // untouched) or coordinates that are not numbers (x, y = 0).
    static double GetPtOnLineFromPt(double x1, double y1, double x2, double y2, double px,
                                    double py, double& x, double& y);
    // Station of P along the segment P1->P2, with its offset (positive to
    // the right) and foot; kNoValue, outputs untouched, when the foot lies
    // beyond either end (a point square to an end counts as beside).
    static double CalcStaLine(double x1, double y1, double x2, double y2, double px, double py,
                              double& offset, double& x, double& y);

    // -- Circles and arcs --
    // An arc is its centre C, start S, end E and a direction d (1
    // counter-clockwise, -1 clockwise), of radius |CS|; S equal to E is the
    // full circle. Two-point results go to two arrays of at least two
    // doubles, x values and y values, from index 0.

    // 1 when P's direction from C lies within the arc (its start radius
    // included, its end radius excluded), else 0.
    static int IsInArc(double cx, double cy, double sx, double sy, double ex, double ey, int d,
                       double px, double py);
    // Points where the segment P1-P2 meets the arc: their number (a tangent
    // contact gives the same point twice), 0 when none lies on both, -1
    // when the line misses the circle. A segment of zero length meets
    // nothing (0).
    static int InterLineArc(double x1, double y1, double x2, double y2, double cx, double cy,
                            double sx, double sy, double ex, double ey, int d, double* xs,
                            double* ys);
    // The two points where the tangents from P touch the circle of centre C
    // and radius |r|: 1 (a point on the circle gives itself twice), or 0
    // when P lies inside the circle or at its centre.
    static int TanToCircle(double cx, double cy, double r, double px, double py, double& x1,
                           double& y1, double& x2, double& y2);
    // The tangent points from P that lie on the arc: their number, 0 to 2.
    static int TanToArc(double px, double py, double cx, double cy, double sx, double sy, double ex,
                        double ey, int d, double* xs, double* ys);
    // Station of P along the arc about C from S towards E with the signed
    // radius R (R > 0 clockwise), with its offset (positive to the right of
    // travel) and foot; kNoValue, outputs untouched, when P's direction
    // lies outside the arc, P is C or R is 0. A point on the start radius
    // has the station 0.
    static double CalcStaArc(double cx, double cy, double R, double sx, double sy, double ex,
                             double ey, double px, double py, double& offset, double& x, double& y);

    // -- Area and angle --

    // Area of the point list without its closing edge (a closed polygon
    // repeats its first point at the end): |sum x[i-1] y[i] - x[i] y[i-1]|
    // / 2; 0 for fewer than 2 points.
    static double area(const double* xs, const double* ys, int n);
    // Angle P1-P0-P2 in space, radians in [0, pi]; 0 for a leg of zero
    // length.
    static double Angle3D(double x1, double y1, double z1, double x0, double y0, double z0,
                          double x2, double y2, double z2);

    // -- Curves at an intersection point (IP) of a horizontal alignment --
    // Pp is the previous point (previous IP or the route's start), IP the
    // intersection point, Pn the next point. az1 is the azimuth Pp->IP, az2
    // IP->Pn, the deflection I = |az1 - az2| folded into [0, pi], and the
    // turn d, CCW2(Pp, IP, Pn) without its ranks of collinear points: 1
    // left, -1 right, 0 for collinear points. Radii are taken as
    // magnitudes; the turning side comes from d. Main points:
    // BC/EC begin and end of a simple arc, TS tangent to spiral, SC spiral
    // to curve, CS curve to spiral, ST spiral to tangent. Collinear points
    // (d = 0) or a deflection of 0 or pi divide by zero in the transition
    // members: their outputs are then not finite.

    // Simple arc of radius R: its length R * I, BC and EC on the back and
    // forward tangents at R * tan(I/2) from the IP, and d. Collinear points
    // give length 0 and BC = EC = IP.
    static void IPArc(double ppx, double ppy, double ipx, double ipy, double R, double pnx,
                      double pny, double& length, double& bcx, double& bcy, double& ecx,
                      double& ecy, int& d);
    // Clothoid of parameter A1, arc of radius R, clothoid of parameter A2:
    // the four main points, az1, az2, d, the straight Pp-TS, the spiral
    // lengths L1 = A1^2/R and L2 = A2^2/R, the arc length Lc (negative when
    // the spirals turn more than the deflection) and the straight ST-Pn.
    static void IPClothoid(double ppx, double ppy, double ipx, double ipy, double R, double A1,
                           double A2, double pnx, double pny, double& tsx, double& tsy, double& scx,
                           double& scy, double& csx, double& csy, double& stx, double& sty,
                           double& az1, double& az2, int& d, double& straight1, double& L1,
                           double& Lc, double& L2, double& straight2);
    // Cubic parabola of end abscissa X1, arc of radius R, cubic parabola of
    // end abscissa X2: as IPClothoid, plus the tangent lengths T1 (IP-TS)
    // and T2 (IP-ST).
    static void IPCubic(double ppx, double ppy, double ipx, double ipy, double R, double X1,
                        double X2, double pnx, double pny, double& tsx, double& tsy, double& scx,
                        double& scy, double& csx, double& csy, double& stx, double& sty,
                        double& az1, double& az2, int& d, double& straight1, double& L1, double& Lc,
                        double& L2, double& straight2, double& T1, double& T2);
    // The ST of the exit clothoid of parameter A that leaves the arc of
    // radius R at CS, with az2, d and its length L = A^2/R.
    static void IPClothoidOut(double ppx, double ppy, double ipx, double ipy, double R, double A,
                              double pnx, double pny, double csx, double csy, double& stx,
                              double& sty, double& az2, int& d, double& L);
    // The ST of the exit cubic parabola of end abscissa X that leaves the
    // arc of radius R at CS, with az2, d and its length.
    static void IPCubicOut(double ppx, double ppy, double ipx, double ipy, double R, double X,
                           double pnx, double pny, double csx, double csy, double& stx, double& sty,
                           double& az2, int& d, double& L);
    // One clothoid of parameter A between radius R1 and radius R2 (0: its
    // straight end) spanning the IP, touching the back tangent at its first
    // point and the forward tangent at its second: its length, both points,
    // an azimuth and a code (R1 = 0: az1 and d; R2 = 0: az2 and +-11 by d;
    // both non-zero: R1 < R2 as R2 = 0, else as R1 = 0), the clothoid's
    // origin (its point of zero curvature; (0, 0) when R1 or R2 is 0), the
    // distances Pp-first point and second point-Pn. Both radii 0 define no
    // clothoid: length 0, both points at the IP, az1 and d.
    static void IPClothoidPart(double ppx, double ppy, double ipx, double ipy, double R1, double R2,
                               double A, double pnx, double pny, double& length, double& x1,
                               double& y1, double& x2, double& y2, double& azimuth, int& code,
                               double& ox, double& oy, double& dist1, double& dist2);

    // -- Vertex lists, lengths and stations --
    // A vertex list is a vector of TPolyVertex; the members use its first n
    // entries: segment i joins vertex i to vertex i + 1, the last bulge is
    // not used, and a closed polyline repeats its first vertex at the end.
    // An n below 0 or above the list's size is refused like an empty list.
    // The station of a point is its distance along the polyline from vertex
    // 0; offsets are positive to the right of travel, also on arcs (away
    // from the centre of a counter-clockwise arc, towards that of a
    // clockwise one). A segment whose arc rises less than 1e-6 above its
    // chord is straight (the rounding noise of other programs' bulges); a
    // point square to a segment's end within the rounding of its
    // coordinates lies beside that segment.

    // Arc of the segment P1-P2 with the bulge (non-zero): centre, radius,
    // the angles of P1 and P2 from the centre (radians counter-clockwise
    // from +x), arc length and direction (-1 clockwise, 1 counter-
    // clockwise). A bulge of 0 (or one whose arc rises less than 1e-6
    // above the chord) is a straight segment: centre at the midpoint,
    // radius 0, both angles that of P1->P2, the chord's length, direction 0.
    static void GetBulgeInfo(double x1, double y1, double x2, double y2, double bulge, double& cx,
                             double& cy, double& radius, double& angle1, double& angle2,
                             double& arcLength, int& direction);
    // Total length of the first n - 1 segments; 0 for n < 2.
    static double CalcVtxLength(int n, const std::vector<TPolyVertex>& list);
    // The same, appending per segment its bulge, radius (0 when straight)
    // and length; count is set to the number of segments.
    static double CalcVtxLength(int n, const std::vector<TPolyVertex>& list,
                                std::vector<double>& bulges, std::vector<double>& radii,
                                std::vector<double>& lengths, int& count);
    // Station, offset and foot of P on the segment it lies beside with the
    // smallest |offset| (the first of equal ones); returns the total length.
    // Beside no segment: 0 with the outputs 0. A list of no length: 0 with
    // the outputs untouched. The second form also gives the segment's
    // index (-1 beside none).
    static double GetVtxTLStaRtPt(int n, const std::vector<TPolyVertex>& list, double x, double y,
                                  double& station, double& offset, double& footX, double& footY);
    static double GetVtxTLStaRtPt(int n, const std::vector<TPolyVertex>& list, double x, double y,
                                  double& station, double& offset, double& footX, double& footY,
                                  int& segment);
    // The point at the station plus the distance (minus it when backwards
    // is not 0) with the offset, on the first segment that reaches it (a
    // station before 0 extends segment 0 backwards): that segment's index.
    // -1 beyond the end, 0 for a list of no length; x, y are then untouched.
    static int GetVtxIdxPt(int n, const std::vector<TPolyVertex>& list, int backwards,
                           double station, double distance, double offset, double& x, double& y);
    // Appends the vertices of a lightweight, 2D or 3D polyline, line or arc:
    // x, y, z (a plane polyline's elevation) and bulge; a closed polyline
    // repeats its first vertex at the end. 0 when vertices were obtained,
    // the host's status when the entity cannot be opened, RTERROR for other
    // kinds of entity or when nothing was read.
    static int getPolyVertices(ZcDbObjectId id, std::vector<TPolyVertex>& list);
    // Station and offset of the point on the entity's vertex list, as
    // GetVtxTLStaRtPt: 1; 0 with both 0 beside no segment; 0 with both
    // untouched for an entity of no length.
    static int calcPolySta(ZcDbObjectId id, const double point[2], double& station, double& offset);
    // The point at the station on the entity and the point at the offset
    // from it (z 0): the segment's index, -1 beyond the end (outputs
    // untouched), 0 for an entity of no length.
    static int calcPolyCoord(ZcDbObjectId id, double station, double offset, double (&point)[3],
                             double (&offsetPoint)[3]);

    // -- Profiles, grade entry and angle units --

    // Elevation of the profile (n stations ascending, their elevations, of
    // which any may be kNoValue) at the station, interpolated linearly;
    // where two stations are equal (a step), takeFirst picks the first
    // elevation. kNoValue outside the profile, next to a missing elevation,
    // or for n < 1.
    static double getele(const double* stations, const double* elevations, int n, double station,
                         int takeFirst);
    // Elevation at P between P1 (z1) and P2 (z2) by P's plan distance from
    // P1 (its side of the line does not matter); kNoValue when P is
    // farther from P1 than P2 is.
    static double getele(double x1, double y1, double z1, double x2, double y2, double z2, double x,
                         double y);
    // Elevation at station s on the vertical curve from (s0, z0) to
    // (s1, z1) between the grades g1 and g2 (percent); a g2 of exactly 0
    // gives the straight grade g1 from (s0, z0). kNoValue outside [s0, s1].
    static double CalcVElev(double s, double s0, double s1, double z0, double z1, double g1,
                            double g2);
    // Turns a typed profile row into its absolute station and elevation,
    // written back to station and text ("%.4f"). stationMode 0: station is
    // the distance from the previous row's s0, 1: the station itself.
    // elevationMode 0: text is a height difference from z0, 1: an
    // elevation, 2: a grade in percent, or at zero distance (within 0.001)
    // "H" followed by a height difference. Other modes, or a grade at zero
    // distance without "H", leave both untouched. text holds at most 255
    // characters and has room for 256.
    static void CalcLine(int stationMode, int elevationMode, double s0, double z0, double* station,
                         wchar_t* text);
    // The reverse of CalcLine: station and text hold the row's absolute
    // station and elevation and receive them as they would be typed.
    static void CalcRevLine(int stationMode, int elevationMode, double s0, double z0,
                            double* station, wchar_t* text);
    // Decimal degrees of packed D.MMSSss (rounded to six decimals first);
    // the sign is kept. A value that is not finite comes back unchanged.
    static double DMSToDEG(double dms);
    // Packed D.MMSSsss of decimal degrees (the seconds keep their fraction;
    // seconds within rounding of 60 are carried into the minutes).
    static double DEGToDMS(double degrees);

    // -- Station series and crossings along a vertex list --
    // A station series (mode, s0, interval d, flag) starts at s0, reduced
    // by whole intervals towards 0 when mode or flag is not 0, and steps by
    // d to the polyline's end, or, for mode 1 with flag 0, to s0. Stations
    // at or beyond the end are not produced; a station equal to a vertex's
    // belongs to the segment after it. An interval that is not positive is
    // refused (result 0), and so is a series of more than ten million
    // stations (with a message). Results are cleared first; each member returns
    // how many it produced, 0 for a list of no length. Cross directions of
    // angle 0 are square to the polyline; any other angle is in the host's
    // convention (radians counter-clockwise from +x).

    // The point at each station with the offset: (x, y, z = station, 0).
    static int GetVtxCntPts(int n, const std::vector<TPolyVertex>& list, int mode, double s0,
                            double d, double offset, std::vector<TPolyVertex>& out, int flag);
    // A cross line at each station, half length e (|e| < 1e-5: half the
    // polyline's length): from the station to e on its right (full 0) or
    // across both sides (full != 0), as a DP4 (two points, tag 0).
    static int GetVtxCntLines(int n, const std::vector<TPolyVertex>& list, int mode, double s0,
                              double d, double halfLength, double angle, std::vector<DP4>& out,
                              int flag, int full);
    // The same with each line's segment index as its tag and the stations
    // in stations.
    static int GetVtxCntLines(int n, const std::vector<TPolyVertex>& list, int mode, double s0,
                              double d, double halfLength, double angle, std::vector<DP4>& out,
                              std::vector<double>& stations, int flag, int full);
    // A rectangle at each station, depth across and length along the
    // polyline, centred on it for a positive depth: near sides and far
    // sides as DP4 pairs of points. An interval shorter than the length
    // prints "\n삽입위치 증분이 삽입길이 보다 짧습니다." and gives 0.
    static int GetVtxCntRect(int n, const std::vector<TPolyVertex>& list, int mode, double s0,
                             double d, double depth, double length, double angle,
                             std::vector<DP4>& nearSides, std::vector<DP4>& farSides, int flag);
    // The crossing of the segment A-B with the polyline nearest to A: 1, or
    // 0 and x, y untouched.
    static int InterVtxLineIdxPt(int n, const std::vector<TPolyVertex>& list, double ax, double ay,
                                 double bx, double by, double& x, double& y);
    // Every crossing of the segment A-B with the polyline as (x, y, 0, 0)
    // tagged with its segment's index, in segment order. A point where the
    // polyline passes through A-B counts once, also at a vertex; a point
    // where it only touches A-B counts twice.
    static int InterVtxLineIdxPt2(int n, const std::vector<TPolyVertex>& list, double ax, double ay,
                                  double bx, double by, std::vector<DP4>& out);
    // For each of the first m lines (first point to second point) its
    // crossing nearest to the first point as (x, y, 0, 0) tagged with the
    // line's index.
    static int GetVtxInterCntPts(int n, const std::vector<TPolyVertex>& list, int m,
                                 const std::vector<DP4>& lines, std::vector<DP4>& out);
    // Every crossing of each of the first m lines as a vertex (x, y, 0, 0).
    static int GetVtxInterCntPts2(int n, const std::vector<TPolyVertex>& list, int m,
                                  const std::vector<DP4>& lines, std::vector<TPolyVertex>& out);
    // The pieces of the polyline inside each of the first m strips (the
    // quadrilateral of first[k], second[k] and the lines joining their
    // first and their second points): pieces gets each piece's end points,
    // stations their stations. A strip crossed once holds the polyline's
    // start or end, and its piece is appended; the pieces between pairs of
    // crossings go before the first piece found so far that starts later.
    // A strip crossed other than 1, 2 or 4 times is reported as
    // "\n잘못된 계산 (IDX=%d)" (a crossing left without partner is dropped).
    static int GetVtxInterCntPts3(int n, const std::vector<TPolyVertex>& list, int m,
                                  const std::vector<DP4>& first, const std::vector<DP4>& second,
                                  std::vector<DP4>& pieces, std::vector<DP4>& stations);
    // The polyline cut into drawable pieces around the first m gaps (gap k
    // from gapPoints[k]'s first point at station gapStations[k].first to
    // its second point at gapStations[k].second, ordered by start). A
    // straight piece gives the geometry (start, end) and the information
    // (-1, next station, end); an arc piece (centre, start angle, end
    // angle: counter-clockwise, radians from +x) and (radius, next
    // station, end).
    static int GetVtxCntLineArc(int n, const std::vector<TPolyVertex>& list, int m,
                                const std::vector<DP4>& gapPoints,
                                const std::vector<DP4>& gapStations, std::vector<DP4>& geometry,
                                std::vector<DP4>& information);

    // -- Bulges, reversal and areas --

    // Bulge of the arc from P1 through P2 to P3; 0 for collinear points.
    static double getBulge(double x1, double y1, double x2, double y2, double x3, double y3);
    // Bulge of the piece of the polyline's segment under (x, y): from the
    // point to the segment's end (forward != 0) or from its start to the
    // point. 0 when the point is not on the polyline or the piece is empty.
    static double getBulgeByPL(const ZcDbPolyline* pl, double x, double y, int forward);
    // Appends in's vertices to out in reverse order with the bulges that
    // keep every arc's shape (|bulge| < 0.001 counts as straight; the last
    // vertex's bulge is not carried over). Returns out's length.
    static int reversePL(const std::vector<TPolyVertex>& in, std::vector<TPolyVertex>& out);
    // Area between two lines over the x-range both cover (x growing to the
    // right, y upward), split into aboveArea where the first line runs
    // above the second and belowArea where it runs below. 1 when measured,
    // 0 (both areas 0) for a list of fewer than 2 vertices or lines that do
    // not overlap in x by more than 0.001.
    static int CalcAreaCAD(const std::vector<TPolyVertex>& first,
                           const std::vector<TPolyVertex>& second, double& belowArea,
                           double& aboveArea);
    // Area of the polyline of the working database named by the handle
    // text: a ring's area, or for an open polyline the area between it and
    // the chord from its last vertex to its first. -1 when it has fewer
    // than 3 vertices (or names no readable polyline), -2 when two of its
    // segments cross.
    static double CalcPLArea(const wchar_t* handle);

    // ==== Cross sections, section files and quantity tables

    // ---- Tables rebuilt from drawn lines and texts (DP4Cell.h) -------------
    //
    // A table drawn with plain horizontal and vertical lines (within 0.001)
    // and single-line texts is rebuilt into its cells, merged ones included,
    // top row first and left to right. Lines closer than 0.001 count as one
    // grid line; a line separates two cells only where it spans the row by
    // itself. A cell's texts are those whose insertion point lies strictly
    // inside it, joined left to right on each text line and the lines from
    // the top, each line followed by "\n" when there are two or more.
    // Slanted lines, other entities and texts outside every cell are passed
    // over. On success cells holds exactly the rebuilt cells (none when the
    // lines close no cell) and the result is their number; on a failure
    // cells is left as it was.

    // The table inside the block definition of a block reference, in the
    // block's own coordinates. -1 when the reference cannot be opened, -2
    // when the object is no block reference, -3 when its block cannot be
    // opened. Everything is only read: a reference on a locked layer or in
    // a drawing open for reading serves as well.
    static int GetTblByBlock(ZcDbObjectId blockRef, std::vector<DP4CELL>& cells);
    // The table drawn by the entities of a selection set, in drawing
    // coordinates; lightweight polylines count as their straight segments.
    // -1 for an empty set, -2 when an entity's name names no object.
    static int GetTblByEntSet(const ads_name selectionSet, std::vector<DP4CELL>& cells);
    // Empties the list.
    static void clearDP4CELL(std::vector<DP4CELL>& cells);

    // ---- Section file converters -------------------------------------------
    //
    // Each writes a ground section file (ESC) beside its input: the input's
    // folder (paths may use \ or /; a bare name stays in the current
    // folder), its file name up to the last "." and ".ESC", replacing a file
    // of that name. Stations ascend, the points of a station ascend by
    // offset (ties keep their file order), repeated points are written once
    // wherever they stand in the input, and values are written with three
    // decimals. outputPath receives the ESC path (outputSize characters with
    // the terminator; the input path's length plus five always suffices)
    // only when the result is 1.
    //
    // Results: 1 when the ESC file was written whole (also when it holds
    // only its header: no point in the input); 0 when the input's file name
    // is empty or ends with "." (silently), when the ESC path does not fit
    // outputPath, when the ESC file would be the input itself (an input
    // named *.ESC in any letter case, or the same file by another path), when
    // the input cannot be opened ("ASC File Open Error" or "LOG File Open
    // Error" in a message box) or when the ESC file cannot be written (said
    // on the command line). Lines are read whatever their length; a value is
    // a number, optionally followed by a unit ("-1.234m"), and every line
    // that holds part of a point but gives none is named on the command line
    // with its line.

    // An instrument's section export: a line gives a point when "OFF:",
    // "Z:" and "No:" stand on it in this order ("Ch:", not used, may come
    // first); values run to the next label, "No:" to the first "-", blanks
    // inside them ignored. Stations within 1e-5 are one, stations within
    // 1e-3 of the one before share its station line; points within 1e-5 in
    // offset and elevation are one. An empty line stands between stations.
    static int ASC2ESC(const wchar_t* inputPath, wchar_t* outputPath, std::size_t outputSize);
    template <std::size_t N> static int ASC2ESC(const wchar_t* inputPath, wchar_t (&outputPath)[N])
    {
        return ASC2ESC(inputPath, outputPath, N);
    }
    // A survey log, blanks and tabs removed from each line: a point is a
    // "Chainage:" line and a "Differences:StrglOffset=" line (either order,
    // letter case ignored; a chainage may be written as kilometres "+"
    // metres) followed by a line holding each of "H=", "N=" and "E=" once;
    // a coordinate line holding them otherwise loses that point only. A
    // newer chainage or offset replaces one still waiting for coordinates.
    // "System1200Logfile-End" ends the reading. Chainages within 1e-3 are
    // one station; points within 1e-4 in offset and height are one. One
    // empty line follows the last station.
    static int LOG2ESC(const wchar_t* inputPath, wchar_t* outputPath, std::size_t outputSize);
    template <std::size_t N> static int LOG2ESC(const wchar_t* inputPath, wchar_t (&outputPath)[N])
    {
        return LOG2ESC(inputPath, outputPath, N);
    }
};

#endif // DRAFTING_DNXUTIL_H
