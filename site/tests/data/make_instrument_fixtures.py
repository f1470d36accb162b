#!/usr/bin/python3
"""Writes the instrument and collector point files of the tests, one folder
a format, each file with the points it must give beside it.

Each file follows the layout of its format as the instruments write it:
GSI-8 and GSI-16 words, SDR2x 4-character numbers and 10-character values,
SDR33 16-character fields with its header's unit flags, M5 blocks, IDX
sections, GT5 framed blocks, NMEA sentences. Codes in Korean are written in
code page 949. Observations are reduced here with the same formulas the
readers use, so the expected coordinates are independent of the readers.

<name>.points lists the points in the order they are made, UTF-8, one a
line: number, code, layer, easting, northing, elevation, separated by tabs.
<name>.answers, when present, holds the answers to the reader's prompts,
one a line. The coordinate lists NEZ, CSV and ENZ already here get their
.points lists as well.

  make_instrument_fixtures.py [DATA_DIR]
"""
import math
import os
import sys

DATA = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))


def write(folder, name, text, points, answers=None, newline="\r\n", end=True):
    path = os.path.join(DATA, folder)
    os.makedirs(path, exist_ok=True)
    lines = text if isinstance(text, list) else [text]
    if isinstance(text, list):
        body = newline.join(lines) + (newline if end else "")
        data = body.encode("cp949")
    else:
        data = text
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)
    stem = os.path.splitext(name)[0]
    with open(os.path.join(path, stem + ".points"), "w", encoding="utf-8", newline="\n") as f:
        for number, code, layer, x, y, z in points:
            f.write(f"{number}\t{code}\t{layer}\t{x:.6f}\t{y:.6f}\t{z:.6f}\n")
    if answers:
        with open(os.path.join(path, stem + ".answers"), "w", encoding="utf-8", newline="\n") as f:
            f.write("".join(a + "\n" for a in answers))


def layer(code):
    return code if code else "NOCODE"


def reduce(e0, n0, z0, ih, hr, hz, v, sd):
    """Coordinates of an observation: azimuth and zenith angle in degrees."""
    hzr, vr = math.radians(hz), math.radians(v)
    hd = math.sin(vr) * sd
    return e0 + math.sin(hzr) * hd, n0 + math.cos(hzr) * hd, z0 + ih + math.cos(vr) * sd - hr


def on_chord(ref, close, station, azimuth):
    """Where the line of sight meets the chord, elevation along the chord."""
    (rx, ry, rz), (x, y, z), (sx, sy) = ref, close, station
    dx, dy = math.sin(math.radians(azimuth)), math.cos(math.radians(azimuth))
    ex, ey = x - rx, y - ry
    det = ex * (-dy) - ey * (-dx)
    t = ((sx - rx) * (-dy) - (sy - ry) * (-dx)) / det
    px, py = rx + t * ex, ry + t * ey
    d1 = math.hypot(px - rx, py - ry)
    d2 = math.hypot(x - rx, y - ry)
    return px, py, rz + (z - rz) * d1 / d2


# ---- GSI ---------------------------------------------------------------------------


def gsi16(wi, info, value, star=False):
    """A GSI-16 word: WI, four information characters (the last the unit),
    the sign and 16 data characters."""
    sign = "-" if isinstance(value, int) and value < 0 else "+"
    data = str(abs(value)).rjust(16, "0") if isinstance(value, int) else value.rjust(16, "0")
    return ("*" if star else "") + f"{wi:02d}{info}{sign}{data} "


def gsi8(wi, info, value):
    sign = "-" if isinstance(value, int) and value < 0 else "+"
    data = str(abs(value)).rjust(8, "0") if isinstance(value, int) else value.rjust(8, "0")
    return f"{wi:02d}{info}{sign}{data} "


