/*
 * Runs a TCP server on a loopback port in a thread of its own, for clients that speak packets with
 * a two-byte length, in the clear or under AES-128. The thread's loop polls the sockets, cuts
 * received bytes into recorded packets and sends what is queued; in protocol mode it also plays a
 * game server with handshake, transactions and a scoreboard kept in memory. The Faults given to
 * start bend single steps: slow or held output, early closes, damaged replies. Test threads and
 * the server thread share the state under one mutex, and a wake pipe cuts the poll short when a
 * test changes something. A test calls start, reads the address, drives its client, uses settle to
 * let the server catch up, and ends with stop.
 */
#include "support/GameServerStandIn.h"

#include <openssl/evp.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rvtest {

namespace {

// 8 MiB, set aside up front so that appending does not reallocate until a buffer outgrows it.
constexpr std::size_t kReserve = 8u << 20;

// The steady clock keeps trickled output evenly spaced even if the wall clock is set while a test
// runs.
long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Reads the flags first and adds O_NONBLOCK, so the descriptor's other flags survive.
void setNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK); }

// Takes the port in host order and stores it in network order. Port 0 makes bind pick a free one.
sockaddr_in loopback(unsigned short port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  return a;
}

// ECB takes no initialisation vector, hence the null. Padding is off so that an update puts out
// exactly as many bytes as it takes in; with padding on, deciphering would hold back the last
// block. The caller owns the context and gives it to freeCipher.
EVP_CIPHER_CTX* makeCipher(const std::uint8_t* key, bool encrypt) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key, nullptr, encrypt ? 1 : 0);
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  return ctx;
}

// Works in place and on whole 16-byte blocks: of 40 bytes the first 32 are transformed and the
// last 8 stay as they were. Under 16 bytes nothing happens.
void runCipher(void* ctx, std::uint8_t* data, std::size_t n) {
  int out = 0;
  if (n >= 16) EVP_CipherUpdate(static_cast<EVP_CIPHER_CTX*>(ctx), data, &out, data, static_cast<int>(n & ~15u));
}

// Takes the pointer by reference to null it, so a second call on the same member does nothing.
void freeCipher(void*& ctx) {
  if (ctx) EVP_CIPHER_CTX_free(static_cast<EVP_CIPHER_CTX*>(ctx));
  ctx = nullptr;
}

// One-shot form for callers without a connection: the input is left alone, and a tail shorter than
// a block is copied unchanged.
Bytes cipherCopy(const Bytes& in, const std::uint8_t* key, bool encrypt) {
  Bytes out(in);
  void* ctx = makeCipher(key, encrypt);
  runCipher(ctx, out.data(), out.size());
  freeCipher(ctx);
  return out;
}

// Big-endian, the highest byte first: 300 becomes 00 00 01 2C.
void putU32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void putU64(Bytes& out, std::uint64_t v) {
  for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Big-endian reads within [p, end); false when the bytes are not there.
struct Reader {
  const std::uint8_t* p;
  const std::uint8_t* end;
  bool ok = true;
  // A short read also moves p to the end, so the reads that follow fail too. Callers can therefore
  // read a whole run of fields and test ok once at the end; until then a 0 may mean a missing
  // field.
  std::uint64_t read(int width) {
    if (end - p < width) {
      ok = false;
      p = end;
      return 0;
    }
    std::uint64_t v = 0;
    for (int i = 0; i < width; ++i) v = (v << 8) | *p++;
    return v;
  }
  // One length byte, then that many characters. Length 0 is a valid empty string, which only ok
  // tells apart from a failed read.
  std::string string() {
    const std::size_t n = static_cast<std::size_t>(read(1));
    if (!ok || static_cast<std::size_t>(end - p) < n) {
      ok = false;
      p = end;
      return std::string();
    }
    std::string out(reinterpret_cast<const char*>(p), n);
    p += n;
    return out;
  }
};

// Expects a digit or a letter. Both cases give the same value: '7' is 7, 'b' and 'B' are both 11,
// 'z' is 35.
int keyValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return c - 'A' + 10;
}

// 64 KiB for each buffer of a protocol connection, since there a new record is made for each
// client.
constexpr std::size_t kProtocolReserve = 1u << 16;

}  // namespace

// The record owns its socket and both cipher contexts. dropConnection sets fd to -1, so a
// connection dropped earlier is not closed twice.
GameServerStandIn::Connection::~Connection() {
  if (fd >= 0) close(fd);
  freeCipher(encrypt);
  freeCipher(decrypt);
}

// Replaces both directions together. OpenSSL expands the key into the contexts, so the caller's
// array may go out of scope afterwards.
void GameServerStandIn::Connection::setKey(const std::uint8_t* key) {
  freeCipher(encrypt);
  freeCipher(decrypt);
  encrypt = makeCipher(key, true);
  decrypt = makeCipher(key, false);
  hasKey = true;
  // Bytes that are already pending count as readable as they stand. When the key comes out of a
  // handshake, decodePackets moves this mark back to the end of that packet.
  pendingPlain = pending.size();
}

GameServerStandIn::GameServerStandIn() = default;

// The thread uses this object's members, so it has to be joined before they are destroyed.
GameServerStandIn::~GameServerStandIn() { stop(); }

