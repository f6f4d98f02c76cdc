#pragma once
// PinballKingInfoHolder: who leads among the player's friends on the
// total-score board (978836), worked out from the friends leaderboards'
// node of that board and kept with a version that moves whenever the
// answer may have changed. The top-player pane reads the members directly.
//
//   PinballKingInfoHolder* king = PlatformLib::Singleton<PinballKingInfoHolder>::Get();
//   if (king->m_Version != drawn) ... king->m_KingState, m_KingName, m_KingScore
//   king->UpdateIfNeed(300);   // while the pane shows an answer it drew
//
// Signing in (also the same player again) starts over in loading (2) until
// the node has rows; a net event keeps the answer until new rows come;
// signing out forgets it. Ages are seconds of the online layer's clock.
// Main thread only.
#include "Process/FriendsLBInfoHolder.h"
#include "Process/PlatformLib/OnlineID.h"
#include "Process/PlatformLib/ReferenceCounting.h"
#include "Process/PlatformLib/Service.h"
#include "Process/PlatformLib/Singleton.h"

#include "rv/EmbeddedUcs2.h"
#include "rv/Types.h"

class PinballKingInfoHolder : public PlatformLib::Service {
 public:
  static constexpr int kBoard = 978836;
  static constexpr float kMaxAge = 300.0f;

  enum eKingState {
    KS_None = 0,     // no player
    KS_Loading = 2,  // waiting for the first rows
    KS_Nobody = 3,   // no rows, or the leader's score is not above zero
    KS_Alone = 4,    // the only row is the player's
    KS_Friend = 5,   // another player leads
    KS_Player = 6,   // the player leads
  };
  enum eUpdateState : u8 { US_Idle = 0, US_Waiting = 1, US_Watching = 2, US_RefreshAsked = 255 };

  static PinballKingInfoHolder* Get() { return PlatformLib::Singleton<PinballKingInfoHolder>::Get(); }
  // Ends the instance (the program's end and tests); Get makes a new one.
  static void Destroy();

  PinballKingInfoHolder();
  ~PinballKingInfoHolder() override;

  // With a node it watches: when the node's rows are older than maxAge
  // seconds, asks the friends leaderboards for fresh ones.
  void UpdateIfNeed(float maxAge);
  void CheckOnlineState();
  void Reset();
  // The answer of the node's rows (nothing without rows).
  void Update(const PlatformLib::RCOReference<FriendsLBInfoHolder::FriendLBNode>& node);
  void SetKing(PlatformLib::OnlineID id, const Rv::EmbeddedUcs2<32ul>& name, long long score);
  void OnUserEvent(int event);
  void OnNetEvent(int event);

  bool OnStart(double dt) override;
  bool OnWork(double dt) override;

  int m_Version = 0;
  u8 m_UpdateState = US_Idle;
  int m_KingState = KS_None;
  float m_SeenTime = 0.0f;
  s64 m_KingScore = 0;
  Rv::EmbeddedUcs2<32ul> m_KingName;
  PlatformLib::OnlineID m_KingID = PlatformLib::kNoOnlineID;
  PlatformLib::OnlineID m_UserID = PlatformLib::kNoOnlineID;
  PlatformLib::RCOReference<FriendsLBInfoHolder::FriendLBNode> m_Node;
};
