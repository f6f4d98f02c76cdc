#pragma once
// The table host's neighbours in the game, one per table: the pause menu of
// the table flow object, the audio manager, the input controller, the
// profile's HUD layout and the texts.
//
// The second table of side-by-side play runs its host frame on the table
// flow object's physics thread. What its frame reads of the GUI (the pause
// menu, message boxes) is a snapshot the main thread takes before it lets
// the thread go (takeSnapshot), and what it does to the audio manager and
// the controller (pausing and resuming its sounds, the vibration) is queued
// while deferring and applied by the main thread after the thread is done
// (applyDeferred), as are the achievements it earns and the game-end events
// of the metrics. The first table works the same way, so both frames see
// the same state.
//
// The HUD layout word is the profile's: a frame reads it from the snapshot
// (or the word its own HUD step chose in that frame), and a HUD step
// stores its word back in the profile on the main thread: queued while
// deferring, at once otherwise. The profile is asked to write itself, so
// the choice outlives the table and the run, and both tables of
// side-by-side play read it from their next frame on (two steps in one
// frame: the one applied last wins).
#include "Process/PinballFinishSingleGameProcess.h"
//
// The meta game of the table flow object (a game of several players)
// gives the table its penalty and takes its score: the penalty is read
// into the snapshot, and a score set while deferring reaches the meta game
// on the main thread (the last one of the frame); without a meta game the
// penalty is 0 and scores go nowhere.
//
// The friend competitions of the table are its CompetitionHandler and
// CompetitionScoreCounter (main thread only). A frame on the physics
// thread (setHostThreaded) queues what it does to them and gets no
// competition when it asks for one; the first table's frame, on the main
// thread, uses them at once. The notices of the competitions are kept
// for the tests (notice()) and go to the in-game layer the pause menu
// hosts (TablePauseMenu::inGameLayer): the notices, their resets and the
// table's reset are queued while deferring and reach the layer on the main
// thread; whether its window is ready is read into the snapshot (ready
// without a layer). The layer reads the live counter itself on the main
// thread (scoreCounterView).
#include "Process/CompetitionHandler.h"
#include "Process/CompetitionScoreCounter.h"
#include "Process/PlatformLib/ReferenceCounting.h"
#include "QOM_GUI/Components/GUIMsgBoxProcess.h"
#include "TableFlow/TablePauseMenu.h"

#include "Table/TableEnvironment.h"

#include "rv/String.h"
#include "rv/Types.h"

class VTTable;
class cInGameLayerInterface;
class cPinballMetaGame;
struct TableInfo;

namespace TableFlow {

class GameFlowObject_Table;

class GameTableEnvironment final : public Table::TableEnvironment {
 public:
  // menu: the flow object's pause menu (not owned; null: none holds).
  explicit GameTableEnvironment(TablePauseMenu* menu = nullptr) : m_menu(menu) {}
  // A factory-settings box still up is closed unanswered.
  ~GameTableEnvironment() override;

  void setEngine(VTTable* engine) { m_engine = engine; }
  // The flow object whose game type a restored game sets (null: none).
  void setFlow(GameFlowObject_Table* flow) { m_flow = flow; }
  // A restored game's game type becomes the flow object's (and the global
  // one).
  void setFlowGameType(s32 type) override;
  void setPauseMenu(TablePauseMenu* menu) { m_menu = menu; }
  // Whether the host's frame may call into the engine before its physics
  // step (beforePhysicsStep): not while the host steps on the physics
  // thread, as the engine runs on the main thread only; its flipper input
  // then comes in the engine's frame after the step.
  void setEngineBeforeStep(bool on) { m_engineBeforeStep = on; }
  // Whether the host's frame runs on the physics thread.
  void setHostThreaded(bool on) { m_hostThreaded = on; }

  // The table's competitions, given its catalogue entry (not owned).
  void setCompetitionTable(const TableInfo* table) { m_competitions.SetTable(table); }
  CompetitionHandler& competitions() { return m_competitions; }
  const CompetitionScoreCounter& scoreCounter() const { return m_scoreCounter; }
  // The last notice the table showed (UTF-8; empty after a reset).
  const Rv::String& notice() const { return m_notice; }

  // The GUI state the frame reads, read now (main thread).
  void takeSnapshot();
  // While deferring, sound and vibration calls are queued.
  void setDeferring(bool on) { m_deferring = on; }
  // The queued calls, in their order (main thread).
  void applyDeferred();
  s32 deferredCount() const { return m_queued; }

