/*
 * Turns the system's TCP calls into methods that answer with SR_ codes in place of errno. A client
 * calls Create, then Connect, then IsConnected until the answer is no longer SR_NotYet, and only
 * then sends and receives; a listening socket goes from Create to Bind to Listen. An m_Socket of
 * -1 marks a closed socket, which the transfer calls answer with SR_Closed. Create and IsConnected
 * call Close and IsReady while they hold m_Mutex, so that mutex has to let its owner lock it
 * again.
 */
#include "Process/PlatformLib/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace PlatformLib {

namespace {

// The result code of a failed call's errno. A peer that reset the
// connection or is gone while we send counts as closed by the peer.
int mapError(int error) {
  switch (error) {
    case 0:
    // A connect repeated on a socket that is already connected counts as success.
    case EISCONN: return SR_Ok;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Where both names have one value, a second case label for it would not compile.
    case EWOULDBLOCK:
#endif
    case EINPROGRESS: return SR_NotYet;
    // EMFILE is the process's own descriptor limit; the system-wide ENFILE falls through to
    // SR_Failed.
    case EMFILE: return SR_NoDescriptor;
    case ECONNRESET:
    case EPIPE: return SR_Closed;
    default: return SR_Failed;
  }
}

void logFailure(const char* call) { std::fprintf(stderr, "Socket: %s failed: %s\n", call, std::strerror(errno)); }

}  // namespace

void NetworkAddress::GetSockAddr(sockaddr_in& out) const {
  std::memset(&out, 0, sizeof(out));
  out.sin_family = AF_INET;
  // No byte swap here: both fields already hold network order, unlike the host-order port that
  // Bind takes.
  out.sin_addr.s_addr = m_Address;
  out.sin_port = m_Port;
}

int SocketBase::Create(bool blocking) {
  m_SingleSend = blocking;
  return SR_Ok;
}

Socket::~Socket() { Close(); }

// The mutex is held during the whole lookup, which can block, so other calls on this socket wait
// for it. getaddrinfo needs a terminated string, hence the local copy; a host of 256 bytes or more
// is refused, not cut.
int Socket::GetNetworkAdderss(const Rv::PureString& host, NetworkAddress& out) {
  Rv::MutexLock lock(m_Mutex);
  char name[256];
  const int length = host.isNull() || host.length() < 0 ? 0 : host.length();
  if (length >= static_cast<int>(sizeof(name))) return SR_Failed;
  if (length > 0) std::memcpy(name, host.data(), static_cast<std::size_t>(length));
  name[length] = '\0';
  char service[8];
  std::snprintf(service, sizeof(service), "%u", static_cast<unsigned>(out.m_Port));
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  const int status = getaddrinfo(name, service, &hints, &found);
  if (status != 0 || !found) {
    if (found) freeaddrinfo(found);
    // Only EAI_SYSTEM leaves the reason in errno. The line after it keeps a failed lookup from
    // answering SR_Ok when errno happens to map to that.
    const int code = status == EAI_SYSTEM ? mapError(errno) : SR_Failed;
    return code == SR_Ok ? SR_Failed : code;
  }
  if (found->ai_addr && found->ai_addrlen >= sizeof(sockaddr_in)) {
    sockaddr_in first;
    std::memcpy(&first, found->ai_addr, sizeof(first));
    out.m_Address = first.sin_addr.s_addr;
  }
  freeaddrinfo(found);
  return SR_Ok;
}

int Socket::Create(bool blocking) {
  Rv::MutexLock lock(m_Mutex);
  // A second Create must release the earlier descriptor first, or it would leak.
  Close();
  m_Socket = socket(AF_INET, SOCK_STREAM, 0);
  if (m_Socket < 0) {
    // The code is taken before logging, because fprintf may change errno.
    const int code = mapError(errno);
    logFailure("socket");
    m_Socket = -1;
    return code;
  }
  if (!blocking) {
    const int flags = fcntl(m_Socket, F_GETFL, 0);
    if (flags < 0 || fcntl(m_Socket, F_SETFL, flags | O_NONBLOCK) < 0) logFailure("fcntl");
  }
  const int one = 1;
  // Has to be set before Bind: it lets a port be bound again while old connections on it are still
  // in TIME_WAIT.
  if (setsockopt(m_Socket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one)) < 0) logFailure("setsockopt");
  return SR_Ok;
}

int Socket::Connect(const NetworkAddress& address) {
  Rv::MutexLock lock(m_Mutex);
  if (m_Socket < 0) return SR_Closed;
  sockaddr_in to;
  address.GetSockAddr(to);
  if (connect(m_Socket, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) == 0) return SR_Ok;
  // A non-blocking connect normally ends here with EINPROGRESS, which gives SR_NotYet. Calling
  // again while it runs gives EALREADY and so SR_Failed; follow the attempt with IsConnected
  // instead.
  return mapError(errno);
}

