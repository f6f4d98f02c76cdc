// Textures on graphics contexts: upload, removal, empty render targets and
// replaced levels.
#include "TextureDetail.h"
#include "rv/graphics/BitmapManager.h"
#include "rv/graphics/CubeTexture.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/Log.h"
#include "rv/graphics/PlaneTexture.h"

#include <cstring>

namespace Rv {

namespace {

// How one level goes to OpenGL: a compressed internal format, or a format
// and type for glTexImage2D.
struct GlImageFormat {
  bool compressed = false;
  GLenum format = 0;
  GLenum type = GL_UNSIGNED_BYTE;
};

// The OpenGL form of a pixel format on this context, if it takes it as it
// is.
bool glImageFormat(PixelFormat format, const GraphicsContext& context, GlImageFormat& out) {
  const auto plain = [&](GLenum f) {
    out = GlImageFormat{false, f, GL_UNSIGNED_BYTE};
    return true;
  };
  const auto compressed = [&](bool supported, GLenum internal) {
    if (!supported) return false;
    out = GlImageFormat{true, internal, 0};
    return true;
  };
  switch (code(format)) {
    case 0:
      return plain(GL_LUMINANCE);
    case 1:
      return plain(GL_LUMINANCE_ALPHA);
    case 22:
      return plain(GL_RGB);
    case 26:
    case 29:
    case 30:
      return plain(GL_RGBA);
    case 32:
      return compressed(context.uploadsS3tcCompressed(), GL_COMPRESSED_RGB_S3TC_DXT1_EXT);
    case 33:
    case 34:
      return compressed(context.uploadsS3tcCompressed(), GL_COMPRESSED_RGBA_S3TC_DXT3_EXT);
    case 35:
    case 36:
      return compressed(context.uploadsS3tcCompressed(), GL_COMPRESSED_RGBA_S3TC_DXT5_EXT);
    case 38:
      return compressed(context.hasPvrtc(), GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG);
    case 39:
      return compressed(context.hasPvrtc(), GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG);
    case 40:
      return compressed(context.hasPvrtc(), GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG);
    case 41:
      return compressed(context.hasPvrtc(), GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG);
    case 46:
      return compressed(context.hasEtc1(), GL_ETC1_RGB8_OES);
    default:
      return false;
  }
}

// What the CPU decodes a format into, or Invalid when nothing here does.
PixelFormat decodedFormat(PixelFormat format, bool cube) {
  const s32 c = code(format);
  if (c == 24 || c == 28) return PixelFormat::R8G8B8A8;
  if (c == 32 || c == 53) return PixelFormat::R8G8B8;
  if ((c >= 33 && c <= 36) || (c >= 54 && c <= 57)) return PixelFormat::R8G8B8A8;
  if (cube) return PixelFormat::Invalid;
  if (c == 67) return PixelFormat::R8G8B8;
  if (c == 66 || (c >= 68 && c <= 71) || c == 73 || c == 75) return PixelFormat::R8G8B8A8;
  if (c == 37 || c == 58) return PixelFormat::L8A8;
  if (c == 46 || c == 74) return PixelFormat::R8G8B8X8;
  return PixelFormat::Invalid;
}

// Block formats whose premultiplied variant has the layout of another:
// their blocks decode the same way.
PixelFormat decodableLayout(PixelFormat format) {
  switch (code(format)) {
    case 33:
    case 35:
    case 54:
    case 56:
    case 68:
    case 70:
      return pixelFormat(code(format) + 1);
    default:
      return format;
  }
}

// A8R8G8B8 or X8R8G8B8 pixels to R8G8B8A8 in place (X8 gives opaque).
void argbToRgba(u8* p, s64 bytes, bool opaque) {
  for (s64 i = 0; i + 3 < bytes; i += 4) {
    const u8 a = p[i];
    p[i] = p[i + 1];
    p[i + 1] = p[i + 2];
    p[i + 2] = p[i + 3];
    p[i + 3] = opaque ? 255 : a;
  }
}

// The size OpenGL expects for a compressed level: the PVRTC extension
// counts at least 16x8 (2 bpp) or 8x8 (4 bpp) pixels; the block formats
// take whole 4x4 blocks, as they are stored.
s64 compressedImageSize(PixelFormat format, s32 w, s32 h) {
  switch (code(format)) {
    case 38:
    case 39:
      return (s64(w < 16 ? 16 : w) * (h < 8 ? 8 : h) * 2 + 7) / 8;
    case 40:
    case 41:
      return (s64(w < 8 ? 8 : w) * (h < 8 ? 8 : h) * 4 + 7) / 8;
    default:
      return levelSizeInBytes(format, w, h);
  }
}

// Sends one level. A compressed level whose storage is smaller than the
// size OpenGL reads goes through a zero-padded copy, so that nothing past
// the texture's storage is read.
void sendLevel(const GlFunctions& gl, GLenum target, s32 glLevel, const GlImageFormat& image, PixelFormat format,
               s32 w, s32 h, const u8* data, s64 stored, DynamicArray<u8>& padded) {
  if (!image.compressed) {
    gl.texImage2D(target, glLevel, GLint(image.format), w, h, 0, image.format, image.type, data);
    return;
  }
  const s64 size = compressedImageSize(format, w, h);
  if (data && size > stored) {
    padded.resize(0);
    padded.expand(s32(size));
    std::memcpy(padded.items(), data, std::size_t(stored));
    data = padded.items();
  }
  gl.compressedTexImage2D(target, glLevel, image.format, w, h, 0, GLsizei(size), data);
}

Log& uploadLog() { return log_bitmap; }

void refuse(const Bitmap& texture, PixelFormat format) {
  uploadLog().write(logError, "texture '%n': format %n cannot be uploaded on this context (no decoder)",
                    texture.m_name, code(format));
}

BitmapManager::Node& nodeOf(GraphicsContext& context, s32 index) { return context.bitmapManager().node(index); }

// Makes a texture name on the context, bound to the target.
GLuint newTexture(GraphicsContext& context, GLenum target) {
  const GlFunctions& gl = context.gl();
  GLuint name = 0;
  gl.genTextures(1, &name);
  gl.bindTexture(target, name);
  return name;
}

void removeFromContext(GraphicsResource& texture, s32 index, GraphicsContext& context) {
  BitmapManager::Node& node = nodeOf(context, index);
  if (node.m_useCount <= 0) return;
  if (--node.m_useCount > 0) return;
  --texture.m_nContexts;
  context.makeCurrent();
  GLuint name = node.m_glTexture;
  if (name) context.gl().deleteTextures(1, &name);
  node.m_glTexture = 0;
}

// Fills decoded with the texture's levels in the format `to` the context
// takes: ARGB layouts reordered to R8G8B8A8, the others decompressed. A
// texture without pixels gives an empty texture of that format. shape(
// withPixels) sets decoded's size and level count and, when asked, makes
// its pixel storage in the texture's own format. False when the texture
// cannot be decoded.
template <class T, class Shape>
bool decodeForUpload(const T& texture, T& decoded, PixelFormat to, s64 bytes, Shape shape) {
  if (to == PixelFormat::Invalid) return false;
  if (!texture.m_pixels) {
    shape(false);
    decoded.m_format = to;
    return true;
  }
  if (!shape(true)) return false;
  std::memcpy(decoded.m_pixels, texture.m_pixels, std::size_t(bytes));
  if (texture.m_format == PixelFormat::A8R8G8B8 || texture.m_format == PixelFormat::X8R8G8B8) {
    argbToRgba(decoded.m_pixels, bytes, texture.m_format == PixelFormat::X8R8G8B8);
    decoded.m_format = PixelFormat::R8G8B8A8;
    return true;
  }
  decoded.m_format = decodableLayout(texture.m_format);
  return decoded.decompress() && decoded.m_format == to;
}

}  // namespace

// Plane textures.

void PlaneTexture::upload(GraphicsContext& context, bool freeAfterUpload) {
  BitmapManager::Node& node = nodeOf(context, m_index);
  if (node.m_useCount == 0) {
    const GlFunctions& gl = context.gl();
    ++m_nContexts;
    context.makeCurrent();
    node.m_glTexture = newTexture(context, GL_TEXTURE_2D);

    const s32 complete = completeMipmapCount(m_width, m_height);
    const bool powerOfTwo = detail::isPowerOfTwo(m_width) && detail::isPowerOfTwo(m_height);
    const bool mipmapped = m_nMipmaps >= 2 && powerOfTwo && m_nMipmaps >= complete;
    gl.texParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLfloat(mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR));
    gl.texParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLfloat(GL_LINEAR));
    if (!powerOfTwo) {
      gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    if (const s32 anisotropy = context.textureAnisotropy())
      gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);

