#!/usr/bin/env python3
"""A player's online life against servers on this machine:
online_play.py CASE PINBALL GAME_SERVER_STANDIN WORKDIR.

The package server (tests/support/pts_server.py, https with a CA and a
certificate that openssl makes here) and the game server
(game_server_standin) listen on 127.0.0.1 with ports the system chooses;
both are stopped in the end whatever happens. The player is the local game
service's 4321 "Tester" (signed in 120 frames after start), with friends 11
and 12; the table is a copy of the demo table in the library folder with
the context id 61 and the board -7, board 7 of the game server, so that a
game's table score goes to the game server and its total (978836) and
wizard score (978876) to the local service.

lifecycle  the runs one after another, each from the folders the last one
           left:
           1 online, first start: the package server cuts the new package
             inside its bytes (the part is kept, the game plays on its
             shipped package); one handshake and one friends list ("11",
             "12") at the game server; the scripted game of the demo ends on
             the result screen with a new best between the two friends
             (tests/golden/online/result.png; the player's earlier best on
             the demo table puts the total between the friends' totals);
             after it the table score is on the game server's board 7, the total and wizard score in the
             local boards, the profile holds the best and nothing pending,
             the log neither session key nor login key, analytics.log the
             session start and the game end
           2 online, restart: the first check asks from the kept part's
             length, the rest comes a byte at a time and completes, the CRC
             holds, the library's PTSData.rvp is the served package and no
             part is left; the game paused, the pause screen's home and the
             leave box's "CONTINUE" lead to the main menu, the package
             applied between the screens: it shows the package's preview
             table (main_menu_package.png); the trickling download holds no
             frame back
           3 the menus online: the game paused, the pause screen's home,
             the main menu's options, audio, one step of the music volume
             (kept in the profile from then on), back twice, and the main
             menu's leaderboards on the table last played: the single
             category is the game server's board with the player third,
             below the friends (leaderboards_single.png); a swipe turns to
             the arcade category, the local total-score board, the player
             between the friends (leaderboards_arcade.png)
           4 offline: both servers stopped, nobody signed in; a second,
             lower game; the profile keeps the best, the volumes and the
             rating counter and now holds that game's pending scores; the
             same game again, paused and left by the pause screen's home, then
             the test table's leaderboards button asks the player to sign in
             ("SIGNIN_GAMECENTER", signin_box.png)
           5 online again: the friends rows of board 7, with the player's
             4,560 from run 1 in them, take run 4's lower table score off
             the pending scores unsent; a short game's submission sends its
             own (the profile keeps one entry a board, the higher score),
             each board's recorded once by the game server; nothing is left
             pending, the best, the volumes and the rating counter are kept

faults     the package server fails in every run, with a certificate from
           a CA the game does not trust (no request gets through, nothing
           is kept) or closing each transfer early (twice: a part is kept
           and grows, nothing is installed); each run plays on the shipped
           package and ends normally; then the network goes in the last
           frames of an online game (the local game service answers every
           call with -1009 from then on, service.cfg's error_from, and the
           game server closes its connections): the
           game's total waits in the profile with the best kept; in the
           next run the local service refuses every call from a frame on
           the leaderboard screen (the game paused and left for the main
           menu, the dial turned after the drop): the best and the waiting
           total are kept; and the next online run's submission sends it to
           the board

The game server keeps its board from one start to the next.
Every run is bounded by its frames and a wall-clock limit that fails the
test naming the run; a failed check names the run and its frame.
RV_UPDATE_GOLDEN=1 rewrites the golden frames instead of comparing.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_pinball  # noqa: E402  (PNG reading, reports, the profile's sections)

sys.path.insert(0, os.path.join(HERE, "..", "tools"))
import profile_fixtures  # noqa: E402  (the player's profile from before)

SOURCE = run_pinball.SOURCE
GOLDEN = os.path.join(SOURCE, "tests", "golden", "online")
DEMO_GAME = os.path.join(SOURCE, "tests", "fixtures", "game", "demo_game.txt")
SIZE = "180x320"
FRAME_TIME = "0.016666668"  # 1/60 s as the game's 32-bit frame time holds it
CONTEXT = 61
SERVER_BOARD = 7
TOTAL_BOARD, WIZARD_BOARD = 978836, 978876
PLAYER_ID, PLAYER = "4321", "Tester"
FRIENDS = {"11": 5000, "12": 50000}
# The player's best on the demo table from before (its own context id 60),
# ten billion points: the total of the bests, in millions, is 10,000, between
# the friends' totals.
DEMO_CONTEXT, DEMO_BEST = 60, 10 ** 10
SIGN_IN_FRAME = 120
PAUSE_AT = 400  # the scripted game is paused there on the way to the menus
# The panes of the main menu's side layer of information panes, in
# main_menu.cfg's order: the first shown, then one a swipe across its band.
CHALLENGE_PANE, KING_PANE, DESCRIPTION_PANE, LOCAL_PANE = range(4)
# The test table's local high scores in the lifecycle's profile: the
# scripted game (4,560) goes to the top of them, under the initials ABC
# typed at the table's entry (ENTRY_STEPS, one every 12 frames from frame
# ENTRY: A, right to B, B, right to C, C, confirm), a game of launches only
# (some 4,000) to none.
LOCAL_SCORES = [(4500 - 10 * i, "LO%d" % i) for i in range(10)]
ENTRY, ENTRY_STEPS = 1000, ("launch", "nudge_right", "launch", "nudge_right", "launch", "launch")
WALL_LIMIT = 1200  # seconds: a guard against a hang, never reached by a run that works


class Failure(AssertionError):
    pass


def check(condition, run, frame, what):
    """Fails naming the run and the frame when condition does not hold."""
    if not condition:
        raise Failure("run %s, frame %s: %s" % (run, frame, what))


class Server:
    """A stand-in server process: its port is the first line it prints,
    commands go one a line to its standard input and are answered with a
    line (a count and as many lines for the listing commands)."""

    LISTINGS = ("requests", "board", "submitted", "logins", "friends")

    def __init__(self, name, args, log):
        self.name = name
        self.log = open(log, "w")
        self.process = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.log,
                                        text=True, bufsize=1)
        line = self.process.stdout.readline()
        if not line.strip().isdigit():
            self.stop()
            raise Failure("%s did not start: %r" % (name, line))
        self.port = int(line)

    def ask(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        first = self.process.stdout.readline().rstrip("\n")
        if first.startswith("error"):
            raise Failure("%s: %s answered %s" % (self.name, command, first))
        if command.split()[0] not in self.LISTINGS:
            return first
        return [self.process.stdout.readline().rstrip("\n") for _ in range(int(first))]

    def stop(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.write("quit\n")
                self.process.stdin.close()
                self.process.wait(timeout=10)
            except (OSError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait()
        self.log.close()


def make_certificates(folder, ca_name="Pinball online test CA"):
    """A CA and a certificate of 127.0.0.1 it signed, with openssl req."""
    config = os.path.join(folder, "openssl.cnf")
    with open(config, "w") as f:
        f.write("[req]\ndistinguished_name = dn\nprompt = no\n[dn]\nCN = pinball test\n"
                "[ca]\nbasicConstraints = critical,CA:TRUE\nkeyUsage = critical,keyCertSign,cRLSign\n"
                "subjectKeyIdentifier = hash\n"
                "[leaf]\nbasicConstraints = critical,CA:FALSE\nkeyUsage = critical,digitalSignature\n"
                "extendedKeyUsage = serverAuth\nsubjectAltName = IP:127.0.0.1\nauthorityKeyIdentifier = keyid\n")
    common = ["openssl", "req", "-x509", "-config", config, "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
              "-nodes", "-days", "2"]
    paths = {name: os.path.join(folder, name) for name in ("ca.pem", "ca.key", "server.pem", "server.key")}
    for args in (["-extensions", "ca", "-subj", "/CN=" + ca_name, "-keyout", paths["ca.key"],
                  "-out", paths["ca.pem"]],
                 ["-extensions", "leaf", "-subj", "/CN=127.0.0.1", "-keyout", paths["server.key"], "-out",
                  paths["server.pem"], "-CA", paths["ca.pem"], "-CAkey", paths["ca.key"]]):
        result = subprocess.run(common + args, capture_output=True, text=True)
        if result.returncode != 0:
            raise Failure("openssl req failed: " + result.stderr)
    return paths


def make_package(build, work):
    """The package the server offers: the shipped one's sources as the build
    staged them, as version 2 with a table of its own announced (context id
    62, "Harbour Lights")."""
    folder = os.path.join(work, "pts2")
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(os.path.join(build, "pts_build", "PTSData"), folder)
    with open(os.path.join(folder, "version.txt"), "w") as f:
        f.write("2\n")
    previews = os.path.join(folder, "PreviewTables.cfg")
    text = open(previews).read().replace("ContextID = 61", "ContextID = 62")
    with open(previews, "w") as f:
        f.write(text)
    english = os.path.join(folder, "PTSText_eng.lst")
    text = open(english, encoding="utf-8").read()
    text = text.replace("{Coming Soon}", "{Harbour Lights}").replace("{A new table is on its way.}",
                                                                      "{Sail in next month.}")
    with open(english, "w", encoding="utf-8") as f:
        f.write(text)
    package = os.path.join(work, "PTSData_2.rvp")
    result = subprocess.run([os.path.join(build, "tools", "rvpack"), "-v", "2", "-m", "0", package, folder],
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise Failure("rvpack failed: " + result.stderr)
    return package


class Player:
    """The player's machine: fresh data and cache folders, the local game
    service's folder and the test table in the library folder."""

    def __init__(self, pinball, work, local_scores=None):
        self.pinball = pinball
        self.build = os.path.dirname(os.path.abspath(pinball))
        self.work = work
        self.data = os.path.join(work, "data")
        self.cache = os.path.join(work, "cache")
        self.service = os.path.join(work, "gameservice")
        for folder in (self.data, self.cache, self.service):
            shutil.rmtree(folder, ignore_errors=True)
        self.home = os.path.join(self.data, "pinball")
        self.library = os.path.join(self.home, "library")
        table = os.path.join(self.library, "test_table")
        shutil.copytree(os.path.join(self.build, "demo_build", "table"), table)
        cfg = os.path.join(table, "meta", "table.cfg")
        lines, defaults = [], []
        for line in open(cfg):
            if line.startswith("highScore="):
                name, score = line.strip().split("=", 1)[1].split(":")
                defaults.append((int(score), name))
            if line.startswith("contextId="):
                line = "contextId=%d\n" % CONTEXT
            elif line.startswith("leaderboardId_allTime="):
                line = "leaderboardId_allTime=-%d\n" % SERVER_BOARD
            lines.append(line)
        with open(cfg, "w") as f:
            f.writelines(lines)
        # The profile of a player who played the demo table before, signed
        # in as 4321, with the test table's local high scores local_scores,
        # or as its description gives a new profile them (the scripted games
        # stay below those, so no game waits for initials).
        os.makedirs(self.home, exist_ok=True)
        tables = profile_fixtures.tables_body({DEMO_CONTEXT: profile_fixtures.node(best=DEMO_BEST),
                                               CONTEXT: profile_fixtures.node(scores=local_scores or defaults)})
        account = profile_fixtures.account_body(user=int(PLAYER_ID))
        with open(os.path.join(self.home, "profile.dat"), "wb") as f:
            f.write(profile_fixtures.sectioned(profile_fixtures.default_sections(tables=tables, account=account)))
        # The friends on the local boards (their totals in millions).
        os.makedirs(os.path.join(self.service, "boards"))
        for board in (TOTAL_BOARD, WIZARD_BOARD):
            with open(self.board_path(board), "w") as f:
                f.writelines("%s %d\n" % item for item in FRIENDS.items())
        self.set_player(signed_in=True)
        self.audio = os.path.join(work, "alsoft.conf")
        with open(self.audio, "w") as f:
            f.write("drivers = null\n")
        self.wall = {}

    def set_player(self, signed_in, extra=()):
        """player.cfg (never authenticated at start) and service.cfg: the
        sign-in 120 frames after start, or none."""
        with open(os.path.join(self.service, "player.cfg"), "w") as f:
            f.write("authenticated 0\nid %s\nalias %s\nfriends %s\n" % (PLAYER_ID, PLAYER, " ".join(FRIENDS)))
        with open(os.path.join(self.service, "service.cfg"), "w") as f:
            if signed_in:
                f.write("sign_in_at %d\n" % SIGN_IN_FRAME)
            for line in extra:
                f.write(line + "\n")

    def env(self, servers):
        env = dict(os.environ)
        env.update({"XDG_DATA_HOME": self.data, "XDG_CACHE_HOME": self.cache, "ALSOFT_CONF": self.audio,
                    "PINBALL_GAME_SERVICE": self.service, "PINBALL_ANALYTICS_KEY": "online-play"})
        env["PINBALL_GAME_SERVER"] = "127.0.0.1:%d" % servers.game_port
        env["PINBALL_DATA_PACKAGE_URL"] = "https://127.0.0.1:%d/iOS_qom/PTSData/" % servers.package_port
        env["PINBALL_DATA_PACKAGE_CA"] = servers.ca
        return env

    def play(self, run, frames, script_lines, servers, when=None):
        """One headless run of the test table: the report, the log and the
        last frame's path. when (text, action): action() runs once, as soon
        as the game's log has a line holding text."""
        script = os.path.join(self.work, "run_%s.txt" % run)
        with open(script, "w") as f:
            f.writelines(line if line.endswith("\n") else line + "\n" for line in script_lines)
        out = os.path.join(self.work, "run_%s.png" % run)
        if os.path.exists(out):
            os.remove(out)
        args = [self.pinball, "--headless", "--size", SIZE, "--table", str(CONTEXT), "--fixed-dt", FRAME_TIME,
                "--frames", str(frames), "--input", script, "--screenshot", out]
        start = time.monotonic()
        game = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                env=self.env(servers), cwd=self.build)
        streams = {"stdout": [], "stderr": []}
        done = []

        def read(name, stream):
            for line in stream:
                streams[name].append(line)
                if name == "stderr" and when and not done and when[0] in line:
                    done.append(True)
                    when[1]()

        readers = [threading.Thread(target=read, args=(name, getattr(game, name)), daemon=True)
                   for name in streams]
        for reader in readers:
            reader.start()
        try:
            returncode = game.wait(timeout=WALL_LIMIT)
        except subprocess.TimeoutExpired:
            game.kill()
            game.wait()
            raise Failure("run %s did not end within %d s of wall clock" % (run, WALL_LIMIT))
        for reader in readers:
            reader.join()
        stdout, stderr = "".join(streams["stdout"]), "".join(streams["stderr"])
        self.wall[run] = (time.monotonic() - start, frames)
        print("run %s: %d frames in %.1f s of wall clock" % (run, frames, self.wall[run][0]))
        with open(os.path.join(self.work, "run_%s.log" % run), "w") as f:
            f.write(stderr)
        sys.stdout.write(stdout)
        check(returncode == 0, run, frames, "the game ended with %d:\n%s" % (returncode, stderr[-3000:]))
        check(when is None or done, run, frames, "the log never said %r" % (when or ("",))[0])
        return run_pinball.parse_report(stdout), stderr, out

    def profile(self):
        return run_pinball.profile_sections(open(os.path.join(self.home, "profile.dat"), "rb").read())

    def kept(self):
        """The profile's volumes and its rating counter (the account's last
        byte)."""
        sections = self.profile()
        return struct.unpack("<3f", sections[4][2:14]), sections[16][-1]

    def pending(self):
        """The profile's pending scores [(board, score)]."""
        body = self.profile()[12]
        count = body[2]
        return [struct.unpack_from("<iq", body, 3 + 12 * k) for k in range(count)]

    def best(self):
        """The best scores of the profile's table nodes {node: best}."""
        body, pos, bests = self.profile()[0], 2, {}
        for i in range(64):
            best, _, data = struct.unpack_from("<qHI", body, pos)
            pos += 14 + data
            pos += 1 + 14 * body[pos]
            if best:
                bests[i] = best
        return bests

    def local_scores(self, node):
        """The local high scores of the profile's table node [(score, name)]."""
        body, pos = self.profile()[0], 2
        for i in range(64):
            _, _, data = struct.unpack_from("<qHI", body, pos)
            pos += 14 + data
            count = body[pos]
            rows = [struct.unpack_from("<q3H", body, pos + 1 + 14 * k) for k in range(count)]
            pos += 1 + 14 * count
            if i == node:
                return [(score, "".join(chr(c) for c in units if c)) for score, *units in rows]
        return []

    def board_path(self, board):
        names = {TOTAL_BOARD: "QB_LB_TOTALSCORE", WIZARD_BOARD: "QB_LB_WIZARD"}
        return os.path.join(self.service, "boards", names[board] + ".txt")

    def board(self, board):
        """The local service's board {id: score}."""
        path = self.board_path(board)
        if not os.path.exists(path):
            return {}
        return {w[0]: int(w[1]) for w in (line.split() for line in open(path)) if len(w) == 2}


