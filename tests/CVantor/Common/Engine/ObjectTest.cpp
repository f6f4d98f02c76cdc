/*
 * Checks the life of an engine object: finding its class and variant size from a type name,
 * creating it, running its initialization steps, resetting its properties, writing and reading its
 * text form, and destroying it through counted holders. Objects made with VTTarget::Create are not
 * added to the engine's list, so each test deletes them itself or hands them to a VTPtr. Recorder
 * objects append "name.step" entries to the vector behind the static TestRecorder::log, which a
 * test points at a local vector and sets back to null before that vector ends.
 */
#include "CVantor/Common/Engine/classes/SkeletonClasses.h"
#include "TestClasses.h"
#include "Engine/VTEngine.h"
#include "Engine/VTPtr.h"
#include "Engine/VTTarget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace enginetest;

namespace {

std::string text(const Rv::PureString& s) { return std::string(s.data(), static_cast<std::size_t>(s.length())); }

}  // namespace

// When digits follow the last X, the base is the name without X and digits, and the generic name
// is the base with an X at the end. "SwitchX4Data" splits into Switch, 4 and Data, giving
// "SwitchData" and "SwitchDataX".
TEST(EngineObjects, ParseTypeNameSplitsAroundTheLastX) {
  struct Case {
    const char* name;
    const char* base;
    const char* generic;
    s32 size;
  };
  // Only the last X is tried: in "GateX2Xa12" it is followed by a letter, so the earlier X2 is
  // ignored too and the name stays whole. An X in first place does not count, which keeps "XRay12"
  // from losing its head. A size too large for s32 stops at the largest value.
  const Case cases[] = {
      {"PauserX4", "Pauser", "PauserX", 4},
      {"LampHandlerX4", "LampHandler", "LampHandlerX", 4},
      {"MechanicsBaseX16", "MechanicsBase", "MechanicsBaseX", 16},
      // stem, X, digits, suffix: the X moves behind the suffix.
      {"SwitchX4Data", "SwitchData", "SwitchDataX", 4},
      {"StateSwitchX8DMI_AND_Data_Ref", "StateSwitchDMI_AND_Data_Ref", "StateSwitchDMI_AND_Data_RefX", 8},
      // An X without digits: no variant, and a trailing number is not read.
      {"DiverterX", "DiverterX", "DiverterX", 0},
      {"GateX2Xa12", "GateX2Xa12", "GateX2Xa12", 0},
      // No X after the first character: trailing digits are the size.
      {"Lamp8", "Lamp", "Lamp", 8},
      {"XRay12", "XRay", "XRay", 12},
      {"Timer", "Timer", "Timer", 0},
      {"X", "X", "X", 0},
      {"", "", "", 0},
      {"LampX99999999999", "Lamp", "LampX", 0x7FFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VTStr base;
    VTStr generic;
    // Starts at -1, so that an expected 0 proves the size was written.
    s32 size = -1;
    VTTarget::ParseTypeName(c.name, base, generic, size);
    EXPECT_EQ(text(base), c.base);
    EXPECT_EQ(text(generic), c.generic);
    EXPECT_EQ(size, c.size);
  }
}

// "GateHandlerX4" has a class of its own and never gets to "GateHandlerX", while "GateHandlerX8"
// does. "TestTimerX4" has neither a full nor a generic match and ends at "TestTimer", still with
// size 4 from the name.
TEST(EngineObjects, FindTypeTriesTheNameThenGenericThenBase) {
  VTEngine engine;
  struct Case {
    const char* name;
    const char* found;  // nullptr: no class
    s32 size;
  };
  // A name without digits takes the default size of its class, so the same class can appear with
  // different sizes.
  const Case cases[] = {
      {"BlockerX", "BlockerX", 2},  // the class's default size
      {"BlockerX4", "BlockerX", 4},
      {"BlockerX7", "BlockerX", 7},  // sizes outside the list are taken as given
      {"GateHandlerX4", "GateHandlerX4", 4},  // registered under the full name
      {"GateHandlerX8", "GateHandlerX", 8},
      {"GizmoBaseX16", "GizmoBaseX", 16},
      {"SplitterX", "SplitterX", 3},
      {"SwitchX4Data", "SwitchDataX", 4},
      {"Lamp8", "Lamp", 8},
      {"XRay12", "XRay", 12},
      {"TestTimer", "TestTimer", 2},
      {"TestTimerX4", "TestTimer", 4},  // the base name
      {"Nope", nullptr, 0},
      {"LampX70000", nullptr, 0},  // does not fit the 16-bit variant size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VTTargetDesc* desc = nullptr;
    s32 size = -1;
    const bool found = VTTarget::FindType(c.name, desc, size);
    // The descriptor and size are used only after a successful lookup.
    ASSERT_EQ(found, c.found != nullptr);
    if (!found) continue;
    EXPECT_EQ(text(desc->name), c.found);
    EXPECT_EQ(size, c.size);
    // Create has to reach the same descriptor and size as the direct lookup above.
    VTTarget* object = VTTarget::Create(&engine, c.name, VTStr::Ref("o"), false);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetDesc(), desc);
    EXPECT_EQ(object->GetVariantSize(), c.size);
    delete object;
  }
  // A base-only class has no factory.
  EXPECT_EQ(VTTarget::Create(&engine, "TestTimerBase", VTStr::Ref("t"), false), nullptr);
}

