/*
 * Loads, saves, resets and compares the settings sections that have a version and a fixed size.
 * Load reads fields only after BeginFixedLoad has accepted the version and size, and in the order
 * in which Save writes them, so the two must change together, along with GetDataSize. A successful
 * Load and a Save both refresh the saved copy that IsChanged compares with; a reset leaves that
 * copy alone, so defaults that differ from it count as a change.
 */
#include "Profile/UserProfileSettingsSections.h"

// --- Arcade effects.

bool UserProfileArcadeFXSection::IsChanged() { return !(m_Data == m_Saved); }

bool UserProfileArcadeFXSection::Load(DataBufferIOHandler& h) {
  if (!BeginFixedLoad(h)) {
    // BeginFixedLoad has already moved to the end of the body, so nothing more is read here.
    // m_Saved keeps its earlier values.
    ResetToDefault();
    return false;
  }
  m_Data.m_BallTrail = ReadBool(h);
  m_Data.m_IGC = ReadBool(h);
  m_Data.m_PopupScore = h.se_read<s32>();
  m_Data.m_PopupScoreMajor = h.se_read<s32>();
  // A stored 0 turns into the off value before m_Saved is copied, so this conversion alone does
  // not make the section look changed.
  if (m_Data.m_PopupScoreMajor == 0) m_Data.m_PopupScoreMajor = kMajorPopupOff;
  m_Saved = m_Data;
  return true;
}

void UserProfileArcadeFXSection::Save(DataBufferIOHandler& h) {
  WriteHeader(h);
  WriteBool(h, m_Data.m_BallTrail);
  WriteBool(h, m_Data.m_IGC);
  h.se_write<s32>(m_Data.m_PopupScore);
  h.se_write<s32>(m_Data.m_PopupScoreMajor);
  m_Saved = m_Data;
}

void UserProfileArcadeFXSection::ResetToDefault(bool igc) {
  m_Data.m_BallTrail = true;
  m_Data.m_IGC = igc;
  m_Data.m_PopupScore = 1;
  m_Data.m_PopupScoreMajor = 1000000;
}

// Only the current values change, so IsChanged reports the switch-off until a Save, unless the
// same values were already saved.
void UserProfileArcadeFXSection::DisableArcadeFX() {
  m_Data.m_BallTrail = false;
  m_Data.m_IGC = false;
  m_Data.m_PopupScore = 0;
  // Off: a 0 would read back from the file as the off value anyway.
  m_Data.m_PopupScoreMajor = kMajorPopupOff;
}

// --- Sound.

bool UserProfileSFXSection::IsChanged() {
  // The comparison by bits also tells 0.0 from -0.0, so going from one to the other counts as a
  // change.
  for (int i = 0; i < 3; ++i)
    if (!SameBits(m_Volume[i], m_Saved[i])) return true;
  return false;
}

bool UserProfileSFXSection::Load(DataBufferIOHandler& h) {
  if (!BeginFixedLoad(h)) {
    ResetToDefault();
    return false;
  }
  // Each value goes to m_Volume first and from there to m_Saved, so both hold the same bits. The
  // body is 2 + 3 x 4 = 14 bytes.
  for (int i = 0; i < 3; ++i) m_Saved[i] = m_Volume[i] = h.Read_float();
  return true;
}

void UserProfileSFXSection::Save(DataBufferIOHandler& h) {
  WriteHeader(h);
  for (int i = 0; i < 3; ++i) {
    h.Write_float(m_Volume[i]);
    m_Saved[i] = m_Volume[i];
  }
}

void UserProfileSFXSection::ResetToDefault() {
  for (f32& v : m_Volume) v = 0.5f;
}

// --- 3D settings.

bool UserProfile3DSettingsSection::IsChanged() {
  return m_Switch != m_SavedSwitch || !SameBits(m_Value, m_SavedValue);
}

bool UserProfile3DSettingsSection::Load(DataBufferIOHandler& h) {
  if (!BeginFixedLoad(h)) {
    ResetToDefault();
    return false;
  }
  // A stored byte other than 1 loads as false, and false is also what m_SavedSwitch gets. Version,
  // switch and value make 2 + 1 + 4 = 7 bytes.
  m_SavedSwitch = m_Switch = ReadBool(h);
  m_SavedValue = m_Value = h.Read_float();
  return true;
}

