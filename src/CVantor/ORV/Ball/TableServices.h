#pragma once
// What the ball objects need of the table they run in: the table engine
// (VTTable) with its ball list and free-ball set, its table host (Table,
// which owns the physics scene and the table model), its ball manager and
// its controller. Those classes implement these interfaces.
//
// Two more are run-time interfaces of engine objects (Interface.h), found
// by the interface and not by the class: the physics materials' collision
// particle effects (MaterialParticleEffect, implemented by
// `MaterialPhysicsDescriptor`) and the stuck-ball watchdog
// (StickBarrierServices, implemented by `StickBarrier`). A class implements
// one by deriving from it and registering it under its kInterfaceName
// (r.Implements<I>(I::kInterfaceName)); any class that does so serves.
//
// A ball object reaches them from its engine: TableServices::Of(engine) is
// null for an engine that is not a table, and the objects then leave the
// balls alone. Every object names a ball by its number; FindBall and
// FindPhysicsBall answer null for a number that names no ball (slots given
// such a number do nothing).
#include "Engine/Interface.h"
#include "Engine/VTResourceOwner.h"
#include "Engine/VTEngine.h"
#include "Engine/VTInterface.h"
#include "Engine/VTMap.h"
#include "Engine/VTSortedArray.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"

#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsBody.h"
#include "Physics/PhysicsScene.h"
#include "Physics/PhysicsSceneNode.h"
#include "Physics/PhysicsSensor.h"

#include "rv/DynamicArray.h"
#include "rv/EmbeddedString.h"
#include "rv/Matrix.h"
#include "rv/PureString.h"
#include "rv/Types.h"

#include <memory>

class VTBall;

// The table host (`Table`).
class TableHostServices {
 public:
  virtual Physics::Scene& scene() = 0;
  // The named model repository is loaded with the table.
  virtual void addModelRepository(const Rv::PureString& name) = 0;
  // An unused instance of the named ball model is bound to the ball (its
  // model nodes, and its particle emitters, up to 32, in the speed-emitter
  // slots); the ball joins the physics scene (the next physics index, bit
  // 1 << index) at rest, with its physics on.
  virtual void add(const Rv::PureString& modelName, Physics::Ball& ball) = 0;
  // The body takes the named node's world matrix and collision shape,
  // follows the node and joins the scene as a kinematic body. False when
  // no node has the name or the scene refuses the body.
  virtual bool add(const Rv::PureString& nodeName, Physics::RigidBody& body) = 0;
  // The same for a body with dynamics of its own (a spinner's flap): it
  // takes the node's world matrix and collision shape, drives the node and
  // joins the scene as a responsive body.
  virtual bool add(const Rv::PureString& nodeName, Physics::ResponsiveRigidBody& body) = 0;
  // The sensor takes the named node's collision shape (a sphere or a
  // triangle mesh, which the node then no longer holds), is bound to the
  // node and joins the scene and the table's sensor list. False, and
  // nothing changed, when no node has the name or the node holds no shape.
  virtual bool add(const Rv::PureString& nodeName, Physics::Sensor& sensor) = 0;
  // The wire is bound to the named node (it follows the node's world
  // matrix) and joins the scene and the table's wire list. False, and
  // nothing changed, when no node has the name.
  virtual bool add(const Rv::PureString& nodeName, Physics::WireSensor& sensor) = 0;
  // The player's arcade-effect flags: bit 0 the collision particles, bit 1
  // the vapour trails (both set with the ball-trail setting), bit 2 the
  // popup scores, bit 3 the handheld features.
  virtual u32 arcadeFxFlags() = 0;
  // The table's ball spline of that name guides the physics ball of that
  // index; a name that is none of the table's splines changes nothing.
  virtual void attachBallToSpline(s32 ball, const Rv::PureString& spline) = 0;
  virtual void detachBallFromSpline(s32 ball) = 0;

 protected:
  ~TableHostServices() = default;
};

// The ball manager (`BallManager`): the balls waiting for their
// registration with the physics.
class BallManagerServices {
 public:
  // Appends the ball to the waiting queue.
  virtual void QueueBall(VTBall& ball) = 0;
  // While a queued ball has the next ball number (0 at first): registers it
  // with the physics (VTBall::RegisterBall), removes it from the queue
  // (the others keep their order) and counts the next number on. Balls
  // thus reach the physics strictly in number order.
  virtual void RegisterBalls() = 0;

 protected:
  ~BallManagerServices() = default;
};

// The table's controller (`VTController`).
class ControllerServices {
 public:
  // The left motor at the strength (0 to 1) for the duration in seconds;
  // nothing while the controller's vibration is switched off.
  virtual void SetLeftVibration(f32 duration, f32 strength) = 0;

 protected:
  ~ControllerServices() = default;
};

// A physics material's collision particle effect (`MaterialPhysicsDescriptor`
// objects implement it).
class MaterialParticleEffect : public Interface<MaterialParticleEffect> {
 public:
  static constexpr const char* kInterfaceName = "MaterialParticleEffect";

  // The ball model's particle emitter that runs when a ball hits the
  // material; empty for none.
  virtual const VTStr& GetCollisionParticleFxName() = 0;
  // The ball speed above which that emitter runs.
  virtual f32 GetCollisionParticleThresholdVelocity() = 0;
  // The material's slot in the physics scene's material table.
  virtual s32 GetMaterialNumber() = 0;

 protected:
  ~MaterialParticleEffect() override = default;
};

// The stuck-ball watchdog (`StickBarrier` objects implement it); the balls
// use the first object of their engine that implements it.
class StickBarrierServices : public Interface<StickBarrierServices> {
 public:
  static constexpr const char* kInterfaceName = "StickBarrierServices";

