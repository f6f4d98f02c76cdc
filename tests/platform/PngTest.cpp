/*
 * Checks the PNG writer and reader against decoders and encoders that share no code with them:
 * Python's zlib and struct, and ImageMagick. The writer's files are decoded by both tools and read
 * back by the reader. For the reader, Python builds small files, good and broken, in a temporary
 * folder, and ImageMagick writes its own forms of one picture. Pixels are compared as 8-bit RGBA,
 * top row first, so samples of other depths are brought to that form before the comparison. The
 * tests need python and ImageMagick's convert command to run.
 */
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
// Has to stay equal to patternByte above, since pixels made in one language are compared with
// those of the other. For example, x 1, y 1, c 2 gives 31 + 17 + 142 + 1 = 191 in both.
const char kPythonPattern[] = "def pattern(x, y, c): return (x * 31 + y * 17 + c * 71 + x * y) % 256\n";

// Four bytes a pixel, row after row with no padding. With w = 5, the alpha of pixel (2, 1) is at
// (1 * 5 + 2) * 4 + 3 = 31.
std::vector<u8> pattern(int w, int h) {
  std::vector<u8> rgba(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) rgba[(size_t(y) * w + x) * 4 + c] = patternByte(x, y, c);
  return rgba;
}

// Only points into the string, so the string must outlive the view and stay unchanged while it is
// used.
Rv::StaticArray<const u8> view(const std::string& bytes) {
  return {reinterpret_cast<const u8*>(bytes.data()), s32(bytes.size())};
}

// A Python decoder for any 8-bit RGBA PNG without interlace: it checks the
// chunk layout and CRCs and undoes every row filter.
const char kPythonDecoder[] = R"(
import struct, zlib
def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)
def decode_rgba8(data):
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
    w, h, depth, colour, method, filtering, interlace = struct.unpack('>IIBBBBB', chunks[0][1])
    assert (depth, colour, method, filtering, interlace) == (8, 6, 0, 0, 0), chunks[0][1]
    raw = zlib.decompress(b''.join(b for k, b in chunks if k == b'IDAT'))
    stride = 1 + 4 * w
    assert len(raw) == h * stride
    out, prior = b'', bytes(4 * w)
    for y in range(h):
        kind, row = raw[y * stride], bytearray(raw[y * stride + 1:(y + 1) * stride])
        for i in range(len(row)):
            a = row[i - 4] if i >= 4 else 0
            b = prior[i]
            c = prior[i - 4] if i >= 4 else 0
            row[i] = (row[i] + [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]) % 256
        out += bytes(row)
        prior = row
    return w, h, out
)";

// Checks a written file independently: chunk layout and CRCs, IHDR fields,
// the zlib stream and every pixel.
std::string checkWithPython(const std::string& path, int w, int h) {
  // The pieces are joined in order: the decoder and the pattern must be defined before the lines
  // that use them. The path goes between single quotes as it is, so it must not contain a quote or
  // a backslash.
  std::string program = std::string(kPythonDecoder) + kPythonPattern + "W, H = " + std::to_string(w) + ", " +
                        std::to_string(h) + "\n" + "data = open(" + "'" + path + "', 'rb').read()\n" + R"(
w, h, pixels = decode_rgba8(data)
assert (w, h) == (W, H)
assert pixels == bytes(pattern(x, y, c) for y in range(H) for x in range(W) for c in range(4))
print('ok')
)";
  // A failed assert ends the program before it prints, so the caller compares the output with
  // "ok\n".
  return rvtest::runPython(program);
}

