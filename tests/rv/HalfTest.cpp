/*
 * Checks the conversion of 16-bit half floats to single precision twice: on hand-picked bit
 * patterns, then on all 65536 inputs against a table that Python's struct module produces.
 */
#include "rv/Half.h"

#include "support/Command.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>

namespace {

TEST(Half, KnownValues) {
  EXPECT_EQ(Rv::halfToFloat(0x3C00), 1.0f);
  EXPECT_EQ(Rv::halfToFloat(0xC000), -2.0f);
  EXPECT_EQ(Rv::halfToFloat(0x0001), std::ldexp(1.0f, -24));
  EXPECT_EQ(Rv::halfToFloat(0x03FF), std::ldexp(1023.0f, -24));  // largest denormal
  EXPECT_EQ(Rv::halfToFloat(0x7BFF), 65504.0f);
  EXPECT_EQ(Rv::halfToFloat(0x7C00), std::numeric_limits<float>::infinity());
  EXPECT_EQ(Rv::halfToFloat(0xFC00), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(std::bit_cast<u32>(Rv::halfToFloat(0x8000)), 0x80000000u);  // negative zero
  // The mantissa bits 0x201 move up by 13 to 0x402000, which under the exponent bits 0x7F800000
  // gives 0x7FC02000.
  EXPECT_EQ(std::bit_cast<u32>(Rv::halfToFloat(0x7E01)), 0x7FC02000u);  // NaN keeps its mantissa
}

TEST(Half, AllHalvesMatchPythonStruct) {
  // Python's struct 'e' converts each half; the single's bit pattern comes
  // back as eight hex digits per value.
  std::string table = rvtest::runPython(R"(
import struct, sys
out = []
for h in range(65536):
    f = struct.unpack('<e', struct.pack('<H', h))[0]
    out.append('%08x' % struct.unpack('<I', struct.pack('<f', f))[0])
sys.stdout.write(''.join(out))
)");
  // Eight digits per value, 524288 in all; a failed or truncated Python run stops here, before the
  // slices below.
  ASSERT_EQ(table.size(), 65536u * 8);
  int nans = 0;
  for (u32 h = 0; h < 65536; ++h) {
    u32 expected = u32(std::stoul(table.substr(8 * h, 8), nullptr, 16));
    float mine = Rv::halfToFloat(u16(h));
    if (std::isnan(std::bit_cast<float>(expected))) {
      ASSERT_TRUE(std::isnan(mine)) << std::hex << h;
      ++nans;
      continue;
    }
    ASSERT_EQ(std::bit_cast<u32>(mine), expected) << std::hex << h;
  }
  // 1023 nonzero mantissas under the top exponent, once per sign.
  EXPECT_EQ(nans, 2 * 1023);
}

}  // namespace
