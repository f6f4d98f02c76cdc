#pragma once
// Net: the one global object (net) through which the game asks whether the
// player is online and who the player is. It mirrors the platform game
// service's sign-in (GameCenter), keeps the player's id, online name and
// friends, owns the game-server connection and its transaction manager,
// and announces changes through its events:
//
//   user events   1 a player signed in (OnUserLoggedIn)
//                 2 the player signed out (OnUserLoggedOut, SetOnline(false))
//   net events    1 the signed-in flag changed (Update, SetOnline)
//
//   net.GetUserEvents().RegisterEventHandler<Pane, &Pane::OnUser>(this);
//   if (net.IsUserOnline()) ...
//
// Main thread only.
#include "Process/PlatformLib/Event.h"
#include "Process/PlatformLib/GameServerConnection.h"
#include "Process/PlatformLib/GameServerTransaction.h"
#include "Process/PlatformLib/OnlineID.h"

#include "rv/Delegate.h"
#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Ucs2.h"

struct sLBDataInfo;
namespace PlatformLib {
class ScoreboardCache;
}

class Net {
 public:
  enum eUserEvents { UE_SignedIn = 1, UE_SignedOut = 2 };
  enum eNetEvent { NE_SignedInChanged = 1 };

  // The message box a player who is not online is shown by
  // ForceSignInIfNeeded: its text key, its one button's key and the
  // message-box arguments after the key.
  struct SignInBox {
    bool needed = false;
    const char* textKey = nullptr;
    const char* buttonKey = "MBOK";
    unsigned value = 2;
    signed char priority = 1;
    unsigned char flags = 0;
  };

  // The longest online name handed to the game server, in bytes.
  static constexpr int kMaxServerUserName = 64;
  static constexpr const char* kGameName = "Orvy2";

  Net();
  ~Net();
  Net(const Net&) = delete;
  Net& operator=(const Net&) = delete;

  // User id -1, online name emptied, the connection and its manager made.
  void Init();
  void InstantiateGameServer();
  // Once a frame: makes a connection that waited for the previous one to
  // close, and follows the platform's signed-in flag (net event 1 on each
  // change).
  void Update();
  // Signed in and the user id is known.
  bool IsUserOnline() const { return m_SignedIn && m_UserID != PlatformLib::kNoOnlineID; }
  // The scoreboard viewer's report of the network: false signs the player
  // out of the online layer (id -1, net event 1, user event 2); the
  // profile keeps its data and goes on saving.
  void SetOnline(bool online);
  void OnUserLoggedIn(long long id, const char* alias);
  void OnUserLoggedOut(long long id);
  // Connects to the data package's game server unless logged in there
  // already; no address, no connection. While the previous connection is
  // still closing, the connection is made by Update once it has closed.
  void InitGameServer(const Rv::PureString& user, const Rv::PureString& key);
  // True when online; otherwise the player is told in a message box
  // (SignInBoxNeeded: a cGUIMsgBoxProcess with its text, its arguments and
  // its one button) and the answer is false. The callback is never called.
  bool ForceSignInIfNeeded(Rv::Delegate<void(bool)> callback);
  // Which box ForceSignInIfNeeded shows now: "GO_ONLINE" when signed in
  // with the id not known yet, "SIGNIN_GAMECENTER" when not signed in;
  // none when online.
  SignInBox SignInBoxNeeded() const;
  const Rv::Ucs2& GetUserOnlineName() const { return m_OnlineName; }
  // The friends' identifiers as the platform gives them ("G:<digits>"):
  // kept without their first two characters, and sent to the game server
  // in one update-friends transaction (also for an empty list) once the
  // connection is logged in: the list usually comes while it still
  // connects.
  void OnUpdateUserFriendList(const Rv::DynamicArray<Rv::String>& identifiers);
  PlatformLib::RCOReference<PlatformLib::GameServerTransactionManager> GetTransactionManager() const {
    return m_TransactionManager;
  }
  PlatformLib::RCOReference<PlatformLib::GameServerConnection> GetGameServer() const { return m_GameServer; }

  long long GetUserID() const { return m_UserID; }
  bool IsSignedIn() const { return m_SignedIn; }
  const Rv::DynamicArray<Rv::String>& GetFriends() const { return m_Friends; }
  PlatformLib::Event<void(int)>& GetUserEvents() { return m_UserEvents; }
  PlatformLib::Event<void(int)>& GetNetEvents() { return m_NetEvents; }
  PlatformLib::Event<void(void*, const sLBDataInfo&, PlatformLib::ScoreboardCache*)>& GetLeaderboardResults() {
    return m_LeaderboardResults;
  }

  // Back to the state before Init: signed out, no friends, the connection
  // and its manager taken off the process manager and released.
  void Reset();

 private:
  void SendFriendsWhenConnected();

  long long m_UserID = PlatformLib::kNoOnlineID;
  PlatformLib::Event<void(int)> m_UserEvents;
  PlatformLib::Event<void(int)> m_NetEvents;
  PlatformLib::Event<void(void*, const sLBDataInfo&, PlatformLib::ScoreboardCache*)> m_LeaderboardResults;
  Rv::Ucs2 m_OnlineName;
  bool m_SignedIn = false;
  Rv::DynamicArray<Rv::String> m_Friends;
  PlatformLib::RCOReference<PlatformLib::GameServerConnection> m_GameServer;
  PlatformLib::RCOReference<PlatformLib::GameServerTransactionManager> m_TransactionManager;
  bool m_ConnectPending = false;
  bool m_FriendsPending = false;  // the list waits for a logged-in connection
  Rv::String m_PendingUser;
  Rv::String m_PendingKey;
};

extern Net net;
