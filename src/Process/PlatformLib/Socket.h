#pragma once
// Sockets of the online layer: an IPv4 address record and a thin TCP
// socket over the system's sockets that never blocks when created
// non-blocking. Every operation answers with one small vocabulary of result
// codes and takes the socket's own mutex for its whole duration:
//
//   0  success
//   2  not yet: the call would block, or the socket is not ready
//   3  no descriptor available
//   4  the socket is closed, or the peer closed it
//   5  any other failure
//
//   PlatformLib::RCOReference<PlatformLib::Socket> s(new PlatformLib::Socket());
//   s->Create(false);
//   s->Connect(address);            // 2: under way
//   while (s->IsConnected() == 2) { ...next update... }
//
// Sends never raise SIGPIPE: a peer that has gone away gives a result code.
// The descriptor is closed when the socket is destroyed.
#include "Process/PlatformLib/ReferenceCounting.h"

#include "rv/Mutex.h"
#include "rv/PureString.h"

#include <netinet/in.h>

namespace PlatformLib {

// Address and port exactly as they go into a sockaddr_in (network order).
struct NetworkAddress {
  unsigned int m_Address = 0;
  unsigned short m_Port = 0;

  // Zero-fills out, family AF_INET, address and port copied unchanged.
  void GetSockAddr(sockaddr_in& out) const;
};

// The result codes of every socket operation.
enum eSocketResult {
  SR_Ok = 0,
  SR_NotYet = 2,
  SR_NoDescriptor = 3,
  SR_Closed = 4,
  SR_Failed = 5,
};

class SocketBase : public ReferenceCountedObject {
 public:
  SocketBase() = default;
  ~SocketBase() override = default;

  virtual int GetNetworkAdderss(const Rv::PureString& host, NetworkAddress& out) = 0;
  // Stores the argument in single-send.
  virtual int Create(bool blocking);
  virtual int Connect(const NetworkAddress& address) = 0;
  virtual int IsConnected() = 0;
  virtual int Bind(unsigned short port) = 0;
  virtual int Listen() = 0;
  virtual int Send(char* data, int len, int& sent) = 0;
  virtual int Receive(char* buf, int size, int& received) = 0;
  virtual int StartIOCompletionPortRead() = 0;
  virtual int FinishIOCompletionPortRead(char* buf, int size, int& received) = 0;
  virtual bool IsClosed() = 0;
  virtual void Close() = 0;

 protected:
  Rv::Mutex m_Mutex;
  // When set, Send issues one send call and returns, whatever it sent.
  bool m_SingleSend = true;
  int m_Socket = -1;
};

class Socket : public SocketBase {
 public:
  Socket() = default;
  // Closes the descriptor.
  ~Socket() override;

  // Resolves host (IPv4, TCP) into out's address; out's port is kept and
  // given to the resolver as the service.
  int GetNetworkAdderss(const Rv::PureString& host, NetworkAddress& out) override;
  // An IPv4 TCP socket, non-blocking unless blocking is set, with
  // SO_REUSEADDR. Single-send stays as it was.
  int Create(bool blocking) override;
  // 0 when connected (or already), 2 while a non-blocking connect runs.
  int Connect(const NetworkAddress& address) override;
  // 2 until the socket is writable; then 0 when the connection is up, or
  // the code of the connection's failure (a refused connection is 5).
  int IsConnected() override;
  // Any local address, the port given in host order.
  int Bind(unsigned short port) override;
  // Backlog 5.
  int Listen() override;
  // sent = bytes the socket took.
  int Send(char* data, int len, int& sent) override;
  // One recv; a peer that closed gives 4.
  int Receive(char* buf, int size, int& received) override;
  int StartIOCompletionPortRead() override;
  // One recv, then whether more is waiting (IsReady(1)).
  int FinishIOCompletionPortRead(char* buf, int size, int& received) override;
  bool IsClosed() override;
  void Close() override;

  // Polls with a zero time-out: bit 0 asks for readability, bit 1 for
  // writability. 0 only when every asked-for condition holds, else 2.
  int IsReady(int flags);
};

}  // namespace PlatformLib
