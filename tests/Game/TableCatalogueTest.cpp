// The table scan over folders and archives, the table description, and the
// menu list built from installed tables and previews.
#include "Game/Applet.h"
#include "Game/GameConfig.h"
#include "Game/GameLog.h"
#include "Game/StringTable.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"

#include "rv/FileSystem.h"
#include "rv/FileSystem_General.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/MemoryInputStream.h"
#include "rv/Rvp.h"
#include "support/AllocationCounter.h"
#include "support/Command.h"
#include "support/GameDoubles.h"
#include "support/LogCapture.h"
#include "support/TestBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>
#include "support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

using rvtest::utf8;

// A null data pointer is swapped for an empty literal, because std::string must not be built from
// a null pointer even when the length is 0.
std::string str(const Rv::PureString& s) { return std::string(s.data() ? s.data() : "", std::size_t(s.length())); }

// Each call fills a fresh TableInfo, so a field the text leaves out shows its default or the value
// derived from another field. The stream reads straight from the text's own buffer, so the text
// has to live through the call.
TableInfo parse(const std::string& text) {
  TableInfo info;
  Rv::MemoryInputStream stream(text.data(), s32(text.size()));
  parseTableCfg(stream, info);
  return info;
}

// Switches the applet language for one scope. The destructor sets "eng" rather than the language
// that was active before, so guards do not nest.
class LanguageGuard {
 public:
  explicit LanguageGuard(const char* language) {
    gApplet.Init();
    gApplet.setLanguage(Rv::PureString(language));
  }
  ~LanguageGuard() { gApplet.setLanguage(Rv::PureString("eng")); }
};

TEST(TableDescriptionTest, NamesDescriptionsAndColours) {
  TableInfo plain = parse("name=Haunted \xC3\x89state\nshortName=HE\ncontextId=12\n");
  EXPECT_EQ(utf8(plain.name), "Haunted \xC3\x89state");
  // With neither packName nor description in the text, both take the name.
  EXPECT_EQ(utf8(plain.packName), utf8(plain.name));
  EXPECT_EQ(utf8(plain.description), utf8(plain.name));
  EXPECT_EQ(str(plain.shortName), "HE");
  EXPECT_EQ(plain.contextId, 12);
  EXPECT_EQ(parse("name=A\npackName=\n").packName.length(), 1);  // "packName=" alone: the name
  EXPECT_EQ(str(parse("").shortName), "TABLE");

  {
    // The current language wins wherever its line stands, before or after the English one. With
    // only a German line there is neither French nor English text, so the name "A" is used.
    LanguageGuard french("fr");
    EXPECT_EQ(utf8(parse("name=A\ndescription_fr=Bonjour\ndescription_eng=Hello\n").description), "Bonjour");
    EXPECT_EQ(utf8(parse("name=A\ndescription_eng=Hello\ndescription_fr=Bonjour\n").description), "Bonjour");
    EXPECT_EQ(utf8(parse("name=A\ndescription_ger=Hallo\n").description), "A");
  }
  {
    // No Italian line exists, so English is the second choice. The French line comes last in the
    // text and still does not replace it.
    LanguageGuard italian("ita");
    EXPECT_EQ(utf8(parse("name=A\ndescription_eng=Hello\ndescription_fr=Bonjour\n").description), "Hello");
  }

  // The colours are decimal RGB words scaled to 0..1: 16711680 is 0xFF0000, giving 1, 0, 0, and
  // 255 fills only the last component. The line "abc" must not end the parsing, since version
  // follows it.
  const TableInfo colours = parse("\xEF\xBB\xBFname=Red\nskinColor1=16711680\nskinColor2=255\nabc\nversion=7\n");
  EXPECT_EQ(utf8(colours.name), "Red");  // the byte-order mark skipped
  EXPECT_EQ(colours.skinColor1[0], 1.0f);
  EXPECT_EQ(colours.skinColor1[1], 0.0f);
  EXPECT_EQ(colours.skinColor1[2], 0.0f);
  EXPECT_EQ(colours.skinColor2[2], 1.0f);
  EXPECT_EQ(colours.version, 7);
  // Short lines are ignored: "id=1" is not "guiIndex" or anything else.
  EXPECT_EQ(parse("id=1\nguiIndex=4\n").guiIndex, 4);
}

