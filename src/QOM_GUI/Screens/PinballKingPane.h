#pragma once
// cPinballKingPane: the info pane that names who leads among the player's
// friends on the total-score board, as PinballKingInfoHolder answers it:
// the leader's name, avatar and score with the points the player still
// needs, the player's own leading score, or that the player is alone,
// nobody has a score, or the player is offline. Only the table icon
// follows the chosen table.
//
// Configuration keys after the pane base's: "SignInKey" (default
// "KING_SIGN_IN") and "OfflineKey" (default "KING_OFFLINE"), shown offline
// with and without a player signed in with the game service. Content: the
// labels and the avatar nodes of cPlayerPaneContent under "ContentRoot".
//
// Steps (m_State): 0 evaluate (tried every frame while the service loads),
// 1 evaluated, 128 offline, 255 shown (the service asked to refresh rows
// older than 300 s; a new service version evaluates again at once while
// shown, and resets the pane while out of view).
//
// Types: 0 and 1 loading ("KING_LOAD"), 2 no friend on the board
// ("KING_NEEDS_FRIENDS"), 3 another player leads ("KING_NEED_SCORE_01"
// with name and score above "KING_NEED_SCORE" with the points needed), 4
// the player leads ("KING_NEED_SCORE_02"), 5 nobody has a score
// ("KING_NO_KING_YET"), 7 offline. The avatar shows with 3 and 4.
#include "Process/PlatformLib/OnlineID.h"
#include "QOM_GUI/Screens/InfoPane.h"
#include "QOM_GUI/Screens/PlayerPaneContent.h"

#include "rv/EmbeddedUcs2.h"
#include "rv/String.h"
#include "rv/Types.h"

class cPinballKingPane : public cInfoPane {
  GUI_CLASS(cPinballKingPane, cInfoPane)

 public:
  enum eState : u8 { kEvaluate = 0, kEvaluated = 1, kOffline = 128, kShown = 255 };
  enum eType : u8 {
    kTypeLoad = 0,
    kTypeLoading = 1,
    kTypeAlone = 2,
    kTypeFriend = 3,
    kTypePlayer = 4,
    kTypeNobody = 5,
    kTypeOffline = 7,
  };
  static constexpr float kMaxAge = 300.0f;

  void OnInitialize(Rv::LoadRepository& repository) override;
  void OnPostInitialize() override;
  void SetupNodes() override;
  void Activate(s32 mode) override;
  void Deactivate(s32 mode) override { DeActivatePane(u32(mode)); }
  void OnPreRender() override;
  void ProcessPane(bool online, s32 tableID, s32 tableIndex) override;
  Rv::PureUcs2 GetHeaderText() override;

  void SetType(u8 type, bool force);
  void Reset();
  void CheckAvatar();
  void ShowAvatarBG() { m_Content.ShowAvatarBG(); }
  void HideAvatarBG(bool resetTexture) { m_Content.HideAvatarBG(resetTexture); }

  u8 GetState() const { return m_State; }
  u8 GetType() const { return m_Type; }
  s32 GetSeenVersion() const { return m_SeenVersion; }
  PlatformLib::OnlineID GetKingID() const { return m_KingID; }
  const Rv::EmbeddedUcs2<32ul>& GetKingName() const { return m_KingName; }
  s64 GetKingScore() const { return m_KingScore; }
  s64 GetScoreNeeded() const { return m_ScoreNeeded; }
  s32 GetTableID() const { return m_TableID; }
  cPlayerPaneContent& GetContent() { return m_Content; }

  GUI_MEMBER(Rv::String, SignInKey, Rv::PureString("KING_SIGN_IN"))
  GUI_MEMBER(Rv::String, OfflineKey, Rv::PureString("KING_OFFLINE"))

 private:
  // The service's answer taken (state not loading); false while the rows
  // of a friend's lead have not come.
  bool Evaluate();

  u8 m_State = kEvaluate;
  u8 m_Type = kTypeLoad;
  s32 m_SeenVersion = 0;
  PlatformLib::OnlineID m_KingID = PlatformLib::kNoOnlineID;
  Rv::EmbeddedUcs2<32ul> m_KingName;
  s64 m_KingScore = 0;
  s64 m_ScoreNeeded = 0;
  s32 m_TableID = -1;
  cPlayerPaneContent m_Content;
};
