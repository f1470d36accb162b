"""Audits drawings the host saved, and compares the model space of each with
that of the drawing it was opened from, as ezdxf reads both.

Usage: ezdxf_corpus.py LIST [JOBS]
LIST holds one drawing a line: "SAVED" alone, or "SOURCE<TAB>SAVED" when the
saved drawing is the source with one point added; its model space must then
hold the source's entities by type and one POINT more. A source ezdxf
refuses to read strictly is read by its recover module, as ezdxf's users
read damaged files, and one that neither reads is counted from its tags. JOBS processes share the work (default 4).
Prints a line for each drawing that fails, then
"checked N: audit clean A, same entities S of C compared".
"""
import collections
import io
import logging
import multiprocessing
import sys

import ezdxf
from ezdxf import recover
from ezdxf.lldxf import tagger


# What ezdxf's recover module skips in a damaged source is no finding here.
logging.getLogger("ezdxf").setLevel(logging.ERROR)


def types(doc):
    return collections.Counter(e.dxftype() for e in doc.modelspace())


def tag_types(path):
    """The model-space entities of the ENTITIES section by its tags, for a
    source that neither of ezdxf's readers takes (a table record it cannot
    name): what a file holds in model space, counted as any reader would."""
    counts = collections.Counter()
    with open(path, "rb") as f:
        tags = list(tagger.ascii_tags_loader(io.StringIO(f.read().decode("utf-8"))))
    inside = False
    kind, paper = None, False
    for tag in tags:
        if tag.code == 2 and tag.value == "ENTITIES":
            inside = True
        elif not inside:
            continue
        elif tag.code == 0:
            if kind not in (None, "VERTEX", "SEQEND", "ATTRIB") and not paper:
                counts[kind] += 1
            if tag.value == "ENDSEC":
                break
            kind, paper = tag.value, False
        elif tag.code == 67:
            paper = str(tag.value).strip() == "1"
    return counts


def source_types(source):
    try:
        return types(ezdxf.readfile(source))
    except Exception:
        pass
    try:
        return types(recover.readfile(source)[0])
    except Exception:
        return tag_types(source)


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
        expected = source_types(source)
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
