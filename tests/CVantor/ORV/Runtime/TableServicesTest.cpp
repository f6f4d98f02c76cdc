// The services the table offers its objects and the GUI: the nudge, the
// ball registry, the user flags, the local high scores (its own and the
// profile's), the operator menu's opening and the on-screen buttons' GUI.
#include "TableRig.h"

#include "Runtime/OSBInterface.h"
#include "Runtime/VTTable.h"

#include "Ball/AnimFinishedNotificationTarget.h"
#include "Ball/AnimationPlayer.h"
#include "Ball/TableServicesInterface.h"
#include "Ball/VTBall.h"
#include "BallManager/BallManager.h"
#include "Engine/VTInterface.h"
#include "Engine/VTUcs2.h"
#include "Profile/UserProfile.h"

#include "lib/RvaWriter.h"

#include "rv/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>


using tabletest::TableRig;
using Log = std::vector<std::string>;

namespace {

// One axis is enough for a nudge: 5e-7 on both axes is ignored, while 1e-6 on the second axis
// alone counts. The shake phase serves as the sign that the table was moved.
TEST(TableServices, ANudgeBelowTheThresholdOnBothAxesDoesNothing) {
  TableRig rig;
  ASSERT_FALSE(rig.table->LoadFailed());
  const f32 phase = rig.table->GetHost()->shakePhase();
  rig.table->Nudge(5e-7f, -5e-7f);
  EXPECT_EQ(rig.table->GetHost()->shakePhase(), phase);
  EXPECT_EQ(rig.table->GetVTController().LeftMotor(), 0);

  // Above it the left motor runs at full strength (switched off 0.1 s
  // later, see the controller's tests) and the table shakes.
  rig.table->Nudge(0.0f, 1e-6f);
  // 65535 is the largest value a 16-bit motor strength can hold.
  EXPECT_EQ(rig.table->GetVTController().LeftMotor(), 65535);
  EXPECT_NE(rig.table->GetHost()->shakePhase(), phase);
}

// Covers both ways of getting a slot. Index -1 asks for the first empty one, so three such balls
// get 0, 1 and 2; index 5 is kept, and the list grows to six entries with null in slots 0 to 4.
// Code that walks the list must therefore expect null.
TEST(TableServices, BallsTakeTheFirstFreeSlotOrTheirOwnIndex) {
  {
    TableRig rig;
    ASSERT_FALSE(rig.table->LoadFailed());
    // Starts from an empty list, whatever balls the table's own setup registered.
    rig.table->GetBalls().removeAll();
    VTBall balls[3];
    for (VTBall& ball : balls) {
      ball.Setindex(-1);
      rig.table->RegisterBall(ball);
    }
    ASSERT_EQ(rig.table->GetBalls().count(), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(balls[i].GetIndex(), i);
      EXPECT_EQ(rig.table->GetBalls()[i], &balls[i]);
    }
    // The list holds plain pointers to balls on this scope's stack, which are destroyed before the
    // rig. Emptying it keeps the table's shutdown from reaching dead balls.
    rig.table->GetBalls().removeAll();
  }
  {
    TableRig rig;
    ASSERT_FALSE(rig.table->LoadFailed());
    rig.table->GetBalls().removeAll();
    VTBall five;
    five.Setindex(5);
    rig.table->RegisterBall(five);
    ASSERT_EQ(rig.table->GetBalls().count(), 6);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rig.table->GetBalls()[i], nullptr) << i;
    EXPECT_EQ(rig.table->GetBalls()[5], &five);
    // A ball of a negative index then fills the first empty slot.
    VTBall first;
    // The ball takes slot 0, the lowest gap, rather than being added at slot 6.
    first.Setindex(-1);
    rig.table->RegisterBall(first);
    EXPECT_EQ(first.GetIndex(), 0);
    rig.table->GetBalls().removeAll();
  }
}

// Each flag follows its own switch, and the name is compared with case: "godmode" is not
// "GodMode".
TEST(TableServices, UserFlagsFollowTheHotSeatSaveAndTheGodMode) {
  TableRig rig;
  ASSERT_FALSE(rig.table->LoadFailed());
  const VTStr god = VTStr::Ref("GodMode");
  const VTStr hotseat = VTStr::Ref("HotseatSaveMode");
  EXPECT_FALSE(rig.table->CheckUserFlag(god));
  rig.table->SetGodMode(true);
  EXPECT_TRUE(rig.table->CheckUserFlag(god));
  EXPECT_FALSE(rig.table->CheckUserFlag(hotseat));
  rig.table->SetHotseatSaveMode(true);
  EXPECT_TRUE(rig.table->CheckUserFlag(hotseat));
  EXPECT_FALSE(rig.table->CheckUserFlag(VTStr::Ref("godmode")));
}

