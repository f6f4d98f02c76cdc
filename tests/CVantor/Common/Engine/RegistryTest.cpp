#include "TestClasses.h"
#include "Engine/VTEngine.h"
#include "Engine/VTTypeRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace enginetest;

namespace {

std::string text(const Rv::PureString& s) { return std::string(s.data(), static_cast<std::size_t>(s.length())); }

std::vector<std::string> propertyNames(const VTTargetDesc* desc) {
  std::vector<std::string> names;
  for (const VTPropertyDesc& p : desc->properties) names.push_back(text(p.name));
  return names;
}

VTTargetDesc* registered(const char* name) {
  VTTypeInitializer::Get().InitializeTypes();
  VTTargetDesc* desc = VTTarget::FindDesc(name);
  EXPECT_NE(desc, nullptr) << name;
  return desc;
}

}  // namespace

TEST(ClassRegistry, TypeIndicesFollowTheByteOrderOfNames) {
  VTEngine engine;  // registers every class
  const VTTypeMap& registry = VTTarget::GetRegistry();
  ASSERT_GE(registry.GetCount(), 7);
  for (s32 i = 0; i < registry.GetCount(); ++i) {
    EXPECT_EQ(registry[i].value->index, i);
    if (i > 0) {
      EXPECT_LT(registry[i - 1].key.compare(registry[i].key), 0);
    }
  }
  const s32 task = VTTarget::FindTypeIndex("TaskBaseX");
  const s32 timer = VTTarget::FindTypeIndex("TestTimer");
  const s32 timerBase = VTTarget::FindTypeIndex("TestTimerBase");
  EXPECT_GE(task, 0);
  EXPECT_LT(task, timer);
  EXPECT_LT(timer, timerBase);
  // "SpringSet" < "SpringSetX" < "TaskBaseX": a proper prefix goes first, and
  // upper case (0x41-0x5A) before lower case.
  EXPECT_LT(VTTarget::FindTypeIndex("SpringSet"), VTTarget::FindTypeIndex("SpringSetX"));
  EXPECT_LT(VTTarget::FindTypeIndex("Orphan"), VTTarget::FindTypeIndex("SpringSet"));
  EXPECT_LT(VTTarget::FindTypeIndex("Flag"), VTTarget::FindTypeIndex("Orphan"));
  EXPECT_EQ(VTTarget::FindTypeIndex("Nope"), -1);
  EXPECT_EQ(VTTarget::FindTypeIndex("timer"), -1);
  EXPECT_EQ(VTTarget::FindTypeIndex(""), -1);
}

