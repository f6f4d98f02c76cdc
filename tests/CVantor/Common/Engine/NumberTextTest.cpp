// Numbers written into texts: decimal integers, floats as printf's "%f".
#include "Engine/VTNumberText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

namespace {

// Narrowing each unit is enough because these texts hold only digits, a sign and a point.
std::string ascii(const VTUcs2& text) {
  std::string out;
  for (s32 i = 0; i < text.length(); ++i) out += static_cast<char>(text[i]);
  return out;
}

TEST(NumberText, IntegersInDecimal) {
  // The smallest s64 is the hard case: its magnitude does not fit into an s64, so it cannot simply
  // be negated first.
  const struct {
    s64 value;
    const char* text;
  } cases[] = {{0, "0"}, {7, "7"}, {-7, "-7"}, {1234567890123LL, "1234567890123"},
               {std::numeric_limits<s64>::min(), "-9223372036854775808"},
               {std::numeric_limits<s64>::max(), "9223372036854775807"}};
  for (const auto& c : cases) {
    VTUcs2 text;
    VTNumberText(c.value, text);
    EXPECT_EQ(ascii(text), c.text);
  }
  VTUcs2 text;
  VTNumberText(s32(-42), text);
  EXPECT_EQ(ascii(text), "-42");
}

TEST(NumberText, FloatsAsPrintfDoes) {
  // Includes the sign of -0.0f and 1e-7f, which prints as "0.000000".
  const f32 cases[] = {0.0f, -0.0f, 1.5f, -2.25f, 0.1f, 1e-7f, 123456.789f, 16777216.0f,
                       std::numeric_limits<f32>::max(), std::numeric_limits<f32>::lowest()};
  for (f32 v : cases) {
    // The lowest float needs 47 characters: a sign, 39 digits, the point and 6 decimals.
    char expected[80];
    std::snprintf(expected, sizeof expected, "%f", static_cast<double>(v));
    VTUcs2 text;
    VTNumberText(v, text);
    EXPECT_EQ(ascii(text), expected) << v;
  }
}

}  // namespace
