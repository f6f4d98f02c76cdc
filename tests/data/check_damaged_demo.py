#!/usr/bin/env python3
"""Runs the game headless on damaged copies of the demo table's package:
check_damaged_demo.py PINBALL RVPACK STAGE_FOLDER TABLEGUI WORK_FOLDER.

Each copy is the built table's folder (STAGE_FOLDER) with one fault, packed
with rvpack into a folder of its own beside the table GUI's model (with the
resume countdown's number textures of its folder) and a link to the game (which lists the tables beside itself), where the game is run
with --table 60 (the demo's context id): a skeleton cut in half, and a text
skeleton without its nudge manager (a required singleton). The game refuses
the table, says so on its standard error ("... could not be started"), runs
its frames in the menus and exits with 1 (the table asked for was not
started), without a crash or a sanitizer's report.
"""
import glob
import os
import shutil
import subprocess
import sys

# A program run that takes longer than this hangs: a guard only, far
# beyond what any run takes on a slow, loaded machine.
HANG_LIMIT = 1200


def truncate(stage):
    path = os.path.join(stage, "game", "VT", "skeleton.bvt")
    data = open(path, "rb").read()
    os.remove(os.path.join(stage, "game", "VT", "skeleton_00.py"))
    with open(path, "wb") as f:
        f.write(data[:len(data) // 2])


def drop_nudge_manager(stage):
    os.remove(os.path.join(stage, "game", "VT", "skeleton.bvt"))
    path = os.path.join(stage, "game", "VT", "skeleton_00.py")
    lines = open(path).read().splitlines(True)
    with open(path, "w") as f:
        f.writelines(line for line in lines if "nudge" not in line)


def link_game(pinball, folder):
    """The game linked (or copied) into the folder, where it lists the tables
    beside itself."""
    game = os.path.join(folder, "pinball")
    try:
        os.link(pinball, game)
    except OSError:
        shutil.copy(pinball, game)
    return game


def folder_env(folder):
    """The environment of a run whose player files stay in the folder and
    whose sound goes to OpenAL Soft's null back end."""
    env = dict(os.environ)
    env["XDG_DATA_HOME"] = os.path.join(folder, "data")
    env["XDG_CACHE_HOME"] = os.path.join(folder, "cache")
    audio = os.path.join(folder, "alsoft.conf")
    with open(audio, "w") as f:
        f.write("drivers = null\n")
    env["ALSOFT_CONF"] = audio
    return env


# The sound copy first: packed and run the same way, it starts (exit 0).
CASES = (("sound", None), ("truncated", truncate), ("no_nudge_manager", drop_nudge_manager))


def main():
    pinball, rvpack, stage, tablegui, work = sys.argv[1:6]
    for name, damage in CASES:
        folder = os.path.join(work, name)
        shutil.rmtree(folder, ignore_errors=True)
        copy = os.path.join(folder, "stage")
        shutil.copytree(stage, copy)
        if damage:
            damage(copy)
        subprocess.run([rvpack, "-v", "2", "-m", "0", os.path.join(folder, "demo.rvp"), copy], check=True,
                       capture_output=True)
        shutil.rmtree(copy)
        shutil.copy(tablegui, folder)
        for counter in glob.glob(os.path.join(os.path.dirname(tablegui), "gui_counter_*.rvt")):
            shutil.copy(counter, folder)
        game = link_game(pinball, folder)
        env = folder_env(folder)
        result = subprocess.run([game, "--headless", "--size", "32x32", "--table", "60",
                                 "--frames", "60"], capture_output=True, text=True, timeout=HANG_LIMIT, env=env, cwd=folder)
        sys.stdout.write(result.stdout)
        sys.stderr.write(result.stderr)
        os.remove(game)
        assert "ERROR: AddressSanitizer" not in result.stderr and "runtime error" not in result.stderr, name
        if not damage:
            assert result.returncode == 0, (name, result.returncode)
            continue
        assert result.returncode == 1, (name, result.returncode)
        assert "could not be started" in result.stderr, (name, result.stderr)


if __name__ == "__main__":
    main()
