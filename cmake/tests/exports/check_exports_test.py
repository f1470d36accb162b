#!/usr/bin/env python3
"""The exported-class check against libraries with a class planted in two.

Usage: check_exports_test.py CHECKER FIRST SECOND ONCE (the three test
libraries' paths). Each case runs the check on some of them and compares its
status and what it names.
"""

import os
import subprocess
import sys


def main(argv):
    checker, first, second, once = argv[1:5]
    name = os.path.basename
    cases = [
        # name, libraries, status, texts that must appear
        (
            "a class defined in two libraries is named with both",
            [first, second, once],
            1,
            [
                "class seeded::Twice is exported by 2 libraries:",
                f"    {name(first)}: ",
                f"    {name(second)}: ",
            ],
        ),
        (
            "one definition of each class, a shared namespace and std templates pass",
            [first, once],
            0,
            ["no class is exported by two of the 2 libraries"],
        ),
        (
            "a library that cannot be read is an error, not a pass",
            [first, os.path.join(os.path.dirname(first), "missing.so")],
            2,
            ["check-exported-classes:"],
        ),
    ]
    failed = 0
    for title, libraries, status, texts in cases:
        run = subprocess.run([checker, *libraries], capture_output=True, text=True, check=False)
        output = run.stdout + run.stderr
        problems = []
        if run.returncode != status:
            problems.append(f"status {run.returncode}, expected {status}")
        problems += [f"missing {t!r}" for t in texts if t not in output]
        if "seeded::Once" in output and status == 1:
            problems.append("named seeded::Once, which one library exports")
        if problems:
            failed += 1
            print(f"FAIL {title}: {'; '.join(problems)}\n{output}")
        else:
            print(f"ok   {title}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