def make_gsi():
    e0, n0, h0 = 1000.0, 2000.0, 50.0
    p12 = reduce(e0, n0, h0, 1.6, 1.5, 90, 90, 10)
    p14 = reduce(e0, n0, h0, 1.6, 0.5, 0, 90, 10)
    p13 = on_chord(p12, p14, (e0, n0), 45)
    lines = [
        # The station: its coordinates (84 to 86) and instrument height.
        gsi16(11, "0001", "1000", True) + gsi16(84, "..10", 1000000) + gsi16(85, "..10", 2000000)
        + gsi16(86, "..10", 50000) + gsi16(88, "..10", 1600),
        # Point 12 with the remark TREE, angles sexagesimal.
        gsi16(11, "0002", "12", True) + gsi16(21, ".324", 9000000) + gsi16(22, ".324", 9000000)
        + gsi16(31, "..00", 10000) + gsi16(87, "..10", 1500) + gsi16(71, "....", "TREE"),
        # Point 13: direction only, the code block before it.
        gsi16(41, "0003", "POLE", True),
        gsi16(11, "0004", "13", True) + gsi16(21, ".324", 4500000) + gsi16(22, ".324", 9000000)
        + gsi16(31, "..00", 0),
        # Point 14 closes the series; no code word, so the code of 13.
        gsi16(11, "0005", "14", True) + gsi16(21, ".324", 0) + gsi16(22, ".324", 9000000)
        + gsi16(31, "..00", 10000) + gsi16(87, "..10", 500),
        # Point 20 as coordinates in GSI-8, in tenths of a millimetre.
        gsi8(41, "0006", "CURB"),
        gsi8(11, "0007", "20") + gsi8(81, "..16", 10200000) + gsi8(82, "..16", 20100000)
        + gsi8(83, "..16", 515000),
    ]
    write("gsi", "station_site.gsi", lines, [
        ("12", "TREE", "NOCODE") + p12,
        ("13", "POLE", "NOCODE") + p13,
        ("14", "POLE", "NOCODE") + p14,
        ("20", "CURB", "NOCODE", 1020.0, 2010.0, 51.5),
    ])
    # No station in the file: the reader asks for it.
    lines = [
        gsi8(11, "0001", "101") + gsi8(21, ".322", 10000000) + gsi8(22, ".322", 10000000)
        + gsi8(31, "..00", 12345),
        gsi8(11, "0002", "102") + gsi8(21, ".323", 18000000) + gsi8(22, ".323", 9000000)
        + gsi8(31, "..00", 5000),
    ]
    write("gsi", "without_station.gsi", lines, [
        ("101", "", "NOCODE") + reduce(1000, 2000, 50, 0, 0, 90, 90, 12.345),
        ("102", "", "NOCODE") + reduce(1000, 2000, 50, 0, 0, 180, 90, 5),
    ], answers=["1000,2000,50"])


# ---- SDR ---------------------------------------------------------------------------


def f10(v):
    return f"{v:10.4f}"


def f16(v):
    return f"{v:<16.4f}"


def cp949_field(text, width):
    """A code field of width bytes in code page 949, as a str whose encoding
    takes exactly that many bytes."""
    pad = width - len(text.encode("cp949"))
    return text + " " * pad


