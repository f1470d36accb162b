#!/usr/bin/env python3
"""The check of thread storage in libraries loaded at run time, against small
libraries with a thread-local variable in each model.

Usage: check_module_tls_test.py CHECKER PROGRAM AT_START DYNAMIC INITIAL_EXEC
(a program; the global-dynamic library it links; one it does not link; one
in the initial-exec model it does not link either).
"""

import os
import subprocess
import sys


def main(argv):
    checker, program, at_start, dynamic, initial = argv[1:6]
    cases = [
        # what, libraries given, status, what the report must name
        ("a library loaded at run time with global-dynamic storage is named",
         [at_start, dynamic, initial], 1, os.path.basename(dynamic)),
        ("initial-exec storage in a library loaded at run time passes", [initial], 0, None),
        ("a library the program links at its start passes", [at_start], 0, None),
    ]
    failures = 0
    for what, libraries, status, named in cases:
        run = subprocess.run([checker, program] + libraries, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
        problems = []
        if run.returncode != status:
            problems.append(f"status {run.returncode}, expected {status}")
        if named and not any(line.startswith(named + ":") for line in run.stdout.splitlines()):
            problems.append(f"{named} not named")
        if not named and run.stdout:
            problems.append("named something")
        for other in (at_start, initial):
            if os.path.basename(other) + ":" in run.stdout:
                problems.append(f"{os.path.basename(other)} named")
        if problems:
            failures += 1
            print(f"{what}: {'; '.join(problems)}\n{run.stdout}{run.stderr}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
