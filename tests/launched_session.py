"""A case's session run again through the launcher, for its check.py: the
host installed in a folder of the run's own and started by TUVEL2020XB, the
case's input.scr on its standard input, {work} standing for that folder.

  run(args, script, cwd)  a program's status and output (both streams)
  launched(work, bin_dir, case, files, problems, script=None)
                          runs the session (the case's input.scr, or the
                          script given) in WORK/launched, after copying
                          the named files of the case's work folder there:
                          the folder and the session's transcript, or None
                          and "" when the host could not be installed (the
                          problem added to problems, as is a session that
                          failed)
"""
import os
import shutil
import subprocess


def run(args, script, cwd, timeout=100):
    done = subprocess.run(args, input=script.encode("utf-8"), stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, cwd=cwd, timeout=timeout)
    return done.returncode, done.stdout.decode("utf-8", errors="replace")


def launched(work, bin_dir, case, files, problems, script=None):
    folder = os.path.join(work, "launched")
    os.makedirs(folder)
    for name in files:
        shutil.copyfile(os.path.join(case, "work", name), os.path.join(folder, name))
    rc, out = run([os.path.join(bin_dir, "install-host"), "--from", bin_dir,
                   os.path.join(folder, "cad")], "", folder)
    if rc != 0:
        problems.append("install-host failed: " + out)
        return None, ""
    if script is None:
        with open(os.path.join(case, "input.scr"), encoding="utf-8") as f:
            script = f.read()
    script = script.replace("{work}", folder)
    rc, out = run([os.path.join(bin_dir, "TUVEL2020XB")], script, folder)
    if rc != 0 or "cadhost:" in out or 'Module "TUVLDtm.zrx" loaded.' not in out:
        problems.append(f"the launcher's session (status {rc}):\n{out}")
    return folder, out
