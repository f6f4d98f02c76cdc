#pragma once
// Engine classes of the game-mode tests: a resource and an interface that
// logs every hook the owners call.
#include "VTArrayPVP.h"
#include "VTBasicPVP.h"
#include "VTObjectPVP.h"
#include "VTRegistration.h"
#include "VTResource.h"
#include "VTResourceInterface.h"
#include "VTResourceOwner.h"

#include "rv/DynamicArray.h"

#include <string>
#include <vector>

namespace restest {

// What the classes below log, in order.
std::vector<std::string>& Log();
std::string NameOf(const VTTarget* t);

// "TestMagnet": a resource; Power (saved run-time state) is what its
// interfaces drive.
class TestMagnet : public VTResourceTarget {
  VT_TARGET(TestMagnet, VTResourceTarget)
  f32* GetPower() { return &m_power; }
  void SetPower(const f32& v) { m_power = v; }
  f32 m_power = 0;
};
VT_OBJECT_PVP(TestMagnetPVP, TestMagnet, "TestMagnet");
using TargetListPVP = VTArrayPVP<VTTarget*, VTObjectPVPVTTarget>;

// "TestInterface": drives its Magnet. Hooks log "<name>.allocate(<res>)",
// ".deallocate(<res>)", ".disable", ".pause(release)", ".continue"; the
// slots setOn and setOff log ".setOn" and ".setOff". While processed it
// counts Frames and adds Strength x dt to the magnet's Power. Partner (any
// object), Backup (an owner) and Targets (an array) are further references.
class TestInterface : public VTResourceInterfaceRo {
  VT_TARGET(TestInterface, VTResourceInterfaceRo)
  TestMagnet** GetMagnet() { return &m_magnet; }
  void SetMagnet(TestMagnet* const& v) { m_magnet = v; }
  VTTarget** GetPartner() { return &m_partner; }
  void SetPartner(VTTarget* const& v) { m_partner = v; }
  VTResourceOwnerBase** GetBackup() { return &m_backup; }
  void SetBackup(VTResourceOwnerBase* const& v) { m_backup = v; }
  Rv::DynamicArray<VTTarget*>* GetTargets() { return &m_targets; }
  void SetTargets(const Rv::DynamicArray<VTTarget*>& v) { m_targets = v; }
  f32* GetStrength() { return &m_strength; }
  void SetStrength(const f32& v) { m_strength = v; }
  s32* GetFrames() { return &m_frames; }
  void SetFrames(const s32& v) { m_frames = v; }

  void Allocate(VTResource* resource) override;
  void Deallocate(VTResource* resource) override;
  void DisableProcess() override;
  void Pause(bool release) override;
  void Continue() override;
  void Process(f32 dt) override;
  void OnsetOn();
  void OnsetOff();

  TestMagnet* m_magnet = nullptr;
  VTTarget* m_partner = nullptr;
  VTResourceOwnerBase* m_backup = nullptr;
  Rv::DynamicArray<VTTarget*> m_targets;
  f32 m_strength = 1;
  s32 m_frames = 0;
};

// "SpyOwner": an owner base that logs "<name>.register(<other>)" for each
// RegisterPause.
class SpyOwner : public VTResourceOwnerBase {
  VT_TARGET(SpyOwner, VTResourceOwnerBase)
  void RegisterPause(VTResourceOwnerBase* other) override { Log().push_back(NameOf(this) + ".register(" + NameOf(other) + ")"); }
};

}  // namespace restest