void UserProfile3DSettingsSection::Save(DataBufferIOHandler& h) {
  WriteHeader(h);
  WriteBool(h, m_Switch);
  h.Write_float(m_Value);
  m_SavedSwitch = m_Switch;
  m_SavedValue = m_Value;
}

void UserProfile3DSettingsSection::ResetToDefault() {
  m_Switch = true;
  m_Value = 1.0f;
}

// --- Table HUD.

bool UserProfileTableHUDSection::IsChanged() {
  return m_SafeFrameX != m_SavedX || m_SafeFrameY != m_SavedY || m_Layout != m_SavedLayout;
}

bool UserProfileTableHUDSection::Load(DataBufferIOHandler& h) {
  if (!BeginFixedLoad(h)) {
    ResetToDefault();
    return false;
  }
  // The two levels take one byte each and the layout two, which with the version gives the 6 bytes
  // of GetDataSize.
  m_SavedX = m_SafeFrameX = h.se_read<u8>();
  m_SavedY = m_SafeFrameY = h.se_read<u8>();
  m_SavedLayout = m_Layout = h.se_read<u16>();
  return true;
}

void UserProfileTableHUDSection::Save(DataBufferIOHandler& h) {
  WriteHeader(h);
  h.se_write<u8>(m_SafeFrameX);
  h.se_write<u8>(m_SafeFrameY);
  h.se_write<u16>(m_Layout);
  m_SavedX = m_SafeFrameX;
  m_SavedY = m_SafeFrameY;
  m_SavedLayout = m_Layout;
}

void UserProfileTableHUDSection::ResetToDefault() {
  m_SafeFrameX = 1;
  m_SafeFrameY = 1;
  m_Layout = kDefaultLayout;
}

// --- Controls.

bool UserProfileControlSection::sData::operator==(const sData& other) const {
  // m_FirstSwitch is left out of this equality, so a caller that must notice it has to compare it
  // separately, as IsChanged does.
  for (int i = 0; i < 8; ++i)
    if (m_Codes[i] != other.m_Codes[i]) return false;
  return SameBits(m_NudgeSensitivity, other.m_NudgeSensitivity) && m_SecondSwitch == other.m_SecondSwitch;
}

// The first switch is compared as well: a change of it alone is a change
// worth saving.
bool UserProfileControlSection::IsChanged() {
  return !(m_Data == m_Saved) || m_Data.m_FirstSwitch != m_Saved.m_FirstSwitch;
}

bool UserProfileControlSection::Load(DataBufferIOHandler& h) {
  if (!BeginFixedLoad(h)) {
    ResetToDefault();
    return false;
  }
  // The body is 2 + 8 + 4 + 1 + 1 = 16 bytes. On disk the second switch comes before the first,
  // the same order as in the struct.
  for (u8& code : m_Data.m_Codes) code = h.se_read<u8>();
  m_Data.m_NudgeSensitivity = h.Read_float();
  m_Data.m_SecondSwitch = ReadBool(h);
  // Read as a plain byte and not through ReadBool, so values above 1 survive loading and saving.
  m_Data.m_FirstSwitch = h.se_read<u8>();
  m_Saved = m_Data;
  return true;
}

void UserProfileControlSection::Save(DataBufferIOHandler& h) {
  WriteHeader(h);
  for (u8 code : m_Data.m_Codes) h.se_write<u8>(code);
  h.Write_float(m_Data.m_NudgeSensitivity);
  WriteBool(h, m_Data.m_SecondSwitch);
  h.se_write<u8>(m_Data.m_FirstSwitch);
  m_Saved = m_Data;
}

// A desktop's controls: flippers 9 (bits 13 and 14 with analog pair A),
// nudge 13 (the arrows), analog launch 12 (the right stick pulled down),
// launch code 0, view code 1, extra and screen layout 15 (none), nudge
// sensitivity 0.5. (A phone's are 10, 14, 12, 0, 2, 15, 15 and 0.6: the
// accelerometer nudges, which a desktop does not have.)
void UserProfileControlSection::ResetToDefault() {
  // The entries follow the index order of m_Codes, which is also their order in the file; moving
  // one would give codes already stored to other controls.
  static constexpr u8 kCodes[8] = {9, 13, 12, 0, 1, 15, 15, 0};
  for (int i = 0; i < 8; ++i) m_Data.m_Codes[i] = kCodes[i];
  m_Data.m_NudgeSensitivity = 0.5f;
  m_Data.m_SecondSwitch = true;
  m_Data.m_FirstSwitch = 0;
}
