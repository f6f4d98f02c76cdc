// The start-up object: one step per frame, the change to the GUI starter
// (or the direct start of a table), the language step, read errors, and the
// game flow's handling of changes that fail.
#include "Game/Applet.h"
#include "Game/Frame.h"
#include "Game/GameLog.h"
#include "Game/InitAppObject.h"

#include "GameFixture.h"
#include "rv/FileSystem.h"
#include "support/LogCapture.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using gametest::GameFixture;

namespace {

class StartupTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    InitAppObject::resetDirectStart();
    // Rv::initialize (run by other tests) silences every channel.
    Rv::log.setLevel(Rv::logNotice);
    Game::log_game.setLevel(Rv::logNotice);
  }
  void TearDown() override {
    InitAppObject::resetDirectStart();
    GameFixture::TearDown();
  }
  // Makes a start-up object current; the frame that completes the change
  // runs its step 0.
  InitAppObject* startUp() {
    InitAppObject* object = InitAppObject::Create();
    gameFlow.changeTo(object);
    while (gameFlow.current() != object) {
      gameFlow.process(0.01f);
      if (::testing::Test::HasFatalFailure()) return nullptr;
    }
    return object;
  }
  // Runs the flow manager alone (not the current object's frame) until the
  // change has ended (the loader thread's part may take a while on a busy
  // machine: there is no bound, CTest's time-out ends a hang).
  void windUp() {
    rvtest::runUntil([] { return !gameFlow.isChanging(); }, [] { gameFlow.manager().process(); });
  }
};

TEST_F(StartupTest, NineFramesToTheChangeRequestWhichRepeatsUntilAChangeRuns) {
  m_services.gui.starterAddToResult = 1;  // the starters refuse to enter
  InitAppObject* object = startUp();
  ASSERT_NE(object, nullptr);
  int frames = 1;  // step 0 ran with the change
  while (m_services.gui.startersMade == 0 && frames < 20) {
    gameFlow.process(0.01f);
    ++frames;
  }
  EXPECT_EQ(frames, 9);
  EXPECT_EQ(object->step(), 8);
  // No second request while the first change runs; once it failed, the
  // start-up object is still current and asks again.
  EXPECT_TRUE(gameFlow.isChanging());
  windUp();
  EXPECT_EQ(m_services.gui.startersMade, 1);
  EXPECT_EQ(gameFlow.current(), object);
  gameFlow.process(0.01f);
  EXPECT_EQ(m_services.gui.startersMade, 2);
  windUp();
  m_services.gui.starterAddToResult = 0;
  gameFlow.process(0.01f);
  windUp();
  EXPECT_EQ(m_services.gui.startersMade, 3);
  EXPECT_NE(dynamic_cast<rvtest::RecordingFlowObject*>(gameFlow.current()), nullptr);
  EXPECT_EQ(m_journal.count("deleted starter1"), 1u);
}

TEST_F(StartupTest, ADirectStartAsksForItsTableOnceAndFallsBackToTheGui) {
  for (const s32 addToResult : {0, 1}) {
    SCOPED_TRACE(addToResult);
    InitAppObject::resetDirectStart();
    InitAppObject::setDirectStartTable(7);
    m_services.shell.tablesAsked.clear();
    m_services.shell.tableAddToResult = addToResult;
    const int startersBefore = m_services.gui.startersMade;
    const s32 failedBefore = gameFlow.failedChanges();
    ASSERT_NE(startUp(), nullptr);
    for (int frame = 0; frame < 30; ++frame) {
      gameFlow.process(0.01f);
      finishChange();
    }
    EXPECT_EQ(m_services.shell.tablesAsked, std::vector<int>{7});
    if (addToResult == 0) {
      EXPECT_EQ(m_services.gui.startersMade, startersBefore);
      EXPECT_FALSE(InitAppObject::directStartFailed());
      EXPECT_GT(m_journal.count("flow table7.process 0.01"), 0u);
    } else {
      // Mended: the failed change is not fatal; the GUI starter follows.
      EXPECT_EQ(gameFlow.failedChanges(), failedBefore + 1);
      EXPECT_EQ(m_services.gui.startersMade, startersBefore + 1);
      EXPECT_TRUE(InitAppObject::directStartFailed());
    }
  }
}

TEST_F(StartupTest, WithoutMenusTheFirstTableThatStartsIsPlayed) {
  const struct {
    const char* name;
    std::vector<int> catalogue;
    int directTable;
    std::vector<int> asked;
    const char* current;
    const char* said;
  } cases[] = {
      {"the first table starts", {3, 9}, -1, {3}, "table3", "starting the table with the context id 3"},
      {"a table that does not start is passed", {5, 9}, -1, {5, 9}, "table9",
       "starting the table with the context id 9"},
      {"an empty catalogue", {}, -1, {}, nullptr, "no menus and no table to start"},
      // The failed direct start stays a failure: no other table is played.
      {"after a failed direct start", {3, 9}, 5, {5}, nullptr, "no menus and no table to start"},
  };
  m_services.gui.noStarter = true;
  m_services.shell.unstartableTables = {5};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InitAppObject::resetDirectStart();
    if (c.directTable >= 0) InitAppObject::setDirectStartTable(c.directTable);
    m_services.shell.catalogue = c.catalogue;
    m_services.shell.tablesAsked.clear();
    m_journal.clear();
    ::testing::internal::CaptureStderr();
    InitAppObject* object = startUp();
    ASSERT_NE(object, nullptr);
    for (int frame = 0; frame < 30; ++frame) {
      gameFlow.process(0.01f);
      finishChange();
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(m_services.shell.tablesAsked, c.asked);
    // Said once, however many frames the start-up object stays.
    const std::string line = std::string("pinball: ") + (c.current ? "there are no menus; " : "there are ");
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_EQ(said.find(c.said), said.rfind(c.said)) << said;
    EXPECT_NE(said.find(line), std::string::npos) << said;
    if (c.current) {
      EXPECT_GT(m_journal.count(std::string("flow ") + c.current + ".process 0.01"), 0u);
    } else {
      EXPECT_EQ(gameFlow.current(), object);
      // The start-up's file error handler is not left behind for whatever
      // reads next.
      EXPECT_EQ(Rv::fileSystem->errorHandler(), &Rv::nullInputStreamErrorHandler);
    }
    EXPECT_EQ(m_services.gui.startersMade, 0);
  }
}

