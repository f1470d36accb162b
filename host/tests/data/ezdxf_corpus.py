"""Audits drawings the host saved, and compares the model space of each with
that of the drawing it was opened from, as ezdxf reads both.

Usage: ezdxf_corpus.py LIST [JOBS]
LIST holds one drawing a line: "SAVED" alone, or "SOURCE<TAB>SAVED" when the
saved drawing is the source with one point added; its model space must then
hold the source's entities by type and one POINT more. A source ezdxf
refuses to read strictly is read by its recover module, as ezdxf's users
read damaged files. JOBS processes share the work (default 4).
Prints a line for each drawing that fails, then
"checked N: audit clean A, same entities S of C compared".
"""
import collections
import logging
import multiprocessing
import sys

import ezdxf
from ezdxf import recover


# What ezdxf's recover module skips in a damaged source is no finding here.
logging.getLogger("ezdxf").setLevel(logging.ERROR)


def types(doc):
    return collections.Counter(e.dxftype() for e in doc.modelspace())


def check(line):
    parts = line.rstrip("\n").split("\t")
    source, saved = (parts[0], parts[1]) if len(parts) == 2 else (None, parts[0])
    failures = []
    try:
        doc = ezdxf.readfile(saved)
    except Exception as e:  # what the host saved must read strictly
        return saved, [f"unreadable {saved}: {e}"], False, None
    auditor = doc.audit()
    clean = not auditor.errors and not auditor.fixes
    if not clean:
        found = [e.message for e in auditor.errors] + [f.message for f in auditor.fixes]
        failures.append(
            f"audit {saved}: errors {len(auditor.errors)} fixes {len(auditor.fixes)}: "
            + "; ".join(found[:3]))
    same = None
    if source:
        try:
            original = ezdxf.readfile(source)
        except (ezdxf.DXFStructureError, ValueError):  # an empty handle is a ValueError
            original, _ = recover.readfile(source)
        expected = types(original)
        expected["POINT"] += 1
        got = types(doc)
        same = got == expected
        if not same:
            failures.append(f"entities {source}: missing {dict(expected - got)} "
                            f"extra {dict(got - expected)}")
    return saved, failures, clean, same


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        lines = [line for line in f if line.strip()]
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else 4
    with multiprocessing.Pool(jobs) as pool:
        results = pool.map(check, lines, chunksize=8)
    clean = compared = same = 0
    for _, failures, ok, alike in results:
        for failure in failures:
            print(failure)
        clean += ok
        if alike is not None:
            compared += 1
            same += alike
    print(f"checked {len(results)}: audit clean {clean}, "
          f"same entities {same} of {compared} compared")


if __name__ == "__main__":
    main()