// Both fields are in network byte order. The port is known only once start has bound the listening
// socket.
PlatformLib::NetworkAddress GameServerStandIn::address() const {
  PlatformLib::NetworkAddress a;
  a.m_Address = htonl(INADDR_LOOPBACK);
  a.m_Port = htons(m_Port);
  return a;
}

PlatformLib::NetworkAddress GameServerStandIn::closedPortAddress() {
  // A port the system just handed out and nobody listens on any more.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // Binding to port 0 lets the system choose; getsockname then tells which port it was. Its answer
  // is already in network order, so it is copied below without htons.
  sockaddr_in a = loopback(0);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  socklen_t size = sizeof(a);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
  close(fd);
  PlatformLib::NetworkAddress out;
  out.m_Address = htonl(INADDR_LOOPBACK);
  out.m_Port = a.sin_port;
  return out;
}

// Stops an earlier run first, which is why the resets below need no lock: no server thread exists
// until the last step. Returns false when a socket or pipe step fails; what was opened by then is
// closed by the next stop.
bool GameServerStandIn::start(const Faults& faults) {
  stop();
  m_Faults = faults;
  m_Stopping = false;
  m_PeerClosed = false;
  // With holdOutput, replies pile up in the connection's output until release is called.
  m_Held = faults.holdOutput;
  m_Accepted = m_BytesRead = 0;
  m_Handshakes = m_KeepAlives = m_Disconnects = m_Starts = m_Requests = m_Finishes = 0;
  m_DroppedStart = false;
  m_NextId = 1;
  m_SessionKeys.clear();
  m_Logins.clear();
  m_UserIds.clear();
  m_UserNames.clear();
  m_Scores.clear();
  m_Friends.clear();
  m_Submissions.clear();
  m_FriendUpdates = 0;
  m_Raw.clear();
  m_PacketBytes.clear();
  m_PacketEnds.clear();
  m_Raw.reserve(kReserve);
  m_PacketBytes.reserve(kReserve);
  m_PacketEnds.reserve(1u << 16);
  m_Connections.clear();
  if (!faults.protocol) {
    // One connection record for every connection in turn: output queued
    // before a connection goes out on it, and its storage is reserved now.
    auto c = std::make_unique<Connection>();
    c->pending.reserve(kReserve);
    c->output.reserve(kReserve);
    m_Connections.push_back(std::move(c));
  }

  m_Listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_Listen < 0) return false;
  const int one = 1;
  setsockopt(m_Listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  if (faults.stopReading) {
    // A peer that never reads offers a small fixed window (set before
    // listening, so accepted connections take it): the sender's buffers
    // fill at once and stay full, whatever the kernel's autotuning would
    // otherwise open up over the next few milliseconds.
    const int small = 4096;
    setsockopt(m_Listen, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
  }
  sockaddr_in a = loopback(0);
  // The socket is bound to port 0, so the real port has to be read back before address or the
  // filler connection below can use it.
  if (bind(m_Listen, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) return false;
  socklen_t size = sizeof(a);
  getsockname(m_Listen, reinterpret_cast<sockaddr*>(&a), &size);
  m_Port = ntohs(a.sin_port);
  // Never accepting: a queue of length zero, filled by one connection of
  // our own, drops every further connection request.
  if (listen(m_Listen, faults.neverAccept ? 0 : 128) != 0) return false;
  // The loop in run accepts until nothing is left, while it holds the mutex. A blocking accept
  // would hang there and lock the tests out.
  setNonBlocking(m_Listen);
  if (faults.neverAccept) {
    m_Filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in to = loopback(m_Port);
    connect(m_Filler, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    // The connect was started without blocking. Waiting for the socket to become writable makes
    // sure the filler has taken its place in the queue before start returns and a client tries.
    pollfd p{m_Filler, POLLOUT, 0};
    if (poll(&p, 1, -1) != 1) return false;
  }
  // Both ends are non-blocking: the loop that drains the pipe ends when it is empty, and wake does
  // not stall when it is full.
  if (pipe2(m_Wake, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  m_Running = true;
  // Comes last because the thread at once uses the sockets, the pipe and the settings made above.
  m_Thread = std::thread([this] { run(); });
  return true;
}

// Can be called repeatedly and without a running thread. Received bytes, packets, logins and
// scores stay readable until the next start clears them; the connections and their unsent output
// go now.
void GameServerStandIn::stop() {
  if (m_Thread.joinable()) {
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_Stopping = true;
    }
    // Frees a test waiting in settle, while the wake below ends the thread's poll. The join has to
    // happen outside the lock, because run takes the mutex before it looks at m_Stopping.
    m_RoundDone.notify_all();
    wake();
    m_Thread.join();
  }
  m_Running = false;
  m_Connections.clear();
  // Closed only after the join, so the thread cannot poll a descriptor number that has since been
  // given to something else. The -1 keeps a later stop from closing it again.
  for (int* fd : {&m_Listen, &m_Filler, &m_Wake[0], &m_Wake[1]}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  m_HasKey = false;
}

// Asks with a zero timeout whether the thread's next round would find something to do. The caller
// holds the mutex. The conditions have to match those in run: an event counted here but ignored
// there would keep settle looping.
bool GameServerStandIn::hasWork(std::size_t sentBefore) {
  pollfd fds[kMaxConnections + 1];
  nfds_t count = 0;
  if (!m_Faults.neverAccept && m_Listen >= 0) fds[count++] = {m_Listen, POLLIN, 0};
  const bool paced = m_Faults.trickleMs > 0 || m_Faults.byteByByte;
  const int one = 1;
  for (const auto& c : m_Connections) {
    if (c->fd < 0) continue;
    // An acknowledgement the kernel holds back (delayed ACK) goes out now:
    // a client's small packet that waits for it (Nagle's algorithm) is
    // then sent and here to be read, instead of some 40 ms later.
    setsockopt(c->fd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof(one));
    short events = 0;
    // What the thread's loop acts on: readable (or closed) unless it stops
    // reading, writable while output waits and is not held.
    if (!m_Faults.stopReading) events |= POLLIN;
    // Paced output counts as work only until something has been sent since settle began. With 100
    // bytes trickling out, settle thus returns after the first one instead of waiting for the
    // rest.
    const bool output = c->output.size() > c->outputSent && !m_Held && !(paced && m_BytesSent > sentBefore);
    if (output) events |= POLLOUT;
    if (events != 0) fds[count++] = {c->fd, events, 0};
  }
  if (count == 0 || poll(fds, count, 0) <= 0) return false;
  for (nfds_t i = 0; i < count; ++i) {
    // poll reports hang-ups and errors without being asked. They count only where reading is on,
    // because run acts on them only then.
    short acted = fds[i].events;
    if (fds[i].events & POLLIN) acted |= POLLHUP | POLLERR;
    if (fds[i].revents & acted) return true;
  }
  return false;
}

// Blocks the calling test until the server has handled what has already reached its sockets. Data
// still on its way is not waited for. Returns at once when no thread runs.
void GameServerStandIn::settle() {
  std::unique_lock<std::mutex> lock(m_Mutex);
  if (!m_Thread.joinable() || m_Stopping) return;
  const std::size_t sentBefore = m_BytesSent;
  while (!m_Stopping && hasWork(sentBefore)) {
    // Noted under the lock, before the wake. If the round finishes before the wait begins, the
    // number already differs and the wait ends at once, so the notification cannot be missed.
    const std::uint64_t round = m_Rounds;
    lock.unlock();
    wake();
    lock.lock();
    m_RoundDone.wait(lock, [&] { return m_Rounds != round || m_Stopping; });
  }
}

// One byte makes the thread's poll return. The result of write can be ignored: if the pipe is
// full, a wake-up is already waiting in it.
void GameServerStandIn::wake() {
  if (m_Wake[1] < 0) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(m_Wake[1], &byte, 1);
}

// The newest connection, or null when there is no record. The caller holds the mutex. Outside
// protocol mode the single record is returned even while its socket is closed.
GameServerStandIn::Connection* GameServerStandIn::current() {
  return m_Connections.empty() ? nullptr : m_Connections.back().get();
}

// Reads 16 bytes from key and switches the newest connection to it. Outside protocol mode the
// record outlives its socket, so a client that reconnects meets the same key.
void GameServerStandIn::setKey(const std::uint8_t* key) {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::memcpy(m_Key, key, 16);
    m_HasKey = true;
    if (Connection* c = current()) c->setKey(key);
  }
  wake();
}

// Builds the packet form that queuePacket sends. With a key the total is zero-padded to whole
// blocks and the length includes that padding: a 20-byte payload gives 22 bytes, padded to 32,
// with length 30. Without a key the length is 20.
Bytes GameServerStandIn::frame(const Bytes& payload, const std::uint8_t* key) {
  Bytes out(2);
  out.insert(out.end(), payload.begin(), payload.end());
  if (key) out.resize((out.size() + 15) & ~std::size_t(15), 0);
  const std::size_t length = out.size() - 2;
  out[0] = static_cast<std::uint8_t>(length >> 8);
  out[1] = static_cast<std::uint8_t>(length);
  return key ? encipher(out, key) : out;
}

Bytes GameServerStandIn::encipher(const Bytes& blocks, const std::uint8_t* key) { return cipherCopy(blocks, key, true); }

Bytes GameServerStandIn::decipher(const Bytes& blocks, const std::uint8_t* key) {
  return cipherCopy(blocks, key, false);
}

void GameServerStandIn::queue(Connection& c, const std::uint8_t* data, std::size_t n) {
  c.output.insert(c.output.end(), data, data + n);
}

// Each packet is padded and enciphered by itself at the end of the output, so its first byte
// starts a block. 14 payload bytes fill 16 exactly, while 18 need 32. The payload must not point
// into c.output, because the resize may move that storage.
void GameServerStandIn::queuePacket(Connection& c, const std::uint8_t* payload, std::size_t n) {
  const std::size_t at = c.output.size();
  std::size_t total = n + 2;
  if (c.hasKey) total = (total + 15) & ~std::size_t(15);
  c.output.resize(at + total, 0);
  c.output[at] = static_cast<std::uint8_t>((total - 2) >> 8);
  c.output[at + 1] = static_cast<std::uint8_t>(total - 2);
  if (n > 0) std::memcpy(c.output.data() + at + 2, payload, n);
  if (c.hasKey) runCipher(c.encrypt, c.output.data() + at, total);
}

// Framed, and enciphered if the connection has a key at this moment; a later setKey does not
// change what is already queued. Without a connection record the packet is dropped.
void GameServerStandIn::sendPacket(const Bytes& payload) {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (Connection* c = current()) queuePacket(*c, payload.data(), payload.size());
  }
  wake();
}

// Sends the bytes as they are, with neither length nor cipher, so a test can send broken or
// partial frames.
void GameServerStandIn::sendRaw(const Bytes& bytes) {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (Connection* c = current()) queue(*c, bytes.data(), bytes.size());
  }
  wake();
}

// The wake makes the thread build a new poll set that asks for readable sockets again; otherwise
// it would notice only when its current poll times out.
void GameServerStandIn::resumeReading() {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Faults.stopReading = false;
  }
  wake();
}

void GameServerStandIn::release() {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Held = false;
  }
  wake();
}

