/*
 * Shows who leads the current table and how many points the player still needs. ProcessPane drives
 * a small state machine: kEvaluate reads the shared PinballKingInfoHolder, kEvaluated waits until
 * the pane is active, kShown watches for newer data, and kOffline holds until the connection
 * returns. Evaluate copies the leader's data into the pane and picks a type, which SetType turns
 * into text. The holder's version number, kept in m_SeenVersion, tells the pane when its copy is
 * out of date.
 */
#include "QOM_GUI/Screens/PinballKingPane.h"

#include "GUI/GUIRVMovie.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/ScoreText.h"
#include "Process/Net.h"
#include "Process/PinballKingInfoHolder.h"
#include "Process/TextureManager.h"
#include "Profile/PinballSuperScore.h"

#include "rv/StaticUcs2.h"

#include <cstdint>

GUI_REGISTER(cPinballKingPane, "cPinballKingPane") {
  GUI_PROP(SignInKey);
  GUI_PROP(OfflineKey);
}

using Rv::PureString;
using Text = cPlayerPaneContent::Text;

namespace {

// A total-board score as the super score's public value. Values whose
// points would not fit the super score are taken as they stand.
s64 PublicScore(s64 value) {
  // The bound keeps a multiplication by kScale within 64 bits, for negative values as well.
  constexpr s64 kLimit = INT64_MAX / cPinballSuperScore::kScale;
  if (value > kLimit || value < -kLimit) return value;
  return cPinballSuperScore(value).GetPublicValue();
}

}  // namespace

void cPinballKingPane::OnInitialize(Rv::LoadRepository& repository) {
  cInfoPane::OnInitialize(repository);
  m_Type = kTypeLoad;
  m_State = kEvaluate;
  m_SeenVersion = 0;
  m_Content.CreateLabels(*m_Group, m_Screen->GetMovie(), GetContentRoot());
}

void cPinballKingPane::SetupNodes() {
  cInfoPane::SetupNodes();
  m_Content.BindAvatar(m_Screen ? m_Screen->GetMovie() : Rv::SharedPointer<cGUIRVMovie>(), GetContentRoot(),
                       "top-player pane");
}

void cPinballKingPane::OnPostInitialize() {
  SetupNodes();
  m_DataValid = true;
  m_Loading = true;
  m_Content.SetAvatarPending(false);
  // No table is recorded yet, so the first ProcessPane call with another id sets the icon.
  m_TableID = -1;
}

void cPinballKingPane::Activate(s32 mode) {
  ActivatePane(u32(mode));
  // Forced, because the type is usually unchanged and would otherwise return early without filling
  // in the text.
  SetType(m_Type, true);
}

Rv::PureUcs2 cPinballKingPane::GetHeaderText() { return InfoPaneText(PureString("PINBALLKING_TITLE")); }

void cPinballKingPane::Reset() {
  m_State = kEvaluate;
  m_Type = kTypeLoad;
  const Rv::SharedPointer<cGUIRVMovie> movie = m_Screen ? m_Screen->GetMovie() : Rv::SharedPointer<cGUIRVMovie>();
  m_Content.ResetAvatar(movie && movie->IsShown());
}

void cPinballKingPane::SetType(u8 type, bool force) {
  if (type == m_Type && !force) return;
  m_Type = type;
  const Rv::SharedPointer<cGUIRVMovie> movie = m_Screen ? m_Screen->GetMovie() : Rv::SharedPointer<cGUIRVMovie>();
  // The type is already stored at this point, so a hidden or inactive pane remembers it and a
  // later forced call can draw it.
  if (!m_Active || !movie || !movie->IsShown()) return;
  m_Loading = false;
  if (type == kTypeFriend || type == kTypePlayer) {
    Text top;
    Text bottom;
    u16 score[32];
    Rv::StaticUcs2 scoreText(score);
    getScoreString(m_KingScore, scoreText);
    if (type == kTypeFriend) {
      u16 needed[32];
      Rv::StaticUcs2 neededText(needed);
      getScoreString(m_ScoreNeeded, neededText);
      cPlayerPaneContent::Format(top, PureString("KING_NEED_SCORE_01"), m_KingName.view(), Rv::PureUcs2(scoreText));
      cPlayerPaneContent::Format(bottom, PureString("KING_NEED_SCORE"), Rv::PureUcs2(neededText));
    } else {
      cPlayerPaneContent::Format(top, PureString("KING_NEED_SCORE_02"), Rv::PureUcs2(scoreText));
    }
    m_Content.ShowPlayer(top, bottom);
    return;
  }
  const char* key = "KING_LOAD";
  if (type == kTypeAlone) key = "KING_NEEDS_FRIENDS";
  if (type == kTypeNobody) key = "KING_NO_KING_YET";
  if (type == kTypeOffline) key = nullptr;
  // A null key marks the offline type, whose message comes from the two configurable keys
  // according to the sign-in state.
  m_Content.ShowMessage(key ? PureString(key) : net.IsSignedIn() ? PureString(m_SignInKey) : PureString(m_OfflineKey));
}