class Servers:
    """The two stand-ins, started and stopped together. The game server's
    board is kept from one start to the next, as a server keeps its data."""

    def __init__(self, standin, work, certificates, package):
        self.standin, self.work, self.certificates, self.package = standin, work, certificates, package
        self.ca = certificates["ca.pem"]
        self.game = self.packages = None
        self.rows = ["0 %s %s %d" % (name, name, score) for name, score in FRIENDS.items()]

    def start(self, package_settings=None):
        self.packages = Server("the package server",
                               [sys.executable, os.path.join(SOURCE, "tests", "support", "pts_server.py"),
                                "--tls", self.certificates["server.pem"], self.certificates["server.key"],
                                "--package", self.package, "--version", "2"],
                               os.path.join(self.work, "pts_server.log"))
        if package_settings:
            self.packages.ask("set " + package_settings)
        self.game = Server("the game server", [self.standin], os.path.join(self.work, "game_server.log"))
        for _, user, name, score in (row.split() for row in self.rows):
            self.game.ask("score %d %s %s %s" % (SERVER_BOARD, user, name, score))
        self.package_port, self.game_port = self.packages.port, self.game.port

    def stop(self):
        if self.game is not None and self.game.process.poll() is None:
            self.rows = self.game.ask("board %d" % SERVER_BOARD)
        for server in (self.packages, self.game):
            if server is not None:
                server.stop()
        self.game = self.packages = None


