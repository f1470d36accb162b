#!/usr/bin/python3
"""Writes foreign.dxf, the drawing of another program the case copies from:
the host tests' drawing of what a copy must bring (keep_make.py, case
foreign_copy), written by ezdxf.

  make.py WORKDIR
"""
import os
import subprocess
import sys

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "host", "tests",
                    "data")

sys.exit(subprocess.run([sys.executable, os.path.join(DATA, "keep_make.py"), "foreign_copy",
                         "R2018", "text", os.path.join(sys.argv[1], "foreign.dxf")],
                        stdout=subprocess.DEVNULL).returncode)
