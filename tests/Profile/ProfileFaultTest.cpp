// Interrupted saves on real files, in forked children: a save cut off by
// the file-size limit, one refused by it, and saves killed at varied
// moments (after a count of saves the child has reported, the moment inside
// the save the one the kill finds) never leave profile.dat other than a
// whole image.
#include "ProfileTestSupport.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace profiletest {
namespace {

using ProfileFaults = ProfileFixture;

// A profile whose tables hold `bytes` of stored data each, filled from seed.
void fillTables(UserProfile& p, u32 bytes, u8 seed) {
  for (int i = 0; i < UserProfileTablesSection::kNodeCount; ++i) {
    sTableNodeBase& node = *p.m_TablesSection.GetNode(i);
    node.m_StoredData = DataBuffer::Create(bytes);
    for (u32 k = 0; k < bytes; ++k) node.m_StoredData->GetData()[k] = static_cast<u8>(k + i + seed);
    node.m_StoredData->SetFilled(true);
  }
}

PlatformLib::RCOReference<PlatformLib::DataBuffer> buffer(const std::string& bytes) {
  PlatformLib::RCOReference<PlatformLib::DataBuffer> b(new PlatformLib::DataBuffer(static_cast<int>(bytes.size())));
  std::memcpy(b->GetData(), bytes.data(), bytes.size());
  return b;
}

// Saves an image through a save process, run at once.
bool save(const PlatformLib::RCOReference<PlatformLib::DataBuffer>& image) {
  PlatformLib::RCOReference<cPinballSaveProfileProcess> process(cPinballSaveProfileProcess::Create(image, true));
  process->ProcessState(0.0);
  return process->IsFinished() && !process->HasError();
}

void limitFileSize(rlim_t bytes) {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
  rlimit core{0, 0};
  setrlimit(RLIMIT_CORE, &core);
}

TEST_F(ProfileFaults, ASaveCutOffByTheFileSizeLimitLeavesTheOldFile) {
  UserProfile a;
  a.m_TableHUDSection.m_SafeFrameX = 3;
  const std::string imageA = image(a);
  UserProfile b;
  fillTables(b, 65536, 1);
  const std::string imageB = image(b);
  ASSERT_TRUE(save(buffer(imageA)));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_DFL);
    limitFileSize(imageB.size() / 2);
    save(buffer(imageB));
    _exit(0);  // not reached: the limit ends the write
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_TRUE(rvtest::readFile(profilePath()) == imageA);
  auto loadedA = loaded();
  EXPECT_FALSE(loadedA->isCorrupt());
  EXPECT_EQ(loadedA->m_TableHUDSection.m_SafeFrameX, 3);
}

// A full data folder (the file-size limit): the save fails, the player's
// notice says so (once on standard error, and for the GUI), the save is
// retried and succeeds once the limit is raised.
TEST_F(ProfileFaults, ASaveRefusedByTheFileSizeLimitIsReportedAndRetriedOnceTheLimitIsRaised) {
  UserProfile a;
  const std::string imageA = image(a);
  ASSERT_TRUE(save(buffer(imageA)));
  const std::string errors = docs + "/stderr.txt";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Exit codes: 0 all well, others the step that went wrong.
    std::signal(SIGXFSZ, SIG_IGN);
    if (!std::freopen(errors.c_str(), "w", stderr)) _exit(9);
    UserProfile p;
    p.init();
    frame(p);
    fillTables(p, 65536, 2);
    limitFileSize(1 << 20);
    p.forceWrite(false);
    frame(p);
    if (!p.IsWritePending()) _exit(2);  // the save must report its error
    if (rvtest::readFile(profilePath()) != imageA) _exit(3);
    const std::string failure(p.GetSaveFailure().data(), std::size_t(p.GetSaveFailure().length()));
    if (!p.IsSaveFailing() || failure.find(profilePath()) == std::string::npos ||
        failure.find(std::strerror(EFBIG)) == std::string::npos)
      _exit(7);
    // The retry fails as well; the notice is not repeated.
    for (int i = 0; i < 200 && host.savesInFlight == 0; ++i) frame(p);
    for (int i = 0; i < 200 && host.savesInFlight != 0; ++i) frame(p);
    if (!p.IsSaveFailing()) _exit(8);
    limitFileSize(RLIM_INFINITY);
    for (int i = 0; i < 200 && p.IsWritePending(); ++i) frame(p);
    frame(p);
    if (p.IsWritePending() || host.savesInFlight != 0) _exit(4);
    if (p.IsSaveFailing() || p.GetSaveFailure().length() != 0) _exit(10);
    std::fflush(stderr);
    UserProfile q;
    const std::string written = rvtest::readFile(profilePath());
    if (!q.setValuesFrom(written.data(), static_cast<int>(written.size()))) _exit(5);
    if (q.m_TablesSection.PeekNode(63)->GetStoredDataLength() != 65536) _exit(6);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(rvtest::readFile(errors), "pinball: progress is not being saved: cannot save " + profilePath() + ": " +
                                          std::strerror(EFBIG) + "\n");
}

TEST_F(ProfileFaults, SavesKilledAtAnyMomentLeaveOneWholeImage) {
  UserProfile a;
  fillTables(a, 16384, 3);
  UserProfile b;
  fillTables(b, 32768, 4);
  const PlatformLib::RCOReference<PlatformLib::DataBuffer> imageA = a.CreateFileImage();
  const PlatformLib::RCOReference<PlatformLib::DataBuffer> imageB = b.CreateFileImage();
  const std::string bytesA = imageBytes(*imageA);
  const std::string bytesB = imageBytes(*imageB);
  ASSERT_TRUE(save(imageA));
  for (int saves : {0, 1, 2, 3, 5, 8, 13, 21, 34, 55}) {
    SCOPED_TRACE(saves);
    int reports[2];
    ASSERT_EQ(pipe(reports), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Saves b, a, b, ... until killed, saying so after each.
      close(reports[0]);
      for (;;) {
        save(imageB);
        (void)!write(reports[1], "s", 1);
        save(imageA);
        (void)!write(reports[1], "s", 1);
      }
    }
    close(reports[1]);
    // Killed once that many saves are through, inside the next one or
    // between two.
    char report = 0;
    int reported = 0;
    while (reported < saves && read(reports[0], &report, 1) == 1) ++reported;
    EXPECT_EQ(reported, saves) << "the child ended by itself";
    kill(child, SIGKILL);
    close(reports[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string found = rvtest::readFile(profilePath());
    EXPECT_TRUE(found == bytesA || found == bytesB) << "profile.dat holds " << found.size() << " bytes";
  }
  // The killed saves' temporary files go at the next load.
  auto p = loaded();
  EXPECT_FALSE(p->isCorrupt());
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(docs)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"profile.dat"});
}

}  // namespace
}  // namespace profiletest
