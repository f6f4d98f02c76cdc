// Assertion boxes take every value and do nothing; their text is saved.
#include "Routing/AssertBox.h"
#include "support/LogicFixture.h"

#include "Engine/VTTypeRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kBoxes = {"AssertBoxBase", "AssertBoxVOID", "AssertBoxINT", "AssertBoxFLOAT",
                                         "AssertBoxSTRING"};

std::vector<std::string> boxLines() {
  return {"b = obj(0, \"B\")", "v = obj(1, \"V\")", "i = obj(2, \"I\")", "f = obj(3, \"F\")", "s = obj(4, \"S\")",
          "s.ifFalse_then_stop = \"ball lost twice\""};
}

TEST(AssertBox, Members) {
  VTTypeInitializer::Get().InitializeTypes();
  const char* const types[] = {nullptr, "void", "Rv::s64", "float", "VTUcs2"};
  for (std::size_t k = 0; k < kBoxes.size(); ++k) {
    SCOPED_TRACE(kBoxes[k]);
    const VTTargetDesc* desc = VTTarget::FindDesc(Rv::PureString(kBoxes[k].c_str()));
    ASSERT_NE(desc, nullptr);
    ASSERT_NE(desc->factory, nullptr);
    ASSERT_EQ(desc->properties.count(), 1);
    EXPECT_EQ(desc->properties[0].name, Rv::PureString("ifFalse_then_stop"));
    EXPECT_EQ(desc->properties[0].signature, Rv::PureString("VTUcs2"));
    EXPECT_EQ(desc->properties[0].flags, kVTSaved);
    EXPECT_TRUE(desc->signals.isEmpty());
    if (!types[k]) {
      EXPECT_TRUE(desc->slots.isEmpty());
      continue;
    }
    ASSERT_EQ(desc->slots.count(), 1);
    EXPECT_EQ(desc->slots[0].name, Rv::PureString("input"));
    EXPECT_EQ(desc->slots[0].valueType, Rv::PureString(types[k]));
  }
}

// Inputs of every type change nothing that is saved.
TEST(AssertBox, InputsDoNothing) {
  rvtest::LogicFixture t(kBoxes, boxLines());
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(t.as<AssertBoxBase>("s")->GetifFalse_then_stop()->length(), 15);
  const std::vector<u8> before = t.save();
  t.call("v", "input");
  for (s64 v : {s64(0), s64(1), s64(-1), s64(1) << 40}) t.call<s64>("i", "input", v);
  t.call<f32>("f", "input", 0.5f);
  VTUcs2 text;
  text.Set("x");
  t.call("s", "input", text);
  EXPECT_TRUE(t.take().empty());
  EXPECT_EQ(t.save(), before);
}

// The saved form of a text is a save-buffer string: UTF-8 behind a length
// byte, so the longest text that a save holds is 255 bytes of UTF-8. Such
// texts come back unit for unit; a longer one comes back cut at a character
// boundary.
TEST(AssertBox, LongTextSurvivesSaveAndLoad) {
  VTUcs2 ascii;
  ascii.Set(std::string(255, 'q').c_str());
  std::vector<u16> wide;  // 85 units of three UTF-8 bytes each
  for (u32 i = 0; i < 85; ++i) wide.push_back(static_cast<u16>(0x4E00 + i * 97));
  VTUcs2 threeByte;
  threeByte.Set(wide.data(), static_cast<u32>(wide.size()));
  std::vector<u16> long2000;
  for (u32 i = 0; i < 2000; ++i) long2000.push_back(static_cast<u16>(i % 3 == 0 ? 0x20 + i % 90 : 0x3000 + i));
  VTUcs2 tooLong;
  tooLong.Set(long2000.data(), static_cast<u32>(long2000.size()));

  rvtest::LogicFixture t(kBoxes, boxLines());
  ASSERT_TRUE(t.ok());
  t.as<AssertBoxBase>("i")->SetifFalse_then_stop(ascii);
  t.as<AssertBoxBase>("f")->SetifFalse_then_stop(threeByte);
  t.as<AssertBoxBase>("v")->SetifFalse_then_stop(tooLong);
  const std::vector<u8> saved = t.save();

  rvtest::LogicFixture again(t.skeleton());
  ASSERT_TRUE(again.load(saved));
  EXPECT_EQ(*again.as<AssertBoxBase>("i")->GetifFalse_then_stop(), ascii);
  EXPECT_EQ(*again.as<AssertBoxBase>("f")->GetifFalse_then_stop(), threeByte);
  EXPECT_EQ(*again.as<AssertBoxBase>("s")->GetifFalse_then_stop(), *t.as<AssertBoxBase>("s")->GetifFalse_then_stop());
  const VTUcs2& cut = *again.as<AssertBoxBase>("v")->GetifFalse_then_stop();
  EXPECT_GT(cut.length(), 0);
  EXPECT_LT(cut.length(), 255);
  EXPECT_TRUE(std::equal(cut.data(), cut.data() + cut.length(), long2000.begin()));
  EXPECT_EQ(again.save(), saved);
}

}  // namespace
