#!/usr/bin/python3
"""The faces between two polylines (CDtm::facingPolylines) cover the region
between them exactly, checked with shapely on the drawing cadhost saves.

For each case the host draws the two polylines with PLINE, runs the test
module's TFacing on them (the faces are added to the drawing) and saves.
The drawing is read with ezdxf: the union of the 3D faces must be the
region between the lines (for two open lines the ring of the first line
and the second one backwards; for closed lines the outer one less the
inner one), and the faces must not overlap: the sum of their areas is the
region's area. Both within 1e-9 of the region's area.

  facing_case.py --cadhost PATH --module PATH
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

# name, first line, second line (points; closed), pick points on the two.
CASES = [
    ("a winding strip",
     ([(0, 0), (20, 2), (40, -1), (60, 3), (80, 0)], False),
     ([(0, 10), (15, 14), (35, 9), (55, 15), (80, 11)], False),
     ((10, 1), (7.5, 12))),
    ("a strip around a bend",
     ([(0, 0), (50, 0), (50, 50)], False),
     ([(0, 10), (40, 10), (40, 50)], False),
     ((25, 0), (20, 10))),
    # The Delaunay triangulation of the vertices alone has no edge from
    # (0, 0) to (100, 0): the second line's vertex (50, 1) lies in its
    # circle, so triangles from (50, 1) down to the first line's corner
    # cut across that side of the strip.
    ("a thin strip with a long side",
     ([(0, 0), (100, 0), (100, -30)], False),
     ([(0, 3), (50, 1), (103, 3), (103, -30)], False),
     ((25, 0), (25, 2))),
    ("a ring, the inner line first",
     ([(-10, -10), (10, -10), (10, 10), (-10, 10)], True),
     ([(30, 0), (21, 21), (0, 30), (-21, 21), (-30, 0), (-21, -21), (0, -30), (21, -21)], True),
     ((0, -10), (30, 0))),
    ("a ring, the outer line first",
     ([(30, 0), (21, 21), (0, 30), (-21, 21), (-30, 0), (-21, -21), (0, -30), (21, -21)], True),
     ([(-10, -10), (10, -10), (10, 10), (-10, 10)], True),
     ((30, 0), (0, -10))),
]


def pline(points, closed):
    lines = ["PLINE"] + [f"{x},{y}" for x, y in points]
    lines.append("C" if closed else "")
    return lines


def region(first, second):
    from shapely.geometry import Polygon

    (a, a_closed), (b, _) = first, second
    if not a_closed:
        return Polygon(list(a) + list(reversed(b)))
    pa, pb = Polygon(a), Polygon(b)
    outer, inner = (pa, pb) if pa.contains(pb) else (pb, pa)
    return outer.difference(inner)


def check(name, first, second, drawing, transcript):
    import ezdxf
    from shapely.geometry import Polygon
    from shapely.ops import unary_union

    doc = ezdxf.readfile(drawing)
    faces = [Polygon([(v.x, v.y) for v in (f.dxf.vtx0, f.dxf.vtx1, f.dxf.vtx2)])
             for f in doc.modelspace().query("3DFACE")]
    said = re.findall(r"\[terrain\] faces (-?\d+): (\d+)", transcript)
    if said != [("0", str(len(faces)))]:
        return [f"{name}: TFacing said {said}, the drawing holds {len(faces)} faces"]
    want = region(first, second)
    covered = unary_union(faces)
    tolerance = 1e-9 * want.area
    problems = []
    if covered.symmetric_difference(want).area > tolerance:
        problems.append(f"{name}: the faces cover {covered.area}, the region is {want.area}, "
                        f"{covered.symmetric_difference(want).area} differ")
    total = sum(f.area for f in faces)
    if abs(total - want.area) > tolerance:
        problems.append(f"{name}: the faces' areas add up to {total}, the region's is {want.area}")
    if any(f.area <= 0 for f in faces):
        problems.append(f"{name}: a face without area")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cadhost", required=True)
    parser.add_argument("--module", required=True)
    opts = parser.parse_args()

    failures = []
    for name, first, second, (pick1, pick2) in CASES:
        work = tempfile.mkdtemp(prefix="facing-case-")
        try:
            drawing = os.path.join(work, "facing.dxf")
            script = (pline(*first) + pline(*second) +
                      ["TFacing", f"{pick1[0]},{pick1[1]}", f"{pick2[0]},{pick2[1]}", "QSAVE", ""])
            env = dict(os.environ, TUVEL_HOST_HOME=os.path.join(work, ".host-home"))
            run = subprocess.run(
                [opts.cadhost, "--no-startup", "--load", opts.module, drawing],
                input="\n".join(script).encode("utf-8"), cwd=work, stdout=subprocess.PIPE,
                stderr=subprocess.PIPE, env=env, timeout=120)
            transcript = run.stdout.decode("utf-8", errors="replace")
            if run.returncode != 0 or not os.path.exists(drawing):
                failures.append(f"{name}: cadhost ended with {run.returncode}:\n{transcript}")
                continue
            failures += check(name, first, second, drawing, transcript)
        finally:
            shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAILED:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
