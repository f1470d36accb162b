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
class ZcDbSortentsTable;
class ZcDbViewTableRecord;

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
    // the host's status numbers (0 success, 22 name not found, 23 name
    // exists, 93 append refused), 6 when memory runs out and -5001 (RTERROR)
    // for any other failure. Nothing throws.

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
    // write or of setting the data; -5001 on an exception. The chain stays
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
    // The status of writing the data back, 6 when memory runs out, or the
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
    // the entity is in the drawing with its whole tag; 6 when it cannot be
    // allocated; -5001 for degenerate geometry, an unusable argument, a
    // missing db or block, or a refusal of the host. Nothing half made
    // stays behind.

    static int createPoint(double x, double y, double z, const wchar_t* layer, CadSrc code,
                           const wchar_t* app, const wchar_t* id, const wchar_t* block,
                           ZcDbDatabase* db);
    // -5001 when the ends are less than 1e-8 apart.
    static int createLine(double x1, double y1, double z1, double x2, double y2, double z2,
                          const wchar_t* layer, CadSrc code, const wchar_t* app, const wchar_t* id,
                          const wchar_t* block, ZcDbDatabase* db);
    // Circle and arc (counter-clockwise from the start to the end angle) in
    // the plan; -5001 for a radius that is not positive.
    static int createCircle(double cx, double cy, double cz, double radius, const wchar_t* layer,
                            CadSrc code, const wchar_t* app, const wchar_t* id,
                            const wchar_t* block, ZcDbDatabase* db);
    static int createArc(double cx, double cy, double cz, double radius, double startAngle,
                         double endAngle, const wchar_t* layer, CadSrc code, const wchar_t* app,
                         const wchar_t* id, const wchar_t* block, ZcDbDatabase* db);
    // Lightweight polylines of at least 2 vertices (fewer: -5001), closed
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
    // centre to p3, in the plane of the user system. -5001 when p1 and p2
    // coincide or p3 lies farther from the centre than p1.
    static int createEllipse(const double p1[3], const double p2[3], const double p3[3],
                             const wchar_t* layer, CadSrc code, const wchar_t* app,
                             const wchar_t* id, const wchar_t* block, ZcDbDatabase* db);
    // An aligned dimension between the extension-line points x1 and x2 with
    // its dimension line through dimLine, and text (null or "": the
    // measurement). A size of at least 1e-6 in magnitude sets the
    // dimension's own arrow size (half of it), text gap (a fifth), text
    // height, extension beyond the dimension line and offset from the
    // points (the size). -5001 when x1 and x2 are less than 1e-8 apart.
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
    // is off for the call. -5001 also for a null or empty text, for fit on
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
    // is taken (nothing changes), the host's status, -5001 on an exception.
    static int createBlockRecord(const wchar_t* name, const double origin[3], ZcDbDatabase* db);
    // 0 with the block's id; 22 when db has no such block.
    static int getBlockObjId(const wchar_t* name, ZcDbObjectId& id, ZcDbDatabase* db);
    // Erases a block definition (the host refuses one still referred to).
    static int delBlock(const wchar_t* name, ZcDbDatabase* db);
    // The text style of the drawing; 0, 22, or -5001 when there is no drawing.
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
    // The text of a TEXT (1) or MTEXT (2, its contents with formatting
    // codes) entity; 0 otherwise or when it is empty. Buffer of 256.
    static int GetTextInfo(const wchar_t* handle, wchar_t* text);
    // 1 for a text, 2 for a multi-line text (its plain text), -5001 for
    // another entity, or the host's open status. Buffer of 256.
    static int GetTextInfoByObjId(const ZcDbObjectId& id, wchar_t* text);
    // Replaces the text of a TEXT (a formatted multi-line string such as
    // "{\fArial;Hello}" becomes its plain runs) or the contents of an MTEXT.
    // The host's status; 0 for an MTEXT or another entity; -5001 on an
    // exception.
    static int changeText(const ZcDbObjectId& id, const wchar_t* text);
    // Letter case of the ASCII letters of a text or multi-line text: mode 0
    // upper, 1 lower, 2 the first lower-case letter raised, 3 swapped; the
    // formatting codes of a multi-line text stay. Results as changeText.
    static int changeTextUpDn(const ZcDbObjectId& id, int mode);
    // Arithmetic on the number that begins a text, the rest kept: mode -1
    // subtracts value, 0 puts value in its place, 1 adds it. decimals -1
    // keeps the number's own decimals, -9 writes none, others as nFormat.
    // The host's status; -5001 when the entity is no text, its text does
    // not begin with a number, or the mode is another.
    static int changeNumberText(const ZcDbObjectId& id, double value, int decimals, int mode);
    // The colour index of the layer (letter case ignored; the layer "0" is
    // never matched), also in colour; -1 when not found.
    static int GetLayerColor(const wchar_t* layer, int& colour);
    // Gives every layer of that name (letter case ignored) the colour.
    static void SetLayerColor(const wchar_t* layer, int colour);
    // Makes the layer current, making it when missing. 0, or -5001.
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
    // -5001; on the LT edition of the host an integer or real variable that
    // the host refuses is set by command instead.

    static int setIntVar(const wchar_t* name, short value);
    // The value, or -5001 when it cannot be read.
    static short getIntVar(const wchar_t* name);
    // A new copy the caller releases with zcutDelBuffer; null when it
    // cannot be read.
    static wchar_t* getStringVar(const wchar_t* name);
    static int setStringVar(const wchar_t* name, const wchar_t* text);
    static int setRealVar(const wchar_t* name, double value);
    // The value, or -5001.0.
    static double getRealVar(const wchar_t* name);
    static int setPointVar(const wchar_t* name, double x, double y, double z);
    // 0 with the point (a 2D point with z 0); -5001 with (0, 0, 0) and a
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
    // in model space of the drawing. 0 (and id when asked), 6, or -5001.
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

    // ==== Cross sections, section files and quantity tables
};

#endif // DRAFTING_DNXUTIL_H
