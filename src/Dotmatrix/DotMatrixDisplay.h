#pragma once
// DotMatrixDisplay: the present buffer as an RGBA texture.
//
// Each dot becomes a square of s x s texels (dot size s: 1, 2 or 3) in the
// colours of its palette entry; dot (x, y) covers texels 3 + s x ... and
// rows 3 + s y ... of a 512 x 128 texel picture. Round the dot field lies
// a ring one texel wide of black at alpha 160 and a frame two texels wide
// of opaque black: the picture is W = 128 s + 6 texels wide and
// H = 32 s + 6 rows high; the rest of the texture is transparent black.
//
// Two textures, registered in Rv::bitmapRepository, take turns: each
// refresh writes the dot field into the shared pixel buffer and uploads it
// to the texture that the previous frame did not draw with.
#include "Dotmatrix/DmxLists.h"
#include "rv/DynamicArray.h"
#include "rv/Log.h"
#include "rv/Types.h"

namespace Rv {
class EffectMaterial;
class GraphicsContext;
class PlaneTexture;
}  // namespace Rv

class DotMatrixPalette;

// The display's log channel ("dotmatrix", under "rv").
extern Rv::Log log_dotmatrix;

class DotMatrixDisplay : public DmxSafeDump::Node {
 public:
  static constexpr s32 kTextureWidth = 512;
  static constexpr s32 kTextureHeight = 128;
  static constexpr s32 kRowPitch = kTextureWidth * 4;

  // Makes and registers both textures (no graphics-side textures yet);
  // the per-context texture managers are not resized here.
  DotMatrixDisplay();
  // Unregisters and releases both textures.
  ~DotMatrixDisplay() override;

  // Creates both textures on the context (nearest filtering, clamped to
  // the edge), stores the dot size, writes the static picture and makes
  // texture 0 current.
  void initialize(Rv::GraphicsContext& context, s32 dotSize);
  // The CPU half of initialize: the dot size, the static picture, texture
  // 0 current.
  void prepare(s32 dotSize);
  // Destroys both graphics-side textures.
  void removeFrom(Rv::GraphicsContext& context);
  // Switches to the other texture, writes the dot field and uploads the
  // picture as its level 0.
  void refresh(Rv::GraphicsContext& context, const u8* presentBuffer, const DotMatrixPalette* palette);
  // The CPU half of refresh: the dot field of the pixel buffer from the
  // present buffer (128 x 32 indices). An index at or above the palette's
  // count shows entry 0; without a palette entry (none, or an empty one)
  // dots are transparent black.
  void renderDots(const u8* presentBuffer, const DotMatrixPalette* palette);
  // Binds the current texture to the material's "textureSampler"; false,
  // with a log message, when the material has no such parameter (it is
  // left as it was).
  bool setOnMaterial(Rv::EffectMaterial& material) const;

  // The static picture for a dot size into a buffer of 128 rows of
  // rowPitch bytes: frame, ring and zeros.
  static void renderStatic(s32 dotSize, u8* pixels, s32 rowPitch);

  Rv::PlaneTexture& texture(s32 i) const { return *m_textures[i]; }
  const u8* pixels() const { return m_pixels.begin(); }

  s32 dotSize = -1;
  s32 currentTexture = 0;

 private:
  Rv::DynamicArray<u8> m_pixels;
  Rv::PlaneTexture* m_textures[2];
};
