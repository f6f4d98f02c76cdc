/*
 * Checks the engine's object bookkeeping and life cycle: objects are created by class name, found
 * again by position, short id, name, type and interface, then driven through the initialization,
 * reset and dump passes. Recorder objects append "name.step" entries to a vector that RecorderLog
 * installs through a static pointer, and the pass tests compare that vector with the expected call
 * order. Tests that need an engine build their own on the stack. What they share is process-wide:
 * the class descriptors, the recorder statics, the buffer of GenName and the global random
 * generator.
 */
#include "CVantor/Common/Engine/classes/SkeletonClasses.h"
#include "TestClasses.h"
#include "Engine/VTEngine.h"
#include "Engine/VTTarget.h"
#include "Engine/VTTypeRegistry.h"

#include "rv/Random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace enginetest;

namespace {

std::string text(const Rv::PureString& s) { return std::string(s.data(), static_cast<std::size_t>(s.length())); }

// Drains the iterator into a vector, so one comparison checks both which objects a type yields and
// their order. A type without objects gives an empty vector.
std::vector<std::string> names(VTTypeManager::Iterator it) {
  std::vector<std::string> out;
  VTTarget* t = nullptr;
  while (it.GetNext(t)) out.push_back(text(t->GetName()));
  return out;
}

// Collects the recorders' log for the lifetime of the object.
struct RecorderLog {
  std::vector<std::string> entries;
  // The static pointer refers to this object's own member, so a RecorderLog must not be copied or
  // moved while in use. Declare it before the engine: recorders still write entries while the
  // engine destroys them.
  RecorderLog() { TestRecorder::log = &entries; }
  ~RecorderLog() {
    TestRecorder::log = nullptr;
    TestRecorder::nextResetPriority = 128;
  }
};

// AddObject takes no reset priority, so it is handed over in a static that has to be set before
// the call. It goes back to 128 right after, so objects added by other means get the default.
VTTarget* addRecorder(VTEngine& engine, const char* type, const char* name, u8 resetPriority = 128) {
  TestRecorder::nextResetPriority = resetPriority;
  VTTarget* t = engine.AddObject(type, VTStr::Ref(name), VTStr::Ref(name), false);
  TestRecorder::nextResetPriority = 128;
  return t;
}

}  // namespace

TEST(Engine, ClassesInLinkedLibrariesRegister) {
  // LinkProbe's source file is referenced by nothing; it registers only
  // because its library is linked whole.
  VTEngine engine;
  ASSERT_NE(VTTarget::FindDesc("LinkProbe"), nullptr);
  EXPECT_NE(engine.AddObject("LinkProbe", VTStr::Ref("p"), VTStr::Ref("p"), false), nullptr);
}

