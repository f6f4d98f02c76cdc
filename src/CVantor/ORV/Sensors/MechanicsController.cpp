/*
 * Turns a game mode's requests into movements of one mechanism and reports through signals when
 * they end. EnterState and Rewind start a movement and set the processing flag; the player's
 * finish notification then enters AnimFinished, which clears the flag and lets Arrive raise the
 * signals and ask for whatever waits in m_Next. Pause and Continue carry a request across an
 * interruption in m_Paused_State. The interface at the end forwards requests to a controller and
 * answers queries through its own signals. Initialize has to run first, since it registers for the
 * notifications that end a wait.
 */
#include "Sensors/MechanicsController.h"

#include "Ball/AnimationPlayer.h"
#include "Ball/BallNumbers.h"
#include "Ball/TableAnimationServices.h"

#include "Engine/VTArrayPVP.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTHotseat.h"
#include "Engine/VTOwnerGate.h"
#include "Engine/VTResourceOwner.h"

#include <limits>

Rv::Log log_mechanics_controller(Rv::log, "mechanics_controller", 1);

VT_REGISTER(MechanicsControllerBase, "MechanicsControllerBase") {}

VT_REGISTER(MechanicsController, "MechanicsControllerX") {
  r.SetMultiSizes(2, 4, 8, 16, 32, 64, 128, 150);
  VT_PROP(Stack, kVTSavedState).Versions(kStackVersion, 0xFFFFFFFF);
  VT_PROP(Next, kVTSaved);
  VT_PROP(Paused_State, kVTSaved);
  VT_PROP(pausedState, kVTSaved);
  VT_PROP(speed, kVTSaved);
  // The methods here only read the properties marked as not saved; those that change during play,
  // such as Next and speed, are saved.
  VT_PROP(pauseAutoCountinue, kVTNotSaved);
  VT_PROP(allocateTimeAnimDetection, kVTNotSaved);
  VT_PROP_AS(Resource, VTObjectPVPMechanicsBaseBase, kVTNotSaved);
  VT_PROP_AS(customBlend, VTObjectPVPArrayBase, kVTNotSaved);
  r.Slot("pushState", &Self::OnpushState);
  r.Slot("popState", &Self::OnpopState);
  r.Slot("enterState", &Self::OnenterState);
  r.Slot("rewind", &Self::Onrewind);
  r.Slot("rewind_withBlend", &Self::Onrewind_withBlend);
  r.Slot("reportState", &Self::OnreportState);
  r.Slot("gotoState", &Self::OngotoState);
  r.Slot("getClipTime", &Self::OngetClipTime);
  r.Slot("setSpeed", &Self::OnsetSpeed);
  r.Slot("getAnimationStatus", &Self::OngetAnimationStatus);
  r.Slots("enterState_", kStates, &Self::OnenterState_);
  r.Slots("rewind_", kStates, &Self::Onrewind_);
  VT_SIG(stateReached);
  VT_SIG(stateReady);
  VT_SIG(reportedState);
  VT_SIG(clipTime);
  VT_SIG(isPlaying);
  VT_SIG(isStopped);
  VT_SIGS(stateReached_, kStates);
}

VT_REGISTER(MechanicsController8, "MechanicsController") { r.SetMultiSizes(8); }

VT_REGISTER(MechanicsControllerInterface, "MechanicsControllerInterface") {
  VT_PROP_AS(controller, VTObjectPVPMechanicsControllerBase, kVTNotSaved);
  r.Slot("enterState", &Self::OnenterState);
  r.Slot("rewind", &Self::Onrewind);
  r.Slot("rewind_withBlend", &Self::Onrewind_withBlend);
  r.Slot("gotoState", &Self::OngotoState);
  r.Slot("getAnimationStatus", &Self::OngetAnimationStatus);
  r.Slot("reportState", &Self::OnreportState);
  r.Slot("getClipTime", &Self::OngetClipTime);
  VT_SIG(reportedState);
  VT_SIG(clipTime);
  VT_SIG(isPlaying);
  VT_SIG(isStopped);
}

