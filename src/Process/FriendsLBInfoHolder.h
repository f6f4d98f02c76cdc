#pragma once
// FriendsLBInfoHolder: the one shared cache of the player's standing among
// friends, per leaderboard. For each board ever asked for it keeps a node
// with the friends' rows plus the player's own row; it refreshes the nodes
// in the background, one GetScoreOfFriendsProcess at a time, and merges the
// player's local results (the profile's pending scores) into the player's
// row. As a side effect the first answers after a player signs in raise the
// profile's best table scores to what the service holds (a reinstalled game
// gets its bests back). The rows of a board of the game's own server
// (negative id) carry server user ids: there the player's row is the one
// of the connection's server user id, elsewhere the one of the online id.
//
//   RCOReference<FriendsLBInfoHolder::FriendLBNode> node =
//       PlatformLib::Singleton<FriendsLBInfoHolder>::Get()->GetLBData(board, 300);
//   ...later frames: node->m_Data (null until the first answer), node->m_Time
//
// A reader gets a node at once; its rows appear or change later (compare
// m_Time or the rows). GetLBData asks for a refresh when the node is older
// than maxAge seconds (a negative age never asks); requests asked for by
// readers go first (the last asked first), and while none waits, the
// oldest node a reader holds is refreshed once it is 300 s old. A failed
// request holds every request back for 300 updates and asks for its board
// again if a reader still holds it. Ages are seconds of the online layer's
// clock (the process manager's uptime).
//
// Nodes are never removed; signing out drops every node's rows (readers
// keep their handles), a new player also allows one more profile refresh.
// Rows are replaced in place during an update: a reader does not keep row
// pointers across updates. Main thread only.
#include "Process/LeaderboardReads.h"
#include "Process/PlatformLib/Event.h"
#include "Process/PlatformLib/OnlineID.h"
#include "Process/PlatformLib/ReferenceCounting.h"
#include "Process/PlatformLib/ScoreboardCache.h"
#include "Process/PlatformLib/Service.h"
#include "Process/PlatformLib/Singleton.h"

#include "rv/DynamicArray.h"
#include "rv/EmbeddedUcs2.h"
#include "rv/Types.h"

// Runs and does nothing; the friends leaderboards hold it.
class FriendsHandler : public PlatformLib::Service {
 public:
  FriendsHandler() : Service(Rv::String("FriendsHandler"), true) {}
  bool OnWork(double) override { return false; }
};

class FriendsLBInfoHolder : public PlatformLib::Service {
 public:
  static constexpr int kMaxRows = 101;
  static constexpr float kRefreshAge = 300.0f;
  static constexpr int kFailureCooldown = 300;

  enum eActiveState : u8 { AS_Off = 0, AS_Working = 1 };
  enum eUpdateState : u8 { US_Idle = 0, US_Running = 1, US_CoolingDown = 2 };

  struct sFriendLBEntry {
    PlatformLib::OnlineID m_ID = PlatformLib::kNoOnlineID;
    s64 m_Score = 0;
    s32 m_Rank = 0;  // 0 for the player's locally added row
    Rv::EmbeddedUcs2<32ul> m_Name;

    void GetName(Rv::EmbeddedUcs2<32ul>& out) const { out = m_Name; }
  };

  // Higher score first; equal scores: lower rank first.
  struct ByScore {
    bool operator()(const sFriendLBEntry& a, const sFriendLBEntry& b) const {
      return a.m_Score != b.m_Score ? a.m_Score > b.m_Score : a.m_Rank < b.m_Rank;
    }
  };

  class FriendLBData : public PlatformLib::ReferenceCountedObject {
   public:
    explicit FriendLBData(int board) : m_BoardID(board) {}

