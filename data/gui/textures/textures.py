"""The menus' textures, drawn here (texpack's raw RGBA input: "RGBA", u32
width, u32 height, then the rows from the bottom up), written into the
folder named on the command line as NAME.raw; data/CMakeLists.txt packs
each into NAME.rvt:

- gui_icon_ok, gui_icon_cancel, gui_icon_not_ok: 32 x 32 confirm, cancel
  and refused marks (a tick, a cross, a barred circle), white on clear;
- icon_status_play: 32 x 32, a play triangle;
- gui_table_icon: 64 x 64, the stand-in icon of a table (a playfield with
  two flippers and a ball);
- gui_button_frame, gui_window_frame: 64 x 32 and 64 x 64 rounded frames
  (a light rim around a dark, nearly opaque face);
- gui_dot: 16 x 16 round dot (page indicators, selections);
- gui_white, gui_black: 4 x 4 opaque white and black (plain planes; the
  message box's backdrop is the black one at its material's alpha);
- gui_skin_back: 64 x 64, the skin's default backdrop (a vertical ramp);
- gui_shortcut_0 .. gui_shortcut_7: 32 x 32, the button layer's eight
  icons, a white mark on a coloured disc: confirm (a tick on green), back
  (a cross on red), a square on blue, a triangle on yellow, previous and
  next (chevrons on grey), the menu (three bars on orange) and details (an
  "i" on purple);
- gui_badge_update, gui_badge_tournament, gui_badge_first, gui_trophy:
  32 x 32 badges of the table icons: an arrow down (an update), a star
  (a tournament), a ribbon with a bar (first place among friends) and a
  cup (one unlocked trophy);
- htp_general_01 .. htp_general_04, credits_scrolling_01, about_01,
  about_02: 48 x 48 chapter pictures of the help screen's books (flippers,
  the plunger, a nudge, the pause bars, a star, an "i", a square), a white
  mark on a coloured panel that darkens downwards; each with a "_p"
  variant for portrait screens, the same mark on a panel that darkens
  from the left.
- gui_rank_gold, gui_rank_silver, gui_rank_bronze: 32 x 32 medals of the
  hot-seat result's first three places, a disc of the metal under a blue
  ribbon.

Every picture is a function of its pixel's centre, so the output is the
same byte for byte on every machine."""
import math
import os
import struct
import sys

CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)


def write(folder, name, width, height, pixel):
    rows = []
    for y in range(height - 1, -1, -1):  # the first row is the bottom one
        row = bytearray()
        for x in range(width):
            # Centre of the pixel in (-1, 1) on both axes, y up.
            u = (x + 0.5) / width * 2 - 1
            v = 1 - (y + 0.5) / height * 2
            row += bytes(pixel(u, v))
        rows.append(bytes(row))
    with open(os.path.join(folder, name + ".raw"), "wb") as f:
        f.write(b"RGBA" + struct.pack("<II", width, height))
        f.write(b"".join(rows))


def near_segment(u, v, a, b, width):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(u - (ax + t * dx), v - (ay + t * dy)) <= width


def tick(u, v):
    hit = near_segment(u, v, (-0.6, 0.0), (-0.15, -0.5), 0.14) or near_segment(u, v, (-0.15, -0.5), (0.65, 0.55), 0.14)
    return WHITE if hit else CLEAR


def cross(u, v):
    hit = near_segment(u, v, (-0.55, -0.55), (0.55, 0.55), 0.14) or near_segment(u, v, (-0.55, 0.55), (0.55, -0.55), 0.14)
    return WHITE if hit else CLEAR


def not_ok(u, v):
    r = math.hypot(u, v)
    ring = 0.58 <= r <= 0.8
    bar = r <= 0.7 and near_segment(u, v, (-0.5, -0.5), (0.5, 0.5), 0.12)
    return WHITE if ring or bar else CLEAR


def play(u, v):
    inside = u >= -0.45 and abs(v) <= (0.6 - 0.6 * (u + 0.45) / 1.1)
    return WHITE if inside else CLEAR


def table_icon(u, v):
    if abs(u) > 0.7 or abs(v) > 0.92:
        return CLEAR
    if abs(u) > 0.62 or abs(v) > 0.84:
        return (230, 230, 235, 255)  # the cabinet's rim
    if math.hypot(u - 0.15, v - 0.2) <= 0.1:
        return (220, 220, 230, 255)  # the ball
    if near_segment(u, v, (-0.45, -0.55), (-0.1, -0.7), 0.05) or near_segment(u, v, (0.45, -0.55), (0.1, -0.7), 0.05):
        return (250, 200, 40, 255)  # the flippers
    return (30, 60 + int(40 * (v + 1)), 140, 255)  # the playfield, lighter towards the top


