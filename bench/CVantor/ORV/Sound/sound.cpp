// One sound frame of a busy table: 32 group requests over 8 sound groups
// played out by HandleGroups, 16 processed SampleInterfaces holding voices
// (each replays its finished voice), and the direct-sound check with a
// full queue of 5 behind a playing voice-over. Run on the recording audio
// manager of the tests and on the game's audio manager over OpenAL Soft's
// null back end. Prints the cost of a frame against the target of 0.2 %
// of a 60 Hz frame (33 us) and the heap allocations of the frames once the
// group slots have grown (target: none).
//
//   bench_sound [google benchmark flags]
#include "Sound/DirectSound.h"
#include "Sound/GrouppedSampleInterface.h"
#include "Sound/Sample.h"
#include "Sound/SampleInterface.h"
#include "Sound/SfxPlayer.h"
#include "Sound/TableSoundFrame.h"

#include "Ball/TableServicesInterface.h"
#include "Engine/VTEngine.h"
#include "Game/OpenALVoice.h"
#include "Game/SfxManager.h"
#include "Sound/TableSoundServices.h"

#include "rv/FileSystem_General.h"
#include "rv/LoadRepository.h"

#include "support/AllocationCounter.h"
#include "support/BenchmarkRates.h"
#include "support/SoundDoubles.h"
#include "support/TableServiceDefaults.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr f32 kDt = 1.0f / 60.0f;

std::filesystem::path workDir() {
  static std::filesystem::path dir = [] {
    std::filesystem::path d = std::filesystem::temp_directory_path() / ("bench_sound-" + std::to_string(getpid()));
    std::filesystem::create_directories(d / "snd");
    return d;
  }();
  return dir;
}

// OpenAL Soft's null back end for the default device (read once, before
// the library's first use).
void useNullBackEnd() {
  const std::filesystem::path conf = workDir() / "alsoft.conf";
  std::ofstream(conf) << "drivers = null\n";
  setenv("ALSOFT_CONF", conf.c_str(), 1);
}

