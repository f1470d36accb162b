// QVTagging.h - the QUARVELO extended-data block of survey points and
// segments, and the attribute bits of survey points.
//
// Every entity the suite makes carries one group of the registered
// application QUARVELO:
//   (1001 "QUARVELO") (1002 "{") (1000 "KEY=value") ... (1002 "}")
// Survey POINTs carry "CODE=", "PNO=" and "ATTRIB=" (no SOURCE entry);
// segment LINEs carry "SOURCE=100", "PT1=", "PT2=" and "BRK=". The
// entity-source codes themselves are in CadSrc.h of the utility library. The
// layouts are stored in drawings: the builders and readers here are the one
// place that knows them, so that writers and readers cannot drift apart.
#ifndef SITE_QVTAGGING_H
#define SITE_QVTAGGING_H

#include <string>

#include "CadSrc.h"
#include "QVTypes.h"
#include "ZWQVSite_export.h"
#include "ZcDbCore.h"

// Attribute bits of a survey point (SurvPoint::attrib, "ATTRIB=" of its
// block; the terrain model copies them into its own point records). A point
// "has" a mask when all bits of the mask are set.
enum SurvPointAttrib : int {
    attrNoTin = 0x1,     // left out of the terrain model (duplicate check, user setting)
    attrCloseRun = 0x2,  // connection by code closes the run back to its first point
    attrNoConnect = 0x4, // left out of connection by code
    attrMultiCode = 0x8, // the code holds two codes joined by "+"
    attrPurge = 0x80,    // marked for removal
    attrPurge2 = 0x100,  // added by the triangulation (a Steiner point)
};

// The attribute word the triangulation gives the points it adds
// (attrPurge2 | attrNoConnect).
inline constexpr int kAttribSteiner = 260;

// Layer of survey points without a code.
inline constexpr const wchar_t* kNoCodeLayer = L"NOCODE";

// Recomputes attrMultiCode of an attribute word from a code: cleared, then
// set when the code has at least 3 characters and splitting it at "+" gives
// at least two non-empty parts ("A+B", "A++B"; not "A+", "+B", "AB"). A null
// code counts as empty.
ZWQVSITE_EXPORT int qvMultiCodeAttrib(const wchar_t* code, int attrib);

// The survey-point block: (1001 app) (1002 "{") (1000 "CODE=" code)
// (1000 "PNO=" number) (1000 "ATTRIB=%d") (1002 "}"). Null texts give empty
// values; a null app means QUARVELO. The caller releases the chain with
// zcutRelRb; null when memory runs out.
ZWQVSITE_EXPORT resbuf* qvPointXData(const wchar_t* app, const wchar_t* code,
                                     const wchar_t* pointNo, int attrib);

// Reads a survey-point block (the chain of one application, from its 1001
// item on; items of other kinds are passed over) into code (at most 32
// characters), pointNo (at most 15) and attrib of pt; nothing else of pt
// changes. Current form: "KEY=value" strings, the value ending at the end or
// at a line feed, keys matched exactly (a key met twice takes the later
// value; unknown keys are ignored). Older form, read and never written: a
// string "CODE" followed by a 1000 string, "PNO" followed by a 1071 integer
// or a 1000 string, "ATTRIB" (accepted only after both) followed by a 1071
// integer. Returns true when the block reads; false when an older-form key
// lacks its value or ATTRIB comes too early (pt is then partly filled).
ZWQVSITE_EXPORT bool qvReadPointXData(const resbuf* chain, SurvPoint& pt);

// The segment block: (1001 app) (1002 "{") (1000 "SOURCE=100")
// (1000 "PT1=" handle) (1000 "PT2=" handle) (1000 "BRK=0" or "BRK=1")
// (1002 "}"). Released by the caller with zcutRelRb.
ZWQVSITE_EXPORT resbuf* qvSegmentXData(const wchar_t* app, const wchar_t* pt1Handle,
                                       const wchar_t* pt2Handle, bool brk);

// Reads a segment block into the point handles and brk of rec (the line
// handle is the caller's): "PT1=", "PT2=" (which completes the record),
// "BRK=" (true exactly when the character after "=" is '1'); the older form
// "PT1" / "PT2" takes the handle from the next item, which must be a 1005
// group. Returns 0 complete, 5000 when no second point was read (also when
// an older-form key lacks its 1005 item).
[[nodiscard]] ZWQVSITE_EXPORT int qvReadSegmentXData(const resbuf* chain, ConnectData& rec);

// Splits "KEY=value" at its first "=": key before it, value after it up to
// the end or to a line feed. False (outputs untouched) when there is no "=".
ZWQVSITE_EXPORT bool qvSplitEntry(const wchar_t* entry, std::wstring& key, std::wstring& value);

#endif // SITE_QVTAGGING_H
