// The table's interfaces are pure: a table (or a double) that leaves out
// one operation does not compile, where it once fell back on a silent
// default. Each case implements every operation of an interface but one
// that had such a default; the tests' neutral doubles and the product's
// implementers are complete.
#include "Ball/StickBarrierServices.h"
#include "Ball/TableServicesInterface.h"
#include "BallManager/StickBarrier.h"
#include "DotMatrix/DMInterface.h"
#include "DotMatrix/MessageBase.h"
#include "DotMatrix/MsgBase.h"
#include "Elements/ElementHostServices.h"
#include "Elements/LampHostServices.h"
#include "Runtime/CameraTableServices.h"
#include "Runtime/VTTable.h"

#include "support/TableServiceDefaults.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// "new T" compiles: T implements every operation it inherits.
template <class T>
concept Makeable = requires { new T; };

// Everything of TableServices but the platform switch.
class TableWithoutPlatform : public TableServices {
 public:
  Rv::DynamicArray<VTBall*>& GetBalls() override;
  void RegisterBall(VTBall&) override;
  u32& GetFreeBalls() override;
  BallManagerServices& GetBallManager() override;
  ControllerServices& GetController() override;
  TableHostServices& GetTable() override;
  Physics::SceneNode* GetSpaceByName(const Rv::PureString&) override;
  f32 GetTimeScale() override;
  s32 GetEngineVersion() override;
  NudgeGesture GetNudgeGesture() override;
  bool GetControllerTilt() override;
  void SetControllerTilt(bool) override;
  void Nudge(f32, f32) override;
  bool IsGameRunning() override;
  s32 GetBalloutAt() override;
  void SetBalloutAt(s32) override;
  s32 GetBallsLeftOnThePlayfield() override;
  s32 GetLaunchSequenceInitiated() override;
  void SaveBallOff() override;
  void SetScoringEnabled(bool) override;
  s32 GetLampPriority() override;
  void SetLampPriority(s32) override;
  void SetLightsDirty() override;
};

// A watchdog without the table's reset of its running value.
class WatchdogWithoutReset : public StickBarrierServices {
 public:
  void ResetBallStickTimer(s64) override {}
  void Process() override {}
  u32 GetLegalBalls() const override { return 0; }
};

// A camera table without its version number.
class CameraTableWithoutVersion : public CameraTableServices {
 public:
  void SetFixedCameraMode(const Rv::PureString&, bool) override;
  void SetSingleBallCameraMode(s32, const Rv::PureString&, const Rv::PureString&, const Rv::PureString&,
                               const Rv::PureString&, const Rv::PureString&, bool) override;
  void SetSixaxisCameraMode(const Rv::PureString&, const Rv::PureString&, const Rv::PureString&,
                            const Rv::PureString&, const Rv::PureString&) override;
  void SetPipOff() override;
  bool IsViewButtonHeld() override;
  bool IsOperatorMenuMode() override;
  s32 GetBallsInGame() override;
  u32 GetLegalSensorBalls() override;
  PermanentStorage* GetCameraStorage() override;
  void AttachToBall(s32, const Rv::PureString&, s32, f32) override;
  void DetachFromBall(s32, const Rv::PureString&) override;
  void DetachFromAllBall(const Rv::PureString&) override;
  bool GetNodeLocalMatrix(const Rv::PureString&, Rv::Matrix_float&) override;
  void SetNodeLocalMatrix(const Rv::PureString&, const Rv::Matrix_float&) override;
  void SetPipCamera(const Rv::PureString&) override;
  s32 GetPipMode() override;
  s32 GetPlatform() override;
  // GetTableVersion left out.
};

// An element host without the point magnets.
class ElementHostWithoutMagnets : public ElementHostServices {
 public:
  bool AddEffector(const Rv::PureString&, Physics::Effector&) override;
  bool AddProcessableBody(const Rv::PureString&, Physics::ProcessableRigidBody&) override;
  Physics::AnimationPlayer* GetPhysicsPlayer(AnimationPlayer&) override;
};

// A lamp host that does not say where its lamp switcher is.
class LampHostWithoutSwitcher : public LampHostServices {};

static_assert(!Makeable<TableWithoutPlatform>);
static_assert(!Makeable<WatchdogWithoutReset>);
static_assert(!Makeable<CameraTableWithoutVersion>);
static_assert(!Makeable<ElementHostWithoutMagnets>);
static_assert(!Makeable<LampHostWithoutSwitcher>);

// The neutral doubles complete what they stand for.
static_assert(Makeable<rvtest::CameraTableDefaults>);
static_assert(Makeable<rvtest::LampHostDefaults>);
static_assert(Makeable<rvtest::TableObjectDefaults>);

// The product's implementers are complete.
static_assert(!std::is_abstract_v<VTTable>);
static_assert(!std::is_abstract_v<StickBarrier>);
static_assert(!std::is_abstract_v<MsgBase>);
static_assert(!std::is_abstract_v<MessageBase>);
static_assert(!std::is_abstract_v<DMInterface>);

TEST(TableInterfaces, ATableThatLeavesOutAnOperationDoesNotCompile) {
  // The checks above run at compile time; a table forgetting one breaks
  // the build of this test.
  SUCCEED();
}

}  // namespace
