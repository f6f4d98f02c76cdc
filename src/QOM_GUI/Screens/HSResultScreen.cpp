/*
 * Ranks the players of a hot-seat game and shows each on an animated panel. SetPlayers copies the
 * results and must come before activation, because a player count of zero shows no panels.
 * StartActivation sorts the copy in place, asks PanelAnchor for each place's anchor and delay, and
 * has SetPlayer activate, fill and position the panel. From then on each panel runs its own
 * countdown and clip in Update, both for arriving and for leaving. The panels share the screen's
 * clip node through a pointer.
 */
#include "QOM_GUI/Screens/HSResultScreen.h"

#include "GUI/Components/GUILabels.h"
#include "GUI/GUI.h"
#include "GUI/GUIComponent.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVSpaceNodes.h"
#include "GUI/GUIScreen.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/ScoreText.h"
#include "Game/StringTable.h"
#include "QOM_GUI/Components/GUIButtonComponents.h"
#include "QOM_GUI/Components/GUIIndicators.h"
#include "QOM_GUI/Components/GUISFX.h"
#include "QOM_GUI/Components/PauseMenuObject.h"

#include "rv/EmbeddedString.h"
#include "rv/EmbeddedUcs2.h"
#include "rv/StaticUcs2.h"

GUI_REGISTER(cHSPlayerResultComponent, "cHSPlayerResultComponent") {}

GUI_REGISTER(cHSResultScreen, "cHSResultScreen") {
  GUI_PROP(Color1);
  GUI_PROP(Color2);
  GUI_PROP(Color3);
  GUI_PROP(Color4);
}

namespace {

using Rv::PureString;

constexpr const char* kRankIcons[3] = {"gui_rank_gold.rvt", "gui_rank_silver.rvt", "gui_rank_bronze.rvt"};
constexpr f32 kStep = 0.05f;

// Without a string table the result is an empty text. It is static so that the returned view does
// not refer to a destroyed string.
Rv::PureUcs2 TextOf(const char* key) {
  static const Rv::Ucs2 none;
  return StringTable::sInstance ? StringTable::sInstance->getData(PureString(key)) : Rv::PureUcs2(none);
}

void PlayGuiSound(s32 slot) {
  if (const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) holder->PlaySFX(gGUISFX.GetSfx(slot));
}

// The portrait anchors by player count (2 to 4) and place.
constexpr s32 kPortraitAnchors[3][4] = {{3, 5, 0, 0}, {1, 2, 6, 0}, {1, 2, 6, 7}};

}  // namespace

// --- A player's panel.

cHSPlayerResultComponent::cHSPlayerResultComponent() { SetFlag(kEnabled, false); }

cHSPlayerResultComponent::cHSPlayerResultComponent(GUI::cGUIComponentGroup* group,
                                                   const Rv::SharedPointer<cGUIRVMovie>& movie,
                                                   const Rv::PureString& path, s32 id, f32 delay,
                                                   const cGUIRVMovieNodeOwner* clip)
    : cBasicGUIComponent(group, movie, path, id), m_AppearDelay(delay), m_Clip(clip) {
  // Activated one by one as the players are placed, not with the group.
  SetFlag(kEnabled, false);
}

void cHSPlayerResultComponent::PostInitialize() {
  if (const Rv::SharedPointer<cGUIRVMovie>& movie = m_Node.GetMovie()) movie->PostInitialize();
  SetupNodes();
  m_Step = kWaiting;
}

void cHSPlayerResultComponent::SetupNodes() {
  const Rv::SharedPointer<cGUIRVMovie>& movie = m_Node.GetMovie();
  const auto child = [&](cGUIRVMovieNodeOwner& owner, const char* name) {
    owner.Set(movie, m_Node.GetNodeByName(PureString(name)));
  };
  child(m_AnimNode, "Anim");
  child(m_PanelNode, "Panel");
  child(m_IconNode, "Panel.RankIcon");
  child(m_NameNode, "Panel.Name");
  child(m_ScoreNode, "Panel.Score");
  // Looked up below the Panel node, so m_PanelNode has to be bound first.
  m_MaterialNode.Set(movie, m_PanelNode.GetNodeByName(PureString("Material")));
}

