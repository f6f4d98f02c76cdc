#include "ProfileTestSupport.h"

#include "rv/ApplicationState.h"

#include <cstring>

namespace profiletest {

void ProfileFixture::SetUp() {
  dir = rvtest::testTempDir();
  docs = dir + "/docs/pinball";  // made by the first save
  setDocumentPath(Rv::PureString(docs.c_str()));
  m_scopedHost = std::make_unique<rvtest::ScopedProfileHost>(&host);
  PlatformLib::gProcessManager.SetUptimeSource(&fakeUptime);
  fakeNow() = PlatformLib::gProcessManager.GetLastUptime();
  ASSERT_EQ(PlatformLib::gProcessManager.GetProcessCount(), 0);
}

void ProfileFixture::TearDown() {
  gLoadProcess = nullptr;
  gSaveProcess = nullptr;
  fakeNow() += 0.1;
  PlatformLib::gProcessManager.Update();
  PlatformLib::gProcessManager.Update();
  EXPECT_EQ(PlatformLib::gProcessManager.GetProcessCount(), 0);
  PlatformLib::gProcessManager.SetUptimeSource(nullptr);
  m_scopedHost.reset();
}

void ProfileFixture::frame(UserProfile& p, float dt) {
  fakeNow() += dt;
  PlatformLib::gProcessManager.Update();
  p.process(dt);
}

double ProfileFixture::untilSave(UserProfile& p, double limit) {
  const int before = host.savesStarted;
  for (int i = 1; i * 0.05 < limit + 1e-9; ++i) {
    frame(p, 0.05f);
    if (host.savesStarted != before) return i * 0.05;
  }
  return -1.0;
}

std::unique_ptr<UserProfile> ProfileFixture::loaded() {
  auto p = std::make_unique<UserProfile>();
  p->init();
  frame(*p);
  EXPECT_TRUE(p->IsLoadApplied());
  return p;
}

std::string ProfileFixture::image(UserProfile& p) {
  PlatformLib::RCOReference<PlatformLib::DataBuffer> bytes = p.CreateFileImage();
  return bytes ? imageBytes(*bytes) : std::string();
}

std::string ProfileFixture::fixture(const std::string& name) {
  const std::string out = dir + "/fixtures";
  if (!m_fixturesWritten) {
    std::string output;
    EXPECT_EQ(rvtest::runCommand("python3 " + rvtest::shellQuote(fixturesScript()) + " write " +
                                     rvtest::shellQuote(out),
                                 output),
              0);
    m_fixturesWritten = true;
  }
  return rvtest::readFile(out + "/" + name + ".dat");
}

std::unique_ptr<UserProfile> ProfileFixture::parsed(const std::string& bytes, bool* accepted) {
  auto p = std::make_unique<UserProfile>();
  const bool ok = p->setValuesFrom(bytes.data(), static_cast<int>(bytes.size()));
  if (accepted) *accepted = ok;
  return p;
}

std::string ProfileFixture::decode(const std::string& path) {
  std::string output;
  EXPECT_EQ(rvtest::runCommand("python3 " + rvtest::shellQuote(fixturesScript()) + " decode " +
                                   rvtest::shellQuote(path),
                               output),
            0);
  return output;
}

namespace {

bool sameBits(f32 a, f32 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

void expectSameValues(UserProfile& a, UserProfile& b) {
  for (int i = 0; i < UserProfileTablesSection::kNodeCount; ++i) {
    const sTableNodeBase& x = *a.m_TablesSection.PeekNode(i);
    const sTableNodeBase& y = *b.m_TablesSection.PeekNode(i);
    EXPECT_EQ(x.m_BestScore, y.m_BestScore) << "node " << i;
    EXPECT_EQ(x.m_Flags & 0xFFFFu, y.m_Flags & 0xFFFFu) << "node " << i;
    ASSERT_EQ(x.GetStoredDataLength(), y.GetStoredDataLength()) << "node " << i;
    if (x.GetStoredDataLength() > 0)
      EXPECT_EQ(std::memcmp(x.m_StoredData->GetData(), y.m_StoredData->GetData(), x.GetStoredDataLength()), 0)
          << "node " << i;
    ASSERT_EQ(x.GetLocalHighScoreCount(), y.GetLocalHighScoreCount()) << "node " << i;
    for (int k = 0; k < x.GetLocalHighScoreCount(); ++k) {
      EXPECT_EQ(x.GetLocalHighScore(k).m_Score, y.GetLocalHighScore(k).m_Score) << "node " << i;
      EXPECT_EQ(text(x.GetLocalHighScore(k).m_Name), text(y.GetLocalHighScore(k).m_Name)) << "node " << i;
    }
  }
  EXPECT_EQ(a.m_FlagsSection.m_Flags[0], b.m_FlagsSection.m_Flags[0]);
  EXPECT_TRUE(a.m_ArcadeFXSection.m_Data == b.m_ArcadeFXSection.m_Data);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(sameBits(a.m_SFXSection.m_Volume[i], b.m_SFXSection.m_Volume[i]));
  EXPECT_EQ(a.m_3DSection.m_Switch, b.m_3DSection.m_Switch);
  EXPECT_TRUE(sameBits(a.m_3DSection.m_Value, b.m_3DSection.m_Value));
  EXPECT_EQ(a.m_TableHUDSection.m_SafeFrameX, b.m_TableHUDSection.m_SafeFrameX);
  EXPECT_EQ(a.m_TableHUDSection.m_SafeFrameY, b.m_TableHUDSection.m_SafeFrameY);
  EXPECT_EQ(a.m_TableHUDSection.m_Layout, b.m_TableHUDSection.m_Layout);
  EXPECT_TRUE(a.m_ControlSection.m_Data == b.m_ControlSection.m_Data);
  EXPECT_EQ(a.m_ControlSection.m_Data.m_FirstSwitch, b.m_ControlSection.m_Data.m_FirstSwitch);
  EXPECT_TRUE(a.m_AASection.m_Data == b.m_AASection.m_Data);
  ASSERT_EQ(a.GetEntryCount(), b.GetEntryCount());
  for (int i = 0; i < a.GetEntryCount(); ++i) {
    EXPECT_EQ(a.GetEntry(i).m_Key, b.GetEntry(i).m_Key);
    EXPECT_EQ(a.GetEntry(i).m_Score, b.GetEntry(i).m_Score);
  }
}

void setEveryField(UserProfile& p) {
  sTableNodeBase& n0 = *p.m_TablesSection.GetNode(0);
  n0.m_BestScore = -1;
  n0.m_Flags |= 0xBEEF;
  n0.m_StoredData = DataBuffer::Create(3);
  std::memcpy(n0.m_StoredData->GetData(), "abc", 3);
  n0.m_StoredData->SetFilled(true);
  p.AddLocalHighScore(0, ucs2(u"A"), 5);
  p.AddLocalHighScore(0, ucs2(u"\u00D6K"), 7);
  p.AddLocalHighScore(0, ucs2(u"ZZZ"), 6);
  p.m_TablesSection.GetNode(63)->m_BestScore = s64(1) << 40;
  p.m_FlagsSection.m_Flags[0] = 0x80000001u;
  p.m_ArcadeFXSection.m_Data = {false, false, 77, 5};
  p.m_SFXSection.m_Volume[0] = 0.0f;
  p.m_SFXSection.m_Volume[1] = 0.25f;
  p.m_SFXSection.m_Volume[2] = 1.0f;
  p.m_3DSection.m_Switch = false;
  p.m_3DSection.m_Value = 0.125f;
  p.m_TableHUDSection.m_SafeFrameX = 15;
  p.m_TableHUDSection.m_SafeFrameY = 0;
  p.m_TableHUDSection.m_Layout = 0x7E07;
  UserProfileControlSection::sData& c = p.m_ControlSection.m_Data;
  for (int i = 0; i < 8; ++i) c.m_Codes[i] = static_cast<u8>(100 + i);
  c.m_NudgeSensitivity = 0.9f;
  c.m_SecondSwitch = false;
  c.m_FirstSwitch = 3;
  p.m_AASection.m_Data = {(u64(1) << 63) + 5, 9, 4, 123456789012LL, 2, 100};
  p.AddEntry(ScoreListHandler::kTotalScoreBoard, 5000000000LL);
}

}  // namespace profiletest
