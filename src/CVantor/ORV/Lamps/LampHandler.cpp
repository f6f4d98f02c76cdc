/*
 * Turns slot calls into per-lamp state changes. A slot passes the owner rule, then SetState
 * compares, drives the lamp's controller and records the state, and a true result triggers the
 * change effect. m_lampControllers and m_states are parallel arrays built in Initialize and
 * indexed by lamp number; the stack uses the same index for states to bring back. Pop, continue
 * and load write states through ApplyStates, which bypasses the pause and equality tests.
 */
#include "Lamps/LampHandler.h"

#include "Ball/BallNumbers.h"

#include "Lamps/AllLightController.h"
#include "Lamps/VTLight.h"

#include "Engine/VTArrayPVP.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"

#include "Table/Light.h"

#include "rv/String.h"

VT_REGISTER(LampHandler, "LampHandler") {
  VT_PROCESSABLE();
  VT_PROP_AS(StoredStates, VTIntArrayPVP, kVTSaved);
  VT_PROP_AS(Stack, VTIntArrayPVP, kVTSaved);
  VT_PROP(PauserOwner, kVTNotSaved);
  VT_PROP(lamps, kVTNotSaved);
  VT_PROP(OnFx, kVTNotSaved);
  VT_PROP(OffFx, kVTNotSaved);
  VT_PROP(BlinkFx, kVTNotSaved);
  VT_PROP(ChangeFx, kVTNotSaved);
  VT_PROP(autoOff, kVTNotSaved);
  VT_PROP(priority, kVTNotSaved);
  VT_PROP(ignoreWhenOwnerPaused, kVTNotSaved);
  r.Slot("pop1", &Self::Onpop1);
  r.Slot("push1", &Self::Onpush1);
  r.Slot("setLevel", &Self::OnsetLevel);
  r.Slot("on", &Self::Onon);
  r.Slot("onlyOn", &Self::OnonlyOn);
  r.Slot("off", &Self::Onoff);
  r.Slot("blink", &Self::Onblink);
  r.Slot("release", &Self::Onrelease);
  r.Slot("allOff", &Self::OnallOff);
  r.Slot("allOn", &Self::OnallOn);
  r.Slot("allBlink", &Self::OnallBlink);
  r.Slot("changeFx", &Self::OnchangeFx);
  r.Slot("releaseAllController", &Self::OnreleaseAllController);
  r.Implements<VTResource>("VTResource");
}

VT_REGISTER(LampHandlerX1, "LampHandlerX1") {}
VT_REGISTER(LampHandlerX2, "LampHandlerX2") {}
VT_REGISTER(LampHandlerX4, "LampHandlerX4") {}
VT_REGISTER(LampHandlerX8, "LampHandlerX8") {}

namespace {

void SwitchOn(Table::SimpleLightController* c) {
  if (c && !c->on) c->setOn();
}

void SwitchOff(Table::SimpleLightController* c) {
  if (c && c->on) c->setOff();
}

}  // namespace

LampHandler::~LampHandler() {
  if (m_engine) m_engine->RemoveProcessable(this, kVTProcessResources);
}

// With the flag off, calls get through even while the owner is paused, and SetState diverts them
// into the stack; with it on they are dropped here.
bool LampHandler::OwnerAllows() {
  return !m_ignoreWhenOwnerPaused || !m_PauserOwner || m_PauserOwner->IsRunning();
}

// The change controller is only created here; Initialize fills in its program, priority and list.
// Without ChangeFx it stays null and the effect is skipped.
void LampHandler::PreInitialize() {
  m_postLoadPriority = kPostLoadOrder;
  if (m_PauserOwner) m_PauserOwner->AddResourceEntry(nullptr, this);
  m_changeController = nullptr;
  if (m_ChangeFx && m_engine) {
    Rv::String name;
    name.set(m_name);
    name += Rv::PureString(" -- change");
    const VTStr id = m_engine->Allocate(static_cast<const Rv::PureString&>(name));
    m_changeController = dynamic_cast<VTLightController*>(
        m_engine->AddObject(Rv::PureString("LightController"), id, id, false));
  }
}

void LampHandler::Initialize() {
  RegisterProcessable();
  m_stateFx[0] = m_OffFx;
  m_stateFx[1] = m_OnFx;
  m_stateFx[2] = m_BlinkFx;
  m_lampControllers.removeAll();
  m_states.removeAll();
  const s32 n = m_lamps ? m_lamps->GetLampNum() : 0;
  m_lampControllers.reserve(n);
  m_states.reserve(n);
  // Entries already in the stack stay in front and the -1 entries follow. A pop reads from index
  // 0, so with four lamps and four earlier entries it takes those and does not reach the new ones.
  m_Stack.reserve(m_Stack.count() + n);
  for (s32 i = 0; i < n; ++i) {
    VTLight* lamp = m_lamps->GetLamp(static_cast<unsigned>(i));
    m_lampControllers.add(SingleLightController::GetController(m_engine, lamp, Low32(m_priority), m_name));
    m_states.add(-1);
    m_Stack.add(-1);
  }
  if (m_changeController) {
    *m_changeController->Getprg() = m_ChangeFx;
    *m_changeController->Getpriority() = kChangePriority;
    *m_changeController->Getlamplist() = m_lamps;
    // The fields are filled before this call so that the controller's own initialisation finds
    // them.
    m_changeController->CheckInitialized();
  }
}

