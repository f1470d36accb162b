"""The survey store and the terrain records of a drawing saved by the suite,
read with ezdxf, and the check that the records name the stored points.

TRIANGLES and EDGES name their points by place (from 1) in the stored point
list, TOPO_DICTIONARY "POINTS"; PTBRKLINE by place from 0, with the points'
handles behind. check_records(doc) lists what is wrong:
  - the point list names each survey point of the drawing (a POINT with
    QUARVELO data) once, and nothing else;
  - every corner of a triangle, and every end of an edge, is a place of
    that list;
  - the triangles (deleted ones too) cover the convex hull of their corners
    once: their areas add up to the hull's area, which a triangle on wrong
    points (a list in another order) breaks;
  - the edges are the sides of the triangles;
  - a point break line's places name the points its handles name;
  - no side of a triangle crosses a break line of the drawing (a segment
    whose line says "BRK=1", or a point break line): a triangulation built
    before the break lines changed is not the drawing's model.
model(doc) gives the stored triangles by their corners' handles, to compare
the models of two drawings whatever their places. check_segments(doc) lists
where the stored segment list (TOPO_DICTIONARY "SEGMENTS") is not the
drawing's own: each record names a segment line of the drawing with the
points and the break flag the line's tags give, and each segment line is
stored.
"""


def record(doc, dictionary, key):
    """The tags (code, value) of an XRECORD of a named dictionary, or None."""
    d = doc.rootdict.get(dictionary)
    if d is None or key not in d:
        return None
    return [(t.code, t.value) for t in d[key].tags]


def stored_points(doc):
    """The handles of the stored point list, or None without one."""
    tags = record(doc, "TOPO_DICTIONARY", "POINTS")
    if tags is None:
        return None
    return [v for c, v in tags if c == 300 and not str(v).upper().startswith("VERSION=")]


def survey_points(doc):
    """Handle -> (x, y) of the drawing's survey points."""
    return {p.dxf.handle: (p.dxf.location.x, p.dxf.location.y)
            for p in doc.modelspace().query("POINT") if p.has_xdata("QUARVELO")}


def _items(doc, key, width):
    """The 90 groups of a DTM_DICTIONARY record after its count, width at a
    time, or None without the record."""
    tags = record(doc, "DTM_DICTIONARY", key)
    if tags is None:
        return None
    values = [v for c, v in tags if c == 90]
    return [tuple(values[1 + width * i:1 + width * (i + 1)]) for i in range(values[0])]


def triangles(doc):
    """The stored triangles as (id, a, b, c), or None without the record."""
    return _items(doc, "TRIANGLES", 4)


def model(doc):
    """The stored triangles as their corners' handles (sorted) and deletion
    marks, sorted: the model as the drawing gives it, whatever the places."""
    listed = stored_points(doc) or []
    out = []
    for t in triangles(doc) or []:
        if all(0 < p <= len(listed) for p in t[1:]):
            out.append((tuple(sorted(listed[p - 1] for p in t[1:])), t[0] < 0))
    return sorted(out)


def deletion_checked(doc, ring, name):
    """What is wrong with the triangles a deletion inside the ring of (x, y)
    points left marked: some must be, exactly those whose centroid lies in
    the ring, and the stored deletion list must count them."""
    from analysis_results import inside

    points, order = survey_points(doc), stored_points(doc)
    deleted, kept = [], []
    for index, a, b, c in triangles(doc) or []:
        corners = [points[order[k - 1]] for k in (a, b, c)]
        centroid = (sum(p[0] for p in corners) / 3, sum(p[1] for p in corners) / 3)
        (deleted if index < 0 else kept).append(centroid)
    problems = []
    if not deleted or not all(inside(p, ring) for p in deleted) or any(
            inside(p, ring) for p in kept):
        problems.append(f"{name}: {len(deleted)} triangles deleted, not those inside {ring}")
    tridel = record(doc, "DTM_TRIDELDICT", "TRIDEL")
    if tridel is None or tridel[0] != (90, len(deleted)):
        problems.append(f"{name}: the deletion list holds {tridel and tridel[0]}")
    return problems


def edges(doc):
    """The stored edges as (lower, higher), or None without the record."""
    return _items(doc, "EDGES", 2)


def break_lines(doc):
    """The plan positions of the ends of the drawing's break lines: the
    segments whose lines carry "BRK=1", and the point break lines (by their
    handles)."""
    out = []
    for line in doc.modelspace().query("LINE"):
        if line.has_xdata("QUARVELO") and any(
                v == "BRK=1" for _, v in line.get_xdata("QUARVELO")):
            out.append(((line.dxf.start.x, line.dxf.start.y), (line.dxf.end.x, line.dxf.end.y)))
    pairs = record(doc, "DTM_DICTIONARY", "PTBRKLINE")
    points = survey_points(doc)
    handles = [v for c, v in pairs or [] if c == 300]
    for k in range(0, len(handles) - 1, 2):
        if handles[k] in points and handles[k + 1] in points:
            out.append((points[handles[k]], points[handles[k + 1]]))
    return out


def stored_segments(doc):
    """The stored segment list as (line, pt1, pt2, brk) records, or None
    without one."""
    tags = record(doc, "TOPO_DICTIONARY", "SEGMENTS")
    if tags is None:
        return None
    items = [(c, v) for c, v in tags if c in (300, 70)]
    return [(items[k][1], items[k + 1][1], items[k + 2][1], items[k + 3][1] != 0)
            for k in range(0, len(items) - 3, 4)]


