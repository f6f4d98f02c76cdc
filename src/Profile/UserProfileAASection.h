#pragma once
// The account section, id 16, version 2, size 28: a per-player value, the
// start-tip record, the id of the player the profile belongs to, the
// screen-orientation setting and the rating-prompt counter. Version 1
// (size 26, the first four fields) is still read.
#include "Profile/UserProfileSection.h"

#include "rv/Types.h"

class UserProfileAASection : public UserProfileSection {
 public:
  UserProfileAASection() : UserProfileSection(16, 2) { ResetToDefault(); }

  int GetDataSize() override { return 28; }
  bool IsChanged() override { return !(m_Data == m_Saved); }
  bool Load(DataBufferIOHandler& h) override;
  void Save(DataBufferIOHandler& h) override;
  void ResetToDefault() override;

  // The per-player value goes.
  void ClearSensitiveData() { m_Data.m_PlayerValue = 0; }
  // Whether to show start tip `tip` (comparisons unsigned): a newer tip
  // starts a new count; an older one is never shown again; the same tip is
  // shown up to maxCount times (-1: always, without counting).
  bool CheckStartTip(int tip, int maxCount);

  struct sData {
    u64 m_PlayerValue;
    u32 m_LastTip;        // written with m_TipCount as one u64, tip low
    u32 m_TipCount;
    s64 m_UserID;         // -1: nobody
    u8 m_ScreenOrientation;  // "ScreenOrientation"
    u8 m_RatingCounter;      // 0 to 100
    bool operator==(const sData&) const = default;
  };
  sData m_Data;

 private:
  sData m_Saved{};
};
