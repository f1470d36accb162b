#!/usr/bin/python3
"""Writes title.dxf, the drawing of another program the case copies from:
the host tests' title block whose attributes hold fields, with a parcel
whose vertex owns a record (keep_make.py, case title_fields), written by
ezdxf.

  make.py WORKDIR
"""
import os
import subprocess
import sys

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "host", "tests",
                    "data")

sys.exit(subprocess.run([sys.executable, os.path.join(DATA, "keep_make.py"), "title_fields",
                         "R2018", "text", os.path.join(sys.argv[1], "title.dxf")],
                        stdout=subprocess.DEVNULL).returncode)
