#!/usr/bin/env python3
"""Paints the demo table's pictures into a folder as raw RGBA images
(texpack's input: "RGBA", u32 width, u32 height, the rows from the top):

  playfield.raw   the playfield's art, 512 x 1024 over its 0.5 x 1 m (the
                  far end at the top): a painted base, a sunburst behind
                  the bumpers, lane guides and arrows, the inserts' lenses
                  under their lamps, the table's name
  wood.raw        a wood grain, one repeat per 0.25 m (128 x 128)
  environment.raw the room seen from the ball, by direction (128 x 64):
                  longitude across, from straight up at the top to
                  straight down at the bottom
  shadow.raw      the ball's shadow, in the alpha (32 x 32)
  glow.raw        an insert lamp's round glow (32 x 32)
  floor.raw       the floor under the cabinet (128 x 128)

The name's letters come from the table's dot-matrix font (font.txt).

usage: art.py OUTPUT_FOLDER
"""
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


class Picture:
    def __init__(self, width, height, colour=(0, 0, 0, 255)):
        self.width, self.height = width, height
        self.pixels = [list(colour) for _ in range(width * height)]

    def write(self, path):
        with open(path, "wb") as f:
            f.write(b"RGBA" + struct.pack("<II", self.width, self.height))
            f.write(bytes(max(0, min(255, int(round(c)))) for p in self.pixels for c in p))

    def blend(self, x, y, colour, coverage):
        if 0 <= x < self.width and 0 <= y < self.height and coverage > 0:
            p = self.pixels[y * self.width + x]
            a = min(1.0, coverage) * (colour[3] / 255.0 if len(colour) > 3 else 1.0)
            for i in range(3):
                p[i] += (colour[i] - p[i]) * a


def clamp01(v):
    return 0.0 if v < 0 else 1.0 if v > 1 else v


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def noise(x, y, seed=0):
    """A repeatable value in 0..1 for an integer lattice point."""
    n = (x * 374761393 + y * 668265263 + seed * 1442695041) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((n ^ (n >> 16)) & 0xFFFF) / 65535.0


def smooth_noise(x, y, seed=0):
    x0, y0 = int(math.floor(x)), int(math.floor(y))
    fx, fy = x - x0, y - y0
    fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a, b = noise(x0, y0, seed), noise(x0 + 1, y0, seed)
    c, d = noise(x0, y0 + 1, seed), noise(x0 + 1, y0 + 1, seed)
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy


# --- The playfield, painted in metres: x across (-0.25 .. 0.25), z down
# the picture from the far end (-0.5 .. 0.5).

PF_W, PF_H = 512, 1024
PX = PF_W / 0.5  # pixels a metre


def to_px(x, z):
    return (x + 0.25) * PX, (z + 0.5) * PX


def fill_shape(pic, inside, x0, z0, x1, z1, colour, samples=3):
    """Paints the pixels of a metre box where inside(x, z) holds, their
    edges smoothed by samples x samples points a pixel."""
    px0, pz0 = to_px(x0, z0)
    px1, pz1 = to_px(x1, z1)
    for py in range(max(0, int(pz0) - 1), min(pic.height, int(pz1) + 2)):
        for px in range(max(0, int(px0) - 1), min(pic.width, int(px1) + 2)):
            hits = 0
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) / PX - 0.25
                    z = (py + (sy + 0.5) / samples) / PX - 0.5
                    if inside(x, z):
                        hits += 1
            if hits:
                pic.blend(px, py, colour, hits / (samples * samples))


def disc(pic, cx, cz, r, colour):
    fill_shape(pic, lambda x, z: (x - cx) ** 2 + (z - cz) ** 2 <= r * r, cx - r, cz - r, cx + r, cz + r, colour)


def ring(pic, cx, cz, r0, r1, colour):
    fill_shape(pic, lambda x, z: r0 * r0 <= (x - cx) ** 2 + (z - cz) ** 2 <= r1 * r1,
               cx - r1, cz - r1, cx + r1, cz + r1, colour)


def segment(pic, ax, az, bx, bz, width, colour):
    dx, dz = bx - ax, bz - az
    length2 = dx * dx + dz * dz

    def inside(x, z):
        t = clamp01(((x - ax) * dx + (z - az) * dz) / length2)
        ex, ez = x - (ax + t * dx), z - (az + t * dz)
        return ex * ex + ez * ez <= (width / 2) ** 2

    pad = width
    fill_shape(pic, inside, min(ax, bx) - pad, min(az, bz) - pad, max(ax, bx) + pad, max(az, bz) + pad, colour)


