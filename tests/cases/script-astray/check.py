# Scripts that went astray, through cadhost, one row a way: each runs on
# past the lines the host could not take, as CAD scripts do, and ends with
# status 5, naming the first such line on the error output. A pick that a
# command refuses in its own words and asks for again is such a line
# (SetCont's contour on a line, Brkline S and C on a line that is no
# segment, a point number no point has); a script whose every line was
# taken ends with 0 and says nothing. Then a script given as a named pipe
# whose writer wrote it whole and finished, a hundred times: every run
# reads it as a stream, runs it and ends.
import errno
import os
import subprocess
import sys
import threading
import time

work = sys.argv[1]
cadhost = os.environ["CADHOST"]
bin_dir = os.path.dirname(cadhost)
PLUGINS = ["--load", os.path.join(bin_dir, "TUVLSiteWork.zrx"),
           "--load", os.path.join(bin_dir, "TUVLDtm.zrx")]
SAVE = "QSAVE\nrow.dxf\n"
# The main job's answers to SlpRun (the pick, Enter for no inner boundary,
# Enter for no other region, the options dialog, the report's place, the
# save prompt and the workbook), given after a boundary drawn open.
OPEN_BOUNDARY = ("OpenSurvPointFile\nsite.nez\nTriangulate\nPLINE\n10,10\n30,10\n30,30\n10,30\n\n"
                 "SlpRun\n20,10\n\n\n#255=1\n[확인]\n100,0\nY\nslope.xlsx\n")

# A survey segment between two survey points, taken in by ImportTopo, and a
# line drawn after it that joins none.
SEGMENT_AND_LINE = ("OpenSurvPointFile\nsite.nez\nLINE\n10,10\n20,10\n\nImportTopo\n"
                    "LINE\n15,25\n25,25\n\n")


def astray(way, line, text, why, more=0):
    said = f'cadhost: {way} went astray at line {line}, "{text}": {why}; the session went on past it'
    if more:
        said += f" and {more} more refused line" + ("s" if more > 1 else "")
    return said + ".\n"


# name, cadhost's arguments before the input, the script, the status, the
# error output (with WAY for how the input is named)
ROWS = [
    ("the main job's answers after a boundary drawn open", PLUGINS, OPEN_BOUNDARY + SAVE, 5,
     astray("WAY", 11, "20,10",
            'the prompt "외곽 경계선 지정:" refused it (닫힌 폴리선을 선택하세요.)', more=5)),
    ("an unknown command", [], "POINT\n1,1\nFROB\nPOINT\n2,2\n" + SAVE, 5,
     astray("WAY", 3, "FROB", 'the command prompt refused it (Unknown command "FROB".)')),
    ("a point asked, a number given", [], "; a point\nPOINT\n12.5\n1,1\n" + SAVE, 5,
     astray("WAY", 3, "12.5", 'the prompt "Specify a point:" refused it (Invalid point.)')),
    ("SetCont's contour picked on a line", PLUGINS,
     "LINE\n0,0\n10,0\n\nPLINE\n0,5\n10,5\n\nSetCont\n5,0\n5,5\n5,5\n" + SAVE, 5,
     astray("WAY", 10, "5,0", 'the prompt "주곡선 지정(폴리선):" refused it (폴리선이 아닙니다.)')),
    ("Brkline S on a line that is no survey segment", PLUGINS,
     SEGMENT_AND_LINE + "Brkline\nS\n20,25\n15,10\n\n" + SAVE, 5,
     astray("WAY", 14, "20,25", 'the prompt "현황선을 선택하시오:" refused it (현황선이 아닙니다)')),
    ("Brkline C on a line that is no survey segment", PLUGINS,
     SEGMENT_AND_LINE + "Brkline\nC\n20,25\n15,10\n\n" + SAVE, 5,
     astray("WAY", 14, "20,25", 'the prompt "현황선을 선택하시오:" refused it (현황선이 아닙니다)')),
    ("a point number no point has, where DelPts asks for the code's point", PLUGINS,
     "OpenSurvPointFile\nsite.nez\nDelPts\nC\n[200]\n999\n2\n[확인]\n" + SAVE, 5,
     astray("WAY", 6, "999", 'the prompt "" refused it (측번 999 는 없습니다.)')),
    ("every line taken", [], "POINT\n1,1\n" + SAVE, 0, ""),
]

problems = []


def run(args, **kwargs):
    return subprocess.run([cadhost, "--no-startup"] + args, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, cwd=work, timeout=60, **kwargs)


for name, args, script, status, errors in ROWS:
    # As a script file, and on standard input as the launcher gives it.
    for way in ("script", "input"):
        for old in ("row.dxf", "slope.xlsx"):
            if os.path.exists(os.path.join(work, old)):
                os.remove(os.path.join(work, old))
        if way == "script":
            with open(os.path.join(work, "row.scr"), "w", encoding="utf-8") as f:
                f.write(script)
            result = run(args + ["--script", "row.scr"], stdin=subprocess.DEVNULL)
            expected = errors.replace("WAY", "the script 'row.scr'")
        else:
            result = run(args, input=script.encode("utf-8"))
            expected = errors.replace("WAY", "the input")
        said = result.stderr.decode("utf-8", "replace")
        if result.returncode != status:
            problems.append(f"{name} ({way}): status {result.returncode}, expected {status}")
        if said != expected:
            problems.append(f"{name} ({way}): error output {said!r}, expected {expected!r}")
        if not os.path.exists(os.path.join(work, "row.dxf")):
            problems.append(f"{name} ({way}): the lines after the refused ones did not run")

# A named pipe as the script. Its writer opens it as soon as the host has it
# open, writes the script whole and closes it: the host must read what was
# written from the one open it made, not wait for a writer that has gone.
FIFO = os.path.join(work, "job.fifo")
os.mkfifo(FIFO)
COMMANDS = ("POINT\n1,1\n" + SAVE).encode("utf-8")


def write_fifo():
    deadline = time.monotonic() + 60
    while True:
        try:
            fd = os.open(FIFO, os.O_WRONLY | os.O_NONBLOCK)
            break
        except OSError as e:  # no reader yet
            if e.errno != errno.ENXIO or time.monotonic() > deadline:
                return
            time.sleep(0.0005)
    try:
        os.set_blocking(fd, True)
        os.write(fd, COMMANDS)
    except OSError:
        pass  # the host went away; told by the run
    finally:
        os.close(fd)


for attempt in range(1, 101):
    saved = os.path.join(work, "row.dxf")
    if os.path.exists(saved):
        os.remove(saved)
    writer = threading.Thread(target=write_fifo)
    writer.start()
    try:
        result = run(["--script", "job.fifo"], stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        problems.append(f"named pipe, run {attempt}: the host hung waiting for the script")
        writer.join()
        break
    writer.join()
    if result.returncode != 0 or result.stderr or not os.path.exists(saved):
        problems.append(f"named pipe, run {attempt}: status {result.returncode}, errors "
                        f"{result.stderr!r}, saved {os.path.exists(saved)}")
        break

for p in problems:
    print(p)
sys.exit(1 if problems else 0)
