#pragma once
// Animated toys. A mechanism drives one animation player of the table
// (Ball/AnimationPlayer.h) through n numbered states (n is its variant size);
// state i is reached by playing the clip named by "clip<i>" from its start
// to its end, whose end pose is the state's pose. Rules ask for a state
// (EnterState); the mechanism plays its clip, the table reports the clip's
// end through the animation-finished list (priority 10, so that buttons at
// 20 and controllers at 50 see the state settled), and the mechanism
// reports the arrival ("AnimFinished" with the state). A state asked for
// while another clip plays is played when that clip ends, from its end
// pose and without cross-fade.
//
//   MechanicsBaseBase  "MechanicsBaseBase"  the state-holder base that
//                                           references to mechanisms name
//   MechanicsBase      "MechanicsBaseX"     sizes 2, 4, 8, 16, 32, 64, 128, 150
//   MechanicsBase8     "MechanicsBase"      8 states only
//   MechanicsX         "MechanicsX"         as MechanicsBaseX
//   Mechanics          "Mechanics"          8 states only
//
// The processing flag (queue 8, which the table never runs) is the
// in-motion flag: set while the mechanism changes state, and only then does
// it take animation-finished notifications. A mechanism is also a resource
// that game modes claim through their controllers.
//
// Clips: a state without a clip name has no clip, and so has a state whose
// name the animation lacks (reported when the table is initialized).
// Asking for a clipless state changes the state and starts nothing (the
// answer is false); jumping to one, or to the start or a fraction of its
// clip, leaves the pose where it is.
//
// - ManualAnimationController ("ManualAnimationController", sizes 2 to
//   64): a game mode's direct handle on a mechanism ("Resource"): it plays
//   single clips, scrubs the current state's clip, lets the animation run
//   free and stops it; its slots act only while the owner runs ("setSpeed"
//   always stores the speed). On a pause it keeps the mechanism's state,
//   and on continue puts the toy back, without animation, at the scrub
//   position or that state.
// - VTAnimation ("Animation"): obtains a player of an animation file for
//   other table elements (the animated spring).
//
// Hot-seat play: with "HotseatSaveMode" set, a mechanism with
// "skipHotseat" saves and loads nothing; the others are put into the
// restored state after the load: by a jump, or (hotseatRestoreWithAnim) by
// playing the restored state's clip when the state changed, cross-faded
// over blendTime with hotseatRestoreWithBlend.
#include "Ball/AnimFinishedNotificationTarget.h"
#include "Ball/AnimationPlayer.h"
#include "Ball/BallNumbers.h"
#include "Ball/TableServicesInterface.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTProcessable.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResetFields.h"
#include "Engine/VTResource.h"
#include "Engine/VTResourceInterface.h"
#include "Engine/VTStr.h"
#include "Engine/VTVoid.h"
#include "Values/StateHolder.h"

#include "rv/DynamicArray.h"
#include "rv/Log.h"
#include "rv/Types.h"

#include <limits>

// The mechanisms' channel: clip names the animation lacks.
extern Rv::Log log_mechanics;

class MechanicsBaseBase : public StateHolder {
  VT_TARGET(MechanicsBaseBase, StateHolder)
};

VT_OBJECT_PVP(VTObjectPVPMechanicsBaseBase, MechanicsBaseBase, "MechanicsBaseBase");

