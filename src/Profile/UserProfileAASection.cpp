/*
 * Reads and writes the account section and decides whether a start tip is due. Load tries the
 * current layout, then version 1, and takes the defaults if neither fits. A successful Load or
 * Save refreshes m_Saved, the copy behind IsChanged.
 */
#include "Profile/UserProfileAASection.h"

bool UserProfileAASection::Load(DataBufferIOHandler& h) {
  const u32 start = h.GetPosition();
  const bool current = BeginFixedLoad(h);
  bool first = false;
  if (!current) {
    // The failed first try moved to the body's end, so the size must be read again from the start.
    h.SetPosition(start);
    first = BeginLoad(h, 1, 26);
  }
  if (!current && !first) {
    ResetToDefault();
    return false;
  }
  m_Data.m_PlayerValue = h.se_read<u64>();
  const u64 tip = h.se_read<u64>();
  m_Data.m_LastTip = static_cast<u32>(tip);
  m_Data.m_TipCount = static_cast<u32>(tip >> 32);
  m_Data.m_UserID = h.se_read<s64>();
  // A version 1 body ends here (2 + 8 + 8 + 8 = 26 bytes), so these two fields keep the values
  // they held.
  if (current) {
    m_Data.m_ScreenOrientation = h.se_read<u8>();
    m_Data.m_RatingCounter = h.se_read<u8>();
  }
  m_Saved = m_Data;
  return true;
}

void UserProfileAASection::Save(DataBufferIOHandler& h) {
  WriteHeader(h);
  h.se_write<u64>(m_Data.m_PlayerValue);
  h.se_write<u64>(u64(m_Data.m_LastTip) | (u64(m_Data.m_TipCount) << 32));
  h.se_write<s64>(m_Data.m_UserID);
  h.se_write<u8>(m_Data.m_ScreenOrientation);
  h.se_write<u8>(m_Data.m_RatingCounter);
  m_Saved = m_Data;
}

void UserProfileAASection::ResetToDefault() {
  m_Data.m_PlayerValue = 0;
  m_Data.m_LastTip = 0;
  m_Data.m_TipCount = 0;
  m_Data.m_UserID = -1;
  m_Data.m_ScreenOrientation = 0;
  m_Data.m_RatingCounter = 0;
}

bool UserProfileAASection::CheckStartTip(int tip, int maxCount) {
  const u32 t = static_cast<u32>(tip);
  // A newer tip is shown even when maxCount is 0; with maxCount 3 it gets true three times, then
  // false.
  if (t > m_Data.m_LastTip) {
    m_Data.m_LastTip = t;
    m_Data.m_TipCount = 1;
    return true;
  }
  if (t < m_Data.m_LastTip) return false;
  if (maxCount == -1) return true;
  if (m_Data.m_TipCount >= static_cast<u32>(maxCount)) return false;
  m_Data.m_TipCount += 1;
  return true;
}
