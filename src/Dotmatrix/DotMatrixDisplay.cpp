/*
 * Turns the present buffer into an RGBA picture and shows it through two alternating textures.
 * prepare paints the fixed border once into a pixel buffer in memory; each refresh then overwrites
 * only the dots there and uploads the whole picture to the texture not used last. setOnMaterial
 * hands over the texture of the latest refresh, so it has to be called again after each one.
 */
#include "Dotmatrix/DotMatrixDisplay.h"

#include "Dotmatrix/DotMatrixDevice.h"
#include "Dotmatrix/DotMatrixPalette.h"
#include "rv/Log.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/PlaneTexture.h"

#include <GLES2/gl2.h>

#include <cstring>

Rv::Log log_dotmatrix(Rv::log_rv, "dotmatrix", Rv::logNotice);

namespace {

inline void put(u8* p, const u8* colour) { std::memcpy(p, colour, 4); }

}  // namespace

DotMatrixDisplay::DotMatrixDisplay() {
  m_pixels.resize(kRowPitch * kTextureHeight);
  std::memset(m_pixels.begin(), 0, std::size_t(kRowPitch * kTextureHeight));
  for (Rv::PlaneTexture*& texture : m_textures) {
    texture = new Rv::PlaneTexture();
    texture->m_width = kTextureWidth;
    texture->m_height = kTextureHeight;
    texture->m_nMipmaps = 1;
    texture->m_format = Rv::PixelFormat::R8G8B8A8;
    // The display's own reference, given back in the destructor, which deletes a texture only when
    // no other holder is left.
    texture->addReference();
    // Also from the loader thread: the managers grow when the textures are
    // first used on a context.
    Rv::bitmapRepository.add(*texture, false);
  }
}

DotMatrixDisplay::~DotMatrixDisplay() {
  for (Rv::PlaneTexture* texture : m_textures) {
    Rv::bitmapRepository.remove(*texture);
    if (texture->releaseReference() == 0) delete texture;
  }
}

