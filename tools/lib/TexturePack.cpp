/*
 * Turns image files into textures and textures into .rvt files. decodeSourceImage recognises the
 * kind by content, never by file name, and brings PNG, PPM and raw data through fromRgba, while
 * TGA has a reader that builds the texture itself. The result can pass through prepareTexture and
 * then go to writeRvt. Failures come back as null or false with a message in error.
 */
#include "lib/TexturePack.h"

#include "platform/Png.h"
#include "platform/Ppm.h"
#include "rv/BufferedOutputStream.h"
#include "rv/graphics/ExporterMessages.h"
#include "rv/MemoryInputStream.h"
#include "rv/OutputStream.h"
#include "rv/graphics/TextureLoaders.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace rvtools {

namespace {

// writeSafe has no result, so a short write is remembered in m_failed, which the user must ask for
// after the last write. The position advances by the requested count even then. The FILE stays the
// caller's to close.
class FileOutputStream : public Rv::OutputStream {
 public:
  explicit FileOutputStream(std::FILE* file) : m_file(file) {}
  void writeSafe(const void* data, s32 count) override {
    if (count > 0 && std::fwrite(data, 1, std::size_t(count), m_file) != std::size_t(count)) m_failed = true;
    m_position += count;
  }
  s32 position() override { return m_position; }
  bool failed() const { return m_failed; }

 private:
  std::FILE* m_file;
  s32 m_position = 0;
  bool m_failed = false;
};

// Takes s64 so that a raw header's u32 extents above 2^31 stay large and are refused instead of
// turning negative.
bool fitsTexture(s64 width, s64 height, std::string& error) {
  if (width <= kMaxPackedExtent && height <= kMaxPackedExtent) return true;
  error = "the image is " + std::to_string(width) + " x " + std::to_string(height) + " pixels; a texture is at most " +
          std::to_string(kMaxPackedExtent) + " pixels a side";
  return false;
}

std::unique_ptr<Rv::PlaneTexture> fromRgba(s32 width, s32 height, const u8* rgba, std::string& error) {
  if (!fitsTexture(width, height, error)) return nullptr;
  auto texture = std::make_unique<Rv::PlaneTexture>();
  if (!texture->createPixels(width, height, Rv::PixelFormat::R8G8B8A8, 1)) {
    error = "image too large";
    return nullptr;
  }
  // The length comes from the texture, so the source must hold width * height * 4 bytes.
  std::memcpy(texture->m_pixels, rgba, std::size_t(texture->pixelsSizeInBytes()));
  return texture;
}

// The caller makes sure four bytes exist at the position. The cast to u8 comes first because char
// may be signed, and 0x80 would otherwise widen to 0xFFFFFF80.
u32 le32(const std::string& b, std::size_t at) {
  return u32(u8(b[at])) | u32(u8(b[at + 1])) << 8 | u32(u8(b[at + 2])) << 16 | u32(u8(b[at + 3])) << 24;
}

}  // namespace