int Socket::IsConnected() {
  Rv::MutexLock lock(m_Mutex);
  if (m_Socket < 0) return SR_Failed;
  const int ready = IsReady(2);
  if (ready != SR_Ok) return ready;
  // Writable also means the attempt has failed: its error says which.
  int error = 0;
  socklen_t size = sizeof(error);
  // Reading SO_ERROR also clears it, so a later call finds 0 even after a failure; the peer check
  // below covers that case.
  if (getsockopt(m_Socket, SOL_SOCKET, SO_ERROR, &error, &size) < 0) return mapError(errno);
  if (error != 0) {
    const int code = mapError(error);
    // The attempt is over and has an error, so a code that would mean success or waiting becomes
    // SR_Failed.
    return code == SR_Ok || code == SR_NotYet ? SR_Failed : code;
  }
  // A failure already taken by an earlier call leaves no error, only a
  // socket without a peer.
  sockaddr_in peer;
  socklen_t peerSize = sizeof(peer);
  if (getpeername(m_Socket, reinterpret_cast<sockaddr*>(&peer), &peerSize) < 0) return SR_Failed;
  return SR_Ok;
}

int Socket::IsReady(int flags) {
  Rv::MutexLock lock(m_Mutex);
  if (m_Socket < 0) return SR_Failed;
  pollfd entry{};
  entry.fd = m_Socket;
  // Flags of 3 ask for both conditions, and then a socket that is only readable still gives
  // SR_NotYet below.
  entry.events = static_cast<short>(((flags & 1) ? POLLIN : 0) | ((flags & 2) ? POLLOUT : 0));
  const int n = poll(&entry, 1, 0);
  if (n < 0) return mapError(errno);
  if (n == 0) return SR_NotYet;
  if (entry.revents & POLLNVAL) return SR_Failed;
  // An error or a hang-up counts as ready, as it does for select.
  const bool readable = (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  // A hang-up alone makes the socket readable, so that recv can report the end, but not writable.
  const bool writable = (entry.revents & (POLLOUT | POLLERR)) != 0;
  if ((flags & 1) && !readable) return SR_NotYet;
  if ((flags & 2) && !writable) return SR_NotYet;
  return SR_Ok;
}

int Socket::Bind(unsigned short port) {
  Rv::MutexLock lock(m_Mutex);
  if (m_Socket < 0) return SR_Closed;
  sockaddr_in local;
  std::memset(&local, 0, sizeof(local));
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = htons(port);
  if (bind(m_Socket, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) == 0) return SR_Ok;
  return mapError(errno);
}

int Socket::Listen() {
  Rv::MutexLock lock(m_Mutex);
  if (m_Socket < 0) return SR_Closed;
  if (listen(m_Socket, 5) == 0) return SR_Ok;
  return mapError(errno);
}

int Socket::Send(char* data, int len, int& sent) {
  Rv::MutexLock lock(m_Mutex);
  sent = 0;
  if (m_Socket < 0) return SR_Closed;
  while (len > 0) {
    // MSG_NOSIGNAL turns the SIGPIPE of a vanished peer into EPIPE, which maps to SR_Closed.
    const ssize_t n = send(m_Socket, data + sent, static_cast<std::size_t>(len), MSG_NOSIGNAL);
    // sent keeps what earlier rounds of the loop passed on, so a caller has to look at it even
    // when the code is not SR_Ok.
    if (n < 0) return mapError(errno);
    if (n == 0) return SR_Ok;
    sent += static_cast<int>(n);
    len -= static_cast<int>(n);
    // With single-send set, 600 of 1000 bytes taken gives SR_Ok and sent = 600; the caller deals
    // with the other 400.
    if (m_SingleSend) break;
  }
  return SR_Ok;
}

int Socket::Receive(char* buf, int size, int& received) {
  Rv::MutexLock lock(m_Mutex);
  received = 0;
  if (m_Socket < 0) return SR_Closed;
  const ssize_t n = recv(m_Socket, buf, size > 0 ? static_cast<std::size_t>(size) : 0, 0);
  if (n < 0) return mapError(errno);
  // recv gives 0 when the peer has closed, but also when asked for 0 bytes, so size must be above
  // 0.
  if (n == 0) return SR_Closed;
  received = static_cast<int>(n);
  return SR_Ok;
}

int Socket::StartIOCompletionPortRead() { return SR_Ok; }

int Socket::FinishIOCompletionPortRead(char* buf, int size, int& received) {
  Rv::MutexLock lock(m_Mutex);
  received = 0;
  if (m_Socket < 0) return SR_Closed;
  const ssize_t n = recv(m_Socket, buf, size > 0 ? static_cast<std::size_t>(size) : 0, 0);
  // Unlike Receive, this gives SR_Failed even when no data is waiting, so call it only once the
  // socket is readable.
  if (n < 0) return SR_Failed;
  if (n == 0) return SR_Closed;
  received = static_cast<int>(n);
  // SR_NotYet here means only that nothing more is waiting; the bytes counted in received are
  // valid.
  return IsReady(1);
}

bool Socket::IsClosed() {
  Rv::MutexLock lock(m_Mutex);
  return m_Socket < 0;
}

void Socket::Close() {
  Rv::MutexLock lock(m_Mutex);
  if (m_Socket >= 0) close(m_Socket);
  // The system may hand the same descriptor number out again, so it is forgotten at once and a
  // second Close does nothing.
  m_Socket = -1;
}

}  // namespace PlatformLib
