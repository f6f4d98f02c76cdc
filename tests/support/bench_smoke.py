#!/usr/bin/env python3
"""One benchmark program of the play build run once in its smoke mode
(RV_BENCH_SMOKE=1): from the play build folder, where it finds the demo
table and the menus' kit, with a player folder and a silent audio
configuration of its own. The benchmark checks what it relies on itself
and exits non-zero on an error; no timing target is asserted.

    bench_smoke.py PLAY_BUILD NAME WORKDIR
"""
import os
import shutil
import subprocess
import sys


def main():
    play, name, work = sys.argv[1:4]
    program = os.path.join(play, "bench_" + name)
    if not os.path.exists(program):
        print("%s is not built: scripts/test builds the play configuration's benchmarks "
              "(cmake --build %s --target benchmarks)" % (program, play))
        return 1
    shutil.rmtree(work, ignore_errors=True)
    env = dict(os.environ)
    for variable, folder in (("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache")):
        env[variable] = os.path.join(work, folder)
        os.makedirs(env[variable])
    audio = os.path.join(work, "alsoft.conf")
    with open(audio, "w") as f:
        f.write("drivers = null\n")
    env["ALSOFT_CONF"] = audio
    env["RV_BENCH_SMOKE"] = "1"
    for variable in ("PINBALL_GAME_SERVICE", "PINBALL_GAME_SERVER", "PINBALL_DATA_PACKAGE_URL",
                     "PINBALL_ANALYTICS_KEY"):
        env.pop(variable, None)
    result = subprocess.run([program], cwd=play, env=env)
    if result.returncode != 0:
        print("bench_%s: exit code %d in its smoke mode" % (name, result.returncode))
    return result.returncode


if __name__ == "__main__":
    sys.exit(main())
