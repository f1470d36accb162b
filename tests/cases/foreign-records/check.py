#!/usr/bin/python3
"""Checks, group by group, that saved.dxf keeps what survey.dxf holds of
another program: the record APPS of the dictionary SURVEY_DATA, whose data
ezdxf's own reader would cut at its 1001, and the line's extended data of
SURVEY, whose binary data may be cut into other chunks.

  check.py WORKDIR
"""
import os
import sys

from ezdxf.lldxf.tagger import ascii_tags_loader, tag_compiler


def groups(path):
    with open(path, encoding="utf-8") as f:
        return list(tag_compiler(ascii_tags_loader(f)))


def record_data(tags):
    """The groups after the AcDbXrecord marker and its 280 of the record
    that holds the 1 "station"."""
    for i, t in enumerate(tags):
        if t.code == 0 and t.value == "XRECORD":
            end = next(j for j in range(i + 1, len(tags)) if tags[j].code == 0)
            body = tags[i:end]
            at = next(k for k, g in enumerate(body) if g == (100, "AcDbXrecord"))
            data = body[at + 1:]
            if data and data[0].code == 280:
                data = data[1:]
            if (1, "station") in [(g.code, g.value) for g in data]:
                return [(g.code, g.value) for g in data]
    return None


def survey_xdata(tags):
    """The SURVEY group of the line's extended data, binary chunks joined."""
    for i, t in enumerate(tags):
        if t.code == 0 and t.value == "LINE":
            end = next(j for j in range(i + 1, len(tags)) if tags[j].code == 0)
            body = tags[i:end]
            at = next(k for k, g in enumerate(body) if g == (1001, "SURVEY"))
            out = []
            for g in body[at + 1:]:
                if g.code == 1001:
                    break
                if g.code == 1004 and out and out[-1][0] == 1004:
                    out[-1] = (1004, out[-1][1] + g.value)
                else:
                    out.append((g.code, g.value))
            return out
    return None


def main():
    work = sys.argv[1]
    source = groups(os.path.join(work, "survey.dxf"))
    saved = groups(os.path.join(work, "saved.dxf"))
    problems = []
    for what, read in (("the record APPS", record_data), ("the line's SURVEY data", survey_xdata)):
        before, after = read(source), read(saved)
        if before is None:
            problems.append(f"{what}: not in the source")
        elif after is None:
            problems.append(f"{what}: not in the saved drawing")
        elif after != before:
            at = next((i for i, (a, b) in enumerate(zip(after, before)) if a != b),
                      min(len(after), len(before)))
            problems.append(f"{what}: {len(after)} groups after the save, {len(before)} before; "
                            f"they differ from group {at + 1}")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
