#!/usr/bin/env python3
"""The scripts that read JOBS refuse a number of jobs that is no whole
number from 1 up, before they run anything.

Usage: check_jobs_test.py SCRIPTS. Each script (the formatting check, the
build and the whole test run) is run with each value refused; it must end
with status 2, name itself and the value, and leave the build folder it was
given unmade.
"""

import os
import subprocess
import sys
import tempfile

SCRIPTS = ["check-format", "build", "test"]
REFUSED = ["x", "-1", "0", "1.5", "3 ", "2x", "+4"]


def main(argv):
    folder = argv[1]
    failed = 0
    for script in SCRIPTS:
        for value in REFUSED:
            with tempfile.TemporaryDirectory() as scratch:
                build = os.path.join(scratch, "build")
                env = dict(
                    os.environ,
                    JOBS=value,
                    BUILD_DIR=build,
                    CHECK_DIR=build + "-check",
                    THREAD_DIR=build + "-thread",
                )
                run = subprocess.run(
                    [os.path.join(folder, script)],
                    capture_output=True,
                    text=True,
                    env=env,
                    timeout=60,
                    check=False,
                )
                made = os.listdir(scratch)
            expected = f"{script}: JOBS must be a whole number of parallel jobs from 1 up, not '{value}'"
            problems = []
            if run.returncode != 2:
                problems.append(f"status {run.returncode}, expected 2")
            if expected not in run.stderr:
                problems.append(f"missing {expected!r}")
            if made:
                problems.append(f"made {made}")
            if problems:
                failed += 1
                print(f"FAIL {script} with JOBS={value!r}: {'; '.join(problems)}")
                print(run.stdout + run.stderr)
            else:
                print(f"ok   {script} with JOBS={value!r}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
