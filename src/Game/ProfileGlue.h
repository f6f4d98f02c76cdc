#pragma once
// The game's side of the player profile (userProfile):
//
// - ProfileHost, the profile's host: it hands the volumes the profile pushes
//   to the audio manager (keeping them for the manager's start) and reads
//   them back from it, answers the catalogue's default local high scores,
//   and counts the profile's saves in flight in gApplet.
// - ProfileControllerSettings and ProfileHudSettings: the controller's
//   settings and the HUD layout's, read from the profile's control section
//   (codes 0 to 6: arms, nudge, analog launch, launch, view, extra, screen
//   layout; the nudge sensitivity) and its table-HUD section (layout word,
//   safe-frame levels).
#include "Game/Controller.h"
#include "Game/SfxManager.h"
#include "Game/TableHudLayout.h"

#include "Profile/UserProfileHost.h"

class UserProfile;

namespace Game {

// The volumes go to the audio manager and are read back from it; what the
// profile last handed over is what the manager starts with.
class ProfileHost final : public UserProfileHost, public SfxVolumeSettings {
 public:
  f32 GetVolume(int type) override;
  void SetVolume(int type, f32 volume) override;
  f32 savedVolume(s32 type) override;
  bool GetDefaultLocalHighScores(int contextId, Rv::DynamicArray<sDefaultLocalHighScore>& scores) override;
  void ChangeSavesInFlight(int delta) override;

 private:
  f32 m_volumes[3] = {1.0f, 1.0f, 1.0f};
};

class ProfileControllerSettings final : public ControllerSettings {
 public:
  explicit ProfileControllerSettings(UserProfile& profile) : m_profile(profile) {}
  u8 controlSetting(ControlSetting which) override;
  f32 nudgeSensitivity() override;

 private:
  UserProfile& m_profile;
};

class ProfileHudSettings final : public HudSettings {
 public:
  explicit ProfileHudSettings(UserProfile& profile) : m_profile(profile) {}
  u16 hudLayoutWord() override;
  s32 hudMarginX() override;
  s32 hudMarginY() override;

 private:
  UserProfile& m_profile;
};

}  // namespace Game
