#pragma once
// Stand-ins for what the profile needs of the application shell, which is
// not built yet: the audio manager's volumes, the table catalogue's default
// high scores, the application's count of profile saves in flight, and the
// shell's terminate step.
#include "Profile/UserProfile.h"
#include "Profile/UserProfileHost.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace rvtest {

class TestProfileHost : public UserProfileHost {
 public:
  f32 GetVolume(int type) override { return volumes[type]; }
  void SetVolume(int type, f32 volume) override {
    volumes[type] = volume;
    volumeCalls.emplace_back(type, volume);
  }
  bool GetDefaultLocalHighScores(int contextId, Rv::DynamicArray<sDefaultLocalHighScore>& scores) override;
  void ChangeSavesInFlight(int delta) override {
    savesInFlight += delta;
    if (delta > 0) savesStarted += delta;
  }

  // The audio manager's volumes (it starts at 1.0) and every change asked.
  f32 volumes[3] = {1.0f, 1.0f, 1.0f};
  std::vector<std::pair<int, f32>> volumeCalls;
  // The catalogue: context id -> default high scores (UTF-8 name, score).
  std::map<int, std::vector<std::pair<std::string, s64>>> catalogue;
  int savesInFlight = 0;
  int savesStarted = 0;
};

// Installs a host for its lifetime and puts the previous one back.
class ScopedProfileHost {
 public:
  explicit ScopedProfileHost(UserProfileHost* host) : m_previous(UserProfileHost::m_Instance) {
    UserProfileHost::m_Instance = host;
  }
  ~ScopedProfileHost() { UserProfileHost::m_Instance = m_previous; }
  ScopedProfileHost(const ScopedProfileHost&) = delete;
  ScopedProfileHost& operator=(const ScopedProfileHost&) = delete;

 private:
  UserProfileHost* m_previous;
};

// What the shell does with the profile when the application terminates:
// the profile saves what is pending at once. Answers the profile's result.
bool shellTerminate(UserProfile& profile);

}  // namespace rvtest
