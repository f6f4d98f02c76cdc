/*
 * Funnels on, off, blink and release calls for a registered lamp list into Switch, which drives
 * the one controller stored under the list's name. AddHandler has to come first, since Switch
 * finds no entry otherwise. The recorded state decides whether a call does any work. PreSave
 * copies these states into a map and PostLoad replays them through SetState, so registration must
 * precede the load as well.
 */
#include "Lamps/GlobalLampOnOffHandler.h"

#include "Ball/BallNumbers.h"

#include "Lamps/LightController.h"
#include "Lamps/VTLight.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"
#include "Engine/VTMapPVP.h"

#include "Table/Light.h"

using VTLampStatePVP = VTMapPVP<VTStr, s32, VTStringPVP, VTIntPVP>;

VT_REGISTER(GlobalLampOnOffHandler, "GlobalLampOnOffHandler") {
  r.Property("State", &Self::GetState, &Self::SetStateMap, VT_PROVIDER(VTLampStatePVP), kVTSaved);
  VT_PROP(OnFx, kVTSaved);
  VT_PROP(OffFx, kVTSaved);
  VT_PROP(BlinkFx, kVTSaved);
  VT_PROP(priority, kVTSaved);
}

void GlobalLampOnOffHandler::AddHandler(LampListBase* list) {
  if (!list || list->GetLampNum() <= 0) return;
  VTLight* lamp = list->GetLamp(0);
  Table::SimpleLightController* controller =
      SingleLightController::GetController(m_engine, lamp, Low32(m_priority), m_name);
  if (!controller) return;
  m_entries.Add(list->GetName(), LHEntry{controller, 0});
}

LHEntry* GlobalLampOnOffHandler::Entry(LampListBase* list) {
  if (!list) return nullptr;
  const s32 i = m_entries.Find(list->GetName());
  return i < 0 ? nullptr : &m_entries.GetValue(i);
}

s32 GlobalLampOnOffHandler::Switch(LampListBase* list, s32 state) {
  LHEntry* entry = Entry(list);
  if (!entry) return -1;
  // A repeated state leaves the running program alone: a second blink does not start BlinkFx over.
  if (entry->state == state) return state;
  entry->state = state;
  Table::SimpleLightController* c = entry->controller;
  if (state == -1) {
    if (c->on) c->setOff();
    return state;
  }
  if (!c->on) c->setOn();
  LampFx* program = state == 1 ? m_OnFx : (state == 0 ? m_OffFx : m_BlinkFx);
  if (program) {
    program->Apply(c, true);
  } else if (c->on) {
    // Without a program the controller goes off again, but the entry still records the requested
    // state, so repeating the call has no effect.
    c->setOff();
  }
  return state;
}

void GlobalLampOnOffHandler::SetState(LampListBase* list, s32 state) {
  if (state >= -1 && state <= 2) Switch(list, state);
}

void GlobalLampOnOffHandler::Reset() {
  for (s32 i = 0; i < m_entries.GetCount(); ++i) {
    LHEntry& e = m_entries.GetValue(i);
    if (e.controller->on) e.controller->setOff();
    e.state = 0;
  }
}

void GlobalLampOnOffHandler::PreSave() {
  m_State.RemoveAll();
  m_entries.Sort();
  for (s32 i = 0; i < m_entries.GetCount(); ++i) m_State.Add(m_entries.GetKey(i), m_entries.GetValue(i).state);
}

bool GlobalLampOnOffHandler::PostLoad() {
  for (s32 i = 0; i < m_State.GetCount(); ++i) {
    const VTStr& name = m_State.GetKey(i);
    if (m_entries.Find(name) < 0) continue;
    // The saved key is a name, so the list object is looked up again; a name that belongs to no
    // lamp list is skipped.
    auto* list = dynamic_cast<LampListBase*>(m_engine->FindObjectByID(name));
    if (list) SetState(list, m_State.GetValue(i));
  }
  m_State.RemoveAll();
  return false;
}
