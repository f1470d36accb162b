#!/usr/bin/python3
"""Makes the symbol drawings of the sample code table (sample/site-codes.txt).

Code processing inserts the drawing named by a code's "Symbol=" from the
symbol folder (the host reads "NAME.dwg" from the "NAME.dxf" beside it).
The drawings are in metres (INSUNITS 6) with their base point at the
origin, which is where the symbol lands on the point or on the line:

  TREE     point symbol: a crown with its centre on the point
  MH       point symbol with a text: a manhole cover marked "M"
  STRFLOW  line symbol: a flow arrow 1 m long, its tail on the base point,
           pointing along the line
  CLTXT    line symbol with a text: the centre-line mark "CL" between two
           dashes, 1.2 m long, starting at the base point
  SLOPE    band symbol: the long and the short hachure of a slope, 0.5 m
           apart and 1 m long, the base point in the middle of their box;
           the bottom of the box is the edge that lies on the coded line

Run:  /usr/bin/python3 sample/symbols/make_symbols.py [output folder]
"""
import os
import sys

import ezdxf
from ezdxf.enums import TextEntityAlignment


def new_doc():
    doc = ezdxf.new("R2013")
    doc.header["$INSUNITS"] = 6  # metres
    doc.header["$INSBASE"] = (0.0, 0.0, 0.0)
    return doc


def tree(msp):
    msp.add_circle((0, 0), 0.5)
    msp.add_line((-0.25, 0), (0.25, 0))
    msp.add_line((0, -0.25), (0, 0.25))


def manhole(msp):
    msp.add_circle((0, 0), 0.5)
    msp.add_text("M", dxfattribs={"height": 0.35}).set_placement(
        (0, 0), align=TextEntityAlignment.MIDDLE_CENTER)


def stream_flow(msp):
    msp.add_line((0, 0), (1, 0))
    msp.add_line((1, 0), (0.75, 0.12))
    msp.add_line((1, 0), (0.75, -0.12))


def centre_line(msp):
    msp.add_line((0, 0), (0.25, 0))
    msp.add_text("CL", dxfattribs={"height": 0.3}).set_placement(
        (0.6, 0), align=TextEntityAlignment.MIDDLE_CENTER)
    msp.add_line((0.95, 0), (1.2, 0))


def slope(msp):
    msp.add_line((-0.25, -0.5), (-0.25, 0.5))
    msp.add_line((0.25, -0.5), (0.25, 0.0))


SYMBOLS = {
    "TREE": tree,
    "MH": manhole,
    "STRFLOW": stream_flow,
    "CLTXT": centre_line,
    "SLOPE": slope,
}


def main():
    # Same bytes at every run: no time stamps or random ids in the header.
    ezdxf.options.write_fixed_meta_data_for_testing = True
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, draw in SYMBOLS.items():
        doc = new_doc()
        draw(doc.modelspace())
        doc.saveas(os.path.join(out, name + ".dxf"))


if __name__ == "__main__":
    main()
