/*
 * Keeps a penalty line and a goal line up to date over a table being played. PostInitialize picks
 * the table and scene and subscribes to the in-game GUI events, which then call Activate and
 * Deactivate. While active, Process works out the visibility on each call: turning visible
 * rewrites the texts, staying visible just follows the time left. m_TextsSet ties this together:
 * when clear, the next UpdateMetaGameText writes both lines or switches both labels off; when set,
 * at most the running time is written.
 */
#include "QOM_GUI/Components/MetaGameInfoLayer.h"

#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVMovieNode.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/ScoreText.h"
#include "QOM_GUI/Components/InGameProgressText.h"
#include "QOM_GUI/Components/PinballMetaGame.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"
#include "QOM_GUI/Components/QOMPlayedMetaGame.h"
#include "QOM_GUI/Components/QOMPlayedTableInfo.h"
#include "QOM_GUI/Components/QOMPlayedTables.h"

#include "rv/String.h"

GUI_REGISTER(cMetaGameInfoLayer, "cMetaGameInfoLayer") {}

namespace {

const Rv::PureString kMovie("meta_game_gui.cfg");

// The first table's answers unless the engine is the second table's.
cPlayedTableInfo& InfoOf(VTTable* engine) {
  // Without the null test, a null engine would equal a null second table and pick index 1.
  return QOMGui::playedTableInfo(engine && engine == QOMGui::playedTable(1) ? 1 : 0);
}

}  // namespace

cMetaGameInfoLayer::cMetaGameInfoLayer() = default;

cMetaGameInfoLayer::cMetaGameInfoLayer(const Rv::PureString& name, s32 priority, VTTable* engine)
    : cQOMGUILayer(name), m_Engine(engine) {
  SetPriority(s16(priority));
}

cMetaGameInfoLayer::~cMetaGameInfoLayer() { Unregister(); }

void cMetaGameInfoLayer::Unregister() {
  if (cQOMGUIParamHolder* holder = cQOMGUIParamHolder::Get()) {
    holder->m_OnInGameGUIShown.UnregisterEventHandler(this);
    holder->m_OnInGameGUIHidden.UnregisterEventHandler(this);
  }
}

bool cMetaGameInfoLayer::MovieShown() const { return m_Movie && m_Movie->IsShown(); }

void cMetaGameInfoLayer::Initialize(Rv::LoadRepository& repository, cGraphicsLib* graphics) {
  m_Movie = new cGUIRVMovie(kMovie);
  m_Movie->Initialize(repository, graphics, nullptr);
  m_Penalty = new cSimpleLabelComponent(&m_Group, m_Movie, Rv::PureString("Root.MultiplayPenalty"), kPenaltyId, true);
  m_Goal = new cSimpleLabelComponent(&m_Group, m_Movie, Rv::PureString("Root.MultiplayGoal"), kGoalId, true);
  m_Penalty->SetFlag(GUI::cGUIComponent::kEnabled, false);
  m_Goal->SetFlag(GUI::cGUIComponent::kEnabled, false);
  m_Group.Initialize();
}

void cMetaGameInfoLayer::PostInitialize() {
  if (m_Movie) m_Movie->PostInitialize();
  m_Table = &InfoOf(m_Engine);
  if (!m_Scene) {
    cQOMGUIParamHolder* holder = cQOMGUIParamHolder::Get();
    m_Scene = holder ? &holder->GetMenuScene() : nullptr;
  }
  if (m_Movie) m_Movie->SetScene(m_Scene);
  // Leaving the events first keeps a repeated PostInitialize from registering the handlers twice.
  Unregister();
  if (cQOMGUIParamHolder* holder = cQOMGUIParamHolder::Get()) {
    holder->m_OnInGameGUIShown.RegisterEventHandler<cMetaGameInfoLayer, &cMetaGameInfoLayer::OnInGameGUIShown>(this);
    holder->m_OnInGameGUIHidden.RegisterEventHandler<cMetaGameInfoLayer, &cMetaGameInfoLayer::OnInGameGUIHidden>(this);
  }
  m_Group.PostInitialize();
}

// m_ShowCounter is written before the early return, so it stays current even when nothing shows.
// Size 1, or no table, gives false for both; size 2 with the display hidden still gives true while
// a game is in progress.
bool cMetaGameInfoLayer::ComputeVisible() {
  const s32 size = m_Table ? m_Table->GetDMSize() : 0;
  m_ShowCounter = size > 1;
  if (size <= 1 || !m_Table) return false;
  return m_Table->IsDotMatrixVisible() || m_Table->IsGameInProgress();
}

