#!/usr/bin/env python3
"""Checks what the build made of the demo table's sources:
check_demo_table.py STAGE_FOLDER PACKAGE.

The music is a WAVE that sox reads as 22050 Hz, one channel of 16-bit
samples, two seconds long, and not silent; the staged folder holds every
member the table host and the catalogue read, and the package is an
archive of the folder (its size exceeds the members'). The sounds that
sox synthesised in the build are WAVEs that soxi reads as 22050 Hz, one
channel of 16-bit samples, of the lengths the build asked for, not silent.
"""
import os
import subprocess
import sys

MEMBERS = ("meta/table.cfg", "meta/icon.rvt", "game/VT/skeleton_00.py", "game/VT/skeleton.bvt", "table.rvm",
           "score.rvm", "hits.rva", "trophy.rvm", "trophy.rva", "ball.rvm", "music.wav", "table_txt_eng.lst",
           "flipper.wav", "sling.wav", "bumper.wav", "drain.wav", "game_music_LOOP.wav", "vo_table_name.wav",
           "HTP_eng.lst")
SOUNDS = {"flipper.wav": 0.1, "sling.wav": 0.08, "bumper.wav": 0.15, "drain.wav": 0.5, "game_music_LOOP.wav": 2.0,
          "vo_table_name.wav": 0.4}


def sox_info(path, flag):
    return subprocess.run(["sox", "--i", flag, path], capture_output=True, text=True, check=True).stdout.strip()


def soxi(path, flag):
    return subprocess.run(["soxi", flag, path], capture_output=True, text=True, check=True).stdout.strip()


def peak_of(path):
    stat = subprocess.run(["sox", path, "-n", "stat"], capture_output=True, text=True, check=True).stderr
    lines = [line for line in stat.splitlines() if line.startswith("Maximum amplitude")]
    assert lines, stat
    return float(lines[0].split()[-1])


def main():
    stage, package = sys.argv[1:3]
    for member in MEMBERS:
        assert os.path.isfile(os.path.join(stage, member)), member
    music = os.path.join(stage, "music.wav")
    assert sox_info(music, "-r") == "22050", sox_info(music, "-r")
    assert sox_info(music, "-c") == "1"
    assert sox_info(music, "-b") == "16"
    assert abs(float(sox_info(music, "-D")) - 2.0) < 1e-3, sox_info(music, "-D")
    stat = subprocess.run(["sox", music, "-n", "stat"], capture_output=True, text=True, check=True).stderr
    peak = [line for line in stat.splitlines() if line.startswith("Maximum amplitude")]
    assert peak and float(peak[0].split()[-1]) > 0.1, stat
    for name, seconds in SOUNDS.items():
        path = os.path.join(stage, name)
        assert (soxi(path, "-r"), soxi(path, "-c"), soxi(path, "-b")) == ("22050", "1", "16"), name
        assert abs(float(soxi(path, "-D")) - seconds) < 1e-3, (name, soxi(path, "-D"))
        assert peak_of(path) > 0.1, name
    total = sum(os.path.getsize(os.path.join(stage, m)) for m in MEMBERS)
    assert os.path.getsize(package) > total, (os.path.getsize(package), total)


if __name__ == "__main__":
    main()
