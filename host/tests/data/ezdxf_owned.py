"""Checks that what a drawing's objects own is their own, as the file holds
it: every pointer names an object of the drawing, every extension
dictionary is owned by the one object that names it, and every object a
dictionary or a field owns (360) names that owner as its own.

Usage: ezdxf_owned.py DRAWING
Prints "errors N fixes M" for ezdxf's audit (a line for each finding), then
one line for each attribute and vertex that has an extension dictionary,
what that holds ("ATTRIB DATE: ACAD_FIELD TEXT FIELD _text (FIELD AcVar)":
keys, the type of what each names, a field's evaluator and the fields it
owns), and for each block record (not a layout's) with an extension
dictionary or extended data, what that holds and the applications of its
data and of its BLOCK's ("BLOCK_RECORD TITLE: TITLE_DATA XRECORD; data
TITLE_APP; its BLOCK's BLOCK_APP"), then one line for each problem found:
also extended data of an application the drawing does not register, and a
draw-order table ordering an entity that is not of its block.
"""
import contextlib
import io
import os
import subprocess
import sys

import ezdxf

from ezdxf_check import print_audit
from ezdxf_copies import Drawing

# Pointers that must name an object of the drawing (320-329 may name any
# handle, as the format says).
POINTERS = set(range(330, 370)) | set(range(390, 400)) | {480, 481, 1005}


# What summary finds of keep_make.py's title_block in a drawing: its
# record's data, and each attribute's field.
TITLE_BLOCK = ["BLOCK_RECORD TITLE: TITLE_DATA XRECORD ACAD_SORTENTS SORTENTSTABLE; "
               "data TITLE_APP; its BLOCK's BLOCK_APP",
               "ATTRIB DATE: ACAD_FIELD TEXT FIELD _text (FIELD AcVar)",
               "ATTRIB SHEET: ACAD_FIELD TEXT FIELD _text (FIELD AcVar)",
               "ATTRIB AREA: ACAD_FIELD TEXT FIELD _text (FIELD AcObjProp)"]


def value_of(groups, code):
    return next((t.value for t in groups if t.code == code), None)


def xdict_of(groups):
    for i, t in enumerate(groups[:-1]):
        if t.code == 102 and t.value == "{ACAD_XDICTIONARY":
            return groups[i + 1].value
    return None


def owner_of(groups):
    """The owner an object names: its 330 after its reactors."""
    inside = False
    for t in groups:
        if t.code == 102:
            inside = t.value.startswith("{")
        elif t.code == 330 and not inside:
            return t.value
    return None


def owned(drawing, handle):
    """The handles an object owns: its dictionary entries and a field's
    fields (360), not its extension dictionary."""
    groups = drawing.objects[handle][1]
    out, inside = [], False
    for t in groups:
        if t.code == 102:
            inside = t.value.startswith("{")
        elif t.code == 360 and not inside:
            out.append(t.value)
    return out


def shown(drawing, handle, depth=0):
    """What an object holds, as a summary line's words."""
    kind, groups = drawing.objects.get(handle, (None, []))
    if kind is None:
        return f"#{handle} (none)"
    if kind == "FIELD":
        inner = [shown(drawing, h, depth + 1) for h in owned(drawing, handle)]
        return f"FIELD {value_of(groups, 1)}" + (f" ({' '.join(inner)})" if inner else "")
    if kind == "DICTIONARY" and depth < 8:
        words = []
        for key, h in drawing.entries(handle).items():
            words.append(f"{key} {shown(drawing, h, depth + 1)}")
        return " ".join(words)
    return kind


