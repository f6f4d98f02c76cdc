// What the table runtime's classes (and the other classes and doubles of
// this program) register, and what an engine holding one object of each
// saves, must stay byte for byte as recorded.
#include "support/RegistryChecks.h"
#include "support/SavedBytesCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(SavedBytes, RegistryOfTheRuntime) {
  EXPECT_TRUE(rvtest::matchesFixture("runtime_registry.txt", rvtest::registryDump()));
}

TEST(SavedBytes, EveryClassFresh) {
  VTEngine engine(64);
  rvtest::addEveryClass(engine);
  EXPECT_TRUE(rvtest::matchesFixture("runtime_every_class.txt", rvtest::engineStateDump(engine)));
}

// The display's classes (linked for the table's display object) add their
// records.
TEST(Registry, EveryClassIsConsistent) {
  std::vector<std::string> types = rvtest::displayValueTypes();
  // The operator menu's classes (linked for the table's menu) add theirs.
  types.push_back("Focus");
  rvtest::expectRegistryConsistent(types);
}

}  // namespace
