/*
 * Answers default high scores from the test's in-memory catalogue and passes the shell's terminate
 * step on to the profile.
 */
#include "support/ProfileDoubles.h"

namespace rvtest {

bool TestProfileHost::GetDefaultLocalHighScores(int contextId, Rv::DynamicArray<sDefaultLocalHighScore>& scores) {
  const auto it = catalogue.find(contextId);
  // An unknown context leaves scores untouched, unlike one with an empty list, which answers true.
  if (it == catalogue.end()) return false;
  for (const auto& [name, score] : it->second) {
    sDefaultLocalHighScore entry;
    entry.m_Name = Rv::String(name.data(), static_cast<s32>(name.size()));
    entry.m_Score = score;
    scores.add(entry);
  }
  return true;
}

bool shellTerminate(UserProfile& profile) { return profile.terminate(); }

}  // namespace rvtest
