// What the value objects (and the engine and test classes of this binary)
// register, and what an engine holding one object of each saves, must stay
// byte for byte as recorded: stored tables and games depend on names,
// signatures, defaults, flags and member order.
#include "support/RegistryChecks.h"
#include "support/SavedBytesCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(SavedBytes, RegistryOfTheValueObjects) {
  EXPECT_TRUE(rvtest::matchesFixture("values_registry.txt", rvtest::registryDump()));
}

TEST(SavedBytes, EveryClassFresh) {
  VTEngine engine(64);
  rvtest::addEveryClass(engine);
  EXPECT_TRUE(rvtest::matchesFixture("values_every_class.txt", rvtest::engineStateDump(engine)));
}

TEST(Registry, EveryClassIsConsistent) {
  rvtest::expectRegistryConsistent(rvtest::knownValueTypes());
}

}  // namespace
