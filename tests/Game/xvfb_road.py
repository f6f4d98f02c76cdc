#!/usr/bin/env python3
"""The game in a real X window, driven as a player drives it:
xvfb_road.py PINBALL WORKDIR.

First the road headless at fixed 1/60 frames from a fresh folder, each
screen taken once it has settled: the first-start tip over the main menu
once it has opened (frame 200, tests/golden/menus_tip.png; the menusRoad
case's menus_main.png is its frame 120, while the tip still fades in, a
moment that a window on the wall clock cannot be caught at), the launch
control (Enter), the collection with the demo table focused
(menus_collection_demo.png), Enter, its table menu (menus_table_menu.png),
Enter on "Play", the table under the achievements box of a player not
signed in (this run's own frame: no golden), Enter closing the box, the
pause control (Escape in play) a moment later, the pause screen (tests/golden/menus_pause.png
when there is one, else this run's own frame). RV_UPDATE_GOLDEN=1
rewrites menus_tip.png.

Then the same road in a window: xvfb-run gives the run an X display of the
goldens' size (180x320), so that the centred window covers it and a grab
of the root window is the window's picture; the game opens its window
there (SDL's x11 driver, OpenGL ES through EGL on Mesa; no --headless),
with --size 180x320 and a --screenshot-at frame every 30 frames. xdotool
drives it: a click on the tip's button, then the keys Enter (the demo's
table menu), Enter ("Play"), Enter (the box) and Escape, each held a moment (the controls
are read once a frame). The window's frames take the wall clock's time, so every step
synchronises on the game's state: `import -window root` grabs the display
until it shows the step's picture (and still does a moment later), the
game's own next screenshot, taken after that grab, must show it too, and
only then the next key goes. The pictures agree when
`compare -metric AE -fuzz 2%` counts few pixels apart. After the road the
game ends itself after its --frames and exits with 0 (the sanitizers' leak
check included).

Without xvfb-run, xdotool or ImageMagick the test fails: scripts/setup
installs them.
"""
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_pinball  # noqa: E402  (the PNG reader, the folders)

# A program run that takes longer than this hangs: a guard only, far
# beyond what any run takes on a slow, loaded machine.
HANG_LIMIT = 1200

WIDTH, HEIGHT = 180, 320
# The road: the picture of each step, its headless frame, the headless
# script's press after it (at its frame) and the window's (xdotool).
ROAD = (("menus_tip", 200, (210, "launch"), ("click", 90, 192)),
        ("menus_collection_demo", 300, (310, "launch"), ("key", "Return")),
        ("menus_table_menu", 420, (430, "launch"), ("key", "Return")),
        ("table", 700, ((710, "launch"), (790, "pause")), ("keys", "Return", "Escape")),
        ("menus_pause", 1000, None, None))
# The headless run, the window's.
HEADLESS_FRAMES = 1010
# In the window, the time between closing the achievements box and the
# pause (the box's closing clip runs in between), in seconds.
BOX_CLOSED = 2.0
# The window's frames pass in real time, at the display's pace, while each
# step waits for its screen: the window gets ten minutes of frames, far
# beyond a slow, loaded machine's road, and the road closes it (SIGTERM,
# which SDL turns into a quit) once its last step is seen.
WINDOW_FRAMES = 36000
SHOT_EVERY = 30
# Goldens that this test owns (the others are the menusRoad case's).
OWN_GOLDENS = ("menus_tip",)
# How long a key or the mouse button is held, in seconds.
HOLD = 0.2
# The longest wait for one step (a loaded machine, the sanitizers' build),
# in seconds.
PATIENCE = 600
# Pixels that may be apart beyond the fuzz between two pictures of one
# screen (0.2% of them, as the headless goldens allow).
ALLOWED = WIDTH * HEIGHT // 500


def need(tool):
    path = shutil.which(tool)
    assert path, "%s is missing: scripts/setup installs it" % tool
    return path


def apart(a, b):
    """compare -metric AE -fuzz 2%: the count of pixels apart."""
    result = subprocess.run([need("compare"), "-metric", "AE", "-fuzz", "2%", a, b, "null:"],
                            capture_output=True, text=True, timeout=60)
    assert result.returncode in (0, 1), (a, b, result.stderr)
    return int(float(result.stderr.split()[0]))


def readable(path):
    try:
        run_pinball.read_png(path)
        return True
    except Exception:  # missing, or still being written
        return False


