#!/usr/bin/python3
"""The read-only settings file and hive are as they were before the run."""
import os
import sys

work = sys.argv[1]
expected = {
    ".host-home/windows/TUVEL.ini": f"[AcadLocation]\nPath={work}/\n[SlopeInfo]\nSiteAdress=Gapyeong 1-2\n",
    ".host-home/registry/HKCU.reg": "; TUVEL host registry hive 1\n",
}
problems = []
for name, text in expected.items():
    with open(os.path.join(work, name), encoding="utf-8") as f:
        if f.read() != text:
            problems.append(f"{name} was changed")
for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
