#!/usr/bin/python3
"""Writes the case's survey points and the user's own report frame.

site.nez: 49 points, 10 m apart, on a plane rising 1 m a row and 2 m a
column. frames/SlopeRptFrame.dxf: the repository's report frame, written
by support/frames/make_frames.py, whose border layer OMD_RptFrame has a
description and a transparency, which ezdxf (as CAD programs) writes as
extended data of the applications AcAecLayerStandard and AcCmTransparency.
TVLX/: the folder the analysis drawing is written to.

  make.py WORKDIR
"""
import os
import sys

import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "support", "frames"))
from make_frames import report_frame  # noqa: E402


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
    layer = doc.layers.get("OMD_RptFrame") if doc.layers.has_entry("OMD_RptFrame") else \
        doc.layers.add("OMD_RptFrame")
    layer.description = "A4 border of the survey form"
    layer.transparency = 0.5
    doc.saveas(path)


if __name__ == "__main__":
    main()