// The name's buffer is overwritten and then goes out of scope before the entry is read, so an
// entry that merely referred to it would fail here.
TEST(TableServices, LocalHighScoresKeepTheirOwnNames) {
  TableRig rig;
  ASSERT_FALSE(rig.table->LoadFailed());
  {
    u16 units[3] = {'A', 'B', 'C'};
    rig.table->AddLocalHighScore(VTUcs2::Ref(units, 3), 1000, true);
    units[0] = 'X';  // the entry holds a copy
  }
  ASSERT_EQ(rig.table->LocalHighScores().count(), 1);
  const VTTable::HighScoreEntry& e = rig.table->LocalHighScores()[0];
  ASSERT_EQ(e.name.length(), 3);
  EXPECT_EQ(e.name.data()[0], u16('A'));
  EXPECT_EQ(e.score, 1000);
  EXPECT_TRUE(e.flag);
}

// The scores are added as 500, then 9000, and come back as 9000, then 500, so the order is the
// profile's and not that of adding. The profile is global, which is why the node is reset before
// and after.
TEST(TableServices, TheProfilesHighScoresAreReadAtInitializationInItsOrder) {
  sTableNodeBase* node = userProfile.m_TablesSection.GetNode(9);
  ASSERT_NE(node, nullptr);
  node->Reset();
  const u16 abc[3] = {'A', 'B', 'C'};
  const u16 xy[2] = {'X', 'Y'};
  node->AddLocalHighScore(Rv::PureUcs2(xy, 2), 500);
  node->AddLocalHighScore(Rv::PureUcs2(abc, 3), 9000);
  TableRig rig(tabletest::Singletons(), 0, false);
  // Ties the table to profile node 9. It has to be set before initialization, so the rig is built
  // with initialize off.
  rig.info.contextId = 9;
  rig.initialize();
  ASSERT_FALSE(rig.table->LoadFailed());
  // This entry is there to be lost: GetHighScores replaces the list instead of adding to it,
  // leaving the profile's two scores.
  rig.table->AddLocalHighScore(VTUcs2::Ref(abc, 1), 1, true);
  rig.table->GetHighScores();
  const Rv::DynamicArray<VTTable::HighScoreEntry>& scores = rig.table->LocalHighScores();
  ASSERT_EQ(scores.count(), 2);
  EXPECT_EQ(scores[0].score, 9000);
  EXPECT_EQ(scores[0].name.length(), 3);
  EXPECT_EQ(scores[1].score, 500);
  EXPECT_EQ(scores[1].name.data()[1], u16('Y'));
  // Entries read from the profile carry a false flag, unlike those added with true.
  EXPECT_FALSE(scores[0].flag);
  node->Reset();
}

// Follows one call through the reset, the commits, the menu's activation and the host's overlay
// mode.
TEST(TableServices, OpeningTheMenuResetsCommitsAndActivatesItInTheHostsMenuMode) {
  TableRig rig;
  ASSERT_FALSE(rig.table->LoadFailed());
  auto* bm = rig.object<BallManager>("bm");
  auto* menu = rig.object<tabletest::RecOperatorMenu>("menu");
  ASSERT_TRUE(bm && menu);
  // Stopped here so that the later check proves that opening the menu set the ball manager running
  // again.
  bm->SetRun(false);
  // The recording menu reports factory settings by default; false makes the later check show that
  // the table passes on the menu's answer.
  menu->factory = false;
  const s32 commits = rig.table->CommitCount();
  rig.take();
  rig.table->OpenOperatorMenu();
  Log log = rig.take();
  // The reset's settings, then the menu; the reset's commit and one more.
  ASSERT_FALSE(log.empty());
  // Activation must be the last entry, so the menu opens on a table that has already been reset.
  EXPECT_EQ(log.back(), "menu.activate");
  EXPECT_NE(std::find(log.begin(), log.end(), "settings.apply"), log.end());
  EXPECT_EQ(rig.table->CommitCount(), commits + 2);
  EXPECT_TRUE(*bm->GetRun());
  EXPECT_EQ(rig.table->GetHost()->operatorMenuMode(), 1);
  EXPECT_EQ(rig.table->GetHost()->operatorMenuSize(), 3);
  EXPECT_EQ(rig.table->GetHost()->operatorMenuPosition(), -1);
  EXPECT_TRUE(rig.table->IsOperatorMenuMode());
  // The open menu answers for the table's activity.
  EXPECT_FALSE(rig.table->IsActive());
  EXPECT_FALSE(rig.table->IsFactorySettings());
  rig.table->SetOperatorMenuMode(0);
  EXPECT_FALSE(rig.table->IsOperatorMenuMode());
}

// The on-screen buttons' GUI: records what it is told.
class RecordingOSB : public OSBInterface {
 public:
  // Writes one line per call, such as "2 on enabled 7 t": button, state, enabled, position,
  // texture. The second string given to SetOSBState is not part of the line.
  void SetOSBComponentState(VTEngine*, OSBComponent component, const OSBState& b) override {
    calls.push_back(std::to_string(component) + (b.state ? " on" : " off") + (b.enabled ? " enabled " : " disabled ") +
                    std::to_string(b.position) + " " + std::string(b.texture.GetText(), b.texture.GetLength()));
  }
  Log calls;
};

