// The data package: which package the game starts on, what a package's
// members give (and what of them is refused), the hourly checks on the
// online layer's clock, and a package reaching the table catalogue.
#include "Game/GameConfig.h"
#include "Game/GameFlow.h"
#include "Game/PlatformFunctions.h"
#include "Game/Services.h"
#include "Game/StringTable.h"
#include "Game/TableInfoHolder.h"
#include "Process/OnlineLayerServices.h"
#include "Process/OnlineLog.h"
#include "Process/OnlineSettings.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "Process/PTSHandler.h"
#include "Process/TournamentInfo.h"

#include "rv/FileSystem.h"
#include "rv/FileSystem_General.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/Rvp.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "support/Command.h"
#include "support/GameDoubles.h"
#include "support/LogCapture.h"
#include "support/PTSPackage.h"
#include "support/TestPaths.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

using rvtest::PTSMembers;
using rvtest::ptsMembers;
using rvtest::ptsPackage;

// Takes the data package handler through its life on a file system in memory, a clock set by hand
// and checks whose outcome each test scripts. A package comes in by one of three ways: from files
// at Init, from bytes through CreateFromBuffer, or from a finished check that Update picks up.
// What it gives is read back through the handler's getters, the string table and the count of
// change events. The handler, string table, process manager and file system pointer are global, so
// SetUp installs the doubles and TearDown takes them out in a set order.
std::string str(const Rv::PureString& s) { return std::string(s.data() ? s.data() : "", std::size_t(s.length())); }

// Global because the process manager takes its clock as a plain function, which cannot carry a
// test object.
double g_uptime = 0.0;
double uptime() { return g_uptime; }

// A check whose end the test decides.
class ScriptedCheck final : public cUpdatePTSDataProcess {
 public:
  explicit ScriptedCheck(int currentVersion) : cUpdatePTSDataProcess(currentVersion) {}
  // Called by the process manager on its updates: false keeps the check running, true finishes it.
  // An error does not stop the version and data from being filled in, so a test can offer a good
  // package together with an error and see that the handler ignores it.
  bool OnWork(double) override {
    if (!done) return false;
    if (error != 0) SetError(error);
    m_NewVersion = newVersion;
    if (!data.empty()) {
      // The process gets its own copy of the bytes. When data is empty no buffer is made at all,
      // which is how a check without a package looks to the handler.
      m_Data = PlatformLib::RCOReference<PlatformLib::DataBuffer>(new PlatformLib::DataBuffer(s32(data.size())));
      std::memcpy(m_Data->GetData(), data.data(), data.size());
    }
    return true;
  }
  bool done = false;
  int error = 0;
  // Handed over only when the check finishes; until then the process reports the version it was
  // created with.
  int newVersion = 0;
  std::vector<u8> data;
};

// Every check made, held here until the test ends.
std::vector<PlatformLib::RCOReference<ScriptedCheck>> g_checks;
// The handler gets the plain pointer, while the reference in g_checks keeps the check alive after
// the handler has let go of it. Tests can therefore still script and read it by index.
cUpdatePTSDataProcess* createScripted(int currentVersion) {
  auto* check = new ScriptedCheck(currentVersion);
  g_checks.emplace_back(check);
  return check;
}

