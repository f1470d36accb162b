#!/usr/bin/env python3
"""The exported-class check against libraries with code planted in two.

Usage: check_exports_test.py CHECKER ONCE SHAPE=PATH... (the library of its
own, then two libraries per shape of exported code, each defining it). Each
case runs the check on some of them and compares its status and what it
names.
"""

import os
import subprocess
import sys


def main(argv):
    checker, once = argv[1:3]
    shapes = {}
    for arg in argv[3:]:
        shape, path = arg.split("=", 1)
        shapes.setdefault(shape, []).append(path)
    name = os.path.basename
    # shape, what the report names the double by
    planted = [
        ("POLYMORPHIC", "class seeded::Twice is exported by 2 libraries:"),
        ("STATICS", "symbol seeded::Statics::entSource(wchar_t const*) is exported by 2 libraries:"),
        ("PLAIN", "symbol seeded::Plain::count(std::vector<int, std::allocator<int> > const&) const "
         "is exported by 2 libraries:"),
        ("FUNCTION", "symbol seeded::libraryNumber() is exported by 2 libraries:"),
    ]
    cases = []
    for shape, text in planted:
        first, second = shapes[shape]
        cases.append(
            (
                f"{shape.lower()}: defined in two libraries, named with both",
                [first, second, once],
                1,
                [text, f"    {name(first)}: ", f"    {name(second)}: "],
            )
        )
        cases.append(
            (
                f"{shape.lower()}: one definition, with shared inline code and std templates, passes",
                [first, once],
                0,
                ["no class or symbol is exported by two of the 2 libraries"],
            )
        )
    cases.append(
        (
            "a library that cannot be read is an error, not a pass",
            [once, os.path.join(os.path.dirname(once), "missing.so")],
            2,
            ["check-exported-classes:"],
        )
    )
    failed = 0
    for title, libraries, status, texts in cases:
        run = subprocess.run([checker, *libraries], capture_output=True, text=True, check=False)
        output = run.stdout + run.stderr
        problems = []
        if run.returncode != status:
            problems.append(f"status {run.returncode}, expected {status}")
        problems += [f"missing {t!r}" for t in texts if t not in output]
        for innocent in ("seeded::Once", "inlineNumber", "usesInline"):
            if innocent in output and status == 1:
                problems.append(f"named {innocent}, which is no double")
        if problems:
            failed += 1
            print(f"FAIL {title}: {'; '.join(problems)}\n{output}")
        else:
            print(f"ok   {title}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
