#!/usr/bin/python3
"""Checks the drawings the case saved (see input.scr): no picture holds a
dimension that it draws, or that a picture inside it draws (each dimension
inside a picture names another, its own); and cadhost opens each again
without a repair.

  check.py WORKDIR
"""
import os
import sys

import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "host", "tests", "data"))
import ezdxf_owned  # noqa: E402


def rings(doc):
    """The pictures from which the pictures their dimensions name lead back
    to themselves."""
    leads = {b.name: [d.dxf.geometry for d in b.query("DIMENSION")] for b in doc.blocks}
    found = []
    for start in leads:
        seen, todo = set(), list(leads[start])
        while todo:
            name = todo.pop()
            if name == start:
                found.append(start)
                break
            if name not in seen:
                seen.add(name)
                todo += leads.get(name, [])
    return found


def main():
    work = sys.argv[1]
    problems = []
    for name in ("same", "other"):
        path = os.path.join(work, name + ".dxf")
        for start in rings(ezdxf.readfile(path)):
            problems.append(f"{name}.dxf: picture {start} draws a dimension inside it")
        problems += ezdxf_owned.reopened(os.environ["CADHOST"], path)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
