// The game configuration and the serializer that fills it.
#include "Game/GameConfig.h"
#include "Game/GameLog.h"
#include "GUI/RTISystem/ConfigSerializer.h"

#include "rv/FileSystem.h"
#include "rv/Rvp.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "support/Command.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include "support/TestPaths.h"

namespace {

// Serves the given files as the global file system for its lifetime.
class FileSystemGuard {
 public:
  // Keeps the file system that was global before, so the destructor can put it back for whatever
  // runs next.
  FileSystemGuard() : m_previous(Rv::fileSystem) {
    // Sized only while it is still zero, so a later guard in the same process leaves the manager
    // as the first one set it up.
    if (Rv::rvpManager.size() == 0) Rv::rvpManager.setSize(16);
    Rv::fileSystem = &fs;
  }
  ~FileSystemGuard() {
    // The cached files are closed while this file system is still the global one and the archive
    // bytes still exist. Members are destroyed in reverse order, so the two deques go before fs
    // does.
    fs.closeCached();
    Rv::fileSystem = m_previous;
  }
  // "archive|member": a package archive of that one member, made with
  // the archive tool.
  void add(const std::string& name, const std::string& text) {
    // Without a bar, find gives npos: npos + 1 wraps to 0, and both substr calls below then return
    // the whole name, so the archive and its member are called the same.
    const std::size_t bar = name.find('|');
    const std::string dir = rvtest::testTempDir();
    rvtest::writeFile(dir + "/member", text);
    const std::string archive = dir + "/archive.rvp";
    std::string output;
    // A failed ASSERT returns from add only. The calling test carries on, just without the file.
    ASSERT_EQ(rvtest::runCommand(std::string(RV_TOOLS_DIR) + "/rvpack " + rvtest::shellQuote(archive) + " " +
                                     rvtest::shellQuote(name.substr(bar + 1) + "=" + dir + "/member"),
                                 output),
              0);
    // The file system is given pointers into these stored strings, so both are stored first and
    // addressed through back(), not through the locals that end with this call.
    m_texts.push_back(rvtest::readFile(archive));
    m_names.push_back(name.substr(0, bar));
    fs.addFile(Rv::PureString(m_names.back().c_str()), m_texts.back().data(), s32(m_texts.back().size()));
  }
  Rv::SimpleMemoryFileSystem fs;

