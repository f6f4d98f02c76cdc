#!/usr/bin/env python3
"""Checks the menus' data kit against what the build made of it:
check_gui_kit.py KIT_SOURCE BUILD_FOLDER [--rebuild WORK COMMAND...].

- Every text key that a configuration names (a static text's "Text", a
  data node's "Tooltip") and every key the game's message boxes ask for is
  in gui_eng.lst, and every other language's table has exactly the English
  keys.
- Every file a configuration names ("File", "DefaultTextureName", "Font",
  the "Textures" of preinit.cfg) was staged into the graphics package.
- Every wave of the GUI sound table is in the sound package's folder, and
  soxi reads it as the audio manager takes it: 22050 Hz, one channel of
  16-bit samples, not empty and not silent.
- The two device classes' packages are the same bytes (so they hold the
  same members), and the configuration package holds the sources as they
  are.
With --rebuild, only: COMMAND (the kit's build, data/gui/kit.cmake, into
WORK) builds the kit a second time, and its packages are byte for byte
those of the build folder.
"""
import glob
import hashlib
import os
import re
import shutil
import subprocess
import sys

from check_demo_table import peak_of, soxi  # the same reading of a WAVE

# Keys the game's own message boxes and menus show.
GAME_KEYS = ("MBOK", "YES", "GUI_NO", "CONTINUE", "OPERATOR_MENU", "NEVER", "LATER", "COMING_SOON_MESSAGE",
             "ACHIEVEMENT_NOT_ACCESSIBLE_GAMECENTER", "NOT_FACTORY_SETTINGS_POPUP", "GO_ONLINE", "SYS_PROFILE_COPY",
             "PROFILE_CORRUPT")
# The graphics the game names itself (the start-up splash, the in-game
# layer's notify window and the launch button's refused icon).
GAME_FILES = ("gui_splash_screen.rvm", "gui_splash_screen.rva", "gui_splash_screen_p.rvm", "gui_splash_screen_p.rva",
              "tablegui_challenge.rva", "gui_icon_not_ok.rvt")
# The GUI sound table's waves (and the menu music).
WAVES = ("failed", "failed02", "button_navigate", "button_navigate2", "button_press", "popup", "home", "page_turn02",
         "page_turn02r", "page_turn04", "page_turn04r", "hotseat_result", "trophy", "settings_onoff", "sr_count",
         "sr_snap2", "sr_snap1", "music", "gomb_navigalas")
KEY_ENTRY = re.compile(r"\b(?:Text|Tooltip)\s*=\s*([A-Za-z0-9_]+)")
FILE_ENTRY = re.compile(r"\b(?:File|DefaultTextureName|Font)\s*=\s*([A-Za-z0-9_.]+)")


def without_comments(text):
    return "\n".join(line.split("#", 1)[0] for line in text.splitlines())


def lst_keys(path):
    text = open(path, encoding="utf-8").read()
    assert text.startswith("<UTF-8>"), path
    keys = re.findall(r"\[([^\]]*)\]\{[^}]*\}", text)
    assert len(keys) == len(set(keys)), (path, "a key twice")
    return set(keys)


def digest(path):
    return hashlib.sha256(open(path, "rb").read()).hexdigest()


PACKAGES = ("gui_cfg_iphone.rvp", "gui_cfg_ipad.rvp", "gui_iphone.rvp", "gui_ipad.rvp", "gui_sfx.rvp", "txt.rvp")


def rebuild(build, work, command):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    subprocess.run(command, check=True)
    for name in PACKAGES:
        assert digest(os.path.join(work, name)) == digest(os.path.join(build, name)), name
    shutil.rmtree(work)


def main():
    source, build = sys.argv[1:3]
    if len(sys.argv) > 3 and sys.argv[3] == "--rebuild":
        rebuild(build, sys.argv[4], sys.argv[5:])
        return
    configs = {os.path.basename(p): without_comments(open(p).read()) for p in glob.glob(os.path.join(source, "cfg", "*.cfg"))}
    assert "preinit.cfg" in configs and "layers.cfg" in configs and "msgbox_screen.cfg" in configs, sorted(configs)

    english = lst_keys(os.path.join(source, "texts", "gui_eng.lst"))
    named = {key for text in configs.values() for key in KEY_ENTRY.findall(text)}
    missing = (named | set(GAME_KEYS)) - english
    assert not missing, ("keys not in gui_eng.lst", sorted(missing))
    for table in glob.glob(os.path.join(source, "texts", "gui_*.lst")):
        assert lst_keys(table) == english, (table, sorted(lst_keys(table) ^ english))

    staged = set(os.listdir(os.path.join(build, "gui_build", "gfx")))
    files = {name for text in configs.values() for name in FILE_ENTRY.findall(text)}
    textures = re.search(r"Textures\s*=\s*\[([^\]]*)\]", configs["preinit.cfg"])
    assert textures, "preinit.cfg lists no textures"
    files |= set(textures.group(1).split()) | set(GAME_FILES)
    absent = files - staged
    assert not absent, ("named by the configurations, not in the graphics package", sorted(absent))

    for wave in WAVES:
        path = os.path.join(build, "gui_build", "sfx", wave + ".wav")
        assert os.path.isfile(path), path
        assert (soxi(path, "-r"), soxi(path, "-c"), soxi(path, "-b")) == ("22050", "1", "16"), wave
        assert float(soxi(path, "-D")) > 0.02, (wave, soxi(path, "-D"))
        assert peak_of(path) > 0.05, wave

    for kind in ("gui", "gui_cfg"):
        phone, tablet = (os.path.join(build, "%s_%s.rvp" % (kind, device)) for device in ("iphone", "ipad"))
        assert digest(phone) == digest(tablet), (phone, tablet)
    package = open(os.path.join(build, "gui_cfg_iphone.rvp"), "rb").read()
    for name in configs:
        assert open(os.path.join(source, "cfg", name), "rb").read() in package, name
    for name in PACKAGES:
        assert os.path.getsize(os.path.join(build, name)) > 0, name


if __name__ == "__main__":
    main()
