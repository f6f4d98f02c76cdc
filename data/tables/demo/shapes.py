#!/usr/bin/env python3
"""Writes the demo table's render meshes (the r_*.obj files next to this
script) as OBJ text with normals and texture coordinates. The collision
meshes stay the plain OBJ files they were; the render meshes only look
better. Run it again after changing a shape:

usage: shapes.py [OUTPUT_FOLDER]   (default: the script's folder)

Faces look out (counter-clockwise seen from outside). Wood and steel are
mapped at one texel size on every face: a texture repeat is WOOD_TILE
metres on each axis of the face, so no face squeezes the picture.
"""
import math
import os
import sys

WOOD_TILE = 0.25
DISPLAY_WIDTH = 0.70
BEZEL, DEPTH = 0.006, 0.012
# The cabinet's half width and half length, and its foot (the floor).
CABINET_X, CABINET_Z, CABINET_BOTTOM = 0.34, 0.60, -0.30


class Mesh:
    def __init__(self, comment):
        self.comment = comment
        self.v, self.vt, self.vn = [], [], []
        self.faces = []  # (material, [(v, vt, vn) ...])

    def vertex(self, p, uv, n):
        self.v.append(p)
        self.vt.append(uv)
        self.vn.append(n)
        return len(self.v)

    def polygon(self, material, corners):
        """corners: [(position, uv, normal)] counter-clockwise from outside."""
        self.faces.append((material, [self.vertex(*c) for c in corners]))

    def write(self, path):
        with open(path, "w") as f:
            f.write("# %s\n# Written by shapes.py.\n" % self.comment)
            for p in self.v:
                f.write("v %.5f %.5f %.5f\n" % p)
            for uv in self.vt:
                f.write("vt %.5f %.5f\n" % uv)
            for n in self.vn:
                f.write("vn %.4f %.4f %.4f\n" % n)
            current = None
            for material, idx in self.faces:
                if material != current:
                    f.write("usemtl %s\n" % material)
                    current = material
                f.write("f " + " ".join("%d/%d/%d" % (i, i, i) for i in idx) + "\n")


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def unit(a):
    length = math.sqrt(dot(a, a)) or 1.0
    return (a[0] / length, a[1] / length, a[2] / length)


def flat_face(mesh, material, points, tile=WOOD_TILE):
    """A planar face, its normal from its winding, mapped at one texel
    size: u along its first edge, v across it, tile metres a repeat."""
    n = unit(cross(sub(points[1], points[0]), sub(points[2], points[0])))
    u_axis = unit(sub(points[1], points[0]))
    v_axis = cross(n, u_axis)
    corners = []
    for p in points:
        d = sub(p, points[0])
        corners.append((p, (dot(d, u_axis) / tile, dot(d, v_axis) / tile), n))
    mesh.polygon(material, corners)


def box_faces(mesh, material, c, skip=()):
    """The six faces of a box given by its eight corners in the order of
    the collision OBJ files (bottom: -x-z, +x-z, +x+z, -x+z; then the
    top in the same order)."""
    faces = {
        "bottom": (0, 1, 2, 3), "top": (4, 7, 6, 5),
        "-z": (0, 4, 5, 1), "+x": (1, 5, 6, 2), "+z": (2, 6, 7, 3), "-x": (3, 7, 4, 0),
    }
    for name, idx in faces.items():
        if name in skip:
            continue
        m = material(name) if callable(material) else material
        flat_face(mesh, m, [c[i] for i in idx])


def box(mesh, material, x0, x1, y0, y1, z0, z1, skip=()):
    c = [(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1),
         (x0, y1, z0), (x1, y1, z0), (x1, y1, z1), (x0, y1, z1)]
    box_faces(mesh, material, c, skip)


def read_box(path):
    """The eight corners of a collision box OBJ (its v lines in order)."""
    corners = []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if parts and parts[0] == "v":
                corners.append(tuple(float(x) for x in parts[1:4]))
    return corners


