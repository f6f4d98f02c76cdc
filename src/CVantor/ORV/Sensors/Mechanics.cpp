/*
 * Turns requests for numbered states into clips on an animation player and keeps the state, the
 * player and the in-motion flag in step. AddToLoadRepository obtains the player, then Initialize
 * maps states to clips in both directions and registers for the player's finish notifications.
 * EnterState only records the state and sets the flag; AnimFinished is the hub that decides
 * whether the toy has arrived or the state's clip must still be played. The manual controller
 * drives a mechanism through these same methods, but writes to the player directly for a free run
 * and for stopping.
 */
#include "Sensors/Mechanics.h"

#include "Ball/AnimationPlayer.h"
#include "Ball/BallNumbers.h"
#include "Ball/TableAnimationServices.h"
#include "Ball/TableServicesInterface.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTGeometryPVP.h"
#include "Engine/VTHotseat.h"
#include "Engine/VTOwnerGate.h"
#include "Engine/VTResourceOwner.h"
#include "Sensors/AnimationSelectors.h"

#include <cmath>

Rv::Log log_mechanics(Rv::log, "mechanics", 1);

// The mechanism family, the route tables and the route resolvers
// (MechanicsRoutes.cpp, MechanicsResolver.cpp), the controllers
// (MechanicsController.cpp), the manual controller and the animation object.
VT_REGISTRATION_ORDER_BY_NAME(MechanicsObjects, "MechanicsBaseBase", "MechanicsBase", "MechanicsBase8", "MechanicsX",
                              "Mechanics", "Solution", "SpecialSolution", "SemiAbstractResolver_", "AbstractResolver_",
                              "MechanicsControllerBase", "MechanicsController", "MechanicsController8",
                              "MechanicsControllerInterface", "ManualAnimationController", "VTAnimation");

VT_REGISTER(MechanicsBaseBase, "MechanicsBaseBase") {}

VT_REGISTER(MechanicsBase, "MechanicsBaseX") {
  r.SetMultiSizes(2, 4, 8, 16, 32, 64, 128, 150);
  VT_PROCESSABLE();
  VT_PROP(OrigSpeed, kVTSavedState);
  VT_PROP(Speed, kVTSavedState);
  VT_PROP(ball_idx, kVTNotSaved);
  VT_PROP(Animation, kVTNotSaved);
  VT_PROP_AS(Geometry, VTGeometryPVPTable, kVTNotSaved);
  VT_PROP(state, kVTSaved);
  VT_PROP(blendTime, kVTNotSaved);
  VT_PROP(totalManual, kVTNotSaved);
  VT_PROP(skipHotseat, kVTNotSaved);
  VT_PROP(hotseatRestoreWithAnim, kVTNotSaved);
  VT_PROP(hotseatRestoreWithBlend, kVTNotSaved);
  VT_PROPS(clip, kVTNotSaved);
  r.Implements<VTResource>("VTResource");
  VT_SIG(enteringState);
  // The signal's member has another name because the class already has a method called
  // AnimFinished.
  r.Signal(Self::arrived, "AnimFinished");
  VT_SIG(SpeedSetted);
  VT_SIG(debug_unhandled);
}

VT_REGISTER(MechanicsBase8, "MechanicsBase") { r.SetMultiSizes(8); }

VT_REGISTER(MechanicsX, "MechanicsX") {}

VT_REGISTER(Mechanics, "Mechanics") { r.SetMultiSizes(8); }

VT_REGISTER(ManualAnimationController, "ManualAnimationController") {
  r.SetMultiSizes(2, 4, 8, 16, 32, 64);
  VT_PROP_AS(Resource, VTObjectPVPMechanicsBaseBase, kVTNotSaved);
  VT_PROP(SavedState, kVTSaved);
  VT_PROP(Pos, kVTSaved);
  VT_PROP(speed, kVTSaved);
  VT_PROP(blendTime, kVTSaved);
  r.Slot("play", &Self::Onplay);
  r.Slot("stop", &Self::Onstop);
  r.Slot("playClip", &Self::OnplayClip);
  r.Slot("seek", &Self::Onseek);
  r.Slot("setSpeed", &Self::OnsetSpeed);
  r.Slot("gotoState", &Self::OngotoState);
  r.Slot("gotoBegin", &Self::OngotoBegin);
  r.Slot("rewind", &Self::Onrewind);
  r.Slot("rewind_withBlend", &Self::Onrewind_withBlend);
}

