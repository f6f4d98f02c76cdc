/*
 * Registers the test classes' properties and slots with the engine and turns the interface hooks
 * into entries in one shared log, which tests compare as an exact call sequence. The log is a
 * function-local static, so it outlives each test and has to be cleared between them. Pause and
 * Continue only log, while DisableProcess logs and then runs the base version.
 */
#include "ResourceClasses.h"

namespace restest {

std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

std::string NameOf(const VTTarget* t) {
  return t ? std::string(t->GetName().data(), static_cast<std::size_t>(t->GetName().length())) : "null";
}

VT_REGISTER(TestMagnet, "TestMagnet") { VT_PROP(Power, kVTSavedState); }

VT_REGISTER(TestInterface, "TestInterface") {
  VT_PROP(Magnet, kVTNotSaved);
  VT_PROP(Partner, kVTNotSaved);
  VT_PROP(Backup, kVTNotSaved);
  VT_PROP(Targets, kVTNotSaved);
  VT_PROP(Strength, kVTSaved);
  VT_PROP(Frames, kVTSavedState);
  r.Slot("setOn", &Self::OnsetOn);
  r.Slot("setOff", &Self::OnsetOff);
}

VT_REGISTER(SpyOwner, "SpyOwner") {}

void TestInterface::Allocate(VTResource* resource) {
  Log().push_back(NameOf(this) + ".allocate(" + NameOf(resource->GetVTTarget()) + ")");
}

void TestInterface::Deallocate(VTResource* resource) {
  Log().push_back(NameOf(this) + ".deallocate(" + NameOf(resource->GetVTTarget()) + ")");
}

void TestInterface::DisableProcess() {
  Log().push_back(NameOf(this) + ".disable");
  VTResourceInterfaceRo::DisableProcess();
}

void TestInterface::Pause(bool release) { Log().push_back(NameOf(this) + ".pause(" + (release ? "1" : "0") + ")"); }

void TestInterface::Continue() { Log().push_back(NameOf(this) + ".continue"); }

void TestInterface::Process(f32 dt) {
  ++m_Frames;
  // Frames advances even without a magnet. With Strength at its default 1 and dt 0.25, three calls
  // raise Power by 0.75.
  if (m_Magnet) m_Magnet->SetPower(*m_Magnet->GetPower() + m_Strength * dt);
}

void TestInterface::OnsetOn() { Log().push_back(NameOf(this) + ".setOn"); }

void TestInterface::OnsetOff() { Log().push_back(NameOf(this) + ".setOff"); }

}  // namespace restest