// What ImageMagick decodes a file to, as 8-bit RGBA. Files of 16-bit
// samples are read at 16 bits and each sample rounded to the nearest of the
// 8-bit values (v * 255 / 65535): ImageMagick's own 8-bit output truncates.
std::string imageMagickPixels(const std::string& path, int depth = 8) {
  // The helper returns a string, so it cannot use ASSERT, which needs a void function. After a
  // failed command it goes on with whatever output there is, and the caller's comparison fails
  // too.
  std::string pixels;
  // The order MSB puts the high byte of a 16-bit sample first, as the loop below expects.
  EXPECT_EQ(rvtest::runCommand("convert " + rvtest::shellQuote(path) + " -depth " + std::to_string(depth) +
                                   " -endian MSB rgba:-",
                               pixels),
            0)
      << path;
  if (depth == 8) return pixels;
  std::string reduced;
  // Two bytes make one sample, so the result is half as long as the output.
  for (size_t i = 0; i + 1 < pixels.size(); i += 2) {
    // The casts to u8 matter where char is signed: a byte from 0x80 up would otherwise be extended
    // with ones and spoil the sum.
    const u32 v = u32(u8(pixels[i])) << 8 | u8(pixels[i + 1]);
    // Adding 32767, half of the divisor, rounds to the nearest value. A sample of 255 gives (65025
    // + 32767) / 65535 = 1, where dropping the low byte would give 0. The largest product, 65535 *
    // 255, still fits in 32 bits.
    reduced += char((v * 255 + 32767) / 65535);
  }
  return reduced;
}

}  // namespace

// From one pixel to images whose compressed data spans several IDAT chunks.
TEST(PngWriter, WritesFilesThatPythonAndImageMagickRead) {
  // The sizes of 1092 stand on both sides of a limit. A row takes 1 filter byte + 1092 * 4 = 4369
  // bytes, so 15 rows make exactly 65535, the most one stored deflate block can hold, and 16 rows
  // make 69904. The 150 x 240 image has 144240 bytes and needs more than two such blocks.
  const struct {
    int w, h;
  } cases[] = {{1, 1}, {5, 3}, {1092, 15}, {1092, 16}, {150, 240}};
  const std::string dir = rvtest::testTempDir();
  for (const auto& c : cases) {
    const std::vector<u8> rgba = pattern(c.w, c.h);
    const std::string path = dir + "/p" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png";
    ASSERT_TRUE(writePng(path.c_str(), c.w, c.h, rgba.data()));
    EXPECT_EQ(checkWithPython(path, c.w, c.h), "ok\n") << path;
    // ImageMagick's output is in the same RGBA order as pattern, so the two can be compared byte
    // for byte.
    EXPECT_EQ(imageMagickPixels(path), std::string(rgba.begin(), rgba.end())) << path;

    Image image;
    const char* error = nullptr;
    ASSERT_TRUE(readPng(path.c_str(), image, &error)) << error;
    // Success sets the error to an empty text, not to null, which is why it can be printed and
    // compared without a check.
    EXPECT_STREQ(error, "");
    EXPECT_EQ(image.width, c.w);
    EXPECT_EQ(image.height, c.h);
    ASSERT_EQ(image.rgba.count(), s32(rgba.size()));
    EXPECT_EQ(0, std::memcmp(image.rgba.items(), rgba.data(), rgba.size())) << path;
  }
}

// The first four calls break one argument each: no width, a negative height, no pixels, too many
// pixels.
TEST(PngWriter, RefusesBadInput) {
  const std::vector<u8> rgba = pattern(2, 2);
  Rv::DynamicArray<u8> out;
  EXPECT_FALSE(encodePng(0, 2, rgba.data(), out));
  EXPECT_FALSE(encodePng(2, -1, rgba.data(), out));
  EXPECT_FALSE(encodePng(2, 2, nullptr, out));
  // The buffer holds only 16 bytes while the claimed size is 40000 * 40000 * 4 = 6.4 billion, so
  // the size has to be refused before a pixel is read. The product does not fit in 32 bits either.
  EXPECT_FALSE(encodePng(40000, 40000, rgba.data(), out));  // beyond 2 GiB
  // All the calls above share this array, so one check shows that none of them left bytes in it.
  EXPECT_EQ(out.count(), 0);
  const std::string dir = rvtest::testTempDir();
  // The picture itself is valid here, so only the missing folder can make this fail.
  EXPECT_FALSE(writePng((dir + "/no/such/folder/a.png").c_str(), 2, 2, rgba.data()));
}