  // The ball (by number) changed its captured state: its stuck-ball timer
  // starts again.
  virtual void ResetBallStickTimer(s64 ball) = 0;
  // The per-frame check, which the table runs after the timers', the
  // sensors' and the nudge handling, before the animation notifications.
  virtual void Process() {}
  // The table's every reset sets the watchdog's running value back to its
  // configured start value; the watchdog keeps none apart from its stick
  // timers, which its own reset restarts.
  virtual void ResetRunningValue() {}
  // Bit n set while ball n lies in one of the watchdog's legal sensors (as
  // its last Process found); the camera manager does not follow those.
  virtual u32 GetLegalBalls() const { return 0; }

 protected:
  ~StickBarrierServices() override = default;
};

// The table's watchdog: the first object of the engine that implements
// StickBarrierServices; null when there is none.
StickBarrierServices* FindStickBarrier(VTEngine& engine);
// The same for a table at load, which needs one: a table without a
// "StickBarrier" is refused (Rv::LoadError with the reason).
StickBarrierServices& RequireStickBarrier(VTEngine& engine);

// --- Animated toys: the table host's animation players and the table's
// animation-finished list, as the mechanisms, their controllers and the
// animation objects use them. A table engine offers them through
// TableAnimationServices::Of(engine).

// The callback through which the table reports clips that ran out
// (`AnimFinishedNotificationTarget`): each frame, after the players were
// advanced, every target registered for a player that stopped playing in
// that advance is asked NeedAnimNotification and, when it answers true,
// told AnimFinished(true); targets of one player in ascending priority,
// ties in registration order.
class AnimFinishedNotificationTarget {
 public:
  virtual bool NeedAnimNotification() { return false; }
  virtual void AnimFinished(bool) {}

 protected:
  ~AnimFinishedNotificationTarget() = default;
};

// One animation file's playing cursor on the table model or on one ball's
// model (`AnimationPlayer`), owned by the table host, which advances every
// player each frame at its speed before the table engine's frame. Times
// are animation time in seconds (a clip's bounds divided by the file's
// rate). The fields are the player's state as the table's objects read and
// write it.
class AnimationPlayer {
 public:
  // The animation's clips; the bounds of a number that names no clip are 0.
  virtual s32 ClipCount() const = 0;
  // The number of the first clip with exactly that name (bytes compared);
  // -1 when there is none or the name is empty.
  virtual s32 FindClip(const Rv::PureString& name) const = 0;
  virtual f32 ClipStart(s32 clip) const = 0;
  virtual f32 ClipEnd(s32 clip) const = 0;
  // Plays the clip from its start (from its end at a negative speed) to
  // its other end: the clip becomes the current one, the finished clip is
  // cleared and playing is set. Without seconds there is no cross-fade;
  // with them the pose fades over that time from where the player stood.
  // A number that names no clip changes nothing.
  virtual void playClip(s32 clip) = 0;
  virtual void playClip(s32 clip, f32 seconds) = 0;
  // Jumps to the clip's end and marks it as the current and the finished
  // clip; the playing flag stays. A number that names no clip changes
  // nothing.
  virtual void clipPlayed(s32 clip) = 0;
  // Sets the time and applies every channel at once; renews the change
  // stamp.
  virtual void SetToAndApply(f32 time) = 0;
  virtual f32 GetTime() const = 0;

  bool m_playing = false;
  // The clip start and end limits of the advance; -1 for none (the
  // animation then runs free).
  f32 m_clipStart = -1.0f;
  f32 m_clipEnd = -1.0f;
  f32 m_speed = 1.0f;
  // The cross-fade's progress (100: none) and its rate per second.
  f32 m_crossFadeProgress = 100.0f;
  f32 m_crossFadeRate = 0.0f;
  // -1 for none. The finished clip is -1 while a clip plays and after a
  // time jump, and the clip's number once it ran to its end (which also
  // clears the playing flag).
  s32 m_currentClip = -1;
  s32 m_finishedClip = -1;
  // Renewed from a global counter whenever the pose changes.
  u32 m_changeStamp = 0;

 protected:
  ~AnimationPlayer() = default;
};

// The table engine's part (`VTTable`): players for the table's objects and
// the animation-finished list.
class TableAnimationServices {
 public:
  // Null when the engine is none or not a table.
  static TableAnimationServices* Of(VTEngine* engine) { return dynamic_cast<TableAnimationServices*>(engine); }

  // A player of the named animation file (loaded with the table) on the
  // table model, or on the model of that ball; the table host owns it. Null
  // when the table has no such file.
  virtual AnimationPlayer* AddAnimationPlayer(const Rv::PureString& animation) = 0;
  virtual AnimationPlayer* AddAnimationBallPlayer(const Rv::PureString& animation, s32 ball) = 0;
  // Enters (player, priority, target) in the animation-finished list; its
  // registration number is the list's size, and the list is re-sorted
  // before its next use (by player, priority, registration number).
  virtual void RegisterAnimFinished(AnimationPlayer& player, s32 priority, AnimFinishedNotificationTarget& target) = 0;

 protected:
  ~TableAnimationServices() = default;
};

