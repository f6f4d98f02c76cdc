#pragma once
// GameServerConnection: the one link to the game's own server. A process
// that works for as long as it lives and runs one step of the connection
// per update:
//
//   0 idle -> Connect -> 1 channel connecting -> 2 handshake sent (plain
//   text, channel 85) -> 3 waiting for the reply -> 4 logged in (the
//   session key enciphers everything from here, keep-alive after 10 s
//   without a send, one received packet per update dispatched to the
//   receiver of its channel) -> Disconnect or any failure -> 5 disconnect
//   sent, channel stopped -> 6 -> 0.
//
//   RCOReference<GameServerConnection> c(new GameServerConnection());
//   c->Connect(ip, port, "Orvy2", 0, alias, playerIdText);  // network order
//   ...updates; c->GetConnectionState() == 4 once logged in
//
// The state event carries 1 (connecting), 2 (handshake sent), 3 (logged
// in) and 0 (disconnected). The address comes from the caller; nothing here
// connects by itself. The session key lives only while logged in and, like
// the login key, is never logged.
#include "Process/PlatformLib/Event.h"
#include "Process/PlatformLib/GameServerChannel.h"
#include "Process/PlatformLib/Process.h"
#include "Process/PlatformLib/TCPChannel.h"

#include "rv/DynamicArray.h"
#include "rv/PureString.h"

#include <cstring>

namespace PlatformLib {

enum eGameServerConnectionState {
  GSCS_Disconnected = 0,
  GSCS_Connecting = 1,
  GSCS_Connected = 2,
  GSCS_LoggedIn = 3,
};

// Fills out with one value per character of a 32-character session key:
// '0'-'9' 0-9, 'a'-'z' and 'A'-'Z' 10-35. The first 4 bytes of out are
// zeroed first; false for another length or at the first other character
// (the values stored so far stay).
bool ParseKey(const Rv::PureString& text, unsigned char* out);

// The length of text cut to at most max bytes without splitting a UTF-8
// sequence.
int CutAtCharacter(const Rv::PureString& text, int max);

// Text of at most N bytes, cut before a UTF-8 sequence that would not fit.
template <int N>
struct GameServerText {
  int m_Length = 0;
  char m_Bytes[N] = {};

  void Set(const Rv::PureString& text) {
    m_Length = CutAtCharacter(text, N);
    if (m_Length > 0) std::memcpy(m_Bytes, text.data(), static_cast<std::size_t>(m_Length));
  }
  void Clear() {
    std::memset(m_Bytes, 0, sizeof(m_Bytes));
    m_Length = 0;
  }
  Rv::PureString View() const { return Rv::PureString(m_Bytes, m_Length); }
};

class GameServerConnection : public Process {
 public:
  static constexpr char kControlChannel = 85;
  static constexpr double kKeepAliveSeconds = 10.0;
  static constexpr int kHandshakePayload = 387;  // 3 + 64 + 64 + 256

  GameServerConnection();
  ~GameServerConnection() override;

  // Only in state 0: a new channel to ip:port (network order), the names
  // and the key copied (names cut to 64 bytes, the key to 255), state 1.
  void Connect(unsigned int ip, unsigned short port, const Rv::PureString& game, unsigned int serverUserId,
               const Rv::PureString& user, const Rv::PureString& key);
  // In any state but 0: state 5.
  void Disconnect();
  // Records the send time and hands the packet to the channel.
  void Send(RCOReference<WriteBuffer> packet);
  // A send buffer of the channel with room for payload bytes after the
  // channel number, which is written.
  RCOReference<WriteBuffer> CreateSendBuffer(char channel, int payload);

  void RegisterChannel(GameServerChannel* receiver);
  // Removes the first receiver with receiver's number.
  void UnregisterChannel(GameServerChannel* receiver);

  int GetConnectionState() const { return m_ConnectionState; }
  unsigned int GetServerUserId() const { return m_ServerUserId; }
  double GetLastSendTime() const { return m_LastSendTime; }
  const RCOReference<TCPChannel>& GetChannel() const { return m_Channel; }
  Event<void(eGameServerConnectionState)>& GetStateEvent() { return m_StateEvent; }

 protected:
  bool OnStart(double dt) override;
  bool OnWork(double dt) override;
  bool OnStop(double dt) override;
  bool OnCancel(double dt) override;

 private:
  bool ChannelWorks() const;
  void SendHandshake();
  void SendControl(unsigned char command);
  // Checks the waiting reply, if any: state 4 (logged in) or 5.
  void ReadHandshakeReply();
  void KeepAliveAndDispatch();
  void EnterState(int state);
  void EndChannel();

  Event<void(eGameServerConnectionState)> m_StateEvent;
  int m_ConnectionState = 0;
  double m_LastSendTime = 0.0;
  RCOReference<TCPChannel> m_Channel;
  Rv::DynamicArray<GameServerChannel*> m_Receivers;
  unsigned int m_ServerUserId = 0;
  GameServerText<64> m_GameName;
  GameServerText<64> m_UserName;
  GameServerText<255> m_Key;
  unsigned char m_SessionKey[32] = {};
};

}  // namespace PlatformLib
