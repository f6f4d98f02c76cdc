// Plane textures: storage and mipmap editing.
#include "rv/graphics/PlaneTexture.h"

#include "TextureDetail.h"
#include "rv/graphics/ExporterMessages.h"
#include "rv/graphics/ScaleDown.h"

#include <cstring>

namespace Rv {

using namespace detail;

namespace {

// Sizes are computed in 64 bits but passed on as s32, so anything larger must be refused before
// the cast.
constexpr s64 kMaxStorage = 0x7FFFFFFF;

// Bytes per pixel of the formats the mipmap generator filters.
s32 filteredPixelBytes(PixelFormat format) {
  // The result doubles as a test: 0 makes generateMissingMipmaps() refuse the format.
  switch (format) {
    case PixelFormat::R8G8B8:
      return 3;
    case PixelFormat::X8R8G8B8:
    case PixelFormat::R8G8B8X8:
    case PixelFormat::A8R8G8B8:
    case PixelFormat::R8G8B8A8:
      return 4;
    default:
      return 0;
  }
}

}  // namespace

PlaneTexture::~PlaneTexture() { releasePixelStorage(m_pixels); }

// A sizeInBytes of 0 asks for the computed chain size, and a positive one is used as it stands.
// The old pixels go first, so a failed call leaves no pixels, while the former size and format
// remain.
bool PlaneTexture::createPixels(s32 width, s32 height, PixelFormat format, s32 nMipmaps, s32 sizeInBytes, s32) {
  releasePixelStorage(m_pixels);
  m_pixels = nullptr;
  if (width <= 0 || height <= 0 || nMipmaps < 1 || !isValid(format) || sizeInBytes < 0) return false;
  const s64 size = sizeInBytes > 0 ? sizeInBytes : mipmapChainSizeInBytes(format, width, height, nMipmaps);
  if (size > kMaxStorage) return false;
  u8* pixels = allocatePixelStorage(s32(size));
  if (!pixels) return false;
  m_width = width;
  m_height = height;
  m_format = format;
  m_nMipmaps = nMipmaps;
  m_pixels = pixels;
  return true;
}

s32 PlaneTexture::pixelsSizeInBytes() const {
  const s64 size = mipmapChainSizeInBytes(m_format, m_width, m_height, m_nMipmaps);
  return size > kMaxStorage ? s32(kMaxStorage) : s32(size);
}

s32 PlaneTexture::levelSizeInBytes(s32 level) const {
  return s32(Rv::levelSizeInBytes(m_format, levelWidth(level), levelHeight(level)));
}

// Sums the levels before this one, so it is also the byte count of the first "level" levels.
s32 PlaneTexture::levelOffset(s32 level) const { return s32(mipmapChainSizeInBytes(m_format, m_width, m_height, level)); }

// Size, format and mipmap count stay, so pixelsSizeInBytes() still describes the texture while
// sizeInMainMemory() drops to 0.
void PlaneTexture::freeFromMainMemory() {
  releasePixelStorage(m_pixels);
  m_pixels = nullptr;
}

s32 PlaneTexture::sizeInMainMemory() const { return m_pixels ? pixelsSizeInBytes() : 0; }

// Changes no member, so the callers below can give up with the texture intact. The storage belongs
// to the caller until replacePixels() takes it.
u8* PlaneTexture::allocateFor(s32 width, s32 height, PixelFormat format, s32 nMipmaps) const {
  const s64 size = mipmapChainSizeInBytes(format, width, height, nMipmaps);
  if (size > kMaxStorage) return nullptr;
  return allocatePixelStorage(s32(size));
}

void PlaneTexture::replacePixels(u8* pixels, s32 width, s32 height, PixelFormat format, s32 nMipmaps) {
  // The old storage is freed here, so all copying from it must be finished and the new pointer
  // must not be the old one.
  releasePixelStorage(m_pixels);
  m_pixels = pixels;
  m_width = width;
  m_height = height;
  m_format = format;
  m_nMipmaps = nMipmaps;
}

void PlaneTexture::dropTopMipmap(s32 n) {
  // At least one level has to remain.
  if (!m_pixels || n <= 0 || n >= m_nMipmaps) return;
  const s32 width = mipmapExtent(m_width, n);
  const s32 height = mipmapExtent(m_height, n);
  const s32 count = m_nMipmaps - n;
  u8* pixels = allocateFor(width, height, m_format, count);
  if (!pixels) return;
  const s64 size = mipmapChainSizeInBytes(m_format, width, height, count);
  // Levels lie largest first, so the kept ones are the tail. For an 8x8 texture of 8 bits per
  // pixel with levels of 64, 16 and 4 bytes, dropping one copies 20 bytes from offset 84 - 20 =
  // 64.
  std::memcpy(pixels, m_pixels + (pixelsSizeInBytes() - size), std::size_t(size));
  replacePixels(pixels, width, height, m_format, count);
}

void PlaneTexture::dropTopMipmapIfPossible(s32 n) {
  // Too large a request is cut to leave the smallest level: with 5 levels, 9 becomes 4.
  if (n > m_nMipmaps - 1) n = m_nMipmaps - 1;
  if (n > 0) dropTopMipmap(n);
}

bool PlaneTexture::dropBottomMipmaps(ExporterMessages&) {
  if (!m_pixels) return false;
  // A single level is already the wanted result and counts as success.
  if (m_nMipmaps == 1) return true;
  u8* pixels = allocateFor(m_width, m_height, m_format, 1);
  if (!pixels) return false;
  std::memcpy(pixels, m_pixels, std::size_t(levelSizeInBytes(0)));
  replacePixels(pixels, m_width, m_height, m_format, 1);
  return true;
}

bool PlaneTexture::generateMissingMipmaps(ExporterMessages& messages) {
  const s32 bytes = filteredPixelBytes(m_format);
  if (!m_pixels || bytes == 0) {
    messages.add("texture '%n': no mipmaps can be generated for format %n\n", m_name, code(m_format));
    return false;
  }
  const s32 full = completeMipmapCount(m_width, m_height);
  // A chain longer than the full one is cut down: with 6 levels where 4 are complete, 4 are copied
  // and none generated.
  const s32 kept = m_nMipmaps < full ? m_nMipmaps : full;
  if (kept == full && m_nMipmaps == full) return true;
  u8* pixels = allocateFor(m_width, m_height, m_format, full);
  if (!pixels) return false;
  std::memcpy(pixels, m_pixels, std::size_t(levelOffset(kept)));
  const s32 widthLog = log2Floor(m_width);
  const s32 heightLog = log2Floor(m_height);
  // Each missing level is filtered from level 0 rather than from the level above it, so m_pixels
  // must stay alive until the loop ends.
  for (s32 k = kept; k < full; ++k) {
    // Each axis stops at its own limit. For 8x2 the logs are 3 and 1, so level 2 is reduced by 2
    // and 1 to 2x1.
    const s32 log2X = k < widthLog ? k : widthLog;
    const s32 log2Y = k < heightLog ? k : heightLog;
    u8* out = pixels + levelOffset(k);
    // Rows are packed without padding, as the level offsets assume.
    const s32 outPitch = levelWidth(k) * bytes;
    if (bytes == 3) {
      scaleDown_log_rgb888(m_pixels, m_width, m_height, m_width * 3, out, outPitch, log2X, log2Y);
    } else {
      scaleDown_log_rgba8888(m_pixels, m_width, m_height, m_width * 4, out, outPitch, log2X, log2Y);
    }
  }
  replacePixels(pixels, m_width, m_height, m_format, full);
  return true;
}

bool PlaneTexture::hasAlphaChannel() const { return hasAlpha(m_format); }

}  // namespace Rv
