// The list box and the scrollable text, per frame.
//
// BM_ListBox: a list box of 100 items over a data handler that only counts
// its rows (five visible, animated), stepped to the next item every frame
// (wrapping at the end, so that it keeps sliding its top) and updated.
//
// BM_TextCoast: a 5,000-character text on a movie in the GUI tests' rig (a
// headless context; DejaVu Sans at 12 pixels made by fontpack), scrolled
// down by a held button for 20 frames, then let go to coast to rest, then
// put back at its start; updated every frame.
//
// Each line prints its time as a fraction of a 60 Hz frame (target at most
// 1/200 = 0.005) and the heap allocations of 1,000 counted frames (target 0).
#include "GUI/Components/GUIListBox.h"
#include "GUI/Components/ScrollableTextComponent.h"
#include "GUI/GUIComponent.h"

#include "rv/scene/Scene.h"
#include "support/AllocationCounter.h"
#include "support/BenchmarkRates.h"
#include "support/GuiBenchMovie.h"
#include "support/GuiRig.h"
#include "support/TextMaterialDesc.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

struct Rows final : cGUIListBox::cHandlerInterface {
  int GetDataSize() const override { return 100; }
  int Initialize(GUI::cGUIComponentGroup&, GUI::cGUITouchHandler&, cGUIRVMovieNodeOwner&) override { return 7; }
  int OnMovieChanged(GUI::cGUIComponentGroup&, GUI::cGUITouchHandler&, cGUIRVMovieNodeOwner&) override { return 7; }
  void SetupRow(GUI::cGUIComponentGroup&, int, int index, bool) override { sum += index; }
  void SetFocused(GUI::cGUIComponentGroup&, int row, int) override { sum += row; }
  s64 sum = 0;
};

struct Rig {
  rvtest::GuiRig rig;
  Rv::Fp::Scene scene;
  Rv::SharedPointer<cGUIRVMovie> movie;
  GUI::cGUIComponentGroup group;
  cGUIListBox* list = nullptr;
  cScrollableTextComponent* text = nullptr;
  s32 held = 0;
  std::string error;

  Rig() : rig(Options()) {
    const std::string model =
        rvtest::textMaterialLines() +
        "node texts {\n  node keeper {\n    mesh quad.obj material text\n    scale 0.01 0.01 1\n  }\n"
        "  node rect_text {\n    rectangle 0.5 0.3\n  }\n}\n";
    error = rvtest::loadBenchMovie(
        rig, scene, "text", model, "book.cfg",
        "Root = { Class = cGUIRVModelNode File = text.rvm\n"
        "  Book = { Class = cGUIRVGroupNode\n"
        "    Text = { Class = cGUIRVDynamicTextNode Rectangle = rect_text Alpha = 1 FontSize = 12 HAlign = 4 }\n"
        "    ClipArea = { Class = cGUIRVClipAreaNode Rectangle = rect_text }\n"
        "    ScrollArea = { Class = cGUIRVRectangleAreaNode Rectangle = rect_text }\n"
        "  }\n}\n",
        movie);
    if (!error.empty()) return;

    list = new cGUIListBox(&group, cGUIListBox::sDescriptor(), new Rows(), nullptr, Rv::PureString(""), 1);
    list->Initialize();
    list->PostInitialize();
    list->Activate();
    list->OnFocused();

    cScrollableTextComponent::sDescriptor d;
    d.m_ButtonSpeed = 0.6f;
    text = new cScrollableTextComponent(&group, movie, Rv::PureString("Root.Book"), d, 2);
    text->PostInitialize();
    text->Activate();
    std::u16string words;
    while (words.size() < 5000) words += u"coast ";
    words.resize(5000);
    text->SetText(Rv::PureUcs2(reinterpret_cast<const u16*>(words.data()), 5000), 0, 0);
    if (!text->IsScrollable()) error = "the text does not scroll";
  }
  ~Rig() {
    group.Deactivated();
    if (movie) movie->Hide();
  }
  static rvtest::GuiRig::Options Options() {
    rvtest::GuiRig::Options options;
    options.width = options.height = 64;
    return options;
  }
  void listFrame() {
    list->OnNext(false);
    list->Update(1.0f / 60);
  }
  void textFrame() {
    if (held < 20) {
      GUI::sButtonEventData e;
      e.m_Kind = GUI::sButtonEventData::kHeld;
      e.m_Button = 4;
      text->OnButtonEvent(e);
      ++held;
    } else if (text->GetMode() == cScrollableTextComponent::MODE_IDLE) {
      text->SetScrollPos(0);
      held = 0;
    }
    text->Update(1.0f / 60);
  }
};

Rig* gRig = nullptr;

template <void (Rig::*Frame)()>
void Run(benchmark::State& state) {
  if (!gRig->error.empty()) {
    state.SkipWithError(gRig->error.c_str());
    return;
  }
  for (auto _ : state) (gRig->*Frame)();
  rvtest::AllocationCounter counter;
  for (int i = 0; i < 1000; ++i) (gRig->*Frame)();
  state.counters["allocs"] = double(counter.stop());
}

void BM_ListBox(benchmark::State& state) { Run<&Rig::listFrame>(state); }
void BM_TextCoast(benchmark::State& state) { Run<&Rig::textFrame>(state); }
BENCHMARK(BM_ListBox)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextCoast)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  Rig rig;
  gRig = &rig;
  rvtest::RateReporter reporter;
  if (!rvtest::runBenchmarks(argc, argv, reporter)) return 1;
  constexpr double kFrameUs = 1e6 / 60.0;
  const char* const names[] = {"BM_ListBox", "BM_TextCoast"};
  const char* const what[] = {"list box of 100 items scrolling", "5,000-character text coasting"};
  for (int i = 0; i < 2; ++i) {
    const double us = reporter.time(names[i]);
    std::printf("%s: %.3f us per Update, %.6f of a 60 Hz frame (target at most 0.005); allocs over 1,000 frames: %.0f "
                "(target 0)\n",
                what[i], us, us / kFrameUs, reporter.counter(names[i], "allocs"));
  }
  return 0;
}
