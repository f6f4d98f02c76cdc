/*
 * Turns the Game and Pause fields into RegisterPause calls on Game; a null mode on either side
 * drops just that relation.
 */
#include "Engine/Pauser.h"

VT_REGISTER(Pauser, "Pauser") {
  VT_PROP(Game, kVTSaved);
  VT_PROP(Pause, kVTSaved);
}

VT_REGISTER(PauserX, "PauserX") {
  VT_PROP(Game, kVTSaved);
  VT_PROPS_NAMED(Pause, "Pause", 1, kVTSaved);  // Pause1 .. Pause16
  r.SetMaxSize(kMaxPaused);
}

void Pauser::Initialize() {
  if (m_Game && m_Pause) m_Game->RegisterPause(m_Pause);
}

void PauserX::Initialize() {
  if (!m_Game) return;
  // Capped at the 16 positions the field has.
  const s32 n = GetVariantSize() < kMaxPaused ? GetVariantSize() : kMaxPaused;
  for (s32 i = 0; i < n; ++i) {
    if (m_Pause[i]) m_Game->RegisterPause(m_Pause[i]);
  }
}
