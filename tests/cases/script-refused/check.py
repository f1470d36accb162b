# Input that cannot be lines of commands, through cadhost, one row a way of
# feeding it: refused in one line of the error output naming why, with
# status 1, before any of its lines runs (a pipe or a terminal: from the
# line that shows it on); no drawing is saved. A UTF-8 byte-order mark is
# still accepted.
import os
import subprocess
import sys

work = sys.argv[1]
cadhost = os.environ["CADHOST"]
BOUND = 1 << 20
COMMANDS = "POINT\r\n1,1\r\nQSAVE\r\nrow.dxf\r\n"


def utf16(text, order, mark):
    data = text.encode("utf-16-le" if order == "LE" else "utf-16-be")
    return ((b"\xff\xfe" if order == "LE" else b"\xfe\xff") if mark else b"") + data


def utf16_reason(order):
    return f'is UTF-16 {order} text (as Notepad saves "Unicode"), not UTF-8 (save it as UTF-8)'


def long_reason(line):
    return f"holds no line break within {BOUND} bytes (line {line}), not one command or answer a line"


NO_BREAK = b"POINT 1,1 " * (BOUND // 5)
LONG_THIRD = b"POINT\n1,1\n" + b"x" * (BOUND + 1) + b"\nQSAVE\nrow.dxf\n"

# name, bytes, how fed ("script", "file" as standard input, "pipe"),
# the error output, whether a command ran before the refusal
ROWS = [
    ("UTF-16 LE with its mark, as a script", utf16(COMMANDS, "LE", True), "script",
     "cadhost: the script 'row.scr' " + utf16_reason("LE") + ".\n", False),
    ("UTF-16 BE with its mark, from a file", utf16(COMMANDS, "BE", True), "file",
     "cadhost: the input " + utf16_reason("BE") + ".\n", False),
    ("UTF-16 LE without a mark, from a file", utf16(COMMANDS, "LE", False), "file",
     "cadhost: the input " + utf16_reason("LE") + ".\n", False),
    ("UTF-16 BE without a mark, through a pipe", utf16(COMMANDS, "BE", False), "pipe",
     "cadhost: the input " + utf16_reason("BE") + "; the session ends there.\n", False),
    ("no line break, as a script", NO_BREAK, "script",
     "cadhost: the script 'row.scr' " + long_reason(1) + ".\n", False),
    ("no line break, through a pipe", NO_BREAK, "pipe",
     "cadhost: the input " + long_reason(1) + "; the session ends there.\n", False),
    ("a long third line, from a file", LONG_THIRD, "file",
     "cadhost: the input " + long_reason(3) + ".\n", False),
    ("a long third line, through a pipe", LONG_THIRD, "pipe",
     "cadhost: the input " + long_reason(3) + "; the session ends there.\n"
     'cadhost: drawing "Drawing1.dxf" has changes that were not saved.\n', True),
    ("a folder, as a script", None, "script",
     "cadhost: the script 'row.scr' is a folder, not a file of commands.\n", False),
    ("a folder, as standard input", None, "file",
     "cadhost: the input is a folder, not a file of commands.\n", False),
]

problems = []


def run(args, stdin):
    return subprocess.run([cadhost, "--no-startup"] + args, stdin=stdin, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, cwd=work, timeout=60)


for name, data, way, errors, ran in ROWS:
    script = os.path.join(work, "row.scr")
    saved = os.path.join(work, "row.dxf")
    for old in (script, saved):
        if os.path.isdir(old):
            os.rmdir(old)
        elif os.path.exists(old):
            os.remove(old)
    if data is None:
        os.mkdir(script)
    else:
        with open(script, "wb") as f:
            f.write(data)
    if way == "script":
        result = run(["--script", "row.scr"], subprocess.DEVNULL)
    elif way == "file":
        fd = os.open(script, os.O_RDONLY)  # a folder opens so too
        try:
            result = run([], fd)
        finally:
            os.close(fd)
    else:
        result = subprocess.run([cadhost, "--no-startup"], input=data, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, cwd=work, timeout=60)
    said = result.stderr.decode("utf-8", "replace")
    transcript = result.stdout.decode("utf-8", "replace")
    if result.returncode != 1:
        problems.append(f"{name}: status {result.returncode}, expected 1")
    if said != errors:
        problems.append(f"{name}: error output {said!r}, expected {errors!r}")
    if ("Command: POINT" in transcript) != ran:
        problems.append(f"{name}: a command {'did not run' if ran else 'ran'}:\n{transcript[:300]}")
    if os.path.exists(saved):
        problems.append(f"{name}: a drawing was saved")

# A script saved by a Windows editor as UTF-8 begins with a byte-order mark:
# it runs, from a file and through a pipe alike.
bom = b"\xef\xbb\xbf" + COMMANDS.encode("utf-8")
for way in ("script", "pipe"):
    saved = os.path.join(work, "row.dxf")
    if os.path.exists(saved):
        os.remove(saved)
    with open(os.path.join(work, "bom.scr"), "wb") as f:
        f.write(bom)
    if way == "script":
        result = run(["--script", "bom.scr"], subprocess.DEVNULL)
    else:
        result = subprocess.run([cadhost, "--no-startup"], input=bom, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, cwd=work, timeout=60)
    if result.returncode != 0 or result.stderr or not os.path.exists(saved):
        problems.append(f"UTF-8 with a byte-order mark ({way}): status {result.returncode}, "
                        f"errors {result.stderr!r}, saved {os.path.exists(saved)}")

for p in problems:
    print(p)
sys.exit(1 if problems else 0)
