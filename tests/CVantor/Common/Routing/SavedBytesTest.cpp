// What the routing classes (and the test classes of this binary) register,
// and what an engine holding one object of each saves, must stay byte for
// byte as recorded: stored tables and games depend on names, type strings,
// defaults, flags and member order.
#include "support/RegistryChecks.h"
#include "support/SavedBytesCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(SavedBytes, RegistryOfTheRoutingObjects) {
  EXPECT_TRUE(rvtest::matchesFixture("routing_registry.txt", rvtest::registryDump()));
}

TEST(SavedBytes, EveryClassFresh) {
  VTEngine engine(64);
  rvtest::addEveryClass(engine);
  EXPECT_TRUE(rvtest::matchesFixture("routing_every_class.txt", rvtest::engineStateDump(engine)));
}

TEST(Registry, EveryClassIsConsistent) {
  rvtest::expectRegistryConsistent(rvtest::knownValueTypes());
}

}  // namespace