def ring(mesh, material, r0, y0, r1, y1, sides, smooth=True, uv_v=(0.0, 1.0)):
    """The band between circle (r0, y0) and circle (r1, y1) about the y
    axis; it looks out when y1 > y0 (or r1 < r0 at one height: up)."""
    # The profile's outward normal: (radial, vertical).
    length = math.hypot(y1 - y0, r0 - r1)
    slope = ((y1 - y0) / length, (r0 - r1) / length)
    for i in range(sides):
        a0 = 2 * math.pi * i / sides
        a1 = 2 * math.pi * (i + 1) / sides

        def corner(a, r, y, v):
            n = (slope[0] * math.cos(a), slope[1], slope[0] * math.sin(a)) if smooth else None
            return ((r * math.cos(a), y, r * math.sin(a)), (a / (2 * math.pi), v), n)

        cs = [corner(a0, r0, y0, uv_v[0]), corner(a0, r1, y1, uv_v[1]),
              corner(a1, r1, y1, uv_v[1]), corner(a1, r0, y0, uv_v[0])]
        if not smooth:
            n = unit(cross(sub(cs[1][0], cs[0][0]), sub(cs[2][0], cs[0][0])))
            cs = [(p, uv, n) for p, uv, _ in cs]
        mesh.polygon(material, cs)


def disc(mesh, material, r, y, sides, up=True):
    n = (0.0, 1.0 if up else -1.0, 0.0)
    centre = ((0.0, y, 0.0), (0.5, 0.5), n)
    for i in range(sides):
        a0 = 2 * math.pi * i / sides
        a1 = 2 * math.pi * (i + 1) / sides
        p0 = ((r * math.cos(a0), y, r * math.sin(a0)), (0.5 + 0.5 * math.cos(a0), 0.5 + 0.5 * math.sin(a0)), n)
        p1 = ((r * math.cos(a1), y, r * math.sin(a1)), (0.5 + 0.5 * math.cos(a1), 0.5 + 0.5 * math.sin(a1)), n)
        mesh.polygon(material, [centre, p1, p0] if up else [centre, p0, p1])


def playfield(columns=5, rows=10):
    """The playfield's surface, a grid of columns x rows squares (the
    playfield's highlight is interpolated over them), its art mapped once
    over it, the far left corner at the picture's top left."""
    m = Mesh("The playfield's surface, its art mapped once over it (the far left corner at the picture's top left).")
    up = (0.0, 1.0, 0.0)

    def corner(i, j):
        u, v = i / columns, j / rows
        return ((-0.25 + 0.5 * u, 0.0, -0.5 + v), (u, v), up)

    for j in range(rows):
        for i in range(columns):
            m.polygon("playfield", [corner(i, j), corner(i, j + 1), corner(i + 1, j + 1), corner(i + 1, j)])
    return m


def background():
    """The floor round the cabinet, level with the cabinet's foot, and
    open under it (nothing there is seen), its picture mapped once over
    its 6 x 6 metres."""
    m = Mesh("The floor round the cabinet, open under the cabinet, its picture mapped once over it.")
    s, y = 3.0, CABINET_BOTTOM
    hx, hz = CABINET_X, CABINET_Z
    up = (0.0, 1.0, 0.0)

    def quad(x0, z0, x1, z1):
        c = lambda x, z: ((x, y, z), ((x + s) / (2 * s), (z + s) / (2 * s)), up)
        m.polygon("background", [c(x0, z0), c(x0, z1), c(x1, z1), c(x1, z0)])

    quad(-s, -s, s, -hz)
    quad(-s, hz, s, s)
    quad(-s, -hz, -hx, hz)
    quad(hx, -hz, s, hz)
    return m


def cabinet():
    """The cabinet round the tray: wooden sides, head and foot below the
    walls' tops, and a steel rail along the top of each side."""
    m = Mesh("The cabinet: wooden sides, head and foot round the tray, steel rails on the sides.")
    bottom, top, x, z = CABINET_BOTTOM, 0.045, CABINET_X, CABINET_Z
    box(m, "wood", -x, -0.27, bottom, top, -z, z, skip=("bottom",))
    box(m, "wood", 0.27, x, bottom, top, -z, z, skip=("bottom",))
    box(m, "wood", -0.27, 0.27, bottom, top, -z, -0.52, skip=("bottom", "-x", "+x"))
    box(m, "wood", -0.27, 0.27, bottom, top, 0.52, z, skip=("bottom", "-x", "+x"))
    # The side rails: a steel strip on each side's top, with a rounded
    # outer edge (a bevel of two faces).
    for sign in (-1.0, 1.0):
        inner, outer = 0.30 * sign, (CABINET_X + 0.005) * sign
        lo, hi = min(inner, outer), max(inner, outer)
        box(m, "steel", lo, hi, top, top + 0.012, -z, z, skip=("bottom",))
    return m


def wall(corners_path, comment, material="wood"):
    m = Mesh(comment)
    box_faces(m, material, read_box(corners_path), skip=("bottom",))
    return m