void cHSPlayerResultComponent::Activate() {
  // A second call while active changes nothing, so a running countdown or clip is not restarted.
  if (HasFlag(kActive)) return;
  SetFlag(kActive, true);
  SetFlag(kBusy, true);
  m_Node.Show();
  if (cGameGUIRVAnim* anim = m_AnimNode.AsAnim()) anim->ActivateClip(0);
  // Takes the delay held right now. SetPlayer calls SetDelays only after Activate, so this is the
  // constructor's value or that of the last activation; for place i StartActivation passes the
  // same (i + 1) * kStep.
  m_Countdown = m_AppearDelay;
  m_Step = kWaiting;
}

// Steps the panel's movie and then its state: wait for the countdown, play the clip chosen by
// Activate or Deactivate, then rest in kDone. kBusy stays set until the clip has ended.
void cHSPlayerResultComponent::Update(f32 dt) {
  if (const Rv::SharedPointer<cGUIRVMovie>& movie = m_Node.GetMovie()) movie->Process(dt);
  cGameGUIRVAnim* anim = m_AnimNode.AsAnim();
  switch (m_Step) {
    case kWaiting:
      m_Countdown -= dt;
      // Starts only below zero: a delay of 0.05 with updates of 0.02 leaves 0.03, 0.01 and -0.01,
      // so the clip starts on the third update.
      if (m_Countdown < 0) {
        if (anim) anim->SetPlaying(true);
        m_Step = kAnimating;
      }
      break;
    case kAnimating:
      // Set again on each update of this step, because the panel moves while the clip plays.
      if (m_Clip && m_Clip->IsValid()) m_PanelNode.SetWorldBorder(*m_Clip, 0);
      // A panel without an animation finishes here at once, so kBusy cannot stay set.
      if (!anim || !anim->IsPlaying()) {
        m_Step = kDone;
        SetFlag(kBusy, false);
      }
      break;
    default: break;
  }
}

void cHSPlayerResultComponent::Deactivate() {
  if (!HasFlag(kActive)) return;
  SetFlag(kActive, false);
  if (cGameGUIRVAnim* anim = m_AnimNode.AsAnim()) anim->ActivateClip(1);
  // The panels leave in the reverse order of their arrival.
  m_Countdown = m_TotalDelay - m_AppearDelay;
  // Update serves both directions, so going back to kWaiting makes it count down and play clip 1.
  // With four players the total is 0.2: the first place waits about 0.15 and the fourth about 0.
  m_Step = kWaiting;
  SetFlag(kBusy, true);
}

void cHSPlayerResultComponent::Deactivated() {
  SetFlag(kActive, false);
  SetFlag(kBusy, false);
  if (m_Node.GetMovie() && m_Node.GetMovie()->IsShown()) {
    // Replaces the m_RankIcon texture that SetData put on the plane.
    if (cGUIRVPlaneNode* plane = m_IconNode.AsPlane()) plane->SetDefaultTexture(true);
    m_Node.Hide();
  }
}

void cHSPlayerResultComponent::SetData(int playerNumber, int place, long long score, int colour) {
  m_Name.format(TextOf("HOT_SEAT_PLAYER"), playerNumber);
  LayOutLabelText(m_NameNode, m_Name.view());
  // This buffer lasts only for the call, so the text is copied into m_Score, which the label and
  // GetScore use.
  u16 digits[32];
  Rv::StaticUcs2 scoreText(digits);
  getScoreString(score, scoreText, kNoScoreLimit);
  m_Score.set(Rv::PureUcs2(scoreText));
  LayOutLabelText(m_ScoreNode, m_Score.view());
  // Panels are reused between games, so the icon of the last activation is released before another
  // is created.
  m_RankIcon.Destroy();
  if (place >= 1 && place <= 3) {
    // Loaded at once: the screen holds the three icons loaded and
    // uploaded, so this takes the resident texture.
    m_RankIcon.Create(PureString(kRankIcons[place - 1]), true);
    m_RankIcon.Upload();
    m_IconNode.Show();
    if (cGUIRVPlaneNode* plane = m_IconNode.AsPlane()) plane->SetTexture(&m_RankIcon);
  } else {
    m_IconNode.Hide();
  }
  // A colour of 0 leaves the material as it is, including a colour set by an earlier call.
  if (colour != 0 && m_MaterialNode.IsValid()) SetMaterialColor(m_MaterialNode.AsMaterial(0), colour);
}

