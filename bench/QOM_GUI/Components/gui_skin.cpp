// GUI skins per half step of the frame: the texture changer's 34-call fade
// over 200 blend materials (each crossing from its own texture to the
// same-named texture of the table's skin folder), and the colour changer
// moving skinColor1/skinColor2 of 200 materials towards a table's colours.
// One benchmark iteration of the fade is one whole fade (34 calls; the
// restart between fades is not timed); the colour changer's is one half
// step. "allocs" counts the heap allocations of the timed loops (target 0);
// the last lines print one half step as a fraction of a 60 Hz frame
// (target at most 1/20 = 0.05 for each).
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "QOM_GUI/Components/GUISkinChangers.h"
#include "QOM_GUI/Components/GUISkinHandler.h"

#include "rv/SimpleMemoryFileSystem.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/graphics/PlaneTexture.h"
#include "support/AllocationCounter.h"
#include "support/BenchmarkRates.h"
#include "support/SkinMaterials.h"
#include "support/TextureFileBytes.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kMaterials = 200;
constexpr int kFadeCalls = 34;
constexpr f32 kHalfStep = 1.0f / 120.0f;

bool neverChanging() { return false; }

// 200 blend materials and 200 coloured ones, a table (context id 7) whose
// skin folder holds a texture for every blend material, and the handler
// with both changers, the skin loaded.
struct Skins {
  Skins() {
    cClassRTIRegistry::GetInstance().Initialize();
    Rv::fileSystem = &files;
    constexpr u32 f = Rv::EffectMaterial::kFloat, t = Rv::EffectMaterial::kTexture,
                  rgb = Rv::EffectMaterial::kFloat3;
    const std::string pixel = rvtest::pixelTexture(200, 0, 0);
    for (int i = 0; i < kMaterials; ++i) {
      const std::string file = "t" + std::to_string(i) + ".rvt";
      Rv::EffectMaterial* m = rvtest::addSkinMaterial("blend" + std::to_string(i), {{"a", f}, {"b", f}, {"tex2", t}, {"tex3", t},
                                                                       {"tex1", t}, {"tw1", f}, {"tw2", f}, {"tw3", f}});
      auto* own = new Rv::PlaneTexture();
      own->m_name = Rv::String(Rv::PureString(("gui/gfx/" + file).c_str()));
      m->parameters[4].texture = own;
      rvtest::addSkinMaterial("coloured" + std::to_string(i), {{"skinColor1", rgb}, {"alpha", f}, {"skinColor2", rgb}});
      bytes.push_back(std::make_unique<std::string>(pixel));
      const std::string path = "skin/" + file;
      files.addFile(Rv::PureString(path.data(), s32(path.size())), bytes.back()->data(), s32(bytes.back()->size()));
    }
    const char config[] = "Textures = { Class = cGUISkinTextureChanger }\nColours = { Class = cGUISkinColorChanger }\n";
    files.addFile(Rv::PureString("gui/skin_handlers.cfg"), config, s32(sizeof config - 1));
    TableInfo table;
    table.contextId = 7;
    table.skinPath = Rv::String(Rv::PureString("skin/"));
    table.skinColor1[0] = 0.0f;
    table.skinColor2[2] = 0.25f;
    tableInfo.add(table);
    gTableInfoHolder.Init();
    gGUISkinHandler.SetFlowChangingQuery(&neverChanging);
    gGUISkinHandler.Initialize(Rv::PureString("gui/skin_handlers.cfg"));
    gGUISkinHandler.UpdateMaterials(true);
    gGUISkinHandler.SetGuiSkin(7);
    gGUISkinHandler.Process(kHalfStep);
    textures = gGUISkinHandler.GetHandler<cGUISkinTextureChanger>();
    colours = gGUISkinHandler.GetHandler<cGUISkinColorChanger>();
  }
  Rv::SimpleMemoryFileSystem files;
  std::vector<std::unique_ptr<std::string>> bytes;
  cGUISkinTextureChanger* textures = nullptr;
  cGUISkinColorChanger* colours = nullptr;
};

Skins& skins() {
  static Skins s;
  return s;
}

void BM_TextureFade(benchmark::State& state) {
  Skins& s = skins();
  s64 allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.textures->UpdateMaterials(true);  // every material back on its own texture, fading to the skin's
    state.ResumeTiming();
    // The fade's calls only: the paused set-up above is not counted.
    rvtest::AllocationCounter counter;
    for (int i = 0; i < kFadeCalls; ++i) s.textures->Process(kHalfStep);
    allocations += counter.stop();
  }
  state.counters["allocs"] = double(allocations);
  if (s.textures->IsFading() || s.textures->GetNodeCount() != kMaterials) state.SkipWithError("the fade did not end");
  for (s32 i = 0; i < s.textures->GetNodeCount(); ++i) {
    if (s.textures->GetNode(i).targetSlot != 1) state.SkipWithError("a material did not fade to the skin");
  }
}
BENCHMARK(BM_TextureFade)->Unit(benchmark::kNanosecond);

void BM_ColourHalfStep(benchmark::State& state) {
  Skins& s = skins();
  rvtest::AllocationCounter counter;
  int step = 0;
  for (auto _ : state) {
    // Toward the table's colours and back to the defaults, each a second.
    if (step % 120 == 0) s.colours->OnRefreshSkin((step / 120) % 2 ? -1 : 7);
    s.colours->Process(kHalfStep);
    ++step;
  }
  state.counters["allocs"] = double(counter.stop());
  if (s.colours->GetMaterialNodeCount() != kMaterials) state.SkipWithError("not every material is coloured");
}
BENCHMARK(BM_ColourHalfStep)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
  rvtest::RateReporter reporter;
  if (!rvtest::runBenchmarks(argc, argv, reporter)) return 1;
  constexpr double kFrameNs = 1e9 / 60.0;
  std::printf("texture fade over %d materials: %.5f of a 60 Hz frame per half step, %.0f allocations\n", kMaterials,
              reporter.time("BM_TextureFade") / kFadeCalls / kFrameNs, reporter.counter("BM_TextureFade", "allocs"));
  std::printf("colour change over %d materials: %.5f of a 60 Hz frame per half step, %.0f allocations\n", kMaterials,
              reporter.time("BM_ColourHalfStep") / kFrameNs, reporter.counter("BM_ColourHalfStep", "allocs"));
  std::printf("target: at most 0.05 of a frame each, no allocation\n");
  return 0;
}
