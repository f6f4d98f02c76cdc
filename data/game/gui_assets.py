"""The table GUI's generated textures (texpack's raw RGBA input), written
into the folder of the file named on the command line:
- pip_frame.raw: the picture-in-picture frame's stand-in (4 x 4 opaque
  black), shown until the view binds the off-screen buffer's texture;
- gui_counter_1.raw to gui_counter_3.raw: the resume countdown's numbers,
  64 x 64, a white digit (a 5 x 7 dot pattern, 8 pixels a dot) in a white
  frame, clear elsewhere."""
import os
import struct
import sys

DIGITS = {
    1: ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    2: [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    3: ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
}


def write(path, width, height, pixels):
    with open(path, "wb") as f:
        f.write(b"RGBA" + struct.pack("<II", width, height))
        f.write(pixels)


def counter(digit):
    size, dot = 64, 8
    left, top = (size - 5 * dot) // 2, (size - 7 * dot) // 2
    rows = []
    # Rows from the bottom up: the texture's first row is its bottom.
    for y in range(size - 1, -1, -1):
        row = bytearray()
        for x in range(size):
            frame = x < 2 or y < 2 or x >= size - 2 or y >= size - 2
            cx, cy = (x - left) // dot, (y - top) // dot
            lit = 0 <= cx < 5 and 0 <= cy < 7 and x >= left and y >= top and DIGITS[digit][cy][cx] == "#"
            row += bytes((255, 255, 255, 255)) if frame or lit else bytes((0, 0, 0, 0))
        rows.append(bytes(row))
    return b"".join(rows)


folder = os.path.dirname(os.path.abspath(sys.argv[1]))
write(sys.argv[1], 4, 4, bytes((0, 0, 0, 255)) * 16)
for n in (1, 2, 3):
    write(os.path.join(folder, "gui_counter_%d.raw" % n), 64, 64, counter(n))
