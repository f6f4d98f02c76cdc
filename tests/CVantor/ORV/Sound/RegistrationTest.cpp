// The table sound classes register together in their order, and the
// sample's file name is edited with the sample selector.
#include "Sound/DirectSound.h"
#include "Sound/Sample.h"

#include "Engine/VTTypeRegistry.h"

#include "support/RegistryChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Hands the class names to the shared registry check in their expected order, then looks up the
// sample property on four of the classes to show that each offers the same editor definition and
// value type.
TEST(TableSounds, RegisterTogetherInTheirOrder) {
  const std::vector<std::string> order = {"SampleBase",           "Sample",
                                          "DirectPositionedSoundBase", "VoiceOver",
                                          "DirectPositionedSound", "SampleInterface",
                                          "GrouppedSampleInterface", "PositionedPlay",
                                          "SfxInstance",          "JukeBox"};
  rvtest::expectRegisteredTogether(order);

  for (const char* name : {"SampleBase", "Sample", "VoiceOver", "DirectPositionedSound"}) {
    SCOPED_TRACE(name);
    const VTTargetDesc* desc = VTTarget::FindDesc(name);
    ASSERT_NE(desc, nullptr);
    const s32 i = desc->FindProperty(Rv::PureString("sample"));
    // A negative index means the property was not found, so this must stop the test before the
    // index is used on properties.
    ASSERT_GE(i, 0);
    VTPropertyValueProviderBase* provider = desc->properties[i].provider;
    EXPECT_EQ(provider->GetDefinition(0), Rv::PureString("SoundSampleSelector()"));
    EXPECT_EQ(provider->GetSignature(), Rv::PureString("VTStr"));
  }
}
