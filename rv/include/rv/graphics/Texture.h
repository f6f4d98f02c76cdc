#pragma once
// Rv::Texture: the base of the two texture kinds, Rv::PlaneTexture
// (GL_TEXTURE_2D) and Rv::CubeTexture (GL_TEXTURE_CUBE_MAP, six square
// faces). It declares the pixel operations that both kinds provide: mipmap
// editing and generation, decoding, DXT encoding, alpha handling, a
// diagnostic level tint, and the export tool's conversions and writers.
//
// Operations that change the format or the level count put the result into
// fresh storage from the allocator and release the old one; none touches a
// graphics context. Those that return bool answer false, and leave the
// texture as it was, for a format they do not handle.
#include "rv/graphics/Bitmap.h"
#include "rv/graphics/PixelFormat.h"
#include "rv/Types.h"

namespace Rv {

class BufferedOutputStream;
class ExporterMessages;

// GL_TEXTURE_2D and GL_TEXTURE_CUBE_MAP.
inline constexpr u32 kGlTexture2D = 0x0DE1;
inline constexpr u32 kGlTextureCubeMap = 0x8513;

class Texture : public Bitmap {
 public:
  // The export tool's per-platform preparation step.
  struct ConvertParameters {
    s32 target = 0;
    bool secondTiledFamily = false;  // target 6: formats 76-79 instead of 72-75
    bool compressToDxt = false;      // run compressToDxt first
    bool etc1 = false;
    bool compressToPvrtc4 = false;
  };

  explicit Texture(u32 target) : m_target(target) {}

  virtual bool dropBottomMipmaps(ExporterMessages& messages) = 0;
  virtual void dropTopMipmap(s32 n) = 0;
  virtual void dropTopMipmapIfPossible(s32 n) = 0;
  virtual bool generateMissingMipmaps(ExporterMessages& messages) = 0;
  virtual bool tintMipmaps() = 0;
  virtual bool convertTo(PixelFormat format) = 0;
  virtual bool decompress() = 0;
  virtual bool compressToDxt() = 0;
  virtual bool compressWithPvrtexLib(PixelFormat format, ExporterMessages& messages) = 0;
  virtual bool hasAlphaChannel() const = 0;
  virtual bool isAlphaChannelFullyOpaque() const = 0;
  virtual bool removeAlphaChannel() = 0;
  virtual bool convertTo(const ConvertParameters& parameters, ExporterMessages& messages) = 0;
  // The own texture file (.rvt); false when nothing was written.
  virtual bool savePxt(BufferedOutputStream& stream) const = 0;
  virtual bool saveDds(BufferedOutputStream& stream) const = 0;

  // GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP.
  u32 m_target;
};

}  // namespace Rv
