#pragma once
// The sensor tests' table: a TestTable without gravity holding balls that
// rest (or roll) where a test puts them, so that the physics marks the
// sensors they touch. Its model has two sphere nodes for polygon sensors,
// "switch" (radius 6 cm at (1, 0, 0)) and "lane" (the same at (1, 0, 0.5)),
// and a wire node "wire" at (2, 0, 0) whose z axis is the table's y axis
// (up). A ball put "inside" rests on one of eight spots of the switch,
// 4.5 cm from its centre (ball n on spot n % 8); "parked" balls rest far
// from every node. Every sensor and sensor interface is watched by one
// signal recorder, whose log the listener probes also write to.
#include "Sensors/Sensor.h"
#include "Sensors/SensorInterface.h"

#include "support/FakeGameMode.h"
#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"

#include "rv/Vector3.h"

#include <memory>
#include <string>
#include <vector>

namespace sensortest {

using Strings = std::vector<std::string>;

// "SensorListenerProbe": a listener that logs its callbacks as
// "<name>.EnteredCB(<sensor>,<balls>)" and "<name>.LeftCB(...)"; with
// leaveOnEnter it removes `victim` (itself by default) from the sensor
// inside its EnteredCB.
class ListenerProbe : public VTSensorInterfaceBase {
  VT_TARGET(ListenerProbe, VTSensorInterfaceBase)
  void EnteredCB(VTSensor* sensor, s32 balls) override;
  void LeftCB(VTSensor* sensor, s32 balls) override;

  std::vector<std::string>* log = nullptr;
  bool leaveOnEnter = false;
  VTSensorInterfaceBase* victim = nullptr;
};

struct Options {
  int balls = 6;
  // Sensor interfaces whose Owner is the game mode "mode" (priority 10).
  Strings owned;
  // Watch every sensor, interface and probe (the log allocates).
  bool watch = true;
};

class SensorTable {
 public:
  static const Rv::Point3_float kSwitch;
  static const Rv::Point3_float kLane;
  static const Rv::Point3_float kWire;

  // The skeleton lines after the balls; the classes Ball, Sensor,
  // PolySensor, WireSensor, SensorInterface and SensorListenerProbe are
  // type indices 0 to 5.
  explicit SensorTable(const std::string& lines, const Options& options = Options());

  rvtest::TestTable t;
  rvtest::SignalRecorder* recorder = nullptr;
  std::unique_ptr<rvtest::FakeGameMode> mode;

  template <class T>
  T* get(const char* name) {
    return t.object<T>(name);
  }
  VTSensor* sensor(const char* name) { return get<VTSensor>(name); }
  VTSensorInterface* face(const char* name) { return get<VTSensorInterface>(name); }
  ListenerProbe* probe(const char* name);

  // Ball n at rest at the position, on its spot of the switch, or parked.
  void place(int ball, const Rv::Point3_float& position, const Rv::Vector3_float& velocity = Rv::Vector3_float());
  void putInside(int ball);
  void park(int ball);
  // Exactly these balls inside the switch; the others parked.
  void setInside(const std::vector<int>& balls);

  void frame() { t.frame(1.0f / 60.0f); }
  // The log since the last take, without the game mode's own signals.
  Strings take();
  // Calls the object's slot and returns what was logged meanwhile.
  Strings call(VTTarget* object, const char* slot);
  template <class T>
  Strings call(VTTarget* object, const char* slot, const T& value) {
    take();
    rvtest::TestTable::call(object, slot, value);
    return take();
  }

 private:
  int m_balls;
};

}  // namespace sensortest