void cPinballKingPane::CheckAvatar() {
  if (m_Content.CheckAvatar(m_Active)) m_Loading = true;
}

bool cPinballKingPane::Evaluate() {
  const PinballKingInfoHolder* king = PlatformLib::Singleton<PinballKingInfoHolder>::Peek();
  // The holder is not tested here; ProcessPane calls this only after finding it and seeing that it
  // is no longer loading.
  const s32 state = king->m_KingState;
  if (state == PinballKingInfoHolder::KS_Friend || state == PinballKingInfoHolder::KS_Player) {
    const FriendsLBInfoHolder::FriendLBData* rows = king->m_Node ? king->m_Node->m_Data.Get() : nullptr;
    // Without the friend rows the points needed cannot be worked out. Returning false leaves the
    // state and m_SeenVersion unchanged, so the next call tries again.
    if (state == PinballKingInfoHolder::KS_Friend && !rows) return false;
    m_KingID = king->m_KingID;
    m_KingName = king->m_KingName;
    CutAtCharacter(m_KingName);
    m_KingScore = PublicScore(king->m_KingScore);
    if (state == PinballKingInfoHolder::KS_Friend) {
      const s32 user = rows->m_UserIndex;
      // The index must lie within both the reported count and the array's capacity. An index of -1
      // means no row, and the player's own score is then taken as 0.
      const bool hasRow = user >= 0 && user < rows->m_Count && user < FriendsLBInfoHolder::kMaxRows;
      const s64 own = hasRow ? PublicScore(rows->m_Rows[user].m_Score) : 0;
      m_ScoreNeeded = InfoPanePointsNeeded(m_KingScore, own);
    } else {
      m_ScoreNeeded = 0;
    }
    m_Content.SetAvatarTexture(TextureManager::Get()->GetAvatarIconTexture(m_KingID, 1));
  }
  m_SeenVersion = king->m_Version;
  switch (state) {
    case PinballKingInfoHolder::KS_None:
      SetType(kTypeOffline, false);
      break;
    case PinballKingInfoHolder::KS_Nobody:
      SetType(kTypeNobody, false);
      break;
    case PinballKingInfoHolder::KS_Alone:
      SetType(kTypeAlone, false);
      break;
    case PinballKingInfoHolder::KS_Friend:
      SetType(kTypeFriend, false);
      break;
    case PinballKingInfoHolder::KS_Player:
      SetType(kTypePlayer, false);
      break;
    default:
      // No other answer is known: shown as loading until the next one.
      SetType(kTypeLoading, false);
      break;
  }
  return true;
}

void cPinballKingPane::ProcessPane(bool online, s32 tableID, s32 tableIndex) {
  // Overrides whatever state was reached. Once online again, the kOffline case resets the pane and
  // evaluation starts on the following call.
  if (!online) m_State = kOffline;
  if (tableID != m_TableID) {
    m_TableID = tableID;
    SetTableIcon(tableID);
  }
  PinballKingInfoHolder* king = PlatformLib::Singleton<PinballKingInfoHolder>::Peek();
  switch (m_State) {
    case kEvaluate:
      m_DataValid = true;
      if (!king || king->m_KingState == PinballKingInfoHolder::KS_Loading) {
        SetType(kTypeLoading, false);
        return;
      }
      if (Evaluate()) m_State = kEvaluated;
      return;
    case kEvaluated:
      if (!m_Active) return;
      if (king && king->m_Version != m_SeenVersion) {
        m_State = kEvaluate;
      } else {
        m_State = kShown;
        // Evaluate may have run while the pane was inactive and stored only the type, so the text
        // is drawn now by force.
        SetType(m_Type, true);
      }
      return;
    case kOffline:
      if (online) {
        Reset();
      } else {
        SetType(kTypeOffline, false);
      }
      return;
    case kShown:
      m_Loading = false;
      CheckAvatar();
      if (!king) return;
      if (king->m_Version == m_SeenVersion) {
        // A refresh is requested only while the shown data matches the holder's version.
        king->UpdateIfNeed(kMaxAge);
      } else if (m_Active) {
        m_State = kEvaluate;
        // Evaluates in the same call so the pane does not lag behind. The recursion is one level
        // deep, since the kEvaluate case never calls back.
        ProcessPane(online, tableID, tableIndex);
      } else {
        // An inactive pane just drops its old result and evaluates again on the next call.
        Reset();
      }
      return;
    default:
      return;
  }
}

void cPinballKingPane::OnPreRender() { m_Content.Clip(GetContentClipArea()); }
