/*
 * Builds a table around a ball manager and plays games on it. table() writes the skeleton, with or
 * without the score display. Game parses it, connects the recorder and the table's hooks,
 * initializes the table and empties the logs, so a test starts from a clean record. startGame()
 * and loseBall() then drive the ball manager through its slots, and snapshot() packs the saved
 * state into one string that can be compared.
 */
#include "HotSeatTable.h"

#include "Engine/DataBufferIOHandler.h"

#include <gtest/gtest.h>

namespace hotseat {

namespace {

// The position is the type index. table() writes the ball's line with a literal 6, so "Ball" has
// to stay at that position.
const Strings kTypes = {"FakeBallSensor",    "BallSaver",         "PlungerLauncher",  "Ballout",
                        "BallManager",       "StartSignal",       "Ball",             "ScoreDisplaySetup",
                        "HotSeatHandler",    "TextTemplateDouble", "TextDisplayDouble", "ScoreBoardDouble", "Ranking",
                        "BallManagerInterface", "BallSaverNG", "Launcher"};

std::string obj(const std::string& cls, const std::string& id) {
  s32 index = 0;
  while (kTypes[size_t(index)] != cls) ++index;
  return id + " = obj(" + std::to_string(index) + ", \"" + id + "\")\n";
}

}  // namespace

void HotSeatTable::SetHotseatSaveMode(bool on) {
  hotseat = on;
  if (logHotseat) calls.push_back(std::string("hotseat=") + (on ? "1" : "0"));
}

// The call is logged before Reset(), so it precedes whatever the reset itself logs. The hook runs
// last, which lets the ball manager's InitialReset() work on a table already reset.
void HotSeatTable::ResetTable() {
  calls.push_back("ResetTable");
  Reset();
  if (onResetTable) onResetTable();
}

std::string table(const std::string& lines, bool display, const std::string& saver, const std::string& launcher) {
  std::string s = obj("FakeBallSensor", "house") + obj("FakeBallSensor", "lane") + obj(saver, "saver") +
                  obj(launcher, "launcher") + "launcher.ballHouse = house\n" +
                  (launcher == "Launcher" ? "launcher.ballin_sensor = lane\n" : "") + obj("Ballout", "drain") +
                  obj("ScoreBoardDouble", "board") + obj("BallManager", "bm") +
                  "b0 = obj(6, \"Ball 0\")\nb0.index = 0\nb0.Geometry = \"steel\"\n";
  if (display) {
    for (const char* t : {"points", "players", "balls", "speed", "best"}) s += obj("TextTemplateDouble", t);
    s += obj("TextDisplayDouble", "dmi") + obj("ScoreDisplaySetup", "setup") +
         "setup.pointsMsg = points\nsetup.playersMsg = players\nsetup.ballsLeftMsg = balls\n"
         "setup.ScoreSpeedMessage = speed\nsetup.BestOneMinute = best\n"
         "bm.DMI = dmi\nbm.DefaultScoreDisplaySetup = setup\n";
  }
  return s + lines;
}

Game::Game(const std::string& skeleton, const std::function<void(Game&)>& before) {
  host.englishTexts = {{"pLayer", "Player"}, {"BALL", "Ball"}, {"ScoreSpd", "Speed"}, {"Best1Min", "Best"}};
  host.localizedTexts = {{"pLayer", "Spieler"}, {"BALL", "Kugel"}, {"ScoreSpd", "Tempo"}, {"Best1Min", "Beste"}};
  hostScope = std::make_unique<rvtest::ScopedHostInterface>(&host);
  t.addBallModel("steel", {});
  // English texts unless a test switches the table's localisation on.
  t.SetLocalize(false);
  EXPECT_TRUE(t.parse(rvtest::makeSkeleton(kTypes, skeleton)));
  bm = t.object<BallManager>("bm");
  board = t.object<rvtest::ScoreBoardDouble>("board");
  dmi = t.object<rvtest::TextDisplayDouble>("dmi");
  // dmi is null for a skeleton made without the display.
  if (dmi) dmi->SetLog(&display);
  t.ballManager = bm;
  t.board = board;
  recorder = rvtest::SignalRecorder::Add(t);
  // Recorded signals go into the same list as the table's own calls, so one log shows how the two
  // interleave.
  recorder->SetLog(&t.calls);
  recorder->Watch(bm, Strings{"playerSelected", "prepareGameOver", "shootAgain", "extraBall"});
  for (const char* name : {"setup", "setup2", "handler", "handler2", "ranking", "bmi"}) {
    if (VTTarget* object = t.object<VTTarget>(name)) recorder->Watch(object);
  }
  // Starting calls Reset() directly, not ResetTable(), so it adds no "ResetTable" entry and does
  // not run the other hook.
  t.onStart = [this] {
    t.Reset();
    bm->InitialReset();
    bm->Start();
  };
  t.onResetTable = [this] { bm->InitialReset(); };
  // The hooks are already set here, so before can replace them as well as change objects ahead of
  // initialization.
  if (before) before(*this);
  t.initialize();
  bm->InitialReset();
  t.calls.clear();
  display.clear();
}

void Game::startGame(s64 players) {
  frame();
  t.ballsInPlay = 1;
  call("startGame", players);
}

void Game::loseBall() {
  call("ballout", 0);
  call("balloutFinished");
}

std::string Game::snapshot() {
  std::vector<u8> bytes(1 << 16);
  DataBufferIOHandler out(bytes.data(), s32(bytes.size()));
  EXPECT_TRUE(t.Save(out, false));
  // Only the bytes written are kept, not the whole 65536-byte buffer. Each player slot then adds
  // its score and raw data: a score of 500 with 3 bytes of data adds "|500:" and those 3 bytes.
  std::string s(reinterpret_cast<const char*>(bytes.data()), out.GetPosition());
  for (s32 k = 0; k < BallManager::kMaxPlayers; ++k) {
    s += "|" + std::to_string(bm->GetStoredScore(k)) + ":";
    s.append(reinterpret_cast<const char*>(bm->GetSlotData(k)), size_t(bm->GetSlotSize(k)));
  }
  return s;
}

}  // namespace hotseat
