#!/usr/bin/env python3
"""The map check on small trees, clean and with a fault planted.

Usage: check_maps_test.py CHECKER. Each case writes a tree of a few files in
a scratch folder (not a git checkout: the checker walks it), runs the check
on it and compares its status and what it names.
"""

import os
import subprocess
import sys
import tempfile

CLEAN = {
    "README.md": "Run `scripts/demo`; the demonstration writes `out/site.dxf`. The data lie\n"
    "beside the checkout (`../shared/data`); `.dxf` and `.xlsx` files.\n",
    "CONTRIBUTING.md": "Readers: `site/PointFileText.cpp`, one a format (`site/<Format>File.cpp`);\n"
    "the line reader at `site/PointFileText.cpp:12`, run `./scripts/demo`, `.ci/run`.\n",
    ".ci/run": "#!/bin/sh\n",
    "scripts/demo": "#!/bin/sh\n",
    "site/README.md": "`PointFileText.cpp` reads lines; `tests/` holds its tests; `Gsi*.cpp`;\n"
    "the top's `../CONTRIBUTING.md`.\n",
    "site/CMakeLists.txt": "suite_library(Site SOURCES PointFileText.cpp) # the reader\n",
    "site/PointFileText.cpp": "int x;\n",
    "site/tests/CMakeLists.txt": "file(GLOB t CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)\n",
    "site/tests/ReaderTest.cpp": "int y;\n",
}

CASES = [
    # name, files changed from the clean tree, status, texts that must appear
    ("the clean tree passes", {}, 0, ["check-maps: every path"]),
    (
        "a path in a top-level map that is not there",
        {"CONTRIBUTING.md": "The triangulation: `terrain/DtmTin.cpp`.\n"},
        1,
        ["CONTRIBUTING.md:1: `terrain/DtmTin.cpp` is no file or folder of the tree"],
    ),
    (
        "a file name in a folder's map that is not below the folder",
        {"site/README.md": "Messages in `SiteMessages.h`.\n"},
        1,
        ["site/README.md:1: `SiteMessages.h` is no file or folder of the tree"],
    ),
    (
        "a source that no CMakeLists.txt names",
        {"site/Segments.cpp": "int z;\n"},
        1,
        ["site/Segments.cpp: named in no CMakeLists.txt"],
    ),
    (
        "a path that names a line, not there",
        {"CONTRIBUTING.md": "The reader: `site/NezFile.cpp:120`.\n"},
        1,
        ["CONTRIBUTING.md:1: `site/NezFile.cpp` is no file or folder of the tree"],
    ),
    (
        "a path from the map's folder, not there",
        {"site/README.md": "Its tests: `./tests/Missing.cpp`, `../scripts/missing`.\n"},
        1,
        [
            "site/README.md:1: `site/tests/Missing.cpp` is no file or folder of the tree",
            "site/README.md:1: `scripts/missing` is no file or folder of the tree",
        ],
    ),
    (
        "a hidden file that is not there",
        {"CONTRIBUTING.md": "CI runs `.ci/check`.\n"},
        1,
        ["CONTRIBUTING.md:1: `.ci/check` is no file or folder of the tree"],
    ),
    (
        "spans cut by a line break",
        {"README.md": "Run `scripts/demo -R\nContour`, then `terrain/DtmTin.cpp` and `site/Nez.cpp\nx`.\n"},
        1,
        [
            "README.md:2: `terrain/DtmTin.cpp` is no file or folder of the tree",
            "README.md:2: `site/Nez.cpp` is no file or folder of the tree",
        ],
    ),
    (
        "a command in a fenced block is no path",
        {"README.md": "Build:\n\n```sh\n`build/bin/x` `nothing/here`\n```\n"},
        0,
        ["check-maps: every path"],
    ),
    (
        "a source named only in a CMake comment",
        {
            "site/Segments.cpp": "int z;\n",
            "site/CMakeLists.txt": "# Segments.cpp waits for the new reader.\n"
            "suite_library(Site SOURCES PointFileText.cpp) #[[ Segments.cpp ]]\n",
        },
        1,
        ["site/Segments.cpp: named in no CMakeLists.txt"],
    ),
    (
        "a test source outside its folder's pattern",
        {"site/tests/ReaderFixture.cpp": "int w;\n"},
        1,
        ["site/tests/ReaderFixture.cpp: named in no CMakeLists.txt"],
    ),
]


def main(argv):
    checker = argv[1]
    failed = 0
    for title, changes, status, texts in CASES:
        with tempfile.TemporaryDirectory() as root:
            for name, text in {**CLEAN, **changes}.items():
                path = os.path.join(root, name)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as out:
                    out.write(text)
            run = subprocess.run([checker, root], capture_output=True, text=True, check=False)
        output = run.stdout + run.stderr
        problems = []
        if run.returncode != status:
            problems.append(f"status {run.returncode}, expected {status}")
        problems += [f"missing {t!r}" for t in texts if t not in output]
        if problems:
            failed += 1
            print(f"FAIL {title}: {'; '.join(problems)}\n{output}")
        else:
            print(f"ok   {title}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
