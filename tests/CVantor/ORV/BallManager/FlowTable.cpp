/*
 * Turns skeleton text into a table whose signals are recorded, and steps it frame by frame. line()
 * and devices() write the text; the FlowTable constructor parses it, attaches the recorder and,
 * unless told not to, initializes the table. run() then repeats frame() until the table's clock
 * has reached its end time.
 */
#include "FlowTable.h"

#include "Engine/VTBasicPVP.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace flowtest {

VT_REGISTER(FakeBallSensor, "FakeBallSensor") {}

VT_REGISTER(FlagProbe, "FlagProbe") { r.Slot("flag", &Self::Onflag); }

VT_REGISTER(LauncherMaker, "LauncherMaker") {}

void LauncherMaker::Initialize() {
  VTTarget* object = m_engine->AddObject(Rv::PureString("Launcher"), VTStr::Ref("late"), VTStr::Ref("late"), false);
  ASSERT_NE(object, nullptr);
  Launcher* late = static_cast<Launcher*>(object);
  late->SetballHouse(static_cast<VTSensor*>(m_engine->FindObjectByID(Rv::PureString("house"))));
  late->Setballin_sensor(static_cast<VTSensor*>(m_engine->FindObjectByID(Rv::PureString("lane"))));
  late->CheckPreInitialized();
  late->CheckInitialized();
}

std::string line(const std::string& cls, const std::string& id) {
  // The position is the type index: "Ballout" is entry 6, so line("Ballout", "low") gives low =
  // obj(6, "low").
  const auto at = std::find(kTypes.begin(), kTypes.end(), cls);
  EXPECT_NE(at, kTypes.end()) << cls;
  return id + " = obj(" + std::to_string(at - kTypes.begin()) + ", \"" + id + "\")\n";
}

std::string devices(const std::string& saverClass, const std::string& lines) {
  return line("FakeBallSensor", "house") + line("FakeBallSensor", "lane") + line(saverClass, "saver") + lines;
}

FlowTable::FlowTable(const std::string& lines, const std::function<void(FlowTable&)>& before, bool initialize) {
  EXPECT_TRUE(t.parse(rvtest::makeSkeleton(kTypes, lines)));
  // Attached before initialization, so signals raised there are recorded too. The loop below
  // misses objects created later, such as the one LauncherMaker adds.
  recorder = rvtest::SignalRecorder::Add(t);
  for (const char* base : {"BalloutBase", "LauncherBase", "BallSaverBase"}) {
    VTTypeManager::Iterator it = t.GetTypeManager().GetIterator(Rv::PureString(base));
    VTTarget* object = nullptr;
    while (it.GetNext(object)) recorder->Watch(object);
  }
  if (before) before(*this);
  if (initialize) t.initialize();
}

void FlowTable::frame(f32 dt) {
  t.frame(dt);
  if (auto* launcher = static_cast<LauncherBase*>(t.GetTypeManager().GetSingleton(Rv::PureString("LauncherBase")))) {
    launcher->Process(dt);
  } else if (auto* saver =
                 static_cast<BallSaverBase*>(t.GetTypeManager().GetSingleton(Rv::PureString("BallSaverBase")))) {
    saver->Process(dt);
  }
}

void FlowTable::run(f32 seconds) {
  // The end is fixed before the first step; whole frames may overshoot it by a fraction of a
  // frame.
  const f32 end = t.GetTime() + seconds;
  while (t.GetTime() < end) frame();
}

}  // namespace flowtest