// --- The screen.

void cHSResultScreen::SortPlayers(sHotSeatPlayer* players, s32 count) {
  // Selection sort with a strict comparison, so the first of equal scores is picked. The swap can
  // still reorder ties: for A 10, B 10, C 20, C changes places with A and the result is C, B, A.
  for (s32 place = 0; place < count; ++place) {
    s32 best = place;
    for (s32 i = place + 1; i < count; ++i) {
      if (sHotSeatPlayer::ByScore(players[i], players[best])) best = i;
    }
    if (best != place) {
      const sHotSeatPlayer swapped = players[place];
      players[place] = players[best];
      players[best] = swapped;
    }
  }
}

bool cHSResultScreen::PanelAnchor(s32 orientation, s32 count, s32 place, s32& anchor, f32& delay) {
  if (count < 2 || count > kMaxPlayers || place < 0 || place >= count) return false;
  // Later places wait longer: place 2 gets 3 * 0.05 = 0.15.
  delay = f32(place + 1) * kStep;
  // Even orientations are landscape. Anchors there rise by two per place around the middle anchor
  // 4, so place 1 of three players gets 2 * 1 - 3 + 5 = 4.
  if ((orientation & 1) == 0) {
    anchor = 2 * place - count + 5;
  } else {
    // The row is the count less two: place 2 of three players reads row 1, column 2, which is
    // anchor 6. The range check above keeps the zero fillers from being read.
    anchor = kPortraitAnchors[count - 2][place];
  }
  return true;
}

// Copies the entries, so the caller's array is not needed afterwards. A null list or a count
// outside the range clears the players. Scores are compared as u64 before the cast, since a huge
// one could otherwise turn negative and rank last.
void cHSResultScreen::SetPlayers(const Table::HotseatResult* entries, s32 count) {
  if (!entries || count < 2 || count > kMaxPlayers) {
    m_PlayerCount = 0;
    return;
  }
  for (s32 i = 0; i < count; ++i) {
    m_Players[i].m_Player = entries[i].player;
    // Scores beyond the signed range are shown as the largest one.
    m_Players[i].m_Score = entries[i].score > u64(kNoScoreLimit) ? kNoScoreLimit : s64(entries[i].score);
  }
  m_PlayerCount = count;
}

void cHSResultScreen::OnInitialize(Rv::LoadRepository&) {
  const Rv::SharedPointer<cGUIRVMovie>& movie = m_Screen->GetMovie();
  for (s32 i = 0; i < 3; ++i) m_Icons[i].Create(PureString(kRankIcons[i]), true);
  auto* restart = new cButtonSetButton(m_Group, movie, PureString("Root.Restart"), kRestart, kStep);
  new cButtonSetButton(m_Group, movie, PureString("Root.Home"), kHome, kStep);
  if (m_UseAutoNav && m_Layout) m_Layout->SetDefault(&restart->GetNavigationNode());
  for (s32 i = 0; i < kMaxPlayers; ++i) {
    Rv::EmbeddedString<32> path;
    path.format(PureString("Root.Players.Player0%n"), i + 1);
    // The ID kFirstPlayer + i is what GetPanel uses to find the panel of place i. The panel keeps
    // the address of m_ClipNode and checks it with IsValid when used, so the node may be bound
    // later but must outlive the panel.
    new cHSPlayerResultComponent(m_Group, movie, path.view(), kFirstPlayer + i, f32(i + 1) * kStep, &m_ClipNode);
  }
  m_Screen->AutoRegisterTouchableComponents(true);
}

void cHSResultScreen::OnPostInitialize() {
  for (cGUIRVTexture& icon : m_Icons) icon.Upload();
  cDelayedActivationScreen::OnPostInitialize();
}

void cHSResultScreen::SetupNodes() {
  const Rv::SharedPointer<cGUIRVMovie>& movie = m_Screen->GetMovie();
  m_ClipNode.Set(movie, PureString("Root.Panel.ContentClipArea"));
  m_PanelNode.Set(movie, PureString("Root.Panel"));
  m_AnimNode.Set(movie, PureString("Root.Anim"));
}

