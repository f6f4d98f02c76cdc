#pragma once
// The mechanism tests' table: a TestTable with one animated toy driven by
// "toy.rva" (rate 1, length 2.5 s): its one channel sets the toy's
// parameter 0 from 1 at 0 s to 0 at 1 s, 1 at 2 s and 2 at 2.5 s, so that
// the clips "close" (0 to 1 s), "open" (1 to 2 s) and "up" (2 to 2.5 s) end
// in the poses 0, 1 and 2. The mechanism "m" (8 states) has
//   state 0 "close", 1 "open", 2 none, 3 "up", 4 none, 5 "nope" (a clip
//   the animation lacks), 6 "close" (shared with 0: the clip is 6's), 7
//   none;
// the controller "c" drives it for the game mode "mode" (priority 10),
// "c2" for "high" (priority 20). Frames are 1/8 s long, so that clip ends
// fall on frames exactly. One recorder logs the mechanism's and the
// controllers' signals.
#include "Ball/AnimationPlayer.h"
#include "Sensors/Mechanics.h"

#include "support/FakeGameMode.h"
#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"

#include "lib/RvaWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace mechtest {

using Strings = std::vector<std::string>;

inline constexpr f32 kFrame = 0.125f;

inline std::string toyAnimation() {
  RvTools::RvaAnimation a;
  a.length = 2.5f;
  a.rate = 1.0f;
  a.addClip("close", 0.0f, 1.0f);
  a.addClip("open", 1.0f, 2.0f);
  a.addClip("up", 2.0f, 2.5f);
  a.addNode(0, 0, RvTools::RvaChannel::linearFloat({{0.0f, 1.0f}, {1.0f, 0.0f}, {2.0f, 1.0f}, {2.5f, 2.0f}}));
  std::vector<u8> bytes;
  std::string error;
  EXPECT_TRUE(RvTools::writeRva(a, bytes, error)) << error;
  return std::string(bytes.begin(), bytes.end());
}

inline const char* kMechanism =
    "m = obj(0, \"m\")\n"
    "m.Animation = \"toy.rva\"\n"
    "m.clip0 = \"close\"\n"
    "m.clip1 = \"open\"\n"
    "m.clip3 = \"up\"\n"
    "m.clip5 = \"nope\"\n"
    "m.clip6 = \"close\"\n"
    "c = obj(2, \"c\")\n"
    "c.Resource = m\n"
    "c2 = obj(2, \"c2\")\n"
    "c2.Resource = m\n";

// The skeleton's classes are type indices 0 to 4: MechanicsBase,
// MechanicsBaseX16, ManualAnimationController, Animation, Mechanics.
class Rig {
 public:
  // Without watch the recorder logs nothing (its log allocates).
  explicit Rig(const std::string& lines = std::string(), s32 engineVersion = 1, bool watch = true) {
    toy = &t.addToy("toy");
    EXPECT_TRUE(t.addAnimation("toy.rva", toyAnimation()));
    t.engineVersion = engineVersion;
    EXPECT_TRUE(t.parse(rvtest::makeSkeleton(
        {"MechanicsBase", "MechanicsBaseX16", "ManualAnimationController", "Animation", "Mechanics"},
        std::string(kMechanism) + lines)));
    recorder = rvtest::SignalRecorder::Add(t);
    mode = std::make_unique<rvtest::FakeGameMode>(t, "mode", 10, recorder);
    high = std::make_unique<rvtest::FakeGameMode>(t, "high", 20, recorder);
    m = t.object<MechanicsBase>("m");
    c = t.object<ManualAnimationController>("c");
    c2 = t.object<ManualAnimationController>("c2");
    c->SetOwner(mode->owner());
    c2->SetOwner(high->owner());
    if (watch) recorder->Watch(m);
    t.initialize();
    take();
  }

  float pose() const { return toy->value(0); }
  AnimationPlayer& player() { return *m->GetPlayer(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) t.frame(kFrame);
  }
  // The mechanism's signals since the last take (the game modes' left out).
  Strings take() {
    Strings out;
    for (const std::string& e : recorder->Take()) {
      if (e.rfind("m.", 0) == 0) out.push_back(e);
    }
    return out;
  }
  template <class T>
  void call(VTTarget* object, const char* slot, const T& value) {
    rvtest::TestTable::call(object, slot, value);
  }
  void call(VTTarget* object, const char* slot) { rvtest::TestTable::call(object, slot); }

  rvtest::TestTable t;
  rvtest::TestTable::Toy* toy = nullptr;
  rvtest::SignalRecorder* recorder = nullptr;
  std::unique_ptr<rvtest::FakeGameMode> mode;
  std::unique_ptr<rvtest::FakeGameMode> high;
  MechanicsBase* m = nullptr;
  ManualAnimationController* c = nullptr;
  ManualAnimationController* c2 = nullptr;
};

}  // namespace mechtest
