// The debug keys (their registrations with the table and the host, the
// press of the host's key index, the keyboard's names through the host's
// environment) and the debug interface's switches.
#include "TableRig.h"

#include "Runtime/DebugKeys.h"
#include "Runtime/VTTable.h"

#include "Engine/VTRegistration.h"

#include "support/SignalRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tabletest::Obj;
using tabletest::Singletons;
using tabletest::TableRig;
using Log = std::vector<std::string>;

namespace {

std::string str(const Rv::PureString& s) { return std::string(s.data(), size_t(s.length())); }

// Logs "dump" when the engine dumps its state.
class RigDumpProbe : public VTTarget {
  VT_TARGET(RigDumpProbe, VTTarget)
  void Dump() override { tabletest::Note("dump"); }
};

}  // namespace

VT_REGISTER(RigDumpProbe, "RigDumpProbe") {}

namespace {

std::vector<std::string> hostNames(TableRig& rig) {
  std::vector<std::string> names;
  for (const Rv::String& name : rig.table->GetHost()->debugKeyNames()) names.push_back(str(name));
  return names;
}

TEST(DebugKeys, ADigitNameRegistersTwiceALetterOnlyUnderItsSequence) {
  TableRig rig(Singletons() + Obj("DebugKeys", "five") + "five.Key = \"5\"\n" + Obj("DebugKeys", "x") +
               "x.Key = \"x\"\nx.xbox36_key_sequence_ABXYUDLR = \"ABXY\"\nx.originalProcessEnabled = True\n" +
               "x.processEnabled = True\n");
  ASSERT_FALSE(rig.table->LoadFailed()) << str(rig.table->LoadFailure());
  auto* five = rig.object<DebugKeys>("five");
  auto* x = rig.object<DebugKeys>("x");
  ASSERT_TRUE(five && x);
  EXPECT_EQ(hostNames(rig), (std::vector<std::string>{"", "5", "ABXY"}));
  const Rv::DynamicArray<DebugKeysBase*>& keys = rig.table->GetDebugKeys();
  ASSERT_EQ(keys.count(), 3);
  EXPECT_EQ(keys[0], static_cast<DebugKeysBase*>(five));
  EXPECT_EQ(keys[1], static_cast<DebugKeysBase*>(five));
  EXPECT_EQ(keys[2], static_cast<DebugKeysBase*>(x));
  EXPECT_EQ(str(*x->GetKey()), "X");

  rvtest::SignalRecorder* recorder = rvtest::SignalRecorder::Add(*rig.table);
  recorder->Watch(five, "five");
  recorder->Watch(x, "x");
  // The host's index presses its key every frame while it names it; a
  // disabled key emits nothing, an index outside the list presses none.
  rig.table->GetHost()->setPressedDebugKey(2);
  rig.frame();
  rig.frame();
  EXPECT_EQ(recorder->Take(), (Log{"x.pressed", "x.released", "x.pressed", "x.released"}));
  rig.table->GetHost()->setPressedDebugKey(1);
  rig.frame();
  EXPECT_EQ(recorder->Take(), Log{});
  five->OnenableProcess();
  rig.frame();
  EXPECT_EQ(recorder->Take(), (Log{"five.pressed", "five.released"}));
  rig.table->GetHost()->setPressedDebugKey(3);
  rig.frame();
  EXPECT_EQ(recorder->Take(), Log{});

  // Driven by the keyboard's names: the first entry of the held name, and
  // none once nothing (or an unregistered name) is held.
  rig.env.debugKeys = true;
  rig.env.heldKey = "5";
  rig.frame();
  EXPECT_EQ(rig.table->GetHost()->pressedDebugKey(), 1);
  EXPECT_EQ(recorder->Take(), (Log{"five.pressed", "five.released"}));
  for (const char* held : {"", "X"}) {
    rig.env.heldKey = held;
    rig.frame();
    EXPECT_EQ(rig.table->GetHost()->pressedDebugKey(), -1) << held;
    EXPECT_EQ(recorder->Take(), Log{}) << held;
  }
}

TEST(TableDebugInterface, PauseToggleDumpsOnlyWhenItPauses) {
  TableRig rig(Singletons() + Obj("DebugKeys", "k") + "k.Key = \"1\"\nk.originalProcessEnabled = True\n" +
               "k.processEnabled = True\n" + Obj("TableDebugInterface", "dbg"));
  ASSERT_FALSE(rig.table->LoadFailed()) << str(rig.table->LoadFailure());
  const VTStr probe = rig.table->Allocate(Rv::PureString("probe"));
  ASSERT_NE(rig.table->AddObject("RigDumpProbe", probe, probe, true), nullptr);
  // The key reaches the interface the way a table's skeleton connects it.
  ASSERT_TRUE(VTTarget::Connect(rig.object<VTTarget>("k"), Rv::PureString("pressed"), rig.object<VTTarget>("dbg"),
                                Rv::PureString("pauseToggle"), 0));
  auto press = [&] {
    rig.take();
    rig.table->GetHost()->setPressedDebugKey(1);
    rig.frameStepped(true);
    rig.table->GetHost()->setPressedDebugKey(-1);
    Log dumps;
    for (const std::string& e : rig.take()) {
      if (e == "dump") dumps.push_back(e);
    }
    return dumps;
  };
  EXPECT_EQ(press(), Log{"dump"});
  EXPECT_TRUE(rig.table->GetDebugPause());
  EXPECT_EQ(press(), Log{});
  EXPECT_FALSE(rig.table->GetDebugPause());
}

TEST(TableDebugInterface, TheSlotsSwitchGodModeSpeedPauseAndOpenTheMenu) {
  TableRig rig(Singletons() + Obj("TableDebugInterface", "dbg"));
  ASSERT_FALSE(rig.table->LoadFailed()) << str(rig.table->LoadFailure());
  auto* dbg = rig.object<TableDebugInterface>("dbg");
  ASSERT_NE(dbg, nullptr);
  const VTStr god = VTStr::Ref("GodMode");

  dbg->OntoggleGodMode();
  EXPECT_TRUE(rig.table->CheckUserFlag(god));
  dbg->OnsetSpeed(0.5f);
  EXPECT_EQ(rig.table->GetTimeScale(), 0.5f);
  // The engine's reset ends both.
  rig.table->Reset();
  EXPECT_FALSE(rig.table->CheckUserFlag(god));
  EXPECT_EQ(rig.table->GetTimeScale(), 1.0f);
  dbg->OnsetGodMode(true);
  EXPECT_TRUE(rig.table->CheckUserFlag(god));
  dbg->OntoggleGodMode();
  EXPECT_FALSE(rig.table->CheckUserFlag(god));

  // The pause holds the host still from the next frame on.
  rig.frame();
  const s32 frames = rig.table->GetFrameCount();
  ASSERT_GT(frames, 0);
  dbg->OnsetPause(true);
  rig.frame();
  rig.frame();
  EXPECT_EQ(rig.table->GetFrameCount(), frames) << "a paused table runs no object";
  dbg->OnsetPause(false);
  rig.frame();
  EXPECT_EQ(rig.table->GetFrameCount(), frames + 1);

  // "om": the host in the menu's mode and the menu activated, without a
  // reset or a commit.
  const s32 commits = rig.table->CommitCount();
  rig.take();
  dbg->Onom();
  EXPECT_EQ(rig.take(), Log{"menu.activate"});
  EXPECT_EQ(rig.table->CommitCount(), commits);
  EXPECT_EQ(rig.table->GetHost()->operatorMenuMode(), 1);
  EXPECT_EQ(rig.table->GetHost()->operatorMenuSize(), 3);
  EXPECT_EQ(rig.table->GetHost()->operatorMenuPosition(), -1);
}

}  // namespace
