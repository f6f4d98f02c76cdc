// The camera value types: the matrix provider's text, saved form and
// comparison, the disable-mode enumeration and the camera classes'
// registration.
#include "Camera/VTCamera.h"

#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTMatrixPVP.h"
#include "Engine/VTTargetDesc.h"

#include "support/Command.h"
#include "support/RegistryChecks.h"
#include "support/TableDoubles.h"

#include "rv/Matrix.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using rvtest::toString;

Rv::Matrix_float parse(VTMatrixPVP& provider, const std::string& text) {
  return provider.ParseValue(nullptr, Rv::PureString(text.data(), static_cast<s32>(text.size())));
}

// The elements run from -3.25 to 4.25 in steps of 0.5. All sixteen differ and none is 0, so a
// swapped, dropped or zeroed element shows, and all are multiples of 0.25, which a float holds
// exactly, so the tests may compare with plain equality.
Rv::Matrix_float sample() {
  Rv::Matrix_float m;
  for (int i = 0; i < 16; ++i) m[i] = 0.5f * static_cast<f32>(i) - 3.25f;
  return m;
}

// The text form reads back to its matrix, through the provider and, element
// by element, through Python's float().
TEST(CameraMatrix, TextReadsBack) {
  VTMatrixPVP provider;
  for (const Rv::Matrix_float& m : {Rv::Matrix_float::identity, sample()}) {
    const std::string text = toString(provider.ToString(nullptr, m));
    EXPECT_EQ(parse(provider, text), m) << text;
    // The text is pasted into a single-quoted Python literal, so it must hold no quote or
    // backslash. The script wants one outer pair of braces around four groups of four, split at a
    // comma and a space, and prints the sixteen numbers with repr, which keeps every digit a
    // double needs to read back the same.
    const std::string numbers = rvtest::runPython(
        "import re, sys\n"
        "text = " + std::string("'") + text + "'\n"
        "assert re.fullmatch(r'\\{(\\{[^{}]*\\}(, )?){4}\\}', text), text\n"
        "groups = [g.split(', ') for g in re.findall(r'\\{([^{}]*)\\}', text)]\n"
        "assert [len(g) for g in groups] == [4, 4, 4, 4]\n"
        "print(' '.join(repr(float(x)) for g in groups for x in g))\n");
    std::istringstream in(numbers);
    for (int i = 0; i < 16; ++i) {
      double value = 0.0;
      ASSERT_TRUE(in >> value) << numbers;
      EXPECT_EQ(static_cast<f32>(value), m[i]) << "element " << i;
    }
  }
}

TEST(CameraMatrix, ParsingTakesNumbersWhereverTheyStand) {
  VTMatrixPVP provider;
  EXPECT_EQ(parse(provider, "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"), Rv::Matrix_float::identity);
  // These are the values of sample(), with commas, blanks or both between the numbers.
  EXPECT_EQ(parse(provider, "{{-3.25,-2.75, -2.25,-1.75},{-1.25 -0.75 -0.25 0.25}, {0.75, 1.25, 1.75, 2.25}, "
                            "{2.75,3.25,3.75,4.25}}"),
            sample());
  // Fewer than 16 numbers: the rest keep the identity; more: ignored.
  const Rv::Matrix_float few = parse(provider, "{{2,3}}");
  // Only two elements are written, so the comparison counts on a default-constructed matrix being
  // the identity.
  Rv::Matrix_float expected;
  expected[0] = 2.0f;
  expected[1] = 3.0f;
  EXPECT_EQ(few, expected);
  std::string many;
  // This builds {0}{1} up to {19}, one number to a group; 16 to 19 must be dropped, not wrapped
  // round to the start.
  for (int i = 0; i < 20; ++i) many += "{" + std::to_string(i) + "}";
  const Rv::Matrix_float m = parse(provider, many);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], static_cast<f32>(i));
}

TEST(CameraMatrix, SavedFormAndShortBuffers) {
  VTMatrixPVP provider;
  std::vector<u8> bytes(64);
  DataBufferIOHandler out(bytes.data(), 64);
  provider.SaveValue(out, sample(), 16);
  EXPECT_EQ(out.GetPosition(), 64);
  // 8 bytes left: the first two elements, then fourteen zeros.
  std::vector<u8> eight(bytes.begin(), bytes.begin() + 8);
  DataBufferIOHandler in(eight.data(), 8);
  // Starting from the identity puts 1 at elements 5, 10 and 15, so the zeros expected there can
  // only come from the load itself, not from elements it left alone.
  Rv::Matrix_float back = Rv::Matrix_float::identity;
  provider.LoadValue(nullptr, in, back, 16);
  EXPECT_EQ(back[0], sample()[0]);
  EXPECT_EQ(back[1], sample()[1]);
  for (int i = 2; i < 16; ++i) EXPECT_EQ(back[i], 0.0f) << i;
}

TEST(CameraMatrix, ComparisonByFirstDifferentElement) {
  VTMatrixPVP provider;
  struct Case {
    int element;
    f32 left;
    f32 right;
    s32 expected;
  };
  const Case cases[] = {
      {0, 1.0f, 1.0f, 0}, {0, 0.5f, 1.0f, -1}, {15, 2.0f, 1.0f, 1}, {3, -1.0f, 0.0f, -1}, {7, 4.0f, 3.0f, 1}};
  for (const Case& c : cases) {
    Rv::Matrix_float a = Rv::Matrix_float::identity;
    Rv::Matrix_float b = Rv::Matrix_float::identity;
    a[c.element] = c.left;
    b[c.element] = c.right;
    // A later difference the other way never outweighs the first one.
    if (c.expected != 0 && c.element < 15) {
      // For the case {3, -1, 0, -1} this makes a[15] 9 and b[15] -9, which alone would compare as
      // 1, while element 3 asks for -1. Cases on element 15 are left out, since writing there
      // would replace the very values under test.
      a[15] = -9.0f * static_cast<f32>(c.expected);
      b[15] = 9.0f * static_cast<f32>(c.expected);
    }
    EXPECT_EQ(provider.Compare(a, b), c.expected) << c.element;
  }
}

