/*
 * Pins the byte widths of the fixed-size number aliases.
 */
#include "rv/Types.h"

#include <gtest/gtest.h>

TEST(Types, Sizes) {
  EXPECT_EQ(sizeof(s8), 1u);
  EXPECT_EQ(sizeof(u16), 2u);
  EXPECT_EQ(sizeof(s32), 4u);
  EXPECT_EQ(sizeof(u64), 8u);
  EXPECT_EQ(sizeof(f32), 4u);
}