def frame(aspect):
    def pixel(u, v):
        # A rounded rectangle: distance to the inner box, in units of the
        # shorter side.
        x, y = abs(u) * aspect, abs(v)
        r = 0.35
        qx, qy = max(x - (aspect - r), 0.0), max(y - (1 - r), 0.0)
        d = math.hypot(qx, qy)
        if d > r:
            return CLEAR
        if d > r - 0.12 or x > aspect - 0.12 or y > 1 - 0.12:
            return (210, 215, 225, 255)
        return (24, 28, 40, 235)
    return pixel


def dot(u, v):
    return WHITE if math.hypot(u, v) <= 0.8 else CLEAR


def white(u, v):
    return WHITE


def black(u, v):
    return (0, 0, 0, 255)


def skin_back(u, v):
    g = int(60 + 50 * (v + 1))
    return (g, g, g + 20, 255)


def disc(colour, mark):
    def pixel(u, v):
        r = math.hypot(u, v)
        if r > 0.95:
            return CLEAR
        if mark(u, v):
            return WHITE
        return colour + (255,)
    return pixel


def square_mark(u, v):
    return 0.28 <= max(abs(u), abs(v)) <= 0.42


def triangle_mark(u, v):
    outer = v >= -0.35 and abs(u) <= (0.5 - 0.5 * (v + 0.35) / 0.85) * 0.95
    inner = v >= -0.2 and abs(u) <= (0.3 - 0.3 * (v + 0.2) / 0.55) * 0.95
    return outer and not inner


def chevron(direction):
    def mark(u, v):
        x = u * direction
        return near_segment(x, v, (0.2, 0.4), (-0.2, 0.0), 0.1) or near_segment(x, v, (-0.2, 0.0), (0.2, -0.4), 0.1)
    return mark


def bars_mark(u, v):
    return abs(u) <= 0.45 and any(abs(v - y) <= 0.07 for y in (-0.3, 0.0, 0.3))


def info_mark(u, v):
    return (abs(u) <= 0.09 and -0.45 <= v <= 0.12) or math.hypot(u, v - 0.35) <= 0.11


def arrow_down(u, v):
    if math.hypot(u, v) > 0.95:
        return CLEAR
    shaft = abs(u) <= 0.13 and -0.1 <= v <= 0.6
    head = v <= -0.05 and v >= -0.6 and abs(u) <= (v + 0.6) * 0.9
    return WHITE if shaft or head else (40, 150, 60, 255)


def star(u, v):
    r = math.hypot(u, v)
    a = math.atan2(u, v)
    # Five points: the edge runs between radius 0.4 and 0.95.
    k = abs(((a / (2 * math.pi / 5)) % 1.0) - 0.5) * 2
    return (255, 200, 40, 255) if r <= 0.4 + 0.55 * k else CLEAR


def ribbon(u, v):
    medal = math.hypot(u, v - 0.2) <= 0.55
    tails = v < 0 and (near_segment(u, v, (-0.2, -0.1), (-0.45, -0.9), 0.14)
                       or near_segment(u, v, (0.2, -0.1), (0.45, -0.9), 0.14))
    if medal:
        return WHITE if abs(u) <= 0.09 and abs(v - 0.2) <= 0.35 else (250, 190, 30, 255)
    return (200, 40, 40, 255) if tails else CLEAR


def cup(u, v):
    bowl = -0.1 <= v <= 0.7 and abs(u) <= 0.55 - 0.2 * (0.7 - v)
    stem = abs(u) <= 0.1 and -0.55 <= v <= -0.1
    foot = abs(u) <= 0.4 and -0.8 <= v <= -0.55
    return (250, 200, 50, 255) if bowl or stem or foot else CLEAR


def flippers_mark(u, v):
    return near_segment(u, v, (-0.6, -0.2), (-0.1, -0.5), 0.12) or near_segment(u, v, (0.6, -0.2), (0.1, -0.5), 0.12) \
        or math.hypot(u, v - 0.35) <= 0.16


