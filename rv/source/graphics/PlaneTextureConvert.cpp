// Plane textures: the export tool's per-platform conversions.
#include "TextureDetail.h"
#include "rv/graphics/ExporterMessages.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/graphics/TexelOrder.h"

#include <cstring>

namespace Rv {

using namespace detail;

namespace {

// The three ranges hold the same five block formats in plain, word-swapped (plus 21) and Morton
// (plus 35) form, so 32, 53 and 67 belong together. The two-channel codes 37 and 58 are left out.
bool isDxt(s32 c) { return (c >= 32 && c <= 36) || (c >= 53 && c <= 57) || (c >= 67 && c <= 71); }

}  // namespace

// Both formats are tightly packed, so one loop over the total size covers the whole mipmap chain:
// a single 2x2 level has 12 bytes, n is 4 and 16 bytes come out. The caller must have checked for
// R8G8B8.
bool PlaneTexture::widenRgb() {
  u8* pixels = allocateFor(m_width, m_height, PixelFormat::X8R8G8B8, m_nMipmaps);
  if (!pixels) return false;
  const s64 n = s64(pixelsSizeInBytes()) / 3;
  for (s64 i = 0; i < n; ++i) {
    pixels[4 * i] = 255;
    std::memcpy(pixels + 4 * i + 1, m_pixels + 3 * i, 3);
  }
  replacePixels(pixels, m_width, m_height, PixelFormat::X8R8G8B8, m_nMipmaps);
  return true;
}

bool PlaneTexture::swapWordsTo(PixelFormat to) {
  // Swapping twice restores the data, so the same call serves both directions, 32 to 53 and 53 to
  // 32.
  detail::swapWords(m_pixels, pixelsSizeInBytes());
  m_format = to;
  return true;
}

// Morton order of texels (formats 30 and 66) or of 4x4 blocks (32-36 and
// 67-71) over power-of-two levels; forward goes to the reordered layout.
bool PlaneTexture::reorderMorton(bool forward, PixelFormat to) {
  // The order is defined over power-of-two levels only.
  if (!isPowerOfTwo(m_width) || !isPowerOfTwo(m_height)) return false;
  const s32 block = blockBytes(m_format);
  u8* pixels = allocateFor(m_width, m_height, to, m_nMipmaps);
  if (!pixels) return false;
  for (s32 k = 0; k < m_nMipmaps; ++k) {
    const s32 unit = block ? block : 4;
    // From here on sizes count units, not pixels. A 64x32 Dxt1 level is 16x8 blocks and takes 4
    // and 3 index bits; a 2x2 level still rounds up to one block with 0 bits.
    const s32 w = block ? (levelWidth(k) + 3) / 4 : levelWidth(k);
    const s32 h = block ? (levelHeight(k) + 3) / 4 : levelHeight(k);
    const u32 xBits = u32(log2Floor(w));
    const u32 yBits = u32(log2Floor(h));
    const u8* in = m_pixels + levelOffset(k);
    // The offset is worked out for the old format and serves both buffers, which holds because a
    // unit has the same size in the two layouts.
    u8* out = pixels + levelOffset(k);
    for (s32 y = 0; y < h; ++y) {
      for (s32 x = 0; x < w; ++x) {
        const s64 linear = s64(y) * w + x;
        const s64 swizzled = psp2MortonInterleave(u32(x), xBits, u32(y), yBits);
        const s64 from = forward ? linear : swizzled;
        const s64 into = forward ? swizzled : linear;
        std::memcpy(out + into * unit, in + from * unit, std::size_t(unit));
      }
    }
  }
  replacePixels(pixels, m_width, m_height, to, m_nMipmaps);
  return true;
}

// R8G8B8 to 72/76 and R8G8B8A8 to 73 (bytes A, B, G, R) in the tiled order.
bool PlaneTexture::toTiled(PixelFormat to) {
  const s32 bytes = m_format == PixelFormat::R8G8B8 ? 3 : 4;
  u8* pixels = allocateFor(m_width, m_height, to, m_nMipmaps);
  if (!pixels) return false;
  for (s32 k = 0; k < m_nMipmaps; ++k) {
    const s32 w = levelWidth(k);
    const s32 h = levelHeight(k);
    const u8* in = m_pixels + levelOffset(k);
    u8* out = pixels + levelOffset(k);
    for (s32 y = 0; y < h; ++y) {
      for (s32 x = 0; x < w; ++x) {
        // The index counts texels within the level, hence the scaling by the pixel size below.
        // decompress calls the same function to read format 73 back.
        const u32 index = ctrUncompressedZig(u32(x), u32(y), u32(w), u32(h));
        const u8* p = in + (s64(y) * w + x) * bytes;
        u8* q = out + s64(index) * bytes;
        if (bytes == 3) {
          std::memcpy(q, p, 3);
        } else {
          q[0] = p[3];
          q[1] = p[2];
          q[2] = p[1];
          q[3] = p[0];
        }
      }
    }
  }
  replacePixels(pixels, m_width, m_height, to, m_nMipmaps);
  return true;
}

// Compression requests run first, and the layout step then works on whatever format results. The
// result of compressToDxt is ignored, so a format it cannot encode goes on unchanged, whereas a
// failed Pvrtc4 request ends the conversion.
bool PlaneTexture::convertTo(const ConvertParameters& parameters, ExporterMessages& messages) {
  if (!m_pixels) return false;
  if (parameters.compressToDxt) compressToDxt();
  if (parameters.compressToPvrtc4 && !compressWithPvrtexLib(PixelFormat::Pvrtc4Rgb, messages)) return false;
  if (parameters.etc1 && parameters.target == 5 && m_format != PixelFormat::Etc1) {
    // Decoding first brings Dxt1, for example, back to R8G8B8, the one format handed to the ETC1
    // compressor.
    decompress();
    if (m_format == PixelFormat::R8G8B8 && !compressWithPvrtexLib(PixelFormat::Etc1, messages)) return false;
  }
  return convertForTarget(parameters, messages, 0);
}

// The code c is read once on entry, so a branch that changes the format and still has work to do
// calls the method again to choose by the new code.
bool PlaneTexture::convertForTarget(const ConvertParameters& parameters, ExporterMessages& messages, s32 depth) {
  const s32 c = code(m_format);
  const bool powerOfTwo = isPowerOfTwo(m_width) && isPowerOfTwo(m_height);
  switch (parameters.target) {
    case 1:
      if (m_format == PixelFormat::R8G8B8) return widenRgb();
      if (m_format == PixelFormat::R8G8B8A8) {
        const s64 n = s64(pixelsSizeInBytes()) / 4;
        for (s64 i = 0; i < n; ++i) {
          u8* p = m_pixels + 4 * i;
          // Alpha is saved before the move overwrites it: bytes 10, 20, 30, 40 become 40, 10, 20,
          // 30.
          const u8 a = p[3];
          std::memmove(p + 1, p, 3);
          p[0] = a;
        }
        m_format = PixelFormat::A8R8G8B8;
        return true;
      }
      if (c >= 53 && c <= 58) return true;
      if (c >= 32 && c <= 37) return swapWordsTo(pixelFormat(c + 21));
      messages.add("texture '%n': format %n has no byte-swapped form\n", m_name, c);
      return false;
    case 2:
      if (m_format == PixelFormat::R8G8B8) return widenRgb();
      if (c >= 53 && c <= 58) return swapWordsTo(pixelFormat(c - 21));
      if (c == 66 || (c >= 67 && c <= 71)) {
        // Code 66 goes back to R8G8B8A8 and 69 to 34. decompress relies on this target to get
        // linear order before it decodes.
        if (reorderMorton(false, c == 66 ? PixelFormat::R8G8B8A8 : pixelFormat(c - 35))) return true;
        messages.add("texture '%n' is not power-of-2 size\n", m_name);
        return false;
      }
      return true;
    case 4:
      if (m_format == PixelFormat::R8G8B8) return widenRgb();
      if (c >= 53 && c <= 57) {
        // The word swap is undone first; the second call then applies the size checks and the
        // reordering, so 55 becomes 34 and then 69.
        swapWordsTo(pixelFormat(c - 21));
        return convertForTarget(parameters, messages, depth + 1);
      }
      if (m_format == PixelFormat::R8G8B8A8 || (c >= 32 && c <= 36)) {
        if (!powerOfTwo) {
          messages.add("texture '%n' is not power-of-2 size\n", m_name);
          return false;
        }
        if (c != 30 && (m_width > 4096 || m_height > 4096)) {
          messages.add("texture '%n' is too big (%nx%n), max. 4096\n", m_name, m_width, m_height);
          return false;
        }
        return reorderMorton(true, pixelFormat(c == 30 ? 66 : c + 35));
      }
      return true;
    case 6: {
      if (!powerOfTwo) {
        messages.add("texture '%n' is not power-of-2 size\n", m_name);
        return false;
      }
      if (m_width < 8 || m_height < 8) {
        messages.add("texture '%n' is smaller than 8x8\n", m_name);
        return false;
      }
      // Oversized textures lose top levels as long as another level remains: 4096x1024 with three
      // levels ends as 1024x256 with one.
      while (m_width > 1024 || m_height > 1024) {
        if (m_nMipmaps < 2) {
          messages.add("texture '%n' is too big (%nx%n), max. 1024\n", m_name, m_width, m_height);
          return false;
        }
        dropTopMipmap(1);
      }
      const bool colour = m_format == PixelFormat::R8G8B8 || m_format == PixelFormat::R8G8B8A8 ||
                          m_format == PixelFormat::A8R8G8B8;
      if (parameters.etc1 && colour && m_width >= 16 && m_height >= 16) {
        if (m_format == PixelFormat::A8R8G8B8) {
          // Relabelled as R8G8B8A8, with the bytes moved to match.
          const s64 n = s64(pixelsSizeInBytes()) / 4;
          for (s64 i = 0; i < n; ++i) {
            u8* p = m_pixels + 4 * i;
            const u8 a = p[0];
            std::memmove(p, p + 1, 3);
            p[3] = a;
          }
          m_format = PixelFormat::R8G8B8A8;
        }
        messages.add("compressToCtrEtc1 works on windows/linux only\n");
        return true;
      }
      if (m_format == PixelFormat::R8G8B8) return toTiled(pixelFormat(parameters.secondTiledFamily ? 76 : 72));
      if (m_format == PixelFormat::R8G8B8A8) return toTiled(pixelFormat(73));
      if (isDxt(c)) {
        // Dxt1 decodes to R8G8B8 and Dxt3 or Dxt5 to R8G8B8A8, which the next call can handle as
        // colour. Dxt2 and Dxt4 make decompress fail. The message shows the format found on entry,
        // and depth bounds the recursion.
        if (depth > 2 || !decompress() || isDxt(code(m_format))) {
          messages.add("texture '%n': format %n cannot be decoded\n", m_name, c);
          return false;
        }
        return convertForTarget(parameters, messages, depth + 1);
      }
      return true;
    }
    case 9:
      messages.replace("cafe sdk is not available");
      return false;
    default:
      return true;
  }
}

}  // namespace Rv
