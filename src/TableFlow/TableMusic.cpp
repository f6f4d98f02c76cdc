/*
 * Cross-fades between the table's own music in m_table and requested pieces in three slots, newest
 * first. Each update takes the wanted sound, a negative one meaning the table's music. The table's
 * voice is only faded down during a request and keeps its handle, so it can be faded up again,
 * while a replaced request moves down the slots until shift stops it. A voice of 0 means none.
 */
#include "TableFlow/TableMusic.h"

namespace TableFlow {

void TableMusic::startTableMusic(s32 sound) {
  if (m_table) {
    m_output.stop(m_table);
    m_output.release(m_table);
  }
  m_tableSound = sound;
  m_table = sound >= 0 ? m_output.start(sound, 1.0f) : 0;
}

MusicOutput::Voice TableMusic::startFadingIn(s32 sound) {
  const MusicOutput::Voice voice = m_output.start(sound, 0.0f);
  if (voice) m_output.fade(voice, 1.0f, kFadeRate, false);
  return voice;
}

void TableMusic::shift() {
  Slot& oldest = m_voices[2];
  if (oldest.voice) {
    m_output.stop(oldest.voice);
    m_output.release(oldest.voice);
  }
  // Slots A, B, C become empty, A, B, with C stopped and released first.
  m_voices[2] = m_voices[1];
  m_voices[1] = m_voices[0];
  m_voices[0] = Slot();
}

void TableMusic::update(s32 requested) {
  if (m_output.blocked()) return;
  const s32 wanted = requested >= 0 ? requested : m_tableSound;
  if (wanted < 0) return;
  Slot& current = m_voices[0];
  if (requested < 0) {
    if (m_table) {
      m_output.fade(m_table, 1.0f, kFadeRate, false);
    } else {
      m_table = startFadingIn(m_tableSound);
    }
    if (current.voice) {
      m_output.fade(current.voice, 0.0f, kFadeRate, true);
      shift();
    }
    return;
  }
  if (m_table) m_output.fade(m_table, 0.0f, kFadeRate, false);
  if (current.voice && current.sound == wanted) return;
  if (current.voice) {
    m_output.fade(current.voice, 0.0f, kFadeRate, true);
    shift();
  }
  m_voices[0].voice = startFadingIn(wanted);
  // After a failed start the slot stays empty, so the next update tries again.
  m_voices[0].sound = m_voices[0].voice ? wanted : -1;
}

void TableMusic::fadeOutAll() {
  for (Slot& slot : m_voices) {
    if (slot.voice) m_output.fade(slot.voice, 0.0f, kFadeRate, true);
  }
  if (m_table) m_output.fade(m_table, 0.0f, kFadeRate, true);
  releaseAll();
}

void TableMusic::releaseAll() {
  for (Slot& slot : m_voices) {
    if (slot.voice) m_output.release(slot.voice);
    slot = Slot();
  }
  if (m_table) m_output.release(m_table);
  m_table = 0;
}

}  // namespace TableFlow
