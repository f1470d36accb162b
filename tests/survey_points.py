"""The survey points of a drawing that a case saved, read with ezdxf: every
POINT that carries the suite's extended data, by its point number (PNO=),
with its location and its code (CODE=). A case's check.py compares them
with the points its input must give."""
import os

import ezdxf


def survey_points(path):
    """{number: ((x, y, z), code)} of the drawing's survey points."""
    doc = ezdxf.readfile(path)
    found = {}
    for point in doc.modelspace().query("POINT"):
        if not point.has_xdata("QUARVELO"):
            continue
        values = {}
        for _code, value in point.get_xdata("QUARVELO"):
            if isinstance(value, str) and "=" in value:
                key, _, text = value.partition("=")
                values.setdefault(key, text)
        found[values.get("PNO")] = (tuple(point.dxf.location), values.get("CODE", ""))
    return found


def problems(found, expected):
    """What differs between the points found and those expected, each given
    as {number: (x, y, z)} or {number: ((x, y, z), code)}: one line a
    problem."""
    out = []
    if set(found) != set(expected):
        out.append(f"points {sorted(found, key=str)}, not {sorted(expected)}")
    for number, want in expected.items():
        got = found.get(number)
        if got is None:
            continue
        where, code = got
        place, want_code = (want, None) if len(want) == 3 else want
        if any(abs(a - b) > 1e-9 for a, b in zip(where, place)):
            out.append(f"{number} at {where}, not {place}")
        if want_code is not None and code != want_code:
            out.append(f"{number} with the code {code!r}, not {want_code!r}")
    return out


def drawing_problems(work, expected):
    """What differs in each drawing the case saved in work, given as
    {file: {number: ...}} (see problems), each line naming its drawing."""
    out = []
    for drawing, points in expected.items():
        for problem in problems(survey_points(os.path.join(work, drawing)), points):
            out.append(f"{drawing}: {problem}")
    return out
