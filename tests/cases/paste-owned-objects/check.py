#!/usr/bin/python3
"""Checks the drawings the case saved from title.dxf (see make.py and
input.scr) with ezdxf_owned.py of the host tests: each is audited clean by
ezdxf; each copy of the title block's attributes has its own extension
dictionary with its field and the field that field shows, the parcel's
vertex its record, the block's record its data; nothing names an object
the drawing does not hold, no dictionary is another object's; and cadhost
opens each again without a repair.

  check.py WORKDIR
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "host", "tests", "data"))
import ezdxf_owned  # noqa: E402

# The title block and the parcel's vertex; the source and its copy beside it.
ONCE = ["errors 0 fixes 0", "VERTEX: VERTEX_NOTE XRECORD"] + ezdxf_owned.TITLE_BLOCK
TWICE = ONCE[:1] + ezdxf_owned.TITLE_BLOCK[:1] + (ONCE[1:2] + ezdxf_owned.TITLE_BLOCK[1:]) * 2


def main():
    work = sys.argv[1]
    problems = []
    for name, expected in (("closed", ONCE), ("same", TWICE), ("new", ONCE), ("erased", ONCE),
                           ("restored", TWICE)):
        path = os.path.join(work, name + ".dxf")
        found = ezdxf_owned.summary(path)
        if sorted(found) != sorted(expected):
            problems.append(f"{name}.dxf holds:\n  " + "\n  ".join(found))
        problems += ezdxf_owned.reopened(os.environ["CADHOST"], path)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
