/*
 * Runs pts_server.py as a child process and talks to it in lines of text over two pipes. The first
 * line it prints is its port, which url() puts into the addresses. After that set(), reset() and
 * requests() each send one command and read the whole answer before they return, so commands and
 * answers stay in step. Bytes read beyond the current line wait in m_pending for the next
 * readLine(). Apart from that, makeTestCertificates() builds certificates by running openssl
 * commands.
 */
#include "support/PtsServer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "support/Command.h"
#include "support/TestPaths.h"

extern char** environ;

namespace rvtest {

PtsServer::PtsServer(const std::vector<std::string>& arguments) {
  int toServer[2], fromServer[2];
  // Close-on-exec keeps the test's own pipe ends out of the child. If the server inherited the
  // write end of its own standard input, it would never see that input end.
  if (::pipe2(toServer, O_CLOEXEC) != 0 || ::pipe2(fromServer, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return;
  }
  const std::string script = std::string(RV_SOURCE_DIR) + "/tests/support/pts_server.py";
  std::vector<std::string> words = {"python3", script};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of words, so words must not change between here and the
  // spawn.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies made by dup2 do not carry the close-on-exec flag, so of the pipes only descriptors
  // 0 and 1 reach python3.
  posix_spawn_file_actions_adddup2(&actions, toServer[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromServer[1], 1);
  pid_t pid = -1;
  // Returns the error number itself instead of setting errno, hence strerror(spawned) below.
  const int spawned = posix_spawnp(&pid, "python3", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(toServer[0]);
  ::close(fromServer[1]);
  // The child's ends are closed here by now: with the write end of fromServer still open in this
  // process, a read would never report that the server ended. Both members are set before the
  // spawn is checked, so the destructor closes them after a failed start too.
  m_in = toServer[1];
  m_out = fromServer[0];
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start python3: " << std::strerror(spawned);
    return;
  }
  m_pid = pid;
  // Blocks until the server prints its port. Empty or non-numeric text gives 0, which started()
  // reports as false.
  const std::string first = readLine();
  m_port = std::atoi(first.c_str());
  EXPECT_GT(m_port, 0) << "pts_server.py did not print its port (got \"" << first << "\")";
}

PtsServer::~PtsServer() {
  if (m_in >= 0) {
    const char quit[] = "quit\n";
    (void)!::write(m_in, quit, sizeof quit - 1);
    ::close(m_in);
  }
  if (m_pid > 0) {
    // quit and the end of its standard input both end the server.
    int status = 0;
    ::waitpid(m_pid, &status, 0);
  }
  if (m_out >= 0) ::close(m_out);
}

std::string PtsServer::url(const std::string& scheme, const std::string& host) const {
  return scheme + "://" + host + ":" + std::to_string(m_port) + "/iOS_qom/PTSData/";
}

// Returns the next line without its newline. If one read brings "ok\n2\n", this call returns "ok"
// and the next returns "2" without reading again. On failure it returns an empty string after
// failing the test.
std::string PtsServer::readLine() {
  for (;;) {
    const size_t end = m_pending.find('\n');
    if (end != std::string::npos) {
      std::string line = m_pending.substr(0, end);
      m_pending.erase(0, end + 1);
      return line;
    }
    if (m_out < 0) {
      ADD_FAILURE() << "pts_server.py did not answer";
      return {};
    }
    char buffer[4096];
    ssize_t got = -1;
    do {
      got = ::read(m_out, buffer, sizeof buffer);
    } while (got < 0 && errno == EINTR);
    // Zero means the server closed its output; a negative count is a read error other than an
    // interrupted call, which the loop above repeats.
    if (got <= 0) {
      ADD_FAILURE() << "pts_server.py ended";
      return {};
    }
    m_pending.append(buffer, size_t(got));
  }
}

void PtsServer::command(const std::string& line) {
  const std::string text = line + "\n";
  if (m_in < 0 || ::write(m_in, text.data(), text.size()) != ssize_t(text.size()))
    ADD_FAILURE() << "cannot write to pts_server.py";
}

// json must not contain a newline, as that would end the command early.
void PtsServer::set(const std::string& json) {
  command("set " + json);
  EXPECT_EQ(readLine(), "ok") << "set " << json;
}

void PtsServer::reset() {
  command("reset");
  EXPECT_EQ(readLine(), "ok") << "reset";
}

std::vector<PtsRequest> PtsServer::requests() {
  command("requests");
  // The answer is a line with the count, then one line for each request. An empty answer counts as
  // 0 and gives an empty list.
  const int count = std::atoi(readLine().c_str());
  std::vector<PtsRequest> result;
  for (int i = 0; i < count; ++i) {
    std::istringstream fields(readLine());
    PtsRequest request;
    std::string field;
    while (fields >> field) {
      const size_t equals = field.find('=');
      // For "offset=1000" the key is "offset" and the value "1000". Without an equals sign the
      // whole field is the key and the value is empty. Unknown keys are ignored, and absent ones
      // leave the defaults of PtsRequest.
      const std::string key = field.substr(0, equals);
      const std::string value = equals == std::string::npos ? "" : field.substr(equals + 1);
      if (key == "method") request.method = value;
      if (key == "path") request.path = value;
      if (key == "type") request.type = value;
      if (key == "version") request.version = std::atoll(value.c_str());
      if (key == "offset") request.offset = std::atoll(value.c_str());
      if (key == "valid") request.valid = value == "1";
      if (key == "range") request.hasRange = value == "1";
    }
    result.push_back(request);
  }
  return result;
}

TestCertificates makeTestCertificates(const std::string& folder) {
  const std::string config = folder + "/openssl.cnf";
  writeFile(config,
            "[req]\ndistinguished_name = dn\nprompt = no\n[dn]\nCN = pinball test\n"
            "[ca]\nbasicConstraints = critical,CA:TRUE\nkeyUsage = critical,keyCertSign,cRLSign\n"
            "subjectKeyIdentifier = hash\n"
            "[leaf]\nbasicConstraints = critical,CA:FALSE\nkeyUsage = critical,digitalSignature\n"
            "extendedKeyUsage = serverAuth\nsubjectAltName = IP:127.0.0.1\nauthorityKeyIdentifier = keyid\n"
            "[other]\nbasicConstraints = critical,CA:FALSE\nkeyUsage = critical,digitalSignature\n"
            "extendedKeyUsage = serverAuth\nsubjectAltName = DNS:packages.other.test\n"
            "authorityKeyIdentifier = keyid\n");
  TestCertificates c;
  c.ca = folder + "/ca.pem";
  c.untrustedCa = folder + "/untrusted-ca.pem";
  c.serverCert = folder + "/server.pem";
  c.serverKey = folder + "/server.key";
  c.untrustedCert = folder + "/untrusted.pem";
  c.untrustedKey = folder + "/untrusted.key";
  c.otherHostCert = folder + "/other-host.pem";
  c.otherHostKey = folder + "/other-host.key";
  const std::string common = "openssl req -x509 -config " + shellQuote(config) +
                             " -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 ";
  // With an empty signer the certificate signs itself. Otherwise the signer's key is expected at
  // the certificate's path plus ".key", which is why the two CA keys are named that way.
  auto make = [&](const std::string& section, const std::string& subject, const std::string& cert,
                  const std::string& key, const std::string& signer) {
    std::string command = common + "-extensions " + section + " -subj " + shellQuote(subject) + " -keyout " +
                          shellQuote(key) + " -out " + shellQuote(cert);
    if (!signer.empty()) command += " -CA " + shellQuote(signer) + " -CAkey " + shellQuote(signer + ".key");
    std::string output;
    EXPECT_EQ(runCommand(command + " 2>&1", output), 0) << command << "\n" << output;
  };
  // Both CAs come first, because the later calls read their certificate and key files.
  make("ca", "/CN=Pinball test CA", c.ca, c.ca + ".key", "");
  make("ca", "/CN=Pinball other CA", c.untrustedCa, c.untrustedCa + ".key", "");
  make("leaf", "/CN=127.0.0.1", c.serverCert, c.serverKey, c.ca);
  // Same section and subject as the server certificate, so the signer is what sets it apart; the
  // next one keeps the signer and changes the host name.
  make("leaf", "/CN=127.0.0.1", c.untrustedCert, c.untrustedKey, c.untrustedCa);
  make("other", "/CN=packages.other.test", c.otherHostCert, c.otherHostKey, c.ca);
  return c;
}

}  // namespace rvtest
