/*
 * Links the player profile to the audio manager, the table catalogue and the applet. SetVolume
 * keeps a copy of each volume and passes it on to sfxManager; SfxManager::initialize sets its own
 * volumes to 1.0 and then asks savedVolume for that copy. The controller and HUD readers keep no
 * values, so each call sees what the profile holds at that moment.
 */
#include "Game/ProfileGlue.h"

#include "Game/Applet.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"

#include "Profile/UserProfile.h"

namespace Game {

f32 ProfileHost::GetVolume(int type) { return sfxManager.volume(type); }

void ProfileHost::SetVolume(int type, f32 volume) {
  if (type < 0 || type >= 3) return;
  m_volumes[type] = volume;
  sfxManager.setVolume(type, volume);
}

f32 ProfileHost::savedVolume(s32 type) { return type >= 0 && type < 3 ? m_volumes[type] : 1.0f; }

bool ProfileHost::GetDefaultLocalHighScores(int contextId, Rv::DynamicArray<sDefaultLocalHighScore>& scores) {
  Rv::DynamicArray<TableInfo::HighScore> entries;
  if (!gTableInfoHolder.GetDefaultHighScores(contextId, entries)) return false;
  // Cleared only after the catalogue has answered, so a failed lookup leaves the caller's list as
  // it was.
  scores.removeAll();
  for (const TableInfo::HighScore& entry : entries) {
    sDefaultLocalHighScore score;
    // Clamps the length to 0 to 3: 5 gives 3, -1 gives 0.
    const s32 length = entry.initialsLength < 3 ? (entry.initialsLength > 0 ? entry.initialsLength : 0) : 3;
    score.m_Name = Rv::String(entry.initials, length);
    score.m_Score = entry.score;
    scores.add(score);
  }
  return true;
}

void ProfileHost::ChangeSavesInFlight(int delta) { gApplet.changeProfileSavesInFlight(delta); }

u8 ProfileControllerSettings::controlSetting(ControlSetting which) {
  return m_profile.m_ControlSection.m_Data.m_Codes[u8(which)];
}

f32 ProfileControllerSettings::nudgeSensitivity() { return m_profile.m_ControlSection.m_Data.m_NudgeSensitivity; }

u16 ProfileHudSettings::hudLayoutWord() { return m_profile.m_TableHUDSection.m_Layout; }
s32 ProfileHudSettings::hudMarginX() { return m_profile.m_TableHUDSection.m_SafeFrameX; }
s32 ProfileHudSettings::hudMarginY() { return m_profile.m_TableHUDSection.m_SafeFrameY; }

}  // namespace Game