def chevron(pic, cx, cz, size, colour, width=0.006):
    """An arrow head pointing to the far end."""
    segment(pic, cx - size, cz + size * 0.6, cx, cz - size * 0.4, width, colour)
    segment(pic, cx, cz - size * 0.4, cx + size, cz + size * 0.6, width, colour)


def read_font(path):
    glyphs, name, rows = {}, None, []
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("glyph "):
                if name is not None:
                    glyphs[name] = rows
                # A glyph named by a character in quotes or by its code.
                code = line.split()[1]
                name, rows = (line.split("'")[1] if code.startswith("'") else chr(int(code))), []
            elif name is not None and line and set(line) <= set(".2"):
                rows.append(line)
    if name is not None:
        glyphs[name] = rows
    return glyphs


def text(pic, glyphs, words, cx, cz, dot, colour, outline):
    """The words in the font's dots, each dot a round spot `dot` metres
    apart, centred on (cx, cz); an outline ring of spots behind."""
    width = len(words) * 6 * dot - dot
    left, top = cx - width / 2, cz - 3.5 * dot
    spots = []
    for k, ch in enumerate(words):
        for j, row in enumerate(glyphs.get(ch, [])):
            for i, c in enumerate(row):
                if c == "2":
                    spots.append((left + (k * 6 + i + 0.5) * dot, top + (j + 0.5) * dot))
    for x, z in spots:
        disc(pic, x, z, dot * 0.95, outline)
    for x, z in spots:
        disc(pic, x, z, dot * 0.62, colour)


def playfield():
    pic = Picture(PF_W, PF_H)
    far, near = (52, 22, 92), (14, 34, 96)
    glow_x, glow_z = -0.05, -0.12
    for py in range(PF_H):
        z = (py + 0.5) / PX - 0.5
        row = mix(far, near, clamp01((z + 0.5) / 1.0))
        for px in range(PF_W):
            x = (px + 0.5) / PX - 0.25
            d = math.hypot(x - glow_x, (z - glow_z) * 0.8)
            lift = 0.55 * clamp01(1.0 - d / 0.32)
            # The sunburst behind the bumpers: lighter wedges round them.
            a = math.atan2(z + 0.37, x + 0.10)
            rays = 0.5 + 0.5 * math.cos(a * 14)
            burst = clamp01(1.0 - math.hypot(x + 0.10, z + 0.37) / 0.30) * (0.35 if rays > 0.5 else 0.0)
            grain = 0.06 * (smooth_noise(px / 9.0, py / 9.0, 3) - 0.5)
            k = 1.0 + lift + burst + grain
            pic.pixels[py * PF_W + px] = [row[0] * k + 30 * burst, row[1] * k + 10 * burst, row[2] * k, 255]

    cream, gold = (235, 225, 190, 255), (255, 196, 40, 255)
    # A pin stripe round the edge.
    for (ax, az, bx, bz) in ((-0.238, -0.488, 0.238, -0.488), (0.238, -0.488, 0.238, 0.488),
                             (0.238, 0.488, -0.238, 0.488), (-0.238, 0.488, -0.238, -0.488)):
        segment(pic, ax, az, bx, bz, 0.003, (200, 170, 90, 255))
    # The inlane and outlane guides painted along the steel guides, and the
    # lanes up from the flippers.
    segment(pic, -0.24, 0.29, -0.14, 0.375, 0.010, cream)
    segment(pic, 0.19, 0.29, 0.09, 0.375, 0.010, cream)
    for x in (-0.105, 0.050):
        for k in range(3):
            chevron(pic, x, 0.25 - k * 0.045, 0.018, gold if k == 0 else cream)
    # Arrows up to the targets and on to the bumpers.
    for x in (-0.15, -0.04, 0.07):
        chevron(pic, x, 0.05, 0.014, cream, 0.005)
    for k in range(3):
        chevron(pic, -0.10, -0.17 - k * 0.035, 0.016, gold, 0.005)
    # Dark pads under the bumpers' skirts.
    for (x, z) in ((-0.05, -0.45), (-0.09, -0.37), (-0.17, -0.29)):
        disc(pic, x, z, 0.036, (10, 10, 30, 255))
        ring(pic, x, z, 0.036, 0.039, gold)
    # The inserts' lenses, unlit: coloured plastic in a bright bezel, where
    # the lamps shine through (insert_1 .. insert_9 of table.txt).
    lenses = (
        ((-0.08, -0.1), (150, 110, 30)), ((0.0, -0.1), (150, 110, 30)), ((0.08, -0.1), (150, 110, 30)),
        ((0.0, -0.45), (40, 80, 150)), ((-0.04, -0.37), (40, 80, 150)), ((-0.12, -0.29), (40, 80, 150)),
        ((-0.15, -0.01), (30, 130, 50)), ((-0.04, -0.01), (30, 130, 50)), ((0.07, -0.01), (30, 130, 50)),
    )
    for (x, z), c in lenses:
        disc(pic, x, z, 0.0155, (235, 235, 235, 255))
        disc(pic, x, z, 0.0130, c + (255,))
        disc(pic, x - 0.004, z - 0.004, 0.004, mix(c, (255, 235, 190), 0.35) + (200,))
    # The table's name over the flippers, and a line under it.
    glyphs = read_font(os.path.join(HERE, "font.txt"))
    text(pic, glyphs, "DEMO", -0.0275, 0.135, 0.0075, gold, (20, 8, 40, 255))
    segment(pic, -0.12, 0.175, 0.065, 0.175, 0.004, cream)
    return pic


