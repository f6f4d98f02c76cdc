/*
 * Turns calls of the table host into values a test can compare: space- or bar-separated texts,
 * counters per voice type and lists of ids. Two calls also change what the host is told later: a
 * taken launch press is used up, and an unlocked achievement is reported as unlocked from then on.
 */
#include "support/TableHostDoubles.h"

#include <algorithm>

namespace rvtest {

namespace {
// Copies by length, so the record owns its text and needs no terminator.
std::string str(const Rv::PureString& s) { return std::string(s.data(), size_t(s.length())); }
}  // namespace

// Up to 4096 sound calls are recorded without the vector reallocating in a frame.
RecordingTableEnvironment::RecordingTableEnvironment() { soundCalls.reserve(4096); }

void RecordingTableEnvironment::setNotify(const Rv::PureString& t) { notices.push_back(str(t)); }
void RecordingTableEnvironment::playGuiSound(const Rv::PureString& name) { guiSounds.push_back(str(name)); }

void RecordingTableEnvironment::showResult(s32 tableId, s64 s, s32 legalState) {
  results.push_back("result " + std::to_string(tableId) + " " + std::to_string(s) + " " + std::to_string(legalState));
}

// Scores 500 and 20 of players 0 and 1 give "hotseat 0:500 1:20"; a count of 0 gives "hotseat".
void RecordingTableEnvironment::showHotseatResult(const Table::HotseatResult* entries, s32 count) {
  std::string r = "hotseat";
  for (s32 i = 0; i < count; ++i) r += " " + std::to_string(entries[i].player) + ":" + std::to_string(entries[i].score);
  results.push_back(r);
}

void RecordingTableEnvironment::singleGameEnded(s64 s, s64 time, s64 speed) {
  results.push_back("ended " + std::to_string(s) + " " + std::to_string(time) + " " + std::to_string(speed));
}

bool RecordingTableEnvironment::takeLaunchPress(s32 controller) {
  // The mask keeps the index within the two counters.
  int& n = launchPresses[controller & 1];
  if (n == 0) return false;
  --n;
  return true;
}

void RecordingTableEnvironment::pauseSounds(s32 type) {
  ++voices.paused[type & 1];
  soundCalls.push_back(type ? "pause 1" : "pause 0");
}
void RecordingTableEnvironment::resumeSounds(s32 type) {
  ++voices.resumed[type & 1];
  soundCalls.push_back(type ? "resume 1" : "resume 0");
}
void RecordingTableEnvironment::killSounds(s32 type) {
  ++voices.killed[type & 1];
  soundCalls.push_back(type ? "kill 1" : "kill 0");
}

bool RecordingTableEnvironment::achievementUnlocked(s32 id) {
  return std::find(unlocked.begin(), unlocked.end(), id) != unlocked.end();
}

// A repeated id is recorded again in both lists.
void RecordingTableEnvironment::unlockAchievement(s32 id) {
  unlocks.push_back(id);
  unlocked.push_back(id);
}

// Both arrays must hold count entries; with 0 neither is read.
void RecordingTableEnvironment::metricEvent(const Rv::PureString& name, const Rv::PureString* keys,
                                            const Rv::PureString* values, s32 count) {
  std::string r = str(name);
  for (s32 i = 0; i < count; ++i) r += "|" + str(keys[i]) + "=" + str(values[i]);
  metrics.push_back(r);
}

}  // namespace rvtest
