#include "platform/Png.h"

#include "FileBytes.h"
#include "platform/Adler32.h"
#include "rv/Crc32.h"

#include <cstring>

namespace Rv::Platform {

namespace {

constexpr u8 kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr s64 kMaxSize = 0x7FFFFFFF;
constexpr s64 kStoredBlock = 65535;
// Files larger than this are not read at all.

void putBe32(u8* p, u32 v) {
  p[0] = u8(v >> 24);
  p[1] = u8(v >> 16);
  p[2] = u8(v >> 8);
  p[3] = u8(v);
}

u32 getBe32(const u8* p) { return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | u32(p[3]); }

// Appends a chunk of the given type whose data the caller writes into the
// returned space; finishChunk then adds the CRC.
u8* beginChunk(DynamicArray<u8>& out, const char* type, s32 length) {
  const s32 start = out.count();
  out.resize(start + 8 + length);
  u8* p = out.items() + start;
  putBe32(p, u32(length));
  std::memcpy(p + 4, type, 4);
  return p + 8;
}

void finishChunk(DynamicArray<u8>& out, s32 length) {
  const s32 typeAt = out.count() - length - 4;
  const u32 crc = Rv::crc32(out.items() + typeAt, length + 4);
  const s32 at = out.count();
  out.resize(at + 4);
  putBe32(out.items() + at, crc);
}

// Copies the filtered rows (filter byte 0, then the row's pixels) from a
// running position, block by block.
class RawRows {
 public:
  RawRows(const u8* rgba, s64 rowBytes) : m_rgba(rgba), m_rowBytes(rowBytes) {}

  void copy(u8* out, s64 n) {
    while (n > 0) {
      if (m_column == 0) {
        *out++ = 0;  // filter type None
        --n;
        m_column = 1;
        continue;
      }
      s64 take = 1 + m_rowBytes - m_column;
      if (take > n) take = n;
      std::memcpy(out, m_rgba + m_row * m_rowBytes + (m_column - 1), size_t(take));
      out += take;
      n -= take;
      m_column += take;
      if (m_column == 1 + m_rowBytes) {
        m_column = 0;
        ++m_row;
      }
    }
  }