// Bits in the init flags record which steps have run, and each Check call acts only when its step
// is still due.
TEST(EngineObjects, InitializationStepsRunOnce) {
  VTEngine engine;
  std::vector<std::string> log;
  TestRecorder::log = &log;
  VTTarget* object = VTTarget::Create(&engine, "Recorder", VTStr::Ref("r"), false);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetInitFlags(), 0);
  object->CheckInitialized();
  object->CheckInitialized();
  EXPECT_EQ(static_cast<TestRecorder*>(object)->initializeCalls, 1);
  // Tested for equality, because CheckInitialized must not run or mark the pre and post steps.
  EXPECT_EQ(object->GetInitFlags(), VTTarget::kInitialized);

  // Geometry: destroyed only after it was made, then made again.
  object->CheckGeometryDestroyed();
  object->CheckGeometryInitialized();
  object->CheckGeometryInitialized();
  object->CheckGeometryDestroyed();
  object->CheckGeometryDestroyed();
  object->CheckGeometryInitialized();
  // Six geometry calls leave three entries: the first destroy finds nothing built, and the
  // repeated init and destroy find their work already done.
  EXPECT_EQ(log, (std::vector<std::string>{"r.init", "r.geometry", "r.destroy", "r.geometry"}));

  // Created with initialization: pre, init and post at once, no geometry.
  log.clear();
  VTTarget* other = VTTarget::Create(&engine, "Recorder", VTStr::Ref("s"), true);
  EXPECT_EQ(log, (std::vector<std::string>{"s.pre", "s.init", "s.post"}));
  EXPECT_EQ(other->GetInitFlags(), VTTarget::kPreInitialized | VTTarget::kInitialized | VTTarget::kPostInitialized);
  delete other;
  delete object;
  // Cleared before the local vector goes away, so that no later recorder writes to a dead one.
  TestRecorder::log = nullptr;
}

TEST(EngineObjects, SetupAppliesDefaultsAndAnUnconnectedTable) {
  VTEngine engine;
  auto* w = static_cast<skeltest::Widget*>(VTTarget::Create(&engine, "Widget", VTStr::Ref("w"), false));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(*w->GetSpeed(), 1.0f);
  EXPECT_EQ(*w->GetCount(), 3);
  EXPECT_TRUE(*w->GetEnabled());
  EXPECT_EQ(text(*w->GetLabel()), "label");
  // A plain Widget has variant size 2, yet index 3 holds the default as well, so setup also fills
  // elements beyond the variant size.
  EXPECT_EQ(*w->GetGain(3), 0.5f);
  EXPECT_EQ(w->GetResetPriority(), 128);
  // The object was created but not added to the engine, so it has no index; 0xFFFF is also what a
  // saved reference stores for none.
  EXPECT_EQ(w->GetObjectIndex(), 0xFFFF);
  EXPECT_EQ(w->GetEngine(), &engine);
  ASSERT_EQ(w->GetSignalCount(), 4);
  // The table has one entry for each of the four signals and lies in the engine's blocks, so it is
  // valid only as long as the engine is.
  EXPECT_TRUE(engine.Owns(w->GetConnectors()));
  for (s32 i = 0; i < 4; ++i) EXPECT_EQ(w->GetConnectors()[i], 0xFFFF);

  // Property access by index and name.
  const s32 count = w->FindProperty("Count");
  // A missing property gives -1, which would turn into a huge index in the cast below.
  ASSERT_GE(count, 0);
  EXPECT_EQ(w->GetPropertyPointer(static_cast<u32>(count)), w->GetCount());
  EXPECT_EQ(w->GetPropertyPointer(999), nullptr);
  EXPECT_EQ(w->FindProperty("count"), -1);
  EXPECT_EQ(w->FindSignal("done"), 3);
  EXPECT_EQ(w->FindSlot("Set2"), 3);
  EXPECT_EQ(w->FindSlot("Nope"), -1);

  w->SetCount(9);
  w->SetSpeed(7.0f);
  // True limits the reset to saved properties, so Count goes from 9 back to 3.
  w->SetPropertiesToDefault(true);
  EXPECT_EQ(*w->GetCount(), 3);
  w->SetLabel(VTStr::Ref("changed"));
  w->SetPropertiesToDefault(true);  // Label is not saved: kept
  EXPECT_EQ(text(*w->GetLabel()), "changed");
  w->SetPropertiesToDefault(false);
  EXPECT_EQ(text(*w->GetLabel()), "label");
  delete w;
}