// The first call comes before a GUI is registered and must still be remembered by the table. Of
// the two later calls, button 2 reaches the GUI and button 5 does not, so exactly one line is
// expected.
TEST(TableServices, ButtonStatesGoToTheGuiWhenTheHostHasOne) {
  TableRig rig;
  ASSERT_FALSE(rig.table->LoadFailed());
  // Without the component only the table keeps the state.
  rig.table->SetOSBState(1, true, false, 4, Rv::PureString("a"), Rv::PureString("b"));
  EXPECT_TRUE(rig.table->GetOSBState(1).on);
  RecordingOSB gui;
  rig.host.RegisterComponentInterface(&gui);
  rig.table->SetOSBState(2, true, true, 7, Rv::PureString("t"), Rv::PureString(""));
  rig.table->SetOSBState(5, true, true, 7, Rv::PureString("t"), Rv::PureString(""));  // no such button
  EXPECT_EQ(gui.calls, (Log{"2 on enabled 7 t"}));
}

// A target waiting for an animation's end: logs its name; with `extra`
// set it registers that target (order 10) while it is notified.
struct Waiter : AnimFinishedNotificationTarget {
  Waiter(const char* n, Log& l) : name(n), log(l) {}
  // Asks to be notified, so the order values alone decide when a waiter is told.
  bool NeedAnimNotification() override { return true; }
  void AnimFinished(bool) override {
    log.push_back(name);
    if (!extra) return;
    // Needs table and player to be set whenever extra is. Order 10 comes before the orders already
    // registered, so a wrongly early notification would show up in the log.
    table->RegisterAnimFinished(*player, 10, *extra);
    // Cleared so that the registration happens once; otherwise the second run would register the
    // same target again.
    extra = nullptr;
  }
  std::string name;
  Log& log;
  VTTable* table = nullptr;
  AnimationPlayer* player = nullptr;
  Waiter* extra = nullptr;
};

// Registers orders 20 and 50 both ways round and expects the lower value first each time. It also
// fixes what happens to a waiter that is added during a notification.
TEST(TableServices, AnimationWaitersAreToldByOrderValueWhateverTheirRegistration) {
  RvTools::RvaAnimation animation;
  animation.length = 100.0f;
  animation.rate = 20.0f;
  animation.addClip("clip0", 0.0f, 10.0f);
  // The channel drives the node named "arm", which the playfield text below has to contain.
  animation.addNamedNode(0x200000, "arm", 12, RvTools::RvaChannel::linearFloat({{0.0f, 0.0f}, {100.0f, 100.0f}}));
  std::vector<u8> rva;
  std::string error;
  ASSERT_TRUE(RvTools::writeRva(animation, rva, error)) << error;
  for (const bool mechanismFirst : {true, false}) {
    TableRig rig(tabletest::Singletons(), 0, false);
    ASSERT_TRUE(rig.loadPlayfield("node root {\n  node arm {\n  }\n}\n"));
    // Repeats the steps of the rig's initialize() by hand, because the animation player has to be
    // added and filled after the repository is set but before Initialize runs.
    rig.table->SetDotMatrixDevice(&rig.device);
    rig.table->SetLoadRepository(&rig.loads, Rv::PureString("gui/"));
    rig.table->AddToLoadRepository(Rv::PureString("table.rvm"), Rv::PureString("score.rvm"));
    AnimationPlayer* player = rig.table->AddAnimationPlayer(Rv::PureString("a"));
    ASSERT_NE(player, nullptr);
    Rv::MemoryInputStream in(rva.data(), s32(rva.size()));
    // Loads the animation straight from memory into player 0, the one just added, so no animation
    // file is needed.
    ASSERT_TRUE(rig.table->GetHost()->animationPlayer(0).animation().loadableLoad(Rv::PureString("a.rva"), in, nullptr));
    rig.table->Initialize();
    ASSERT_FALSE(rig.table->LoadFailed());

    Log told;
    Waiter button("button", told), mechanism("mechanism", told), late("late", told);
    button.table = rig.table.get();
    button.player = player;
    button.extra = &late;
    if (mechanismFirst) rig.table->RegisterAnimFinished(*player, 50, mechanism);
    rig.table->RegisterAnimFinished(*player, 20, button);
    if (!mechanismFirst) rig.table->RegisterAnimFinished(*player, 50, mechanism);
    // Plays the clip until somebody is told, giving up after 120 frames, which is 2 seconds at the
    // default step. The log is returned by value, so clearing it for the next run leaves the
    // earlier result alone.
    auto playToTheEnd = [&] {
      told.clear();
      player->playClip(0);
      for (int i = 0; i < 120 && told.empty(); ++i) rig.frame();
      return told;
    };
    // The entry registered during the notification waits for the next end.
    EXPECT_EQ(playToTheEnd(), (Log{"button", "mechanism"})) << mechanismFirst;
    // On the second run the new waiter comes first with order 10, ahead of 20 and 50. The other
    // two are told again, so a registration outlasts its notification.
    EXPECT_EQ(playToTheEnd(), (Log{"late", "button", "mechanism"})) << mechanismFirst;
  }
}

}  // namespace
