#pragma once
// Rv::PlaneTexture: a 2D texture. All mipmap levels lie back to back in one
// block, largest first; level k is max(1, width >> k) by
// max(1, height >> k) pixels and takes levelSizeInBytes of its format.
#include "rv/graphics/PixelFormat.h"
#include "rv/graphics/Texture.h"
#include "rv/Types.h"

namespace Rv {

class PlaneTexture : public Texture {
 public:
  PlaneTexture() : Texture(kGlTexture2D) {}
  ~PlaneTexture() override;

  // Sets size, format and level count and allocates sizeInBytes bytes (the
  // size of all levels when 0), not filled. Earlier storage is released.
  // False, with no storage, for a size that is not positive, a level count
  // below 1, an invalid format, a total beyond 2^31 - 1 bytes or an
  // allocator without room. The last argument has no effect.
  bool createPixels(s32 width, s32 height, PixelFormat format, s32 nMipmaps, s32 sizeInBytes = 0, s32 unused = 0);
  // Bytes of all levels.
  s32 pixelsSizeInBytes() const;
  s32 levelWidth(s32 level) const { return mipmapExtent(m_width, level); }
  s32 levelHeight(s32 level) const { return mipmapExtent(m_height, level); }
  s32 levelSizeInBytes(s32 level) const;
  // The offset of a level in the storage.
  s32 levelOffset(s32 level) const;

  // GraphicsResource: life on graphics contexts. The texture must be
  // registered (its m_index selects its node in each context's bitmap
  // manager).
  //
  // upload makes the texture exist on the context (the first time) or
  // counts one more use, then frees the main-memory pixels when asked
  // (also when it was there already). Formats the context takes go up as
  // they are; the others are decoded on the CPU where a decoder exists
  // (DXT without S3TC, ETC1 without its extension, byte-swapped, reordered
  // and tiled forms, A8R8G8B8 and X8R8G8B8) and refused otherwise: the
  // texture then exists on the context with no levels, and the refusal is
  // logged. Levels beyond the context's maximum size are stepped over.
  void upload(GraphicsContext& context, bool freeAfterUpload) override;
  // One use fewer; the last deletes the OpenGL texture.
  void removeFrom(GraphicsContext& context) override;
  // Forgets the texture on the context without an OpenGL call (its objects
  // are released by other means).
  void destroyOn(GraphicsContext& context);
  // Creates an empty OpenGL texture of the size and level count (render
  // targets, streamed textures): L8 as luminance, L8A8 as luminance-alpha,
  // R8G8B8 as RGB, everything else as RGBA, with linear filters. Sets the
  // use count to 1. No pixels are read.
  void createOn(GraphicsContext& context);
  // Replaces one level of the texture on the context with R8G8B8A8 pixels
  // (levelWidth x levelHeight of them). Counts are not touched; nothing
  // happens while the texture does not exist there.
  void setMipmap(GraphicsContext& context, s32 level, const u8* rgba);
  void freeFromMainMemory() override;
  s32 sizeInMainMemory() const override;

  bool dropBottomMipmaps(ExporterMessages& messages) override;
  void dropTopMipmap(s32 n) override;
  void dropTopMipmapIfPossible(s32 n) override;
  bool generateMissingMipmaps(ExporterMessages& messages) override;
  bool tintMipmaps() override;
  bool convertTo(PixelFormat format) override;
  bool decompress() override;
  bool compressToDxt() override;
  bool compressWithPvrtexLib(PixelFormat format, ExporterMessages& messages) override;
  bool hasAlphaChannel() const override;
  bool isAlphaChannelFullyOpaque() const override;
  bool removeAlphaChannel() override;
  bool convertTo(const ConvertParameters& parameters, ExporterMessages& messages) override;
  bool savePxt(BufferedOutputStream& stream) const override;
  bool saveDds(BufferedOutputStream& stream) const override;

  s32 m_width = 0;
  s32 m_height = 0;
  s32 m_nMipmaps = 0;
  PixelFormat m_format = PixelFormat::Invalid;
  u8* m_pixels = nullptr;

 private:
  // Installs new storage in place of the old one (which is released).
  void replacePixels(u8* pixels, s32 width, s32 height, PixelFormat format, s32 nMipmaps);
  // Fresh storage for the given shape; null when it cannot be had.
  u8* allocateFor(s32 width, s32 height, PixelFormat format, s32 nMipmaps) const;
  bool swapWordsTo(PixelFormat to);
  bool reorderMorton(bool forward, PixelFormat to);
  bool toTiled(PixelFormat to);
  bool widenRgb();
  bool convertForTarget(const ConvertParameters& parameters, ExporterMessages& messages, s32 depth);
};

}  // namespace Rv