TEST(EngineObjects, TextFormListsMembersInUse) {
  VTEngine engine;
  auto* w = static_cast<skeltest::Widget*>(VTTarget::Create(&engine, "Widget", VTStr::Ref("W1"), false));
  // The variant size limits the text form: only Gain0 and Gain1 are listed, although higher
  // elements exist.
  ASSERT_EQ(w->GetVariantSize(), 2);
  w->SetGain(1, 2.0f);
  w->SetQueueType(1);
  VTTarget* other = VTTarget::Create(&engine, "Relay", VTStr::Ref("R1"), false);
  // A reference prints as the name of its object, here R1, while the unset Buddy prints None.
  w->SetPartner(other);
  const Rv::String form = w->ToString();
  EXPECT_EQ(text(form),
            "[Widget]W1 = \n{\n"
            "Speed = 1.000\nCount = 3\nScore = 0\nEnabled = True\nLabel = \"label\"\nCaption = \"Hello\"\n"
            "Partner = R1\nBuddy = None\nQueueType = \"QUEUE\"\nTargets = {}\nNumbers = {}\n"
            "Gain0 = 0.500\nGain1 = 2.000\n}\n");
  // The head of the text form makes an initialized object of that class.
  std::vector<std::string> log;
  TestRecorder::log = &log;
  // The name runs from the bracket to " = " and may contain spaces. The body line names a property
  // that Recorder does not have, and the object is made all the same.
  VTTarget* parsed = VTTarget::Parse(&engine, "[Recorder]Left lamp = \n{\nNothing = 1\n}\n");
  ASSERT_NE(parsed, nullptr);
  EXPECT_EQ(text(parsed->GetName()), "Left lamp");
  // The name is copied into the engine's blocks and so does not depend on the parsed text.
  EXPECT_TRUE(engine.Owns(parsed->GetName().data()));
  EXPECT_EQ(log.size(), 3u);
  TestRecorder::log = nullptr;
  // Heads of other shapes, and unknown classes, make nothing.
  for (const char* bad : {"Recorder]x = ", "[Recorder]x", "[Recorder x = ", "[Recorder]=", "[]x = ", "[Nope]x = "}) {
    EXPECT_EQ(VTTarget::Parse(&engine, bad), nullptr) << bad;
  }
  delete parsed;
  delete other;
  delete w;
}

TEST(EngineObjects, CountedHoldersDestroyTheirObject) {
  VTEngine engine;
  std::vector<std::string> log;
  TestRecorder::log = &log;
  {
    VTPtr<VTTarget> a(VTTarget::Create(&engine, "Recorder", VTStr::Ref("d"), false));
    EXPECT_EQ(a->GetRefCount(), 1);
    VTPtr<VTTarget> b = a;
    EXPECT_EQ(a->GetRefCount(), 2);
    b.Set(a.Get());  // the same object: nothing changes
    EXPECT_EQ(a->GetRefCount(), 2);
    b.Set(nullptr);
    EXPECT_EQ(a->GetRefCount(), 1);
    // Releasing b must not destroy the object while a still holds it.
    EXPECT_TRUE(log.empty());
  }
  // Two holders have ended, but the object is deleted once, by the last of them.
  EXPECT_EQ(log, (std::vector<std::string>{"d.deleted"}));

  // A pooled class: the last holder returns the cell to the class pool.
  ObjectPool& pool = PooledObject<TestPooledTimer>::GetObjectPool();
  // The pool belongs to the class and may already hold live cells, so the test compares with this
  // count and not with zero.
  const s32 live = pool.GetLiveCount();
  {
    VTPtr<VTTarget> p(VTTarget::Create(&engine, "PooledTimer", VTStr::Ref("p"), false));
    EXPECT_EQ(pool.GetLiveCount(), live + 1);
  }
  EXPECT_EQ(pool.GetLiveCount(), live);
  TestRecorder::log = nullptr;
}
