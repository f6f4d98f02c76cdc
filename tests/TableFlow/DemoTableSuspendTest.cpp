// A demo game suspended at a busy moment (the launch's display animation
// running, the game's music asked for by the rules, the camera following
// the ball up the lane) and restored into a fresh table goes on as the
// game never suspended: the same display and ball after the countdown, and
// then the same stored state. A stored state written before the display's
// state went into the table's stream still loads, its display as the reset
// left it.
#include "DemoFixture.h"

#include "DotMatrix/DotMatrix.h"
#include "Table/PlayTable.h"

#include <string>
#include <vector>

namespace flowtest {
namespace {

// The table's stored game state, with its schema digest.
std::vector<u8> stored(VTTable& table) {
  std::vector<u8> bytes(VTTable::kSuspendCapacity);
  DataBufferIOHandler out(bytes.data(), s32(bytes.size()));
  EXPECT_TRUE(table.GetStoredState(out, true));
  bytes.resize(size_t(out.GetPosition()));
  return bytes;
}

bool restore(VTTable& table, const std::vector<u8>& bytes) {
  DataBufferIOHandler in(const_cast<u8*>(bytes.data()), s32(bytes.size()));
  return table.SetStoredState(in, true);
}

const DotMatrixDevice& device(VTTable& table) { return *dynamic_cast<DotMatrix*>(table.GetDotMatrix())->GetDevice(); }

TEST_F(DemoGame, ASuspendAtABusyMomentResumesAsTheGameNeverSuspended) {
  const ScriptedInput script = gameScript();
  const s64 launch = script.firstPress(Game::Control::Launch);
  ASSERT_GT(launch, 0);
  const s64 suspendAt = launch + 8;  // "Launch!" and its animation on the display
  constexpr s64 kAfter = 40;

  Run whole = play(Rv::PureString("./demo.rvp|"), script);
  ASSERT_NE(whole.flow, nullptr);
  whole.frames(suspendAt);
  ASSERT_GE(whole.table->GetHost()->requestedMusic(), 0) << "the rules asked for no music";
  const std::string atSuspend = dots(device(*whole.table));
  const std::vector<u8> suspended = stored(*whole.table);
  // The same moment as a stream of the older layout: no display state.
  whole.table->GetHost()->setStateParts(nullptr);
  const std::vector<u8> old = stored(*whole.table);
  whole.table->GetHost()->setStateParts(&whole.flow->stateParts(0));
  // The restored game counts down first (its frames step nothing): the run
  // never suspended is compared with the frames after the countdown.
  std::vector<std::string> wholeDots;
  std::vector<Rv::Point3_float> wholeBall;
  for (s64 i = 0; i < kAfter; ++i) {
    whole.frames(1);
    wholeDots.push_back(dots(device(*whole.table)));
    wholeBall.push_back(whole.ball().m_position);
  }
  const u64 wholeScore = whole.score();
  const std::vector<u8> wholeAfter = stored(*whole.table);
  const s32 wholeMusic = whole.table->GetHost()->requestedMusic();
  manager.removeCurrent();

  Run resumed = play(Rv::PureString("./demo.rvp|"), script);
  ASSERT_NE(resumed.flow, nullptr);
  resumed.frames(30);
  ASSERT_TRUE(restore(*resumed.table, suspended));
  EXPECT_EQ(dots(device(*resumed.table)), atSuspend) << "the display was not restored";
  EXPECT_EQ(resumed.table->GetHost()->requestedMusic(), wholeMusic) << "the rules' music was not restored";
  resumed.frame = suspendAt;
  const Table::PlayTable& host = *resumed.table->GetHost();
  const Rv::Point3_float at = resumed.ball().m_position;
  s64 held = 0;
  for (; held < 400 && host.countdown() >= 0; ++held) {
    resumed.table->GetVTController().SetInputRecord(&resumed.input.node);
    resumed.flow->process(1.0f / 60.0f);
    ASSERT_EQ(resumed.ball().m_position.z, at.z) << "the ball moved during the countdown";
  }
  EXPECT_GT(held, 180);
  for (s64 i = 0; i < kAfter; ++i) {
    resumed.frames(1);
    ASSERT_EQ(dots(device(*resumed.table)), wholeDots[size_t(i)]) << "the display differs " << i << " frames on";
    const Rv::Point3_float& p = resumed.ball().m_position;
    ASSERT_TRUE(p.x == wholeBall[size_t(i)].x && p.z == wholeBall[size_t(i)].z) << "the ball differs " << i
                                                                                << " frames on";
  }
  EXPECT_EQ(resumed.score(), wholeScore);
  // The whole stored state too, the animation players' part included (the
  // order of their last moves).
  EXPECT_TRUE(stored(*resumed.table) == wholeAfter) << "the stored state differs from the game never suspended";
  manager.removeCurrent();

  // The older stream loads; its display is the reset's (the launch's event
  // is gone), the rest is the game's.
  Run older = play(Rv::PureString("./demo.rvp|"), script);
  ASSERT_NE(older.flow, nullptr);
  older.frames(30);
  older.flow->setDisplayStateStored(false);
  older.flow->setCompetitionStateStored(false);
  EXPECT_TRUE(restore(*older.table, old));
  older.flow->setDisplayStateStored(true);
  older.flow->setCompetitionStateStored(true);
  EXPECT_EQ(older.score(), 1000u);
  // Read as the newer layout it does not fit.
  Run misread = play(Rv::PureString("./demo.rvp|"), script);
  ASSERT_NE(misread.flow, nullptr);
  misread.frames(30);
  EXPECT_FALSE(restore(*misread.table, old));
}

}  // namespace
}  // namespace flowtest