TEST(TableDescriptionTest, ListsAndTheirBounds) {
  // The levels are set before the capture starts, so the message count at the end does not depend
  // on what an earlier test left behind.
  Rv::log.setLevel(Rv::logNotice);
  Game::log_game.setLevel(Rv::logNotice);
  rvtest::LogCapture log(Game::log_game);
  std::string text = "systemachievement00=5\nsystemachievement01=6\nsystemachievement03=8\nsystemachievement15=9\n"
                     "achievementNFriends14=3\nachievementNFriends99=4\nhideForMirror=lamp1\nhideForMirror=lamp2\n"
                     "highScore=ABCD:1000000\nhighScore=no colon\n";
  // With the ABCD line already in entry 0, these ten make eleven valid scores. The score 8 lands
  // in entry 9, the last one, and the score 9 is dropped.
  for (int i = 0; i < 10; ++i) text += "highScore=X:" + std::to_string(i) + "\n";
  // The name is cut from 140 to 128 characters, but the four numbers after it must still be read
  // from behind the full name.
  text += "plunger=" + std::string(140, 'p') + ":0.5:0.125:0.25:0.75\n";
  for (int i = 0; i < 10; ++i) text += "plunger=p:0:0:1:1\n";
  const TableInfo info = parse(text);
  EXPECT_EQ(info.systemAchievements[0], 5);
  EXPECT_EQ(info.systemAchievements[1], 6);
  // An index the text skips keeps -1, which also ends the count of leading achievements checked
  // below.
  EXPECT_EQ(info.systemAchievements[2], -1);
  EXPECT_EQ(info.systemAchievements[3], 8);
  EXPECT_EQ(info.friendsAchievements[14], 3);
  // A repeated hideForMirror key adds an entry instead of replacing the earlier one.
  EXPECT_EQ(info.hideForMirror.count(), 2);
  ASSERT_EQ(info.highScoreCount, 10);
  // "ABCD" is cut to three characters without a log line; the seven messages counted below do not
  // include it. The initials are compared by explicit length, not as a terminated string.
  EXPECT_EQ(info.highScores[0].initialsLength, 3);
  EXPECT_EQ(std::string(info.highScores[0].initials, 3), "ABC");
  EXPECT_EQ(info.highScores[0].score, 1000000);
  EXPECT_EQ(info.highScores[9].score, 8);
  ASSERT_EQ(info.plungerCount, 10);
  EXPECT_EQ(info.plungers[0].nameLength, 128);
  EXPECT_EQ(info.plungers[0].values[0], 0.5f);
  EXPECT_EQ(info.plungers[0].values[1], 0.125f);
  EXPECT_EQ(info.plungers[0].values[3], 0.75f);
  EXPECT_EQ(info.plungers[9].values[2], 1.0f);
  // Index 15, index 99, the line without ':', the 11th high score and
  // plunger, the long plunger name, and the engine version it does not
  // give: one line each.
  EXPECT_EQ(log.messages.size(), 7u);

  // The achievement count: leading ids that are not -1.
  cTableInfoBase entry;
  // The ids are 5, 6, -1, 8, so counting stops at 2 even though a later slot is filled.
  entry.AddDataSource(info);
  EXPECT_EQ(entry.GetAchivementNum(), 2);
  std::string all;
  for (int i = 0; i < 15; ++i) all += "systemachievement" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "=1\n";
  // The same entry takes a second source, whose count replaces the first. All 15 slots are filled,
  // so there is no -1 to stop at and the count has to end with the array.
  entry.AddDataSource(parse(all));
  EXPECT_EQ(entry.GetAchivementNum(), 15);

  // The game data path keeps long install paths whole.
  TableInfo deep;
  // The path is 212 characters long. It ends in the archive separator, so "game" is appended with
  // no slash between them.
  deep.basePath = Rv::String(("/" + std::string(200, 'd') + "/table.rvp|").c_str());
  EXPECT_EQ(str(deep.gameDataPathCommon()), str(deep.basePath) + "game");
  EXPECT_EQ(str(deep.gameDataPathPlatform()), str(deep.gameDataPathCommon()));
}

