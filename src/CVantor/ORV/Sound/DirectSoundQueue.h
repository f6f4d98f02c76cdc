#pragma once
// The table's direct voice and its direct-sound queue, owned by the table
// engine (reached through TableSoundServices, Sound/TableSoundServices.h): the
// voice of the last started direct sound or voice-over, and the requests
// that wait for it, oldest first. Neither is saved with the game.
#include "Sound/SfxInstance.h"

#include "rv/Types.h"

class DirectPositionedSoundBase;

// One waiting request: the object and the engine time of the request.
struct DPSEntry {
  DirectPositionedSoundBase* object = nullptr;
  f32 time = 0.0f;
};

class DirectSoundQueue {
 public:
  // At most this many requests wait at a time.
  static constexpr s32 kCapacity = 5;

  SfxInstance& DirectVoice() { return m_directVoice; }
  s32 GetDPSStackSize() const { return m_count; }
  // Removes and answers the oldest request; a null object at time 0 when
  // none waits.
  DPSEntry GetNextDPS() {
    if (m_count == 0) return {};
    const DPSEntry first = m_entries[0];
    for (s32 i = 1; i < m_count; ++i) m_entries[i - 1] = m_entries[i];
    --m_count;
    return first;
  }
  // Appends a request; false (nothing kept) when the queue is full.
  bool PushDPS(DirectPositionedSoundBase* object, f32 time) {
    if (m_count >= kCapacity) return false;
    m_entries[m_count++] = DPSEntry{object, time};
    return true;
  }
  // The table's reset: the queue empties and the voice is dropped without
  // being stopped.
  void Reset() {
    m_count = 0;
    m_directVoice.release();
  }

 private:
  SfxInstance m_directVoice;
  DPSEntry m_entries[kCapacity];
  s32 m_count = 0;
};