// Closes without flushing. Unsent output stays in the record, and outside protocol mode it goes
// out on the next connection.
void GameServerStandIn::closeConnection() {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (Connection* c = current()) dropConnection(*c);
  }
  wake();
}

void GameServerStandIn::closeAllConnections() {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (const auto& c : m_Connections) {
      if (c->fd >= 0) dropConnection(*c);
    }
  }
  wake();
}

bool GameServerStandIn::hasConnection() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  Connection* c = current();
  return c && c->fd >= 0;
}

// Tells of a close or a read error on the client's side, not of closes made by this server. The
// next accepted connection resets it.
bool GameServerStandIn::peerClosed() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_PeerClosed;
}

std::size_t GameServerStandIn::bytesRead() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_BytesRead;
}

Bytes GameServerStandIn::rawReceived() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Raw;
}

std::size_t GameServerStandIn::packetCount() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_PacketEnds.size();
}

// Payloads lie end to end in m_PacketBytes, and m_PacketEnds holds where each stops: ends 5, 5, 12
// give packets of 5, 0 and 7 bytes. Payloads are stored deciphered, including any zero padding.
std::vector<Bytes> GameServerStandIn::packets() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  std::vector<Bytes> out;
  std::size_t begin = 0;
  for (std::size_t end : m_PacketEnds) {
    out.emplace_back(m_PacketBytes.begin() + static_cast<long>(begin), m_PacketBytes.begin() + static_cast<long>(end));
    begin = end;
  }
  return out;
}

