/*
 * Records what the game asks of its GUI, online and shell services as lines in a journal, in call
 * order. Flow objects made here get the same journal, so their entries interleave with those of
 * the services. Public settings such as noStarter, catalogue and unstartableTables choose the
 * answers a test wants.
 */
#include "support/GameDoubles.h"

#include "rv/FileSystem.h"
#include "rv/graphics/Gamepad.h"

#include <algorithm>
#include <cstdio>

namespace rvtest {

std::vector<std::string> GameJournal::startingWith(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const std::string& entry : entries) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    if (entry.rfind(prefix, 0) == 0) found.push_back(entry);
  }
  return found;
}

std::size_t GameJournal::count(const std::string& entry) const {
  return std::size_t(std::count(entries.begin(), entries.end(), entry));
}

std::string seconds(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", value);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  // The point stops the zero stripping, so whole numbers keep their own zeros: 10 becomes
  // "10.000000", then "10.", then "10", while 0.5 ends as "0.5".
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

GameFlowObject* RecordingGui::createStarter() {
  if (noStarter) {
    m_journal.add("no starter");
    return nullptr;
  }
  // Counted before naming, so the first is "starter1"; a refused request uses up no number.
  ++startersMade;
  m_journal.add("starter " + std::to_string(startersMade));
  return new RecordingFlowObject(m_journal, "starter" + std::to_string(startersMade), starterAddToResult);
}

void RecordingGui::skinInitialize(const Rv::PureString& path) {
  m_journal.add("skin list " + std::string(path.data(), std::size_t(path.length())));
}

void RecordingOnline::startAnalytics(const Rv::PureString& key) {
  m_journal.add("analytics " + std::string(key.data() ? key.data() : "", std::size_t(key.length())));
}

void RecordingShell::controllerProcess(float dt) {
  m_journal.add("controller " + seconds(dt));
  // Runs before the journal line below, which therefore shows the state after this frame's
  // processing.
  if (refreshGamepad) Rv::Gamepad::processAll(dt);
  if (journalGamepad) {
    char line[64];
    std::snprintf(line, sizeof line, "gamepad buttons 0x%x touches %d", unsigned(Rv::gamepads.m_buttons),
                  int(Rv::gamepads.m_nTouches));
    m_journal.add(line);
  }
}

void RecordingShell::initGameConfig() {
  m_journal.add("game config");
  if (configFile.empty()) return;
  // A reader that needs the file: opening fails through the error handler.
  Rv::InputStream* stream = Rv::fileSystem->open(Rv::PureString(configFile.c_str()));
  m_journal.add("game config read");
  Rv::fileSystem->close(stream);
}

bool RecordingShell::tableContextId(int index, int& contextId) {
  if (!catalogue) return ShellServices::tableContextId(index, contextId);
  // An index outside the catalogue returns false and leaves contextId untouched.
  if (index < 0 || index >= int(catalogue->size())) return false;
  contextId = (*catalogue)[std::size_t(index)];
  return true;
}

GameFlowObject* RecordingShell::createTableFlow(int contextId) {
  // Noted before the refusal check, so tables that cannot start are listed too.
  tablesAsked.push_back(contextId);
  m_journal.add("table " + std::to_string(contextId));
  for (const int refused : unstartableTables) {
    if (refused == contextId) return nullptr;
  }
  return new RecordingFlowObject(m_journal, "table" + std::to_string(contextId), tableAddToResult);
}

}  // namespace rvtest

namespace rvtest {

void RecordingGui::showMessageBox(const Rv::PureString& textKey, const Rv::PureString& buttonKey) {
  m_journal.add("message box " + std::string(textKey.data(), std::size_t(textKey.length())) + " " +
                std::string(buttonKey.data(), std::size_t(buttonKey.length())));
}

s32 RecordingShell::audioLoadWave(const Rv::PureString& name, int) {
  wavesLoaded.emplace_back(name.data(), std::size_t(name.length()));
  // The size already includes this wave, so the first gets 100 and the second 101; loading a name
  // again gives a new number.
  return s32(99 + wavesLoaded.size());
}

}  // namespace rvtest
