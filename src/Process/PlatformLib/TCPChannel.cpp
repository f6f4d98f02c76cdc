/*
 * Runs a connection as a process: OnStart connects, OnWork sends and receives, and OnStop and
 * OnCancel flush. Outgoing packets are framed by Send and go straight to the socket, or behind the
 * backlog when bytes already wait there. Incoming bytes collect in m_ReceiveBuffer, are deciphered
 * as far as whole blocks reach, and are cut into packets that GetNextReceivedPacket hands out.
 * Throughout, m_Deciphered never exceeds m_Received.
 */
#include "Process/PlatformLib/TCPChannel.h"

#include <cstring>
#include <utility>

namespace PlatformLib {

TCPChannel::TCPChannel(const NetworkAddress& address)
    : Process("TCPChannel", true), m_Ring(kRingSize), m_Address(address), m_Socket(new Socket()) {
  const int result = m_Socket->Create(false);
  if (result != SR_Ok) SetError(result);
}

TCPChannel::~TCPChannel() = default;

RCOReference<WriteBuffer> TCPChannel::CreateSendBuffer(int payload) {
  if (payload < 0) payload = 0;
  // Rounds payload plus the 2 length bytes up to a multiple of 16: a payload of 3 gives 16, one of
  // 15 gives 32.
  RCOReference<WriteBuffer> buffer = m_Ring.GetBuffer((payload + 17) & ~15, 4);
  buffer->WriteUInt16(buffer->WritePosition(), static_cast<unsigned short>(payload));
  return buffer;
}

void TCPChannel::Send(RCOReference<WriteBuffer> packet) {
  if (!packet || packet->GetLength() < 2) return;
  // Padding comes before the length is written, so the field counts it: 3 payload bytes become 16
  // in all with a field of 14.
  if (m_EncryptionOn) {
    while (packet->GetLength() % 16 != 0) packet->WriteUInt8(packet->WritePosition(), 0);
  }
  const int length = packet->GetLength();
  if (length - 2 > 0xFFFF) {
    SetError(SR_Failed);
    return;
  }
  int pos = 0;
  packet->WriteUInt16(pos, static_cast<unsigned short>(length - 2));
  char* data = packet->GetData();
  // Enciphers the packet's own bytes in place, so the same buffer must not be passed to Send
  // again.
  if (m_EncryptionOn) m_Stream.EncryptBlock(data, length);
  // Bytes already waiting must leave first; sending past them would break the order of the stream.
  if (m_BacklogLength > 0) {
    AppendToBacklog(data, length);
    return;
  }
  int sent = 0;
  const int result = m_Socket->Send(data, length, sent);
  if (result != SR_Ok && result != SR_NotYet) SetError(result);
  if (sent < 0 || sent > length) sent = 0;
  if (sent < length) AppendToBacklog(data + sent, length - sent);
}

void TCPChannel::AppendToBacklog(const char* data, int n) {
  if (n <= 0) return;
  if (n > kBufferSize - m_BacklogLength) {
    SetError(SR_Closed);
    return;
  }
  std::memcpy(m_Backlog + m_BacklogLength, data, static_cast<std::size_t>(n));
  m_BacklogLength += n;
}

void TCPChannel::EnableEncryption(unsigned char* key) {
  m_EncryptionOn = true;
  m_Stream.Create(key);
}

bool TCPChannel::GetNextReceivedPacket(ReadBuffer& out) {
  if (m_NextPacket >= m_Packets.count()) return false;
  out = m_Packets[m_NextPacket];
  out.SetPosition(0);
  // The slot lets go of its bytes at once, so that the ring can take them
  // back as soon as the reader does.
  m_Packets[m_NextPacket] = ReadBuffer();
  if (++m_NextPacket == m_Packets.count()) {
    m_Packets.removeAll();
    m_NextPacket = 0;
  }
  return true;
}

bool TCPChannel::OnStart(double) {
  if (m_ConnectStep == 0) {
    // The result can be ignored, since IsConnected below reports how the attempt went.
    m_Socket->Connect(m_Address);
    m_ConnectStep = 1;
  } else if (m_ConnectStep != 1) {
    return false;
  }
  if (m_TimeInState > kConnectTimeout) {
    SetError(SR_Closed);
    return true;
  }
  const int result = m_Socket->IsConnected();
  if (result == SR_NotYet) return false;
  SetError(result);
  return true;
}

bool TCPChannel::OnWork(double) {
  if (m_Error == SR_Closed || m_Error == SR_Failed) return true;
  ProcessSend();
  ProcessReceive();
  return false;
}

void TCPChannel::ProcessSend() {
  if (m_BacklogLength == 0) return;
  int sent = 0;
  const int result = m_Socket->Send(m_Backlog, m_BacklogLength, sent);
  if (result != SR_Ok && result != SR_NotYet) {
    SetError(result);
    return;
  }
  if (sent <= 0) return;
  if (sent > m_BacklogLength) sent = m_BacklogLength;
  m_BacklogLength -= sent;
  // The ranges can overlap, which memcpy does not allow.
  std::memmove(m_Backlog, m_Backlog + sent, static_cast<std::size_t>(m_BacklogLength));
}

void TCPChannel::ProcessReceive() {
  if (m_NextPacket > 0) {
    m_Packets.removeArrayAt(0, m_NextPacket);
    m_NextPacket = 0;
  }
  for (;;) {
    const int room = kBufferSize - m_Received;
    // A full buffer holds at least one whole packet, except when a length
    // field read with the wrong key asks for more than a block boundary
    // lets through: then it waits for the connection above to end it.
    if (room <= 0) return;
    int count = 0;
    const int result = m_Socket->Receive(m_ReceiveBuffer + m_Received, room, count);
    if (result == SR_NotYet) return;
    if (result != SR_Ok) {
      SetError(result);
      return;
    }
    if (count <= 0 || count > room) return;
    m_Received += count;
    DecryptData();
    int taken = 0;
    while (const int n = ProcessReceivedData(taken)) taken += n;
    if (taken > 0) {
      // Both counts drop by the same amount, so m_Deciphered still marks the same byte after the
      // move.
      m_Received -= taken;
      m_Deciphered -= taken;
      std::memmove(m_ReceiveBuffer, m_ReceiveBuffer + taken, static_cast<std::size_t>(m_Received));
    }
  }
}

void TCPChannel::DecryptData() {
  if (!m_EncryptionOn) {
    m_Deciphered = m_Received;
    return;
  }
  // Only whole blocks can be deciphered: with 40 bytes received and 16 done, the next 16 are
  // handled now and the last 8 wait. Bytes that came in before encryption was enabled already
  // count as done.
  const int whole = m_Received & ~15;
  if (whole > m_Deciphered) {
    m_Stream.DecryptBlock(m_ReceiveBuffer + m_Deciphered, whole - m_Deciphered);
    m_Deciphered = whole;
  }
}

int TCPChannel::ProcessReceivedData(int offset) {
  const int plain = m_Deciphered - offset;
  if (plain < 2) return 0;
  // Read as unsigned, or a length byte above 0x7F would turn negative.
  const unsigned char* at = reinterpret_cast<const unsigned char*>(m_ReceiveBuffer + offset);
  const int length = (at[0] << 8) | at[1];
  // Bytes 0x01 0x02 mean a length of 258, so 260 plain bytes must be there.
  if (plain < length + 2) return 0;
  RCOReference<WriteBuffer> packet = m_Ring.GetBuffer(length, 1);
  packet->Write(packet->WritePosition(), length, m_ReceiveBuffer + offset + 2);
  m_Packets.add(ReadBuffer(std::move(packet)));
  return length + 2;
}

bool TCPChannel::Flush() {
  // After an error the backlog is given up, so that stopping does not wait on a broken connection.
  if (m_HasError) return true;
  ProcessSend();
  m_ConnectStep = 0;
  return m_BacklogLength == 0;
}

bool TCPChannel::OnStop(double) { return Flush(); }

bool TCPChannel::OnCancel(double) { return Flush(); }

void TCPChannel::OnFinished() {
  Process::OnFinished();
  m_Socket->Close();
}

}  // namespace PlatformLib
