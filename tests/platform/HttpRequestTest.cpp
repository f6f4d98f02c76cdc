/*
 * Drives an HTTP POST client that is polled rather than waited on: post() starts a transfer, calls
 * of update() move it on, and a listener hears of data and of the end. The tests record these
 * callbacks and compare their counts, status and bytes with what a local server was told to send.
 * They cover which addresses are accepted, delivery, failure, cancelling, slow servers and TLS. A
 * server has to be started and given its reply before post(), and the callbacks arrive while the
 * test pumps updates.
 */
#include "platform/HttpRequest.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "support/Command.h"
#include "support/PtsServer.h"
#include "support/WaitUntil.h"

namespace {

using Rv::Platform::HttpRequest;
using Rv::Platform::HttpSettings;

// Final callbacks are counted, not just noted, so a second one would show as 2. A status of -1
// means that none has come, which differs from the 0 reported when no HTTP reply arrived.
struct Recorder : HttpRequest::Listener {
  std::string data;
  int chunks = 0;
  int finished = 0;
  int failed = 0;
  int status = -1;
  std::string reason;
  // Not owned. When set, the data callback cancels this request from inside the request's own
  // update().
  HttpRequest* cancelOnData = nullptr;

  void httpData(const u8* bytes, s32 size) override {
    // The length goes along because the data may hold zero bytes.
    data.append(reinterpret_cast<const char*>(bytes), size_t(size));
    ++chunks;
    // The chunk is recorded before the cancel, so the one that triggers it is still counted.
    if (cancelOnData) cancelOnData->cancel();
  }
  void httpFinished(s32 code) override {
    ++finished;
    status = code;
  }
  void httpFailed(const char* why, s32 code) override {
    ++failed;
    status = code;
    reason = why;
  }
};

const std::string kBody = "{\n\"version\": 3,\n\"offset\": 0\n}\n";

// The request gets the recorder by pointer, so the recorder must stay alive for as long as updates
// may report to it.
bool post(HttpRequest& request, const std::string& url, Recorder& recorder, const HttpSettings& settings = {}) {
  return request.post(url.c_str(), kBody.data(), s32(kBody.size()), "application/octet-stream", settings, &recorder);
}

// Updates until the transfer ends (a final callback), yielding between
// updates: no time limit of the test's own (the transfer's stall limit is
// libcurl's, and CTest's time-out ends a hang).
void pump(HttpRequest& request, Recorder& recorder) {
  // Both conditions are needed: a cancelled request goes inactive without a final callback, so
  // waiting for the counters alone would never end.
  rvtest::runUntil([&] { return !request.isActive() || recorder.finished + recorder.failed != 0; },
                   [&] { request.update(); });
}

// What the stand-in sends for a configuration text and a package from
// offset 0 (its "text" switch).
std::string reply(const std::string& text, const std::string& package) {
  // The reply is four fixed bytes, the text's length in four bytes, the text, then the package. A
  // text of 6 bytes and a package of 12 give 26 bytes.
  std::string bytes = "\x90\x39\x17\xAF";
  const u32 n = u32(text.size());
  // Lowest byte first: a length of 6 becomes 06 00 00 00.
  for (int i = 0; i < 4; ++i) bytes += char((n >> (8 * i)) & 0xFF);
  return bytes + text + package;
}

std::string packageFile(const std::string& folder, const std::string& bytes) {
  // The name is fixed, so a second call for the same folder replaces the first package.
  const std::string path = folder + "/package.bin";
  rvtest::writeFile(path, bytes);
  return path;
}

std::string somePackage(size_t size) {
  std::string bytes(size, '\0');
  // Starts 7, 138, 13. As 131 is odd, each run of 256 bytes holds every byte value once, zero
  // included, so cut-off strings and shifted data show up in a comparison.
  for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 131 + 7) & 0xFF);
  return bytes;
}

// A loopback port with nothing listening on it.
int closedPort() {
  // The socket is bound but never listens, and is closed before the port is returned, so a
  // connection to that port is refused.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, which asks the system to pick a free one.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // bind() does not write the chosen port into address, so getsockname() fetches it.
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  // Socket addresses hold the port in network byte order.
  return ntohs(address.sin_port);
}

TEST(HttpRequestRules, OnlyHttpsAndLoopbackHttpPass) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://packages.example.com/iOS_qom/PTSData/", true},
      {"https://192.0.2.1:8443/x", true},
      {"http://127.0.0.1:8080/iOS_qom/PTSData/", true},
      {"http://127.4.5.6/", true},
      {"http://localhost:1/", true},
      {"http://LOCALHOST/", true},
      {"http://[::1]:9000/", true},
      {"http://192.0.2.1/iOS_qom/PTSData/", false},
      {"http://packages.example.com/", false},
      {"http://128.0.0.1/", false},
      {"http://127.0.0.1.example.com/", false},
      {"http://[::ffff:127.0.0.1]/", false},
      {"http://[::2]/", false},
      {"ftp://127.0.0.1/", false},
      {"file:///etc/passwd", false},
      {"gopher://127.0.0.1/", false},
      {"127.0.0.1/no-scheme", false},
      {"", false},
      {"http://127.0.0.1/with space", false},
  };
  for (const Case& c : cases) {
    // A fresh string for each case, so a reason left from an earlier refusal cannot satisfy the
    // check.
    Rv::String reason;
    EXPECT_EQ(HttpRequest::isAllowedAddress(c.url, &reason), c.allowed) << c.url;
    if (!c.allowed) EXPECT_GT(reason.length(), 0) << c.url;
  }
}

