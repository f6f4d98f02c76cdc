/*
 * Connects debugging input to the table: DebugKeys objects register with it and turn its Press
 * calls into signals, while TableDebugInterface forwards its slots to the table's debug functions.
 * Both find the table by casting their engine in Initialize, so with another kind of engine no key
 * is registered and the slots do nothing.
 */
#include "Runtime/DebugKeys.h"

#include "Runtime/VTTable.h"

#include "Engine/VTBasicPVP.h"

#include "rv/String.h"

VT_REGISTER(DebugKeys, "DebugKeys") {
  VT_PROCESSABLE(kVTProcessDebugKeys);
  VT_PROP(Key, kVTNotSaved);
  VT_PROP(xbox36_key_sequence_ABXYUDLR, kVTNotSaved);
  VT_SIG(pressed);
  VT_SIG(released);
}

void DebugKeys::Initialize() {
  VTProcessableTarget::Initialize();
  if (m_Key.length() > 0) {
    // The name is changed in a copy and then set back as a whole; bytes outside a to z stay as
    // they are.
    Rv::String upper(m_Key);
    char* bytes = upper.writableData();
    for (s32 i = 0; i < upper.length(); ++i) {
      if (bytes[i] >= 'a' && bytes[i] <= 'z') bytes[i] = static_cast<char>(bytes[i] - 'a' + 'A');
    }
    m_Key.Set(upper);
  }
  VTTable* table = dynamic_cast<VTTable*>(m_engine);
  if (!table) return;
  table->RegisterDebugKey(*this, m_xbox36_key_sequence_ABXYUDLR);
  if (m_Key.length() > 0) {
    // Tested after the upper-casing, and the length check protects the read of the first byte. "5"
    // is registered a second time under its name; "f5" has become "F5" and is not.
    const char first = m_Key.data()[0];
    if (first == ' ' || (first >= '0' && first <= '9')) table->RegisterDebugKey(*this, m_Key);
  }
}

// Both signals go out within one call, so a key has no held state to save or release.
void DebugKeys::Press() {
  if (!m_processEnabled) return;
  Raise(pressed);
  Raise(released);
}

VT_REGISTER(TableDebugInterface, "TableDebugInterface") {
  r.Slot("dump", &Self::Ondump);
  r.Slot("om", &Self::Onom);
  r.Slot("setPause", &Self::OnsetPause);
  r.Slot("setGodMode", &Self::OnsetGodMode);
  r.Slot("pauseToggle", &Self::OnpauseToggle);
  r.Slot("toggleGodMode", &Self::OntoggleGodMode);
  r.Slot("setSpeed", &Self::OnsetSpeed);
  r.Slot("debugSave", &Self::OndebugSave);
  r.Slot("debugLoad", &Self::OndebugLoad);
  r.Slot("OMG", &Self::OnOMG);
  r.Slot("reloadVT", &Self::OnreloadVT);
  r.Slot("reloadVT_and_LoadLastSave", &Self::OnreloadVT_and_LoadLastSave);
  VT_SIG(GOD_SaveTheBall);
  VT_SIG(GOD_NotSaveTheBall);
}

void TableDebugInterface::Initialize() { m_table = dynamic_cast<VTTable*>(m_engine); }

void TableDebugInterface::Onom() {
  if (m_table) m_table->DebugOpenOperatorMenu();
}

void TableDebugInterface::OnsetPause(const bool& on) {
  if (m_table) m_table->SetDebugPause(on);
}

void TableDebugInterface::OnsetGodMode(const bool& on) {
  if (m_table) m_table->SetGodMode(on);
}

// The new state is worked out once and decides both steps; the dump follows the switch into pause
// and is left out on resuming. OnsetPause makes no such DumpState call itself.
void TableDebugInterface::OnpauseToggle() {
  if (!m_table) return;
  const bool pausing = !m_table->GetDebugPause();
  m_table->SetDebugPause(pausing);
  if (pausing) m_table->DumpState();
}

void TableDebugInterface::OntoggleGodMode() {
  if (m_table) m_table->SetGodMode(!m_table->GetGodMode());
}

void TableDebugInterface::OnsetSpeed(const f32& speed) {
  if (m_table) m_table->SetTimeScale(speed);
}

void TableDebugInterface::OndebugSave() {
  if (m_table) m_table->DebugSave();
}

void TableDebugInterface::OndebugLoad() {
  if (m_table) m_table->DebugLoad();
}