TEST(ClassRegistry, DescriptorContents) {
  VTTargetDesc* base = registered("TestTimerBase");
  VTTargetDesc* timer = registered("TestTimer");

  // The base-only class has no factory; the subclass has one.
  EXPECT_TRUE(base->isAbstract);
  EXPECT_EQ(base->factory, nullptr);
  EXPECT_FALSE(timer->isAbstract);
  EXPECT_NE(timer->factory, nullptr);
  EXPECT_EQ(TestTimerBase::GetDescStatic(), base);
  EXPECT_EQ(text(timer->name), "TestTimer");

  // Bases first, then the class's own members in registration order.
  EXPECT_EQ(propertyNames(timer),
            (std::vector<std::string>{"Duration", "Running", "Step0", "Step1", "Step2", "Label", "Caption",
                                      "processEnabled"}));
  for (s32 i = 0; i < timer->properties.count(); ++i) EXPECT_EQ(timer->properties[i].index, i);
  const VTPropertyDesc& step1 = timer->properties[3];
  EXPECT_EQ(text(step1.groupName), "Step");
  EXPECT_EQ(step1.groupIndex, 1);
  EXPECT_EQ(step1.setter.memberIndex, 1);
  EXPECT_EQ(step1.getter.memberIndex, 1);
  EXPECT_EQ(text(step1.signature), "s64");
  EXPECT_EQ(step1.flags, 2);
  const VTPropertyDesc& duration = timer->properties[0];
  EXPECT_EQ(text(duration.groupName), "Duration");
  EXPECT_EQ(duration.groupIndex, -1);
  EXPECT_EQ(duration.setter.memberIndex, 0xFFFF);
  EXPECT_EQ(text(duration.signature), "float");
  EXPECT_EQ(timer->properties[1].flags, 3);
  EXPECT_EQ(timer->properties[5].flags, 0);
  EXPECT_EQ(timer->properties[7].versionFrom, 4u);
  EXPECT_EQ(timer->properties[7].versionTo, 9u);
  EXPECT_EQ(timer->properties[6].versionTo, 0xFFFFFFFFu);
  EXPECT_EQ(timer->versionFrom, 3u);
  EXPECT_EQ(timer->versionTo, 20u);
  EXPECT_EQ(base->versionFrom, 0u);

  // Slots and signals: the value types come from the handlers' parameters
  // and the signal handles (VTVoid is "void", a handler without a value
  // takes "void" too).
  ASSERT_EQ(timer->slots.count(), 6);
  EXPECT_EQ(text(timer->slots[0].name), "Start");
  EXPECT_EQ(text(timer->slots[0].valueType), "void");
  EXPECT_EQ(text(timer->slots[3].name), "Enable1");
  EXPECT_EQ(text(timer->slots[3].valueType), "bool");
  EXPECT_EQ(timer->slots[3].index, 3);
  EXPECT_EQ(timer->slots[3].groupIndex, 1);
  ASSERT_EQ(timer->signals.count(), 3);
  EXPECT_EQ(text(timer->signals[0].valueType), "void");
  EXPECT_EQ(text(timer->signals[2].name), "out1");
  EXPECT_EQ(text(timer->signals[2].groupName), "out");
  EXPECT_EQ(text(timer->signals[2].valueType), "Rv::s64");
  EXPECT_EQ(timer->FindSlot("Reset0"), 4);
  EXPECT_EQ(timer->FindSignal("alarm"), 0);
  EXPECT_EQ(timer->FindProperty("Nope"), -1);

  // Variant sizes, interfaces and ancestry.
  EXPECT_EQ(timer->GetDefaultSize(), 2);
  EXPECT_EQ(timer->allowedSizes.count(), 4);
  EXPECT_EQ(base->GetDefaultSize(), 0);
  EXPECT_TRUE(timer->HasInterface("Alarmable"));
  ASSERT_EQ(timer->ancestry.count(), 2);
  EXPECT_EQ(timer->ancestry[0], base);
  EXPECT_EQ(timer->ancestry[1], timer);
  EXPECT_TRUE(VTTarget::IsInstanceOf(timer, "TestTimerBase"));
  EXPECT_TRUE(VTTarget::IsInstanceOf(timer, "TestTimer"));
  EXPECT_FALSE(VTTarget::IsInstanceOf(base, "TestTimer"));
  EXPECT_FALSE(VTTarget::IsInstanceOf(timer, ""));
  EXPECT_FALSE(VTTarget::IsInstanceOf(timer, "VTTarget"));

  // The root descriptor: empty, abstract, never registered.
  const VTTargetDesc* root = VTTarget::GetDescStatic();
  EXPECT_EQ(root->name.length(), 0);
  EXPECT_TRUE(root->isAbstract);
  EXPECT_EQ(root->properties.count(), 0);
  EXPECT_EQ(root->ancestry.count(), 0);
  EXPECT_EQ(root->versionTo, 0xFFFFFFFFu);
}

TEST(ClassRegistry, ProvidersBelongToRegistrationStatements) {
  VTTargetDesc* base = registered("TestTimerBase");
  VTTargetDesc* timer = registered("TestTimer");
  VTTargetDesc* task = registered("TaskBaseX");
  VTTargetDesc* flag = registered("Flag");

  // Same value type and default, different statements: two providers.
  EXPECT_NE(task->properties[0].provider, flag->properties[0].provider);
  // An inherited property keeps its base's provider.
  EXPECT_EQ(timer->properties[0].provider, base->properties[0].provider);
  // A numbered group shares one provider; the next statement has its own.
  EXPECT_EQ(timer->properties[2].provider, timer->properties[3].provider);
  EXPECT_EQ(timer->properties[2].provider, timer->properties[4].provider);
  EXPECT_NE(timer->properties[1].provider, timer->properties[7].provider);  // both bool

  // The defaults the statements set.
  EXPECT_EQ(*static_cast<const f32*>(timer->properties[0].provider->GetDefaultValue()), 1.0f);
  EXPECT_EQ(*static_cast<const s64*>(timer->properties[3].provider->GetDefaultValue()), 10);
  EXPECT_EQ(text(*static_cast<const VTStr*>(timer->properties[5].provider->GetDefaultValue())), "none");
  EXPECT_TRUE(*static_cast<const bool*>(timer->properties[7].provider->GetDefaultValue()));
}

