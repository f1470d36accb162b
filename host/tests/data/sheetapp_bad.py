#!/usr/bin/python3
"""Writes damaged workbooks for the spreadsheet application's reader, each a
good workbook (made by sheetapp_xlsx.py) with one fault, into a folder.

  sheetapp_bad.py GOOD.xlsx FOLDER
"""
import os
import re
import sys
import zipfile


def main():
    good, folder = sys.argv[1], sys.argv[2]
    with zipfile.ZipFile(good) as z:
        parts = {name: z.read(name) for name in z.namelist()}
    sheet = parts["xl/worksheets/sheet1.xml"].decode("utf-8")

    def variant(name, **changes):
        with zipfile.ZipFile(os.path.join(folder, name), "w", zipfile.ZIP_DEFLATED) as z:
            for part, data in parts.items():
                if part in changes and changes[part] is None:
                    continue
                data = changes.get(part, data)
                z.writestr(part, data.encode("utf-8") if isinstance(data, str) else data)
            for part, data in changes.items():
                if part not in parts and data is not None:
                    z.writestr(part, data)

    def cell(xml):
        # The sheet's first cell replaced by the given one.
        return re.sub(r'<c r="A1"[^>]*>.*?</c>', xml, sheet, count=1)

    with open(os.path.join(folder, "not-a-zip.xlsx"), "wb") as f:
        f.write(b"Station,Elevation\n0+000,12.5\n")
    data = open(good, "rb").read()
    with open(os.path.join(folder, "truncated.xlsx"), "wb") as f:
        f.write(data[: len(data) // 2])
    variant("no-workbook.xlsx", **{"xl/workbook.xml": None})
    variant("bad-xml.xlsx", **{"xl/workbook.xml": "<workbook><sheets><sheet name='a'"})
    variant("doctype.xlsx", **{"xl/workbook.xml":
            '<?xml version="1.0"?><!DOCTYPE w [<!ENTITY a "aaaaaaaaaa">'
            '<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]><workbook>&b;</workbook>'})
    variant("string-index.xlsx",
            **{"xl/worksheets/sheet1.xml": cell('<c r="A1" t="s"><v>999</v></c>')})
    variant("style-index.xlsx",
            **{"xl/worksheets/sheet1.xml": cell('<c r="A1" s="999"><v>1</v></c>')})
    variant("bad-ref.xlsx", **{"xl/worksheets/sheet1.xml": cell('<c r="1A"><v>1</v></c>')})
    # Small in the archive, 70 MB inflated.
    variant("huge-part.xlsx", **{"xl/worksheets/sheet1.xml":
            sheet.replace("<sheetData>", "<sheetData>" + " " * (70 << 20), 1)})
    # A few kilobytes in the archive, 14 MB of column entries inflated.
    variant("repeated-columns.xlsx", **{"xl/worksheets/sheet1.xml":
            sheet.replace("<cols>", "<cols>" + '<col min="1" max="16384" width="9"/>' * 400000, 1)})
    variant("deep.xlsx", **{"xl/worksheets/sheet1.xml":
            sheet.replace("<sheetData>", "<sheetData>" + "<x>" * 100 + "</x>" * 100, 1)})
    merges = '<mergeCells count="2"><mergeCell ref="A1:B2"/><mergeCell ref="B2:C3"/></mergeCells>'
    variant("overlap.xlsx", **{"xl/worksheets/sheet1.xml":
            re.sub(r"<mergeCells.*?</mergeCells>", merges, sheet, count=1)})
    rels = parts["xl/_rels/workbook.xml.rels"].decode("utf-8")
    variant("missing-sheet.xlsx", **{"xl/_rels/workbook.xml.rels":
            rels.replace("worksheets/sheet1.xml", "worksheets/sheet9.xml")})
    print("made")


if __name__ == "__main__":
    main()
