// The headless run's command line and the file of a suspended game.
#include "Game/Options.h"
#include "Game/SuspendFile.h"

#include "support/Command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Takes the arguments as a user would type them and puts the program name in front, where argv[0]
// belongs. The vector is a copy, so the caller's list stays unchanged for its failure message.
bool parse(std::vector<const char*> args, Game::Options& options, std::string& error) {
  args.insert(args.begin(), "pinball");
  return Game::parseOptions(int(args.size()), args.data(), options, error);
}

TEST(HeadlessOptions, TheTableGameAndStoredStateOptions) {
  Game::Options o;
  std::string error;
  ASSERT_TRUE(parse({"--headless", "--frames", "900", "--table", "demo", "--players", "2", "--suspend-at", "300",
                     "s.bin", "--state", "st.bin", "--state-hash", "h.txt"},
                    o, error))
      << error;
  // The word demo stands for a fixed context ID; the parse further down gives the table as a
  // number instead.
  EXPECT_EQ(o.table, Game::kDemoTableContextId);
  EXPECT_EQ(o.players, 2);
  EXPECT_EQ(o.suspendAt, 300);
  EXPECT_EQ(o.suspendFile, "s.bin");
  EXPECT_EQ(o.stateFile, "st.bin");
  EXPECT_EQ(o.stateHashFile, "h.txt");
  ASSERT_TRUE(parse({"--headless", "--frames", "9", "--table", "100", "--resume", "s.bin"}, o, error)) << error;
  EXPECT_EQ(o.resumeFile, "s.bin");
  // The same Options object held 2 players and frame 300 from the first parse, so this shows that
  // a parse starts from the defaults. A suspendAt of -1 means no suspend was asked for.
  EXPECT_EQ(o.players, 1);
  EXPECT_EQ(o.suspendAt, -1);
  // A hot-seat game in the window as well.
  ASSERT_TRUE(parse({"--table", "demo", "--players", "4"}, o, error)) << error;

  // The limits are tested just outside: 0 and 5 players where 1 to 4 are valid, and suspending at
  // frame 9 of a 9-frame run, where 8 would be the last possible frame.
  const std::vector<std::vector<const char*>> bad = {
      {"--table", "demos"},
      {"--table", "demo", "--players", "0"},
      {"--table", "demo", "--players", "5"},
      {"--players", "2"},  // no table
      {"--table", "demo", "--players"},
      {"--headless", "--frames", "9", "--table", "demo", "--suspend-at", "3"},  // no file
      {"--headless", "--frames", "9", "--table", "demo", "--suspend-at", "-3", "s"},
      {"--headless", "--frames", "9", "--table", "demo", "--suspend-at", "9", "s"},  // not before the end
      {"--headless", "--frames", "9", "--suspend-at", "3", "s"},                    // no table
      {"--table", "demo", "--resume", "s"},                                         // not headless
      {"--table", "demo", "--state", "s"},
      {"--headless", "--frames", "9", "--table", "demo", "--suspend-at", "3", "s", "--resume", "s"},
      {"--headless", "--frames", "9", "--state-hash"},
  };
  for (const auto& args : bad) {
    // Cleared for each case, so a message left by the one before cannot pass for this one's.
    error.clear();
    EXPECT_FALSE(parse(args, o, error)) << ::testing::PrintToString(args);
    EXPECT_FALSE(error.empty()) << ::testing::PrintToString(args);
  }
}

// Builds the expected file by hand, independently of the writer: an 8-byte mark, version (4),
// frame (8), players (4) and length (4) make a 28-byte header, then comes the state. The length is
// a separate argument so that it can disagree with the state.
std::string fileBytes(u32 version, s64 frame, s32 players, u32 length, const std::string& state) {
  std::string out = "PBSUSPND";
  // Writes the lowest byte first whatever the host's byte order: 1234 is 0x4D2 and becomes D2 04,
  // then zeros.
  const auto le = [&](u64 v, int n) {
    for (int i = 0; i < n; ++i) out += char(u8(v >> (8 * i)));
  };
  le(version, 4);
  // The cast keeps the bit pattern, so a frame of -1 is written as eight FF bytes.
  le(u64(frame), 8);
  le(u32(players), 4);
  le(length, 4);
  return out + state;
}

TEST(SuspendFile, WrittenFilesReadBackAndDamagedOnesAreRefused) {
  const std::string dir = rvtest::testTempDir();
  Game::SuspendedGame game;
  game.frame = 1234;
  game.players = 3;
  // Zeros at both ends and a 255 catch code that treats the state as text or as signed characters.
  for (u8 b : {u8(0), u8(255), u8(7), u8(0)}) game.state.add(b);
  const std::string path = dir + "/game.bin";
  ASSERT_TRUE(Game::writeSuspendedGame(Rv::PureString(path.c_str()), game));
  const std::string written = rvtest::readFile(path);
  // The explicit length 4 is needed, as a string built from the literal alone would end at its
  // leading zero and be empty.
  EXPECT_EQ(written, fileBytes(3, 1234, 3, 4, std::string("\0\xff\x07\0", 4)));
  Game::SuspendedGame back;
  Rv::String error;
  ASSERT_TRUE(Game::readSuspendedGame(Rv::PureString(path.c_str()), back, error));
  EXPECT_EQ(back.frame, 1234);
  EXPECT_EQ(back.players, 3);
  ASSERT_EQ(back.state.count(), 4);
  EXPECT_EQ(std::memcmp(back.state.items(), game.state.items(), 4), 0);
  EXPECT_EQ(back.version, 3u);
  // A file of version 1 (its table stream without the display's state)
  // still reads, and says so.
  const std::string older = fileBytes(1, 5, 1, 6, "abcdef");
  ASSERT_TRUE(Game::parseSuspendedGame(reinterpret_cast<const u8*>(older.data()), u32(older.size()), back, error));
  EXPECT_EQ(back.version, 1u);

  const std::string state = "abcdef";
  // The hand-built cases carry six state bytes and, but for the last two, the matching length 6,
  // so just the field named is wrong. In the last, 0xFFFFFFFF plus the 28 header bytes would wrap
  // to 27 in 32 bits and seem to fit the 34-byte file, so the length check must not overflow.
  const std::vector<std::string> bad = {
      "",
      written.substr(0, 20),                            // a cut header
      written.substr(0, written.size() - 1),            // a cut state
      written + "x",                                    // bytes behind the state
      "PBSUSPNX" + written.substr(8),                   // another kind of file
      fileBytes(4, 1, 1, 6, state),                     // a newer version
      fileBytes(0, 1, 1, 6, state),                     // no version
      fileBytes(2, -1, 1, 6, state),                    // a negative frame
      fileBytes(2, 1, 0, 6, state),                     // no players
      fileBytes(2, 1, 5, 6, state),                     // too many
      fileBytes(2, 1, 1, 0, ""),                        // no state
      fileBytes(2, 1, 1, 0xFFFFFFFFu, state),           // a length far beyond the file
  };
  for (const std::string& bytes : bad) {
    error = Rv::String();
    EXPECT_FALSE(Game::parseSuspendedGame(reinterpret_cast<const u8*>(bytes.data()), u32(bytes.size()), back, error))
        << bytes.size();
    EXPECT_GT(error.length(), 0);
  }
  error = Rv::String();
  // A file that does not exist must fail with a message as well, just like a damaged one.
  EXPECT_FALSE(Game::readSuspendedGame(Rv::PureString((dir + "/none.bin").c_str()), back, error));
  EXPECT_GT(error.length(), 0);
}

}  // namespace
