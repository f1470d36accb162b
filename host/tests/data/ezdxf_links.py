"""Makes a drawing with ezdxf whose objects name each other by handle in
groups the host keeps as read, as other programs write them.

Usage: ezdxf_links.py CASE OUT.dxf [VERSION] [binary]   (default R2018, text)
Cases:
  records    records under the dictionary "SURVEY_DATA": "MIXED", whose data
             mix codes of the extended-data range with others, and "R14",
             written without its cloning flag, as R14 writers write records,
             so that its 280 is data (in a text file; a binary one keeps the
             flag);
  links      a LINE; an IMAGE of the definition "survey_base.png", which owns
             its reactor through its 360; an LWPOLYLINE whose "SURVEY"
             extended data names the LINE (1005) and whose extension
             dictionary holds the record "LINK" naming it (330 and 1005); a
             WIPEOUT; a POINT whose extension dictionary holds the record
             "SURVEY";
  spelling   the links drawing and the GROUP "PAIR" of its LINE and
             LWPOLYLINE, every handle of a group spelt as some writers spell
             them: lower case and zero-padded, by turns;
  reserved   the links drawing whose IMAGE names in its 360 the handle that
             $HANDSEED gives, which no object has;
  layers     60 layers and a LINE: a drawing to paste into.
Prints "NAME HANDLE" for the objects the cases name, one a line.
"""
import sys

import ezdxf

HANDLE_CODES = {5, 105, 320, 330, 331, 340, 350, 360, 390, 1005}


def rewrite(path, edit):
    """Rewrites the groups of a text file: edit(code, value, previous) gives
    the new value (None drops the group)."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    out, previous = [], None
    for i in range(0, len(lines) - 1, 2):
        code = int(lines[i])
        value = edit(code, lines[i + 1], previous)
        previous = (code, lines[i + 1])
        if value is not None:
            out += [lines[i], value]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


def main():
    case, out = sys.argv[1], sys.argv[2]
    version = sys.argv[3] if len(sys.argv) > 3 else "R2018"
    binary = len(sys.argv) > 4 and sys.argv[4] == "binary"
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    named = {}
    if case == "records":
        data = doc.rootdict.add_new_dict("SURVEY_DATA")
        mixed = data.add_xrecord("MIXED")
        mixed.reset([(1, "first"), (1000, "x"), (1070, 5), (70, 9), (1040, 2.5), (40, 1.25)])
        r14 = data.add_xrecord("R14")
        r14.reset([(1, "station"), (280, 7), (281, 1), (40, 3.5)])
        named = {"MIXED": mixed, "R14": r14}
    elif case == "layers":
        for i in range(60):
            doc.layers.add(f"SURVEY_{i}")
        named = {"LINE": msp.add_line((-5, -5), (-1, -1))}
    else:
        doc.appids.add("SURVEY")
        line = msp.add_line((0, 0), (10, 0))
        definition = doc.add_image_def("survey_base.png", size_in_pixel=(640, 480))
        image = msp.add_image(definition, insert=(5, 5), size_in_units=(6.4, 4.8))
        polyline = msp.add_lwpolyline([(0, 0), (3, 0), (3, 3)])
        polyline.set_xdata("SURVEY", [(1000, "link"), (1005, line.dxf.handle)])
        link = polyline.new_extension_dict().add_xrecord("LINK")
        link.reset([(1, "kerb"), (330, line.dxf.handle), (1005, line.dxf.handle)])
        wipeout = msp.add_wipeout([(0, 0), (2, 0), (2, 2)])
        point = msp.add_point((7, 8, 9))
        survey = point.new_extension_dict().add_xrecord("SURVEY")
        survey.reset([(300, "CODE=MH"), (40, 12.5)])
        named = {"LINE": line, "IMAGE": image, "IMAGEDEF": definition,
                 "LWPOLYLINE": polyline, "LINK": link, "WIPEOUT": wipeout, "POINT": point,
                 "SURVEY": survey}
        if case == "spelling":
            named["PAIR"] = doc.groups.new("PAIR")
            named["PAIR"].extend([line, polyline])
    if binary:
        doc.saveas(out, fmt="bin")
    else:
        doc.saveas(out)
    seed = doc.header["$HANDSEED"]
    if case == "spelling":
        turn = [0]

        def foreign(code, value, previous):
            if code not in HANDLE_CODES or value.strip() == "0" or previous == (9, "$HANDSEED"):
                return value
            turn[0] += 1
            return value.lower() if turn[0] % 2 else value.zfill(8)

        rewrite(out, foreign)
    elif case == "records" and not binary:
        # The cloning flag of R14 left out: the group after its marker.
        inside = [False]

        def without_flag(code, value, previous):
            if code == 0:
                inside[0] = False
            if code == 5 and value == r14.dxf.handle:
                inside[0] = True
            if inside[0] and code == 280 and previous == (100, "AcDbXrecord"):
                return None
            return value

        rewrite(out, without_flag)
    elif case == "reserved":
        in_image = [False]

        def reserved(code, value, previous):
            if code == 0:
                in_image[0] = value == "IMAGE"
            return seed if in_image[0] and code == 360 else value

        rewrite(out, reserved)
        print("RESERVED", seed)
    for name, obj in named.items():
        print(name, obj.dxf.handle)


main()
