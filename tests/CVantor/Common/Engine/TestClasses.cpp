/*
 * Describes the test classes to the engine's registry. Each block fills a registrar r with the
 * class's properties and their save flags, slots, signals, variant sizes and versions, under a
 * name that may differ from the C++ one. A subclass block lists only what it adds to its base.
 */
#include "TestClasses.h"

namespace enginetest {

VT_REGISTER(TestTimerBase, "TestTimerBase") {
  r.Abstract();
  VT_PROP(Duration, kVTSaved);
  VT_PROP(Running, kVTSavedState);
  // OnStart writes m_Running directly and bypasses the virtual SetRunning, so starting a TestTimer
  // leaves m_runningSets unchanged.
  r.Slot("Start", &Self::OnStart);
  VT_SIG(alarm);
  r.Implements<Alarmable>("Alarmable");
}

VT_REGISTER(TestTimer, "TestTimer") {
  VT_PROPS(Step, kVTSaved);
  VT_PROP(Label, kVTNotSaved);
  VT_PROP(Caption, kVTSaved);
  VT_PROP(processEnabled, kVTSavedState).Versions(4, 9);
  r.Slot("enableProcess", &Self::OnenableProcess);
  // OnEnable indexes m_enabled with the slot number unchecked, so this count must not exceed the
  // array's two elements.
  r.Slots("Enable", 2, &Self::OnEnable);
  r.Slots("Reset", 2, &Self::OnReset);
  VT_SIGS(out, 2);
  r.SetMultiSizes(2, 4, 8, 12);
  r.Versions(3, 20);
}

VT_REGISTER(TestTask, "TaskBaseX") { VT_PROP(Active, kVTNotSaved); }

VT_REGISTER(TestFlag, "Flag") { VT_PROP(Active, kVTNotSaved); }

VT_REGISTER(TestSpringSet, "SpringSet") {
  VT_PROP(Mass, kVTSaved);
  VT_PROPS(SpringAngle_, kVTSaved);
  VT_PROPS(SpringStrength_, kVTSaved);
  VT_PROPS(LimitAngle_, kVTSaved);
  VT_PROPS(LimitBounce_, kVTSaved);
  // SpringAngle_ leads all three pairings, and the four groups have two elements each, so no index
  // lacks a partner.
  r.GroupProperties("SpringAngle_", "SpringStrength_");
  r.GroupProperties("SpringAngle_", "LimitAngle_");
  r.GroupProperties("SpringAngle_", "LimitBounce_");
}

VT_REGISTER(TestSpringSetX, "SpringSetX") { VT_PROP(Tag, kVTSaved); }

VT_REGISTER(TestOrphan, "Orphan") {
  VT_PROPS(P, kVTSaved);
  VT_PROPS(F, kVTSaved);
  r.GroupProperties("Missing", "F");
  r.Versions(5, 0xFFFFFFFF);
}

VT_REGISTER(TestPooledTimer, "PooledTimer") { VT_PROP(Count, kVTSavedState); }

VT_REGISTER(TestBlocker, "BlockerX") { r.SetMultiSizes(2, 4); }
VT_REGISTER(TestGateHandler, "GateHandlerX") {}
VT_REGISTER(TestGateHandler4, "GateHandlerX4") {}
VT_REGISTER(TestGizmo, "GizmoBaseX") {}
VT_REGISTER(TestSplitter, "SplitterX") { r.SetMultiSizes(3, 6); }
VT_REGISTER(TestSwitchData, "SwitchDataX") {}
VT_REGISTER(TestLamp, "Lamp") {}
VT_REGISTER(TestXRay, "XRay") {}

VT_REGISTER(TestRecorder, "Recorder") {}
VT_REGISTER(TestSubRecorder, "SubRecorder") {}
VT_REGISTER(TestNoIndex, "NoIndex") { r.NoTypeIndex(); }

}  // namespace enginetest
