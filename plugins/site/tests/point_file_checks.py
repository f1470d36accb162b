#!/usr/bin/python3
"""Checks the drawings of the point-file session test with ezdxf,
independently of the host's own reader.

Each line of the manifest names a drawing and the list of the points its
import must have made (site/tests/data/<format>/<name>.points: number,
code, layer, easting, northing, elevation, tab-separated, UTF-8). Checked:
  - the drawing passes ezdxf's audit;
  - its survey points are exactly those of the list, in order: one POINT
    each, at the easting, northing and elevation, on the layer;
  - each carries the survey-point group of the application QUARVELO,
    (1001 QUARVELO) (1002 "{") (1000 "CODE=..") (1000 "PNO=..")
    (1000 "ATTRIB=..") (1002 "}"), with the point's code and number.

  point_file_checks.py MANIFEST
"""
import sys


def read_points(path):
    points = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) >= 6:
                points.append((fields[0], fields[1], fields[2], float(fields[3]),
                               float(fields[4]), float(fields[5])))
    return points


def survey_group(entity):
    if not entity.has_xdata("QUARVELO"):
        return None
    return [(tag.code, tag.value) for tag in entity.get_xdata("QUARVELO")]


def check(drawing, expected):
    from ezdxf import recover

    problems = []
    doc, auditor = recover.readfile(drawing)
    if auditor.has_errors:
        problems.append("ezdxf audit errors")
    found = []
    for point in doc.modelspace().query("POINT"):
        group = survey_group(point)
        if group is not None:
            found.append((point, group))
    if len(found) != len(expected):
        problems.append(f"{len(found)} survey points, {len(expected)} expected")
    for (point, group), (number, code, layer, x, y, z) in zip(found, expected):
        where = f"point {number!r}"
        loc = point.dxf.location
        if max(abs(loc[0] - x), abs(loc[1] - y), abs(loc[2] - z)) > 1e-6:
            problems.append(f"{where} at {tuple(loc)}, expected {(x, y, z)}")
        if point.dxf.layer != layer:
            problems.append(f"{where} on layer {point.dxf.layer!r}, expected {layer!r}")
        attrib = next((v for c, v in group if c == 1000 and v.startswith("ATTRIB=")), None)
        want = [(1002, "{"), (1000, "CODE=" + code), (1000, "PNO=" + number),
                (1000, attrib or "ATTRIB="), (1002, "}")]
        if group != want or attrib is None:
            problems.append(f"{where} carries {group}, expected {want}")
    # The save stored the point list of the drawing's import.
    topo = doc.rootdict.get("TOPO_DICTIONARY")
    record = topo.get("POINTS") if topo is not None else None
    if record is None:
        problems.append("no POINTS record in TOPO_DICTIONARY")
    else:
        stored = [v for c, v in record.tags if c == 300 and not v.startswith("VERSION=")]
        if stored != [p.dxf.handle for p, _ in found]:
            problems.append(f"stored point list {stored}")
    return problems


def main():
    failed = False
    drawings = points = 0
    with open(sys.argv[1], encoding="utf-8") as f:
        for line in f:
            drawing, listed = line.rstrip("\n").split("\t")
            expected = read_points(listed)
            for problem in check(drawing, expected):
                print(f"{drawing}: {problem}")
                failed = True
            drawings += 1
            points += len(expected)
    print(f"checked {drawings} drawings, {points} points")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
