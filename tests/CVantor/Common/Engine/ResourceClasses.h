#pragma once
// Engine classes of the game-mode tests: a resource and an interface that
// logs every hook the owners call.
#include "Engine/VTArrayPVP.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResource.h"
#include "Engine/VTResourceInterface.h"
#include "Engine/VTResourceOwner.h"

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
  VT_FIELD(f32, Power)
};
VT_OBJECT_PVP(TestMagnetPVP, TestMagnet, "TestMagnet");

// "TestInterface": drives its Magnet. Hooks log "<name>.allocate(<res>)",
// ".deallocate(<res>)", ".disable", ".pause(release)", ".continue"; the
// slots setOn and setOff log ".setOn" and ".setOff". While processed it
// counts Frames and adds Strength x dt to the magnet's Power. Partner (any
// object), Backup (an owner) and Targets (an array) are further references.
class TestInterface : public VTResourceInterfaceRo {
  VT_TARGET(TestInterface, VTResourceInterfaceRo)
  VT_FIELD(TestMagnet*, Magnet, nullptr)
  VT_FIELD(VTTarget*, Partner, nullptr)
  VT_FIELD(VTResourceOwnerBase*, Backup, nullptr)
  VT_FIELD(Rv::DynamicArray<VTTarget*>, Targets)
  VT_FIELD(f32, Strength, 1.0f)
  VT_FIELD(s32, Frames)

  void Allocate(VTResource* resource) override;
  void Deallocate(VTResource* resource) override;
  void DisableProcess() override;
  void Pause(bool release) override;
  void Continue() override;
  void Process(f32 dt) override;
  void OnsetOn();
  void OnsetOff();
};

// "SpyOwner": an owner base that logs "<name>.register(<other>)" for each
// RegisterPause.
class SpyOwner : public VTResourceOwnerBase {
  VT_TARGET(SpyOwner, VTResourceOwnerBase)
  void RegisterPause(VTResourceOwnerBase* other) override { Log().push_back(NameOf(this) + ".register(" + NameOf(other) + ")"); }
};

}  // namespace restest
