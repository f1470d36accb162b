#!/usr/bin/python3
"""Reads a drawing of a coded site with ezdxf, as another program would,
and lists what code processing and point annotation stored in it, one
sorted line each:

  GROUP <name> selectable=<0|1> members=<member handles, sorted>
  GROUPDATA <name> <code>:<value>|...   the group's QUARVELO extended data
  PTANNOT <point handle> <code>:<value>|...   the point's annotation record
  INSERT <handle> <block> <layer> <SOURCE or -> <POINT or ->
  AUDIT <number of errors the ezdxf auditor found>

Exit status 3 when ezdxf is missing.

  coded_site_check.py DRAWING.dxf
"""
import sys

try:
    import ezdxf
except ImportError:
    sys.exit(3)


def items(tags):
    return "|".join("%d:%s" % (code, value) for code, value in tags)


def tag_map(entity):
    if not entity.has_xdata("QUARVELO"):
        return {}
    return dict(v.split("=", 1) for code, v in entity.get_xdata("QUARVELO")
                if code == 1000 and "=" in v)


def main(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    lines = []
    for name, group in doc.groups:
        members = sorted(e.dxf.handle for e in group)
        lines.append("GROUP %s selectable=%d members=%s"
                     % (name, int(group.dxf.selectable), ",".join(members)))
        if group.has_xdata("QUARVELO"):
            lines.append("GROUPDATA %s %s" % (name, items(group.get_xdata("QUARVELO"))))
    msp = doc.modelspace()
    for point in msp.query("POINT"):
        if not point.has_extension_dict:
            continue
        xdict = point.get_extension_dict()
        if "PTANNOT" in xdict:
            lines.append("PTANNOT %s %s" % (point.dxf.handle, items(xdict["PTANNOT"].tags)))
    for insert in msp.query("INSERT"):
        tags = tag_map(insert)
        lines.append("INSERT %s %s %s %s %s" % (insert.dxf.handle, insert.dxf.name,
                                                insert.dxf.layer, tags.get("SOURCE", "-"),
                                                tags.get("POINT", "-")))
    lines.append("AUDIT %d" % len(auditor.errors))
    for line in sorted(lines):
        print(line)


if __name__ == "__main__":
    main(sys.argv[1])
