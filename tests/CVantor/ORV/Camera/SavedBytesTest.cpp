// What the camera classes (and the other classes and doubles of this
// program) register, and what an engine holding one object of each saves,
// must stay byte for byte as recorded.
#include "support/RegistryChecks.h"
#include "support/SavedBytesCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(SavedBytes, RegistryOfTheCameras) {
  EXPECT_TRUE(rvtest::matchesFixture("cameras_registry.txt", rvtest::registryDump()));
}

TEST(SavedBytes, EveryClassFreshWithTheCameras) {
  VTEngine engine(64);
  rvtest::addEveryClass(engine);
  EXPECT_TRUE(rvtest::matchesFixture("cameras_every_class.txt", rvtest::engineStateDump(engine)));
}

// The display's classes (linked for the special view's interface) add their
// records.
TEST(Registry, EveryClassIsConsistent) {
  rvtest::expectRegistryConsistent(rvtest::displayValueTypes());
}

}  // namespace
