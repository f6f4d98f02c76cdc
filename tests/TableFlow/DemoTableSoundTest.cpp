// The demo table's sounds, heard: the table plays through the game's own
// parts and audio manager on an OpenAL Soft loopback device, and the test
// renders 1/60 s of its samples after each frame, so that a moment of the
// game is a place in the recording. tests/TableFlow/check_demo_sound.py
// then finds the flipper sample at each press, the bumper's at each hit
// and the game music from the game's start.
#include "DemoFixture.h"

#include "Physics/PhysicsBall.h"

#include "support/Command.h"
#include "support/LoopbackRecording.h"
#include "support/NullAudioBackEnd.h"

#include "BallManager/BallManager.h"
#include "Game/Controller.h"
#include "Game/OpenALVoice.h"
#include "Game/SfxManager.h"
#include "Sound/Sample.h"

#include "Engine/VTEngine.h"

#include <cstdio>
#include <vector>
#include "support/TestPaths.h"

namespace flowtest {
namespace {

constexpr s32 kRate = 22050;
// The program's default device, for the tests that open one through the
// audio manager (read by OpenAL Soft once, before the first device opens):
// the null back end.
const rvtest::NullAudioBackEnd g_nullAudio{"table_flow"};

using DemoTableSamples = DemoTableFixture;

// The samples of the table name their files without extension, and each
// one is found as a .wav of the table's package.
TEST_F(DemoTableSamples, AreNamedWithoutExtensionAndFound) {
  TableFlow::GameFlowObject_Table* flow = load();
  ASSERT_NE(flow, nullptr);
  ASSERT_TRUE(flow->loaded());
  VTTable* table = flow->table(0);
  VTTypeManager::Iterator it = table->GetTypeManager().GetIterator(Rv::PureString("Sample"));
  VTTarget* object = nullptr;
  s32 samples = 0;
  while (it.GetNext(object)) {
    auto* sample = static_cast<Sample*>(object);
    const std::string name(sample->Getsample()->data(), size_t(sample->Getsample()->length()));
    SCOPED_TRACE(name);
    EXPECT_EQ(name.find('.'), std::string::npos) << "a sample's name carries no extension";
    EXPECT_NE(sample->GetSound(), Physics::kNoSfx) << "not found as " << name << ".wav";
    ++samples;
  }
  EXPECT_GE(samples, 5);
}

class DemoTableSound : public DemoTableFixture {
 protected:
  // The game's parts, with the flow tests' pause menu (the GUI's needs a
  // GUI root, which this program does not start here).
  class SoundParts final : public TableFlow::TableFlowParts {
   public:
    std::unique_ptr<TableFlow::TablePauseMenu> createPauseMenu() override {
      return std::make_unique<RecordingPauseMenu>(false);
    }
  };
  TableFlow::TableFlowParts& flowParts() override { return gameParts; }
  SoundParts gameParts;
};

// Three flips, the game's start and bumper hits, each at a sample index of
// the mix that the test rendered.
TEST_F(DemoTableSound, TheRecordingHoldsEachFlipAndTheGameMusic) {
  // Waves that earlier tests registered (queued on another repository and
  // never read) go first: a wave registered again is not loaded again.
  Game::sfxManager.shutdown();
  ASSERT_TRUE(Game::openALDevice.openLoopback(kRate)) << Game::openALDevice.error();
  ASSERT_EQ(Game::openALDevice.outputFrequency(), kRate);
  rvtest::LoopbackRecording mix(Game::openALDevice, kRate);
  Game::sfxManager.setLoadRepository(&manager.loadRepository());
  Game::sfxManager.initialize(44, 6, 4);
  // Some silence first: the game music must not be heard before the game.
  mix.advance(0.6);

  TableFlow::GameFlowObject_Table* flow = load();
  ASSERT_NE(flow, nullptr);
  ASSERT_TRUE(flow->loaded());
  VTTable* table = flow->table(0);
  auto* balls = dynamic_cast<BallManager*>(&table->GetBallManager());
  ASSERT_NE(balls, nullptr);
  Controller::Node idle;
  Controller::Node launch;
  launch.m_launchButton = 1;
  launch.m_launchValue = 1.0f;
  Controller::Node held[2];
  held[0].m_leftButton = 1;
  held[0].m_leftPressure = 1.0f;
  held[1].m_rightButton = 1;
  held[1].m_rightPressure = 1.0f;
  VTController& controller = table->GetVTController();
  controller.SetInputRecord(&idle);

  constexpr f32 kDt = 1.0f / 60.0f;
  s64 gameStart = -1;
  std::vector<s64> flips;
  std::vector<s64> bumps;
  // The ball launched at frame 60; at frame 270 it is sent straight into
  // bumper 1 (a bumper hit scores 100).
  for (s32 frame = 0; frame < 390; ++frame) {
    const bool press = frame == 120 || frame == 180 || frame == 240;
    if (press) controller.SetInputRecord(&held[(frame / 60) % 2]);
    if (frame == 130 || frame == 190 || frame == 250 || frame == 62) controller.SetInputRecord(&idle);
    if (frame == 60) controller.SetInputRecord(&launch);
    if (frame == 270) {
      Physics::Ball& ball = *table->FindPhysicsBall(0);
      ball.m_position = Rv::Point3_float(-0.05f, 0.0135f, -0.38f);
      ball.m_velocity = Rv::Vector3_float(0.0f, 0.0f, -0.8f);
      ball.m_angularVelocity = Rv::Vector3_float();
    }
    const u64 before = table->GetScoreBoard()->GetScore();
    flow->process(kDt);
    Game::sfxManager.process(kDt);
    // What the frame started begins with the frame's samples.
    const s64 moment = mix.samples();
    if (press) flips.push_back(moment);
    if (table->GetScoreBoard()->GetScore() - before == 100) bumps.push_back(moment);
    if (gameStart < 0 && *balls->GetRun()) gameStart = moment;
    mix.advance(kDt);
  }
  ASSERT_GT(gameStart, 0);
  manager.removeCurrent();
  Game::sfxManager.shutdown();
  Game::sfxManager.setLoadRepository(nullptr);
  Game::openALDevice.close();

  // In the test's temporary folder, kept after the test.
  const std::string recording = rvtest::testTempDir() + "/mix.wav";
  mix.writeWave(recording, 2);
  std::string command = "python3 " + rvtest::shellQuote(std::string(RV_SOURCE_DIR) + "/tests/TableFlow/check_demo_sound.py") + " " +
                        rvtest::shellQuote(recording) + " " +
                        rvtest::shellQuote(std::string(RV_BINARY_DIR) + "/demo_build/table") + " " + std::to_string(kRate) + " 2 " +
                        std::to_string(gameStart);
  for (s64 flip : flips) command += " " + std::to_string(flip);
  ASSERT_FALSE(bumps.empty()) << "the ball hit no bumper";
  command += " bumps";
  for (s64 bump : bumps) command += " " + std::to_string(bump);
  std::string output;
  const int status = rvtest::runCommand(command + " 2>&1", output);
  std::fputs(output.c_str(), stdout);
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace flowtest