def wood():
    pic = Picture(128, 128)
    light, dark = (176, 112, 62), (112, 62, 30)
    for y in range(128):
        for x in range(128):
            # Grain along x: rings bent by a slow noise; repeats every 128.
            bend = 6.0 * smooth_noise(x / 32.0 % 4, y / 16.0 % 8, 5)
            v = 0.5 + 0.5 * math.sin((y + bend) * 2 * math.pi / 16.0)
            fine = smooth_noise(x / 4.0 % 32, y / 1.5 % 85.33, 9)
            t = clamp01(0.35 * v + 0.5 * fine * fine + 0.1)
            pic.pixels[y * 128 + x] = list(mix(dark, light, t)) + [255]
    return pic


def environment():
    w, h = 128, 64
    pic = Picture(w, h)
    for y in range(h):
        lat = math.pi * (y + 0.5) / h  # 0 straight up
        up = math.cos(lat)
        for x in range(w):
            lon = 2 * math.pi * (x + 0.5) / w
            if up > 0.08:
                # The room's ceiling, a cool grey, lighter overhead, with
                # two long lamp tubes.
                c = mix((120, 130, 160), (180, 190, 222), clamp01(up))
                if abs(math.sin(lon * 2)) > 0.85 and 0.3 < up < 0.8:
                    c = (255, 252, 240)
            elif up > -0.08:
                # The cabinet's rim round the horizon.
                c = (150, 100, 60)
            else:
                # The playfield below, blue and purple.
                t = 0.5 + 0.5 * math.sin(lon * 3)
                c = mix((60, 70, 150), (110, 60, 150), t)
            pic.pixels[y * w + x] = list(c) + [255]
    return pic


def radial(size, inner, value):
    pic = Picture(size, size)
    for y in range(size):
        for x in range(size):
            d = math.hypot((x + 0.5) / size * 2 - 1, (y + 0.5) / size * 2 - 1)
            pic.pixels[y * size + x] = value(clamp01((1.0 - d) / (1.0 - inner)))
    return pic


def floor():
    pic = Picture(128, 128)
    for y in range(128):
        for x in range(128):
            d = math.hypot((x + 0.5) / 64 - 1, (y + 0.5) / 64 - 1)
            k = clamp01(1.0 - d * 1.2)
            tile = 0.85 if (x // 8 + y // 8) % 2 else 1.0
            pic.pixels[y * 128 + x] = [(20 + 38 * k) * tile, (18 + 30 * k) * tile, (26 + 40 * k) * tile, 255]
    return pic


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    playfield().write(os.path.join(out, "playfield.raw"))
    wood().write(os.path.join(out, "wood.raw"))
    environment().write(os.path.join(out, "environment.raw"))
    radial(32, 0.0, lambda t: [0, 0, 0, 255 * t * t * (3 - 2 * t)]).write(os.path.join(out, "shadow.raw"))
    radial(32, 0.2, lambda t: [255, 255, 255, 255 * t]).write(os.path.join(out, "glow.raw"))
    floor().write(os.path.join(out, "floor.raw"))


if __name__ == "__main__":
    main()