TEST(ClassRegistry, SortPropertiesInterleavesNumberedGroups) {
  // Member k of each follower right behind member k of the lead, followers
  // in registration order.
  const std::vector<std::string> springs = {"Mass",           "SpringAngle_0", "SpringStrength_0", "LimitAngle_0",
                                            "LimitBounce_0",  "SpringAngle_1", "SpringStrength_1", "LimitAngle_1",
                                            "LimitBounce_1"};
  VTTargetDesc* spring = registered("SpringSet");
  EXPECT_EQ(propertyNames(spring), springs);
  for (s32 i = 0; i < spring->properties.count(); ++i) EXPECT_EQ(spring->properties[i].index, i);

  // A subclass inherits the order and appends its own property.
  std::vector<std::string> withTag = springs;
  withTag.push_back("Tag");
  EXPECT_EQ(propertyNames(registered("SpringSetX")), withTag);

  // Without its lead group, a follower member at registration position 5
  // gets the key 5 - 1 and lands between positions 0 and 1; the next one
  // (k = 1) between 1 and 2.
  EXPECT_EQ(propertyNames(registered("Orphan")), (std::vector<std::string>{"P0", "F0", "P1", "F1", "P2", "P3", "P4"}));

  // Without pairs the registration order stays.
  VTTargetDesc manual;
  manual.properties.add(VTPropertyDesc{});
  manual.properties.add(VTPropertyDesc{});
  manual.properties[0].name = VTStr::Ref("b");
  manual.properties[1].name = VTStr::Ref("a");
  manual.SortProperties();
  EXPECT_EQ(propertyNames(&manual), (std::vector<std::string>{"b", "a"}));
}

namespace {
class FirstId : public Interface<FirstId> {};
class SecondId : public Interface<SecondId> {};
class ThirdId : public Interface<ThirdId> {};
}  // namespace

TEST(ClassRegistry, InterfaceIdsFollowFirstUse) {
  // Registration asks for the interfaces of the registered classes first.
  VTTypeInitializer::Get().InitializeTypes();
  const s32 second = Interface<SecondId>::StaticGetInterfaceID();
  const s32 first = Interface<FirstId>::StaticGetInterfaceID();
  const s32 third = Interface<ThirdId>::StaticGetInterfaceID();
  EXPECT_EQ(first, second + 1);
  EXPECT_EQ(third, second + 2);
  EXPECT_EQ(Interface<SecondId>::StaticGetInterfaceID(), second);
  EXPECT_GE(Interface<Alarmable>::StaticGetInterfaceID(), 0);
  EXPECT_LT(Interface<Alarmable>::StaticGetInterfaceID(), second);
}

