#pragma once
// GameFlowObject_Table: the game state that loads and plays a table. It owns
// the table's engine instance (VTTable; two in side-by-side play, the second
// one's host frame on a physics thread of its own), their dot-matrix
// devices and host neighbours, the pause menu and the music. At most one
// exists: m_Instance is the live one.
//
// Life: setMetaInfo -> addTo (loader thread: the pause menu, the texts, the
// engines and their data, "table.cfg", the music "music.xma") -> initialize
// (loader thread: the engines initialise with one seed; the physics thread
// starts) -> upload, postInitialize (main thread: the sounds of the menus
// stop, the table's music starts, the engines post-initialise) -> frames ->
// destroy -> destruction.
//
// A table that cannot be loaded (its skeleton refused, a required singleton
// or a node of its model missing, its pause menu's "pause_menu.cfg"
// missing or broken) ends the change: addTo refuses, or the loaded object,
// in its first frame, logs the table's message, counts a failed change and
// hands the flow back to the GUI's starter; it runs no frame of the table.
//
// The pause menu (TablePauseMenu.h; the game's GuiPauseMenu.h) is made
// first in addTo and told the game type whenever it is set. The render:
// while the menu does not draw the table it draws alone; else the table
// (the first one alone in the menu's custom viewport, else both side by
// side), then the menu's GUI over it.
//
// The frame (process): with glow on, the glow takes the "pe" section of
// table.cfg; the pause menu's frame while it is active; then, unless the
// flow is changing: first engine PreProcess, first host preProcess; side by
// side, under the second controller, the second engine's and host's
// pre-processing, the GUI snapshot of both hosts, and the start event;
// the first host's PlayTable::process; side by side, the done event and
// what the second host queued; the first host's postProcess and the first
// engine's PostProcess with whether the host stepped; then the second's
// (under the second controller). Last the music (TableMusic.h).
//
// The physics thread waits for the start event, ends when the stop flag is
// set, else runs the second host's PlayTable::process with the stored frame
// time and time scale, keeps the result and signals the done event. A
// started thread is always stopped (flag, start event, join) by destroy and
// by the destructor, whether the table finished loading or not.
#include "TableFlow/FlowStateParts.h"
#include "TableFlow/GameTableEnvironment.h"
#include "TableFlow/HostStepThread.h"
#include "TableFlow/TableMusic.h"
#include "TableFlow/TablePauseMenu.h"

#include "Dotmatrix/DotMatrixDevice.h"
#include "Game/GameFlow.h"
#include "Game/TableInfo.h"
#include "Process/FriendsLBInfoHolder.h"
#include "Process/PlatformLib/DataBuffer.h"
#include "Table/TableView.h"

#include "rv/Config.h"
#include "rv/LoadRepository.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"
#include "rv/UploadRepository.h"

#include <memory>

class VTTable;
class cPinballMetaGame;

namespace TableFlow {

// What the flow object is made of besides its tables: the game's parts by
// default; tests give their own.
class TableFlowParts {
 public:
  virtual ~TableFlowParts() = default;
  virtual std::unique_ptr<TablePauseMenu> createPauseMenu();
  // The audio manager as the music uses it.
  virtual MusicOutput& musicOutput();
  // Registers the table's music wave by name; its id, -1 for none.
  virtual s32 registerMusic(const Rv::PureString& name);
  // Whether the player is online (Net::IsUserOnline).
  virtual bool userOnline();
  // The seed of the tables' random generators: the clock's, or the fixed
  // one of setFixedTableSeed.
  virtual u32 seed();
  // After each engine is made (loader thread; index 0 or 1).
  virtual void engineCreated(VTTable&, s32 /*index*/) {}
  // The table could not be loaded: the message is logged, the change
  // counted as failed, and the flow goes back to the GUI's starter.
  virtual void loadFailed(const Rv::PureString& message);
  // The HUD step inputs of a player's controller this frame (0 the first,
  // 1 the second): the dot-matrix position and size steps (the
  // controller's screen-layout directions).
  virtual void hudSteps(s32 player, s32& position, s32& size);
};

// Every table started from now on seeds its random generators with this
// value in place of the clock's (a headless run plays the same game each
// time); fixed false goes back to the clock.
void setFixedTableSeed(bool fixed, u32 seed = 0);

class GameFlowObject_Table : public GameFlowObject, public RestartableFlowObject {
 public:
  static GameFlowObject_Table* m_Instance;

