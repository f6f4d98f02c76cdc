// Texts and the table scan: loading and sorting a generated 5,000-entry
// string table, 1,000,000 lookups in it beside the same lookups in a
// std::map, and a scan of 50 table folders. The last line prints the
// lookup rate as a multiple of the map's (target: at least 0.5).
#include "Game/StringTable.h"
#include "Game/TableInfo.h"

#include "lib/TexturePack.h"
#include "rv/FileSystem.h"
#include "rv/FileSystem_General.h"
#include "rv/MemoryInputStream.h"
#include "rv/Rvp.h"

#include "support/BenchmarkRates.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kEntries = 5000;
constexpr int kLookups = 1000000;

// The modulus is prime and larger than kEntries, so no two entries share a key: entry 12 gives
// 95028, entry 13 wraps from 102947 to 2944. The largest product, 4999 * 7919, still fits an int.
std::string keyOf(int i) {
  // Keys of menu texts: a prefix and a number, in no particular order.
  return "MENU_ITEM_" + std::to_string((i * 7919) % 100003) + "_TEXT";
}

const std::string& listFile() {
  // Built on the first call and kept, so callers that fetch it before their timing loop don't time
  // the generation.
  static const std::string file = [] {
    std::string s = "<UTF-8> generated\n";
    for (int i = 0; i < kEntries; ++i) s += "[" + keyOf(i) + "]{The text of entry " + std::to_string(i) + "}\n";
    return s;
  }();
  return file;
}

const std::vector<std::string>& lookupKeys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k;
    // The fixed nonzero seed gives the same key sequence in every run, and both lookup benchmarks
    // share it. A zero seed would stay zero through the shifts and xors.
    u32 x = 2463534242u;
    for (int i = 0; i < 4096; ++i) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      // The remainder is taken unsigned, so the index is 0 to 4999 before the cast and each key is
      // one that the table holds.
      k.push_back(keyOf(int(x % kEntries)));
    }
    return k;
  }();
  return keys;
}

void BM_LoadAndSort(benchmark::State& state) {
  const std::string& file = listFile();
  for (auto _ : state) {
    // Each pass needs its own table and stream: the load then starts with no earlier entries and
    // at the file's first byte. The table's destruction is timed too.
    StringTable table;
    Rv::MemoryInputStream stream(file.data(), s32(file.size()));
    table.readDataFile(stream);
    table.sortByKey();
    benchmark::DoNotOptimize(table.count());
  }
}

void BM_LookupStringTable(benchmark::State& state) {
  StringTable table;
  Rv::MemoryInputStream stream(listFile().data(), s32(listFile().size()));
  table.readDataFile(stream);
  table.sortByKey();
  // Converted ahead of the loop, so that the timing covers lookups and not string construction.
  std::vector<Rv::PureString> keys;
  for (const std::string& k : lookupKeys()) keys.emplace_back(k.data(), s32(k.size()));
  for (auto _ : state) {
    s64 sum = 0;
    // The mask wraps the index at the 4096 keys, a power of two; a million lookups make 244 full
    // rounds and 576 more. Summing the lengths makes use of each result.
    for (int i = 0; i < kLookups; ++i) sum += table.getData(keys[std::size_t(i) & 4095]).length();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_LookupStdMap(benchmark::State& state) {
  std::map<std::string, std::u16string> map;
  for (int i = 0; i < kEntries; ++i) {
    const std::string text = "The text of entry " + std::to_string(i);
    map[keyOf(i)] = std::u16string(text.begin(), text.end());
  }
  const std::vector<std::string>& keys = lookupKeys();
  for (auto _ : state) {
    s64 sum = 0;
    for (int i = 0; i < kLookups; ++i) {
      auto found = map.find(keys[std::size_t(i) & 4095]);
      sum += found == map.end() ? 0 : s64(found->second.size());
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}

// 50 table folders, each with its description, icon and how-to-play texts.
const std::string& tableFolders() {
  static const std::string root = [] {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "pinball-bench-texts";
    // Clears what an earlier run left, since nothing removes the folder at the end.
    fs::remove_all(dir);
    std::string error;
    // The explicit length 12 keeps the zero bytes; without it the string would end after five
    // characters.
    auto icon = rvtools::decodeSourceImage(std::string("RGBA\x04\0\0\0\x04\0\0\0", 12) + std::string(64, '\x40'), error);
    for (int i = 0; i < 50; ++i) {
      const fs::path table = dir / ("table" + std::to_string(i));
      fs::create_directories(table / "meta");
      // The temporary stream closes at the end of the statement, so the file is complete before
      // the scan reads it.
      std::ofstream(table / "meta" / "table.cfg") << "name=Table " << i << "\ncontextId=" << i
                                                  << "\nguiIndex=" << i << "\nsystemachievement00=1\n";
      std::ofstream(table / "HTP_eng.lst") << "<UTF-8>\n[HTP_" << i << "_1]{Hit the ramps}[HTP_" << i << "_2]{Lock}";
      if (icon) rvtools::writeRvt(*icon, (table / "meta" / "icon.rvt").string(), error);
    }
    return dir.string();
  }();
  return root;
}

void BM_Scan50Tables(benchmark::State& state) {
  // The library may call this function several times while it settles on an iteration count, so
  // the size is set just once.
  if (Rv::rvpManager.size() == 0) Rv::rvpManager.setSize(16);
  if (Rv::fileSystem_default.openFileStreams() == 0) Rv::fileSystem_default.setNMaxOpenedFiles(16);
  const std::string& root = tableFolders();
  for (auto _ : state) {
    // Starts each pass from an empty string table and table list, so that results of earlier scans
    // don't pile up.
    StringTable::destroyInstance();
    StringTable::sInstance = new StringTable();
    clearTableInfo();
    processDir(Rv::PureString(root.c_str()));
    benchmark::DoNotOptimize(fsTableInfo.count());
  }
  // Must be read before the list is cleared below.
  state.counters["tables"] = double(fsTableInfo.count());
  clearTableInfo();
  StringTable::destroyInstance();
}

BENCHMARK(BM_LoadAndSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupStringTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupStdMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan50Tables)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  rvtest::RateReporter reporter("items_per_second");
  if (!rvtest::runBenchmarks(argc, argv, reporter)) return 1;
  // The names must match the registered functions. A missed target shows just in the printed
  // ratio, for instance 0.40 for 8 M/s against 20 M/s; the exit status stays 0.
  const double table = reporter.rate("BM_LookupStringTable"), map = reporter.rate("BM_LookupStdMap");
  std::printf("lookups: %.1f M/s, std::map %.1f M/s: %.2f x the map's rate; target at least 0.5\n", table / 1e6,
              map / 1e6, table / map);
  return 0;
}