TEST(ClassRegistry, ObjectsThroughTheirDescriptor) {
  VTEngine engine;
  VTTargetDesc* desc = VTTarget::FindDesc("TestTimer");
  ASSERT_NE(desc, nullptr);
  VTTarget* object = desc->factory(&engine, desc, 4, VTStr::Ref("timer1"), false);
  ASSERT_NE(object, nullptr);
  TestTimer* timer = static_cast<TestTimer*>(object);
  EXPECT_TRUE(engine.Owns(timer));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(timer) % alignof(TestTimer), 0u);

  // Setup: defaults through the setters (a virtual one included), names,
  // an unconnected signal table from the engine's blocks.
  EXPECT_EQ(*timer->GetDuration(), 1.0f);
  EXPECT_FALSE(*timer->GetRunning());
  EXPECT_EQ(timer->m_runningSets, 1);
  EXPECT_EQ(*timer->GetStep(2), 10);
  EXPECT_EQ(text(*timer->GetLabel()), "none");
  EXPECT_EQ(*timer->GetCaption(), VTUcs2::Ref(reinterpret_cast<const u16*>(u"Hi"), 2));
  EXPECT_TRUE(*timer->GetprocessEnabled());
  EXPECT_EQ(text(timer->GetName()), "timer1");
  EXPECT_EQ(timer->GetVariantSize(), 4);
  EXPECT_EQ(timer->GetDesc(), desc);
  ASSERT_EQ(timer->GetSignalCount(), 3);
  EXPECT_TRUE(engine.Owns(timer->GetConnectors()));
  for (s32 i = 0; i < 3; ++i) EXPECT_EQ(timer->GetConnectors()[i], 0xFFFF);
  EXPECT_EQ(timer->GetInitFlags(), 0);

  // Getters give the storage; setters and handlers take untyped values,
  // numbered ones with their index.
  EXPECT_EQ(timer->GetPropertyPointer(3), timer->GetStep(1));
  EXPECT_EQ(timer->GetPropertyPointer(99), nullptr);
  const s64 step = 77;
  desc->properties[static_cast<u32>(timer->FindProperty("Step2"))].setter._Call(timer, &step);
  EXPECT_EQ(*timer->GetStep(2), 77);
  const bool on = true;
  desc->slots[3].setter._Call(timer, &on);
  EXPECT_TRUE(timer->m_enabled[1]);
  EXPECT_FALSE(timer->m_enabled[0]);
  const VTVoid nothing;
  desc->slots[5].setter._Call(timer, &nothing);
  EXPECT_EQ(timer->m_resets, std::vector<int>{1});
  desc->slots[0].setter._Call(timer, &nothing);
  EXPECT_TRUE(*timer->GetRunning());
  timer->SetprocessEnabled(false);
  desc->slots[1].setter._Call(timer, &nothing);  // a handler of the non-engine base
  EXPECT_TRUE(*timer->GetprocessEnabled());
  const VTUcs2 caption = VTUcs2::Ref(reinterpret_cast<const u16*>(u"Go"), 2);
  desc->properties[6].setter._Call(timer, &caption);
  EXPECT_EQ(*timer->GetCaption(), caption);

  // Back to the defaults: all, or only the saved properties.
  timer->GetLabel()->Set("changed");
  timer->SetStep(0, 5);
  timer->SetPropertiesToDefault(true);
  EXPECT_EQ(text(*timer->GetLabel()), "changed");
  EXPECT_EQ(*timer->GetStep(0), 10);
  timer->SetPropertiesToDefault(false);
  EXPECT_EQ(text(*timer->GetLabel()), "none");

  // Run-time interfaces.
  Alarmable* alarm = timer->GetInterface<Alarmable>();
  ASSERT_NE(alarm, nullptr);
  alarm->Alarm();
  EXPECT_EQ(timer->m_alarms, 1);
  EXPECT_EQ(static_cast<void*>(alarm), static_cast<void*>(static_cast<Alarmable*>(timer)));
  EXPECT_EQ(timer->GetInterface<FirstId>(), nullptr);

  // Each initialization step runs once.
  timer->CheckPreInitialized();
  timer->CheckInitialized();
  timer->CheckInitialized();
  EXPECT_EQ(timer->GetInitFlags(), VTTarget::kPreInitialized | VTTarget::kInitialized);

  // Objects live in the engine's blocks: destroyed, not freed.
  object->~VTTarget();
}

TEST(ClassRegistry, PooledClassesUseTheirPool) {
  VTEngine engine;
  VTTargetDesc* desc = VTTarget::FindDesc("PooledTimer");
  ASSERT_NE(desc, nullptr);
  ObjectPool& pool = PooledObject<TestPooledTimer>::GetObjectPool();
  const s32 live = pool.GetLiveCount();
  VTTarget* object = desc->factory(&engine, desc, 0, VTStr::Ref("pooled"), true);
  ASSERT_NE(object, nullptr);
  EXPECT_FALSE(engine.Owns(object));
  EXPECT_EQ(pool.GetLiveCount(), live + 1);
  EXPECT_EQ(*static_cast<TestPooledTimer*>(object)->GetCount(), 4);
  EXPECT_EQ(object->GetInitFlags(), VTTarget::kPreInitialized | VTTarget::kInitialized | VTTarget::kPostInitialized);

  // The last holder destroys the object, and the cell goes back to the pool.
  object->AddRef();
  EXPECT_EQ(object->RemoveRef(), 0);
  EXPECT_EQ(pool.GetLiveCount(), live);
  EXPECT_EQ(desc->factory(&engine, desc, 0, VTStr(), false), object);
  delete object;
}

