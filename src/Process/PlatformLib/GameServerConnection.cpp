/*
 * Drives login and packet traffic for one game server as a state machine that OnWork advances.
 * Connect only stores the login data and makes the channel; OnWork then starts it, sends the
 * handshake, reads the reply and hands packets to the registered receivers. The states are 0 idle,
 * 1 connect requested, 2 channel starting, 3 awaiting the reply, 4 logged in, 5 ending and 6
 * waiting for the channel to finish, after which it returns to 0. Disconnect, a refused reply or a
 * lost channel leads to 5.
 */
#include "Process/PlatformLib/GameServerConnection.h"

#include "Process/PlatformLib/GameServerLog.h"

#include <utility>

namespace PlatformLib {

namespace {

constexpr unsigned char kHandshake = 0;
constexpr unsigned char kHandshakeVersion = 3;
constexpr unsigned char kKeepAlive = 2;
constexpr unsigned char kDisconnect = 3;

// Maps a digit to 0 to 9 and a letter of either case to 10 to 35, so 'a' and 'A' both give 10; -1
// marks any other character.
int keyValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Each of the 32 characters fills one whole byte of out, which therefore needs room for 32. A bad
// character stops the loop with the earlier values already stored, so out is usable only after
// true.
bool ParseKey(const Rv::PureString& text, unsigned char* out) {
  std::memset(out, 0, 4);
  if (text.isNull() || text.length() != 32) return false;
  for (int i = 0; i < 32; ++i) {
    const int value = keyValue(text[i]);
    if (value < 0) return false;
    out[i] = static_cast<unsigned char>(value);
  }
  return true;
}

// For the bytes 61 62 C3 A9 and max 3, byte 3 is a continuation byte, so the cut backs up to 2 and
// keeps "ab".
int CutAtCharacter(const Rv::PureString& text, int max) {
  int length = text.isNull() || text.length() < 0 ? 0 : text.length();
  if (length <= max) return length;
  // Byte max is the first that does not fit; back up to the start of the
  // sequence it belongs to.
  length = max;
  while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  return length;
}

GameServerConnection::GameServerConnection() : Process("GameServerConnection", true) {}

GameServerConnection::~GameServerConnection() {
  // A receiver may outlive the connection; without this its destructor would call
  // UnregisterChannel on a destroyed object.
  for (s32 i = 0; i < m_Receivers.count(); ++i) m_Receivers[i]->DetachConnection();
  std::memset(m_SessionKey, 0, sizeof(m_SessionKey));
  m_Key.Clear();
}

void GameServerConnection::Connect(unsigned int ip, unsigned short port, const Rv::PureString& game,
                                   unsigned int serverUserId, const Rv::PureString& user, const Rv::PureString& key) {
  // Ignored unless idle, so a reconnect has to wait until the previous connection has come back to
  // state 0.
  if (m_ConnectionState != 0) return;
  NetworkAddress address;
  address.m_Address = ip;
  address.m_Port = port;
  m_Channel = RCOReference<TCPChannel>(new TCPChannel(address));
  m_GameName.Set(game);
  m_UserName.Set(user);
  m_Key.Set(key);
  m_ServerUserId = serverUserId;
  ClearError();
  EnterState(1);
}

void GameServerConnection::Disconnect() {
  if (m_ConnectionState != 0) EnterState(5);
}

void GameServerConnection::Send(RCOReference<WriteBuffer> packet) {
  m_LastSendTime = m_TimeInState;
  if (m_Channel && packet) m_Channel->Send(std::move(packet));
}

RCOReference<WriteBuffer> GameServerConnection::CreateSendBuffer(char channel, int payload) {
  RCOReference<WriteBuffer> buffer;
  if (m_Channel) {
    // The extra byte is for the channel number, which is written below ahead of the caller's
    // payload.
    buffer = m_Channel->CreateSendBuffer(payload + 1);
  } else {
    // No channel to send on: a buffer of the same layout that goes nowhere.
    buffer = RCOReference<WriteBuffer>(new WriteBuffer());
    buffer->WriteUInt16(buffer->WritePosition(), 0);
  }
  buffer->WriteUInt8(buffer->WritePosition(), static_cast<unsigned char>(channel));
  return buffer;
}

void GameServerConnection::RegisterChannel(GameServerChannel* receiver) {
  if (receiver) m_Receivers.add(receiver);
}

void GameServerConnection::UnregisterChannel(GameServerChannel* receiver) {
  if (!receiver) return;
  for (s32 i = 0; i < m_Receivers.count(); ++i) {
    if (m_Receivers[i]->GetNumber() == receiver->GetNumber()) {
      m_Receivers.removeAt(i);
      return;
    }
  }
}

bool GameServerConnection::OnStart(double) { return true; }

bool GameServerConnection::ChannelWorks() const { return m_Channel && m_Channel->GetState() == PS_Work; }

// The session key is parsed in state 3, so entering 4 from there keeps it. Entering 5 wipes it
// from any state, which also clears a key left half parsed by a refused reply.
void GameServerConnection::EnterState(int state) {
  // The session key lives only while logged in.
  if (m_ConnectionState == 4 || state == 5) std::memset(m_SessionKey, 0, sizeof(m_SessionKey));
  if (state != m_ConnectionState) {
    log_game_server.write(Rv::logDebug, "connection state %n -> %n", m_ConnectionState, state);
  }
  m_ConnectionState = state;
}

void GameServerConnection::SendHandshake() {
  RCOReference<WriteBuffer> packet = CreateSendBuffer(kControlChannel, kHandshakePayload);
  int& at = packet->WritePosition();
  packet->WriteUInt8(at, kHandshake);
  packet->WriteUInt8(at, kHandshakeVersion);
  packet->WriteRvString1L(at, m_UserName.View());
  packet->WriteRvString1L(at, m_GameName.View());
  packet->WriteRvString1L(at, m_Key.View());
  // Straight to the channel: the handshake does not count as a send for
  // the keep-alive.
  m_Channel->Send(packet);
}

void GameServerConnection::SendControl(unsigned char command) {
  RCOReference<WriteBuffer> packet = CreateSendBuffer(kControlChannel, 1);
  packet->WriteUInt8(packet->WritePosition(), command);
  Send(packet);
}

void GameServerConnection::ReadHandshakeReply() {
  ReadBuffer reply;
  // Without a packet the state stays 3, and the next OnWork call tries again.
  if (!m_Channel->GetNextReceivedPacket(reply)) return;
  bool accepted = false;
  if (reply.GetRemaining() >= 2) {
    reply.ReadUInt8();  // the channel byte
    const unsigned char code = reply.ReadUInt8();
    // Codes 0 and 1 accept the login. The 5 bytes are the least that can follow: a 4-byte user id
    // and the length byte of the key.
    if (code < 2 && reply.GetRemaining() >= 5) {
      const unsigned int id = reply.ReadUInt32();
      const Rv::PureString key = reply.ReadRvString1L();
      if (ParseKey(key, m_SessionKey)) {
        m_ServerUserId = id;
        accepted = true;
      }
    }
  }
  if (!accepted) {
    log_game_server.write(Rv::logInfo, "handshake refused or malformed; disconnecting");
    EnterState(5);
    return;
  }
  // Encryption is switched on before the LoggedIn event, so whatever its handlers send already
  // goes out under the session key.
  m_Channel->EnableEncryption(m_SessionKey);
  log_game_server.write(Rv::logInfo, "logged in as server user %n", m_ServerUserId);
  EnterState(4);
  m_StateEvent.Trigger(GSCS_LoggedIn);
}

void GameServerConnection::KeepAliveAndDispatch() {
  // SendControl goes through Send, which records the time, so the next keep-alive is due only
  // after another full interval of silence.
  if (m_TimeInState - m_LastSendTime > kKeepAliveSeconds) SendControl(kKeepAlive);
  ReadBuffer packet;
  // Takes at most one packet per call; further ones wait for later OnWork calls.
  if (!m_Channel->GetNextReceivedPacket(packet)) return;
  if (packet.GetRemaining() < 2) return;
  const char number = static_cast<char>(packet.ReadUInt8());
  // The first receiver with a matching number gets the packet, so a second one registered under
  // that number would receive nothing.
  for (s32 i = 0; i < m_Receivers.count(); ++i) {
    if (m_Receivers[i]->GetNumber() == number) {
      m_Receivers[i]->OnDataReceived(packet);
      return;
    }
  }
}

bool GameServerConnection::OnWork(double) {
  switch (m_ConnectionState) {
    case 1:
      m_StateEvent.Trigger(GSCS_Connecting);
      // The state moves on before the wait is requested, so that work resumes in case 2.
      EnterState(2);
      WaitForProcessStartup(m_Channel, SPFT_None, SPFT_None, SPFT_Cancel);
      return false;
    case 2:
      m_StateEvent.Trigger(GSCS_Connected);
      // SendHandshake uses the channel unchecked, hence the test. If the channel failed to start,
      // the fall into case 3 finds that and goes to 5.
      if (ChannelWorks()) SendHandshake();
      EnterState(3);
      [[fallthrough]];
    case 3:
      if (!ChannelWorks()) {
        EnterState(5);
        return false;
      }
      ReadHandshakeReply();
      // The state is still 3 without a reply, and 5 after a refusal or when a LoggedIn handler
      // disconnected. Only 4 goes on to dispatch in this same call.
      if (m_ConnectionState != 4) return false;
      [[fallthrough]];
    case 4:
      if (!ChannelWorks()) {
        log_game_server.write(Rv::logInfo, "connection lost");
        EnterState(5);
        return false;
      }
      KeepAliveAndDispatch();
      return false;
    case 5:
      EndChannel();
      EnterState(6);
      WaitForProcess(m_Channel, SPFT_None, SPFT_None, SPFT_Cancel, PS_Finished);
      return false;
    case 6:
      // Back to idle before the event, so a Disconnected handler can call Connect at once.
      EnterState(0);
      m_StateEvent.Trigger(GSCS_Disconnected);
      return false;
    default:
      return false;
  }
}

void GameServerConnection::EndChannel() {
  if (!m_Channel) return;
  if (m_Channel->GetState() == PS_None) {
    // Made but not run yet (a disconnect right after Connect): a stop
    // would not reach it, and it would go on to connect with nobody
    // waiting for it.
    m_Channel->Unregister();
    m_Channel = RCOReference<TCPChannel>();
    return;
  }
  // The disconnect command has to be queued before Stop, and only a working channel can carry it.
  if (ChannelWorks()) SendControl(kDisconnect);
  m_Channel->Stop();
}

bool GameServerConnection::OnStop(double) {
  EndChannel();
  // EndChannel may have dropped a channel that never ran, so the pointer is tested again before
  // waiting on it.
  if (m_Channel) StopProcessAndWait(m_Channel);
  std::memset(m_SessionKey, 0, sizeof(m_SessionKey));
  return true;
}

bool GameServerConnection::OnCancel(double dt) { return OnStop(dt); }

}  // namespace PlatformLib
