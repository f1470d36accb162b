#!/usr/bin/python3
"""Checks the slope job's drawing saved with the user's report frame, whose
title block's attributes hold fields (make.py), with ezdxf_owned.py of the
host tests: audited clean by ezdxf; each attribute of the frame's title
block has its own extension dictionary with its field and the field that
shows, the title block's record its data; nothing names an object the
drawing does not hold; and cadhost opens it again without a repair. The
analysis drawing, written out by the job, is audited clean too.

  check.py WORKDIR
"""
import os
import sys

import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "host", "tests", "data"))
import ezdxf_owned  # noqa: E402

EXPECTED = ["errors 0 fixes 0"] + ezdxf_owned.TITLE_BLOCK


def main():
    work = sys.argv[1]
    path = os.path.join(work, "site.dxf")
    problems = []
    found = ezdxf_owned.summary(path)
    if sorted(found) != sorted(EXPECTED):
        problems.append("site.dxf holds:\n  " + "\n  ".join(found))
    problems += ezdxf_owned.reopened(os.environ["CADHOST"], path)
    for e in ezdxf.readfile(os.path.join(work, "TVLX", "slope.dxf")).audit().errors:
        problems.append(f"TVLX/slope.dxf: ezdxf audit: {e.message}")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