TEST_F(StartupTest, AFailedChangeIsLoggedAndTheCurrentObjectStays) {
  makeCurrent(new rvtest::RecordingFlowObject(m_journal, "A"));
  rvtest::LogCapture log(Game::log_game);
  gameFlow.changeTo(new rvtest::RecordingFlowObject(m_journal, "B", 1));
  finishChange();
  EXPECT_EQ(gameFlow.lastResult(), Rv::FlowManager::kEnterFailed);
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_NE(log.messages[0].find("refused"), std::string::npos) << log.messages[0];
  EXPECT_EQ(m_journal.count("deleted B"), 1u);
  m_journal.clear();
  gameFlow.process(0.02f);
  EXPECT_EQ(m_journal.entries, std::vector<std::string>{"flow A.process 0.02"});
}

TEST_F(StartupTest, AReadErrorEndsThatReaderAndStartUpGoesOn) {
  m_services.shell.configFile = "no/such/Config.cfg";
  rvtest::LogCapture log(Game::log_game);
  InitAppObject* object = startUp();
  ASSERT_NE(object, nullptr);
  for (int frame = 0; frame < 3; ++frame) gameFlow.process(0.01f);
  EXPECT_EQ(object->step(), 4);
  EXPECT_EQ(object->readErrors(), 1);
  EXPECT_EQ(m_journal.count("game config"), 1u);
  EXPECT_EQ(m_journal.count("game config read"), 0u);
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_NE(log.messages[0].find("going on"), std::string::npos) << log.messages[0];
  for (int frame = 0; frame < 5; ++frame) gameFlow.process(0.01f);
  EXPECT_EQ(m_services.gui.startersMade, 1);
  windUp();
  // Once the start-up object is gone, its handler is too.
  EXPECT_NE(gameFlow.current(), object);
  EXPECT_EQ(Rv::fileSystem->errorHandler(), &Rv::nullInputStreamErrorHandler);
}

TEST_F(StartupTest, TheLanguageStepFollowsTheSystemLanguage) {
  const char* saved = std::getenv("LANGUAGE");
  const std::string previous = saved ? saved : "";
  const struct {
    const char* languages;
    const char* code;
    const char* million;
  } cases[] = {{"pt_BR:de:en", "ger", "M"}, {"ja", "eng", "M"}, {"en_GB:de", "eng", "M"}, {"it_IT.UTF-8", "ita", "Mil"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.languages);
    setMillionMeasureText(Rv::PureString("M"));
    setenv("LANGUAGE", c.languages, 1);
    InitAppObject* object = startUp();
    ASSERT_NE(object, nullptr);
    for (int frame = 0; frame < 4; ++frame) gameFlow.process(0.01f);
    EXPECT_EQ(object->step(), 5);
    EXPECT_EQ(gApplet.language(), Rv::PureString(c.code));
    Rv::EmbeddedUcs2<3> expected;
    expected.setAsUtf8(Rv::PureString(c.million));
    EXPECT_TRUE(millionMeasureText == expected);
    makeCurrent(new rvtest::RecordingFlowObject(m_journal, "next"));
  }
  if (saved) {
    setenv("LANGUAGE", previous.c_str(), 1);
  } else {
    unsetenv("LANGUAGE");
  }
  setMillionMeasureText(Rv::PureString("M"));
}

TEST_F(StartupTest, InitializeStartsTheManagersAndTheStartUpObject) {
  Rv::initialize(kWidth, kHeight);
  EXPECT_EQ(gApplet.language(), Rv::PureString("eng"));
  EXPECT_EQ(gApplet.cursorCounter(), 1);
  EXPECT_TRUE(gameFlow.isChanging());
  finishChange();
  EXPECT_NE(dynamic_cast<IphoneInitAppObject*>(gameFlow.current()), nullptr);
  EXPECT_NE(displayManager.context(), nullptr);
}

TEST(Applet, CursorCounterAndLanguageQueries) {
  cApplet applet;
  applet.Init();
  EXPECT_EQ(applet.fallbackLanguage(), Rv::PureString("eng"));
  EXPECT_TRUE(applet.IsEFIGS());
  applet.setLanguage(Rv::PureString("jpn"));
  EXPECT_FALSE(applet.IsEFIGS());
  applet.setLanguage(Rv::PureString("us_spa"));
  EXPECT_TRUE(applet.IsEFIGS());
  EXPECT_TRUE(applet.IsTextFromLeftToRight());
  applet.ShowCursor();
  applet.HideCursor();
  applet.HideCursor();
  EXPECT_EQ(applet.cursorCounter(), 0);
  applet.ShowCursor();
  applet.ShowCursor();
  applet.HideCursor();
  EXPECT_EQ(applet.cursorCounter(), 1);
  applet.setGameDataPath(Rv::PureString("data/"));
  applet.clearGameDataPath();
  EXPECT_TRUE(applet.gameDataPathZeroed());
}

}  // namespace
