#pragma once
// A text skeleton read as it stands and in the binary form skelpack makes
// of it: two engines that must come out alike.
//
//   rvtest::SkeletonForms forms;
//   ASSERT_TRUE(forms.read(rvtest::makeSkeleton(classes, lines))) << forms.error;
//   EXPECT_EQ(rows(forms.fromBinary), rows(forms.fromText));
#include "lib/SkeletonWriter.h"

#include "Engine/VTEngine.h"

#include "rv/MemoryInputStream.h"

#include <string>
#include <vector>

namespace rvtest {

struct SkeletonForms {
  // Converts the text and reads both forms; false with the reason in error
  // when either fails.
  bool read(const std::string& text) {
    RvTools::RegistrySchema schema;
    std::vector<u8> bytes;
    if (!RvTools::convertTextSkeleton(text, schema, bytes, error)) return false;
    Rv::MemoryInputStream textIn(text.data(), s32(text.size()));
    if (!fromText.ParseTxt(textIn, true)) {
      error = "the text form was refused";
      return false;
    }
    Rv::MemoryInputStream binaryIn(bytes.data(), s32(bytes.size()));
    if (!fromBinary.ParseBin(binaryIn, true)) {
      error = "the binary form was refused";
      return false;
    }
    return true;
  }

  VTEngine fromText{64};
  VTEngine fromBinary{64};
  std::string error;
};

}  // namespace rvtest
