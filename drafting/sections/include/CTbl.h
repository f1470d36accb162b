// CTbl.h - the quantity table beside each cross section: a template of grid
// lines and texts in table units, the calculation items whose values its
// variable texts show, and one station's values to fill it with.
//
// Table units: the table's top left corner is (0, 0), x grows to the right
// and y upwards, so a table lies below y = 0. A text is either a literal
// label (VarNo -1) or a variable whose number says what it shows when drawn:
//   0..49   the value of the calculation item at that list position
//   50..89  no value (drawn as a zero value would be, see ZeroMode)
//   90..93  the station as a text of form 0..3 (GetStaStr)
//   94 |ground - design|, 95 ground, 96 design elevation at the centre line,
//   97 ground - design when positive else 0, 98 design - ground likewise,
//   99 the station's ExtraValue; 100 and more: 0.
// A variable's Text is its template, by convention "$" number "_" label
// ("$95_지반고"); drawn variable texts carry it under the key "TBL$".
//
// Every member is public and in this order: the section code reads and sets
// several directly. Other modules make and free the records through the
// Create / Delete pairs. Nothing here throws: memory running out ends an
// operation quietly with the counts still equal to the list lengths.
#ifndef DRAFTING_CTBL_H
#define DRAFTING_CTBL_H

#include <vector>

#include "CString.h"
#include "QVTypes.h"
#include "ZWDNXUtilW_export.h"

// One text of a table.
class ZWDNXUTILW_EXPORT CTblTxt {
public:
    double Height = 1.0; // table units
    double X = 0.0;      // insertion point, table units
    double Y = 0.0;
    int HMode = 0;          // host text modes: 0 left, 1 centre, 2 right
    int VMode = 0;          // 0 baseline, 1 bottom, 2 middle, 3 top
    int VarNo = -1;         // -1 literal; see the list at the top of this file
    int Extra = -1;         // kept in the definition file and copies; not drawn
    int Decimals = 3;       // of the drawn value and of station texts
    wchar_t Style[80] = {}; // stored and written, not used when drawing
    wchar_t Text[80] = {};  // the literal text, or the variable's template
};

// One calculation item: its list position in the table is what ties it to
// variable numbers and station values, not No.
class ZWDNXUTILW_EXPORT CTblAreaName {
public:
    int No = -1;
    int Flag = 0; // calculation code; -1: an item with no calculation
    wchar_t Name[80] = {};
};

// The values of one station, taken by value when a table is drawn.
class ZWDNXUTILW_EXPORT CTblInfo {
public:
    double Sta = 0.0; // the no-elevation value: the station gets no texts
    int Aux = 0;      // not read by the table code
    int ChainNo = 0;
    double ChainRest = 0.0;
    double ExtraValue = 0.0; // variable 99
    double GroundZ = 0.0;    // at the centre line
    double DesignZ = 0.0;
    double Values[50] = {}; // by calculation-item position
    wchar_t Note[80] = {};
    wchar_t StaText[80] = {};
};

// The table. It owns every record its lists point to. Copies are deep (the
// cross-section set that owns a table is copyable); Clone is the form that
// reports running out of memory instead of throwing.
class ZWDNXUTILW_EXPORT CTbl {
public:
    int NAreaNames = 0;
    std::vector<CTblAreaName*> AreaNames;
    int NLines = 0;
    std::vector<DP4*> Lines; // start x, start y, end x, end y; tag -1, ref 0
    int NTexts = 0;
    std::vector<CTblTxt*> Texts;
    int NTmpStr = 0;
    std::vector<CString> TmpStrList; // result of GetAreaNames, GetTblNames
    double StaInterval = 20.0;       // chain length of "No." station texts
    // Extents of the lines added since the line list was last empty; texts
    // take no part.
    double MinX = 0.0;
    double MinY = 0.0;
    double MaxX = 0.0;
    double MaxY = 0.0;
    // "기본계산항목" for the built-in items, else the path of an area-name
    // file.
    wchar_t CalcName[256] = {};
    // Where the insertion point lies on the table: T/M/B then L/M/R. Room
    // for the three characters a section's alignment text may hold.
    wchar_t Align[3] = L"TL";
    int StaForm = -1;       // station form last drawn, -1 none
    double Scale = 1.0;     // table units to drawing units
    double YFactor = 1.0;   // extra factor on vertical distances
    double TextScale = 1.0; // factor on every text height
    double TextSize = 1.0;  // in tenths: heights are multiplied by TextSize / 10
    // Extents of the lines as last drawn or measured, drawing units.
    double DrawMinX = 0.0;
    double DrawMinY = 0.0;
    double DrawMaxX = 0.0;
    double DrawMaxY = 0.0;
    // What a variable with a zero value (|v| < 1e-7) shows: 0 nothing,
    // positive ZeroText, negative the formatted value.
    int ZeroMode = -1;
    wchar_t ZeroText[5] = L"_";