TEST(TableDescriptionTest, PlungerLinesThatAreNoScreenZoneAreSkippedAndLogged) {
  Game::log_game.setLevel(Rv::logNotice);
  struct Row {
    const char* line;
    bool kept;
  } const rows[] = {
      {"Launch:0.1:0.2:0.3:0.4", true},   {"Launch:0:0:1:1", true},         {"Launch:x:0.2:0.3:0.4", false},
      {"Launch:0.1:0.2:0.3", false},      {"Launch:0.1:0.2:0.3:0.4:5", false}, {"Launch:-0.1:0.2:0.3:0.4", false},
      {"Launch:0.1:0.2:0.3:1.5", false},  {"Launch:0.8:0.2:0.3:0.4", false}, {"Launch:0.1:0.7:0.3:0.4", false},
      {"Launch:nan:0.2:0.3:0.4", false},  {"Launch:0.1:0.2:0.3:", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    // A new capture for each row keeps the message count to that row alone.
    rvtest::LogCapture log(Game::log_game);
    // The catalogue keeps the lines around a skipped one.
    const TableInfo info =
        parse(std::string("vantorVersion=1\nplunger=A:0:0:0.5:0.5\nplunger=") + row.line + "\nplunger=B:0.5:0:0.5:1\n");
    // A and B surround the tested line, so a kept row gives three plungers and a skipped one gives
    // two. The text includes a version line, so no message about a missing version disturbs the
    // count.
    ASSERT_EQ(info.plungerCount, row.kept ? 3 : 2);
    EXPECT_EQ(std::string(info.plungers[0].name, 1), "A");
    EXPECT_EQ(std::string(info.plungers[info.plungerCount - 1].name, 1), "B");
    EXPECT_EQ(log.messages.size(), row.kept ? 0u : 1u);
    // The EXPECT above does not stop the test on failure, so the empty case is checked before the
    // first message is read.
    if (!row.kept && !log.messages.empty()) {
      EXPECT_NE(log.messages[0].find("a table"), std::string::npos) << log.messages[0];
    }
  }
}

// Table folders and archives made with the texture and archive tools.
class TableScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The archive manager and the file streams are global and outlast a test, so they are sized
    // only when still empty.
    if (Rv::rvpManager.size() == 0) Rv::rvpManager.setSize(16);
    // Streams of the general file system (Rv::initialize makes them in the
    // game).
    Rv::fileSystem = &Rv::fileSystem_default;
    if (Rv::fileSystem_default.openFileStreams() == 0) Rv::fileSystem_default.setNMaxOpenedFiles(16);
    Rv::log.setLevel(Rv::logNotice);
    Game::log_game.setLevel(Rv::logNotice);
    clearTableInfo();
    m_root = rvtest::testTempDir();
    // Input for texpack: a tag, the size bytes and sixteen bytes of picture data. The resulting
    // icon.rvt is the icon that tableFolder copies into each table that has one.
    std::string raw = "RGBA";
    const unsigned char size[8] = {2, 0, 0, 0, 2, 0, 0, 0};
    raw.append(reinterpret_cast<const char*>(size), 8);
    raw.append(16, '\x7f');
    rvtest::writeFile(m_root + "/icon.raw", raw);
    run(tool("texpack") + " " + q(m_root + "/icon.raw") + " " + q(m_root + "/icon.rvt"));
    // A new string table for each test, so a how-to-play text found later can only come from this
    // test's scan.
    StringTable::destroyInstance();
    StringTable::sInstance = new StringTable();
  }
  // Table records and menu entries hold icons, so both are cleared before the bitmap repository is
  // cleaned up.
  void TearDown() override {
    Rv::fileSystem->closeCached();
    StringTable::destroyInstance();
    clearTableInfo();
    gTableInfoHolder.Clear();
    Rv::bitmapRepository.cleanup();
  }

  static std::string tool(const char* name) { return std::string(RV_TOOLS_DIR) + "/" + name; }
  static std::string q(const std::string& s) { return rvtest::shellQuote(s); }
  // ASSERT_EQ returns only from this helper. After a failed command the failure is recorded, but
  // the calling test carries on.
  static void run(const std::string& command) {
    std::string output;
    ASSERT_EQ(rvtest::runCommand(command, output), 0) << command << "\n" << output;
  }
  // A table folder under dir (the icon left out when asked).
  void tableFolder(const std::string& dir, const std::string& cfg, bool icon = true) {
    fs::create_directories(dir + "/meta");
    rvtest::writeFile(dir + "/meta/table.cfg", cfg);
    if (icon) fs::copy_file(m_root + "/icon.rvt", dir + "/meta/icon.rvt", fs::copy_options::overwrite_existing);
  }
  // The folder must be complete before this call, since the archive is made from what is on disk
  // at that moment.
  void pack(const std::string& archive, const std::string& folder) {
    run(tool("rvpack") + " " + q(archive) + " " + q(folder));
  }

  std::string m_root;
  // As a fixture member it is built before SetUp and destroyed after TearDown, so the service
  // doubles are there for both.
  rvtest::ScopedGameServices m_services;
};