// Each test starts with no package, the clock at 0 and no checks. Files are added with shipped and
// cached before Init, or a package is applied directly with apply; frame then moves the clock and
// runs one round of updates.
class PTSHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The manager is shared by all tests in the program, so it is given its size only if nothing
    // has done so yet.
    if (Rv::rvpManager.size() == 0) Rv::rvpManager.setSize(16);
    m_savedFiles = Rv::fileSystem;
    Rv::fileSystem = &m_files;
    ::setenv("XDG_DATA_HOME", rvtest::testTempDir().c_str(), 1);
    // XDG_DATA_HOME is set before this call, so a library path taken from it lies in the test's
    // own folder.
    m_cachedPath = str(getLibraryPath()) + "/PTSData.rvp";
    log_online.setLevel(Rv::logDebug);
    gGameConfig.Reset();
    gGameConfig.m_GameServerIP = 0x0A0B0C0D;
    gGameConfig.m_GameServerPort = 4040;
    onlineSettings.setGameServer(GameServerSetting());
    StringTable::destroyInstance();
    // Package texts are written into this table, so each test gets an empty one and sees no text
    // of the test before.
    StringTable::sInstance = new StringTable();
    gPTSHandler.Reset();
    gPTSHandler.ChangedEvent().RegisterEventHandler<PTSHandlerTest, &PTSHandlerTest::changed>(this);
    g_uptime = 0.0;
    PlatformLib::gProcessManager.SetUptimeSource(&uptime);
    g_checks.clear();
    // Set before any frame runs, so that each check the handler starts is a scripted one.
    cUpdatePTSDataProcess::SetFactory(&createScripted);
  }
  void TearDown() override {
    // The handler outlives the fixture, so it must not keep a pointer to it.
    gPTSHandler.ChangedEvent().UnregisterEventHandler(this);
    gPTSHandler.Reset();
    // Checks left running leave the process manager.
    for (const PlatformLib::RCOReference<ScriptedCheck>& check : g_checks) {
      // A check that was never marked done would return false for good and stay in the shared
      // process manager during the next test.
      if (!check->IsFinished()) check->Unregister();
    }
    g_checks.clear();
    // The process manager needs updates to let go of the processes taken out above. They run
    // before the scripted clock is removed.
    for (int i = 0; i < 4; ++i) PlatformLib::gProcessManager.Update();
    cUpdatePTSDataProcess::SetFactory(nullptr);
    PlatformLib::gProcessManager.SetUptimeSource(nullptr);
    StringTable::destroyInstance();
    gGameConfig.Reset();
    // Goes to whichever file system is in place, before the old pointer comes back and the memory
    // file system is destroyed with the fixture.
    Rv::fileSystem->closeCached();
    Rv::fileSystem = m_savedFiles;
  }
  void changed() { ++m_changes; }
  // Another start: no files, the handler as before Init.
  void fresh() {
    // The file system holds only pointers into m_names and m_bytes, so the files are taken out
    // before those two are cleared.
    for (const std::string& name : m_names) m_files.removeFile(Rv::PureString(name.c_str()));
    m_files.closeCached();
    m_names.clear();
    m_bytes.clear();
    m_changes = 0;
    gPTSHandler.Reset();
  }

  // A file of the game's file system (the bytes are kept here).
  void file(const std::string& name, std::vector<u8> bytes) {
    // Each file gets an entry of its own in the two deques, which never move their elements when
    // they grow. In a vector, a short name is stored inside the string object and would move with
    // it, leaving the file system with a dead pointer.
    m_bytes.push_back(std::move(bytes));
    m_files.addFile(Rv::PureString(m_names.emplace_back(name).c_str()), m_bytes.back().data(),
                    s32(m_bytes.back().size()));
  }
  void shipped(const PTSMembers& members) { file("PTSData.rvp", ptsPackage(members)); }
  void cached(const PTSMembers& members) { file(m_cachedPath, ptsPackage(members)); }
  // Applies a package directly, with no file and no comparison of versions. The bytes are freed
  // when the call returns.
  bool apply(const PTSMembers& members) {
    const std::vector<u8> bytes = ptsPackage(members);
    return gPTSHandler.CreateFromBuffer(bytes.data(), s32(bytes.size()));
  }
  static std::string text(const char* key) {
    const Rv::PureUcs2 t = StringTable::sInstance->getData(Rv::PureString(key));
    std::string out;
    // Keeps the low byte of each character, so this works for ASCII texts only.
    for (s32 i = 0; i < t.length(); ++i) out += char(t[i]);
    return out;
  }
  // One frame: the process manager, then the handler.
  void frame(double at) {
    // The manager runs before the handler, so a check that the handler starts in one frame does
    // its first work in the next. This is why the tests need a further frame before a new check
    // can finish.
    g_uptime = at;
    PlatformLib::gProcessManager.Update();
    gPTSHandler.Update(0.0f);
  }

  Rv::SimpleMemoryFileSystem m_files{16};
  Rv::FileSystem* m_savedFiles = nullptr;
  std::deque<std::vector<u8>> m_bytes;
  std::deque<std::string> m_names;
  std::string m_cachedPath;
  // Change events since the start of the test or the last fresh.
  int m_changes = 0;
};