def demo_game_lines(until=None):
    """The scripted game's lines (those before frame until)."""
    lines = []
    for line in open(DEMO_GAME):
        words = line.split()
        if words and not words[0].startswith("#") and (until is None or int(words[0]) < until):
            lines.append(line)
    return lines


def settings_kept(now, before):
    """The same volumes, and the rating counter (it counts games) not
    started again."""
    return now[0] == before[0] and now[1] >= before[1]


def taps(points):
    """A finger down at each (frame, x, y) for four frames."""
    return ["%d touch %d %d down" % (f, x, y) for f, x, y in points] + [
        "%d touch %d %d up" % (f + 4, x, y) for f, x, y in points]


def controls(presses):
    """Each control (frame, name) pressed for two frames."""
    return ["%d %s down" % (f, name) for f, name in presses] + ["%d %s up" % (f + 2, name) for f, name in presses]


def pause_home(lines, pause_at, home_at=None):
    """The game's own lines before pause_at, then the pause there, and at
    home_at (soon after by default) the pause screen's home, the focus moved
    onto it first, and the leave box's "CONTINUE": the main menu follows,
    its first screen settled about 110 frames after the answer (the frame
    returned)."""
    home_at = pause_at + 50 if home_at is None else home_at
    kept = [line for line in lines if int(line.split()[0]) < pause_at]
    return kept + controls([(pause_at, "pause"), (home_at, "nudge_left"), (home_at + 30, "launch"),
                            (home_at + 90, "launch")]), home_at + 90


