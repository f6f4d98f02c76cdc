#pragma once
// Engine classes for the registry tests, declared and registered the way
// every engine class is (see TestClasses.cpp).
#include "Engine/Interface.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include <string>
#include <vector>

namespace enginetest {

class Alarmable : public Interface<Alarmable> {
 public:
  virtual void Alarm() = 0;
};

// A processing base that is not an engine object; its field is registered
// by the classes that derive from it.
class Processable {
 public:
  virtual ~Processable() = default;
  VT_FIELD(bool, processEnabled, true)
  void OnenableProcess() { m_processEnabled = true; }
};

// "TestTimerBase": a base-only class. Running has a virtual setter of its own.
class TestTimerBase : public VTTarget, public Alarmable {
  VT_TARGET(TestTimerBase, VTTarget)
  VT_FIELD(f32, Duration, 1.0f)
  VT_FIELD_GET(bool, Running)
  VT_SIGNAL(VTVoid, alarm)

  virtual void SetRunning(bool running) { m_Running = running; }
  void OnStart(const VTVoid&) { m_Running = true; }
  void Alarm() override { ++m_alarms; }

  int m_alarms = 0;
};

// "TestTimer": numbered members, text properties, variant sizes, and a
// processing base next to VTTarget.
class TestTimer : public TestTimerBase, public Processable {
  VT_TARGET(TestTimer, TestTimerBase)
  VT_FIELDS(s64, Step, 3, 10)
  VT_FIELD(VTStr, Label, "none")
  VT_FIELD_GET(VTUcs2, Caption, "Hi")
  VT_SIGNALS(s64, out)

  void SetCaption(const VTUcs2* value) { m_Caption = *value; }
  void SetRunning(bool running) override {
    m_Running = running;
    ++m_runningSets;
  }
  void OnEnable(u32 i, const bool& on) { m_enabled[i] = on; }
  void OnReset(int i) { m_resets.push_back(i); }

  bool m_enabled[2] = {false, false};
  std::vector<int> m_resets;
  int m_runningSets = 0;
};

// "TaskBaseX" and "Flag": one bool property each, same type and default.
class TestTask : public VTTarget {
  VT_TARGET(TestTask, VTTarget)
  VT_FIELD(bool, Active, false)
};

class TestFlag : public VTTarget {
  VT_TARGET(TestFlag, VTTarget)
  VT_FIELD(bool, Active, false)
};

// "SpringSet": numbered groups interleaved by property pairs.
class TestSpringSet : public VTTarget {
  VT_TARGET(TestSpringSet, VTTarget)
  VT_FIELD(f32, Mass)
  VT_FIELDS(f32, SpringAngle_, 2)
  VT_FIELDS(f32, SpringStrength_, 2)
  VT_FIELDS(f32, LimitAngle_, 2)
  VT_FIELDS(f32, LimitBounce_, 2)
};

// "SpringSetX": a subclass that adds a property and keeps the order.
class TestSpringSetX : public TestSpringSet {
  VT_TARGET(TestSpringSetX, TestSpringSet)
  VT_FIELD(s32, Tag)
};

// "Orphan": a follower group whose lead group does not exist.
class TestOrphan : public VTTarget {
  VT_TARGET(TestOrphan, VTTarget)
  VT_FIELDS(s32, P, 5)
  VT_FIELDS(s32, F, 2)
};

// "PooledTimer": objects from the class pool instead of the engine's blocks.
class TestPooledTimer : public VTTarget, public PooledObject<TestPooledTimer> {
  VT_TARGET(TestPooledTimer, VTTarget)
  using PooledObject<TestPooledTimer>::operator new;
  using PooledObject<TestPooledTimer>::operator delete;

  VT_FIELD(s32, Count, 4)
};

// Classes named for the variant-size rule of class names.
#define ENGINETEST_NAMED_CLASS(Class)    \
  class Class : public VTTarget {        \
    VT_TARGET(Class, VTTarget)           \
  };
ENGINETEST_NAMED_CLASS(TestBlocker)        // "BlockerX", sizes 2, 4
ENGINETEST_NAMED_CLASS(TestGateHandler)    // "GateHandlerX"
ENGINETEST_NAMED_CLASS(TestGateHandler4)   // "GateHandlerX4"
ENGINETEST_NAMED_CLASS(TestGizmo)         // "GizmoBaseX"
ENGINETEST_NAMED_CLASS(TestSplitter)       // "SplitterX", sizes 3, 6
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
