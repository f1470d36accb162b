"""Audits drawings the host saved, and compares what each holds with the
drawing it was opened from, as ezdxf reads both.

Usage: ezdxf_corpus.py LIST [JOBS]
LIST holds one drawing a line: "SAVED" alone, or "SOURCE<TAB>SAVED" when the
saved drawing is the source with one point added in model space, followed
by what the host's repairs took away from the source, if anything, each
"<TAB>WHERE|TYPE|LAYER", and the layers they renamed, each
"<TAB>renamed OLD|NEW". Model space, every paper-space layout and every
block of the saved drawing must then hold the source's entities by type
and layer, less those taken away, and the point (on the source's current
layer). WHERE is "model space", "layout NAME" or "block NAME". Blocks are
matched by name; the blocks of the source without a name, together, by
the blocks the saved drawing has that the source lacks (the host names
them), and other blocks of the saved drawing's own are no loss; blocks that
hold nothing are not compared. A source ezdxf refuses to read strictly is read by its recover
module, as ezdxf's users read damaged files, and one that neither reads is
counted from its tags, in model space alone. JOBS processes share the work
(default 4). Prints a line for each drawing that fails, then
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


MODEL = "model space"


def entities(container):
    return collections.Counter((e.dxftype(), e.dxf.layer) for e in container)


def contents(doc):
    """What each container of the drawing holds, by type and layer."""
    out = {MODEL: entities(doc.modelspace())}
    for layout in doc.layouts:
        if not layout.is_modelspace:
            out["layout " + layout.name] = entities(layout)
    # A block that holds nothing has no content to keep (R12 files define
    # their layouts as blocks of their own names, which later versions
    # do not know as layouts).
    for block in doc.blocks:
        if not block.is_any_layout and len(block):
            out["block " + block.name] = entities(block)
    return out


def tag_types(path):
    """The model-space entities of the ENTITIES section by its tags, for a
    source that neither of ezdxf's readers takes (a table record it cannot
    name): what a file holds in model space, counted as any reader would."""
    counts = collections.Counter()
    with open(path, "rb") as f:
        tags = list(tagger.ascii_tags_loader(io.StringIO(f.read().decode("utf-8"))))
    inside = False
    kind, layer, paper = None, "0", False
    for tag in tags:
        if tag.code == 2 and tag.value == "ENTITIES":
            inside = True
        elif not inside:
            continue
        elif tag.code == 0:
            if kind not in (None, "VERTEX", "SEQEND", "ATTRIB") and not paper:
                counts[(kind, layer)] += 1
            if tag.value == "ENDSEC":
                break
            kind, layer, paper = tag.value, "0", False
        elif tag.code == 8:
            layer = tag.value
        elif tag.code == 67:
            paper = str(tag.value).strip() == "1"
    return {MODEL: counts}, "0"


def source_contents(source):
    """The source's contents and its current layer."""
    for read in (ezdxf.readfile, lambda path: recover.readfile(path)[0]):
        try:
            doc = read(source)
        except Exception:
            continue
        return contents(doc), doc.header.get("$CLAYER", "0")
    return tag_types(source)


def differences(expected, got):
    """What got lacks and has beyond expected, container by container. The
    blocks the saved drawing has beyond the source's are the host's own (a
    dimension's picture, the block record of a layout that had none), and
    among them the blocks the file left nameless, which the host names: what
    those held must be found in them."""
    nameless = expected.pop("block ", collections.Counter())
    made = [k for k in got if k.startswith("block ") and k not in expected]
    pooled = sum((got[k] for k in made), collections.Counter())
    got = {k: v for k, v in got.items() if k not in made}
    if list(expected) == [MODEL]:  # a source counted from its tags
        got = {MODEL: got[MODEL]}
    found = []
    if nameless - pooled:
        found.append(f"nameless blocks: missing {dict(nameless - pooled)}")
    for where in sorted(set(expected) | set(got)):
        want, have = expected.get(where), got.get(where)
        if want is None or have is None:
            found.append(f"{where}: {'missing' if have is None else 'extra'}")
        elif want != have:
            found.append(f"{where}: missing {dict(want - have)} extra {dict(have - want)}")
    return found


def check(line):
    parts = line.rstrip("\n").split("\t")
    source, saved = (parts[0], parts[1]) if len(parts) >= 2 else (None, parts[0])
    renamed = dict(part[len("renamed "):].rsplit("|", 1) for part in parts[2:]
                   if part.startswith("renamed "))
    gone = [part.split("|") for part in parts[2:] if not part.startswith("renamed ")]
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
        expected, layer = source_contents(source)
        renamed = {old.upper(): new for old, new in renamed.items()}
        for where, counts in expected.items():
            named = collections.Counter()
            for (kind, on), n in counts.items():
                named[(kind, renamed.get(on.upper(), on))] += n
            expected[where] = named
        layer = renamed.get(layer.upper(), layer)
        expected[MODEL][("POINT", layer)] += 1
        for where, kind, on in gone:
            expected.setdefault(where, collections.Counter())[(kind, on)] -= 1
        found = differences(expected, contents(doc))
        same = not found
        if found:
            failures.append(f"entities {source}: " + "; ".join(found))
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