// Includes connections that were accepted and closed at once because the table was full.
std::size_t GameServerStandIn::connectionsAccepted() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Accepted;
}

std::size_t GameServerStandIn::openConnections() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  std::size_t n = 0;
  for (const auto& c : m_Connections) n += c->fd >= 0 ? 1 : 0;
  return n;
}

// Each getter made here takes the mutex and returns a copy of one count, so a test may call it
// while the server runs.
#define RV_STANDIN_COUNTER(name, member)          \
  std::size_t GameServerStandIn::name() {         \
    std::lock_guard<std::mutex> lock(m_Mutex);    \
    return member;                                \
  }
RV_STANDIN_COUNTER(handshakes, m_Handshakes)
RV_STANDIN_COUNTER(keepAlives, m_KeepAlives)
RV_STANDIN_COUNTER(disconnects, m_Disconnects)
RV_STANDIN_COUNTER(starts, m_Starts)
RV_STANDIN_COUNTER(requests, m_Requests)
RV_STANDIN_COUNTER(finishes, m_Finishes)
RV_STANDIN_COUNTER(scoresHeld, m_Scores.size())
RV_STANDIN_COUNTER(friendUpdates, m_FriendUpdates)
#undef RV_STANDIN_COUNTER

std::vector<std::pair<std::string, std::string>> GameServerStandIn::logins() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Logins;
}

std::vector<std::string> GameServerStandIn::sessionKeys() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_SessionKeys;
}

// 0 means a name that has not logged in; ids given out by the handshake start at 300.
std::uint32_t GameServerStandIn::userId(const std::string& name) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  auto found = m_UserIds.find(name);
  return found == m_UserIds.end() ? 0 : found->second;
}

// Scores are keyed by board and user, so this is the number of boards on which the user holds a
// score.
std::size_t GameServerStandIn::scoresOf(std::uint32_t user) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  std::size_t n = 0;
  for (const auto& entry : m_Scores) n += entry.first.second == user ? 1 : 0;
  return n;
}

std::vector<GameServerStandIn::Row> GameServerStandIn::topRows(std::uint32_t board, std::uint32_t start,
                                                               std::uint32_t count) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  std::vector<Row> all = ranked(board);
  std::vector<Row> out;
  for (const Row& row : all) {
    // Start 3 with count 2 gives ranks 3 and 4. Ranks begin at 1, so a start of 0 is the same as
    // 1.
    if (row.rank >= std::max<std::uint32_t>(start, 1) && out.size() < count) out.push_back(row);
  }
  return out;
}

// Sets the score even when it is lower than the one held, unlike a submitted score, and leaves the
// extra data alone. The name is known for rows but not to userId, which knows logins only.
void GameServerStandIn::addScore(std::uint32_t board, std::uint32_t userId, const std::string& name,
                                 std::uint64_t score) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_UserNames[userId] = name;
  m_Scores[{board, userId}].score = score;
}

