"""Checks of the main job's drawing (tests/main_job.py runs it) for the
terrain plug-in, with ezdxf.

The main job imports sample/site.nez with the survey-point plug-in,
triangulates it and turns the triangles into 3D faces with the terrain
plug-in, and saves. Checked here, independently of the host's own reader:
  - the drawing passes ezdxf's audit;
  - the model's records were written at the save: DTM_DICTIONARY holds
    TRIANGLES, whose first group is the model's triangle count;
  - the drawing holds exactly that many 3DFACE entities (the demonstration
    deletes no triangle), all on the layer TRIFACE;
  - every face carries the suite's group of the application QUARVELO,
    (1001 QUARVELO) (1002 "{") (1000 "SOURCE=201") (1002 "}");
  - the contours are there: polylines of source 202 on MainContour and
    IndexContour, each at the level its ELEV tag names, every metre within
    the survey's heights, the index contours on multiples of five metres;
  - the run said that the faces were made, and showed no error box.
"""
import re

FACES_MADE = "TRIFACE 레이어에 곡면 생성이 완료되었습니다."


def check(drawing, transcript):
    from ezdxf import recover

    problems = []
    doc, auditor = recover.readfile(drawing)
    if auditor.has_errors:
        problems.append("ezdxf audit errors: " + "; ".join(str(e.message) for e in auditor.errors))

    dtm = doc.rootdict.get("DTM_DICTIONARY")
    record = dtm.get("TRIANGLES") if dtm is not None else None
    if record is None:
        return problems + ["the drawing holds no TRIANGLES record of the terrain model"]
    tags = list(record.tags)
    triangles = tags[0].value if tags and tags[0].code == 90 else -1
    if triangles <= 0 or len(tags) != 1 + 4 * triangles:
        problems.append(f"TRIANGLES record of {len(tags)} groups announces {triangles} triangles")

    faces = doc.modelspace().query("3DFACE")
    if len(faces) != triangles:
        problems.append(f"{len(faces)} 3D faces, the model has {triangles} triangles")
    for face in faces:
        group = ([(t.code, t.value) for t in face.get_xdata("QUARVELO")]
                 if face.has_xdata("QUARVELO") else None)
        if group != [(1002, "{"), (1000, "SOURCE=201"), (1002, "}")]:
            problems.append(f"face {face.dxf.handle}: QUARVELO group {group}")
        if face.dxf.layer != "TRIFACE":
            problems.append(f"face {face.dxf.handle} on layer {face.dxf.layer}")
        if len(problems) > 20:
            break

    levels = set()
    for layer in ("MainContour", "IndexContour"):
        for line in doc.modelspace().query(f'LWPOLYLINE[layer=="{layer}"]'):
            tags = [t.value for t in line.get_xdata("QUARVELO")] if line.has_xdata("QUARVELO") else []
            elev = [float(t[5:]) for t in tags if isinstance(t, str) and t.startswith("ELEV=")]
            if "SOURCE=202" not in tags or len(elev) != 1 or abs(elev[0] - line.dxf.elevation) > 1e-9:
                problems.append(f"contour {line.dxf.handle}: tags {tags}, elevation {line.dxf.elevation}")
                continue
            if abs(elev[0] - round(elev[0])) > 1e-9 or (layer == "IndexContour") != (round(elev[0]) % 5 == 0):
                problems.append(f"contour {line.dxf.handle} at {elev[0]} on {layer}")
            levels.add(round(elev[0]))
    if not levels or min(levels) < 98 or max(levels) > 158 or len(levels) < 50:
        problems.append(f"contour levels {sorted(levels)}")

    if FACES_MADE not in transcript:
        problems.append("the transcript does not say that the faces were made")
    for box in re.findall(r"\[MessageBox [^\]]*\berror\b[^\]]*\][^\n]*", transcript):
        problems.append(f"the run showed an error box: {box}")
    return problems
