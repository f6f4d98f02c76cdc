#!/usr/bin/env python3
"""Runs the pinball program as a player would and checks what it leaves:
run_pinball.py CASE PINBALL WORKDIR.

screenshot   linked into a folder with neither menus nor tables, --headless
             --frames 30 --screenshot out.png says there is nothing to
             start and writes a PNG whose every pixel is the clear colour
             (opaque black)
badInput     a bad --input line (an unknown pad button or axis, an axis
             value outside -1..1 among them) exits 2 and names the line; a
             good script (controls, touches, pad lines) runs to the end
directStart  --table with no table to start falls back to the menus and the
             headless run ends with 1
windowCloses the window on SDL's offscreen driver (in the menus) runs its
             frames and closes itself; the program ends with 0 (and the
             sanitizers' leak check finds nothing); its --screenshot-at
             frames are written at the window's size, and one that cannot
             be written ends the run with 1
profile      a headless run without a profile leaves profile.dat in the data
             folder: its checksum holds and its controls are the desktop's;
             a second run reads it back and leaves the player's own
             controls as they are; a damaged file is kept as
             profile.dat.bad and replaced by one with the desktop's controls
silent       with no audio back end that OpenAL can open the game runs its
             frames without sound and ends with 0
demoTable    run from the build folder (where the demo table's package
             lies), --table 60 shows the demo table: the screenshot of
             frame 120 matches tests/golden/demo_table.png within a small
             tolerance, and frame 60 in the default window (450x800) the
             README's picture docs/demo_table.png, which the README shows
             (RV_UPDATE_GOLDEN=1 writes both instead)
demoLaunch   the demo table headless with and without an --input script
             that holds the launch button for a few frames: without it the
             ball still waits at the foot of the plunger lane at frame 50,
             with it the ball has gone up the lane
demoGame     the scripted 3-ball game on the demo table (the second of its two
             runs has an analytics key: one record of the session start and
             one of the game end in analytics.log; none without a key)
             (tests/fixtures/game/demo_game.txt) twice, the first from a
             fresh folder, the second from the folder the first left (its
             profile and settings): both runs report the same; the game ended once as a single game of the
             reported score; the hash printed and the one --state-hash
             wrote are Python's SHA-256 of the state --state wrote; score
             and hash match tests/golden/demo_game.txt
demoHotseat  the same script with --players 2: the balls go to the players
             0, 1, 0, 1, 0, 1; the hot-seat game end has both players'
             scores; matches tests/golden/demo_hotseat.txt; the last frame
             is the hot-seat result (tests/golden/demo_hotseat_result.png:
             the leader's panel first)
demoSuspend  the game suspended at a fixed frame into a file and resumed by
             a fresh process: the resumed table has the suspended score,
             ball, player, ball positions and state hash, and the rest of
             the script ends with the score and hash of the run never
             suspended; a stale temporary of the suspend file is removed
             at the resuming start, the file itself untouched; a best
             beaten competition target in the file comes back with it, a
             file of version 2 (no competition record) still resumes; a
             damaged file is refused with exit 1
playAttract  scripts/play --headless with no input opens the menus (no
             table to report after its five seconds, on this build's
             game) and ends with 0
demoGameOptimised
             run_pinball.py demoGameOptimised PINBALL WORKDIR OPTIMISED:
             the demoGame case on the optimised play build's game
             (OPTIMISED, scripts/play's build/release/pinball), compared
             with the same goldens and never rewriting them; without that
             game it fails (scripts/test builds it first).
playOptimised
             run_pinball.py playOptimised PINBALL WORKDIR OPTIMISED:
             scripts/play --headless on the optimised play build's game
             from a fresh player folder ends with 0 and its screenshot, at
             the first-start tip over the main menu, matches
             tests/golden/menus_main.png (never rewritten here).

demoResult   the scripted single game run on past its end (frame 1500, at
             180x320, from a fresh folder) ends on the result screen: the
             table is held as the game left it (score and state hash of
             tests/golden/demo_game.txt) and the frame, the counters run
             out, matches tests/golden/demo_result.png; a tap on "Play
             again" then starts a new game on the table (score 0, three
             balls to play, a fourth turn), and a tap on "Home" leaves the
             table (no table to report) for the main menu, whose frame
             matches tests/golden/demo_result_home.png

onlineChecks run from the build folder with --fixed-dt 1: the shipped data
             package is applied and the data-package checks start on the
             frame clock, the second exactly 3600 s of frames after the
             first; a cached package (rvpack) at least as new is taken
             after the shipped one, an invalid PINBALL_GAME_SERVER is
             said once, and a local player of PINBALL_GAME_SERVICE's
             player.cfg signs in

demoGuide    the scripted single game paused at frame 400 (180 x 320) with
             the pause control, then steered with the controls alone
             (launch confirms, the nudge arrows move the focus): the rule
             sheet (the menu's first button) opened, closed with the page's
             back button (the guide's own first focus), the focus moved
             down to resume and the game resumed; on the frame after the
             resume (the
             table still counting down) the score, the balls left and the
             ball positions are those of the run ended on the frame the
             pause opened; the guide's first page with the table running in
             its window matches tests/golden/demo_guide.png
withoutMenus linked into a folder with the demo table's files but no GUI
             package, the game says so, starts the catalogue's first table
             (the demo) directly and reports it at its end as a --table run
             does (the same report of a game not yet launched)

menusRoad    headless from a fresh folder, keys only (the script's launch,
             the Enter key): the start-up shows the splash, then the main
             menu's collection with the first-start tip opening over it
             (frame 120, tests/golden/menus_main.png); Enter closes the tip
             (the box takes the input before the menu beneath it), showing
             the collection with the demo table focused (frame 215,
             menus_collection_demo.png); Enter opens the demo's table menu
             (frame 330, menus_table_menu.png), Enter on "Play" loads the
             table, which the run reports at its end; run twice, and with the pad's A for Enter, the road
             shows the same frames and report
menusGame    the same road with the keys, with pad lines only and with the
             mouse (taps; the table has no pointer pause, so the pause
             control pauses): the table comes in at the same frame ("table
             F"), its first frame matches tests/golden/menus_table_first.png;
             the achievements box of a player not signed in, over the run's
             first table, closed by its "MBOK" (Enter, A, a tap); the pause
             asked in the table's first frames shows the pause screen
             (menus_pause.png), left by its back (V, the pad's Y: a menu's
             back, no change of view: the same game with V pressed in play
             ends with another state hash) or a tap on "Resume"; the scripted
             game, moved by the frames the table did not run (under the box,
             paused and counting down), ends with the score and state hash of
             tests/golden/demo_game.txt; the three runs show the same
             frames, report the same and record the same screen entries
             (analytics.log: "Screen CollectionScreen", "Screen
             TableScreen", "Screen LoadingScreen", "Screen PauseScreen"...)
menusAgain   keys only: the box closed, paused in its first frames, the pause screen's home
             button and the leave box's "Continue" return to the main menu
             (its collection as the first one showed it once its tip was
             closed: no tip, the demo's icon drawn again); the demo chosen
             again loads a second time ("table F" twice) and plays the
             scripted game to the same goldens
menusPanes   keys and swipes: the tip closed, swipes across the band of the
             information panes under the collection (at 180x320) turn
             them: left to right to the previous pane (the last one, round
             the first), right to left back to the first pane (the frame
             before the swipes again), and on to the second, the top-player
             pane (its header "Pinball King"; the last frame,
             tests/golden/menus_panes_king.png)

menusHighScore
             the scripted single game from a profile written by
             tests/tools/profile_fixtures.py whose local high scores for the
             demo are ten low ones (at 180x320): its score makes the list,
             so the game's end waits for the initials, typed on the table's
             display with the menu controls (operator-menu mode 2) while the
             report has no game end yet; "ABC" entered by the launch and
             nudge-right controls (Enter and the right arrow), again by the
             pad's A and d-pad, and again by taps at the drawn centres of
             the on-screen buttons (OK, right, left and cancel); each time
             the profile file then holds "ABC" with the score (read back
             with profile_fixtures.py decode), the game
             has ended once with it, and the result screen shows it (the
             three runs' frames alike, tests/golden/menus_result.png). From
             a fresh folder (the table's own list, above the scripted game)
             nothing waits: the game ends at once and the profile gains no
             entry; the result's "Play again" starts a new game on the same
             table. Through the menus (the menusRoad case's keys, the box
             over the table closed, the game after the resume countdown)
             the low list's game enters "ABC" by the keys, the result's
             "Home" leaves the table for the collection, which shows the
             demo focused with its picture (menus_collection_demo.png), and
             Enter there opens the demo's table menu (menus_table_menu.png)

RV_UPDATE_GOLDEN=1 rewrites the goldens instead of comparing (the PNG and
the text files alike): `RV_UPDATE_GOLDEN=1 ctest -R game.pinball.demo`.

Every case plays its sound into OpenAL Soft's null back end (an ALSOFT_CONF
written here), never a real device.
"""
import glob
import hashlib
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data"))
import check_damaged_demo  # noqa: E402  (the game linked into a folder)