// The table engine (`VTTable`, with its `TableFactoryInterface`).
class TableServices {
 public:
  // The services of the engine's table; null when the engine is none or
  // not a table.
  static TableServices* Of(VTEngine* engine) { return dynamic_cast<TableServices*>(engine); }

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
  virtual NudgeGesture GetNudgeGesture() { return {}; }
  // The controller's tilt flag (passed on as its tilt state).
  virtual bool GetControllerTilt() { return false; }
  virtual void SetControllerTilt(bool) {}
  // Shakes the table by (x, y) with the launch vibration; nothing when both
  // |x| and |y| are below 0.000001.
  virtual void Nudge(f32, f32) {}
  // The ball manager's "Run" (a game is running) and "BalloutAt" (the ball
  // is out at or below that many balls on the playfield), and the balls in
  // play on the playfield.
  virtual bool IsGameRunning() { return false; }
  virtual s32 GetBalloutAt() { return 0; }
  virtual void SetBalloutAt(s32) {}
  virtual s32 GetBallsLeftOnThePlayfield() { return 0; }
  // The launcher's "LaunchSequenceInitiated": 0 while no launch is under
  // way. SaveBallOff switches its ball saver off.
  virtual s32 GetLaunchSequenceInitiated() { return 0; }
  virtual void SaveBallOff() {}
  // The score board's "Enabled": scores count only while it is true.
  virtual void SetScoringEnabled(bool) {}
  // The priority of the table-wide lamp controller among the lamp programs
  // (1 in normal play; higher overrides the programs below it);
  // SetLightsDirty marks all its lamps for refresh.
  virtual s32 GetLampPriority() { return 1; }
  virtual void SetLampPriority(s32) {}
  virtual void SetLightsDirty() {}
  // --- The platform and edition switches (Runtime/VersionChecker.h): the
  // device kind that the shell set once at start-up (`applePlatform`: 0 a
  // tablet, 1 a phone; a table that does not say runs as a phone, the
  // shell's own default), and the running platform and edition name that
  // follows from it, "phone_std" on a phone and "tablet_std" on a tablet
  // (constant text).
  virtual s32 GetApplePlatform() { return 1; }
  VTStr GetPlatformName() { return VTStr::Ref(GetApplePlatform() != 0 ? "phone_std" : "tablet_std"); }

  // The ball whose number is the low 32 bits of number; null when the list
  // has none.
  VTBall* FindBall(s64 number);
  // Its physics ball; null when there is no ball or it has none.
  Physics::Ball* FindPhysicsBall(s64 number);

 protected:
  ~TableServices() = default;
};

// --- Game flow: what the ball manager and the game-flow objects use of the
// table engine (`VTTable`) and its playing table (`Table`, `PlayTable`),
// beside TableServices. Reached like it: GameFlowServices::Of(engine) is
// null for an engine that is not a table.
class GameFlowServices {
 public:
  static GameFlowServices* Of(VTEngine* engine) { return dynamic_cast<GameFlowServices*>(engine); }

  // The balls in play: bit n for ball n.
  virtual u32& GetBallsInPlay() = 0;
  // The game type the table was made for: the mode (0 a normal game, 1
  // and -1 the two multiplay kinds) and the number of players (1 for a
  // single player, 2 to 4 in hot seat, 1 in mode 1, 0 in mode -1).
  virtual s32 GetGameMode() = 0;
  virtual s32 GetPlayerCount() = 0;
  // The table host's multiplayer object's index for the argument (-1: its
  // own); -1 when the table has no active multiplayer object.
  virtual s32 MultiPlayerIndex(s32 player) = 0;
  // The multiplay score penalty in percent (set in the multiplay modes).
  virtual s32 GetPenaltyPercent() = 0;
  // The factor of every ball-save time: 1 unless the host sets another for
  // the game being played (0 in a competition game); stored with the
  // table's game state.
  virtual f32& GetBallSaveTimeFactor() = 0;
  // The seconds of the game being played.
  virtual f32 GetGameTime() = 0;
  // The table display's picture-in-picture layout mode.
  virtual s32 PipMode() = 0;
  // A game began: the playing table and the host are told.
  virtual void GameBegin() = 0;
  // The end of a single-player game (the score speed as a whole number)
  // and of a hot-seat game (a score of 0 for each absent player).
  virtual void GameEnd(u64 maxScore, u64 bestMinuteScore, s64 scoreSpeed, s32 flag) = 0;
  virtual void HotseatGameEnd(s32 players, u64 score0, u64 score1, u64 score2, u64 score3) = 0;

  // --- The ball manager's partners and the table runtime's game hooks.
  // The score board, the nudge manager and the camera manager are the
  // table's single objects of their kind; null when the table has none.
  virtual class ScoreBoardServices* GetScoreBoard() = 0;
  virtual class NudgeServices* GetNudgeManager() = 0;
  virtual class CameraServices* GetCameraManager() = 0;
  // The table's game modes (resource owners); entries may be null.
  virtual Rv::DynamicArray<VTResourceOwner*>& GetGameModes() = 0;
  // The table's reset followed by the ball manager's Start.
  virtual void Start() = 0;
  // The playing table's game-over flag.
  virtual bool IsGameOver() = 0;
  // In multiplay mode 1: the other side has started the game.
  virtual bool IsMultiplayGameStarted() = 0;
  // The balls left and the score shown by the playing table.
  virtual void SetNBalls(s32 balls) = 0;
  virtual void SetScorePS3(u64 score) = 0;
  // 0 to 3 select the display colours of the multiplayer sides; other
  // values change nothing.
  virtual void SetMultiDotmatrixColor(s32 index) = 0;
  // The host interface and the playing table are told the current player.
  virtual void PlayerChanged(s32 player) = 0;
  // The playing table's dot-matrix-visible flag.
  virtual void SetDotmatrixVisible(bool visible) = 0;
  // The extra balls and the balls per game the host adds for the game
  // type (0 unless set).
  virtual s32 GetExtraBallBonus() = 0;
  virtual s32 GetBallBonus() = 0;
  // The controller's motors stopped and its vibration switched off until
  // its next reset.
  virtual void StopControllerVibration() = 0;
  // Every lamp handler and light controller reset, the table-wide light
  // controller back in its base program.
  virtual void ResetAllLights() = 0;

 protected:
  ~GameFlowServices() = default;
};

// --- Nudge and tilt: the table's tilt handling (`NudgeManager`) as the
// table frame calls it. The table keeps the engine's single object of type
// "NudgeManager" (Find, at its initialization; null when it has none).
// Nudge runs in a frame in which the controller reported a nudge gesture
// (and the operator menu is closed), before the processing queues; Process
// runs in every frame, after the timers' and the sensors' queues.
class NudgeHandler {
 public:
  static NudgeHandler* Find(VTEngine& engine) {
    return dynamic_cast<NudgeHandler*>(engine.GetTypeManager().GetSingleton(Rv::PureString("NudgeManager")));
  }

