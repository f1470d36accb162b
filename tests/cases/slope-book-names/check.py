#!/usr/bin/python3
"""The two workbooks of the run, each under the bytes typed for its name,
whole (openpyxl reads them), and no workbook under U+FFFD."""
import os
import sys

import openpyxl

work = os.fsencode(sys.argv[1])
books = sorted(n for n in os.listdir(work) if n.endswith(b".xlsx"))
expected = [b"caf\xe8.xlsx", b"caf\xe9.xlsx"]
problems = []
if books != expected:
    problems.append(f"workbooks {books}, expected {expected}")
for name in books:
    try:
        with open(os.path.join(work, name), "rb") as f:
            book = openpyxl.load_workbook(f)
        if book.sheetnames[:2] != ["계산부1", "평균경사도"]:
            problems.append(f"{name}: sheets {book.sheetnames}")
    except Exception as e:  # a workbook that does not read is the fault shown
        problems.append(f"{name}: {e}")
for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
