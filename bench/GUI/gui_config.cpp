// A generated GUI configuration of 1,000 objects, each made from one of
// five templates (with an inline child the instance reaches through a
// child entry), with constants, an inline array element and references
// to earlier objects, read through the serializer from a memory file
// system, beside the bare parse of the same file in the same run. The
// last line prints the time of parse and creation together against half
// a 60 Hz frame (8.33 ms; the target is at most that).
#include "GUI/RTISystem/ClassRTI.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "GUI/RTISystem/RTIProperties.h"

#include "rv/Config.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "rv/TextFileMessages.h"

#include "support/BenchmarkRates.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

class cBenchNode {
  GUI_ROOT_CLASS(cBenchNode)

 public:
  virtual ~cBenchNode() = default;
  GUI_MEMBER(s32, Value, 0)
  GUI_MEMBER(f32, Scale, 1.0f)
  GUI_MEMBER(bool, Visible, true)
  GUI_MEMBER(Rv::String, Text)
  GUI_MEMBER(cBenchNode*, Child, nullptr)
  GUI_MEMBER(cBenchNode*, Next, nullptr)
  Rv::DynamicArray<cBenchNode*> m_Items;
};

constexpr int kObjects = 1000;

const std::string& configText() {
  static const std::string text = [] {
    std::string s = "Width = 640\nTitleKey = \"MENU_TITLE\"\nKind = cBenchNode\n";
    s += "Templates = {\n";
    for (int t = 0; t < 5; ++t) {
      s += "  T" + std::to_string(t) + " = { Type = Kind Scale = 0." + std::to_string(t + 1) +
           " Text = TitleKey Child = { Class = cBenchNode Value = " + std::to_string(t) + " } }\n";
    }
    s += "}\n";
    for (int i = 0; i < kObjects; ++i) {
      s += "Object" + std::to_string(i) + " = { Template = T" + std::to_string(i % 5) +
           " Value = " + std::to_string(i) + " Child:Value = Width Visible = " + (i % 2 ? "1" : "0");
      if (i > 0) s += " Next = Object" + std::to_string(i - 1) + " Child:Next = \"::Object" + std::to_string(i / 2) + "\"";
      s += " Items = [ { Class = cBenchNode Value = 1 } Object" + std::to_string(i / 3) + " ] }\n";
    }
    return s;
  }();
  return text;
}

void BM_ConfigParse(benchmark::State& state) {
  const std::string& text = configText();
  for (auto _ : state) {
    Rv::Config config;
    Rv::TextFileMessages messages;
    if (!config.load(Rv::PureString(text.data(), s32(text.size())), messages)) state.SkipWithError("parse");
    benchmark::DoNotOptimize(config.count());
  }
}
BENCHMARK(BM_ConfigParse)->Unit(benchmark::kMillisecond);

void BM_GuiConfigCreate(benchmark::State& state) {
  const std::string& text = configText();
  Rv::SimpleMemoryFileSystem fs;
  fs.addFile(Rv::PureString("gui/menu.cfg"), text.data(), s32(text.size()));
  for (auto _ : state) {
    cConfigSerializer serializer;
    serializer.SetFileSystem(&fs);
    serializer.Create(Rv::PureString("gui/menu.cfg"));
    if (serializer.GetCreatedCount() != kObjects || serializer.GetErrorCount() != 0) {
      std::fprintf(stderr, "%d objects, %d errors\n", serializer.GetCreatedCount(), serializer.GetErrorCount());
      state.SkipWithError("the configuration did not create as it should");
      break;
    }
    state.PauseTiming();
    for (s32 i = 0; i < serializer.GetObjectCount(); ++i) {
      cObjectPtr object = serializer.GetObjectAt(i);
      object.Delete();
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GuiConfigCreate)->Unit(benchmark::kMillisecond);

}  // namespace

GUI_REGISTER(cBenchNode, "cBenchNode") {
  GUI_PROP(Value);
  GUI_PROP(Scale);
  GUI_PROP(Visible);
  GUI_PROP(Text);
  GUI_PROP(Child);
  GUI_PROP(Next);
  r.Prop("Items", &Self::m_Items);
}

int main(int argc, char** argv) {
  cClassRTIRegistry::GetInstance().Initialize();
  rvtest::RateReporter reporter;
  if (!rvtest::runBenchmarks(argc, argv, reporter)) return 1;
  const double parse = reporter.time("BM_ConfigParse");
  const double create = reporter.time("BM_GuiConfigCreate");
  std::printf("GUI configuration of %d objects: bare parse %.3f ms, parse and creation %.3f ms "
              "(%.2f of half a 60 Hz frame, target at most 1)\n",
              kObjects, parse, create, create / (1000.0 / 120.0));
  return 0;
}
