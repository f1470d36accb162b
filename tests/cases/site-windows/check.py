#!/usr/bin/python3
"""Checks, with ezdxf, the drawing the survey-point windows left.

The windows added 201, 202 and 203 on layer CL, joined 201-202 and 202-203
by segment lines on L_CL; the grid raised 202 to 60.25 (its segments
follow it) and deleted 105; DelPts took 104 by its code. The drawing must
hold exactly the survey points 101, 102, 103, 201, 202, 203 where the
windows put them, the two segment lines between their points, and a store
TOPO_DICTIONARY listing exactly those points and segments.

  check.py WORKDIR
"""
import os
import sys

EXPECTED = {
    # number: (x, y, z, code)
    "101": (2100.25, 4500.125, 52.31, "GND"),
    "102": (2110.0, 4505.5, 52.875, "GND"),
    "103": (2104.75, 4512.0, 53.12, "EP"),
    "201": (2120.0, 4520.0, 50.5, "CL"),
    "202": (2130.0, 4520.0, 60.25, "CL"),
    "203": (2140.0, 4520.0, 51.0, "CL"),
}
JOINED = [("201", "202"), ("202", "203")]


def survey_values(entity):
    if not entity.has_xdata("QUARVELO"):
        return {}
    values = {}
    for code, value in entity.get_xdata("QUARVELO"):
        if code == 1000 and "=" in value:
            key, _, rest = value.partition("=")
            values[key] = rest
    return values


def close(a, b):
    return all(abs(p - q) < 1e-9 for p, q in zip(a, b))


def main(work):
    from ezdxf import recover

    problems = []
    doc, auditor = recover.readfile(os.path.join(work, "site.dxf"))
    if auditor.has_errors:
        problems.append("audit: " + "; ".join(str(e.message) for e in auditor.errors))
    msp = doc.modelspace()

    by_number = {}
    for p in msp.query("POINT"):
        values = survey_values(p)
        by_number[values.get("PNO")] = (p, values)
    if sorted(by_number) != sorted(EXPECTED):
        problems.append(f"survey points {sorted(by_number)}, expected {sorted(EXPECTED)}")
    for number, (x, y, z, code) in EXPECTED.items():
        if number not in by_number:
            continue
        p, values = by_number[number]
        if not close(p.dxf.location, (x, y, z)):
            problems.append(f"point {number} at {tuple(p.dxf.location)}, expected {(x, y, z)}")
        if values.get("CODE") != code or p.dxf.layer != code:
            problems.append(f"point {number}: code {values.get('CODE')!r} on layer "
                            f"{p.dxf.layer}, expected {code}")

    lines = list(msp.query("LINE"))
    ends = {}
    for line in lines:
        if line.dxf.layer != "L_CL" or not line.has_xdata("QUARVELO"):
            problems.append(f"line {line.dxf.handle} on {line.dxf.layer} is no segment of CL")
        ends[line.dxf.handle] = (tuple(line.dxf.start), tuple(line.dxf.end))
    for a, b in JOINED:
        want = (EXPECTED[a][:3], EXPECTED[b][:3])
        if not any(close(s, want[0]) and close(e, want[1]) or close(s, want[1]) and
                   close(e, want[0]) for s, e in ends.values()):
            problems.append(f"no segment line from {a} to {b} at {want}; lines {ends}")

    topo = doc.rootdict.get("TOPO_DICTIONARY")
    if topo is None:
        problems.append("no TOPO_DICTIONARY")
    else:
        handles = {p.dxf.handle: n for n, (p, _) in by_number.items()}
        points = topo.get("POINTS")
        stored = [v for c, v in points.tags if c == 300 and not v.startswith("VERSION=")]
        if sorted(stored) != sorted(handles):
            problems.append(f"POINTS lists {stored}, the drawing has {sorted(handles)}")
        segments = topo.get("SEGMENTS")
        texts = [v for c, v in segments.tags if c == 300]
        records = [tuple(texts[i:i + 3]) for i in range(0, len(texts), 3)]
        if sorted(r[0] for r in records) != sorted(ends):
            problems.append(f"SEGMENTS lists lines {[r[0] for r in records]}, "
                            f"the drawing has {sorted(ends)}")
        pairs = sorted(tuple(sorted((handles.get(r[1]), handles.get(r[2])))) for r in records)
        if pairs != sorted(JOINED):
            problems.append(f"SEGMENTS joins {pairs}, expected {JOINED}")

    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
