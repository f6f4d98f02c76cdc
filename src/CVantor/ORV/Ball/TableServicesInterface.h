#pragma once
// What the ball objects need of the table they run in: the table engine
// (VTTable) with its ball list and free-ball set, its table host
// (TableHostServices), its ball manager (BallManagerServices) and its
// controller (ControllerServices).
//
// The table engine sets its interfaces on the engine once, as it is made
// (VTEngine::Services), and an object reaches one with X::Of(engine), a
// look-up by type without a cast: null for an engine that is not a table,
// and the objects then leave the balls alone. Every object names a ball by
// its number; FindBall and FindPhysicsBall answer null for a number that
// names no ball (slots given such a number do nothing).
#include "Ball/BallManagerServices.h"
#include "Ball/BallNumbers.h"
#include "Ball/ControllerServices.h"
#include "Ball/TableHostServices.h"

#include "Engine/VTEngine.h"
#include "Engine/VTStr.h"
#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsSceneNode.h"

#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/Types.h"

class VTBall;

class TableServices {
 public:
  // The services of the engine's table; null when the engine is none or
  // not a table.
  static TableServices* Of(VTEngine* engine) { return engine ? engine->Services().Get<TableServices>() : nullptr; }

  // VTBall references by ball number; entries may be null.
  virtual Rv::DynamicArray<VTBall*>& GetBalls() = 0;
  // Enters the ball in the ball list; a ball without a number takes the
  // smallest free one (an empty entry, or the list's length).
  virtual void RegisterBall(VTBall& ball) = 0;
  // Bit n set while ball n is not captured.
  virtual u32& GetFreeBalls() = 0;
  virtual BallManagerServices& GetBallManager() = 0;
  virtual ControllerServices& GetController() = 0;
  virtual TableHostServices& GetTable() = 0;
  // The node of the table model with that name; null when there is none.
  virtual Physics::SceneNode* GetSpaceByName(const Rv::PureString& name) = 0;
  // The factor applied to the frame time: 1 in normal play, lower in slow
  // motion.
  virtual f32 GetTimeScale() = 0;
  // The engine version the table was built for: the table description's
  // "vantorVersion=" (1 when it has none). Some objects keep the behaviour
  // of older versions below a given one.
  virtual s32 GetEngineVersion() = 0;

  // --- Nudge and tilt: what the tilt handling (`NudgeManager`) uses of the
  // table engine, its controller, ball manager, launcher and ball saver,
  // score board and table-wide lamp controller. A table without those
  // parts (a benchmark's, a tool's) keeps the answers of no controller
  // input, no game and normal lamp priority.
  // The controller's last recognised nudge gesture: its components and its
  // strength (the peak of the squared gesture magnitude).
  struct NudgeGesture {
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 strength = 0.0f;
  };
  virtual NudgeGesture GetNudgeGesture() = 0;
  // The controller's tilt flag (passed on as its tilt state).
  virtual bool GetControllerTilt() = 0;
  virtual void SetControllerTilt(bool) = 0;
  // Shakes the table by (x, y) with the launch vibration; nothing when both
  // |x| and |y| are below 0.000001.
  virtual void Nudge(f32, f32) = 0;
  // The ball manager's "Run" (a game is running) and "BalloutAt" (the ball
  // is out at or below that many balls on the playfield), and the balls in
  // play on the playfield.
  virtual bool IsGameRunning() = 0;
  virtual s32 GetBalloutAt() = 0;
  virtual void SetBalloutAt(s32) = 0;
  virtual s32 GetBallsLeftOnThePlayfield() = 0;
  // The launcher's "LaunchSequenceInitiated": 0 while no launch is under
  // way. SaveBallOff switches its ball saver off.
  virtual s32 GetLaunchSequenceInitiated() = 0;
  virtual void SaveBallOff() = 0;
  // The score board's "Enabled": scores count only while it is true.
  virtual void SetScoringEnabled(bool) = 0;
  // The priority of the table-wide lamp controller among the lamp programs
  // (1 in normal play; higher overrides the programs below it);
  // SetLightsDirty marks all its lamps for refresh.
  virtual s32 GetLampPriority() = 0;
  virtual void SetLampPriority(s32) = 0;
  virtual void SetLightsDirty() = 0;
  // --- The platform and edition switches (Runtime/VersionChecker.h): the
  // device kind that the shell set once at start-up (`applePlatform`: 0 a
  // tablet, 1 a phone; a table that does not say runs as a phone, the
  // shell's own default), and the running platform and edition name that
  // follows from it, "phone_std" on a phone and "tablet_std" on a tablet
  // (constant text).
  virtual s32 GetApplePlatform() = 0;
  VTStr GetPlatformName() { return VTStr::Ref(GetApplePlatform() != 0 ? "phone_std" : "tablet_std"); }

  // The ball whose number is the low 32 bits of number; null when the list
  // has none.
  VTBall* FindBall(s64 number);
  // Its physics ball; null when there is no ball or it has none.
  Physics::Ball* FindPhysicsBall(s64 number);

 protected:
  ~TableServices() = default;
};

// The node of the engine's table model with that name; null when the
// engine is no table or the model has no such node.
inline Physics::SceneNode* TableNode(VTEngine* engine, const Rv::PureString& name) {
  TableServices* table = TableServices::Of(engine);
  return table ? table->GetSpaceByName(name) : nullptr;
}

// The launch vibration: the controller's left motor at full strength for
// 0.1 s.
inline void LaunchVibration(TableServices& table) { table.GetController().SetLeftVibration(0.1f, 1.0f); }
