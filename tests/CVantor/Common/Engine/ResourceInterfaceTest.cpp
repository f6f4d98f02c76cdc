// Resource interfaces: the owner and the claims found in the object's
// properties, processing only while the owner runs (also after a reset and
// after a load), and a table of game modes read from a text skeleton.
#include "Engine/DataBufferIOHandler.h"
#include "ResourceClasses.h"
#include "Engine/VTEngine.h"
#include "Engine/VTResourceInterface.h"
#include "Engine/VTResourceOwner.h"
#include "support/FakeGameMode.h"

#include "rv/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using restest::Log;
using restest::TestInterface;
using restest::TestMagnet;

namespace {

constexpr f32 kFrame = 0.25f;

template <class T>
T* add(VTEngine& engine, const char* type, const char* name) {
  return static_cast<T*>(engine.AddObject(type, VTStr::Ref(name), VTStr::Ref(name), false));
}

void initialize(VTEngine& engine) {
  engine.PreInitialize();
  engine.InitializeGeometry();
  engine.Initialize();
  engine.PostInitialize();
}

void frames(VTEngine& engine, int n) {
  for (int i = 0; i < n; ++i) engine.ProcessQueue(kVTProcessResources, kFrame);
}

std::vector<u8> save(VTEngine& engine) {
  std::vector<u8> bytes(8192);
  DataBufferIOHandler out(bytes.data(), static_cast<int>(bytes.size()));
  EXPECT_TRUE(engine.Save(out, true));
  bytes.resize(static_cast<std::size_t>(out.GetPosition()));
  return bytes;
}

bool load(VTEngine& engine, std::vector<u8> bytes) {
  DataBufferIOHandler in(bytes.data(), static_cast<int>(bytes.size()));
  return engine.Load(in, true, true);
}

// Mode A (priority 10) and B (20, exclusive on the magnet), the interface
// iA of A on the magnet, created before the modes so that the engine's
// creation order would reset it first.
struct Table {
  VTEngine engine{32};
  TestMagnet* magnet = add<TestMagnet>(engine, "TestMagnet", "M");
  TestInterface* iA = add<TestInterface>(engine, "TestInterface", "iA");
  rvtest::FakeGameMode a{engine, "A", 10};
  rvtest::FakeGameMode b{engine, "B", 20, &a.recorder()};
  TestInterface* iB = add<TestInterface>(engine, "TestInterface", "iB");

  explicit Table(bool processFromTheStart = false) {
    iA->SetOwner(a.owner());
    iA->SetMagnet(magnet);
    iA->SetprocessEnabled(processFromTheStart);
    iB->SetOwner(b.owner());
    iB->SetMagnet(magnet);
    iB->SetExclusive(true);
    initialize(engine);
    Log().clear();
  }
  ~Table() { Log().clear(); }

  // Frames processed by iA over n frames.
  s32 processed(int n) {
    const s32 before = *iA->GetFrames();
    frames(engine, n);
    return *iA->GetFrames() - before;
  }
};

}  // namespace

TEST(ResourceInterfaces, ProcessingIsGrantedOnlyWhileTheOwnerRuns) {
  Table t(true);
  // processEnabled from the skeleton: the configured state, but nothing is
  // processed before the owner runs.
  EXPECT_TRUE(*t.iA->GetoriginalProcessEnabled());
  EXPECT_FALSE(*t.iA->GetprocessEnabled());
  EXPECT_EQ(t.processed(2), 0);
  t.iA->OnenableProcess();
  EXPECT_EQ(t.processed(1), 0);
  t.a.start();
  EXPECT_EQ(t.processed(1), 0);  // a request made earlier is not remembered
  t.iA->OnenableProcess();
  EXPECT_EQ(t.processed(3), 3);
  EXPECT_FLOAT_EQ(*t.magnet->GetPower(), 0.75f);
  // B pauses A: its interfaces are deallocated and disabled; a request
  // while paused is dropped; after the resume it is granted again.
  t.b.start();
  EXPECT_FALSE(*t.iA->GetprocessEnabled());
  t.iA->OnenableProcess();
  EXPECT_EQ(t.processed(2), 0);
  t.b.stop();
  EXPECT_TRUE(t.a.running());
  EXPECT_EQ(t.processed(1), 0);
  t.iA->OnenableProcess();
  EXPECT_EQ(t.processed(1), 1);
  t.iA->OndisableProcess();
  EXPECT_EQ(t.processed(1), 0);
}

