#include "Process/Net.h"

#include "Process/GameCenter.h"
#include "Process/PTSHandler.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "Process/PlatformLib/ScoreboardTransactions.h"
#include "Profile/UserProfile.h"
#include "QOM_GUI/Components/GUIMsgBoxProcess.h"

#include <cstring>

Net net;

Net::Net() = default;
Net::~Net() = default;

void Net::Init() {
  m_UserID = PlatformLib::kNoOnlineID;
  m_OnlineName.set(Rv::PureString(""));
  InstantiateGameServer();
}

void Net::InstantiateGameServer() {
  if (m_GameServer) return;
  m_GameServer = PlatformLib::RCOReference<PlatformLib::GameServerConnection>(new PlatformLib::GameServerConnection());
  m_TransactionManager = PlatformLib::RCOReference<PlatformLib::GameServerTransactionManager>(
      new PlatformLib::GameServerTransactionManager(m_GameServer.Get()));
}

void Net::Update() {
  if (m_ConnectPending && m_GameServer && m_GameServer->GetConnectionState() == 0) {
    m_ConnectPending = false;
    InitGameServer(m_PendingUser, m_PendingKey);
  }
  SendFriendsWhenConnected();
  const bool connected = cAppleRankingSystemHandler::IsUserConnected();
  if (connected == m_SignedIn) return;
  m_SignedIn = connected;
  m_NetEvents.Trigger(NE_SignedInChanged);
}

void Net::SetOnline(bool online) {
  if (online == m_SignedIn) return;
  m_SignedIn = online;
  m_NetEvents.Trigger(NE_SignedInChanged);
  if (online) return;
  // A dropped network is not a reason to lose the player's progress: the
  // profile keeps its scores and goes on saving.
  m_UserID = PlatformLib::kNoOnlineID;
  m_UserEvents.Trigger(UE_SignedOut);
}

void Net::OnUserLoggedIn(long long id, const char* alias) {
  m_UserID = id;
  userProfile.ChangeUserID(id);
  const Rv::PureString name(alias ? alias : "");
  m_OnlineName.set(name);
  m_UserEvents.Trigger(UE_SignedIn);
  Rv::String key;
  key.format(Rv::PureString("%n"), id);
  InitGameServer(Rv::PureString(name.data(), PlatformLib::CutAtCharacter(name, kMaxServerUserName)), key);
}

void Net::OnUserLoggedOut(long long) {
  m_UserID = PlatformLib::kNoOnlineID;
  m_ConnectPending = false;
  m_FriendsPending = false;
  m_UserEvents.Trigger(UE_SignedOut);
  if (m_GameServer) m_GameServer->Disconnect();
}

void Net::InitGameServer(const Rv::PureString& user, const Rv::PureString& key) {
  InstantiateGameServer();
  const int state = m_GameServer->GetConnectionState();
  if (state == 4) return;
  if (state == 5 || state == 6) {
    // The previous player's connection is still closing (a sign-in right
    // after a sign-out): this one is made once it has closed.
    m_ConnectPending = true;
    m_PendingUser = user;
    m_PendingKey = key;
    return;
  }
  const u32 ip = gPTSHandler.GetGameServerIP();
  const unsigned short port = static_cast<unsigned short>(gPTSHandler.GetGameServerPort() & 0xFFFF);
  if (ip == 0 || port == 0) return;
  // The address is kept as a sockaddr_in holds it, the port as a number:
  // the connection takes both in network order.
  const unsigned char portBytes[2] = {static_cast<unsigned char>(port >> 8), static_cast<unsigned char>(port & 0xFF)};
  unsigned short networkPort = 0;
  std::memcpy(&networkPort, portBytes, sizeof networkPort);
  m_GameServer->Connect(ip, networkPort, Rv::PureString(kGameName), 0, user, key);
}

Net::SignInBox Net::SignInBoxNeeded() const {
  SignInBox box;
  if (IsUserOnline()) return box;
  box.needed = true;
  box.textKey = m_SignedIn ? "GO_ONLINE" : "SIGNIN_GAMECENTER";
  return box;
}

bool Net::ForceSignInIfNeeded(Rv::Delegate<void(bool)>) {
  const SignInBox box = SignInBoxNeeded();
  if (!box.needed) return true;
  // The box has one button and no action: nothing waits for the player's
  // answer. The process manager runs the process once the handle goes.
  const PlatformLib::RCOReference<cGUIMsgBoxProcess> process(
      new cGUIMsgBoxProcess(Rv::PureString(box.textKey), box.value, box.priority, box.flags, nullptr));
  process->AddFunction(Rv::PureString(box.buttonKey), 0, cGUIMsgBoxProcess::tFunction());
  return false;
}

void Net::OnUpdateUserFriendList(const Rv::DynamicArray<Rv::String>& identifiers) {
  m_Friends.removeAll();
  for (s32 i = 0; i < identifiers.count(); ++i) {
    const Rv::PureString id = identifiers[i];
    m_Friends.add(Rv::String(id.length() > 2 ? id.sub(2) : Rv::PureString("")));
  }
  InstantiateGameServer();
  m_FriendsPending = true;
  SendFriendsWhenConnected();
}

void Net::SendFriendsWhenConnected() {
  if (!m_FriendsPending || !m_GameServer || m_GameServer->GetConnectionState() != 4) return;
  m_FriendsPending = false;
  // Creating the transaction starts it; the process manager holds it.
  new PlatformLib::GSUpdateFriendsTransaction(m_TransactionManager.Get(),
                                              static_cast<int>(m_GameServer->GetServerUserId()), m_Friends);
}

void Net::Reset() {
  m_UserID = PlatformLib::kNoOnlineID;
  m_OnlineName.set(Rv::PureString(""));
  m_SignedIn = false;
  m_Friends.removeAll();
  m_ConnectPending = false;
  m_FriendsPending = false;
  if (m_TransactionManager) m_TransactionManager->Unregister();
  if (m_GameServer) m_GameServer->Unregister();
  m_TransactionManager = PlatformLib::RCOReference<PlatformLib::GameServerTransactionManager>();
  m_GameServer = PlatformLib::RCOReference<PlatformLib::GameServerConnection>();
}
