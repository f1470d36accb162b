// ZcEd.h - the drawing editor: command line, prompts, selection sets,
// system variables, commands from code, coordinate systems, temporary
// graphics, the virtual viewport, ESC polling, the status-bar progress
// meter and the window-message filters.
//
// Every function works on the running host (host::Application, HostApp.h)
// and its current document; without a running host they return RTERROR (or
// the failing value of their type) and do nothing.
//
// Coordinates: world (WCS, 0), the drawing's user coordinate system (UCS, 1;
// ZcDbDatabase::setUcs, the world system by default) and display
// coordinates (DCS, 2), which are measured from the view's target point
// along the world axes (the views look straight down). Points typed at a
// prompt and handed back by the prompt functions are user coordinates, as
// the platform's are; the view variables VIEWCTR, TARGET and VIEWDIR are
// user coordinates too. Angles handed to and from the editor are radians
// counter-clockwise from the x axis; typed angles are degrees.
//
// Answers come one per line from the user interface (HostUi.h): points as
// "x,y" or "x,y,z", "@dx,dy" relative to the last point, "@d<a" polar
// (a in degrees); numbers in C notation with a point; Enter is a blank line;
// the end of the input is a cancel (RTCAN).
#ifndef HOST_ZCED_H
#define HOST_ZCED_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "HostFunctionRef.h"
#include "HostWindow.h"
#include "ZcDbCore.h"
#include "host_export.h"

class ZcDbEntity;
class ZcDbViewTableRecord;
class ZcDbViewport;

typedef ads_real ads_matrix[4][4];

// ---------------------------------------------------------------------------
// Command line.

// Prints by the wide-printf rules (in a wide format %s takes a wide string);
// returns RTNORM. Without a running host the text goes to standard output.
HOST_EXPORT int zcutPrintf(const wchar_t* format, ...);
HOST_EXPORT int zcedPrompt(const wchar_t* text);
// A message box with the OK button and the host's name as caption.
HOST_EXPORT int zcedAlert(const wchar_t* text);

// ---------------------------------------------------------------------------
// Prompts. Results: RTNORM answered, RTNONE Enter (when allowed), RTCAN
// cancelled or end of input, RTKWORD a keyword or (with RSG_OTHER) any typed
// text, to be read with zcedGetInput; RTERROR without a running host. An
// answer that does not fit the prompt prints why and asks again.

// Input controls of zcedInitGet (they hold for the next prompt only).
#define RSG_NONULL 0x0001 // Enter is not accepted
#define RSG_NOZERO 0x0002 // zero is not accepted
#define RSG_NONEG 0x0004  // negative numbers are not accepted
#define RSG_NOLIM 0x0008  // points outside the limits are accepted
#define RSG_GETZ 0x0010   // a z value is asked for
#define RSG_DASH 0x0020   // dashed rubber band
#define RSG_2D 0x0040     // distances in the plan only
#define RSG_OTHER 0x0080  // any typed text is returned as RTKWORD
#define RSG_DDISTFIRST 0x0100
#define RSG_TRACKUCS 0x0200
#define RSG_NOORTHOZ 0x0400
#define RSG_NOOSNAP 0x0800
#define RSG_NODDIST 0x1000

// Keyword list: words separated by blanks, "_" then the same number of
// global words optionally. A word's capital letters (or all of it when it
// has none) are the shortest abbreviation accepted; case is ignored.
// zcedGetKword and zcedGetInput return the global word when there is one.
HOST_EXPORT int zcedInitGet(int val, const wchar_t* keywordList);
HOST_EXPORT int zcedGetPoint(const ads_point basePt, const wchar_t* prompt, ads_point result);
HOST_EXPORT int zcedGetCorner(const ads_point basePt, const wchar_t* prompt, ads_point result);
// A number, or a point: the distance from basePt (or from a second point
// asked for when there is no basePt).
HOST_EXPORT int zcedGetDist(const ads_point basePt, const wchar_t* prompt, ads_real* result);
// Degrees typed give radians; a point gives the angle from basePt.
HOST_EXPORT int zcedGetAngle(const ads_point basePt, const wchar_t* prompt, ads_real* result);
HOST_EXPORT int zcedGetOrient(const ads_point basePt, const wchar_t* prompt, ads_real* result);
HOST_EXPORT int zcedGetReal(const wchar_t* prompt, ads_real* result);
// A whole number from -32768 to 32767.
HOST_EXPORT int zcedGetInt(const wchar_t* prompt, int* result);
// The whole answer line (cronly is accepted and has no effect: an answer is
// always a whole line). The text is cut to bufLen - 1 characters.
HOST_EXPORT int zcedGetString(int cronly, const wchar_t* prompt, wchar_t* result,
                              std::size_t bufLen);
