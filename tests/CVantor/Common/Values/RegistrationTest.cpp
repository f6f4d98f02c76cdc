// The value objects' registration: the order in which their classes reach
// the type initializer, the three classes registered under other names,
// the factories' zeroed fields and the text default set from a C text.
#include "CVantor/Common/Values/ValueObjectsOrder.h"
#include "Values/Metric.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"
#include "Engine/VTPtr.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTTypeRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace valuestest {

// Fields that are no property (copies kept for a reset) next to one that
// is: the factory leaves none of them as the allocator's memory had it.
class ValuesResetProbe : public VTTarget {
  VT_TARGET(ValuesResetProbe, VTTarget)
  VT_FIELD(s64, Number, 7)

  s64 m_savedNumber;
  f32 m_savedRange[2];
  bool m_armed;
  VTUcs2 m_text;
  VTPtr<Metric> m_metric;
  void Reset() override { m_Number = m_savedNumber; }
};
VT_REGISTER(ValuesResetProbe, "ValuesResetProbe") { VT_PROP(Number, kVTSaved); }

}  // namespace valuestest

namespace {

TEST(ValueRegistration, ClassesReachTheTypeInitializerInTheirOrder) {
  VTTypeInitializer::Get().InitializeTypes();
  const std::vector<std::string> found = rvtest::valueObjectsInTable();
  EXPECT_EQ(found, rvtest::valueObjectsInOrder(found));
  // Timer and Stopper belong to the logic objects, which this program does
  // not link.
  for (const std::string& row : found) {
    EXPECT_NE(row, "Timer");
    EXPECT_NE(row, "Stopper");
  }
  EXPECT_EQ(rvtest::valueObjectsOrder().size(), 53u);
}

TEST(ValueRegistration, ThreeClassesGoByOtherNames) {
  struct Case {
    const char* className;
    const char* registered;
  };
  const Case cases[] = {{"Point2String", "Point2Str"}, {"VTStringBase", "StringBase"}, {"VTString", "String"}};
  VTEngine engine(16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    // The class's own name finds nothing.
    VTTargetDesc* desc = nullptr;
    s32 size = 0;
    EXPECT_FALSE(VTTarget::FindType(c.className, desc, size));
    EXPECT_EQ(engine.AddObject(c.className, VTStr::Ref("a"), VTStr::Ref("a"), false), nullptr);
    // The registered name makes the class, once it is built.
    desc = VTTarget::FindDesc(c.registered);
    if (!desc) continue;
    EXPECT_EQ(rvtest::descName(desc->className), c.className);
    VTTarget* object = engine.AddObject(c.registered, VTStr::Ref("b"), VTStr::Ref("b"), false);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetDesc(), desc);
  }
}

TEST(ValueRegistration, FactoriesZeroWhatIsNoProperty) {
  VTEngine engine(16);
  for (int i = 0; i < 3; ++i) {
    auto* probe = static_cast<valuestest::ValuesResetProbe*>(
        engine.AddObject("ValuesResetProbe", VTStr::Ref("p"), VTStr::Ref("p"), false));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(*probe->GetNumber(), 7);
    EXPECT_EQ(probe->m_savedNumber, 0);
    EXPECT_EQ(probe->m_savedRange[0], 0.0f);
    EXPECT_EQ(probe->m_savedRange[1], 0.0f);
    EXPECT_FALSE(probe->m_armed);
    EXPECT_EQ(probe->m_text.length(), 0);
    EXPECT_EQ(probe->m_metric.Get(), nullptr);
    // A reset before the initialization reads the zeroed copy.
    probe->Reset();
    EXPECT_EQ(*probe->GetNumber(), 0);
  }
}

TEST(ValueRegistration, ATextDefaultFromNoTextIsEmpty) {
  VTUcs2PVP provider;
  provider.SetDefaultValue("%0.2f");
  ASSERT_EQ(provider.GetDefault().length(), 5);
  EXPECT_EQ(provider.GetDefault()[1], static_cast<u16>('0'));
  provider.SetDefaultValue(static_cast<const char*>(nullptr));
  EXPECT_EQ(provider.GetDefault().length(), 0);
  provider.SetDefaultValue("");
  EXPECT_EQ(provider.GetDefault().length(), 0);
}

}  // namespace
