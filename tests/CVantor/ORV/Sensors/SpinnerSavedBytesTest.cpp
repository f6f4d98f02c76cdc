// What the spinner classes (with the ball objects and the table doubles of
// this binary) register, and what an engine holding one object of each
// saves, must stay byte for byte as recorded.
#include "support/RegistryChecks.h"
#include "support/SavedBytesCheck.h"
#include "support/TableDoubles.h"

#include <gtest/gtest.h>

namespace {

TEST(SavedBytes, RegistryWithTheSpinners) {
  EXPECT_TRUE(rvtest::matchesFixture("sensors_spinner_registry.txt", rvtest::registryDump()));
}

TEST(SavedBytes, EveryClassFreshWithTheSpinners) {
  VTEngine engine(64);
  rvtest::addEveryClass(engine);
  EXPECT_TRUE(rvtest::matchesFixture("sensors_spinner_every_class.txt", rvtest::engineStateDump(engine)));
}

TEST(Registry, TheSpinnerClassesAreConsistent) { rvtest::expectRegistryConsistent(rvtest::knownValueTypes()); }

}  // namespace
