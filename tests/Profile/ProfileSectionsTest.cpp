// The sections' own rules: local high scores, start tips, the pending
// scores, score values, default high scores from the catalogue, node
// indices and sensitive data.
#include "ProfileTestSupport.h"

#include "Profile/PinballSuperScore.h"
#include "Profile/ProfileLog.h"

#include "support/LogCapture.h"

namespace profiletest {
namespace {

using ProfileSections = ProfileFixture;

std::vector<s64> scores(const sTableNodeBase& node) {
  std::vector<s64> out;
  for (int k = 0; k < node.GetLocalHighScoreCount(); ++k) out.push_back(node.GetLocalHighScore(k).m_Score);
  return out;
}

TEST_F(ProfileSections, LocalHighScoresKeepTheTenBestSortedWithThreeCharacters) {
  sTableNodeBase node;
  for (int i = 1; i <= 10; ++i) node.AddLocalHighScore(ucs2(u"P"), 100 * i);
  EXPECT_EQ(scores(node), (std::vector<s64>{1000, 900, 800, 700, 600, 500, 400, 300, 200, 100}));
  node.AddLocalHighScore(ucs2(u"EQ"), 100);  // equal to the tenth: nothing
  EXPECT_EQ(scores(node).back(), 100);
  EXPECT_EQ(text(node.GetLocalHighScore(9).m_Name), u"P");
  node.AddLocalHighScore(ucs2(u"ABCD"), 550);
  EXPECT_EQ(scores(node), (std::vector<s64>{1000, 900, 800, 700, 600, 550, 500, 400, 300, 200}));
  EXPECT_EQ(text(node.GetLocalHighScore(5).m_Name), u"ABC");
}

TEST_F(ProfileSections, StartTipsCountUpToTheirMaximum) {
  UserProfile p;
  EXPECT_TRUE(p.checkStartTip(3, 2));
  EXPECT_TRUE(p.checkStartTip(3, 2));
  EXPECT_FALSE(p.checkStartTip(3, 2));
  EXPECT_TRUE(p.checkStartTip(4, 2));
  EXPECT_FALSE(p.checkStartTip(3, 2));  // an older tip
  EXPECT_TRUE(p.checkStartTip(4, -1));  // no limit, not counted
  EXPECT_EQ(p.m_AASection.m_Data.m_TipCount, 1u);
}

TEST_F(ProfileSections, PendingScoresKeepTheBestPerBoardUntilSent) {
  ScoreListHandler list;
  DataBufferIOHandler nowhere(nullptr, 0);
  list.Save(nowhere);  // nothing fits, but the list counts as saved
  EXPECT_FALSE(list.IsChanged());
  list.AddEntry(5, 100);
  list.AddEntry(5, 50);
  ASSERT_EQ(list.GetEntryCount(), 1);
  EXPECT_EQ(list.GetEntry(0).m_Score, 100);
  EXPECT_TRUE(list.IsChanged());
  EXPECT_FALSE(list.RemoveEntrySafe(5, 99));
  EXPECT_EQ(list.FindEntry(5), 0);
  EXPECT_TRUE(list.RemoveEntrySafe(5, 100));
  EXPECT_EQ(list.FindEntry(5), -1);
  EXPECT_FALSE(list.RemoveEntrySafe(5, 100));
}

TEST_F(ProfileSections, SuperScoresTruncateTowardZero) {
  EXPECT_EQ(cPinballSuperScore(3).GetNativeValue(), 3000000);
  cPinballSuperScore s;
  for (s64 native : {2999999LL, -2999999LL}) {
    s.SetNativeValue(native);
    EXPECT_EQ(s.GetPublicValue(), native / 1000000);
    EXPECT_EQ(s.GetScoreboardValue(), native > 0 ? 2 : -2);
  }
}

TEST_F(ProfileSections, DefaultHighScoresComeFromTheCatalogue) {
  auto& defaults = host.catalogue[3];
  defaults.push_back({"\xC3\x9C" "ber", 500});  // "Über": cut to 3 characters
  for (int i = 0; i < 11; ++i) defaults.push_back({"D" + std::to_string(i), 400 - i});
  UserProfile p;
  const sTableNodeBase& node = *p.m_TablesSection.PeekNode(3);
  ASSERT_EQ(node.GetLocalHighScoreCount(), 10);
  EXPECT_EQ(text(node.GetLocalHighScore(0).m_Name), u"\u00DCbe");
  EXPECT_EQ(node.GetLocalHighScore(9).m_Score, 392);
  EXPECT_EQ(p.m_TablesSection.PeekNode(4)->GetLocalHighScoreCount(), 0);
  // A node with entries keeps them.
  defaults.clear();
  defaults.push_back({"NEW", 1});
  p.SetDefaultLocalHighscores();
  EXPECT_EQ(node.GetLocalHighScore(0).m_Score, 500);
}

TEST_F(ProfileSections, NodeIndicesOutsideTheTablesTouchNothing) {
  UserProfile p;
  const std::string before = image(p);
  rvtest::LogCapture log(log_profile);
  for (int index : {-1, 64, 1000}) {
    EXPECT_EQ(p.m_TablesSection.GetNode(index), nullptr);
    p.AddLocalHighScore(index, ucs2(u"X"), 1);
  }
  EXPECT_EQ(log.messages.size(), 6u);
  EXPECT_TRUE(image(p) == before);
}

TEST_F(ProfileSections, SensitiveDataAndTheUserId) {
  auto p = loaded();
  setEveryField(*p);
  p->forceWrite(false);
  frame(*p);
  auto q = loaded();
  EXPECT_FALSE(q->m_TablesSection.IsChanged());  // loading clears the nodes' change marks
  q->ChangeUserID(123456789012LL);              // the same player: nothing goes
  EXPECT_EQ(q->m_AASection.m_Data.m_PlayerValue, (u64(1) << 63) + 5);
  EXPECT_FALSE(q->m_TablesSection.IsChanged());
  q->ChangeUserID(42);
  EXPECT_EQ(q->m_AASection.m_Data.m_UserID, 42);
  EXPECT_EQ(q->m_AASection.m_Data.m_PlayerValue, 0u);
  EXPECT_EQ(q->m_TablesSection.PeekNode(63)->m_BestScore, 0);
  EXPECT_EQ(q->GetEntryCount(), 0);
  for (int i = 0; i < UserProfileTablesSection::kNodeCount; ++i)  // every node reports a change
    EXPECT_TRUE(q->m_TablesSection.PeekNode(i)->m_Flags & sTableNodeBase::kChanged) << i;
  EXPECT_EQ(q->m_TablesSection.PeekNode(0)->GetLocalHighScoreCount(), 3);  // local scores stay
}

TEST_F(ProfileSections, ChangedFieldsAreChangesWorthSaving) {
  UserProfile p;
  auto q = parsed(image(p));
  for (int i = 0; i < q->GetSectionCount(); ++i) EXPECT_FALSE(q->GetSection(i)->IsChanged()) << i;
  q->m_ControlSection.m_Data.m_FirstSwitch = 1;
  EXPECT_TRUE(q->m_ControlSection.IsChanged());
  q->m_SFXSection.m_Volume[1] = 0.7f;
  EXPECT_TRUE(q->m_SFXSection.IsChanged());
  q->m_TablesSection.GetNode(9);
  EXPECT_TRUE(q->m_TablesSection.IsChanged());
  q->CreateFileImage();
  EXPECT_FALSE(q->m_ControlSection.IsChanged());
  EXPECT_TRUE(q->m_TablesSection.IsChanged());  // a touched node stays marked until loaded
}

}  // namespace
}  // namespace profiletest
