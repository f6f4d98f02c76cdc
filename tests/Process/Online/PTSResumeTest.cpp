// The hourly checks end to end on the online clock of the test: the
// handler starts each check, the check downloads from the stand-in package
// server (tests/support/pts_server.py) with its faults switched between
// attempts, and the handler applies what a check brings. One table: each
// row is a run of attempts, each attempt what the server is switched to and
// what the request, the partial file and the package in use are after it.
#include "Game/GameConfig.h"
#include "Game/StringTable.h"
#include "Process/PTSDownloader.h"
#include "Process/PTSHandler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PtsCheckRig.h"
#include "rv/FileSystem.h"
#include "rv/FileSystem_General.h"
#include "rv/Rvp.h"
#include "support/Command.h"
#include "support/PTSPackage.h"
#include "support/PtsDownloadSupport.h"
#include "support/PtsServer.h"

namespace {

using PlatformLib::RCOReference;

using rvtest::pts::versionPackage;

class PTSResume : public ptscheck::CheckRig {
 protected:
  void SetUp() override {
    CheckRig::SetUp();
    if (Rv::rvpManager.size() == 0) Rv::rvpManager.setSize(16);
    m_savedFiles = Rv::fileSystem;
    Rv::fileSystem = &Rv::fileSystem_default;
    if (Rv::fileSystem_default.openFileStreams() == 0) Rv::fileSystem_default.setNMaxOpenedFiles(16);
    gGameConfig.Reset();
    StringTable::destroyInstance();
    StringTable::sInstance = new StringTable();
    gPTSHandler.Reset();
    gPTSHandler.ChangedEvent().RegisterEventHandler<PTSResume, &PTSResume::changed>(this);
  }
  void TearDown() override {
    gPTSHandler.ChangedEvent().UnregisterEventHandler(this);
    gPTSHandler.Reset();
    StringTable::destroyInstance();
    gGameConfig.Reset();
    Rv::fileSystem->closeCached();
    Rv::fileSystem = m_savedFiles;
    CheckRig::TearDown();
  }
  void changed() { ++m_changes; }

  // The game starting on its cached package, version 2.
  void start(const std::string& cached) {
    gPTSHandler.Reset();
    std::filesystem::remove(m_tmp);
    rvtest::writeFile(m_cached, cached);
    gPTSHandler.Init();
    ASSERT_EQ(gPTSHandler.GetVersion(), 2);
    ASSERT_EQ(gPTSHandler.GetSource(), PTSHandler::kSourceCached);
    m_changes = 0;
  }

  // The next check, an hour after the previous one started (the first
  // right after Init), run until the handler has taken its end, in frames
  // of no time on the online clock (no later check falls due meanwhile,
  // however many frames the transfer takes). Returns the check.
  RCOReference<cUpdatePTSDataProcess> nextCheck() {
    const s32 before = gPTSHandler.GetCheckCount();
    if (ptscheck::onlineNow() < gPTSHandler.GetNextCheck()) ptscheck::onlineNow() = gPTSHandler.GetNextCheck();
    RCOReference<cUpdatePTSDataProcess> check;
    rvtest::runUntil([&] { return gPTSHandler.GetCheckCount() > before && !gPTSHandler.GetUpdateProcess(); }, [&] {
      transferFrame();
      gPTSHandler.Update(1.0f / 60.0f);
      if (!check && gPTSHandler.GetUpdateProcess()) check = gPTSHandler.GetUpdateProcess();
    });
    EXPECT_EQ(gPTSHandler.GetCheckCount(), before + 1);
    EXPECT_TRUE(check && check->IsFinished());
    return check;
  }

