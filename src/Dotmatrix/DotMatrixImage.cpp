#include "Dotmatrix/DotMatrixImage.h"

#include "Dotmatrix/DotMatrixImageRepository.h"
#include "rv/DynamicArray.h"
#include "rv/InputStream.h"

#include <cstring>

namespace {

// Images up to this many data bytes are read without a heap allocation.
constexpr s32 kInlineBytes = 16384;
// Larger blocks are read in steps of this size, so that a record that
// claims more than its file holds fails before much memory is taken.
constexpr s32 kReadStep = 65536;

// Reads n packed bytes into inlineBuffer (n <= kInlineBytes) or heap.
const u8* readBytes(Rv::InputStream& stream, s32 n, u8* inlineBuffer, Rv::DynamicArray<u8>& heap) {
  if (n <= kInlineBytes) {
    stream.fread(inlineBuffer, n);
    return inlineBuffer;
  }
  s32 done = 0;
  while (done < n) {
    const s32 step = n - done < kReadStep ? n - done : kReadStep;
    heap.resize(done + step);
    stream.fread(heap.begin() + done, step);
    done += step;
  }
  return heap.begin();
}

inline u32 getDot(const u8* bytes, u64 d) { return (bytes[d >> 2] >> ((d & 3) * 2)) & 3; }
inline void setDot(u8* bytes, u64 d, u32 value) {
  const u32 shift = u32(d & 3) * 2;
  bytes[d >> 2] = u8((bytes[d >> 2] & ~(3u << shift)) | ((value & 3) << shift));
}

}  // namespace

void DotMatrixImage::read(Rv::InputStream& stream) {
  const s32 w = stream.fread_le_u16();
  const s32 h = stream.fread_le_u16();
  // At most 65535 x 65535 dots: below 2^30 bytes.
  const s32 stored = s32(dotMatrixBytesFor(w, h));
  u8 inlineBuffer[kInlineBytes];
  Rv::DynamicArray<u8> heap;
  const u8* source = readBytes(stream, stored, inlineBuffer, heap);

  if (m_outline < 0) {
    m_data = dotMatrixImageRepository.add(source, stored);
    m_width = w;
    m_height = h;
    return;
  }

  const s32 ow = w + 2;
  const s32 oh = h + 2;
  const s64 outBytes = dotMatrixBytesFor(ow, oh);
  if (outBytes > 0x7FFFFFFF) stream.failRead("dot-matrix glyph too large");
  Rv::DynamicArray<u8> out;
  out.resize(s32(outBytes));
  std::memset(out.begin(), 0xFF, std::size_t(outBytes));
  const u32 outline = u32(m_outline > 3 ? 3 : m_outline);
  u8* o = out.begin();
  auto markOutline = [&](s32 x, s32 y) {
    const u64 d = u64(y) * u64(ow) + u64(x);
    if (getDot(o, d) == 3) setDot(o, d, outline);
  };
  u64 d = 0;
  for (s32 r = 0; r < h; ++r) {
    for (s32 c = 0; c < w; ++c, ++d) {
      const u32 value = getDot(source, d);
      if (value == 3) continue;
      setDot(o, u64(r + 1) * u64(ow) + u64(c + 1), value);
      markOutline(c + 2, r + 1);
      markOutline(c, r + 1);
      markOutline(c + 1, r + 2);
      markOutline(c + 1, r);
    }
  }
  m_data = dotMatrixImageRepository.add(o, s32(outBytes));
  m_width = ow;
  m_height = oh;
}

bool DotMatrixImage::loadableLoad(const Rv::PureString&, Rv::InputStream& stream, Rv::LoadEvents*) {
  read(stream);
  return true;
}

void DotMatrixImage::loadableDestroy() {
  m_data = nullptr;
  m_width = 0;
  m_height = 0;
}
