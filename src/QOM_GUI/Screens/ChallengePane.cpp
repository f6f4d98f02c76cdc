/*
 * Picks the friend to beat from a board's friend rows and turns the result into the pane's text
 * and avatar. ProcessPane drives the steps: a new table resets the pane and sets the board, then
 * the rows are requested, awaited, evaluated by ChooseChallenger and finally shown.
 * ChooseChallenger leaves its result in m_Type and the challenger members, from which SetType
 * draws. SetType draws only while the pane is active and the movie shown; otherwise it just stores
 * the type, and a later forced call draws it.
 */
#include "QOM_GUI/Screens/ChallengePane.h"

#include "GUI/GUIRVMovie.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/ScoreText.h"
#include "Game/TableInfoHolder.h"
#include "Process/Net.h"
#include "Process/TextureManager.h"

#include "rv/StaticUcs2.h"

GUI_REGISTER(cChallengePane, "cChallengePane") {
  GUI_PROP(SignInKey);
  GUI_PROP(OfflineKey);
}

using Rv::PureString;
using Text = cPlayerPaneContent::Text;

void cChallengePane::OnInitialize(Rv::LoadRepository& repository) {
  m_Type = kTypeLoad;
  cInfoPane::OnInitialize(repository);
  m_Content.CreateLabels(*m_Group, m_Screen->GetMovie(), GetContentRoot());
}

void cChallengePane::SetupNodes() {
  cInfoPane::SetupNodes();
  m_Content.BindAvatar(m_Screen ? m_Screen->GetMovie() : Rv::SharedPointer<cGUIRVMovie>(), GetContentRoot(),
                       "challenge pane");
}

void cChallengePane::OnPostInitialize() {
  SetupNodes();
  m_DataValid = true;
  m_Loading = true;
  m_Content.SetAvatarPending(false);
  Reset();
}

void cChallengePane::Activate(s32 mode) {
  ActivatePane(u32(mode));
  // The labels are drawn again each time the pane comes into view.
  SetType(m_Type, true);
}

bool cChallengePane::ScreenActive() const { return m_Screen && m_Screen->IsActive(); }

bool cChallengePane::MovieShown() const {
  const Rv::SharedPointer<cGUIRVMovie> movie = m_Screen ? m_Screen->GetMovie() : Rv::SharedPointer<cGUIRVMovie>();
  return movie && movie->IsShown();
}

Rv::PureUcs2 cChallengePane::GetHeaderText() { return InfoPaneText(PureString("CHALLENGE_TITLE")); }

// Clears m_TableID too, so the next ProcessPane with a valid table index takes the table as new
// and looks up its board again. The challenger's name, ID and scores stay until ChooseChallenger
// overwrites them.
void cChallengePane::Reset() {
  m_State = kStart;
  m_Type = kTypeLoad;
  m_TableID = -1;
  m_BoardID = -1;
  m_Node = PlatformLib::RCOReference<FriendsLBInfoHolder::FriendLBNode>();
  m_LastUpdate = 0.0f;
  m_Content.ResetAvatar(MovieShown());
}

void cChallengePane::SetType(u8 type, bool force) {
  // ProcessPane repeats its calls while it waits; without force an unchanged type costs no redraw.
  if (type == m_Type && !force) return;
  m_Type = type;
  if (!m_Active || !MovieShown()) return;
  m_Loading = false;
  if (type == kTypeChallenger || type == kTypeLeader) {
    u16 score[32];
    Rv::StaticUcs2 scoreText(score);
    getScoreString(m_ChallengerScore, scoreText);
    const Rv::SharedPointer<cTableInfoBase> table = gTableInfoHolder.FindTableInfoPtrByContextID(m_TableID);
    const Rv::PureUcs2 tableName = table ? table->GetName() : Rv::PureUcs2();
    Text top;
    Text bottom;
    if (type == kTypeChallenger) {
      u16 needed[32];
      Rv::StaticUcs2 neededText(needed);
      getScoreString(m_ScoreNeeded, neededText);
      cPlayerPaneContent::Format(top, PureString("CHALLENGER_NEED_SCORE_01"), m_ChallengerName.view(),
                                 Rv::PureUcs2(scoreText), tableName);
      cPlayerPaneContent::Format(bottom, PureString("CHALLENGER_NEED_SCORE"), m_ChallengerName.view(),
                                 Rv::PureUcs2(neededText));
    } else {
      cPlayerPaneContent::Format(top, PureString("CHALLENGER_NEED_SCORE_02"), Rv::PureUcs2(scoreText), tableName);
    }
    m_Content.ShowPlayer(top, bottom);
    return;
  }
  const char* key = "CHALLENGER_LOAD";
  if (type == kTypeNoFriends) key = "CHALLENGER_NOFRIENDS";
  if (type == kTypeNotRanked) key = "CHALLENGER_NOT_RANKED_YET";
  if (type == kTypeOffline) key = nullptr;
  // A null key means offline, where the sign-in state picks one of the two configured keys.
  m_Content.ShowMessage(key ? PureString(key) : net.IsSignedIn() ? PureString(m_SignInKey) : PureString(m_OfflineKey));
  // Only the two loading types remain here, and they set again the flag cleared above.
  if (type != kTypeNoFriends && type != kTypeNotRanked && type != kTypeOffline) m_Loading = true;
}

void cChallengePane::CheckAvatar() {
  if (m_Content.CheckAvatar(m_Active)) m_Loading = true;
}

