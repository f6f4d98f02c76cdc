#include "platform/Adler32.h"
#include "platform/Png.h"

#include "support/Command.h"
#include "support/TestBytes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using Rv::Platform::decodePng;
using Rv::Platform::encodePng;
using Rv::Platform::Image;
using Rv::Platform::readPng;
using Rv::Platform::writePng;

namespace {

// The test picture, the same formula in C++ and in the Python checks.
u8 patternByte(int x, int y, int c) { return u8((x * 31 + y * 17 + c * 71 + x * y) % 256); }
const char kPythonPattern[] = "def pattern(x, y, c): return (x * 31 + y * 17 + c * 71 + x * y) % 256\n";

std::vector<u8> pattern(int w, int h) {
  std::vector<u8> rgba(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) rgba[(size_t(y) * w + x) * 4 + c] = patternByte(x, y, c);
  return rgba;
}

Rv::StaticArray<const u8> view(const std::string& bytes) {
  return {reinterpret_cast<const u8*>(bytes.data()), s32(bytes.size())};
}

// Checks a written file independently: chunk layout and CRCs, IHDR fields,
// the zlib stream (stored blocks, Adler-32) and every pixel.
std::string checkWithPython(const std::string& path, int w, int h) {
  std::string program = std::string("import struct, zlib\n") + kPythonPattern +
                        "W, H = " + std::to_string(w) + ", " + std::to_string(h) + "\n" +
                        "data = open(" + "'" + path + "', 'rb').read()\n" + R"(
assert data[:8] == b'\x89PNG\r\n\x1a\n', 'signature'
pos, chunks = 8, []
while pos < len(data):
    length, = struct.unpack('>I', data[pos:pos + 4])
    kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
    crc, = struct.unpack('>I', data[pos + 8 + length:pos + 12 + length])
    assert zlib.crc32(kind + body) == crc, 'CRC of %r' % kind
    chunks.append((kind, body))
    pos += 12 + length
assert pos == len(data), 'trailing bytes'
kinds = [k for k, _ in chunks]
assert kinds[0] == b'IHDR' and kinds[-1] == b'IEND' and set(kinds[1:-1]) == {b'IDAT'}, kinds
assert chunks[-1][1] == b''
assert struct.unpack('>IIBBBBB', chunks[0][1]) == (W, H, 8, 6, 0, 0, 0), chunks[0][1]
stream = b''.join(b for k, b in chunks if k == b'IDAT')
cmf, flg = stream[0], stream[1]
assert cmf & 15 == 8 and (cmf * 256 + flg) % 31 == 0 and not flg & 32
# Only stored blocks, each of at most 65535 bytes, the last one final.
at, blocks, final = 2, 0, False
while not final:
    header = stream[at]
    assert header >> 1 & 3 == 0, 'block type'
    final = bool(header & 1)
    n, nn = struct.unpack('<HH', stream[at + 1:at + 5])
    assert n ^ 0xFFFF == nn
    at += 5 + n
    blocks += 1
assert len(stream) == at + 4
raw = zlib.decompress(stream)
assert struct.unpack('>I', stream[-4:])[0] == zlib.adler32(raw)
stride = 1 + 4 * W
assert len(raw) == H * stride
for y in range(H):
    assert raw[y * stride] == 0, 'filter of row %d' % y
    row = raw[y * stride + 1:(y + 1) * stride]
    assert row == bytes(pattern(x, y, c) for x in range(W) for c in range(4)), 'row %d' % y
print(blocks)
)";
  return rvtest::runPython(program);
}

}  // namespace

TEST(Adler32, MatchesZlib) {
  std::vector<int> lengths = {0, 1, 2, 15, 16, 255, 5551, 5552, 5553, 11104, 65536, 100000};
  std::vector<std::string> blocks;
  std::string program = "import zlib\n";
  for (size_t i = 0; i < lengths.size(); ++i) {
    // Runs of 0xFF drive the sums as high as they go.
    std::string block = i % 2 ? std::string(size_t(lengths[i]), '\xff') : rvtest::randomBytes(lengths[i], u32(i));
    program += "print(zlib.adler32(bytes.fromhex('" + rvtest::toHex(block) + "')))\n";
    blocks.push_back(block);
  }
  std::istringstream lines(rvtest::runPython(program));
  for (const std::string& block : blocks) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(Rv::Platform::adler32(block.data(), s64(block.size())), u32(std::stoul(line))) << block.size();
  }
  // Continuing from a running value equals one pass over the whole.
  const std::string whole = rvtest::randomBytes(20000, 99);
  const u32 part = Rv::Platform::adler32(whole.data(), 7000);
  EXPECT_EQ(Rv::Platform::adler32(whole.data() + 7000, 13000, part), Rv::Platform::adler32(whole.data(), 20000));
  EXPECT_EQ(Rv::Platform::adler32(nullptr, 0), 1u);
}

