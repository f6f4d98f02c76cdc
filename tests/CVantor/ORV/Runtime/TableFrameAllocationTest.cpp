// The table's frame allocates nothing once the table runs: the generated
// table of the frame benchmark (500 load objects over the frame's queues,
// the physics reference scene with four balls).
#include "support/TableFrameBench.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace {

TEST(TableFrameAllocation, SixHundredFramesAllocateNothing) {
  std::string error;
  tableframe::Bench bench(500, error);
  ASSERT_TRUE(error.empty()) << error;
  bench.frame(1.0f / 60.0f);
  const s32 frames = bench.table->GetFrameCount();
  rvtest::AllocationCounter counter;
  for (int i = 0; i < 600; ++i) bench.frame(1.0f / 60.0f);
  EXPECT_EQ(counter.stop(), 0);
  // Every frame stepped and ran the objects.
  EXPECT_EQ(bench.table->GetFrameCount(), frames + 600);
  EXPECT_GT(bench.ballsInside(), 0);
}

}  // namespace
