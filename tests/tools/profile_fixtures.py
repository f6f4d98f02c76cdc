#!/usr/bin/env python3
"""Profile files (profile.dat) for the profile tests, built independently of
the game's code with struct and zlib.crc32.

  profile_fixtures.py write DIR    writes every fixture as DIR/<name>.dat
  profile_fixtures.py decode FILE  prints the header and the sections of a
                                   file the game wrote, one line each
"""
import os
import struct
import sys
import zlib

SECTIONED = 0xFFFFFFFF


def section(sid, body):
    return struct.pack('<HI', sid, len(body)) + body


def node(best=0, flags=0, data=b'', scores=()):
    """One table node: scores are (score, name) with at most 3 characters."""
    out = struct.pack('<qHI', best, flags, len(data)) + data + struct.pack('<B', len(scores))
    for score, name in scores:
        units = [ord(c) for c in name][:3] + [0, 0, 0]
        out += struct.pack('<q3H', score, *units[:3])
    return out


def tables_body(nodes=None, version=1):
    nodes = nodes or {}
    return struct.pack('<H', version) + b''.join(nodes.get(i, node()) for i in range(64))


def flags_body(word=0):
    return struct.pack('<I', word)


def arcade_body(trail=1, igc=1, popup=1, major=1000000, version=1):
    return struct.pack('<HBBii', version, trail, igc, popup, major)


def sfx_body(volumes=(0.5, 0.5, 0.5), version=1):
    return struct.pack('<H3f', version, *volumes)


def settings3d_body(switch=1, value=1.0, version=1):
    return struct.pack('<HBf', version, switch, value)


def hud_body(x=1, y=1, layout=24592, version=1):
    return struct.pack('<HBBH', version, x, y, layout)


def control_body(codes=(9, 13, 12, 0, 1, 15, 15, 0), sensitivity=0.5, second=1, first=0, version=2):
    return struct.pack('<H8BfBB', version, *codes, sensitivity, second, first)


def account_body(value=0, tip=0, count=0, user=-1, orientation=0, rating=0, version=2):
    body = struct.pack('<HQQq', version, value, tip | (count << 32), user)
    if version != 1:
        body += struct.pack('<BB', orientation, rating)
    return body


def pending_body(entries=(), count=None):
    count = len(entries) if count is None else count
    return struct.pack('<HB', 1, count) + b''.join(struct.pack('<iq', k, s) for k, s in entries)


def default_sections(**bodies):
    """The sections in the game's file order; keyword arguments replace a
    body (tables, flags, arcade, sfx, d3, hud, control, account, pending)."""
    order = [(0, 'tables', tables_body), (2, 'flags', flags_body), (3, 'arcade', arcade_body),
             (4, 'sfx', sfx_body), (5, 'd3', settings3d_body), (7, 'hud', hud_body),
             (8, 'control', control_body), (16, 'account', account_body), (12, 'pending', pending_body)]
    return [(sid, bodies[name] if name in bodies else make()) for sid, name, make in order]


def framed(data, trailing=b'', crc=None, length=None):
    """The 8-byte header over data (marker and sections or legacy body)."""
    value = zlib.crc32(data) & 0xFFFFFFFF if crc is None else crc
    return struct.pack('<II', len(data) if length is None else length, value) + data + trailing


def sectioned(sections, trailing=b''):
    data = struct.pack('<I', SECTIONED) + b''.join(section(sid, body) for sid, body in sections)
    return framed(data, trailing)


def legacy_body(version, options=0x10, tip=(0, 0), user=-1, tables=None, codes=(1, 2, 3, 4, 5, 6, 7),
                sensitivity=0.25, volumes=(0.1, 0.2, 0.3), safe=(3, 4), layout=0x1234):
    """The legacy form after its version; tables maps an index (0 to 44) to
    (best, flags, [(name, score)], data)."""
    tables = tables or {}
    out = b'\x5a' * 12 + struct.pack('<I', 0x5a5a5a5a)
    out += bytes(codes[:5]) + struct.pack('<f', sensitivity) + b'\x00' + bytes(codes[5:7])
    out += struct.pack('<3f', *volumes) + b'\x00' + struct.pack('<I', options)
    out += struct.pack('<BBH', safe[0], safe[1], layout) + struct.pack('<I', 0) + b'\x00' * 16
    if version > 10:
        out += struct.pack('<Q', tip[0] | (tip[1] << 32))
    out += struct.pack('<q', user) + b'\x00' * 32
    for t in range(45):
        best, flags, scores, data = tables.get(t, (0, 0, [], b''))
        out += struct.pack('<qqIB', best, 0, flags, len(scores))
        for name, score in scores:
            raw = name.encode('utf-16-le')
            out += struct.pack('<B', len(raw)) + raw + struct.pack('<q', score)
        out += struct.pack('<I', len(data)) + data
    return out