HOST_EXPORT int zcedGetKword(const wchar_t* prompt, wchar_t* result, std::size_t bufLen);
// The keyword or text of the last RTKWORD result.
HOST_EXPORT int zcedGetInput(wchar_t* result, std::size_t bufLen);
template <std::size_t N>
inline int zcedGetString(int cronly, const wchar_t* prompt, wchar_t (&result)[N])
{
    return zcedGetString(cronly, prompt, result, N);
}
template <std::size_t N> inline int zcedGetKword(const wchar_t* prompt, wchar_t (&result)[N])
{
    return zcedGetKword(prompt, result, N);
}
template <std::size_t N> inline int zcedGetInput(wchar_t (&result)[N])
{
    return zcedGetInput(result, N);
}
// Picks the entity nearest to the answered point within the pick box
// (PICKBOX pixels of the current view): its nearest drawn geometry counts,
// and of entities as near as the point is known, the topmost in draw order.
// A typed point is known to half a unit of its last digit ("5310.25,3240.5"
// to 0.005), whatever the view. RTERROR when nothing is there, RTNONE for
// Enter.
HOST_EXPORT int zcedEntSel(const wchar_t* prompt, ads_name entity, ads_point pickedPoint);
// zcedEntSel for a command that takes one kind of entity (a boundary, a
// segment): the entities accepts() refuses are passed over as if they were
// not drawn, so that a text, a hatch or a face over the entity meant does
// not take its pick. RTNORM: picked holds the nearest entities of the kind,
// every one as near as the point is known, the topmost in draw order first
// (the caller decides between several), and same, when given, how near
// two outlines may lie and still be one to this pick (hostOutlinesCoincide);
// an answered entity name gives that entity. RTREJ: only entities of other
// kinds lie there (or the name names one). RTERROR when nothing is there;
// RTNONE, RTCAN and RTKWORD as for zcedEntSel.
HOST_EXPORT int hostEntSelOfKind(const wchar_t* prompt,
                                 host::FunctionRef<bool(const ZcDbEntity&)> accepts,
                                 std::vector<ZcDbObjectId>& picked, ads_point pickedPoint,
                                 double* same = nullptr);
// Whether the plan outlines of two entities coincide along the whole of
// both: every point of each lies within the distance of the other's, in
// whatever direction, from whatever vertex and with whatever vertices
// between their corners they were drawn (a parcel traced over another).
// False when either has no outline.
HOST_EXPORT bool hostOutlinesCoincide(const ZcDbObjectId& a, const ZcDbObjectId& b, double within);
// The command refuses the answer it was given last (a pick that names two
// boundaries where one is asked, say) and will ask again: prints message as
// zcutPrintf does and, when that answer was a line of the input, counts the
// line as refused, so that a script that goes on past it ends with the
// status of one gone astray.
HOST_EXPORT void hostRefuseAnswer(const wchar_t* message);
// The number of the invoked function; the host defines none: RTERROR.
HOST_EXPORT int zcedGetFunCode();