TEST(ResourceInterfaces, AResetEnablesTheConfiguredInterfacesOnlyWhileTheirOwnerRuns) {
  // iA is created before its owner; the owners still reset first.
  Table t(true);
  t.a.start();
  t.iA->EnableProcess();
  EXPECT_EQ(t.processed(1), 1);
  t.engine.Reset();
  EXPECT_FALSE(t.a.owner()->IsActivated());
  EXPECT_FALSE(*t.iA->GetprocessEnabled());
  EXPECT_EQ(t.processed(2), 0);

  // With an owner that always runs, the reset enables it.
  VTEngine engine(8);
  auto* iface = add<TestInterface>(engine, "TestInterface", "i");
  iface->SetOwner(add<FakeResourceOwner>(engine, "FakeResourceOwner", "F"));
  iface->SetprocessEnabled(true);
  initialize(engine);
  EXPECT_FALSE(iface->IsEnabled());
  engine.Reset();
  EXPECT_TRUE(iface->IsEnabled());
  frames(engine, 2);
  EXPECT_EQ(*iface->GetFrames(), 2);
}

TEST(ResourceInterfaces, ALoadedInterfaceIsProcessedOnlyIfItsOwnerRuns) {
  Table t;
  t.a.start();
  t.iA->EnableProcess();
  frames(t.engine, 2);
  const std::vector<u8> running = save(t.engine);
  frames(t.engine, 1);
  const f32 power = *t.magnet->GetPower();
  t.a.stop();
  EXPECT_EQ(t.processed(1), 0);

  ASSERT_TRUE(load(t.engine, running));
  EXPECT_TRUE(t.a.running());
  EXPECT_EQ(*t.iA->GetFrames(), 2);
  EXPECT_EQ(t.processed(1), 1);
  EXPECT_EQ(*t.magnet->GetPower(), power);

  // A state whose interface is marked processed while its owner is idle
  // (not one this engine writes): the interface stays unprocessed.
  t.a.stop();
  *t.iA->GetprocessEnabled() = true;
  const std::vector<u8> stale = save(t.engine);
  ASSERT_TRUE(load(t.engine, stale));
  EXPECT_FALSE(t.a.owner()->IsActivated());
  EXPECT_FALSE(*t.iA->GetprocessEnabled());
  EXPECT_EQ(t.processed(2), 0);
}

TEST(ResourceInterfaces, TheLastOwnerTypedPropertyWins) {
  VTEngine engine(16);
  rvtest::FakeGameMode a(engine, "A", 1);
  rvtest::FakeGameMode b(engine, "B", 2, &a.recorder());
  rvtest::FakeGameMode c(engine, "C", 3, &a.recorder());
  TestMagnet* m = add<TestMagnet>(engine, "TestMagnet", "M");
  // Owner (a property of the base) < Partner (any object) < Backup.
  auto* ownerOnly = add<TestInterface>(engine, "TestInterface", "ownerOnly");
  ownerOnly->SetOwner(a.owner());
  auto* partner = add<TestInterface>(engine, "TestInterface", "partner");
  partner->SetOwner(a.owner());
  partner->SetPartner(b.owner());
  auto* all = add<TestInterface>(engine, "TestInterface", "all");
  all->SetOwner(a.owner());
  all->SetPartner(b.owner());
  all->SetBackup(c.owner());
  all->SetMagnet(m);
  initialize(engine);
  EXPECT_EQ(ownerOnly->GetCachedOwner(), a.owner());
  EXPECT_EQ(partner->GetCachedOwner(), b.owner());
  EXPECT_EQ(all->GetCachedOwner(), c.owner());
  EXPECT_EQ(c.owner()->GetResourceEntries().count(), 1);
  EXPECT_EQ(a.owner()->GetResourceEntries().count(), 0);
  // Found once: a later change of the property does not move it.
  all->SetBackup(nullptr);
  EXPECT_EQ(all->GetCachedOwner(), c.owner());
  // Without any owner nothing is cached, and the next lookup scans again.
  auto* none = static_cast<TestInterface*>(VTTarget::Create(&engine, "TestInterface", VTStr::Ref("none"), false));
  EXPECT_EQ(none->GetCachedOwner(), nullptr);
  none->SetOwner(b.owner());
  EXPECT_EQ(none->GetCachedOwner(), b.owner());
  delete none;
}