cHSPlayerResultComponent* cHSResultScreen::GetPanel(s32 place) const {
  return m_Group ? dynamic_cast<cHSPlayerResultComponent*>(m_Group->GetComponent(kFirstPlayer + place)) : nullptr;
}

// Chosen by player number, not by place, so a player keeps the same colour whatever the ranking.
s32 cHSResultScreen::GetColour(s32 playerNumber) const {
  switch (playerNumber) {
    case 1: return m_Color1;
    case 2: return m_Color2;
    case 3: return m_Color3;
    case 4: return m_Color4;
    default: return 0;
  }
}

void cHSResultScreen::StartActivation() {
  ActivateButtonLayer();
  if (cGameGUIRVAnim* anim = m_AnimNode.AsAnim()) {
    // Jumps to the end of the clip and stops there, so the final pose shows without playing.
    anim->ActivateClip(0);
    anim->SetTime(anim->GetClipEnd());
    anim->SetPlaying(false);
  }
  // The clip area's corners are read from the world matrices while the
  // panels move: valid from the start (with or without "Root.Anim").
  const Rv::SharedPointer<cGUIRVMovie>& movie = m_Screen->GetMovie();
  if (movie && movie->GetRoot()) movie->GetRoot()->ValidateWorldMatrix();
  // Has to come before the loop, because SetPlayer takes a place as an index into m_Players.
  SortPlayers(m_Players, m_PlayerCount);
  // Places not filled this time must not keep an anchor from an earlier activation.
  for (s32& anchor : m_Anchors) anchor = 0;
  const s32 orientation = GetOrientation();
  for (s32 place = 0; place < m_PlayerCount; ++place) {
    s32 anchor = 0;
    f32 delay = 0;
    if (PanelAnchor(orientation, m_PlayerCount, place, anchor, delay)) SetPlayer(place, anchor, delay);
  }
  PlayGuiSound(cGUISFX::kPageTurn02);
}

void cHSResultScreen::SetPlayer(int place, int anchor, float delay) {
  cHSPlayerResultComponent* panel = GetPanel(place);
  // Keeps a place beyond the current players from reading stale entries of m_Players.
  if (!panel || place < 0 || place >= m_PlayerCount) return;
  panel->Activate();
  Rv::EmbeddedString<32> name;
  name.format(PureString("dummy_pos0%n"), anchor);
  cGUIRVModelNode* model = cGUIRVModelNode::AsModelNode(m_PanelNode.GetNode());
  Rv::Fp::Space* space = model ? model->FindSpaceByName(name.view()) : nullptr;
  const sHotSeatPlayer& player = m_Players[place];
  panel->SetData(player.m_Player, place + 1, player.m_Score, GetColour(player.m_Player));
  panel->SetDelays(delay, f32(m_PlayerCount) * kStep);
  // If the anchor space is not found the panel stays where it was, though m_Anchors still records
  // the requested anchor.
  if (cGUIRVModelNode* node = cGUIRVModelNode::AsModelNode(panel->GetNodeOwner().GetNode()); node && space) {
    node->SetPositionDummy(space);
    node->ValidateWorldMatrix();
  }
  m_Anchors[place] = anchor;
}

void cHSResultScreen::OnRestartTable() {
  // The table is restarted only if OnResumeGame reports success.
  if (OnResumeGame()) RestartTable(true);
}

void cHSResultScreen::OnComponentEvent(s32 event, s32 id) {
  if (event != 0) return;
  if (id == kRestart) {
    OnRestartTable();
  } else if (id == kHome) {
    ChangeToMainMenu();
  }
}

bool cHSResultScreen::OnButtonEvent(GUI::sButtonEventData& event) {
  if (event.m_Kind != 0) return false;
  switch (event.m_Button) {
    case 0: OnRestartTable(); return true;
    case 1: ChangeToMainMenu(); return true;
    default: return false;
  }
}

void cHSResultScreen::Deactivated() {
  // With kKeepState the players survive, so the next activation can show them again without a new
  // SetPlayers call. They are already sorted then, and sorting again changes nothing.
  if (GetActivationParam() != kKeepState) m_PlayerCount = 0;
  cDelayedActivationScreen::Deactivated();
}