  // The HUD's margins from the profile, read when the table is made.
  void setHudMargins(s32 marginX, s32 marginY) {
    m_marginX = marginX;
    m_marginY = marginY;
  }
  // The controller's two HUD step inputs for the next frame (dot-matrix
  // position, dot-matrix size), set by the main thread before the
  // snapshot.
  void setHudSteps(s32 position, s32 size) {
    m_steps[0] = position;
    m_steps[1] = size;
  }

  // --- Table::TableEnvironment.
  bool reflections() override;
  u32 hudLayout() override;
  void setHudLayout(u32 word) override;
  s32 hudStep(s32 which) override { return m_snapshot.steps[which & 1]; }
  s32 hudMarginX() override { return m_marginX; }
  s32 hudMarginY() override { return m_marginY; }
  // The player's arcade effects from the profile: switch 0 the ball trail
  // and collision particles, switch 1 the "IGC" switch; the count the
  // score pop-ups' threshold (0 off).
  bool arcadeSwitch(s32 i) override;
  s32 arcadeCount() override;
  s64 engineScore() override;
  void setMetaGameScore(s64 score) override;
  s32 metaGamePenalty() override;
  void beforePhysicsStep() override;
  bool flowChanging() override { return m_snapshot.flowChanging; }
  // A message box is on screen or leaving it (the handler's, in the
  // snapshot).
  bool messageBoxActive() override { return m_snapshot.messageBox; }
  // "NOT_FACTORY_SETTINGS_POPUP" (kind 4) with "MBOK" (key code 0, closes)
  // and "OPERATOR_MENU" (key code 2, no key sends it: a touch or the focus
  // and confirm; opens the table's operator menu). One at a time.
  void showFactorySettingsBox(Table::PlayTable& table) override;
  // The operator-menu answer of the factory-settings box.
  void onOperatorMenuAnswer(cGUIMsgBoxProcess*);
  cGUIMsgBoxProcess* factorySettingsBox() const { return m_factoryBox.Get(); }
  bool pauseMenuHoldsTable() override { return m_snapshot.holds; }
  bool pauseMenuShown() override { return m_snapshot.shown; }
  void openPauseMenu() override;
  void zeroVibration() override;
  void pauseSounds(s32 type) override;
  void resumeSounds(s32 type) override;
  void killSounds(s32 type) override;
  // A GUI sound by its wave name ("trophy"), on the GUI's sound pool; a name
  // the GUI's table does not hold plays nothing.
  void playGuiSound(const Rv::PureString& name) override;
  Rv::String text(const Rv::PureString& key) override;
  // The snapshot's held key of the game's debug-key controls
  // (Game::debugKeyControls); false when there are none.
  bool heldDebugKey(Rv::PureString& name) override;
  // The achievement handler's flag; while deferring (the handler is the
  // main thread's) false, so the table asks for the unlock again, which
  // the handler takes as a repeat.
  bool achievementUnlocked(s32 id) override;
  void unlockAchievement(s32 id) override;
  // Taken by the metric system, which does not use it.
  void metricEvent(const Rv::PureString& name, const Rv::PureString* keys, const Rv::PureString* values,
                   s32 count) override;
  // The game-end events of the metrics.
  void singleGameEnded(s64 score, s64 time, s64 scoreSpeed) override;
  void hotseatGameEnded() override;
  // The end of a single game (none in hot-seat or side-by-side play): its
  // finish process, made on the main thread (after the deferred frame) and
  // kept until the result screen takes it.
  void showResult(s32 tableId, s64 score, s32 legalState) override;
  const RCOReference<cPinballFinishSingleGameProcess>& finishProcess() const { return m_finish; }
  // The end of a hot-seat game (2 to 4 players, the highest player number
  // first): the pause menu's hot-seat result screen gets the players and
  // is activated with 0, on the main thread after the deferred frame.
  void showHotseatResult(const Table::HotseatResult* entries, s32 count) override;
  RCOReference<cPinballFinishSingleGameProcess> takeFinishProcess();
  // The local scores shown anew after a game (LocalLeaderboardRefresh.h),
  // on the main thread after the deferred frame.
  void refreshLocalLeaderboard(s32 tableId) override { run(kRefreshLocalLeaderboard, tableId); }
  // The friend competitions.
  void competitionsReset() override;
  void competitionsUpdate() override;
  const Table::Competition* currentCompetition() override;
  void endCompetition() override;
  void recordInvalidation(s32 reason) override;
  const Table::Competition* findBeatenCompetition(s64 score) override;
  const Table::Competition* findCompetition(s64 score) override;
  void scoreCounterReset() override;
  void scoreCounterUpdate(const Table::Competition&, s64 score) override;
  Table::ScoreCounterView* scoreCounterView() override { return &m_counterView; }
  bool notifyWindowReady() override { return m_snapshot.notifyReady; }
  void setNotify(const Rv::PureString& utf8) override;
  void resetNotify() override;
  void onResetTable() override;
  // The pause menu's operator-menu layer on or off (queued while
  // deferring, like the other GUI calls).
  void setOperatorMenuLayer(bool active) override;