std::vector<GameServerStandIn::Submission> GameServerStandIn::submissions() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Submissions;
}

std::vector<std::string> GameServerStandIn::friendsOf(std::uint32_t user) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  auto found = m_Friends.find(user);
  return found == m_Friends.end() ? std::vector<std::string>() : found->second;
}

// Takes no lock because its callers already hold the mutex.
std::vector<GameServerStandIn::Row> GameServerStandIn::ranked(std::uint32_t board) {
  std::vector<Row> rows;
  for (const auto& [key, value] : m_Scores) {
    if (key.first != board) continue;
    Row row;
    row.userId = key.second;
    row.name = m_UserNames[key.second];
    row.score = value.score;
    row.extra = value.extra;
    rows.push_back(row);
  }
  // Highest score first, and on a tie the lower user id. The order is therefore fixed and no rank
  // is shared: two scores of 500 get ranks 1 and 2.
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return a.score != b.score ? a.score > b.score : a.userId < b.userId;
  });
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].rank = static_cast<std::uint32_t>(i + 1);
  return rows;
}

// Only closes the socket and marks the record. The record has to stay, since callers further up
// still hold a reference to it; dropClosed erases it at the start of a later round.
void GameServerStandIn::dropConnection(Connection& c) {
  if (c.fd >= 0) close(c.fd);
  c.fd = -1;
}

void GameServerStandIn::dropClosed() {
  // Outside protocol mode the single record is kept, because accepting and queueing rely on it
  // being there.
  if (!m_Faults.protocol) return;
  m_Connections.erase(std::remove_if(m_Connections.begin(), m_Connections.end(),
                                     [](const std::unique_ptr<Connection>& c) { return c->fd < 0; }),
                      m_Connections.end());
}

void GameServerStandIn::acceptConnection() {
  const int fd = accept4(m_Listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  // Leaves m_Accepted unchanged, which is how run learns that no client is waiting.
  if (fd < 0) return;
  const int one = 1;
  // Turns off Nagle's algorithm, so small replies and single paced bytes leave at once.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  m_PeerClosed = false;
  ++m_Accepted;
  if (!m_Faults.protocol) {
    // A newer connection replaces the older.
    Connection& c = *m_Connections.back();
    dropConnection(c);
    c.fd = fd;
    // Half a packet from the previous client must not be joined to the new client's bytes. Queued
    // output and the cipher are kept.
    c.pending.clear();
    c.pendingPlain = 0;
    return;
  }
  // The poll arrays in run and hasWork are sized by this limit. Dropped records still count until
  // dropClosed has erased them.
  if (m_Connections.size() >= kMaxConnections) {
    close(fd);
    return;
  }
  auto c = std::make_unique<Connection>();
  c->fd = fd;
  c->pending.reserve(kProtocolReserve);
  c->output.reserve(kProtocolReserve);
  m_Connections.push_back(std::move(c));
}

void GameServerStandIn::readConnection(Connection& c) {
  std::uint8_t chunk[65536];
  std::size_t room = sizeof(chunk);
  if (m_Faults.closeAfterBytes >= 0) {
    // Reads no further than the limit, so m_BytesRead cannot pass it and the difference cannot
    // wrap: limit 100 with 70 read leaves room for 30. The count runs over all connections of a
    // start.
    const std::size_t left = static_cast<std::size_t>(m_Faults.closeAfterBytes) - m_BytesRead;
    if (left < room) room = left;
  }
  const ssize_t n = room > 0 ? recv(c.fd, chunk, room, 0) : 0;
  // Zero bytes mean that the client closed only if some were asked for. With no room left nothing
  // was received, and the check at the end drops the connection instead.
  if (n == 0 && room > 0) {
    m_PeerClosed = true;
    dropConnection(c);
    return;
  }
  if (n < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      m_PeerClosed = true;
      dropConnection(c);
    }
    return;
  }
  m_BytesRead += static_cast<std::size_t>(n);
  // Keeps the bytes as they came over the wire; the copy in pending is deciphered in place.
  m_Raw.insert(m_Raw.end(), chunk, chunk + n);
  c.pending.insert(c.pending.end(), chunk, chunk + n);
  decodePackets(c);
  if (m_Faults.closeAfterBytes >= 0 && m_BytesRead >= static_cast<std::size_t>(m_Faults.closeAfterBytes)) {
    dropConnection(c);
  }
}

