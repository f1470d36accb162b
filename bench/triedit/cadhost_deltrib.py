#!/usr/bin/python3
"""DelTriB as a user runs it, through cadhost, on the real terrain points of
the shared data (36,944 airborne laser points, about 74,000 triangles):
a boundary of 1000 vertices around the middle of the site, answer "I".

Each round runs two sessions on the same drawing, one after the other:
the peer imports the points and triangulates; the subject does the same
and then DelTriB. The difference of their times is DelTriB's cost. Five
rounds or more; prints the medians, the spread (largest over smallest) and
the load average before and after.

  cadhost_deltrib.py --cadhost PATH --bin DIR --data FILE [--rounds N]
"""
import argparse
import math
import os
import shutil
import statistics
import subprocess
import tempfile
import time


def load():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cadhost", required=True)
    parser.add_argument("--bin", required=True)
    parser.add_argument("--data", required=True,
                        help="the shared data's terrain/lid_mr_pts.txt")
    parser.add_argument("--rounds", type=int, default=5)
    opts = parser.parse_args()

    work = tempfile.mkdtemp(prefix="deltrib-bench-")
    try:
        xs, ys = [], []
        with open(opts.data) as src, open(os.path.join(work, "site.nez"), "w") as nez:
            for line in src:
                x, y, z, ident, _ = line.strip().split("|")
                xs.append(float(x))
                ys.append(float(y))
                nez.write(f"{ident} {y} {x} {z} GND\r\n")
        cx, cy = (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2
        r = 0.4 * min(max(xs) - min(xs), max(ys) - min(ys))
        star = [f"{cx + (r if k % 2 == 0 else 0.9 * r) * math.cos(2 * math.pi * k / 1000):.3f},"
                f"{cy + (r if k % 2 == 0 else 0.9 * r) * math.sin(2 * math.pi * k / 1000):.3f}"
                for k in range(1000)]
        base = ["OpenSurvPointFile", "site.nez", "Triangulate"]
        edit = ["PLINE"] + star + ["C", "DelTriB", star[0], "I"]
        binary = os.path.abspath(opts.bin)
        args = [os.path.abspath(opts.cadhost), "--no-startup",
                "--load", os.path.join(binary, "TUVLSiteWork.zrx"),
                "--load", os.path.join(binary, "TUVLDtm.zrx")]

        def session(lines):
            drawing = os.path.join(work, "site.dxf")
            if os.path.exists(drawing):
                os.remove(drawing)
            env = dict(os.environ, TUVEL_HOST_HOME=os.path.join(work, ".host-home"))
            start = time.monotonic()
            run = subprocess.run(args + [drawing], input="\n".join(lines + ["QUIT", "Y"]).encode(),
                                 cwd=work, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                 env=env, timeout=3600)
            elapsed = time.monotonic() - start
            out = run.stdout.decode("utf-8", "replace")
            return elapsed, out

        before = load()
        peers, subjects, deleted = [], [], None
        for _ in range(opts.rounds):
            peer, _ = session(base)
            subject, out = session(base + edit)
            said = [l for l in out.splitlines() if "개를 삭제했습니다" in l]
            deleted = said[-1] if said else "nothing said"
            peers.append(peer)
            subjects.append(subject)
        after = load()
        costs = [s - p for s, p in zip(subjects, peers)]
        print(f"load average before {before:.2f}, after {after:.2f}")
        print(f"import + Triangulate: median {statistics.median(peers):.3f} s, "
              f"spread {max(peers) / min(peers):.2f}")
        print(f"... + PLINE + DelTriB: median {statistics.median(subjects):.3f} s, "
              f"spread {max(subjects) / min(subjects):.2f}")
        print(f"DelTriB and its boundary: median {statistics.median(costs):.3f} s; {deleted.strip()}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
