// What the classes of this binary register, and what engines built from
// the landed skeletons and engine states save, must stay byte for byte as
// recorded: stored tables and games depend on names, signatures, defaults,
// flags and member order.
#include "support/RegistryChecks.h"
#include "support/SavedBytesCheck.h"

#include "../../../../fuzz/CVantor/Common/Engine/EngineStateFuzz.h"
#include "../../../../fuzz/CVantor/Common/Engine/SkeletonFuzzClasses.h"

#include "Engine/DataBufferIOHandler.h"

#include <gtest/gtest.h>

#include <vector>
#include "support/TestPaths.h"

namespace {

const std::string kCorpus = std::string(RV_SOURCE_DIR) + "/fuzz/corpus/";

TEST(SavedBytes, RegistryOfTheEngineClasses) {
  EXPECT_TRUE(rvtest::matchesFixture("engine_registry.txt", rvtest::registryDump()));
}

TEST(Registry, EveryClassIsConsistent) {
  rvtest::expectRegistryConsistent(rvtest::knownValueTypes());
}

TEST(SavedBytes, EveryClassFresh) {
  VTEngine engine(64);
  rvtest::addEveryClass(engine);
  EXPECT_TRUE(rvtest::matchesFixture("engine_every_class.txt", rvtest::engineStateDump(engine)));
}

TEST(SavedBytes, FuzzSkeletons) {
  std::string dump;
  for (const char* name : {"skeleton_txt/small.py", "skeleton_txt/table.py"}) {
    dump += std::string(name) + '\n' + rvtest::skeletonDump(kCorpus + name, false);
  }
  for (const char* name : {"skeleton_bin/small.bvt", "skeleton_bin/table.bvt"}) {
    dump += std::string(name) + '\n' + rvtest::skeletonDump(kCorpus + name, true);
  }
  EXPECT_TRUE(rvtest::matchesFixture("engine_fuzz_skeletons.txt", dump));
}

TEST(SavedBytes, FuzzEngineStates) {
  std::string dump;
  for (const char* name : {"engine_state/defaults.state", "engine_state/full.state"}) {
    const std::string bytes = rvtest::fileBytes(kCorpus + name);
    std::vector<u8> data(bytes.begin(), bytes.end());
    VTEngine engine(64);
    fuzzstate::buildEngine(engine);
    DataBufferIOHandler in(data.data(), static_cast<int>(data.size()));
    const bool loaded = engine.Load(in, false, true);
    dump += std::string(name) + (loaded ? " loaded\n" : " refused\n") + rvtest::engineStateDump(engine);
  }
  EXPECT_TRUE(rvtest::matchesFixture("engine_fuzz_states.txt", dump));
}

}  // namespace
