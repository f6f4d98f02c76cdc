// The dot-matrix display's per-frame work: the CPU half of refreshing the
// three display textures (dot sizes 1, 2 and 3) from a busy present buffer,
// a text of 20 glyphs placed and drawn, and a movie advanced with its frame
// drawn. After the benchmarks it prints the mean of the three refreshes
// against the target of 1/100 of a 60 Hz frame (167 us), and beside it the
// three refreshes with their uploads on a headless context.
#include "Dotmatrix/DotMatrixColors.h"
#include "Dotmatrix/DotMatrixDevice.h"
#include "Dotmatrix/DotMatrixDisplay.h"
#include "Dotmatrix/DotMatrixFont.h"
#include "Dotmatrix/DotMatrixImageRepository.h"
#include "Dotmatrix/DotMatrixMovie.h"
#include "Dotmatrix/DotMatrixPalette.h"
#include "Dotmatrix/DotMatrixText.h"
#include "platform/HeadlessGlContext.h"
#include "rv/ErrorHandler.h"
#include "rv/LoadRepository.h"
#include "rv/MemoryInputStream.h"
#include "rv/PureUcs2.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/GraphicsContext.h"

#include <GLES2/gl2.h>
#include "support/BenchmarkRates.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Appends the low byte first and then the next one, so 128 becomes 0x80 0x00. Anything above 16
// bits is dropped by the casts.
void put16(std::vector<u8>& out, int v) {
  out.push_back(u8(v));
  out.push_back(u8(v >> 8));
}

// An image record of w x h dots, dot d of value (d * 7 + salt) % 4.
void putImage(std::vector<u8>& out, int w, int h, int salt) {
  put16(out, w);
  put16(out, h);
  // Four dots share a byte, rounded up: a 5 x 7 glyph has 35 dots and takes 9 bytes, a 128 x 32
  // frame takes 1024.
  std::vector<u8> bytes(std::size_t((w * h + 3) / 4), 0);
  // The first dot of a byte sits in its lowest two bits. With salt 0 the first four dots are 0, 3,
  // 2, 1, which pack to 0 + 12 + 32 + 64 = 0x6C.
  for (int d = 0; d < w * h; ++d) bytes[std::size_t(d / 4)] |= u8(((d * 7 + salt) % 4) << ((d % 4) * 2));
  out.insert(out.end(), bytes.begin(), bytes.end());
}

struct Fixture {
  Fixture() {
    device.currentPalette = device.createPalette(3);
    applyDotMatrixPreset(*device.currentPalette, 0);
    // A busy buffer: every index used.
    for (int i = 0; i < 4096; ++i) device.presentBuffer[i] = u8((i * 37 + i / 128) % 3);
    std::vector<u8> fontFile;
    // The number of glyph records that follow: '0' (48) to 'Z' (90) inclusive is 43. It has to
    // change together with the loop's bounds.
    put16(fontFile, 43);
    for (int c = '0'; c <= 'Z'; ++c) {
      put16(fontFile, c);
      put16(fontFile, 6);
      putImage(fontFile, 5, 7, c);
    }
    std::vector<u8> movieFile;
    put16(movieFile, 8);
    for (int f = 0; f < 8; ++f) putImage(movieFile, 128, 32, f);
    font = device.createFont("f", 1, 3, 0);
    movie = device.createMovie("m", 30);
    // The streams run over local vectors, so both reads are done here, before the constructor
    // returns.
    Rv::MemoryInputStream fs(fontFile.data(), s32(fontFile.size()));
    font->read(fs);
    Rv::MemoryInputStream ms(movieFile.data(), s32(movieFile.size()));
    movie->read(ms);
    for (int i = 0; i < 3; ++i) {
      displays[i] = device.createDisplay();
      // Display i gets dot size i + 1, so displays[2] is the one with the largest dots.
      displays[i]->prepare(i + 1);
    }
    text.setBufferSize(32);
  }

  void refreshAll() {
    for (DotMatrixDisplay* d : displays) d->renderDots(device.presentBuffer, device.currentPalette);
  }

