// The profile file: what the game writes (checked by the Python decoder),
// round trips through real files, and reading files the Python script
// wrote, including the ones that must be refused.
#include "ProfileTestSupport.h"

#include "Profile/ProfileLog.h"

#include "support/LogCapture.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace profiletest {
namespace {

using ProfileFile = ProfileFixture;

bool anySectionChanged(UserProfile& p) {
  for (int i = 0; i < p.GetSectionCount(); ++i)
    if (p.GetSection(i)->IsChanged()) return true;
  return false;
}

TEST_F(ProfileFile, DefaultsRoundTripInTheFileLayout) {
  auto p = loaded();
  EXPECT_FALSE(p->isCorrupt());
  p->forceWrite(false);
  frame(*p);
  ASSERT_TRUE(std::filesystem::exists(profilePath()));
  struct stat folder {};
  ASSERT_EQ(::stat(docs.c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);  // made privately by the first save
  EXPECT_EQ(host.savesInFlight, 0);
  EXPECT_EQ(decode(profilePath()),
            "length 1118\n"
            "L 1110\n"
            "crc ok\n"
            "marker ffffffff\n"
            "section 0 size 962 version 1 nodes -\n"
            "section 2 size 4 flags 00000000\n"
            "section 3 size 12 version 1 1 1 1 1000000\n"
            "section 4 size 14 version 1 0.5 0.5 0.5\n"
            "section 5 size 7 version 1 1 1\n"
            "section 7 size 6 version 1 1 1 24592\n"
            "section 8 size 16 version 2 codes 9,13,12,0,1,15,15,0 0.5 1 0\n"
            "section 16 size 28 version 2 0 0/0 -1 0 0\n"
            "section 12 size 3 version 1 count 0\n");
  auto q = loaded();
  EXPECT_FALSE(q->isCorrupt());
  expectSameValues(*p, *q);
  EXPECT_FALSE(anySectionChanged(*q));
}

TEST_F(ProfileFile, EveryFieldOffItsDefaultRoundTrips) {
  auto p = loaded();
  setEveryField(*p);
  p->forceWrite(false);
  frame(*p);
  const std::string decoded = decode(profilePath());
  EXPECT_NE(decoded.find("crc ok\n"), std::string::npos);
  EXPECT_NE(decoded.find("nodes 0(best -1 flags 48879 data 3 scores 7:\u00D6K,6:ZZZ,5:A) "
                         "63(best 1099511627776 flags 0 data 0 scores )"),
            std::string::npos)
      << decoded;
  EXPECT_NE(decoded.find("section 16 size 28 version 2 9223372036854775813 9/4 123456789012 2 100"),
            std::string::npos)
      << decoded;
  EXPECT_NE(decoded.find("section 12 size 15 version 1 count 1 978836=5000000000"), std::string::npos) << decoded;
  auto q = loaded();
  EXPECT_FALSE(q->isCorrupt());
  expectSameValues(*p, *q);
  EXPECT_FALSE(anySectionChanged(*q));
}

TEST_F(ProfileFile, LargeTablesAndFullPendingListsRoundTrip) {
  for (int pending : {127, 128}) {
    SCOPED_TRACE(pending);
    std::filesystem::remove(profilePath());
    auto p = loaded();
    for (int i = 0; i < UserProfileTablesSection::kNodeCount; ++i) {
      sTableNodeBase& node = *p->m_TablesSection.GetNode(i);
      node.m_StoredData = DataBuffer::Create(65536);
      for (u32 k = 0; k < 65536; ++k) node.m_StoredData->GetData()[k] = static_cast<u8>(k * 7 + i);
      node.m_StoredData->SetFilled(true);
    }
    for (int k = 0; k < pending; ++k) p->AddEntry(k, 1000 + k);
    p->forceWrite(false);
    frame(*p);
    auto q = loaded();
    EXPECT_FALSE(q->isCorrupt());
    // A count byte holds 127 entries: a save keeps the first 127.
    ASSERT_EQ(q->GetEntryCount(), 127);
    EXPECT_EQ(q->GetEntry(126).m_Score, 1126);
    while (p->GetEntryCount() > 127) p->RemoveEntrySafe(p->GetEntry(127).m_Key, s64(1) << 62);
    expectSameValues(*p, *q);
    EXPECT_FALSE(anySectionChanged(*q));
  }
}

TEST_F(ProfileFile, StoredDataGoesIntoTheBufferANodeHolds) {
  UserProfile source;
  sTableNodeBase& from = *source.m_TablesSection.GetNode(2);
  from.m_StoredData = DataBuffer::Create(6);
  std::memcpy(from.m_StoredData->GetData(), "abcdef", 6);
  from.m_StoredData->SetFilled(true);
  const std::string withData = image(source);
  from.m_StoredData->SetFilled(false);
  const std::string withoutData = image(source);

  UserProfile p;
  const RCOReference<DataBuffer> held = DataBuffer::Create(4);  // the table runtime's buffer
  p.m_TablesSection.GetNode(2)->m_StoredData = held;
  ASSERT_TRUE(p.setValuesFrom(withData.data(), static_cast<int>(withData.size())));
  EXPECT_TRUE(p.m_TablesSection.PeekNode(2)->m_StoredData == held);
  EXPECT_TRUE(held->IsFilled());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(held->GetData()), 4), "abcd");
  ASSERT_TRUE(p.setValuesFrom(withoutData.data(), static_cast<int>(withoutData.size())));
  EXPECT_TRUE(p.m_TablesSection.PeekNode(2)->m_StoredData == held);
  EXPECT_FALSE(held->IsFilled());
}