void DotMatrixDisplay::initialize(Rv::GraphicsContext& context, s32 size) {
  const Rv::GlFunctions& gl = context.gl();
  for (Rv::PlaneTexture* texture : m_textures) {
    // The GL texture must exist before it can be bound and its parameters set.
    texture->createOn(context);
    gl.bindTexture(GL_TEXTURE_2D, context.bitmapManager().node(texture->m_index).m_glTexture);
    // The default GL minifying filter needs a full mipmap chain, and these textures have one
    // level. Nearest sampling also keeps the dots from blurring into each other.
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  prepare(size);
}

void DotMatrixDisplay::prepare(s32 size) {
  dotSize = size;
  renderStatic(size, m_pixels.begin(), kRowPitch);
  // The first refresh flips this and so writes texture 1.
  currentTexture = 0;
}

void DotMatrixDisplay::removeFrom(Rv::GraphicsContext& context) {
  for (Rv::PlaneTexture* texture : m_textures) texture->removeFrom(context);
}

void DotMatrixDisplay::refresh(Rv::GraphicsContext& context, const u8* presentBuffer, const DotMatrixPalette* palette) {
  currentTexture ^= 1;
  renderDots(presentBuffer, palette);
  m_textures[currentTexture]->setMipmap(context, 0, m_pixels.begin());
}

void DotMatrixDisplay::renderStatic(s32 size, u8* pixels, s32 rowPitch) {
  // Sizes other than 1 and 2 count as 3, the same rule as in renderDots; the two must agree or the
  // dots would miss the border.
  if (size != 1 && size != 2) size = 3;
  // Three texels of border on each side: size 3 gives 390 x 102, size 1 gives 134 x 38.
  const s32 w = 128 * size + 6;
  const s32 h = 32 * size + 6;
  static const u8 kRing[4] = {0, 0, 0, 0xA0};
  static const u8 kFrame[4] = {0, 0, 0, 0xFF};
  for (s32 y = 0; y < kTextureHeight; ++y) {
    u8* row = pixels + y * rowPitch;
    // Texels right of and below the picture stay fully transparent.
    std::memset(row, 0, std::size_t(kTextureWidth * 4));
    if (y >= h) continue;
    // The outer two texels are the opaque frame. The third is the translucent ring, whose colour
    // also fills the interior until the dots cover it.
    const bool frameRow = y < 2 || y >= h - 2;
    for (s32 x = 0; x < w; ++x) {
      const bool frame = frameRow || x < 2 || x >= w - 2;
      put(row + x * 4, frame ? kFrame : kRing);
    }
  }
}

void DotMatrixDisplay::renderDots(const u8* presentBuffer, const DotMatrixPalette* palette) {
  // The entry of every index: its own below the count, else entry 0.
  static const u8 kNone[DotMatrixPalette::kEntryBytes] = {};
  // A table for all 256 byte values, so no index in the buffer can reach past the palette. Without
  // entries every dot is drawn as zero bytes.
  const u32 n = palette ? palette->count() : 0;
  const u8* entries[256];
  for (u32 i = 0; i < 256; ++i) entries[i] = i < n ? palette->entry(i) : (n ? palette->entry(0) : kNone);

  u8* const base = m_pixels.begin();
  const s32 size = dotSize == 1 || dotSize == 2 ? dotSize : 3;
  for (s32 y = 0; y < DotMatrixDevice::kHeight; ++y) {
    const u8* indices = presentBuffer + y * DotMatrixDevice::kWidth;
    // Dot (x, y) starts at texel (3 + size * x, 3 + size * y): at size 3, dot (10, 5) starts at
    // (33, 18).
    u8* row0 = base + (3 + size * y) * kRowPitch + 3 * 4;
    if (size == 1) {
      // A one-texel dot takes the entry's fourth colour, at byte 12, which the larger sizes do not
      // use.
      for (s32 x = 0; x < DotMatrixDevice::kWidth; ++x) put(row0 + x * 4, entries[indices[x]] + 12);
    } else if (size == 2) {
      u8* row1 = row0 + kRowPitch;
      for (s32 x = 0; x < DotMatrixDevice::kWidth; ++x) {
        const u8* e = entries[indices[x]];
        u8* p0 = row0 + x * 8;
        u8* p1 = row1 + x * 8;
        // First colour at the top left, second on the two texels beside it, third at the bottom
        // right.
        put(p0, e);
        put(p0 + 4, e + 4);
        put(p1, e + 4);
        put(p1 + 4, e + 8);
      }
    } else {
      u8* row1 = row0 + kRowPitch;
      u8* row2 = row1 + kRowPitch;
      for (s32 x = 0; x < DotMatrixDevice::kWidth; ++x) {
        const u8* e = entries[indices[x]];
        u8* p0 = row0 + x * 12;
        u8* p1 = row1 + x * 12;
        u8* p2 = row2 + x * 12;
        // First colour in the centre, second on the four sides, third in the corners.
        put(p0, e + 8);
        put(p0 + 4, e + 4);
        put(p0 + 8, e + 8);
        put(p1, e + 4);
        put(p1 + 4, e);
        put(p1 + 8, e + 4);
        put(p2, e + 8);
        put(p2 + 4, e + 4);
        put(p2 + 8, e + 8);
      }
    }
  }
}

bool DotMatrixDisplay::setOnMaterial(Rv::EffectMaterial& material) const {
  const s32 index = material.getParameterIndexByName("textureSampler");
  // A material without the sampler is left unchanged, and the caller learns it from the false.
  if (index < 0) {
    if (log_dotmatrix.isEnabled(Rv::logWarning))
      log_dotmatrix.write(Rv::logWarning, "material %n shows no dot-matrix display: no textureSampler",
                                 material.name.view());
    return false;
  }
  material.setParameterValue(index, m_textures[currentTexture]);
  return true;
}