  // Declared before the device, which is built from it: members are constructed in this order and
  // destroyed in reverse.
  Rv::LoadRepository loads;
  DotMatrixDevice device{loads};
  DotMatrixFont* font = nullptr;
  DotMatrixMovie* movie = nullptr;
  DotMatrixDisplay* displays[3] = {};
  DotMatrixText text;
};

// Built on the first call and then shared by the benchmarks and main, so the present buffer and
// the movie's position carry over from one to the next.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_RefreshThreeDisplays(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    f.refreshAll();
    benchmark::DoNotOptimize(f.displays[2]->pixels());
  }
}
BENCHMARK(BM_RefreshThreeDisplays)->Unit(benchmark::kMicrosecond);

void BM_DrawText20Glyphs(benchmark::State& state) {
  Fixture& f = fixture();
  // Every character lies between '0' and 'Z', the range the generated font covers.
  const u16 line[20] = {'S', 'C', 'O', 'R', 'E', '1', '2', '3', '4', '5',
                        '6', '7', '8', '9', '0', 'A', 'B', 'C', 'D', 'E'};
  for (auto _ : state) {
    // The text is laid out again in each iteration, so the time covers placing the glyphs as well
    // as drawing them.
    f.font->getText(f.text, Rv::PureUcs2(line, 20));
    f.device.drawText(f.text, 2, 12, 0, 0, 128, 32);
    benchmark::DoNotOptimize(f.device.presentBuffer);
  }
}
BENCHMARK(BM_DrawText20Glyphs)->Unit(benchmark::kMicrosecond);

void BM_MovieFrame(benchmark::State& state) {
  Fixture& f = fixture();
  f.movie->playForward(0);
  f.movie->setLoop(0, 7, -1);
  for (auto _ : state) {
    f.device.process(1.0f / 60.0f);
    // The cast drops the fraction of the position and the remainder keeps the index below the 8
    // frames made: 7.5 gives frame 7, 8.0 gives frame 0.
    f.device.drawImage(f.movie->frame(s32(f.movie->m_position) % 8), 0, 0, 0, 0, 128, 32);
    benchmark::DoNotOptimize(f.device.presentBuffer);
  }
}
BENCHMARK(BM_MovieFrame)->Unit(benchmark::kMicrosecond);

template <class F>
double meanMicroseconds(int runs, F&& run) {
  return rvtest::meanNs(runs, run) / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!rvtest::runBenchmarks(argc, argv)) return 1;

  Fixture& f = fixture();
  // Timed apart from the registered benchmarks, so the figure is printed whichever of them the
  // flags select. One run is all three displays together.
  const double cpu = meanMicroseconds(2000, [&] { f.refreshAll(); });
  std::printf("three refreshes (CPU): %.1f us, target 167 us (1/100 of a 60 Hz frame): %s\n", cpu,
              cpu <= 167.0 ? "met" : "missed");

  Rv::Platform::HeadlessGlContext window;
  Rv::Platform::HeadlessGlConfig config;
  config.width = 16;
  config.height = 16;
  if (!window.open(config)) rvtest::benchFail(std::string("no headless context for the upload: ") + window.error());
  {
    // The inner block ends the context's life before the window's, which it was built on.
    Rv::Display screen{Rv::DisplayConfig{16, 16}};
    Rv::GraphicsContext context(screen, window, Rv::glFunctions());
    std::unique_ptr<DotMatrixDisplay> displays[3];
    for (int i = 0; i < 3; ++i) {
      displays[i] = std::make_unique<DotMatrixDisplay>();
      displays[i]->initialize(context, i + 1);
    }
    auto refresh = [&] {
      for (auto& d : displays) d->refresh(context, f.device.presentBuffer, f.device.currentPalette);
    };
    // Warm-up rounds keep first-use costs out of the mean, and the glFinish after them empties the
    // GL queue before timing starts.
    for (int i = 0; i < 10; ++i) refresh();
    glFinish();
    const double uploaded = meanMicroseconds(200, [&] {
      refresh();
      // Without this wait the time would cover only issuing the GL calls, not completing them.
      glFinish();
    });
    std::printf("three refreshes with upload (headless): %.1f us\n", uploaded);
    // Done while the context still exists, since the displays were initialized on it.
    for (auto& d : displays) d->removeFrom(context);
  }
  return 0;
}