TEST(Engine, ObjectsAreIndexedByPositionShortIdNameAndType) {
  RecorderLog log;
  VTEngine engine(100, 77);
  EXPECT_EQ(engine.GetHostValue(), 77);
  // Until SetSaveVersion is called the save version has all bits set.
  EXPECT_EQ(engine.GetSaveVersion(), 0xFFFFFFFFu);
  EXPECT_TRUE(engine.GetLocalize());
  VTTarget* a = addRecorder(engine, "Recorder", "a");
  VTTarget* b = addRecorder(engine, "SubRecorder", "b");
  VTTarget* c = addRecorder(engine, "NoIndex", "c");
  VTTarget* d = addRecorder(engine, "Recorder", "d");
  VTTarget* e = engine.AddObject("TestTimer", VTStr::Ref("tid"), VTStr::Ref("Timer one"), false);
  ASSERT_TRUE(a && b && c && d && e);
  // An unregistered class gives null and takes no position: the count below stays at 5.
  EXPECT_EQ(engine.AddObject("Nope", VTStr::Ref("x"), VTStr::Ref("x"), false), nullptr);
  EXPECT_EQ(engine.GetObjectCount(), 5);
  // Positions count every added object, also c, which the type index leaves out; so d, the fourth,
  // has index 3.
  EXPECT_EQ(d->GetObjectIndex(), 3);
  EXPECT_EQ(engine.GetObject(3), d);
  EXPECT_EQ(engine.GetObject(5), nullptr);

  // Short id and name are separate indexes. The timer has "tid" as its short id and "Timer one" as
  // its name, and neither text finds it through the other lookup.
  EXPECT_EQ(engine.FindObjectByShortID("tid"), e);
  EXPECT_EQ(engine.FindObjectByShortID("Timer one"), nullptr);
  EXPECT_EQ(engine.FindObjectByShortID("None"), nullptr);
  EXPECT_EQ(engine.FindObjectByID("Timer one"), e);
  EXPECT_EQ(engine.FindObjectByID("tid"), nullptr);
  EXPECT_EQ(engine.FindObjectByShortID("c"), c);  // kept out of the type index only

  // A base class yields its subclasses' objects in the order they were added.
  VTTypeManager& types = engine.GetTypeManager();
  EXPECT_EQ(names(types.GetIterator("Recorder")), (std::vector<std::string>{"a", "b", "d"}));
  EXPECT_EQ(names(types.GetIterator("SubRecorder")), (std::vector<std::string>{"b"}));
  EXPECT_TRUE(names(types.GetIterator("NoIndex")).empty());
  EXPECT_TRUE(names(types.GetIterator("Nope")).empty());
  EXPECT_EQ(names(types.GetIterator("TestTimerBase")), (std::vector<std::string>{"Timer one"}));
  // With several objects of the type, the singleton lookup gives the one added first; with none in
  // the index it gives null.
  EXPECT_EQ(types.GetSingleton("Recorder"), a);
  EXPECT_EQ(types.GetSingleton("NoIndex"), nullptr);
  EXPECT_EQ(text(types.KeyToString(VTTarget::FindTypeIndex("SubRecorder"))), "SubRecorder");
  EXPECT_EQ(text(types.KeyToString(-1)), "<Unknown type>");
  EXPECT_EQ(text(types.ValueToString(e)), "Timer one");

  // The interface index.
  VTInterfaceMap::Iterator alarmables = engine.GetInterfaceIterator("Alarmable");
  VTTarget* t = nullptr;
  ASSERT_TRUE(alarmables.GetNext(t));
  EXPECT_EQ(t, e);
  EXPECT_FALSE(alarmables.GetNext(t));
}

// A duplicate short id is no error. Which of the two objects the lookup returns is left open, so
// callers must not rely on either.
TEST(Engine, TwoObjectsUnderOneShortIdAreBothAdded) {
  VTEngine engine(10);
  VTTarget* a = engine.AddObject("Lamp", VTStr::Ref("same"), VTStr::Ref("a"), false);
  VTTarget* b = engine.AddObject("Lamp", VTStr::Ref("same"), VTStr::Ref("b"), false);
  EXPECT_EQ(engine.GetObjectCount(), 2);
  VTTarget* found = engine.FindObjectByShortID("same");
  EXPECT_TRUE(found == a || found == b);
}

