#!/usr/bin/env python3
"""Checks the recording of a demo game mixed by the audio manager's device:

check_demo_sound.py RECORDING SOUNDS RATE CHANNELS MUSIC_START FLIP... [bumps BUMP...]

RECORDING is the mix as a WAVE file, SOUNDS the folder of the table's
source WAVEs (flipper.wav, bumper.wav, game_music_LOOP.wav), RATE and
CHANNELS what the mix was written as, MUSIC_START and each FLIP the moment,
as a sample index of the recording, of the game's start and of a flipper
button's press, each BUMP the moment of a bumper hit.

- soxi reads the recording as RATE Hz, CHANNELS channels of 16-bit samples;
- each flip: the flipper sample's start is found by normalised
  cross-correlation near the press, and lies within one frame of it once
  the lag common to the flips (their median) is taken off; that lag is at
  most 2 ms (the mix was rendered offline, without output latency: a
  sound begins with the samples of the frame that started it);
- each bumper hit that no other one follows or precedes within the bumper
  sample's length (overlapping hits mix their samples): the bumper
  sample's start lies within one frame of the hit, the same lag taken
  off; at least one hit is checked;
- the game music: a piece of the recording one second after the game's
  start matches the music source where the loop then is (within a frame,
  the same lag taken off), and the same piece of the source is not in the
  recording before the game started.
Prints what it found, one line per check; exits non-zero on a failure.
"""
import math
import struct
import subprocess
import sys

FRAME = 1.0 / 60.0


def soxi(path, flag):
    return subprocess.run(["soxi", flag, path], capture_output=True, text=True, check=True).stdout.strip()


def samples(path):
    """The 16-bit samples of a PCM WAVE (the plain or the extensible
    format header, which Python's wave does not read), channels averaged."""
    riff = open(path, "rb").read()
    assert riff[:4] == b"RIFF" and riff[8:12] == b"WAVE", path
    pos, channels, data = 12, None, None
    while pos + 8 <= len(riff):
        kind, size = riff[pos:pos + 4], struct.unpack("<I", riff[pos + 4:pos + 8])[0]
        body = riff[pos + 8:pos + 8 + size]
        if kind == b"fmt ":
            channels, bits = struct.unpack("<H", body[2:4])[0], struct.unpack("<H", body[14:16])[0]
            assert bits == 16, (path, bits)
        elif kind == b"data":
            data = body
        pos += 8 + size + (size & 1)
    assert channels and data is not None, path
    data = data[:len(data) - len(data) % (2 * channels)]
    values = struct.unpack("<%dh" % (len(data) // 2), data)
    if channels > 1:
        values = [sum(values[i:i + channels]) / channels for i in range(0, len(values), channels)]
    return [float(v) for v in values]


def best_match(recording, template, centre, reach, step=1):
    """The lag (sample index in the recording) of the highest normalised
    correlation of the template within centre +- reach (every step-th
    lag), and its value."""
    t_energy = math.sqrt(sum(v * v for v in template)) or 1.0
    n = len(template)
    best = (-2.0, None)
    for lag in range(max(0, centre - reach), min(len(recording) - n, centre + reach) + 1, step):
        window = recording[lag:lag + n]
        energy = math.sqrt(sum(v * v for v in window))
        if energy == 0.0:
            continue
        score = sum(a * b for a, b in zip(window, template)) / (energy * t_energy)
        if score > best[0]:
            best = (score, lag)
    return best


def main():
    recording_path, sounds, rate, channels, music_start = sys.argv[1:6]
    rest = sys.argv[6:]
    cut = rest.index("bumps") if "bumps" in rest else len(rest)
    flips = [int(v) for v in rest[:cut]]
    bumps = [int(v) for v in rest[cut + 1:]]
    rate, channels, music_start = int(rate), int(channels), int(music_start)
    failures = []
    # The format of the recording.
    found = (soxi(recording_path, "-r"), soxi(recording_path, "-c"), soxi(recording_path, "-b"))
    print("recording format", found)
    if found != (str(rate), str(channels), "16"):
        failures.append("recording format %s, the mix was written as %d Hz, %d channels" % (found, rate, channels))
    recording = samples(recording_path)
    frame = int(round(FRAME * rate))

    # Each flip's sample, where the press was: the lag common to the flips
    # (their median) is allowed 2 ms, and each flip lies within one frame
    # of the press plus that lag.
    flipper = samples(sounds + "/flipper.wav")[:1024]
    lags = []
    for flip in flips:
        score, lag = best_match(recording, flipper, flip, 5 * frame)
        print("flip at %.3f s: best %.3f at %s (expected %d)" % (flip / rate, score, lag, flip))
        if lag is None or score < 0.5:
            failures.append("no flipper sound near %.3f s (best %.3f)" % (flip / rate, score))
        else:
            lags.append(lag - flip)
    if lags and len(lags) == len(flips):
        common = sorted(lags)[len(lags) // 2]
        print("lags", lags, "common", common)
        if common < 0 or common > rate // 500:
            failures.append("the flips sound %.4f s from their presses" % (common / rate))
        for flip, lag in zip(flips, lags):
            if abs(lag - common) > frame:
                failures.append("flipper sound of %.4f s off by %.4f s" % (flip / rate, (lag - common) / rate))
    common = sorted(lags)[len(lags) // 2] if lags else 0

    # Each bumper hit clear of the others: the bumper sample where the hit
    # was, within a frame once the common lag is taken off.
    bumper = samples(sounds + "/bumper.wav")
    length = len(bumper)
    clear = [b for b in bumps if all(o == b or abs(o - b) > length for o in bumps)]
    print("bumper hits", bumps, "clear of the others", clear)
    if not clear:
        failures.append("no bumper hit clear of the others")
    for bump in clear:
        expected = bump + common
        score, lag = best_match(recording, bumper[:1024], expected, 5 * frame)
        print("bumper at %.3f s: best %.3f at %s (expected %d)" % (bump / rate, score, lag, expected))
        if lag is None or score < 0.5:
            failures.append("no bumper sound near %.3f s (best %.3f)" % (bump / rate, score))
        elif abs(lag - expected) > frame:
            failures.append("bumper sound of %.4f s off by %.4f s" % (bump / rate, (lag - expected) / rate))

    # The game music, from the game's start.
    music = samples(sounds + "/game_music_LOOP.wav")
    offset = int(1.0 * rate)
    phase = offset % len(music)
    piece = (music + music)[phase:phase + 1024]
    expected = music_start + offset + common
    score, lag = best_match(recording, piece, expected, 4 * frame)
    print("music 1 s after the start: best %.3f at %s (expected %d)" % (score, lag, expected))
    if lag is None or score < 0.5:
        failures.append("no game music one second after the game's start (best %.3f)" % score)
    elif abs(lag - expected) > frame:
        failures.append("game music at %.4f s, expected from %.4f s" % ((lag - offset) / rate, music_start / rate))
    # Half a second before the start (every fourth lag: the piece's
    # correlation peak is wider than that).
    before = music_start - len(piece) - frame
    if before > rate // 4:
        score, lag = best_match(recording, piece, before - rate // 4, rate // 4, 4)
        print("music before the start: best %.3f" % score)
        if score > 0.5:
            failures.append("game music before the game's start (%.3f at %.4f s)" % (score, lag / rate))

    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