  virtual void Nudge() = 0;
  virtual void Process() = 0;

 protected:
  ~NudgeHandler() = default;
};

// The table's score board (`ScoreBoard`).
class ScoreBoardServices {
 public:
  virtual u64 GetScore() = 0;
  virtual void SetScore(u64 score) = 0;
  virtual u64 GetBestMinuteScore() = 0;
  // Restarts the score log: start time now, log emptied, best one-minute
  // score 0.
  virtual void StartScoreLog() = 0;
  // The score per second since the log started; 0 before 1e-6 s.
  virtual f32 GetScoreSpeed() = 0;

 protected:
  ~ScoreBoardServices() = default;
};

// The table's nudge and tilt handling (`NudgeManager`): the table is
// tilted when its tilt limit is above 0 and the tilt count has reached it.
class NudgeServices {
 public:
  virtual s64 GetTilt() = 0;
  virtual s64 GetTiltLimit() = 0;
  // The tilt state reset and every Tiltable switched on again.
  virtual void FullReset() = 0;
  // TiltEnable / TiltDisable on every Tiltable element it collected, in
  // its collection order.
  virtual void TiltEnableAll() = 0;
  virtual void TiltDisableAll() = 0;

 protected:
  ~NudgeServices() = default;
};

// The table's camera manager (`CameraManager`).
class CameraServices {
 public:
  // Its start signal with the current camera.
  virtual void Start() = 0;

 protected:
  ~CameraServices() = default;
};
// --- (end of the ball manager's partners)

// --- Score texts and stored game state: what the ball manager's score
// display and its per-player state slots use of the dot-matrix display and
// of the table engine beyond GameFlowServices.
//
// The dot-matrix display's objects as the ball manager writes its texts to
// them: a runtime message (`MsgBase`), a message template (`Message`) and a
// dot-matrix interface (`DMInterface`) derive from these. The ball manager
// finds them on the objects that its own and the score display setups'
// references name (by dynamic_cast); an object that is none of them shows
// nothing. Runtime messages are engine objects held counted
// (VTPtr<VTTarget>).
class ScoreTextMessage {
 public:
  virtual void SetText(const VTUcs2&) {}
  // No timer: the message stays until its interface is cleared.
  virtual void ClearTimer() {}

 protected:
  ~ScoreTextMessage() = default;
};

class ScoreTextTemplate {
 public:
  // A new runtime message of the template, with no animation, no clip and
  // an empty text (reference count 0); null when it makes none.
  virtual VTTarget* MakeMessage() { return nullptr; }

 protected:
  ~ScoreTextTemplate() = default;
};

class ScoreTextDisplay {
 public:
  // Queues the runtime message (the interface takes its own reference).
  virtual void AddMsg(VTTarget&) {}
  // Empties the queue.
  virtual void Clear() {}
  // Switches the interface on.
  virtual void On() {}
  // The queued runtime message with that key (a template's name), or null.
  virtual VTTarget* FindMsg(const VTStr&) { return nullptr; }

 protected:
  ~ScoreTextDisplay() = default;
};

// The table engine (`VTTable`) as the per-player state slots and the stored
// game state use it. Reached like GameFlowServices: GameStateServices::Of
// (engine) is null for an engine that is not a table.
class GameStateServices {
 public:
  static GameStateServices* Of(VTEngine* engine) { return dynamic_cast<GameStateServices*>(engine); }

  // The table's "HotseatSaveMode" flag, which CheckUserFlag answers: a
  // save or load of one player's state is running.
  virtual void SetHotseatSaveMode(bool) {}
  // The version of the stored game state being read (set by the table's
  // reader before the ball manager's section); the writer writes 16.
  virtual u32 GetStoredStateVersion() { return 16; }
  // The table's reset: every object's Reset, the ball manager's
  // InitialReset, its "RESET".
  virtual void ResetTable() {}
  // The controller's motors stopped (its vibration switch stays).
  virtual void StopVibration() {}
  // The playing table's dot-matrix-visible flag (its setter is
  // GameFlowServices::SetDotmatrixVisible).
  virtual bool GetDotmatrixVisible() { return true; }
  // The table's ball-collision vibration threshold.
  virtual f32 GetBallCollisionNudgeLimit() { return 0.0f; }
  virtual void SetBallCollisionNudgeLimit(f32) {}

 protected:
  ~GameStateServices() = default;
};
// --- (end of the score texts and stored game state)

// The node of the engine's table model with that name; null when the
// engine is no table or the model has no such node.
inline Physics::SceneNode* TableNode(VTEngine* engine, const Rv::PureString& name) {
  TableServices* table = TableServices::Of(engine);
  return table ? table->GetSpaceByName(name) : nullptr;
}

// The launch vibration: the controller's left motor at full strength for
// 0.1 s.
inline void LaunchVibration(TableServices& table) { table.GetController().SetLeftVibration(0.1f, 1.0f); }

// The low 32 bits of a 64-bit property or slot value, signed.
inline s32 Low32(s64 value) { return static_cast<s32>(static_cast<u32>(static_cast<u64>(value))); }

// The ball number as slots take it: the low 32 bits of the argument.
inline s32 BallNumber(s64 number) { return Low32(number); }

// The bit of ball n in a 32-bit ball set; 0 for numbers outside 0 to 31.
inline u32 BallBit(s64 number) { return number >= 0 && number < 32 ? (1u << number) : 0u; }

