#!/usr/bin/env python3
"""Writes the demo table's generated sources into a folder: the icon, the
loading screen's picture (meta/loading.rvt: a blue-to-violet field with a
white ball on an orange flipper bar) and the plain white texture as raw
RGBA images (texpack's input) and the
music, a short looping chord, as a 16-bit mono WAVE file. The painted
pictures come from art.py.

usage: assets.py OUTPUT_FOLDER
"""
import math
import os
import struct
import sys
import wave


def raw_image(path, size, colour):
    with open(path, "wb") as f:
        f.write(b"RGBA" + struct.pack("<II", size, size))
        for y in range(size):
            for x in range(size):
                f.write(bytes(colour(x, y)))


def loading_picture(x, y, size=64):
    # A ball above a flipper bar on a field from violet (top) to blue; the
    # rows are stored bottom first.
    y = size - 1 - y
    dx, dy = x - size // 2, y - size // 3
    if dx * dx + dy * dy <= (size // 8) ** 2:
        return (255, 255, 255, 255)
    if size * 2 // 3 <= y < size * 2 // 3 + size // 10 and size // 5 <= x < size * 4 // 5:
        return (255, 150, 30, 255)
    return (156 - 2 * y, 40, 203 - y, 255)


def music(path, rate=22050, seconds=2.0):
    # A minor chord, each note fading in and out over the loop.
    notes = (220.0, 261.63, 329.63)
    frames = int(rate * seconds)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        data = bytearray()
        for i in range(frames):
            t = i / rate
            envelope = math.sin(math.pi * i / frames)
            v = sum(math.sin(2 * math.pi * f * t) for f in notes) / len(notes)
            data += struct.pack("<h", int(9000 * envelope * v))
        w.writeframes(bytes(data))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    raw_image(os.path.join(out, "icon.raw"), 16, lambda x, y: (40, 80 + 8 * x, 160, 255))
    raw_image(os.path.join(out, "loading.raw"), 64, loading_picture)
    raw_image(os.path.join(out, "plain.raw"), 4, lambda x, y: (255, 255, 255, 255))
    # The pictures of the three achievements, shown once each is unlocked:
    # a disc on a dark square, gold, silver and bronze.
    for n, (r, g, b) in enumerate(((230, 180, 40), (190, 200, 210), (190, 110, 50)), 1):
        raw_image(os.path.join(out, "achievement_0%d.raw" % n), 16,
                  lambda x, y, r=r, g=g, b=b: (r, g, b, 255) if (x - 7.5) ** 2 + (y - 7.5) ** 2 < 36 else (30, 30, 40, 255))
    music(os.path.join(out, "music.wav"))


if __name__ == "__main__":
    main()
