// Installing a checked package survives the program's death at any moment:
// a child process is killed with SIGKILL inside the swap, and the library
// folder then holds the old package or the new one, whole.
#include "Process/PTSDownloader.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "Process/PTSHandler.h"
#include "Process/PlatformLib/DataBuffer.h"
#include "rv/Rvp.h"
#include "support/Command.h"
#include "support/PtsDownloadSupport.h"

namespace {

using rvtest::pts::makeReply;
using rvtest::pts::replyText;
using rvtest::pts::versionPackage;

int killAtStep = -1;

void killAt(int step) {
  if (step == killAtStep) ::raise(SIGKILL);
}

// The child's reports to its parent: one byte after each step of a swap.
int reportTo = -1;

void reportStep(int) { (void)!::write(reportTo, "s", 1); }

// Downloads package as version into folder and installs it (in the child).
void installIn(const std::string& folder, const std::string& package, int version) {
  // A partial file of a child killed earlier goes first.
  std::filesystem::remove(folder + "/PTSData.rvp.tmp");
  PTSDownloader d(PTSDownloader::Endpoint{}, Rv::String(folder.c_str()));
  if (!d.openTemporaryFile(version - 1)) ::_exit(2);
  const std::string reply = makeReply(replyText("newVersion", version, package), package);
  d.didReceiveData(reinterpret_cast<const u8*>(reply.data()), s32(reply.size()));
  d.connectionDidFinishLoading();
  if (d.status() != PTSDownloader::kDone) ::_exit(3);
}

// The package in place is one of the two, whole, and the handler takes it.
void expectOldOrNew(const std::string& cached, const std::string& oldPackage, const std::string& newPackage,
                    bool& sawNew) {
  PlatformLib::RCOReference<PlatformLib::DataBuffer> loaded(
      loadCachedPts(Rv::String(std::filesystem::path(cached).parent_path().c_str())));
  ASSERT_TRUE(loaded) << "no package in place";
  const std::string bytes(loaded->GetData(), size_t(loaded->GetLength()));
  const bool isOld = bytes == oldPackage, isNew = bytes == newPackage;
  EXPECT_TRUE(isOld || isNew) << bytes.size() << " bytes of neither package";
  sawNew = sawNew || isNew;
  if (Rv::rvpManager.size() == 0) Rv::rvpManager.setSize(16);
  gPTSHandler.Reset();
  EXPECT_TRUE(gPTSHandler.CreateFromBuffer(reinterpret_cast<const unsigned char*>(bytes.data()), s32(bytes.size())));
  gPTSHandler.Reset();
}

TEST(PTSInstallCrash, AKillAtEachStepOfTheSwapLeavesOneWholePackage) {
  const std::string folder = rvtest::testTempDir();
  const std::string cached = folder + "/PTSData.rvp";
  const std::string oldPackage = versionPackage(4), newPackage = versionPackage(5);
  PTSDownloader::setSwapProbeForTesting(&killAt);
  for (int step = 0; step <= 4; ++step) {
    SCOPED_TRACE("killed at step " + std::to_string(step));
    rvtest::writeFile(cached, oldPackage);
    std::filesystem::remove(folder + "/PTSData.rvp.tmp");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      killAtStep = step;
      installIn(folder, newPackage, 5);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (step <= 3) {
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    } else {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    bool sawNew = false;
    expectOldOrNew(cached, oldPackage, newPackage, sawNew);
    EXPECT_EQ(sawNew, step >= 2) << "the rename is the one step that changes the package";
  }
  PTSDownloader::setSwapProbeForTesting(nullptr);
}

// The moment of each kill is chosen by a count of the child's reports
// (after each step of a swap and after each install), not by time: the
// kill comes a random number of them after the first install, wherever
// the child has got to by then.
TEST(PTSInstallCrash, KillsAtRandomMomentsOfRepeatedInstalls) {
  const std::string folder = rvtest::testTempDir();
  const std::string cached = folder + "/PTSData.rvp";
  const std::string a = versionPackage(7), b = versionPackage(8);
  rvtest::writeFile(cached, a);
  std::mt19937 random(152);
  bool sawB = false;
  for (int round = 0; round < 12; ++round) {
    int done[2];
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Installs b, a, b, ... until killed, saying so after each step of
      // the swap and after each install ("i").
      ::close(done[0]);
      reportTo = done[1];
      PTSDownloader::setSwapProbeForTesting(&reportStep);
      for (int i = 0;; ++i) {
        installIn(folder, i % 2 == 0 ? b : a, 10 + i);
        (void)!::write(done[1], "i", 1);
      }
    }
    ::close(done[1]);
    // The first install through, then a random count of reports more.
    char report = 0;
    bool installed = false;
    while (!installed && ::read(done[0], &report, 1) == 1) installed = report == 'i';
    EXPECT_TRUE(installed) << "the child installed nothing";
    const int more = static_cast<int>(random() % 16);
    for (int i = 0; i < more && ::read(done[0], &report, 1) == 1; ++i) {
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(done[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;
    expectOldOrNew(cached, a, b, sawB);
  }
}

}  // namespace