  // parts: not owned, outlives the object (null: the game's).
  explicit GameFlowObject_Table(TableFlowParts* parts = nullptr);
  ~GameFlowObject_Table() override;

  // The description at that index of the catalogue (false when there is
  // none), or a copy of the given one; the game type (-1 to 4; anything
  // else is refused: false, nothing changed) and the two model names.
  bool setMetaInfo(s32 tableIndex, s32 gameType, const Rv::PureString& tableModel, const Rv::PureString& scoreModel);
  bool setMetaInfo(const TableInfo& info, s32 gameType, const Rv::PureString& tableModel,
                   const Rv::PureString& scoreModel);
  // Sets the game type and the global Table::gameType.
  void setGameType(s32 type);
  // The meta game of a game of more than one player (owned from now on;
  // null: none, the one held before deleted), named to the GUI while this
  // object holds it; set before addTo, where a multiplay-like one gets an
  // information layer per table ("MetaGameLayer1" at priority 2,
  // "MetaGameLayer2" at 3). It is told when the table has loaded
  // (OnLoadingFinished, the engines named to the GUI) and runs its
  // PostProcess after each table frame; the tables' environments ask it
  // for the penalty and hand it the score.
  void setMetaGame(std::unique_ptr<cPinballMetaGame> metaGame);
  cPinballMetaGame* metaGame() const { return m_metaGame.get(); }
  s32 gameType() const { return m_gameType; }

  // --- Rv::FlowObject.
  s32 addTo(Rv::LoadRepository& loads) override;
  void initialize(Rv::UploadRepository& uploads) override;
  void upload() override;
  void postInitialize() override;
  void removeFrom() override;
  void destroy() override;

  // --- GameFlowObject.
  void process(float dt) override;
  void prerender() override;
  void render() override;
  // The first table pauses at its next frame; with the pause menu shown,
  // the pause key goes to the menu.
  void onPauseRequest() override;
  void onResume() override {}
  void onResolutionChanged() override;
  // Both engines start their game again.
  void Restart() override;

