#pragma once
// The stand-in data-package server (tests/support/pts_server.py) run from a
// test: started on 127.0.0.1 with a port of the system's choice, switched
// between replies with set(), asked for the requests it saw, and stopped
// when the object goes (it also ends by itself when the test process dies,
// with its standard input).
//
//   rvtest::PtsServer server({"--package", packagePath, "--version", "5"});
//   server.set(R"({"close_after": 20})");
//   ...run a download against server.url()...
//   EXPECT_EQ(server.requests().back().offset, 1000);
//
// A wait on the server blocks on its output with no time limit (CTest's
// time-out ends a hang); a server that ends instead of answering fails the
// test.
#include <string>
#include <vector>

namespace rvtest {

struct PtsRequest {
  std::string method;
  std::string path;
  std::string type;  // Content-Type
  long long version = -1;
  long long offset = -1;
  bool valid = false;     // the four body lines and the header as expected
  bool hasRange = false;  // a Range header came with it
};

class PtsServer {
 public:
  // Extra command-line arguments of pts_server.py ("--tls", cert, key, ...).
  explicit PtsServer(const std::vector<std::string>& arguments = {});
  ~PtsServer();
  PtsServer(const PtsServer&) = delete;
  PtsServer& operator=(const PtsServer&) = delete;

  bool started() const { return m_port > 0; }
  int port() const { return m_port; }
  // "<scheme>://<host>:<port>/iOS_qom/PTSData/".
  std::string url(const std::string& scheme = "http", const std::string& host = "127.0.0.1") const;
  // Changes the reply ("set" with a JSON object); fails the test unless the
  // server says "ok".
  void set(const std::string& json);
  // The reply as at start, and no requests recorded.
  void reset();
  std::vector<PtsRequest> requests();

 private:
  std::string readLine();
  void command(const std::string& line);

  int m_pid = -1;
  int m_in = -1;   // the server's standard input
  int m_out = -1;  // its standard output
  int m_port = 0;
  std::string m_pending;
};

// Certificates made with `openssl req` in folder: a CA the tests trust
// (ca.pem), another CA (untrusted-ca.pem) with a certificate for
// 127.0.0.1 it signed (untrusted.pem, .key), and from the trusted CA one
// for 127.0.0.1 (server.pem, .key) and one for another host name
// (other-host.pem, .key). Fails the test when openssl fails.
struct TestCertificates {
  std::string ca, untrustedCa;
  std::string serverCert, serverKey;
  std::string untrustedCert, untrustedKey;
  std::string otherHostCert, otherHostKey;
};
TestCertificates makeTestCertificates(const std::string& folder);

}  // namespace rvtest