// A file read by a fresh profile: accepted or refused, and what it holds.
struct ReadCase {
  const char* fixture;
  bool accepted;
  std::function<void(UserProfile&)> check;
};

TEST_F(ProfileFile, ReadsTheFixtures) {
  const sTableNodeBase* none = nullptr;
  const ReadCase cases[] = {
      {"crc_bad_300", false, nullptr},
      {"legacy_v7", true,
       [&](UserProfile& p) {
         EXPECT_EQ(p.m_AASection.m_Data.m_UserID, 1234);
         EXPECT_EQ(p.m_AASection.m_Data.m_LastTip, 0u);  // no start-tip record before version 11
         const sTableNodeBase& n0 = *p.m_TablesSection.PeekNode(0);
         EXPECT_EQ(n0.m_BestScore, 4242);
         EXPECT_EQ(n0.m_Flags & 0xFFFFu, 0x12u);
         ASSERT_EQ(n0.GetLocalHighScoreCount(), 2);
         EXPECT_EQ(text(n0.GetLocalHighScore(0).m_Name), u"AB");
         EXPECT_EQ(n0.GetLocalHighScore(1).m_Score, 200);
         EXPECT_EQ(n0.GetStoredDataLength(), 3u);
         EXPECT_EQ(p.m_TablesSection.PeekNode(44)->m_BestScore, 9);
         const u8 codes[8] = {1, 2, 3, 4, 5, 6, 7, 0};
         for (int i = 0; i < 8; ++i) EXPECT_EQ(p.m_ControlSection.m_Data.m_Codes[i], codes[i]);
         EXPECT_EQ(p.m_ControlSection.m_Data.m_NudgeSensitivity, 0.25f);
         EXPECT_EQ(p.m_SFXSection.m_Volume[2], 0.3f);
         EXPECT_EQ(p.m_TableHUDSection.m_SafeFrameX, 3);
         EXPECT_EQ(p.m_TableHUDSection.m_SafeFrameY, 4);
         EXPECT_EQ(p.m_TableHUDSection.m_Layout, 0x1234);
       }},
      {"legacy_v11", true,
       [&](UserProfile& p) {
         EXPECT_EQ(p.m_AASection.m_Data.m_LastTip, 5u);
         EXPECT_EQ(p.m_AASection.m_Data.m_TipCount, 2u);
         EXPECT_EQ(p.m_AASection.m_Data.m_UserID, 1234);
         EXPECT_EQ(p.m_TablesSection.PeekNode(0)->m_BestScore, 4242);
       }},
      {"legacy_header_v11", true,
       [&](UserProfile& p) {
         EXPECT_EQ(p.m_AASection.m_Data.m_LastTip, 6u);
         EXPECT_EQ(p.m_AASection.m_Data.m_UserID, 99);
         EXPECT_EQ(p.m_TablesSection.PeekNode(0)->GetLocalHighScoreCount(), 2);
       }},
      {"legacy_options_114", true,
       [&](UserProfile& p) {
         EXPECT_TRUE(p.m_ControlSection.m_Data.m_SecondSwitch);
         const UserProfileArcadeFXSection::sData defaults{true, true, 1, 1000000};
         EXPECT_TRUE(p.m_ArcadeFXSection.m_Data == defaults);
         EXPECT_EQ(p.m_FlagsSection.m_Flags[0], 0xABCDu);
       }},
      {"legacy_options_0", true,
       [&](UserProfile& p) {
         EXPECT_FALSE(p.m_ControlSection.m_Data.m_SecondSwitch);
         const UserProfileArcadeFXSection::sData disabled{false, false, 0, UserProfileArcadeFXSection::kMajorPopupOff};
         EXPECT_TRUE(p.m_ArcadeFXSection.m_Data == disabled);
       }},
      {"legacy_long_names", true,
       [&](UserProfile& p) {
         const sTableNodeBase& n = *p.m_TablesSection.PeekNode(1);
         ASSERT_EQ(n.GetLocalHighScoreCount(), 10);
         EXPECT_EQ(text(n.GetLocalHighScore(0).m_Name), u"ABC");
         EXPECT_EQ(text(n.GetLocalHighScore(9).m_Name), u"N8");
       }},
      {"legacy_truncated", false, nullptr},
      {"unknown_section", true,
       [&](UserProfile& p) { EXPECT_EQ(p.m_AASection.m_Data.m_UserID, 4711); }},
      {"marker_only", true, nullptr},
      {"control_v1", true,
       [&](UserProfile& p) {
         EXPECT_EQ(p.m_ControlSection.m_Data.m_Codes[0], 9);   // defaults
         EXPECT_EQ(p.m_TableHUDSection.m_SafeFrameX, 5);       // the rest is read
       }},
      {"twelve_scores", true,
       [&](UserProfile& p) {
         const sTableNodeBase& n = *p.m_TablesSection.PeekNode(5);
         ASSERT_EQ(n.GetLocalHighScoreCount(), 10);
         EXPECT_EQ(n.GetLocalHighScore(9).m_Score, 991);
         EXPECT_EQ(text(n.GetLocalHighScore(9).m_Name), u"P9");
       }},
      {"bool_two", true,
       [&](UserProfile& p) {
         EXPECT_FALSE(p.m_ArcadeFXSection.m_Data.m_BallTrail);
         EXPECT_TRUE(p.m_ArcadeFXSection.m_Data.m_IGC);
         EXPECT_FALSE(p.m_3DSection.m_Switch);
       }},
      {"flags_short", true,
       [&](UserProfile& p) {
         EXPECT_EQ(p.m_FlagsSection.m_Flags[0], 0u);
         EXPECT_EQ(p.m_TableHUDSection.m_SafeFrameX, 9);
       }},
      {"arcade_zero", true,
       [&](UserProfile& p) {
         EXPECT_EQ(p.m_ArcadeFXSection.m_Data.m_PopupScore, 5);
         EXPECT_EQ(p.m_ArcadeFXSection.m_Data.m_PopupScoreMajor, 0x7FFFFFFF);
       }},
      {"trailing_bytes", true, [&](UserProfile& p) { EXPECT_EQ(p.m_TableHUDSection.m_SafeFrameX, 6); }},
      {"pending_count_200", true, [&](UserProfile& p) { EXPECT_EQ(p.GetEntryCount(), 0); }},
      {"header_end", false, nullptr},
      {"section_past_end", false, nullptr},
      {"table_data_past", false, nullptr},
      {"scores_past", false, nullptr},
      {"table_nodes_short", false, nullptr},
      {"pending_mismatch", false, nullptr},
  };
  (void)none;
  UserProfile defaults;
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.fixture);
    rvtest::LogCapture log(log_profile);
    bool accepted = false;
    auto p = parsed(fixture(c.fixture), &accepted);
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_EQ(p->isCorrupt(), !c.accepted);
    EXPECT_FALSE(p->isCorrupt());  // reported once
    if (c.check) c.check(*p);
    if (!c.accepted) {
      // One line with the reason, and nothing half-loaded.
      int refusals = 0;
      for (const std::string& m : log.messages) refusals += m.find("profile.dat refused: ") == 0 ? 1 : 0;
      EXPECT_EQ(refusals, 1);
      expectSameValues(*p, defaults);
    }
  }
}

