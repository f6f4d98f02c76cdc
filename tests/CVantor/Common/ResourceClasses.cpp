/*
 * Registers the test classes with the engine and gives the interface hooks that append one line
 * each to a single shared log. That log lives as long as the process, so entries of an earlier
 * test stay until someone clears it. Hooks name objects through NameOf, and lines appear in call
 * order.
 */
#include "ResourceClasses.h"

namespace restest {

std::vector<std::string>& Log() {
  // Built on the first call, so it is usable whatever the order of static initialization.
  static std::vector<std::string> log;
  return log;
}

std::string NameOf(const VTTarget* t) {
  return t ? std::string(t->GetName().data(), static_cast<std::size_t>(t->GetName().length())) : "null";
}

VT_REGISTER(TestMagnet, "TestMagnet") { VT_PROPERTY(Power, VTFloatPVP, 3); }

VT_REGISTER(TestInterface, "TestInterface") {
  VT_PROPERTY(Magnet, TestMagnetPVP, 0);
  VT_PROPERTY(Partner, VTObjectPVPVTTarget, 0);
  VT_PROPERTY(Backup, VTObjectPVPResourceOwnerBase, 0);
  VT_PROPERTY(Targets, TargetListPVP, 0);
  VT_PROPERTY(Strength, VTFloatPVP, 2, 1.0f);
  VT_PROPERTY(Frames, VTIntPVP, 3);
  r.Slot("setOn", &Self::OnsetOn, "VTVoid");
  r.Slot("setOff", &Self::OnsetOff, "VTVoid");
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
  // The log entry is written before the base class does its part.
  VTResourceInterfaceRo::DisableProcess();
}

void TestInterface::Pause(bool release) { Log().push_back(NameOf(this) + ".pause(" + (release ? "1" : "0") + ")"); }

void TestInterface::Continue() { Log().push_back(NameOf(this) + ".continue"); }

void TestInterface::Process(f32 dt) {
  ++m_frames;
  // Without a magnet the frame still counts; Strength 2 and dt 0.5 add 1 to Power.
  if (m_magnet) m_magnet->m_power += m_strength * dt;
}

void TestInterface::OnsetOn() { Log().push_back(NameOf(this) + ".setOn"); }

void TestInterface::OnsetOff() { Log().push_back(NameOf(this) + ".setOff"); }

}  // namespace restest