// Sizes around the 65535-byte stored block: 1092 * 4 + 1 = 4369 bytes a row,
// and 15 rows fill exactly one block.
TEST(PngWriter, WritesFilesThatPythonReads) {
  const struct {
    int w, h, blocks;
  } cases[] = {{1, 1, 1}, {5, 3, 1}, {1092, 15, 1}, {1092, 16, 2}, {150, 240, 3}};
  const std::string dir = rvtest::testTempDir();
  for (const auto& c : cases) {
    const std::vector<u8> rgba = pattern(c.w, c.h);
    const std::string path = dir + "/p" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png";
    ASSERT_TRUE(writePng(path.c_str(), c.w, c.h, rgba.data()));
    EXPECT_EQ(checkWithPython(path, c.w, c.h), std::to_string(c.blocks) + "\n") << path;

    Image image;
    const char* error = nullptr;
    ASSERT_TRUE(readPng(path.c_str(), image, &error)) << error;
    EXPECT_STREQ(error, "");
    EXPECT_EQ(image.width, c.w);
    EXPECT_EQ(image.height, c.h);
    ASSERT_EQ(image.rgba.count(), s32(rgba.size()));
    EXPECT_EQ(0, std::memcmp(image.rgba.items(), rgba.data(), rgba.size())) << path;
  }
}

TEST(PngWriter, RefusesBadInput) {
  const std::vector<u8> rgba = pattern(2, 2);
  Rv::DynamicArray<u8> out;
  EXPECT_FALSE(encodePng(0, 2, rgba.data(), out));
  EXPECT_FALSE(encodePng(2, -1, rgba.data(), out));
  EXPECT_FALSE(encodePng(2, 2, nullptr, out));
  EXPECT_FALSE(encodePng(40000, 40000, rgba.data(), out));  // beyond 2 GiB
  EXPECT_EQ(out.count(), 0);
  const std::string dir = rvtest::testTempDir();
  EXPECT_FALSE(writePng((dir + "/no/such/folder/a.png").c_str(), 2, 2, rgba.data()));
}

// Every shortened file and every single changed byte is refused cleanly.
TEST(PngReader, RefusesTruncatedAndDamagedFiles) {
  const std::vector<u8> rgba = pattern(3, 2);
  Rv::DynamicArray<u8> file;
  ASSERT_TRUE(encodePng(3, 2, rgba.data(), file));
  std::string bytes(reinterpret_cast<const char*>(file.items()), size_t(file.count()));
  Image image;
  ASSERT_TRUE(decodePng(view(bytes), image));
  for (size_t n = 0; n < bytes.size(); ++n) {
    // A copy of exactly n bytes, so that the sanitizer sees any overread.
    std::vector<u8> prefix(bytes.begin(), bytes.begin() + long(n));
    const char* error = nullptr;
    EXPECT_FALSE(decodePng(Rv::StaticArray<const u8>(prefix.data(), s32(n)), image, &error)) << n;
    EXPECT_STRNE(error, "");
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.rgba.count(), 0);
  }
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::string damaged = bytes;
    damaged[i] = char(damaged[i] ^ 0x10);
    EXPECT_FALSE(decodePng(view(damaged), image)) << "byte " << i;
  }
  const char* error = nullptr;
  EXPECT_FALSE(readPng((rvtest::testTempDir() + "/missing.png").c_str(), image, &error));
  EXPECT_STREQ(error, "cannot read the file");
}

// Files made by Python with valid CRCs but content the reader must refuse
// or accept, each with the reason it gives.
TEST(PngReader, ChecksTheContentOfWellFormedChunks) {
  const std::string dir = rvtest::testTempDir();
  const std::string program = std::string("import struct, zlib, os\n") + "DIR = '" + dir + "'\n" + R"(
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
def ihdr(w, h, depth=8, colour=6, interlace=0):
    return chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, depth, colour, 0, 0, interlace))
def png(*chunks):
    return b'\x89PNG\r\n\x1a\n' + b''.join(chunks) + chunk(b'IEND', b'')
