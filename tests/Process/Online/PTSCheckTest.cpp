// The hourly check's process over HTTP against the stand-in package server
// (tests/support/pts_server.py): what it sends, what it installs, and that
// no update waits on the network.
#include "Process/AppleUpdatePTSDataProcess.h"
#include "Process/PTSDownloader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Process/OnlineLog.h"
#include "Process/OnlineSettings.h"
#include "Process/PlatformLib/DataBuffer.h"
#include "PtsCheckRig.h"
#include "support/Command.h"
#include "support/LogCapture.h"
#include "support/PtsDownloadSupport.h"
#include "support/PtsServer.h"

namespace {

using PlatformLib::RCOReference;
using rvtest::pts::exists;
using rvtest::pts::makePackage;

// Runs the data package check end to end: a local HTTP or HTTPS server offers a package, the
// process is created with the version in use, and frames are run until it finishes. The tests then
// compare three things: what the process reports, what the server was asked, and which of the
// partial file m_tmp and the installed file m_cached exist. A server has to be started before
// useServer, since its address comes from the running server. The settings test needs none of this
// and reads only the environment.
class PTSCheck : public ptscheck::CheckRig {
 protected:
  std::string writePackage(const std::string& name, const std::string& bytes) {
    const std::string path = m_root + "/" + name;
    rvtest::writeFile(path, bytes);
    return path;
  }
};

TEST(PTSCheckSettings, ThePackageServerAndItsCaComeFromTheEnvironment) {
  log_online.setLevel(Rv::logDebug);
  rvtest::LogCapture log(log_online);
  OnlineSettings settings;
  struct Case {
    const char* url;
    const char* ca;
    // Messages expected from one readEnvironment. A message does not mean the address is dropped:
    // the ftp address is logged and still returned unchanged by dataPackageUrl.
    size_t logLines;
  } cases[] = {
      {"https://packages.example.com/iOS_qom/PTSData/", "/etc/pinball/ca.pem", 0},
      {"http://127.0.0.1:8000/iOS_qom/PTSData/", nullptr, 0},
      {"http://192.0.2.1/iOS_qom/PTSData/", nullptr, 1},  // kept, and refused at each check
      {"ftp://127.0.0.1/", nullptr, 1},
      {nullptr, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url ? c.url : "unset");
    log.messages.clear();
    if (c.url) ::setenv("PINBALL_DATA_PACKAGE_URL", c.url, 1);
    else ::unsetenv("PINBALL_DATA_PACKAGE_URL");
    if (c.ca) ::setenv("PINBALL_DATA_PACKAGE_CA", c.ca, 1);
    else ::unsetenv("PINBALL_DATA_PACKAGE_CA");
    settings.readEnvironment();
    EXPECT_EQ(settings.dataPackageUrl(), Rv::PureString(c.url ? c.url : ""));
    EXPECT_EQ(settings.dataPackageCa(), Rv::PureString(c.ca ? c.ca : ""));
    EXPECT_EQ(log.messages.size(), c.logLines);
  }
  ::unsetenv("PINBALL_DATA_PACKAGE_URL");
  ::unsetenv("PINBALL_DATA_PACKAGE_CA");
}

TEST_F(PTSCheck, NoServerSetMeansNoRequestAndNoFile) {
  rvtest::PtsServer server;
  ASSERT_TRUE(server.started());
  // The server runs but its address is not set, so the empty request list below shows that the
  // process did not find it some other way.
  useServer("");
  RCOReference<cUpdatePTSDataProcess> p = check(3);
  EXPECT_TRUE(p->HasError());
  EXPECT_EQ(p->GetError(), cUpdatePTSDataProcess::kErrorNoTransfer);
  EXPECT_FALSE(p->GetData());
  EXPECT_TRUE(server.requests().empty());
  // The check ends before the partial file is opened, so not even an empty one is left behind.
  EXPECT_FALSE(exists(m_tmp));
}

TEST_F(PTSCheck, ANewerPackageIsDownloadedInstalledAndHandedOver) {
  const std::string package = makePackage(40000, 11);
  rvtest::PtsServer server({"--package", writePackage("v5.rvp", package), "--version", "5"});
  ASSERT_TRUE(server.started());
  useServer(server.url());
  RCOReference<cUpdatePTSDataProcess> p = check(3);
  EXPECT_FALSE(p->HasError()) << p->GetError();
  EXPECT_EQ(p->GetNewVersion(), 5);
  ASSERT_TRUE(p->GetData());
  // The length is passed because package bytes may include zeros, at which a plain C string would
  // end.
  EXPECT_TRUE(std::string(p->GetData()->GetData(), size_t(p->GetData()->GetLength())) == package);
  EXPECT_TRUE(rvtest::readFile(m_cached) == package);
  EXPECT_FALSE(exists(m_tmp));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].valid);
  EXPECT_EQ(requests[0].version, 3);
  EXPECT_EQ(requests[0].offset, 0);
  // No partial file existed, so the request asks for the whole package: offset 0 and no range.
  EXPECT_FALSE(requests[0].hasRange);
}