// --- Table sounds: the table engine (`VTTable`) owns the direct voice and
// the direct-sound queue of the table's voice-overs (DirectSoundQueue, of
// the table sounds' library: Sound/DirectSoundQueue.h). Its reset empties
// the queue and drops the voice without stopping it; its frame runs
// DirectPositionedSoundBase::CheckStack after the sound groups. Reached
// like TableServices: TableSoundServices::Of(engine) is null for an engine
// that is not a table.
//
// The sound players, groups and music: the table's frame runs the sound
// queue (3) after queues 4, 0 and 2, and, after the display and the
// delayed calls, ProcessTableSounds(table) (Sound/TableSoundFrame.h: the
// sound groups' HandleGroups, then CheckStack). The music switch is the
// table host's (`Table::changeMusic`).
class DirectSoundQueue;
class TableSoundServices {
 public:
  static TableSoundServices* Of(VTEngine* engine) { return dynamic_cast<TableSoundServices*>(engine); }

  virtual DirectSoundQueue& GetDirectSounds() = 0;
  // The host fades from the playing music to the audio manager's sound of
  // that id; -1 asks for the table's own music. Nothing for a table
  // without a host.
  virtual void ChangeMusic(s32 /*sound*/) {}

 protected:
  ~TableSoundServices() = default;
};

// --- Playfield elements: what the slingshots, pop bumpers, animated
// springs and point magnets need of the table host beyond
// TableHostServices. Reached like GameFlowServices:
// ElementHostServices::Of(engine) is null for an engine that is not a
// table.
namespace Physics {
class AnimationPlayer;  // Physics/PhysicsAnimationPlayer.h
}

class ElementHostServices {
 public:
  static ElementHostServices* Of(VTEngine* engine) { return dynamic_cast<ElementHostServices*>(engine); }

  // The kicking body takes the named node's world matrix and collision
  // shape, follows the node and joins the scene's effectors. False when no
  // node has the name.
  virtual bool AddEffector(const Rv::PureString& nodeName, Physics::Effector& body) = 0;
  // The same for a body that the scene post-initializes once and steps
  // every sub-step (it joins the scene's processable bodies).
  virtual bool AddProcessableBody(const Rv::PureString& nodeName, Physics::ProcessableRigidBody& body) = 0;
  // The table's animation player as the physics drives it (the animated
  // spring's body poses its node through it); null when there is none.
  virtual Physics::AnimationPlayer* GetPhysicsPlayer(AnimationPlayer& player) = 0;
  // The point magnet's record is bound to the named node and joins the
  // scene's magnets. False, and nothing changed, when no node has the name.
  virtual bool AddPointMagnet(const Rv::PureString& nodeName, Physics::PointMagnet& magnet) {
    TableServices* table = dynamic_cast<TableServices*>(this);
    Physics::SceneNode* node = table ? table->GetSpaceByName(nodeName) : nullptr;
    if (!node) return false;
    magnet.m_node = node;
    table->GetTable().scene().add(magnet);
    return true;
  }

 protected:
  ~ElementHostServices() = default;
};

// --- Dot-matrix display: what the table engine (`VTTable`) and the display
// classes (DotMatrix/: `DotMatrix`, the display interfaces, `Event`) need
// of each other. The display library lies above the table runtime, so
// each side reaches the other through these.
//
// The table keeps the display's table-wide state (DotMatrixTableState): the
// interface list, highest priority first (the interfaces enter and leave it
// themselves, DotMatrix/DMInterfaceList.h), the interface shown last, the
// subtitles switch and the event directory (events enter themselves when
// they initialize). A table offers it through
// DotMatrixTableServices::Of(engine)->GetDotMatrixState(); an engine that is
// no table, or a table without it, answers null and the display objects
// then show nothing.
class DMInterfaceBase;  // DotMatrix/DMInterfaceBase.h
struct DMICompare;      // DotMatrix/DMInterfaceBase.h
class Event;            // DotMatrix/Event.h
class DotMatrixDevice;  // Dotmatrix/DotMatrixDevice.h

struct DotMatrixTableState {
  VTSortedArray<DMInterfaceBase*, DMICompare> interfaces;
  DMInterfaceBase* current = nullptr;
  bool subtitles = false;
  VTMap<VTStr, Event*> events;
};

class DotMatrixTableServices {
 public:
  static DotMatrixTableServices* Of(VTEngine* engine) { return dynamic_cast<DotMatrixTableServices*>(engine); }

  virtual DotMatrixTableState* GetDotMatrixState() { return nullptr; }
  // The platform number of the running device: 4 on phones, 5 on tablets.
  virtual s32 GetPlatform() { return 4; }

  // The event of that name in the directory; null when there is none.
  Event* GetEvent(const Rv::PureString& name) {
    DotMatrixTableState* state = GetDotMatrixState();
    return state ? state->events.FindValue(VTStr::Ref(name), nullptr) : nullptr;
  }

  // The display language: the text of the string key "LANG_LANG" as UTF-8,
  // in English unless the engine's localize flag is set and the host
  // enables localization.
  static VTStr GetDMLanguage(VTEngine& engine) {
    VTInterface* host = VTInterface::m_Instance;
    const Rv::PureString key("LANG_LANG");
    VTUcs2 text;
    if (host) {
      text = host->GetString(key, !(engine.GetLocalize() && host->IsLocalizationEnabled()));
    } else {
      text.Set(key.data(), static_cast<u32>(key.length()));
    }
    Rv::EmbeddedString<1024> utf8;
    utf8.setAsUtf8(text);
    VTStr language;
    language.Set(utf8.view());
    return language;
  }

 protected:
  ~DotMatrixTableServices() = default;
};

// The table's display object (`DotMatrix`, the engine's single object of
// that class), as the table engine drives it. Find is null when the engine
// has none.
class DotMatrixServices {
 public:
  static DotMatrixServices* Find(VTEngine& engine) {
    return dynamic_cast<DotMatrixServices*>(engine.GetTypeManager().GetSingleton(Rv::PureString("DotMatrix")));
  }