def make_sdr():
    # SDR2x: a station, a backsight, a target height, observations with a
    # direction-only shot between two, a keyed-in coordinate record.
    st = (100.0, 200.0, 10.0)
    ih, hr = 1.5, 1.6
    p3 = reduce(st[0], st[1], st[2], ih, hr, 90, 90, 10)
    p5 = reduce(st[0], st[1], st[2], ih, hr, 0, 84, 10)
    p4 = on_chord(p3, p5, st[:2], 45)
    lines = [
        "00NMSDR20 V03-05    Nov-03-98 14:38 111111",
        "10NMJOB1            121111",
        "02TP0001" + f10(200) + f10(100) + f10(10) + f10(1.5) + "STN",
        "07TP00010002" + f10(0) + f10(0),
        "03NM" + f10(1.6),
        "09F100010002" + f10(0) + f10(90) + f10(0) + "BS",
        "09F100010003" + f10(10) + f10(90) + f10(90) + "MH 12",
        "09F100010004" + f10(0) + f10(90) + f10(45) + cp949_field("맨홀", 16),
        "09F100010005" + f10(10) + f10(84) + f10(0) + "CURB",
        "08KI0006" + f10(250) + f10(150) + f10(12.5) + " " * 16,
    ]
    write("sdr", "observations.sdr", lines, [
        ("0001", "STN", "STN", 100, 200, 10),
        ("0003", "MH", "MH") + p3,
        ("0004", "맨홀", "맨홀") + p4,
        ("0005", "CURB", "CURB") + p5,
        ("0006", "", "NOCODE", 150, 250, 12.5),
    ])

    # SDR2x coordinates.
    lines = [
        "00NMSDR20 V03-05    Nov-03-98 14:38 111111",
        "08TP0101" + f10(4520.125) + f10(1830.5) + f10(45.25) + "CURB",
        "08TP0102" + f10(4521.75) + f10(1835.0) + f10(45.5) + cp949_field("가로등", 16),
        "08TP0103" + f10(4523.0) + f10(1840.25) + f10(45.0) + " " * 16,
    ]
    write("sdr-coord", "coordinates.sdr", lines, [
        ("0101", "CURB", "CURB", 1830.5, 4520.125, 45.25),
        ("0102", "가로등", "가로등", 1835.0, 4521.75, 45.5),
        ("0103", "", "NOCODE", 1840.25, 4523.0, 45.0),
    ])

    # SDR33 observations with angles in gon (flags 2.....) and point
    # numbers of 16 places, some right-justified.
    st = (5000.0, 3000.0, 100.0)
    ih, hr = 1.45, 1.7
    a = reduce(st[0], st[1], st[2], ih, hr, 90, 90, 25)
    c = reduce(st[0], st[1], st[2], ih, hr, 180, 85.5, 30)
    b = on_chord(a, c, st[:2], 135)
    lines = [
        "00NMSDR33 V04-04.02    01-Jan-02 00:00 213111",
        "10NMJOB33           121111",
        "02TP" + "S1".ljust(16) + f16(3000) + f16(5000) + f16(100) + f16(1.45) + "STN",
        "03NM" + f16(1.7),
        "07TP" + "S1".ljust(16) + "S2".ljust(16) + f16(0) + f16(0),
        "09F1" + "S1".ljust(16) + "1001".rjust(16) + f16(25) + f16(100) + f16(100) + "FENCE",
        "09F1" + "S1".ljust(16) + "1002".rjust(16) + f16(0) + f16(100) + f16(150)
        + cp949_field("나무", 16),
        "09F1" + "S1".ljust(16) + "TOP-OF-BANK-17".ljust(16) + f16(30) + f16(95) + f16(200)
        + "BANK",
    ]
    write("sdr33", "observations_gon.sdr", lines, [
        ("S1", "", "NOCODE", 5000, 3000, 100),
        ("1001", "FENCE", "FENCE") + a,
        ("1002", "나무", "나무") + b,
        ("TOP-OF-BANK-17", "BANK", "BANK") + c,
    ])

    # SDR33 coordinates written east first (flag 5 is 2).
    lines = [
        "00NMSDR33 V04-04.02    01-Jan-02 00:00 113121",
        "02TP" + "STN1".ljust(16) + f16(210.5) + f16(410.25) + f16(30) + f16(1.5),
        "08TP" + "1".rjust(16) + f16(215.0) + f16(400.0) + f16(30.5) + "MH",
        "08IC" + "CP-12".ljust(16) + f16(220.0) + f16(405.5) + f16(31.25) + cp949_field("기준점", 16),
        "26RO" + "20".rjust(16) + f16(225.75) + f16(410.0) + f16(29.5) + " " * 16,
    ]
    write("sdr33-coord", "coordinates_en.sdr", lines, [
        ("STN1", "", "NOCODE", 210.5, 410.25, 30),
        ("1", "MH", "MH", 215.0, 400.0, 30.5),
        ("CP-12", "기준점", "기준점", 220.0, 405.5, 31.25),
        ("20", "", "NOCODE", 225.75, 410.0, 29.5),
    ])