TEST_F(TableScanTest, FoldersArchivesPackagesAndDuplicates) {
  rvtest::LogCapture log(Game::log_game);
  const std::string first = m_root + "/first";
  const std::string second = m_root + "/second";
  tableFolder(first + "/folderTable", "name=Folder\ncontextId=1\n");
  rvtest::writeFile(first + "/folderTable/HTP_eng.lst", "<UTF-8>\n[HTP_FOLDER]{Shoot the ramp}");
  tableFolder(m_root + "/src/archived", "name=Archived\ncontextId=2\n");
  pack(first + "/archived.rvp", m_root + "/src/archived");
  tableFolder(first + "/noIcon", "name=No icon\ncontextId=3\n", false);
  // A cut icon file: that table is skipped, the scan goes on.
  tableFolder(first + "/cutIcon", "name=Cut icon\ncontextId=6\n", false);
  // The first 24 bytes of a valid icon, so the file exists and begins correctly but ends too
  // early.
  rvtest::writeFile(first + "/cutIcon/meta/icon.rvt", rvtest::readFile(m_root + "/icon.rvt").substr(0, 24));
  // A package of packages: its tables under "package", folders and an
  // archive.
  tableFolder(m_root + "/src/bundle/package/inner1", "name=Inner one\ncontextId=4\n");
  tableFolder(m_root + "/src/bundle/package/inner2", "name=Inner two\ncontextId=5\n");
  tableFolder(m_root + "/src/inner3", "name=Inner three\ncontextId=7\n");
  rvtest::writeFile(m_root + "/src/inner3/HTP_eng.lst", "<UTF-8>\n[HTP_INNER]{Inside a package}");
  // The inner archive has to be written before bundle.rvp is packed from the folder that contains
  // it.
  pack(m_root + "/src/bundle/package/inner3.rvp", m_root + "/src/inner3");
  rvtest::writeFile(m_root + "/src/bundle/marker.cfg", "");
  pack(first + "/bundle.rvp", m_root + "/src/bundle");
  // A file with the archive extension but no archive content; like the empty folder below, it must
  // add no table and not stop the scan.
  rvtest::writeFile(first + "/notATable.rvp", "junk");
  fs::create_directories(first + "/emptyFolder");
  // The same context id again, found later: dropped.
  tableFolder(second + "/again", "name=Again\ncontextId=2\n");

  // The order of the two calls decides the duplicate: "Archived" is found first with id 2 and
  // stays, so "Again" is dropped.
  processDir(Rv::PureString(first.c_str()));
  processDir(Rv::PureString(second.c_str()));
  enumerateTables(false);

  std::vector<std::string> names;
  for (const TableInfo& info : tableInfo) names.push_back(utf8(info.name));
  // Directory order is not fixed, hence the sort. The check is an ASSERT because the lookups below
  // use the found index directly, and a missing table would give -1.
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names, (std::vector<std::string>{"Archived", "Folder", "Inner one", "Inner three", "Inner two"}));

  const TableInfo& folder = tableInfo[findTableInfoByContextId(1)];
  EXPECT_EQ(str(folder.basePath), first + "/folderTable/");
  EXPECT_EQ(str(folder.soundPath), first + "/folderTable/sfx/");
  EXPECT_EQ(str(folder.skinPath), first + "/folderTable/meta/skin/");
  ASSERT_TRUE(folder.icon);
  EXPECT_EQ(folder.icon->m_name, Rv::PureString((first + "/folderTable/meta/icon.rvt").c_str()));
  EXPECT_EQ(folder.iconName[0], TableInfo::kIconGlyph);
  EXPECT_EQ(utf8(folder.nameIcon), "Folder \xEF\x80\x80");
  // A folder's base path ends in "/" and an archive's in "|", so a member name can be appended to
  // either one directly.
  EXPECT_EQ(str(tableInfo[findTableInfoByContextId(2)].basePath), first + "/archived.rvp|");
  EXPECT_EQ(str(tableInfo[findTableInfoByContextId(4)].basePath), first + "/bundle.rvp|package/inner1/");
  // The archive inside the package: its members (the icon, the texts)
  // are read through both archives.
  const TableInfo& inner = tableInfo[findTableInfoByContextId(7)];
  EXPECT_EQ(str(inner.basePath), first + "/bundle.rvp|package/inner3.rvp|");
  ASSERT_TRUE(inner.icon);
  EXPECT_EQ(inner.icon->m_name, Rv::PureString((first + "/bundle.rvp|package/inner3.rvp|meta/icon.rvt").c_str()));
  EXPECT_EQ(utf8(StringTable::sInstance->getData(Rv::PureString("HTP_INNER"))), "Inside a package");
  // The table without an icon and the one with the cut icon were both left out, and a failed
  // lookup returns -1.
  EXPECT_EQ(findTableInfoByContextId(3), -1);
  EXPECT_EQ(findTableInfoByContextId(6), -1);

  // The how-to-play texts joined the global table; each table's voice-over
  // was registered.
  EXPECT_EQ(utf8(StringTable::sInstance->getData(Rv::PureString("HTP_FOLDER"))), "Shoot the ramp");
  // Five kept tables plus "Again" make six.
  EXPECT_EQ(m_services.shell.wavesLoaded.size(), 6u);  // the dropped duplicate too, no skipped table
  EXPECT_GE(folder.nameVoiceOver, 100);
  bool iconLogged = false, duplicateLogged = false;
  for (const std::string& m : log.messages) {
    iconLogged |= m.find("noIcon/meta/icon.rvt") != std::string::npos;
    duplicateLogged |= m.find("repeats the context id 2") != std::string::npos;
  }
  EXPECT_TRUE(iconLogged);
  EXPECT_TRUE(duplicateLogged);

  // The menu list, and the profile's default high scores from it.
  gTableInfoHolder.Init();
  EXPECT_EQ(gTableInfoHolder.GetCount(), 5);
  // One request covers the whole list, not one for each of the five tables.
  EXPECT_EQ(m_services.journal.count("default high scores"), 1u);
}

