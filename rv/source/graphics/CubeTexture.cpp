// Cube textures: storage and the few pixel operations cubes support.
#include "rv/graphics/CubeTexture.h"

#include "TextureDetail.h"
#include "rv/graphics/Dxt.h"
#include "rv/graphics/ExporterMessages.h"

#include <cstring>

namespace Rv {

using namespace detail;

CubeTexture::~CubeTexture() { releasePixelStorage(m_pixels); }

// A sizeInBytes above 0 is taken as the whole allocation; 0 has it computed as six faces with a
// full mipmap chain each. The old pixels go first, so after a failure the cube has none, while
// size, format and level count keep their former values.
bool CubeTexture::createPixels(s32 size, PixelFormat format, s32 nMipmaps, s32 sizeInBytes, s32) {
  releasePixelStorage(m_pixels);
  m_pixels = nullptr;
  if (size <= 0 || nMipmaps < 1 || !isValid(format) || sizeInBytes < 0) return false;
  const s64 bytes = sizeInBytes > 0 ? sizeInBytes : 6 * mipmapChainSizeInBytes(format, size, size, nMipmaps);
  // Computed in 64 bits, so that an oversized cube is refused here before the cast to s32.
  if (bytes > 0x7FFFFFFF) return false;
  u8* pixels = allocatePixelStorage(s32(bytes));
  if (!pixels) return false;
  m_size = size;
  m_format = format;
  m_nMipmaps = nMipmaps;
  m_pixels = pixels;
  return true;
}

s32 CubeTexture::pixelsSizeInBytes_face(s32 level) const {
  const s32 d = mipmapExtent(m_size, level);
  return s32(levelSizeInBytes(m_format, d, d));
}

s32 CubeTexture::pixelsSizeInBytes_face() const {
  return s32(mipmapChainSizeInBytes(m_format, m_size, m_size, m_nMipmaps));
}

void CubeTexture::freeFromMainMemory() {
  releasePixelStorage(m_pixels);
  // Size, format and level count stay, so the face sizes can still be asked for.
  m_pixels = nullptr;
}

s32 CubeTexture::sizeInMainMemory() const { return m_pixels ? 6 * pixelsSizeInBytes_face() : 0; }

// False, here and in the stubs below, reports that the cube was left unchanged.
bool CubeTexture::dropBottomMipmaps(ExporterMessages&) { return false; }
void CubeTexture::dropTopMipmap(s32) {}
void CubeTexture::dropTopMipmapIfPossible(s32) {}
bool CubeTexture::generateMissingMipmaps(ExporterMessages&) { return false; }
bool CubeTexture::tintMipmaps() { return false; }
bool CubeTexture::convertTo(PixelFormat) { return false; }

// Unpacks DXT1 to three bytes per texel and DXT3 or DXT5 to four. Other formats return false.
// Faces lie one after another, each with its whole mipmap chain.
bool CubeTexture::decompress() {
  Dxt::initialize();
  if (!m_pixels) return false;
  const s32 c = code(m_format);
  if (c >= 53 && c <= 58) {
    swapWords(m_pixels, 6 * s64(pixelsSizeInBytes_face()));
    // Codes 53 to 58 are the byte-swapped forms of 32 to 37, so 53 becomes 32. Bytes and format
    // change together and still agree if the function returns false further down.
    m_format = pixelFormat(c - 21);
  }
  const PixelFormat from = m_format;
  PixelFormat to;
  s32 bytes;
  if (from == PixelFormat::Dxt1) {
    to = PixelFormat::R8G8B8;
    bytes = 3;
  } else if (from == PixelFormat::Dxt3 || from == PixelFormat::Dxt5) {
    to = PixelFormat::R8G8B8A8;
    bytes = 4;
  } else {
    return false;
  }
  const s64 inFace = pixelsSizeInBytes_face();
  const s64 outFace = mipmapChainSizeInBytes(to, m_size, m_size, m_nMipmaps);
  if (6 * outFace > 0x7FFFFFFF) return false;
  u8* pixels = allocatePixelStorage(s32(6 * outFace));
  if (!pixels) return false;
  const s32 blockSize = blockBytes(from);
  for (s32 f = 0; f < 6; ++f) {
    // Set once per face: the blocks of all its levels follow each other, so the pointer runs on
    // from level to level.
    const u8* block = m_pixels + f * inFace;
    for (s32 k = 0; k < m_nMipmaps; ++k) {
      const s32 d = mipmapExtent(m_size, k);
      // The chain size of the first k levels is the offset of level k within its face.
      u8* level = pixels + f * outFace + mipmapChainSizeInBytes(to, m_size, m_size, k);
      for (s32 y0 = 0; y0 < d; y0 += 4) {
        for (s32 x0 = 0; x0 < d; x0 += 4, block += blockSize) {
          u8 rgb[48], alpha[16];
          if (from == PixelFormat::Dxt1) {
            Dxt::decompressDxt1(block, rgb);
          } else if (from == PixelFormat::Dxt3) {
            Dxt::decompressDxt3(block, rgb, alpha);
          } else {
            Dxt::decompressDxt5(block, rgb, alpha);
          }
          // Blocks are always 4 by 4, so small levels are clipped: at d = 2 only 4 of the 16
          // texels are copied.
          for (s32 j = 0; j < 4 && y0 + j < d; ++j) {
            for (s32 i = 0; i < 4 && x0 + i < d; ++i) {
              u8* out = level + (s64(y0 + j) * d + x0 + i) * bytes;
              // Texel i = 1, j = 2 is number 9 of the block: its colour starts at rgb[27], its
              // alpha is alpha[9].
              std::memcpy(out, rgb + 3 * (j * 4 + i), 3);
              if (bytes == 4) out[3] = alpha[j * 4 + i];
            }
          }
        }
      }
    }
  }
  // The compressed data is released only now, so a failed allocation above leaves it in place.
  releasePixelStorage(m_pixels);
  m_pixels = pixels;
  m_format = to;
  return true;
}

bool CubeTexture::compressToDxt() { return false; }

bool CubeTexture::compressWithPvrtexLib(PixelFormat format, ExporterMessages& messages) {
  messages.add("texture '%n': no compressor for format %n\n", m_name, code(format));
  return false;
}

bool CubeTexture::hasAlphaChannel() const { return hasAlpha(m_format); }
// Answers false without looking at the pixels.
bool CubeTexture::isAlphaChannelFullyOpaque() const { return false; }
bool CubeTexture::removeAlphaChannel() { return false; }

// Targets 1 and 2 differ only in byte order, so the pixels are swapped in place and no memory is
// allocated.
bool CubeTexture::convertTo(const ConvertParameters& parameters, ExporterMessages& messages) {
  if (!m_pixels) return false;
  const s32 c = code(m_format);
  const s64 size = 6 * s64(pixelsSizeInBytes_face());
  switch (parameters.target) {
    case 1:
      // Already swapped; a second swap would undo the first.
      if (c >= 53 && c <= 58) return true;
      if (c >= 32 && c <= 37) {
        swapWords(m_pixels, size);
        m_format = pixelFormat(c + 21);
        return true;
      }
      messages.add("texture '%n': format %n has no byte-swapped form\n", m_name, c);
      return false;
    case 2:
      // Only swapped formats need work for this target; any other is accepted as it is.
      if (c >= 53 && c <= 58) {
        swapWords(m_pixels, size);
        m_format = pixelFormat(c - 21);
      }
      return true;
    case 4:
    case 6:
      messages.add("texture '%n': cube textures are not converted for target %n\n", m_name, parameters.target);
      return false;
    case 9:
      messages.replace("cafe sdk is not available");
      return false;
    // Targets not listed accept the texture unchanged.
    default:
      return true;
  }
}

bool CubeTexture::saveDds(BufferedOutputStream&) const { return false; }

}  // namespace Rv
