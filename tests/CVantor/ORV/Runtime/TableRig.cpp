/*
 * Builds a table engine from a generated text skeleton and lets a test run it frame by frame. The
 * constructor redirects the process-wide log, interface and file system to the rig before it
 * creates the table, and the destructor undoes this once the table is gone. Object lines and the
 * skeleton's type table are made from one class list, so an object's class number is its index in
 * that list. Probes and recording singletons write through Note to the live rig's log, which a
 * test empties with take() between steps.
 */
#include "TableRig.h"

#include "Sensors/Sensor.h"

#include "support/BodyDoubles.h"
#include "support/TableDoubles.h"

#include "Engine/VTBasicPVP.h"

#include "support/MaterialDoubles.h"

#include "lib/ModelWriter.h"

#include "rv/LoadRepository.h"
#include "rv/MemoryInputStream.h"
#include "rv/TypeInfo.h"

#include <gtest/gtest.h>

namespace tabletest {

// Returns a reference to the pointer so that a rig can install its own log and clear it again.
// Rigs must not overlap: the destructor sets the pointer to null and does not bring back an
// earlier rig's log.
std::vector<std::string>*& Log() {
  static std::vector<std::string>* log = nullptr;
  return log;
}

// Entries are dropped while no rig is alive, so a recording object may be used outside a rig.
void Note(const std::string& entry) {
  if (Log()) Log()->push_back(entry);
}

// The number comes from the queue type given at registration, not from the class name: QueueProbe5
// logs "q5" because it is registered with type 5.
void QueueStepProbe::Process(f32) { Note("q" + std::to_string(GetProcessableType())); }

// Logs the object's name rather than its queue: a QueueProbe5 created as "controls" logs
// "reset.controls".
void QueueStepProbe::Reset() {
  VTProcessableTarget::Reset();
  Note("reset." + rvtest::toString(GetName()));
}

// A test can set answer to false to see what the table does when its camera manager returns false.
bool RecCameraManager::Process() {
  Note("camera");
  return answer;
}

// "RigBallSensor": a sensor whose physics part is a test sensor (the
// launcher's ball house).
class RigBallSensor : public VTSensor {
  VT_TARGET(RigBallSensor, VTSensor)
  RigBallSensor() : m_sets(new rvtest::FakeSensor) { SetPhysicsSensor(m_sets); }