void cMetaGameInfoLayer::ShowLabels(bool show) {
  for (cSimpleLabelComponent* label : {m_Penalty, m_Goal}) {
    if (!label || !label->GetNodeOwner().IsValid()) continue;
    // A label the texts did not activate (no multiplay-like meta game)
    // stays hidden.
    if (show && label->IsActive()) {
      label->GetNodeOwner().Show();
    } else {
      label->GetNodeOwner().Hide();
    }
  }
}

void cMetaGameInfoLayer::Activate() {
  if (m_Movie && !m_Movie->IsShown()) m_Movie->Show();
  m_Group.Activate();
  // Clearing the flag forces a full write. The texts must come before ShowLabels:
  // UpdateMetaGameText activates the labels, and ShowLabels keeps an inactive label hidden.
  m_TextsSet = false;
  UpdateMetaGameText();
  m_Active = true;
  m_Visible = ComputeVisible();
  // The labels' nodes keep out of the movie's showing: they come up here
  // when the layer starts visible, as on becoming visible later.
  ShowLabels(m_Visible);
}

void cMetaGameInfoLayer::Deactivate() {
  if (MovieShown()) m_Movie->Hide();
  m_Active = false;
}

void cMetaGameInfoLayer::Process(f32 dt) {
  if (!m_Active) return;
  if (m_Movie && m_Movie->IsShown()) m_Movie->Process(dt);
  m_Group.Update(dt);
  const bool visible = ComputeVisible();
  if (visible == m_Visible) {
    if (m_Visible) UpdateMetaGameText();
    return;
  }
  m_Visible = visible;
  if (visible) {
    // The texts are not refreshed while hidden, so the time left may be stale by now; hence a full
    // rewrite.
    m_TextsSet = false;
    UpdateMetaGameText();
  }
  ShowLabels(visible);
}

void cMetaGameInfoLayer::SetGoalText(const Rv::PureUcs2& text) {
  m_GoalText.set(text);
  if (m_Goal) m_Goal->SetText(m_GoalText.view());
}

void cMetaGameInfoLayer::SetGoalTimeText(s32 seconds) {
  Rv::EmbeddedUcs2<kTextCapacity> text;
  InGameText::TimeLimitText(seconds, text);
  SetGoalText(text.view());
}

void cMetaGameInfoLayer::UpdateMetaGameText() {
  cPinballMetaGame* game = QOMGui::playedMetaGame();
  if (!game || !game->IsMultiplayLike()) {
    // Here m_TextsSet means that the labels are already off, which spares repeating the calls on
    // each update.
    if (!m_TextsSet) {
      m_TextsSet = true;
      if (m_Penalty) m_Penalty->Deactivated();
      if (m_Goal) m_Goal->Deactivated();
    }
    return;
  }
  const s64 limit = game->GetLimit();
  if (!m_TextsSet) {
    if (m_Penalty) m_Penalty->Activate();
    m_PenaltyText.format(InGameText::Text("INGAME_PENALTY"), getPenaltyString(game->GetPenalty()));
    if (m_Penalty) m_Penalty->SetText(m_PenaltyText.view());
    if (m_Goal) m_Goal->Activate();
    Rv::EmbeddedUcs2<kTextCapacity> text;
    // A negative limit stands for a time limit, zero or more for a score limit. The time line
    // starts with an empty time, and kNoTimeShown makes the comparison in the next call fail, so
    // that the real time is written then.
    if (limit < 0) {
      text.format(InGameText::Text("INGAME_TIMELIMIT"), InGameText::Empty());
      m_LastTimeLeft = kNoTimeShown;
    } else {
      text.format(InGameText::Text("INGAME_SCORELIMIT"), getScoreLimitString(InGameText::LimitCode(limit)));
    }
    SetGoalText(text.view());
    m_TextsSet = true;
    return;
  }
  if (limit >= 0) return;
  const f32 left = game->GetTimeLeft();
  const s32 t = InGameText::WholeSeconds(left);
  // With 83 shown, further calls return here until the whole seconds become 82, so the label is
  // not rewritten on each update.
  if (t == m_LastTimeLeft) return;
  // A negative count replaces the running time with the limit's own text; storing t afterwards
  // prevents another write while t stays the same.
  if (t < 0) {
    Rv::EmbeddedUcs2<kTextCapacity> text;
    text.format(InGameText::Text("INGAME_SCORELIMIT"), getScoreLimitString(InGameText::LimitCode(limit)));
    SetGoalText(text.view());
  } else {
    SetGoalTimeText(t);
  }
  m_LastTimeLeft = t;
}

void cMetaGameInfoLayer::Destroy() {
  Unregister();
  if (MovieShown()) m_Movie->Hide();
}