// Every shortened file and every single changed byte is refused cleanly.
TEST(PngReader, RefusesTruncatedAndDamagedFiles) {
  const std::vector<u8> rgba = pattern(3, 2);
  Rv::DynamicArray<u8> file;
  ASSERT_TRUE(encodePng(3, 2, rgba.data(), file));
  std::string bytes(reinterpret_cast<const char*>(file.items()), size_t(file.count()));
  Image image;
  // The whole file must decode first, otherwise the failures below would prove nothing. It also
  // leaves a 3 x 2 picture in image, which the first failed decode has to clear.
  ASSERT_TRUE(decodePng(view(bytes), image));
  // Starts with the empty file and stops one byte short of the complete one.
  for (size_t n = 0; n < bytes.size(); ++n) {
    // A copy of exactly n bytes, so that the sanitizer sees any overread.
    std::vector<u8> prefix(bytes.begin(), bytes.begin() + long(n));
    const char* error = nullptr;
    EXPECT_FALSE(decodePng(Rv::StaticArray<const u8>(prefix.data(), s32(n)), image, &error)) << n;
    EXPECT_STRNE(error, "");
    // A failed decode leaves an empty image, not the old picture and not part of a new one.
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.rgba.count(), 0);
  }
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::string damaged = bytes;
    // Flips one bit, so the byte is sure to differ. The loop covers the signature, the lengths,
    // types and contents of the chunks, and their CRCs.
    damaged[i] = char(damaged[i] ^ 0x10);
    EXPECT_FALSE(decodePng(view(damaged), image)) << "byte " << i;
  }
  const char* error = nullptr;
  // A file that cannot be opened has its own message, apart from those about its content.
  EXPECT_FALSE(readPng((rvtest::testTempDir() + "/missing.png").c_str(), image, &error));
  EXPECT_STREQ(error, "cannot read the file");
}

// Files made by Python with valid CRCs but content the reader must refuse
// or accept, each with the reason libpng gives.
// A small file of zeros claims a large image: the side the caller takes is
// checked from the header, before any pixel memory (a 64 KB file would
// otherwise take 2 GiB).
TEST(PngReader, RefusesImagesAboveTheCallersSideFromTheHeader) {
  // The large file is 1-bit grey, where a row takes 1 + 2897 bytes, so about 67 MB of zeros are
  // compressed row by row into a small file. As RGBA it would take 23170 * 23170 * 4 = 2147395600
  // bytes, just under 2 GiB, so a limit at 2 GiB alone would let it through.
  const std::string dir = rvtest::testTempDir();
  rvtest::runPython("DIR = '" + dir + "'\n" + R"(
import struct, zlib
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
def grey1(name, w, h):
    data = zlib.compressobj(9)
    idat = b''.join(data.compress(bytes(1 + (w + 7) // 8)) for _ in range(h)) + data.flush()
    open(DIR + '/' + name, 'wb').write(b'\x89PNG\r\n\x1a\n' +
        chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 1, 0, 0, 0, 0)) + chunk(b'IDAT', idat) + chunk(b'IEND', b''))
grey1('bomb.png', 23170, 23170)
grey1('small.png', 5, 3)
)");
  const struct {
    const char* file;
    s32 maxSide;  // 0: the default
    // An empty text means that the file is read.
    const char* error;
  } cases[] = {
      {"bomb.png", 0, "the image is 23170 x 23170 pixels; at most 16384 a side are read"},
      {"bomb.png", 4096, "the image is 23170 x 23170 pixels; at most 4096 a side are read"},
      {"small.png", 4, "the image is 5 x 3 pixels; at most 4 a side are read"},
      {"small.png", 5, ""},
  };
  // The limit itself is allowed: small.png is 5 pixels wide and is refused at 4 but read at 5. For
  // a refused image the message names both its size and the limit in force, which is 16384 when
  // the caller gives none.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.maxSide));
    Image image;
    const char* error = nullptr;
    const std::string path = dir + "/" + c.file;
    // The 0 in the table is never passed on; it selects the call without the argument, so that the
    // default is what gets tested.
    const bool read = c.maxSide ? readPng(path.c_str(), image, &error, c.maxSide) : readPng(path.c_str(), image, &error);
    EXPECT_EQ(read, *c.error == '\0');
    EXPECT_STREQ(error, c.error);
    // The only case that reads is the 5 pixel wide one; a refusal leaves the width at 0.
    EXPECT_EQ(image.width, read ? 5 : 0);
  }
}