// Cuts complete packets off the front of pending. Bytes before pendingPlain are readable, those
// after it are still enciphered, and taken counts what has been used up. An incomplete packet
// stays for the next read.
void GameServerStandIn::decodePackets(Connection& c) {
  std::size_t taken = 0;
  for (;;) {
    if (c.hasKey) {
      // Only whole blocks can be deciphered: of 40 pending bytes 32 are done now and 8 wait for
      // more. The mark keeps a block from being deciphered twice.
      const std::size_t whole = c.pending.size() & ~std::size_t(15);
      if (whole > c.pendingPlain) {
        runCipher(c.decrypt, c.pending.data() + c.pendingPlain, whole - c.pendingPlain);
        c.pendingPlain = whole;
      }
    } else {
      c.pendingPlain = c.pending.size();
    }
    if (c.pendingPlain - taken < 2) break;
    // Big-endian and without the two length bytes themselves: 01 2C means 300, so 302 bytes must
    // be there.
    const std::size_t length = (std::size_t(c.pending[taken]) << 8) | c.pending[taken + 1];
    if (c.pendingPlain - taken < length + 2) break;
    // Points into pending, which must therefore stay unchanged until the erase after the loop.
    // Replies go to output, so they do not disturb it.
    const std::uint8_t* payload = c.pending.data() + taken + 2;
    m_PacketBytes.insert(m_PacketBytes.end(), payload, payload + length);
    m_PacketEnds.push_back(m_PacketBytes.size());
    taken += length + 2;
    if (m_Faults.echo) queuePacket(c, payload, length);
    // A packet may switch the connection's cipher (the handshake does):
    // what follows it is deciphered with the new key.
    if (m_Faults.protocol) {
      const bool hadKey = c.hasKey;
      onPacket(c, payload, length);
      // The handler may have dropped the connection; packets behind this one are then not handled.
      if (c.fd < 0) break;
      if (c.hasKey && !hadKey) c.pendingPlain = taken;
    }
  }
  if (taken > 0) {
    c.pending.erase(c.pending.begin(), c.pending.begin() + static_cast<long>(taken));
    c.pendingPlain -= std::min(taken, c.pendingPlain);
  }
}

// Until a handshake has succeeded, anything but a handshake is ignored without a reply. A
// disconnect message is only counted; the socket stays open until the client closes it.
void GameServerStandIn::onPacket(Connection& c, const std::uint8_t* payload, std::size_t n) {
  if (n == 0) return;
  if (!c.loggedIn) {
    if (payload[0] == 85 && n >= 2 && payload[1] == 0) onHandshake(c, payload, n);
    return;
  }
  if (payload[0] == 85 && n >= 2) {
    if (payload[1] == 2) ++m_KeepAlives;
    if (payload[1] == 3) ++m_Disconnects;
  } else if (payload[0] == 84) {
    onTransaction(c, payload, n);
  }
}

void GameServerStandIn::onHandshake(Connection& c, const std::uint8_t* payload, std::size_t n) {
  Reader in{payload + 2, payload + n};
  in.read(1);  // 3
  const std::string user = in.string();
  in.string();  // the game
  const std::string loginKey = in.string();
  // A truncated handshake gets no reply and is not counted.
  if (!in.ok) return;
  ++m_Handshakes;
  m_Logins.emplace_back(user, loginKey);
  // A name keeps its id when it logs in again. New names get 300, 301 and so on, in order of their
  // first login.
  auto found = m_UserIds.find(user);
  if (found == m_UserIds.end()) {
    const std::uint32_t id = static_cast<std::uint32_t>(300 + m_UserIds.size());
    found = m_UserIds.emplace(user, id).first;
    m_UserNames[id] = user;
  }
  static const char kCharacters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string key;
  for (int i = 0; i < m_Faults.keyLength; ++i) {
    // A fixed arithmetic generator, so the keys follow a repeatable sequence. The higher bits are
    // used because the lowest ones of such a generator repeat quickly.
    m_KeySeed = m_KeySeed * 1664525u + 1013904223u;
    key.push_back(kCharacters[(m_KeySeed >> 16) % 62]);
  }
  if (m_Faults.badKeyCharacter && !key.empty()) key[key.size() / 2] = '-';
  m_SessionKeys.push_back(key);

  Bytes reply{85, static_cast<std::uint8_t>(m_Faults.replyCode)};
  // Two bytes stand where the four-byte user id belongs, so the reply ends inside that field.
  if (m_Faults.cutReply) {
    reply.push_back(0);
    reply.push_back(0);
    queuePacket(c, reply);
    return;
  }
  putU32(reply, found->second);
  reply.push_back(static_cast<std::uint8_t>(key.size()));
  reply.insert(reply.end(), key.begin(), key.end());
  // Has to be queued before setKey below: the client needs this reply in the clear to learn the
  // key.
  queuePacket(c, reply);
  const bool valid = m_Faults.replyCode < 2 && key.size() == 32 && !m_Faults.badKeyCharacter;
  // After a refused or damaged reply the connection stays open but not logged in, so further
  // transactions on it are ignored.
  if (!valid) return;
  std::uint8_t aes[16];
  // Only the first 16 of the 32 characters form the cipher key, one byte each: "3f" gives the
  // bytes 3 and 15.
  for (int i = 0; i < 16; ++i) aes[i] = static_cast<std::uint8_t>(keyValue(key[static_cast<std::size_t>(i)]));
  c.setKey(aes);
  c.loggedIn = true;
  c.user = user;
  c.userId = found->second;
}

