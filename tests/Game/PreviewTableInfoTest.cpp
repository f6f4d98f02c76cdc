// The preview-table records as a configuration makes them (colours,
// defaults, menu position, icon, skin path, the refused paths) and their
// "new" day; the calendar days they compare with.
#include "Game/Applet.h"
#include "Game/Date.h"
#include "Game/GameLog.h"
#include "Game/PreviewTableInfo.h"
#include "GUI/RTISystem/ConfigSerializer.h"

#include "rv/Config.h"
#include "rv/FileSystem.h"
#include "rv/FileSystem_General.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/Rvp.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "rv/TextFileMessages.h"
#include "support/Command.h"
#include "support/LogCapture.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The UTC clock at noon of a day.
Rv::BigTime g_today;
Rv::BigTime today() { return g_today; }
// Noon keeps the time well clear of midnight on both sides. A day numbered 10 gives 10 * 86400 +
// 43200 = 907200 seconds, and the shift by 24 makes room for the fraction bits of BigTime.
void setToday(int year, int month, int day) {
  const s64 seconds = s64(Rv::daysSinceEpoch(year, month, day)) * 86400 + 12 * 3600;
  g_today = Rv::BigTime(seconds << 24);
}

class PreviewTableInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The manager outlives a single test, so it is sized only when no earlier test has done it.
    if (Rv::rvpManager.size() == 0) Rv::rvpManager.setSize(16);
    m_savedFiles = Rv::fileSystem;
    Rv::fileSystem = &Rv::fileSystem_default;
    // The limit is set only while no file stream is open.
    if (Rv::fileSystem_default.openFileStreams() == 0) Rv::fileSystem_default.setNMaxOpenedFiles(16);
    Rv::log.setLevel(Rv::logNotice);
    Game::log_game.setLevel(Rv::logNotice);
    m_root = rvtest::testTempDir();
    setUtcClock(&today);
  }
  void TearDown() override {
    // The records go first, because they hold textures that the repository cleanup at the end
    // deals with.
    m_records.clear();
    setUtcClock(nullptr);
    gApplet.clearGameDataPath();
    Rv::fileSystem = m_savedFiles;
    Rv::bitmapRepository.cleanup();
  }

  // The records of a configuration text, read with fs as the serializer's
  // file system.
  std::vector<cPreviewTableInfo*> read(const std::string& text, Rv::FileSystem* fs = nullptr) {
    Rv::Config config;
    Rv::TextFileMessages messages;
    EXPECT_TRUE(config.load(Rv::PureString(text.c_str()), messages)) << messages.text().data();
    cConfigSerializer serializer;
    // Has to come before Create, since the records look for their icons while they are being
    // created.
    serializer.SetFileSystem(fs);
    serializer.Create(config);
    std::vector<cPreviewTableInfo*> records;
    for (s32 i = 0; i < serializer.GetCreatedCount(); ++i) {
      auto* record = static_cast<cPreviewTableInfo*>(serializer.GetCreatedObject(i).m_Object);
      // m_records takes ownership and keeps each record until TearDown; the returned pointers are
      // only borrowed. The cast above it holds because the texts in these tests create no other
      // class.
      m_records.emplace_back(record);
      records.push_back(record);
    }
    return records;
  }
  cPreviewTableInfo* one(const std::string& fields, Rv::FileSystem* fs = nullptr) {
    const std::vector<cPreviewTableInfo*> records = read("P = { Class = cPreviewTableInfo " + fields + " }\n", fs);
    EXPECT_EQ(records.size(), 1u);
    // A helper that returns a value cannot use ASSERT, so a text that gave no record yields null
    // after the failed check.
    return records.empty() ? nullptr : records[0];
  }
  // A 2 x 2 texture file written by the texture tool.
  std::string iconFile() {
    std::string raw = "RGBA";
    const unsigned char size[8] = {2, 0, 0, 0, 2, 0, 0, 0};
    // The length is explicit because the size holds zero bytes, at which a plain C string would
    // end. The 16 bytes added next are 2 * 2 pixels of 4 channels.
    raw.append(reinterpret_cast<const char*>(size), 8);
    raw.append(16, '\x40');
    rvtest::writeFile(m_root + "/icon.raw", raw);
    const std::string command = rvtest::shellQuote(std::string(RV_TOOLS_DIR) + "/texpack") + " " +
                                rvtest::shellQuote(m_root + "/icon.raw") + " " + rvtest::shellQuote(m_root + "/icon.rvt");
    std::string output;
    EXPECT_EQ(rvtest::runCommand(command, output), 0) << output;
    return rvtest::readFile(m_root + "/icon.rvt");
  }

  Rv::FileSystem* m_savedFiles = nullptr;
  std::string m_root;
  std::vector<std::unique_ptr<cPreviewTableInfo>> m_records;
};