# A program run that takes longer than this hangs: a guard only, far
# beyond what any run takes on a slow, loaded machine.
HANG_LIMIT = 1200

CLEAR = (0, 0, 0, 255)


def read_png(path):
    """Width, height and RGBA rows of an 8-bit RGBA or RGB PNG."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG file"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, header
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


DESKTOP_CONTROLS = (9, 13, 12, 0, 1, 15, 15)


def profile_sections(data):
    """The sections {id: body} of a profile file, its checksum checked."""
    length, crc = struct.unpack("<II", data[:8])
    assert length == len(data) - 8, (length, len(data))
    assert zlib.crc32(data[8:]) == crc, "bad checksum"
    (marker,) = struct.unpack("<I", data[8:12])
    assert marker == 0xFFFFFFFF, hex(marker)
    sections, pos = {}, 12
    while pos < len(data):
        sid, size = struct.unpack("<HI", data[pos:pos + 6])
        sections[sid] = data[pos + 6:pos + 6 + size]
        pos += 6 + size
    assert pos == len(data)
    return sections


def with_controls(data, codes):
    """The profile file with other control codes (section 8), rechecksummed."""
    pos = 12
    while True:
        sid, size = struct.unpack("<HI", data[pos:pos + 6])
        if sid == 8:
            break
        pos += 6 + size
    body = data[pos + 6:pos + 6 + size]
    body = body[:2] + bytes(codes) + body[2 + len(codes):]
    out = data[:pos + 6] + body + data[pos + 6 + size:]
    return out[:4] + struct.pack("<I", zlib.crc32(out[8:])) + out[8:]


def ball_centre(image):
    """The centre of the steel ball in the demo table's frame: of its
    mirror's cool light grey pixels, the densest patch (a few such pixels
    lie elsewhere too, on the white plastics and the steel rails' edges)."""
    width, height, channels, rows = image

    def cool_grey(x, y):
        r, g, b = rows[y][x * channels:x * channels + 3]
        return r > 130 and g > 140 and b > 170 and b >= r + 30

    points = [(x, y) for y in range(height) for x in range(width) if cool_grey(x, y)]
    assert points, "no ball in the frame"

    def around(centre, radius):
        return [p for p in points if (p[0] - centre[0]) ** 2 + (p[1] - centre[1]) ** 2 <= radius * radius]

    densest = max(points, key=lambda p: len(around(p, 5)))
    patch = around(densest, 6)
    return (sum(p[0] for p in patch) / len(patch), sum(p[1] for p in patch) / len(patch))


def pixels_apart(image, golden, tolerance=8):
    """The pixels of two images of one size that differ by more than
    `tolerance` in a channel."""
    width, height, channels, rows = image
    gw, gh, gchannels, grows = golden
    assert (width, height) == (gw, gh), ((width, height), (gw, gh))
    bad = 0
    for y in range(height):
        for x in range(width):
            a = rows[y][x * channels:x * channels + 3]
            b = grows[y][x * gchannels:x * gchannels + 3]
            if max(abs(p - q) for p, q in zip(a, b)) > tolerance:
                bad += 1
    return bad


def assert_close(image, golden, tolerance=8, allowed=0.002):
    """The two images have one size, and at most the share `allowed` of
    their pixels differ by more than `tolerance` in a channel."""
    bad = pixels_apart(image, golden, tolerance)
    assert bad <= allowed * image[0] * image[1], "%d pixels differ" % bad


def run(pinball, *args, env=None):
    result = subprocess.run([pinball, *args], capture_output=True, text=True, timeout=HANG_LIMIT, env=env)
    sys.stdout.write(result.stdout)
    sys.stderr.write(result.stderr)
    return result


HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))
FIXTURES = os.path.join(SOURCE, "tests", "fixtures", "game")
# The scripted games and their frames (each game has ended by then), and
# where the suspend case stops the single game (the second ball rolling
# down the playfield, no control held).
GAMES = {"single": (os.path.join(FIXTURES, "demo_game.txt"), 1000),
         "hotseat": (os.path.join(FIXTURES, "demo_hotseat.txt"), 1900)}
SUSPEND_FRAME = 500


def parse_report(text):
    """The report sections of a headless run: {heading: {key: [values]}}
    (the ball lines as "ball <i>")."""
    sections, current = {}, None
    for line in text.splitlines():
        words = line.split()
        if not words:
            continue
        if words[0] in ("end", "suspended", "resumed") and len(words) == 2:
            current = sections.setdefault(words[0], {"frame": [words[1]]})
            continue
        if current is None:
            continue
        if words[0] in ("ball", "player-score"):
            current[words[0] + " " + words[1]] = words[2:]
        else:
            current[words[0]] = words[1:]
    return sections


def play_demo(pinball, env, work, name, *extra, game="single", expect=0):
    build = os.path.dirname(os.path.abspath(pinball))
    script, frames = GAMES[game]
    result = subprocess.run([pinball, "--headless", "--size", "90x160", "--table", "demo", "--frames",
                             str(frames), "--input", script] + list(extra),
                            capture_output=True, text=True, timeout=HANG_LIMIT, env=env, cwd=build)
    sys.stdout.write(result.stdout)
    sys.stderr.write(result.stderr)
    assert result.returncode == expect, (name, result.returncode)
    return parse_report(result.stdout)


def check_golden(name, report):
    """The score and state hash of a run against tests/golden/<name>.txt."""
    golden = os.path.join(SOURCE, "tests", "golden", name + ".txt")
    lines = ["score " + report["score"][0], "state-hash " + report["state-hash"][0]]
    if os.environ.get("RV_UPDATE_GOLDEN") == "1":
        with open(golden, "w") as f:
            f.write("# %s: the demo table's scripted headless game (RV_UPDATE_GOLDEN=1 rewrites it)\n" % name)
            f.write("\n".join(lines) + "\n")
        return
    want = [line.strip() for line in open(golden) if line.strip() and not line.startswith("#")]
    assert want == lines, (name, want, lines)


def analytics_log(env):
    return os.path.join(env["XDG_DATA_HOME"], "pinball", "analytics.log")


def check_analytics(path, score):
    """One JSON record of the session start and one of the game end, whose
    score bucket holds the score (powers of two above 100,000)."""
    records = [json.loads(line) for line in open(path)]
    starts = [r for r in records if r["event"] == "SinglePlay SessionStart"]
    ends = [r for r in records if r["event"] == "Demo SinglePlay GameEnd"]
    assert len(starts) == 1 and len(ends) == 1, records
    assert starts[0]["params"] == {"Table": "Demo"}, starts
    low, high = (int(x) for x in ends[0]["params"]["Score"].split(" - "))
    assert low <= int(score) <= high and (high == 100000 or high == 2 * low), (ends, score)


def sha256_file(path):
    return hashlib.sha256(open(path, "rb").read()).hexdigest()


def optimised_game(pinball):
    """The optimised play build's game; a missing one fails the case."""
    assert os.path.exists(pinball), ("no optimised play build at %s: scripts/test builds it "
                                      "(as scripts/play does) before the tests" % pinball)
    return pinball