void GameServerStandIn::onTransaction(Connection& c, const std::uint8_t* payload, std::size_t n) {
  if (n < 2) return;
  const std::uint8_t command = payload[1];
  if (command == 0) {
    ++m_Starts;
    // Happens once per start, so a client that tries again gets its answer.
    if (m_Faults.dropStartReply && !m_DroppedStart) {
      m_DroppedStart = true;
      dropConnection(c);
      return;
    }
    Bytes reply{84, 0};
    const std::uint64_t id1 = m_NextId++;
    putU64(reply, id1);
    // The second id follows from the first: 1 gives 7936, 2 gives 15855.
    putU64(reply, id1 * 7919 + 17);
    queuePacket(c, reply);
    // Closing here would lose the reply just queued; writeConnection closes once the output has
    // gone out.
    if (m_Faults.closeAfterStartReply) c.closeWhenSent = true;
    return;
  }
  if (command == 2) {
    ++m_Finishes;
    return;
  }
  // A request has two type bytes, two ids of 8 bytes and one more byte before the scoreboard part
  // at offset 19. Shorter ones are ignored and not counted.
  if (command != 1 || n < 19) return;
  ++m_Requests;
  // The mark belongs to the connection, so a client that reconnects is on its first request again
  // and is dropped again.
  const bool first = !c.requested;
  c.requested = true;
  const bool listed = std::find(m_Faults.closeMidRequestFor.begin(), m_Faults.closeMidRequestFor.end(), c.user) !=
                      m_Faults.closeMidRequestFor.end();
  if (first && (m_Faults.closeMidRequest || listed)) {
    dropConnection(c);
    return;
  }
  Reader ids{payload + 2, payload + 18};
  const std::uint64_t id1 = ids.read(8);
  const std::uint64_t id2 = ids.read(8);
  // Runs before the result code is added, so a submitted score is kept even when requestResult
  // reports a failure.
  const Bytes answer = serveScoreboard(payload + 19, n - 19);
  // An extra reply goes ahead of the right one, with the lowest bit of the second id flipped: 7936
  // becomes 7937.
  if (m_Faults.wrongId2) {
    Bytes wrong{84, 1};
    putU64(wrong, id1);
    putU64(wrong, id2 ^ 1);
    wrong.push_back(static_cast<std::uint8_t>(-5));
    queuePacket(c, wrong);
  }
  Bytes reply{84, 1};
  putU64(reply, id1);
  putU64(reply, id2);
  reply.push_back(static_cast<std::uint8_t>(m_Faults.requestResult));
  reply.insert(reply.end(), answer.begin(), answer.end());
  queuePacket(c, reply);
}

// Types 0 and 1 store something and answer with no bytes; the others answer with a row count and
// rows. A request cut short gets an empty answer and stores nothing.
Bytes GameServerStandIn::serveScoreboard(const std::uint8_t* request, std::size_t n) {
  Reader in{request, request + n};
  in.read(1);  // 1
  const int type = static_cast<int>(in.read(1));
  Bytes out;
  if (type == 0) {
    const std::uint32_t user = static_cast<std::uint32_t>(in.read(4));
    const int count = static_cast<int>(in.read(1));
    std::vector<std::string> names;
    for (int i = 0; i < count && in.ok; ++i) names.push_back(in.string());
    if (in.ok) {
      m_Friends[user] = names;
      ++m_FriendUpdates;
    }
    return out;
  }
  if (type == 1) {
    const std::uint32_t board = static_cast<std::uint32_t>(in.read(4));
    const std::uint32_t user = static_cast<std::uint32_t>(in.read(4));
    const std::uint64_t score = in.read(8);
    const std::size_t length = static_cast<std::size_t>(in.read(1));
    if (!in.ok || static_cast<std::size_t>(in.end - in.p) < length) return out;
    m_Submissions.push_back({board, user, score});
    Score& held = m_Scores[{board, user}];
    // Each complete submission is listed, but a lower score leaves the held one in place. An equal
    // score replaces the extra data.
    if (score >= held.score) {
      held.score = score;
      held.extra.assign(in.p, in.p + length);
    }
    return out;
  }
  const std::uint32_t board = static_cast<std::uint32_t>(in.read(4));
  const std::uint32_t second = static_cast<std::uint32_t>(in.read(4));  // start (2) or user
  // Type 3 carries no count; reading one would run past the end and fail the request.
  const std::uint32_t count = type == 3 ? 1 : static_cast<std::uint32_t>(in.read(4));
  if (!in.ok) return out;
  const std::vector<Row> all = ranked(board);
  std::vector<Row> rows;
  auto rankOf = [&](std::uint32_t user) -> std::uint32_t {
    for (const Row& row : all) {
      if (row.userId == user) return row.rank;
    }
    return 0;
  };
  if (type == 2) {
    for (const Row& row : all) {
      if (row.rank >= std::max<std::uint32_t>(second, 1) && rows.size() < count) rows.push_back(row);
    }
  } else if (type == 3) {
    for (const Row& row : all) {
      if (row.userId == second) rows.push_back(row);
    }
  } else if (type == 4) {
    const std::vector<std::string>& names = m_Friends[second];
    for (const Row& row : all) {
      // Friends are stored as names, so rows are matched by name. The user's own row is included
      // too.
      const bool isFriend = std::find(names.begin(), names.end(), row.name) != names.end();
      if ((row.userId == second || isFriend) && rows.size() < count) rows.push_back(row);
    }
  } else if (type == 5) {
    const std::uint32_t rank = rankOf(second);
    // Puts the user near the middle: rank 20 with count 10 starts at 15 and gives 15 to 24, while
    // rank 3 starts at 1. A user without a score has rank 0 and gets no rows.
    const std::uint32_t from = rank > count / 2 ? rank - count / 2 : 1;
    for (const Row& row : all) {
      if (rank != 0 && row.rank >= from && rows.size() < count) rows.push_back(row);
    }
  }
  // The row count has to fit into one byte.
  if (rows.size() > 255) rows.resize(255);
  // With extraRows the count promises two rows more than follow: 3 rows are announced as 5.
  out.push_back(static_cast<std::uint8_t>(rows.size() + (m_Faults.extraRows ? 2 : 0)));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    putU32(out, row.rank);
    putU32(out, row.userId);
    out.push_back(static_cast<std::uint8_t>(row.name.size()));
    out.insert(out.end(), row.name.begin(), row.name.end());
    putU64(out, row.score);
    if (m_Faults.cutRow == static_cast<int>(i)) {
      // Its extra data announced, but cut away: the next row follows.
      out.push_back(60);
    } else if (m_Faults.longExtra && i == 0) {
      out.push_back(200);
      for (int k = 0; k < 200; ++k) out.push_back(static_cast<std::uint8_t>(k));
    } else {
      out.push_back(static_cast<std::uint8_t>(row.extra.size()));
      out.insert(out.end(), row.extra.begin(), row.extra.end());
    }
  }
  return out;
}

