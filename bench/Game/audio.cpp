// The audio manager's frame with 44 voices streaming (half 16-bit PCM, half
// MS ADPCM, all looping), in microseconds per frame against the target of
// 2 % of a 60 Hz frame (333 us); and the MS ADPCM refill rate (chunks of
// WaveStream) beside sox decoding the same file to raw, in the same run,
// as a ratio of frames per second (target: at least 0.5).
//
// The voices mix on OpenAL Soft's loopback device, one 60 Hz frame of
// output (not timed) before each timed process, so every frame finds the
// buffers that a real device would have played; the null back end mixes
// in real time on its own thread, so a tight loop would hardly ever see a
// buffer to refill. The program counts the heap allocations of the
// frames (its own operator new) and prints them (target: none).
#include "Game/PlatformFunctions.h"
#include "Game/SfxManager.h"
#include "Game/WaveStream.h"

#include "rv/FileSystem.h"
#include "rv/LoadRepository.h"
#include "rv/MemoryInputStream.h"
#include "rv/Wave.h"

#include "support/BenchmarkRates.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <atomic>
#include <new>

namespace {
std::atomic<long> g_allocations{0};
std::atomic<bool> g_counting{false};
}  // namespace

void* operator new(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kRate = 44100;
constexpr int kFrameSamples = kRate / 60;

std::filesystem::path workDir() {
  static std::filesystem::path dir = [] {
    std::filesystem::path d = std::filesystem::temp_directory_path() / ("bench_audio-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A sox-written stereo sound; empty when sox failed.
std::string soxWave(const std::string& name, const std::string& encoding, double seconds) {
  const std::filesystem::path path = workDir() / (name + ".wav");
  const std::string command = "sox -R -n -r 44100 -c 2 " + encoding + " '" + path.string() + "' synth " +
                              std::to_string(seconds) + " sine 200-5000 sine 330 vol 0.9 2>/dev/null";
  if (std::system(command.c_str()) != 0) return std::string();
  return readAll(path);
}

const std::string& adpcmLong() {
  // Two minutes of sound (ten seconds in smoke mode).
  static const std::string bytes = soxWave("adpcm_long", "-e ms-adpcm", rvtest::benchSmoke() ? 10.0 : 120.0);
  return bytes;
}

// The audio manager's waves come from these files.
class BenchFiles final : public Rv::FileSystem {
 public:
  std::map<std::string, std::string> files;
  bool readFileContent(const Rv::PureString&, FileContent&) override { return false; }
  void setNMaxOpenedFiles(s32) override {}
  s32 getFileList(const Rv::PureString&, Rv::DynamicArray<Rv::String>&, s32) override { return 0; }
  void getInformation(const Rv::PureString&, Rv::FileSystemEntryInformation&) override {}
  bool exists(const Rv::PureString& name) override { return files.count(key(name)) != 0; }
  s32 eexists(const Rv::PureString& name) override { return exists(name) ? 0 : 1; }
  Rv::InputStream* open(const Rv::PureString& name) override { return eopen(name); }
  Rv::InputStream* eopen(const Rv::PureString& name) override {
    const auto it = files.find(key(name));
    return it == files.end() ? nullptr : new Rv::MemoryInputStream(it->second.data(), s32(it->second.size()));
  }
  void close(Rv::InputStream* stream) override { delete stream; }
  void destroy() override {}
  void closeCached() override {}

 private:
  static std::string key(const Rv::PureString& s) { return std::string(s.data(), size_t(s.length())); }
};

void BM_Process44Voices(benchmark::State& state) {
  BenchFiles files;
  files.files["pcm.wav"] = soxWave("pcm", "-b 16 -e signed-integer", 5.0);
  files.files["adpcm.wav"] = soxWave("adpcm", "-e ms-adpcm", 5.0);
  if (files.files["pcm.wav"].empty() || files.files["adpcm.wav"].empty()) {
    state.SkipWithError("sox failed");
    return;
  }
  Rv::FileSystem* saved = Rv::fileSystem;
  Rv::fileSystem = &files;
  if (!Game::openALDevice.openLoopback(kRate)) {
    state.SkipWithError(Game::openALDevice.error());
    return;
  }
  Game::SfxManager& audio = Game::sfxManager;
  audio.initialize(44, 6, 4);
  const Game::Sfx pcm = audio.loadWave(Rv::PureString("pcm"), files, 1);
  const Game::Sfx adpcm = audio.loadWave(Rv::PureString("adpcm"), files, 1);
  // Hold every voice, each looping: 34 ordinary ones, 4 GUI ones and 6
  // music ones in the top range.
  std::vector<Game::SourceVoiceRef> voices;
  Physics::SoundOutput& output = audio;
  for (int i = 0; i < 34; ++i) {
    Physics::SoundVoice* v = output.play(i % 2 ? adpcm : pcm, 1.0f, true, Rv::Point3_float());
    voices.emplace_back(static_cast<Game::SfxManager::SourceVoiceNode*>(v));
    if (v) v->release();
  }
  for (int i = 34; i < 44; ++i) voices.push_back(i < 38 ? audio.play(i % 2 ? adpcm : pcm, 1.0f, 0, true)
                                                           : audio.playMusic(i % 2 ? adpcm : pcm));
  int playing = 0;
  for (const Game::SourceVoiceRef& v : voices) playing += v && v->isPlaying();
  std::vector<float> mix(size_t(kFrameSamples) * 2);
  g_allocations = 0;
  g_counting = true;
  for (auto _ : state) {
    state.PauseTiming();
    Game::openALDevice.render(mix.data(), kFrameSamples);
    state.ResumeTiming();
    // As the shell's frame does: the music's ducking, then the frame.
    audio.setMusicFade(isOtherAudioPlaying() ? 0.0f : 1.0f, 0.5f);
    audio.process(1.0f / 60.0f);
  }
  g_counting = false;
  state.counters["voices"] = playing;
  state.counters["allocations"] = double(g_allocations.load());
  voices.clear();
  audio.shutdown();
  Game::openALDevice.close();
  Rv::fileSystem = saved;
}

void BM_AdpcmRefill(benchmark::State& state) {
  Rv::SimpleWav wav;
  Rv::MemoryInputStream stream(adpcmLong().data(), s32(adpcmLong().size()));
  if (adpcmLong().empty() || !wav.load(stream, nullptr, 0, nullptr)) {
    state.SkipWithError("no ADPCM sound");
    return;
  }
  Game::WaveStream chunks;
  chunks.prepare(wav, true);
  static s16 area[Game::WaveStream::kChunkBytes / 2];
  for (auto _ : state) benchmark::DoNotOptimize(chunks.fill(area));
  state.counters["frames_per_second"] =
      benchmark::Counter(double(state.iterations()) * chunks.chunkFrames(), benchmark::Counter::kIsRate);
}

// sox decoding the whole file to raw, as a process (its start-up included,
// spread over two minutes of sound).
void BM_SoxDecode(benchmark::State& state) {
  const std::filesystem::path in = workDir() / "adpcm_long.wav";
  const std::filesystem::path out = workDir() / "adpcm_long.raw";
  if (adpcmLong().empty()) {
    state.SkipWithError("no ADPCM sound");
    return;
  }
  const std::string command = "sox -D '" + in.string() + "' -t raw -e signed-integer -b 16 -L '" + out.string() + "'";
  Rv::SimpleWav wav;
  Rv::MemoryInputStream stream(adpcmLong().data(), s32(adpcmLong().size()));
  wav.load(stream, nullptr, 0, nullptr);
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("sox failed");
  }
  state.counters["frames_per_second"] =
      benchmark::Counter(double(state.iterations()) * wav.m_sampleCount, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Process44Voices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AdpcmRefill)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SoxDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// The figures against their targets.
void printFigures(const rvtest::RateReporter& reporter) {
  const double us = reporter.time("BM_Process44Voices");
  rvtest::benchRequire(reporter.counter("BM_Process44Voices", "voices") == 44, "not every voice was playing");
  std::printf("process, 44 voices streaming: %.1f us per frame, %.2f %% of a 60 Hz frame (target at most 2 %%)\n",
              us, us / (1e6 / 60.0) * 100.0);
  std::printf("heap allocations in the frames after initialize: %.0f (target 0)\n",
              reporter.counter("BM_Process44Voices", "allocations"));
  const double ours = reporter.counter("BM_AdpcmRefill", "frames_per_second");
  const double sox = reporter.counter("BM_SoxDecode", "frames_per_second");
  rvtest::benchRequire(ours > 0 && sox > 0, "a decoding rate is 0");
  std::printf("MS ADPCM refill: %.1f M frames/s, sox: %.1f M frames/s, ratio %.2f (target at least 0.5)\n",
              ours / 1e6, sox / 1e6, ours / sox);
}

}  // namespace

int main(int argc, char** argv) {
  rvtest::RateReporter reporter;
  const bool ran = rvtest::runBenchmarks(argc, argv, reporter);
  std::error_code ignored;
  std::filesystem::remove_all(workDir(), ignored);
  if (!ran) return 1;
  printFigures(reporter);
  return 0;
}