TEST_F(PTSCheck, NoUpdateWaitsForTheNetwork) {
  AppleUpdatePTSDataProcess::SetStallSecondsForTesting(1);  // the product waits a minute
  {
    SCOPED_TRACE("a server that never answers");
    rvtest::PtsServer server({"--silent"});
    ASSERT_TRUE(server.started());
    useServer(server.url());
    RCOReference<cUpdatePTSDataProcess> p(cUpdatePTSDataProcess::Create(3));
    // If an update waited for the reply, this loop would hang on the silent server. Coming through
    // 300 frames with the check still unfinished shows that each update returned at once.
    for (int i = 0; i < 300; ++i) frame();
    EXPECT_FALSE(p->IsFinished());
    // libcurl's speed is an average over five seconds: the limit of a
    // second ends the check about six seconds in.
    runUntilFinished(p);
    EXPECT_TRUE(p->IsFinished());
    EXPECT_TRUE(p->HasError());
    EXPECT_EQ(server.requests().size(), 1u);
  }
  {
    SCOPED_TRACE("a server that sends a byte every 50 ms");
    const std::string package = makePackage(4, 12);
    // One byte each 0.05 s is about 20 bytes a second: slow, but never a stall. The limit of one
    // second set above must therefore not end this download, which finishes and installs its
    // package.
    rvtest::PtsServer server(
        {"--package", writePackage("small.rvp", package), "--version", "4", "--trickle", "0.05"});
    ASSERT_TRUE(server.started());
    useServer(server.url());
    RCOReference<cUpdatePTSDataProcess> p(cUpdatePTSDataProcess::Create(3));
    for (int i = 0; i < 300; ++i) frame();
    EXPECT_FALSE(p->IsFinished());
    runUntilFinished(p);
    EXPECT_FALSE(p->HasError());
    EXPECT_EQ(p->GetNewVersion(), 4);
    EXPECT_TRUE(rvtest::readFile(m_cached) == package);
  }
}

TEST_F(PTSCheck, OnlyAVerifiedServerIsHeard) {
  const rvtest::TestCertificates certificates = rvtest::makeTestCertificates(m_root);
  const std::string package = makePackage(5000, 13);
  const std::string packagePath = writePackage("v6.rvp", package);
  struct Case {
    const char* name;
    std::string cert, key;
    bool applied;
  } cases[] = {
      {"a certificate from the configured CA", certificates.serverCert, certificates.serverKey, true},
      {"a certificate from an unknown CA", certificates.untrustedCert, certificates.untrustedKey, false},
      {"a certificate for another host", certificates.otherHostCert, certificates.otherHostKey, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case installs a package and the later ones leave an empty partial file. Both are
    // removed, or the checks below could see a file of the case before.
    std::filesystem::remove(m_cached);
    std::filesystem::remove(m_tmp);
    rvtest::PtsServer server({"--tls", c.cert, c.key, "--package", packagePath, "--version", "6"});
    ASSERT_TRUE(server.started());
    useServer(server.url("https"), certificates.ca);
    RCOReference<cUpdatePTSDataProcess> p = check(2);
    EXPECT_EQ(p->HasError(), !c.applied);
    // A failed check goes on reporting the version it was created with, here 2, so a caller that
    // compares versions sees nothing newer.
    EXPECT_EQ(p->GetNewVersion(), c.applied ? 6 : 2);
    EXPECT_EQ(exists(m_cached), c.applied);
    // file_size throws when the file is missing, so this also requires that the partial file was
    // created. It is opened before the connection is verified, and a refused server adds no byte
    // to it.
    if (!c.applied) EXPECT_EQ(std::filesystem::file_size(m_tmp), 0u) << "nothing written";
  }
}

TEST_F(PTSCheck, PlainHttpToAnotherMachineIsRefused) {
  // This address lies in a range reserved for documentation, so no real machine should answer
  // there.
  useServer("http://192.0.2.1/iOS_qom/PTSData/");
  RCOReference<cUpdatePTSDataProcess> p(cUpdatePTSDataProcess::Create(3));
  // Two frames are enough because the address is refused before any connection is tried. Unlike a
  // refused certificate, this refusal also comes before the partial file is opened.
  frame();
  frame();
  EXPECT_TRUE(p->IsFinished());
  EXPECT_TRUE(p->HasError());
  EXPECT_FALSE(exists(m_cached));
  EXPECT_FALSE(exists(m_tmp));
}

}  // namespace