def straight_wall(corners_path, comment):
    """A wall that lines up with the axes, from the extents of its
    collision box (whatever order that file gives its corners in)."""
    c = read_box(corners_path)
    m = Mesh(comment)
    xs, ys, zs = [p[0] for p in c], [p[1] for p in c], [p[2] for p in c]
    box(m, "wood", min(xs), max(xs), min(ys), max(ys), min(zs), max(zs), skip=("bottom",))
    return m


def flipper():
    """The bat from the pivot (x = 0) to the tip along x: a round end of
    radius 0.009 at the pivot, 0.005 at the tip; white plastic top and
    bottom, the red rubber round its sides. z is the turning axis."""
    m = Mesh("A flipper's bat: white plastic, the red rubber round it; the pivot at the origin, the bat along x.")
    r0, r1, length, half = 0.0095, 0.0055, 0.068, 0.011
    outline = []
    # Round pivot end (from the upper tangent round the back), then the tip.
    steps = 6
    angle = math.asin((r0 - r1) / length)
    for i in range(steps + 1):
        a = math.pi / 2 + angle + (math.pi - 2 * angle) * i / steps
        outline.append((r0 * math.cos(a), r0 * math.sin(a), (math.cos(a), math.sin(a))))
    for i in range(steps + 1):
        a = -math.pi / 2 + angle + (math.pi - 2 * angle) * i / steps
        outline.append((length + r1 * math.cos(a), r1 * math.sin(a), (math.cos(a), math.sin(a))))
    n = len(outline)
    for i in range(n):
        x0, y0, n0 = outline[i]
        x1, y1, n1 = outline[(i + 1) % n]
        m.polygon("flipper_rubber", [((x0, y0, -half), (0.0, 0.0), (n0[0], n0[1], 0.0)),
                             ((x0, y0, half), (0.0, 1.0), (n0[0], n0[1], 0.0)),
                             ((x1, y1, half), (1.0, 1.0), (n1[0], n1[1], 0.0)),
                             ((x1, y1, -half), (1.0, 0.0), (n1[0], n1[1], 0.0))][::-1])
    # Top and bottom: the rubber's rim round the plastic, RIM wide.
    rim = 0.0022
    inner = [(x - rim * nx, y - rim * ny) for x, y, (nx, ny) in outline]
    for z, sign in ((half, 1.0), (-half, -1.0)):
        up = (0.0, 0.0, sign)
        centre = ((length * 0.45, 0.0, z), (0.5, 0.5), up)
        for i in range(n):
            j = (i + 1) % n
            o0, o1 = (outline[i][0], outline[i][1], z), (outline[j][0], outline[j][1], z)
            i0, i1 = (inner[i][0], inner[i][1], z), (inner[j][0], inner[j][1], z)
            ring = [(o0, (0.0, 0.0), up), (o1, (1.0, 0.0), up), (i1, (1.0, 1.0), up), (i0, (0.0, 1.0), up)]
            fan = [centre, (i0, (0.5, 0.5), up), (i1, (0.5, 0.5), up)]
            m.polygon("flipper_rubber", ring if sign > 0 else ring[::-1])
            m.polygon("flipper_plastic", fan if sign > 0 else fan[::-1])
    return m


def bumper():
    """A pop bumper on its node: a white skirt on the playfield, a red
    body, a lit ring and a red cap with a white top (three surfaces: the
    white, the red and the ring)."""
    m = Mesh("A pop bumper: the skirt, the body, the lit ring and the cap.")
    sides = 14
    disc(m, "bumper_skirt", 0.030, 0.003, sides)
    ring(m, "bumper_skirt", 0.030, 0.0, 0.030, 0.003, sides)
    ring(m, "bumper_cap", 0.016, 0.003, 0.016, 0.026, sides)
    ring(m, "bumper_ring", 0.021, 0.026, 0.021, 0.032, sides)
    disc(m, "bumper_ring", 0.021, 0.032, sides)
    disc(m, "bumper_ring", 0.021, 0.026, sides, up=False)
    ring(m, "bumper_cap", 0.008, 0.032, 0.008, 0.036, sides)
    ring(m, "bumper_cap", 0.024, 0.036, 0.024, 0.042, sides)
    ring(m, "bumper_cap", 0.024, 0.042, 0.017, 0.046, sides)
    disc(m, "bumper_skirt", 0.017, 0.046, sides)
    disc(m, "bumper_cap", 0.024, 0.036, sides, up=False)
    return m


def sling(corners_path, comment):
    """A slingshot half: the kicking face rubber, the rest plastic."""
    m = Mesh(comment)
    c = read_box(corners_path)
    box_faces(m, lambda face: "sling_rubber" if face == "+z" else "sling_plastic", c)
    return m


