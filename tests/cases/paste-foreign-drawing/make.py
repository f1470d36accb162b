#!/usr/bin/python3
"""Writes foreign.dxf, the drawing of another program the case copies from:
the host tests' drawing of what a copy must bring (keep_make.py, case
foreign_copy), written by ezdxf.

  make.py WORKDIR
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "host", "tests", "data"))
from keep_make import write  # noqa: E402

write("foreign_copy", os.path.join(sys.argv[1], "foreign.dxf"))
