#pragma once
// UserProfileHost: what the profile needs of the application shell, which
// implements it and installs it in m_Instance: the audio manager's volumes,
// the table catalogue's default high scores and the application's count of
// profile saves in flight. Without a host the profile pushes no volume,
// finds no default high scores and counts nothing.
#include "rv/DynamicArray.h"
#include "rv/String.h"
#include "rv/Types.h"

// One default local high score of a catalogue entry.
struct sDefaultLocalHighScore {
  Rv::String m_Name;  // UTF-8
  s64 m_Score = 0;
};

class UserProfileHost {
 public:
  virtual ~UserProfileHost() = default;

  // The audio manager's current volume of a voice type (0 effects, 1
  // physical effects, 2 music), and setting it.
  virtual f32 GetVolume(int type) = 0;
  virtual void SetVolume(int type, f32 volume) = 0;
  // The default local high scores of the catalogue entry with that context
  // id, in their order; false when the catalogue has no such entry.
  virtual bool GetDefaultLocalHighScores(int contextId, Rv::DynamicArray<sDefaultLocalHighScore>& scores) = 0;
  // The application's count of profile saves in flight: +1 when a save
  // starts, -1 when it ends or is cancelled.
  virtual void ChangeSavesInFlight(int delta) = 0;

  static UserProfileHost* m_Instance;
};