def target():
    m = Mesh("A target: a yellow face on a steel post, centred on its node.")
    box(m, "target", -0.02, 0.02, 0.004, 0.03, -0.006, 0.006, skip=("bottom",))
    box(m, "steel", -0.004, 0.004, 0.0, 0.004, -0.004, 0.004, skip=("bottom", "top"))
    return m


def sphere(radius, rings, segments, comment, material):
    m = Mesh(comment)
    for j in range(rings):
        t0, t1 = math.pi * j / rings, math.pi * (j + 1) / rings
        for i in range(segments):
            a0, a1 = 2 * math.pi * i / segments, 2 * math.pi * (i + 1) / segments

            def corner(t, a):
                n = (math.sin(t) * math.cos(a), math.cos(t), math.sin(t) * math.sin(a))
                return ((radius * n[0], radius * n[1], radius * n[2]), (a / (2 * math.pi), t / math.pi), n)

            quad = [corner(t0, a0), corner(t0, a1), corner(t1, a1), corner(t1, a0)]
            if j == 0:
                quad = [quad[0], quad[2], quad[3]]
            elif j == rings - 1:
                quad = [quad[0], quad[1], quad[2]]
            m.polygon(material, quad)
    return m


def shadow():
    m = Mesh("The ball's shadow: a square on the playfield under the ball, its picture mapped once.")
    s, y = 0.022, 0.0008
    m.polygon("shadow", [((-s, y, -s), (0.0, 0.0), (0.0, 1.0, 0.0)), ((-s, y, s), (0.0, 1.0), (0.0, 1.0, 0.0)),
                         ((s, y, s), (1.0, 1.0), (0.0, 1.0, 0.0)), ((s, y, -s), (1.0, 0.0), (0.0, 1.0, 0.0))])
    return m


def display(width):
    """The dot-matrix screen: a quad of `width` metres standing on its
    node's origin, showing the picture of dot size 1 (134 x 38 of the
    display texture's 512 x 128 texels)."""
    m = Mesh("The playfield's dot-matrix screen, standing on its node, facing +z.")
    h = width * 38.0 / 134.0
    u, v = 134.0 / 512.0, 38.0 / 128.0
    n = (0.0, 0.0, 1.0)
    m.polygon("pf_dotmatrix_01", [((-width / 2, 0.0, 0.0), (0.0, v), n), ((width / 2, 0.0, 0.0), (u, v), n),
                                  ((width / 2, h, 0.0), (u, 0.0), n), ((-width / 2, h, 0.0), (0.0, 0.0), n)])
    return m


def display_back(width):
    """The display's black case behind the screen: a bezel of BEZEL
    metres round it and DEPTH deep."""
    m = Mesh("The dot-matrix display's case, behind its screen (r_dmd.obj), on the same node.")
    h = width * 38.0 / 134.0
    box(m, "dmd_case", -width / 2 - BEZEL, width / 2 + BEZEL, -BEZEL, h + BEZEL, -DEPTH, -0.001)
    return m


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else here
    os.makedirs(out, exist_ok=True)
    src = lambda name: os.path.join(here, name)
    meshes = {
        "r_playfield": playfield(),
        "r_background": background(),
        "r_cabinet": cabinet(),
        "r_wall_x": straight_wall(src("wall_x.obj"), "A wall across the tray, centred on its node."),
        "r_wall_z": straight_wall(src("wall_z.obj"), "A wall along the tray, centred on its node."),
        "r_lane_wall": wall(src("lane_wall.obj"), "The plunger lane's inner wall: a steel rail.", "steel"),
        "r_deflector": wall(src("deflector.obj"), "The steel deflector at the top of the plunger lane.", "steel"),
        "r_guide": wall(src("guide.obj"), "An inlane guide: a steel rail along x centred on its node.", "steel"),
        "r_sling_up": sling(src("sling_up.obj"), "A slingshot half as sling_up.obj: the face rubber, plastic behind."),
        "r_sling_down": sling(src("sling_down.obj"), "A slingshot half as sling_down.obj: the face rubber, plastic behind."),
        "r_flipper": flipper(),
        "r_bumper": bumper(),
        "r_target": target(),
        "r_ball": sphere(0.0135, 8, 16, "The ball: a sphere of the physics' ball radius.", "steel"),
        "r_shadow": shadow(),
        "r_dmd": display(DISPLAY_WIDTH),
        "r_dmd_case": display_back(DISPLAY_WIDTH),
    }
    for name, mesh in meshes.items():
        mesh.write(os.path.join(out, name + ".obj"))


if __name__ == "__main__":
    main()