    GLint maxSize = 0;
    gl.getIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    s32 skip = 0;
    while (skip < 31 && (levelWidth(skip) > maxSize || levelHeight(skip) > maxSize)) ++skip;

    // The levels go up from this texture, or from a decoded copy of it.
    const PlaneTexture* source = this;
    PlaneTexture decoded;
    GlImageFormat image;
    bool ok = glImageFormat(m_format, context, image);
    if (!ok) {
      ok = decodeForUpload(*this, decoded, decodedFormat(m_format, false), pixelsSizeInBytes(), [&](bool withPixels) {
        if (withPixels) return decoded.createPixels(m_width, m_height, m_format, m_nMipmaps);
        decoded.m_width = m_width;
        decoded.m_height = m_height;
        decoded.m_nMipmaps = m_nMipmaps;
        return true;
      });
      ok = ok && glImageFormat(decoded.m_format, context, image);
      source = &decoded;
      if (!ok) refuse(*this, m_format);
    }
    if (ok && skip >= m_nMipmaps) {
      uploadLog().write(logError, "texture '%n' (%nx%n): no level fits the context's maximum size %n", m_name,
                        m_width, m_height, s32(maxSize));
    }
    if (ok) {
      if (!image.compressed) gl.pixelStorei(GL_UNPACK_ALIGNMENT, 1);
      // Levels past a complete chain would be beyond what OpenGL takes.
      const s32 levels = m_nMipmaps < complete ? m_nMipmaps : complete;
      DynamicArray<u8> padded;
      s64 offset = source->levelOffset(skip);
      for (s32 k = skip; k < levels; ++k) {
        const s32 w = levelWidth(k), h = levelHeight(k);
        const s64 stored = Rv::levelSizeInBytes(source->m_format, w, h);
        const u8* data = source->m_pixels ? source->m_pixels + offset : nullptr;
        sendLevel(gl, GL_TEXTURE_2D, k - skip, image, source->m_format, w, h, data, stored, padded);
        offset += stored;
      }
    }
  }
  ++node.m_useCount;
  if (freeAfterUpload) freeFromMainMemory();
}

