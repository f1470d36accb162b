#!/usr/bin/python3
"""Checks that the saved drawing keeps the report frame's layer with its
description and transparency, and the applications they are data of.

  check.py WORKDIR
"""
import os
import sys

import ezdxf


def main():
    doc = ezdxf.readfile(os.path.join(sys.argv[1], "site.dxf"))
    problems = []
    if not doc.layers.has_entry("OMD_RptFrame"):
        problems.append("site.dxf: no layer OMD_RptFrame")
    else:
        layer = doc.layers.get("OMD_RptFrame")
        if layer.description != "A4 border of the survey form":
            problems.append(f"site.dxf: OMD_RptFrame's description is {layer.description!r}")
        if abs(layer.transparency - 0.5) > 0.01:
            problems.append(f"site.dxf: OMD_RptFrame's transparency is {layer.transparency}")
    for app in ("AcAecLayerStandard", "AcCmTransparency"):
        if app not in doc.appids:
            problems.append(f"site.dxf: application {app} is not registered")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
