// The TGA subset: true-colour (24/32 bits), grey (8 bits, or 16 with
// alpha) and colour-mapped (8-bit indices into a 24/32-bit map) images,
// uncompressed or run-length encoded, in either vertical order.
#include "LoaderDetail.h"
#include "TextureDetail.h"
#include "rv/DynamicArray.h"
#include "rv/graphics/ExporterMessages.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/graphics/TextureLoaders.h"

namespace Rv {

using namespace detail;

namespace {

// The three ways a pixel is stored; run-length encoding is tracked separately by read, so types 1
// and 9 both become Mapped.
enum class Kind { Mapped, TrueColour, Grey };

// Filled field by field in read, because the u16 members can sit at other offsets than in the
// file's packed 18 bytes. Bytes 8 to 11, the image origin, are not kept.
struct Header {
  u8 idLength, mapType, imageType;
  u16 mapFirst, mapLength;
  u8 mapEntryBits;
  u16 width, height;
  u8 depth, descriptor;
};

// Types 9, 10 and 11 are the run-length encoded forms of 1, 2 and 3. Type 0, a file without an
// image, is refused.
bool knownType(u8 type) { return type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11; }

// Decodes file pixels of `bytes` bytes each into R, G, B (, A).
class PixelDecoder {
 public:
  // The map is held by reference, so it must outlive the decoder and be fully read before the
  // first decode.
  PixelDecoder(Kind kind, s32 bytes, s32 outBytes, const DynamicArray<u8>& map, s32 mapBytes, s32 mapFirst)
      : m_kind(kind), m_bytes(bytes), m_outBytes(outBytes), m_map(map), m_mapBytes(mapBytes), m_mapFirst(mapFirst) {}

  // False for a colour index outside the map.
  bool decode(const u8* p, u8* out) const {
    switch (m_kind) {
      case Kind::Grey:
        out[0] = out[1] = out[2] = p[0];
        // In 16-bit grey the second byte is the alpha.
        if (m_outBytes == 4) out[3] = m_bytes == 2 ? p[1] : 255;
        return true;
      case Kind::TrueColour:
        // TGA stores blue first, so file bytes 10, 20, 30 come out as 30, 20, 10.
        out[0] = p[2];
        out[1] = p[1];
        out[2] = p[0];
        if (m_outBytes == 4) out[3] = p[3];
        return true;
      case Kind::Mapped: {
        // The file's map may start at a first index above zero. With mapFirst 16 and 3-byte
        // entries, pixel value 20 gives index 4, which needs 15 bytes of map and reads from offset
        // 12.
        const s32 index = s32(p[0]) - m_mapFirst;
        if (index < 0 || (index + 1) * m_mapBytes > m_map.count()) return false;
        const u8* e = m_map.items() + index * m_mapBytes;
        out[0] = e[2];
        out[1] = e[1];
        out[2] = e[0];
        if (m_outBytes == 4) out[3] = e[3];
        return true;
      }
    }
    return false;
  }