def problems(drawing):
    out = []
    users = {}
    apps = {value_of(g, 2).upper() for k, g in drawing.objects.values() if k == "APPID"}
    for handle, (kind, groups) in drawing.objects.items():
        where = f"{kind} #{handle}"
        for t in groups:
            if t.code == 1001 and t.value.upper() not in apps:
                out.append(f"{where}: extended data of {t.value}, which is not registered")
        if kind == "SORTENTSTABLE":
            # The entities it orders are its block's (the 330 after its marker).
            block = groups[[t.value for t in groups].index("AcDbSortentsTable") + 1].value
            name = value_of(drawing.objects.get(block, (None, []))[1], 2)
            mine = set(drawing.blocks.get(name, (None, []))[1])
            if name and name.upper() == "*MODEL_SPACE":
                mine = set(drawing.model)
            for t in groups:
                if t.code == 331 and t.value not in mine:
                    out.append(f"{where}: orders #{t.value}, which is not of its block {name}")
        for t in groups:
            if t.code in POINTERS and t.value != "0" and t.value not in drawing.objects:
                out.append(f"{where}: {t.code} names #{t.value}, which the drawing does not hold")
        x = xdict_of(groups)
        if x is not None:
            users.setdefault(x, []).append(handle)
            if x in drawing.objects and owner_of(drawing.objects[x][1]) != handle:
                out.append(f"{where}: its extension dictionary #{x} is owned by "
                           f"#{owner_of(drawing.objects[x][1])}")
        for h in owned(drawing, handle):
            if h in drawing.objects and owner_of(drawing.objects[h][1]) != handle:
                out.append(f"{where}: owns #{h}, which names #{owner_of(drawing.objects[h][1])} "
                           "as its owner")
    for x, named in users.items():
        if len(named) > 1:
            out.append(f"extension dictionary #{x} is named by {', '.join('#' + h for h in named)}")
    return out


def reopened(cadhost, path):
    """The problems of a drawing opened again by cadhost (in a host home of
    its own beside it) and saved as it was read: a status other than 0, or
    any word beyond the commands', such as a repair."""
    again = path[:-4] + "-again.dxf"
    env = dict(os.environ, TUVEL_HOST_HOME=path[:-4] + "-home")
    script = f"OPEN\n{path}\nSAVEAS\n{again}\nQUIT\n"
    run = subprocess.run([cadhost], input=script.encode(), stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, env=env, timeout=60)
    said = run.stdout.decode("utf-8", errors="replace")
    expected = (f"Command: OPEN\nEnter name of drawing to open: {path}\nCommand: SAVEAS\n"
                f"Enter file name <{path}>: {again}\nDrawing saved to \"{again}\".\n"
                "Command: QUIT\n")
    if run.returncode != 0 or said != expected:
        return [f"{os.path.basename(path)} opened again (status {run.returncode}):\n{said}"]
    return []


def summary(path):
    """The lines main prints for the drawing."""
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        print_audit(ezdxf.readfile(path))
    lines = out.getvalue().splitlines()
    drawing = Drawing(path)
    drawing.begins = {value_of(g, 2): h for h, (k, g) in drawing.objects.items() if k == "BLOCK"}
    for handle, (kind, groups) in drawing.objects.items():
        x = xdict_of(groups)
        if kind in ("ATTRIB", "VERTEX") and x is not None:
            name = f"ATTRIB {value_of(groups, 2)}" if kind == "ATTRIB" else "VERTEX"
            lines.append(f"{name}: {shown(drawing, x)}")
        apps = [t.value for t in groups if t.code == 1001]
        name = value_of(groups, 2) or ""
        begin = drawing.objects.get(drawing.begins.get(name), (None, []))[1]
        begin_apps = [t.value for t in begin if t.code == 1001]
        layout = name.upper().startswith(("*MODEL_SPACE", "*PAPER_SPACE"))
        if kind == "BLOCK_RECORD" and not layout and (x is not None or apps or begin_apps):
            lines.append(f"BLOCK_RECORD {name}: {shown(drawing, x) if x is not None else ''}; "
                         f"data {' '.join(apps)}; its BLOCK's {' '.join(begin_apps)}")
    return lines + problems(drawing)


def main():
    for line in summary(sys.argv[1]):
        print(line)


if __name__ == "__main__":
    main()
