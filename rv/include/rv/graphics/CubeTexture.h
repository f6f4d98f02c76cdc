#pragma once
// Rv::CubeTexture: a cube map of six square faces, stored back to back in
// the order +X, -X, +Y, -Y, +Z, -Z; each face holds all its levels back to
// back, largest first.
#include "rv/graphics/PixelFormat.h"
#include "rv/graphics/Texture.h"
#include "rv/Types.h"

namespace Rv {

class CubeTexture : public Texture {
 public:
  CubeTexture() : Texture(kGlTextureCubeMap) {}
  ~CubeTexture() override;

  // As PlaneTexture::createPixels; the computed size is six faces.
  bool createPixels(s32 size, PixelFormat format, s32 nMipmaps, s32 sizeInBytes = 0, s32 unused = 0);
  // Bytes of one level of one face, and of all levels of one face.
  s32 pixelsSizeInBytes_face(s32 level) const;
  s32 pixelsSizeInBytes_face() const;
  u8* face(s32 i) const { return m_pixels ? m_pixels + s64(i) * pixelsSizeInBytes_face() : nullptr; }

  // As PlaneTexture's: every face goes to its cube face target; formats
  // are taken, decoded or refused as for plane textures (cubes decode DXT
  // and its byte-swapped form, A8R8G8B8 and X8R8G8B8). No maximum-size
  // skipping and no wrap change.
  void upload(GraphicsContext& context, bool freeAfterUpload) override;
  void removeFrom(GraphicsContext& context) override;
  void freeFromMainMemory() override;
  s32 sizeInMainMemory() const override;

  // Mipmap editing is for plane textures: these do nothing (false).
  bool dropBottomMipmaps(ExporterMessages& messages) override;
  void dropTopMipmap(s32 n) override;
  void dropTopMipmapIfPossible(s32 n) override;
  bool generateMissingMipmaps(ExporterMessages& messages) override;
  bool tintMipmaps() override;
  bool convertTo(PixelFormat format) override;
  // Byte-swapped DXT back to DXT, then Dxt3/Dxt5 to R8G8B8A8 and Dxt1 to
  // R8G8B8 on all faces.
  bool decompress() override;
  bool compressToDxt() override;
  bool compressWithPvrtexLib(PixelFormat format, ExporterMessages& messages) override;
  bool hasAlphaChannel() const override;
  bool isAlphaChannelFullyOpaque() const override;
  bool removeAlphaChannel() override;
  bool convertTo(const ConvertParameters& parameters, ExporterMessages& messages) override;
  bool savePxt(BufferedOutputStream& stream) const override;
  bool saveDds(BufferedOutputStream& stream) const override;

  s32 m_size = 0;
  s32 m_nMipmaps = 0;
  PixelFormat m_format = PixelFormat::Invalid;
  u8* m_pixels = nullptr;
};

}  // namespace Rv