  Rv::FileSystem* m_savedFiles = nullptr;
  int m_changes = 0;
};

TEST_F(PTSResume, ChecksResumeVerifyAndInstallOrKeepThePackageInUse) {
  const std::string p2 = versionPackage(2), p5 = versionPackage(5), p6 = versionPackage(6);
  ASSERT_GT(p5.size(), 1000u);
  ASSERT_NE(p5.substr(0, 1000), p6.substr(0, 1000));
  const std::string p5Path = m_root + "/p5.rvp", p6Path = m_root + "/p6.rvp";
  rvtest::writeFile(p5Path, p5);
  rvtest::writeFile(p6Path, p6);
  rvtest::PtsServer server({"--package", p5Path, "--version", "5"});
  ASSERT_TRUE(server.started());
  useServer(server.url());

  constexpr long long kNone = -1;  // no partial file
  struct Attempt {
    std::string settings;  // switched on before the check ("" for none)
    long long offset;      // the request's
    bool failed;           // the check's error
    long long partial;     // the partial file's length afterwards
    int version;           // the package in use afterwards (2 or newer)
  };
  const std::string cutInPackage = R"({"cut": ["package", 1000]})";
  const Attempt complete5 = {"", 1000, false, kNone, 5};
  const Attempt fresh5 = {"", 0, false, kNone, 5};
  const Attempt cut = {cutInPackage, 0, true, 1000, 2};
  struct Row {
    const char* name;
    std::vector<Attempt> attempts;
  } rows[] = {
      {"a cut inside the prefix", {{R"({"cut": ["prefix", 5]})", 0, true, 0, 2}, fresh5}},
      {"a cut inside the text", {{R"({"cut": ["text", 10]})", 0, true, 0, 2}, fresh5}},
      {"a cut inside the package, resumed from 1,000", {cut, complete5}},
      {"a wrong marker leaves the partial file",
       {cut, {R"({"marker": 1})", 1000, true, 1000, 2}, {R"({"marker": 2937534864})", 1000, false, kNone, 5}}},
      {"a wrong CRC deletes it; the next check starts from 0",
       {{R"({"crc": 1})", 0, true, kNone, 2}, {R"({"crc": null})", 0, false, kNone, 5}}},
      {"the server switches versions between attempts",
       {cut, {R"({"package": ")" + p6Path + R"(", "version": 6})", 1000, true, kNone, 2},
        {"", 0, false, kNone, 6}}},
      {"noNewVersion deletes the partial file", {cut, {R"({"status": "noNewVersion"})", 1000, false, kNone, 2}}},
      {"a 500 with an HTML page", {cut, {R"({"http_status": 500})", 1000, true, 1000, 2},
                                   {R"({"http_status": null})", 1000, false, kNone, 5}}},
      {"a text above 65,536 bytes is refused unread", {{R"({"n": 65537})", 0, true, 0, 2}, {R"({"n": null})", 0,
                                                                                             false, kNone, 5}}},
      {"a package above 64 MiB is refused unwritten",
       {cut, {R"({"size": 67108865})", 1000, true, 1000, 2}, {R"({"size": null})", 1000, false, kNone, 5}}},
      {"a file shorter than the size", {{R"({"size": )" + std::to_string(p5.size() + 1) + "}", 0, true, kNone, 2}}},
      {"a file longer than the size", {{R"({"size": )" + std::to_string(p5.size() - 1) + "}", 0, true, kNone, 2}}},
      {"a package that is not newer", {{R"({"version": 2})", 0, false, kNone, 2}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    server.reset();
    start(p2);
    for (size_t i = 0; i < row.attempts.size(); ++i) {
      const Attempt& a = row.attempts[i];
      SCOPED_TRACE("attempt " + std::to_string(i + 1));
      // A cut is for one attempt only.
      server.set(R"({"cut": null})");
      if (!a.settings.empty()) server.set(a.settings);
      const double startedAt = std::max(ptscheck::onlineNow(), gPTSHandler.GetNextCheck());
      RCOReference<cUpdatePTSDataProcess> check = nextCheck();
      ASSERT_TRUE(check);
      // It started in the first frame at its time: an hour on comes the next.
      EXPECT_NEAR(gPTSHandler.GetNextCheck(), startedAt + PTSHandler::kCheckInterval, 1.5 / 60.0);
      const auto requests = server.requests();
      ASSERT_EQ(requests.size(), i + 1);
      EXPECT_TRUE(requests.back().valid);
      EXPECT_EQ(requests.back().offset, a.offset);
      EXPECT_EQ(requests.back().version, 2);  // the version in use when it started
      EXPECT_EQ(check->HasError(), a.failed);
      if (a.partial == kNone) {
        EXPECT_FALSE(rvtest::pts::exists(m_tmp));
      } else {
        ASSERT_TRUE(rvtest::pts::exists(m_tmp));
        EXPECT_TRUE(rvtest::readFile(m_tmp) == p5.substr(0, size_t(a.partial)));
      }
      EXPECT_EQ(gPTSHandler.GetVersion(), a.version);
      const std::string inUse = a.version == 5 ? p5 : a.version == 6 ? p6 : p2;
      EXPECT_TRUE(rvtest::readFile(m_cached) == inUse) << "PTSData.rvp is not version " << a.version;
      if (a.version == 2) {
        EXPECT_EQ(gPTSHandler.GetSource(), PTSHandler::kSourceCached);
        EXPECT_EQ(m_changes, 0);
      } else {
        EXPECT_EQ(gPTSHandler.GetSource(), PTSHandler::kSourceDownloaded);
        EXPECT_EQ(m_changes, 1);
      }
    }
  }
}

}  // namespace