VT_REGISTER(VTAnimation, "Animation") {
  VT_PROP(ball_idx, kVTSaved);
  VT_PROP_AS(Animation, VTAnimationPVP, kVTSaved);
}

namespace {

// The player of the animation on the table model, or on ball_idx's model
// when it is set and not negative; null without a table.
AnimationPlayer* ObtainPlayer(VTEngine* engine, s64 ball, const VTStr& animation) {
  TableAnimationServices* table = TableAnimationServices::Of(engine);
  if (!table) return nullptr;
  if (ball >= 0) return table->AddAnimationBallPlayer(animation, Low32(ball));
  return table->AddAnimationPlayer(animation);
}

}  // namespace

// --- MechanicsBase.

MechanicsBase::~MechanicsBase() {
  // The engine's queue must not keep a pointer to a destroyed mechanism.
  if (m_engine) m_engine->RemoveProcessable(this, kVTProcessMechanisms);
}

// The result stays within 1 to 150, so Clamp has at least state 0 to return and BuildClipTables
// never reads past the clip names.
s32 MechanicsBase::GetStateNum() const {
  const s32 n = static_cast<s32>(GetVariantSize());
  if (n < 1) return 1;
  return n > kMaxStates ? kMaxStates : n;
}

s32 MechanicsBase::Clamp(s32 s) const {
  const s32 n = GetStateNum();
  if (s > n - 1) return n - 1;
  return s < 0 ? 0 : s;
}

// Before BuildClipTables has run the table is empty, so every state counts as clipless instead of
// being read out of bounds.
s32 MechanicsBase::ClipOfState(s32 s) const {
  return s >= 0 && s < m_stateClips.count() ? m_stateClips[s] : -1;
}

s32 MechanicsBase::StateOfClip(s32 c) const {
  return c >= 0 && c < m_clipStates.count() ? m_clipStates[c] : -1;
}

// An engine without table services counts as version 1, which selects the branch of AnimFinished
// without the special case for "no finished clip".
s32 MechanicsBase::EngineVersion() const {
  TableServices* table = TableServices::Of(m_engine);
  return table ? table->GetEngineVersion() : 1;
}

void MechanicsBase::SetSpeed(const f32& v) {
  // The speed is stored before the signal goes out, so a receiver that sets the same speed again
  // returns here instead of raising the signal endlessly.
  if (v == m_Speed) return;
  m_Speed = v;
  Raise(SpeedSetted, v);
  // A receiver may have set another speed meanwhile: the player follows
  // the stored one.
  if (m_player) m_player->m_speed = m_Speed;
}

bool MechanicsBase::EnterState(s32 s) {
  s = Clamp(s);
  if (m_state == static_cast<s64>(s)) return false;
  // The state is written before the checks below, so a false answer can still mean that the state
  // has changed.
  m_state = s;
  const s32 c = ClipOfState(s);
  // Clips are compared, not states. If states 1 and 2 both name clip 5 and clip 5 has finished,
  // going from 1 to 2 sets m_state to 2, starts nothing and returns false.
  const s32 finished = m_player ? m_player->m_finishedClip : -1;
  // The toy already stands in the end pose of that clip.
  if (c == finished) return false;
  if (c >= 0) {
    EnableProcess();
    return true;
  }
  // No clip: nothing will arrive, so the answer is false.
  DisableProcess();
  return false;
}

// The calls nest: AnimFinished may run PlayClip, which calls this method again, and the nesting
// ends once the player has m_playing set. AnimFinished may also clear the flag again at once, when
// the state's clip is the one that finished last.
void MechanicsBase::EnableProcess() {
  EnableProcessInternal();
  // Starts the clip of a freshly entered state when nothing plays.
  if (m_player && !m_player->m_playing) AnimFinished(false);
}

