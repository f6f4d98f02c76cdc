#pragma once
// A stand-in for the game server, for the tests of the TCP channel. It
// listens on 127.0.0.1 with a port the system chooses, runs its own thread
// and poll loop, takes one connection at a time (a newer one replaces the
// older), frames packets as the channel does (a big-endian 16-bit length,
// then the bytes) and, once given a key, pads them to 16 bytes and
// enciphers them with OpenSSL's AES-128-ECB, an implementation independent
// of the game's.
//
//   rvtest::GameServerStandIn server;
//   ASSERT_TRUE(server.start());
//   ...connect a channel to server.address()...
//   server.sendPacket({1, 2, 3});
//   ...pump the channel until server.packetCount() == 1...
//
// Faults are switched on at start: close after k bytes read, deliver byte
// by byte, hold output until release() so that it goes out in one write,
// trickle a byte every n ms, stop reading, never accept a connection (the
// listening queue is kept full), echo every packet back. A refused
// connection is one to closedPortAddress().
//
// Storage for received bytes and output is reserved at start, so that
// steady traffic allocates nothing on the stand-in's side either.
#include "Process/PlatformLib/Socket.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace rvtest {

using Bytes = std::vector<std::uint8_t>;

class GameServerStandIn {
 public:
  struct Faults {
    long closeAfterBytes = -1;  // close once this many bytes were read
    bool byteByByte = false;    // every byte in a write of its own
    bool holdOutput = false;    // output waits for release(), then goes in one write
    int trickleMs = 0;          // one byte every n ms
    bool stopReading = false;   // never reads from the connection
    bool neverAccept = false;   // connects to it never complete
    bool echo = false;          // every packet read is sent back
  };

  GameServerStandIn();
  ~GameServerStandIn();
  GameServerStandIn(const GameServerStandIn&) = delete;
  GameServerStandIn& operator=(const GameServerStandIn&) = delete;

  bool start(const Faults& faults);
  bool start() { return start(Faults()); }
  // Closes every descriptor and joins the thread.
  void stop();

  unsigned short port() const { return m_Port; }
  PlatformLib::NetworkAddress address() const;
  // An address on 127.0.0.1 where nothing listens.
  static PlatformLib::NetworkAddress closedPortAddress();

  // From now on packets both ways are enciphered with key (16 bytes).
  void setKey(const std::uint8_t* key);
  // The bytes of a packet on the wire: framed and, with a key, padded and
  // enciphered.
  static Bytes frame(const Bytes& payload, const std::uint8_t* key);
  // AES-128-ECB over whole blocks, without padding.
  static Bytes encipher(const Bytes& blocks, const std::uint8_t* key);
  static Bytes decipher(const Bytes& blocks, const std::uint8_t* key);

  void sendPacket(const Bytes& payload);
  void sendRaw(const Bytes& bytes);
  // Starts reading again after stopReading.
  void resumeReading();
  // Lets held output go, all of it in one write.
  void release();
  // Closes the current connection.
  void closeConnection();

  bool hasConnection();
  // True once the current connection's peer has closed it.
  bool peerClosed();
  std::size_t bytesRead();
  Bytes rawReceived();
  std::size_t packetCount();
  std::vector<Bytes> packets();
  std::size_t connectionsAccepted();

 private:
  void run();
  void acceptConnection();
  void readConnection();
  void writeConnection();
  void decodePackets();
  void dropConnection();
  void wake();
  // Caller holds the lock.
  void queue(const std::uint8_t* data, std::size_t n);
  void queuePacket(const std::uint8_t* payload, std::size_t n);
  void encipherInPlace(std::uint8_t* data, std::size_t n);
  void decipherInPlace(std::uint8_t* data, std::size_t n);

  Faults m_Faults;
  std::mutex m_Mutex;
  std::thread m_Thread;
  bool m_Running = false;
  bool m_Stopping = false;
  int m_Listen = -1;
  int m_Filler = -1;
  int m_Connection = -1;
  int m_Wake[2] = {-1, -1};
  unsigned short m_Port = 0;
  bool m_HasKey = false;
  std::uint8_t m_Key[16] = {};
  void* m_Encrypt = nullptr;
  void* m_Decrypt = nullptr;
  bool m_PeerClosed = false;
  bool m_Held = false;
  std::size_t m_Accepted = 0;
  std::size_t m_BytesRead = 0;
  Bytes m_Raw;
  Bytes m_Pending;       // read, not yet a whole packet
  std::size_t m_PendingPlain = 0;
  Bytes m_PacketBytes;   // payloads one after another
  std::vector<std::size_t> m_PacketEnds;
  Bytes m_Output;
  std::size_t m_OutputSent = 0;
  long long m_NextTrickleMs = 0;
};

}  // namespace rvtest