def headerless_legacy(version, **kw):
    out = struct.pack('<I', version) + legacy_body(version, **kw)
    # The u32 at offset 4 must not pass for the CRC of the "L" bytes behind it.
    assert zlib.crc32(out[8:8 + version]) & 0xFFFFFFFF != struct.unpack_from('<I', out, 4)[0]
    return out


def headed_legacy(version, **kw):
    return framed(struct.pack('<I', version) + legacy_body(version, **kw))


LEGACY_TABLES = {0: (4242, 0x12, [('AB', 300), ('C', 200)], b'xyz'), 44: (9, 0, [], b'')}


DEMO_TABLE = 60


def demo_low_scores():
    """A profile whose local high scores for the demo table are ten low
    ones (1,000 down to 100): any finished game on the demo makes the list."""
    scores = [(1000 - 100 * i, 'LO%d' % i) for i in range(10)]
    return sectioned(default_sections(tables=tables_body({DEMO_TABLE: node(scores=scores)})))


def fixtures():
    f = {}
    # Wrong CRC, L = 300 (above the headerless limit): refused.
    data = struct.pack('<I', SECTIONED) + b'\x00' * 296
    f['crc_bad_300'] = framed(data, crc=(zlib.crc32(data) + 1) & 0xFFFFFFFF, trailing=b'\x00' * 20)
    # Legacy files: without header (versions 7 and 11), with header.
    f['legacy_v7'] = headerless_legacy(7, tip=(5, 2), user=1234, tables=LEGACY_TABLES)
    f['legacy_v11'] = headerless_legacy(11, tip=(5, 2), user=1234, tables=LEGACY_TABLES)
    f['legacy_header_v11'] = headed_legacy(11, tip=(6, 3), user=99, tables=LEGACY_TABLES)
    f['legacy_options_114'] = headerless_legacy(7, options=0xABCD0114)
    f['legacy_options_0'] = headerless_legacy(7, options=0)
    f['legacy_truncated'] = headerless_legacy(7, tables=LEGACY_TABLES)[:-40]
    # A name of an odd byte count keeps its whole characters.
    f['legacy_long_names'] = headerless_legacy(
        7, tables={1: (1, 0, [('ABCDE', 10)] + [('N%d' % i, 100 - i) for i in range(11)], b'')})
    # Sectioned files.
    f['unknown_section'] = sectioned(default_sections()[:7] + [(9, b'\x01\x02\x03\x04\x05')] +
                                     default_sections(account=account_body(user=4711))[7:])
    f['marker_only'] = sectioned([])
    f['control_v1'] = sectioned(default_sections(control=control_body(codes=(1,) * 8, version=1),
                                                 hud=hud_body(x=5)))
    f['account_v1'] = sectioned(default_sections(account=account_body(value=8, tip=3, count=1, user=77,
                                                                       version=1)))
    f['twelve_scores'] = sectioned(default_sections(
        tables=tables_body({5: node(best=12, scores=[(1000 - i, 'P%d' % i) for i in range(12)])})))
    f['bool_two'] = sectioned(default_sections(arcade=arcade_body(trail=2, igc=1), d3=settings3d_body(switch=2)))
    f['flags_short'] = sectioned(default_sections(flags=b'\x07\x00', hud=hud_body(x=9)))
    f['arcade_zero'] = sectioned(default_sections(arcade=arcade_body(popup=5, major=0)))
    f['trailing_bytes'] = sectioned(default_sections(hud=hud_body(x=6)), trailing=b'\xff' * 7)
    f['header_end'] = struct.pack('<II', 0, 0)
    # Refused sectioned files.
    tail = struct.pack('<HI', 7, 40) + hud_body(x=2)
    f['section_past_end'] = framed(struct.pack('<I', SECTIONED) +
                                   b''.join(section(s, b) for s, b in default_sections()[:6]) + tail)
    f['table_data_past'] = sectioned(default_sections(
        tables=struct.pack('<H', 1) + struct.pack('<qHI', 1, 0, 5000) + b'\x00' * 10))
    f['scores_past'] = sectioned(default_sections(
        tables=struct.pack('<H', 1) + struct.pack('<qHIB', 1, 0, 0, 3) + b'\x00' * 20))
    f['table_nodes_short'] = sectioned(default_sections(tables=tables_body()[:-15]))
    f['pending_mismatch'] = sectioned(default_sections(pending=pending_body([(1, 2)], count=2)))
    f['pending_count_200'] = sectioned(default_sections(pending=pending_body([(7, 7)] * 200)))
    f['demo_low_scores'] = demo_low_scores()
    return f


