// The ball manager's section of the table's stored game state, against
// fixtures written and read by Python's struct module
// (tests/fixtures/ball_manager/stored_state.py), and a suspended hot-seat
// game that resumes exactly where it was.
#include "HotSeatTable.h"

#include "Engine/DataBufferIOHandler.h"

#include "support/SavedBytesCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include "support/TestPaths.h"

namespace {

// "BulkState": a saved text, to make a table's state large.
class BulkState : public VTTarget {
  VT_TARGET(BulkState, VTTarget)
  VT_FIELD(VTStr, Text)
};

}  // namespace

VT_REGISTER(BulkState, "BulkState") { VT_PROP(Text, kVTSavedState); }

namespace {

using hotseat::Game;
using hotseat::Strings;

const std::string kData = std::string(RV_SOURCE_DIR) + "/tests/fixtures/ball_manager/";

std::string slotBytes(BallManager& bm, s32 k) {
  return std::string(reinterpret_cast<const char*>(bm.GetSlotData(k)), size_t(bm.GetSlotSize(k)));
}

bool reset(const Strings& log) { return std::find(log.begin(), log.end(), "ResetTable") != log.end(); }

// The section read from the bytes with the table's stored-state version.
bool readSection(Game& g, std::string bytes, u32 version) {
  g.t.storedVersion = version;
  DataBufferIOHandler in(reinterpret_cast<unsigned char*>(bytes.data()), s32(bytes.size()));
  g.bm->SetStoredState(in);
  EXPECT_TRUE(in.IsMalformed() || in.Left() == 0) << in.Left() << " bytes left";
  return !in.IsMalformed();
}

// The script's reading of the bytes; "exit N" is appended when it fails.
std::string scriptParse(const std::string& bytes, u32 version) {
  const std::string path = testing::TempDir() + "stored_section.bin";
  std::ofstream(path, std::ios::binary) << bytes;
  const std::string command = "python3 " + kData + "stored_state.py parse " + path + " " + std::to_string(version);
  FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  std::string out;
  char buffer[256];
  while (pipe && fgets(buffer, sizeof buffer, pipe)) out += buffer;
  const int status = pipe ? pclose(pipe) : -1;
  if (status != 0) out += "exit " + std::to_string(status);
  return out;
}

std::string storedSection(Game& g, s32 size = 1 << 20, bool* overflowed = nullptr) {
  std::string bytes(size_t(size), '\0');
  DataBufferIOHandler out(reinterpret_cast<unsigned char*>(bytes.data()), size);
  g.bm->GetStoredState(out);
  if (overflowed) *overflowed = out.HasOverflowed();
  EXPECT_TRUE(overflowed || !out.HasOverflowed());
  bytes.resize(out.GetPosition());
  return bytes;
}

TEST(StoredState, FixturesOfEveryVersionAreRead) {
  struct Case {
    const char* file;
    u32 version;
    s32 players;  // the table's before: 3
    s32 player;
    u64 scores[4];
    std::string slots[4];
  };
  const Case cases[] = {
      {"stored_v16.bin", 16, 2, 1, {500, 700, 0, 0}, {"abc", "", "", ""}},
      {"stored_v14.bin", 14, 2, 1, {500, 700, 0, 0}, {"abc", "", "", ""}},
      // No players byte and no scores: both keep what the table had.
      {"stored_v1.bin", 1, 3, 0, {11, 22, 33, 44}, {"", "xy", "", "z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Game g;
    g.bm->SetPlayers(3);
    for (s32 k = 0; k < 4; ++k) g.bm->SetStoredScore(k, u64(11 * (k + 1)));
    ASSERT_TRUE(readSection(g, rvtest::fileBytes(kData + c.file), c.version));
    EXPECT_EQ(*g.bm->GetPlayers(), c.players);
    EXPECT_EQ(*g.bm->GetPlayer(), c.player);
    for (s32 k = 0; k < 4; ++k) {
      EXPECT_EQ(g.bm->GetStoredScore(k), c.scores[k]) << k;
      EXPECT_EQ(slotBytes(*g.bm, k), c.slots[k]) << k;
    }
    // The current player's slot is empty: the table starts over.
    EXPECT_TRUE(reset(g.log()));
  }
}

TEST(StoredState, ASectionThatNamesNoSlotOrOverrunsIsRefusedWhole) {
  // players, player, then (score, size, data bytes) per slot, version 16.
  auto section = [](u8 players, u8 player, std::vector<std::pair<u32, std::string>> slots) {
    std::string s;
    s += char(players);
    s += char(player);
    for (auto& [size, data] : slots) {
      s += std::string(8, '\0');
      for (int i = 0; i < 4; ++i) s += char(size >> (8 * i));
      s += data;
    }
    return s;
  };
  const std::vector<std::pair<u32, std::string>> fine = {{1, "a"}, {0, ""}, {0, ""}, {0, ""}};
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"player 255", section(2, 255, fine)},
      {"player beyond the players", section(2, 2, fine)},
      {"five players", section(5, 0, fine)},
      {"a negative size", section(2, 0, {{1, "a"}, {0xFFFFFFFFu, ""}, {0, ""}, {0, ""}})},
      {"a size beyond the input", section(2, 0, {{1, "a"}, {10, "abc"}})},
      {"cut short", section(2, 0, fine).substr(0, 20)},
      {"nothing", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game g;
    g.startGame(2);
    g.log();
    const std::string before = g.snapshot();
    EXPECT_FALSE(readSection(g, c.bytes, 16));
    EXPECT_EQ(g.snapshot(), before);
    EXPECT_FALSE(reset(g.log()));
  }
}

TEST(StoredState, OurSectionReadsBackWithTheScript) {
  for (s64 players : {1, 2}) {
    SCOPED_TRACE(players);
    Game g;
    g.t.players = 0;
    g.startGame(players);
    g.board->SetScore(1500);
    g.loseBall();
    g.frame();
    g.board->SetScore(250);
    const std::string bytes = storedSection(g);
    std::string expected = "players=" + std::to_string(players) + " player=" + std::to_string(*g.bm->GetPlayer()) + "\n";
    for (s32 k = 0; k < 4; ++k) {
      std::string hex;
      char pair[3];
      for (char b : slotBytes(*g.bm, k)) {
        std::snprintf(pair, sizeof pair, "%02x", unsigned(u8(b)));
        hex += pair;
      }
      expected += "slot " + std::to_string(k) + " score=" + std::to_string(g.bm->GetStoredScore(k)) +
                  " size=" + std::to_string(g.bm->GetSlotSize(k)) + " data=" + hex + "\n";
    }
    EXPECT_EQ(scriptParse(bytes, 16), expected);
    // The current player's slot holds the full table; in a single-player
    // game the other slots are empty.
    EXPECT_GT(g.bm->GetSlotSize(*g.bm->GetPlayer()), 0);
    EXPECT_EQ(g.bm->GetStoredScore(*g.bm->GetPlayer()), 250u);
    for (s32 k = 1; k < 4 && players == 1; ++k) EXPECT_EQ(g.bm->GetSlotSize(k), 0) << k;
  }
}

TEST(StoredState, ASlotGrowsForATableLargerThanItsStartingSize) {
  static const std::string text(200, 'q');
  std::vector<BulkState*> bulk;
  Game g(hotseat::table(), [&](Game& game) {
    for (int i = 0; i < 600; ++i) {
      const VTStr id = game.t.Allocate(Rv::PureString(("bulk" + std::to_string(i)).c_str()));
      auto* object = static_cast<BulkState*>(game.t.AddObject(Rv::PureString("BulkState"), id, id, false));
      object->SetText(VTStr::Ref(text.c_str()));
      bulk.push_back(object);
    }
  });
  g.t.players = 0;
  g.startGame(2);
  // Every player's starting table, whole.
  EXPECT_GT(g.bm->GetSlotSize(0), BallManager::kStateSlotBytes);
  EXPECT_EQ(g.bm->GetSlotSize(1), g.bm->GetSlotSize(0));
  bulk.back()->SetText(VTStr::Ref("changed"));
  g.bm->RestoreState(1, true);
  EXPECT_EQ(rvtest::toString(*bulk.back()->GetText()), text);
  EXPECT_EQ(rvtest::toString(*bulk.front()->GetText()), text);
}

TEST(StoredState, AnOutputTooSmallForTheSlotsReportsIt) {
  Game g;
  g.startGame(1);
  bool overflowed = false;
  const std::string bytes = storedSection(g, 64, &overflowed);
  EXPECT_TRUE(overflowed);
}

// Two players, three balls; each turn scores and loses the ball. The game
// is suspended in the middle of player 1's first turn and resumed in a
// fresh table: every later turn change leaves the same table.
TEST(StoredState, ASuspendedHotSeatGameResumesExactly) {
  auto play = [](Game& g, int fromTurn, std::vector<std::string>& snapshots) {
    for (int turn = fromTurn; turn < 6; ++turn) {
      if (turn > fromTurn || fromTurn == 0) g.board->SetScore(g.board->GetScore() + u64(100 * turn + 7));
      g.bm->SetLimit(turn % 2);
      g.frame();
      g.loseBall();
      g.frame();
      snapshots.push_back(g.snapshot());
    }
  };
  Game a;
  a.t.players = 0;
  a.startGame(2);
  std::vector<std::string> uninterrupted;
  play(a, 0, uninterrupted);
  ASSERT_EQ(uninterrupted.size(), 6u);

  Game b;
  b.t.players = 0;
  b.startGame(2);
  std::vector<std::string> first;
  // Turn 0, then the middle of turn 1.
  b.board->SetScore(7);
  b.bm->SetLimit(0);
  b.frame();
  b.loseBall();
  b.frame();
  b.board->SetScore(b.board->GetScore() + 107);
  const f32 time = b.t.GetTime();
  const std::string suspended = storedSection(b);

  Game c;
  c.t.SetTime(time);
  ASSERT_TRUE(readSection(c, suspended, 16));
  EXPECT_EQ(*c.bm->GetPlayer(), 1);
  EXPECT_EQ(c.board->GetScore(), 107u);
  EXPECT_TRUE(*c.bm->GetRun());
  std::vector<std::string> resumed;
  play(c, 1, resumed);
  ASSERT_EQ(resumed.size(), 5u);
  for (size_t i = 0; i < resumed.size(); ++i) EXPECT_TRUE(resumed[i] == uninterrupted[i + 1]) << "turn " << i + 1;
}

}  // namespace