TEST(ClassRegistry, ShutdownUnregistersAndRegistrationRunsAgain) {
  VTTypeInitializer::Get().InitializeTypes();
  VTTargetDesc* timer = VTTarget::FindDesc("TestTimer");
  ASSERT_NE(timer, nullptr);
  const VTPropertyValueProviderBase* provider = timer->properties[0].provider;
  const s32 count = VTTarget::GetRegistry().GetCount();

  VTTarget::GetRegistry().Shutdown();
  EXPECT_EQ(VTTarget::GetRegistry().GetCount(), 0);
  EXPECT_EQ(timer->properties.count(), 0);
  EXPECT_FALSE(*timer->registeredFlag);
  EXPECT_EQ(VTTarget::FindTypeIndex("TestTimer"), -1);

  // The next use registers again, with the same descriptor and providers.
  EXPECT_EQ(TestTimer::GetDescStatic(), timer);
  EXPECT_TRUE(*timer->registeredFlag);
  EXPECT_EQ(timer->properties.count(), 8);
  EXPECT_EQ(timer->properties[0].provider, provider);
  EXPECT_EQ(timer->ancestry.count(), 2);
  VTTypeInitializer::Get().InitializeTypes();
  EXPECT_EQ(VTTarget::GetRegistry().GetCount(), count);
  EXPECT_GE(VTTarget::FindTypeIndex("TestTimer"), 0);
}

TEST(ClassRegistry, OldIndices) {
  VTTypeInitializer::Get().InitializeTypes();
  // "Orphan" exists from save version 5 on.
  VTTypeInitializer::Get().SetOldIndices(4);
  const VTTypeMap& registry = VTTarget::GetRegistry();
  s32 next = 0;
  for (s32 i = 0; i < registry.GetCount(); ++i) {
    const VTTargetDesc* desc = registry[i].value;
    if (text(desc->name) == "Orphan") {
      EXPECT_EQ(desc->oldIndex, -1);
    } else {
      EXPECT_EQ(desc->oldIndex, next++);
    }
  }
  EXPECT_EQ(VTTarget::GetTypeByOldIndex(0), registry[0].value);
  EXPECT_EQ(VTTarget::GetTypeByOldIndex(next), nullptr);
  VTTypeInitializer::Get().SetOldIndices(5);
  EXPECT_EQ(VTTarget::FindDesc("Orphan")->oldIndex, VTTarget::FindTypeIndex("Orphan"));
}

TEST(ClassRegistry, TheRegistrationTableGrowsWithoutALimit) {
  // Far more registrations than the 512 the table once held; each kept in
  // order.
  VTTypeInitializer table;
  const VTTypeInitializer::Registration registrations[] = {&TestTask::GetDescStatic, &TestFlag::GetDescStatic};
  for (s32 i = 0; i < 1500; ++i) EXPECT_TRUE(table.Add(registrations[i % 2]));
  ASSERT_EQ(table.GetCount(), 1500);
  for (s32 i = 0; i < 1500; ++i) EXPECT_EQ(table.GetRegistration(i), registrations[i % 2]) << i;
}

namespace {

// Registration functions told apart by their addresses only.
template <int N>
VTTargetDesc* listedRegistration() {
  return VTTarget::GetDescStatic();
}

std::vector<VTTypeInitializer::Registration> tableOf(const VTTypeInitializer& table) {
  std::vector<VTTypeInitializer::Registration> out;
  for (s32 i = 0; i < table.GetCount(); ++i) out.push_back(table.GetRegistration(i));
  return out;
}

}  // namespace

