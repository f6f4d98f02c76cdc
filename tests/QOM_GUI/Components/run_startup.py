#!/usr/bin/env python3
"""run_startup.py PINBALL WORKDIR: the game started headless from a folder
without the GUI package (pinball --headless --frames 30) says once that
the package ("gui_cfg_iphone.rvp") is missing, runs its frames and ends
with 0. Its sound goes
to OpenAL Soft's null back end. The game is linked into that folder: it
finds its data beside itself, and the build folder holds the GUI kit."""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data"))
import check_damaged_demo  # noqa: E402  (the game linked into a folder, its environment)

# A program run that takes longer than this hangs: a guard only, far
# beyond what any run takes on a slow, loaded machine.
HANG_LIMIT = 1200


def main():
    pinball, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = check_damaged_demo.folder_env(work)
    game = check_damaged_demo.link_game(pinball, work)
    result = subprocess.run([game, "--headless", "--frames", "30"], capture_output=True, text=True, timeout=HANG_LIMIT,
                            env=env, cwd=work)
    sys.stdout.write(result.stdout)
    sys.stderr.write(result.stderr)
    assert result.returncode == 0, result.returncode
    lines = [line for line in result.stderr.splitlines() if "no GUI package" in line]
    assert len(lines) == 1, lines
    assert "gui_cfg_iphone.rvp is missing" in lines[0], lines[0]


if __name__ == "__main__":
    main()