// Every chunk gets a correct CRC, so a refusal comes from what the chunks say or how they are
// ordered, not from the damage check.
TEST(PngReader, ChecksTheContentOfWellFormedChunks) {
  const std::string dir = rvtest::testTempDir();
  // The Python png() adds the signature and the end chunk but no header, so that files with no
  // header or with two can be built; no_end is put together by hand. The good data is 2 rows of 1
  // filter byte + 8 bytes, 18 in all. It is stored at level 0, and bad_adler changes the last byte
  // of the checksum that ends the zlib stream.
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
    'split_idat': png(ihdr(2, 2), chunk(b'tEXt', b'a\x00b'), chunk(b'IDAT', stored[:3]),
                      chunk(b'IDAT', stored[3:])),
    'interrupted_idat': png(ihdr(2, 2), chunk(b'IDAT', stored[:3]), chunk(b'tEXt', b'a\x00b'),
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
  // Several cases fail because the header asks for more than the 18 bytes there are: wrong_size
  // needs 2 * 13 = 26, depth16 needs 2 * 17 = 34, and interlaced needs 5 + 5 + 9 = 19 for its
  // three passes that are not empty. In interrupted_idat the text chunk ends the image data after
  // 3 bytes, while split_idat has the same pieces next to each other and reads. The unknown chunk
  // ABCD is refused because a capital first letter marks a chunk a reader may not skip. Row
  // filters go from 0 to 4, so 7 is bad.
  const struct {
    const char* name;
    const char* error;  // null: reads
  } cases[] = {
      {"good", nullptr},
      {"split_idat", nullptr},
      {"compressed", nullptr},
      {"interrupted_idat", "Not enough image data"},
      {"bad_adler", "incorrect data check"},
      {"wrong_size", "Not enough image data"},
      {"depth16", "Not enough image data"},
      {"palette", "Missing PLTE"},
      {"interlaced", "Not enough image data"},
      {"zero_width", "Invalid IHDR"},
      {"huge", "Invalid IHDR"},
      {"no_header", "Missing IHDR"},
      {"two_headers", "IHDR: out of place"},
      {"critical", "unhandled critical chunk"},
      {"filter7", "bad adaptive filter"},
      {"no_end", "truncated"},
  };
  for (const auto& c : cases) {
    Image image;
    const char* error = nullptr;
    const bool ok = readPng((dir + "/" + c.name + ".png").c_str(), image, &error);
    if (!c.error) {
      EXPECT_TRUE(ok) << c.name << ": " << error;
      EXPECT_EQ(image.width, 2);
      // 2 x 2 pixels of 4 bytes, also for the files whose data is split or compressed.
      EXPECT_EQ(image.rgba.count(), 16);
    } else {
      EXPECT_FALSE(ok) << c.name;
      // Only a part of the message is compared, so text around it, such as a chunk name, does not
      // matter.
      EXPECT_NE(std::string(error).find(c.error), std::string::npos) << c.name << ": " << error;
    }
  }
}

// RGB and RGBA rows with every filter type, filtered by Python.
TEST(PngReader, UndoesEveryRowFilter) {
  // Row y uses filter y % 5, so 10 rows use each of the five filters twice. A width of 7 gives
  // most pixels a left neighbour, which the Sub, Average and Paeth filters need.
  const int w = 7, h = 10;
  const std::string dir = rvtest::testTempDir();
  // Colour type 2 has 3 bytes a pixel and type 6 has 4, so the distance to the left neighbour
  // differs between the two files. Each row is filtered against the unfiltered row above it, and
  // the reader must in turn use the row it has already restored.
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
  // One expected picture serves both files, because the RGB file holds the first three channels of
  // the same pattern.
  const std::vector<u8> expected = pattern(w, h);
  for (int colour : {2, 6}) {
    Image image;
    const char* error = nullptr;
    ASSERT_TRUE(readPng((dir + "/c" + std::to_string(colour) + ".png").c_str(), image, &error)) << error;
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    for (int i = 0; i < w * h * 4; ++i) {
      // An RGB file has no alpha, and the reader fills it in as 255. Every fourth byte is
      // therefore not taken from the pattern for colour type 2.
      const u8 want = (colour == 2 && i % 4 == 3) ? 255 : expected[size_t(i)];
      // ASSERT stops at the first wrong byte: each restored byte feeds later ones, so one mistake
      // would bring a flood of messages.
      ASSERT_EQ(image.rgba[i], want) << "colour type " << colour << " byte " << i;
    }
  }
}

namespace {

// Writes PNG files the way editors do, with Python's zlib and struct: every
// colour type at every bit depth, palettes with and without transparency,
// tRNS colours, Adam7 interlacing, compression levels 0, 1, 6 and 9, every
// row filter, image data split over two IDAT chunks. Prints one line per
// file: name, bit depth, colour type, interlace.
const char kPythonFixtures[] = R"(
import struct, zlib, os, random
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)
def pack(samples, depth):
    if depth == 8:
        return bytes(samples)
    if depth == 16:
        return b''.join(struct.pack('>H', s) for s in samples)
    out, acc, bits = bytearray(), 0, 0
    for s in samples:
        acc, bits = (acc << depth) | s, bits + depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)
