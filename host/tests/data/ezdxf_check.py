"""Reads a drawing with ezdxf, audits it and prints what it found.

Usage: ezdxf_check.py DRAWING [xdata:HANDLE:APP | xrecord:HANDLE | dict:HANDLE | types |
                               texts]...
Prints "errors N fixes M" (with one line per finding), then for each request
the groups ezdxf read, one "code value" line each.
"""
import re
import sys

import ezdxf


def value(v):
    if isinstance(v, float):
        return repr(v)
    if isinstance(v, (bytes, bytearray)):
        return v.hex().upper()
    if hasattr(v, "x") and hasattr(v, "y") and hasattr(v, "z"):
        return ",".join(repr(float(c)) for c in (v.x, v.y, v.z))
    if isinstance(v, tuple):
        return ",".join(repr(float(c)) for c in v)
    return str(v)


def main():
    doc = ezdxf.readfile(sys.argv[1])
    auditor = doc.audit()
    print(f"errors {len(auditor.errors)} fixes {len(auditor.fixes)}")
    for e in auditor.errors:
        print(f"error {e.code} {e.message}")
    for f in auditor.fixes:
        print(f"fix {f.code} {f.message}")
    for request in sys.argv[2:]:
        print(request)
        if request == "types":
            counts = {}
            for e in doc.modelspace():
                counts[e.dxftype()] = counts.get(e.dxftype(), 0) + 1
            for name in sorted(counts):
                print(name, counts[name])
            continue
        if request == "texts":
            # Files before AC1021 write a character their code page lacks
            # as "\U+XXXX": the text means the character.
            old = doc.dxfversion < "AC1021"

            def text(t):
                return re.sub(r"\\U\+([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)),
                              t) if old else t

            texts = []
            for e in doc.modelspace():
                if e.dxftype() in ("TEXT", "MTEXT"):
                    texts.append(e.dxftype() + " " + text(e.dxf.text))
                if e.dxftype() == "INSERT":
                    texts += ["ATTRIB " + text(a.dxf.tag) + " " + text(a.dxf.text)
                              for a in e.attribs]
            for t in sorted(texts):
                print(t)
            continue
        kind, handle, *rest = request.split(":")
        entity = doc.entitydb[handle]
        if kind == "xdata":
            for tag in entity.get_xdata(rest[0]):
                print(tag.code, value(tag.value))
        elif kind == "xrecord":
            for tag in entity.tags:
                print(tag.code, value(tag.value))
        elif kind == "dict":
            for key, obj in entity.items():
                print(key, obj.dxf.handle if hasattr(obj, "dxf") else obj)


main()
