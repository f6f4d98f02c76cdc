#pragma once
// Engine classes for the registry tests, declared and registered the way
// every engine class is (see TestClasses.cpp).
#include "Interface.h"
#include "VTBasicPVP.h"
#include "VTRegistration.h"
#include "VTStr.h"
#include "VTTarget.h"
#include "VTUcs2.h"
#include "VTVoid.h"

#include <string>
#include <vector>

namespace enginetest {

class Alarmable : public Interface<Alarmable> {
 public:
  virtual void Alarm() = 0;
};

// A processing base that is not an engine object; its accessors are
// registered by the classes that derive from it.
class Processable {
 public:
  virtual ~Processable() = default;
  bool* GetprocessEnabled() { return &m_processEnabled; }
  void SetprocessEnabled(const bool& on) { m_processEnabled = on; }
  void OnenableProcess() { m_processEnabled = true; }

 protected:
  bool m_processEnabled = false;
};

// "TimerBase": a base-only class.
class TestTimerBase : public VTTarget, public Alarmable {
  VT_TARGET(TestTimerBase, VTTarget)

  f32* GetDuration() { return &m_duration; }
  void SetDuration(const f32& value) { m_duration = value; }
  bool* GetRunning() { return &m_running; }
  virtual void SetRunning(bool running) { m_running = running; }
  void OnStart(const VTVoid&) { m_running = true; }
  void Alarm() override { ++m_alarms; }

  f32 m_duration = -1.0f;
  bool m_running = true;
  int m_alarms = 0;
};

// "Timer": numbered members, text properties, variant sizes, and a
// processing base next to VTTarget.
class TestTimer : public TestTimerBase, public Processable {
  VT_TARGET(TestTimer, TestTimerBase)

  s64* GetStep(int i) { return &m_steps[i]; }
  void SetStep(int i, const s64& value) { m_steps[i] = value; }
  VTStr* GetLabel() { return &m_label; }
  void SetLabel(const VTStr& value) { m_label = value; }
  VTUcs2* GetCaption() { return &m_caption; }
  void SetCaption(const VTUcs2* value) { m_caption = *value; }
  void SetRunning(bool running) override {
    m_running = running;
    ++m_runningSets;
  }
  void OnEnable(u32 i, const bool& on) { m_enabled[i] = on; }
  void OnReset(int i) { m_resets.push_back(i); }

  s64 m_steps[3] = {-1, -1, -1};
  VTStr m_label;
  VTUcs2 m_caption;
  bool m_enabled[2] = {false, false};
  std::vector<int> m_resets;
  int m_runningSets = 0;
};

// "TaskBase" and "Flag": one bool property each, same type and default.
class TestTask : public VTTarget {
  VT_TARGET(TestTask, VTTarget)
  bool* GetActive() { return &m_active; }
  void SetActive(const bool& value) { m_active = value; }
  bool m_active = true;
};

class TestFlag : public VTTarget {
  VT_TARGET(TestFlag, VTTarget)
  bool* GetActive() { return &m_active; }
  void SetActive(const bool& value) { m_active = value; }
  bool m_active = true;
};

// "SpringSet": numbered groups interleaved by property pairs.
class TestSpringSet : public VTTarget {
  VT_TARGET(TestSpringSet, VTTarget)
  f32* GetMass() { return &m_values[0]; }
  void SetMass(const f32& v) { m_values[0] = v; }
  f32* GetSpringAngle_(int i) { return &m_values[1 + i]; }
  void SetSpringAngle_(int i, const f32& v) { m_values[1 + i] = v; }
  f32* GetSpringStrength_(int i) { return &m_values[3 + i]; }
  void SetSpringStrength_(int i, const f32& v) { m_values[3 + i] = v; }
  f32* GetLimitAngle_(int i) { return &m_values[5 + i]; }
  void SetLimitAngle_(int i, const f32& v) { m_values[5 + i] = v; }
  f32* GetLimitBounce_(int i) { return &m_values[7 + i]; }
  void SetLimitBounce_(int i, const f32& v) { m_values[7 + i] = v; }
  f32 m_values[9] = {};
};

// "SpringSetX": a subclass that adds a property and keeps the order.
class TestSpringSetX : public TestSpringSet {
  VT_TARGET(TestSpringSetX, TestSpringSet)
  s32* GetTag() { return &m_tag; }
  void SetTag(const s32& v) { m_tag = v; }
  s32 m_tag = 0;
};

// "Orphan": a follower group whose lead group does not exist.
class TestOrphan : public VTTarget {
  VT_TARGET(TestOrphan, VTTarget)
  s32* GetP(int i) { return &m_values[i]; }
  void SetP(int i, const s32& v) { m_values[i] = v; }
  s32* GetF(int i) { return &m_values[5 + i]; }
  void SetF(int i, const s32& v) { m_values[5 + i] = v; }
  s32 m_values[7] = {};
};

// "PooledTimer": objects from the class pool instead of the engine's blocks.
class TestPooledTimer : public VTTarget, public PooledObject<TestPooledTimer> {
  VT_TARGET(TestPooledTimer, VTTarget)
  using PooledObject<TestPooledTimer>::operator new;
  using PooledObject<TestPooledTimer>::operator delete;