TEST_F(PreviewTableInfoTest, ColoursDefaultsAndMenuPosition) {
  // 16744448 is 0xFF8000, read as red, green and blue from the top byte down: 255, 128 and 0, so
  // green is 128 / 255 = 0.502. SkinColor2 is left out to show its default, 140 in each channel.
  cPreviewTableInfo* record = one("ContextID = 44 SkinColor1 = 16744448");
  ASSERT_NE(record, nullptr);
  EXPECT_FLOAT_EQ(record->m_SkinColor1[0], 1.0f);
  EXPECT_NEAR(record->m_SkinColor1[1], 0.502f, 0.001f);
  EXPECT_FLOAT_EQ(record->m_SkinColor1[2], 0.0f);
  for (f32 channel : record->m_SkinColor2) EXPECT_FLOAT_EQ(channel, 140.0f / 255.0f);
  EXPECT_EQ(record->m_GUIIndex, 44);  // -1 became the context id
  EXPECT_EQ(record->m_GroupID, -1);
  EXPECT_EQ(record->m_WeeklyLBID, -1);
  EXPECT_EQ(record->m_RequiredAppVersion, 1);
  EXPECT_FALSE(record->IsNew());
  EXPECT_EQ(one("ContextID = 44 GUIIndex = 7 WeeklyLBID = 12")->m_GUIIndex, 7);
  // The record that the line above made is the last one added.
  EXPECT_EQ(m_records.back()->m_WeeklyLBID, 12);
}

TEST_F(PreviewTableInfoTest, TheIconComesFromTheReadersFilesThenTheDataPathElseThereIsNone) {
  const std::string bytes = iconFile();
  // In the file system the configuration is read from.
  Rv::SimpleMemoryFileSystem package(8);
  package.addFile(Rv::PureString("own_icon.rvt"), bytes.data(), s32(bytes.size()));
  cPreviewTableInfo* own = one("ContextID = 1 IconTexture = own_icon.rvt", &package);
  ASSERT_TRUE(own->m_IconTexture);
  EXPECT_EQ(own->m_IconTexture->m_name, Rv::PureString("own_icon.rvt"));
  EXPECT_GE(Rv::bitmapRepository.findTexture(Rv::PureString("own_icon.rvt")), 0);
  // A second record of that name shares the registered texture.
  EXPECT_EQ(one("ContextID = 2 IconTexture = own_icon.rvt")->m_IconTexture.get(), own->m_IconTexture.get());

  // Under the game's data path.
  std::string dataPath = m_root + "/";
  // The folder is put directly in front of relative names, hence the slash at its end.
  gApplet.setGameDataPath(Rv::PureString(dataPath.c_str()));
  // The package holds no icon.rvt, so the search goes on to the data path, where iconFile left
  // one. The texture keeps the short name, while the skin path is stored with the folder in front.
  cPreviewTableInfo* data = one("ContextID = 3 IconTexture = icon.rvt SkinPath = \"skins/three/\"", &package);
  ASSERT_TRUE(data->m_IconTexture);
  EXPECT_EQ(data->m_IconTexture->m_name, Rv::PureString("icon.rvt"));
  EXPECT_EQ(std::string(data->m_SkinPath.data(), std::size_t(data->m_SkinPath.length())), dataPath + "skins/three/");

  // Nowhere: no icon, and nothing logged as an error.
  rvtest::LogCapture log(Game::log_game);
  cPreviewTableInfo* none = one("ContextID = 4 IconTexture = missing.rvt", &package);
  EXPECT_FALSE(none->m_IconTexture);
  EXPECT_TRUE(log.messages.empty());
}