TEST_F(PTSHandlerTest, TheShippedPackageThenACachedOneAtLeastAsNew) {
  struct Case {
    const char* name;
    const char* shippedVersion;  // null: none
    const char* cachedVersion;   // null: none
    // The version in use after Init. A cached package wins when its version is at least the
    // shipped one; 12abc is no number, counts as -1 and loses to 5.
    s32 version;
    s32 source;
  };
  const Case cases[] = {
      {"shipped only", "5", nullptr, 5, PTSHandler::kSourceShipped},
      {"cached as new", "5", "5", 5, PTSHandler::kSourceCached},
      {"cached newer", "5", "6", 6, PTSHandler::kSourceCached},
      {"cached older", "5", "4", 5, PTSHandler::kSourceShipped},
      {"cached only", nullptr, "2", 2, PTSHandler::kSourceCached},
      {"cached not a number", "5", "12abc", 5, PTSHandler::kSourceShipped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    if (c.shippedVersion) shipped(ptsMembers(c.shippedVersion));
    if (c.cachedVersion) cached(ptsMembers(c.cachedVersion));
    gPTSHandler.Init();
    EXPECT_EQ(gPTSHandler.GetVersion(), c.version);
    EXPECT_EQ(gPTSHandler.GetSource(), c.source);
    // 0 means that the first check is due at once.
    EXPECT_EQ(gPTSHandler.GetNextCheck(), 0.0);
    EXPECT_EQ(gPTSHandler.GetPreviewTableCount(), 1);
    // The shipped package is applied first and the cached one over it, each with an event of its
    // own: 5 then 6 gives two events, 5 with an older 4 gives one, and a cached package alone
    // gives one.
    EXPECT_EQ(m_changes, (c.shippedVersion ? 1 : 0) + (c.source == PTSHandler::kSourceCached ? 1 : 0));
  }
}

TEST_F(PTSHandlerTest, APackageGivesItsTextsPreviewsAndSettings) {
  shipped(ptsMembers("3"));
  gPTSHandler.Init();
  EXPECT_EQ(text("PTS_NAME"), "Coming table");
  ASSERT_EQ(gPTSHandler.GetPreviewTableCount(), 1);
  EXPECT_EQ(gPTSHandler.GetPreviewTable(0)->m_ContextID, 61);
  EXPECT_EQ(str(gPTSHandler.GetGameHTTPLink()), "https://example.org/game");
  EXPECT_EQ(str(gPTSHandler.GetGameHTTPIcon()), "https://example.org/icon.png");
  EXPECT_EQ(str(gPTSHandler.GetFacebookActor()), "actor");
  EXPECT_EQ(gPTSHandler.GetStartTipStamp(), 3);
  EXPECT_EQ(gPTSHandler.GetStartTipCount(), 2);
  EXPECT_EQ(str(gPTSHandler.GetStartTipKey()), "TIP_3");
  // 16777343 is 0x0100007F, which little-endian memory holds as the bytes 127, 0, 0, 1: the
  // address in network order.
  EXPECT_EQ(gPTSHandler.GetGameServerIP(), 16777343u);
  EXPECT_EQ(gPTSHandler.GetGameServerPort(), 9100);
  EXPECT_EQ(gPTSHandler.GetTournamentOfTable(61), nullptr);
}

TEST_F(PTSHandlerTest, WithoutAnyPackageTheServerComesFromTheSettingElseTheGameConfiguration) {
  gPTSHandler.Init();
  EXPECT_EQ(gPTSHandler.GetVersion(), -1);
  EXPECT_EQ(gPTSHandler.GetSource(), PTSHandler::kSourceNone);
  EXPECT_EQ(gPTSHandler.GetPreviewTableCount(), 0);
  EXPECT_EQ(gPTSHandler.GetGameServerIP(), 0x0A0B0C0Du);
  EXPECT_EQ(gPTSHandler.GetGameServerPort(), 4040);
  // Taking the server from the game configuration is not a package, so no event is sent.
  EXPECT_EQ(m_changes, 0);

  GameServerSetting server;
  ASSERT_TRUE(OnlineSettings::parseGameServer("127.0.0.1:9000", server));
  onlineSettings.setGameServer(server);
  // The setting is looked up during Init, so a change made after the first Init needs a second one
  // to show.
  gPTSHandler.Init();
  EXPECT_EQ(gPTSHandler.GetGameServerIP(), server.ip);
  EXPECT_EQ(gPTSHandler.GetGameServerPort(), 9000);
}

TEST_F(PTSHandlerTest, DamagedPackagesAreRefusedAndTheGameGoesOn) {
  const std::vector<u8> good = ptsPackage(ptsMembers("7"));
  // Keeps the cuts below apart and within the package: 16 bytes must be less than half of it.
  ASSERT_GT(good.size(), 64u);
  std::vector<std::vector<u8>> damaged;
  // One byte, 16 bytes, half the package, and all but its last byte.
  for (std::size_t cut : {std::size_t(1), std::size_t(16), good.size() / 2, good.size() - 1}) {
    damaged.emplace_back(good.begin(), good.begin() + std::ptrdiff_t(cut));
  }
  damaged.push_back(ptsPackage(PTSMembers{}));  // an archive with no members
  damaged.push_back(std::vector<u8>(300, 0xEE));
  for (const std::vector<u8>& bytes : damaged) {
    SCOPED_TRACE(bytes.size());
    fresh();
    file("PTSData.rvp", bytes);
    gPTSHandler.Init();
    EXPECT_EQ(gPTSHandler.GetVersion(), -1);
    EXPECT_EQ(gPTSHandler.GetSource(), PTSHandler::kSourceNone);
    EXPECT_EQ(m_changes, 0);
    // The same bytes are refused when handed over directly, so the refusal does not depend on how
    // the file is found.
    EXPECT_FALSE(gPTSHandler.CreateFromBuffer(bytes.data(), s32(bytes.size())));
  }
  // An empty shipped file is no package.
  fresh();
  file("PTSData.rvp", {});
  gPTSHandler.Init();
  EXPECT_EQ(gPTSHandler.GetSource(), PTSHandler::kSourceNone);
  EXPECT_FALSE(gPTSHandler.CreateFromBuffer(nullptr, 0));
}

TEST_F(PTSHandlerTest, VersionsThatAreNoNumberAndPackagesWithoutAVersion) {
  rvtest::LogCapture log(log_online);
  ASSERT_TRUE(apply(ptsMembers("12abc")));  // not restricted: applied as -1
  EXPECT_EQ(gPTSHandler.GetVersion(), -1);
  EXPECT_EQ(gPTSHandler.GetPreviewTableCount(), 1);
  EXPECT_EQ(m_changes, 1);

  ASSERT_TRUE(apply(ptsMembers("4")));
  PTSMembers unversioned = ptsMembers("9");
  unversioned.erase("version.txt");
  log.messages.clear();
  // The version is checked before anything is applied: the handler stays on package 4 with its
  // preview, sends no event and logs one message.
  EXPECT_FALSE(apply(unversioned));
  EXPECT_EQ(gPTSHandler.GetVersion(), 4);
  EXPECT_EQ(gPTSHandler.GetPreviewTableCount(), 1);
  EXPECT_EQ(m_changes, 2);
  EXPECT_EQ(log.messages.size(), 1u);

  // A cached package whose version is no number is older than any.
  cached(ptsMembers("12abc"));
  // Here the version is compared, and -1 is older than 4. The same package handed over directly
  // was applied above.
  gPTSHandler.TryLoadCached();
  EXPECT_EQ(gPTSHandler.GetVersion(), 4);
  EXPECT_EQ(m_changes, 2);
}

TEST_F(PTSHandlerTest, ConfigValuesOfTheWrongKindOrOutOfRangeKeepTheirMembers) {
  // Gives each value a good start. The cases are applied over it one after another, so a single
  // value wrongly taken would also show in the cases after it.
  ASSERT_TRUE(apply(ptsMembers("1")));
  struct Case {
    const char* config;
  };
  // Wrong kinds of value, a zero address and port, and numbers one past the range: 4294967296 is 2
  // to the 32nd and 65536 is 2 to the 16th. If they were cut to size, both would become 0.
  const Case cases[] = {
      {"GameHTTPLink = 123\nGameHTTPIcon = { a = 1 }\nFacebookActor = [ x ]\n"},
      {"GameServerPort = abc\nGameServerIP = \"1.2.3.4\"\n"},
      {"GameServerIP = 0\nGameServerPort = 0\n"},
      {"GameServerIP = 4294967296\nGameServerPort = 65536\n"},
      {"StartTip = 5\n"},
      {"StartTip = { Stamp = x Quanty = \"\" Key = 7 }\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    PTSMembers members = ptsMembers("1");
    members["Config.cfg"] = c.config;
    // A bad value costs only its own key. The package as a whole is still accepted.
    ASSERT_TRUE(apply(members));
    EXPECT_EQ(str(gPTSHandler.GetGameHTTPLink()), "https://example.org/game");
    EXPECT_EQ(str(gPTSHandler.GetGameHTTPIcon()), "https://example.org/icon.png");
    EXPECT_EQ(str(gPTSHandler.GetFacebookActor()), "actor");
    EXPECT_EQ(gPTSHandler.GetGameServerIP(), 16777343u);
    EXPECT_EQ(gPTSHandler.GetGameServerPort(), 9100);
    EXPECT_EQ(gPTSHandler.GetStartTipStamp(), 3);
    EXPECT_EQ(gPTSHandler.GetStartTipCount(), 2);
    EXPECT_EQ(str(gPTSHandler.GetStartTipKey()), "TIP_3");
  }
  // Links other than http:// and https:// are taken as empty.
  PTSMembers members = ptsMembers("1");
  members["Config.cfg"] = "GameHTTPLink = \"javascript:alert(1)\"\nGameHTTPIcon = \"file:///etc/passwd\"\n";
  ASSERT_TRUE(apply(members));
  EXPECT_TRUE(gPTSHandler.GetGameHTTPLink().isEmpty());
  EXPECT_TRUE(gPTSHandler.GetGameHTTPIcon().isEmpty());
  members["Config.cfg"] = "GameHTTPLink = \"http://example.org/x\"\n";
  ASSERT_TRUE(apply(members));
  EXPECT_EQ(str(gPTSHandler.GetGameHTTPLink()), "http://example.org/x");
}

TEST_F(PTSHandlerTest, KeysALaterPackageLeavesOutKeepTheirValuesWhilePreviewsAreRebuilt) {
  ASSERT_TRUE(apply(ptsMembers("1")));
  cPreviewTableInfo* first = gPTSHandler.GetPreviewTable(0);
  ASSERT_NE(first, nullptr);
  PTSMembers later = ptsMembers("2");
  // Only the link is given, so the start tip must keep the values of package 1. Previews follow
  // the other rule: the new list replaces the old one whole.
  later["Config.cfg"] = "GameHTTPLink = \"https://example.org/later\"\n";
  later["PreviewTables.cfg"] =
      "A = { Class = cPreviewTableInfo ContextID = 70 }\nB = { Class = cPreviewTableInfo ContextID = 71 }\n";
  ASSERT_TRUE(apply(later));
  EXPECT_EQ(gPTSHandler.GetStartTipStamp(), 3);
  EXPECT_EQ(str(gPTSHandler.GetStartTipKey()), "TIP_3");
  EXPECT_EQ(str(gPTSHandler.GetGameHTTPLink()), "https://example.org/later");
  ASSERT_EQ(gPTSHandler.GetPreviewTableCount(), 2);
  EXPECT_EQ(gPTSHandler.GetPreviewTable(0)->m_ContextID, 70);
  EXPECT_EQ(gPTSHandler.GetPreviewTable(1)->m_ContextID, 71);

  // A Config.cfg that does not parse is skipped; the texts and previews
  // are still applied and the event fires once.
  const int changes = m_changes;
  PTSMembers broken = ptsMembers("3");
  // The link stands before the unfinished block and is well formed, yet it is not taken: a file
  // that fails to parse gives none of its keys.
  broken["Config.cfg"] = "GameHTTPLink = \"https://example.org/broken\"\nStartTip = { Stamp = \n";
  broken["PTSText_eng.lst"] = "<UTF-8>\n[PTS_NAME]{Renamed}\n";
  ASSERT_TRUE(apply(broken));
  EXPECT_EQ(m_changes, changes + 1);
  EXPECT_EQ(str(gPTSHandler.GetGameHTTPLink()), "https://example.org/later");
  EXPECT_EQ(text("PTS_NAME"), "Renamed");
  ASSERT_EQ(gPTSHandler.GetPreviewTableCount(), 1);
  EXPECT_EQ(gPTSHandler.GetPreviewTable(0)->m_ContextID, 61);

  // So is a PreviewTables.cfg that does not parse (no previews then), and
  // objects of other classes in it.
  PTSMembers odd = ptsMembers("4");
  // The closing brace is missing. The previews of package 3 are already gone by then, so the list
  // ends up empty and does not fall back to them.
  odd["PreviewTables.cfg"] = "A = { Class = cPreviewTableInfo ContextID = 1\n";
  ASSERT_TRUE(apply(odd));
  EXPECT_EQ(gPTSHandler.GetPreviewTableCount(), 0);
  odd["PreviewTables.cfg"] = "D = { Class = cDate Year = 2000 }\nP = { Class = cPreviewTableInfo ContextID = 2 }\n";
  ASSERT_TRUE(apply(odd));
  ASSERT_EQ(gPTSHandler.GetPreviewTableCount(), 1);
  // The date object is skipped and leaves no gap, so the preview behind it has index 0.
  EXPECT_EQ(gPTSHandler.GetPreviewTable(0)->m_ContextID, 2);
}

TEST_F(PTSHandlerTest, ChecksStartHourlyAndANewerPackageIsAppliedBetweenScreens) {
  shipped(ptsMembers("5"));
  gPTSHandler.Init();
  EXPECT_EQ(gPTSHandler.GetVersion(), 5);
  const int changes = m_changes;

  // The first frame after Init starts the first check, with the version in
  // use.
  frame(10.0);
  ASSERT_EQ(g_checks.size(), 1u);
  EXPECT_EQ(g_checks[0]->GetCurrentVersion(), 5);
  EXPECT_EQ(g_checks[0]->GetNewVersion(), 5);
  // An hour from the frame that started the check: 10 + 3600.
  EXPECT_EQ(gPTSHandler.GetNextCheck(), 3610.0);
  // No second one while it runs, even past the hour.
  frame(5000.0);
  frame(9000.0);
  EXPECT_EQ(g_checks.size(), 1u);

  // Finished with a newer package while the flow changes screens: it waits.
  rvtest::GameJournal journal;
  // Puts the flow into a change of screens, which lasts until its manager is processed further
  // down.
  gameFlow.changeTo(new rvtest::RecordingFlowObject(journal, "Next"));
  ASSERT_TRUE(gameFlow.isChanging());
  g_checks[0]->done = true;
  g_checks[0]->newVersion = 6;
  g_checks[0]->data = ptsPackage(ptsMembers("6"));
  // The check finishes in this frame. The second one gives the handler another chance to apply the
  // package, which it must not use while the flow is changing.
  frame(9001.0);
  frame(9002.0);
  EXPECT_TRUE(g_checks[0]->IsFinished());
  EXPECT_EQ(gPTSHandler.GetVersion(), 5);
  EXPECT_EQ(m_changes, changes);
  rvtest::runUntil([] { return !gameFlow.isChanging(); }, [] { gameFlow.manager().process(); });
  ASSERT_FALSE(gameFlow.isChanging());
  frame(9003.0);
  EXPECT_EQ(gPTSHandler.GetVersion(), 6);
  EXPECT_EQ(gPTSHandler.GetSource(), PTSHandler::kSourceDownloaded);
  EXPECT_EQ(m_changes, changes + 1);
  // Once its package is applied the check is released, which makes room for the next.
  EXPECT_FALSE(gPTSHandler.GetUpdateProcess());
  // The flow object was built on the local journal, so the flow is shut down while the journal
  // still exists.
  gameFlow.shutdown();

  // The next check was due an hour after the first started.
  frame(9004.0);
  ASSERT_EQ(g_checks.size(), 2u);
  EXPECT_EQ(g_checks[1]->GetCurrentVersion(), 6);
  // The hour counts from the real start, 9004 + 3600, and not from the 3610 at which the check was
  // due. A long check is thus followed by one new check, not by several to catch up.
  EXPECT_EQ(gPTSHandler.GetNextCheck(), 12604.0);
}

TEST_F(PTSHandlerTest, AFailedOlderOrEmptyCheckChangesNothingAndTheNextStartsAnHourAfterIt) {
  shipped(ptsMembers("5"));
  gPTSHandler.Init();
  struct Case {
    const char* name;
    int error;
    int newVersion;
    bool data;
  };
  // The first and last cases name version 9, newer than 5, and must still fail: one for its error,
  // the other for want of data. The third shows that a download has to be strictly newer, while a
  // cached file may be equal.
  const Case cases[] = {
      {"an error", -1, 9, true},
      {"an older package", 0, 4, true},
      {"the same version", 0, 5, true},
      {"no data", 0, 9, false},
  };
  double start = 100.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int changes = m_changes;
    const std::size_t made = g_checks.size();
    frame(start);
    ASSERT_EQ(g_checks.size(), made + 1);
    ScriptedCheck& check = *g_checks.back();
    check.done = true;
    check.error = c.error;
    check.newVersion = c.newVersion;
    if (c.data) check.data = ptsPackage(ptsMembers(std::to_string(c.newVersion)));
    // The check finishes in this frame, and by the end of the next the handler has dropped it.
    frame(start + 1.0);
    frame(start + 2.0);
    EXPECT_FALSE(gPTSHandler.GetUpdateProcess());
    EXPECT_EQ(gPTSHandler.GetVersion(), 5);
    EXPECT_EQ(gPTSHandler.GetSource(), PTSHandler::kSourceShipped);
    EXPECT_EQ(m_changes, changes);
    // Not a moment before the hour is up.
    frame(start + 3599.5);
    EXPECT_EQ(g_checks.size(), made + 1);
    start += 3600.0;
  }
}

TEST_F(PTSHandlerTest, WithoutAPackageAddressACheckEndsAtOnceWithAnError) {
  // Takes the scripted checks out, so the handler starts the process the game itself uses.
  cUpdatePTSDataProcess::SetFactory(nullptr);
  gPTSHandler.Init();
  frame(1.0);
  ASSERT_TRUE(gPTSHandler.GetUpdateProcess());
  // A reference of the test's own, since the handler drops its one before the last checks are
  // made.
  PlatformLib::RCOReference<cUpdatePTSDataProcess> check = gPTSHandler.GetUpdateProcess();
  EXPECT_EQ(check->GetName(), Rv::PureString("UpdatePTSDataProcess"));
  frame(2.0);
  EXPECT_TRUE(check->IsFinished());
  EXPECT_EQ(check->GetError(), cUpdatePTSDataProcess::kErrorNoTransfer);
  frame(3.0);
  EXPECT_FALSE(gPTSHandler.GetUpdateProcess());
  // 1 + 3600: a check that fails at once does not bring the next one forward.
  EXPECT_EQ(gPTSHandler.GetNextCheck(), 3601.0);
}

// The package the build makes from data/online/PTSData, as the game reads
// it: texts, the announced table with its icon, links, no game server.
TEST_F(PTSHandlerTest, TheBuildsShippedPackage) {
  // The package is a real file, so the default file system takes the place of the one in memory.
  // TearDown puts the earlier one back.
  Rv::fileSystem = &Rv::fileSystem_default;
  // The limit on open files is set only while no stream is open.
  if (Rv::fileSystem_default.openFileStreams() == 0) Rv::fileSystem_default.setNMaxOpenedFiles(16);
  const std::string path = std::string(RV_BINARY_DIR) + "/PTSData.rvp";
  ASSERT_TRUE(gPTSHandler.LoadFromFile(Rv::PureString(path.c_str()), false));
  EXPECT_EQ(gPTSHandler.GetVersion(), 1);
  EXPECT_EQ(text("PTS_PREVIEW_NEXT_NAME"), "Coming Soon");
  ASSERT_EQ(gPTSHandler.GetPreviewTableCount(), 1);
  const cPreviewTableInfo& preview = *gPTSHandler.GetPreviewTable(0);
  EXPECT_EQ(preview.m_ContextID, 61);
  EXPECT_TRUE(preview.m_ComingSoon);
  ASSERT_TRUE(preview.m_IconTexture);
  const auto* icon = dynamic_cast<const Rv::PlaneTexture*>(preview.m_IconTexture.get());
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->levelWidth(0), 64);
  EXPECT_EQ(str(gPTSHandler.GetGameHTTPLink()).rfind("https://", 0), 0u);
  EXPECT_EQ(gPTSHandler.GetStartTipStamp(), 1);
  EXPECT_EQ(str(gPTSHandler.GetStartTipKey()), "PTS_START_TIP_01");
  // The package was loaded without Init, so the address from the game configuration was not filled
  // in. The zeros show that the package itself names no server.
  EXPECT_EQ(gPTSHandler.GetGameServerIP(), 0u);
  EXPECT_EQ(gPTSHandler.GetGameServerPort(), 0);
  // Destroys the previews with their icon before the bitmap repository is cleaned up. The
  // reference preview must not be used after this.
  gPTSHandler.Reset();
  Rv::fileSystem->closeCached();
  Rv::bitmapRepository.cleanup();
}

