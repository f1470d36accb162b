#!/usr/bin/python3
"""Writes title.dxf, the drawing of another program the case copies from:
the host tests' title block whose attributes hold fields, with a parcel
whose vertex owns a record (keep_make.py, case title_fields), written by
ezdxf.

  make.py WORKDIR
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "host", "tests", "data"))
from keep_make import write  # noqa: E402

write("title_fields", os.path.join(sys.argv[1], "title.dxf"))
