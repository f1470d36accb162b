#!/usr/bin/python3
"""The independent side of the spreadsheet application's tests.

  sheetapp_xlsx.py make FILE   writes a table workbook as another program
                               would: texts (with line feeds), numbers under
                               the formats "0.00", "0", "General" and "@", a
                               2 x 2 merged and framed area, a line shared by
                               two cells, row heights, column widths, a
                               second sheet protected with a password
  sheetapp_xlsx.py quirks FILE writes what other programs leave in a
                               workbook: formulas without their results,
                               column entries that overlap
  sheetapp_xlsx.py facts FILE  prints what the dump of xlsx_dump.py does not:
                               the protection of the workbook and its sheets,
                               and the charts in the archive
"""
import re
import sys
import zipfile

import openpyxl
from openpyxl.styles import Alignment, Border, Side


def make(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "표"
    thin = Side(style="thin")
    ws["A1"] = "측점"
    ws["B1"] = 2.5
    ws["B1"].number_format = "0.00"
    ws["C1"] = 3
    ws["C1"].number_format = "0"
    ws["D1"] = 4.25
    ws["D1"].number_format = "General"
    ws["E1"] = "007"
    ws["E1"].number_format = "@"
    ws.merge_cells("A2:B3")
    ws["A2"] = "병합"
    ws["A2"].alignment = Alignment(horizontal="center", vertical="center")
    for ref, border in (("A2", Border(left=thin, top=thin)), ("B2", Border(right=thin, top=thin)),
                        ("A3", Border(left=thin, bottom=thin)), ("B3", Border(right=thin, bottom=thin))):
        ws[ref].border = border
    ws["C2"] = "왼"
    ws["C2"].border = Border(right=thin)
    ws["D2"] = "오른"
    ws["D2"].border = Border(left=thin)
    ws["A4"] = "첫 줄\n둘째 줄"
    ws["A4"].alignment = Alignment(wrap_text=True)
    ws.row_dimensions[2].height = 30
    ws.column_dimensions["A"].width = 12
    data = wb.create_sheet("자료")
    for i, (name, value) in enumerate((("가", 1.5), ("나", 2.5), ("다", 4.0)), 1):
        data.cell(row=i, column=1, value=name)
        data.cell(row=i, column=2, value=value)
    data.protection.sheet = True
    data.protection.password = "pw"
    wb.save(path)


def quirks(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws["A1"] = "=SUM(B1:B2)"  # written without a result
    ws["B1"] = 1.5
    ws["B2"] = "=B1*2"
    ws["A2"] = "다음"
    ws.column_dimensions["A"].width = 12
    wb.save(path)
    # Every column 20 wide, then column C 5 wide: the later entry wins.
    with zipfile.ZipFile(path) as z:
        parts = {name: z.read(name) for name in z.namelist()}
    sheet = parts["xl/worksheets/sheet1.xml"].decode("utf-8")
    sheet = re.sub(r"<cols>.*?</cols>", '<cols><col min="1" max="16384" width="20.7109375" '
                   'customWidth="1"/><col min="3" max="3" width="5.7109375" customWidth="1"/>'
                   "</cols>", sheet, count=1)
    parts["xl/worksheets/sheet1.xml"] = sheet.encode("utf-8")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts.items():
            z.writestr(name, data)


def facts(path):
    wb = openpyxl.load_workbook(path)
    security = wb.security
    print(f"workbook locked {bool(security and security.lockStructure)}"
          f" password {(security and security.workbookPassword) or '-'}")
    for ws in wb.worksheets:
        print(f"sheet {ws.title} protected {bool(ws.protection.sheet)}"
              f" password {ws.protection.password or '-'}")
    with zipfile.ZipFile(path) as z:
        for name in sorted(z.namelist()):
            if name.startswith("xl/charts/chart"):
                xml = z.read(name).decode("utf-8")
                print(f"chart {name} title {'<c:title>' in xml}"
                      f" series {xml.count('<c:ser>')}")


if __name__ == "__main__":
    {"make": make, "quirks": quirks, "facts": facts}[sys.argv[1]](sys.argv[2])
