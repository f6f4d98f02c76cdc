// Layout and fading labels, per frame.
//
// BM_Layout: a three-level container tree (a column of 4 rows, each a row
// of 3 columns of 5 boxes: 60 items, with weights and padding, some rows
// over-full so that their space is shared) measured and placed on a
// 1280 x 720 area. The line prints its time as a fraction of a 60 Hz frame
// (target at most 0.01).
//
// BM_Labels: 20 dynamic texts on a movie in the GUI tests' rig (a headless
// context; DejaVu Sans at 12 pixels made by fontpack), each changing its
// text every 30 frames, so that some are always fading. "allocs" counts
// the heap allocations of the labels' updates over 1,000 frames (target 0;
// the new texts themselves are stored before the counted updates).
#include "GUI/Components/GUILabels.h"
#include "GUI/GUIComponent.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GraphicsLib.h"
#include "GUI/Layout/GUILayoutContainer.h"
#include "GUI/RTISystem/ClassRTI.h"

#include "rv/graphics/BitmapRepository.h"
#include "rv/scene/Scene.h"
#include "rv/scene/Transformable_MaxRectangle.h"
#include "support/AllocationCounter.h"
#include "support/BenchmarkRates.h"
#include "support/EffectMaterialModel.h"
#include "support/GuiBenchMovie.h"
#include "support/GuiRig.h"
#include "support/ModelFiles.h"
#include "support/TextMaterialDesc.h"
#include "support/TextureFileBytes.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// A box that needs its size and shrinks to an "at most" measure.
class Box : public GUI::cGUILayoutObjectInterface {
 public:
  Box(s32 width, s32 height, f32 weight) : m_Width(width), m_Height(height) { m_Param.m_Weight = weight; }
  void OnMeasure(const GUI::sGUILayoutMeasureParam& param) override {
    const s32 need[2] = {m_Width, m_Height};
    for (s32 axis = 0; axis < 2; ++axis) {
      const auto& p = param.axis[axis];
      s32 size = need[axis];
      if (p.mode == GUI::LAYOUT_EXACTLY || (p.mode == GUI::LAYOUT_AT_MOST && p.size < size)) size = p.size;
      m_Measured[axis] = size;
    }
  }
  void OnLayout(const GUI::sGUILayoutRefPosition& position, const GUI::sGUILayoutSize&) override { m_At = position; }
  GUI::cGUILayoutParam* GetParams() const override { return const_cast<GUI::cGUILayoutParam*>(&m_Param); }

  GUI::sGUILayoutRefPosition m_At;

 private:
  s32 m_Width;
  s32 m_Height;
  GUI::cGUILayoutParam m_Param;
};

struct Tree {
  GUI::cGUILayoutLinear root;
  std::vector<std::unique_ptr<GUI::cGUILayoutLinear>> containers;
  std::vector<std::unique_ptr<Box>> boxes;

  Tree() {
    root.m_Orientation = 1;
    root.m_Padding = 8;
    root.m_VAlign = 2;
    for (s32 r = 0; r < 4; ++r) {
      auto& row = *containers.emplace_back(new GUI::cGUILayoutLinear);
      row.m_Orientation = 0;
      row.m_Padding = s8(4 + r);
      row.m_HAlign = s8(r % 4);
      row.m_FillParent = r % 2 == 0;
      row.m_Params = new GUI::cGUILayoutParam;
      root.AddObject(&row);
      for (s32 c = 0; c < 3; ++c) {
        auto& column = *containers.emplace_back(new GUI::cGUILayoutLinear);
        column.m_Padding = 2;
        column.m_HAlign = s8(c);
        row.AddObject(&column);
        for (s32 b = 0; b < 5; ++b) {
          // Rows 1 and 3 need more than the width: shared by weight.
          const s32 width = r % 2 ? 180 + 20 * b : 60 + 10 * b;
          auto& box = *boxes.emplace_back(new Box(width, 20 + 3 * b, 1.0f + 0.5f * f32(b % 3)));
          column.AddObject(&box);
        }
      }
    }
  }
  ~Tree() {
    root.m_Objects.removeAll();
    for (auto& container : containers) container->m_Objects.removeAll();
  }
  void step() {
    root.OnMeasure({GUI::LAYOUT_AT_MOST, 128000, GUI::LAYOUT_AT_MOST, 72000});
    root.OnLayout({-64000, -36000, nullptr}, {128000, 72000});
  }
};