void MechanicsBase::PlayClip(s32 s, f32 blend) {
  s = Clamp(s);
  const s32 c = ClipOfState(s);
  if (c < 0) {
    AnimFinished(false);
    return;
  }
  m_state = s;
  // Receivers already see the new state here, while the player has not yet been told to play the
  // clip.
  Raise(enteringState, static_cast<s64>(s));
  // A blend of -1 with a blendTime of 0.5 cross-fades over 0.5; with a blendTime of 0 it ends up
  // in the plain playClip call below.
  if (blend < 0.0f) blend = m_blendTime;
  if (m_player) {
    if (blend == 0.0f) {
      m_player->playClip(c);
    } else {
      m_player->playClip(c, blend);
    }
  }
  // This comes after playClip so that a playing animation is found and only the flag is set;
  // called earlier, it could start the clip a second time through AnimFinished.
  EnableProcess();
}

void MechanicsBase::AnimFinished(bool fromTable) {
  const s32 f = m_player ? m_player->m_finishedClip : -1;
  const s32 t = StateOfClip(f);
  // The state reported is that of the finished clip, not the current one. If state 2 is requested
  // while the clip of state 1 plays, its end reports 1, then the clip of state 2 starts, and 2 is
  // reported when that one ends.
  if (fromTable && f >= 0 && t >= 0) Raise(arrived, static_cast<s64>(t));
  // With totalManual the arrival is still reported, but no follow-up clip is started here and the
  // in-motion flag is left as it is.
  if (m_totalManual) return;
  // Read only after the signal, because a receiver of the arrival may have asked for another
  // state.
  const s32 current = Low32(m_state);
  // No clip counts as finished after GotoBegin, SeekPercent or a free run. From version 2 on, a
  // playing animation is then left alone and a clipless state keeps its flag. Below version 2 the
  // code further down runs instead: it starts the state's clip even over a playing one, and clears
  // the flag for a clipless state.
  if (EngineVersion() >= 2 && f < 0) {
    if (m_player && m_player->m_playing) return;
    if (ClipOfState(current) < 0) return;
    PlayClip(current, 0.0f);
    return;
  }
  const s32 c = ClipOfState(current);
  if (c < 0 || c == f) {
    DisableProcess();  // arrived
  } else {
    // The state changed while another clip played: its clip starts from
    // the pose the finished one left.
    PlayClip(current, 0.0f);
  }
}

void MechanicsBase::GotoState(s32 s) {
  s = Clamp(s);
  m_state = s;
  if (m_player) {
    m_player->m_playing = false;
    const s32 c = ClipOfState(s);
    if (c >= 0) m_player->clipPlayed(c);
  }
  // Without this the flag of an interrupted change would survive the jump, and the mechanism would
  // go on asking for finish notifications.
  DisableProcess();
}

void MechanicsBase::GotoBegin(s32 s) {
  if (s < 0 || s >= GetStateNum()) return;
  m_state = s;
  const s32 c = ClipOfState(s);
  if (c < 0 || !m_player) return;
  m_player->m_currentClip = -1;
  // The pose is no longer the end of any clip. If the clip of state 3 had finished last and were
  // still remembered, a later EnterState(3) would answer false although the toy has moved away.
  m_player->m_finishedClip = -1;
  m_player->SetToAndApply(m_player->ClipStart(c));
}

void MechanicsBase::SeekPercent(f32 p) {
  const s32 c = ClipOfState(Low32(m_state));
  // A fraction that is not a number would turn the player's time into one as well.
  if (c < 0 || !m_player || std::isnan(p)) return;
  m_player->m_currentClip = -1;
  m_player->m_finishedClip = -1;
  const f32 start = m_player->ClipStart(c);
  // For a clip from 2.0 to 6.0, a p of 0.25 gives 3.0, and a p of 1.5 gives 8.0, beyond the clip's
  // end.
  m_player->SetToAndApply(start + p * (m_player->ClipEnd(c) - start));
}

f32 MechanicsBase::ClipTimeByIndex(s32 s) const {
  const s32 c = ClipOfState(s);
  if (c < 0 || !m_player) return 0.0f;
  return m_player->ClipEnd(c) - m_player->ClipStart(c);
}

// This has to precede Initialize: without a player every named clip would be reported as lacking
// and no finish notification would be registered.
void MechanicsBase::AddToLoadRepository() { m_player = ObtainPlayer(m_engine, m_ball_idx, m_Animation); }