rows = b'\x00' + bytes(8) + b'\x00' + bytes(8)  # 2x2 RGBA
stored = zlib.compress(rows, 0)
bad_adler = stored[:-1] + bytes([stored[-1] ^ 1])
files = {
    'good': png(ihdr(2, 2), chunk(b'IDAT', stored)),
    'split_idat': png(ihdr(2, 2), chunk(b'IDAT', stored[:3]), chunk(b'tEXt', b'a\x00b'),
                      chunk(b'IDAT', stored[3:])),
    'compressed': png(ihdr(2, 2), chunk(b'IDAT', zlib.compress(rows, 9))),
    'bad_adler': png(ihdr(2, 2), chunk(b'IDAT', bad_adler)),
    'wrong_size': png(ihdr(3, 2), chunk(b'IDAT', stored)),
    'depth16': png(ihdr(2, 2, depth=16), chunk(b'IDAT', stored)),
    'palette': png(ihdr(2, 2, colour=3), chunk(b'IDAT', stored)),
    'interlaced': png(ihdr(2, 2, interlace=1), chunk(b'IDAT', stored)),
    'zero_width': png(ihdr(0, 2), chunk(b'IDAT', stored)),
    'huge': png(ihdr(0x7FFFFFFF, 0x7FFFFFFF), chunk(b'IDAT', stored)),
    'no_header': png(chunk(b'IDAT', stored)),
    'two_headers': png(ihdr(2, 2), ihdr(2, 2), chunk(b'IDAT', stored)),
    'critical': png(ihdr(2, 2), chunk(b'ABCD', b''), chunk(b'IDAT', stored)),
    'filter7': png(ihdr(2, 2), chunk(b'IDAT', zlib.compress(b'\x07' + bytes(8) + b'\x00' + bytes(8), 0))),
    'no_end': (b'\x89PNG\r\n\x1a\n' + ihdr(2, 2) + chunk(b'IDAT', stored)),
}
for name, data in files.items():
    open(os.path.join(DIR, name + '.png'), 'wb').write(data)
)";
  rvtest::runPython(program);
  const struct {
    const char* name;
    const char* error;  // null: reads
  } cases[] = {
      {"good", nullptr},
      {"split_idat", nullptr},
      {"compressed", "compressed deflate blocks are not supported"},
      {"bad_adler", "Adler-32"},
      {"wrong_size", "does not match the image size"},
      {"depth16", "only 8-bit RGB and RGBA"},
      {"palette", "only 8-bit RGB and RGBA"},
      {"interlaced", "interlaced"},
      {"zero_width", "size is invalid"},
      {"huge", "too large"},
      {"no_header", "does not start with IHDR"},
      {"two_headers", "second IHDR"},
      {"critical", "unknown critical chunk"},
      {"filter7", "row filter"},
      {"no_end", "truncated"},
  };
  for (const auto& c : cases) {
    Image image;
    const char* error = nullptr;
    const bool ok = readPng((dir + "/" + c.name + ".png").c_str(), image, &error);
    if (!c.error) {
      EXPECT_TRUE(ok) << c.name << ": " << error;
      EXPECT_EQ(image.width, 2);
      EXPECT_EQ(image.rgba.count(), 16);
    } else {
      EXPECT_FALSE(ok) << c.name;
      EXPECT_NE(std::string(error).find(c.error), std::string::npos) << c.name << ": " << error;
    }
  }
}

// RGB and RGBA rows with every filter type, filtered by Python.
TEST(PngReader, UndoesEveryRowFilter) {
  const int w = 7, h = 10;
  const std::string dir = rvtest::testTempDir();
  const std::string program = std::string("import struct, zlib\n") + kPythonPattern + "DIR = '" + dir +
                              "'\nW, H = " + std::to_string(w) + ", " + std::to_string(h) + R"(
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)
def filtered(kind, row, prior, bpp):
    out = []
    for i, x in enumerate(row):
        a = row[i - bpp] if i >= bpp else 0
        b = prior[i]
        c = prior[i - bpp] if i >= bpp else 0
        predictor = [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]
        out.append((x - predictor) % 256)
    return bytes([kind] + out)
for colour, bpp in ((2, 3), (6, 4)):
    raw, prior = b'', bytes(W * bpp)
    for y in range(H):
        row = bytes(pattern(x, y, c) for x in range(W) for c in range(bpp))
        raw += filtered(y % 5, row, prior, bpp)
        prior = row
    data = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', W, H, 8, colour, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 0)) + chunk(b'IEND', b''))
    open('%s/c%d.png' % (DIR, colour), 'wb').write(data)
)";
  rvtest::runPython(program);
  const std::vector<u8> expected = pattern(w, h);
  for (int colour : {2, 6}) {
    Image image;
    const char* error = nullptr;
    ASSERT_TRUE(readPng((dir + "/c" + std::to_string(colour) + ".png").c_str(), image, &error)) << error;
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    for (int i = 0; i < w * h * 4; ++i) {
      const u8 want = (colour == 2 && i % 4 == 3) ? 255 : expected[size_t(i)];
      ASSERT_EQ(image.rgba[i], want) << "colour type " << colour << " byte " << i;
    }
  }
}
