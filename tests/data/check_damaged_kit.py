#!/usr/bin/env python3
"""Runs the demo table headless on damaged copies of the menus' data kit:
check_damaged_kit.py PINBALL RVPACK BUILD_FOLDER WORK_FOLDER.

Each case is a folder of its own holding what the game reads from the
build folder (the demo table, the table GUI, the configuration and data
packages and the kit's packages) and a link to the game. First the kit as
built: pinball --headless --frames 60 (the menus) says nothing of the GUI
(no "gui: ..." line, no missing package) and ends with 0. Then with one
fault in the kit:
- truncated     gui_ipad.rvp cut in half (the tablet's graphics: the run
                is a tablet's, --tablet);
- unknown_class skin_handlers.cfg naming a class nobody registered;
- no_font       gui_iphone.rvp without its body font, gui_font.fnt.
The game says what is wrong on its standard error, naming the file (and
the entry), starts the demo table all the same (pinball --headless
--table demo), draws it as tests/golden/demo_table.png shows it, and ends
with 0, without a crash or a sanitizer's report.

Without --table, a damaged package (not a missing one) leaves the game
without menus as a missing one does:
- cut_config    gui_cfg_iphone.rvp cut in half;
- cut_graphics  gui_iphone.rvp cut in half.
The game says that the package is damaged, naming it, starts the
catalogue's first table (the demo) directly, reports it at the end of the
run as a --table run does, and ends with 0.

no_tables: the kit as built and no table at all: the menus start, the
collection shows its empty cells and, once the first-start tip is closed,
its box "NO_TABLES_INSTALLED" (still open when the run ends, which the GUI
log says); no table is reported and the run ends with 0.
"""
import glob
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Game"))
import run_pinball  # noqa: E402  (the PNG reader and the golden comparison)
import check_damaged_demo  # noqa: E402  (the game's folder and environment)

SHIPPED = ("demo.rvp", "tablegui.rvm", "pip_frame.rvt", "game_cfg.rvp", "PTSData.rvp", "gui_cfg_iphone.rvp",
           "gui_cfg_ipad.rvp", "gui_iphone.rvp", "gui_ipad.rvp", "gui_sfx.rvp", "txt.rvp")


def cut(name):
    """The damage that cuts the package in half."""
    def damage(folder, rvpack, build):
        path = os.path.join(folder, name)
        data = open(path, "rb").read()
        with open(path, "wb") as f:
            f.write(data[:len(data) // 2])
    return damage


def unknown_class(folder, rvpack, build):
    cfg = os.path.join(folder, "cfg")
    shutil.copytree(os.path.join(run_pinball.SOURCE, "data", "gui", "cfg"), cfg)
    with open(os.path.join(cfg, "skin_handlers.cfg"), "a") as f:
        f.write("Broken = { Class = cNoSuchSkinChanger }\n")
    for device in ("iphone", "ipad"):
        subprocess.run([rvpack, "-v", "2", "-m", "0", os.path.join(folder, "gui_cfg_%s.rvp" % device), cfg],
                       check=True, capture_output=True)
    shutil.rmtree(cfg)


def no_font(folder, rvpack, build):
    gfx = os.path.join(folder, "gfx")
    shutil.copytree(os.path.join(build, "gui_build", "gfx"), gfx)
    os.remove(os.path.join(gfx, "gui_font.fnt"))
    subprocess.run([rvpack, "-v", "2", "-m", "0", os.path.join(folder, "gui_iphone.rvp"), gfx], check=True,
                   capture_output=True)
    shutil.rmtree(gfx)


# Name, damage, extra arguments, what the standard error must say; the
# runs without --table (the menus' start) at the end.
CASES = (("intact", None, [], ()),
         ("truncated", cut("gui_ipad.rvp"), ["--tablet"], ("gui_ipad.rvp",)),
         ("unknown_class", unknown_class, [], ("skin_handlers.cfg", "cNoSuchSkinChanger")),
         ("no_font", no_font, [], ("gui_font.fnt",)))
WITHOUT_MENUS = (("cut_config", cut("gui_cfg_iphone.rvp"), ("gui_cfg_iphone.rvp", "is damaged")),
                 ("cut_graphics", cut("gui_iphone.rvp"), ("gui_iphone.rvp", "is damaged")))
STARTED = "there are no menus; starting the table with the context id 60"


def kit_folder(pinball, rvpack, build, work, name, damage):
    """The case's folder with the shipped files (damaged as the case says)
    and the game linked into it."""
    folder = os.path.join(work, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for shipped in SHIPPED + tuple(os.path.basename(p) for p in glob.glob(os.path.join(build, "gui_counter_*.rvt"))):
        shutil.copy(os.path.join(build, shipped), folder)
    if damage:
        damage(folder, rvpack, build)
    return folder, check_damaged_demo.link_game(pinball, folder)


def drop_tables(folder, rvpack, build):
    os.remove(os.path.join(folder, "demo.rvp"))


def run_game(game, folder, args):
    result = subprocess.run([game, "--headless"] + args, capture_output=True, text=True, timeout=100,
                            env=check_damaged_demo.folder_env(folder), cwd=folder)
    sys.stdout.write(result.stdout)
    sys.stderr.write(result.stderr)
    os.remove(game)
    assert "ERROR: AddressSanitizer" not in result.stderr and "runtime error" not in result.stderr, folder
    assert result.returncode == 0, (folder, result.returncode)
    return result


def main():
    pinball, rvpack, build, work = sys.argv[1:5]
    golden = run_pinball.read_png(os.path.join(run_pinball.SOURCE, "tests", "golden", "demo_table.png"))
    for name, damage, extra, said in CASES:
        folder, game = kit_folder(pinball, rvpack, build, work, name, damage)
        shot = os.path.join(folder, "frame.png")
        table = ["--size", "180x320", "--table", "demo", "--frames", "120", "--screenshot", shot]
        result = run_game(game, folder, (table if damage else ["--frames", "60"]) + extra)
        if not damage:
            assert "gui:" not in result.stderr and "no GUI package" not in result.stderr, result.stderr
            continue
        lines = [line for line in result.stderr.splitlines() if all(text in line for text in said)]
        assert lines, (name, "no message names", said)
        run_pinball.assert_close(run_pinball.read_png(shot), golden)
    for name, damage, said in WITHOUT_MENUS:
        folder, game = kit_folder(pinball, rvpack, build, work, name, damage)
        result = run_game(game, folder, ["--size", "90x160", "--frames", "90"])
        lines = [line for line in result.stderr.splitlines() if all(text in line for text in said)]
        assert len(lines) == 1, (name, "not said once", said, result.stderr)
        assert STARTED in result.stderr, (name, result.stderr)
        report = run_pinball.parse_report(result.stdout)
        assert "end" in report and report["end"]["score"] == ["0"], (name, result.stdout)
    folder, game = kit_folder(pinball, rvpack, build, work, "no_tables", drop_tables)
    script = os.path.join(folder, "close_tip.txt")
    with open(script, "w") as f:
        f.write("200 launch down\n204 launch up\n")
    result = run_game(game, folder, ["--size", "90x160", "--frames", "400", "--input", script])
    assert "no menus" not in result.stderr, result.stderr
    assert 'message box "NO_TABLES_INSTALLED"' in result.stderr, result.stderr
    assert "end" not in run_pinball.parse_report(result.stdout), result.stdout


if __name__ == "__main__":
    main()