TEST(ResourceInterfaces, ClaimsComeOnlyFromSingleObjectProperties) {
  VTEngine engine(16);
  rvtest::FakeGameMode a(engine, "A", 1);
  rvtest::FakeGameMode b(engine, "B", 2, &a.recorder());
  TestMagnet* m = add<TestMagnet>(engine, "TestMagnet", "M");
  TestMagnet* listed = add<TestMagnet>(engine, "TestMagnet", "listed");
  auto* i = add<TestInterface>(engine, "TestInterface", "i");
  i->SetOwner(a.owner());
  i->SetMagnet(m);
  i->SetPartner(m);  // the same resource a second time: a second entry
  i->GetTargets()->add(listed);
  i->GetTargets()->add(b.owner());  // neither a claim nor the owner
  // An interface without an owner claims nothing and is never processed.
  auto* orphan = add<TestInterface>(engine, "TestInterface", "orphan");
  orphan->SetMagnet(m);
  orphan->SetprocessEnabled(true);
  initialize(engine);

  EXPECT_EQ(i->GetCachedOwner(), a.owner());
  const Rv::DynamicArray<VTResourceEntry>& entries = a.owner()->GetResourceEntries();
  ASSERT_EQ(entries.count(), 2);
  for (const VTResourceEntry& e : entries) {
    EXPECT_EQ(e.resource, static_cast<VTResource*>(m));
    EXPECT_EQ(e.resourceInterface, static_cast<VTResourceInterfaceBase*>(i));
  }
  EXPECT_EQ(m->GetInterfaces().count(), 2);
  EXPECT_EQ(listed->GetInterfaces().count(), 0);
  EXPECT_EQ(b.owner()->GetResourceEntries().count(), 0);

  EXPECT_EQ(orphan->GetCachedOwner(), nullptr);
  engine.Reset();
  orphan->EnableProcess();
  EXPECT_FALSE(orphan->IsEnabled());
}

TEST(ResourceInterfaces, RegisteredMembers) {
  VTEngine engine(4);
  const VTTargetDesc* desc = VTTarget::FindDesc("ResourceInterfaceRo");
  ASSERT_NE(desc, nullptr);
  const char* const names[] = {"originalProcessEnabled", "processEnabled", "Owner", "AutoOn", "AutoOff", "Exclusive"};
  const s32 flags[] = {3, 2, 0, 0, 0, 2};
  ASSERT_EQ(desc->properties.count(), 6);
  for (s32 k = 0; k < 6; ++k) {
    EXPECT_TRUE(desc->properties[k].name == Rv::PureString(names[k])) << names[k];
    EXPECT_EQ(desc->properties[k].flags, flags[k]) << names[k];
  }
  EXPECT_TRUE(desc->properties[2].signature == Rv::PureString("ResourceOwnerBase"));
  ASSERT_EQ(desc->slots.count(), 2);
  EXPECT_TRUE(desc->slots[0].name == Rv::PureString("enableProcess"));
  EXPECT_TRUE(desc->slots[1].name == Rv::PureString("disableProcess"));
  EXPECT_TRUE(VTTarget::IsInstanceOf(desc, "ResourceInterface"));
}

// --- A table read from a text skeleton.

namespace {

// Two game modes sharing a magnet: "Frenzy" (5) starts its interface when
// it starts or continues; "Multiball" (10) pauses it while it runs.
const char* const kSkeleton =
    "def build():\n"
    "    setupTypeTable([\n"
    "        \"ResourceOwner\",\n"
    "        \"TestMagnet\",\n"
    "        \"TestInterface\",\n"
    "    ])\n"
    "    bd = Modes\n"
    "    mb = obj(0, \"Multiball\")\n"
    "    fr = obj(0, \"Frenzy\")\n"
    "    mag = obj(1, \"Magnet\")\n"
    "    mbi = obj(2, \"MultiballMagnet\")\n"
    "    fri = obj(2, \"FrenzyMagnet\")\n"
    "    mb.priority = 10\n"
    "    fr.priority = 5\n"
    "    mbi.Owner = mb\n"
    "    mbi.Magnet = mag\n"
    "    mbi.Exclusive = True\n"
    "    mbi.Strength = 4\n"
    "    fri.Owner = fr\n"
    "    fri.Magnet = mag\n"
    "    fri.Exclusive = True\n"
    "    mb.connect(\"started\", mbi, \"enableProcess\")\n"
    "    fr.connect(\"started\", fri, \"enableProcess\")\n"
    "    fr.connect(\"continued\", fri, \"enableProcess\")\n"
    "    return bd\n";

struct SkeletonTable {
  VTEngine engine{32};
  VTResourceOwner* multiball = nullptr;
  VTResourceOwner* frenzy = nullptr;
  TestMagnet* magnet = nullptr;
  TestInterface* multiballMagnet = nullptr;
  TestInterface* frenzyMagnet = nullptr;