namespace {

// The state clamped to the mechanism's states 0 .. n - 1.
s32 ClampState(const MechanicsBase& m, s64 s) {
  // Compared in 64 bits before narrowing, so a huge value cannot wrap into a valid-looking state.
  // With 3 states last is 2: 7 gives 2, -4 gives 0, and 4294967297 gives 2 where a plain cast
  // would give 1.
  const s64 last = static_cast<s64>(m.GetStateNum()) - 1;
  if (s > last) return static_cast<s32>(last);
  return s < 0 ? 0 : static_cast<s32>(s);
}

}  // namespace

// --- MechanicsController.

MechanicsBase* MechanicsController::Mechanism() const { return dynamic_cast<MechanicsBase*>(m_Resource); }

// Movement requests go through here; queries, pushState and pausing use Mechanism() instead and so
// also work while the owner does not run.
MechanicsBase* MechanicsController::Driven() { return OwnerRuns(*this) ? Mechanism() : nullptr; }

void MechanicsController::Initialize() {
  TakeResetSnapshot();
  m_Next = kUnset;
  m_Paused_State = kUnset;
  m_postLoadPriority = kPostLoadPriority;
  // Pushes keep to this storage.
  m_Stack.reserve(kStackDepth);
  // A missing owner is only logged and the set-up goes on; a missing mechanism ends it, because
  // the registration below needs its player.
  if (!GetCachedOwner()) {
    log_mechanics_controller.write(Rv::logError, "%n: no game mode owns the controller; it does nothing", m_name);
  }
  MechanicsBase* m = Mechanism();
  if (!m) {
    log_mechanics_controller.write(Rv::logError, "%n: the controller drives no mechanism; it does nothing", m_name);
    return;
  }
  TableAnimationServices* table = TableAnimationServices::Of(m_engine);
  if (table && m->GetPlayer()) table->RegisterAnimFinished(*m->GetPlayer(), kNotificationPriority, *this);
}

// A moving toy has the request stored or cleared, a resting one is set moving and waited for, and
// if the mechanism starts nothing the state is reported at once. With the toy heading for 2,
// asking for 5 stores 5 in m_Next, and asking for 2 after that clears it again.
void MechanicsController::EnterState(s64 s) {
  MechanicsBase* m = Driven();
  if (!m) return;
  if (m->Changeing()) {
    if (*m->Getstate() == s) {
      m_Next = kUnset;  // it is on its way there
    } else {
      m_Next = s;
      // The movement may not have been started by this controller, so the flag must be set here
      // too, or the arrival would pass unnoticed and m_Next would never be read.
      EnableProcess();
    }
    return;
  }
  m_Next = kUnset;
  m->SetSpeed(m_speed);
  if (m->EnterState(Low32(s))) {
    EnableProcess();  // wait for the arrival
    return;
  }
  DisableProcess();
  // Nothing had to move, so stateReady goes out without a stateReached.
  Raise(stateReady, *m->Getstate());
}

void MechanicsController::AnimFinished(bool) {
  if (!IsEnabled()) return;
  MechanicsBase* m = Mechanism();
  // A notification that finds the toy still moving leaves the flag set, and a later one is
  // awaited.
  if (!m || m->Changeing()) return;
  // Cleared before Arrive, because a receiver or the waiting request may set the flag for a new
  // movement, and clearing it afterwards would lose that wait.
  DisableProcess();
  Arrive(*m);
}

void MechanicsController::Arrive(MechanicsBase& m) {
  const s32 s = m.GetState();
  Raise(stateReached, static_cast<s64>(s));
  Raise(stateReady, static_cast<s64>(s));
  Raise(stateReached_[s]);
  // Receivers may have asked for something meanwhile: read it again.
  const s64 next = m_Next;
  if (next < 0) return;
  // The mechanism already names this state as its own, so the request is met and is dropped
  // without another signal.
  if (next == *m.Getstate()) {
    m_Next = kUnset;
  } else {
    EnterState(next);
  }
}