# ---- Elta, GEO, M5, IDX ---------------------------------------------------------------


def make_2115():
    write("elta", "points.elt", [
        "Elta V1.0 Point File",
        "4",
        "P1 None",
        "200.000 100.000 10.000",
        "P2 CURB",
        "201.500 102.250 10.125",
        "; a remark",
        "P3 맨홀",
        "203.000 104.500 9.875",
        "P4 0",
        "204.250 106.000 10.000",
    ], [
        ("P1", "", "NOCODE", 100.0, 200.0, 10.0),
        ("P2", "CURB", "CURB", 102.25, 201.5, 10.125),
        ("P3", "맨홀", "맨홀", 104.5, 203.0, 9.875),
        ("P4", "", "NOCODE", 106.0, 204.25, 10.0),
    ])

    write("geo", "labels.geo", [
        "50=SITE7",
        "5=12",
        "4=MH",
        "37=200.000",
        "38=100.000",
        "39=10.000",
        "37=205.500",
        "38=101.250",
        "39=10.500",
        "5=14",
        "4=가로등",
        "37=210.000",
        "38=103.000",
        "39=11.250",
    ], [
        ("12", "MH", "MH", 100.0, 200.0, 10.0),
        ("12", "MH", "MH", 101.25, 205.5, 10.5),
        ("14", "가로등", "가로등", 103.0, 210.0, 11.25),
    ])

    def m5(address, info, values):
        line = "For M5|" + (f"Adr {address:>5}" if address is not None else " " * 9) + "|"
        line += cp949_field(info, 30) + "|"
        for v in values:
            if v is None:
                line += " " * 22 + "|"
            else:
                letter, value, unit = v
                line += f"{letter:<2} {value:>14.3f} {unit:<4}|"
        return line

    write("m5", "coordinates.m5", [
        m5(1, "TI  Koordinaten", [None, None, None]),
        m5(2, "PI1 CURB", [("Y", 1830.5, "m"), ("X", 4520.125, "m"), ("Z", 45.25, "m")]),
        m5(3, "PI1 " + "맨홀", [("Y", 1835.0, "m"), ("X", 4521.75, "m"), ("Z", 45.5, "m")]),
        m5(None, "PI1", [("N", 4523.0, "m"), ("E", 1840.25, "m"), ("Z", 45.0, "m")]),
        "End of file",
    ], [
        ("2", "CURB", "CURB", 1830.5, 4520.125, 45.25),
        ("3", "맨홀", "맨홀", 1835.0, 4521.75, 45.5),
        ("3", "", "NOCODE", 1840.25, 4523.0, 45.0),
    ])

    write("idx", "survey.idx", [
        "HEADER",
        "\tVERSION(1.0)",
        "\tSYSTEM(SKIPRO)",
        "\tUNITS(METER, GON)",
        "END HEADER",
        "DATABASE",
        "\tPOINTS(PointNo, PointID, East, North, Elevation, Code, Date, CLASS)",
        '\t\t1,\t"A101",\t1830.500,\t4520.125,\t45.250,\t"CURB",\t07-03-2001/14:33:24.0,\tMEAS;',
        '\t\t2,\t"A102",\t1835.000,\t4521.750,\t-0.750,\t"맨홀",\t07-03-2001/14:35:02.0,\tMEAS;',
        '\t\t3,\t"A103",\t1840.250,\t4523.000,\t45.000,\t"",\t07-03-2001/14:36:40.0,\tMEAS;',
        "\tEND POINTS",
        "\tTHEMINFO(PointNo, Theme)",
        "\tEND THEMINFO",
        "END DATABASE",
    ], [
        ("A101", "CURB", "CURB", 1830.5, 4520.125, 45.25),
        ("A102", "맨홀", "맨홀", 1835.0, 4521.75, -0.75),
        ("A103", "", "NOCODE", 1840.25, 4523.0, 45.0),
    ])


# ---- NKN, GT5, NMEA LLQ, Leica GPS ------------------------------------------------------