  s32* GetCount() { return &m_count; }
  void SetCount(const s32& v) { m_count = v; }
  s32 m_count = 0;
};

// Classes named for the variant-size rule of class names.
#define ENGINETEST_NAMED_CLASS(Class)    \
  class Class : public VTTarget {        \
    VT_TARGET(Class, VTTarget)           \
  };
ENGINETEST_NAMED_CLASS(TestBlocker)        // "BlockerX", sizes 2, 4
ENGINETEST_NAMED_CLASS(TestLampHandler)    // "LampHandlerX"
ENGINETEST_NAMED_CLASS(TestLampHandler4)   // "LampHandlerX4"
ENGINETEST_NAMED_CLASS(TestMechanics)      // "MechanicsBaseX"
ENGINETEST_NAMED_CLASS(TestDiverter)       // "DiverterX", sizes 3, 6
ENGINETEST_NAMED_CLASS(TestSwitchData)     // "SwitchDataX"
ENGINETEST_NAMED_CLASS(TestLamp)           // "Lamp"
ENGINETEST_NAMED_CLASS(TestXRay)           // "XRay"
#undef ENGINETEST_NAMED_CLASS

// "Recorder": logs its life-cycle calls as "<name>.<step>" into one shared
// log; its reset priority is set at construction from NextResetPriority.
class TestRecorder : public VTTarget {
  VT_TARGET(TestRecorder, VTTarget)
  static inline std::vector<std::string>* log = nullptr;
  static inline u8 nextResetPriority = 128;

  TestRecorder() { m_resetPriority = nextResetPriority; }
  void PreInitialize() override { Note("pre"); }
  void InitializeGeometry() override { Note("geometry"); }
  void DestroyGeometry() override { Note("destroy"); }
  void Initialize() override {
    ++initializeCalls;
    Note("init");
  }
  void PostInitialize() override { Note("post"); }
  void AddToLoadRepository() override { Note("load"); }
  void Reset() override { Note("reset"); }
  void Dump() override { Note("dump"); }
  ~TestRecorder() override { Note("deleted"); }

  void Note(const char* step) {
    if (log) log->push_back(std::string(GetName().data(), static_cast<std::size_t>(GetName().length())) + "." + step);
  }
  int initializeCalls = 0;
};

// "SubRecorder" and "NoIndex": a subclass, and a class kept out of the type
// index.
class TestSubRecorder : public TestRecorder {
  VT_TARGET(TestSubRecorder, TestRecorder)
};
class TestNoIndex : public TestRecorder {
  VT_TARGET(TestNoIndex, TestRecorder)
};

}  // namespace enginetest