// Starts the state's clip even when the mechanism is already in that state, and does not queue
// behind a movement under way as EnterState does. Setting the state first makes Arrive report the
// new number.
void MechanicsController::Rewind(s64 s, f32 blend) {
  MechanicsBase* m = Driven();
  if (!m) return;
  m_Next = kUnset;
  m->SetSpeed(m_speed);
  const s32 state = ClampState(*m, s);
  m->Setstate(static_cast<s64>(state));
  m->PlayClip(state, blend);
  EnableProcess();
}

void MechanicsController::Onrewind_withBlend(const s64& s) {
  MechanicsBase* m = Driven();
  if (!m) return;
  // The lowest float stands for "unset". Zero could not, because the plain rewind passes 0 as a
  // real blend value.
  f32 blend = -std::numeric_limits<f32>::max();
  const s32 state = ClampState(*m, s);
  // An element the array does not hold counts as unset.
  if (m_customBlend && state < m_customBlend->GetSize()) {
    blend = m_customBlend->GetItemAsFloat(static_cast<unsigned>(state));
  }
  Rewind(state, blend);
}

// A jump has no arrival to wait for, so the flag is cleared, and m_Next with it, or an older
// request could pull the toy away later.
void MechanicsController::OngotoState(const s64& s) {
  MechanicsBase* m = Driven();
  if (!m) return;
  m->GotoState(ClampState(*m, s));
  m_Next = kUnset;
  DisableProcess();
}

void MechanicsController::OnsetSpeed(const f32& v) {
  m_speed = v;
  if (MechanicsBase* m = Driven()) m->SetSpeed(v);
}

void MechanicsController::OnpushState() {
  MechanicsBase* m = Mechanism();
  if (!m) return;
  // Makes room for one more entry. With 10 held, over is 10 - 9 = 1 and one entry goes before the
  // add; with 9 or fewer it is 0 or negative and nothing is removed.
  const s32 over = m_Stack.count() - (kStackDepth - 1);
  if (over > 0) m_Stack.removeArrayAt(0, over);  // the oldest go
  m_Stack.add(Low32(*m->Getstate()));
}

void MechanicsController::OnpopState() {
  if (m_Stack.count() == 0) return;
  const s32 top = m_Stack[m_Stack.count() - 1];
  // Removed before the request, which may come back here.
  m_Stack.remove();
  EnterState(static_cast<s64>(top));
}

void MechanicsController::OnreportState() {
  if (MechanicsBase* m = Mechanism()) Raise(reportedState, *m->Getstate());
}

f32 MechanicsController::ClipTime() const {
  MechanicsBase* m = Mechanism();
  AnimationPlayer* player = m ? m->GetPlayer() : nullptr;
  if (!player || player->m_currentClip < 0) return 0.0f;
  // GetTime runs along the player's whole timeline, so the clip's start is taken off: at time 7.5
  // in a clip starting at 6.0 the result is 1.5.
  return player->GetTime() - player->ClipStart(player->m_currentClip);
}

void MechanicsController::OngetClipTime() {
  if (Mechanism()) Raise(clipTime, ClipTime());
}

// The flag alone is not enough: it can be clear while the player runs, for instance when a
// movement was not asked for by this controller.
bool MechanicsController::IsPlaying() const {
  MechanicsBase* m = Mechanism();
  const bool playing = m && m->GetPlayer() && m->GetPlayer()->m_playing;
  return IsEnabled() || playing || m_Next >= 0;
}

void MechanicsController::OngetAnimationStatus() {
  if (!Mechanism()) return;
  if (IsPlaying()) {
    Raise(isPlaying);
  } else {
    Raise(isStopped);
  }
}

void MechanicsController::Allocate(VTResource* resource) {
  MechanicsControllerBase::Allocate(resource);
  MechanicsBase* m = Mechanism();
  // The toy still moves for the mode that had it: its arrival is reported
  // to this one.
  if (m && m->Changeing() && m_allocateTimeAnimDetection) EnableProcess();
}

