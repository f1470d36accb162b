#!/usr/bin/python3
"""Random sessions of a surveyor on one drawing, each a cadhost run on the
drawing the one before saved, and every drawing saved read back with ezdxf:
the terrain records always name the points of the survey list stored beside
them (tests/terrain_records.py), whatever came between the triangulation
and the save.

The survey: a 6 x 6 lattice of points about 10 m apart, two lines joining
opposite corners (segments, made break lines by Brkline A: the triangulation
adds a point where they cross). A session reaches the drawing one of the
ways a user does: named on cadhost's command line, opened with OPEN in a
host that started without one, or opened with OPEN in a host whose
start-up script (as the launcher writes it) loaded the plug-ins. Then it
takes a few steps drawn at random from: Triangulate, DelPts of one point,
DelTri, GetTopo (the list collected again, in the drawing's order),
ImportTopo (the segments taken in again, as plain ones), Brkline A or E, U,
a save under a new name, the drawing saved, closed and opened again, and
NEW with a switch back to the drawing; it ends with a save. The
runs are seeded and small, so that they take seconds.

  record_places_sessions.py --cadhost PATH --bin DIR [--seed N] [--sessions N]
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "tests"))
from terrain_records import check_records  # noqa: E402


def lattice(seed):
    """The survey's points: number -> (x, y, z)."""
    r = random.Random(seed)
    out = {}
    for j in range(6):
        for i in range(6):
            x = 10.0 * i + r.uniform(-2.0, 2.0)
            y = 10.0 * j + r.uniform(-2.0, 2.0)
            out[6 * j + i + 1] = (round(x, 3), round(y, 3), round(100 + 0.3 * x + 0.1 * y, 3))
    return out


def nez(points):
    return "".join(f"{n} {y:.3f} {x:.3f} {z:.3f} GND\r\n" for n, (x, y, z) in points.items())


def first_session(points):
    corner = {k: f"{points[k][0]:.3f},{points[k][1]:.3f}" for k in (1, 6, 31, 36)}
    return ("OpenSurvPointFile\nsurvey.nez\n"
            f"LINE\n{corner[1]}\n{corner[36]}\n\n"
            f"LINE\n{corner[6]}\n{corner[31]}\n\n"
            "ImportTopo\n")


class Session:
    """The script of one session, a step at a time; current is the path of
    the drawing the session works on, which saves and reopens change."""

    def __init__(self, r, points, save_name, current):
        self.r = r
        self.points = points
        self.save_name = save_name
        self.current = current
        # The model is the session's own: an opened drawing brings none back,
        # and U may take back its triangulation.
        self.model = False

    def save(self):
        self.current = self.save_name()
        return f"SAVEAS\n{self.current}\n"

    def step(self):
        """One step, as script lines. DelTri is drawn only while the session
        has a model: without one it only says so, and its picks would run as
        commands, a script gone astray."""
        r = self.r
        kinds = ["tri", "tri", "delpt", "delpt", "deltri", "gettopo", "importtopo", "brk", "brk",
                 "brk-e", "undo", "save", "reopen", "new"]
        kind = r.choice(kinds if self.model else [k for k in kinds if k != "deltri"])
        if kind == "tri":
            self.model = True
        elif kind in ("undo", "reopen", "new"):
            self.model = False
        if kind == "tri":
            return "Triangulate\n"
        if kind == "delpt":
            # A pick that finds the point ends the selection; one on a point
            # deleted before asks again, and the escape ends it (at the
            # command prompt it only cancels).
            x, y, _ = self.points[r.choice(list(self.points))]
            return f"DelPts\nG\n{x:.3f},{y:.3f}\n~esc\n"
        if kind == "deltri":
            a = (r.uniform(0, 50), r.uniform(0, 50))
            b = (r.uniform(0, 50), r.uniform(0, 50))
            # The escape ends the picks.
            return f"DelTri\n{a[0]:.2f},{a[1]:.2f}\n{b[0]:.2f},{b[1]:.2f}\n~esc\n"
        if kind == "gettopo":
            return "GetTopo\n"
        if kind == "importtopo":
            return "ImportTopo\n"
        if kind == "brk":
            return "Brkline\nA\n"
        if kind == "brk-e":
            return "Brkline\nE\n"
        if kind == "undo":
            return "U\n"
        if kind == "reopen":
            saved = self.save()
            return saved + f"CLOSE\nOPEN\n{self.current}\n"
        if kind == "new":
            # OPEN of a drawing that is open makes it current again.
            return f"NEW\nOPEN\n{self.current}\n"
        return self.save()


