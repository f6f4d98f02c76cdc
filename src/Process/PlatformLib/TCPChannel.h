#pragma once
// TCPChannel: a process that owns one non-blocking socket to one address
// and turns its byte stream into packets. A packet is a big-endian 16-bit
// length followed by that many bytes. Once encryption is enabled, every
// packet, length included, is padded with zero bytes to a multiple of 16
// and enciphered block by block (EncryptedStream).
//
//   RCOReference<TCPChannel> channel(new TCPChannel(address));  // starts next update
//   ...once it is in PS_Work:
//   RCOReference<WriteBuffer> p = channel->CreateSendBuffer(3);
//   p->WriteUInt8(p->WritePosition(), 1); ...three payload bytes...
//   channel->Send(p);
//   ReadBuffer in;
//   while (channel->GetNextReceivedPacket(in)) { ... }
//
// Life: PS_Start connects (at most 10 s, else error 4), PS_Work pumps both
// directions every update until the error is 4 or 5 or someone stops it,
// PS_Stop flushes what the socket has not taken yet unless an error is set.
// Every failure ends in an error and PS_Finished; nothing here blocks.
//
// Send buffers and received packets live in the channel's ring buffer, the
// raw bytes in fixed arrays of its own: steady traffic allocates nothing.
#include "Process/PlatformLib/EncryptedStream.h"
#include "Process/PlatformLib/Process.h"
#include "Process/PlatformLib/ReadBuffer.h"
#include "Process/PlatformLib/RingBuffer.h"
#include "Process/PlatformLib/Socket.h"

#include "rv/DynamicArray.h"

namespace PlatformLib {

class TCPChannel : public Process {
 public:
  // The ring's size.
  static constexpr int kRingSize = 0x40000;
  // The largest packet whole: 65,535 bytes and the length field.
  static constexpr int kBufferSize = 65538;
  // Seconds the connect may take.
  static constexpr double kConnectTimeout = 10.0;

  // Creates the non-blocking socket; a failure becomes the error.
  explicit TCPChannel(const NetworkAddress& address);
  ~TCPChannel() override;

  // A send buffer with room for the length field, payload bytes and the
  // padding to 16, the length placeholder written; the caller writes the
  // payload after it.
  RCOReference<WriteBuffer> CreateSendBuffer(int payload);
  // Frames (and with encryption pads and enciphers) the packet and sends
  // it; what the socket does not take waits in the backlog. A backlog over
  // kBufferSize bytes is error 4 (those bytes are dropped); a packet too
  // long for its length field is error 5 and not sent.
  void Send(RCOReference<WriteBuffer> packet);
  // From here on every packet is enciphered and every received byte
  // deciphered with the 16 bytes at key.
  void EnableEncryption(unsigned char* key);
  // Moves the oldest received packet into out (position 0); false when
  // none waits. A packet keeps its padding bytes.
  bool GetNextReceivedPacket(ReadBuffer& out);

  int GetBacklogLength() const { return m_BacklogLength; }
  int GetReceivedPacketCount() const { return m_Packets.count() - m_NextPacket; }

 protected:
  bool OnStart(double dt) override;
  bool OnWork(double dt) override;
  bool OnCancel(double dt) override;
  bool OnStop(double dt) override;
  // A finished channel sends and receives nothing more: its descriptor is
  // closed, so that the peer sees the end of the connection at once.
  void OnFinished() override;

 private:
  void ProcessSend();
  void ProcessReceive();
  void DecryptData();
  // Queues the packet at the front of the plain bytes from offset; its
  // length with the length field, or 0 when no whole packet is there.
  int ProcessReceivedData(int offset);
  // Appends n bytes to the backlog, or sets error 4 when they do not fit.
  void AppendToBacklog(const char* data, int n);
  bool Flush();

  int m_ConnectStep = 0;
  RingBuffer m_Ring;
  NetworkAddress m_Address;
  RCOReference<Socket> m_Socket;
  char m_ReceiveBuffer[kBufferSize];
  int m_Received = 0;
  int m_Deciphered = 0;
  char m_Backlog[kBufferSize];
  int m_BacklogLength = 0;
  EncryptedStream m_Stream;
  bool m_EncryptionOn = false;
  // Received packets; those before m_NextPacket are taken (and empty) and
  // leave the array at the next receive, so taking one moves no others.
  Rv::DynamicArray<ReadBuffer> m_Packets;
  int m_NextPacket = 0;
};

}  // namespace PlatformLib