bool LampHandler::SetState(s32 lamp, s32 state, bool force) {
  if (lamp < 0 || lamp >= m_states.count()) return false;
  // States come from skeletons and saved data too: only the four are.
  if (state < -1 || state > 2) return false;
  if (!force) {
    // Tested before equality because Pause sets the states to -1: a release while paused equals
    // the current state, yet must still overwrite a stacked 1, or continuing would light the lamp
    // again.
    if (m_PauserOwner && m_PauserOwner->IsPaused()) {
      if (lamp < m_Stack.count()) m_Stack[lamp] = state;
      return false;
    }
    if (m_states[lamp] == state) return false;
  }
  Table::SimpleLightController* c = m_lampControllers[lamp];
  if (state == -1) {
    SwitchOff(c);
    m_states[lamp] = -1;
    return false;
  }
  SwitchOn(c);
  if (LampFx* program = m_stateFx[state]) {
    if (c) program->Apply(c, Keep());
  } else {
    SwitchOff(c);
  }
  m_states[lamp] = state;
  return true;
}

void LampHandler::ReleaseAllController() {
  if (m_changeController) m_changeController->Onoff();
  for (s32 i = 0; i < m_states.count(); ++i) {
    // Clearing the recorded state makes a later request for the old state count as a change.
    m_states[i] = -1;
    SwitchOff(m_lampControllers[i]);
  }
}

void LampHandler::ChangeEffect() {
  if (!OwnerAllows()) return;
  if (m_changeController) m_changeController->Onactivate();
}

void LampHandler::Switch(s64 lamp, s32 state) {
  if (!OwnerAllows()) return;
  if (SetState(Low32(lamp), state, false)) ChangeEffect();
}

void LampHandler::OnsetLevel(const s64& count) {
  if (!OwnerAllows()) return;
  const s32 n = m_states.count();
  const s32 raw = Low32(count);
  const s32 level = raw < 0 ? 0 : (raw > n ? n : raw);
  bool changed = false;
  // SetState stands left of || so that it runs for each lamp; the other way round, the first
  // change would stop the rest. With five lamps, level 3 turns 0 to 2 on and 3 and 4 off, and
  // level 9 is cut to 5.
  for (s32 i = 0; i < level; ++i) changed = SetState(i, 1, false) || changed;
  for (s32 i = level; i < n; ++i) changed = SetState(i, 0, false) || changed;
  if (changed) ChangeEffect();
}

void LampHandler::OnonlyOn(const s64& lamp) {
  if (!OwnerAllows()) return;
  OnallOff();
  Onon(lamp);
}

void LampHandler::OnallBlink() {
  if (!OwnerAllows()) return;
  // Goes lamp by lamp, so the change effect is triggered for each lamp that changes, not once as
  // in OnsetLevel.
  for (s32 i = 0; i < m_states.count(); ++i) Onblink(i);
}

void LampHandler::Onpush1() {
  if (!OwnerAllows()) return;
  m_Stack.removeAll();
  for (s32 s : m_states) m_Stack.add(s);
}

void LampHandler::ApplyStates(const Rv::DynamicArray<s32>& states) {
  const s32 n = states.count() < m_states.count() ? states.count() : m_states.count();
  for (s32 i = 0; i < n; ++i) SetState(i, states[i], true);
}

void LampHandler::Onpop1() {
  if (!OwnerAllows()) return;
  if (m_Stack.count() == 0) return;
  // The stack keeps its entries: the same states may be popped again.
  ApplyStates(m_Stack);
}

void LampHandler::OnreleaseAllController() {
  // Up to value 2 the owner rule is skipped and the stack kept, so a later pop can bring its
  // states back; above that the stack is released too.
  if (m_engine && m_engine->GetHostValue() <= 2) {
    ReleaseAllController();
    return;
  }
  if (!OwnerAllows()) return;
  ReleaseAllController();
  for (s32& s : m_Stack) s = -1;
}

void LampHandler::Reset() {
  ReleaseAllController();
  ResetProcess();
}

void LampHandler::PreSave() {
  m_StoredStates.removeAll();
  for (s32 s : m_states) m_StoredStates.add(s);
}

bool LampHandler::PostLoad() {
  // Without an owner nothing is applied here; the states are left to PostPostLoad.
  if (!m_PauserOwner) return true;
  ApplyStates(m_StoredStates);
  return false;
}

void LampHandler::PostPostLoad() { ApplyStates(m_StoredStates); }

void LampHandler::Pause(bool) {
  // The push comes first: after the release it would store only -1.
  Onpush1();
  ReleaseAllController();
  ResetProcess();
}

void LampHandler::Continue() { Onpop1(); }

void LampHandler::Deallocate(VTResource* resource) {
  VTResourceInterfaceBase::Deallocate(resource);
  ReleaseAllController();
}