// Called for each open connection in a round without asking whether it is writable, so replies to
// what was just read leave in the same round. A full socket just means trying again later.
void GameServerStandIn::writeConnection(Connection& c) {
  std::size_t n = c.output.size() - c.outputSent;
  if (n == 0 || m_Held) return;
  if (m_Faults.trickleMs > 0) {
    const long long now = nowMs();
    // The next due time is shared by all connections, so trickling sends one byte per interval in
    // total.
    if (now < m_NextTrickleMs) return;
    m_NextTrickleMs = now + m_Faults.trickleMs;
    n = 1;
  } else if (m_Faults.byteByByte) {
    n = 1;
  }
  // MSG_NOSIGNAL turns a write to a closed peer into an error; otherwise SIGPIPE could end the
  // whole test process.
  const ssize_t sent = send(c.fd, c.output.data() + c.outputSent, n, MSG_NOSIGNAL);
  if (sent < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK) dropConnection(c);
    return;
  }
  c.outputSent += static_cast<std::size_t>(sent);
  m_BytesSent += static_cast<std::size_t>(sent);
  // A partial send only moves outputSent on. The buffer is emptied once all of it is out, and
  // clear keeps the reserved storage.
  if (c.outputSent == c.output.size()) {
    c.output.clear();
    c.outputSent = 0;
    if (c.closeWhenSent) dropConnection(c);
  }
}

// Each round builds the poll set under the lock, polls without it so that tests can get in, then
// acts under the lock again. Slot 0 is the wake pipe, slot 1 the listening socket, and connections
// follow, with owners in step. The owner pointers stay valid across the poll because records are
// erased only by this thread or after it has been joined.
void GameServerStandIn::run() {
  pollfd fds[kMaxConnections + 2];
  Connection* owners[kMaxConnections + 2];
  for (;;) {
    nfds_t count = 0;
    int timeoutMs = 50;
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      if (m_Stopping) return;
      dropClosed();
      fds[count] = {m_Wake[0], POLLIN, 0};
      owners[count++] = nullptr;
      // poll skips a negative descriptor, so the slot numbers stay the same when nothing is to be
      // accepted.
      fds[count] = {m_Faults.neverAccept ? -1 : m_Listen, POLLIN, 0};
      owners[count++] = nullptr;
      for (const auto& c : m_Connections) {
        if (c->fd < 0) continue;
        short events = 0;
        if (!m_Faults.stopReading) events |= POLLIN;
        const bool output = c->output.size() > c->outputSent && !m_Held;
        if (output) events |= POLLOUT;
        // Paced output needs frequent rounds; otherwise 50 ms is enough, since changes come with a
        // wake.
        if (output && (m_Faults.trickleMs > 0 || m_Faults.byteByByte)) timeoutMs = 1;
        fds[count] = {c->fd, events, 0};
        owners[count++] = c.get();
      }
    }
    poll(fds, count, timeoutMs);
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Stopping) return;
    if (fds[0].revents & POLLIN) {
      char drain[64];
      while (read(m_Wake[0], drain, sizeof(drain)) > 0) {
      }
    }
    // Connections accepted now are polled from the next round on.
    for (nfds_t i = 2; i < count; ++i) {
      Connection& c = *owners[i];
      // A test may have closed this connection during the poll. The events belong to the
      // descriptor that was polled, so they are not used for another one.
      if (c.fd < 0 || c.fd != fds[i].fd) continue;
      if (!m_Faults.stopReading && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) readConnection(c);
      if (c.fd >= 0) writeConnection(c);
    }
    // Comes after the reads, so outside protocol mode the old connection gets a read before a
    // newer one replaces it. At most 16 clients are taken per round.
    if (fds[1].revents & POLLIN) {
      for (int k = 0; k < 16; ++k) {
        const std::size_t before = m_Accepted;
        acceptConnection();
        if (m_Accepted == before) break;
      }
    }
    // Counted under the lock once the round's work is finished; settle waits for this number to
    // change.
    ++m_Rounds;
    m_RoundDone.notify_all();
  }
}

}  // namespace rvtest