def segment_lines(doc):
    """Handle -> (pt1, pt2, brk) of the drawing's segment lines: LINEs whose
    QUARVELO data names both points."""
    out = {}
    for line in doc.modelspace().query("LINE"):
        if not line.has_xdata("QUARVELO"):
            continue
        tags = dict(str(v).split("=", 1) for _, v in line.get_xdata("QUARVELO")
                    if "=" in str(v))
        if "PT1" in tags and "PT2" in tags:
            out[line.dxf.handle] = (tags["PT1"], tags["PT2"], tags.get("BRK") == "1")
    return out


def check_segments(doc, name):
    problems = []
    lines = segment_lines(doc)
    stored = stored_segments(doc)
    if stored is None:
        if lines:
            problems.append(f"{name}: no stored segment list beside {len(lines)} segment lines")
        return problems
    for line, pt1, pt2, brk in stored:
        if line not in lines:
            problems.append(f"{name}: the stored segment {line} names no segment line")
        elif lines[line] != (pt1, pt2, brk):
            problems.append(f"{name}: the stored segment {line} is {(pt1, pt2, brk)}, its line "
                            f"says {lines[line]}")
    unstored = set(lines) - {s[0] for s in stored}
    if unstored:
        problems.append(f"{name}: the segment lines {sorted(unstored)} are not stored")
    return problems


def _crosses(a, b, p, q):
    """Whether the segments a-b and p-q cross at a point inside both; a
    point on the other's line (within rounding) is no crossing."""
    scale = max(abs(v) for pt in (a, b, p, q) for v in pt) or 1.0
    eps = 1e-9 * scale * scale

    def side(u, v, w):
        d = (v[0] - u[0]) * (w[1] - u[1]) - (w[0] - u[0]) * (v[1] - u[1])
        return 0 if abs(d) <= eps else (1 if d > 0 else -1)

    return side(p, q, a) * side(p, q, b) < 0 and side(a, b, p) * side(a, b, q) < 0


def _area(a, b, c):
    return ((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) / 2.0


def _hull_area(points):
    pts = sorted(set(points))
    if len(pts) < 3:
        return 0.0

    def half(seq):
        out = []
        for p in seq:
            while len(out) >= 2 and _area(out[-2], out[-1], p) <= 0:
                out.pop()
            out.append(p)
        return out

    hull = half(pts)[:-1] + half(reversed(pts))[:-1]
    return sum(_area(hull[0], hull[i], hull[i + 1]) for i in range(1, len(hull) - 1))


def check_records(doc, name):
    problems = []
    listed = stored_points(doc)
    points = survey_points(doc)
    if listed is None:
        listed = []
        if points:
            problems.append(f"{name}: no stored point list beside {len(points)} survey points")
    elif sorted(listed) != sorted(points):
        problems.append(f"{name}: the stored list names {len(listed)} points, "
                        f"{len(set(listed) & set(points))} of the {len(points)} survey points")

    def at(place):
        """The plan position of the point at a place (from 1), or None."""
        if not 0 < place <= len(listed):
            return None
        return points.get(listed[place - 1])

    tris = triangles(doc) or []
    corners = []
    for t in tris:
        where = [at(p) for p in t[1:]]
        if None in where:
            problems.append(f"{name}: triangle {t[0]} names {t[1:]}, not all stored survey points "
                            f"(the list holds {len(listed)})")
            return problems
        corners.append(where)
    if corners:
        total = sum(abs(_area(*c)) for c in corners)
        hull = _hull_area([p for c in corners for p in c])
        if abs(total - hull) > 1e-6 * max(1.0, hull):
            problems.append(f"{name}: the {len(corners)} triangles cover {total:.3f} m2, "
                            f"their hull {hull:.3f} m2: they are not on the points they were "
                            "built from")
    brk = break_lines(doc)
    for c in corners:
        for k in range(3):
            a, b = c[k], c[(k + 1) % 3]
            for p, q in brk:
                if _crosses(a, b, p, q):
                    problems.append(f"{name}: a triangle's side {a}-{b} crosses the break line "
                                    f"{p}-{q}: the triangles were not built on the drawing's "
                                    "break lines")
                    return problems
    stored_edges = edges(doc)
    if tris and stored_edges is not None:
        sides = {tuple(sorted((t[1 + k], t[1 + (k + 1) % 3]))) for t in tris for k in range(3)}
        if set(stored_edges) != sides or any(e[0] > e[1] for e in stored_edges):
            problems.append(f"{name}: the edges are not the triangles' sides")
    elif tris:
        problems.append(f"{name}: triangles without edges")
    pairs = record(doc, "DTM_DICTIONARY", "PTBRKLINE")
    if pairs:
        values = [v for c, v in pairs if c == 90]
        handles = [v for c, v in pairs if c == 300]
        places = values[1:]
        for k, p in enumerate(places):
            if not 0 <= p < len(listed):
                problems.append(f"{name}: a point break line names place {p} of {len(listed)}")
            elif handles and handles[k] != listed[p]:
                problems.append(f"{name}: a point break line's place {p} is not its point "
                                f"{handles[k]}")
    return problems