def bare_game(pinball, work, files):
    """The game linked into a folder of its own beside the named files of the
    build folder (and nothing else of it): the game finds its data beside
    itself."""
    build = os.path.dirname(os.path.abspath(pinball))
    folder = os.path.join(work, "bare")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name in files:
        shutil.copyfile(os.path.join(build, name), os.path.join(folder, name))
    return check_damaged_demo.link_game(pinball, folder)


# The menus' road at 180x320 (frames of the keys' road: the first-start tip
# confirmed at 130, the demo table at 220, "Play" at 340; the table comes in
# at frame 385 however it is reached).
ROAD_SIZE = ("--size", "180x320")
# Each device's presses: (down, up) lines of the input script.
KEYS = {"confirm": ("launch down", "launch up"), "pause": ("pause down", "pause up"),
        "back": ("view down", "view up"), "left": ("nudge_left down", "nudge_left up")}
PAD = {"confirm": ("pad a down", "pad a up"), "pause": ("pad start down", "pad start up"),
       "back": ("pad y down", "pad y up"), "left": ("pad dpleft down", "pad dpleft up")}
# The game's controls on the pad: A launches, the shoulders flip.
PAD_GAME = {"launch": "pad a", "right": "pad rightshoulder", "left": "pad leftshoulder"}


def presses(device, steps):
    """Script lines (frame, text) for the (frame, action) steps: the press
    held for two frames (a touch: down four frames before the frame, up at
    it, as a tap ends)."""
    lines = []
    for frame, action in steps:
        if isinstance(action, tuple):
            x, y = action
            lines += [(frame - 4, "touch %d %d down" % (x, y)), (frame, "touch %d %d up" % (x, y))]
        else:
            down, up = device[action]
            lines += [(frame, down), (frame + 2, up)]
    return lines


def swipe(frame, y, leftward):
    """Script lines of a finger across the display at height y, from near
    one edge to near the other in four moves two frames apart (as the
    leaderboards' swipe in online_play.py): leftward from the right."""
    xs = [160, 130, 100, 70, 40, 20] if leftward else [20, 50, 80, 110, 140, 160]
    return ([(frame, "touch %d %d down" % (xs[0], y))] +
            [(frame + 2 + 2 * i, "touch %d %d move" % (x, y)) for i, x in enumerate(xs[1:-1])] +
            [(frame + 10, "touch %d %d up" % (xs[-1], y))])


def game_lines(offset, controls=None):
    """The scripted single game's lines moved by offset frames (its controls
    renamed by controls, e.g. to the pad's)."""
    lines = []
    for line in open(GAMES["single"][0]):
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        name = controls.get(words[1], words[1]) if controls else words[1]
        lines.append((int(words[0]) + offset, "%s %s" % (name, words[2])))
    return lines


def menus_run(pinball, env, work, name, lines, frames, shots=()):
    """A headless run from a fresh folder through the menus, with an
    analytics key: its report sections, the frames its tables came in
    ("table F"), its screenshots {frame: image} and the analytics records."""
    build = os.path.dirname(os.path.abspath(pinball))
    for folder in (env["XDG_DATA_HOME"], env["XDG_CACHE_HOME"]):
        shutil.rmtree(folder, ignore_errors=True)
    script = os.path.join(work, name + ".txt")
    with open(script, "w") as f:
        for frame, text in sorted(lines, key=lambda line: line[0]):
            f.write("%d %s\n" % (frame, text))
    args = [pinball, "--headless", *ROAD_SIZE, "--frames", str(frames), "--input", script]
    for frame in shots:
        args += ["--screenshot-at", str(frame), os.path.join(work, "%s_%d.png" % (name, frame))]
    result = subprocess.run(args, capture_output=True, text=True, timeout=HANG_LIMIT, env=dict(env, PINBALL_ANALYTICS_KEY="x"),
                            cwd=build)
    sys.stdout.write(result.stdout)
    sys.stderr.write(result.stderr)
    assert result.returncode == 0, (name, result.returncode)
    tables = [int(line.split()[1]) for line in result.stdout.splitlines()
              if line.startswith("table ") and len(line.split()) == 2]
    images = {frame: read_png(os.path.join(work, "%s_%d.png" % (name, frame))) for frame in shots}
    log = analytics_log(env)
    records = [json.loads(line) for line in open(log)] if os.path.exists(log) else []
    return parse_report(result.stdout), tables, images, records


def check_png_golden(work, name, image_file):
    golden = os.path.join(SOURCE, "tests", "golden", name + ".png")
    if os.environ.get("RV_UPDATE_GOLDEN") == "1":
        shutil.copyfile(image_file, golden)
        return
    assert_close(read_png(image_file), read_png(golden))


def screens_entered(records):
    return [r["event"] for r in records if r["event"].startswith("Screen ")]