void BM_Layout(benchmark::State& state) {
  Tree tree;
  for (auto _ : state) {
    tree.step();
    benchmark::DoNotOptimize(tree.boxes.back()->m_At);
  }
}
BENCHMARK(BM_Layout)->Unit(benchmark::kMicrosecond);

constexpr s32 kLabels = 20;

struct Labels {
  rvtest::GuiRig rig;
  Rv::Fp::Scene scene;
  Rv::SharedPointer<cGUIRVMovie> movie;
  GUI::cGUIComponentGroup group;
  std::vector<cDynamicTextComponent*> labels;
  std::vector<Rv::Ucs2> texts;
  s64 frame = 0;
  std::string error;

  Labels() : rig(Options()) {
    std::string model =
        rvtest::textMaterialLines() +
        "node labels {\n  node keeper {\n    mesh quad.obj material text\n    scale 0.01 0.01 1\n  }\n";
    std::string movieText = "Root = { Class = cGUIRVModelNode File = labels.rvm Abstract = true\n";
    for (s32 i = 0; i < kLabels; ++i) {
      char line[160];
      std::snprintf(line, sizeof line, "  node rect_%02d {\n    rectangle 0.6 0.05\n    translate 0 %.2f 0\n  }\n", i,
                    0.5 - 0.05 * i);
      model += line;
      std::snprintf(line, sizeof line,
                    "  L%02d = { Class = cGUIRVDynamicTextNode Rectangle = rect_%02d Alpha = 1 FontSize = 12 }\n", i,
                    i);
      movieText += line;
    }
    model += "}\n";
    movieText += "}\n";
    error = rvtest::loadBenchMovie(rig, scene, "labels", model, "labels.cfg", movieText, movie);
    if (!error.empty()) return;
    for (s32 i = 0; i < 40; ++i) {
      char text[16];
      std::snprintf(text, sizeof text, "Score %05d", i * 1371);
      texts.emplace_back(Rv::Ucs2(text));
    }
    for (s32 i = 0; i < kLabels; ++i) {
      char path[16];
      std::snprintf(path, sizeof path, "Root.L%02d", i);
      auto* label = new cDynamicTextComponent(&group, movie, Rv::PureString(path), i);
      label->PostInitialize();
      label->SetText(texts[i]);
      label->Activate();
      labels.push_back(label);
    }
    if (!labels[0]->GetTextNode().AsText()) error = "the labels have no text objects";
  }
  ~Labels() {
    group.Deactivated();
    if (movie) movie->Hide();
  }
  static rvtest::GuiRig::Options Options() {
    rvtest::GuiRig::Options options;
    options.width = options.height = 64;
    return options;
  }
  // New texts (stored, not counted), then the counted updates.
  s64 step(bool count) {
    for (s32 i = 0; i < kLabels; ++i) {
      if ((frame + i * 3) % 30 == 0) labels[i]->SetText(texts[(frame / 30 + i) % 40]);
    }
    if (!count) {
      for (cDynamicTextComponent* label : labels) label->Update(1.0f / 60);
      ++frame;
      return 0;
    }
    rvtest::AllocationCounter counter;
    for (cDynamicTextComponent* label : labels) label->Update(1.0f / 60);
    ++frame;
    return counter.stop();
  }
};

Labels* gLabels = nullptr;

void BM_Labels(benchmark::State& state) {
  if (!gLabels->error.empty()) {
    state.SkipWithError(gLabels->error.c_str());
    return;
  }
  for (auto _ : state) gLabels->step(false);
  s64 allocations = 0;
  for (int i = 0; i < 1000; ++i) allocations += gLabels->step(true);
  state.counters["allocs"] = double(allocations);
}
BENCHMARK(BM_Labels)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  Labels labels;
  gLabels = &labels;
  rvtest::RateReporter reporter;
  if (!rvtest::runBenchmarks(argc, argv, reporter)) return 1;
  constexpr double kFrameUs = 1e6 / 60.0;
  const double us = reporter.time("BM_Layout");
  std::printf("GUI layout of 60 items in 3 levels: %.3f us, %.5f of a 60 Hz frame (target at most 0.01)\n", us,
              us / kFrameUs);
  std::printf("20 fading labels: %.3f us per frame; allocs of their updates over 1,000 frames: %.0f (target 0)\n",
              reporter.time("BM_Labels"), reporter.counter("BM_Labels", "allocs"));
  return 0;
}