def swipe_left(frame, y=160):
    """A finger across the frame from right to left at height y: the
    leaderboards' dial (at 160) turns to the next category, the main menu's
    information panes (at 222) to the next pane."""
    return (["%d touch 160 %d down" % (frame, y)] +
            ["%d touch %d %d move" % (frame + 2 + 2 * i, 130 - 30 * i, y) for i in range(4)] +
            ["%d touch 20 %d up" % (frame + 10, y)])


def turn_panes(frame, pane):
    """From the first pane on to pane, a swipe every 60 frames from frame;
    the frame the last turn has settled by."""
    lines = []
    for k in range(pane):
        lines += swipe_left(frame + 60 * k, y=222)
    return lines, frame + 60 * pane + 60


def launches(frames, flips=()):
    """A game of launches only (and right flips at the frames flips): the
    balls drain soon."""
    lines = ["%d launch down" % f for f in frames] + ["%d launch up" % (f + 3) for f in frames]
    lines += ["%d right down" % f for f in flips] + ["%d right up" % (f + 10) for f in flips]
    return sorted(lines, key=lambda line: int(line.split()[0]))


def check_frame(out, name, run, frame):
    golden = os.path.join(GOLDEN, name + ".png")
    if os.environ.get("RV_UPDATE_GOLDEN") == "1":
        os.makedirs(GOLDEN, exist_ok=True)
        shutil.copyfile(out, golden)
        return
    try:
        run_pinball.assert_close(run_pinball.read_png(out), run_pinball.read_png(golden))
    except AssertionError as error:
        raise Failure("run %s, frame %s: the frame is not %s (%s)" % (run, frame, golden, error))


