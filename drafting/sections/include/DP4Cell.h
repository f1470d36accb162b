// DP4Cell.h - the cell records of tables found in drawings and worksheets:
// a text as found in a drawing, a cell of a table rebuilt from drawn lines
// and texts, and a worksheet cell as read from a spreadsheet.
//
// Each is a text followed by plain values; default construction gives an
// empty text and zeros, and copies copy everything. Drawing coordinates are
// drawing units with y growing upwards.
#ifndef DRAFTING_DP4CELL_H
#define DRAFTING_DP4CELL_H

#include <cmath>

#include "CString.h"
#include "ZWDNXUtilW_export.h"

// One TEXT entity as found in a drawing.
class ZWDNXUTILW_EXPORT DP4TXT {
public:
    CString text;
    double posX = 0.0; // the insertion point (position, not alignment point)
    double posY = 0.0;
    double alignX = 0.0;
    double alignY = 0.0;
    double width = 0.0; // estimate: characters x height x width factor
    double height = 0.0;
    int horzMode = 0;

    // Ordered by posX, then posY.
    int operator<(const DP4TXT& o) const
    {
        return posX < o.posX || (posX == o.posX && posY < o.posY);
    }
    // 1 when posX lies within 1e-4 of v.
    int operator==(double v) const { return std::fabs(posX - v) < 1e-4; }
};

// One cell of a rebuilt table. Columns count from the left and rows from
// the top, from 0; a merged cell covers colStart..colEnd and
// rowStart..rowEnd.
class ZWDNXUTILW_EXPORT DP4CELL {
public:
    CString text; // its text lines, joined (see DNXUtil::GetTblByBlock)
    double left = 0.0;
    double top = 0.0; // top > bottom
    double right = 0.0;
    double bottom = 0.0;
    int colStart = 0;
    int rowStart = 0;
    int colEnd = 0;
    int rowEnd = 0;
    int lineCount = 0; // left 0 by the rebuilding, for the caller to set

    // Ordered by left, then top.
    int operator<(const DP4CELL& o) const
    {
        return left < o.left || (left == o.left && top < o.top);
    }
    // 1 when left lies within 1e-4 of v.
    int operator==(double v) const { return std::fabs(left - v) < 1e-4; }
};

// One worksheet cell (1-based column and row; sizes in points; border
// weights 0 where the edge has no continuous line).
class ZWDNXUTILW_EXPORT DP4CELLInfo {
public:
    CString text;
    int col = 0;
    int row = 0;
    int hAlign = 0;
    int vAlign = 0;
    double width = 0.0;
    double height = 0.0;
    int leftBorder = 0;
    int rightBorder = 0;
    int topBorder = 0;
    int bottomBorder = 0;
    int valid = 0; // 1 once set

    void set(CString cellText, int column, int cellRow, int horizontal, int vertical,
             double cellWidth, double cellHeight, int leftWeight, int rightWeight, int topWeight,
             int bottomWeight)
    {
        text = cellText;
        col = column;
        row = cellRow;
        hAlign = horizontal;
        vAlign = vertical;
        width = cellWidth;
        height = cellHeight;
        leftBorder = leftWeight;
        rightBorder = rightWeight;
        topBorder = topWeight;
        bottomBorder = bottomWeight;
        valid = 1;
    }
};

#endif // DRAFTING_DP4CELL_H
