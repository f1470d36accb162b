"""Checks of the main job's drawing (tests/main_job.py runs it) for the
survey-point plug-in, with ezdxf.

The main job imports sample/site.nez with the survey-point plug-in and
saves the drawing. Checked here, independently of the host's own reader:
  - the drawing passes ezdxf's audit;
  - there is one POINT per record of the file, at the record's easting,
    northing and elevation, on the layer of its code;
  - each point carries the survey-point group of the application QUARVELO,
    (1001 QUARVELO) (1002 "{") (1000 "CODE=..") (1000 "PNO=..")
    (1000 "ATTRIB=..") (1002 "}"), with the record's code and number;
  - the store TOPO_DICTIONARY holds the record POINTS listing the handles of
    exactly those points.
"""


def read_nez(path):
    records = []
    with open(path, encoding="ascii") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith(";"):
                continue
            fields = line.split()
            code = fields[4] if len(fields) > 4 else ""
            records.append((fields[0], float(fields[1]), float(fields[2]), float(fields[3]), code))
    return records


def survey_group(entity):
    if not entity.has_xdata("QUARVELO"):
        return None
    return [(tag.code, tag.value) for tag in entity.get_xdata("QUARVELO")]


def check(drawing, records):
    import ezdxf
    from ezdxf import recover

    problems = []
    doc, auditor = recover.readfile(drawing)
    if auditor.has_errors:
        problems.append("ezdxf audit errors: " + "; ".join(str(e.message) for e in auditor.errors))

    points = doc.modelspace().query("POINT")
    if len(points) != len(records):
        problems.append(f"{len(points)} POINT entities, expected {len(records)}")
    by_number = {}
    for p in points:
        group = survey_group(p)
        if group is None:
            problems.append(f"point {p.dxf.handle} has no QUARVELO data")
            continue
        values = [v for c, v in group if c == 1000]
        if (group[0] != (1002, "{") or group[-1] != (1002, "}") or len(values) != 3
                or not values[0].startswith("CODE=") or not values[1].startswith("PNO=")
                or not values[2].startswith("ATTRIB=")):
            problems.append(f"point {p.dxf.handle}: unexpected group {group}")
            continue
        by_number[values[1][4:]] = (p, values[0][5:])
    for number, north, east, elev, code in records:
        if number not in by_number:
            problems.append(f"point number {number} is missing")
            continue
        p, stored_code = by_number[number]
        x, y, z = p.dxf.location
        if abs(x - east) > 1e-6 or abs(y - north) > 1e-6 or abs(z - elev) > 1e-6:
            problems.append(f"point {number} at {x}, {y}, {z}, expected {east}, {north}, {elev}")
        if stored_code != code:
            problems.append(f"point {number} has code {stored_code!r}, expected {code!r}")
        if code and p.dxf.layer.upper() != code.upper():
            problems.append(f"point {number} on layer {p.dxf.layer}, expected {code}")
        if len(problems) > 20:
            break

    topo = doc.rootdict.get("TOPO_DICTIONARY")
    if topo is None:
        problems.append("no TOPO_DICTIONARY")
    else:
        record = topo.get("POINTS")
        if record is None:
            problems.append("TOPO_DICTIONARY has no POINTS record")
        else:
            tags = list(record.tags)
            stored = [v for c, v in tags if c == 300 and not v.startswith("VERSION=")]
            counts = [v for c, v in tags if c == 90]
            handles = sorted(p.dxf.handle for p in points)
            if counts != [len(records)]:
                problems.append(f"POINTS count {counts}, expected {len(records)}")
            if sorted(stored) != handles:
                problems.append("POINTS does not list exactly the survey points' handles")
    return problems
