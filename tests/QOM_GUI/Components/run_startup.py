#!/usr/bin/env python3
"""run_startup.py PINBALL WORKDIR: the game started headless from a folder
without the GUI package (pinball --headless --frames 30) says once that
"preinit.cfg" is missing, runs its frames and ends with 0. Its sound goes
to OpenAL Soft's null back end."""
import os
import shutil
import subprocess
import sys


def main():
    pinball, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = dict(os.environ)
    env["XDG_DATA_HOME"] = os.path.join(work, "data")
    env["XDG_CACHE_HOME"] = os.path.join(work, "cache")
    audio = os.path.join(work, "alsoft.conf")
    with open(audio, "w") as f:
        f.write("drivers = null\n")
    env["ALSOFT_CONF"] = audio
    result = subprocess.run([pinball, "--headless", "--frames", "30"], capture_output=True, text=True, timeout=100,
                            env=env, cwd=work)
    sys.stdout.write(result.stdout)
    sys.stderr.write(result.stderr)
    assert result.returncode == 0, result.returncode
    lines = [line for line in result.stderr.splitlines() if "preinit.cfg" in line]
    assert len(lines) == 1, lines
    assert "missing" in lines[0], lines[0]


if __name__ == "__main__":
    main()
