// Assertion boxes take every value and do nothing; their text is saved.
#include "Routing/AssertBox.h"
#include "support/LogicFixture.h"

#include "Engine/VTTypeRegistry.h"

#include "rv/Utf8Util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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

// The saved form of a text is a save-buffer string of its UTF-8: texts of
// any length come back unit for unit, and a text of up to 255 bytes keeps
// the length byte's form that saves have always held.
TEST(AssertBox, TextsOfAnyLengthSurviveSaveAndLoadWhole) {
  const auto units = [](u32 n, const std::function<u16(u32)>& unit) {
    std::vector<u16> u(n);
    for (u32 i = 0; i < n; ++i) u[i] = unit(i);
    VTUcs2 text;
    text.Set(u.data(), n);
    return text;
  };
  struct Case {
    const char* id;
    VTUcs2 text;
    u32 utf8Bytes;
  };
  const Case cases[] = {
      {"b", units(255, [](u32) { return u16('q'); }), 255},
      {"v", units(300, [](u32 i) { return u16('a' + i % 26); }), 300},
      {"i", units(65536, [](u32 i) { return u16(0x20 + i % 90); }), 65536},
      // 1, 2 and 3-byte sequences: 2,000 units, 3,999 bytes.
      {"f", units(2000, [](u32 i) { return u16(i % 3 == 0 ? 0x20 + i % 90 : i % 3 == 1 ? 0xE9 : 0x3000 + i); }),
       667 + 2 * 667 + 3 * 666},
  };
  rvtest::LogicFixture t(kBoxes, boxLines());
  ASSERT_TRUE(t.ok());
  for (const Case& c : cases) t.as<AssertBoxBase>(c.id)->SetifFalse_then_stop(c.text);
  const std::vector<u8> saved = t.save();

  rvtest::LogicFixture again(t.skeleton());
  ASSERT_TRUE(again.load(saved));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const VTUcs2& back = *again.as<AssertBoxBase>(c.id)->GetifFalse_then_stop();
    EXPECT_EQ(back.length(), c.text.length());
    EXPECT_EQ(back, c.text);
    EXPECT_EQ(Rv::Utf8Util::encodedSize(c.text.data(), c.text.length()), s32(c.utf8Bytes));
  }
  EXPECT_EQ(*again.as<AssertBoxBase>("s")->GetifFalse_then_stop(), *t.as<AssertBoxBase>("s")->GetifFalse_then_stop());
  EXPECT_EQ(again.save(), saved);
  // The 255-byte text in the short form: its length byte, then its bytes.
  std::vector<u8> shortForm(256, u8('q'));
  shortForm[0] = 255;
  EXPECT_NE(std::search(saved.begin(), saved.end(), shortForm.begin(), shortForm.end()), saved.end());
}

}  // namespace
