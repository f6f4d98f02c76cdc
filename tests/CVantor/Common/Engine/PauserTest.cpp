// Pausers: relations between game modes declared at initialization.
#include "Engine/DataBufferIOHandler.h"
#include "Engine/Pauser.h"
#include "ResourceClasses.h"
#include "Engine/VTEngine.h"
#include "support/FakeGameMode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using restest::Log;
using Strings = std::vector<std::string>;

namespace {

// The cast is unchecked, so the type name must lead to class T; "PauserX4" fits PauserX because
// the digits only set the variant size.
template <class T>
T* add(VTEngine& engine, const char* type, const char* name) {
  return static_cast<T*>(engine.AddObject(type, VTStr::Ref(name), VTStr::Ref(name), false));
}

// Runs the three passes in the order the engine needs. Pausers declare their relations here, so
// Game and Pause must be set before this call.
void initialize(VTEngine& engine) {
  engine.PreInitialize();
  engine.Initialize();
  engine.PostInitialize();
}

}  // namespace

TEST(Pausers, APauserXRegistersItsSetSlotsInOrder) {
  VTEngine engine(16);
  // The log is shared, so entries from earlier tests have to go first.
  Log().clear();
  auto* game = add<restest::SpyOwner>(engine, "SpyOwner", "G");
  rvtest::FakeGameMode p2(engine, "P2", 9);
  rvtest::FakeGameMode p4(engine, "P4", 3, &p2.recorder());
  auto* pauser = add<PauserX>(engine, "PauserX4", "px");
  pauser->SetGame(game);
  pauser->SetPause(1, p2.owner());  // Pause2
  pauser->SetPause(3, p4.owner());  // Pause4
  // Slots beyond the variant size are not used.
  rvtest::FakeGameMode p5(engine, "P5", 4, &p2.recorder());
  // The setter takes index 4, since storage exists for all sixteen slots, but with variant size 4
  // only indices 0 to 3 are registered.
  pauser->SetPause(4, p5.owner());  // Pause5
  EXPECT_EQ(pauser->GetVariantSize(), 4);
  // A pauser with Game or Pause unset does nothing.
  add<Pauser>(engine, "Pauser", "noGame")->SetPause(p2.owner());
  add<Pauser>(engine, "Pauser", "noPause")->SetGame(game);
  initialize(engine);
  // The unset slots 0 and 2 are skipped and do not end the list.
  EXPECT_EQ(Log(), (Strings{"G.register(P2)", "G.register(P4)"}));
  Log().clear();
}

TEST(Pausers, ALowerModeMayPauseAHigherOneItSharesNothingWith) {
  VTEngine engine(16);
  rvtest::FakeGameMode game(engine, "Game", 1);
  // Both modes write to one recorder, so game.signals() shows their signals in a single order.
  rvtest::FakeGameMode high(engine, "High", 9, &game.recorder());
  auto* pauser = add<Pauser>(engine, "Pauser", "p");
  pauser->SetGame(game.owner());
  pauser->SetPause(high.owner());
  // The same relation once more: it counts once.
  auto* again = add<PauserX>(engine, "PauserX2", "again");
  again->SetGame(game.owner());
  again->SetPause(0, high.owner());
  again->SetPause(1, high.owner());
  initialize(engine);
  // The pair was declared three times, once by p and twice by again, yet each side lists the other
  // once.
  ASSERT_EQ(game.owner()->GetPausing().count(), 1);
  EXPECT_EQ(high.owner()->GetPausers().count(), 1);

  // Starting Game pauses High and stopping it lets High continue. High can be stopped while
  // paused, but its start at the end is only delayed, because Game is running.
  high.start();
  game.start();
  game.stop();
  game.start();
  high.stop();
  high.start();
  EXPECT_EQ(game.signals(), (Strings{"High.started", "High.beforePause", "High.Paused", "Game.started",
                                     "Game.beforeStopped", "High.continued", "Game.stoped", "High.beforePause",
                                     "High.Paused", "Game.started", "High.beforeStopped", "High.stoped",
                                     "High.delayedStart"}));
}

TEST(Pausers, PauserXHasSixteenSlotsAtMost) {
  VTEngine engine(8);
  const VTTargetDesc* desc = VTTarget::FindDesc("PauserX");
  ASSERT_NE(desc, nullptr);
  ASSERT_EQ(desc->properties.count(), 17);
  EXPECT_TRUE(desc->properties[0].name == Rv::PureString("Game"));
  // Property 0 is Game, so Pause1 to Pause16 sit at 1 to 16 while their group index starts at 0.
  for (s32 k = 1; k <= 16; ++k) {
    const VTPropertyDesc& p = desc->properties[k];
    EXPECT_EQ(std::string(p.name.data(), static_cast<std::size_t>(p.name.length())), "Pause" + std::to_string(k));
    EXPECT_TRUE(p.groupName == Rv::PureString("Pause"));
    EXPECT_EQ(p.groupIndex, k - 1);
    EXPECT_EQ(p.flags, 2);
  }
  // A size of 40 is cut to the sixteen slots that exist.
  auto* big = add<PauserX>(engine, "PauserX40", "big");
  EXPECT_EQ(big->GetVariantSize(), 16);
  // The accessors through the descriptor reach Pause<k>, position k - 1.
  rvtest::FakeGameMode mode(engine, "m", 1);
  VTResourceOwnerBase* owner = mode.owner();
  // The untyped setter takes the address of the value, here a pointer to the owner pointer.
  desc->properties[16].setter._Call(big, &owner);
  EXPECT_EQ(*big->GetPause(15), owner);
  EXPECT_EQ(*static_cast<VTResourceOwnerBase**>(big->GetPropertyPointer(16)), owner);
}

TEST(Pausers, TheReferencesAreSavedAndLoadingRegistersNothing) {
  VTEngine engine(16);
  rvtest::FakeGameMode game(engine, "Game", 1);
  rvtest::FakeGameMode other(engine, "Other", 2, &game.recorder());
  auto* pauser = add<PauserX>(engine, "PauserX3", "px");
  pauser->SetGame(game.owner());
  pauser->SetPause(2, other.owner());  // Pause3
  initialize(engine);
  // The save has to fit in these 1024 bytes.
  std::vector<u8> bytes(1024);
  DataBufferIOHandler out(bytes.data(), static_cast<int>(bytes.size()));
  ASSERT_TRUE(engine.Save(out, true));
  // Clears both references, so that the values checked after the load can only come from the saved
  // bytes.
  pauser->SetPause(2, nullptr);
  pauser->SetGame(nullptr);
  DataBufferIOHandler in(bytes.data(), static_cast<int>(bytes.size()));
  ASSERT_TRUE(engine.Load(in, true, true));
  EXPECT_EQ(*pauser->GetGame(), game.owner());
  EXPECT_EQ(*pauser->GetPause(2), other.owner());
  // Clearing the references did not remove the relation, and loading them did not add a second
  // one.
  EXPECT_EQ(game.owner()->GetPausing().count(), 1);
  EXPECT_EQ(other.owner()->GetPausers().count(), 1);
}
