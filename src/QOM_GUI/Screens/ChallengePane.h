#pragma once
// cChallengePane: the info pane that names the friend to beat on the
// active table: the friend just ahead of the player on the table's
// all-time board among friends (FriendsLBInfoHolder), with that friend's
// score, avatar and the points the player still needs; or the player's
// own leading score, or why there is nobody to show.
//
// Configuration keys after the pane base's: "SignInKey" (shown offline
// while the player is signed in with the game service, default
// "CHALLENGER_SIGN_IN") and "OfflineKey" (offline otherwise, default
// "CHALLENGER_OFFLINE"). Content: the labels and the avatar nodes of
// cPlayerPaneContent under "ContentRoot".
//
// Load steps (m_State): 0 start, 1 rows requested (the board's node, at
// most 300 s old), 2 evaluated and waiting to be shown, 128 offline, 255
// shown (the node refreshed once 30 s old while the pane is shown; newer
// rows evaluate again at once).
//
// Shown types: 0 and 1 loading ("CHALLENGER_LOAD"), 2 the player leads
// alone ("CHALLENGER_NOFRIENDS"), 3 a friend to beat ("CHALLENGER_NEED_
// SCORE_01" with name, score and table name above "CHALLENGER_NEED_SCORE"
// with name and points needed), 4 the player leads ("CHALLENGER_NEED_
// SCORE_02" with the score and table name), 5 nobody ranked yet
// ("CHALLENGER_NOT_RANKED_YET"), 6 offline. The avatar shows with 3 and 4.
#include "Process/FriendsLBInfoHolder.h"
#include "Process/PlatformLib/OnlineID.h"
#include "Process/PlatformLib/ReferenceCounting.h"
#include "QOM_GUI/Screens/InfoPane.h"
#include "QOM_GUI/Screens/PlayerPaneContent.h"

#include "rv/EmbeddedUcs2.h"
#include "rv/String.h"
#include "rv/Types.h"

class cChallengePane : public cInfoPane {
  GUI_CLASS(cChallengePane, cInfoPane)

 public:
  enum eState : u8 { kStart = 0, kRequested = 1, kEvaluated = 2, kOffline = 128, kDone = 255 };
  enum eType : u8 {
    kTypeLoad = 0,
    kTypeLoading = 1,
    kTypeNoFriends = 2,
    kTypeChallenger = 3,
    kTypeLeader = 4,
    kTypeNotRanked = 5,
    kTypeOffline = 6,
  };
  static constexpr float kRequestAge = 300.0f;
  static constexpr float kFocusedAge = 30.0f;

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
  PlatformLib::OnlineID GetChallengerID() const { return m_ChallengerID; }
  const Rv::EmbeddedUcs2<32ul>& GetChallengerName() const { return m_ChallengerName; }
  s64 GetChallengerScore() const { return m_ChallengerScore; }
  s64 GetScoreNeeded() const { return m_ScoreNeeded; }
  s32 GetBoardID() const { return m_BoardID; }
  const PlatformLib::RCOReference<FriendsLBInfoHolder::FriendLBNode>& GetNode() const { return m_Node; }
  cPlayerPaneContent& GetContent() { return m_Content; }

  GUI_MEMBER(Rv::String, SignInKey, Rv::PureString("CHALLENGER_SIGN_IN"))
  GUI_MEMBER(Rv::String, OfflineKey, Rv::PureString("CHALLENGER_OFFLINE"))

 private:
  // The rows of m_Node: who is shown and the type.
  void ChooseChallenger();
  bool ScreenActive() const;
  bool MovieShown() const;

  u8 m_State = kStart;
  u8 m_Type = kTypeLoad;
  PlatformLib::OnlineID m_ChallengerID = PlatformLib::kNoOnlineID;
  Rv::EmbeddedUcs2<32ul> m_ChallengerName;
  s64 m_ChallengerScore = 0;
  s64 m_ScoreNeeded = 0;
  s32 m_TableID = -1;
  s32 m_BoardID = -1;
  float m_LastUpdate = 0.0f;
  PlatformLib::RCOReference<FriendsLBInfoHolder::FriendLBNode> m_Node;
  cPlayerPaneContent m_Content;
};
