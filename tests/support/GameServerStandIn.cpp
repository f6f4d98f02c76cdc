#include "support/GameServerStandIn.h"

#include <openssl/evp.h>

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

constexpr std::size_t kReserve = 8u << 20;

long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void setNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK); }

sockaddr_in loopback(unsigned short port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  return a;
}

EVP_CIPHER_CTX* makeCipher(const std::uint8_t* key, bool encrypt) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key, nullptr, encrypt ? 1 : 0);
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  return ctx;
}

void runCipher(void* ctx, std::uint8_t* data, std::size_t n) {
  int out = 0;
  if (n >= 16) EVP_CipherUpdate(static_cast<EVP_CIPHER_CTX*>(ctx), data, &out, data, static_cast<int>(n & ~15u));
}

void freeCipher(void*& ctx) {
  if (ctx) EVP_CIPHER_CTX_free(static_cast<EVP_CIPHER_CTX*>(ctx));
  ctx = nullptr;
}

Bytes cipherCopy(const Bytes& in, const std::uint8_t* key, bool encrypt) {
  Bytes out(in);
  void* ctx = makeCipher(key, encrypt);
  runCipher(ctx, out.data(), out.size());
  freeCipher(ctx);
  return out;
}

}  // namespace

GameServerStandIn::GameServerStandIn() = default;

GameServerStandIn::~GameServerStandIn() { stop(); }

PlatformLib::NetworkAddress GameServerStandIn::address() const {
  PlatformLib::NetworkAddress a;
  a.m_Address = htonl(INADDR_LOOPBACK);
  a.m_Port = htons(m_Port);
  return a;
}

PlatformLib::NetworkAddress GameServerStandIn::closedPortAddress() {
  // A port the system just handed out and nobody listens on any more.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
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

bool GameServerStandIn::start(const Faults& faults) {
  stop();
  m_Faults = faults;
  m_Stopping = false;
  m_PeerClosed = false;
  m_Held = faults.holdOutput;
  m_Accepted = m_BytesRead = m_OutputSent = m_PendingPlain = 0;
  m_Raw.clear();
  m_Pending.clear();
  m_PacketBytes.clear();
  m_PacketEnds.clear();
  m_Output.clear();
  m_Raw.reserve(kReserve);
  m_Pending.reserve(kReserve);
  m_PacketBytes.reserve(kReserve);
  m_PacketEnds.reserve(1u << 16);
  m_Output.reserve(kReserve);

  m_Listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_Listen < 0) return false;
  const int one = 1;
  setsockopt(m_Listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in a = loopback(0);
  if (bind(m_Listen, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) return false;
  socklen_t size = sizeof(a);
  getsockname(m_Listen, reinterpret_cast<sockaddr*>(&a), &size);
  m_Port = ntohs(a.sin_port);
  // Never accepting: a queue of length zero, filled by one connection of
  // our own, drops every further connection request.
  if (listen(m_Listen, faults.neverAccept ? 0 : 16) != 0) return false;
  setNonBlocking(m_Listen);
  if (faults.neverAccept) {
    m_Filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in to = loopback(m_Port);
    connect(m_Filler, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    pollfd p{m_Filler, POLLOUT, 0};
    if (poll(&p, 1, 2000) != 1) return false;
  }
  if (pipe2(m_Wake, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  m_Running = true;
  m_Thread = std::thread([this] { run(); });
  return true;
}

void GameServerStandIn::stop() {
  if (m_Thread.joinable()) {
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_Stopping = true;
    }
    wake();
    m_Thread.join();
  }
  m_Running = false;
  for (int* fd : {&m_Connection, &m_Listen, &m_Filler, &m_Wake[0], &m_Wake[1]}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  freeCipher(m_Encrypt);
  freeCipher(m_Decrypt);
  m_HasKey = false;
}

void GameServerStandIn::wake() {
  if (m_Wake[1] < 0) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(m_Wake[1], &byte, 1);
}

void GameServerStandIn::setKey(const std::uint8_t* key) {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::memcpy(m_Key, key, 16);
    freeCipher(m_Encrypt);
    freeCipher(m_Decrypt);
    m_Encrypt = makeCipher(key, true);
    m_Decrypt = makeCipher(key, false);
    m_HasKey = true;
    m_PendingPlain = m_Pending.size();
  }
  wake();
}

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

void GameServerStandIn::encipherInPlace(std::uint8_t* data, std::size_t n) { runCipher(m_Encrypt, data, n); }
void GameServerStandIn::decipherInPlace(std::uint8_t* data, std::size_t n) { runCipher(m_Decrypt, data, n); }

void GameServerStandIn::queue(const std::uint8_t* data, std::size_t n) {
  m_Output.insert(m_Output.end(), data, data + n);
}

void GameServerStandIn::queuePacket(const std::uint8_t* payload, std::size_t n) {
  const std::size_t at = m_Output.size();
  std::size_t total = n + 2;
  if (m_HasKey) total = (total + 15) & ~std::size_t(15);
  m_Output.resize(at + total, 0);
  m_Output[at] = static_cast<std::uint8_t>((total - 2) >> 8);
  m_Output[at + 1] = static_cast<std::uint8_t>(total - 2);
  if (n > 0) std::memcpy(m_Output.data() + at + 2, payload, n);
  if (m_HasKey) encipherInPlace(m_Output.data() + at, total);
}

void GameServerStandIn::sendPacket(const Bytes& payload) {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    queuePacket(payload.data(), payload.size());
  }
  wake();
}

void GameServerStandIn::sendRaw(const Bytes& bytes) {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    queue(bytes.data(), bytes.size());
  }
  wake();
}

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

void GameServerStandIn::closeConnection() {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    dropConnection();
  }
  wake();
}

bool GameServerStandIn::hasConnection() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Connection >= 0;
}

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