void MechanicsController::Pause(bool) {
  MechanicsBase* m = Mechanism();
  if (!m) return;
  // With the toy in state 1 and 4 waiting, 4 is remembered; with nothing waiting, 1 is. This must
  // be read before the parking below changes the mechanism's state.
  m_Paused_State = m_Next >= 0 ? m_Next : *m->Getstate();
  // Otherwise the arrival at the parking state would ask for the old request.
  m_Next = kUnset;
  // The owner is pausing: the toy is parked directly.
  if (m_pausedState >= 0) m->EnterState(Low32(m_pausedState));
}

void MechanicsController::Continue() {
  if (m_Paused_State < 0 || !m_pauseAutoCountinue) return;
  const s64 s = m_Paused_State;
  // Cleared before the request, since EnterState can raise stateReady at once and its receivers
  // should find nothing remembered.
  m_Paused_State = kUnset;
  EnterState(s);
  // EnterState returns before setting the speed when the toy is still on its way to the parking
  // state, so it is set here as well.
  if (MechanicsBase* m = Mechanism()) m->SetSpeed(m_speed);
}

// Drops the waiting request, the pushed states and the remembered state, so that nothing asked for
// earlier is carried out after the reset; the snapshot taken in Initialize is put back in between.
void MechanicsController::Reset() {
  m_Next = kUnset;
  m_Stack.removeAll();
  RestoreResetSnapshot();
  m_Paused_State = kUnset;
  ResetProcess();
}

bool MechanicsController::IsPropertySerializable(const VTPropertyDesc& property) {
  MechanicsBase* m = Mechanism();
  return VTHotseatSerializable(m_engine, property, m && *m->GetskipHotseat());
}

bool MechanicsController::PostLoad() {
  MechanicsBase* m = Mechanism();
  return VTIsHotseatSaveMode(m_engine) && m && !*m->GetskipHotseat();
}

void MechanicsController::PostPostLoad() {
  const s64 next = m_Next;
  if (next >= 0) {
    EnterState(next);
    return;
  }
  MechanicsBase* m = Mechanism();
  // With no clip running, no finish notification would end a restored wait, and IsPlaying would go
  // on answering true.
  if (!m || !m->GetPlayer() || !m->GetPlayer()->m_playing) DisableProcess();
}

// --- MechanicsControllerInterface.

MechanicsController* MechanicsControllerInterface::Controller() const {
  return dynamic_cast<MechanicsController*>(m_controller);
}

// The cast in Controller() also gives null for a controller of another kind, which is therefore
// reported just like an empty reference.
void MechanicsControllerInterface::Initialize() {
  if (!Controller()) {
    log_mechanics_controller.write(Rv::logError, "%n: the interface serves no mechanism controller; it does nothing",
                                   m_name);
  }
}

void MechanicsControllerInterface::OnenterState(const s64& s) {
  if (MechanicsController* c = Controller()) c->OnenterState(s);
}

void MechanicsControllerInterface::Onrewind(const s64& s) {
  if (MechanicsController* c = Controller()) c->Onrewind(s);
}

void MechanicsControllerInterface::Onrewind_withBlend(const s64& s) {
  if (MechanicsController* c = Controller()) c->Onrewind_withBlend(s);
}

void MechanicsControllerInterface::OngotoState(const s64& s) {
  if (MechanicsController* c = Controller()) c->OngotoState(s);
}

// Raises the interface's own signals instead of calling the controller's slot, whose answer would
// go to the receivers wired to the controller.
void MechanicsControllerInterface::OngetAnimationStatus() {
  MechanicsController* c = Controller();
  if (!c || !c->Mechanism()) return;
  if (c->IsPlaying()) {
    Raise(isPlaying);
  } else {
    Raise(isStopped);
  }
}

void MechanicsControllerInterface::OnreportState() {
  MechanicsController* c = Controller();
  MechanicsBase* m = c ? c->Mechanism() : nullptr;
  if (m) Raise(reportedState, *m->Getstate());
}

void MechanicsControllerInterface::OngetClipTime() {
  MechanicsController* c = Controller();
  if (c && c->Mechanism()) Raise(clipTime, c->ClipTime());
}