 private:
  const u8* m_rgba;
  s64 m_rowBytes;
  s64 m_row = 0;
  s64 m_column = 0;  // 0: the filter byte; 1 + i: pixel byte i
};

}  // namespace

bool encodePng(s32 width, s32 height, const u8* rgba, DynamicArray<u8>& out) {
  out.removeAll();
  if (width <= 0 || height <= 0 || !rgba) return false;
  const s64 rowBytes = s64(width) * 4;
  const s64 raw = s64(height) * (1 + rowBytes);
  if (raw > kMaxSize) return false;
  const s64 blocks = (raw + kStoredBlock - 1) / kStoredBlock;
  const s64 zlibBytes = 2 + blocks * 5 + raw + 4;
  const s64 fileBytes = 8 + (12 + 13) + (12 + zlibBytes) + 12;
  if (fileBytes > kMaxSize) return false;
  out.reserve(s32(fileBytes));

  out.addArray(StaticArray<const u8>(kSignature));

  u8* header = beginChunk(out, "IHDR", 13);
  putBe32(header, u32(width));
  putBe32(header + 4, u32(height));
  header[8] = 8;   // bits per sample
  header[9] = 6;   // colour type: RGB with alpha
  header[10] = 0;  // deflate
  header[11] = 0;  // adaptive filtering
  header[12] = 0;  // not interlaced
  finishChunk(out, 13);

  u8* z = beginChunk(out, "IDAT", s32(zlibBytes));
  *z++ = 0x78;  // deflate, 32 KiB window
  *z++ = 0x01;  // no dictionary; check bits make 0x7801 a multiple of 31
  RawRows rows(rgba, rowBytes);
  u32 adler = 1;
  for (s64 left = raw; left > 0;) {
    const s64 n = left < kStoredBlock ? left : kStoredBlock;
    left -= n;
    z[0] = left == 0 ? 1 : 0;  // BFINAL on the last block, BTYPE 00 (stored)
    z[1] = u8(n);
    z[2] = u8(n >> 8);
    z[3] = u8(~n);
    z[4] = u8(~n >> 8);
    z += 5;
    rows.copy(z, n);
    adler = adler32(z, n, adler);
    z += n;
  }
  putBe32(z, adler);
  finishChunk(out, s32(zlibBytes));

  beginChunk(out, "IEND", 0);
  finishChunk(out, 0);
  return true;
}

bool writePng(const char* path, s32 width, s32 height, const u8* rgba) {
  DynamicArray<u8> file;
  if (!encodePng(width, height, rgba, file)) return false;
  return detail::writeFileBytes(path, file.items(), file.count());
}

namespace {

u8 paeth(u8 a, u8 b, u8 c) {
  const int p = int(a) + int(b) - int(c);
  const int pa = p > a ? p - a : a - p;
  const int pb = p > b ? p - b : b - p;
  const int pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return a;
  if (pb <= pc) return b;
  return c;
}

// Undoes the row filters in place. `raw` holds height rows of a filter byte
// and rowBytes bytes; bpp is the bytes per pixel.
bool unfilter(u8* raw, s64 height, s64 rowBytes, s64 bpp, const char** error) {
  const u8* previous = nullptr;
  for (s64 y = 0; y < height; ++y) {
    u8* row = raw + y * (rowBytes + 1);
    const u8 filter = row[0];
    u8* p = row + 1;
    switch (filter) {
      case 0:
        break;
      case 1:
        for (s64 i = bpp; i < rowBytes; ++i) p[i] = u8(p[i] + p[i - bpp]);
        break;
      case 2:
        if (previous)
          for (s64 i = 0; i < rowBytes; ++i) p[i] = u8(p[i] + previous[i]);
        break;
      case 3:
        for (s64 i = 0; i < rowBytes; ++i) {
          const int left = i >= bpp ? p[i - bpp] : 0;
          const int up = previous ? previous[i] : 0;
          p[i] = u8(p[i] + (left + up) / 2);
        }
        break;
      case 4:
        for (s64 i = 0; i < rowBytes; ++i) {
          const u8 left = i >= bpp ? p[i - bpp] : 0;
          const u8 up = previous ? previous[i] : 0;
          const u8 upLeft = previous && i >= bpp ? previous[i - bpp] : 0;
          p[i] = u8(p[i] + paeth(left, up, upLeft));
        }
        break;
      default:
        *error = "unknown PNG row filter";
        return false;
    }
    previous = p;
  }
  return true;
}

// Takes the payload of a zlib stream made of stored deflate blocks.
bool inflateStored(const u8* z, s64 size, DynamicArray<u8>& out, const char** error) {
  out.removeAll();
  if (size < 2) {
    *error = "PNG image data is truncated";
    return false;
  }
  const u8 cmf = z[0];
  const u8 flg = z[1];
  if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || ((u32(cmf) << 8) | flg) % 31 != 0) {
    *error = "PNG image data is not a zlib stream";
    return false;
  }
  if (flg & 0x20) {
    *error = "PNG image data asks for a preset dictionary";
    return false;
  }
  s64 at = 2;
  // The stored payload cannot be larger than the stream, so one reservation
  // covers it.
  out.reserve(s32(size));
  for (;;) {
    if (at >= size) {
      *error = "PNG image data is truncated";
      return false;
    }
    const u8 header = z[at];
    if (((header >> 1) & 3) != 0) {
      *error = "compressed deflate blocks are not supported (only stored blocks)";
      return false;
    }
    if (size - at < 5) {
      *error = "PNG image data is truncated";
      return false;
    }
    const u32 len = u32(z[at + 1]) | (u32(z[at + 2]) << 8);
    const u32 nlen = u32(z[at + 3]) | (u32(z[at + 4]) << 8);
    if ((len ^ 0xFFFFu) != nlen) {
      *error = "PNG image data has a damaged stored block";
      return false;
    }
    at += 5;
    if (size - at < s64(len)) {
      *error = "PNG image data is truncated";
      return false;
    }
    out.addArray(StaticArray<const u8>(z + at, s32(len)));
    at += len;
    if (header & 1) break;
  }
  if (size - at < 4) {
    *error = "PNG image data is truncated";
    return false;
  }
  if (getBe32(z + at) != adler32(out.items(), out.count())) {
    *error = "PNG image data fails its Adler-32 check";
    return false;
  }
  return true;
}

bool decodePngInto(StaticArray<const u8> file, Image& image, const char** error) {
  const u8* data = file.items();
  const s64 size = file.count();
  if (size < 8 || std::memcmp(data, kSignature, 8) != 0) {
    *error = "not a PNG file (bad signature)";
    return false;
  }
  s64 at = 8;
  bool haveHeader = false;
  bool haveEnd = false;
  u32 width = 0, height = 0;
  u8 colourType = 0;
  DynamicArray<u8> idat;
  while (!haveEnd) {
    if (size - at < 12) {
      *error = "PNG file is truncated";
      return false;
    }
    const u32 length = getBe32(data + at);
    const u8* type = data + at + 4;
    if (length > u32(kMaxSize) || s64(length) > size - at - 12) {
      *error = "PNG chunk runs past the end of the file";
      return false;
    }
    const u8* body = type + 4;
    if (getBe32(body + length) != Rv::crc32(type, s32(length) + 4)) {
      *error = "PNG chunk fails its CRC check";
      return false;
    }
    at += 12 + s64(length);
    const bool isHeader = std::memcmp(type, "IHDR", 4) == 0;
    if (haveHeader == isHeader) {
      *error = isHeader ? "PNG file has a second IHDR chunk" : "PNG file does not start with IHDR";
      return false;
    }
    if (isHeader) {
      if (length != 13) {
        *error = "PNG IHDR chunk has the wrong length";
        return false;
      }
      width = getBe32(body);
      height = getBe32(body + 4);
      colourType = body[9];
      if (width == 0 || height == 0 || width > u32(kMaxSize) || height > u32(kMaxSize)) {
        *error = "PNG image size is invalid";
        return false;
      }
      if (body[8] != 8 || (colourType != 2 && colourType != 6)) {
        *error = "only 8-bit RGB and RGBA PNG images are supported";
        return false;
      }
      if (body[10] != 0 || body[11] != 0) {
        *error = "PNG compression or filter method is unknown";
        return false;
      }
      if (body[12] != 0) {
        *error = "interlaced PNG images are not supported";
        return false;
      }
      haveHeader = true;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      idat.addArray(StaticArray<const u8>(body, s32(length)));
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      haveEnd = true;
    } else if ((type[0] & 0x20) == 0 && std::memcmp(type, "PLTE", 4) != 0) {
      *error = "PNG file has an unknown critical chunk";
      return false;
    }
  }

  // Both sides are below 2^31, so their product fits 64 bits.
  if (s64(width) * s64(height) > kMaxSize / 4) {
    *error = "PNG image is too large";
    return false;
  }
  const s64 bpp = colourType == 6 ? 4 : 3;
  const s64 rowBytes = s64(width) * bpp;
  const s64 rawBytes = s64(height) * (rowBytes + 1);
  DynamicArray<u8> raw;
  if (!inflateStored(idat.items(), idat.count(), raw, error)) return false;
  if (raw.count() != rawBytes) {
    *error = "PNG image data does not match the image size";
    return false;
  }
  if (!unfilter(raw.items(), height, rowBytes, bpp, error)) return false;

  image.width = s32(width);
  image.height = s32(height);
  image.rgba.resize(s32(s64(width) * s64(height) * 4));
  u8* dst = image.rgba.items();
  for (s64 y = 0; y < height; ++y) {
    const u8* src = raw.items() + y * (rowBytes + 1) + 1;
    if (bpp == 4) {
      std::memcpy(dst, src, size_t(rowBytes));
      dst += rowBytes;
    } else {
      detail::rgbToRgba(src, dst, width);
      dst += width * 4;
    }
  }
  return true;
}

}  // namespace

bool decodePng(StaticArray<const u8> file, Image& image, const char** error) {
  return detail::decodeImage(&decodePngInto, file, image, error);
}

bool readPng(const char* path, Image& image, const char** error) {
  return detail::readImage(&decodePngInto, path, image, error);
}

}  // namespace Rv::Platform
