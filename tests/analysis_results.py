"""What the suite's analyses left, read with ezdxf and openpyxl, for the
checks of the cases: the applied area of a slope analysis workbook, every
value of two workbooks compared, the plan-area totals of the elevation-band
legends of a drawing, and the plane geometry those are checked against.
"""
import re


def shoelace(points):
    """The area of a ring of (x, y) points."""
    s = 0.0
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        s += x0 * y1 - x1 * y0
    return abs(s) / 2


def inside(point, ring):
    """Whether a point lies inside a ring of (x, y) points (crossings)."""
    x, y = point
    found = False
    for (x0, y0), (x1, y1) in zip(ring, ring[1:] + ring[:1]):
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            found = not found
    return found


def plan_points(polyline):
    """The (x, y) vertices of a lightweight polyline."""
    return [(x, y) for x, y, *_ in polyline.get_points()]


def polyline_at(polylines, ring):
    """Those of the lightweight polylines whose vertices are the ring's, in
    order."""
    return [p for p in polylines
            if len(plan_points(p)) == len(ring) and
            all(abs(a - c) < 1e-9 and abs(b - d) < 1e-9
                for (a, b), (c, d) in zip(plan_points(p), ring))]


def applied_area(path):
    """The applied area of a slope workbook's summary sheet, or None (also
    where no workbook was saved)."""
    import os

    import openpyxl

    if not os.path.exists(path):
        return None
    book = openpyxl.load_workbook(path)
    for row in book["평균경사도"].iter_rows(values_only=True):
        if "신 청 면 적" in str(row[0] or ""):
            m = re.search(r"-?\d+(\.\d+)?", str(row[1]))
            return float(m.group(0)) if m else None
    return None


def workbook_differences(first, second):
    """Every value of every sheet of two workbooks, numbers to 1e-9: a list
    of what differs, (sheet, row, column, first, second), with the sheets
    and row counts that differ as (sheet, None, None, first, second)."""
    import openpyxl

    a = openpyxl.load_workbook(first)
    b = openpyxl.load_workbook(second)
    if a.sheetnames != b.sheetnames:
        return [("sheets", None, None, a.sheetnames, b.sheetnames)]
    out = []
    for name in a.sheetnames:
        rows_a = list(a[name].iter_rows(values_only=True))
        rows_b = list(b[name].iter_rows(values_only=True))
        if len(rows_a) != len(rows_b):
            out.append((name, None, None, len(rows_a), len(rows_b)))
        out += [(name, r + 1, c + 1, x, y)
                for r, (ra, rb) in enumerate(zip(rows_a, rows_b))
                for c, (x, y) in enumerate(zip(ra, rb))
                if x != y and not (isinstance(x, (int, float)) and isinstance(y, (int, float))
                                   and abs(x - y) <= 1e-9 * max(1.0, abs(x)))]
    return out


def band_totals(texts):
    """The elevation-band legends among a drawing's TEXT entities: for each
    its sum row's place (x, y of "합계") and its plan-area total, the number
    on its row next to the right."""
    def place(t):
        p = t.dxf.align_point if t.dxf.halign or t.dxf.valign else t.dxf.insert
        return p[0], p[1]

    sums, rows = [], {}
    for t in texts:
        if t.dxf.layer == "HatchHeader" and t.dxf.text == "합계":
            sums.append(place(t))
        elif t.dxf.layer == "HatchData":
            x, y = place(t)
            rows.setdefault(round(y, 6), []).append((x, t.dxf.text))
    out = []
    for x, y in sums:
        right = sorted(cell for cell in rows.get(round(y, 6), []) if cell[0] > x)
        out.append(((x, y), float(right[0][1]) if right else None))
    return out


def band_total_near(totals, point, reach=100.0):
    """Of the legends' totals (band_totals), that of the legend drawn at
    point (its sum row lies to the right of and below it, within reach), or
    None."""
    px, py = point
    found = [(y, total) for (x, y), total in totals
             if px <= x <= px + reach and py - reach <= y <= py]
    return max(found)[1] if found else None
