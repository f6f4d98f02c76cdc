/*
 * Feeds small in-memory PPM files to the decoder and checks either the RGBA image or the refusal.
 * Each case builds a byte string, passes it through a non-owning view and reads back the size,
 * pixels or error text. Refused input must leave the image without pixels.
 */
#include "platform/Ppm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Rv::Platform::decodePpm;
using Rv::Platform::Image;

namespace {
// The view doesn't own its bytes, so the string has to outlive the call. A temporary lives until
// the end of the full expression, which is long enough.
Rv::StaticArray<const u8> view(const std::string& bytes) {
  return {reinterpret_cast<const u8*>(bytes.data()), s32(bytes.size())};
}
}  // namespace

TEST(PpmReader, ReadsBinaryPpmWithComments) {
  const std::string file = std::string("P6\n# made by hand\n2 # width\n1\n255\n") + "\x01\x02\x03\xfd\xfe\xff";
  Image image;
  const char* error = nullptr;
  ASSERT_TRUE(decodePpm(view(file), image, &error)) << error;
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.height, 1);
  // Three bytes per pixel become four, with 255 added as alpha.
  const std::vector<u8> expected = {1, 2, 3, 255, 0xfd, 0xfe, 0xff, 255};
  ASSERT_EQ(image.rgba.count(), 8);
  EXPECT_EQ(std::vector<u8>(image.rgba.begin(), image.rgba.end()), expected);

  // A sample byte that looks like whitespace right after the header.
  ASSERT_TRUE(decodePpm(view(std::string("P6 1 1 255 \n\t\r", 14)), image, &error)) << error;
  // The header takes 11 of the 14 bytes. One whitespace byte ends it, so the newline after that is
  // already the red sample.
  EXPECT_EQ(image.rgba[0], '\n');
}

TEST(PpmReader, RefusesOtherFormsAndDamage) {
  const std::string good = std::string("P6\n2 2\n255\n") + std::string(12, '\x7f');
  const struct {
    std::string file;
    const char* error;
  } cases[] = {
      {"P3\n1 1\n255\n1 2 3\n", "not a binary PPM"},
      {"P6\n1 1\n65535\n" + std::string(6, '\0'), "maximum value of 255"},
      {"P6\n0 1\n255\n", "size is invalid"},
      {"P6\n1 -1\n255\n", "header is damaged"},
      {"P6\n99999999999 1\n255\n", "header is damaged"},
      {"P6\n65536 65536\n255\n", "the image is 65536 x 65536 pixels; at most 16384 a side are read"},
      {"P6\n1 1\n255", "header is damaged"},
      {good.substr(0, good.size() - 1), "data is truncated"},
  };
  for (const auto& c : cases) {
    Image image;
    const char* error = nullptr;
    EXPECT_FALSE(decodePpm(view(c.file), image, &error)) << c.file;
    EXPECT_NE(std::string(error).find(c.error), std::string::npos) << c.file << ": " << error;
    EXPECT_EQ(image.rgba.count(), 0);
  }
  // Tries each cut from 0 to 22 bytes of the 23-byte file, without passing an error pointer.
  for (size_t n = 0; n < good.size(); ++n) {
    std::vector<u8> prefix(good.begin(), good.begin() + long(n));
    Image image;
    EXPECT_FALSE(decodePpm(Rv::StaticArray<const u8>(prefix.data(), s32(n)), image)) << n;
  }
}