 private:
  Kind m_kind;
  s32 m_bytes;
  s32 m_outBytes;
  const DynamicArray<u8>& m_map;
  s32 m_mapBytes;
  s32 m_mapFirst;
};

// Consumes the stream strictly in file order: header, id, colour map, pixels. The caller owns the
// result; a null result comes with a message in error.
Texture* read(InputStream& stream, const char** error) {
  u8 raw[18];
  stream.fread(raw, 18);
  Header h{raw[0], raw[1], raw[2], u16(get16(raw + 3)), u16(get16(raw + 5)), raw[7], u16(get16(raw + 12)),
           u16(get16(raw + 14)), raw[16], raw[17]};
  if (h.mapType > 1 || !knownType(h.imageType)) {
    setError(error, "not a TGA file of a supported type");
    return nullptr;
  }
  const Kind kind = h.imageType == 1 || h.imageType == 9 ? Kind::Mapped
                    : h.imageType == 2 || h.imageType == 10 ? Kind::TrueColour
                                                             : Kind::Grey;
  const bool rle = h.imageType >= 9;
  // Stays 0 unless one of the tests below accepts the combination of kind and depth, so 0 doubles
  // as the mark for unsupported.
  s32 outBytes = 0;
  s32 mapBytes = 0;
  if (kind == Kind::TrueColour && (h.depth == 24 || h.depth == 32)) outBytes = h.depth / 8;
  // Plain grey widens to RGB; grey with alpha needs the fourth byte.
  if (kind == Kind::Grey && (h.depth == 8 || h.depth == 16)) outBytes = h.depth == 8 ? 3 : 4;
  if (kind == Kind::Mapped && h.depth == 8 && h.mapType == 1 && (h.mapEntryBits == 24 || h.mapEntryBits == 32)) {
    mapBytes = h.mapEntryBits / 8;
    outBytes = mapBytes;
  }
  if (outBytes == 0) {
    setError(error, "unsupported TGA pixel depth");
    return nullptr;
  }
  // Checked before the map or the pixels are allocated.
  if (h.width < 1 || h.height < 1 || h.width > kMaxTextureExtent || h.height > kMaxTextureExtent) {
    setError(error, "texture size out of range");
    return nullptr;
  }
  stream.skip(h.idLength);
  DynamicArray<u8> map;
  // Entry sizes round up to whole bytes: 256 entries of 15 bits take 512 bytes. A true-colour or
  // grey file may carry a map too, and it must be stepped over to reach the first pixel.
  const s32 mapSize = h.mapType ? s32(h.mapLength) * ((h.mapEntryBits + 7) / 8) : 0;
  if (mapBytes) {
    map.resize(mapSize);
    stream.fread(map.items(), mapSize);
  } else if (mapSize) {
    stream.skip(mapSize);
  }

  const s32 bytes = h.depth / 8;
  const s64 pixels = s64(h.width) * h.height;
  // Only uncompressed data has a size known in advance, so a short file can be refused here before
  // storage is claimed. Run-length data is found short while decoding.
  if (!rle && !fits(stream, pixels * bytes)) {
    setError(error, kTooShort);
    return nullptr;
  }
  PlaneTexture* texture = new PlaneTexture;
  if (!texture->createPixels(h.width, h.height, outBytes == 4 ? PixelFormat::R8G8B8A8 : PixelFormat::R8G8B8, 1)) {
    delete texture;
    setError(error, kNoStorage);
    return nullptr;
  }
  const PixelDecoder decoder(kind, bytes, outBytes, map, mapBytes, h.mapFirst);
  u8* out = texture->m_pixels;
  bool ok = true;
  try {
    u8 p[4];
    for (s64 done = 0; done < pixels && ok;) {
      if (!rle) {
        stream.fread(p, bytes);
        ok = decoder.decode(p, out);
        out += outBytes;
        ++done;
        continue;
      }
      const u8 packet = stream.fread_u8();
      // The low seven bits hold the count less one and the top bit marks a run: 0x83 repeats one
      // pixel 4 times, 0x02 is followed by 3 separate pixels.
      s64 n = (packet & 0x7F) + 1;
      if (n > pixels - done) n = pixels - done;  // a packet never runs past the image
      if (packet & 0x80) {
        stream.fread(p, bytes);
        ok = decoder.decode(p, out);
        // The first pixel is already decoded in place, so copying starts at 1.
        for (s64 i = 1; i < n && ok; ++i) std::memcpy(out + i * outBytes, out, std::size_t(outBytes));
      } else {
        for (s64 i = 0; i < n && ok; ++i) {
          stream.fread(p, bytes);
          ok = decoder.decode(p, out + i * outBytes);
        }
      }
      out += n * outBytes;
      done += n;
    }
  } catch (...) {
    // The texture is a raw pointer, so it is freed here before the exception travels on to
    // readTgaTexture.
    delete texture;
    throw;
  }
  if (!ok) {
    delete texture;
    setError(error, "colour index outside the colour map");
    return nullptr;
  }

  const s32 rowBytes = h.width * outBytes;
  u8* rows = texture->m_pixels;
  if (!(h.descriptor & 0x20)) {
    // Stored bottom-up: swap the rows top for bottom.
    DynamicArray<u8> row;
    row.resize(rowBytes);
    // With 5 rows, 0 swaps with 4 and 1 with 3; row 2 stays where it is.
    for (s32 y = 0; y < h.height / 2; ++y) {
      u8* a = rows + s64(y) * rowBytes;
      u8* b = rows + s64(h.height - 1 - y) * rowBytes;
      std::memcpy(row.items(), a, std::size_t(rowBytes));
      std::memcpy(a, b, std::size_t(rowBytes));
      std::memcpy(b, row.items(), std::size_t(rowBytes));
    }
  }
  if (h.descriptor & 0x10) {
    // Stored right to left: mirror each row.
    for (s32 y = 0; y < h.height; ++y) {
      u8* r = rows + s64(y) * rowBytes;
      // Whole pixels are exchanged, not bytes, which keeps the channel order.
      for (s32 x = 0; x < h.width / 2; ++x) {
        u8 t[4];
        u8* a = r + x * outBytes;
        u8* b = r + (h.width - 1 - x) * outBytes;
        std::memcpy(t, a, std::size_t(outBytes));
        std::memcpy(a, b, std::size_t(outBytes));
        std::memcpy(b, t, std::size_t(outBytes));
      }
    }
  }
  // Done after the flips, because the smaller levels must come from the final orientation.
  if (isPowerOfTwo(h.width) && isPowerOfTwo(h.height)) {
    ExporterMessages messages;
    texture->generateMissingMipmaps(messages);
  }
  return texture;
}

}  // namespace

bool isTgaFile(InputStream& stream) {
  u8 head[3];
  // TGA has no signature at its start, so this applies only the type tests that read makes first;
  // depth and size are judged there.
  return peekBytes(stream, head, 3) && head[1] <= 1 && knownType(head[2]);
}

Texture* readTgaTexture(InputStream& stream, const char** error) {
  // Lives until the function returns, so it covers each read made by read(). A LoadError turns
  // into a message and null, while other exceptions pass through.
  ThrowingReads throwing(stream);
  try {
    return read(stream, error);
  } catch (const LoadError&) {
    setError(error, kTruncated);
    return nullptr;
  }
}

}  // namespace Rv