TEST(HttpRequestRules, PlainHttpToAnotherMachineIsRefusedBeforeAnyConnection) {
  // The address is TEST-NET-1, which nothing answers; post() refuses it
  // itself and no transfer exists afterwards, so nothing can connect.
  HttpRequest request;
  Recorder recorder;
  // A refusal is told by the return value and error(), not through the listener, so the recorder's
  // counters must stay at 0 even after further updates.
  EXPECT_FALSE(post(request, "http://192.0.2.1:80/iOS_qom/PTSData/", recorder));
  EXPECT_FALSE(request.isActive());
  EXPECT_NE(std::string(request.error()).find("192.0.2.1"), std::string::npos) << request.error();
  for (int i = 0; i < 10; ++i) request.update();
  EXPECT_EQ(recorder.finished + recorder.failed + recorder.chunks, 0);
}

TEST(HttpRequestTransfer, PostsTheBodyAndHandsTheReplyOverInOrder) {
  const std::string folder = rvtest::testTempDir();
  const std::string package = somePackage(200000);  // several chunks
  const std::string text = "status = \"newVersion\"\n";
  rvtest::PtsServer server({"--package", packageFile(folder, package)});
  ASSERT_TRUE(server.started());
  // The same text as above, escaped once for JSON and once more for C++.
  server.set("{\"text\": \"status = \\\"newVersion\\\"\\n\"}");
  HttpRequest request;
  Recorder recorder;
  ASSERT_TRUE(post(request, server.url(), recorder)) << request.error();
  EXPECT_TRUE(request.isActive());
  pump(request, recorder);
  EXPECT_EQ(recorder.finished, 1) << recorder.reason;
  EXPECT_EQ(recorder.failed, 0);
  EXPECT_EQ(recorder.status, 200);
  EXPECT_EQ(request.status(), 200);
  EXPECT_GT(recorder.chunks, 1);
  // Compared inside EXPECT_TRUE so that a failure prints the size instead of 200000 bytes of data.
  EXPECT_TRUE(recorder.data == reply(text, package)) << recorder.data.size() << " bytes";
  EXPECT_FALSE(request.isActive());
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/iOS_qom/PTSData/");
  EXPECT_EQ(requests[0].type, "application/octet-stream");
  EXPECT_TRUE(requests[0].valid);
  EXPECT_FALSE(requests[0].hasRange);
}