std::unique_ptr<Rv::PlaneTexture> decodeSourceImage(const std::string& bytes, std::string& error) {
  // The readers below take their sizes as s32.
  if (bytes.size() > 0x7FFFFFFF) {
    error = "file too large";
    return nullptr;
  }
  const Rv::StaticArray<const u8> file(reinterpret_cast<const u8*>(bytes.data()), s32(bytes.size()));
  Rv::Platform::Image image;
  const char* reason = nullptr;
  // compare clamps to the string's length, so a file shorter than the signature just does not
  // match, here and in the two tests further down.
  if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
    if (!Rv::Platform::decodePng(file, image, &reason, kMaxPackedExtent)) {
      error = std::string("PNG: ") + (reason ? reason : "unreadable");
      return nullptr;
    }
    auto texture = fromRgba(image.width, image.height, image.rgba.items(), error);
    if (!texture) error = "PNG: " + error;
    return texture;
  }
  if (bytes.compare(0, 2, "P6") == 0) {
    if (!Rv::Platform::decodePpm(file, image, &reason, kMaxPackedExtent)) {
      error = std::string("PPM: ") + (reason ? reason : "unreadable");
      return nullptr;
    }
    auto texture = fromRgba(image.width, image.height, image.rgba.items(), error);
    if (!texture) error = "PPM: " + error;
    // PPM stores no alpha; the channel exists only because the decoder delivers RGBA.
    if (texture) texture->removeAlphaChannel();
    return texture;
  }
  if (bytes.compare(0, 4, "RGBA") == 0) {
    if (bytes.size() < 12) {
      error = "raw RGBA: truncated header";
      return nullptr;
    }
    const u32 width = le32(bytes, 4), height = le32(bytes, 8);
    if (!fitsTexture(width, height, error)) {
      error = "raw RGBA: " + error;
      return nullptr;
    }
    // The size must match exactly: a 2 x 2 image takes 12 + 16 = 28 bytes. The product is formed
    // in 64 bits so that it cannot wrap, and the header test above keeps the subtraction from
    // doing so.
    if (width < 1 || height < 1 || bytes.size() - 12 != u64(width) * height * 4) {
      error = "raw RGBA: size does not match the data";
      return nullptr;
    }
    return fromRgba(s32(width), s32(height), reinterpret_cast<const u8*>(bytes.data()) + 12, error);
  }
  Rv::MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  // TGA has no signature at its start, so it is tried only after the kinds that have one.
  if (Rv::isTgaFile(stream)) {
    // Run-length data can claim a large image from few bytes: its size is
    // checked from the header first.
    auto le16 = [&](std::size_t at) { return u32(u8(bytes[at])) | u32(u8(bytes[at + 1])) << 8; };
    // A TGA header is 18 bytes long, with the width at 12 and the height at 14. Shorter files are
    // left to the reader.
    if (bytes.size() >= 18 && !fitsTexture(le16(12), le16(14), error)) {
      error = "TGA: " + error;
      return nullptr;
    }
    Rv::Texture* texture = Rv::readTgaTexture(stream, &reason);
    if (!texture) {
      error = std::string("TGA: ") + (reason ? reason : "unreadable");
      return nullptr;
    }
    // Takes ownership of the reader's raw pointer. The cast relies on that reader producing a
    // PlaneTexture.
    std::unique_ptr<Rv::PlaneTexture> plane(static_cast<Rv::PlaneTexture*>(texture));
    Rv::ExporterMessages messages;
    plane->dropBottomMipmaps(messages);  // levels are the packer's choice
    return plane;
  }
  error = "not a TGA, PPM, PNG or raw RGBA file";
  return nullptr;
}

std::unique_ptr<Rv::PlaneTexture> readSourceImage(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return nullptr;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return decodeSourceImage(bytes.str(), error);
}

// When compression fails, the texture may already have its new mipmap levels, so a false result
// does not mean it is unchanged.
bool prepareTexture(Rv::PlaneTexture& texture, const PackOptions& options, std::string& error) {
  Rv::ExporterMessages messages;
  if (options.mipmaps && !texture.generateMissingMipmaps(messages)) {
    error = std::string(messages.text().data(), std::size_t(messages.text().length()));
    return false;
  }
  if (options.dxt && !texture.compressToDxt()) {
    error = "the texture cannot be DXT-compressed";
    return false;
  }
  return true;
}

bool writeRvt(const Rv::PlaneTexture& texture, const std::string& path, std::string& error) {
  // The format must survive the way to its file code and back, or a reader would see another one;
  // X8R8G8B8 is let through without that match.
  if (Rv::rvtPlaneFormat(Rv::rvtPlaneCode(texture.m_format)) != texture.m_format &&
      texture.m_format != Rv::PixelFormat::X8R8G8B8) {
    error = "format has no readable .rvt code";
    return false;
  }
  const std::string temporary = path + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) {
    error = "cannot create " + temporary;
    return false;
  }
  FileOutputStream out(file);
  Rv::BufferedOutputStream stream(&out, 65536, false);
  const bool written = texture.savePxt(stream);
  // Has to come before out.failed() is asked, since buffered bytes reach the file stream only here
  // and may fail then.
  stream.flush();
  const bool closed = std::fflush(file) == 0 && std::fclose(file) == 0;
  // The rename stands last in the chain, so it runs only after everything before it succeeded, and
  // until then an existing target keeps its old content.
  if (!written || out.failed() || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace rvtools
