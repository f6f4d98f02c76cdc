/*
 * Passes the relations set in the properties to RegisterPause once, during Initialize, so Game and
 * the paused modes must be set before then; later property changes register nothing.
 */
#include "Pauser.h"


VT_REGISTER(Pauser, "Pauser") {
  VT_PROPERTY(Game, VTObjectPVPResourceOwnerBase, 2);
  VT_PROPERTY(Pause, VTObjectPVPResourceOwnerBase, 2);
}

VT_REGISTER(PauserX, "PauserX") {
  VT_PROPERTY(Game, VTObjectPVPResourceOwnerBase, 2);
  VT_PROPERTIES_FROM(Pause, 1, kMaxPaused, VTObjectPVPResourceOwnerBase, 2);
  r.SetMaxSize(kMaxPaused);
}

void Pauser::Initialize() {
  if (m_game && m_pause) m_game->RegisterPause(m_pause);
}

void PauserX::Initialize() {
  if (!m_game) return;
  const s32 n = GetVariantSize() < kMaxPaused ? GetVariantSize() : kMaxPaused;
  for (s32 k = 1; k <= n; ++k) {
    // Unset slots are skipped, so gaps are allowed.
    if (m_pause[k - 1]) m_game->RegisterPause(m_pause[k - 1]);
  }
}