 private:
  enum Op : u8 {
    kPause,
    kResume,
    kKill,
    kZeroVibration,
    kOpenMenu,
    kStoreHud,
    kGuiSound,
    kUnlockAchievement,
    kSingleGameEnd,
    kHotseatGameEnd,
    kShowResult,
    kCompetitionsReset,
    kCompetitionsUpdate,
    kEndCompetition,
    kInvalidation,
    kCounterReset,
    kCounterUpdate,
    kSetNotify,
    kResetNotify,
    kResetTable,
    kOpMenuLayer,
    kRefreshLocalLeaderboard,
    kShowHotseatResult,
  };
  // The counter as the in-game layer reads it.
  class CounterView final : public Table::ScoreCounterView {
   public:
    explicit CounterView(CompetitionScoreCounter& counter) : m_counter(counter) {}
    bool counterActive() const override { return m_counter.IsValid(); }
    s32 counterUpdate() const override { return m_counter.GetUpdateCount(); }
    Rv::PureUcs2 counterText() const override { return m_counter.GetText(); }
    s64 counterScore() const override { return m_counter.m_LastScore; }
    s64 counterTarget() const override { return m_counter.m_LastTarget; }
    void resetCounter() override { m_counter.Reset(); }

   private:
    CompetitionScoreCounter& m_counter;
  };
  struct Snapshot {
    u32 hudLayout = 0;
    s32 steps[2] = {};
    bool holds = false;
    bool shown = false;
    bool flowChanging = false;
    bool messageBox = false;
    bool debugKeys = false;
    Rv::PureString debugKey;
    // The in-game layer's window can take a notice (true without a layer).
    bool notifyReady = true;
    s32 metaGamePenalty = 0;
  };
  // The pause menu's in-game layer (null: none).
  cInGameLayerInterface* inGameLayer() const;
  // The flow object's meta game (null: none).
  cPinballMetaGame* metaGame() const;
  void run(Op op, s32 type);
  void apply(Op op, s32 type);
  // Queued only from a frame on the physics thread.
  void runCompetition(Op op, s32 type);
  bool competitionsAway() const { return m_deferring && m_hostThreaded; }
  // The host's view of the handler's current competition (null: none).
  const Table::Competition* view();

  static constexpr s32 kQueueCapacity = 16;
  Table::HotseatResult m_hotseat[4] = {};
  s32 m_hotseatCount = 0;
  TablePauseMenu* m_menu;
  VTTable* m_engine = nullptr;
  RCOReference<cGUIMsgBoxProcess> m_factoryBox;
  bool m_engineBeforeStep = true;
  GameFlowObject_Table* m_flow = nullptr;
  Snapshot m_snapshot;
  bool m_deferring = false;
  s32 m_marginX = 0;
  s32 m_marginY = 0;
  s32 m_steps[2] = {};
  // The word a HUD step of the deferred frame chose (read back by that
  // frame until it is stored).
  bool m_hudPending = false;
  u32 m_pendingHud = 0;
  bool m_metaScorePending = false;
  s64 m_pendingMetaScore = 0;
  // The single game's end (score, time, score speed) until it is applied.
  s64 m_gameEnd[3] = {};
  // The single game's result (table, score, legal state) until it is
  // applied, and the finish process made of it.
  s64 m_result[3] = {};
  RCOReference<cPinballFinishSingleGameProcess> m_finish;
  // The friend competitions and the host's view of the current one (with
  // the entry it was filled from).
  CompetitionHandler m_competitions;
  CompetitionScoreCounter m_scoreCounter;
  Table::Competition m_view;
  CompetitionHandler::Competition m_viewed;
  bool m_viewFilled = false;
  bool m_hostThreaded = false;
  s64 m_counterScore = 0;
  Rv::String m_notice;
  // The notice a queued kSetNotify hands the layer.
  Rv::String m_pendingNotice;
  CounterView m_counterView{m_scoreCounter};
  Op m_ops[kQueueCapacity] = {};
  s32 m_types[kQueueCapacity] = {};
  s32 m_queued = 0;
};

}  // namespace TableFlow
