/*
 * Connects one table's host to the game around it: sounds, controller, pause menu, profile, result
 * screens and friend competitions. Most requests pass through run(), which hands them to apply()
 * at once or, while deferring, parks them in a small queue that applyDeferred() plays back in
 * order. Many questions are answered from the state takeSnapshot() copied earlier, so a frame off
 * the main thread need not touch the GUI. A queue entry holds just an operation and one number;
 * larger arguments wait in members until their operation is applied. A deferred frame therefore
 * runs as takeSnapshot(), setDeferring(true), the host's frame, setDeferring(false),
 * applyDeferred().
 */
#include "TableFlow/GameTableEnvironment.h"

#include "TableFlow/GameFlowObject_Table.h"
#include "TableFlow/LocalLeaderboardRefresh.h"

#include "BallManager/ScoreBoardServices.h"
#include "Runtime/VTTable.h"

#include "Game/Controller.h"
#include "Game/Controls.h"
#include "Game/DisplayManager.h"
#include "Game/GameFlow.h"
#include "Game/SfxManager.h"
#include "Events/MetricSystem.h"
#include "Events/TableEvents.h"
#include "Game/StringTable.h"
#include "Process/PinballAchievementHandler.h"
#include "Profile/UserProfile.h"
#include "QOM_GUI/Components/GUIMsgBoxHandler.h"
#include "QOM_GUI/Components/GUIMsgBoxProcess.h"
#include "QOM_GUI/Components/GUISFX.h"
#include "QOM_GUI/Components/PinballMetaGame.h"
#include "QOM_GUI/Components/InGameLayerInterface.h"
#include "TableFlow/HotseatResultInterface.h"
#include "TableFlow/ResultScreenInterface.h"
#include "Game/TableInfo.h"
#include "rv/EmbeddedUcs2.h"

#include "rv/Utf8Util.h"

