#pragma once
// DotMatrixDevice: the table's dot-matrix display at the level of dots.
//
// The present buffer holds one palette index per dot of the 128 x 32
// display (dot (x, y) is byte x + 128 y). Images and texts are drawn into
// it with clipping; the current palette decides which dot values are drawn
// (those below its count) and gives the colours when the display textures
// refresh. The device owns its displays, palettes, fonts (with their glyph
// images) and movies, and destroys them with itself.
//
// Fonts and movies are registered for loading in the load repository the
// device is made with, under pathPrefix + file name; they are filled when
// that repository loads. Movies are advanced by process and their states
// go into the table state stream (saveState / loadState): one record per
// movie, in creation order, without count or header.
#include "Dotmatrix/DmxLists.h"
#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

namespace Rv {
class InputStream;
class LoadRepository;
class OutputStream;
}  // namespace Rv

class DotMatrixDisplay;
class DotMatrixFont;
class DotMatrixImage;
class DotMatrixMovie;
class DotMatrixPalette;
class DotMatrixText;

class DotMatrixDevice {
 public:
  static constexpr s32 kWidth = 128;
  static constexpr s32 kHeight = 32;

  // The buffer's contents are undefined until the first clear.
  explicit DotMatrixDevice(Rv::LoadRepository& loads);
  // Destroys the stopped movies, the playing movies and the owned objects,
  // in that order.
  ~DotMatrixDevice();
  DotMatrixDevice(const DotMatrixDevice&) = delete;
  DotMatrixDevice& operator=(const DotMatrixDevice&) = delete;

  DotMatrixDisplay* createDisplay();
  // A palette of n zeroed entries; it does not become current.
  DotMatrixPalette* createPalette(u32 n);
  // A stopped movie with that rate, registered for loading.
  DotMatrixMovie* createMovie(const Rv::PureString& fileName, float fps);
  // A font, registered for loading.
  DotMatrixFont* createFont(const Rv::PureString& fileName, s32 letterSpacing, s32 spaceWidth, u8 outline);

  // Every dot set to the low 8 bits of the index.
  void clearPresentBuffer(u32 index);
  // Draws the image with its top-left dot at (x, y), clipped to the clip
  // rectangle and to the buffer. Dot values at or above the current
  // palette's count are not written; without a current palette nothing is
  // drawn.
  void drawImage(const DotMatrixImage& image, s32 x, s32 y, s32 clipX, s32 clipY, s32 clipWidth, s32 clipHeight);
  // Draws every placed glyph at (x + glyph x - 1, y + glyph y - 1): the
  // minus one cancels the glyph images' one-dot margin.
  void drawText(const DotMatrixText& text, s32 x, s32 y, s32 clipX, s32 clipY, s32 clipWidth, s32 clipHeight);

  // Advances every playing movie; a movie that stops meanwhile leaves the
  // playing list without disturbing the walk.
  void process(float dt);

  void saveState(Rv::OutputStream& stream) const;
  // Reads a record for every movie; false, with no movie changed, when the
  // stream ends before the last record is whole.
  bool loadState(Rv::InputStream& stream);

  Rv::String pathPrefix;
  u8 presentBuffer[kWidth * kHeight];
  DmxSafeDump ownedObjects;
  DmxProcessDump playingMovies;
  DmxProcessDump stoppedMovies;
  DotMatrixPalette* currentPalette = nullptr;
  Rv::DynamicArray<DotMatrixMovie*> movies;

 private:
  Rv::LoadRepository& m_loads;
};
