#pragma once
// Comparing RGBA8 images channel by channel within a tolerance.
#include "rv/Types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace rvtest {

// Success when both width x height RGBA8 images (rows in the same order)
// differ by at most `tolerance` in every channel. A failure names the
// first pixel outside it with both values, how many pixels are outside and
// the largest difference.
inline ::testing::AssertionResult imagesNear(const std::vector<u8>& actual, const std::vector<u8>& expected,
                                             int width, int height, int tolerance) {
  const std::size_t size = std::size_t(width) * std::size_t(height) * 4;
  if (actual.size() != size || expected.size() != size)
    return ::testing::AssertionFailure() << "image sizes " << actual.size() << " and " << expected.size()
                                         << " bytes, expected " << size;
  std::size_t outside = 0;
  int largest = 0;
  std::string first;
  for (std::size_t p = 0; p < size / 4; ++p) {
    int worst = 0;
    for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(actual[p * 4 + c]) - int(expected[p * 4 + c])));
    largest = std::max(largest, worst);
    if (worst <= tolerance) continue;
    if (outside++ == 0) {
      auto rgba = [&](const std::vector<u8>& image) {
        return std::to_string(image[p * 4]) + "," + std::to_string(image[p * 4 + 1]) + "," +
               std::to_string(image[p * 4 + 2]) + "," + std::to_string(image[p * 4 + 3]);
      };
      first = "pixel (" + std::to_string(p % std::size_t(width)) + ", " + std::to_string(p / std::size_t(width)) +
              ") is " + rgba(actual) + ", expected " + rgba(expected);
    }
  }
  if (outside == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << outside << " pixels differ by more than " << tolerance << " (largest "
                                       << largest << "); first: " << first;
}

}  // namespace rvtest
