// What the deferred calls (with the engine, ball-object and table-double
// classes of this binary) register, and what an engine holding one object
// of each saves, must stay byte for byte as recorded.
#include "support/RegistryChecks.h"
#include "support/SavedBytesCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(SavedBytes, RegistryWithTheDeferredCalls) {
  EXPECT_TRUE(rvtest::matchesFixture("logic_deferred_calls_registry.txt", rvtest::registryDump()));
}

TEST(SavedBytes, EveryClassFreshWithTheDeferredCalls) {
  VTEngine engine(64);
  rvtest::addEveryClass(engine);
  EXPECT_TRUE(rvtest::matchesFixture("logic_deferred_calls_every_class.txt", rvtest::engineStateDump(engine)));
}

TEST(Registry, EveryClassWithTheDeferredCallsIsConsistent) {
  rvtest::expectRegistryConsistent(rvtest::knownValueTypes());
}

}  // namespace
