/*
 * Registers the engine classes of the registry tests, giving them known descriptions to check.
 * Between them the blocks use an abstract base with an interface, numbered members, grouped
 * properties, variant sizes, version ranges and a class without a type index; the behaviour stays
 * in the header.
 */
#include "TestClasses.h"

namespace enginetest {

VT_REGISTER(TestTimerBase, "TimerBase") {
  r.Abstract();
  // The member starts at -1, so an applied default of 1 can be told from an untouched object.
  VT_PROPERTY(Duration, VTFloatPVP, 2, 1.0f);
  VT_PROPERTY(Running, VTBoolPVP, 3);
  r.Slot("Start", &Self::OnStart, "VTVoid");
  r.Signal("alarm", "VTVoid");
  r.Implements<Alarmable>("Alarmable");
}

VT_REGISTER(TestTimer, "Timer") {
  VT_PROPERTIES(Step, 3, VTInt64PVP, 2, 10);
  VT_PROPERTY(Label, VTStringPVP, 0, "none");
  VT_PROPERTY(Caption, VTUcs2PVP, 2, "Hi");
  VT_PROPERTY(processEnabled, VTBoolPVP, 3, true).Versions(4, 9);
  // This slot and the processEnabled accessors come from Processable, which is no VTTarget and
  // registers nothing itself.
  r.Slot("enableProcess", &Self::OnenableProcess, "VTVoid");
  r.Slots("Enable", 2, &Self::OnEnable, "bool");
  r.Slots("Reset", 2, &Self::OnReset, "VTVoid");
  r.Signals("out", 2, "Rv::s64");
  r.SetMultiSizes(2, 4, 8, 12);
  r.Versions(3, 20);
}

VT_REGISTER(TestTask, "TaskBase") { VT_PROPERTY(Active, VTBoolPVP, 0, false); }

VT_REGISTER(TestFlag, "Flag") { VT_PROPERTY(Active, VTBoolPVP, 0, false); }

// Mass takes m_values[0] and the four pairs start at 1, 3, 5 and 7, filling all nine elements.
VT_REGISTER(TestSpringSet, "SpringSet") {
  VT_PROPERTY(Mass, VTFloatPVP, 2);
  VT_PROPERTIES(SpringAngle_, 2, VTFloatPVP, 2);
  VT_PROPERTIES(SpringStrength_, 2, VTFloatPVP, 2);
  VT_PROPERTIES(LimitAngle_, 2, VTFloatPVP, 2);
  VT_PROPERTIES(LimitBounce_, 2, VTFloatPVP, 2);
  r.GroupProperties("SpringAngle_", "SpringStrength_");
  r.GroupProperties("SpringAngle_", "LimitAngle_");
  r.GroupProperties("SpringAngle_", "LimitBounce_");
}

VT_REGISTER(TestSpringSetX, "SpringSetX") { VT_PROPERTY(Tag, VTIntPVP, 2); }

VT_REGISTER(TestOrphan, "Orphan") {
  VT_PROPERTIES(P, 5, VTIntPVP, 2);
  // F's accessors add 5 to the index, so P's five values and F's two fill m_values without
  // overlapping.
  r.Properties("F", 2, &Self::GetF, &Self::SetF, VT_PROVIDER(VTIntPVP), 2);
  r.GroupProperties("Missing", "F");
  r.Versions(5, 0xFFFFFFFF);
}

VT_REGISTER(TestPooledTimer, "PooledTimer") { VT_PROPERTY(Count, VTIntPVP, 3, 4); }

VT_REGISTER(TestBlocker, "BlockerX") { r.SetMultiSizes(2, 4); }
VT_REGISTER(TestLampHandler, "LampHandlerX") {}
VT_REGISTER(TestLampHandler4, "LampHandlerX4") {}
VT_REGISTER(TestMechanics, "MechanicsBaseX") {}
VT_REGISTER(TestDiverter, "DiverterX") { r.SetMultiSizes(3, 6); }
VT_REGISTER(TestSwitchData, "SwitchDataX") {}
VT_REGISTER(TestLamp, "Lamp") {}
VT_REGISTER(TestXRay, "XRay") {}

VT_REGISTER(TestRecorder, "Recorder") {}
VT_REGISTER(TestSubRecorder, "SubRecorder") {}
VT_REGISTER(TestNoIndex, "NoIndex") { r.NoTypeIndex(); }

}  // namespace enginetest