std::size_t GameServerStandIn::connectionsAccepted() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Accepted;
}

void GameServerStandIn::dropConnection() {
  if (m_Connection >= 0) close(m_Connection);
  m_Connection = -1;
}

void GameServerStandIn::acceptConnection() {
  const int fd = accept4(m_Listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return;
  dropConnection();
  m_Connection = fd;
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  m_PeerClosed = false;
  m_Pending.clear();
  m_PendingPlain = 0;
  ++m_Accepted;
}

void GameServerStandIn::readConnection() {
  std::uint8_t chunk[65536];
  std::size_t room = sizeof(chunk);
  if (m_Faults.closeAfterBytes >= 0) {
    const std::size_t left = static_cast<std::size_t>(m_Faults.closeAfterBytes) - m_BytesRead;
    if (left < room) room = left;
  }
  const ssize_t n = room > 0 ? recv(m_Connection, chunk, room, 0) : 0;
  if (n == 0 && room > 0) {
    m_PeerClosed = true;
    dropConnection();
    return;
  }
  if (n < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      m_PeerClosed = true;
      dropConnection();
    }
    return;
  }
  m_BytesRead += static_cast<std::size_t>(n);
  m_Raw.insert(m_Raw.end(), chunk, chunk + n);
  m_Pending.insert(m_Pending.end(), chunk, chunk + n);
  decodePackets();
  if (m_Faults.closeAfterBytes >= 0 && m_BytesRead >= static_cast<std::size_t>(m_Faults.closeAfterBytes)) {
    dropConnection();
  }
}

void GameServerStandIn::decodePackets() {
  if (m_HasKey) {
    const std::size_t whole = m_Pending.size() & ~std::size_t(15);
    if (whole > m_PendingPlain) {
      decipherInPlace(m_Pending.data() + m_PendingPlain, whole - m_PendingPlain);
      m_PendingPlain = whole;
    }
  } else {
    m_PendingPlain = m_Pending.size();
  }
  std::size_t taken = 0;
  while (m_PendingPlain - taken >= 2) {
    const std::size_t length = (std::size_t(m_Pending[taken]) << 8) | m_Pending[taken + 1];
    if (m_PendingPlain - taken < length + 2) break;
    const std::uint8_t* payload = m_Pending.data() + taken + 2;
    m_PacketBytes.insert(m_PacketBytes.end(), payload, payload + length);
    m_PacketEnds.push_back(m_PacketBytes.size());
    if (m_Faults.echo) queuePacket(payload, length);
    taken += length + 2;
  }
  if (taken > 0) {
    m_Pending.erase(m_Pending.begin(), m_Pending.begin() + static_cast<long>(taken));
    m_PendingPlain -= taken;
  }
}

void GameServerStandIn::writeConnection() {
  std::size_t n = m_Output.size() - m_OutputSent;
  if (n == 0 || m_Held) return;
  if (m_Faults.trickleMs > 0) {
    const long long now = nowMs();
    if (now < m_NextTrickleMs) return;
    m_NextTrickleMs = now + m_Faults.trickleMs;
    n = 1;
  } else if (m_Faults.byteByByte) {
    n = 1;
  }
  const ssize_t sent = send(m_Connection, m_Output.data() + m_OutputSent, n, MSG_NOSIGNAL);
  if (sent < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK) dropConnection();
    return;
  }
  m_OutputSent += static_cast<std::size_t>(sent);
  if (m_OutputSent == m_Output.size()) {
    m_Output.clear();
    m_OutputSent = 0;
  }
}

void GameServerStandIn::run() {
  for (;;) {
    pollfd fds[3];
    int count = 0;
    int timeoutMs = 50;
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      if (m_Stopping) return;
      fds[count++] = {m_Wake[0], POLLIN, 0};
      fds[count++] = {m_Faults.neverAccept ? -1 : m_Listen, POLLIN, 0};
      short events = 0;
      if (!m_Faults.stopReading) events |= POLLIN;
      const bool output = m_Output.size() > m_OutputSent && !m_Held;
      if (output) events |= POLLOUT;
      if (output && (m_Faults.trickleMs > 0 || m_Faults.byteByByte)) timeoutMs = 1;
      fds[count++] = {m_Connection, events, 0};
    }
    poll(fds, static_cast<nfds_t>(count), timeoutMs);
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Stopping) return;
    if (fds[0].revents & POLLIN) {
      char drain[64];
      while (read(m_Wake[0], drain, sizeof(drain)) > 0) {
      }
    }
    if (fds[1].revents & POLLIN) acceptConnection();
    if (m_Connection >= 0 && m_Connection == fds[2].fd) {
      if (!m_Faults.stopReading && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) readConnection();
    }
    if (m_Connection >= 0) writeConnection();
  }
}

}  // namespace rvtest
