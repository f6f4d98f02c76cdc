#pragma once
// What the ball manager tests' games share: a frame (the table's, then the
// ball manager's Process), the log taken and emptied, and the ball
// manager's slots called. Game derives from GameCalls<Game> and holds the
// table double `t` (with its call log) and the ball manager `bm`.
#include "BallManager/BallManager.h"

#include "support/TableDoubles.h"

#include "rv/Types.h"

#include <string>
#include <vector>

namespace balltest {

template <class Game>
struct GameCalls {
  // One frame: the table's, then the ball manager's Process.
  void frame(f32 dt = 1.0f / 60.0f) {
    game().t.frame(dt);
    game().bm->Process(dt);
  }
  std::vector<std::string> log() {
    std::vector<std::string> out = game().t.calls;
    game().t.calls.clear();
    return out;
  }
  void call(const char* slot) { rvtest::TestTable::call(game().bm, slot); }
  void call(const char* slot, s64 value) { rvtest::TestTable::call(game().bm, slot, value); }

 private:
  Game& game() { return static_cast<Game&>(*this); }
};

}  // namespace balltest