def filtered(rows, bpp):
    out, prior = b'', None
    for i, row in enumerate(rows):
        kind, above = i % 5, prior if prior is not None else bytes(len(row))
        f = []
        for j, x in enumerate(row):
            a = row[j - bpp] if j >= bpp else 0
            b = above[j]
            c = above[j - bpp] if j >= bpp else 0
            f.append((x - [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]) % 256)
        out += bytes([kind] + f)
        prior = row
    return out
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
W, H = 11, 9
def png(name, depth, colour, sample, interlace=0, level=6, plte=None, trns=None):
    bpp = max(1, CHANNELS[colour] * depth // 8)
    def rows(xs, ys):
        return [pack([v for x in xs for v in sample(x, y)], depth) for y in ys]
    if interlace:
        raw = b''
        for x0, y0, dx, dy in ADAM7:
            xs, ys = range(x0, W, dx), range(y0, H, dy)
            if len(xs) and len(ys):
                raw += filtered(rows(xs, ys), bpp)
    else:
        raw = filtered(rows(range(W), range(H)), bpp)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', W, H, depth, colour, 0, 0, interlace))
    data += chunk(b'gAMA', struct.pack('>I', 45455)) + chunk(b'tEXt', b'Software\x00a painting program')
    if plte:
        data += chunk(b'PLTE', plte)
    if trns:
        data += chunk(b'tRNS', trns)
    z = zlib.compress(raw, level)
    data += chunk(b'IDAT', z[:len(z) // 2]) + chunk(b'IDAT', z[len(z) // 2:]) + chunk(b'IEND', b'')
    open(os.path.join(DIR, name + '.png'), 'wb').write(data)
    print(name, depth, colour, interlace)
def grey(depth):
    return lambda x, y: ((x * 3 + y * 5) % (1 << depth),) if depth < 16 else ((x * 7919 + y * 10007) % 65536,)
def rgb(depth):
    m = 1 << depth
    return lambda x, y: ((x * 37 + y * 11) % m, (x * 5 + y * 101) % m, (x * y * 13 + 7) % m)
def with_alpha(f, depth):
    return lambda x, y: f(x, y) + (((x + 1) * (y + 2) * 29) % (1 << depth),)
random.seed(104)
for depth in (1, 2, 4, 8, 16):
    png('grey%d' % depth, depth, 0, grey(depth))
png('grey8_trns', 8, 0, grey(8), trns=struct.pack('>H', 13))
png('grey16_trns', 16, 0, grey(16), trns=struct.pack('>H', grey(16)(1, 1)[0]))
for depth in (8, 16):
    png('rgb%d' % depth, depth, 2, rgb(depth))
    png('grey_alpha%d' % depth, depth, 4, with_alpha(grey(depth), depth))
    png('rgba%d' % depth, depth, 6, with_alpha(rgb(depth), depth))
png('rgb8_trns', 8, 2, rgb(8), trns=struct.pack('>HHH', *rgb(8)(2, 3)))
png('rgb16_trns', 16, 2, rgb(16), trns=struct.pack('>HHH', *rgb(16)(2, 3)))
for depth in (1, 2, 4, 8):
    n = 1 << depth
    plte = bytes(random.randrange(256) for _ in range(3 * n))
    index = lambda x, y, n=n: ((x * 7 + y * 3) % n,)
    png('palette%d' % depth, depth, 3, index, plte=plte)
    png('palette%d_trns' % depth, depth, 3, index, plte=plte,
        trns=bytes(random.randrange(256) for _ in range(max(1, n // 2))))
png('interlaced_grey1', 1, 0, grey(1), interlace=1)
png('interlaced_palette4', 4, 3, lambda x, y: ((x + y) % 16,), interlace=1,
    plte=bytes(random.randrange(256) for _ in range(48)), trns=bytes([0, 128, 255]))
png('interlaced_rgb8', 8, 2, rgb(8), interlace=1)
png('interlaced_rgba16', 16, 6, with_alpha(rgb(16), 16), interlace=1)
for level in (0, 1, 6, 9):
    png('level%d' % level, 8, 6, with_alpha(rgb(8), 8), level=level)
)";

// An 11x9 RGBA picture with every alpha from 0 up, as raw bytes.
std::string sourcePicture() {
  // The same bytes as pattern(11, 9), 11 * 9 * 4 = 396 of them, but in a string as writeFile takes
  // it. The size must match the 11 x 9 that expectImageMagickPixels checks.
  std::string rgba;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 11; ++x)
      for (int c = 0; c < 4; ++c) rgba += char(patternByte(x, y, c));
  return rgba;
}

// What a file is meant to be. The name has no folder or ending, and the three numbers are as the
// PNG header stores them: depth in bits per sample, colour type, and 1 for Adam7.
struct Fixture {
  std::string name;
  int depth, colour, interlace;
};

// Reads "name depth colour interlace" lines.
std::vector<Fixture> fixtureList(const std::string& lines) {
  // Reading stops at the first entry that does not parse, without an error. A failed Python run
  // thus shows up as a short list, which is why the caller checks the count.
  std::vector<Fixture> out;
  std::istringstream in(lines);
  Fixture f;
  while (in >> f.name >> f.depth >> f.colour >> f.interlace) out.push_back(f);
  return out;
}

// Decodes every fixture and compares its pixels with ImageMagick's, after
// checking that the file is of the kind the case is about.
void expectImageMagickPixels(const std::string& dir, const std::vector<Fixture>& fixtures) {
  // Both users of this function make pictures of 11 x 9. A failed ASSERT leaves this function
  // only, so the remaining fixtures are skipped while the calling test goes on.
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    const std::string path = dir + "/" + f.name + ".png";
    const std::string file = rvtest::readFile(path);
    // The 8 byte signature and the whole header chunk, 4 + 4 + 13 + 4 bytes, make 33. The size is
    // checked first so that the fixed offsets below are inside the file.
    ASSERT_GT(file.size(), 33u);
    // The header's content starts at 16 with 4 bytes each for width and height, so the depth is at
    // 24, the colour type at 25 and the interlace method at 28. An encoder may pick another form
    // than the one asked for, and the case would then pass without testing its subject.
    EXPECT_EQ(u8(file[24]), f.depth);
    EXPECT_EQ(u8(file[25]), f.colour);
    EXPECT_EQ(u8(file[28]), f.interlace);
    Image image;
    const char* error = nullptr;
    ASSERT_TRUE(readPng(path.c_str(), image, &error)) << error;
    EXPECT_EQ(image.width, 11);
    EXPECT_EQ(image.height, 9);
    // For 16-bit files the helper does the reduction to 8 bits itself; the other depths are
    // already expanded to 8 bits by ImageMagick.
    const std::string expected = imageMagickPixels(path, f.depth == 16 ? 16 : 8);
    ASSERT_EQ(expected.size(), size_t(image.rgba.count()));
    // Compared as hex so that a difference can be read in the test output.
    EXPECT_EQ(rvtest::toHex(image.rgba.items(), size_t(image.rgba.count())), rvtest::toHex(expected));
  }
}

}  // namespace

TEST(PngReader, ReadsEveryColourTypeDepthAndInterlace) {
  const std::string dir = rvtest::testTempDir();
  // The program writes the files and prints one line for each, so the list of fixtures comes from
  // the files really made. The line with DIR has to come first, as the program uses it.
  const std::vector<Fixture> fixtures = fixtureList(rvtest::runPython("DIR = '" + dir + "'\n" + kPythonFixtures));
  // 7 grey files, 8 with RGB, grey with alpha or RGBA, 8 with palettes, 4 interlaced ones and 4
  // for the compression levels. Change the number when the Python program gains or loses a file;
  // it also catches a run that stopped early.
  ASSERT_EQ(fixtures.size(), 31u);
  expectImageMagickPixels(dir, fixtures);
}

// The files ImageMagick itself writes from one picture: its palette,
// grey, 16-bit and interlaced forms and its compression levels.
TEST(PngReader, ReadsWhatImageMagickWrites) {
  const std::string dir = rvtest::testTempDir();
  rvtest::writeFile(dir + "/source.rgba", sourcePicture());
  // Raw pixels have no header, so size and depth must be given before the file name.
  const std::string source = "-size 11x9 -depth 8 rgba:" + rvtest::shellQuote(dir + "/source.rgba");
  const struct {
    const char* name;
    // Each entry ends in the prefix that selects the output format, and the file name is attached
    // to it without a space. The options are not quoted, because the shell has to split them into
    // words. For PNG output the tens of -quality give the zlib level: 5 is level 0, 15 is level 1
    // and 95 is level 9. The grey cases force the colour type, as ImageMagick may otherwise choose
    // one itself.
    const char* options;
    int depth, colour, interlace;
  } cases[] = {
      {"im_rgba", "PNG32:", 8, 6, 0},
      {"im_rgb", "PNG24:", 8, 2, 0},
      {"im_rgb16", "PNG48:", 16, 2, 0},
      {"im_rgba16", "PNG64:", 16, 6, 0},
      {"im_palette", "-colors 40 PNG8:", 8, 3, 0},
      {"im_grey", "-colorspace Gray -define png:color-type=0 -define png:bit-depth=8 PNG:", 8, 0, 0},
      {"im_grey_alpha", "-colorspace Gray -define png:color-type=4 PNG:", 8, 4, 0},
      {"im_interlaced", "-interlace PNG PNG32:", 8, 6, 1},
      {"im_level0", "-quality 5 PNG32:", 8, 6, 0},
      {"im_level1", "-quality 15 PNG32:", 8, 6, 0},
      {"im_level9", "-quality 95 PNG32:", 8, 6, 0},
  };
  std::vector<Fixture> fixtures;
  for (const auto& c : cases) {
    std::string output;
    // Error output is sent to the same stream, so that a failure message shows what convert
    // complained about.
    ASSERT_EQ(rvtest::runCommand("convert " + source + " " + c.options +
                                     rvtest::shellQuote(dir + "/" + c.name + ".png") + " 2>&1",
                                 output),
              0)
        << c.name << ": " << output;
    // The numbers are what the options should lead to; the comparison below checks them against
    // the header of each file before it looks at the pixels.
    fixtures.push_back({c.name, c.depth, c.colour, c.interlace});
  }
  expectImageMagickPixels(dir, fixtures);
}