def plunger_mark(u, v):
    rod = abs(u) <= 0.08 and -0.1 <= v <= 0.6
    knob = abs(u) <= 0.3 and -0.35 <= v <= -0.1
    spring = abs(u) <= 0.22 and 0.05 <= v <= 0.5 and int((v + 1) * 10) % 2 == 0
    return rod or knob or spring


def nudge_mark(u, v):
    return near_segment(u, v, (-0.6, 0), (0.6, 0), 0.08) or near_segment(u, v, (-0.6, 0), (-0.35, 0.25), 0.08) \
        or near_segment(u, v, (-0.6, 0), (-0.35, -0.25), 0.08) or near_segment(u, v, (0.6, 0), (0.35, 0.25), 0.08) \
        or near_segment(u, v, (0.6, 0), (0.35, -0.25), 0.08)


def pause_mark(u, v):
    return abs(v) <= 0.45 and (abs(u - 0.22) <= 0.1 or abs(u + 0.22) <= 0.1)


def star_mark(u, v):
    return star(u, v) != CLEAR


def chapter_picture(colour, mark, portrait):
    def pixel(u, v):
        if max(abs(u), abs(v)) > 0.92:
            return CLEAR
        if mark(u * 1.2, v * 1.2):
            return WHITE
        shade = 0.55 + 0.45 * ((u + 1) / 2 if portrait else (v + 1) / 2)
        return tuple(int(c * shade) for c in colour) + (255,)
    return pixel


CHAPTERS = [
    ("htp_general_01", (40, 120, 200), flippers_mark),
    ("htp_general_02", (200, 110, 40), plunger_mark),
    ("htp_general_03", (60, 160, 80), nudge_mark),
    ("htp_general_04", (130, 70, 170), pause_mark),
    ("credits_scrolling_01", (190, 150, 30), star_mark),
    ("about_01", (70, 90, 160), info_mark),
    ("about_02", (150, 60, 60), square_mark),
]


def medal(colour):
    # A disc of the place's metal with a lighter rim and a ribbon above.
    def pixel(u, v):
        r = math.hypot(u, v + 0.15)
        if r <= 0.7:
            shade = 1.0 if r <= 0.55 else 1.25
            return tuple(min(255, int(c * shade)) for c in colour) + (255,)
        if v > 0.45 and abs(u) <= 0.3 - 0.3 * (v - 0.45):
            return (50, 90, 200, 255)
        return CLEAR
    return pixel


SHORTCUTS = [
    ((40, 160, 60), lambda u, v: tick(u * 1.4, v * 1.4) == WHITE),
    ((200, 50, 50), lambda u, v: cross(u * 1.5, v * 1.5) == WHITE),
    ((50, 90, 200), square_mark),
    ((220, 180, 30), triangle_mark),
    ((110, 110, 120), chevron(1)),
    ((110, 110, 120), chevron(-1)),
    ((230, 120, 30), bars_mark),
    ((140, 60, 170), info_mark),
]


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    write(folder, "gui_icon_ok", 32, 32, tick)
    write(folder, "gui_icon_cancel", 32, 32, cross)
    write(folder, "gui_icon_not_ok", 32, 32, not_ok)
    write(folder, "icon_status_play", 32, 32, play)
    write(folder, "gui_table_icon", 64, 64, table_icon)
    write(folder, "gui_button_frame", 64, 32, frame(2.0))
    write(folder, "gui_window_frame", 64, 64, frame(1.0))
    write(folder, "gui_dot", 16, 16, dot)
    write(folder, "gui_white", 4, 4, white)
    write(folder, "gui_black", 4, 4, black)
    write(folder, "gui_skin_back", 64, 64, skin_back)
    for i, (colour, mark) in enumerate(SHORTCUTS):
        write(folder, "gui_shortcut_%d" % i, 32, 32, disc(colour, mark))
    write(folder, "gui_badge_update", 32, 32, arrow_down)
    write(folder, "gui_badge_tournament", 32, 32, star)
    write(folder, "gui_badge_first", 32, 32, ribbon)
    write(folder, "gui_trophy", 32, 32, cup)
    for name, colour, mark in CHAPTERS:
        write(folder, name, 48, 48, chapter_picture(colour, mark, False))
        write(folder, name + "_p", 48, 48, chapter_picture(colour, mark, True))
    write(folder, "gui_rank_gold", 32, 32, medal((230, 180, 40)))
    write(folder, "gui_rank_silver", 32, 32, medal((180, 185, 195)))
    write(folder, "gui_rank_bronze", 32, 32, medal((180, 110, 50)))


if __name__ == "__main__":
    main()