def check_no_secrets(log, logins, run, frames):
    """No session key in the log, and the login key (the player's id) only
    in the line that names who signed in."""
    for _, login_key, session_key in (line.split() for line in logins):
        check(session_key not in log, run, frames, "the log holds the session key " + session_key)
        rest = log.replace("(id %s)" % login_key, "")
        check(login_key not in rest, run, frames, "the log holds the login key %s:\n%s" % (
            login_key, "\n".join(line for line in rest.splitlines() if login_key in line)))


def lifecycle(pinball, standin, work):
    build = os.path.dirname(os.path.abspath(pinball))
    certificates = make_certificates(work)
    package = make_package(build, work)
    package_bytes = open(package, "rb").read()
    player = Player(pinball, work, local_scores=LOCAL_SCORES)
    servers = Servers(standin, work, certificates, package)
    try:
        # Run 1: online, first start. The package is cut inside its bytes.
        # The game's score makes the table's local high scores: the initials
        # are typed at its end.
        servers.start('{"cut": ["package", %d]}' % (len(package_bytes) // 2))
        frames = 1620
        entry = controls([(ENTRY + 12 * k, step) for k, step in enumerate(ENTRY_STEPS)])
        report, log, out = player.play(1, frames, demo_game_lines() + entry, servers)
        end = report.get("end", {})
        golden_score = [line.split()[1] for line in open(os.path.join(SOURCE, "tests", "golden", "demo_game.txt"))
                        if line.startswith("score ")][0]
        score = int(golden_score)
        check(end.get("score") == [golden_score], 1, frames, "the score is %s, not %s" % (end.get("score"),
                                                                                           golden_score))
        check(end.get("game-ends") == ["1"], 1, frames, "game ends %s" % end.get("game-ends"))
        tmp = os.path.join(player.library, "PTSData.rvp.tmp")
        check(os.path.exists(tmp) and 0 < os.path.getsize(tmp) < len(package_bytes), 1, frames,
              "the cut package is not kept as PTSData.rvp.tmp")
        check(not os.path.exists(os.path.join(player.library, "PTSData.rvp")), 1, frames,
              "a cut package was installed")
        check("online: data package 1 applied" in log, 1, frames, "the shipped package is not in use")
        logins = servers.game.ask("logins")
        check(len(logins) == 1 and logins[0].split()[:2] == [PLAYER, PLAYER_ID], 1, frames,
              "handshakes at the game server: %s" % logins)
        check(servers.game.ask("friend_updates") == "1", 1, frames, "friends lists sent: %s" %
              servers.game.ask("friend_updates"))
        check(sorted(servers.game.ask("friends " + PLAYER)) == sorted(FRIENDS), 1, frames,
              "the friends at the game server: %s" % servers.game.ask("friends " + PLAYER))
        check_frame(out, "result", 1, frames)
        rows = [row.split() for row in servers.game.ask("board %d" % SERVER_BOARD)]
        check([PLAYER, str(score)] in [row[2:] for row in rows], 1, frames, "board 7 holds %s" % rows)
        check(player.board(TOTAL_BOARD).get(PLAYER_ID) is not None, 1, frames, "no total score on the local board")
        check(player.board(WIZARD_BOARD).get(PLAYER_ID) is not None, 1, frames, "no wizard score on the local board")
        check(player.best() == {DEMO_CONTEXT: DEMO_BEST, CONTEXT: score}, 1, frames,
              "the profile's bests %s" % player.best())
        check(player.pending() == [], 1, frames, "pending in the profile: %s" % player.pending())
        check(player.local_scores(CONTEXT) == [(score, "ABC")] + LOCAL_SCORES[:9], 1, frames,
              "the table's local high scores %s" % player.local_scores(CONTEXT))
        check_no_secrets(log, logins, 1, frames)
        try:
            run_pinball.check_analytics(run_pinball.analytics_log(player.env(servers)), score)
        except AssertionError as error:
            raise Failure("run 1, frame %d: analytics.log: %s" % (frames, error))
        best = player.best()
        servers.stop()

        # Run 2: online, restart. The download goes on from the kept part,
        # a byte at a time; the new package is applied between screens: the
        # game paused, left by the pause screen's home (the download done
        # by then) for the main menu, which shows the package's preview
        # table and its texts: the focus moved onto the preview's icon, the
        # side layer of information panes swiped on to the description
        # pane, which gives the preview's name and description from the new
        # package.
        kept = os.path.getsize(tmp)
        servers.start('{"trickle": 0.0002}')
        # The pause lasts long enough for the trickle to end (some 4 s of
        # wall clock; the paused frames go fast).
        lines, menu = pause_home(demo_game_lines(), PAUSE_AT, home_at=6000)
        at = menu + 110
        lines += controls([(at, "nudge_right"), (at + 30, "nudge_right")])
        turns, frames = turn_panes(at + 90, DESCRIPTION_PANE)
        lines += turns
        report, log, out = player.play(2, frames, lines, servers)
        asked = [dict(item.split("=", 1) for item in row.split()) for row in servers.packages.ask("requests")]
        check(asked and asked[0]["offset"] == str(kept), 2, frames,
              "the first check asked from %s, not from the kept %d bytes" % (asked[:1], kept))
        installed = os.path.join(player.library, "PTSData.rvp")
        check(os.path.exists(installed) and run_pinball.sha256_file(installed) ==
              run_pinball.sha256_file(package), 2, frames, "the installed package is not the served one")
        check(not os.path.exists(tmp), 2, frames, "PTSData.rvp.tmp is left")
        check("online: data package 2 applied" in log, 2, frames, "the new package was not applied")
        check("end" not in report, 2, frames, "the table did not leave for the main menu")
        check_frame(out, "main_menu_package", 2, frames)
        # The download did not hold the frames back: the run's frames per
        # second of wall clock stay within half of run 1's.
        rate = {run: frames / seconds for run, (seconds, frames) in player.wall.items()}
        check(rate[2] >= 0.5 * rate[1], 2, frames, "%.0f frames a second while trickling, %.0f without" % (
            rate[2], rate[1]))
        check_no_secrets(log, servers.game.ask("logins"), 2, frames)
        servers.stop()

        # Run 3: the menus online. The game paused, the pause screen's home
        # leads to the main menu; its options button, the audio settings,
        # one step up of the music volume, back twice, then the main menu's
        # leaderboards button, which opens on the table last played: the
        # single category is the game server's board 7 among the friends; a
        # swipe turns the dial to the arcade category, the local total-score
        # board.
        servers.start('{"status": "noNewVersion"}')
        home, menu = pause_home(demo_game_lines(), PAUSE_AT)
        # The main menu settled 200 frames after the leave box's answer.
        at = menu + 200
        menus = home + taps([(at, 20, 275), (at + 60, 90, 75)])
        menus += controls([(at + 150, "nudge_up"), (at + 180, "nudge_right"), (at + 210, "view"), (at + 240, "view")])
        menus += taps([(at + 300, 90, 275)])
        volumes = struct.unpack("<3f", player.profile()[4][2:14])
        frames = at + 770
        report, log, out = player.play("3_single", frames, menus, servers)
        check("end" not in report, "3_single", frames, "the table did not leave for the main menu")
        check_frame(out, "leaderboards_single", "3_single", frames)
        frames = at + 970
        report, log, out = player.play("3_arcade", frames, menus + swipe_left(at + 570), servers)
        check_frame(out, "leaderboards_arcade", "3_arcade", frames)
        check(player.best() == best, "3_arcade", frames, "the bests %s, not %s" % (player.best(), best))
        # Each of the two runs stepped the music volume up once.
        stepped = struct.unpack("<3f", player.profile()[4][2:14])
        check(stepped[:2] == volumes[:2] and abs(stepped[2] - volumes[2] - 0.02) < 1e-4, "3_arcade", frames,
              "the volumes %s, not %s with the music two steps up" % (stepped, volumes))
        kept_settings = player.kept()
        servers.stop()

        # Run 4: offline. No server answers and nobody signs in; a lower
        # game (launches only) ends with its scores pending.
        player.set_player(signed_in=False)
        frames = 1500
        report, log, out = player.play(4, frames, launches((150, 420, 790)), servers)
        end = report.get("end", {})
        check(end.get("game-ends") == ["1"] and int(end["score"][0]) < score, 4, frames,
              "not one lower game: %s" % end)
        offline_score = int(end["score"][0])
        check("signed in" not in log, 4, frames, "somebody signed in")
        check(re.search(r"online: data package check 1 failed", log) is not None, 4, frames,
              "the package check did not fail")
        check("online: data package 2 applied" in log, 4, frames, "the cached package is not in use")
        check(player.best() == best, 4, frames, "the bests %s, not %s" % (player.best(), best))
        check(settings_kept(player.kept(), kept_settings), 4, frames, "the volumes and rating counter %s, not %s" % (
            player.kept(), kept_settings))
        pending = player.pending()
        check((-SERVER_BOARD, offline_score) in pending, 4, frames, "the table's score is not pending: %s" % pending)
        # The wizard score is worked out from the friends' figures, which an
        # offline game does not have: the table and the total wait.
        check({board for board, _ in pending} == {-SERVER_BOARD, TOTAL_BOARD}, 4, frames, "pending: %s" % pending)

        # Offline the leaderboards ask the player to sign in: a game paused
        # and left by the pause screen's home, then through the collection
        # (with the package's preview table, now cached) to the test table's
        # leaderboards button, its table menu's last button.
        home, menu = pause_home(launches((150, 420, 790)), PAUSE_AT)
        at = menu + 200
        # The first key shows the focus on the table last played and moves
        # it; round the row of three and back onto it.
        road = controls([(at, "nudge_right"), (at + 10, "nudge_right"), (at + 20, "nudge_right"), (at + 60, "launch"),
                         (at + 110, "nudge_up"), (at + 140, "launch")])
        frames = at + 210
        report, log, out = player.play("4_signin", frames, home + road, servers)
        check("end" not in report, "4_signin", frames, "the table did not leave for the main menu")
        check_frame(out, "signin_box", "4_signin", frames)
        check(player.pending() == pending, "4_signin", frames, "pending %s, not %s" % (player.pending(), pending))
        # Offline the main menu's side layer of information panes still
        # offers the table's local scores, run 1's on top: swiped on to its
        # local-score pane.
        home, menu = pause_home(launches((150, 420, 790)), PAUSE_AT)
        turns, frames = turn_panes(menu + 110, LOCAL_PANE)
        report, log, out = player.play("4_local", frames, home + turns, servers)
        check("end" not in report, "4_local", frames, "the table did not leave for the main menu")
        check_frame(out, "local_pane", "4_local", frames)

        # Run 5: online again. The friends rows of board 7 come soon after
        # the sign-in, with the player's row at run 1's score: run 4's lower
        # table score is taken off the pending scores (the server holds
        # better). The short game's submission sends what is pending, each
        # board's once.
        servers.start('{"status": "noNewVersion"}')
        player.set_player(signed_in=True)
        frames = 1500
        report, log, out = player.play(5, frames, launches((150, 420, 790), flips=(621,)), servers)
        end = report.get("end", {})
        check(end.get("game-ends") == ["1"], 5, frames, "the game did not end: %s" % end)
        own = int(end["score"][0])
        check(own != offline_score and own < score, 5, frames, "the game's score %d" % own)
        submitted = [row.split() for row in servers.game.ask("submitted")]
        table_scores = sorted(int(row[2]) for row in submitted if row[0] == str(SERVER_BOARD))
        # Run 4's score is gone by the game's end; this game's goes once.
        check(table_scores == [own], 5, frames,
              "board 7 was sent %s, not this game's %d once (run 4's %d is below the server's %d)" % (
                  table_scores, own, offline_score, score))
        check(player.pending() == [], 5, frames, "still pending: %s" % player.pending())
        check(player.best() == best, 5, frames, "the bests %s, not %s" % (player.best(), best))
        check(settings_kept(player.kept(), kept_settings), 5, frames, "the volumes and rating counter %s, not %s" % (
            player.kept(), kept_settings))
        logins = servers.game.ask("logins")
        check(len(logins) == 1, 5, frames, "handshakes: %s" % logins)
        check_no_secrets(log, logins, 5, frames)
    finally:
        servers.stop()


def faults(pinball, standin, work):
    """The package server fails in every run: its certificate comes from a
    CA the game does not trust, or it closes each transfer early. Each run
    ends normally on the shipped package."""
    build = os.path.dirname(os.path.abspath(pinball))
    trusted = make_certificates(work)
    other_folder = os.path.join(work, "other_ca")
    os.makedirs(other_folder, exist_ok=True)
    other = make_certificates(other_folder, "Pinball other CA")
    package = make_package(build, work)
    size = os.path.getsize(package)
    player = Player(pinball, work)
    tmp = os.path.join(player.library, "PTSData.rvp.tmp")
    installed = os.path.join(player.library, "PTSData.rvp")
    frames, previous = 400, 0
    cases = [("other_ca", other, None), ("closing_1", trusted, '{"close_after": 2000}'),
             ("closing_2", trusted, '{"close_after": 2000}')]
    for run, certificates, settings in cases:
        servers = Servers(standin, work, certificates, package)
        # The game trusts only the first CA.
        servers.ca = trusted["ca.pem"]
        try:
            servers.start(settings)
            report, log, _ = player.play(run, frames, launches((150,)), servers)
            asked = servers.packages.ask("requests")
        finally:
            servers.stop()
        check(report.get("end", {}).get("frame") == [str(frames)], run, frames, "the table did not play on")
        check("online: data package 1 applied" in log and "data package 2 applied" not in log, run, frames,
              "not the shipped package")
        check("online: data package check 1 failed" in log, run, frames, "the check did not fail")
        check(not os.path.exists(installed), run, frames, "a package was installed")
        if run == "other_ca":
            check(asked == [], run, frames, "the game sent a request past a certificate it does not trust: %s" %
                  asked)
            check(not os.path.exists(tmp) or os.path.getsize(tmp) == 0, run, frames,
                  "a part was kept from an untrusted server")
        else:
            kept = os.path.getsize(tmp) if os.path.exists(tmp) else 0
            check(0 < kept < size, run, frames, "no part kept")
            check(kept > previous, run, frames, "the part did not grow from %d bytes" % previous)
            previous = kept


def network_drop(pinball, standin, work):
    """The network goes in the last frames of a game: the local service
    answers every call with -1009 from then on, and the game server closes
    its connections. The scores wait in the profile, the best is kept; the
    network goes again on the leaderboard screen of the next run, which
    keeps them too; and the next online run sends them."""
    os.makedirs(work, exist_ok=True)
    build = os.path.dirname(os.path.abspath(pinball))
    certificates = make_certificates(work)
    package = make_package(build, work)
    player = Player(pinball, work)
    calls = ("scores", "friends", "players", "report_score")
    player.set_player(signed_in=True, extra=["error_from 860 %s -1009" % call for call in calls])
    servers = Servers(standin, work, certificates, package)
    try:
        servers.start('{"status": "noNewVersion"}')
        frames = 1500
        # The game server closes its connections as the service's first
        # refused report is said.
        report, log, _ = player.play("drop", frames, demo_game_lines(), servers,
                                     when=("Error in reporting score", lambda: servers.game.ask("close")))
        score = int(report["end"]["score"][0])
        check(report["end"]["game-ends"] == ["1"], "drop", frames, "the game did not end")
        check(player.best().get(CONTEXT) == score, "drop", frames, "the best is lost: %s" % player.best())
        waiting = dict(player.pending())
        check(TOTAL_BOARD in waiting, "drop", frames, "the total does not wait: %s" % waiting)
        check(PLAYER_ID not in player.board(TOTAL_BOARD), "drop", frames, "the total reached the board")
        servers.stop()

        # With the total waiting, the network goes on the leaderboard screen:
        # the game paused and left for the main menu, its leaderboards
        # button tapped, and from that frame on the local service refuses
        # every call, the boards' reads among them; the dial turned twice,
        # then back to the main menu, whose side layer of information panes
        # says the player is offline. The best and the waiting total are
        # kept.
        home, menu = pause_home(demo_game_lines(), PAUSE_AT)
        at = menu + 200
        player.set_player(signed_in=True, extra=["error_from %d %s -1009" % (at, call) for call in calls])
        servers.start('{"status": "noNewVersion"}')
        board_frames = at + 850
        report, log, out = player.play("board_drop", board_frames, home + taps([(at, 90, 275)]) +
                                       swipe_left(at + 300) + swipe_left(at + 500) +
                                       controls([(at + 600, "view")]), servers)
        check("end" not in report, "board_drop", board_frames, "the table did not leave for the main menu")
        check_frame(out, "main_menu_offline", "board_drop", board_frames)
        check(player.best().get(CONTEXT) == score, "board_drop", board_frames, "the best is lost: %s" %
              player.best())
        check(dict(player.pending()) == waiting, "board_drop", board_frames, "pending %s, not %s" % (
            player.pending(), waiting))
        servers.stop()

        player.set_player(signed_in=True)
        servers.start('{"status": "noNewVersion"}')
        report, log, _ = player.play("after_drop", frames, launches((150, 420, 790)), servers)
        check(player.pending() == [], "after_drop", frames, "still pending: %s" % player.pending())
        check(player.board(TOTAL_BOARD).get(PLAYER_ID) == waiting[TOTAL_BOARD], "after_drop", frames,
              "the local total board holds %s, not the waiting %d" % (player.board(TOTAL_BOARD),
                                                                      waiting[TOTAL_BOARD]))
        check(player.best().get(CONTEXT) == score, "after_drop", frames, "the best is lost: %s" % player.best())
    finally:
        servers.stop()


def main():
    case, pinball, standin, work = (os.path.abspath(a) if i else a for i, a in enumerate(sys.argv[1:5]))
    os.makedirs(work, exist_ok=True)
    try:
        if case == "lifecycle":
            lifecycle(pinball, standin, work)
        elif case == "faults":
            faults(pinball, standin, work)
            network_drop(pinball, standin, os.path.join(work, "drop"))
        else:
            raise SystemExit("unknown case " + case)
    except Failure as failure:
        sys.exit("FAILED: %s" % failure)


if __name__ == "__main__":
    main()
