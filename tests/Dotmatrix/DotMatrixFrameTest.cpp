// The per-frame paths of a loaded display allocate nothing: clearing,
// drawing images and texts, placing a text into a text buffer that holds
// it, advancing movies (also when one stops or wraps) and the CPU half of
// the three display refreshes.
#include "DmdFixtures.h"
#include "Dotmatrix/DotMatrixColors.h"
#include "Dotmatrix/DotMatrixDisplay.h"
#include "Dotmatrix/DotMatrixFont.h"
#include "Dotmatrix/DotMatrixMovie.h"
#include "Dotmatrix/DotMatrixText.h"
#include "rv/PureUcs2.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

TEST(DotMatrixFrame, DrawingProcessingAndRefreshingAllocateNothing) {
  dmdtest::DeviceFixture f;
  applyDotMatrixPreset(*f.device.currentPalette, 3);
  DotMatrixFont* font = f.device.createFont("f", 1, 3, 0);
  {
    std::vector<RvTools::DmdGlyph> glyphs;
    for (int c = '0'; c <= 'Z'; ++c) glyphs.push_back(dmdtest::glyph(c, 6, dmdtest::filled(5, 7, u8(1 + c % 2))));
    const std::vector<u8> bytes = dmdtest::fontFile(glyphs);
    dmdtest::Stream s(bytes);
    font->read(s.memory);
  }
  DotMatrixMovie* movie = f.device.createMovie("m", 30);
  {
    const std::vector<u8> bytes = dmdtest::movieFile({dmdtest::filled(128, 32, 1), dmdtest::filled(128, 32, 2)});
    dmdtest::Stream s(bytes);
    movie->read(s.memory);
  }
  movie->playForward(0);
  movie->setLoop(0, 1, 3);
  DotMatrixDisplay displays[3];
  for (int i = 0; i < 3; ++i) displays[i].prepare(i + 1);
  DotMatrixText text;
  text.setBufferSize(32);
  const u16 line[] = {'S', 'C', 'O', 'R', 'E', ' ', '1', '2', '3', ' ', '4', '5', '6', '?'};

  rvtest::AllocationCounter counter;
  for (int frame = 0; frame < 120; ++frame) {
    f.device.process(1.0f / 60.0f);
    f.device.clearPresentBuffer(0);
    if (movie->isPlaying()) f.device.drawImage(movie->frame(s32(movie->m_position) % 2), 0, 0, 0, 0, 128, 32);
    font->getText(text, Rv::PureUcs2(line, 14));
    f.device.drawText(text, frame % 40, 12, 4, 0, 120, 32);
    for (DotMatrixDisplay& d : displays) d.renderDots(f.device.presentBuffer, f.device.currentPalette);
  }
  EXPECT_EQ(counter.stop(), 0);
  EXPECT_FALSE(movie->isPlaying());  // it wrapped three times, then ended
}