TEST(CameraDisableMode, LabelsDefinitionAndSavedForm) {
  VTCameraDisableModePVP provider;
  EXPECT_EQ(toString(provider.GetSignature()), "VTCameraDisableMode");
  EXPECT_EQ(toString(provider.GetDefinition(0)),
            "StringListProvider([\"True\", \"False\", \"tobrikPinball_platformDefault\"])");
  // The place of a label in this array is its value and also the byte that is saved, so a new
  // order would change what saved data means.
  const char* labels[] = {"True", "False", "tobrikPinball_platformDefault"};
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_EQ(toString(VTCameraDisableModeList::GetLabel(i)), labels[i]);
    EXPECT_EQ(provider.ParseValue(nullptr, Rv::PureString(labels[i])), static_cast<s32>(i));
    EXPECT_EQ(toString(provider.ToString(nullptr, static_cast<s32>(i))), "\"" + std::string(labels[i]) + "\"");
    // 0xEE is none of the expected values 0 to 2, so a save that writes nothing fails.
    u8 byte = 0xEE;
    DataBufferIOHandler out(&byte, 1);
    provider.SaveValue(out, static_cast<s32>(i), 16);
    EXPECT_EQ(byte, i);
  }
  EXPECT_EQ(provider.ParseValue(nullptr, Rv::PureString("Maybe")), provider.GetInvalid());
  EXPECT_EQ(provider.GetInvalid(), static_cast<s32>(0x80000000u));
  // Loading with no byte left gives "True".
  DataBufferIOHandler empty(nullptr, 0);
  // Starts at 1, the value of "False", so that a load which leaves it untouched fails.
  s32 loaded = 1;
  provider.LoadValue(nullptr, empty, loaded, 16);
  EXPECT_EQ(loaded, kCameraDisableTrue);
}

// The camera unit's classes register together, in their order (the places
// of the classes still to come are kept by the order list).
TEST(CameraClasses, RegisterTogetherInTheirOrder) {
  rvtest::expectRegisteredTogether({"Camera", "CameraInterface", "CameraManager", "CameraManagerNG"});
}

// The registered properties as a table's skeleton sees them, and the
// defaults: a camera keys "camera", a request forbids changes.
TEST(CameraClasses, Registration) {
  struct Prop {
    const char* name;
    const char* type;
    // Null leaves the definition unchecked.
    const char* definition;
    bool saved;
  };
  // A failed ASSERT leaves only this lambda, not the test, and needs it to return void. A missing
  // property therefore ends the check of that class, and the next check still runs.
  auto check = [](const VTTargetDesc* desc, const std::vector<Prop>& props) {
    ASSERT_NE(desc, nullptr);
    for (const Prop& p : props) {
      const VTPropertyDesc* found = nullptr;
      for (const VTPropertyDesc& d : desc->properties) {
        if (toString(d.name) == p.name) found = &d;
      }
      ASSERT_NE(found, nullptr) << p.name;
      EXPECT_EQ(toString(found->provider->GetSignature()), p.type) << p.name;
      if (p.definition) EXPECT_EQ(toString(found->provider->GetDefinition(0)), p.definition) << p.name;
      EXPECT_EQ(found->IsSaved(), p.saved) << p.name;
    }
  };
  const char* geometry = "GeometrySelector(\"table.rvm\")";
  check(VTCamera::GetDescStatic(), {{"cameraName", "VTStr", nullptr, false},
                                    {"centerDummy", "VTStr", geometry, false},
                                    {"topCamera", "VTStr", geometry, false},
                                    {"MultiballCamera", "bool", nullptr, false},
                                    {"index", "s64", nullptr, false}});
  check(CameraInterface::GetDescStatic(),
        {{"disableChange", "VTCameraDisableMode",
          "StringListProvider([\"True\", \"False\", \"tobrikPinball_platformDefault\"])", true}});
  VTObjectPVPCameraInterface references;
  EXPECT_EQ(toString(references.GetDefinition(0)), "ObjectSelector(CameraInterface,True)");
  EXPECT_EQ(toString(references.GetSignature()), "CameraInterface");

  rvtest::TestTable t;
  // The number given to obj is the class's place in the list, so c is a Camera and r a
  // CameraInterface. No property is set, so the values read below are the defaults.
  ASSERT_TRUE(t.parse(rvtest::makeSkeleton({"Camera", "CameraInterface"},
                                           "c = obj(0, \"c\")\nr = obj(1, \"r\")\n")));
  VTCamera* camera = t.object<VTCamera>("c");
  CameraInterface* request = t.object<CameraInterface>("r");
  EXPECT_EQ(toString(*camera->GetcameraName()), "camera");
  EXPECT_EQ(*camera->Getindex(), 0);
  EXPECT_EQ(*request->GetdisableChange(), kCameraDisableTrue);
  EXPECT_FALSE(request->AllowsChange());
  // A platform default that has not been replaced by True or False forbids changes just like True;
  // of the three values only False allows them.
  request->SetdisableChange(kCameraDisablePlatformDefault);
  EXPECT_FALSE(request->AllowsChange());
  request->SetdisableChange(kCameraDisableFalse);
  EXPECT_TRUE(request->AllowsChange());
}

}  // namespace
