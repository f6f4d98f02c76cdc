// The own texture file (.rvt): code tables, reader and writer.
#include "LoaderDetail.h"
#include "TextureDetail.h"
#include "rv/BufferedOutputStream.h"
#include "rv/graphics/CubeTexture.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/graphics/TextureLoaders.h"

#include <new>

namespace Rv {

using namespace detail;

namespace {

// How pixel bytes are arranged in the file. Raw and the two splits take as many bytes as in
// memory; Rgb24 drops one byte of every four.
enum class Layout { Raw, Split8, Split16, Rgb24 };

struct PlaneCode {
  s32 code;
  s32 format;
  s32 count;  // consecutive codes and formats
  Layout layout;
};

// A row maps count consecutive codes to as many consecutive formats: code 67 falls in {65, 33, 4}
// and gives 33 + 2 = 35. The row for code 24 must stay at index 3, because planeRowOfFormat picks
// it by position.
constexpr PlaneCode kPlaneCodes[] = {
    {20, 22, 1, Layout::Raw},      {22, 30, 1, Layout::Raw},      {23, 28, 1, Layout::Raw},
    {24, 26, 1, Layout::Rgb24},    {64, 32, 1, Layout::Split8},   {65, 33, 4, Layout::Split16},
    {80, 53, 1, Layout::Split8},   {81, 54, 4, Layout::Split16},  {96, 67, 1, Layout::Split8},
    {97, 68, 4, Layout::Split16},  {128, 38, 4, Layout::Raw},     {132, 42, 4, Layout::Raw},
    {138, 46, 1, Layout::Raw},     {144, 72, 4, Layout::Raw},     {160, 76, 4, Layout::Raw},
    {192, 66, 1, Layout::Raw},     {224, 80, 2, Layout::Raw},     {240, 82, 1, Layout::Split8},
    {241, 83, 4, Layout::Split16},
};

// There is no layout here because cube data is stored raw for every format, block formats
// included.
struct CubeCode {
  s32 code;
  s32 format;
  s32 count;
};

// Gaps are deliberate to the lookup: format 82 has a row and 83 has none, so rvtCubeCode returns
// -1 for 83 and the cube is not saved.
constexpr CubeCode kCubeCodes[] = {
    {64, 32, 1},  {65, 33, 4},  {128, 38, 8}, {138, 46, 1}, {80, 53, 5},  {96, 67, 5},
    {144, 72, 4}, {160, 76, 4}, {240, 82, 1}, {242, 84, 1}, {244, 86, 1},
};

// Codes the reader refuses although the writer produces them: PVRTC, which
// this platform can neither show nor decode, and the second 2/4-bpp family.
bool refusedCode(s32 code) { return code >= 128 && code <= 135; }

const PlaneCode* planeRowOfCode(s32 code) {
  for (const PlaneCode& row : kPlaneCodes) {
    if (code >= row.code && code < row.code + row.count) return &row;
  }
  return nullptr;
}

const PlaneCode* planeRowOfFormat(s32 format) {
  // Formats 24 and 26 share file code 24, but the row names only 26, so 24 has to be caught before
  // the range search.
  if (format == 24) return &kPlaneCodes[3];
  for (const PlaneCode& row : kPlaneCodes) {
    if (format >= row.format && format < row.format + row.count) return &row;
  }
  return nullptr;
}

Layout planeLayout(PixelFormat format) {
  const PlaneCode* row = planeRowOfFormat(code(format));
  // A format without a row is written in the Split16 order.
  return row ? row->layout : Layout::Split16;
}

// The block splits group like words: 8-byte blocks as all first words,
// then all second words; 16-byte blocks as all alpha halves, then all third
// words, then all fourth words. Bytes after the last whole block follow
// raw.
template <class Move>
void splitOrder(Layout layout, s64 size, Move move) {
  // The offsets passed to move are positions in memory, while the stream simply advances, so
  // reading and writing through this one routine undo each other. With Split8 and 20 bytes the
  // moves are (0,4), (8,4), (4,4), (12,4) and the tail (16,4). Any layout but Split8 takes the
  // 16-byte branch, so Raw and Rgb24 must be handled by the caller.
  if (layout == Layout::Split8) {
    const s64 blocks = size / 8;
    for (s64 i = 0; i < blocks; ++i) move(8 * i, 4);
    for (s64 i = 0; i < blocks; ++i) move(8 * i + 4, 4);
    if (size % 8) move(blocks * 8, s32(size % 8));
  } else {
    const s64 blocks = size / 16;
    for (s64 i = 0; i < blocks; ++i) move(16 * i, 8);
    for (s64 i = 0; i < blocks; ++i) move(16 * i + 8, 4);
    for (s64 i = 0; i < blocks; ++i) move(16 * i + 12, 4);
    if (size % 16) move(blocks * 16, s32(size % 16));
  }
}

// Writes the low byte first whatever the host's byte order, matching fread_le_u32 on the reading
// side.
void writeU32(BufferedOutputStream& stream, u32 value) {
  u8 bytes[4];
  put32(bytes, value);
  stream.writeSafe(bytes, 4);
}

// Reads size bytes of storage in the layout.
void readData(InputStream& stream, Layout layout, u8* pixels, s64 size) {
  switch (layout) {
    case Layout::Raw:
      stream.fread(pixels, s32(size));
      break;
    case Layout::Rgb24:
      // Three file bytes become four in memory, with the fourth set to 255. The size counts memory
      // bytes, so a 2x2 texture has 16 here and consumes 12 from the stream.
      for (s64 i = 0; i + 4 <= size; i += 4) {
        stream.fread(pixels + i, 3);
        pixels[i + 3] = 255;
      }
      break;
    default:
      splitOrder(layout, size, [&](s64 at, s32 n) { stream.fread(pixels + at, n); });
      break;
  }
}

// Bytes the data takes in the stream for a given size in memory. It must agree with what readData
// consumes, since the length check before reading relies on it.
s64 fileDataSize(Layout layout, s64 size) { return layout == Layout::Rgb24 ? size / 4 * 3 : size; }

bool checkShape(s32 width, s32 height, s32 count, const char** error) {
  // Header fields are read as u32 and cast to s32, so values above 0x7FFFFFFF arrive negative and
  // fail the lower bound. The extents are checked first, so that completeMipmapCount only sees a
  // size in range.
  if (width < 1 || height < 1 || width > kMaxTextureExtent || height > kMaxTextureExtent) {
    setError(error, "texture size out of range");
    return false;
  }
  if (count < 1 || count > completeMipmapCount(width, height)) {
    setError(error, "mipmap count out of range");
    return false;
  }
  return true;
}

// Meant only for codes that refusedCode accepts, 128 to 135: the first four are PVRTC, the rest
// the other family.
const char* refusedCodeError(s32 code) {
  return code <= 131 ? "PVRTC textures cannot be shown or decoded on this platform"
                     : "this compressed format cannot be shown on this platform";
}

// The plane body after magic and version.
bool readPlaneBody(InputStream& stream, PlaneTexture& texture, const char** error) {
  const s32 fileCode = s32(stream.fread_le_u32());
  const s32 width = s32(stream.fread_le_u32());
  const s32 height = s32(stream.fread_le_u32());
  if (refusedCode(fileCode)) {
    setError(error, refusedCodeError(fileCode));
    return false;
  }
  const PixelFormat format = rvtPlaneFormat(fileCode);
  if (format == PixelFormat::Invalid) {
    setError(error, "unknown texture format code");
    return false;
  }
  const s32 count = s32(stream.fread_le_u32());
  if (!checkShape(width, height, count, error)) return false;
  // The row cannot be null here: rvtPlaneFormat gave a valid format, which it does only for a code
  // that has one.
  const Layout layout = planeRowOfCode(fileCode)->layout;
  const s64 size = mipmapChainSizeInBytes(format, width, height, count);
  // readData casts the size to s32 for the stream, so a larger chain has to be turned down first.
  if (size > 0x7FFFFFFF) {
    setError(error, "texture size out of range");
    return false;
  }
  // Checking the length before createPixels means a header that promises more data than the stream
  // holds costs no allocation.
  if (!fits(stream, fileDataSize(layout, size))) {
    setError(error, kTooShort);
    return false;
  }
  if (!texture.createPixels(width, height, format, count)) {
    setError(error, kNoStorage);
    return false;
  }
  readData(stream, layout, texture.m_pixels, size);
  return true;
}

// Differs from the plane body in having one extent instead of width and height, and data for six
// faces, each with its full mipmap chain, read in one piece without regrouping.
bool readCubeBody(InputStream& stream, CubeTexture& texture, const char** error) {
  const s32 fileCode = s32(stream.fread_le_u32());
  const s32 size = s32(stream.fread_le_u32());
  const s32 count = s32(stream.fread_le_u32());
  if (refusedCode(fileCode)) {
    setError(error, refusedCodeError(fileCode));
    return false;
  }
  const PixelFormat format = rvtCubeFormat(fileCode);
  if (format == PixelFormat::Invalid) {
    setError(error, "unknown texture format code");
    return false;
  }
  if (!checkShape(size, size, count, error)) return false;
  const s64 face = mipmapChainSizeInBytes(format, size, size, count);
  if (6 * face > 0x7FFFFFFF) {
    setError(error, "texture size out of range");
    return false;
  }
  if (!fits(stream, 6 * face)) {
    setError(error, kTooShort);
    return false;
  }
  if (!texture.createPixels(size, format, count)) {
    setError(error, kNoStorage);
    return false;
  }
  stream.fread(texture.m_pixels, s32(6 * face));
  return true;
}

}  // namespace

s32 rvtPlaneCode(PixelFormat format) {
  const s32 f = code(format);
  // Format 24 would otherwise come out as 24 + (24 - 26) = 22, which is another format's code.
  if (const PlaneCode* row = planeRowOfFormat(f)) return f == 24 ? 24 : row->code + (f - row->format);
  // Formats without a row still get a code by offset, for example 37 + 32 = 69, so unlike
  // rvtCubeCode this has no failure value.
  if (f < 53) return f + 32;
  if (f <= 66) return f + 27;
  if (f <= 81) return f + 29;
  return f + 158;
}

PixelFormat rvtPlaneFormat(s32 fileCode) {
  // The table has rows for the refused codes because the writer needs them, so they must be
  // filtered out before the lookup.
  if (refusedCode(fileCode)) return PixelFormat::Invalid;
  const PlaneCode* row = planeRowOfCode(fileCode);
  return row ? pixelFormat(row->format + (fileCode - row->code)) : PixelFormat::Invalid;
}

s32 rvtCubeCode(PixelFormat format) {
  const s32 f = code(format);
  for (const CubeCode& row : kCubeCodes) {
    if (f >= row.format && f < row.format + row.count) return row.code + (f - row.format);
  }
  return -1;
}

PixelFormat rvtCubeFormat(s32 fileCode) {
  if (refusedCode(fileCode)) return PixelFormat::Invalid;
  for (const CubeCode& row : kCubeCodes) {
    if (fileCode >= row.code && fileCode < row.code + row.count) return pixelFormat(row.format + (fileCode - row.code));
  }
  return PixelFormat::Invalid;
}

// Tests the first 8 bytes only, magic and version; a stream from which they cannot be peeked
// counts as no match.
bool isRvtFile(InputStream& stream) {
  u8 head[8];
  if (!peekBytes(stream, head, 8)) return false;
  const u32 version = get32(head + 4);
  return get32(head) == kRvtMagic && (version == kRvtVersionPlane || version == kRvtVersionCube);
}

// Counterpart of makeTexture: pass the same objectAllocator the texture was made with, since null
// selects delete and anything else an explicit destructor call followed by the allocator's free. A
// null texture is ignored.
void destroyTexture(Texture* texture, VMemoryAllocator_Raw* objectAllocator) {
  if (!texture) return;
  if (!objectAllocator) {
    delete texture;
    return;
  }
  texture->~Texture();
  objectAllocator->free(texture);
}

namespace {

// An allocator that returns null gives a null result, which readRvtTexture reports as an error.
template <class T>
T* makeTexture(VMemoryAllocator_Raw* objectAllocator) {
  if (!objectAllocator) return new T;
  void* memory = objectAllocator->allocate(sizeof(T));
  return memory ? new (memory) T : nullptr;
}

}  // namespace

Texture* readRvtTexture(InputStream& stream, VMemoryAllocator_Raw* objectAllocator,
                        VMemoryAllocator_Raw* pixelAllocator, const char** error) {
  ThrowingReads throwing(stream);
  // Declared outside the try block and set as soon as the object exists, so that the cleanup at
  // the end can reach it after a read has thrown.
  Texture* texture = nullptr;
  try {
    // Both words are read before the magic is compared, so a stream that ends within them is
    // reported as truncated rather than as not being a texture file.
    const u32 magic = stream.fread_le_u32();
    const u32 version = stream.fread_le_u32();
    if (magic != kRvtMagic) {
      setError(error, "not a texture file");
      return nullptr;
    }
    if (version == kRvtVersionPlane) {
      PlaneTexture* plane = makeTexture<PlaneTexture>(objectAllocator);
      texture = plane;
      if (!plane) {
        setError(error, "texture object could not be allocated");
        return nullptr;
      }
      // Set before the body is read, because that is where the pixel storage is created.
      plane->m_allocator = pixelAllocator;
      if (readPlaneBody(stream, *plane, error)) return plane;
    } else if (version == kRvtVersionCube) {
      CubeTexture* cube = makeTexture<CubeTexture>(objectAllocator);
      texture = cube;
      if (!cube) {
        setError(error, "texture object could not be allocated");
        return nullptr;
      }
      cube->m_allocator = pixelAllocator;
      if (readCubeBody(stream, *cube, error)) return cube;
    } else {
      setError(error, "unknown texture file version");
    }
  } catch (const LoadError&) {
    setError(error, kTruncated);
  }
  // Reached when a body fails, a read throws or the version is unknown; in the last case the
  // texture is still null.
  destroyTexture(texture, objectAllocator);
  return nullptr;
}

// Reads into the caller's object. A wrong magic or version returns with the texture untouched,
// while a failing body or a truncated stream, even one cut within the first 8 bytes, ends in
// freeFromMainMemory.
bool readRvtPlane(InputStream& stream, PlaneTexture& texture, const char** error) {
  ThrowingReads throwing(stream);
  try {
    const u32 magic = stream.fread_le_u32();
    const u32 version = stream.fread_le_u32();
    if (magic != kRvtMagic || version != kRvtVersionPlane) {
      setError(error, "not a plane texture file");
      return false;
    }
    if (readPlaneBody(stream, texture, error)) return true;
  } catch (const LoadError&) {
    setError(error, kTruncated);
  }
  texture.freeFromMainMemory();
  return false;
}

// Writes six u32 values, 24 bytes, in the order the reader takes them, then the data. The test
// comes first, so a refusal leaves the stream unchanged.
bool PlaneTexture::savePxt(BufferedOutputStream& stream) const {
  if (!m_pixels || !isValid(m_format)) return false;
  writeU32(stream, kRvtMagic);
  writeU32(stream, kRvtVersionPlane);
  writeU32(stream, u32(rvtPlaneCode(m_format)));
  writeU32(stream, u32(m_width));
  writeU32(stream, u32(m_height));
  writeU32(stream, u32(m_nMipmaps));
  const s64 size = pixelsSizeInBytes();
  const Layout layout = planeLayout(m_format);
  if (layout == Layout::Raw) {
    stream.writeSafe(m_pixels, s32(size));
  } else if (layout == Layout::Rgb24) {
    // X8R8G8B8 keeps its colour in bytes 1-3, R8G8B8X8 in bytes 0-2.
    const s32 from = m_format == PixelFormat::X8R8G8B8 ? 1 : 0;
    // The unused byte of each pixel is dropped. Both formats are written under code 24, so either
    // one reads back as format 26.
    for (s64 i = 0; i + 4 <= size; i += 4) stream.writeSafe(m_pixels + i + from, 3);
  } else {
    splitOrder(layout, size, [&](s64 at, s32 n) { stream.writeSafe(m_pixels + at, n); });
  }
  return true;
}

bool CubeTexture::savePxt(BufferedOutputStream& stream) const {
  const s32 fileCode = rvtCubeCode(m_format);
  // A format missing from the cube table gives -1 and is refused before anything is written.
  if (!m_pixels || fileCode < 0) return false;
  writeU32(stream, kRvtMagic);
  writeU32(stream, kRvtVersionCube);
  writeU32(stream, u32(fileCode));
  writeU32(stream, u32(m_size));
  writeU32(stream, u32(m_nMipmaps));
  stream.writeSafe(m_pixels, 6 * pixelsSizeInBytes_face());
  return true;
}

// Saves formats 32 to 36 as they are and 53 to 57 with the bytes of each 16-bit word swapped;
// others return false with nothing written.
bool PlaneTexture::saveDds(BufferedOutputStream& stream) const {
  const s32 c = code(m_format);
  if (!m_pixels || !((c >= 32 && c <= 36) || (c >= 53 && c <= 57))) return false;
  // Maps 53 to 57 onto 32 to 36, so format 55 becomes 34 and takes entry 2, DXT3.
  const s32 plain = c >= 53 ? c - 21 : c;
  static const char* const kFourCc[5] = {"DXT1", "DXT2", "DXT3", "DXT4", "DXT5"};
  // Starts zeroed, so fields not set below are written as 0.
  u8 header[128] = {};
  std::memcpy(header, "DDS ", 4);
  put32(header + 4, 124);
  put32(header + 8, 0xA1007);
  put32(header + 12, u32(m_height));
  put32(header + 16, u32(m_width));
  put32(header + 20, u32(levelSizeInBytes(0)));
  put32(header + 28, u32(m_nMipmaps));
  put32(header + 76, 32);  // pixel format size
  put32(header + 80, 4);   // four-character code present
  std::memcpy(header + 84, kFourCc[plain - 32], 4);
  // A texture, with mipmaps when there are several levels.
  put32(header + 108, m_nMipmaps > 1 ? 0x401008 : 0x1000);
  stream.writeSafe(header, 128);
  const s32 size = pixelsSizeInBytes();
  if (c < 53) {
    stream.writeSafe(m_pixels, size);
    return true;
  }
  // The swap works on a copy because the method is const and m_pixels must keep its order. The
  // chunk size has to stay even, or a word would be split between two chunks and not swapped. For
  // 2560 bytes the chunks are 1024, 1024 and 512.
  u8 chunk[1024];
  for (s32 at = 0; at < size; at += s32(sizeof chunk)) {
    const s32 n = size - at < s32(sizeof chunk) ? size - at : s32(sizeof chunk);
    std::memcpy(chunk, m_pixels + at, std::size_t(n));
    detail::swapWords(chunk, n);
    stream.writeSafe(chunk, n);
  }
  return true;
}

}  // namespace Rv