void PlaneTexture::removeFrom(GraphicsContext& context) { removeFromContext(*this, m_index, context); }

void PlaneTexture::destroyOn(GraphicsContext& context) {
  BitmapManager::Node& node = nodeOf(context, m_index);
  if (node.m_useCount > 0 || node.m_glTexture) --m_nContexts;
  node.m_useCount = 0;
  node.m_glTexture = 0;
}

void PlaneTexture::createOn(GraphicsContext& context) {
  BitmapManager::Node& node = nodeOf(context, m_index);
  const GlFunctions& gl = context.gl();
  context.makeCurrent();
  if (node.m_useCount > 0 && node.m_glTexture) {
    // Already there: the same name gets the new levels.
    gl.bindTexture(GL_TEXTURE_2D, node.m_glTexture);
  } else {
    ++m_nContexts;
    node.m_glTexture = newTexture(context, GL_TEXTURE_2D);
  }
  node.m_useCount = 1;
  GLenum format = GL_RGBA;
  if (m_format == PixelFormat::L8) format = GL_LUMINANCE;
  if (m_format == PixelFormat::L8A8) format = GL_LUMINANCE_ALPHA;
  if (m_format == PixelFormat::R8G8B8) format = GL_RGB;
  gl.pixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (s32 k = 0; k < m_nMipmaps; ++k) {
    gl.texImage2D(GL_TEXTURE_2D, k, GLint(format), levelWidth(k), levelHeight(k), 0, format, GL_UNSIGNED_BYTE,
                  nullptr);
  }
  gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void PlaneTexture::setMipmap(GraphicsContext& context, s32 level, const u8* rgba) {
  BitmapManager::Node& node = nodeOf(context, m_index);
  if (!node.m_glTexture || level < 0) return;
  const GlFunctions& gl = context.gl();
  context.makeCurrent();
  gl.bindTexture(GL_TEXTURE_2D, node.m_glTexture);
  gl.texImage2D(GL_TEXTURE_2D, level, GL_RGBA, levelWidth(level), levelHeight(level), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                rgba);
}

// Cube textures.

void CubeTexture::upload(GraphicsContext& context, bool freeAfterUpload) {
  BitmapManager::Node& node = nodeOf(context, m_index);
  if (node.m_useCount == 0) {
    const GlFunctions& gl = context.gl();
    ++m_nContexts;
    context.makeCurrent();
    node.m_glTexture = newTexture(context, GL_TEXTURE_CUBE_MAP);
    const s32 complete = completeMipmapCount(m_size, m_size);
    const bool mipmapped = m_nMipmaps >= 2 && detail::isPowerOfTwo(m_size) && m_nMipmaps >= complete;
    gl.texParameterf(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER,
                     GLfloat(mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR));
    gl.texParameterf(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GLfloat(GL_LINEAR));
    if (const s32 anisotropy = context.textureAnisotropy())
      gl.texParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);

    const CubeTexture* source = this;
    CubeTexture decoded;
    GlImageFormat image;
    bool ok = glImageFormat(m_format, context, image);
    if (!ok) {
      ok = decodeForUpload(*this, decoded, decodedFormat(m_format, true), sizeInMainMemory(), [&](bool withPixels) {
        if (withPixels) return decoded.createPixels(m_size, m_format, m_nMipmaps);
        decoded.m_size = m_size;
        decoded.m_nMipmaps = m_nMipmaps;
        return true;
      });
      ok = ok && glImageFormat(decoded.m_format, context, image);
      source = &decoded;
      if (!ok) refuse(*this, m_format);
    }
    if (ok) {
      if (!image.compressed) gl.pixelStorei(GL_UNPACK_ALIGNMENT, 1);
      const s32 levels = m_nMipmaps < complete ? m_nMipmaps : complete;
      const s64 faceBytes = source->pixelsSizeInBytes_face();
      DynamicArray<u8> padded;
      for (s32 face = 0; face < 6; ++face) {
        s64 offset = face * faceBytes;
        for (s32 k = 0; k < levels; ++k) {
          const s32 d = mipmapExtent(m_size, k);
          const s64 stored = levelSizeInBytes(source->m_format, d, d);
          const u8* data = source->m_pixels ? source->m_pixels + offset : nullptr;
          sendLevel(gl, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, k, image, source->m_format, d, d, data, stored, padded);
          offset += stored;
        }
      }
    }
  }
  ++node.m_useCount;
  if (freeAfterUpload) freeFromMainMemory();
}

void CubeTexture::removeFrom(GraphicsContext& context) { removeFromContext(*this, m_index, context); }

}  // namespace Rv
