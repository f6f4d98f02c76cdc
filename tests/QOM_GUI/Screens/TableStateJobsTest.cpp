// The save and load jobs of the running table against the build's demo
// table (its scripted game): no game saves nothing; a game saved, played
// on and loaded goes on as a game never saved; a state larger than the
// first buffer grows it and comes back whole; a refused state restarts the
// table.
#include "QOM_GUI/Screens/TableStateJobs.h"

#include "QOM_GUI/Screens/DelayedActivationScreen.h"

#include "TableFlow/DemoFixture.h"

#include "Table/PlayTable.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace flowtest {
namespace {

using Buffer = PlatformLib::RCOReference<PlatformLib::DataBuffer>;

Buffer saveTable(bool* succeeded = nullptr) {
  PlatformLib::RCOReference<SaveTableJob> job(new SaveTableJob());
  job->Start(Rv::PureString("Default"));
  EXPECT_TRUE(job->IsFinished());
  EXPECT_EQ(job->GetName(), Rv::PureString("SaveTable"));
  if (succeeded) *succeeded = job->Succeeded();
  return job->GetBuffer();
}

// Whether the load succeeded; restarted: whether it restarted the table.
bool loadTable(const Buffer& buffer, bool* restarted = nullptr) {
  PlatformLib::RCOReference<LoadTableJob> job(new LoadTableJob(buffer));
  job->Start(Rv::PureString("Default"));
  EXPECT_EQ(job->GetName(), Rv::PureString("LoadTable"));
  if (restarted) *restarted = job->Restarted();
  return job->Succeeded();
}

std::vector<u8> bytes(const Buffer& buffer) {
  const auto* data = reinterpret_cast<const u8*>(buffer->GetData());
  return std::vector<u8>(data, data + buffer->GetLength());
}

// A frame of a run as the comparison reads it.
struct Moment {
  u64 score;
  f32 x, z;
  bool operator==(const Moment&) const = default;
};

using TableStateJobs = DemoGame;

TEST_F(TableStateJobs, WithoutAGameTheBufferStaysEmpty) {
  // No table at all.
  bool ok = false;
  Buffer none = saveTable(&ok);
  EXPECT_TRUE(ok);
  ASSERT_TRUE(none.Get());
  EXPECT_EQ(none->GetLength(), 0);
  EXPECT_FALSE(loadTable(none)) << "an empty buffer restores nothing";

  // A table whose game has ended.
  Run g = play(Rv::PureString("./demo.rvp|"), gameScript());
  ASSERT_NE(g.flow, nullptr);
  ASSERT_TRUE(g.until(3000, [&] { return !host.ends.empty(); })) << "the scripted game did not end";
  g.frames(2);
  ASSERT_FALSE(g.table->IsGameRunning());
  Buffer ended = saveTable(&ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(ended->GetLength(), 0);
}

TEST_F(TableStateJobs, AGameSavedPlayedOnAndLoadedGoesOnAsIfNeverSaved) {
  const ScriptedInput script = gameScript();
  const s64 launch = script.firstPress(Game::Control::Launch);
  ASSERT_GT(launch, 0);
  const s64 saveAt = launch + 30;
  constexpr s64 kCompared = 300;

  Run whole = play(Rv::PureString("./demo.rvp|"), script);
  ASSERT_NE(whole.flow, nullptr);
  whole.frames(saveAt);
  std::vector<Moment> expected;
  for (s64 i = 0; i < kCompared; ++i) {
    whole.frames(1);
    expected.push_back({whole.score(), whole.ball().m_position.x, whole.ball().m_position.z});
  }
  manager.removeCurrent();

  Run saved = play(Rv::PureString("./demo.rvp|"), script);
  ASSERT_NE(saved.flow, nullptr);
  saved.frames(saveAt);
  ASSERT_TRUE(saved.table->IsGameRunning());
  bool ok = false;
  const Buffer state = saveTable(&ok);
  ASSERT_TRUE(ok);
  ASSERT_GT(state->GetLength(), 0);
  EXPECT_EQ(state->GetCapacity(), SaveTableJob::kInitialSize);
  // The game goes on for a while, then comes back to the saved moment.
  saved.frames(120);
  bool restarted = true;
  ASSERT_TRUE(loadTable(state, &restarted));
  EXPECT_FALSE(restarted);
  // The restored game counts down first; its frames step nothing.
  const Table::PlayTable& host = *saved.table->GetHost();
  for (s64 i = 0; i < 400 && host.countdown() >= 0; ++i) {
    saved.table->GetVTController().SetInputRecord(&saved.input.node);
    saved.flow->process(1.0f / 60.0f);
  }
  ASSERT_LT(host.countdown(), 0);
  saved.frame = saveAt;
  for (s64 i = 0; i < kCompared; ++i) {
    saved.frames(1);
    const Moment now{saved.score(), saved.ball().m_position.x, saved.ball().m_position.z};
    ASSERT_TRUE(now == expected[size_t(i)]) << "the game differs " << i << " frames on (score " << now.score
                                            << " for " << expected[size_t(i)].score << ")";
  }
}

TEST_F(TableStateJobs, AStateLargerThanTheBufferGrowsItAndComesBackWhole) {
  // The demo table with 60,000 timers more (about 9 bytes of state each).
  const std::string base = variant("many_timers", [](std::string& text) {
    for (int i = 0; i < 60000; ++i) text += "timer" + std::to_string(i) + " = obj(16, \"timer" + std::to_string(i) + "\")\n";
  });
  Run g = play(Rv::PureString(base.c_str()), gameScript());
  ASSERT_NE(g.flow, nullptr);
  g.frames(gameScript().firstPress(Game::Control::Launch) + 20);
  std::vector<u8> expected(4 << 20);
  DataBufferIOHandler out(expected.data(), s32(expected.size()));
  ASSERT_TRUE(g.table->GetStoredState(out, false));
  expected.resize(out.GetPosition());
  ASSERT_GT(expected.size(), size_t(SaveTableJob::kInitialSize)) << "the test table's state fits the first buffer";

  bool ok = false;
  const Buffer grown = saveTable(&ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(grown->GetCapacity(), 2 * SaveTableJob::kInitialSize);
  EXPECT_TRUE(bytes(grown) == expected) << "the grown save is not the state";
  // Loaded back, the table holds the same state.
  ASSERT_TRUE(loadTable(grown));
  EXPECT_TRUE(bytes(saveTable()) == expected) << "the restored state differs";
}

TEST_F(TableStateJobs, ARefusedStateFailsTheLoadAndRestartsTheTable) {
  Run g = play(Rv::PureString("./demo.rvp|"), gameScript());
  ASSERT_NE(g.flow, nullptr);
  g.frames(gameScript().firstPress(Game::Control::Launch) + 200);
  const Buffer state = saveTable();
  ASSERT_GT(state->GetLength(), 16);
  struct Row {
    const char* what;
    std::function<void(PlatformLib::DataBuffer&)> spoil;
  };
  const std::vector<Row> rows = {
      {"cut in half", [](PlatformLib::DataBuffer& b) { b.SetLength(b.GetLength() / 2); }},
      {"a foreign stream", [](PlatformLib::DataBuffer& b) { std::memset(b.GetData(), 0x5A, size_t(b.GetLength())); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Buffer copy(new PlatformLib::DataBuffer(state->GetLength()));
    std::memcpy(copy->GetData(), state->GetData(), size_t(state->GetLength()));
    row.spoil(*copy);
    ASSERT_GT(g.score(), 0u) << "the game scored nothing before the load";
    bool restarted = false;
    EXPECT_FALSE(loadTable(copy, &restarted));
    EXPECT_TRUE(restarted);
    g.frames(2);
    EXPECT_EQ(g.score(), 0u) << "the table did not start again";
    // The new game plays the script from its start.
    g.frame = 0;
    g.frames(gameScript().firstPress(Game::Control::Launch) + 200);
  }
}

// The screens' table operations on the current table flow object.
TEST_F(TableStateJobs, TheScreensTableOperationsActOnTheCurrentTable) {
  cDelayedActivationScreen screen;
  EXPECT_FALSE(screen.NeedRestartWarning()) << "no table";
  Run g = play(Rv::PureString("./demo.rvp|"), gameScript());
  ASSERT_NE(g.flow, nullptr);
  g.frames(gameScript().firstPress(Game::Control::Launch) + 200);
  ASSERT_GT(g.score(), 0u);
  EXPECT_TRUE(screen.NeedRestartWarning()) << "a game in progress";
  screen.StartTableGuide();
  EXPECT_FALSE(g.table->GetHost()->tableGuiVisible());
  screen.StopTableGuide();
  EXPECT_TRUE(g.table->GetHost()->tableGuiVisible());
  screen.RestartTable(true);
  g.frames(2);
  EXPECT_EQ(g.score(), 0u) << "the table did not start again";
}

}  // namespace
}  // namespace flowtest
