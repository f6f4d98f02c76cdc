#pragma once
// The tilt tests' table: a TestTable holding, in this object order, the
// flippers "left" and "right" (real "Arm" objects on the bat nodes
// "leftBat" and "rightBat"), the tilt box "box1", the manager "nudge", a
// tiltable probe "tiltProbe" (which logs its TiltDisable and TiltEnable),
// and the tilt box "box2"; the lines given come after them. One log holds,
// in order, the signals of the manager, the boxes and the flippers
// ("<name>.<signal>"), the probe's calls and what the tilt handling changes
// on the table ("table.Nudge(x,y)", "lamps.priority=n", ...; see
// TestTable); a table made with watch false logs nothing (its signals are
// not connected). By default a game runs with one ball on the playfield and
// "BalloutAt" 0, so strong nudges count.
#include "Sensors/Nudge.h"
#include "Sensors/Tiltable.h"

#include "Elements/Arm.h"
#include "Engine/VTRegistration.h"
#include "Logic/Timer.h"
#include "Physics/PhysicsMesh.h"

#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"

#include <memory>
#include <string>
#include <vector>

namespace nudgetest {

using Strings = std::vector<std::string>;

// "TiltableProbe": logs "<name>.TiltDisable" and "<name>.TiltEnable".
class TiltableProbe : public VTTarget, public Tiltable {
  VT_TARGET(TiltableProbe, VTTarget)
  void TiltEnable() override;
  void TiltDisable() override;
  std::vector<std::string>* log = nullptr;
};

class NudgeTable {
 public:
  static constexpr f32 kFrame = 1.0f / 60.0f;

  explicit NudgeTable(const std::string& lines = std::string(), bool watch = true);

  NudgeManager* nudge() { return t.object<NudgeManager>("nudge"); }
  VTArm* arm(const char* name) { return t.object<VTArm>(name); }

  void frame() { t.frame(kFrame); }
  // Frames for that many seconds (rounded to whole frames).
  void run(f32 seconds);
  // A nudge gesture reported in the next frame, and that frame.
  void nudgeFrame(f32 strength, f32 x = 10.0f, f32 y = 30.0f);
  // The log since the last take.
  Strings take() { return recorder->Take(); }
  // Calls the manager's slot.
  void call(const char* slot) { rvtest::TestTable::call(nudge(), slot); }
  // Both flippers answer their power slots: "PowerOn" then "PowerOff" on
  // each, and whether each raised its signals (the log is taken).
  bool flippersWork();

  std::unique_ptr<Physics::Mesh> leftMesh;  // outlive the table
  std::unique_ptr<Physics::Mesh> rightMesh;
  rvtest::TestTable t;
  rvtest::SignalRecorder* recorder = nullptr;
};

}  // namespace nudgetest
