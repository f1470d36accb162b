#!/usr/bin/python3
"""Prints what an .xlsx workbook holds, one fact a line, for the host's
workbook tests: sheets in order, page set-up, merged ranges, column widths
(as Excel shows them), row heights, and every cell that holds a value or a
border or fill, with its font, alignment, borders, fill and number format;
then, from the file itself, the style index of every cell written ("xf"),
since the reader replaces the cells of merged ranges with its own.

  xlsx_dump.py FILE
"""
import re
import sys
import zipfile

import openpyxl


def shown_width(stored):
    # Excel stores a column's width with the padding of its default font
    # (5 pixels at 7 pixels a character); the width shown is without it.
    return stored - 5.0 / 7.0 if stored >= 1 + 5.0 / 7.0 else stored


def main():
    wb = openpyxl.load_workbook(sys.argv[1])
    for ws in wb.worksheets:
        print(f"sheet {ws.title}")
        ps, m = ws.page_setup, ws.page_margins
        print(f"  paper {ps.paperSize} {ps.orientation or 'portrait'} margins {m.left:g} {m.right:g} {m.top:g} {m.bottom:g}")
        for rng in sorted((str(r) for r in ws.merged_cells.ranges), key=lambda s: (len(s), s)):
            print(f"  merge {rng}")
        for key in sorted(ws.column_dimensions, key=lambda k: (len(k), k)):
            dim = ws.column_dimensions[key]
            if dim.customWidth:
                for index in range(dim.min or 1, (dim.max or dim.min or 1) + 1):
                    letter = openpyxl.utils.get_column_letter(index)
                    print(f"  col {letter} {shown_width(dim.width):.2f}")
        for row in sorted(ws.row_dimensions):
            dim = ws.row_dimensions[row]
            if dim.customHeight:
                print(f"  row {row} {dim.height:g}")
        for row in ws.iter_rows():
            for c in row:
                b = c.border
                sides = "/".join((s.style or "-") for s in (b.top, b.left, b.right, b.bottom))
                fill = c.fill.patternType or "-"
                if c.value is None and sides == "-/-/-/-" and fill == "-":
                    continue
                f, a = c.font, c.alignment
                value = repr(c.value)
                print(f"  {c.coordinate} {value} font {f.name} {f.sz:g}{' bold' if f.b else ''}"
                      f" align {a.horizontal or '-'}/{a.vertical or '-'} border {sides} fill {fill}"
                      f" format {c.number_format}")


    with zipfile.ZipFile(sys.argv[1]) as z:
        for i, ws in enumerate(wb.worksheets, 1):
            xml = z.read(f"xl/worksheets/sheet{i}.xml").decode("utf-8")
            for ref, style in re.findall(r'<c r="([A-Z]+[0-9]+)"(?: s="([0-9]+)")?', xml):
                print(f"xf {ws.title} {ref} {style or 0}")


if __name__ == "__main__":
    main()