def fresh_env(work, name):
    """A fresh folder for one run and its environment (the player's files
    in it, sound into OpenAL Soft's null back end, nobody signed in)."""
    folder = os.path.join(work, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    env = run_pinball.check_damaged_demo.folder_env(folder)
    env.pop("PINBALL_GAME_SERVICE", None)
    return env, folder


def headless_road(pinball, work):
    """The road's pictures at fixed frames: {step: png path}."""
    env, folder = fresh_env(work, "headless")
    script = os.path.join(folder, "road.txt")
    with open(script, "w") as f:
        for _, _, press, _ in ROAD:
            for frame, control in ((press,) if press and isinstance(press[0], int) else press or ()):
                f.write("%d %s down\n%d %s up\n" % (frame, control, frame + 4, control))
    args = [pinball, "--headless", "--size", "%dx%d" % (WIDTH, HEIGHT), "--frames", str(HEADLESS_FRAMES),
            "--input", script]
    shots = {}
    for name, frame, _, _ in ROAD:
        shots[name] = os.path.join(folder, name + ".png")
        args += ["--screenshot-at", str(frame), shots[name]]
    result = subprocess.run(args, capture_output=True, text=True, timeout=HANG_LIMIT, env=env,
                            cwd=os.path.dirname(os.path.abspath(pinball)))
    sys.stderr.write(result.stderr)
    assert result.returncode == 0, ("the headless road", result.returncode)
    references = {}
    for name, _, _, _ in ROAD:
        golden = os.path.join(run_pinball.SOURCE, "tests", "golden", name + ".png")
        if name in OWN_GOLDENS and os.environ.get("RV_UPDATE_GOLDEN") == "1":
            shutil.copyfile(shots[name], golden)
        if os.path.exists(golden):
            n = apart(shots[name], golden)
            print("headless %s: %d pixels apart from its golden" % (name, n))
            assert n <= ALLOWED, (name, "the headless frame is not the golden", n)
            references[name] = golden
        else:
            assert name not in OWN_GOLDENS, name
            print("headless %s: no golden; the window is compared with this run's frame" % name)
            references[name] = shots[name]
    return references


def xdotool(env, *args):
    subprocess.run([need("xdotool")] + [str(a) for a in args], check=True, env=env, timeout=30)


def grab(env, path):
    subprocess.run([need("import"), "-window", "root", path], check=True, env=env, timeout=60)


def window_road(pinball, work, references):
    env, folder = fresh_env(work, "window")
    env["SDL_VIDEODRIVER"] = "x11"
    args = [pinball, "--size", "%dx%d" % (WIDTH, HEIGHT), "--frames", str(WINDOW_FRAMES)]
    shots = []
    for frame in range(SHOT_EVERY, WINDOW_FRAMES, SHOT_EVERY):
        shots.append(os.path.join(folder, "frame_%05d.png" % frame))
        args += ["--screenshot-at", str(frame), shots[-1]]
    log_path = os.path.join(folder, "game.log")
    log = open(log_path, "w")
    game = subprocess.Popen(args, cwd=os.path.dirname(os.path.abspath(pinball)), env=env, stdout=log,
                            stderr=subprocess.STDOUT)

    def running(what):
        assert game.poll() is None, "the game ended (exit %s) waiting for %s" % (game.returncode, what)

    try:
        xdotool(env, "search", "--sync", "--onlyvisible", "--name", "Pinball")
        for name, _, _, action in ROAD:
            reference = references[name]
            display = os.path.join(folder, "display_%s.png" % name)
            # The display shows the step, and still does a moment later.
            deadline, seen, last = time.monotonic() + PATIENCE, 0, None
            while seen < 2:
                running(name)
                assert time.monotonic() < deadline, (name, "the display never showed it", last)
                grab(env, display)
                last = apart(display, reference)
                seen = seen + 1 if last <= ALLOWED else 0
                time.sleep(0.25)
            # The game's own next frame after the grab.
            taken = [shot for shot in shots if os.path.exists(shot)]
            deadline = time.monotonic() + PATIENCE
            while True:
                running(name + "'s screenshot")
                assert time.monotonic() < deadline, (name, "no screenshot after the grab")
                new = [shot for shot in shots if shot not in taken and readable(shot)]
                if new:
                    break
                time.sleep(0.05)
            own = new[0]
            n, m = apart(display, own), apart(own, reference)
            print("window %s: the display %d and the game's %s %d pixels apart from the %s; the two %d apart"
                  % (name, last, os.path.basename(own), m, os.path.basename(reference), n))
            assert n <= ALLOWED and m <= ALLOWED, (name, n, m)
            # Held for a few frames: the controls are read once a frame, and
            # a press and release within one would be lost.
            if action and action[0] == "click":
                xdotool(env, "mousemove", action[1], action[2], "sleep", HOLD, "mousedown", 1, "sleep", HOLD,
                        "mouseup", 1)
            elif action and action[0] == "keys":
                first, then = action[1:]
                xdotool(env, "keydown", first, "sleep", HOLD, "keyup", first, "sleep", BOX_CLOSED, "keydown", then,
                        "sleep", HOLD, "keyup", then)
            elif action:
                xdotool(env, "keydown", action[1], "sleep", HOLD, "keyup", action[1])
        running("the end of the road")
        game.send_signal(signal.SIGTERM)
        game.wait(timeout=PATIENCE)
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
        log.close()
    output = open(log_path).read()
    sys.stdout.write(output)
    assert game.returncode == 0, ("the game's exit", game.returncode)
    assert "ERROR: AddressSanitizer" not in output and "ERROR: LeakSanitizer" not in output, "a sanitizer's report"


def main():
    pinball, work = sys.argv[1:3]
    os.makedirs(work, exist_ok=True)
    if os.environ.get("XVFB_ROAD_DISPLAY") == "1":
        window_road(pinball, work, dict(arg.split("=", 1) for arg in sys.argv[3:]))
        return
    need("xdotool")
    need("import")
    references = headless_road(pinball, work)
    # The window's part on a display of its own: one screen of the
    # goldens' size.
    command = [need("xvfb-run"), "-a", "-s", "-screen 0 %dx%dx24 -nolisten tcp" % (WIDTH, HEIGHT), sys.executable,
               os.path.abspath(__file__), pinball, work] + ["%s=%s" % item for item in references.items()]
    result = subprocess.run(command, env=dict(os.environ, XVFB_ROAD_DISPLAY="1"), timeout=PATIENCE * 10)
    raise SystemExit(result.returncode)


if __name__ == "__main__":
    main()