TEST_F(ProfileFile, AccountVersionOneKeepsOrientationAndRating) {
  UserProfile p;
  p.m_AASection.m_Data.m_ScreenOrientation = 3;
  p.m_AASection.m_Data.m_RatingCounter = 40;
  const std::string bytes = fixture("account_v1");
  ASSERT_TRUE(p.setValuesFrom(bytes.data(), static_cast<int>(bytes.size())));
  EXPECT_EQ(p.m_AASection.m_Data.m_UserID, 77);
  EXPECT_EQ(p.m_AASection.m_Data.m_PlayerValue, 8u);
  EXPECT_EQ(p.m_AASection.m_Data.m_LastTip, 3u);
  EXPECT_EQ(p.m_AASection.m_Data.m_ScreenOrientation, 3);
  EXPECT_EQ(p.m_AASection.m_Data.m_RatingCounter, 40);
}

TEST_F(ProfileFile, NoFileAnEmptyFileOrAFolderGiveDefaultsNotCorrupt) {
  UserProfile defaults;
  for (const char* what : {"none", "empty", "folder"}) {
    SCOPED_TRACE(what);
    std::filesystem::remove_all(docs);
    std::filesystem::create_directories(docs);
    if (std::string(what) == "empty") rvtest::writeFile(profilePath(), "");
    if (std::string(what) == "folder") std::filesystem::create_directory(profilePath());
    auto p = loaded();
    EXPECT_FALSE(p->isCorrupt());
    EXPECT_FALSE(p->IsForceWrite());
    expectSameValues(*p, defaults);
  }
}

