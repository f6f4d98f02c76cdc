/*
 * Creates the display objects, hands each to the list that will destroy it, and draws two-bit
 * images into the present buffer. Text drawing goes glyph by glyph through drawImage, so clipping
 * and the palette limit are applied in one place. The movies array only refers to movies, which
 * the playing and stopped lists own; its order fixes the order of the saved records.
 */
#include "Dotmatrix/DotMatrixDevice.h"

#include "Dotmatrix/DotMatrixDisplay.h"
#include "Dotmatrix/DotMatrixFont.h"
#include "Dotmatrix/DotMatrixImage.h"
#include "Dotmatrix/DotMatrixMovie.h"
#include "Dotmatrix/DotMatrixPalette.h"
#include "Dotmatrix/DotMatrixText.h"
#include "rv/InputStream.h"
#include "rv/LoadRepository.h"

#include <cstring>

DotMatrixDevice::DotMatrixDevice(Rv::LoadRepository& loads) : m_loads(loads) {}

DotMatrixDevice::~DotMatrixDevice() {
  // Drops the plain pointers before the lists destroy the movies they refer to.
  movies.removeAll();
  stoppedMovies.liquidateNodes();
  playingMovies.liquidateNodes();
  ownedObjects.liquidateNodes();
}

DotMatrixDisplay* DotMatrixDevice::createDisplay() {
  auto* display = new DotMatrixDisplay();
  ownedObjects.addNode(display);
  return display;
}

DotMatrixPalette* DotMatrixDevice::createPalette(u32 n) {
  auto* palette = new DotMatrixPalette(n);
  ownedObjects.addNode(palette);
  return palette;
}

DotMatrixMovie* DotMatrixDevice::createMovie(const Rv::PureString& fileName, float fps) {
  auto* movie = new DotMatrixMovie(playingMovies, stoppedMovies, fps);
  Rv::String path = pathPrefix;
  path += fileName;
  // The repository gets a reference to the movie itself, so the movie has to stay alive until
  // loading is done.
  m_loads.add(path, *movie);
  movies.add(movie);
  return movie;
}

DotMatrixFont* DotMatrixDevice::createFont(const Rv::PureString& fileName, s32 letterSpacing, s32 spaceWidth,
                                           u8 outline) {
  auto* font = new DotMatrixFont(ownedObjects, letterSpacing, spaceWidth, outline);
  Rv::String path = pathPrefix;
  path += fileName;
  m_loads.add(path, *font);
  ownedObjects.addNode(font);
  return font;
}

void DotMatrixDevice::clearPresentBuffer(u32 index) { std::memset(presentBuffer, int(index & 0xFF), sizeof presentBuffer); }

void DotMatrixDevice::drawImage(const DotMatrixImage& image, s32 x, s32 y, s32 clipX, s32 clipY, s32 clipWidth,
                                s32 clipHeight) {
  if (!currentPalette || !image.m_data) return;
  // The clip rectangle inside the buffer (64-bit: any ints are taken).
  s64 cx = clipX, cy = clipY, cw = clipWidth, ch = clipHeight;
  // Cutting off the part left of the buffer also shortens the width: clipX -5 with width 20
  // becomes 0 with width 15.
  if (cx < 0) {
    cw += cx;
    cx = 0;
  }
  if (cx + cw > kWidth) cw = kWidth - cx;
  if (cy < 0) {
    ch += cy;
    cy = 0;
  }
  if (cy + ch > kHeight) ch = kHeight - cy;
  if (cw < 1 || ch < 1) return;

  const s64 w = image.m_width;
  // The four bounds are inclusive, hence the minus ones; an empty overlap shows as right below
  // left or bottom below top.
  const s64 h = image.m_height;
  const s64 left = cx > x ? cx : s64(x);
  const s64 right = cx + cw - 1 < x + w - 1 ? cx + cw - 1 : x + w - 1;
  const s64 top = cy > y ? cy : s64(y);
  const s64 bottom = cy + ch - 1 < y + h - 1 ? cy + ch - 1 : y + h - 1;
  if (right < left || bottom < top) return;

  const u32 limit = currentPalette->count();
  const u8* data = image.m_data;
  for (s64 r = top; r <= bottom; ++r) {
    u8* row = presentBuffer + r * kWidth;
    // Index of the first visible dot in the image, whose rows follow each other without padding.
    // An image 10 wide drawn at x = -2 starts its second row at 10 + 2 = 12.
    u64 d = u64(r - y) * u64(w) + u64(left - x);
    for (s64 c = left; c <= right; ++c, ++d) {
      // Four dots share a byte, lowest bits first: dot 5 is in byte 1, bits 2 and 3.
      const u32 value = (data[d >> 2] >> ((d & 3) * 2)) & 3;
      // A skipped value leaves the dot beneath visible; with a palette of three entries, value 3
      // is transparent.
      if (value < limit) row[c] = u8(value);
    }
  }
}

void DotMatrixDevice::drawText(const DotMatrixText& text, s32 x, s32 y, s32 clipX, s32 clipY, s32 clipWidth,
                               s32 clipHeight) {
  for (s32 i = 0; i < text.m_count; ++i) {
    const DotMatrixText::Placed& placed = text.placed(i);
    if (!placed.image) continue;
    drawImage(*placed.image, s32(s64(x) + placed.x - 1), s32(s64(y) + placed.y - 1), clipX, clipY, clipWidth,
              clipHeight);
  }
}

void DotMatrixDevice::process(float dt) {
  DmxProcessDump::Node* node = playingMovies.head();
  while (node) {
    // Taken before the update, because a movie that stops is relinked into the other list and its
    // m_next then leads there. A movie pushed at the head meanwhile waits for the next call.
    DmxProcessDump::Node* next = node->m_next;
    static_cast<DmxProcessable*>(node)->update(dt);
    node = next;
  }
}

void DotMatrixDevice::saveState(Rv::OutputStream& stream) const {
  for (const DotMatrixMovie* movie : movies) movie->saveState(stream);
}

bool DotMatrixDevice::loadState(Rv::InputStream& stream) {
  // All records are read into temporaries first, so a short stream returns before a movie has been
  // touched.
  Rv::DynamicArray<DotMatrixMovie::State> states;
  states.resize(movies.count());
  for (s32 i = 0; i < movies.count(); ++i) {
    if (!DotMatrixMovie::readState(stream, states[i])) return false;
  }
  for (s32 i = 0; i < movies.count(); ++i) movies[i]->applyState(states[i]);
  return true;
}
