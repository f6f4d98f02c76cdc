// Plane textures: decoding, DXT encoding, alpha handling, level tint and
// the luminance-alpha conversion.
#include "TextureDetail.h"
#include "rv/graphics/Dxt.h"
#include "rv/graphics/ExporterMessages.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/graphics/TexelOrder.h"

#include <cmath>
#include <cstring>

namespace Rv {

using namespace detail;

namespace {

// The weights add up to 65536, so a grey keeps its value and white gives exactly 255; the result
// fits a byte with either rounding constant used here.
inline u8 luminance(u32 r, u32 g, u32 b, u32 round) { return u8((r * 19595 + g * 38470 + b * 7471 + round) >> 16); }

// Tints one colour: the selected channel becomes (L >> 1) | 0x80, the
// others (c + L) >> 2.
inline void tintColour(u8* c, s32 channel) {
  // L is taken before the loop overwrites a channel. The selected channel ends at 128 or more and
  // the others at 127 or less, so the tint shows whatever the colour was: (200, 100, 50) with
  // channel 0 has L = 124 and becomes (190, 56, 43).
  const u32 l = luminance(c[0], c[1], c[2], 0x8000);
  for (s32 i = 0; i < 3; ++i) c[i] = i == channel ? u8((l >> 1) | 0x80) : u8((c[i] + l) >> 2);
}

// Only the two 5:6:5 endpoints are tinted. Their order selects the block's mode (c0 > c1 means
// four colours, otherwise three), so when tinting reverses it, the endpoints are exchanged again
// and the indices adjusted to match.
void tintColourBlock(u8* block, s32 channel) {
  const u32 c0 = get16(block);
  const u32 c1 = get16(block + 2);
  u32 packed[2];
  for (int e = 0; e < 2; ++e) {
    const u32 v = e == 0 ? c0 : c1;
    // The high bits are repeated in the low ones so that full scale stays full scale: 31 becomes
    // 248 | 7 = 255.
    u8 c[3] = {u8(((v >> 11) & 31) << 3 | ((v >> 11) & 31) >> 2), u8(((v >> 5) & 63) << 2 | ((v >> 5) & 63) >> 4),
               u8((v & 31) << 3 | (v & 31) >> 2)};
    tintColour(c, channel);
    // Rounds to the nearest step: 190 gives 23.1 and so 23. Even 255 gives only 31, so no field
    // spills into its neighbour.
    const u32 r = u32(std::lrint(c[0] * 31.0 / 255.0));
    const u32 g = u32(std::lrint(c[1] * 63.0 / 255.0));
    const u32 b = u32(std::lrint(c[2] * 31.0 / 255.0));
    packed[e] = (r << 11) | (g << 5) | b;
  }
  u32 n0 = packed[0], n1 = packed[1];
  u32 indices = get32(block + 4);
  if (c0 > c1) {
    if (n0 < n1) {
      const u32 t = n0;
      n0 = n1;
      n1 = t;
      // Exchanging the endpoints mirrors the four-colour ramp, 0 with 1 and 2 with 3, which is a
      // flip of the low bit of every index.
      indices ^= 0x55555555u;
    } else if (n0 == n1) {
      // Equal endpoints select the three-colour mode, in which index 3 is black, so all texels are
      // pointed at the first endpoint.
      indices = 0;
    }
  } else if (n0 > n1) {
    const u32 t = n0;
    n0 = n1;
    n1 = t;
    // In the three-colour mode index 2 is the midpoint and 3 is black, and neither depends on the
    // endpoint order, so only 0 and 1 trade places. The plain bit flip used above would turn
    // midpoints black.
    u32 remapped = 0;
    for (int i = 0; i < 16; ++i) {
      u32 v = (indices >> (2 * i)) & 3;
      if (v < 2) v ^= 1;
      remapped |= v << (2 * i);
    }
    indices = remapped;
  }
  put16(block, n0);
  put16(block + 2, n1);
  put32(block + 4, indices);
}

// Walks the 4x4 blocks of every level: visit(level, x0, y0, w, h, block).
template <class Visit>
void forEachBlock(const PlaneTexture& t, u8* pixels, Visit visit) {
  const s32 bytes = blockBytes(t.m_format);
  s64 offset = 0;
  for (s32 k = 0; k < t.m_nMipmaps; ++k) {
    const s32 w = t.levelWidth(k);
    const s32 h = t.levelHeight(k);
    u8* block = pixels + offset;
    // Partly covered blocks count as whole ones: a 6-pixel width gives x0 = 0 and 4, and a 1x1
    // level still has one block. The pointer moves on by one block per visit, so the data must be
    // in row order, not Morton order.
    for (s32 y = 0; y < h; y += 4) {
      for (s32 x = 0; x < w; x += 4, block += bytes) visit(k, x, y, w, h, block);
    }
    offset += levelSizeInBytes(t.m_format, w, h);
  }
}

// Copies a decoded 4x4 block into a level of w x h pixels of the given
// byte count, clipped at the edges. texel(i, out) writes texel i.
template <class Texel>
void storeBlock(u8* level, s32 w, s32 h, s32 x0, s32 y0, s32 bytes, Texel texel) {
  // In a 6-pixel-wide level the second block column stops after i = 1, but the texel number still
  // counts in rows of four.
  for (s32 j = 0; j < 4 && y0 + j < h; ++j) {
    for (s32 i = 0; i < 4 && x0 + i < w; ++i) texel(j * 4 + i, level + (s64(y0 + j) * w + x0 + i) * bytes);
  }
}

}  // namespace

// Level k is tinted in channel k % 3, so levels 0 to 3 come out red, green, blue and red again. An
// unsupported format returns false before a pixel is written.
bool PlaneTexture::tintMipmaps() {
  if (!m_pixels) return false;
  const s32 c = code(m_format);
  s32 pixelBytes = 0, colourAt = 0;
  switch (m_format) {
    case PixelFormat::R8G8B8:
      pixelBytes = 3;
      break;
    case PixelFormat::X8R8G8B8:
    case PixelFormat::A8R8G8B8:
      pixelBytes = 4;
      colourAt = 1;
      break;
    case PixelFormat::R8G8B8X8:
    case PixelFormat::R8G8B8A8:
      pixelBytes = 4;
      break;
    default:
      if (!((c >= 32 && c <= 36) || c == 53)) return false;
  }
  if (pixelBytes) {
    for (s32 k = 0; k < m_nMipmaps; ++k) {
      u8* p = m_pixels + levelOffset(k);
      const s64 n = s64(levelWidth(k)) * levelHeight(k);
      for (s64 i = 0; i < n; ++i) tintColour(p + i * pixelBytes + colourAt, k % 3);
    }
    return true;
  }
  const s32 size = pixelsSizeInBytes();
  // tintColourBlock reads its endpoints in the plain word order, so swapped data is turned back
  // for the tint and swapped again afterwards; m_format stays 53 throughout.
  if (c == 53) detail::swapWords(m_pixels, size);
  // Dxt1 blocks are 8 bytes of colour; the 16-byte blocks start with 8 bytes of alpha, which the
  // tint must not touch.
  const s32 colourHalf = c == 32 || c == 53 ? 0 : 8;
  forEachBlock(*this, m_pixels, [&](s32 k, s32, s32, s32, s32, u8* block) { tintColourBlock(block + colourHalf, k % 3); });
  if (c == 53) detail::swapWords(m_pixels, size);
  return true;
}

// R8G8B8A8 to L8A8 is the one accepted pair; other requests return false and change nothing.
bool PlaneTexture::convertTo(PixelFormat format) {
  if (!m_pixels || m_format != PixelFormat::R8G8B8A8 || format != PixelFormat::L8A8) return false;
  u8* pixels = allocateFor(m_width, m_height, PixelFormat::L8A8, m_nMipmaps);
  if (!pixels) return false;
  const s64 n = s64(pixelsSizeInBytes()) / 4;
  for (s64 i = 0; i < n; ++i) {
    const u8* p = m_pixels + 4 * i;
    // The rounding constant is 32678 in the stored files' conversions.
    pixels[2 * i] = luminance(p[0], p[1], p[2], 32678);
    pixels[2 * i + 1] = p[3];
  }
  replacePixels(pixels, m_width, m_height, PixelFormat::L8A8, m_nMipmaps);
  return true;
}

// False can also mean that there is nothing to remove here, as for Dxt1 or R8G8B8, so it does not
// always signal a failure.
bool PlaneTexture::removeAlphaChannel() {
  if (!m_pixels) return false;
  const s32 c = code(m_format);
  if (m_format == PixelFormat::A8R8G8B8 || m_format == PixelFormat::R8G8B8A8) {
    u8* pixels = allocateFor(m_width, m_height, PixelFormat::R8G8B8, m_nMipmaps);
    if (!pixels) return false;
    const s32 from = m_format == PixelFormat::A8R8G8B8 ? 1 : 0;
    const s64 n = s64(pixelsSizeInBytes()) / 4;
    for (s64 i = 0; i < n; ++i) std::memcpy(pixels + 3 * i, m_pixels + 4 * i + from, 3);
    replacePixels(pixels, m_width, m_height, PixelFormat::R8G8B8, m_nMipmaps);
    return true;
  }
  if (c < 33 || c > 36) return false;
  u8* pixels = allocateFor(m_width, m_height, PixelFormat::Dxt1, m_nMipmaps);
  if (!pixels) return false;
  const s64 blocks = s64(pixelsSizeInBytes()) / 16;
  // The second half of a 16-byte block is a colour block laid out as in Dxt1, so it is copied
  // without decoding and the data halves in size.
  for (s64 i = 0; i < blocks; ++i) std::memcpy(pixels + 8 * i, m_pixels + 16 * i + 8, 8);
  replacePixels(pixels, m_width, m_height, PixelFormat::Dxt1, m_nMipmaps);
  return true;
}

// False means either that some alpha is below 255 or that the format is not examined, such as
// Dxt1. Tiled and Morton data need no reordering first, because moving whole texels or blocks does
// not alter their alpha.
bool PlaneTexture::isAlphaChannelFullyOpaque() const {
  if (!m_pixels) return false;
  const s32 c = code(m_format);
  const s64 size = pixelsSizeInBytes();
  if (c == 28 || c == 73 || c == 30) {
    const s32 at = c == 30 ? 3 : 0;
    for (s64 i = 0; i + 3 < size; i += 4) {
      if (m_pixels[i + at] != 255) return false;
    }
    return true;
  }
  const bool dxt3 = c == 33 || c == 34 || c == 68 || c == 69 || c == 54 || c == 55;
  const bool dxt5 = c == 35 || c == 36 || c == 70 || c == 71 || c == 56 || c == 57;
  if (!dxt3 && !dxt5) return false;
  const bool swapped = c >= 54 && c <= 57;
  for (s64 i = 0; i + 16 <= size; i += 16) {
    // The method is const, so the words are swapped in a copy. All sixteen alphas count, including
    // those of padding texels beyond the edge of a small level.
    u8 block[16];
    std::memcpy(block, m_pixels + i, 16);
    if (swapped) detail::swapWords(block, 16);
    u8 rgb[48], alpha[16];
    if (dxt3) {
      Dxt::decompressDxt3(block, rgb, alpha);
    } else {
      Dxt::decompressDxt5(block, rgb, alpha);
    }
    for (u8 a : alpha) {
      if (a != 255) return false;
    }
  }
  return true;
}

// Adds a message and fails for every format, leaving the pixels alone; convertTo passes the
// failure on to its caller.
bool PlaneTexture::compressWithPvrtexLib(PixelFormat format, ExporterMessages& messages) {
  messages.add("texture '%n': no compressor for format %n\n", m_name, code(format));
  return false;
}

// Swapped and Morton data is first brought to plain order and only then decoded. That first step
// is not rolled back: code 54 has already become 33 when the method returns false for it.
bool PlaneTexture::decompress() {
  Dxt::initialize();
  if (!m_pixels) return false;
  s32 c = code(m_format);
  if (c >= 53 && c <= 58) {
    detail::swapWords(m_pixels, pixelsSizeInBytes());
    m_format = pixelFormat(c - 21);
  } else if ((c >= 67 && c <= 71) || c == 66) {
    ExporterMessages ignored;
    ConvertParameters generic;
    generic.target = 2;
    // The messages go to a local object and are dropped, so a Morton texture that cannot be
    // reordered shows up only as false.
    if (!convertTo(generic, ignored)) return false;
  }
  // The steps above may have changed the format, and everything below chooses by the new code.
  c = code(m_format);
  switch (m_format) {
    case PixelFormat::L8:
    case PixelFormat::L8A8:
    case PixelFormat::R8G8B8:
    case PixelFormat::X8R8G8B8:
    case PixelFormat::R8G8B8X8:
    case PixelFormat::A8R8G8B8:
    case PixelFormat::R8G8B8A8:
      return true;  // nothing to decode
    default:
      break;
  }

  PixelFormat to;
  s32 bytes;
  if (m_format == PixelFormat::Dxt1) {
    to = PixelFormat::R8G8B8;
    bytes = 3;
  } else if (m_format == PixelFormat::Dxt3 || m_format == PixelFormat::Dxt5 || c == 73 || c == 75) {
    to = PixelFormat::R8G8B8A8;
    bytes = 4;
  } else if (m_format == PixelFormat::DxtLA) {
    to = PixelFormat::L8A8;
    bytes = 2;
  } else if (m_format == PixelFormat::Etc1 || c == 74) {
    to = PixelFormat::R8G8B8X8;
    bytes = 4;
  } else {
    // Dxt2 and Dxt4 (premultiplied), PVRTC (no decoder) and the formats
    // nothing here reads stay as they are.
    return false;
  }
  u8* pixels = allocateFor(m_width, m_height, to, m_nMipmaps);
  if (!pixels) return false;

  if ((c >= 32 && c <= 37) || c == 46) {
    forEachBlock(*this, m_pixels, [&](s32 k, s32 x0, s32 y0, s32 w, s32 h, u8* block) {
      u8 rgb[48], alpha[16];
      // The output offset must be computed for the new format, since levelOffset follows the
      // encoded one: an 8x8 Dxt1 level takes 32 bytes but its R8G8B8 result takes 192.
      u8* level = pixels + mipmapChainSizeInBytes(to, m_width, m_height, k);
      switch (c) {
        case 32:
          Dxt::decompressDxt1(block, rgb);
          break;
        case 34:
          Dxt::decompressDxt3(block, rgb, alpha);
          break;
        case 36:
          Dxt::decompressDxt5(block, rgb, alpha);
          break;
        case 37:
          // Both halves hold a single channel. The first fills rgb with one byte per texel, which
          // is why the store step reads rgb[i] here and not rgb + 3 * i.
          Dxt::decompressDxt5Alpha(block, rgb);
          Dxt::decompressDxt5Alpha(block + 8, alpha);
          break;
        default:
          decodeEtc1Block(block, rgb);
          break;
      }
      storeBlock(level, w, h, x0, y0, bytes, [&](s32 i, u8* out) {
        if (c == 37) {
          out[0] = rgb[i];
          out[1] = alpha[i];
          return;
        }
        std::memcpy(out, rgb + 3 * i, 3);
        // alpha is read only for formats whose decoder filled it: Dxt1 stores three bytes and ETC1
        // gets a constant 255.
        if (bytes == 4) out[3] = c == 46 ? 255 : alpha[i];
      });
    });
  } else if (c == 73) {
    for (s32 k = 0; k < m_nMipmaps; ++k) {
      const s32 w = levelWidth(k);
      const s32 h = levelHeight(k);
      const u8* in = m_pixels + levelOffset(k);
      u8* out = pixels + mipmapChainSizeInBytes(to, m_width, m_height, k);
      for (s32 y = 0; y < h; ++y) {
        for (s32 x = 0; x < w; ++x, out += 4) {
          const u32 index = ctrUncompressedZig(u32(x), u32(y), u32(w), u32(h));
          // An index outside the level gives a zero texel instead of a read past the data; the
          // continue still advances out through the loop header.
          if (index >= u32(w) * u32(h)) {
            std::memset(out, 0, 4);
            continue;
          }
          const u8* p = in + 4 * s64(index);
          out[0] = p[3];
          out[1] = p[2];
          out[2] = p[1];
          out[3] = p[0];
        }
      }
    }
  } else {
    // 74 and 75: ETC1 blocks with reversed bytes in 2x2 block groups, 75
    // with 8 bytes of 4-bit alphas before each block.
    const s32 stride = c == 75 ? 16 : 8;
    for (s32 k = 0; k < m_nMipmaps; ++k) {
      const s32 w = levelWidth(k);
      const s32 h = levelHeight(k);
      const s64 levelSize = levelSizeInBytes(k);
      const u8* in = m_pixels + levelOffset(k);
      u8* level = pixels + mipmapChainSizeInBytes(to, m_width, m_height, k);
      const s32 bw = (w + 3) / 4;
      const s32 bh = (h + 3) / 4;
      for (s32 by = 0; by < bh; ++by) {
        for (s32 bx = 0; bx < bw; ++bx) {
          const s64 at = s64(ctrCompressedZig(u32(bx), u32(by), u32(bw), u32(bh))) * stride;
          u8 rgb[48] = {};
          u8 alpha[16] = {};
          // A block that would reach past the end of the level keeps the zeroed arrays and comes
          // out black, with alpha 0 for 75 and 255 for 74.
          if (at + stride <= levelSize) {
            const u8* src = in + at;
            if (c == 75) {
              // Texel (x, y) takes nibble x * 4 + y, low nibble first.
              for (s32 n = 0; n < 16; ++n) {
                // Nibble 6 belongs to texel (1, 2) and lands at 2 * 4 + 1 = 9. The factor 17
                // spreads 0-15 over 0-255.
                const u8 a = u8(((src[n / 2] >> ((n & 1) * 4)) & 15) * 17);
                alpha[(n % 4) * 4 + n / 4] = a;
              }
              src += 8;
            }
            u8 block[8];
            for (s32 b = 0; b < 8; ++b) block[b] = src[7 - b];
            decodeEtc1Block(block, rgb);
          }
          storeBlock(level, w, h, bx * 4, by * 4, 4, [&](s32 i, u8* out) {
            std::memcpy(out, rgb + 3 * i, 3);
            out[3] = c == 75 ? alpha[i] : 255;
          });
        }
      }
    }
  }
  // This has to come last, because the block walk and the source offsets above depend on the old
  // m_format.
  replacePixels(pixels, m_width, m_height, to, m_nMipmaps);
  return true;
}

// The target follows from the presence of an alpha channel, not from its contents, so a fully
// opaque R8G8B8A8 texture still becomes Dxt5. Formats not listed, compressed ones among them,
// return false.
bool PlaneTexture::compressToDxt() {
  Dxt::initialize();
  if (!m_pixels) return false;
  PixelFormat to;
  s32 bytes, colourAt = 0;
  switch (m_format) {
    case PixelFormat::R8G8B8:
      to = PixelFormat::Dxt1;
      bytes = 3;
      break;
    case PixelFormat::X8R8G8B8:
      to = PixelFormat::Dxt1;
      bytes = 4;
      colourAt = 1;
      break;
    case PixelFormat::R8G8B8X8:
      to = PixelFormat::Dxt1;
      bytes = 4;
      break;
    case PixelFormat::A8R8G8B8:
      to = PixelFormat::Dxt5;
      bytes = 4;
      colourAt = 1;
      break;
    case PixelFormat::R8G8B8A8:
      to = PixelFormat::Dxt5;
      bytes = 4;
      break;
    case PixelFormat::L8A8:
      to = PixelFormat::DxtLA;
      bytes = 2;
      break;
    default:
      return false;
  }
  // The formats with an unused X byte also read an alpha through this offset, but they become
  // Dxt1, whose encoder is not given it.
  const s32 alphaAt = m_format == PixelFormat::A8R8G8B8 ? 0 : 3;
  u8* pixels = allocateFor(m_width, m_height, to, m_nMipmaps);
  if (!pixels) return false;
  // The output pointer runs on across blocks and levels without being reset, producing the same
  // block order that forEachBlock reads.
  u8* out = pixels;
  for (s32 k = 0; k < m_nMipmaps; ++k) {
    const s32 w = levelWidth(k);
    const s32 h = levelHeight(k);
    const u8* level = m_pixels + levelOffset(k);
    for (s32 y0 = 0; y0 < h; y0 += 4) {
      for (s32 x0 = 0; x0 < w; x0 += 4) {
        u8 rgb[48], alpha[16];
        // In a level 2 pixels wide the columns are 0, 1, 0, 1, so small levels fill a block by
        // repeating themselves.
        for (s32 j = 0; j < 4; ++j) {
          for (s32 i = 0; i < 4; ++i) {
            // Texels past the edge wrap around.
            const u8* p = level + (s64((y0 + j) % h) * w + (x0 + i) % w) * bytes;
            const s32 t = j * 4 + i;
            // For L8A8 the rgb array holds sixteen single luminance bytes, as compressDxt5Alpha
            // takes one channel at a time.
            if (bytes == 2) {
              rgb[t] = p[0];
              alpha[t] = p[1];
            } else {
              std::memcpy(rgb + 3 * t, p + colourAt, 3);
              alpha[t] = bytes == 4 ? p[alphaAt] : 255;
            }
          }
        }
        if (to == PixelFormat::Dxt1) {
          Dxt::compressDxt1_YCbCr(rgb, out, 0.5f);
          out += 8;
        } else if (to == PixelFormat::Dxt5) {
          Dxt::compressDxt5_YCbCr(rgb, alpha, out, 0.5f);
          out += 16;
        } else {
          Dxt::compressDxt5Alpha(rgb, out);
          Dxt::compressDxt5Alpha(alpha, out + 8);
          out += 16;
        }
      }
    }
  }
  replacePixels(pixels, m_width, m_height, to, m_nMipmaps);
  return true;
}

}  // namespace Rv