TEST_F(ProfileFile, ARefusedFileIsKeptAsBadUntilTheNextSaveReplacesIt) {
  for (const char* refused : {"crc_bad_300", "too_big"}) {
    SCOPED_TRACE(refused);
    std::filesystem::remove_all(docs);
    std::filesystem::create_directories(docs);
    std::string bytes = std::string(refused) == "too_big" ? std::string((16 << 20) + 1, '\x07') : fixture(refused);
    rvtest::writeFile(profilePath(), bytes);
    auto p = loaded();
    EXPECT_TRUE(p->isCorrupt());
    EXPECT_TRUE(p->IsForceWrite());
    EXPECT_TRUE(rvtest::readFile(profilePath()) == bytes);  // stays until a save
    p->m_TableHUDSection.m_SafeFrameX = 11;
    p->write();
    EXPECT_GT(untilSave(*p, 10.0), 0.0);
    frame(*p);
    EXPECT_TRUE(rvtest::readFile(profilePath() + ".bad") == bytes);
    EXPECT_FALSE(p->KeepsBadFile());
    auto q = loaded();
    EXPECT_FALSE(q->isCorrupt());
    EXPECT_EQ(q->m_TableHUDSection.m_SafeFrameX, 11);
  }
}

TEST_F(ProfileFile, AFailedCopyOfTheRefusedFileFailsThatSave) {
  std::filesystem::create_directories(docs);
  const std::string bytes = fixture("crc_bad_300");
  rvtest::writeFile(profilePath(), bytes);
  std::filesystem::create_directories(profilePath() + ".bad/x");  // the copy cannot replace a folder
  auto p = loaded();
  p->forceWrite(false);
  frame(*p);
  EXPECT_TRUE(p->IsWritePending());
  EXPECT_TRUE(p->KeepsBadFile());
  EXPECT_TRUE(rvtest::readFile(profilePath()) == bytes);
  std::filesystem::remove_all(profilePath() + ".bad");
  for (int i = 0; i < 120 && rvtest::readFile(profilePath()) == bytes; ++i) frame(*p);
  EXPECT_TRUE(rvtest::readFile(profilePath() + ".bad") == bytes);
  EXPECT_FALSE(loaded()->isCorrupt());
}

// writeNow saves at once and answers whether the file holds the values; a
// profile that has not applied its load, a save that fails and an
// invalidated profile answer false, the first two with the write kept.
TEST_F(ProfileFile, WriteNowAnswersWhetherTheFileHoldsTheValues) {
  UserProfile early;
  EXPECT_FALSE(early.writeNow());
  EXPECT_TRUE(early.IsWritePending());

  std::filesystem::create_directories(profilePath() + "/x");  // the file cannot replace a folder
  auto p = loaded();
  p->m_TableHUDSection.m_SafeFrameX = 5;
  EXPECT_FALSE(p->writeNow());
  EXPECT_TRUE(p->IsWritePending());
  EXPECT_TRUE(p->IsForceWrite());
  std::filesystem::remove_all(profilePath());
  EXPECT_TRUE(p->writeNow());
  EXPECT_FALSE(p->IsWritePending());
  EXPECT_TRUE(rvtest::readFile(profilePath()) == image(*p));
  EXPECT_EQ(loaded()->m_TableHUDSection.m_SafeFrameX, 5);

  p->invalidate();
  EXPECT_FALSE(p->writeNow());
  EXPECT_FALSE(p->write());
}

}  // namespace
}  // namespace profiletest
