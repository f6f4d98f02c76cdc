/*
 * Follows the player's online state and one board's friends' rows, and turns them into an answer
 * about who leads. Events and OnStart call CheckOnlineState, which fetches the board's node;
 * OnWork then watches that node and hands its rows to Update, which picks the state. m_UpdateState
 * says what OnWork waits for, and m_SeenTime separates rows already taken from newer ones.
 */
#include "Process/PinballKingInfoHolder.h"

#include "Process/Net.h"
#include "Process/PlatformLib/ProcessManager.h"

PinballKingInfoHolder::PinballKingInfoHolder() : Service(Rv::String("PinballKingInfoHolder"), true) {
  net.GetUserEvents().RegisterEventHandler<PinballKingInfoHolder, &PinballKingInfoHolder::OnUserEvent>(this);
  net.GetNetEvents().RegisterEventHandler<PinballKingInfoHolder, &PinballKingInfoHolder::OnNetEvent>(this);
}

PinballKingInfoHolder::~PinballKingInfoHolder() {
  net.GetUserEvents().UnregisterEventHandler(this);
  net.GetNetEvents().UnregisterEventHandler(this);
}

void PinballKingInfoHolder::Destroy() {
  PinballKingInfoHolder* king = PlatformLib::Singleton<PinballKingInfoHolder>::Take();
  if (!king) return;
  net.GetUserEvents().UnregisterEventHandler(king);
  net.GetNetEvents().UnregisterEventHandler(king);
  king->m_Node = PlatformLib::RCOReference<FriendsLBInfoHolder::FriendLBNode>();
  king->Shutdown();
  king->Shutdown_AtExit();
}

void PinballKingInfoHolder::CheckOnlineState() {
  if (!net.IsUserOnline()) {
    Reset();
    return;
  }
  if (net.GetUserID() != m_UserID) {
    // Reset clears m_UserID too, so the new id must be stored after it.
    Reset();
    m_UserID = net.GetUserID();
  }
  m_KingState = KS_Loading;
  ++m_Version;
  m_Node = FriendsLBInfoHolder::Get()->GetLBData(kBoard, kMaxAge);
  // Waiting takes whatever data the node holds, however old; the other steps want a time later
  // than m_SeenTime.
  m_UpdateState = US_Waiting;
}

void PinballKingInfoHolder::Reset() {
  m_UpdateState = US_Idle;
  m_KingState = KS_None;
  m_KingID = PlatformLib::kNoOnlineID;
  m_UserID = PlatformLib::kNoOnlineID;
  ++m_Version;
  m_Node = PlatformLib::RCOReference<FriendsLBInfoHolder::FriendLBNode>();
}

void PinballKingInfoHolder::Update(const PlatformLib::RCOReference<FriendsLBInfoHolder::FriendLBNode>& node) {
  if (!node || !node->m_Data) return;
  const FriendsLBInfoHolder::FriendLBData& rows = *node->m_Data;
  if (rows.m_Count == 0) {
    m_KingState = KS_Nobody;
  } else if (rows.m_Count == 1 && rows.m_Rows[0].m_ID == m_UserID) {
    m_KingState = KS_Alone;
  } else {
    // Row 0 is taken as the leader, so the rows must come best first.
    SetKing(rows.m_Rows[0].m_ID, rows.m_Rows[0].m_Name, rows.m_Rows[0].m_Score);
  }
  m_SeenTime = node->m_Time;
  ++m_Version;
}

void PinballKingInfoHolder::SetKing(PlatformLib::OnlineID id, const Rv::EmbeddedUcs2<32ul>& name, long long score) {
  // The board holds public values (cPinballSuperScore's): the score is its
  // own public value, compared as it stands rather than scaled to points,
  // where a large one would not fit.
  if (score <= 0) {
    // m_KingID, m_KingName and m_KingScore keep their old values here, so read them only in
    // KS_Friend and KS_Player.
    m_KingState = KS_Nobody;
    return;
  }
  m_KingID = id;
  m_KingName = name;
  m_KingScore = score;
  m_KingState = id == m_UserID ? KS_Player : KS_Friend;
}

void PinballKingInfoHolder::UpdateIfNeed(float maxAge) {
  if (!m_Node || m_UpdateState != US_Watching) return;
  const float now = static_cast<float>(PlatformLib::gProcessManager.Uptime());
  // Only strictly older rows count: with m_Time 100 and maxAge 300, nothing is asked at 400, but a
  // refresh is at 401.
  if (!(m_Node->m_Time + maxAge < now)) return;
  // The old time is noted before the node is replaced, so OnWork can tell the answer by its later
  // time.
  m_SeenTime = m_Node->m_Time;
  m_UpdateState = US_RefreshAsked;
  m_Node = FriendsLBInfoHolder::Get()->GetLBData(kBoard, maxAge);
}

void PinballKingInfoHolder::OnUserEvent(int event) {
  if (event == Net::UE_SignedIn || event == 3) {
    // Forgets the king even when the same player returns, which CheckOnlineState alone would not
    // do.
    Reset();
    CheckOnlineState();
  } else if (event == Net::UE_SignedOut) {
    Reset();
  }
}

void PinballKingInfoHolder::OnNetEvent(int event) {
  if (event == Net::NE_SignedInChanged) CheckOnlineState();
}

bool PinballKingInfoHolder::OnStart(double) {
  CheckOnlineState();
  return true;
}

bool PinballKingInfoHolder::OnWork(double) {
  if (!m_Node) return false;
  switch (m_UpdateState) {
    case US_Waiting:
      if (m_Node->m_Data) {
        Update(m_Node);
        m_UpdateState = US_Watching;
      }
      break;
    case US_Watching:
      if (m_Node->m_Time > m_SeenTime) {
        if (m_Node->m_Data) Update(m_Node);
        m_SeenTime = m_Node->m_Time;
      }
      break;
    case US_RefreshAsked:
      if (m_Node->m_Time > m_SeenTime) {
        if (m_Node->m_Data) Update(m_Node);
        // The time is noted even without data, so the wait ends and UpdateIfNeed can ask again.
        m_SeenTime = m_Node->m_Time;
        m_UpdateState = US_Watching;
      }
      break;
    default:
      break;
  }
  return false;
}
