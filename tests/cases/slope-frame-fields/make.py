#!/usr/bin/python3
"""Writes the case's survey points and the user's own report frame.

site.nez: 49 points, 10 m apart, on a plane rising 1 m a row and 2 m a
column. frames/SlopeRptFrame.dxf: the repository's report frame, written
by support/frames/make_frames.py, with the host tests' title block
(keep_make.py's title_block) in its lower right corner: its attributes
DATE, SHEET and AREA hold fields (the area's reads the frame's border), as
CAD programs keep them in each attribute's extension dictionary, and its
block's record has extended data and a record of its own. TVLX/: the
folder the analysis drawing is written to.

  make.py WORKDIR
"""
import os
import sys

import ezdxf

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")
sys.path.insert(0, os.path.join(ROOT, "support", "frames"))
sys.path.insert(0, os.path.join(ROOT, "host", "tests", "data"))
from make_frames import report_frame  # noqa: E402
from foreign_make import text  # noqa: E402
from keep_make import title_block, with_fields  # noqa: E402


def main():
    work = sys.argv[1]
    with open(os.path.join(work, "site.nez"), "w", newline="\r\n") as f:
        for a in range(7):
            for b in range(7):
                f.write(f"{7 * a + b + 1} {10 * a:.3f} {10 * b:.3f} {10 + a + 2 * b:.3f} GND\n")
    os.makedirs(os.path.join(work, "TVLX"), exist_ok=True)
    frames = os.path.join(work, "frames")
    os.makedirs(frames, exist_ok=True)
    path = os.path.join(frames, "SlopeRptFrame.dxf")
    report_frame(path)
    doc = ezdxf.readfile(path)
    msp = doc.modelspace()
    border = next(e for e in msp.query("LWPOLYLINE") if e.dxf.layer == "OMD_RptFrame")
    title_block(doc, msp, 140, 20, border.dxf.handle)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(with_fields(text(doc)))


if __name__ == "__main__":
    main()
