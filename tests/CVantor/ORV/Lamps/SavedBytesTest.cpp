// What the lamp classes (and the other classes and doubles of this binary)
// register, and what an engine holding one object of each saves, must stay
// byte for byte as recorded.
#include "support/RegistryChecks.h"
#include "support/SavedBytesCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(SavedBytes, RegistryOfTheLamps) {
  EXPECT_TRUE(rvtest::matchesFixture("lamps_registry.txt", rvtest::registryDump()));
}

TEST(SavedBytes, EveryClassFresh) {
  VTEngine engine(64);
  rvtest::addEveryClass(engine);
  EXPECT_TRUE(rvtest::matchesFixture("lamps_every_class.txt", rvtest::engineStateDump(engine)));
}

TEST(Registry, EveryClassIsConsistent) { rvtest::expectRegistryConsistent(rvtest::knownValueTypes()); }

}  // namespace