class MechanicsBase : public MechanicsBaseBase,
                      public AnimFinishedNotificationTarget,
                      public VTProcessable<kVTProcessMechanisms>,
                      public VTResource {
  VT_TARGET(MechanicsBase, MechanicsBaseBase)
  static constexpr s32 kMaxStates = 150;
  static constexpr s64 kUnset = std::numeric_limits<s64>::min();
  // The mechanism's place in its player's animation-finished list.
  static constexpr s32 kNotificationPriority = 10;
  static constexpr u8 kPostLoadPriority = 100;

  VT_PROCESSABLE_FIELDS
  VT_RESET_FIELDS
  VT_FIELD(f32, OrigSpeed, 1.0f)
  VT_FIELD_GET(f32, Speed, 1.0f)
  VT_RESET_KEPT(Speed, OrigSpeed)
  VT_FIELD(s64, ball_idx, kUnset)
  VT_FIELD(VTStr, Animation)
  VT_FIELD(VTStr, Geometry)  // stored only
  VT_FIELD(s64, state, kUnset)
  VT_RESET_VIA(state, RestoreState)
  VT_FIELD(f32, blendTime, 0.0f)
  VT_FIELD(bool, totalManual, false)
  VT_FIELD(bool, skipHotseat, false)
  VT_FIELD(bool, hotseatRestoreWithAnim, false)
  VT_FIELD(bool, hotseatRestoreWithBlend, false)
  VT_FIELDS(VTStr, clip, kMaxStates)
  VT_SIGNAL(s64, enteringState)
  VT_SIGNAL(s64, arrived)  // "AnimFinished"
  VT_SIGNAL(f32, SpeedSetted)
  VT_SIGNAL(VTVoid, debug_unhandled)

  ~MechanicsBase() override;

  // --- State holder: the low 32 bits of "state", and "state" as a float.
  s32 GetState() override { return Low32(m_state); }
  f32 GetStateF() override { return static_cast<f32>(m_state); }

  // --- Processable (the in-motion flag).
  VTEngine* GetEngine() const override { return m_engine; }
  VTTarget* GetVTTarget() override { return this; }

  // --- What rules, controllers and buttons call. States given are clamped
  // to 0 .. n - 1 unless said otherwise.
  // Asks for state s: false when s already is the state, when the player
  // last finished s's clip (the toy stands in its pose), or when s has no
  // clip; otherwise the mechanism is set in motion and the answer is true.
  virtual bool EnterState(s32 s);
  // Plays s's clip now, whatever plays; a negative blend cross-fades over
  // blendTime, 0 not at all. A clipless s changes nothing but runs
  // AnimFinished(false).
  void PlayClip(s32 s, f32 blend);
  // State s at once, in its clip's end pose, at rest.
  void GotoState(s32 s);
  // State s (not clamped: a state outside 0 .. n - 1 is ignored) and the
  // player at its clip's start pose, without playing.
  void GotoBegin(s32 s);
  // The player at fraction p of the current state's clip (not limited),
  // without playing.
  void SeekPercent(f32 p);
  // The duration of s's clip in animation time; 0 without a clip.
  f32 ClipTimeByIndex(s32 s) const;
  bool Changeing() const { return m_processEnabled; }
  // The "Speed" setter: a new speed is stored, reported ("SpeedSetted")
  // and handed to the player.
  void SetSpeed(const f32& v);
  virtual s32 GetStateNum() const;

  void EnableProcess() override;
  void DisableProcess() override { DisableProcessInternal(); }
  void Process(f32) override {}

  // --- Animation-finished notifications: wanted while in motion.
  bool NeedAnimNotification() override { return IsEnabled(); }
  // The table calls it with true; the mechanism's own operations with
  // false.
  void AnimFinished(bool fromTable) override;

  // --- Life cycle.
  void AddToLoadRepository() override;
  void Initialize() override;
  void PostInitialize() override { GotoState(Low32(m_state)); }
  void PreLoad() override;
  // A loaded state outside 0 .. n - 1 is clamped.
  void Load(DataBufferIOHandler& in, u32 version) override;
  bool PostLoad() override;
  void PostPostLoad() override;
  bool IsPropertySerializable(const VTPropertyDesc& property) override;
  void Reset() override;

  // --- Slots.

  AnimationPlayer* GetPlayer() const { return m_player; }
  s32 GetInitialState() const { return Low32(ResetSnapshotOfstate()); }
  // The animation's clip number of s's clip; -1 for none (and for s
  // outside 0 .. n - 1).
  s32 ClipOfState(s32 s) const;
  // The state whose clip is the animation's clip c; -1 for none.
  s32 StateOfClip(s32 c) const;
  s32 Clamp(s32 s) const;

 private:
  void BuildClipTables();
  s32 EngineVersion() const;
  // A reset keeps the low 32 bits of the state taken at Initialize.
  void RestoreState(const s64& s) { m_state = Low32(s); }

  Rv::DynamicArray<s32> m_clipStates;  // by clip number
  Rv::DynamicArray<s32> m_stateClips;  // by state
  AnimationPlayer* m_player = nullptr;
  s32 m_stateBeforeLoad = 0;
};

class MechanicsBase8 : public MechanicsBase {
  VT_TARGET(MechanicsBase8, MechanicsBase)
};

class MechanicsX : public MechanicsBase {
  VT_TARGET(MechanicsX, MechanicsBase)
};

class Mechanics : public MechanicsBase {
  VT_TARGET(Mechanics, MechanicsBase)
};

class ManualAnimationController : public VTResourceInterface {
  VT_TARGET(ManualAnimationController, VTResourceInterface)
  VT_RESET_FIELDS
  VT_FIELD(MechanicsBaseBase*, Resource)
  VT_FIELD(s64, SavedState, 0)
  VT_FIELD(f32, Pos, -std::numeric_limits<f32>::max())  // negative: no scrub position
  VT_FIELD_RESET(f32, speed, 1.0f)
  VT_FIELD(f32, blendTime, 0.0f)  // stored only

  void Initialize() override;
  void Reset() override;
  bool IsPropertySerializable(const VTPropertyDesc& property) override;
  void Pause(bool release) override;
  void Continue() override;
  void Process(f32) override {}

  // --- Slots.
  void Onplay();
  void Onstop();
  void OnplayClip(const s64& s);
  void Onseek(const f32& p);
  void OnsetSpeed(const f32& v);
  void OngotoState(const s64& s);
  void OngotoBegin(const s64& s);
  void Onrewind(const s64& s) { Rewind(s, 0.0f); }
  void Onrewind_withBlend(const s64& s) { Rewind(s, -std::numeric_limits<f32>::max()); }

  // The mechanism, when the resource is one.
  MechanicsBase* Mechanism() const;

 private:
  // The mechanism while the owner runs, else null.
  MechanicsBase* Driven();
  void Rewind(s64 s, f32 blend);
};

class VTAnimation : public VTTarget {
  VT_TARGET(VTAnimation, VTTarget)
  VT_FIELD(s64, ball_idx, MechanicsBase::kUnset)
  VT_FIELD(VTStr, Animation)

  void AddToLoadRepository() override;
  AnimationPlayer* GetPlayer() const { return m_player; }

 private:
  AnimationPlayer* m_player = nullptr;
};
