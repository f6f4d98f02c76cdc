#pragma once
// Test processes and a fixture that drives gProcessManager on a fake clock.
#include "Process/PlatformLib/Process.h"
#include "Process/PlatformLib/ProcessManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace processtest {

using PlatformLib::eProcessState;
using PlatformLib::Process;
using PlatformLib::RCOReference;

// One hook call: its name, the state it ran in and the state before.
struct HookCall {
  std::string hook;
  eProcessState state;
  eProcessState prev;
  bool operator==(const HookCall&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const HookCall& c) {
  return out << c.hook << "(" << int(c.state) << "," << int(c.prev) << ")";
}

// A process that records its hook calls. Each hook answers through its
// function when one is set, else true (the base behaviour).
class RecordingProcess : public Process {
 public:
  using Hook = std::function<bool(RecordingProcess&, double)>;

  explicit RecordingProcess(bool registerNow = true, const char* name = "RecordingProcess")
      : Process(name, registerNow) {}

  bool OnStart(double dt) override { return call("start", onStart, dt); }
  bool OnWork(double dt) override { return call("work", onWork, dt); }
  bool OnCancel(double dt) override { return call("cancel", onCancel, dt); }
  bool OnStop(double dt) override { return call("stop", onStop, dt); }
  void OnFinished() override { calls.push_back({"finished", m_State, m_PrevState}); }

  int count(const std::string& hook) const {
    int n = 0;
    for (const HookCall& c : calls) n += c.hook == hook ? 1 : 0;
    return n;
  }
  std::vector<std::string> hooks() const {
    std::vector<std::string> names;
    for (const HookCall& c : calls) names.push_back(c.hook);
    return names;
  }

  void setRestartable(bool restartable) { m_Restartable = restartable; }

  Hook onStart, onWork, onCancel, onStop;
  std::vector<HookCall> calls;
  std::vector<double> steps;

 private:
  bool call(const char* hook, Hook& f, double dt) {
    calls.push_back({hook, m_State, m_PrevState});
    steps.push_back(dt);
    return f ? f(*this, dt) : true;
  }
};

inline RecordingProcess::Hook returns(bool value) {
  return [value](RecordingProcess&, double) { return value; };
}

inline double& fakeNow() {
  static double now = 0.0;
  return now;
}
inline double fakeUptime() { return fakeNow(); }

// Runs the manager on the fake clock; every process a test keeps in
// `held` is unregistered at the end, and the manager must then be empty.
class ProcessFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformLib::gProcessManager.SetUptimeSource(&fakeUptime);
    fakeNow() = PlatformLib::gProcessManager.GetLastUptime();
    ASSERT_EQ(PlatformLib::gProcessManager.GetProcessCount(), 0);
    ASSERT_EQ(PlatformLib::gProcessManager.GetNewProcessCount(), 0);
  }
  void TearDown() override {
    for (RCOReference<Process>& p : held) p->Unregister();
    held.clear();
    EXPECT_EQ(PlatformLib::gProcessManager.GetProcessCount(), 0);
    EXPECT_EQ(PlatformLib::gProcessManager.GetNewProcessCount(), 0);
    PlatformLib::gProcessManager.SetUptimeSource(nullptr);
  }

  // Advances the fake clock by dt and runs one update.
  void step(double dt) {
    fakeNow() += dt;
    PlatformLib::gProcessManager.Update();
  }

  template <class T>
  T* hold(T* p) {
    held.push_back(RCOReference<Process>(p));
    return p;
  }

  RecordingProcess* recorder(bool registerNow = true) { return hold(new RecordingProcess(registerNow)); }

  std::vector<RCOReference<Process>> held;
};

}  // namespace processtest