def make_2116():
    write("nkn", "points.nkn", [
        "NKN,COORD,V1.0",
        "1,3,12,4,MH,200.000,100.000,10.000",
        "2,2,12,4,STN,0.000,0.000,0.000",
        "3,3,12,4,,205.500,101.250,10.500",
        "4,3,12,4,가로등,210.000,103.000,11.250",
    ], [
        ("1", "MH", "MH", 100.0, 200.0, 10.0),
        ("2", "", "NOCODE", 101.25, 205.5, 10.5),
        ("3", "가로등", "가로등", 103.0, 210.0, 11.25),
    ])

    # GT5: fields after the first '_', each closed by '_'; the data cut
    # into two framed blocks (STX "_0001" ... check ETX line end).
    def mm(v):
        return f"{'-' if v < 0 else '+'}{abs(round(v * 1000)):09d}"

    def code(c):
        raw = c.encode("cp949")
        return b"+" + (raw + b"-" * 10)[:10] + b"_"

    def xyz(n, e, z):
        return (f" x{mm(n)}_ y{mm(e)}_ z{mm(z)}").encode("ascii")

    data = (code("MH") + xyz(200.0, 100.0, 10.0) + b"_" + code("맨홀") + xyz(205.5, 101.25, -0.5)
            + b"_" + xyz(210.0, 103.0, 11.25) + b"_  ")
    cut = data.index(b"_", len(data) // 2)  # a block ends before a field's closing '_'
    blocks = [data[:cut], data[cut + 1:]]
    stream = b""
    for i, block in enumerate(blocks):
        stream += b"\x02_" + f"{i + 1:04d}".encode() + block + b"7A3C" + b"\x03\r\n"
    write("gt5", "transfer.gt5", stream, [
        ("1", "MH", "MH", 100.0, 200.0, 10.0),
        ("2", "맨홀", "맨홀", 101.25, 205.5, -0.5),
        ("3", "", "NOCODE", 103.0, 210.0, 11.25),
    ])

    write("nmea-llq", "positions.llq", [
        "$GPGGA,113616.00,3732.1234,N,12659.5678,E,4,12,0.9,45.123,M,20.0,M,1.0,0000*5A",
        "$GPLLQ,113616.00,041006,1830.500,M,4520.125,M,3,12,0.010,45.250,M*20",
        "$GPLLQ,113617.00,041006,1835.000,M,4521.750,M,3,11,0.012,45.500,M*2E",
        "$GPLLQ,113619.00,041006,1842.000,M,4524.500,M,3,10,0.015,44.750,M*22",
    ], [
        ("", "", "NOCODE", 1830.5, 4520.125, 45.25),
        ("", "", "NOCODE", 1835.0, 4521.75, 45.5),
        ("", "", "NOCODE", 1842.0, 4524.5, 44.75),
    ])

    def gps(number, n, e, z, second, code, kind="MEAS"):
        fields = [number, f"{n:.3f}", f"{e:.3f}", f"{z:.3f}", "GPS", kind]
        fields += ["07.03.2001", "14:33:24", "0.012", "0.015", "1.800", "12", "3", "1.2", "2.1",
                   "RTK", "FIX", "WGS84", "TM"]
        fields += [second, code]
        return ",".join(fields)

    write("leica-gps", "measurements.gps", [
        gps("A1", 4520.125, 1830.5, 45.25, "", "CURB"),
        gps("A2", 4521.75, 1835.0, 45.5, "", "맨홀"),
        gps("A3", 4523.0, 1840.25, 45.0, "EDGE", ""),
        gps("A4", 4524.0, 1841.0, 45.0, "", "CURB", kind="MEAS2"),
    ], [
        ("A1", "CURB", "CURB", 1830.5, 4520.125, 45.25),
        ("A2", "맨홀", "맨홀", 1835.0, 4521.75, 45.5),
        ("A3", "EDGE", "NOCODE", 1840.25, 4523.0, 45.0),
    ])


# ---- GT7 and RED --------------------------------------------------------------------


def dms(deg):
    d = int(deg)
    m = int(round((deg - d) * 60 * 60)) // 60
    s = (deg - d) * 3600 - m * 60
    return f"{d}.{m:02d}{int(round(s)):02d}"


def make_2117():
    def gt7_point(st, ih, hr, hz, v, sd):
        x, y, z = reduce(st[0], st[1], st[2], ih, hr, hz, v, sd)
        return round(x, 3), round(y, 3), round(z, 3)

    st = (100.0, 200.0, 10.0)
    p2 = gt7_point(st, 1.5, 1.6, 90, 90, 10)
    p3 = gt7_point(st, 1.5, 1.6, 30.5, 88.25, 15.5)
    st2 = (110.0, 200.0, 9.9)
    p4 = gt7_point(st2, 1.45, 1.6, 180, 90, 12)
    write("gt7", "raw.gt7", [
        "JOB RAW1,",
        "STN 1,1.500,",
        "XYZ 100.000,200.000,10.000",
        "BKB 5,0.0000,0.0000",
        "XYZ 300.000,400.000,12.000",
        "SS 2,1.600,MH",
        "SD 90.0000,90.0000,10.000",
        "SS 3,1.600,맨홀,1",
        f"SD {dms(30.5)},{dms(88.25)},15.500",
        "SS 9,1.600,TREE",
        "HV 45.0000,90.0000",
        "STN 2,1.450,",
        "SS 4,1.600,CURB",
        "SD 180.0000,90.0000,12.000",
    ], [
        ("1", "CP", "CP", 100.0, 200.0, 10.0),
        ("5", "CP", "CP", 400.0, 300.0, 12.0),
        ("2", "MH", "MH") + p2,
        ("3", "맨홀1", "맨홀1") + p3,
        ("4", "CURB", "CURB") + p4,
    ])

    write("red", "foresights.red", [
        "JOB RED1",
        "USTN 1",
        "USXYZ 200.000 100.000 10.000",
        "FS 2 90.0000 90.0000 10.000 1.600 200.000 110.000 9.900 MH",
        "FS 3 45.0000 90.0000 12.000 1.600 208.485 108.485 9.900 맨홀 1",
        "USTN 10",
        "USTN 11",
        "USXYZ 210.000 105.000 10.500",
        "FS 4 0.0000 90.0000 5.000 1.600 215.000 105.000 10.400 CURB",
    ], [
        ("1", "CP", "CP", 100.0, 200.0, 10.0),
        ("2", "MH", "MH", 110.0, 200.0, 9.9),
        ("3", "맨홀1", "맨홀1", 108.485, 208.485, 9.9),
        ("11", "CP", "CP", 105.0, 210.0, 10.5),
        ("4", "CURB", "CURB", 105.0, 215.0, 10.4),
    ])


def list_points():
    """The points of the coordinate lists already here (NEZ, CSV, ENZ)."""
    for folder, sep, east_first in (("nez", None, False), ("csv", ",", False),
                                    ("enz", None, True)):
        for name in sorted(os.listdir(os.path.join(DATA, folder))):
            if name.endswith(".points"):
                continue
            points = []
            with open(os.path.join(DATA, folder, name), encoding="cp949") as f:
                for line in f:
                    line = line.strip()
                    if not line or line[0] in ";/":
                        continue
                    fields = line.split(sep, 4)
                    a, b, z = float(fields[1]), float(fields[2]), float(fields[3])
                    code = fields[4].strip() if len(fields) > 4 else ""
                    x, y = (a, b) if east_first else (b, a)
                    points.append((fields[0], code, layer(code), x, y, z))
            stem = os.path.splitext(name)[0]
            with open(os.path.join(DATA, folder, stem + ".points"), "w", encoding="utf-8",
                      newline="\n") as f:
                for number, code, lay, x, y, z in points:
                    f.write(f"{number}\t{code}\t{lay}\t{x:.6f}\t{y:.6f}\t{z:.6f}\n")


make_gsi()
make_sdr()
make_2115()
make_2116()
make_2117()
list_points()
