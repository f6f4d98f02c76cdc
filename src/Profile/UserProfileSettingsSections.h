#pragma once
// The profile's settings sections: flag words (id 2), arcade effects (3),
// sound volumes (4), 3D settings (5), the table HUD (7) and the controls
// (8). Their fields are read and written directly by the settings screens,
// the table host, the controller and the audio manager; each section keeps
// a copy of the values last saved or loaded to answer IsChanged.
#include "Profile/UserProfileSection.h"

#include "rv/Types.h"

// N u32 flag words, no version; body 4 x N bytes. A word that does not lie
// whole within the stored body reads as 0.
template <int N>
class UserProfileFlagsSection : public UserProfileSection {
  static_assert(N > 0, "at least one word");

 public:
  explicit UserProfileFlagsSection(short id) : UserProfileSection(id, kNoVersion) { ResetToDefault(); }

  int GetDataSize() override { return 4 * N; }
  bool IsChanged() override {
    for (int i = 0; i < N; ++i)
      if (m_Flags[i] != m_Saved[i]) return true;
    return false;
  }
  bool Load(DataBufferIOHandler& h) override {
    const u32 end = ReadBodyEnd(h);
    for (int i = 0; i < N; ++i) m_Flags[i] = h.GetPosition() + 4 <= end ? h.se_read<u32>() : 0;
    h.SetPosition(end);
    for (int i = 0; i < N; ++i) m_Saved[i] = m_Flags[i];
    return true;
  }
  void Save(DataBufferIOHandler& h) override {
    WriteHeader(h);
    for (int i = 0; i < N; ++i) {
      h.se_write<u32>(m_Flags[i]);
      m_Saved[i] = m_Flags[i];
    }
  }
  void ResetToDefault() override {
    for (int i = 0; i < N; ++i) m_Flags[i] = 0;
  }

  u32 m_Flags[N];

 private:
  u32 m_Saved[N] = {};
};

// Arcade effects, id 3, version 1, size 12.
class UserProfileArcadeFXSection : public UserProfileSection {
 public:
  static constexpr s32 kMajorPopupOff = 0x7FFFFFFF;

  UserProfileArcadeFXSection() : UserProfileSection(3, 1) { ResetToDefault(); }

  int GetDataSize() override { return 12; }
  bool IsChanged() override;
  bool Load(DataBufferIOHandler& h) override;
  void Save(DataBufferIOHandler& h) override;
  void ResetToDefault() override { ResetToDefault(true); }
  // Fields 1, 3 and 4 to their defaults; the IGC switch to igc.
  void ResetToDefault(bool igc);
  // Both switches off, no score pop-ups, no major ones.
  void DisableArcadeFX();

  struct sData {
    bool m_BallTrail;        // ball trail and arcade effects ("BallTrail")
    bool m_IGC;              // the "IGC" switch
    s32 m_PopupScore;        // score pop-up threshold, 0 off ("PopupScore")
    s32 m_PopupScoreMajor;   // major pop-up threshold, kMajorPopupOff off
    bool operator==(const sData&) const = default;
  };
  sData m_Data;

 private:
  sData m_Saved{};
};

// Sound volumes, id 4, version 1, size 14: 0 effects, 1 physical effects,
// 2 music.
class UserProfileSFXSection : public UserProfileSection {
 public:
  UserProfileSFXSection() : UserProfileSection(4, 1) { ResetToDefault(); }

  int GetDataSize() override { return 14; }
  bool IsChanged() override;
  bool Load(DataBufferIOHandler& h) override;
  void Save(DataBufferIOHandler& h) override;
  void ResetToDefault() override;

  f32 m_Volume[3];

 private:
  f32 m_Saved[3] = {};
};

// 3D settings, id 5, version 1, size 7: a switch and a value that the
// visual settings screen sets and the menu's scene rendering reads.
class UserProfile3DSettingsSection : public UserProfileSection {
 public:
  UserProfile3DSettingsSection() : UserProfileSection(5, 1) { ResetToDefault(); }

  int GetDataSize() override { return 7; }
  bool IsChanged() override;
  bool Load(DataBufferIOHandler& h) override;
  void Save(DataBufferIOHandler& h) override;
  void ResetToDefault() override;

  bool m_Switch;
  f32 m_Value;

 private:
  bool m_SavedSwitch = false;
  f32 m_SavedValue = 0.0f;
};

// Table HUD, id 7, version 1, size 6: the safe-frame levels (0 to 15) and
// the packed HUD layout word.
class UserProfileTableHUDSection : public UserProfileSection {
 public:
  static constexpr u16 kDefaultLayout = 24592;

  UserProfileTableHUDSection() : UserProfileSection(7, 1) { ResetToDefault(); }

  int GetDataSize() override { return 6; }
  bool IsChanged() override;
  bool Load(DataBufferIOHandler& h) override;
  void Save(DataBufferIOHandler& h) override;
  void ResetToDefault() override;

  u8 m_SafeFrameX;  // "SafeFrameX"
  u8 m_SafeFrameY;  // "SafeFrameY"
  u16 m_Layout;

 private:
  u8 m_SavedX = 0;
  u8 m_SavedY = 0;
  u16 m_SavedLayout = 0;
};

// Controls, id 8, version 2, size 16.
class UserProfileControlSection : public UserProfileSection {
 public:
  UserProfileControlSection() : UserProfileSection(8, 2) { ResetToDefault(); }

  int GetDataSize() override { return 16; }
  bool IsChanged() override;
  bool Load(DataBufferIOHandler& h) override;
  void Save(DataBufferIOHandler& h) override;
  void ResetToDefault() override;

  struct sData {
    u8 m_Codes[8];           // the controller's control assignments
    f32 m_NudgeSensitivity;
    bool m_SecondSwitch;
    u8 m_FirstSwitch;        // passed to the operator-menu layer
    // The codes, the sensitivity (by its bits) and the second switch.
    bool operator==(const sData& other) const;
  };
  sData m_Data;

 private:
  sData m_Saved{};
};