def main():
    case, pinball, work = sys.argv[1:4]
    if case == "demoGameOptimised":
        # The optimised play build (scripts/play's) plays the scripted game
        # to the same goldens; it only compares, never rewrites them.
        pinball = optimised_game(sys.argv[4])
        os.environ.pop("RV_UPDATE_GOLDEN", None)
        case = "demoGame"
    os.makedirs(work, exist_ok=True)
    env = dict(os.environ)
    env["XDG_DATA_HOME"] = os.path.join(work, "data")
    env["XDG_CACHE_HOME"] = os.path.join(work, "cache")
    # Nobody signs in unless a case says so.
    env.pop("PINBALL_GAME_SERVICE", None)
    audio = os.path.join(work, "alsoft.conf")
    with open(audio, "w") as f:
        f.write("drivers = nosuchdriver\n" if case == "silent" else "drivers = null\n")
    env["ALSOFT_CONF"] = audio
    if case == "screenshot":
        out = os.path.join(work, "out.png")
        if os.path.exists(out):
            os.remove(out)
        game = bare_game(pinball, work, ())
        result = run(game, "--headless", "--size", "96x64", "--frames", "30", "--screenshot", out, env=env)
        assert result.returncode == 0, result.returncode
        assert "no menus and no table to start" in result.stderr, result.stderr
        width, height, channels, rows = read_png(out)
        assert (width, height) == (96, 64), (width, height)
        for y, row in enumerate(rows):
            for x in range(width):
                pixel = tuple(row[x * channels:(x + 1) * channels])
                assert pixel == CLEAR[:channels], "pixel (%d, %d) is %s" % (x, y, pixel)
    elif case == "badInput":
        script = os.path.join(work, "input.txt")
        with open(script, "w") as f:
            f.write("# a comment\n0 left down\n\n3 touch 10 20 down\n4 touch 10 20 up\n5 left up\n"
                    "5 pad dpdown down\n6 pad dpdown up\n6 pad leftx -0.5\n7 touch 4 5 down\n7 touch 6 5 move\n"
                    "7 touch 6 5 up\n")
        good = run(pinball, "--headless", "--size", "32x32", "--frames", "8", "--input", script, env=env)
        assert good.returncode == 0, good.returncode
        for bad in ["2 lefty down", "x left down", "1 left sideways", "1 touch 5 down", "1 touch -4 2 up",
                    "1 left down extra", "1 pad guide down", "1 pad lefty 2", "1 pad up down"]:
            with open(script, "w") as f:
                f.write("0 launch down\n" + bad + "\n")
            result = run(pinball, "--headless", "--frames", "4", "--input", script, env=env)
            assert result.returncode == 2, (bad, result.returncode)
            assert "line 2" in result.stderr and bad in result.stderr, (bad, result.stderr)
        usage = run(pinball, "--headless", env=env)
        assert usage.returncode == 2, usage.returncode
    elif case == "directStart":
        out = os.path.join(work, "out.png")
        result = run(pinball, "--headless", "--size", "16x16", "--frames", "20", "--table", "3", "--screenshot",
                     out, env=env)
        assert result.returncode == 1, result.returncode
        assert "could not be started" in result.stderr, result.stderr
        assert os.path.exists(out)
    elif case == "windowCloses":
        env["SDL_VIDEODRIVER"] = "offscreen"
        shots = [os.path.join(work, "window_%d.png" % frame) for frame in (5, 15)]
        for shot in shots:
            if os.path.exists(shot):
                os.remove(shot)
        result = run(pinball, "--size", "120x200", "--frames", "20", "--screenshot-at", "5", shots[0],
                     "--screenshot-at", "15", shots[1], env=env)
        assert result.returncode == 0, result.returncode
        for shot in shots:
            assert read_png(shot)[:2] == (120, 200), shot
        # A shot that cannot be written fails the run, which still closes.
        result = run(pinball, "--size", "120x200", "--frames", "3", "--screenshot-at", "1",
                     os.path.join(work, "no", "such", "folder.png"), env=env)
        assert result.returncode == 1, result.returncode
        assert "cannot write the screenshot" in result.stderr, result.stderr
    elif case == "profile":
        profile = os.path.join(env["XDG_DATA_HOME"], "pinball", "profile.dat")
        for old in (profile, profile + ".bad"):
            if os.path.exists(old):
                os.remove(old)
        result = run(pinball, "--headless", "--size", "16x16", "--frames", "20", env=env)
        assert result.returncode == 0, result.returncode
        data = open(profile, "rb").read()
        controls = profile_sections(data)[8]
        assert struct.unpack("<H", controls[:2]) == (2,), controls[:2]
        assert tuple(controls[2:9]) == DESKTOP_CONTROLS, tuple(controls[2:9])
        assert abs(struct.unpack("<f", controls[10:14])[0] - 0.5) < 1e-6
        # The player's own controls are read back and kept.
        own = (16, 14, 4, 2, 3, 7, 13)
        with open(profile, "wb") as f:
            f.write(with_controls(data, own))
        result = run(pinball, "--headless", "--size", "16x16", "--frames", "20", env=env)
        assert result.returncode == 0, result.returncode
        assert tuple(profile_sections(open(profile, "rb").read())[8][2:9]) == own
        # A refused file is kept aside; the new profile has the desktop's
        # controls again.
        with open(profile, "wb") as f:
            f.write(data[:-3] + b"bad")
        result = run(pinball, "--headless", "--size", "16x16", "--frames", "20", env=env)
        assert result.returncode == 0, result.returncode
        assert os.path.exists(profile + ".bad")
        assert tuple(profile_sections(open(profile, "rb").read())[8][2:9]) == DESKTOP_CONTROLS
    elif case == "demoTable":
        # The table's frame against its golden, and the README's picture
        # (the default window) against the game as it draws it now.
        source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
        with open(os.path.join(source, "README.md")) as f:
            assert "(docs/demo_table.png)" in f.read(), "the README shows no docs/demo_table.png"
        build = os.path.dirname(os.path.abspath(pinball))
        for size, frames, golden in (("180x320", "120", os.path.join(source, "tests", "golden", "demo_table.png")),
                                     ("450x800", "60", os.path.join(source, "docs", "demo_table.png"))):
            out = os.path.join(work, "demo_%s.png" % size)
            if os.path.exists(out):
                os.remove(out)
            result = subprocess.run([pinball, "--headless", "--size", size, "--table", "60", "--frames", frames,
                                     "--screenshot", out], capture_output=True, text=True, timeout=HANG_LIMIT, env=env,
                                    cwd=build)
            sys.stdout.write(result.stdout)
            sys.stderr.write(result.stderr)
            assert result.returncode == 0, result.returncode
            if os.environ.get("RV_UPDATE_GOLDEN") == "1":
                with open(out, "rb") as src, open(golden, "wb") as dst:
                    dst.write(src.read())
                continue
            assert_close(read_png(out), read_png(golden))
    elif case == "demoLaunch":
        build = os.path.dirname(os.path.abspath(pinball))
        script = os.path.join(work, "launch.txt")
        with open(script, "w") as f:
            f.write("# the launch button held for three frames\n30 launch down\n33 launch up\n")
        centres = []
        for name, extra in (("idle", []), ("launch", ["--input", script])):
            out = os.path.join(work, name + ".png")
            if os.path.exists(out):
                os.remove(out)
            result = subprocess.run([pinball, "--headless", "--size", "180x320", "--table", "60", "--frames", "50",
                                     "--screenshot", out] + extra, capture_output=True, text=True, timeout=HANG_LIMIT,
                                    env=env, cwd=build)
            sys.stdout.write(result.stdout)
            sys.stderr.write(result.stderr)
            assert result.returncode == 0, (name, result.returncode)
            centres.append(ball_centre(read_png(out)))
        (ix, iy), (lx, ly) = centres
        # At rest in the ball house at the lane's foot (bottom right; the
        # playfield fills the window's width).
        assert 155 <= ix <= 178 and 283 <= iy <= 305, centres
        # Up the lane and over its top: well above the foot.
        assert ly < iy - 100, centres
    elif case == "silent":
        result = run(pinball, "--headless", "--size", "16x16", "--frames", "10", env=env)
        assert result.returncode == 0, result.returncode
    elif case == "demoGame":
        # The first run starts from a fresh folder (it writes the profile
        # and the settings), the second from the folder the first left:
        # what differs between them must not reach the table.
        for folder in (env["XDG_DATA_HOME"], env["XDG_CACHE_HOME"]):
            shutil.rmtree(folder, ignore_errors=True)
        runs = []
        for i in range(2):
            state = os.path.join(work, "state%d.bin" % i)
            hash_file = os.path.join(work, "hash%d.txt" % i)
            for old in (state, hash_file):
                if os.path.exists(old):
                    os.remove(old)
            # The second run has an analytics key: its records go to
            # analytics.log; the first, without one, leaves no file.
            run_env = dict(env, PINBALL_ANALYTICS_KEY="x") if i == 1 else env
            report = play_demo(pinball, run_env, work, "run %d" % i, "--state", state, "--state-hash", hash_file)
            if i == 0:
                assert not os.path.exists(analytics_log(env)), "analytics.log without a key"
            end = report["end"]
            digest = sha256_file(state)
            assert end["state-hash"] == [digest], (end["state-hash"], digest)
            assert open(hash_file).read() == digest + "\n"
            runs.append(end)
            if i == 0:
                assert os.path.exists(os.path.join(env["XDG_DATA_HOME"], "pinball", "profile.dat"))
        assert runs[0] == runs[1], runs
        end = runs[0]
        assert end["frame"] == [str(GAMES["single"][1])], end["frame"]
        # Three balls were played and the game ended once, a single game
        # whose score the table reports.
        assert end["turns"] == ["0", "0", "0"], end["turns"]
        assert end["game-ends"] == ["1"], end["game-ends"]
        assert end["game-end"] == ["1", "1", end["score"][0]], end["game-end"]
        check_golden("demo_game", end)
        check_analytics(analytics_log(env), end["score"][0])
    elif case == "demoHotseat":
        shot = os.path.join(work, "hotseat_end.png")
        if os.path.exists(shot):
            os.remove(shot)
        end = play_demo(pinball, env, work, "hot seat", "--players", "2", "--screenshot", shot,
                        game="hotseat")["end"]
        assert end["players"] == ["2"], end["players"]
        assert end["turns"] == ["0", "1", "0", "1", "0", "1"], end["turns"]
        assert end["game-ends"] == ["1"], end["game-ends"]
        scores = [end["player-score 0"][0], end["player-score 1"][0]]
        assert end["game-end"] == ["2", "2"] + scores, (end["game-end"], scores)
        assert end["score"] == [str(max(int(x) for x in scores))], (end["score"], scores)
        check_golden("demo_hotseat", end)
        # The game ends on the hot-seat result: player 2's panel (4,060,
        # gold) before player 1's (3,950, silver).
        assert int(scores[1]) > int(scores[0]), scores
        golden = os.path.join(SOURCE, "tests", "golden", "demo_hotseat_result.png")
        if os.environ.get("RV_UPDATE_GOLDEN") == "1":
            with open(shot, "rb") as src, open(golden, "wb") as dst:
                dst.write(src.read())
        else:
            assert_close(read_png(shot), read_png(golden))
    elif case == "demoSuspend":
        whole = play_demo(pinball, env, work, "whole")["end"]
        saved = os.path.join(work, "suspended.bin")
        if os.path.exists(saved):
            os.remove(saved)
        first = play_demo(pinball, env, work, "suspend", "--suspend-at", str(SUSPEND_FRAME), saved)
        assert "end" not in first and os.path.exists(saved), first
        suspended = first["suspended"]
        assert suspended["frame"] == [str(SUSPEND_FRAME)]
        # A suspend write killed in an earlier run left its temporary file
        # (a process id above the kernel's largest): the next start removes
        # it and leaves the suspend file and other files alone.
        stale = saved + ".4194305-0.tmp"
        other = os.path.join(work, "other.bin.4194305-0.tmp")
        for path in (stale, other):
            with open(path, "wb") as f:
                f.write(b"PBSUSPND")
        before = sha256_file(saved)
        second = play_demo(pinball, env, work, "resume", "--resume", saved)
        assert not os.path.exists(stale) and os.path.exists(other), os.listdir(work)
        assert sha256_file(saved) == before
        resumed = second["resumed"]
        # The resumed table is the suspended one, stored state and all.
        for key in suspended:
            assert resumed[key] == suspended[key], (key, suspended[key], resumed[key])
        assert any(key.startswith("ball ") for key in suspended), suspended
        end = second["end"]
        # The game goes on as if it had not been suspended: the same score,
        # balls, player, ball positions and stored state at the end.
        for key in ("score", "players", "player", "balls-left", "game-ends", "game-end", "state-hash"):
            assert end[key] == whole[key], (key, whole[key], end[key])
        for key in whole:
            if key.startswith("ball "):
                assert end[key] == whole[key], (key, whole[key], end[key])
        # The friend competitions' record: the best beaten target (s64
        # big-endian), the 8 bytes in front of the playing table's 19 at the
        # end of the table's stream. The state behind the file's 28-byte
        # header: digest (32), version u32, graphics u8, stream length u32,
        # the stream; the reported hash is over the state without its digest.
        data = open(saved, "rb").read()
        header, state = data[:28], data[28:]
        order = "<" if struct.unpack_from("<I", state, 32)[0] <= 255 else ">"
        length = struct.unpack_from(order + "I", state, 37)[0]
        record = 41 + length - 19 - 8
        assert struct.unpack_from(">q", state, record)[0] == 0, state[record:record + 8]
        assert hashlib.sha256(state[32:]).hexdigest() == suspended["state-hash"][0]

        def resume_file(name, file_version, new_state):
            path = os.path.join(work, name)
            with open(path, "wb") as f:
                f.write(header[:8] + struct.pack("<I", file_version) + header[12:24] +
                        struct.pack("<I", len(new_state)) + new_state)
            return play_demo(pinball, env, work, name, "--resume", path)

        # A beaten target goes with the suspended game and comes back.
        beaten = state[:record] + struct.pack(">q", 2000) + state[record + 8:]
        kept = resume_file("beaten.bin", 3, beaten)
        assert kept["resumed"]["state-hash"] == [hashlib.sha256(beaten[32:]).hexdigest()], kept["resumed"]
        assert kept["end"]["score"] == whole["score"], (kept["end"]["score"], whole["score"])
        # A file of the landed layout (version 2: no record in the stream)
        # resumes with nothing beaten: the same table as the newer file.
        landed = (state[:37] + struct.pack(order + "I", length - 8) + state[41:record] + state[record + 8:])
        older = resume_file("landed.bin", 2, landed)
        assert older["resumed"]["state-hash"] == suspended["state-hash"], older["resumed"]
        for key in ("score", "game-ends", "state-hash"):
            assert older["end"][key] == whole[key], (key, whole[key], older["end"][key])

        # A damaged file is refused; nothing is played.
        damaged = os.path.join(work, "damaged.bin")
        with open(damaged, "wb") as f:
            f.write(data[:len(data) // 2])
        build = os.path.dirname(os.path.abspath(pinball))
        result = subprocess.run([pinball, "--headless", "--table", "demo", "--frames", "10", "--resume", damaged],
                                capture_output=True, text=True, timeout=HANG_LIMIT, env=env, cwd=build)
        assert result.returncode == 1, result.returncode
        assert "damaged.bin" in result.stderr and "length" in result.stderr, result.stderr
    elif case == "playAttract":
        env["RV_PLAY_BUILD_DIR"] = os.path.dirname(os.path.abspath(pinball))
        result = subprocess.run([os.path.join(SOURCE, "scripts", "play"), "--headless", "--size", "90x160"],
                                capture_output=True, text=True, timeout=HANG_LIMIT, env=env)
        sys.stdout.write(result.stdout)
        sys.stderr.write(result.stderr)
        assert result.returncode == 0, result.returncode
        assert "end" not in parse_report(result.stdout), result.stdout
        assert "no menus" not in result.stderr, result.stderr
    elif case == "playOptimised":
        # The README's play command as a new player meets it, on the game
        # scripts/play built: frame 120 is the first-start tip over the
        # main menu.
        env["RV_PLAY_BUILD_DIR"] = os.path.dirname(os.path.abspath(optimised_game(sys.argv[4])))
        out = os.path.join(work, "menu.png")
        if os.path.exists(out):
            os.remove(out)
        result = subprocess.run([os.path.join(SOURCE, "scripts", "play"), "--headless", "--size", "180x320",
                                 "--frames", "121", "--screenshot", out],
                                capture_output=True, text=True, timeout=HANG_LIMIT, env=env)
        sys.stdout.write(result.stdout)
        sys.stderr.write(result.stderr)
        assert result.returncode == 0, result.returncode
        assert "no menus" not in result.stderr, result.stderr
        # A run that plays no table reports nothing on the standard output.
        assert result.stdout == "", result.stdout
        assert_close(read_png(out), read_png(os.path.join(SOURCE, "tests", "golden", "menus_main.png")))
    elif case == "onlineChecks":
        build = os.path.dirname(os.path.abspath(pinball))
        env.pop("PINBALL_GAME_SERVER", None)
        library = os.path.join(env["XDG_DATA_HOME"], "pinball", "library")
        if os.path.isdir(library):
            shutil.rmtree(library)
        # The frame clock: an hour of frames of one second, however long
        # they take. The first check starts in the start-up's data step,
        # the second 3600 s of frames after it.
        result = subprocess.run([pinball, "--headless", "--size", "16x16", "--fixed-dt", "1", "--frames", "3605"],
                                capture_output=True, text=True, timeout=HANG_LIMIT, env=env, cwd=build)
        sys.stderr.write(result.stderr)
        assert result.returncode == 0, result.returncode
        assert "online: data package 1 applied" in result.stderr, result.stderr
        starts = re.findall(r"online: data package check (\d+) started at ([0-9.]+) s of uptime", result.stderr)
        assert [n for n, _ in starts] == ["1", "2"], starts
        first, second = (float(t) for _, t in starts)
        assert first < 20.0, first  # the frame of the start-up's data step
        assert second == first + 3600.0, (first, second)
        assert "signed in to the game service" not in result.stderr, "nobody without a player.cfg"
        # A cached package at least as new is taken; an invalid server
        # setting is none, said once.
        source = os.path.join(work, "cached")
        if os.path.isdir(source):
            shutil.rmtree(source)
        shutil.copytree(os.path.join(SOURCE, "data", "online", "PTSData"), source)
        with open(os.path.join(source, "version.txt"), "w") as f:
            f.write("2\n")
        os.makedirs(library, exist_ok=True)
        pack = subprocess.run([os.path.join(build, "tools", "rvpack"), os.path.join(library, "PTSData.rvp"), source],
                              capture_output=True, text=True)
        assert pack.returncode == 0, pack.stderr
        env["PINBALL_GAME_SERVER"] = "1.2.3"
        # A local player signs in from the game service's folder; a line
        # that does not parse is said and skipped.
        service = os.path.join(work, "gameservice")
        os.makedirs(service, exist_ok=True)
        with open(os.path.join(service, "player.cfg"), "w") as f:
            f.write("authenticated 1\nid 4321\nalias Ann\ncolour blue\n")
        env["PINBALL_GAME_SERVICE"] = service
        result = subprocess.run([pinball, "--headless", "--size", "16x16", "--frames", "12"],
                                capture_output=True, text=True, timeout=HANG_LIMIT, env=env, cwd=build)
        sys.stderr.write(result.stderr)
        assert result.returncode == 0, result.returncode
        applied = re.findall(r"online: data package (-?\d+) applied", result.stderr)
        assert applied == ["1", "2"], applied
        assert result.stderr.count("PINBALL_GAME_SERVER") == 1, result.stderr
        assert result.stderr.count("online: signed in to the game service as Ann (id 4321)") == 1, result.stderr
        assert result.stderr.count("player.cfg line 4 is not understood") == 1, result.stderr
    elif case == "demoResult":
        build = os.path.dirname(os.path.abspath(pinball))

        def result_run(name, frames, taps):
            """The scripted game with taps (frame, x, y) after it, from a
            fresh folder: the report and the last frame."""
            for folder in (env["XDG_DATA_HOME"], env["XDG_CACHE_HOME"]):
                shutil.rmtree(folder, ignore_errors=True)
            script = os.path.join(work, name + ".txt")
            with open(GAMES["single"][0]) as src, open(script, "w") as f:
                f.write(src.read())
                for frame, x, y in taps:
                    f.write("%d touch %d %d down\n%d touch %d %d up\n" % (frame, x, y, frame + 4, x, y))
            out = os.path.join(work, name + ".png")
            if os.path.exists(out):
                os.remove(out)
            result = subprocess.run([pinball, "--headless", "--size", "180x320", "--table", "demo", "--frames",
                                     str(frames), "--input", script, "--screenshot", out],
                                    capture_output=True, text=True, timeout=HANG_LIMIT, env=env, cwd=build)
            sys.stdout.write(result.stdout)
            sys.stderr.write(result.stderr)
            assert result.returncode == 0, (name, result.returncode)
            return parse_report(result.stdout), out

        def check_frame(out, name):
            golden = os.path.join(SOURCE, "tests", "golden", name + ".png")
            if os.environ.get("RV_UPDATE_GOLDEN") == "1":
                shutil.copyfile(out, golden)
                return
            assert_close(read_png(out), read_png(golden))

        # The counters have run out by frame 1500; the table waits under
        # the screen as the game left it.
        report, out = result_run("result", 1500, [])
        end = report["end"]
        assert end["game-ends"] == ["1"], end["game-ends"]
        want = [line.split() for line in open(os.path.join(SOURCE, "tests", "golden", "demo_game.txt"))
                if line.strip() and not line.startswith("#")]
        assert [["score"] + end["score"], ["state-hash"] + end["state-hash"]] == want, (want, end)
        check_frame(out, "demo_result")
        # The screen's buttons in the 180x320 frame: "Play again" at the
        # bottom left, "Home" beside it.
        restart = result_run("restart", 1800, [(1500, 22, 301)])[0]["end"]
        assert restart["score"] == ["0"] and restart["balls-left"] == ["3"], restart
        assert restart["turns"] == ["0", "0", "0", "0"], restart["turns"]
        assert restart["game-ends"] == ["1"], restart["game-ends"]
        home, out = result_run("home", 1700, [(1500, 112, 301)])
        assert "end" not in home, home
        check_frame(out, "demo_result_home")
    elif case == "demoGuide":
        build = os.path.dirname(os.path.abspath(pinball))

        def guide_run(name, frames, pause=None, presses=(), screenshot=None):
            """The scripted game at 180 x 320, paused at frame pause (the
            pause control for two frames) and then the controls (frame,
            name) pressed for two frames each: the report's end section (and
            the last frame in screenshot)."""
            script = os.path.join(work, name + ".txt")
            with open(GAMES["single"][0]) as src, open(script, "w") as f:
                # The game's own presses up to the pause (later ones would
                # steer the menus too).
                for line in src:
                    words = line.split()
                    if pause is None or not words or words[0].startswith("#") or int(words[0]) < pause:
                        f.write(line)
                if pause is not None:
                    f.write("%d pause down\n%d pause up\n" % (pause, pause + 2))
                for frame, control in presses:
                    f.write("%d %s down\n%d %s up\n" % (frame, control, frame + 2, control))
            extra = ["--screenshot", screenshot] if screenshot else []
            result = subprocess.run([pinball, "--headless", "--size", "180x320", "--table", "demo", "--frames",
                                     str(frames), "--input", script] + extra,
                                    capture_output=True, text=True, timeout=HANG_LIMIT, env=env, cwd=build)
            sys.stdout.write(result.stdout)
            sys.stderr.write(result.stderr)
            assert result.returncode == 0, (name, result.returncode)
            return parse_report(result.stdout)["end"]

        # The pause screen's first focus is the rule sheet, resume the
        # button under it. In the guide the first press shows the focus on
        # the back button, the second one presses it.
        pause_at = 400
        open_guide = (pause_at + 60, "launch")
        held = guide_run("held", pause_at + 1)
        steps = [open_guide, (pause_at + 200, "launch"), (pause_at + 240, "launch"), (pause_at + 300, "nudge_down"),
                 (pause_at + 340, "launch")]
        guided = guide_run("guide", pause_at + 346, pause_at, steps)
        keys = ["score", "balls-left"] + sorted(k for k in held if k.startswith("ball "))
        for key in keys:
            assert guided.get(key) == held.get(key), (key, guided.get(key), held.get(key))
        # Resumed indeed: a little later the game has moved on.
        later = guide_run("guide_later", pause_at + 400, pause_at, steps)
        assert any(later.get(key) != held.get(key) for key in keys + ["state-hash"]), "the game did not resume"
        # The guide on its first page, the table running in its window.
        out = os.path.join(work, "guide.png")
        guide_run("guide_page", pause_at + 160, pause_at, [open_guide], screenshot=out)
        golden = os.path.join(SOURCE, "tests", "golden", "demo_guide.png")
        if os.environ.get("RV_UPDATE_GOLDEN") == "1":
            shutil.copyfile(out, golden)
        else:
            assert_close(read_png(out), read_png(golden))
    elif case == "menusRoad":
        build = os.path.dirname(os.path.abspath(pinball))
        # Keys (twice), then the pad's A where the keys press Enter.
        scripts = []
        for attempt, (down, up) in enumerate((("launch down", "launch up"), ("launch down", "launch up"),
                                              ("pad a down", "pad a up"))):
            script = os.path.join(work, "road_%d.txt" % attempt)
            with open(script, "w") as f:
                f.write("# the first-start tip: confirm closes it\n130 %s\n134 %s\n"
                        "# the main menu: confirm on the focused demo table\n220 %s\n224 %s\n"
                        "# its table menu: confirm on Play\n340 %s\n344 %s\n" % ((down, up) * 3))
            scripts.append(script)
        shots = (("menus_main", 120), ("menus_collection_demo", 215), ("menus_table_menu", 330), ("table", 520))
        runs = []
        for attempt, script in enumerate(scripts):
            for folder in (env["XDG_DATA_HOME"], env["XDG_CACHE_HOME"]):
                shutil.rmtree(folder, ignore_errors=True)
            args = [pinball, "--headless", "--size", "180x320", "--frames", "560", "--input", script]
            for name, frame in shots:
                args += ["--screenshot-at", str(frame), os.path.join(work, "%s_%d.png" % (name, attempt))]
            result = subprocess.run(args, capture_output=True, text=True, timeout=HANG_LIMIT, env=env, cwd=build)
            sys.stdout.write(result.stdout)
            sys.stderr.write(result.stderr)
            assert result.returncode == 0, result.returncode
            report = parse_report(result.stdout)
            assert "end" in report, "no table was reached: " + result.stdout
            frames = [read_png(os.path.join(work, "%s_%d.png" % (name, attempt))) for name, _ in shots]
            runs.append((report, frames))
        for other, what in ((1, "the second run"), (2, "the pad's run")):
            assert runs[0][0] == runs[other][0], (what, runs[0][0], runs[other][0])
            for (name, _), first, second in zip(shots, runs[0][1], runs[other][1]):
                assert first == second, name + ": " + what + " showed another frame"
        for name, _ in shots[:3]:
            out = os.path.join(work, name + "_0.png")
            golden = os.path.join(SOURCE, "tests", "golden", name + ".png")
            if os.environ.get("RV_UPDATE_GOLDEN") == "1":
                shutil.copyfile(out, golden)
                continue
            assert_close(read_png(out), read_png(golden))
    elif case == "menusHighScore":
        build = os.path.dirname(os.path.abspath(pinball))
        sys.path.insert(0, os.path.join(SOURCE, "tests", "tools"))
        import profile_fixtures  # noqa: E402  (the profile files of the tests)

        # The road from the menus as the menusRoad case drives it (the tip,
        # the collection, the table menu's Play). As the road stands, the
        # table starts under the box that asks for a signed-in player for
        # the achievements, which the launch at 450 closes; the resume
        # countdown that follows ends at ROAD_GAME, the scripted game's
        # frame 0 on the road.
        road_game = 645
        road = ["130 launch down", "134 launch up", "220 launch down", "224 launch up", "340 launch down",
                "344 launch up", "450 launch down", "453 launch up"]

        def score_run(name, presses, frames, low=True, shots=(), from_menus=False):
            """The scripted game (started directly, or through the menus
            when from_menus is set) with presses (frame, line) after it,
            from a fresh folder (whose profile holds the low list when low
            is set): the report, the shots' images, and the demo's entries
            of the decoded profile."""
            for folder in (env["XDG_DATA_HOME"], env["XDG_CACHE_HOME"]):
                shutil.rmtree(folder, ignore_errors=True)
            profile = os.path.join(env["XDG_DATA_HOME"], "pinball", "profile.dat")
            if low:
                os.makedirs(os.path.dirname(profile))
                with open(profile, "wb") as f:
                    f.write(profile_fixtures.demo_low_scores())
            script = os.path.join(work, name + ".txt")
            offset = road_game if from_menus else 0
            with open(GAMES["single"][0]) as src, open(script, "w") as f:
                for line in road if from_menus else ():
                    f.write(line + "\n")
                for line in src:
                    words = line.split()
                    if words and not words[0].startswith("#"):
                        f.write("%d %s\n" % (int(words[0]) + offset, " ".join(words[1:])))
                for frame, line in presses:
                    f.write("%d %s\n" % (frame + offset, line))
            args = [pinball, "--headless", "--size", "180x320", "--frames", str(frames + offset), "--input", script]
            if not from_menus:
                args += ["--table", "demo"]
            for frame, shot in shots:
                args += ["--screenshot-at", str(frame + offset), os.path.join(work, "%s_%s.png" % (name, shot))]
            result = subprocess.run(args, capture_output=True, text=True, timeout=HANG_LIMIT, env=env, cwd=build)
            sys.stdout.write(result.stdout)
            sys.stderr.write(result.stderr)
            assert result.returncode == 0, (name, result.returncode)
            images = {shot: read_png(os.path.join(work, "%s_%s.png" % (name, shot))) for _, shot in shots}
            decoded = subprocess.run([sys.executable, os.path.join(SOURCE, "tests", "tools", "profile_fixtures.py"),
                                      "decode", profile], capture_output=True, text=True)
            assert decoded.returncode == 0, decoded.stderr
            demo = re.search(r" 60\(best (\d+) .*?scores ([^)]*)\)", decoded.stdout)
            assert demo, decoded.stdout
            return parse_report(result.stdout), images, demo.group(2).split(",")

        # The scripted game has ended by ENTRY (its display shows the
        # entry); one step every 12 frames: A, right to B, B, right to C, C,
        # then the confirmation. The result's counters have run out by
        # RESULT. The on-screen buttons in the 180x320 frame, a row at
        # y 250 narrowed to the screen, tapped at their drawn centres: left,
        # right, OK, cancel; the taps also take back a letter with cancel
        # (X) and turn the wheel back with left (L).
        entry, result_at = 1000, 1620
        ways = {"keys": ({"A": "launch", "R": "nudge_right"}, 2, "ARARAA"),
                "pad": ({"A": "pad a", "R": "pad dpright"}, 2, "ARARAA"),
                "mouse": ({"L": "touch 20 250", "R": "touch 67 250", "A": "touch 113 250", "X": "touch 160 250"}, 4,
                          "ARAXARLRAA")}
        low_list = ["%d:LO%d" % (1000 - 100 * i, i) for i in range(10)]
        frames = {}
        for way, (controls, hold, steps) in ways.items():
            lines = []
            for k, step in enumerate(steps):
                lines += [(entry + 12 * k, controls[step] + " down"), (entry + 12 * k + hold, controls[step] + " up")]
            # Before the confirmation the game has not ended.
            waiting = score_run(way + "_waiting", lines[:-2], entry + 12 * len(steps) + 10)[0]["end"]
            assert waiting["game-ends"] == ["0"], (way, waiting["game-ends"])
            report, images, scores = score_run(way, lines, result_at, shots=((result_at - 1, "result"),))
            end = report["end"]
            assert end["game-ends"] == ["1"] and end["game-end"] == ["1", "1", end["score"][0]], (way, end)
            assert end["score"] == ["4560"], (way, end["score"])
            assert scores == ["4560:ABC"] + low_list[:9], (way, scores)
            frames[way] = images["result"]
        assert frames["pad"] == frames["keys"], "the pad's entry ended on another result frame"
        assert frames["mouse"] == frames["keys"], "the taps' entry ended on another result frame"
        golden = os.path.join(SOURCE, "tests", "golden", "menus_result.png")
        if os.environ.get("RV_UPDATE_GOLDEN") == "1":
            shutil.copyfile(os.path.join(work, "keys_result.png"), golden)
        else:
            assert_close(frames["keys"], read_png(golden))
        # No high score: the table's own list (a fresh folder) is above the
        # scripted game; the game ends without an entry, and "Play again"
        # (the result's bottom left) starts a new game on the same table.
        report, images, scores = score_run("no_entry", [], 1000, low=False)
        end = report["end"]
        assert end["game-ends"] == ["1"] and end["score"] == ["4560"], end
        assert "4560:" not in ",".join(scores) and len(scores) == 10, scores
        again = score_run("play_again", [(1500, "touch 22 301 down"), (1504, "touch 22 301 up")], 1800,
                          low=False)[0]["end"]
        assert again["score"] == ["0"] and again["balls-left"] == ["3"], again
        assert again["turns"] == ["0", "0", "0", "0"] and again["game-ends"] == ["1"], again
        # Through the menus: the entry by the keys, then the result's
        # "Home" (beside "Play again") leaves the table for the main menu's
        # collection, which shows the demo focused with its picture as the
        # first visit did (menus_collection_demo.png), and where Enter
        # opens the demo's table menu (menus_table_menu.png).
        keys = [(entry + 12 * k + d, "%s %s" % (ways["keys"][0][step], "up" if d else "down"))
                for k, step in enumerate(ways["keys"][2]) for d in (0, 2)]
        home = result_at + 10
        keys += [(home, "touch 112 301 down"), (home + 4, "touch 112 301 up"), (home + 270, "launch down"),
                 (home + 273, "launch up")]
        report, images, scores = score_run("menus", keys, home + 400,
                                           shots=((home + 260, "collection"), (home + 390, "table_menu")),
                                           from_menus=True)
        assert "end" not in report, "the table was not left: %s" % report
        assert scores[0] == "4560:ABC", scores
        assert_close(images["collection"], read_png(os.path.join(SOURCE, "tests", "golden",
                                                                 "menus_collection_demo.png")))
        assert_close(images["table_menu"], read_png(os.path.join(SOURCE, "tests", "golden", "menus_table_menu.png")))
    elif case == "menusGame":
        # The keys, the pad and the mouse on the same road: the tip closed,
        # the demo chosen and "Play" (the mouse taps the demo once to focus
        # it and once to open it, as a touch does), the pause asked in the
        # table's first frames (the pause control: the table has no pointer
        # pause) and the pause screen left by its back (V, Y) or a tap on
        # "Resume"; then the scripted game. The first table of a run comes
        # under the achievements box of a player who is not signed in, which
        # holds it until its "MBOK" is pressed. The box, the pause and the countdown
        # after it step nothing of the table: the game's frames are moved by
        # the frames the table did not run (a probe run's table-frames).
        pause_at, resume_at, shot_pause = 440, 520, 500
        steps = [(130, "confirm"), (220, "confirm"), (340, "confirm"), (400, "confirm"), (pause_at, "pause"),
                 (resume_at, "back")]
        mouse = [(130, (90, 192)), (164, (57, 81)), (220, (57, 81)), (340, (88, 64)), (410, (90, 185)),
                 (pause_at, "pause"), (resume_at, (87, 85))]
        probe_end = 1000
        probe, tables, _, _ = menus_run(pinball, env, work, "probe", presses(KEYS, steps), probe_end)
        assert len(tables) == 1 and tables[0] < pause_at, tables
        table_at = tables[0]
        offset = probe_end - int(probe["end"]["table-frames"][0])
        end_frame = offset + GAMES["single"][1]
        shots = (120, 330, table_at, shot_pause, resume_at + 40)
        runs = {}
        for device, lines in (("keys", presses(KEYS, steps) + game_lines(offset)),
                              ("pad", presses(PAD, steps) + game_lines(offset, PAD_GAME)),
                              ("mouse", presses(KEYS, mouse) + game_lines(offset))):
            runs[device] = menus_run(pinball, env, work, "game_" + device, lines, end_frame, shots)
        keys = runs["keys"]
        end = keys[0]["end"]
        assert end["frame"] == [str(end_frame)], end["frame"]
        assert end["turns"] == ["0", "0", "0"] and end["game-ends"] == ["1"], end
        want = [line.strip() for line in open(os.path.join(SOURCE, "tests", "golden", "demo_game.txt"))
                if line.strip() and not line.startswith("#")]
        assert ["score " + end["score"][0], "state-hash " + end["state-hash"][0]] == want, (want, end)
        assert screens_entered(keys[3])[:4] == ["Screen CollectionScreen", "Screen TableScreen", "Screen LoadingScreen",
                                                "Screen PauseScreen"], keys[3]
        for device in ("pad", "mouse"):
            report, tables, images, records = runs[device]
            assert tables == [table_at], (device, tables)
            assert report == keys[0], (device, report, keys[0])
            assert screens_entered(records) == screens_entered(keys[3]), (device, records, keys[3])
            assert records == keys[3], (device, records, keys[3])
            for frame in shots:
                assert images[frame] == keys[2][frame], "%s: frame %d shows another screen" % (device, frame)
        # V in play changes the view, which the state hash holds: the game
        # above, its V pressed in the pause menu, kept the view.
        viewed = menus_run(pinball, env, work, "game_view", presses(KEYS, steps) +
                           [(offset + 60, "view down"), (offset + 62, "view up")] + game_lines(offset), end_frame)[0]
        assert viewed["end"]["state-hash"] != end["state-hash"], "a view change left the state hash as it was"
        check_png_golden(work, "menus_table_first", os.path.join(work, "game_keys_%d.png" % table_at))
        check_png_golden(work, "menus_pause", os.path.join(work, "game_keys_%d.png" % shot_pause))
    elif case == "menusAgain":
        # Keys only: the achievements box over the first table closed, the
        # demo paused in its first frames, the pause screen's
        # home button (left of the first button) and the leave box's
        # "Continue" lead back to the main menu, whose collection comes
        # without the first-start tip; the demo chosen again loads a second
        # time and plays the scripted game to its goldens.
        steps = [(130, "confirm"), (220, "confirm"), (340, "confirm"), (400, "confirm"), (440, "pause"),
                 (490, "left"), (520, "confirm"), (580, "confirm"), (680, "confirm"), (800, "confirm")]
        again_shot = 670
        _, tables, _, _ = menus_run(pinball, env, work, "again_probe", presses(KEYS, steps), 920)
        assert len(tables) == 2 and tables[1] > 800, tables
        second = tables[1]
        end_frame = second + GAMES["single"][1]
        report, played, images, records = menus_run(pinball, env, work, "again",
                                                     presses(KEYS, steps) + game_lines(second), end_frame,
                                                     (215, again_shot))
        assert played == tables, (played, tables)
        end = report["end"]
        assert end["frame"] == [str(end_frame)] and end["game-ends"] == ["1"], end
        want = [line.strip() for line in open(os.path.join(SOURCE, "tests", "golden", "demo_game.txt"))
                if line.strip() and not line.startswith("#")]
        assert ["score " + end["score"][0], "state-hash " + end["state-hash"][0]] == want, (want, end)
        assert screens_entered(records)[:7] == [
            "Screen CollectionScreen", "Screen TableScreen", "Screen LoadingScreen", "Screen PauseScreen",
            "Screen LoadingScreen", "Screen CollectionScreen", "Screen TableScreen"], records
        assert [r["event"] for r in records].count("Session Exit") == 1, records
        # The second collection is the first one (after its tip): no tip
        # over it, the demo's icon drawn again and focused.
        assert_close(images[again_shot], images[215])
    elif case == "menusPanes":
        # The band of the panes spans y 186..262 at 180x320; each swipe
        # turns the dial one pane, which settles well before the next one.
        band = 224
        lines = presses(KEYS, [(130, "confirm")])
        lines += swipe(300, band, False) + swipe(420, band, True) + swipe(540, band, True)
        shots = (290, 410, 530, 650)
        _, _, images, _ = menus_run(pinball, env, work, "panes", lines, shots[-1] + 1, shots)
        first, previous, back, second = (images[frame] for frame in shots)
        # Another pane: its header and text differ from the first's.
        for image, what in ((previous, "the previous pane"), (second, "the second pane")):
            apart = pixels_apart(image, first)
            assert apart > 200, (what, "only %d pixels from the first pane's frame" % apart)
        assert_close(back, first)
        check_png_golden(work, "menus_panes_king", os.path.join(work, "panes_%d.png" % shots[-1]))
    elif case == "withoutMenus":
        build = os.path.dirname(os.path.abspath(pinball))
        textures = [os.path.basename(path) for path in glob.glob(os.path.join(build, "*.rvt"))]
        game = bare_game(pinball, work, ["demo.rvp", "tablegui.rvm", "game_cfg.rvp", "PTSData.rvp", "txt.rvp"] +
                         textures)
        frames = "90"
        bare = subprocess.run([game, "--headless", "--size", "90x160", "--frames", frames], capture_output=True,
                              text=True, timeout=HANG_LIMIT, env=env, cwd=work)
        sys.stderr.write(bare.stderr)
        assert bare.returncode == 0, bare.returncode
        assert "no GUI package" in bare.stderr, bare.stderr
        assert "there are no menus; starting the table with the context id 60" in bare.stderr, bare.stderr
        direct = subprocess.run([pinball, "--headless", "--size", "90x160", "--frames", frames, "--table", "demo"],
                                capture_output=True, text=True, timeout=HANG_LIMIT, env=env, cwd=build)
        assert direct.returncode == 0, direct.returncode
        # The table comes a few frames later than a direct start's first
        # frame; its report is the same, of a game not yet launched.
        played, wanted = parse_report(bare.stdout).get("end"), parse_report(direct.stdout)["end"]
        assert played is not None, bare.stdout
        assert sorted(played) == sorted(wanted), (played, wanted)
        for key in ("frame", "score", "players", "balls-left", "game-ends"):
            assert played[key] == wanted[key], (key, played, wanted)
    else:
        raise SystemExit("unknown case " + case)


if __name__ == "__main__":
    main()
