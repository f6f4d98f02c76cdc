// The social trophy list: groups and their trophies as the trophy screen
// reads them, texts cut to their fields, plain list values skipped and
// picture paths that leave their folder refused.
#include "Process/OnlineLog.h"
#include "Process/PinballAchievementHandler.h"
#include "Process/PinballSocialTrophyGroup.h"
#include "Process/PlatformLib/ProcessManager.h"

#include "rv/SimpleMemoryFileSystem.h"
#include "support/Command.h"
#include "support/LogCapture.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The list as a plain file (the game's is a package member).
constexpr const char* kPath = "SocialTrophyList.cfg";

// Feeds list texts to the achievement handler through a file system in memory, so each test states
// the exact bytes that are parsed. The handler is a single shared object: load() fills it and
// TearDown() destroys it, which keeps groups from reaching the next test.
class TrophyListTest : public ::testing::Test {
 protected:
  // The list names the class of each group as text, so the class registry is set up before
  // anything is loaded.
  void SetUp() override { cClassRTIRegistry::GetInstance().Initialize(); }
  void TearDown() override {
    cPinballAchievementHandler::Destroy();
    // The handler's service ends in the manager's next updates.
    for (int i = 0; i < 4; ++i) PlatformLib::gProcessManager.Update();
    // Running and newly registered processes are added up, so one that was registered but never
    // updated counts as a leftover too.
    EXPECT_EQ(PlatformLib::gProcessManager.GetProcessCount() + PlatformLib::gProcessManager.GetNewProcessCount(), 0);
  }
  // The file has to be in place before Init(), which reads the list from it. The text may be a
  // temporary, since it is copied into m_text.
  cPinballAchievementHandler* load(const std::string& text) {
    // The file system serves the bytes where they are.
    m_text = text;
    files.addFile(Rv::PureString(kPath), m_text.data(), s32(m_text.size()));
    cPinballAchievementHandler* handler = cPinballAchievementHandler::Get();
    handler->Init(&files, Rv::PureString(kPath));
    return handler;
  }
  Rv::SimpleMemoryFileSystem files;

 private:
  // Holds the bytes that the file system only points to, so it must stay unchanged while the
  // handler may still read them.
  std::string m_text;
};

TEST_F(TrophyListTest, GroupsAndTrophiesAsTheFileHoldsThem) {
  // The refusals are counted from the log at the end, so level and capture are set before the list
  // is loaded.
  log_online.setLevel(Rv::logNotice);
  rvtest::LogCapture logs(log_online);
  // 40 characters against a field that keeps 32, so the expected name below is the first 32 of
  // them.
  const std::string longName(40, 'N');
  cPinballAchievementHandler* handler = load(
      "A = { Class = \"cPinballSocialTrophyGroup\" ID = 3 Trophies = [\n"
      "  { SystemID = \"1\" Name = \"" + longName + "\" Desc = \"All targets lit\" Texture = \"gfx/t1.tga\" }\n"
      "  \"plain\"\n"
      "  { SystemID = \"2\" Name = \"Bumpers\" Texture = \"../../etc/passwd\" }\n"
      "] }\n"
      "B = { Class = \"cPinballSocialTrophyGroup\" ID = 3 TextureName = \"/abs/group.tga\" }\n"
      "C = { Class = \"cPinballSocialTrophyGroup\" ID = 5 }\n");
  ASSERT_EQ(handler->m_TrophyGroups.count(), 3);
  EXPECT_EQ(handler->FindSocialTrophyGrp(3), 0) << "the first of two groups with one id";
  EXPECT_EQ(handler->FindSocialTrophyGrp(5), 2);
  EXPECT_EQ(handler->FindSocialTrophyGrp(4), -1);
  const cPinballSocialTrophyGroup& group = *handler->m_TrophyGroups[0];
  ASSERT_EQ(group.m_Trophies.count(), 2) << "the plain value is skipped";
  EXPECT_EQ(group.m_Trophies[0].m_SystemID, 1);
  EXPECT_EQ(group.m_Trophies[0].m_Name.view(), Rv::PureString(longName.substr(0, 32).c_str()));
  EXPECT_EQ(group.m_Trophies[0].m_Desc.view(), Rv::PureString("All targets lit"));
  EXPECT_EQ(group.m_Trophies[0].m_Texture.view(), Rv::PureString("gfx/t1.tga"));
  // The trophy after the plain value moves up to index 1: skipped values leave no gap. Its id is
  // written as text in the list and read as a number.
  EXPECT_EQ(group.m_Trophies[1].m_SystemID, 2);
  // Only the picture is dropped; the trophy itself stays in the group with its id.
  EXPECT_EQ(group.m_Trophies[1].m_Texture.length(), 0) << "a path leaving its folder is refused";
  EXPECT_EQ(handler->m_TrophyGroups[1]->m_Texture, nullptr) << "an absolute group picture is refused";
  EXPECT_EQ(handler->m_TrophyGroups[1]->GetTexture(), nullptr);
  // One refusal comes from the second trophy's "../../etc/passwd", the other from group B's
  // "/abs/group.tga". Group C names no picture and adds none.
  int refusals = 0;
  for (const std::string& m : logs.messages) refusals += m.find("absolute or leaves its folder") != std::string::npos;
  EXPECT_EQ(refusals, 2);
}

