"""The table GUI's generated textures (texpack's raw RGBA input), written
into the folder of the file named on the command line:
- pip_frame.raw: the picture-in-picture frame's stand-in (4 x 4 opaque
  black), shown until the view binds the off-screen buffer's texture;
- gui_counter_1.raw to gui_counter_3.raw: the resume countdown's numbers,
  64 x 64, a white digit (a 5 x 7 dot pattern, 8 pixels a dot) in a white
  frame, clear elsewhere;
- launch_icon.raw: the on-screen launch button, 64 x 64, a white arrow
  pointing up on an orange disc, clear outside it;
- launch_ring.raw: the ring lit round the button while a touch is on it
  (and the nudge stick's knob), 64 x 64, white, clear elsewhere;
- notify_window.raw: the notification window, 64 x 16, dark blue with a
  light blue border, three quarters opaque;
- plunger_help.raw: the touch plunger's hint, 64 x 64, a fingertip (a
  white disc in a light blue ring) over two white chevrons pointing down,
  half transparent, clear elsewhere."""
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


def image(width, height, pixel):
    """The texture's bytes, rows from the bottom up; pixel(x, y) gives the
    RGBA of a pixel, y counted from the top."""
    return b"".join(b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height - 1, -1, -1))


def launch_icon(x, y):
    dx, dy = x - 31.5, y - 31.5
    if dx * dx + dy * dy > 30 * 30:
        return (0, 0, 0, 0)
    # The arrow: a triangle on top of a shaft.
    head = 12 <= y < 32 and abs(dx) <= (y - 12) * 0.9
    shaft = 32 <= y < 52 and abs(dx) <= 6
    return (255, 255, 255, 255) if head or shaft else (240, 120, 20, 255)


def ring(x, y):
    d = ((x - 31.5) ** 2 + (y - 31.5) ** 2) ** 0.5
    return (255, 255, 255, 255) if 27 <= d <= 31.5 else (0, 0, 0, 0)


def notify_window(x, y):
    border = x < 1 or y < 1 or x >= 63 or y >= 15
    return (120, 180, 255, 230) if border else (20, 30, 80, 190)


def plunger_help(x, y):
    dx, dy = x - 31.5, y - 17.5
    d = (dx * dx + dy * dy) ** 0.5
    if d <= 11:
        return (255, 255, 255, 220)
    if d <= 14:
        return (120, 180, 255, 220)
    # The chevrons: two bands of a V, 5 pixels thick, below the fingertip.
    for tip in (46, 58):
        v = tip - y - abs(x - 31.5) * 0.8
        if 0 <= v < 5 and abs(x - 31.5) <= 14:
            return (255, 255, 255, 200)
    return (0, 0, 0, 0)


folder = os.path.dirname(os.path.abspath(sys.argv[1]))
write(sys.argv[1], 4, 4, bytes((0, 0, 0, 255)) * 16)
for n in (1, 2, 3):
    write(os.path.join(folder, "gui_counter_%d.raw" % n), 64, 64, counter(n))
write(os.path.join(folder, "launch_icon.raw"), 64, 64, image(64, 64, launch_icon))
write(os.path.join(folder, "launch_ring.raw"), 64, 64, image(64, 64, ring))
write(os.path.join(folder, "notify_window.raw"), 64, 16, image(64, 16, notify_window))
write(os.path.join(folder, "plunger_help.raw"), 64, 64, image(64, 64, plunger_help))
