#!/usr/bin/python3
"""Runs one end-to-end case of the cadhost program and checks what it did.

A case is a folder under tests/cases/ holding:
  input.scr      the commands and answers, fed to cadhost on standard input
                 (a file that is no UTF-8 text is fed as its bytes)
  expected.txt   the transcript cadhost must write, byte for byte
  args           (optional) cadhost's arguments, one per line
  env            (optional) settings for cadhost's environment, one
                 NAME=VALUE a line
  exit           (optional) the expected exit status (default 0)
  stderr         (optional) the error output cadhost must write, byte for
                 byte (an empty file: none at all); without it the error
                 output is shown but not checked
  dxf            (optional) checks of drawings the case writes, one per line:
                 "<file> <DXF type> <count>"; every file named is also
                 audited by ezdxf and must show no errors
  work/          (optional) files copied into the case's working folder
                 before the run (a Support folder with zwcad.lsp, drawings)
  make.py        (optional) run with this interpreter as "make.py WORKDIR"
                 after work/ is copied and before the run, to write the
                 files the case opens that another program makes (drawings
                 written by ezdxf); a failure fails the case
  check.py       (optional) further checks of what the run left, run with
                 this interpreter as "check.py WORKDIR" with CADHOST in
                 its environment naming the cadhost program (for rows of
                 further runs); it prints each problem it finds and exits
                 non-zero when there is one
  readonly       (optional) files of the working folder, one a line, made
                 read-only (mode 0444) before the run
  held-to-ceiling (optional) says why the case needs the host held to its
                 memory ceiling (a command that runs out of memory there):
                 the sanitizers' builds, whose host is not held to it, do
                 not run the case
  timeout        (optional) the seconds the case may take as a whole
                 (default 120), for a case that takes long in the
                 sanitizers' builds or on a loaded machine: the first line
                 that is neither blank nor a comment ('#'), a whole number
                 (tests/CMakeLists.txt reads it alike)

In every one of these files {work} stands for the case's working folder and
{bin} for the folder of this build's programs and plug-in modules. In
input.scr, {0xNN} stands for the byte NN (two hexadecimal digits), so that a
script can type names that are no UTF-8, as a user's file names may be. The
run has its own host home folder inside the working folder, so nothing
outside it is touched.

  run_case.py --cadhost PATH --case DIR [--update]
--update rewrites expected.txt from the run (review the change before
committing it).
"""
import argparse
import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile


def substitute(text, values):
    for key, value in values.items():
        text = text.replace("{" + key + "}", value)
    return text


def read(path, default=None):
    if not os.path.exists(path):
        return default
    with open(path, encoding="utf-8") as f:
        return f.read()


def case_seconds(case):
    """The seconds the case may take: the first line of its timeout file
    that is neither blank nor a comment, as tests/CMakeLists.txt reads it."""
    text = read(os.path.join(case, "timeout"))
    if text is None:
        return 120
    for line in text.splitlines():
        line = line.strip()
        if line and not line.startswith("#"):
            if not re.fullmatch(r"[0-9]+", line):
                raise SystemExit(f"{case}/timeout: \"{line}\" is no number of seconds")
            return int(line)
    raise SystemExit(f"{case}/timeout: \"\" is no number of seconds")


def copy_work(src, dst, values):
    for root, _dirs, files in os.walk(src):
        rel = os.path.relpath(root, src)
        os.makedirs(os.path.join(dst, rel), exist_ok=True)
        for name in files:
            source = os.path.join(root, name)
            target = os.path.join(dst, rel, name)
            try:
                with open(source, encoding="utf-8", newline="") as f:
                    text = f.read()
            except UnicodeDecodeError:
                shutil.copyfile(source, target)
                continue
            with open(target, "w", encoding="utf-8", newline="") as f:
                f.write(substitute(text, values))


def shown(output, values):
    """What cadhost wrote, as the expected texts hold it: the paths of the
    working and program folders read as {work} and {bin}."""
    text = output.decode("utf-8", errors="replace")
    return text.replace(values["work"], "{work}").replace(values["bin"], "{bin}")


def differs(expected, actual, name, kind):
    diff = difflib.unified_diff(expected.splitlines(True), actual.splitlines(True), name, kind)
    return f"{kind} differs:\n" + "".join(diff)


