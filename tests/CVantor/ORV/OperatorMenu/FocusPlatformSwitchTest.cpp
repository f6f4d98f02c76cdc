// The platform switch over focus values passes them on as the other
// platform switches pass theirs.
#include "CVantor/ORV/OperatorMenu/FocusValues.h"
#include "CVantor/ORV/Runtime/PlatformSwitchRig.h"

#include "OperatorMenu/FocusRouting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sends one focus value through the platform switch, then reads the class's registered descriptor.
// The value is passed by address, so its node and its reserved 0 are checked again afterwards. The
// descriptor must list the outputs in the order shared with other valued switches, each typed
// Focus.
TEST(FocusPlatformSwitch, PassesTheVeryFocusValueToTheDevicesOutputAlone) {
  int node = 0;
  const Focus focus = rvtest::focusOf(&node);
  rvtest::expectPlatformOutputs("VersionCheckerNG_Focus", &focus);
  EXPECT_EQ(focus.m_parent, static_cast<const void*>(&node));
  EXPECT_EQ(focus.m_reserved, 0);

  const VTTargetDesc* desc = VTTarget::FindDesc("VersionCheckerNG_Focus");
  // A fatal check, because the lines below dereference the descriptor.
  ASSERT_NE(desc, nullptr);
  std::vector<std::string> names;
  for (s32 i = 0; i < desc->signals.count(); ++i) {
    names.push_back(rvtest::toString(desc->signals[i].name));
    EXPECT_EQ(rvtest::toString(desc->signals[i].valueType), "Focus");
  }
  EXPECT_EQ(names, rvtest::valuedPlatformOrder());
  ASSERT_EQ(desc->slots.count(), 1);
  EXPECT_EQ(rvtest::toString(desc->slots[0].name), "getPlatform");
  EXPECT_EQ(rvtest::toString(desc->slots[0].valueType), "Focus");
  EXPECT_EQ(rvtest::toString(desc->ancestry[0]->name), "VersionCheckerBase");
}

}  // namespace
