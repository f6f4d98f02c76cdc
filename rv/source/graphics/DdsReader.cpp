// The DDS subset: DXT1-DXT5 and 24/32-bit BGR(A) pixels, plane textures
// and cube maps, with mipmaps.
#include "LoaderDetail.h"
#include "TextureDetail.h"
#include "rv/graphics/CubeTexture.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/graphics/TextureLoaders.h"

namespace Rv {

using namespace detail;

namespace {

constexpr u32 kDdsMagic = 0x20534444;  // "DDS "
// These bits belong to three different header words: kMipmapCount is tested in the flags at offset
// 8, kAlphaPixels, kFourCc and kRgb in the pixel format flags at 80, and kCubeMap in the caps word
// at 112.
constexpr u32 kMipmapCount = 0x20000;
constexpr u32 kAlphaPixels = 0x1;
constexpr u32 kFourCc = 0x4;
constexpr u32 kRgb = 0x40;
constexpr u32 kCubeMap = 0x200;

// Describes how the file stores its pixels and which format they take in memory. A fileBytes of 0
// marks compressed blocks, which readChain copies unchanged; readPixels divides by fileBytes and
// must not be called with such a layout.
struct DdsLayout {
  PixelFormat format = PixelFormat::Invalid;
  s32 fileBytes = 0;  // bytes per pixel in the file, 0 for blocks
  bool alpha = false;
};

// Reads one level (or face chain) of uncompressed pixels, B, G, R (, A)
// in the file, into R, G, B (, A).
void readPixels(InputStream& stream, const DdsLayout& layout, u8* out, s64 pixels) {
  // 1020 divides by both 3 and 4, so a chunk holds 340 or 255 whole pixels and no pixel is split
  // between two reads.
  u8 chunk[1020];
  const s32 perChunk = s32(sizeof chunk) / layout.fileBytes;
  const s32 outBytes = layout.format == PixelFormat::R8G8B8 ? 3 : 4;
  for (s64 done = 0; done < pixels;) {
    const s32 n = pixels - done < perChunk ? s32(pixels - done) : perChunk;
    stream.fread(chunk, n * layout.fileBytes);
    for (s32 i = 0; i < n; ++i, out += outBytes) {
      const u8* p = chunk + i * layout.fileBytes;
      out[0] = p[2];
      out[1] = p[1];
      out[2] = p[0];
      // A 32-bit file without usable alpha still becomes a four-byte pixel, so its fourth byte is
      // set to opaque instead of taking the file's filler.
      if (outBytes == 4) out[3] = layout.alpha ? p[3] : 255;
    }
    done += n;
  }
}

// Checks the header, the sizes and the stream length before it allocates anything, then fills a
// new texture that passes to the caller. A rejected file gives null and an error text, while an
// exception from a read travels on to readDdsTexture.
Texture* read(InputStream& stream, const char** error) {
  u8 header[128];
  stream.fread(header, 128);
  if (get32(header) != kDdsMagic) {
    setError(error, "not a DDS file");
    return nullptr;
  }
  const u32 flags = get32(header + 8);
  const s32 height = s32(get32(header + 12));
  const s32 width = s32(get32(header + 16));
  const u32 fileMipmaps = get32(header + 28);
  const u32 pfFlags = get32(header + 80);
  const u32 fourCc = get32(header + 84);
  const u32 bitCount = get32(header + 88);
  const u32 masks[4] = {get32(header + 92), get32(header + 96), get32(header + 100), get32(header + 104)};
  const u32 caps2 = get32(header + 112);

  DdsLayout layout;
  if (pfFlags & kFourCc) {
    static const char* const kCodes[5] = {"DXT1", "DXT2", "DXT3", "DXT4", "DXT5"};
    for (s32 i = 0; i < 5; ++i) {
      // Both sides are built from four characters by get32, so they compare in the same byte
      // order. The matching formats are consecutive, so DXT5 at i = 4 becomes pixelFormat(36).
      if (fourCc == get32(reinterpret_cast<const u8*>(kCodes[i]))) layout.format = pixelFormat(32 + i);
    }
    if (layout.format == PixelFormat::Invalid) {
      setError(error, "unsupported DDS four-character code");
      return nullptr;
    }
  } else {
    const bool bgr = (pfFlags & kRgb) && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF;
    if (bgr && bitCount == 32) {
      layout.format = PixelFormat::R8G8B8A8;
      layout.fileBytes = 4;
      // Alpha counts only if the flag is set and the mask covers the top byte; otherwise
      // readPixels writes 255.
      layout.alpha = (pfFlags & kAlphaPixels) && masks[3] == 0xFF000000u;
    } else if (bgr && bitCount == 24) {
      layout.format = PixelFormat::R8G8B8;
      layout.fileBytes = 3;
    } else {
      setError(error, "unsupported DDS pixel layout or bit count");
      return nullptr;
    }
  }

  const bool cube = (caps2 & kCubeMap) != 0;
  // Width and height were cast to signed, so header values above 0x7FFFFFFF are negative here and
  // fail the lower bound. Cube faces must be square because createPixels takes a single extent for
  // them.
  if (width < 1 || height < 1 || width > kMaxTextureExtent || height > kMaxTextureExtent ||
      (cube && width != height)) {
    setError(error, "texture size out of range");
    return nullptr;
  }
  // Without the flag, or with a stored count of 0, the file has just its base level. Capping at 64
  // before the cast keeps a huge count from turning negative and slipping past the next check.
  s32 count = (flags & kMipmapCount) && fileMipmaps > 0 ? s32(fileMipmaps > 64 ? 64 : fileMipmaps) : 1;
  if (count > completeMipmapCount(width, height)) {
    setError(error, "mipmap count out of range");
    return nullptr;
  }

  const s64 chain = mipmapChainSizeInBytes(layout.format, width, height, count);
  s64 fileChain = chain;
  if (layout.fileBytes) {
    fileChain = 0;
    for (s32 k = 0; k < count; ++k) fileChain += s64(mipmapExtent(width, k)) * mipmapExtent(height, k) * layout.fileBytes;
  }
  s32 faces = 1;
  if (cube) {
    faces = 0;
    // The face bits run from 0x400 to 0x8000, so a caps word of 0xFE00 is a cube map with six
    // faces.
    for (s32 i = 0; i < 6; ++i) faces += (caps2 & (0x400u << i)) ? 1 : 0;
    if (faces == 0) {
      setError(error, "DDS cube map lists none of its faces");
      return nullptr;
    }
  }
  // Memory is needed for six faces even if the file lists fewer. The limit also keeps the s32 cast
  // of chain in readChain from overflowing.
  if ((cube ? 6 : 1) * chain > 0x7FFFFFFF) {
    setError(error, "texture size out of range");
    return nullptr;
  }
  if (!fits(stream, faces * fileChain)) {
    setError(error, kTooShort);
    return nullptr;
  }

  auto readChain = [&](u8* out) {
    if (!layout.fileBytes) {
      stream.fread(out, s32(chain));
      return;
    }
    for (s32 k = 0; k < count; ++k) {
      const s64 pixels = s64(mipmapExtent(width, k)) * mipmapExtent(height, k);
      readPixels(stream, layout, out, pixels);
      // The output moves on by the level's size in memory, while the file side is counted in
      // packed pixels.
      out += levelSizeInBytes(layout.format, mipmapExtent(width, k), mipmapExtent(height, k));
    }
  };

  if (cube) {
    CubeTexture* texture = new CubeTexture;
    if (!texture->createPixels(width, layout.format, count)) {
      delete texture;
      setError(error, kNoStorage);
      return nullptr;
    }
    try {
      for (s32 i = 0; i < 6; ++i) {
        u8* face = texture->face(i);
        if (caps2 & (0x400u << i)) {
          readChain(face);
        } else {
          std::memset(face, 0, std::size_t(chain));  // a face the file leaves out stays black
        }
      }
    } catch (...) {
      // The raw pointer has no other owner here, so the texture is deleted before the exception
      // goes on to readDdsTexture.
      delete texture;
      throw;
    }
    return texture;
  }
  PlaneTexture* texture = new PlaneTexture;
  if (!texture->createPixels(width, height, layout.format, count)) {
    delete texture;
    setError(error, kNoStorage);
    return nullptr;
  }
  try {
    readChain(texture->m_pixels);
  } catch (...) {
    delete texture;
    throw;
  }
  return texture;
}

}  // namespace

bool isDdsFile(InputStream& stream) {
  u8 head[4];
  return peekBytes(stream, head, 4) && get32(head) == kDdsMagic;
}

Texture* readDdsTexture(InputStream& stream, const char** error) {
  ThrowingReads throwing(stream);
  try {
    return read(stream, error);
  } catch (const LoadError&) {
    setError(error, kTruncated);
    return nullptr;
  }
}

}  // namespace Rv