TEST_F(TrophyListTest, APicturePathIsJudgedAsItIsKeptAfterTheCut) {
  // What lies beyond the kept bytes does not count.
  const std::string kept = "gfx/" + std::string(200, 'a');
  cPinballAchievementHandler* handler = load(
      "A = { Class = \"cPinballSocialTrophyGroup\" ID = 3 Trophies = [\n"
      "  { SystemID = \"1\" Texture = \"" + kept + "/../../x.tga\" }\n"
      "] }\n");
  ASSERT_EQ(handler->m_TrophyGroups.count(), 1);
  const cPinballSocialTrophyGroup& group = *handler->m_TrophyGroups[0];
  ASSERT_EQ(group.m_Trophies.count(), 1);
  const s32 length = group.m_Trophies[0].m_Texture.length();
  EXPECT_GT(length, 0) << "the kept path stays in its folder";
  // The kept part is 204 characters, "gfx/" and 200 times 'a'. The field's size is not written
  // here: its length is read back and compared with as much of that prefix, which fails as soon as
  // a single byte of "/../../x.tga" is stored.
  EXPECT_EQ(group.m_Trophies[0].m_Texture.view(), Rv::PureString(kept.substr(0, std::size_t(length)).c_str()));
}

// Reads the list from the source tree, so an edit to the shipped file that changes the group's id,
// the number of trophies or their order of ids 1, 2, 3 shows up here.
TEST_F(TrophyListTest, TheShippedListHoldsTheDemoTablesThreeTrophies) {
  cPinballAchievementHandler* handler =
      load(rvtest::readFile(std::string(RV_SOURCE_DIR) + "/data/game_cfg/SocialTrophyList.cfg"));
  ASSERT_EQ(handler->m_TrophyGroups.count(), 1);
  const cPinballSocialTrophyGroup& group = *handler->m_TrophyGroups[handler->FindSocialTrophyGrp(60)];
  ASSERT_EQ(group.m_Trophies.count(), 3);
  for (s32 i = 0; i < 3; ++i) EXPECT_EQ(group.m_Trophies[i].m_SystemID, i + 1);
}

// The file is never added, so Init() finds nothing under the path. Every lookup must then give -1,
// also for the id -1 itself, and the delay stays at 0.
TEST_F(TrophyListTest, NoFileGivesNoGroups) {
  cPinballAchievementHandler* handler = cPinballAchievementHandler::Get();
  handler->Init(&files, Rv::PureString(kPath));
  EXPECT_EQ(handler->m_TrophyGroups.count(), 0);
  for (int id : {-1, 0, 3}) EXPECT_EQ(handler->FindSocialTrophyGrp(id), -1);
  EXPECT_EQ(handler->m_Delay, 0.0f);
}

}  // namespace
