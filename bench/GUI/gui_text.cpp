// Laying out GUI texts: wrap, align and quad assembly of 50, 500 and 1,600
// glyphs of words of four to nine letters in a box of 60 glyphs' width,
// and the worst shrink-to-fit of a text object (a text that fits at no
// size, so every size from 40 down to 8 is tried). The font is a generated
// one of fixed-size cells; no graphics context, so the figures are the
// layout's alone. Each benchmark counts the heap allocations of its timed
// loop ("allocs", the target is 0); the last lines print each time as a
// fraction of a 60 Hz frame (16.67 ms; target for 500 glyphs at most 1/20).
#include "GUI/Font/GUIBasicFont.h"
#include "GUI/GUITextCreator.h"
#include "GUI/RenderableTextObject.h"

#include "rv/graphics/EffectMaterial.h"
#include "rv/scene/SimpleDynamicRenderable.h"
#include "rv/scene/Transformable_MaxRectangle.h"
#include "support/AllocationCounter.h"
#include "support/BenchmarkRates.h"
#include "support/GuiParamHolderDouble.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

class BenchFont : public GUI::cGUIBasicFont {
 public:
  BenchFont() {
    m_Height = 32;
    for (int c = 0; c < 256; ++c) m_Glyphs[c] = {c == 32 ? 8.0f : 10.0f + f32(c % 7), 0, 0, 0.01f, 0.01f};
  }
  bool IsUploaded() const override { return true; }
  void Upload(Rv::GraphicsContext&, bool) override {}
  void RemoveFrom(Rv::GraphicsContext&) override {}
  void Destroy(Rv::Graphics&) override {}
  bool HasGlyph(u16 code) const override { return code < 256; }
  const GUI::sGlyphInfo* GetGlyphInfo(u16 code) const override { return &m_Glyphs[code < 256 ? code : '?']; }

 private:
  GUI::sGlyphInfo m_Glyphs[256];
};

std::u16string words(int glyphs) {
  std::u16string s;
  int word = 0;
  while (int(s.size()) < glyphs) {
    const int length = 4 + word % 6;
    for (int i = 0; i < length && int(s.size()) < glyphs; ++i) s += char16_t(u'a' + (word * 7 + i) % 26);
    if (int(s.size()) < glyphs) s += u' ';
    ++word;
  }
  return s;
}

Rv::PureUcs2 view(const std::u16string& s) { return Rv::PureUcs2(reinterpret_cast<const u16*>(s.data()), s32(s.size())); }

struct Rig {
  rvtest::GuiParamHolderDouble holder;
  BenchFont font;
  GUI::cGUITextCreator creator{holder};
};

Rig& rig() {
  static Rig* r = new Rig();
  return *r;
}

// 60 glyphs of size 32 (about 13 pixels, 0.13 units each) per line.
constexpr f32 kBoxWidth = 8.0f;
constexpr f32 kBoxHeight = 6.0f;

void BM_Layout(benchmark::State& state) {
  Rig& r = rig();
  const std::u16string text = words(int(state.range(0)));
  Rv::SimpleDynamicRenderable renderable;
  GUI::cGUITextCreator::cRenderable binding(nullptr, renderable, 0, 0);
  auto once = [&] {
    r.creator.WrapText(view(text), r.font, 32, kBoxWidth, kBoxHeight, 0);
    r.creator.SetAlign(GUI::cGUITextCreator::ALIGN_TOP, GUI::cGUITextCreator::ALIGN_CENTER, kBoxWidth, kBoxHeight,
                       Rv::PureUcs2(), 0);
    r.creator.CreateRenderable(binding, r.font);
  };
  once();
  rvtest::AllocationCounter counter;
  for (auto _ : state) {
    once();
    benchmark::DoNotOptimize(r.creator.QuadVertices());
  }
  state.counters["allocs"] = double(counter.stop());
}
BENCHMARK(BM_Layout)->Arg(50)->Arg(500)->Arg(1600)->Unit(benchmark::kMicrosecond);

void BM_WorstScaleText(benchmark::State& state) {
  Rig& r = rig();
  // 1,600 glyphs fit a 2 x 1 rectangle at no size from 40 down to 8.
  const std::u16string text = words(1600);
  Rv::EffectMaterial material;
  Rv::Fp::Transformable_MaxRectangle rectangle;
  rectangle.width = 2.0f;
  rectangle.length = 1.0f;
  cRenderableTextObject object(r.creator, 0, false);
  object.Init(&r.font, rectangle, 40, material, true);
  auto once = [&] {
    object.SetScaleText(view(text), GUI::cGUITextCreator::ALIGN_TOP, GUI::cGUITextCreator::ALIGN_LEFT, 40, 8, 0);
  };
  once();
  rvtest::AllocationCounter counter;
  for (auto _ : state) {
    once();
    benchmark::DoNotOptimize(object.TextInfo());
  }
  state.counters["allocs"] = double(counter.stop());
}
BENCHMARK(BM_WorstScaleText)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  rvtest::RateReporter reporter;
  if (!rvtest::runBenchmarks(argc, argv, reporter)) return 1;
  constexpr double kFrameUs = 1e6 / 60.0;
  for (const char* name : {"BM_Layout/50", "BM_Layout/500", "BM_Layout/1600", "BM_WorstScaleText"}) {
    std::printf("%s: %.4f of a 60 Hz frame\n", name, reporter.time(name) / kFrameUs);
  }
  std::printf("500 glyphs: target at most 0.05 of a frame\n");
  return 0;
}