def check_dxf(lines, work):
    import ezdxf
    from ezdxf import recover

    problems = []
    docs = {}
    for line in lines:
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        name, dxftype, count = line.split()
        path = os.path.join(work, name)
        if name not in docs:
            if not os.path.exists(path):
                problems.append(f"{name}: not written")
                docs[name] = None
                continue
            doc, auditor = recover.readfile(path)
            if auditor.has_errors:
                problems.append(f"{name}: ezdxf audit errors: " +
                                "; ".join(str(e.message) for e in auditor.errors))
            docs[name] = doc
        doc = docs[name]
        if doc is None:
            continue
        found = len(doc.modelspace().query(dxftype))
        if found != int(count):
            problems.append(f"{name}: {found} {dxftype} entities, expected {count}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cadhost", required=True)
    parser.add_argument("--case", required=True)
    parser.add_argument("--update", action="store_true")
    opts = parser.parse_args()

    case = os.path.abspath(opts.case)
    cadhost = os.path.abspath(opts.cadhost)
    # Each run of the case may take what the case as a whole may.
    limit = case_seconds(case)
    work = tempfile.mkdtemp(prefix="cadhost-case-")
    try:
        values = {"work": work, "bin": os.path.dirname(cadhost)}
        if os.path.isdir(os.path.join(case, "work")):
            copy_work(os.path.join(case, "work"), work, values)
        make = os.path.join(case, "make.py")
        if os.path.exists(make):
            made = subprocess.run([sys.executable, make, work], stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, timeout=limit)
            if made.returncode != 0:
                print("FAILED: make.py:\n" + made.stdout.decode("utf-8", errors="replace"))
                return 1
        args = [substitute(a, values) for a in read(os.path.join(case, "args"), "").splitlines() if a.strip()]
        script = b""
        if os.path.exists(os.path.join(case, "input.scr")):
            with open(os.path.join(case, "input.scr"), "rb") as f:
                script = f.read()
            try:
                text = substitute(script.decode("utf-8"), values)
                # A byte that is no UTF-8 rides through the text as an escape of its own.
                text = re.sub(r"\{0x([0-9a-fA-F]{2})\}", lambda m: chr(0xDC00 + int(m.group(1), 16))
                              if int(m.group(1), 16) >= 0x80 else chr(int(m.group(1), 16)), text)
                script = text.encode("utf-8", "surrogateescape")
            except UnicodeDecodeError:
                pass  # fed as it is, as a user's editor saved it
        for name in read(os.path.join(case, "readonly"), "").splitlines():
            if name.strip():
                os.chmod(os.path.join(work, substitute(name.strip(), values)), 0o444)
        env = dict(os.environ, TUVEL_HOST_HOME=os.path.join(work, ".host-home"))
        for setting in read(os.path.join(case, "env"), "").splitlines():
            if "=" in setting:
                name, value = setting.split("=", 1)
                env[name.strip()] = substitute(value.strip(), values)
        run = subprocess.run([cadhost] + args, input=script, cwd=work,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, timeout=limit)
        transcript = shown(run.stdout, values)
        failures = []
        expected_exit = int(read(os.path.join(case, "exit"), "0").strip() or "0")
        if run.returncode != expected_exit:
            failures.append(f"exit status {run.returncode}, expected {expected_exit}")
        expected = read(os.path.join(case, "expected.txt"))
        if opts.update:
            with open(os.path.join(case, "expected.txt"), "w", encoding="utf-8", newline="") as f:
                f.write(transcript)
        elif expected is None:
            failures.append("expected.txt is missing (run with --update to make it)")
        elif transcript != expected:
            failures.append(differs(expected, transcript, "expected.txt", "transcript"))
        errors = shown(run.stderr, values)
        expected_errors = read(os.path.join(case, "stderr"))
        if expected_errors is not None and errors != expected_errors:
            failures.append(differs(expected_errors, errors, "stderr", "error output"))
        dxf = read(os.path.join(case, "dxf"))
        if dxf:
            failures += check_dxf(substitute(dxf, values).splitlines(), work)
        check = os.path.join(case, "check.py")
        if os.path.exists(check):
            result = subprocess.run([sys.executable, check, work], stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, timeout=limit,
                                    env=dict(env, CADHOST=cadhost))
            if result.returncode != 0:
                failures.append("check.py:\n" + result.stdout.decode("utf-8", errors="replace"))
        if run.stderr:
            sys.stderr.write(run.stderr.decode("utf-8", errors="replace"))
        for f in failures:
            print("FAILED:", f)
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