def decode(path):
    data = open(path, 'rb').read()
    lines = ['length %d' % len(data)]
    length, crc = struct.unpack_from('<II', data, 0)
    lines.append('L %d' % length)
    lines.append('crc %s' % ('ok' if zlib.crc32(data[8:8 + length]) & 0xFFFFFFFF == crc else 'bad'))
    marker, = struct.unpack_from('<I', data, 8)
    lines.append('marker %08x' % marker)
    at = 12
    while at + 6 <= 8 + length:
        sid, size = struct.unpack_from('<HI', data, at)
        body = data[at + 6:at + 6 + size]
        if sid == 2:
            lines.append('section 2 size %d flags %08x' % (size, struct.unpack_from('<I', body)[0]))
        else:
            version, = struct.unpack_from('<H', body)
            text = 'section %d size %d version %d' % (sid, size, version)
            if sid == 0:
                nodes, pos = [], 2
                for i in range(64):
                    best, flags, d = struct.unpack_from('<qHI', body, pos)
                    pos += 14 + d
                    n = body[pos]
                    pos += 1
                    scores = [struct.unpack_from('<q3H', body, pos + 14 * k) for k in range(n)]
                    pos += 14 * n
                    if best or flags or d or n:
                        names = ','.join('%d:%s' % (s[0], ''.join(chr(c) for c in s[1:] if c)) for s in scores)
                        nodes.append('%d(best %d flags %d data %d scores %s)' % (i, best, flags, d, names))
                text += ' nodes ' + (' '.join(nodes) if nodes else '-')
            elif sid == 3:
                text += ' %d %d %d %d' % struct.unpack_from('<BBii', body, 2)
            elif sid == 4:
                text += ' %g %g %g' % struct.unpack_from('<3f', body, 2)
            elif sid == 5:
                text += ' %d %g' % struct.unpack_from('<Bf', body, 2)
            elif sid == 7:
                text += ' %d %d %d' % struct.unpack_from('<BBH', body, 2)
            elif sid == 8:
                v = struct.unpack_from('<8BfBB', body, 2)
                text += ' codes %s %g %d %d' % (','.join(str(c) for c in v[:8]), v[8], v[9], v[10])
            elif sid == 16:
                value, tip, user, orientation, rating = struct.unpack_from('<QQqBB', body, 2)
                text += ' %d %d/%d %d %d %d' % (value, tip & 0xFFFFFFFF, tip >> 32, user, orientation, rating)
            elif sid == 12:
                count = body[2]
                entries = [struct.unpack_from('<iq', body, 3 + 12 * k) for k in range(count)]
                text += ' count %d%s' % (count, ''.join(' %d=%d' % e for e in entries[:3]))
            lines.append(text)
        at += 6 + size
    print('\n'.join(lines))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == 'write':
        os.makedirs(sys.argv[2], exist_ok=True)
        for name, data in fixtures().items():
            with open(os.path.join(sys.argv[2], name + '.dat'), 'wb') as out:
                out.write(data)
    elif len(sys.argv) == 3 and sys.argv[1] == 'decode':
        decode(sys.argv[2])
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main()