void MechanicsBase::BuildClipTables() {
  const s32 clips = m_player ? m_player->ClipCount() : 0;
  const s32 n = GetStateNum();
  m_clipStates.removeAll();
  m_stateClips.removeAll();
  m_clipStates.reserve(clips);
  m_stateClips.reserve(n);
  // Each clip gets an entry first, since the loop below fills them by clip number and not in
  // order.
  for (s32 c = 0; c < clips; ++c) m_clipStates.add(-1);
  // Each pass adds exactly one entry to m_stateClips, so its index is the state. With clips "open"
  // (0) and "close" (1), and states 0 and 1 naming "close" and nothing, m_stateClips becomes {1,
  // -1} and m_clipStates {-1, 0}.
  for (s32 i = 0; i < n; ++i) {
    const VTStr& name = m_clip[i];
    if (name.length() == 0) {
      m_stateClips.add(-1);
      continue;
    }
    const s32 c = m_player ? m_player->FindClip(name) : -1;
    if (c < 0 || c >= clips) {
      log_mechanics.write(Rv::logError, "%n: the animation \"%n\" has no clip \"%n\"; state %n has no clip", m_name,
                          m_Animation, name, i);
      m_stateClips.add(-1);
      continue;
    }
    m_stateClips.add(c);
    m_clipStates[c] = i;  // a clip named twice belongs to the later state
  }
}

void MechanicsBase::Initialize() {
  RegisterProcessable();
  m_postLoadPriority = kPostLoadPriority;
  // An unset state is restored as 0, because RestoreState keeps only the low 32 bits, which are
  // zero in the smallest s64.
  TakeResetSnapshot();
  BuildClipTables();
  TableAnimationServices* table = TableAnimationServices::Of(m_engine);
  if (table && m_player) table->RegisterAnimFinished(*m_player, kNotificationPriority, *this);
}

bool MechanicsBase::IsPropertySerializable(const VTPropertyDesc& property) {
  return VTHotseatSerializable(m_engine, property, m_skipHotseat);
}

void MechanicsBase::PreLoad() {
  // Remembered before the load overwrites it, so that PostPostLoad can tell whether the state
  // changed.
  if (VTIsHotseatSaveMode(m_engine)) m_stateBeforeLoad = Low32(m_state);
}

void MechanicsBase::Load(DataBufferIOHandler& in, u32 version) {
  MechanicsBaseBase::Load(in, version);
  // The unset marker is kept as it is; Low32 reads it as 0. Other values are clamped, so a saved
  // 12 becomes 7 in a mechanism of 8 states.
  if (m_state == kUnset) return;  // state 0
  const s32 n = GetStateNum();
  if (m_state < 0) m_state = 0;
  if (m_state > n - 1) m_state = n - 1;
}

bool MechanicsBase::PostLoad() {
  // The player takes the stored speed directly, without SpeedSetted being raised.
  if (m_player) m_player->m_speed = m_Speed;
  return VTIsHotseatSaveMode(m_engine) && !m_skipHotseat;
}

void MechanicsBase::PostPostLoad() {
  const s32 s = Low32(m_state);
  if (!m_hotseatRestoreWithAnim) {
    GotoState(s);
  } else if (s != m_stateBeforeLoad) {
    // A blend of -1 makes PlayClip use blendTime. If the state is the same as before the load,
    // nothing is played and the pose stays.
    PlayClip(s, m_hotseatRestoreWithBlend ? -1.0f : 0.0f);
  }
}

void MechanicsBase::Reset() {
  RestoreResetSnapshot();
  // The player follows: otherwise it kept the old speed, and the next
  // SetSpeed to the original one would change nothing.
  if (m_player) m_player->m_speed = m_Speed;
  GotoState(Low32(m_state));
  ResetProcess();
}

// --- ManualAnimationController.

MechanicsBase* ManualAnimationController::Mechanism() const { return dynamic_cast<MechanicsBase*>(m_Resource); }

// The slots go through this gate, while Pause and Continue bypass it and so work whether or not
// the owner runs.
MechanicsBase* ManualAnimationController::Driven() { return OwnerRuns(*this) ? Mechanism() : nullptr; }

