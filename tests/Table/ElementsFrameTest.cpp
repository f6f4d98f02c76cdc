#include "support/AllocationCounter.h"
#include "support/HostElementScene.h"

#include <gtest/gtest.h>

namespace {

// The host's elements (lamps, controllers, toys, players) and the physics
// allocate nothing in 600 frames once the table is loaded.
TEST(ElementsFrame, AllocatesNothingPerFrame) {
  hostelements::Scene scene;
  std::string error;
  ASSERT_TRUE(scene.build(error)) << error;
  scene.frame(1.0f / 60);  // warm
  rvtest::AllocationCounter counter;
  for (s32 i = 0; i < 600; ++i) scene.frame(1.0f / 60);
  EXPECT_EQ(counter.stop(), 0);
  // Still running: the players loop, the toys flip.
  EXPECT_TRUE(scene.players[0]->playing());
  EXPECT_GT(scene.toys[0]->geometry(0).nodes[0].frame, 0);
}

}  // namespace
