#pragma once
// Golden images: a rendered frame compared with a reference PNG kept in
// tests/golden/<name>.png.
//
// Typical use, with a frame buffer bound on a headless context:
//
//   EXPECT_TRUE(rvtest::matchesGolden("glow_type0", rvtest::readPixels(64, 64), 64, 64, 2));
//
// On a mismatch the actual image and a difference image are written as PNG
// to the running test's output folder (<build>/test-tmp/<Suite.Test>/) as
// <name>.actual.png and <name>.diff.png, and the failure message gives their
// paths. In the difference image the pixels outside the tolerance are red,
// the others a dimmed grey copy of the golden.
//
// (Re)generating goldens is deliberate: run the tests with RV_UPDATE_GOLDEN=1
// in the environment, e.g.
//   RV_UPDATE_GOLDEN=1 ctest -R PostEffect
// and every matchesGolden call writes its actual image as the new golden (and
// succeeds). Review the new PNGs before committing them. A golden that does
// not exist fails the test with a note pointing at this switch.
#include "rv/Types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rvtest {

// Reads width x height RGBA8 pixels from the lower left corner of the frame
// buffer bound to GL_FRAMEBUFFER, returned with the top row first (as PNG
// files store them). Pack alignment is left as it was. Fails the running
// test and returns an empty array when OpenGL reports an error.
std::vector<u8> readPixels(int width, int height);

// Compares top-down RGBA8 pixels with tests/golden/<name>.png: success when
// the sizes agree and no channel differs by more than `tolerance`. `name`
// may hold letters, digits, '_' and '-' only. With RV_UPDATE_GOLDEN=1 the
// pixels become the golden instead.
::testing::AssertionResult matchesGolden(const std::string& name, const std::vector<u8>& rgba, int width,
                                         int height, int tolerance);

// The comparison behind matchesGolden against any PNG file, never updating
// it; on a mismatch writes <outputStem>.actual.png and <outputStem>.diff.png.
::testing::AssertionResult matchesPngFile(const std::string& pngPath, const std::vector<u8>& rgba, int width,
                                          int height, int tolerance, const std::string& outputStem);

// The path of a golden image in the source tree.
std::string goldenPath(const std::string& name);

}  // namespace rvtest
