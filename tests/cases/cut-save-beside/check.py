#!/usr/bin/python3
"""Rows on the file "w.dxf.saved" beside w.dxf, a drawing with another name
(also.dxf), each a cadhost session that opens w.dxf and saves it (QSAVE):

  - the host's own kept text (later.dxf behind the comment line the host
    writes first, as a save cut short while it copied into w.dxf leaves
    it): opening says it holds the whole drawing of a cut save; the save
    goes through and takes it away;
  - a file of the user's own under that name (a copy of later.dxf, or one
    whose first line is not quite the host's): opening takes it for no cut
    save and says it is in the way of the drawing's saves; the save is
    refused before anything changes, naming the file, and the session ends
    with status 4; w.dxf, also.dxf and the file are as they were.

  check.py WORKDIR
"""
import os
import subprocess
import sys

# The first line of the text the host keeps beside a drawing it saves into
# in place (kKeptDrawingMark, host/internal/host_drawing/DrawingFiles.h).
MARK = b"999\ncadhost kept this drawing whole while it was copied into the drawing beside it\n"


def read(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    work = sys.argv[1]
    cadhost = os.environ["CADHOST"]
    later = read(os.path.join(work, "later.dxf"))
    drawing = os.path.join(work, "w.dxf")
    saved = drawing + ".saved"
    original = read(drawing)
    rows = [
        ("the host's own kept text", MARK + later, True),
        ("a copy of the user's", later, False),
        ("another first line", MARK.replace(b"whole", b"WHOLE") + later, False),
    ]
    problems = []
    for name, beside, ours in rows:
        folder = os.path.join(work, name.replace(" ", "-").replace("'", ""))
        os.makedirs(folder)
        here = os.path.join(folder, "w.dxf")
        with open(here, "wb") as f:
            f.write(original)
        os.link(here, os.path.join(folder, "also.dxf"))
        with open(here + ".saved", "wb") as f:
            f.write(beside)
        done = subprocess.run([cadhost, "--no-startup", here], input=b"QSAVE\n",
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=folder,
                              timeout=60)
        out = done.stdout.decode("utf-8", errors="replace")
        err = done.stderr.decode("utf-8", errors="replace")
        told = f'Drawing "{here}": "{here}.saved" beside it holds the whole drawing of a save ' \
               "cut short while it was copied into this one" in out
        refused = f"Cannot save drawing \"{here}\": cannot write '{here}', which has other " \
                  f"names: its new text is kept beside it as '{here}.saved' while it is copied " \
                  "in, and a file of that name is there that no save of this host left" in out
        in_the_way = f'Drawing "{here}": "{here}.saved" beside it is no drawing a save of this ' \
                     "host kept there and is left as it is" in out
        if told != ours or in_the_way == ours:
            problems.append(f"{name}: opening did not tell what the file is:\n" + out)
        if ours:
            if done.returncode != 0 or refused or os.path.exists(here + ".saved") or err:
                problems.append(f"{name}: the save did not go through and take it away "
                                f"(status {done.returncode}):\n{out}{err}")
        else:
            if done.returncode != 4 or not refused or \
                    'the last save did not happen: drawing "w.dxf" is not saved' not in err:
                problems.append(f"{name}: the save was not refused naming the file "
                                f"(status {done.returncode}):\n{out}{err}")
            if read(here + ".saved") != beside or read(here) != original:
                problems.append(f"{name}: a file changed")
        if not os.path.samefile(here, os.path.join(folder, "also.dxf")):
            problems.append(f"{name}: also.dxf is no longer the drawing's other name")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