  SkeletonTable() {
    Rv::MemoryInputStream in(kSkeleton, static_cast<s32>(std::char_traits<char>::length(kSkeleton)));
    EXPECT_TRUE(engine.ParseTxt(in));
    multiball = static_cast<VTResourceOwner*>(engine.FindObjectByID("Multiball"));
    frenzy = static_cast<VTResourceOwner*>(engine.FindObjectByID("Frenzy"));
    magnet = static_cast<TestMagnet*>(engine.FindObjectByID("Magnet"));
    multiballMagnet = static_cast<TestInterface*>(engine.FindObjectByID("MultiballMagnet"));
    frenzyMagnet = static_cast<TestInterface*>(engine.FindObjectByID("FrenzyMagnet"));
    initialize(engine);
    engine.Reset();
    Log().clear();
  }
  ~SkeletonTable() { Log().clear(); }

  void call(VTTarget* object, const char* slot) {
    const VTVoid none;
    object->GetSlot(static_cast<u32>(object->FindSlot(slot))).setter._Call(&none);
  }
};

}  // namespace

TEST(ResourceInterfaces, ATableOfGameModesFromATextSkeletonRunsSavesAndLoads) {
  SkeletonTable t;
  ASSERT_NE(t.multiballMagnet, nullptr);
  ASSERT_NE(t.frenzyMagnet, nullptr);
  EXPECT_EQ(t.engine.GetResourceOwners()[10], t.multiball);
  EXPECT_EQ(t.engine.GetResourceOwners()[5], t.frenzy);
  ASSERT_EQ(t.multiball->GetPausing().count(), 1);
  EXPECT_EQ(t.multiball->GetPausing()[0], t.frenzy);

  t.call(t.frenzy, "activate");
  frames(t.engine, 4);
  EXPECT_EQ(*t.frenzyMagnet->GetFrames(), 4);
  t.call(t.multiball, "activate");
  EXPECT_TRUE(t.frenzy->IsPausedAndActivated());
  frames(t.engine, 2);
  EXPECT_EQ(*t.frenzyMagnet->GetFrames(), 4);
  EXPECT_EQ(*t.multiballMagnet->GetFrames(), 2);
  EXPECT_FLOAT_EQ(*t.magnet->GetPower(), 4 * kFrame + 2 * 4 * kFrame);

  const std::vector<u8> state = save(t.engine);
  // Run on: Multiball ends, Frenzy continues and is processed again.
  t.call(t.multiball, "deactivate");
  EXPECT_TRUE(t.frenzy->IsRunning());
  frames(t.engine, 3);
  const f32 power = *t.magnet->GetPower();
  const s32 frenzyFrames = *t.frenzyMagnet->GetFrames();
  EXPECT_EQ(frenzyFrames, 7);

  // Back to the saved moment, and the same steps give the same result.
  ASSERT_TRUE(load(t.engine, state));
  EXPECT_TRUE(t.multiball->IsRunning());
  EXPECT_TRUE(t.frenzy->IsPausedAndActivated());
  EXPECT_TRUE(t.multiballMagnet->IsEnabled());
  EXPECT_FALSE(t.frenzyMagnet->IsEnabled());
  EXPECT_EQ(save(t.engine), state);
  t.call(t.multiball, "deactivate");
  frames(t.engine, 3);
  EXPECT_EQ(*t.magnet->GetPower(), power);
  EXPECT_EQ(*t.frenzyMagnet->GetFrames(), frenzyFrames);

  // A second engine from the same skeleton takes the state as well.
  SkeletonTable other;
  ASSERT_TRUE(load(other.engine, state));
  EXPECT_TRUE(other.multiball->IsRunning());
  frames(other.engine, 1);
  EXPECT_EQ(*other.multiballMagnet->GetFrames(), 3);
}