  // Binds the display to the table host's device (the table's load pass).
  virtual void SetDMD(DotMatrixDevice* device) = 0;
  // Links an object of class "DMInterfaceBase" (or a subclass) to the
  // display; any other object is ignored. The table links each of them at
  // its initialization.
  virtual void LinkInterface(VTTarget& object) = 0;
  // The display's frame: every listed interface advances, then the visible
  // ones draw into the cleared present buffer.
  virtual void Process() = 0;
  // Draws the visible interfaces again (after a saved state was restored).
  virtual void DisplayInterfaces() = 0;
  // Colour preset 0 to 7 (others are clamped).
  virtual void SetDMDPalette(s32 preset) = 0;
  virtual void SetSubtitles(bool on) = 0;

 protected:
  ~DotMatrixServices() = default;
};

// A lamp controller as the display's events start it (`VTLightControllerBase`
// objects implement it): Onactivate starts its lamp effect.
class LightControllerServices : public Interface<LightControllerServices> {
 public:
  static constexpr const char* kInterfaceName = "LightControllerServices";

  static LightControllerServices* Of(VTTarget* object) {
    return object ? object->GetInterface<LightControllerServices>() : nullptr;
  }

  virtual void Onactivate() = 0;

 protected:
  ~LightControllerServices() override = default;
};
// --- (end of the dot-matrix display)

// --- Initials entry on the display: what the initials console
// (DotMatrix/InitialsConsole.h) needs of the table while a player types
// initials with the menu controls. Reached like TableServices:
// MenuEntryServices::Of(engine) is null for an engine that does not
// implement it (the console then serves the table engine through its
// landed parts, or does without). The defaults are neutral: no input, the
// operator menu's fixed masks, mode and nudging left alone.
class MenuEntryServices {
 public:
  static MenuEntryServices* Of(VTEngine* engine) { return dynamic_cast<MenuEntryServices*>(engine); }

  // The input node of the table's frame: the buttons pressed in this frame
  // (set now and not in the previous frame) and the first analog axis
  // (-1 to 1) in this frame and in the previous one.
  struct MenuInput {
    u32 pressed = 0;
    f32 axis = 0.0f;
    f32 previousAxis = 0.0f;
  };
  virtual MenuInput GetMenuInput() { return {}; }
  // The operator menu's confirm and back buttons.
  virtual u32 GetMenuEnterMask() { return 1; }
  virtual u32 GetMenuBackMask() { return 2; }
  // Operator-menu mode: 0 play, 1 the menu, 2 an entry on the display (the
  // display shown large and centred, with the menu's on-screen controls).
  virtual void SetOperatorMenuMode(s32) {}
  // Nudging on or off (the nudge manager's EnableNudge).
  virtual void SetNudgeEnabled(bool) {}

 protected:
  ~MenuEntryServices() = default;
};
// --- (end of the initials entry)

// --- Playfield toys' displays: the table host's toy renderer (`Rozir`) as
// the toy objects (`RozirManager`, "Rozir") drive it, and the table that
// makes one. A renderer holds geometries (each a set of model nodes named
// "<name>_00", "<name>_01", ..., one per foreground part, with background
// and foreground flip-book frames), shows one geometry or none and plays
// parts of the visible one. Reached like TableServices:
// ToyHostServices::Of(engine) is null for an engine that is not a table.
class ToyRenderer {
 public:
  virtual ~ToyRenderer() = default;
  // Appends a geometry of that many parts, background and foreground
  // frame rates (frames per second; a background rate of 0 holds the
  // background still) and loop flag; answers its index (0, 1, ... in order
  // of addition).
  virtual s32 addGeometry(const Rv::PureString& name, s32 parts, f32 backgroundFps, f32 foregroundFps,
                          bool looped) = 0;
  // A frame file of the last geometry added, loaded with the table's
  // textures (the table's path is put in front of it).
  virtual void addBackground(const Rv::PureString& file) = 0;
  virtual void addForeground(const Rv::PureString& file) = 0;
  // Hides the visible geometry's nodes and shows those of g (-1: none).
  virtual void setVisibleGeometry(s32 geometry) = 0;
  // Starts that part of the visible geometry from where it stands; nothing
  // without a visible geometry.
  virtual void play(s32 part) = 0;
  // Every part of every geometry stopped at its start, no geometry
  // visible; or every part of geometry g stopped at its start.
  virtual void reset() = 0;
  virtual void reset(s32 geometry) = 0;
  // True when the host has read the renderer's own record from a saved
  // table state since the renderer was last reset: it then already shows
  // what was saved, parts at their saved frames.
  virtual bool holdsLoadedState() const { return false; }
};

class ToyHostServices {
 public:
  static ToyHostServices* Of(VTEngine* engine) { return dynamic_cast<ToyHostServices*>(engine); }

  // A new renderer, already handed to the table host, which binds it to
  // the table model once the table is loaded, advances it every frame,
  // resets it with the table and streams it with the table state; the
  // caller owns it (the host forgets a renderer that is destroyed). Null
  // when the host cannot make one.
  virtual std::unique_ptr<ToyRenderer> NewToyRenderer() = 0;

 protected:
  ~ToyHostServices() = default;
};
// --- (end of the playfield toys' displays)

// --- Lamps: the table engine (`VTTable`) owns the table's lamp registry
// (`AllLightController`, of the lamps' library: Lamps/AllLightController.h,
// given the table host when the table has one) and drives it through
// LampRegistry at three points: InitAllCtrl1 at the end of its Initialize
// phase (after the objects' Initialize, before their PostInitialize),
// InitAllCtrl2 before the processing of its first frame (not when a stored
// state was restored before it), and ResetAll first in its reset (the game
// flow's ResetAllLights is the same). The lamp objects reach the registry
// through LampTableServices::Of(engine), null for an engine that is not a
// table.
class AllLightController;