TEST(ClassRegistry, AnOrderOfNamesPlacesItsClassesTogetherInItsOrder) {
  const auto a = &listedRegistration<0>, b = &listedRegistration<1>, c = &listedRegistration<2>;
  const auto x = &listedRegistration<3>, y = &listedRegistration<4>, f = &listedRegistration<5>;
  static const char* const names[] = {"Alpha", "Absent", "Beta", "GateINT", "Gamma"};
  VTTypeInitializer table;
  // Classes of the order arrive before and after it, with others between;
  // a name nothing goes by is passed over.
  table.Add(b, VTRegistrationKey{"Beta"});
  table.Add(x, VTRegistrationKey{"Xenon"});
  table.AddOrder(names, 5);
  table.Add(c, VTRegistrationKey{"Gamma"});
  table.Add(y);
  table.Add(f, VTRegistrationKey{"Gate", "INT"});
  EXPECT_EQ(tableOf(table), (std::vector<VTTypeInitializer::Registration>{x, b, f, c, y}));
  table.Add(a, VTRegistrationKey{"Alpha"});
  EXPECT_EQ(tableOf(table), (std::vector<VTTypeInitializer::Registration>{x, a, b, f, c, y}));

  // A second order takes the unlisted class to its own place and leaves a
  // class of the first order with the first.
  static const char* const again[] = {"Gamma", "Xenon"};
  table.AddOrder(again, 2);
  EXPECT_EQ(tableOf(table), (std::vector<VTTypeInitializer::Registration>{a, b, f, c, y, x}));
}

// An order over engine classes as the registration macros record them: a
// renamed class by its C++ name, a family member by its registered name.
VT_REGISTRATION_ORDER_BY_NAME(EngineTestOrder, "GameModeSwitchNG_INT", "VTResourceOwner", "Pauser");

TEST(ClassRegistry, TheMacrosRecordTheNamesOrdersGoBy) {
  const VTTypeInitializer& types = VTTypeInitializer::Get();
  std::vector<std::string> names;
  for (s32 i = 0; i < types.GetCount(); ++i) names.push_back(text(types.GetRegistration(i)()->name));
  const auto at = [&](const char* name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return static_cast<s32>(i);
    }
    return -1;
  };
  const s32 first = at("GameModeSwitchNG_INT");
  ASSERT_GE(first, 0);
  EXPECT_EQ(at("ResourceOwner"), first + 1);
  EXPECT_EQ(at("Pauser"), first + 2);
}

TEST(ClassRegistry, RegistrationKeysGoByClassOrFamilyMemberName) {
  struct Case {
    VTRegistrationKey key;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {{"Timer"}, "Timer", true},
      {{"Timer"}, "Time", false},
      {{"Timer"}, "Timers", false},
      {{"Timer"}, "", false},
      {{"CounterFilter", "VOID"}, "CounterFilterVOID", true},
      {{"CounterFilter", "VOID"}, "CounterFilter", false},
      {{"CounterFilter", "VOID"}, "CounterFilterVOIDX", false},
      {{"Cast_@_INT", "FLOAT"}, "Cast_FLOAT_INT", true},
      {{"Cast_@_INT", "FLOAT"}, "Cast_@_INTFLOAT", false},
      {{"Cast_@_INT", "FLOAT"}, "Cast_FLOAT_IN", false},
      {{}, "", false},
      {{}, "Timer", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.key.Matches(c.name), c.matches) << (c.key.name ? c.key.name : "(none)") << " / " << c.name;
  }
  EXPECT_FALSE(VTRegistrationKey{"Timer"}.Matches(nullptr));
}

TEST(ClassRegistry, RegistrationsAddedWhileRegisteringAreCalledToo) {
  // Calling the table may add to it; InitializeTypes goes on until nothing
  // was added, and the table keeps its arrangement.
  VTTypeInitializer& types = VTTypeInitializer::Get();
  const s32 before = types.GetCount();
  static bool called = false;
  called = false;
  struct Late {
    static VTTargetDesc* registration() {
      called = true;
      return VTTarget::GetDescStatic();
    }
    static VTTargetDesc* adding() {
      static bool added = false;
      if (!added) VTTypeInitializer::Get().Add(&Late::registration);
      added = true;
      return VTTarget::GetDescStatic();
    }
  };
  types.Add(&Late::adding);
  types.InitializeTypes();
  EXPECT_TRUE(called);
  EXPECT_EQ(types.GetCount(), before + 2);
}

TEST(ClassRegistryDeathTest, FlagsOtherThanZeroTwoOrThreeStop) {
  EXPECT_DEATH(
      {
        VTTargetDesc desc;
        bool registeredFlag = false;
        VTRegistrar<TestTask> r(desc, &registeredFlag, VTStr::Ref("Bad"), "TestTask");
        r.Property("Active", &TestTask::GetActive, &TestTask::SetActive, VT_PROVIDER(VTBoolPVP), 1);
      },
      "property flags");
}
