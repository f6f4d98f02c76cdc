/*
 * Tests how points, vectors, quaternions and matrices read themselves from a byte stream in either
 * byte order, with a small in-memory stream as the source.
 */
#include "rv/Matrix.h"
#include "rv/Quaternion.h"
#include "rv/Vector3.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The exact-read interface of a byte stream over a string.
struct BytesStream {
  std::string bytes;
  size_t position = 0;
  // A read past the end fails the test and returns at once, with out and position untouched.
  void fread_(void* out, s32 size) {
    ASSERT_LE(position + size_t(size), bytes.size());
    std::memcpy(out, bytes.data() + position, size_t(size));
    position += size_t(size);
  }
};

std::string le(float f) {
  u32 v;
  std::memcpy(&v, &f, 4);
  std::string s;
  // Shifting the integer value gives the low byte first, whatever the byte order of the host.
  for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
  return s;
}
std::string be(float f) {
  std::string s = le(f);
  return std::string(s.rbegin(), s.rend());
}

TEST(MathRead, FileFormsInBothByteOrders) {
  BytesStream s;
  s.bytes = le(1.5f) + le(-2.0f) + le(3.25f) + be(1.5f) + be(-2.0f) + be(3.25f);
  Rv::Point3_float p;
  p.read_le(s);
  EXPECT_EQ(p, Rv::Point3_float(1.5f, -2.0f, 3.25f));
  Rv::Vector3_float v;
  v.read_be(s);
  EXPECT_EQ(v, Rv::Vector3_float(1.5f, -2.0f, 3.25f));
  // Both reads together took exactly their 24 bytes.
  EXPECT_EQ(s.position, s.bytes.size());

  // A quaternion is x, y, z, w; a matrix 16 floats in storage order.
  s = {};
  for (float f : {0.1f, 0.2f, 0.3f, 0.9f}) s.bytes += le(f);
  for (int i = 0; i < 16; ++i) s.bytes += be(float(i) + 0.5f);
  Rv::Quaternion_float q;
  q.read_le(s);
  EXPECT_EQ(q, Rv::Quaternion_float(0.1f, 0.2f, 0.3f, 0.9f));
  Rv::Matrix_float m;
  m.read_be(s);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], float(i) + 0.5f);
  // Elements 12 to 14 hold the translation, hence 12.5 for index 12.
  EXPECT_EQ(m.getTranslation(), Rv::Point3_float(12.5f, 13.5f, 14.5f));
}

}  // namespace
