/*
 * Builds the small table the sensor tests play on and turns its play into lists of strings. The
 * constructor adds models and nodes, parses the ball lines with the caller's lines, hooks up the
 * recorder, the fake game mode and the probes, and then initializes, in that order. Tests move
 * balls by writing to the physics balls, run frames and compare what take() or call() returns.
 * Signals and probe callbacks share the recorder's log, so their entries keep the order in which
 * they happened.
 */
#include "SensorTable.h"

#include "Physics/PhysicsBall.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sensortest {

VT_REGISTER(ListenerProbe, "SensorListenerProbe") {}

namespace {

std::string text(const Rv::PureString& s) { return std::string(s.data(), static_cast<size_t>(s.length())); }

}  // namespace

// A probe without a log stays silent. With leaveOnEnter it removes a listener from inside the
// sensor's callback, itself when no victim is set.
void ListenerProbe::EnteredCB(VTSensor* sensor, s32 balls) {
  if (log) log->push_back(text(m_name) + ".EnteredCB(" + text(sensor->GetName()) + "," + std::to_string(balls) + ")");
  if (leaveOnEnter) sensor->RemoveListener(victim ? victim : this);
}

void ListenerProbe::LeftCB(VTSensor* sensor, s32 balls) {
  if (log) log->push_back(text(m_name) + ".LeftCB(" + text(sensor->GetName()) + "," + std::to_string(balls) + ")");
}

const Rv::Point3_float SensorTable::kSwitch(1.0f, 0.0f, 0.0f);
const Rv::Point3_float SensorTable::kLane(1.0f, 0.0f, 0.5f);
const Rv::Point3_float SensorTable::kWire(2.0f, 0.0f, 0.0f);

SensorTable::SensorTable(const std::string& lines, const Options& options) : m_balls(options.balls) {
  t.addBallModel("steel", {});
  t.addNode("default_shadow", Rv::Point3_float(0.0f, 0.0f, 0.0f));
  t.addSphereNode("switch", kSwitch, 0.06f);
  t.addSphereNode("lane", kLane, 0.06f);
  // Node x along the table's x, node y along -z, node z up (the table's y).
  Rv::Matrix_float wire;
  wire.setColumn(0, Rv::Vector3_float(1.0f, 0.0f, 0.0f));
  wire.setColumn(1, Rv::Vector3_float(0.0f, 0.0f, -1.0f));
  wire.setColumn(2, Rv::Vector3_float(0.0f, 1.0f, 0.0f));
  wire.setTranslation(kWire);
  t.addNode("wire", wire);
  std::string skeleton;
  for (int n = 0; n < m_balls; ++n) {
    const std::string id = "b" + std::to_string(n);
    skeleton += id + " = obj(0, \"Ball " + std::to_string(n) + "\")\n" + id + ".index = " + std::to_string(n) +
                "\n" + id + ".Geometry = \"steel\"\n";
  }
  // The order of these names gives the index obj() takes in the caller's lines: 2 is PolySensor, 4
  // SensorInterface.
  EXPECT_TRUE(t.parse(rvtest::makeSkeleton(
      {"Ball", "Sensor", "PolySensor", "WireSensor", "SensorInterface", "SensorListenerProbe"}, skeleton + lines)));
  recorder = rvtest::SignalRecorder::Add(t);
  mode = std::make_unique<rvtest::FakeGameMode>(t, "mode", 10, recorder);
  for (const std::string& name : options.owned) {
    VTSensorInterface* i = t.object<VTSensorInterface>(name.c_str());
    EXPECT_NE(i, nullptr) << name;
    if (i) i->SetOwner(mode->owner());
  }
  if (options.watch) {
    for (const char* type : {"Sensor", "VTSensorInterfaceBase"}) {
      VTTypeManager::Iterator it = t.GetTypeManager().GetIterator(Rv::PureString(type));
      VTTarget* object = nullptr;
      while (it.GetNext(object)) {
        // Probes turn up under VTSensorInterfaceBase as well, but are not watched: they write to
        // the log themselves.
        if (type == std::string("Sensor") || object->GetDesc()->name == Rv::PureString("SensorInterface")) {
          recorder->Watch(object);
        }
        if (object->GetDesc()->name == Rv::PureString("SensorListenerProbe")) {
          static_cast<ListenerProbe*>(object)->log = &recorder->Log();
        }
      }
    }
  }
  t.scene().setGravity(Rv::Vector3_float(0.0f, 0.0f, 0.0f));
  t.initialize();
  // Parking moves every ball away from the switch, and emptying the log lets a test see only its
  // own entries.
  for (int n = 0; n < m_balls; ++n) park(n);
  take();
}

ListenerProbe* SensorTable::probe(const char* name) { return t.object<ListenerProbe>(name); }

void SensorTable::place(int ball, const Rv::Point3_float& position, const Rv::Vector3_float& velocity) {
  Physics::Ball* b = t.physicsBall(ball);
  ASSERT_NE(b, nullptr) << ball;
  b->m_position = position;
  b->m_velocity = velocity;
  b->m_angularVelocity = Rv::Vector3_float();
}

// Spreads the balls in steps of 45 degrees, 0.045 from the centre of the 0.06 switch. Ball 2 lands
// at z + 0.045; balls 8 apart, such as 1 and 9, get the same point.
void SensorTable::putInside(int ball) {
  const float angle = static_cast<float>(ball % 8) * 0.785398163f;
  place(ball, Rv::Point3_float(kSwitch.x + 0.045f * std::cos(angle), kSwitch.y, kSwitch.z + 0.045f * std::sin(angle)));
}

void SensorTable::park(int ball) { place(ball, Rv::Point3_float(-1.0f, 0.0f, 0.1f * static_cast<float>(ball))); }

void SensorTable::setInside(const std::vector<int>& balls) {
  for (int n = 0; n < m_balls; ++n) park(n);
  for (int n : balls) putInside(n);
}

Strings SensorTable::take() {
  Strings all = recorder->Take();
  Strings out;
  for (std::string& entry : all) {
    // A prefix test: the fake mode's own entries are dropped, the rest keep their order.
    if (entry.rfind("mode.", 0) != 0) out.push_back(std::move(entry));
  }
  return out;
}

Strings SensorTable::call(VTTarget* object, const char* slot) {
  take();
  rvtest::TestTable::call(object, slot);
  return take();
}

}  // namespace sensortest