class LampRegistry {
 public:
  virtual void InitAllCtrl1() = 0;
  virtual void InitAllCtrl2() = 0;
  virtual void ResetAll() = 0;
  // The table-wide lamp controller's priority (1 in normal play; the tilt
  // handling raises it), and its lamps marked for a new choice.
  virtual s32 GetAllPriority() = 0;
  virtual void SetAllPriority(s32 priority) = 0;
  virtual void SetAllLightsDirty() = 0;

 protected:
  ~LampRegistry() = default;
};

class LampTableServices {
 public:
  static LampTableServices* Of(VTEngine* engine) { return dynamic_cast<LampTableServices*>(engine); }

  // The registry the table engine owns (a plain member, no engine object).
  virtual AllLightController& GetLightController() = 0;

 protected:
  ~LampTableServices() = default;
};
// --- (end of the lamp registry)

// --- Lamps: the table's single lamp switcher, the object of registered
// class "GlobalLampOnOffHandler" (the lamps' library; it implements
// LampOnOffServices), as the buttons and targets switch their lamp lists
// (objects of the lamps' "LampListBase" family, passed as engine objects).
// On, Off and Blink run the handler's lamp programs on the list's light
// controller and answer the list's lamp state 1, 0 or 2; Release makes the
// controller inactive and answers -1; each only answers when the list is
// in that state already.
class LampOnOffServices {
 public:
  // The list gets a light controller of the handler's priority, under the
  // list's object name.
  virtual void AddHandler(VTTarget& list) = 0;
  virtual s32 On(VTTarget& list) = 0;
  virtual s32 Off(VTTarget& list) = 0;
  virtual s32 Blink(VTTarget& list) = 0;
  virtual s32 Release(VTTarget& list) = 0;

 protected:
  ~LampOnOffServices() = default;
};

// The table engine's part: where its lamp switcher is. Reached like
// TableServices: LampHostServices::Of(engine) is null for an engine that is
// not a table.
class LampHostServices {
 public:
  static LampHostServices* Of(VTEngine* engine) { return dynamic_cast<LampHostServices*>(engine); }

  // The engine's first "GlobalLampOnOffHandler" object; null when it has
  // none (or that object switches no lamps).
  virtual LampOnOffServices* GetLampOnOffHandler() {
    VTEngine* engine = dynamic_cast<VTEngine*>(this);
    VTTarget* handler = engine ? engine->GetTypeManager().GetSingleton(Rv::PureString("GlobalLampOnOffHandler")) : nullptr;
    return dynamic_cast<LampOnOffServices*>(handler);
  }

 protected:
  ~LampHostServices() = default;
};
// --- (end of the lamps)

// --- The table's service objects (Runtime/: the nudge, display-handler,
// settings, legality, high-score and on-screen-button objects): what they
// ask of the table engine (`VTTable`) and its host beyond TableServices,
// GameFlowServices and GameStateServices. Reached like those:
// TableObjectServices::Of(engine) is null for an engine that is not a
// table, and the objects then do nothing. The neutral answers are those of
// a table without a host, display, ball manager, operator menu or profile.
//
// The on-screen buttons: five components (0 Left, 1 Right, 2 Launch, 3 Back,
// 4 Fullscreen Launch), each placed at one of five positions (0 Default,
// 1 Left, 2 Right, 3 Top, 4 Bottom). The table keeps one record per
// component (OSBState) and hands every change to the in-game GUI's
// OSBInterface, registered with the engine interface under
// "OSBInterface" (none registered: the record alone changes).
using OSBComponent = s32;
using OSBPosition = s32;

struct OSBState {
  OSBState() = default;
  OSBState(bool on, bool isEnabled, OSBPosition at, const VTStr& tex, const VTStr& disabledTex)
      : state(on), enabled(isEnabled), position(at), texture(tex), disabledTexture(disabledTex) {}
  bool state = false;    // shown and active
  bool enabled = false;  // accepts touches
  OSBPosition position = 0;
  VTStr texture;
  VTStr disabledTexture;
};

class OSBInterface : public VTComponentInterface {
 public:
  static constexpr const char* kComponentInterfaceType = "OSBInterface";
  static constexpr OSBComponent kComponents = 5;

  // The interface the GUI registered; null when there is none.
  static OSBInterface* Find() {
    VTInterface* host = VTInterface::m_Instance;
    return host ? host->GetComponentInterface<OSBInterface>() : nullptr;
  }

  VTStr GetComponentInterfaceType() override { return VTStr::Ref(kComponentInterfaceType); }
  // Shows one button of the table engine's as the state says.
  virtual void SetOSBComponentState(VTEngine* engine, OSBComponent component, const OSBState& state) = 0;
};

class TableObjectServices {
 public:
  static TableObjectServices* Of(VTEngine* engine) { return dynamic_cast<TableObjectServices*>(engine); }

  // --- The display's placement: the host's display mode (0 play, 1 the
  // operator menu, 2 the initials entry, 3 the display handler; changed
  // only when it differs), and the size (0 off to 3 large) and position
  // (-1 the HUD layout's, 0 to 4 the corners and the top centre) the host
  // uses while the mode is not 0.
  virtual s32 GetDisplayMode() { return 0; }
  virtual void SetDisplayMode(s32) {}
  virtual void SetDisplaySize(s32) {}
  virtual void SetDisplayPosition(s32) {}
  // --- Display settings: a colour preset on the display (clamped to 0 to
  // 7 there); whether presets apply (not while the display shows the
  // colour of the player in a multi-player game); the subtitles switch.
  virtual void SetDisplayPalette(s32) {}
  virtual bool UsesPresetPalette() { return true; }
  virtual void SetDisplaySubtitles(bool) {}
  // The ball manager's detailed score feedback.
  virtual void SetDetailedScoreFeedback(bool) {}