TEST(Engine, PassesRunInCreationOrderAndResetsInPriorityOrder) {
  RecorderLog log;
  {
    // The engine lives in an inner scope so that its destruction happens while the log still
    // exists and can be checked afterwards.
    VTEngine engine(10);
    // Reset priorities 200, 128, 0, 128 in creation order.
    addRecorder(engine, "Recorder", "1st", 200);
    addRecorder(engine, "Recorder", "2nd", 128);
    addRecorder(engine, "SubRecorder", "3rd", 0);
    addRecorder(engine, "Recorder", "4th", 128);
    engine.AddToLoadRepository("a", "b");
    engine.PreInitialize();
    engine.InitializeGeometry();
    engine.Initialize();
    engine.PostInitialize();
    engine.PreInitialize();  // steps run once however often the passes run
    engine.Initialize();
    ASSERT_EQ(engine.GetResetList().count(), 4);
    // The list holds object positions, lowest priority value first, ties in creation order.
    // Priorities 200, 128, 0, 128 give position 2 (0), then 1 and 3 (both 128), then 0 (200).
    EXPECT_EQ(engine.GetResetList()[0], 2);
    EXPECT_EQ(engine.GetResetList()[1], 1);
    EXPECT_EQ(engine.GetResetList()[2], 3);
    EXPECT_EQ(engine.GetResetList()[3], 0);
    std::vector<std::string> expected;
    // The step is the outer loop: a pass visits all four objects before the next pass begins,
    // which makes 20 entries.
    for (const char* step : {"load", "pre", "geometry", "init", "post"}) {
      for (const char* name : {"1st", "2nd", "3rd", "4th"}) expected.push_back(std::string(name) + "." + step);
    }
    EXPECT_EQ(log.entries, expected);

    log.entries.clear();
    engine.SetTime(3.0f);
    engine.SetTotalTime(4.0f);
    engine.Reset();
    EXPECT_EQ(engine.GetTime(), 0.0f);
    EXPECT_EQ(engine.GetTotalTime(), 0.0f);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"3rd.reset", "2nd.reset", "4th.reset", "1st.reset"}));
    // A second PostInitialize builds the order anew.
    engine.PostInitialize();
    // Still 4 and not 8: the old list is dropped before the new one is filled.
    EXPECT_EQ(engine.GetResetList().count(), 4);
    log.entries.clear();
    engine.DumpState();
    EXPECT_EQ(log.entries, (std::vector<std::string>{"1st.dump", "2nd.dump", "3rd.dump", "4th.dump"}));
    log.entries.clear();
  }
  // Destruction: geometry destroyed, then the objects in creation order.
  EXPECT_EQ(log.entries, (std::vector<std::string>{"1st.destroy", "2nd.destroy", "3rd.destroy", "4th.destroy",
                                                   "1st.deleted", "2nd.deleted", "3rd.deleted", "4th.deleted"}));
}

TEST(Engine, WithoutChangedPrioritiesResetOrderIsCreationOrder) {
  RecorderLog log;
  VTEngine engine(10);
  for (int i = 0; i < 5; ++i) addRecorder(engine, "Recorder", "r");
  // A class without a Reset of its own has nothing to reset: not listed.
  engine.AddObject("Lamp", VTStr::Ref("l"), VTStr::Ref("l"), false);
  // The lamp occupies position 5 without being listed, so this object has position 6 although it
  // is the sixth entry of the reset list.
  addRecorder(engine, "SubRecorder", "s");
  engine.CreateResetList();
  ASSERT_EQ(engine.GetResetList().count(), 6);
  for (s32 i = 0; i < 5; ++i) EXPECT_EQ(engine.GetResetList()[i], i);
  EXPECT_EQ(engine.GetResetList()[5], 6);
}

// The hooks a class overrides are found when it registers, one inherited
// from a base included (the engine's passes call each hook only on the
// objects whose class has it); and the saved properties of a class are
// listed once, with no test left per object, where no numbered member,
// version range or IsPropertySerializable of its own can change them.
TEST(Engine, TheHooksAClassOverridesAndItsSavedListAreFoundWhenItRegisters) {
  VTEngine engine(10);
  const u32 saveAndLoad = kVTHookPreSave | kVTHookPostSave | kVTHookPreLoad | kVTHookPostLoad;
  const std::pair<const char*, u32> classes[] = {{"Lamp", 0u},
                                                 {"Recorder", kVTHookReset | kVTHookDump},
                                                 {"SubRecorder", kVTHookReset | kVTHookDump},
                                                 {"QueueProbe", kVTHookReset},
                                                 {"PostLoader", saveAndLoad}};
  for (const auto& [name, hooks] : classes) {
    ASSERT_NE(VTTarget::FindDesc(name), nullptr) << name;
    // The whole mask is compared, so a hook reported without being overridden fails the test just
    // as a missing one does.
    EXPECT_EQ(VTTarget::FindDesc(name)->hooks, hooks) << name;
  }
  EXPECT_TRUE(VTTarget::FindDesc("PostLoader")->savedInEveryVersion);
  EXPECT_EQ(VTTarget::FindDesc("PostLoader")->savedProperties.count(), 1);
  // Nine has a numbered group.
  EXPECT_FALSE(VTTarget::FindDesc("Nine")->savedInEveryVersion);
}