// Menu entries over installed records and previews, without files.
class TableMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clearTableInfo();
    gGameConfig.Reset();
    // One texture serves all records and previews here; an entry needs an icon to be shown.
    m_icon.reset(new Rv::PlaneTexture());
  }
  void TearDown() override {
    // The menu list goes first, before the records and previews it was built from.
    gTableInfoHolder.Clear();
    clearTableInfo();
    gGameConfig.Reset();
  }
  // Adds to fsTableInfo, which enumerateTables turns into the tableInfo list. The returned
  // reference lets a test fill in more fields before that call.
  TableInfo& installed(s32 contextId, s32 guiIndex, s32 version = 0) {
    TableInfo& info = fsTableInfo.add();
    info.contextId = contextId;
    info.guiIndex = guiIndex;
    info.version = version;
    info.icon = m_icon;
    info.name = Rv::Ucs2("Installed");
    return info;
  }
  // The pointer is handed to the configuration's preview list and is not deleted here. Each
  // preview offers version 3, which makes an installed table of a lower version count as out of
  // date.
  cPreviewTableInfo* preview(s32 contextId, s32 guiIndex, bool comingSoon) {
    auto* p = new cPreviewTableInfo();
    p->m_ContextID = contextId;
    p->m_GUIIndex = guiIndex;
    p->m_ComingSoon = comingSoon;
    p->m_IconTexture = m_icon;
    p->m_UpdatetoVersion = 3;
    gGameConfig.m_PreviewTables.add(p);
    return p;
  }
  static std::vector<s32> order() {
    std::vector<s32> ids;
    for (s32 i = 0; i < gTableInfoHolder.GetCount(); ++i) ids.push_back(gTableInfoHolder.GetTableInfo(i)->m_ContextID);
    return ids;
  }

  Rv::SharedPointer<Rv::Texture> m_icon;
  rvtest::ScopedGameServices m_services;
};

