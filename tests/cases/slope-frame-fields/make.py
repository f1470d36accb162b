#!/usr/bin/python3
"""Writes what slope-frame-layer-notes writes (its make.py: the survey
points, the report frame whose border layer has a description and a
transparency, TVLX/), and puts the host tests' title block (keep_make.py's
title_block) in the frame's lower right corner: its attributes DATE, SHEET
and AREA hold fields (the area's reads the frame's border), as CAD programs
keep them in each attribute's extension dictionary, and its block's record
has extended data and a record of its own.

  make.py WORKDIR
"""
import os
import subprocess
import sys

import ezdxf

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "host", "tests", "data"))
from foreign_make import text  # noqa: E402
from keep_make import title_block, with_fields  # noqa: E402


def main():
    work = sys.argv[1]
    subprocess.run([sys.executable, os.path.join(HERE, "..", "slope-frame-layer-notes", "make.py"),
                    work], check=True)
    path = os.path.join(work, "frames", "SlopeRptFrame.dxf")
    doc = ezdxf.readfile(path)
    msp = doc.modelspace()
    border = next(e for e in msp.query("LWPOLYLINE") if e.dxf.layer == "OMD_RptFrame")
    title_block(doc, msp, 140, 20, border.dxf.handle)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(with_fields(text(doc)))


if __name__ == "__main__":
    main()