// Digits are a to z for 0 to 25 and A to Z for 26 to 51, the least significant first. 52 is 0 + 1
// * 52, hence "ab"; 2703 is 51 + 51 * 52, hence "ZZ"; 2704 is 52 * 52 and needs a third digit,
// "aab".
TEST(Engine, GenNameCountsInBase52) {
  const std::pair<int, const char*> cases[] = {{0, "a"},   {25, "z"},   {26, "A"},    {51, "Z"},
                                               {52, "ab"}, {53, "bb"},  {2703, "ZZ"}, {2704, "aab"},
                                               {140607, "ZZZ"}, {140608, "aaab"}};
  for (const auto& [n, expected] : cases) EXPECT_EQ(text(GenName(n)), expected) << n;
  // One buffer, overwritten by the next call.
  const Rv::PureString first = GenName(1);
  GenName(2);
  // The view was taken when the buffer held "b". It still points there, so a caller that keeps a
  // name has to copy it before the next call.
  EXPECT_EQ(text(first), "c");
}

TEST(Engine, RandomSeedAndSaveStamp) {
  VTEngine a(10);
  VTEngine b(10);
  a.SetRandomSeed(1234);
  b.SetRandomSeed(1234);
  EXPECT_EQ(a.GetRandomSeed(), 1234);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(a.GetRandom().getU32(), b.GetRandom().getU32());
  Rv::GoodRandom reference;
  reference.setSeed(1234u);
  // Seeded again because the loop above has used up eight numbers of b's sequence.
  b.SetRandomSeed(1234);
  EXPECT_EQ(b.GetRandom().getU32(), reference.getU32());
  // A negative seed is taken as its unsigned bit pattern, so -1 seeds like 0xFFFFFFFF.
  b.SetRandomSeed(-1);
  reference.setSeed(0xFFFFFFFFu);
  EXPECT_EQ(b.GetRandom().getU32(), reference.getU32());

  // Each stamp is one draw of the process-wide generator.
  Rv::GoodRandom copy = Rv::goodRandom;
  const u64 stamp = a.NewSaveStamp();
  // The copy was made before the first stamp and so predicts it. Any other draw from the global
  // generator in between would put the two out of step.
  EXPECT_EQ(stamp, copy.getU32());
  EXPECT_EQ(a.GetSaveStamp(), stamp);
  EXPECT_EQ(a.NewSaveStamp(), copy.getU32());
}

TEST(Engine, MoreThanTheObjectLimitIsRefused) {
  VTEngine engine(VTEngine::kMaxObjects);
  const VTStr id = VTStr::Ref("x");
  for (s32 i = 0; i < VTEngine::kMaxObjects; ++i) {
    ASSERT_NE(engine.AddObject("Lamp", id, id, false), nullptr);
  }
  EXPECT_EQ(engine.GetObject(VTEngine::kMaxObjects - 1)->GetObjectIndex(), VTEngine::kMaxObjects - 1);
  EXPECT_EQ(engine.AddObject("Lamp", id, id, false), nullptr);
  // Create makes an object that belongs to no engine yet. When AddObject refuses it, its index
  // stays 0xFFFF and ownership stays with the caller, which is why the test deletes it.
  VTTarget* extra = VTTarget::Create(&engine, "Lamp", id, false);
  EXPECT_FALSE(engine.AddObject(extra, id));
  EXPECT_EQ(extra->GetObjectIndex(), 0xFFFF);
  EXPECT_EQ(engine.GetObjectCount(), VTEngine::kMaxObjects);
  delete extra;
}