// ---------------------------------------------------------------------------
// Selection sets, over the model space of the current document, by geometry
// and independent of the view. Modes of zcedSSGet ("_" in front is ignored):
//   null or ""  the user selects at "Select objects:" (points, W, C, WP, CP,
//               F, ALL, L, P, R, A, Enter to end)
//   ":S"        the same, ending after the first successful choice
//   "X"         every entity passing the filter
//   "W", "C"    window / crossing between the points pt1 and pt2
//   "WP", "CP", "F"  window / crossing polygon, fence: pt1 is a resbuf chain
//               of RTPOINT or RT3DPOINT points
//   "L", "P"    the last entity made, the previous selection
//   "."         the entity picked at pt1
// Filter lists: group codes 0 type, 2 block name, 6 linetype, 7 text style,
// 8 layer, 62 colour, 1001 application, 10 11 points, 38 39 40 reals, 67,
// 410, any other code through the entity's definition list; strings match
// as wildcard patterns ignoring case ("*", "?", "#", "@", ".", "[..]", "~",
// "`", "," alternatives); -4 with "<OR" "OR>" "<AND" "AND>" "<NOT" "NOT>"
// "<XOR" "XOR>" and the relational tests "=", "!=", "/=", "<>", "<", "<=",
// ">", ">=", "*", "&", "&=" (for points one test per coordinate, "<,<,*").
// Results: RTNORM with a new set, RTERROR when nothing was selected or the
// arguments are wrong, RTCAN when the user cancelled; RTREJ for a malformed
// filter list.
HOST_EXPORT int zcedSSGet(const wchar_t* mode, const void* pt1, const void* pt2,
                          const resbuf* filter, ads_name selectionSet);
HOST_EXPORT int zcedSSFree(const ads_name selectionSet);
HOST_EXPORT int zcedSSLength(const ads_name selectionSet, std::int32_t* length);
HOST_EXPORT int zcedSSLength(const ads_name selectionSet, long* length);
HOST_EXPORT int zcedSSName(const ads_name selectionSet, long index, ads_name entity);
// Adds the entity (may be null) to the set (null: a new set); result names the set.
HOST_EXPORT int zcedSSAdd(const ads_name entity, const ads_name selectionSet, ads_name result);
HOST_EXPORT int zcedSSDel(const ads_name entity, const ads_name selectionSet);
HOST_EXPORT int zcedSSMemb(const ads_name entity, const ads_name selectionSet);

// ---------------------------------------------------------------------------
// System variables. Names ignore case. Results: RTNORM; RTERROR for a name
// that is no system variable; RTREJ for a read-only variable or a value of
// the wrong type or out of range. A string result is a new string the
// caller releases with zcutDelString.
HOST_EXPORT int zcedGetVar(const wchar_t* name, resbuf* result);
HOST_EXPORT int zcedSetVar(const wchar_t* name, const resbuf* value);

// ---------------------------------------------------------------------------
// Commands from code. The list holds the command name and then its answers
// (RTSTR text, "" for Enter; RTSHORT, RTLONG, RTREAL numbers; RTPOINT and
// RT3DPOINT points given as const double*; RTENAME entity names and RTPICKS
// selection sets as const ads_name; "\\" waits for an answer from the user),
// ended by RTNONE or 0. A command that asks for more than the list holds is
// cancelled; answers left over start the next command. With CMDECHO 0 the
// commands' prompts are not written. Results: RTNORM, RTCAN (cancelled),
// RTERROR (unknown command, malformed list).
HOST_EXPORT int zcedCommand(int rtype, ...);
HOST_EXPORT int zcedCmd(const resbuf* list);

// ---------------------------------------------------------------------------
// Coordinate systems: from and to are RTSHORT 0 (WCS), 1 (UCS), 2 (DCS) or an
// RTENAME (the entity's coordinate system, world here); disp non-zero
// translates a displacement (turned by the user system's axes, without its
// origin or the target offset).
HOST_EXPORT int zcedTrans(const ads_point point, const resbuf* from, const resbuf* to, int disp,
                          ads_point result);

// ---------------------------------------------------------------------------
// Temporary graphics: vectors kept in a list of the current document that
// a redraw, a regeneration or a change of view clears. Colour -1 draws in
// the opposite of the background, hl non-zero highlighted.
HOST_EXPORT int zcedGrDraw(const ads_point from, const ads_point to, int color, int hl);
// A chain of (RTSHORT colour) and pairs of RTPOINT / RT3DPOINT points, each
// pair a vector in the last colour given; mat (may be null) transforms them.
HOST_EXPORT int zcedGrVecs(const resbuf* vectors, ads_matrix mat);
// entity null: redraws the whole view (clearing the temporary graphics);
// otherwise modes 1 show, 2 hide, 3 highlight, 4 unhighlight the entity.
HOST_EXPORT int zcedRedraw(const ads_name entity, int mode);