  // --- Legality and achievements: every adjustment of the operator menu
  // at its factory value (true without a menu); the legal state (0: the
  // game counts); the host earns the table's achievement slot.
  virtual bool OnFactorySettings() { return true; }
  virtual s32 GetGameLegalState() { return 0; }
  virtual void EarnAchievement(s32) {}

  // --- Local high scores: the table's list, best first (at most ten);
  // entering one into the player's profile (marked to be written, the list
  // read back) and putting the table's defaults back (the list read back,
  // the profile not marked); the score of a player of the game (0 for one
  // who is none); the host told the current player.
  virtual s32 GetHighScoreCount() { return 0; }
  virtual s64 GetHighScoreValue(s32) { return 0; }
  virtual VTUcs2 GetHighScoreInitials(s32) { return VTUcs2(); }
  virtual void EnterLocalHighScore(const VTUcs2&, s64) {}
  virtual void ResetLocalHighScores() {}
  virtual u64 GetPlayerScore(s32) { return 0; }
  virtual void HostPlayerChange(s32) {}

  // --- On-screen buttons: the table's record of a component (0 to 4; the
  // neutral record for another), and a new record handed on (stored, then
  // given to the GUI's interface when one is registered; another component
  // changes nothing).
  virtual OSBState GetOSBRecord(OSBComponent) { return OSBState(); }
  virtual void SendOSBState(OSBComponent, const OSBState&) {}

 protected:
  ~TableObjectServices() = default;
};
// --- (end of the service objects)

// --- Cameras: what the camera manager ("CameraManager", of the cameras'
// library: Camera/CameraManager.h) needs of the table engine beyond
// TableServices and GameFlowServices: the table host's camera modes, the
// view button, the operator-menu mode, the ball manager's count of balls
// in game, the stuck-ball watchdog's legal-sensor balls and the table's
// permanent storage. Reached like TableServices:
// CameraTableServices::Of(engine) is null for an engine that is not a
// table; every answer here is that of a table without those parts (the
// host calls do nothing).
class PermanentStorage;

class CameraTableServices {
 public:
  static CameraTableServices* Of(VTEngine* engine) { return dynamic_cast<CameraTableServices*>(engine); }

  // The host's fixed camera on the named camera node of the table model;
  // immediately: the view is computed at once instead of blended over.
  virtual void SetFixedCameraMode(const Rv::PureString& /*camera*/, bool /*immediately*/) {}
  // The host's camera follows the ball, built from the five named nodes
  // (centre, lower and upper limit of the followed range, the camera
  // placements at the lower and the upper limit).
  virtual void SetSingleBallCameraMode(s32 /*ball*/, const Rv::PureString& /*centre*/,
                                       const Rv::PureString& /*bottomLimit*/, const Rv::PureString& /*topLimit*/,
                                       const Rv::PureString& /*bottomCamera*/, const Rv::PureString& /*topCamera*/,
                                       bool /*immediately*/) {}
  // The host's camera chosen by the device's tilt between the two camera
  // placements, from the same five named nodes.
  virtual void SetSixaxisCameraMode(const Rv::PureString& /*centre*/, const Rv::PureString& /*bottomLimit*/,
                                    const Rv::PureString& /*topLimit*/, const Rv::PureString& /*bottomCamera*/,
                                    const Rv::PureString& /*topCamera*/) {}
  // The host's picture-in-picture view switched off.
  virtual void SetPipOff() {}
  // The view button is held in this frame (the controller's current
  // input record).
  virtual bool IsViewButtonHeld() { return false; }
  // The table shows the operator menu or its display overlay.
  virtual bool IsOperatorMenuMode() { return false; }
  // The ball manager's balls in game.
  virtual s32 GetBallsInGame() { return 0; }
  // Bit n set while ball n lies in one of the watchdog's legal sensors.
  virtual u32 GetLegalSensorBalls() { return 0; }
  // The table's permanent storage; null when it keeps none.
  virtual PermanentStorage* GetCameraStorage() { return nullptr; }

  // --- Ball tracking, the device-tilt camera, picture-in-picture and the
  // camera requests' platform default (Camera/BallTracking.h,
  // Camera/SpecialCameras.h).
  // The host's ball attachments: the named node follows the ball's position
  // (mode 0) or turns along its velocity (1), toward it (2) or toward it in
  // the horizontal plane (3), with the smoothing (the share of the old
  // value kept per twentieth of a second); applied once at once and then
  // after every physics step. The host holds at most 16 and ignores more.
  // The ball number names a ball of the table (callers check it).
  virtual void AttachToBall(s32 /*ball*/, const Rv::PureString& /*node*/, s32 /*mode*/, f32 /*smoothing*/) {}
  // Every attachment of the node to that ball, whatever its mode; every
  // attachment of the node.
  virtual void DetachFromBall(s32 /*ball*/, const Rv::PureString& /*node*/) {}
  virtual void DetachFromAllBall(const Rv::PureString& /*node*/) {}
  // The named node's local transform, brought up to date; false when the
  // table model has no node of that name (the table's GetTransformableByName).
  virtual bool GetNodeLocalMatrix(const Rv::PureString& /*node*/, Rv::Matrix_float& /*local*/) { return false; }
  // Writes the node's local transform and marks its world transform for
  // recomputation; nothing for a name that names no node.
  virtual void SetNodeLocalMatrix(const Rv::PureString& /*node*/, const Rv::Matrix_float& /*local*/) {}
  // The host's picture-in-picture view on with the named camera node.
  virtual void SetPipCamera(const Rv::PureString& /*camera*/) {}
  // The player's picture-in-picture setting, 0 (off) to 3.
  virtual s32 GetPipMode() { return 0; }
  // The running device's platform number (4 phone, 5 tablet) and the table
  // engine's version number.
  virtual s32 GetPlatform() { return 4; }
  virtual s32 GetTableVersion() { return 1; }

 protected:
  ~CameraTableServices() = default;
};
// --- (end of the cameras)
