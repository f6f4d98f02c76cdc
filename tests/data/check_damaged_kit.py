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
- no_font       gui_iphone.rvp without its body font, gui_font.fnt;
- unknown_box_class
                msgbox_screen.cfg (the message boxes' movie) naming a class
                nobody registered.
The game says what is wrong on its standard error, naming the file (and
the entry), starts the demo table all the same (pinball --headless
--table demo), draws it as tests/golden/demo_table.png shows it, and ends
with 0, without a crash or a sanitizer's report. The message boxes' movie
is read with the GUI's default layers, which the main menu builds, or the
table started with --table before any menu: that case first starts into
the menus and takes the road of the menus (Enter, as on the first-start
tip, the demo table and "Play") to the demo table, which it reports at
the end, then runs the --table start for the frame, which says it too.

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

# A program run that takes longer than this hangs: a guard only, far
# beyond what any run takes on a slow, loaded machine.
HANG_LIMIT = 1200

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


def repack_cfg(folder, rvpack, name, appended):
    """Both configuration packages again, from the kit's configurations
    with a line appended to one of them."""
    cfg = os.path.join(folder, "cfg")
    shutil.copytree(os.path.join(run_pinball.SOURCE, "data", "gui", "cfg"), cfg)
    with open(os.path.join(cfg, name), "a") as f:
        f.write(appended)
    for device in ("iphone", "ipad"):
        subprocess.run([rvpack, "-v", "2", "-m", "0", os.path.join(folder, "gui_cfg_%s.rvp" % device), cfg],
                       check=True, capture_output=True)
    shutil.rmtree(cfg)


def unknown_class(folder, rvpack, build):
    repack_cfg(folder, rvpack, "skin_handlers.cfg", "Broken = { Class = cNoSuchSkinChanger }\n")


def unknown_box_class(folder, rvpack, build):
    repack_cfg(folder, rvpack, "msgbox_screen.cfg", "Broken = { Class = cNoSuchBoxNode }\n")


def no_font(folder, rvpack, build):
    gfx = os.path.join(folder, "gfx")
    shutil.copytree(os.path.join(build, "gui_build", "gfx"), gfx)
    os.remove(os.path.join(gfx, "gui_font.fnt"))
    subprocess.run([rvpack, "-v", "2", "-m", "0", os.path.join(folder, "gui_iphone.rvp"), gfx], check=True,
                   capture_output=True)
    shutil.rmtree(gfx)


# Name, damage, extra arguments, what the standard error must say (on the
# --table start), whether it is said on the road of the menus as well.
CASES = (("intact", None, [], (), False),
         ("truncated", cut("gui_ipad.rvp"), ["--tablet"], ("gui_ipad.rvp",), False),
         ("unknown_class", unknown_class, [], ("skin_handlers.cfg", "cNoSuchSkinChanger"), False),
         ("no_font", no_font, [], ("gui_font.fnt",), False),
         ("unknown_box_class", unknown_box_class, [], ("msgbox_screen.cfg", "Broken", "cNoSuchBoxNode"), True))
# The road of the menus: Enter every 40 frames from the first-start tip on
# closes the tip, opens the focused demo table's menu and confirms "Play"
# (an Enter that comes while a screen changes is lost, and one on the
# table launches the ball); the frame the table is reported at.
ROAD = "".join("%d launch down\n%d launch up\n" % (frame, frame + 4) for frame in range(130, 460, 40))
ROAD_FRAMES = "640"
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



def run(game, args, env, folder):
    result = subprocess.run([game, "--headless"] + args, capture_output=True, text=True, timeout=HANG_LIMIT, env=env,
                            cwd=folder)
    sys.stdout.write(result.stdout)
    sys.stderr.write(result.stderr)
    assert "ERROR: AddressSanitizer" not in result.stderr and "runtime error" not in result.stderr, args
    assert result.returncode == 0, (args, result.returncode)
    return result


def said_lines(stderr, said):
    return [line for line in stderr.splitlines() if all(text in line for text in said)]


def main():
    pinball, rvpack, build, work = sys.argv[1:5]
    golden = run_pinball.read_png(os.path.join(run_pinball.SOURCE, "tests", "golden", "demo_table.png"))
    for name, damage, extra, said, on_road in CASES:
        folder, game = kit_folder(pinball, rvpack, build, work, name, damage)
        env = check_damaged_demo.folder_env(folder)
        shot = os.path.join(folder, "frame.png")
        table = ["--size", "180x320", "--table", "demo", "--frames", "120", "--screenshot", shot]
        if not damage:
            result = run(game, ["--frames", "60"] + extra, env, folder)
            os.remove(game)
            assert "gui:" not in result.stderr and "no GUI package" not in result.stderr, result.stderr
            continue
        if on_road:
            script = os.path.join(folder, "road.txt")
            with open(script, "w") as f:
                f.write(ROAD)
            road = run(game, ["--size", "180x320", "--frames", ROAD_FRAMES, "--input", script] + extra, env, folder)
            assert said_lines(road.stderr, said), (name, "no message names", said)
            assert "end" in run_pinball.parse_report(road.stdout), (name, "the road reached no table", road.stdout)
        result = run(game, table + extra, env, folder)
        os.remove(game)
        assert said_lines(result.stderr, said), (name, "no message names", said)
        run_pinball.assert_close(run_pinball.read_png(shot), golden)
    for name, damage, said in WITHOUT_MENUS:
        folder, game = kit_folder(pinball, rvpack, build, work, name, damage)
        result = run(game, ["--size", "90x160", "--frames", "90"], check_damaged_demo.folder_env(folder), folder)
        os.remove(game)
        assert len(said_lines(result.stderr, said)) == 1, (name, "not said once", said, result.stderr)
        assert STARTED in result.stderr, (name, result.stderr)
        report = run_pinball.parse_report(result.stdout)
        assert "end" in report and report["end"]["score"] == ["0"], (name, result.stdout)
    folder, game = kit_folder(pinball, rvpack, build, work, "no_tables", drop_tables)
    script = os.path.join(folder, "close_tip.txt")
    with open(script, "w") as f:
        f.write("200 launch down\n204 launch up\n")
    result = run(game, ["--size", "90x160", "--frames", "400", "--input", script], check_damaged_demo.folder_env(folder),
                 folder)
    os.remove(game)
    assert "no menus" not in result.stderr, result.stderr
    assert 'message box "NO_TABLES_INSTALLED"' in result.stderr, result.stderr
    assert "end" not in run_pinball.parse_report(result.stdout), result.stdout


if __name__ == "__main__":
    main()
