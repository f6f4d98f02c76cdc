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
//
// A test waits for the stand-in with settle() rather than for time to
// pass: it returns once the stand-in has taken in and answered everything
// that has reached it (on loopback, what a client sent before the call),
// so that a client's next update finds the answers there.
//
// With Faults::protocol the stand-in is a game server: connections stay side
// by side (up to kMaxConnections), each introduced by its handshake on
// channel 85 and answered with a user id (300 for the first user name, then
// on) and a session key of 32 characters chosen per connection, after which
// both directions are enciphered with that key; channel 84 carries start,
// request and finish of transactions, and the scoreboard requests work on a
// store in memory (scores per board and user, ranked by score, friends by
// name). Its faults are switched on at start like the others.
#include "Process/PlatformLib/Socket.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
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

    // The game server's protocol, and its faults.
    bool protocol = false;
    int replyCode = 0;                  // of the handshake reply
    bool cutReply = false;              // a handshake reply of 4 bytes
    bool badKeyCharacter = false;       // a '-' among the key's characters
    int keyLength = 32;                 // characters of the session key
    bool closeAfterStartReply = false;  // close once a start reply went out
    bool closeMidRequest = false;       // close at a connection's first request, unanswered
    std::vector<std::string> closeMidRequestFor;  // the same for these user names only
    bool dropStartReply = false;        // the server's first start goes unanswered and the connection closes
    bool wrongId2 = false;              // each request reply goes first with id 2 wrong (result -5)
    bool extraRows = false;             // query replies announce two rows more than they hold
    bool longExtra = false;             // a query reply's first row has 200 bytes of extra data
    int cutRow = -1;                    // this row (0-based) of query replies announces 60 extra bytes and has none
    int requestResult = 0;              // the result byte of every request reply
  };

  // One scoreboard row as the store ranks it.
  struct Row {
    std::uint32_t rank = 0;
    std::uint32_t userId = 0;
    std::string name;
    std::uint64_t score = 0;
    Bytes extra;
  };

  static constexpr std::size_t kMaxConnections = 256;

  GameServerStandIn();
  ~GameServerStandIn();
  GameServerStandIn(const GameServerStandIn&) = delete;
  GameServerStandIn& operator=(const GameServerStandIn&) = delete;

  bool start(const Faults& faults);
  bool start() { return start(Faults()); }
  // Closes every descriptor and joins the thread.
  void stop();
  // Blocks until the stand-in has nothing left to do that it could do now:
  // no connection waiting to be accepted, nothing readable that it reads,
  // no output that the peer's window would take. Output paced by the
  // byte-by-byte and trickle faults counts as done once a byte of it went
  // out since the call. Returns at once when the stand-in is not running.
  void settle();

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

  // The protocol's records.
  std::size_t openConnections();
  std::size_t handshakes();
  std::size_t keepAlives();
  std::size_t disconnects();
  std::size_t starts();
  std::size_t requests();
  std::size_t finishes();
  // Every session key handed out, in order.
  std::vector<std::string> sessionKeys();
  // The user name and login key of every handshake, in order.
  std::vector<std::pair<std::string, std::string>> logins();
  // The id given to a user name (0 for one never seen).
  std::uint32_t userId(const std::string& name);
  // Scores held for a user, over all boards.
  std::size_t scoresOf(std::uint32_t userId);
  std::size_t scoresHeld();
  // Rows of a board ranked by score, from rank start (1-based), at most count.
  std::vector<Row> topRows(std::uint32_t board, std::uint32_t start, std::uint32_t count);
  std::vector<std::string> friendsOf(std::uint32_t userId);
  // A score in the store, as if the user had set it.
  void addScore(std::uint32_t board, std::uint32_t userId, const std::string& name, std::uint64_t score);
  // Every score a client reported, in order (kept or not).
  struct Submission {
    std::uint32_t board = 0;
    std::uint32_t userId = 0;
    std::uint64_t score = 0;
  };
  std::vector<Submission> submissions();
  // Friends lists that clients sent, in order.
  std::size_t friendUpdates();
  // Closes every connection (a network gone: the clients see them close).
  void closeAllConnections();

 private:
  struct Connection {
    int fd = -1;
    Bytes pending;  // read, not yet a whole packet
    std::size_t pendingPlain = 0;
    Bytes output;
    std::size_t outputSent = 0;
    bool hasKey = false;
    void* encrypt = nullptr;
    void* decrypt = nullptr;
    bool closeWhenSent = false;
    bool loggedIn = false;
    bool requested = false;
    std::string user;
    std::uint32_t userId = 0;
    ~Connection();
    void setKey(const std::uint8_t* key);
  };
  struct Score {
    std::uint64_t score = 0;
    Bytes extra;
  };

  void run();
  void acceptConnection();
  void readConnection(Connection& c);
  void writeConnection(Connection& c);
  void decodePackets(Connection& c);
  void dropConnection(Connection& c);
  void dropClosed();
  void wake();
  // Caller holds the lock.
  Connection* current();
  // Whether there is work the thread could do now (settle). Caller holds
  // the lock.
  bool hasWork(std::size_t sentBefore);
  void queue(Connection& c, const std::uint8_t* data, std::size_t n);
  void queuePacket(Connection& c, const std::uint8_t* payload, std::size_t n);
  void queuePacket(Connection& c, const Bytes& payload) { queuePacket(c, payload.data(), payload.size()); }
  void onPacket(Connection& c, const std::uint8_t* payload, std::size_t n);
  void onHandshake(Connection& c, const std::uint8_t* payload, std::size_t n);
  void onTransaction(Connection& c, const std::uint8_t* payload, std::size_t n);
  // The reply payload of a scoreboard request.
  Bytes serveScoreboard(const std::uint8_t* request, std::size_t n);
  std::vector<Row> ranked(std::uint32_t board);

  Faults m_Faults;
  std::mutex m_Mutex;
  std::condition_variable m_RoundDone;  // after each round of the thread's loop
  std::uint64_t m_Rounds = 0;
  std::size_t m_BytesSent = 0;
  std::thread m_Thread;
  bool m_Running = false;
  bool m_Stopping = false;
  int m_Listen = -1;
  int m_Filler = -1;
  int m_Wake[2] = {-1, -1};
  unsigned short m_Port = 0;
  bool m_HasKey = false;
  std::uint8_t m_Key[16] = {};
  std::vector<std::unique_ptr<Connection>> m_Connections;  // the newest last
  bool m_PeerClosed = false;
  bool m_Held = false;
  std::size_t m_Accepted = 0;
  std::size_t m_BytesRead = 0;
  Bytes m_Raw;
  Bytes m_PacketBytes;  // payloads one after another
  std::vector<std::size_t> m_PacketEnds;
  long long m_NextTrickleMs = 0;

  std::size_t m_Handshakes = 0, m_KeepAlives = 0, m_Disconnects = 0;
  std::size_t m_Starts = 0, m_Requests = 0, m_Finishes = 0;
  bool m_DroppedStart = false;
  std::uint64_t m_NextId = 1;
  std::uint32_t m_KeySeed = 12345;
  std::vector<std::string> m_SessionKeys;
  std::vector<std::pair<std::string, std::string>> m_Logins;
  std::map<std::string, std::uint32_t> m_UserIds;
  std::map<std::uint32_t, std::string> m_UserNames;
  std::map<std::pair<std::uint32_t, std::uint32_t>, Score> m_Scores;  // (board, user)
  std::map<std::uint32_t, std::vector<std::string>> m_Friends;
  std::vector<Submission> m_Submissions;
  std::size_t m_FriendUpdates = 0;
};

}  // namespace rvtest