std::string le16(u32 v) { return std::string{char(v & 255), char((v >> 8) & 255)}; }
std::string le32(u32 v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// A mono 16-bit tone of that many seconds at 24 kHz.
void writeTone(const std::string& name, double seconds) {
  const u32 n = u32(seconds * 24000);
  std::string data;
  for (u32 i = 0; i < n; ++i) data += le16(u16(s16(8000 * std::sin(i * 0.1))));
  std::string body = "WAVE";
  body += "fmt " + le32(16) + le16(1) + le16(1) + le32(24000) + le32(48000) + le16(2) + le16(16);
  body += "data" + le32(u32(data.size())) + data;
  std::ofstream((workDir() / "snd" / (name + ".wav")).string(), std::ios::binary) << "RIFF" + le32(u32(body.size())) + body;
}

class BenchTable final : public VTEngine, public rvtest::TableSoundDefaults {
  rvtest::OfferedServices m_offered{*this};

 public:
  BenchTable() : VTEngine(64) {}
  DirectSoundQueue& GetDirectSounds() override { return m_queue; }

  template <class T>
  T* add(const char* type, const std::string& name) {
    m_names.push_back(std::make_unique<std::string>(name));
    const VTStr id = VTStr::Ref(m_names.back()->c_str());
    return dynamic_cast<T*>(AddObject(Rv::PureString(type), id, id, true));
  }
  Sample* sample(const std::string& name, const std::string& file) {
    Sample* s = add<Sample>("Sample", name);
    m_names.push_back(std::make_unique<std::string>(file));
    s->Setsample(VTStr::Ref(m_names.back()->c_str()));
    s->AddToLoadRepository();
    return s;
  }

 private:
  DirectSoundQueue m_queue;
  std::vector<std::unique_ptr<std::string>> m_names;
};

// The table's sound objects and one frame of them.
struct SoundScene {
  BenchTable table;
  std::vector<GrouppedSampleInterface*> requests;
  std::vector<SampleInterface*> players;
  std::vector<VoiceOver*> voices;

  SoundScene() {
    for (int i = 0; i < 32; ++i) {
      Sample* s = table.sample("gs" + std::to_string(i), "group" + std::to_string(i % 8));
      auto* g = table.add<GrouppedSampleInterface>("GrouppedSampleInterface", "g" + std::to_string(i));
      g->Setsample(s);
      g->SetsoundGroup(i % 8);
      g->Setpriority(i);
      requests.push_back(g);
    }
    for (int i = 0; i < 16; ++i) {
      Sample* s = table.sample("ps" + std::to_string(i), "loop" + std::to_string(i % 4));
      auto* p = table.add<SampleInterface>("SampleInterface", "p" + std::to_string(i));
      p->Setsample(s);
      players.push_back(p);
    }
    for (int i = 0; i < 6; ++i) {
      auto* v = table.add<VoiceOver>("VoiceOver", "v" + std::to_string(i));
      v->Setsample(VTStr::Ref("voice"));
      v->SetmaxTimeOut(1.0e9f);
      v->AddToLoadRepository();
      voices.push_back(v);
    }
    table.Reset();
  }
  // Holds every player's voice and fills the direct-sound queue.
  void start() {
    for (SampleInterface* p : players) p->OnplayLooped();
    for (VoiceOver* v : voices) v->Play();
  }
  void frame() {
    for (GrouppedSampleInterface* g : requests) g->Onplay();
    for (SampleInterface* p : players) {
      if (!p->IsEnabled()) p->OnenableProcess();
    }
    table.SetTime(table.GetTime() + kDt);
    table.ProcessQueue(kVTProcessSamples, kDt);
    ProcessTableSounds(table);
  }
};

struct Figures {
  double recordingUs = 0;
  double openalUs = 0;
  s64 allocations = 0;
};
Figures g_figures;

void BM_SoundFrameRecording(benchmark::State& state) {
  rvtest::RecordingSfxPlayer audio;
  SoundScene scene;
  scene.start();
  // Refill the queue as the voice-over voice ends each frame.
  auto frame = [&] {
    audio.endAll();
    audio.starts.clear();
    if (scene.table.GetDirectSounds().GetDPSStackSize() < 5) scene.voices[5]->Play();
    scene.frame();
  };
  frame();
  rvtest::AllocationCounter counter;
  for (auto _ : state) frame();
  g_figures.allocations = std::max(g_figures.allocations, counter.stop());
  // The last frame's starts: 16 replays, 8 group winners, 1 voice-over.
  state.counters["starts"] = double(audio.starts.size());
}

void BM_SoundFrameOpenAL(benchmark::State& state) {
  Rv::FileSystem* saved = Rv::fileSystem;
  Rv::fileSystem = &Rv::fileSystem_default;
  if (Rv::fileSystem_default.openFileStreams() == 0) Rv::fileSystem_default.setNMaxOpenedFiles(16);
  Rv::fileSystem_default.setRootDirectory(Rv::PureString((workDir().string() + "/").c_str()));
  for (int i = 0; i < 8; ++i) writeTone("group" + std::to_string(i), 0.05);
  for (int i = 0; i < 4; ++i) writeTone("loop" + std::to_string(i), 0.1);
  writeTone("voice", 0.05);
  Rv::LoadRepository repository;
  Game::sfxManager.setLoadRepository(&repository);
  Game::sfxManager.initialize(44, 6, 4);
  Game::sfxManager.addSearchPath(Rv::PureString("snd/"));
  {
    SoundScene scene;
    if (!repository.load_(nullptr, false)) {
      state.SkipWithError("the tones did not load");
    } else {
      scene.start();
      auto frame = [&] {
        if (scene.table.GetDirectSounds().GetDPSStackSize() < 5) scene.voices[5]->Play();
        scene.frame();
        Game::sfxManager.process(kDt);
      };
      frame();
      rvtest::AllocationCounter counter;
      for (auto _ : state) frame();
      g_figures.allocations = std::max(g_figures.allocations, counter.stop());
    }
  }
  Game::sfxManager.shutdown();
  Game::sfxManager.setLoadRepository(nullptr);
  Game::openALDevice.close();
  Rv::fileSystem_default.closeCached();
  Rv::fileSystem_default.setRootDirectory(Rv::PureString(""));
  Rv::fileSystem = saved;
}

BENCHMARK(BM_SoundFrameRecording)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoundFrameOpenAL)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  useNullBackEnd();
  rvtest::RateReporter reporter;
  const bool ran = rvtest::runBenchmarks(argc, argv, reporter);
  std::error_code ignored;
  std::filesystem::remove_all(workDir(), ignored);
  if (!ran) return 1;
  g_figures.recordingUs = reporter.time("BM_SoundFrameRecording");
  g_figures.openalUs = reporter.time("BM_SoundFrameOpenAL");
  const double frameUs = 1e6 / 60.0;
  std::printf("sound frame, recording audio manager: %.2f us, %.3f %% of a 60 Hz frame (target at most 0.2 %%)\n",
              g_figures.recordingUs, g_figures.recordingUs / frameUs * 100.0);
  std::printf("sound frame, OpenAL Soft null back end: %.2f us, %.3f %% of a 60 Hz frame (target at most 0.2 %%)\n",
              g_figures.openalUs, g_figures.openalUs / frameUs * 100.0);
  std::printf("heap allocations in the frames once the slots have grown: %lld (target 0)\n",
              static_cast<long long>(g_figures.allocations));
  return rvtest::targetsStatus(g_figures.allocations == 0);
}
