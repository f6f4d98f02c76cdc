// The table sound classes register together in their order, and the
// sample's file name is edited with the sample selector.
#include "Sound/DirectSound.h"
#include "Sound/Sample.h"

#include "Engine/VTTypeRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(TableSounds, RegisterTogetherInTheirOrder) {
  const std::vector<std::string> order = {"SampleBase", "Sample", "DirectPositionedSoundBase", "VoiceOver",
                                          "DirectPositionedSound"};
  VTTypeInitializer& types = VTTypeInitializer::Get();
  std::vector<std::string> listed;
  s32 last = -1;
  for (s32 i = 0; i < types.GetCount(); ++i) {
    const VTStr& name = types.GetRegistration(i)()->name;
    const std::string s(name.data(), size_t(name.length()));
    for (const std::string& c : order) {
      if (s != c) continue;
      if (last >= 0) EXPECT_EQ(i, last + 1) << s << " stands apart from the classes before it";
      last = i;
      listed.push_back(s);
    }
  }
  EXPECT_EQ(listed, order);

  for (const char* name : {"SampleBase", "Sample", "VoiceOver", "DirectPositionedSound"}) {
    SCOPED_TRACE(name);
    const VTTargetDesc* desc = VTTarget::FindDesc(name);
    ASSERT_NE(desc, nullptr);
    const s32 i = desc->FindProperty(Rv::PureString("sample"));
    ASSERT_GE(i, 0);
    VTPropertyValueProviderBase* provider = desc->properties[i].provider;
    EXPECT_EQ(provider->GetDefinition(0), Rv::PureString("SoundSampleSelector()"));
    EXPECT_EQ(provider->GetSignature(), Rv::PureString("VTStr"));
  }
}
