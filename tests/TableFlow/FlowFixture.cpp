/*
 * Builds the small world the flow tests run in and tears it down again. The constructor puts an
 * in-memory file system and a recording interface in place of the global ones and stores the
 * generated skeleton under the table's base path; the destructor puts the old ones back. A test
 * then calls make for a bare flow object, or load to take it through its loading steps on one
 * thread.
 */
#include "FlowFixture.h"

#include "Sensors/Sensor.h"

#include "Game/Controller.h"

#include "support/BodyDoubles.h"

namespace flowtest {

// "FlowBallSensor": the launcher's ball house, whose physics part is a test
// sensor (the tables here have no playfield model).
class FlowBallSensor : public VTSensor {
  VT_TARGET(FlowBallSensor, VTSensor)
  FlowBallSensor() : m_sensor(new rvtest::FakeSensor) { SetPhysicsSensor(m_sensor); }

 private:
  rvtest::FakeSensor* m_sensor;  // owned by the sensor
};

VT_REGISTER(FlowBallSensor, "FlowBallSensor") {}

void RecordingPauseMenu::process(float) {
  // Tests the button's state, not a new press, so a launch button already held when the menu opens
  // closes it at the next process.
  if (m_shown && controller.current().m_launchButton != 0) m_shown = false;
}

std::string skeleton(const std::string& leaveOut) {
  static const char* const kClasses[] = {"StickBarrier",    "BallManager",     "CameraManager", "NudgeManager",
                                         "OperatorMenu",    "SettingsHandler", "ScoreBoard",    "TablePyhicsDescriptor",
                                         "FlowBallSensor",  "BallSaver",       "PlungerLauncher"};
  std::string text = "setupTypeTable([\n";
  for (const char* c : kClasses) text += std::string("    \"") + c + "\",\n";
  text += "])\nbd = Test\n";
  for (int i = 0; i < 11; ++i) {
    // Numbers follow the place in kClasses, so a dropped class leaves a gap and the others keep
    // theirs: o8 stays FlowBallSensor and o10 PlungerLauncher for the last line.
    if (leaveOut == kClasses[i]) continue;
    text += "o" + std::to_string(i) + " = obj(" + std::to_string(i) + ", \"o" + std::to_string(i) + "\")\n";
  }
  return text + "o10.ballHouse = o8\n";
}

bool Meeting::arrive() {
  std::unique_lock<std::mutex> lock(m_mutex);
  ++m_arrived;
  // Rounds up to the end of this pair: arrivals 1 and 2 both get 2, arrival 3 gets 4. The count
  // never falls, so a waiter still passes if its partner has already come back for the next frame.
  const s32 target = (m_arrived + 1) / 2 * 2;
  m_condition.notify_all();
  m_condition.wait(lock, [&] { return m_arrived >= target; });
  m_met.fetch_add(1);
  return true;
}

void TestParts::engineCreated(VTTable& table, s32 index) {
  if (meeting) {
    physics[index] = std::make_unique<MeetingPhysics>(meeting);
    table.GetHost()->setStepObserver(physics[index].get());
  }
  if (gate && index == 0) gate->pass();
}

FlowTest::FlowTest() {
  previousFiles = Rv::fileSystem;
  Rv::fileSystem = &files;
  previousInterface = VTInterface::m_Instance;
  VTInterface::m_Instance = &host;
  info.basePath.set(Rv::PureString("tables/flow/"));
  info.contextId = 7;
  skeletonText = skeleton();
  files.addFile(Rv::PureString("tables/flow/game/VT/skeleton_00.py"), skeletonText.data(), s32(skeletonText.size()));
  TableFlow::GameFlowObject_Table::resetNotSignedInBox();
}

FlowTest::~FlowTest() {
  // Must come before the globals are restored, so that the table is torn down with the file system
  // and interface it was loaded with.
  if (flow) {
    flow->destroy();
    flow.reset();
  }
  Rv::fileSystem = previousFiles;
  VTInterface::m_Instance = previousInterface;
}

TableFlow::GameFlowObject_Table& FlowTest::make(s32 gameType) {
  flow = std::make_unique<TableFlow::GameFlowObject_Table>(&parts);
  EXPECT_TRUE(flow->setMetaInfo(info, gameType, Rv::PureString("table.rvm"), Rv::PureString("score.rvm")));
  return *flow;
}

void FlowTest::load(s32 gameType) {
  make(gameType);
  // A failure here returns from load only; the test itself runs on with a flow object that was
  // never initialized.
  ASSERT_EQ(flow->addTo(loads), 0);
  flow->initialize(uploads);
  flow->upload();
  flow->postInitialize();
}

}  // namespace flowtest