    CTbl() = default;
    ~CTbl();
    // Deep copies; they throw std::bad_alloc when memory runs out (the
    // assignment then leaves the table as it was).
    CTbl(const CTbl& other);
    CTbl& operator=(const CTbl& other);
    // A deep copy, or null when memory runs out.
    CTbl* Clone() const;

    // Free the records of one list and empty it. ClearTblLine leaves the
    // extents as they were until the next line is added.
    void ClearTblAreaNames();
    void ClearTblLine();
    void ClearTblTexts();
    void ClearTmpStrList();

    // Appends a copy of the line (tag -1, ref 0) and widens the extents; the
    // first line into an empty list sets them from its start point first.
    void AddALine(DP4 line);
    // Appends a copy of the text; a VarNo of 999 or below 0 is stored as -1.
    void AddAText(CTblTxt text);

    // Replaces the items by the 15 built-in ones and names them
    // "기본계산항목".
    void GetDefaultCalcName();
    // The list position of the first item with this code, -1 when none.
    int GetNoByFlag(int flag) const;
    // Fill TmpStrList with the names of the items whose code is 0 or more,
    // or with the texts that begin with "$"; both return the count.
    int GetAreaNames();
    int GetTblNames();
    // Makes the table the built-in one: 22 lines, 10 texts, the built-in
    // CalcName; items, Align, scales and the zero setting are kept.
    void SetTableInfo();

    // The table definition file (8-bit text in the ANSI code page, read also
    // as UTF-8 when it is, with or without the byte-order mark). Read: 1, or
    // 0 with the table unchanged when the file is missing, is not a table
    // definition file or is malformed: a field that is not a plain decimal
    // number (nan, inf, 1e999, "1x"), a record cut short, a line that is not
    // text (each with a message on the command line, naming the line).
    // Write: 1, or 0 when the file cannot be created or the
    // table holds a style name with a comma, which the format cannot carry.
    int ReadTableInfo(const wchar_t* path);
    int WriteTableInfo(const wchar_t* path) const;
    // The area-name file (*.TFG): read from the path in CalcName, written
    // to path, read as the definition file is. Read: 1, or 0 with the items
    // unchanged when the file is missing, is not an area-name file or is
    // malformed (a message names the line). Write: 1, or 0
    // when the file cannot be created or a name holds a comma (a comma ends
    // the name in the file); an existing file is then left as it was.
    int ReadAreaName();
    int WriteAreaName(const wchar_t* path) const;

    // Places the grid lines with the insertion point at (x, y) as Align
    // says, drawing them when draw is not 0 (layer null or empty:
    // "_TblLine"); the drawn extents are set in either case (to the
    // no-elevation value for a table without lines).
    void DrawATblLine(double x, double y, const wchar_t* layer, int draw);
    // Draws the texts for one station (layer null or empty: "_TblText");
    // nothing when draw is 0 or the station has no value.
    void DrawATblText(double x, double y, const wchar_t* layer, CTblInfo info, int draw);
    // The station as text: form 0 "1K+523.40", 1 "No.76+3.40", 2 "+3.40",
    // 3 "1523.40" (interval 20, 2 decimals); forms 1 and 2 write "No.76"
    // for a station on a chain. Decimals 0..4; any other number gives 2
    // (form 3: 3). A rest that rounds to a whole interval counts as the
    // next chain (or kilometre).
    static void GetStaStr(CString& out, double station, double interval, int decimals, int form);

private:
    void copyFrom(const CTbl& other);
    void swapWith(CTbl& other) noexcept;
    void clearAll();
};

// The factories: null when memory runs out; the delete functions take null.
ZWDNXUTILW_EXPORT CTbl* CreateCTbl();
ZWDNXUTILW_EXPORT void DeleteCTbl(CTbl* table);
ZWDNXUTILW_EXPORT CTblTxt* CreateCTblTxt();
ZWDNXUTILW_EXPORT void DeleteCTblTxt(CTblTxt* text);
ZWDNXUTILW_EXPORT CTblInfo* CreateCTblInfo();
ZWDNXUTILW_EXPORT void DeleteCTblInfo(CTblInfo* info);
ZWDNXUTILW_EXPORT CTblAreaName* CreateCTblAreaName();
ZWDNXUTILW_EXPORT void DeleteCTblAreaName(CTblAreaName* item);

#endif // DRAFTING_CTBL_H