TEST_F(TableMenuTest, PreviewsMergeWithInstalledTables) {
  installed(10, 5, 1);
  installed(11, -1);
  preview(10, 40, false);  // an update of an installed table
  preview(20, 1, true);    // coming soon
  preview(21, 2, false);   // neither installed nor coming soon
  enumerateTables(false);
  gTableInfoHolder.Init();

  const auto installedWithPreview = gTableInfoHolder.FindTableInfoPtrByContextID(10);
  ASSERT_TRUE(installedWithPreview);
  // The preview's position 40 takes precedence over the installed table's own 5.
  EXPECT_EQ(installedWithPreview->m_SortKey, 40);
  EXPECT_TRUE(installedWithPreview->IsStartable());
  EXPECT_TRUE(installedWithPreview->IsVisible());
  // Installed version 1 is below the preview's version 3.
  EXPECT_TRUE(installedWithPreview->IsUpdateAvailable());
  EXPECT_FALSE(installedWithPreview->IsNewTable());
  EXPECT_EQ(utf8(installedWithPreview->GetName()), "Installed");
  EXPECT_EQ(installedWithPreview->GetRequiredAppVersion(), 1);
  EXPECT_EQ(gTableInfoHolder.FindTableInfoPtrByContextID(11)->m_SortKey, 11);  // no menu position: the id

  const auto comingSoon = gTableInfoHolder.FindTableInfoPtrByContextID(20);
  EXPECT_TRUE(comingSoon->IsVisible());
  EXPECT_FALSE(comingSoon->IsStartable());
  EXPECT_EQ(comingSoon->GetNameVO(), -1);
  EXPECT_EQ(comingSoon->GetAchivementNum(), 0);
  EXPECT_FALSE(gTableInfoHolder.FindTableInfoPtrByContextID(21)->IsVisible());

  // Installed entries first (their keys differ by less than 128).
  EXPECT_EQ(order(), (std::vector<s32>{11, 10, 20, 21}));

  // The installed table with a preview goes away: it stays as the preview;
  // the one without a preview becomes invisible and not startable.
  const s32 changes = gTableInfoHolder.GetChangeCount();
  tableInfo.removeAll();
  gTableInfoHolder.ValidateTables();
  gTableInfoHolder.Update();
  gTableInfoHolder.Update();
  // Two updates but one change: the first takes in the removal, and the second finds nothing new.
  EXPECT_EQ(gTableInfoHolder.GetChangeCount(), changes + 1);
  EXPECT_FALSE(installedWithPreview->IsStartable());
  EXPECT_FALSE(installedWithPreview->IsVisible());  // its preview is not coming soon
  EXPECT_EQ(installedWithPreview->m_SortKey, 40);
  const auto gone = gTableInfoHolder.FindTableInfoPtrByContextID(11);
  EXPECT_FALSE(gone->IsVisible());
  EXPECT_FALSE(gone->IsStartable());
  // Entries are hidden, not removed, so pointers and positions held by the menu stay usable.
  EXPECT_EQ(gTableInfoHolder.GetCount(), 4);
}