// The catalogue's menu list takes the real handler's previews once a
// package is applied between screens.
TEST_F(PTSHandlerTest, APackageAppliedBetweenScreensReachesTheMenuList) {
  rvtest::ScopedGameServices doubles;
  installOnlineLayerServices();
  gTableInfoHolder.Init();
  // The table is not in the list before the package arrives, so finding it later can only be the
  // package's doing.
  EXPECT_EQ(gTableInfoHolder.FindTableInfoByContextID(61), -1);
  gPTSHandler.Init();
  frame(1.0);
  ASSERT_EQ(g_checks.size(), 1u);
  g_checks[0]->done = true;
  g_checks[0]->newVersion = 2;
  g_checks[0]->data = ptsPackage(ptsMembers("2"));
  // The check finishes here, and by the end of the next frame its package is applied, as no change
  // of screens holds it back.
  frame(2.0);
  frame(3.0);
  EXPECT_EQ(gPTSHandler.GetSource(), PTSHandler::kSourceDownloaded);
  const s32 entry = gTableInfoHolder.FindTableInfoByContextID(61);
  ASSERT_GE(entry, 0);
  // The list entry points at the handler's own preview object and not at a copy.
  EXPECT_EQ(gTableInfoHolder.GetTableInfo(entry)->m_Preview, gPTSHandler.GetPreviewTable(0));
  // Cleared before TearDown resets the handler, because the entry would otherwise point at a
  // destroyed preview.
  gTableInfoHolder.Clear();
  Game::resetServices();
}

}  // namespace
