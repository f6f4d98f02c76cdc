// The test ball shooter: tables that hold one load, set and save it, and
// it does nothing at all.
#include "Elements/TestBallShooter.h"

#include "Engine/DataBufferIOHandler.h"
#include "Engine/ProcessableQueue.h"
#include "Engine/VTTypeRegistry.h"

#include "FlipperTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fliptest::FlipperTable;
using fliptest::oneFlipper;

namespace {

// Every property set away from its default; both signals connected.
const char* const kEverything =
    "s = obj(1, \"shooter\")\n"
    "s.originalProcessEnabled = true\ns.processEnabled = true\ns.ENABLED = true\n"
    "s.Pos_X = 0.1\ns.Pos_Y = 0.2\ns.Pos_Z = 0.3\ns.Pos_X_RND = 0.01\ns.Pos_Y_RND = 0.02\ns.Pos_Z_RND = 0.03\n"
    "s.arm = arm\ns.ball_idx = 2\ns.mindelay = 12\ns.min_frame = 5\ns.max_frame = 50\n"
    "s.dec_xbox36_key_sequence_ABXYUDLR = \"AB\"\ns.inc_xbox36_key_sequence_ABXYUDLR = \"XY\"\n"
    "s.test_xbox36_key_sequence_ABXYUDLR = \"UD\"\ns.fullTest_xbox36_key_sequence_ABXYUDLR = \"LR\"\n"
    "s.overideOtherDebugKeys = true\ns.disableRND = true\ns.speedLimit = 0.75\ns.testRepeat = 7\n"
    "s.font = arm\ns.disablePhysics = false\n"
    "p = obj(2, \"probe\")\n"
    "s.connect(\"testComplette\", p, \"void\")\ns.connect(\"Launch\", p, \"s64\")\n";

// The object's saved record (save version 16).
std::vector<u8> record(TestBallShooter& shooter) {
  std::vector<u8> bytes(256);
  DataBufferIOHandler out(bytes.data(), s32(bytes.size()));
  shooter.Save(out, 16);
  bytes.resize(size_t(out.GetPosition()));
  return bytes;
}

TEST(TestBallShooter, ATableThatSetsEverythingLoadsAndNothingHappens) {
  FlipperTable f(oneFlipper(kEverything));
  TestBallShooter* s = f.t.object<TestBallShooter>("shooter");
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(*s->GetENABLED());
  EXPECT_EQ(*s->GetPos_Z_RND(), 0.03f);
  EXPECT_EQ(*s->Getarm(), f.arm());  // a flipper of the table
  EXPECT_EQ(*s->Getmindelay(), 12);
  EXPECT_EQ(*s->Getmax_frame(), 50);
  EXPECT_EQ(rvtest::toString(*s->GetfullTest_xbox36_key_sequence_ABXYUDLR()), "LR");
  EXPECT_EQ(*s->GetspeedLimit(), 0.75f);
  EXPECT_FALSE(*s->GetdisablePhysics());
  EXPECT_EQ(*s->Getfont(), nullptr);  // a flipper is no font

  // Every slot, a reset and frames: no signal, no processing, the flipper
  // untouched.
  for (const char* slot : {"enableProcess", "test", "fullTest", "inc", "dec", "disableProcess", "enableProcess"}) {
    rvtest::TestTable::call(s, slot);
  }
  f.t.Reset();
  for (int i = 0; i < 10; ++i) f.frame();
  rvtest::BallProbe* probe = f.t.object<rvtest::BallProbe>("probe");
  EXPECT_EQ(probe->voids, 0);
  EXPECT_TRUE(probe->s64s.empty());
  EXPECT_EQ(f.t.GetProcessableQueue(kVTProcessInterpolators).GetCount(), 0);
  EXPECT_EQ(f.body().m_angle, 0.0f);
  EXPECT_TRUE(f.signals().empty());
}

TEST(TestBallShooter, SavedAndLoadedLikeAnyObject) {
  const std::string lines = "s = obj(1, \"shooter\")\ns.mindelay = 12\n";
  FlipperTable original(oneFlipper(lines));
  TestBallShooter* s = original.t.object<TestBallShooter>("shooter");
  // Only what differs from its default is written: the mask of the 24
  // properties (3 bytes; "mindelay" is the 12th) and the 64-bit value.
  EXPECT_EQ(record(*s), (std::vector<u8>{0x00, 0x08, 0x00, 12, 0, 0, 0, 0, 0, 0, 0}));

  FlipperTable restored(oneFlipper("s = obj(1, \"shooter\")\n"));
  TestBallShooter* r = restored.t.object<TestBallShooter>("shooter");
  r->SetspeedLimit(2.0f);  // set away from its default, so the load restores it
  ASSERT_TRUE(restored.t.loadEngine(original.t.saveEngine()));
  EXPECT_EQ(*r->Getmindelay(), 12);
  EXPECT_EQ(*r->GetspeedLimit(), 0.5f);
  EXPECT_EQ(record(*r), record(*s));
}

TEST(TestBallShooter, ReferencesResolveToFlippersOnly) {
  struct Reference {
    const char* arm;
    const char* resolvesTo;  // null: none
  };
  const Reference cases[] = {{"arm", "arm"}, {"nobody", nullptr}, {"probe", nullptr}, {"None", nullptr}};
  for (const Reference& c : cases) {
    SCOPED_TRACE(c.arm);
    FlipperTable f(oneFlipper(std::string("p = obj(2, \"probe\")\ns = obj(1, \"shooter\")\ns.arm = ") + c.arm +
                              "\n"));
    TestBallShooter* s = f.t.object<TestBallShooter>("shooter");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(*s->Getarm(), c.resolvesTo ? f.arm(c.resolvesTo) : nullptr);
  }
}

TEST(TestBallShooter, RegistersRightAfterTheFlipper) {
  VTTypeInitializer& types = VTTypeInitializer::Get();
  s32 arm = -1, shooter = -1;
  for (s32 i = 0; i < types.GetCount(); ++i) {
    if (types.GetRegistration(i) == &VTArm::GetDescStatic) arm = i;
    if (types.GetRegistration(i) == &TestBallShooter::GetDescStatic) shooter = i;
  }
  ASSERT_GE(arm, 0);
  EXPECT_EQ(shooter, arm + 1);
}

}  // namespace
