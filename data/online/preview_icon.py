"""The shipped data package's generated picture (texpack's raw RGBA input):
preview_61.raw, the icon of the table the menus announce, 64 x 64: a
question mark (a 5 x 7 dot pattern, 8 pixels a dot) in white on a disc
shading from the table's skin colour at its rim to a lighter middle,
clear outside the disc. Written to the path named on the command line."""
import struct
import sys

MARK = [".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."]
RIM = (0x33, 0x66, 0x99)


def icon():
    size, dot = 64, 8
    left, top = (size - 5 * dot) // 2, (size - 7 * dot) // 2
    centre = (size - 1) / 2.0
    rows = []
    # Rows from the bottom up: the texture's first row is its bottom; the
    # pattern is read from the top.
    for y in range(size - 1, -1, -1):
        row = bytearray()
        for x in range(size):
            distance = ((x - centre) ** 2 + (y - centre) ** 2) ** 0.5 / (size / 2.0)
            cx, cy = (x - left) // dot, (y - top) // dot
            lit = x >= left and y >= top and 0 <= cx < 5 and 0 <= cy < 7 and MARK[cy][cx] == "#"
            if distance > 1.0:
                row += bytes((0, 0, 0, 0))
            elif lit:
                row += bytes((255, 255, 255, 255))
            else:
                light = 1.0 - distance
                row += bytes(int(c + (255 - c) * 0.5 * light) for c in RIM) + b"\xff"
        rows.append(bytes(row))
    return b"".join(rows)


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as f:
        f.write(b"RGBA" + struct.pack("<II", 64, 64))
        f.write(icon())
