// The score board in saved state over arbitrary bytes: the load either
// refuses the buffer or gives a state that saves and loads back; loaded or
// refused, the board goes on scoring, its log keeping no more than its
// minute, and a new log starts empty.
#include "Scoreboard/ScoreBoard.h"

#include "support/EngineStateFuzz.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Board {
  ScoreBoard* board = nullptr;
};

Board build(VTEngine& engine) {
  Board b;
  b.board = static_cast<ScoreBoard*>(
      engine.AddObject(VTStr::Ref("ScoreBoard"), VTStr::Ref("board"), VTStr::Ref("board"), true));
  return b;
}

void run(VTEngine& engine, Board& b) {
  ScoreBoard& board = *b.board;
  for (int i = 0; i < 4; ++i) {
    engine.SetTime(engine.GetTime() + 20.0f);
    board.AddScore(u64(1) << (i * 16), nullptr, i & 1);
    (void)board.GetScoreSpeed();
  }
  board.LaunchScore(nullptr);
  // A new log: awards 20 s apart keep the last four within the minute and
  // one older entry before them.
  engine.SetTime(0.0f);
  board.StartScoreLog();
  rvtest::fuzzCheck(board.GetScoreList()->isEmpty() && *board.GetBestOneMinute() == 0, "fuzz_scoreboard_state");
  board.SetEnabled(true);
  board.SetScoreMultiplyer(1.0f);
  for (int i = 1; i <= 8; ++i) {
    engine.SetTime(f32(i) * 20.0f);
    board.AddScore(u64(i), nullptr, false);
  }
  rvtest::fuzzCheck(board.GetScoreList()->count() <= 5, "fuzz_scoreboard_state");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rvtest::fuzzEngineState(data, size, "fuzz_scoreboard_state", build, run);
  return 0;
}