 private:
  rvtest::FakeSensor* m_sets;  // owned by the sensor
};

// Holds what the numbered probes share. Processing is on by default, so a probe needs no property
// line in the skeleton to be run; the base is abstract, and skeletons name the numbered classes.
VT_REGISTER(QueueStepProbe, "QueueStepProbe") {
  VT_PROP_DEFAULT(processEnabled, kVTSaved, true);
  VT_PROP_DEFAULT(originalProcessEnabled, kVTSavedState, true);
  r.Abstract();
}
// Keep the type equal to the number in the class name, since tests tell the queues apart by the
// logged number.
VT_REGISTER(QueueProbe0, "QueueProbe0") { r.Queue(VTProcessableType(0)); }
VT_REGISTER(QueueProbe1, "QueueProbe1") { r.Queue(VTProcessableType(1)); }
VT_REGISTER(QueueProbe2, "QueueProbe2") { r.Queue(VTProcessableType(2)); }
VT_REGISTER(QueueProbe3, "QueueProbe3") { r.Queue(VTProcessableType(3)); }
VT_REGISTER(QueueProbe4, "QueueProbe4") { r.Queue(VTProcessableType(4)); }
VT_REGISTER(QueueProbe5, "QueueProbe5") { r.Queue(VTProcessableType(5)); }
VT_REGISTER(QueueProbe6, "QueueProbe6") { r.Queue(VTProcessableType(6)); }
VT_REGISTER(QueueProbe7, "QueueProbe7") { r.Queue(VTProcessableType(7)); }
VT_REGISTER(QueueProbe8, "QueueProbe8") { r.Queue(VTProcessableType(8)); }
VT_REGISTER(RecCameraManager, "RecCameraManager") {}
VT_REGISTER(RecOperatorMenu, "RecOperatorMenu") {}
VT_REGISTER(RecSettingsHandler, "RecSettingsHandler") {}
VT_REGISTER(RecStickBarrier, "RecStickBarrier") {}
VT_REGISTER(RecNudgeManager, "RecNudgeManager") {}
VT_REGISTER(RigBallSensor, "RigBallSensor") {}
VT_REGISTER(RigDisplayProbe, "RigDisplayProbe") {}
VT_REGISTER(RigSampleProbe, "RigSampleProbe") {}

SfxInstance RigSampleProbe::Play() {
  Note(rvtest::toString(GetName()) + ".play");
  return {};
}

// The run flag is cleared before On(), so each reset switches the probe on from the same state,
// whatever an earlier run left behind.
void RigDisplayProbe::Reset() {
  DMInterfaceBase::Reset();
  SetRun(false);
  On();
}

// A class's position here is its number in the object lines. Obj looks the number up by name and
// the constructor passes this same list to the skeleton, so new classes can be added without
// touching existing tests.
const std::vector<std::string>& RigClasses() {
  static const std::vector<std::string> classes = {
      "RecStickBarrier", "BallManager",  "RecCameraManager", "RecNudgeManager", "RecOperatorMenu",
      "RecSettingsHandler", "ScoreBoard", "TablePyhicsDescriptor", "RigBallSensor", "BallSaver",
      "PlungerLauncher", "QueueProbe0", "QueueProbe1", "QueueProbe2", "QueueProbe3",
      "QueueProbe4", "QueueProbe5", "QueueProbe6", "QueueProbe7", "QueueProbe8",
      "DelayedCallVOID", "Vacuum", "MaterialPhysicsDescriptor", "Ball", "RigDisplayProbe",
      "RigSampleProbe", "GrouppedSampleInterface", "Light",
      // The controller objects and their pressure limit.
      "VTControllerInterface", "FloatNumber", "OwnedControllerInterface", "ResourceOwner",
      "DEBUG_Stick_Interface", "ControlMethod",
      // The table's service objects.
      "TableNudgeInterface", "DotMatrixHandler", "TableSettingsInterface", "LegalStateChecker",
      "AchievementAndTrophyBox", "HighScoreInterface", "DefaultHighScoreTable", "HowToPlayInterface", "SysEvent",
      "OnScreenButtons",
      // The debugging tools.
      "DebugKeys", "TableDebugInterface",
      // The real camera manager and a camera.
      "CameraManager", "Camera",
      // The operator menu's root and elements.
      "OperatorMenu", "GUIMenu", "GUIEntry", "ReplicatorFocus",
      // An audit and its counting interface (the settings handler's groups).
      "BookingINT", "BookingInterface_INT",
      // The host's golden frames: a node following a ball, and the lamp
      // tester with its flash program.
      "BallTracking", "Flash", "GUILightTester",
      // The real settings handler, an adjustment, a rule value it sets and
      // the adjustments' folder.
      "SettingsHandler", "Setting", "IntNumber", "GUIItemFolder"};
  return classes;
}

// Obj("BallManager", "bm") finds index 1 and gives the line bm = obj(1, "bm"). A class that is not
// listed fails the running test with its name, but does not stop it: the line is still returned,
// with the index one past the end.
std::string Obj(const std::string& cls, const std::string& id) {
  const std::vector<std::string>& classes = RigClasses();
  size_t index = 0;
  while (index < classes.size() && classes[index] != cls) ++index;
  EXPECT_LT(index, classes.size()) << cls;
  return id + " = obj(" + std::to_string(index) + ", \"" + id + "\")\n";
}

// A name in leaveOut matches either the class or the id. Leaving one out lets a test put its own
// object under that id, as Singletons({"menu"}) followed by Obj("OperatorMenu", "menu") does.
std::string Singletons(const std::vector<std::string>& leaveOut) {
  struct Entry {
    const char* cls;
    const char* id;
  };
  const Entry entries[] = {{"RecStickBarrier", "stick"},    {"BallManager", "bm"},
                           {"RecCameraManager", "camera"},  {"RecNudgeManager", "nudge"},
                           {"RecOperatorMenu", "menu"},     {"RecSettingsHandler", "settings"},
                           {"ScoreBoard", "score"},         {"TablePyhicsDescriptor", "physics"}};
  // The launcher and its two helpers are written whatever leaveOut says. The house line comes
  // before the assignment that refers to it.
  std::string lines = Obj("RigBallSensor", "house") + Obj("BallSaver", "saver") + Obj("PlungerLauncher", "launcher") +
                      "launcher.ballHouse = house\n";
  for (const Entry& e : entries) {
    bool skip = false;
    for (const std::string& name : leaveOut) skip = skip || name == e.cls || name == e.id;
    if (!skip) lines += Obj(e.cls, e.id);
  }
  return lines;
}

// The globals are saved and replaced before the table is created. Pass false for initialize when a
// test must load a playfield or change info first, and call initialize() afterwards.
TableRig::TableRig(const std::string& lines, ORVMultiplayerMode mode, bool initialize) {
  Log() = &log;
  previousInterface = VTInterface::m_Instance;
  VTInterface::m_Instance = &host;
  previousFiles = Rv::fileSystem;
  Rv::fileSystem = &files;
  info.basePath.set(Rv::PureString("tables/rig/"));
  skeleton = rvtest::makeSkeleton(RigClasses(), lines);
  // The path is info.basePath followed by "game/VT/skeleton_00.py", so the two must change
  // together.
  files.addFile(Rv::PureString("tables/rig/game/VT/skeleton_00.py"), skeleton.data(), s32(skeleton.size()));
  table = std::make_unique<VTTable>(&info, mode, 1, &env);
  // The parameter hides the method of the same name, hence this->.
  if (initialize) this->initialize();
}

// The device, the repository and the model names are handed over before Initialize, which loads
// with them. A test that needs a step between these calls has to make them itself.
void TableRig::initialize() {
  table->SetDotMatrixDevice(&device);
  table->SetLoadRepository(&loads, Rv::PureString("gui/"));
  table->AddToLoadRepository(Rv::PureString("table.rvm"), Rv::PureString("score.rvm"));
  table->Initialize();
}

bool TableRig::loadPlayfield(const std::string& modelText) {
  return loadModel(table->GetHost()->playfield(), modelText);
}

// The local repository hides the rig's member of the same name, so this model is not added to the
// rig's own loads. The text is a single bare node.
bool TableRig::loadBallModel(const std::string& name) {
  Rv::LoadRepository loads;
  return loadModel(table->GetHost()->addModelRepository(loads, Rv::PureString(name.data(), s32(name.size())))[0],
                   "node ball {\n}\n");
}

// Turns the text into model bytes in memory and reads them back through the target's normal load.
// Text that cannot be parsed or written also fails the test with the error; a load that is refused
// is reported by the return value alone.
bool TableRig::loadModel(Rv::Loadable& target, const std::string& modelText) {
  rvtest::registerTestMaterial();
  Rv::TypeInfo::update();
  RvTools::ModelDescription model;
  std::string error;
  // Stands in for reading mesh files: whatever path is asked for, it supplies one triangle with
  // material m.
  auto read = [](const std::string&, std::string& bytes) {
    bytes = "v 0 0 0\nv 1 0 0\nv 0 0 1\nusemtl m\nf 1 2 3\n";
    return true;
  };
  std::vector<u8> bytes;
  if (!RvTools::parseModelText(modelText, read, model, error) || !RvTools::writeModel(model, bytes, error)) {
    ADD_FAILURE() << error;
    return false;
  }
  Rv::MemoryInputStream in(bytes.data(), s32(bytes.size()));
  return target.loadableLoad(Rv::PureString("rig.rvm"), in, nullptr);
}

// The table is shut down and destroyed while the rig's file system, interface and log are still in
// place, because its objects may use them on the way out. Restoring the globals first would send
// those calls elsewhere.
TableRig::~TableRig() {
  if (table) table->Shutdown();
  table.reset();
  Rv::fileSystem = previousFiles;
  VTInterface::m_Instance = previousInterface;
  Log() = nullptr;
}

// Swapping hands over the entries and leaves the log empty, so the next call returns just what was
// logged since. Tests also call it to throw away entries from setup.
std::vector<std::string> TableRig::take() {
  std::vector<std::string> out;
  out.swap(log);
  return out;
}

}  // namespace tabletest