// Takes the row just before the player's: at index 3 the challenger is row 2. A player without a
// rank gets the last row of the leading run above 0: scores 900, 400, 0 give row 1, and the points
// needed are worked out against an own score of 0.
void cChallengePane::ChooseChallenger() {
  const FriendsLBInfoHolder::FriendLBData* data = m_Node ? m_Node->m_Data.Get() : nullptr;
  // Held within 0 to kMaxRows, so no index below leaves the row array.
  const s32 count = data ? (data->m_Count < 0 ? 0 : (data->m_Count > FriendsLBInfoHolder::kMaxRows
                                                          ? FriendsLBInfoHolder::kMaxRows
                                                          : data->m_Count))
                         : 0;
  s32 user = data && data->m_UserIndex >= 0 && data->m_UserIndex < count ? data->m_UserIndex : -1;
  // A score of 0 counts as unranked, even when the player has a row.
  if (user != -1 && data->m_Rows[user].m_Score == 0) user = -1;
  u8 type = kTypeNotRanked;
  s32 challenger = -1;
  s64 own = 0;
  if (user == 0) {
    if (count < 2) {
      type = kTypeNoFriends;
    } else {
      type = kTypeLeader;
      const FriendsLBInfoHolder::sFriendLBEntry& row = data->m_Rows[0];
      // The leader's own row goes into the challenger members, because SetType and the avatar
      // request read those for both types.
      m_ChallengerID = row.m_ID;
      m_ChallengerScore = row.m_Score;
      row.GetName(m_ChallengerName);
      CutAtCharacter(m_ChallengerName);
    }
  } else if (user > 0) {
    challenger = user - 1;
    own = data->m_Rows[user].m_Score;
  } else {
    // The lowest-placed friend of the leading run with a score above 0.
    for (s32 i = 0; i < count && data->m_Rows[i].m_Score > 0; ++i) challenger = i;
  }
  if (challenger != -1) {
    type = kTypeChallenger;
    const FriendsLBInfoHolder::sFriendLBEntry& row = data->m_Rows[challenger];
    m_ChallengerID = row.m_ID;
    m_ChallengerScore = row.m_Score;
    row.GetName(m_ChallengerName);
    CutAtCharacter(m_ChallengerName);
    m_ScoreNeeded = InfoPanePointsNeeded(row.m_Score, own);
  }
  // A challenger is only stored here; ProcessPane requests the avatar first and then forces the
  // drawing.
  if (type != kTypeChallenger && ScreenActive()) {
    SetType(type, true);
  } else {
    m_Type = type;
  }
}

void cChallengePane::ProcessPane(bool online, s32 tableID, s32 tableIndex) {
  if (tableID != m_TableID && tableIndex >= 0 && tableIndex < gTableInfoHolder.GetCount()) {
    Reset();
    m_TableID = tableID;
    const Rv::SharedPointer<cTableInfoBase> entry = gTableInfoHolder.GetTableInfo(tableIndex);
    m_BoardID = entry->m_AllTimeLBID;
    SetTableIcon(m_TableID);
    // Done at once without a request: m_Node is empty after Reset, so the last case has nothing to
    // refresh.
    if (static_cast<s8>(entry->m_State) <= 1) {
      SetType(kTypeNotRanked, false);
      m_State = kDone;
    }
  }
  // Being offline overrides whichever step was reached. Once online again, the first call resets
  // and the next one starts the request.
  if (!online) m_State = kOffline;
  switch (m_State) {
    case kOffline:
      if (online) {
        Reset();
        SetType(kTypeLoading, false);
      } else {
        SetType(kTypeOffline, false);
      }
      return;
    case kStart:
      if (m_TableID == -1) return;
      m_DataValid = true;
      m_Node = FriendsLBInfoHolder::Get()->GetLBData(m_BoardID, kRequestAge);
      if (!m_Node || !m_Node->m_Data) SetType(kTypeLoading, false);
      m_State = kRequested;
      [[fallthrough]];
    case kRequested:
      // Tried again on each call until the node has its data.
      if (!m_Node || !m_Node->m_Data) return;
      m_LastUpdate = m_Node->m_Time;
      ChooseChallenger();
      m_State = kEvaluated;
      [[fallthrough]];
    case kEvaluated:
      // Rows that became newer while the screen was inactive are not shown; the next call starts
      // over.
      if (m_Node && m_LastUpdate < m_Node->m_Time) {
        Reset();
        return;
      }
      if (!ScreenActive()) return;
      if (m_Type == kTypeChallenger || m_Type == kTypeLeader) {
        m_Content.SetAvatarTexture(TextureManager::Get()->GetAvatarIconTexture(m_ChallengerID, 1));
      }
      m_State = kDone;
      // Forced, since ChooseChallenger may have stored this same type without drawing it.
      SetType(m_Type, true);
      return;
    default:
      m_Loading = false;
      CheckAvatar();
      if (m_Node && m_Node->m_Time > m_LastUpdate) {
        Reset();
        // Reset cleared the table, so this call runs the load steps at once. It goes no deeper,
        // because m_Node is then empty or freshly evaluated.
        ProcessPane(online, tableID, tableIndex);
        return;
      }
      if (ScreenActive() && m_Node) m_Node = FriendsLBInfoHolder::Get()->GetLBData(m_Node->m_BoardID, kFocusedAge);
      return;
  }
}

void cChallengePane::OnPreRender() { m_Content.Clip(GetContentClipArea()); }
