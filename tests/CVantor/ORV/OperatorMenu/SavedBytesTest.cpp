// What the operator menu's classes (and the other classes and doubles of
// this program) register, and what an engine holding one object of each
// saves, must stay byte for byte as recorded.
#include "support/RegistryChecks.h"
#include "support/SavedBytesCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(SavedBytes, RegistryOfTheOperatorMenu) {
  EXPECT_TRUE(rvtest::matchesFixture("operator_menu_registry.txt", rvtest::registryDump()));
}

TEST(SavedBytes, EveryClassFresh) {
  VTEngine engine(64);
  rvtest::addEveryClass(engine);
  EXPECT_TRUE(rvtest::matchesFixture("operator_menu_every_class.txt", rvtest::engineStateDump(engine)));
}

TEST(Registry, EveryClassIsConsistent) {
  // The display's classes (the menu draws on the display) add their records.
  std::vector<std::string> types = rvtest::displayValueTypes();
  types.push_back("Focus");
  rvtest::expectRegistryConsistent(types);
}

}  // namespace
