/*
 * Passes the display and competition records between their owners and the table state stream, and
 * maps sounds to names; an unset owner moves no bytes, so saving and loading need the same owners
 * set.
 */
#include "TableFlow/FlowStateParts.h"

#include "Dotmatrix/DotMatrixDevice.h"
#include "Process/CompetitionHandler.h"
#include "Game/SfxManager.h"

#include "rv/ErrorHandler.h"

namespace TableFlow {

void FlowStateParts::saveDotMatrix(Rv::OutputStream& out) {
  if (m_device) m_device->saveState(out);
}

void FlowStateParts::loadDotMatrix(Rv::InputStream& in) {
  // Leaves the stream position untouched: with both flags false no record is there, and loading
  // would consume the data after it.
  if (!m_device || !(m_displayStored || m_readingOwn)) return;
  if (!m_device->loadState(in)) {
    throw Rv::LoadError(Rv::SysError(Rv::SysError::CorruptData, 0),
                        Rv::PureString("table state: the display's movies do not fit"));
  }
}

void FlowStateParts::saveCompetition(Rv::OutputStream& out) {
  if (m_competitions) m_competitions->Save(out);
}

void FlowStateParts::loadCompetition(Rv::InputStream& in) {
  if (!m_competitions) return;
  if (!m_competitionStored && !m_readingOwn) {
    // Nothing is read here, so the score held before the load would otherwise survive.
    m_competitions->m_BeatenScore = 0;
    return;
  }
  m_competitions->Load(in);
}

Rv::PureString FlowStateParts::soundName(s32 sound) {
  const Game::SfxManager::WaveNode* wave = Game::sfxManager.wave(sound);
  // A sound with no wave yields an empty name.
  return wave ? Rv::PureString(wave->path) : Rv::PureString();
}

s32 FlowStateParts::findSound(const Rv::PureString& name) { return Game::sfxManager.findWave(name); }

}  // namespace TableFlow
