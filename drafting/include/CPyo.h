// CPyo.h - the grid table: text cells on a grid of columns and rows, drawn
// as grid lines, single-line texts and solid hatches (the legend tables of
// the terrain and slope plug-in), and saved as comma-separated text.
//
// Table units have their origin at the table's top-left corner: x grows to
// the right, rows grow downward (negative y). A table point (tx, ty) is drawn
// at (Scale * tx + x, Scale * ty * YScale + y) for the insertion point (x, y)
// given to a drawing operation (world coordinates). Other modules make and
// free tables only through CreateCPyo and DeleteCPyo. The members of both
// classes are public and in this order because callers in other modules
// read and write them directly (TextScale before drawing, LineMinY after
// SetLines).
//
// Use: CreateCPyo; optionally TextScale (Scale, YScale, TextBase); SetColRow;
// the cell setters; AutoWid or the width and height setters; SetLines (after
// the last change of a width or height); DrawCellsHatch, DrawPyoLines and
// DrawCells at one insertion point; LineMinY; DeleteCPyo.
#ifndef DRAFTING_CPYO_H
#define DRAFTING_CPYO_H

#include <vector>

#include "QVTypes.h"
#include "ZWDNXUtilW_export.h"

// One cell, a plain value.
class ZWDNXUTILW_EXPORT CHanKan {
public:
    int Col = -1;
    int Row = -1;
    DP4 Rect;            // left x, top y, right x, bottom y (table units; set by SetLines)
    double ColWid = 3.0; // width of the cell's column
    double RowHt = 1.5;  // height of the cell's row
    double TextHt = 1.0; // text height before TextScale and TextBase
    double TextX = 0.0;  // text point (table units; the cell's centre after SetLines)
    double TextY = 0.0;
    double Rot = 0.0; // kept; texts are drawn unrotated
    int HorzMode = 1; // the host's text modes (centre, middle)
    int VertMode = 2;
    int Reserved1 = -1;
    int Reserved2 = -1;
    int Fp = 3;
    int Hatch = -1;            // ACI colour of the cell's solid fill; negative: none
    wchar_t FontName[80] = {}; // text style; empty: the drawing's current one
    wchar_t aText[80] = {};    // the cell's text
    wchar_t Lay[80] = L"0";    // layer of the text; empty: "_PyoText"
    wchar_t Align[4] = L"MM";  // kept; it does not change the modes
};

class ZWDNXUTILW_EXPORT CPyo {
public:
    int LineCount = 0;
    std::vector<DP4*> Lines; // start x, y, end x, y (table units); owned
    int CellCount = 0;
    std::vector<CHanKan*> Cells; // cell (col, row) at col * RowCount + row; owned
    int ColCount = 0;
    int RowCount = 0;
    double Scale = 1.0;     // factor on every drawn coordinate
    double YScale = 1.0;    // further factor on drawn y
    double TextScale = 1.0; // factor on every drawn text height
    double TextBase = 10.0; // text heights are also multiplied by TextBase / 10
    double LineMinX = 0.0;  // extents of the grid lines (table units)
    double LineMinY = 0.0;  // after SetLines: minus the sum of the row heights
    double LineMaxX = 0.0;
    double LineMaxY = 0.0;
    double DrawMinX = 0.0; // extents of the grid lines as last drawn (drawing units)
    double DrawMinY = 0.0;
    double DrawMaxX = 0.0;
    double DrawMaxY = 0.0;

    CPyo() = default;
    ~CPyo();
    CPyo(const CPyo&) = delete;
    CPyo& operator=(const CPyo&) = delete;

    // Starts over with cols x rows cells of the initial values, column by
    // column; none when either count is 0 or less. Always 1.
    int SetColRow(int cols, int rows);
    // Widths and heights of every cell, or of one column or row; 0 without
    // cells or for an index outside the grid, else 1.
    int SetColWid(double w);
    int SetRowHt(double h);
    int SetColWid(int col, double w);
    int SetRowHt(int row, double h);
    // Of cell (col, 0) and cell (0, row); 0.0 without cells or out of range.
    double GetColWid(int col);
    double GetRowHt(int row);

    // Cell members by (col, row). Each returns 0 (0.0) and changes nothing
    // without cells or for a cell outside the grid, else 1 or the value. A
    // text longer than the member holds (79 characters, 3 for Align) is
    // cut; the getters' buffers hold the member's size.
    int SetLay(int col, int row, const wchar_t* text);
    int GetLay(int col, int row, wchar_t* buffer);
    int SetFontName(int col, int row, const wchar_t* text);
    int GetFontName(int col, int row, wchar_t* buffer);
    int SetaText(int col, int row, const wchar_t* text);
    int GetaText(int col, int row, wchar_t* buffer);
    int SetAlign(int col, int row, const wchar_t* text);
    int GetAlign(int col, int row, wchar_t* buffer);
    int SetRot(int col, int row, double rot);
    double GetRot(int col, int row);
    int SetFp(int col, int row, int fp);
    int GetFp(int col, int row);
    int SetHatch(int col, int row, int colour);
    int GetHatch(int col, int row, int& colour);

    // Each column as wide as 1.2 times its widest text, measured at the
    // height the text is drawn with and brought back to table units; a
    // column of empty texts gets 0.
    void AutoWid();
    // The grid lines (verticals left to right, then horizontals top to
    // bottom), each cell's rectangle and centred text point, and the line
    // extents, from the widths of row 0 and the heights of column 0. A grid
    // whose cells do not match its counts gets only what its cells give.
    void SetLines();
    // Appends a line (start x, y, end x, y of line) and widens the extents.
    void AddALine(const DP4& line);
    // Appends a copy of the cell without its hatch; the counts stay.
    void AddACell(const CHanKan& cell);
    void ClearPyoLines();
    void ClearCells();

    // Drawing at the insertion point (x, y), each only when draw is not 0
    // (DrawPyoLines sets the drawn extents in any case): the grid lines as
    // untagged LINEs on "_PyoLine"; the non-empty cell texts as TEXTs on the
    // cell's layer ("_PyoText" when empty) at the cell's centre, of height
    // TextHt x TextScale x TextBase / 10, by layer colour; the cells with a
    // hatch colour as untagged SOLID hatches on "_PYOHATCH". Layers are made
    // with colour 7. The second DrawCells form puts key=value into each
    // text's tag of app (null: QUARVELO).
    void DrawPyoLines(double x, double y, int draw);
    void DrawCells(double x, double y, int draw);
    void DrawCells(double x, double y, const wchar_t* key, const wchar_t* value, const wchar_t* app,
                   int draw);
    void DrawCellsHatch(double x, double y, int draw);

    // The cell texts, row by row, as comma-separated text in the ANSI code
    // page with CR LF line ends; a text holding a comma, a quote or a line
    // end is quoted ("...", quotes doubled), so that the columns stay. An
    // existing file is replaced. false for a table without cells or a file
    // that cannot be written.
    bool SaveCVS(const wchar_t* path);

private:
    CHanKan* cell(int col, int row) const;
    void layOut();
};

ZWDNXUTILW_EXPORT CPyo* CreateCPyo();
ZWDNXUTILW_EXPORT void DeleteCPyo(CPyo* table);
ZWDNXUTILW_EXPORT void DeleteCHanKan(CHanKan* cell);

#endif // DRAFTING_CPYO_H