  // --- What it holds.
  VTTable* table(s32 i) const { return i == 0 ? m_tables[0].get() : m_tables[1].get(); }
  const TableInfo& info() const { return m_info; }
  // The friends' rows of the table's all-time board, kept while the table
  // is loaded (null without the friends leaderboards or a board).
  const PlatformLib::RCOReference<FriendsLBInfoHolder::FriendLBNode>& friendsNode() const { return m_friendsNode; }
  const Rv::Config& tableConfig() const { return m_config; }
  TablePauseMenu* pauseMenu() const { return m_pauseMenu.get(); }
  TableMusic* music() const { return m_music.get(); }
  s32 musicSound() const { return m_musicSound; }
  bool loaded() const { return m_loaded; }
  bool failed() const { return m_failed; }
  bool physicsThreadRunning() const { return m_thread.running(); }
  // The target each table was drawn into by the last render (-1: not
  // drawn).
  s32 renderedTarget(s32 i) const { return m_renderedTargets[i]; }
  Table::TableView& view(s32 i) { return m_views[i]; }
  DotMatrixDevice* device(s32 i) const { return i == 0 ? m_devices[0].get() : m_devices[1].get(); }
  FlowStateParts& stateParts(s32 i) { return m_stateParts[i == 0 ? 0 : 1]; }
  // Whether the tables' state streams hold their displays' states (true;
  // false while a stream written before they did is read).
  void setDisplayStateStored(bool stored) {
    for (FlowStateParts& parts : m_stateParts) parts.setDisplayStored(stored);
  }
  // The same for the friend competitions' record.
  void setCompetitionStateStored(bool stored) {
    for (FlowStateParts& parts : m_stateParts) parts.setCompetitionStored(stored);
  }
  GameTableEnvironment& environment(s32 i) { return m_envs[i == 0 ? 0 : 1]; }
  // The three settings handed to each engine (kept in its stored state).
  u8 m_setting1 = 0;
  u8 m_setting2 = 0;
  f32 m_setting3 = 1.0f;
  // The table's saved game state that the screens keep here (the table
  // guide's while its pages show; leaving the table asks whether one is
  // held); null when none is.
  const PlatformLib::RCOReference<PlatformLib::DataBuffer>& savedState() const { return m_savedState; }
  void setSavedState(const PlatformLib::RCOReference<PlatformLib::DataBuffer>& state) { m_savedState = state; }
  void clearSavedState() { m_savedState.Set(nullptr); }
  bool hasSavedState() const { return m_savedState.Get() != nullptr; }
  // A table started without the menus (the shell's direct start, --table)
  // does not show the "not signed in" box: that notice belongs to a table
  // the player chose in the menus.
  void setDirectStart(bool direct) { m_directStart = direct; }
  // Whether the "not signed in" box was shown in this run.
  static bool notSignedInBoxShown() { return s_notSignedInShown; }
  static void resetNotSignedInBox() { s_notSignedInShown = false; }

 private:
  void startPhysicsThread();
  void stopPhysicsThread();
  bool checkLoad(s32 i);
  void fail(const Rv::PureString& message);
  void releaseImages();
  std::unique_ptr<VTTable> makeEngine(s32 index, Rv::LoadRepository& loads);
  void addMetaGameLayer(s32 index);
  // The table into its part of the screen (its dot-matrix displays
  // refreshed first), and its GUI.
  void renderTable(s32 index, s32 target, f32 aspect, bool fullScreen);
  void renderTableGui(s32 index, s32 target, bool flag);

  TableFlowParts* m_parts;
  TableInfo m_info;
  PlatformLib::RCOReference<FriendsLBInfoHolder::FriendLBNode> m_friendsNode;
  PlatformLib::RCOReference<PlatformLib::DataBuffer> m_savedState;
  Rv::Config m_config;
  Rv::String m_tableModel;
  Rv::String m_scoreModel;
  s32 m_gameType = 0;
  std::unique_ptr<cPinballMetaGame> m_metaGame;
  std::unique_ptr<TablePauseMenu> m_pauseMenu;
  std::unique_ptr<TableMusic> m_music;
  s32 m_musicSound = -1;
  std::unique_ptr<DotMatrixDevice> m_devices[2];
  // What each table's state stream embeds of its neighbours.
  FlowStateParts m_stateParts[2];
  GameTableEnvironment m_envs[2];
  Table::TableView m_views[2];
  // The dot-matrix displays of each table (dot sizes 1 to 3), owned by
  // its device; made with the graphics context.
  DotMatrixDisplay* m_displays[2][3] = {};
  s32 m_renderedTargets[2] = {-1, -1};
  std::unique_ptr<VTTable> m_tables[2];
  bool m_addedSearchPath = false;
  // The table's base path is a trusted root of the load repository.
  bool m_trustedRoot = false;
  bool m_loaded = false;
  bool m_failed = false;
  bool m_destroyed = false;
  bool m_failureReported = false;
  bool m_directStart = false;
  Rv::String m_failure;

  // The display images' owner in the image repository (claimed by addTo).
  s32 m_imageOwner = -1;

  HostStepThread m_thread;
  f32 m_threadDt = 0.0f;
  f32 m_threadTimeScale = 1.0f;
  bool m_threadResult = false;

  static inline bool s_notSignedInShown = false;
};

}  // namespace TableFlow
