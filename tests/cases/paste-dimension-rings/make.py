#!/usr/bin/python3
"""Writes rings.dxf, the drawing of another program the case copies from:
dimensions whose pictures draw them again, directly and in a ring of two
(keep_make.py of the host tests, case dimension_rings), written by ezdxf.

  make.py WORKDIR
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "host", "tests", "data"))
from keep_make import write  # noqa: E402

write("dimension_rings", os.path.join(sys.argv[1], "rings.dxf"))
