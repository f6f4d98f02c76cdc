#pragma once
// Recording doubles of what the application shell drives (library
// game_testsupport): the GUI, online and shell services journal their
// calls, and RecordingFlowObject is a game state that journals its frame
// operations. ScopedGameServices installs the doubles for its lifetime.
#include "Game/GameFlow.h"
#include "Game/Services.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rvtest {

// Entries such as "controller 0.015", "flow A.process 0.015", "skin 0.015",
// "render A", in call order.
struct GameJournal {
  std::vector<std::string> entries;
  void add(const std::string& entry) { entries.push_back(entry); }
  // The entries that start with the prefix.
  std::vector<std::string> startingWith(const std::string& prefix) const;
  std::size_t count(const std::string& entry) const;
  void clear() { entries.clear(); }
};

// Seconds as the journal writes them: up to six decimals, no trailing
// zeros ("0.015").
std::string seconds(double value);

class RecordingFlowObject : public GameFlowObject, public RestartableFlowObject {
 public:
  RecordingFlowObject(GameJournal& journal, std::string name, s32 addToResult = 0)
      : m_journal(journal), m_name(std::move(name)), m_addToResult(addToResult) {}
  ~RecordingFlowObject() override { m_journal.add("deleted " + m_name); }

  s32 addTo(Rv::LoadRepository&) override { return m_addToResult; }
  void process(float dt) override { m_journal.add("flow " + m_name + ".process " + seconds(dt)); }
  void prerender() override { m_journal.add("prerender " + m_name); }
  void render() override { m_journal.add("render " + m_name); }
  void onPauseRequest() override { m_journal.add("pause " + m_name); }
  void onResolutionChanged() override { m_journal.add("resolution " + m_name); }
  void Restart() override { m_journal.add("restart " + m_name); }

 private:
  GameJournal& m_journal;
  std::string m_name;
  s32 m_addToResult;
};

class RecordingGui : public Game::GuiServices {
 public:
  explicit RecordingGui(GameJournal& journal) : m_journal(journal) {}
  GameFlowObject* createStarter() override;
  void skinInitialize(const Rv::PureString& path) override;
  void skinProcess(float dt) override { m_journal.add("skin " + seconds(dt)); }
  void setFrameTime(float dt) override { m_journal.add("gui time " + seconds(dt)); }
  void setSkin(int skin) override { m_journal.add("set skin " + std::to_string(skin)); }
  // What skinChangePrepared answers.
  bool skinChangePrepared() override { return skinPrepared; }
  bool skinPrepared = false;
  Rv::String configPath() override { return Rv::String("gui/"); }
  // Journals "message box TEXT BUTTON".
  void showMessageBox(const Rv::PureString& textKey, const Rv::PureString& buttonKey) override;

  int startersMade = 0;
  // addTo's answer of the starters made.
  s32 starterAddToResult = 0;
  // No menus: createStarter answers none (journalled "no starter").
  bool noStarter = false;

 private:
  GameJournal& m_journal;
};

class RecordingOnline : public Game::OnlineServices {
 public:
  explicit RecordingOnline(GameJournal& journal) : m_journal(journal) {}
  void updateDataPackage(float dt) override { m_journal.add("data package " + seconds(dt)); }
  void updateNet() override { m_journal.add("net"); }
  void processProfile(float dt) override { m_journal.add("profile " + seconds(dt)); }
  void destroyRanking() override { m_journal.add("ranking destroyed"); }
  void startAnalytics(const Rv::PureString& key) override;
  // The data package's preview records (not owned) and its change event.
  s32 dataPackagePreviewCount() override { return s32(previews.size()); }
  cPreviewTableInfo* dataPackagePreview(s32 i) override { return previews[std::size_t(i)]; }
  PlatformLib::Event<void()>* dataPackageChanged() override { return &changed; }
  void setDefaultLocalHighScores() override { m_journal.add("default high scores"); }
  std::vector<cPreviewTableInfo*> previews;
  PlatformLib::Event<void()> changed;

 private:
  GameJournal& m_journal;
};

class RecordingShell : public Game::ShellServices {
 public:
  explicit RecordingShell(GameJournal& journal) : m_journal(journal) {}
  void controllerProcess(float dt) override;
  void audioProcess(float dt) override { m_journal.add("audio " + seconds(dt)); }
  void initGameConfig() override;
  GameFlowObject* createTableFlow(int contextId) override;
  // Records the wave name and answers the next id (from 100).
  s32 audioLoadWave(const Rv::PureString& name, int style) override;
  std::vector<std::string> wavesLoaded;

  // What initGameConfig opens through the global file system (empty:
  // nothing).
  std::string configFile;
  // addTo's answer of the table flow objects made.
  s32 tableAddToResult = 0;
  std::vector<int> tablesAsked;
  // When set, the catalogue's context ids as tableContextId answers them
  // (else the shell's own catalogue), and the ids createTableFlow refuses
  // (answering none).
  std::optional<std::vector<int>> catalogue;
  std::vector<int> unstartableTables;
  bool tableContextId(int index, int& contextId) override;
  // Whether controllerProcess refreshes the gamepad as the game's does, and
  // journals what it then holds ("gamepad buttons 0x4 touches 1").
  bool refreshGamepad = true;
  bool journalGamepad = false;

 private:
  GameJournal& m_journal;
};

// Installs the three doubles for its lifetime, then the game's own again.
class ScopedGameServices {
 public:
  ScopedGameServices() : gui(journal), online(journal), shell(journal) {
    Game::services = Game::Services{&gui, &online, &shell};
  }
  ~ScopedGameServices() { Game::resetServices(); }
  ScopedGameServices(const ScopedGameServices&) = delete;
  ScopedGameServices& operator=(const ScopedGameServices&) = delete;

  GameJournal journal;
  RecordingGui gui;
  RecordingOnline online;
  RecordingShell shell;
};

}  // namespace rvtest