 private:
  Rv::FileSystem* m_previous;
  // A deque, because push_back leaves its existing elements where they are. In a vector, growth
  // would move the strings and the pointers handed to addFile for earlier files would dangle.
  std::deque<std::string> m_texts;
  std::deque<std::string> m_names;
};

class GameConfigTest : public ::testing::Test {
 protected:
  void SetUp() override { config.Reset(); }
  cGameConfig config;
  // Declared after config, so it is destroyed first and the old file system is back before the
  // configuration goes.
  FileSystemGuard files;
};

// Nothing is added to the guard, so Init finds no file at all. That still counts as loaded, and
// the values below are the defaults.
TEST_F(GameConfigTest, DefaultsWithoutFiles) {
  config.Init();
  EXPECT_TRUE(config.m_Loaded);
  EXPECT_EQ(config.m_GameVersion, 30);
  EXPECT_EQ(config.m_MinDisplayWidth, 1024);
  EXPECT_EQ(config.m_MinDisplayHeight, 768);
  // All 64 bits set is the default here, so 0 stays distinguishable from it as an ID.
  EXPECT_EQ(config.m_FacebookAppID, ~u64(0));
  EXPECT_EQ(config.m_GameServerIP, 0u);
  EXPECT_EQ(config.m_GameServerPort, 0);
  EXPECT_EQ(config.m_AccessKeyCount, 0);
  EXPECT_EQ(config.m_BOSSCodeLength, 0);
  EXPECT_EQ(config.m_PreviewTables.count(), 0);
}

TEST_F(GameConfigTest, ReadsPropertiesWithTheirBounds) {
  // Rv::initialize (run by other tests) silences every channel.
  Rv::log.setLevel(Rv::logNotice);
  Game::log_game.setLevel(Rv::logNotice);
  rvtest::LogCapture log(Game::log_game);
  // 200 characters against a limit of 128, so the title must be shortened and reported.
  const std::string title(200, 'T');
  // GameVersion names the top-level node Version and so resolves to 31. The Later block is not the
  // GameConfig node, so its 99 must not show up. SocialAppID is the key that fills
  // m_FacebookAppID.
  files.add("game_cfg.rvp|Config.cfg",
            "Version = 31\n"
            "GameConfig = {\n"
            "  GameVersion = Version\n"
            "  TitleName = \"" + title + "\"\n"
            "  SocialAppID = 18446744073709551614\n"
            "  CompanyID = acme\n"
            "  USVersion = true\n"
            "  BOSSCode = \"0123456789abcdef\"\n"
            "  AccessKey = \"secret12\"\n"
            "  MinDisplayWidth = 800\n"
            "  GameServerIP = 3232235777\n"
            "  GameServerPort = 4040\n"
            "  Unknown = 1\n"
            "  PreviewTables = { ContextID = 12 GUIIndex = 3 ComingSoon = 1 }\n"
            "}\n"
            "Later = { GameVersion = 99 }\n");
  {
    Rv::Config* loaded = nullptr;
    cGUIDefaultConfigLoader loader;
    // Loading the file directly first separates a broken archive or syntax error, which would stop
    // the test here, from a fault in how Init assigns the properties.
    ASSERT_EQ(loader.TryLoadConfig(Rv::PureString("game_cfg.rvp|Config.cfg"), loaded, nullptr), 0);
    loader.ReleaseConfig(*loaded);
  }
  config.Init();
  EXPECT_EQ(config.m_GameVersion, 31);
  EXPECT_EQ(config.m_TitleName.count(), 128);
  // This is 2^64 - 2, one below the default, so it shows that the file was read and that no digit
  // was lost in a signed or floating-point step.
  EXPECT_EQ(config.m_FacebookAppID, 18446744073709551614ull);
  EXPECT_EQ(config.m_CompanyID, Rv::PureString("acme"));
  EXPECT_TRUE(config.m_USVersion);
  // The length includes the closing zero: 16 characters and the zero make 17, with the zero at
  // index 16. The access key counts the same way, 8 + 1 = 9.
  EXPECT_EQ(config.m_BOSSCodeLength, 17);
  EXPECT_EQ(config.m_BOSSCode[16], 0);
  EXPECT_EQ(config.m_AccessKeyCount, 9);
  EXPECT_EQ(config.m_AccessKey[7], u16('2'));
  EXPECT_EQ(config.m_AccessKey[8], 0);
  EXPECT_EQ(config.m_MinDisplayWidth, 800);
  // The file sets the width only, so the height keeps its default.
  EXPECT_EQ(config.m_MinDisplayHeight, 768);
  // Above 2147483647, so the value has to be read as unsigned.
  EXPECT_EQ(config.m_GameServerIP, 3232235777u);
  EXPECT_EQ(config.m_GameServerPort, 4040);
  ASSERT_EQ(config.m_PreviewTables.count(), 1);
  EXPECT_EQ(config.m_PreviewTables[0]->m_ContextID, 12);
  EXPECT_TRUE(config.m_PreviewTables[0]->m_ComingSoon);
  ASSERT_EQ(log.messages.size(), 1u);  // the title was cut

  // Too long a code and key are cut; the key never reaches the log.
  log.messages.clear();
  // 19 characters are cut to 16 and the 13 of the key to 8. With the closing zero the lengths are
  // again 17 and 9, and each cut logs one message.
  config.SetBOSSCode(Rv::PureString("0123456789abcdefXYZ"));
  config.SetAccessKey(Rv::PureString("topsecret-key"));
  EXPECT_EQ(config.m_BOSSCodeLength, 17);
  EXPECT_EQ(config.m_AccessKeyCount, 9);
  ASSERT_EQ(log.messages.size(), 2u);
  for (const std::string& message : log.messages) EXPECT_EQ(message.find("topsecret"), std::string::npos);
}

// PreviewTables is a bare structure here, not a bracketed list. It must still give one record,
// registered under the path of its node with the index 0 appended.
TEST_F(GameConfigTest, OnePreviewStructureIsOneRecordNamedByItsNode) {
  Rv::Config tree;
  Rv::TextFileMessages messages;
  ASSERT_TRUE(tree.load(Rv::PureString("Root = { PreviewTables = { ContextID = 5 } }"), messages));
  cConfigSerializer serializer;
  // SerializeRoot fills an object that already exists, so the record lands in config itself;
  // Create, used further down, makes the objects from the tree.
  serializer.SerializeRoot(tree, cObjectPtr(&config, &cGameConfig::s_ClassRTI));
  ASSERT_EQ(config.m_PreviewTables.count(), 1);
  EXPECT_EQ(serializer.GetObject(Rv::PureString("Root:PreviewTables:0")).m_Object, config.m_PreviewTables[0]);
}

TEST_F(GameConfigTest, PreviewFileCreatesItsRecordsInOrder) {
  // A names its class directly and B through the node Kind. C is a known class but not a preview
  // record, and D is no class at all, so neither adds an entry and the count stays at 2.
  files.add("preview/Tables.rvp|PreviewTables.cfg",
            "Kind = cPreviewTableInfo\n"
            "A = { Class = cPreviewTableInfo ContextID = 40 SkinColor1 = 16711680 TrailerURL = \"https://x.org/a\" }\n"
            "B = { Type = Kind ContextID = 41 }\n"
            "C = { Class = cGameConfig }\n"
            "D = { Class = NoSuchClass }\n");
  config.Init();
  ASSERT_EQ(config.m_PreviewTables.count(), 2);
  EXPECT_EQ(config.m_PreviewTables[0]->m_ContextID, 40);
  // 16711680 is 0xFF0000: the top byte 255 becomes 1.0 in the first component, and the zero byte
  // after it 0.0 in the second.
  EXPECT_EQ(config.m_PreviewTables[0]->m_SkinColor1[0], 1.0f);
  EXPECT_EQ(config.m_PreviewTables[0]->m_SkinColor1[1], 0.0f);
  EXPECT_EQ(config.m_PreviewTables[0]->m_TrailerURL, Rv::PureString("https://x.org/a"));
  EXPECT_EQ(config.m_PreviewTables[1]->m_ContextID, 41);
}

// The list mixes an inline record, a reference to P and a name that does not exist. All three keep
// their position, the last one as a null entry, so code walking the list has to expect null.
TEST_F(GameConfigTest, ReferencesFillEmptySlots) {
  Rv::Config tree;
  Rv::TextFileMessages messages;
  ASSERT_TRUE(tree.load(Rv::PureString("P = { Class = cPreviewTableInfo ContextID = 3 }\n"
                                       "G = { Class = cGameConfig PreviewTables = [ { ContextID = 1 } P Missing ] }\n"),
                        messages));
  cConfigSerializer serializer;
  serializer.Create(tree);
  // Only the top-level objects P and G are counted, in file order. The inline record is not among
  // them, as it belongs to G's list.
  ASSERT_EQ(serializer.GetCreatedCount(), 2);
  auto* made = static_cast<cGameConfig*>(serializer.GetCreatedObject(1).m_Object);
  ASSERT_EQ(made->m_PreviewTables.count(), 3);
  EXPECT_EQ(made->m_PreviewTables[0]->m_ContextID, 1);
  EXPECT_EQ(made->m_PreviewTables[1], serializer.GetCreatedObject(0).m_Object);
  EXPECT_EQ(made->m_PreviewTables[2], nullptr);
  // The referenced record belongs to the caller, not to the list.
  made->m_PreviewTables[1] = nullptr;
  // P has index 0 and is destroyed before G. Had slot 1 not been emptied, G's list would by then
  // hold a pointer to a destroyed record.
  for (s32 i = 0; i < serializer.GetCreatedCount(); ++i) {
    cObjectPtr object = serializer.GetCreatedObject(i);
    object.m_Class->DestroyObject(object);
  }
}

}  // namespace