void ManualAnimationController::Initialize() {
  m_Pos = -1.0f;
  TakeResetSnapshot();
}

void ManualAnimationController::Reset() {
  m_Pos = -1.0f;
  RestoreResetSnapshot();
  // Only the speed is declared as a reset field, so the scrub position and the saved state are put
  // back by hand.
  m_SavedState = 0;
  ResetProcess();
}

bool ManualAnimationController::IsPropertySerializable(const VTPropertyDesc& property) {
  MechanicsBase* m = Mechanism();
  // The controller follows its mechanism's skipHotseat, so the same choice governs both.
  return VTHotseatSerializable(m_engine, property, m && *m->GetskipHotseat());
}

void ManualAnimationController::Pause(bool) {
  if (m_Resource) m_SavedState = static_cast<s64>(m_Resource->GetState());
}

void ManualAnimationController::Continue() {
  MechanicsBase* m = Mechanism();
  if (!m) return;
  if (m_Pos >= 0.0f) {
    // The fraction applies to the clip of the state the mechanism has now; SavedState is used only
    // when there is no scrub position.
    m->SeekPercent(m_Pos);
  } else {
    m->GotoState(Low32(m_SavedState));
  }
  m->SetSpeed(m_speed);
}

void ManualAnimationController::Onplay() {
  MechanicsBase* m = Driven();
  if (!m) return;
  m->SetSpeed(m_speed);
  AnimationPlayer* player = m->GetPlayer();
  if (!player) return;
  // Free run from the current pose: no clip limits, no clip, no fade.
  player->m_clipStart = -1.0f;
  player->m_clipEnd = -1.0f;
  player->m_currentClip = -1;
  player->m_finishedClip = -1;
  player->m_playing = true;
  player->m_crossFadeProgress = 100.0f;
  player->m_crossFadeRate = 0.0f;
}

void ManualAnimationController::Onstop() {
  MechanicsBase* m = Driven();
  // Only the player halts; the mechanism's state and its in-motion flag stay as they are.
  if (m && m->GetPlayer()) m->GetPlayer()->m_playing = false;
}

void ManualAnimationController::OnplayClip(const s64& s) {
  MechanicsBase* m = Driven();
  if (!m) return;
  // Forgetting the scrub position makes a later Continue return to the saved state instead of the
  // old fraction.
  m_Pos = -1.0f;
  m->SetSpeed(m_speed);
  m->PlayClip(Low32(s), 0.0f);
}

void ManualAnimationController::Onseek(const f32& p) {
  MechanicsBase* m = Driven();
  if (!m) return;
  // SeekPercent does not limit its argument, so it is done here: -0.2 becomes 0, while 1.7 and a
  // value that is not a number become 1.
  m_Pos = std::isnan(p) ? 1.0f : (p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p));
  m->SeekPercent(m_Pos);
}

void ManualAnimationController::OnsetSpeed(const f32& v) {
  m_speed = v;
  if (MechanicsBase* m = Driven()) m->SetSpeed(v);
}

void ManualAnimationController::OngotoState(const s64& s) {
  MechanicsBase* m = Driven();
  if (!m) return;
  m_Pos = -1.0f;
  m->GotoState(Low32(s));
}

void ManualAnimationController::OngotoBegin(const s64& s) {
  MechanicsBase* m = Driven();
  if (!m) return;
  m_Pos = -1.0f;
  m->GotoBegin(Low32(s));
}

// Both rewind slots end here: a blend of 0 restarts the clip without a fade, and the large
// negative one selects the mechanism's own blendTime, not the controller's.
void ManualAnimationController::Rewind(s64 s, f32 blend) {
  MechanicsBase* m = Driven();
  if (!m) return;
  m_Pos = -1.0f;
  m->SetSpeed(m_speed);
  // The state is written even when it has no clip, but never outside the
  // mechanism's states.
  const s32 state = m->Clamp(Low32(s));
  m->Setstate(static_cast<s64>(state));
  m->PlayClip(state, blend);
}

// --- VTAnimation.

void VTAnimation::AddToLoadRepository() { m_player = ObtainPlayer(m_engine, m_ball_idx, m_Animation); }