namespace TableFlow {

// The box's operator-menu answer is bound to this object, so a box still up is cancelled here;
// otherwise a later answer would call into a destroyed environment.
GameTableEnvironment::~GameTableEnvironment() {
  if (m_factoryBox && !m_factoryBox->IsFinished()) m_factoryBox->Cancel();
}

void GameTableEnvironment::showFactorySettingsBox(Table::PlayTable&) {
  // A box still waiting for its answer is kept, so a table that asks each frame doesn't stack
  // boxes. A finished one is simply replaced by the next Set.
  if (m_factoryBox && !m_factoryBox->IsFinished()) return;
  m_factoryBox.Set(new cGUIMsgBoxProcess(Rv::PureString("NOT_FACTORY_SETTINGS_POPUP"), 4, 0, 0, nullptr));
  m_factoryBox->AddFunction(Rv::PureString("MBOK"), 0, cGUIMsgBoxProcess::tFunction());
  m_factoryBox->AddFunction(
      Rv::PureString("OPERATOR_MENU"), 2,
      cGUIMsgBoxProcess::tFunction::create<GameTableEnvironment, &GameTableEnvironment::onOperatorMenuAnswer>(this));
}

// The engine is looked up when the answer comes, not when the box opens, so after
// setEngine(nullptr) the answer does nothing.
void GameTableEnvironment::onOperatorMenuAnswer(cGUIMsgBoxProcess*) {
  if (m_engine) m_engine->OpenOperatorMenu();
}

// Call it after applyDeferred() of the previous frame: a layout stored there must be in the
// profile before it is copied here, or the next deferred frame would read the old word.
void GameTableEnvironment::takeSnapshot() {
  m_snapshot.hudLayout = userProfile.m_TableHUDSection.m_Layout;
  // Copied rather than read live, so setHudSteps() must come before this call to count for the
  // coming frame.
  m_snapshot.steps[0] = m_steps[0];
  m_snapshot.steps[1] = m_steps[1];
  m_snapshot.holds = m_menu && m_menu->holdsTable();
  m_snapshot.shown = m_menu && m_menu->shown();
  m_snapshot.flowChanging = gameFlow.isChanging();
  const cGUIMsgBoxHandler* boxes = PlatformLib::Singleton<cGUIMsgBoxHandler>::Peek();
  m_snapshot.messageBox = boxes && boxes->IsActive();
  const Game::ControlState* keys = Game::debugKeyControls();
  m_snapshot.debugKeys = keys != nullptr;
  // The name is cleared when there are no debug controls, so no key of an earlier frame lingers.
  m_snapshot.debugKey = keys ? keys->heldDebugKeyName() : Rv::PureString();
  cInGameLayerInterface* layer = inGameLayer();
  // Without a layer the window counts as ready, so a table waiting for it isn't held up for ever.
  m_snapshot.notifyReady = !layer || layer->IsNotifyWindowRdy();
  cPinballMetaGame* meta = metaGame();
  m_snapshot.metaGamePenalty = meta ? meta->GetPenalty() : 0;
}

cPinballMetaGame* GameTableEnvironment::metaGame() const { return m_flow ? m_flow->metaGame() : nullptr; }

// A deferred score takes no queue slot: it overwrites the one before it, so with 100 and then 250
// in one frame the meta game gets 250 alone.
void GameTableEnvironment::setMetaGameScore(s64 score) {
  if (m_deferring) {
    m_metaScorePending = true;
    m_pendingMetaScore = score;
    return;
  }
  cPinballMetaGame* meta = metaGame();
  if (cPinballMetaGameInterface* me = meta ? meta->CreateInterface() : nullptr) me->SetScore(score);
}

s32 GameTableEnvironment::metaGamePenalty() {
  if (m_deferring) return m_snapshot.metaGamePenalty;
  cPinballMetaGame* meta = metaGame();
  return meta ? meta->GetPenalty() : 0;
}

cInGameLayerInterface* GameTableEnvironment::inGameLayer() const { return m_menu ? m_menu->inGameLayer() : nullptr; }

// Two copies are kept because resetNotify() clears only m_notice. With a set and then a reset in
// one deferred frame, notice() is empty at once, yet the queued set still has its text when it
// reaches the layer ahead of the reset.
void GameTableEnvironment::setNotify(const Rv::PureString& utf8) {
  m_notice.set(utf8);
  m_pendingNotice.set(utf8);
  run(kSetNotify, 0);
}

void GameTableEnvironment::resetNotify() {
  m_notice.set(Rv::PureString());
  run(kResetNotify, 0);
}

void GameTableEnvironment::onResetTable() { run(kResetTable, 0); }

void GameTableEnvironment::setOperatorMenuLayer(bool active) { run(kOpMenuLayer, active ? 1 : 0); }

bool GameTableEnvironment::heldDebugKey(Rv::PureString& name) {
  name = m_snapshot.debugKey;
  return m_snapshot.debugKeys;
}

// The display's buffers are made at start-up, before any table loads.
bool GameTableEnvironment::reflections() { return displayManager.reflections(); }

s64 GameTableEnvironment::engineScore() {
  if (!m_engine) return 0;
  ScoreBoardServices* board = m_engine->GetScoreBoard();
  return board ? s64(board->GetScore()) : 0;
}

void GameTableEnvironment::beforePhysicsStep() {
  if (m_engine && m_engineBeforeStep) m_engine->ProcessFlippersBeforeStep();
}

// Arguments that don't fit in type must be stored in their members before this call, as the
// operation may be applied right away. Those members hold one value each, so two queued operations
// of the same kind both see the later one.
void GameTableEnvironment::run(Op op, s32 type) {
  if (!m_deferring) {
    apply(op, type);
    return;
  }
  // The table asks at most a handful a frame; a full queue keeps the first.
  if (m_queued >= kQueueCapacity) return;
  m_ops[m_queued] = op;
  m_types[m_queued] = type;
  ++m_queued;
}

// What type means depends on the operation: a sound type, a GUI sound slot, an achievement or
// table id, an invalidation reason, a flag or the HUD word. Operations whose target is null do
// nothing.
void GameTableEnvironment::apply(Op op, s32 type) {
  switch (op) {
    case kPause: Game::sfxManager.pauseAllByType(type); break;
    case kResume: Game::sfxManager.resumeAllByType(type); break;
    case kKill: Game::sfxManager.killAllByType(type); break;
    case kZeroVibration: controller.zeroVibration(); break;
    case kOpenMenu:
      if (m_menu) m_menu->open();
      break;
    case kGuiSound: gGUISFX.PlaySFX(gGUISFX.GetSfx(type)); break;
    case kUnlockAchievement: cPinballAchievementHandler::Get()->SetUnlocked(type); break;
    case kSingleGameEnd: cPinballSingleGameEndEvent(m_gameEnd[0], m_gameEnd[1], m_gameEnd[2]).Trigger(); break;
    case kHotseatGameEnd: cPinballLocalHSGameEndEvent().Trigger(); break;
    case kShowResult:
      // The finish process is made even when there is no result screen, so takeFinishProcess() can
      // still hand it out.
      m_finish.Set(cPinballFinishSingleGameProcess::Create(s32(m_result[0]), m_result[1], s32(m_result[2])));
      if (cResultScreenInterface* screen = m_menu ? m_menu->resultScreen() : nullptr) {
        // A table id missing from the catalogue gives a negative index; the screen then gets a
        // null entry instead of a read before the array.
        const s32 index = findTableInfoByContextId(s32(m_result[0]));
        screen->SetResult(m_finish, index >= 0 ? &tableInfo[index] : nullptr);
        screen->ResetResultEvents();
        m_menu->showResultScreen(cResultScreenInterface::kNewResult);
      }
      break;
    case kShowHotseatResult:
      if (cHotseatResultInterface* screen = m_menu ? m_menu->hotseatResultScreen() : nullptr) {
        screen->SetPlayers(m_hotseat, m_hotseatCount);
        m_menu->showHotseatResultScreen(0);
      }
      break;
    case kRefreshLocalLeaderboard:
      if (LocalLeaderboardRefresh* refresh = localLeaderboardRefresh()) refresh->refreshLocalLeaderboard(type);
      break;
    case kCompetitionsReset: m_competitions.Reset(); break;
    case kCompetitionsUpdate: m_competitions.Update(); break;
    case kEndCompetition: m_competitions.m_Current = -1; break;
    case kInvalidation: m_competitions.m_GameInvalid = type; break;
    case kCounterReset: m_scoreCounter.Reset(); break;
    case kCounterUpdate:
      // Whether a competition is current is asked when the operation is applied, not when it was
      // queued, since operations ahead of it in the queue may have changed that.
      if (const CompetitionHandler::Competition* c = m_competitions.HasCompetition() ? m_competitions.Current() : nullptr) {
        m_scoreCounter.Update(*c, m_counterScore);
      }
      break;
    case kSetNotify:
      if (cInGameLayerInterface* layer = inGameLayer()) {
        Rv::EmbeddedUcs2<CompetitionScoreCounter::kTextCapacity> text;
        text.setAsUtf8(m_pendingNotice);
        layer->SetNotify(text, 2);
      }
      break;
    case kResetNotify:
      if (cInGameLayerInterface* layer = inGameLayer()) layer->ResetNotify();
      break;
    case kResetTable:
      if (cInGameLayerInterface* layer = inGameLayer()) layer->OnResetTable();
      break;
    case kOpMenuLayer:
      if (m_menu) m_menu->setOperatorMenuLayer(type != 0);
      break;
    case kStoreHud: {
      UserProfileTableHUDSection& hud = userProfile.m_TableHUDSection;
      // An unchanged word ends here, which spares a profile write when a HUD step lands on the
      // layout already stored.
      if (hud.m_Layout == u16(type)) break;
      hud.m_Layout = u16(type);
      userProfile.write();
      break;
    }
  }
}

// Deferring must be off by now: setMetaGameScore() below would otherwise park the score again
// instead of passing it on. The score goes out after all queued operations, wherever in the frame
// it was set.
void GameTableEnvironment::applyDeferred() {
  for (s32 i = 0; i < m_queued; ++i) apply(m_ops[i], m_types[i]);
  m_queued = 0;
  // The queued kStoreHud has put the word in the profile, so the frame's own copy is no longer
  // needed.
  m_hudPending = false;
  if (m_metaScorePending) {
    m_metaScorePending = false;
    setMetaGameScore(m_pendingMetaScore);
  }
}

// While deferring, a word chosen earlier in the same frame wins over the snapshot, so a second HUD
// step builds on the first and not on the old layout.
u32 GameTableEnvironment::hudLayout() {
  if (!m_deferring) return userProfile.m_TableHUDSection.m_Layout;
  return m_hudPending ? m_pendingHud : m_snapshot.hudLayout;
}

void GameTableEnvironment::setHudLayout(u32 word) {
  // Cut to 16 bits before it is kept, so the read-back matches what is stored: 0x12345 becomes
  // 0x2345 both in m_pendingHud and in the queued operation.
  word &= 0xFFFFu;  // the profile's word
  if (m_deferring) {
    m_hudPending = true;
    m_pendingHud = word;
  }
  run(kStoreHud, s32(word));
}

void GameTableEnvironment::setFlowGameType(s32 type) {
  if (m_flow) m_flow->setGameType(type);
}

void GameTableEnvironment::openPauseMenu() { run(kOpenMenu, 0); }
void GameTableEnvironment::zeroVibration() { run(kZeroVibration, 0); }
void GameTableEnvironment::pauseSounds(s32 type) { run(kPause, type); }
void GameTableEnvironment::resumeSounds(s32 type) { run(kResume, type); }
void GameTableEnvironment::killSounds(s32 type) { run(kKill, type); }

void GameTableEnvironment::playGuiSound(const Rv::PureString& name) {
  // The name is turned into its slot here because the queue carries only a number; an unknown name
  // takes up no queue entry.
  const s32 slot = cGUISFX::FindSlot(name);
  if (slot >= 0) run(kGuiSound, slot);
}

bool GameTableEnvironment::achievementUnlocked(s32 id) {
  return !m_deferring && cPinballAchievementHandler::Get()->IsAchivementUnlocked(id);
}

void GameTableEnvironment::unlockAchievement(s32 id) { run(kUnlockAchievement, id); }

void GameTableEnvironment::metricEvent(const Rv::PureString& name, const Rv::PureString* keys,
                                       const Rv::PureString* values, s32 count) {
  // The metric system takes the call and keeps nothing, so it needs no
  // wait for the main thread and no parameters.
  static_cast<void>(keys), static_cast<void>(values), static_cast<void>(count);
  gMetricSystem.AddMetricEvent(name);
}

void GameTableEnvironment::singleGameEnded(s64 score, s64 time, s64 scoreSpeed) {
  m_gameEnd[0] = score;
  m_gameEnd[1] = time;
  m_gameEnd[2] = scoreSpeed;
  run(kSingleGameEnd, 0);
}

void GameTableEnvironment::hotseatGameEnded() { run(kHotseatGameEnd, 0); }

void GameTableEnvironment::showResult(s32 tableId, s64 score, s32 legalState) {
  // Hot-seat games end elsewhere; each table of side-by-side play is no
  // single game.
  if (m_flow && m_flow->gameType() != 0) return;
  m_result[0] = tableId;
  m_result[1] = score;
  m_result[2] = legalState;
  run(kShowResult, 0);
}

void GameTableEnvironment::showHotseatResult(const Table::HotseatResult* entries, s32 count) {
  // The bounds also protect m_hotseat, which has room for four. The entries are copied, so the
  // caller's array need not outlive the call.
  if (!entries || count < 2 || count > 4) return;
  for (s32 i = 0; i < count; ++i) m_hotseat[i] = entries[i];
  m_hotseatCount = count;
  run(kShowHotseatResult, 0);
}

// Gives the process away: the local reference keeps it alive while the member is cleared, and a
// second call returns an empty reference.
RCOReference<cPinballFinishSingleGameProcess> GameTableEnvironment::takeFinishProcess() {
  RCOReference<cPinballFinishSingleGameProcess> finish = m_finish;
  m_finish.Set(nullptr);
  return finish;
}

Rv::String GameTableEnvironment::text(const Rv::PureString& key) {
  // Without a string table the key itself is shown.
  if (!StringTable::sInstance) return Rv::String(key);
  const Rv::PureUcs2 text = StringTable::sInstance->getData(key);
  // Measured first so the buffer fits the encoded text; if encoding fails, the result is an empty
  // string.
  const s32 size = Rv::Utf8Util::encodedSize(text.data(), text.length());
  Rv::String out;
  out.allocate(size);
  const s32 written = Rv::Utf8Util::encodeWhole(text.data(), text.length(), out.writableData(), size);
  return Rv::String(out.data(), written > 0 ? written : 0);
}

// --- The friend competitions.

void GameTableEnvironment::runCompetition(Op op, s32 type) {
  // Narrower than run(): a frame that defers but runs on the main thread still applies these at
  // once, so a competition it ends or updates is already changed when it next asks for the current
  // one.
  if (!competitionsAway()) {
    apply(op, type);
    return;
  }
  run(op, type);
}

void GameTableEnvironment::competitionsReset() { runCompetition(kCompetitionsReset, 0); }
void GameTableEnvironment::competitionsUpdate() { runCompetition(kCompetitionsUpdate, 0); }
void GameTableEnvironment::endCompetition() { runCompetition(kEndCompetition, 0); }
void GameTableEnvironment::recordInvalidation(s32 reason) { runCompetition(kInvalidation, reason); }
void GameTableEnvironment::scoreCounterReset() { runCompetition(kCounterReset, 0); }

void GameTableEnvironment::scoreCounterUpdate(const Table::Competition&, s64 score) {
  // The host passes its view of the current competition: the counter
  // takes the handler's entry behind it.
  m_counterScore = score;
  runCompetition(kCounterUpdate, 0);
}

// The result points into this object and is refilled by a later call once the current entry
// differs, so callers shouldn't hold it across frames.
const Table::Competition* GameTableEnvironment::view() {
  if (competitionsAway() || !m_competitions.HasCompetition()) return nullptr;
  const CompetitionHandler::Competition& c = *m_competitions.Current();
  // An entry equal in all six fields returns the view as it stands, without encoding the name
  // again. m_viewFilled covers the first call, when m_viewed holds no real entry yet.
  if (m_viewFilled && c.m_Kind == m_viewed.m_Kind && c.m_Target == m_viewed.m_Target && c.m_ID == m_viewed.m_ID &&
      c.m_Score == m_viewed.m_Score && c.m_Rank == m_viewed.m_Rank && c.m_Name == m_viewed.m_Name) {
    return &m_view;
  }
  m_viewed = c;
  m_viewFilled = true;
  m_view.kind = c.m_Kind;
  m_view.targetScore = c.m_Target;
  m_view.opponentScore = c.m_Score;
  // A UCS-2 unit takes at most 3 bytes in UTF-8, so 96 bytes hold 32 units; a failed encoding
  // leaves the name empty.
  char name[3 * 32];
  const s32 n = Rv::Utf8Util::encode(c.m_Name.data(), c.m_Name.count(), name, s32(sizeof name));
  m_view.opponentName.set(name, n < 0 ? 0 : n);
  m_view.details.format("%n", c.m_Rank);
  return &m_view;
}

const Table::Competition* GameTableEnvironment::currentCompetition() { return view(); }

const Table::Competition* GameTableEnvironment::findBeatenCompetition(s64 score) {
  // Off the main thread the search isn't run at all, since it works on the handler itself; the
  // table sees this as no competition found.
  if (competitionsAway()) return nullptr;
  // The search's own result isn't used: view() reads whichever entry the handler now has as
  // current.
  m_competitions.FindBeatenCompetition(score);
  return view();
}

const Table::Competition* GameTableEnvironment::findCompetition(s64 score) {
  if (competitionsAway()) return nullptr;
  m_competitions.FindCompetition(score);
  return view();
}

// --- The player's arcade effects.

bool GameTableEnvironment::arcadeSwitch(s32 i) {
  const UserProfileArcadeFXSection::sData& fx = userProfile.m_ArcadeFXSection.m_Data;
  if (i == 0) return fx.m_BallTrail;
  if (i == 1) return fx.m_IGC;
  return false;
}

s32 GameTableEnvironment::arcadeCount() { return userProfile.m_ArcadeFXSection.m_Data.m_PopupScore; }

}  // namespace TableFlow