TEST(HttpRequestTransfer, FailuresEndWithOneFailureAndNoErrorBody) {
  const std::string folder = rvtest::testTempDir();
  rvtest::PtsServer server({"--package", packageFile(folder, somePackage(5000))});
  ASSERT_TRUE(server.started());
  struct Case {
    const char* name;
    const char* settings;  // null: a closed port
    // The HTTP status if the reply got as far as one, otherwise 0.
    int status;
    // Whether data may have arrived before the failure. In the cut connection it has, with status
    // 200, so a listener can rely on the data only once httpFinished() comes.
    bool someData;
  } cases[] = {
      {"a server error with an HTML page", R"({"http_status": 500})", 500, false},
      {"a redirect, which is not followed", R"({"http_status": 302})", 302, false},
      {"the connection cut inside the reply", R"({"http_status": null, "close_after": 300})", 200, true},
      {"a refused connection", nullptr, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string url = server.url();
    if (c.settings)
      server.set(c.settings);
    else
      url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/";
    // A new request and recorder for each case, so the counts start from 0.
    HttpRequest request;
    Recorder recorder;
    ASSERT_TRUE(post(request, url, recorder)) << request.error();
    pump(request, recorder);
    EXPECT_EQ(recorder.failed, 1);
    EXPECT_EQ(recorder.finished, 0);
    EXPECT_EQ(recorder.status, c.status);
    EXPECT_FALSE(recorder.reason.empty());
    EXPECT_EQ(!recorder.data.empty(), c.someData) << recorder.data.size();
    if (c.someData) EXPECT_LE(recorder.data.size(), 300u);
  }
}

TEST(HttpRequestTransfer, CancellingInsideTheDataCallbackEndsEverything) {
  const std::string folder = rvtest::testTempDir();
  rvtest::PtsServer server({"--package", packageFile(folder, somePackage(100000))});
  ASSERT_TRUE(server.started());
  HttpRequest request;
  Recorder recorder;
  recorder.cancelOnData = &request;
  ASSERT_TRUE(post(request, server.url(), recorder));
  pump(request, recorder);
  EXPECT_FALSE(request.isActive());
  // Further updates give data still on its way a chance to arrive; none may reach the listener
  // after the cancel.
  for (int i = 0; i < 20; ++i) request.update();
  EXPECT_EQ(recorder.chunks, 1);
  // Cancelling is neither success nor failure: no final callback comes, and the caller has to know
  // that it cancelled.
  EXPECT_EQ(recorder.finished + recorder.failed, 0);
}

TEST(HttpRequestNeverBlocks, SilentAndTricklingServers) {
  const std::string folder = rvtest::testTempDir();
  // With the 6 bytes of text the reply has 26 bytes. At 50 ms each they take 1.3 seconds, longer
  // than the stall limit, yet that transfer must finish: the limit is about speed, not total time.
  const std::string package = somePackage(12);
  const std::string text = "v = 1\n";
  HttpSettings settings;
  settings.stallSeconds = 1;  // the product's limit is a minute
  {
    SCOPED_TRACE("a server that never answers");
    rvtest::PtsServer server({"--silent"});
    ASSERT_TRUE(server.started());
    HttpRequest request;
    Recorder recorder;
    ASSERT_TRUE(post(request, server.url(), recorder, settings));
    // Run back to back, these updates should be over long before the stall limit. If update()
    // waited for the server, the transfer could have ended by now and the next check would fail.
    for (int i = 0; i < 300; ++i) request.update();
    EXPECT_TRUE(request.isActive());
    EXPECT_EQ(recorder.finished + recorder.failed, 0);
    // libcurl averages the speed over the last five seconds, so the limit
    // of a second ends the transfer about six seconds after the request.
    pump(request, recorder);
    EXPECT_EQ(recorder.failed, 1);
    // The words come from libcurl's low-speed error, which tells a stall from other failures.
    EXPECT_NE(recorder.reason.find("too slow"), std::string::npos) << recorder.reason;
  }
  {
    SCOPED_TRACE("a server that sends a byte every 50 ms");
    rvtest::PtsServer server({"--package", packageFile(folder, package), "--trickle", "0.05"});
    ASSERT_TRUE(server.started());
    server.set("{\"text\": \"v = 1\\n\"}");
    HttpRequest request;
    Recorder recorder;
    ASSERT_TRUE(post(request, server.url(), recorder, settings));
    for (int i = 0; i < 300; ++i) request.update();
    EXPECT_TRUE(request.isActive());
    pump(request, recorder);
    EXPECT_EQ(recorder.finished, 1) << recorder.reason;
    EXPECT_TRUE(recorder.data == reply(text, package));
    // Several chunks for so short a reply show that bytes are handed over as they arrive, not
    // gathered until the end.
    EXPECT_GT(recorder.chunks, 5);
  }
}

TEST(HttpRequestTls, OnlyAVerifiedPeerIsHeard) {
  const std::string folder = rvtest::testTempDir();
  const rvtest::TestCertificates certificates = rvtest::makeTestCertificates(folder);
  const std::string package = packageFile(folder, somePackage(3000));
  struct Case {
    const char* name;
    // The server presents cert and key; ca is what the client checks them against. An empty ca
    // stands for the system's store.
    std::string cert, key, ca;
    bool ok;
  } cases[] = {
      {"a certificate from the configured CA", certificates.serverCert, certificates.serverKey, certificates.ca, true},
      {"a certificate from another CA", certificates.untrustedCert, certificates.untrustedKey, certificates.ca, false},
      {"a certificate for another host", certificates.otherHostCert, certificates.otherHostKey, certificates.ca, false},
      {"the system's store, which knows neither CA", certificates.serverCert, certificates.serverKey, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rvtest::PtsServer server({"--tls", c.cert, c.key, "--package", package});
    ASSERT_TRUE(server.started());
    HttpSettings settings;
    settings.caFile = Rv::String(c.ca.c_str());
    HttpRequest request;
    Recorder recorder;
    // post() succeeds even for the bad certificates, because the handshake happens later, during
    // the updates.
    ASSERT_TRUE(post(request, server.url("https"), recorder, settings)) << request.error();
    pump(request, recorder);
    EXPECT_EQ(recorder.finished, c.ok ? 1 : 0) << recorder.reason;
    EXPECT_EQ(recorder.failed, c.ok ? 0 : 1);
    EXPECT_EQ(recorder.data.empty(), !c.ok);
    // A rejected certificate ends the connection in the handshake, so the server never sees the
    // request or its body.
    EXPECT_EQ(server.requests().size(), c.ok ? 1u : 0u);
    if (!c.ok) EXPECT_NE(recorder.reason.find("SSL"), std::string::npos) << recorder.reason;
  }
}

}  // namespace