TEST_F(TableMenuTest, DataPackagePreviewsAndDefaultHighScores) {
  TableInfo& table = installed(30, 1);
  table.highScoreCount = 1;
  table.highScores[0].initialsLength = 3;
  // Exactly three bytes are copied, with no terminator; initialsLength says how many count.
  std::memcpy(table.highScores[0].initials, "ZAP", 3);
  table.highScores[0].score = 123456;
  enumerateTables(false);
  gTableInfoHolder.Init();
  EXPECT_EQ(gTableInfoHolder.GetCount(), 1);

  // A local object whose address goes into the online double's list. That list and the menu are
  // therefore cleared at the end of the test, before this object is destroyed.
  cPreviewTableInfo package;
  package.m_ContextID = 31;
  package.m_ComingSoon = true;
  package.m_IconTexture = m_icon;
  package.m_GUIIndex = 0;
  m_services.online.previews = {&package};
  // The signal alone brings the preview into the menu; no Update call is needed.
  m_services.online.changed.Trigger();
  EXPECT_EQ(gTableInfoHolder.GetCount(), 2);
  // The preview has the lower position, 0 against 1, but the installed table still leads.
  EXPECT_EQ(order(), (std::vector<s32>{30, 31}));
  // A preview without an icon is not shown.
  package.m_IconTexture.reset();
  m_services.online.changed.Trigger();
  EXPECT_FALSE(gTableInfoHolder.FindTableInfoPtrByContextID(31)->IsVisible());

  Rv::DynamicArray<TableInfo::HighScore> scores;
  ASSERT_TRUE(gTableInfoHolder.GetDefaultHighScores(30, scores));
  ASSERT_EQ(scores.count(), 1);
  EXPECT_EQ(scores[0].score, 123456);
  // Default scores come from installed tables, so a table known only as a preview has none.
  EXPECT_FALSE(gTableInfoHolder.GetDefaultHighScores(31, scores));
  m_services.online.previews.clear();
  gTableInfoHolder.Clear();
}

TEST_F(TableMenuTest, AFrameWithoutChangesAllocatesNothing) {
  installed(40, 1);
  preview(41, 2, true);
  enumerateTables(false);
  gTableInfoHolder.Init();
  const s32 changes = gTableInfoHolder.GetChangeCount();
  // Counting starts after Init, so the allocations made while building the list are left out and
  // only the ten idle frames are measured.
  rvtest::AllocationCounter counter;
  for (int frame = 0; frame < 10; ++frame) gTableInfoHolder.Update();
  EXPECT_EQ(counter.stop(), 0);
  EXPECT_EQ(gTableInfoHolder.GetChangeCount(), changes);
}

}  // namespace
