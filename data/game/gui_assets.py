"""The table GUI's generated texture: the picture-in-picture frame's
stand-in (4 x 4 opaque black, texpack's raw RGBA input), shown until the
view binds the off-screen buffer's texture."""
import struct
import sys

with open(sys.argv[1], "wb") as f:
    f.write(b"RGBA" + struct.pack("<II", 4, 4))
    f.write(bytes((0, 0, 0, 255)) * 16)