# The start-up script as the launcher writes it, without the modules that
# are not ours.
STARTUP = """(defun S::STARTUP ()
    (setvar "CMDECHO" 0)
    (zrxload "{bin}/TUVLSiteWork.zrx")
    (zrxload "{bin}/TUVLDtm.zrx")
    (setvar "CMDECHO" 1)
    (princ)
)
"""


def run(cadhost, bin_dir, work, drawing, how, script, name):
    """One session. how: "args" (the drawing named on the command line),
    "open" (the plug-ins loaded by the command line, the drawing opened by
    the script) or "startup" (the plug-ins loaded by the start-up script,
    the drawing opened by the script)."""
    if how != "args":
        script = f"OPEN\n{drawing}\n" + script
    path = os.path.join(work, name + ".scr")
    with open(path, "w", encoding="utf-8") as f:
        f.write(script)
    env = dict(os.environ, TUVEL_HOST_HOME=os.path.join(work, ".host-home"))
    if how == "startup":
        support = os.path.join(work, "Support")
        os.makedirs(support, exist_ok=True)
        with open(os.path.join(support, "zwcad.lsp"), "w", encoding="utf-8") as f:
            f.write(STARTUP.replace("{bin}", bin_dir))
        args = ["--support-dir", support]
    else:
        args = ["--no-startup", "--load", os.path.join(bin_dir, "TUVLSiteWork.zrx"),
                "--load", os.path.join(bin_dir, "TUVLDtm.zrx")]
    args += ["--script", path] + ([drawing] if how == "args" else [])
    done = subprocess.run([cadhost] + args, cwd=work, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=120)
    with open(os.path.join(work, name + ".txt"), "wb") as f:
        f.write(done.stdout)
    return done


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cadhost", required=True)
    parser.add_argument("--bin", required=True)
    parser.add_argument("--seed", type=int, default=77)
    parser.add_argument("--sessions", type=int, default=24)
    opts = parser.parse_args()
    r = random.Random(opts.seed)
    points = lattice(opts.seed)
    work = tempfile.mkdtemp(prefix="record-places-")
    problems = []
    saved = []

    def save_name():
        saved.append(os.path.join(work, f"save{len(saved) + 1}.dxf"))
        return saved[-1]

    try:
        with open(os.path.join(work, "survey.nez"), "w", encoding="ascii", newline="") as f:
            f.write(nez(points))
        drawing = os.path.join(work, "start.dxf")
        for session in range(opts.sessions):
            # The first session makes the drawing, which before it exists
            # only the command line can name.
            how = "args" if session == 0 else r.choice(["args", "open", "startup"])
            steps = Session(r, points, save_name, drawing)
            script = first_session(points) if session == 0 else ""
            for _ in range(r.randint(2, 6)):
                script += steps.step()
            script += steps.save()
            done = run(opts.cadhost, opts.bin, work, drawing, how, script,
                       f"session{session + 1}")
            if done.returncode != 0:
                problems.append(f"session {session + 1} ({how}): cadhost ended with "
                                f"{done.returncode}: "
                                + done.stderr.decode("utf-8", errors="replace"))
                break
            drawing = saved[-1]
        for path in saved:
            problems += check_records(ezdxf.readfile(path), os.path.basename(path))
        for p in problems:
            print("FAILED:", p)
        if problems:
            print(f"seed {opts.seed}: scripts, transcripts and drawings kept in", work)
            return 1
        shutil.rmtree(work, ignore_errors=True)
        return 0
    except Exception:
        print(f"seed {opts.seed}: scripts, transcripts and drawings kept in", work)
        raise


if __name__ == "__main__":
    sys.exit(main())