TEST_F(PreviewTableInfoTest, PathsThatLeaveTheirFolderAndOverlongIconNamesAreRefused) {
  // One byte over the limit; the 64 bytes at the end of the test are the longest name taken.
  const std::string longName(65, 'i');
  struct Case {
    std::string fields;
  };
  // A ".." is judged by where the path ends up: "a/../../icon.rvt" goes one folder down and two
  // up, which leaves its folder even though it starts inside.
  const Case cases[] = {
      {"IconTexture = \"/etc/icon.rvt\""},
      {"IconTexture = \"../icon.rvt\""},
      {"IconTexture = \"a/../../icon.rvt\""},
      {"IconTexture = " + longName},
      {"SkinPath = \"/skins/\""},
      {"SkinPath = \"skins/../../\""},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so that the count of 1 belongs to this refusal alone.
    rvtest::LogCapture log(Game::log_game);
    cPreviewTableInfo* record = one("ContextID = 5 " + c.fields);
    ASSERT_NE(record, nullptr) << c.fields;
    EXPECT_TRUE(record->GetIconTextureName().isEmpty()) << c.fields;
    EXPECT_TRUE(record->m_SkinPath.isEmpty()) << c.fields;
    EXPECT_EQ(log.messages.size(), 1u) << c.fields;
  }
  // 64 bytes is taken.
  EXPECT_EQ(one("ContextID = 5 IconTexture = " + longName.substr(0, 64))->GetIconTextureName().length(), 64);
}

TEST_F(PreviewTableInfoTest, ATableIsNewUpToAndIncludingItsNewDay) {
  cPreviewTableInfo* record = one("ContextID = 6 New = { Year = 2013 Month = 3 Day = 10 }");
  ASSERT_NE(record->GetNew(), nullptr);
  setToday(2013, 3, 9);
  EXPECT_TRUE(record->IsNew());
  setToday(2013, 3, 10);
  EXPECT_TRUE(record->IsNew());
  setToday(2013, 3, 11);
  EXPECT_FALSE(record->IsNew());
  // Month and day are both larger than those of the new day, but the year is compared first, so
  // this is still before it.
  setToday(2012, 12, 31);
  EXPECT_TRUE(record->IsNew());
  // A reference to another object is not taken.
  EXPECT_EQ(one("ContextID = 7 New = Elsewhere")->GetNew(), nullptr);
}

TEST(DateTest, DaysCompareAsTheirTripleWithoutACalendarCheck) {
  cDate leap;
  leap.m_Year = 2013;
  leap.m_Month = 2;
  leap.m_Day = 29;  // no such day
  // One minute before midnight, so a comparison that took the time of day into account would show
  // up.
  const auto at = [](int year, int month, int day) {
    Rv::DateTime date;
    date.set(Rv::BigTime((s64(Rv::daysSinceEpoch(year, month, day)) * 86400 + 23 * 3600 + 59 * 60) << 24));
    return date;
  };
  EXPECT_TRUE(leap >= at(2013, 2, 28));
  EXPECT_FALSE(leap <= at(2013, 2, 28));
  // The month decides before the day, so 29 February lies before 1 March although 29 is more than
  // 1. Were the date normalised to 1 March, the >= on the next line would hold.
  EXPECT_TRUE(leap <= at(2013, 3, 1));
  EXPECT_FALSE(leap >= at(2013, 3, 1));
  EXPECT_TRUE(leap >= at(2012, 12, 31));
  EXPECT_FALSE(leap >= at(2014, 1, 1));
}

}  // namespace