    // The rows of an answer (at most 101), the player's row found (and the
    // profile raised from it), the player's pending score merged in, then
    // sorted. With stopIfNoLocal and no pending score the rows stay as the
    // answer had them.
    virtual void Update(const PlatformLib::RCOReference<PlatformLib::ScoreboardCache>& cache,
                        const PlatformLib::OnlineID& user, bool stopIfNoLocal);
    // Only the player's pending score.
    virtual void Update(const PlatformLib::RCOReference<FriendsHandler>& handler, const PlatformLib::OnlineID& user);
    // The player's row raised to score (added with rank 0 and the online
    // name when missing and there is room); false when score is below the
    // row's or no row could be added. Unless noSort, sorted again.
    virtual bool UpdateUserScore(long long score, const PlatformLib::OnlineID& user, bool noSort);
    // Not served here: readers use the rows.
    virtual const sFriendLBEntry* GetData(const PlatformLib::OnlineID&) const { return nullptr; }
    virtual const sFriendLBEntry* GetDataByIndex(int) const { return nullptr; }

    // The better of the board's pending score and the local one merged
    // into the player's row; false when there is none.
    bool SetLocalScoreIfNeed(const PlatformLib::OnlineID& user);
    // The best of the catalogue's table of this board raised to the score
    // of cache row `row`; the board's pending score removed unless better.
    void UpdateProfileNode(int board, int row, const PlatformLib::ScoreboardCache& cache);

    sFriendLBEntry m_Rows[kMaxRows];
    int m_Count = 0;
    int m_UserIndex = -1;
    int m_BoardID = 0;

   private:
    void Sort();
    void FindUser(const PlatformLib::OnlineID& user);
  };

  class FriendLBNode : public PlatformLib::ReferenceCountedObject {
   public:
    explicit FriendLBNode(int board) : m_BoardID(board) {}
    // A reader holds it (the holder's own reference makes 1).
    bool IsHeld() { return GetReferenceCount() > 1; }

    float m_Time = 0.0f;  // uptime in seconds of the last rows; 0 never
    int m_BoardID = 0;
    PlatformLib::RCOReference<FriendLBData> m_Data;
  };

  static FriendsLBInfoHolder* Get() { return PlatformLib::Singleton<FriendsLBInfoHolder>::Get(); }
  // Ends the instance and its friends handler (the program's end and
  // tests); Get makes new ones.
  static void Destroy();

  FriendsLBInfoHolder();
  ~FriendsLBInfoHolder() override;

  PlatformLib::RCOReference<FriendLBNode> GetLBData(int boardID, float maxAge);
  // The player's new local score on a board.
  void UpdateNode(int boardID, long long score);
  bool IsUnderUpdate(int boardID) const;
  void InsertViewToUpdateList(int boardID);
  void OnUserEvent(int event);
  void OnNetEvent(int event);
  void CheckOnlineState();
  void Reset();
  // Once per player: every catalogue table's board but the one at index
  // exceptTable asked for (queued only while the holder works).
  void UpdateProfile(int exceptTable);
  // One step of the refreshes.
  void UpdateNodes();

  bool OnStart(double dt) override;
  bool OnWork(double dt) override;

  // The node of a board, null when none.
  FriendLBNode* FindNode(int boardID) const;
  int FindNodeIndex(int boardID) const;
  // A finished request's rows into the node of its board (made if
  // missing); the node's index.
  int StoreAnswer(int boardID, const PlatformLib::RCOReference<PlatformLib::ScoreboardCache>& cache);

  u8 m_ActiveState = AS_Off;
  u8 m_UpdateState = US_Idle;
  int m_Cooldown = 0;
  PlatformLib::RCOReference<GetScoreOfFriendsProcess> m_Request;
  PlatformLib::RCOReference<FriendsHandler> m_FriendsHandler;
  PlatformLib::OnlineID m_UserID = PlatformLib::kNoOnlineID;
  Rv::DynamicArray<PlatformLib::RCOReference<FriendLBNode>> m_Nodes;
  Rv::DynamicArray<int> m_UpdateList;
  PlatformLib::Event<void(int)> m_Event;

  static inline bool m_ProfileUpdated = false;

 private:
  static float Now();
  // The player's id in the rows of a board: the online id on the platform
  // game service's boards, the connection's server user id on the game's
  // own server's (negative ids), whose rows carry server user ids.
  PlatformLib::OnlineID PlayerOn(int boardID) const;
  void StartRequest(int boardID);
  void FinishRequest();
};
