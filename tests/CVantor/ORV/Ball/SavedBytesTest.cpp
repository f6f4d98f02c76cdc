// What the ball objects (and the table doubles of this binary) register,
// and what an engine holding one object of each saves, must stay byte for
// byte as recorded.
#include "support/SavedBytesCheck.h"
#include "support/RegistryChecks.h"
#include "support/TableDoubles.h"

#include <gtest/gtest.h>

namespace {

TEST(SavedBytes, RegistryOfTheBallObjects) {
  EXPECT_TRUE(rvtest::matchesFixture("orv_registry.txt", rvtest::registryDump()));
}

TEST(SavedBytes, EveryClassFresh) {
  VTEngine engine(64);
  rvtest::addEveryClass(engine);
  EXPECT_TRUE(rvtest::matchesFixture("orv_every_class.txt", rvtest::engineStateDump(engine)));
}

TEST(Registry, EveryClassIsConsistent) {
  rvtest::expectRegistryConsistent(rvtest::knownValueTypes());
}

}  // namespace
