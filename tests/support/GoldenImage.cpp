/*
 * Reads rendered pixels back and compares them with PNG files kept in the source tree. Pixels
 * travel as tightly packed RGBA bytes, top row first, from the read-back through the comparison to
 * the files written. A failed comparison leaves the actual image and a difference image in the
 * running test's output folder and names them in the message. In update mode the golden is written
 * instead and nothing is compared.
 */
#include "support/GoldenImage.h"

#include "platform/Png.h"
#include "support/ImageCompare.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include "support/TestPaths.h"

namespace rvtest {

namespace {

// Only the exact value 1 turns updating on; an unset variable or any other value means compare.
bool updating() {
  const char* value = std::getenv("RV_UPDATE_GOLDEN");
  return value && std::strcmp(value, "1") == 0;
}

// Without dots or slashes the name stays a single file name inside the golden folder, and also
// works as the stem of the output files.
bool validName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-';
    if (!ok) return false;
  }
  return true;
}

// The running test's output folder, made when missing and never emptied
// here (testTempDir() empties it; this one keeps what the test wrote).
std::string outputDir() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string test = info ? std::string(info->test_suite_name()) + "." + info->name() : "global";
  // Parameterised tests have slashes in their names; Sizes/Draw.Fills/0 becomes the one folder
  // Sizes_Draw.Fills_0 rather than nested ones.
  for (char& c : test)
    if (c == '/') c = '_';
  std::filesystem::path dir = std::filesystem::path(RV_BINARY_DIR) / "test-tmp" / test;
  // A failure to create the folder is not reported here; it shows up when the images cannot be
  // written.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir.string();
}

// Red where a channel is outside the tolerance, elsewhere the golden in dim
// grey; where there is no golden pixel the actual one stands in.
std::vector<u8> differenceImage(const std::vector<u8>& actual, const std::vector<u8>& expected, int tolerance) {
  std::vector<u8> diff(actual.size());
  const bool same = expected.size() == actual.size();
  for (std::size_t p = 0; p + 3 < actual.size(); p += 4) {
    // The actual pixel stands in only to avoid indexing an expected image of another size, often
    // an empty one. Such pixels still turn red through the test of same below.
    const u8* ref = same ? &expected[p] : &actual[p];
    int worst = 0;
    for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(actual[p + c]) - int(ref[c])));
    if (!same || worst > tolerance) {
      diff[p] = 255;
      diff[p + 1] = 0;
      diff[p + 2] = 0;
    } else {
      // The weights 3, 6 and 1 add up to 10, so dividing by 40 gives a quarter of the brightness:
      // white becomes 63, dark enough for red to stand out.
      const u8 grey = u8((int(ref[0]) * 3 + int(ref[1]) * 6 + int(ref[2])) / 40);
      diff[p] = diff[p + 1] = diff[p + 2] = grey;
    }
    diff[p + 3] = 255;
  }
  return diff;
}

bool writeImage(const std::string& path, const std::vector<u8>& rgba, int width, int height) {
  return Rv::Platform::writePng(path.c_str(), width, height, rgba.data());
}

}  // namespace

std::vector<u8> readPixels(int width, int height) {
  if (width <= 0 || height <= 0) {
    ADD_FAILURE() << "readPixels of " << width << "x" << height;
    return {};
  }
  // Clears errors left by earlier calls, so that the check after the read reports only what
  // happened here.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLint alignment = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  // Rows must be packed without padding to fit the buffer: at an alignment of 8, a row of 3 pixels
  // would take 16 bytes instead of 12. The caller's setting is put back after the read.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  const std::size_t row = std::size_t(width) * 4;
  std::vector<u8> bottomUp(row * std::size_t(height));
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    ADD_FAILURE() << "glReadPixels failed with OpenGL error 0x" << std::hex << error;
    return {};
  }
  std::vector<u8> topDown(bottomUp.size());
  // OpenGL returns the bottom row first and PNG stores the top row first; with a height of 4, row
  // 0 is copied from row 3.
  for (int y = 0; y < height; ++y)
    std::memcpy(&topDown[std::size_t(y) * row], &bottomUp[std::size_t(height - 1 - y) * row], row);
  return topDown;
}

std::string goldenPath(const std::string& name) {
  return (std::filesystem::path(RV_SOURCE_DIR) / "tests" / "golden" / (name + ".png")).string();
}

::testing::AssertionResult matchesPngFile(const std::string& pngPath, const std::vector<u8>& rgba, int width,
                                          int height, int tolerance, const std::string& outputStem) {
  // Checked before anything else because the comparison and the PNG writer rely on the buffer
  // matching its dimensions. No images are written for this failure.
  if (width <= 0 || height <= 0 || rgba.size() != std::size_t(width) * std::size_t(height) * 4)
    return ::testing::AssertionFailure() << "the actual image holds " << rgba.size() << " bytes, not " << width
                                         << "x" << height << " RGBA pixels";
  Rv::Platform::Image golden;
  const char* why = nullptr;
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  std::vector<u8> expected;
  if (!Rv::Platform::readPng(pngPath.c_str(), golden, &why)) {
    result = ::testing::AssertionFailure() << "cannot read " << pngPath << " (" << (why ? why : "unknown") << ")";
  } else if (golden.width != width || golden.height != height) {
    result = ::testing::AssertionFailure() << pngPath << " is " << golden.width << "x" << golden.height
                                           << ", the actual image " << width << "x" << height;
  } else {
    // Filled only when the sizes agree; after a read or size failure it stays empty and the
    // difference image comes out entirely red.
    expected.assign(golden.rgba.items(), golden.rgba.items() + golden.rgba.count());
    result = imagesNear(rgba, expected, width, height, tolerance);
  }
  if (result) return result;
  const std::string actualPath = outputStem + ".actual.png";
  const std::string diffPath = outputStem + ".diff.png";
  // The difference image is attempted only once the actual one is written.
  const bool wrote = writeImage(actualPath, rgba, width, height) &&
                     writeImage(diffPath, differenceImage(rgba, expected, tolerance), width, height);
  if (wrote)
    result << "\n  actual: " << actualPath << "\n  difference: " << diffPath;
  else
    result << "\n  (could not write " << actualPath << " or " << diffPath << ")";
  return result;
}

::testing::AssertionResult matchesGolden(const std::string& name, const std::vector<u8>& rgba, int width,
                                         int height, int tolerance) {
  if (!validName(name)) return ::testing::AssertionFailure() << "bad golden image name \"" << name << "\"";
  const std::string path = goldenPath(name);
  if (updating()) {
    // Repeats the size check of matchesPngFile, which update mode never reaches.
    if (width <= 0 || height <= 0 || rgba.size() != std::size_t(width) * std::size_t(height) * 4)
      return ::testing::AssertionFailure() << "not writing golden " << path << ": wrong image size";
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (!writeImage(path, rgba, width, height))
      return ::testing::AssertionFailure() << "cannot write golden " << path;
    std::printf("[ golden ] wrote %s\n", path.c_str());
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult result =
      matchesPngFile(path, rgba, width, height, tolerance, outputDir() + "/" + name);
  // Adds the hint only when the file is absent, so a real mismatch does not invite overwriting the
  // golden.
  if (!result && !std::filesystem::exists(path))
    result << "\n  (no golden yet: run with RV_UPDATE_GOLDEN=1 to write it)";
  return result;
}

}  // namespace rvtest