// ---------------------------------------------------------------------------
// ESC polling: 1 when the user pressed ESC since the last poll.
HOST_EXPORT int zcedUsrBrk();
HOST_EXPORT Zcad::ErrorStatus zcedUpdateDisplayPause(bool pause);
HOST_EXPORT bool zcedIsUpdateDisplayPaused();
HOST_EXPORT void zcedUpdateDisplay();

// ---------------------------------------------------------------------------
// The virtual viewport: centre and height (VIEWCTR, VIEWSIZE) over a fixed
// screen (SCREENSIZE, 1600 x 1000 pixels).
// Makes the view current: centre = target + centre point of the record (in
// display coordinates), height as recorded, or width / aspect ratio when
// that is larger. vp must be null. eInvalidInput for a height or width that
// is not positive and finite.
HOST_EXPORT Zcad::ErrorStatus zcedSetCurrentView(ZcDbViewTableRecord* view, ZcDbViewport* vp);
// The current view as a record (centre, height, width, target, direction,
// twist, lens, clipping); zcedSetCurrentView of it restores it exactly.
HOST_EXPORT Zcad::ErrorStatus zcedGetCurrentView(ZcDbViewTableRecord& view);
// Writes the current view into the "*Active" record of the viewport table.
HOST_EXPORT Zcad::ErrorStatus zcedVports2VportTableRecords();
// Takes the view from the "*Active" record.
HOST_EXPORT Zcad::ErrorStatus zcedVportTableRecords2Vports();

// ---------------------------------------------------------------------------
// Status-bar progress meter: 0 when shown, -1 without a running host.
HOST_EXPORT int zcedSetStatusBarProgressMeter(const wchar_t* label, int minPos, int maxPos);
HOST_EXPORT int zcedSetStatusBarProgressMeterPos(int pos);
HOST_EXPORT void zcedRestoreStatusBar();

// ---------------------------------------------------------------------------
// Windows of the host and the window-message filters. A filter sees every
// message the host sends to its windows before it is handled; a non-zero
// result swallows the message. Registering a filter twice keeps one entry.
typedef BOOL (*ZcedFilterWinMsgFn)(MSG* msg);
HOST_EXPORT bool zcedRegisterFilterWinMsg(const ZcedFilterWinMsgFn filter);
HOST_EXPORT bool zcedRemoveFilterWinMsg(const ZcedFilterWinMsgFn filter);
HOST_EXPORT CMDIFrameWnd* zcedGetZcadFrame();
HOST_EXPORT CWnd* zcedGetZcadDwgView();
HOST_EXPORT HWND zdsw_zcadMainWnd();
HOST_EXPORT HWND zdsw_zcadDocWnd();

// ---------------------------------------------------------------------------
// Colours and text.
// Tabs of the colour dialog (only the index colours are offered here).
#define ZCED_COLOR_TAB_ACI 1
#define ZCED_COLOR_TAB_TRUE 2
#define ZCED_COLOR_TAB_BOOK 4
// Asks for an index colour (1..255; 0 by block and 256 by layer when
// allowMetaColor). True when the user confirmed.
HOST_EXPORT bool zcedSetColorDialog(int& color, bool allowMetaColor, int currentLayerColor);
HOST_EXPORT bool zcedSetColorDialogTrueColor(ZcCmColor& color, bool allowMetaColor,
                                             const ZcCmColor& currentLayerColor,
                                             int tabs = ZCED_COLOR_TAB_ACI | ZCED_COLOR_TAB_TRUE |
                                                        ZCED_COLOR_TAB_BOOK);
// The RGB value (0x00BBGGRR) of an ACI colour 0..255; 0 outside.
HOST_EXPORT COLORREF zcedGetRGB(int color);
// Corners of a text described by a definition list ((1 text) (40 height)
// (41 width factor) (7 style) ...) relative to its insertion point, by the
// fixed font model; RTNORM, RTERROR without text.
HOST_EXPORT int zcedTextBox(const resbuf* definition, ads_point lowerLeft, ads_point upperRight);
// Initialises the host's dialog library for a module; nothing to do here.
HOST_EXPORT void InitZcUiDLL();

#endif // HOST_ZCED_H
