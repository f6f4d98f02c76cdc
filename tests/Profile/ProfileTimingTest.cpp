// When the profile writes: the start-up delay, coalesced requests, retries,
// the load that must come first, invalidation, the volumes pushed every
// frame and the save at termination.
#include "ProfileTestSupport.h"

#include <filesystem>

namespace profiletest {
namespace {

using ProfileTiming = ProfileFixture;

TEST_F(ProfileTiming, NoSaveBeforeTheStartUpDelay) {
  UserProfile p;
  p.init();
  p.write();  // timer 5.0 + 1.0
  const double t = untilSave(p, 10.0);
  EXPECT_NEAR(t, 6.0, 0.06);
  frame(p);
  EXPECT_TRUE(std::filesystem::exists(profilePath()));
}

TEST_F(ProfileTiming, RequestsWithinASecondGiveOneSaveTwoSecondsLater) {
  UserProfile p;
  p.init();
  EXPECT_EQ(untilSave(p, 6.0), -1.0);  // nothing requested
  p.write();
  frame(p, 0.5f);
  p.write();
  const double t = 0.5 + untilSave(p, 10.0);
  EXPECT_NEAR(t, 2.0, 0.06);
  EXPECT_EQ(untilSave(p, 10.0), -1.0);
  EXPECT_EQ(host.savesStarted, 1);
  EXPECT_EQ(host.savesInFlight, 0);
}

TEST_F(ProfileTiming, AFailedSaveIsRetriedOnceItsEndIsSeen) {
  // The data folder cannot be made while a file holds its parent's name.
  const std::string blocker = dir + "/docs";
  rvtest::writeFile(blocker, "x");
  auto p = loaded();
  p->m_TableHUDSection.m_SafeFrameX = 12;
  p->forceWrite(false);
  EXPECT_EQ(host.savesInFlight, 1);
  frame(*p);
  EXPECT_EQ(host.savesInFlight, 0);
  EXPECT_TRUE(p->IsWritePending());  // the end was seen: the retry is due
  EXPECT_FALSE(std::filesystem::exists(profilePath()));
  std::filesystem::remove(blocker);
  EXPECT_GT(untilSave(*p, 10.0), 0.0);
  frame(*p);
  EXPECT_FALSE(p->IsWritePending());
  EXPECT_EQ(loaded()->m_TableHUDSection.m_SafeFrameX, 12);
}

TEST_F(ProfileTiming, NothingIsSavedBeforeTheLoadResultIsApplied) {
  {
    UserProfile first;
    first.m_TableHUDSection.m_SafeFrameX = 6;
    first.init();
    frame(first);
    first.forceWrite(false);
    frame(first);
  }
  gLoadProcess = nullptr;
  UserProfile p;
  p.init();
  p.forceWrite(false);  // the file is not loaded yet: the request waits
  EXPECT_EQ(host.savesStarted, 1);
  EXPECT_TRUE(p.IsWritePending());
  frame(p);
  EXPECT_EQ(p.m_TableHUDSection.m_SafeFrameX, 6);
  p.m_3DSection.m_Value = 0.5f;
  EXPECT_GT(untilSave(p, 10.0), 0.0);
  frame(p);
  auto q = loaded();
  EXPECT_EQ(q->m_TableHUDSection.m_SafeFrameX, 6);
  EXPECT_EQ(q->m_3DSection.m_Value, 0.5f);
}

TEST_F(ProfileTiming, AfterInvalidateNothingIsWritten) {
  auto p = loaded();
  p->m_AASection.m_Data.m_PlayerValue = 9;
  p->invalidate();
  EXPECT_EQ(p->m_AASection.m_Data.m_PlayerValue, 0u);
  p->forceWrite(false);
  p->write();
  EXPECT_EQ(untilSave(*p, 10.0), -1.0);
  EXPECT_TRUE(rvtest::shellTerminate(*p));
  EXPECT_FALSE(std::filesystem::exists(profilePath()));
}

TEST_F(ProfileTiming, ANewerWriteReplacesASaveInFlight) {
  auto p = loaded();
  p->m_TableHUDSection.m_SafeFrameX = 4;
  p->forceWrite(false);
  p->forceWrite(false);  // cancels the first before it ran; its image must still land
  EXPECT_EQ(host.savesInFlight, 1);
  frame(*p);
  EXPECT_EQ(host.savesInFlight, 0);
  EXPECT_EQ(loaded()->m_TableHUDSection.m_SafeFrameX, 4);
}

TEST_F(ProfileTiming, TheShellsTerminateStepSavesAPendingWriteAtOnce) {
  auto p = loaded();
  p->m_TableHUDSection.m_SafeFrameX = 13;
  p->write();
  EXPECT_TRUE(rvtest::shellTerminate(*p));
  EXPECT_EQ(host.savesInFlight, 0);
  EXPECT_FALSE(p->IsWritePending());
  EXPECT_EQ(loaded()->m_TableHUDSection.m_SafeFrameX, 13);
  // A save that was started but never ran is written too.
  p->m_TableHUDSection.m_SafeFrameX = 14;
  p->forceWrite(false);
  EXPECT_TRUE(rvtest::shellTerminate(*p));
  EXPECT_EQ(loaded()->m_TableHUDSection.m_SafeFrameX, 14);
  // Nothing pending, nothing written.
  const int saves = host.savesStarted;
  EXPECT_TRUE(rvtest::shellTerminate(*p));
  EXPECT_EQ(host.savesStarted, saves);
}

TEST_F(ProfileTiming, VolumesArePushedWhenTheyDiffer) {
  UserProfile p;
  p.process(0.0f);
  EXPECT_EQ(host.volumeCalls, (std::vector<std::pair<int, f32>>{{0, 0.5f}, {1, 0.5f}, {2, 0.5f}}));
  host.volumeCalls.clear();
  p.process(0.0f);
  EXPECT_TRUE(host.volumeCalls.empty());
  p.m_SFXSection.m_Volume[2] = 0.8f;
  p.process(0.0f);
  EXPECT_EQ(host.volumeCalls, (std::vector<std::pair<int, f32>>{{2, 0.8f}}));
}

}  // namespace
}  // namespace profiletest
