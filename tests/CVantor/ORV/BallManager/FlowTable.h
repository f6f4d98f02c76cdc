#pragma once
// The ball-flow tests' table: a GameTable read from a small text skeleton
// whose type table is kTypes (an object line names its class by position,
// see line()). Every drain, launcher and ball saver's signals are recorded
// as "<name>.<signal>". The sensors are "FakeBallSensor" objects, whose
// ball sets the test sets directly.
#include "BallManager/BallSaver.h"
#include "BallManager/Ballout.h"
#include "BallManager/Launcher.h"
#include "Logic/Timer.h"
#include "Sensors/Sensor.h"

#include "support/BodyDoubles.h"
#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"

#include <functional>
#include <string>
#include <vector>

namespace flowtest {

using Strings = std::vector<std::string>;

// "FakeBallSensor": a sensor whose inside, entered and left sets are set
// by the test (sets()).
class FakeBallSensor : public VTSensor {
  VT_TARGET(FakeBallSensor, VTSensor)
  FakeBallSensor() : m_sets(new rvtest::FakeSensor) { SetPhysicsSensor(m_sets); }
  rvtest::FakeSensor& sets() { return *m_sets; }

 private:
  rvtest::FakeSensor* m_sets;  // owned by the sensor
};

// "FlagProbe": its slot "flag" takes any signal and records the bool the
// signal carried.
class FlagProbe : public VTTarget {
  VT_TARGET(FlagProbe, VTTarget)
  void Onflag(const VTVoid* value) { flags.push_back(*reinterpret_cast<const bool*>(value)); }
  std::vector<bool> flags;
};

// "LauncherMaker": at its Initialize it adds the Launcher "late" (ball
// house "house", ball-in sensor "lane") and initializes it there, inside
// the engine's Initialize pass.
class LauncherMaker : public VTTarget {
  VT_TARGET(LauncherMaker, VTTarget)
  void Initialize() override;
};

// The classes of the skeletons, by type index.
inline const Strings kTypes = {"FakeBallSensor", "BallSaver",   "BallSaverNG",  "PlungerLauncher",
                               "PlungerLauncer_preNG", "Launcher", "Ballout", "BalloutBase",
                               "OwnedBallout", "LauncherMaker", "FlagProbe"};

// "<id> = obj(<index of cls>, \"<id>\")": the object's id is its name.
std::string line(const std::string& cls, const std::string& id);

// A ball house "house", a plunger-lane sensor "lane" and a saver "saver"
// of the class, with the extra lines.
std::string devices(const std::string& saverClass, const std::string& lines);

struct FlowTable {
  // before runs after the skeleton is read, before the table's
  // initialization (not run when initialize is false).
  explicit FlowTable(const std::string& lines, const std::function<void(FlowTable&)>& before = nullptr,
                     bool initialize = true);

  template <class T>
  T* get(const char* name) {
    return t.object<T>(name);
  }
  rvtest::FakeSensor& sensor(const char* name) { return get<FakeBallSensor>(name)->sets(); }
  // The recorded signals since the last call.
  Strings signals() { return recorder->Take(); }
  // One frame of the table, then (as the ball manager does while a game
  // runs) the launcher's or else the saver's frame.
  void frame(f32 dt = 1.0f / 60.0f);
  // Frames until the seconds have passed.
  void run(f32 seconds);

  rvtest::GameTable t;
  rvtest::SignalRecorder* recorder = nullptr;
};

}  // namespace flowtest
