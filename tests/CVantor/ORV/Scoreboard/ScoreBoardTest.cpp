// The score board: awards with the multiplier, the one-minute log, the
// frame's pop-ups, the log's text and saved forms; and the score objects.
#include "Scoreboard/ScoreBoard.h"

#include "support/Command.h"
#include "support/ScoreTableDouble.h"
#include "support/SignalRecorder.h"

#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTPropertyValueProvider.h"
#include "Engine/VTTypeRegistry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

using rvtest::ScoreTable;

// Checks how the score board turns awards into score, signals, pop-ups and a timed log, and how
// that log is written and read back. A fixture builds a table with one board and whatever score
// objects a test adds, and a recorder keeps the signals in the order they fire. Awards only
// collect until LaunchScore is called, which shows the frame's best one and clears it, so the
// tests call it where a frame would end. The log tests move the table's clock by hand before each
// award. The last tests use the log's value provider alone, without a table.
std::string text(const Rv::PureString& s) { return std::string(s.data() ? s.data() : "", size_t(s.length())); }

// "property name type default flags" / "slot name type" / "signal name type"
// for each member in registration order, the base's first.
std::vector<std::string> members(const char* className) {
  VTTypeInitializer::Get().InitializeTypes();
  VTTypeMap& registry = VTTarget::GetRegistry();
  registry.Sort();
  const s32 i = registry.Find(VTStr::Ref(className));
  // The function returns a value, so a fatal gtest assertion cannot be used here; the failure is
  // recorded and an empty list returned, before a negative index can reach GetValue.
  EXPECT_GE(i, 0) << className;
  if (i < 0) return {};
  const VTTargetDesc* d = registry.GetValue(i);
  // Sized to the properties first, so that each can be written at its registration index whatever
  // its place in the descriptor. Slots and signals are appended after them in the order the
  // descriptor holds them.
  std::vector<std::string> out(size_t(d->properties.count()));
  for (s32 k = 0; k < d->properties.count(); ++k) {
    const VTPropertyDesc& p = d->properties[k];
    // The default value is printed by the property's own provider, so the expected lists show it
    // in its text form, such as 0.000 for a float or {} for an empty log.
    out[size_t(p.registrationIndex)] = "property " + text(p.name) + " " + text(p.signature) + " " +
                                       text(p.provider->ToString(nullptr, p.provider->GetDefaultValue())) + " " +
                                       std::to_string(p.flags);
  }
  for (s32 k = 0; k < d->slots.count(); ++k)
    out.push_back("slot " + text(d->slots[k].name) + " " + text(d->slots[k].valueType));
  for (s32 k = 0; k < d->signals.count(); ++k)
    out.push_back("signal " + text(d->signals[k].name) + " " + text(d->signals[k].valueType));
  return out;
}

TEST(ScoreBoard, RegistrationsFollowTheTables) {
  EXPECT_EQ(members("ScoreBoard"), (std::vector<std::string>{
                                       "property Enabled bool True 2",
                                       "property BestOneMinute s64 0 2",
                                       "property Score s64 0 2",
                                       "property Time float 0.000 2",
                                       "property ScoreMultiplyer float 1.000 2",
                                       "property ScoreList [{int,float}] {} 2",
                                       "slot reset void",
                                       "slot setMultiplyer float",
                                       "slot resetMultiplyer void",
                                       "signal score Rv::s64",
                                       "signal scoreAdded Rv::s64",
                                   }));
  EXPECT_EQ(members("Score"), (std::vector<std::string>{
                                  "property Score s64 1000 2",
                                  "property geometry VTStr None 2",
                                  "property convertMillion bool True 2",
                                  "property upperCase bool False 2",
                                  "slot setScore Rv::s64",
                                  "slot addScore Rv::s64",
                                  "slot point void",
                                  "signal addedScore VTUcs2",
                                  "signal noScore void",
                              }));
  VTTypeMap& registry = VTTarget::GetRegistry();
  const VTTargetDesc* board = registry.GetValue(registry.Find(VTStr::Ref("ScoreBoard")));
  ASSERT_EQ(board->ancestry.count(), 2);  // base first
  EXPECT_EQ(text(board->ancestry[0]->name), "ArcadeFX");
  // The property is searched by name because its place in the descriptor need not be its
  // registration index. Its array definition, {int,float}[], is written differently from the
  // signature [{int,float}] checked above.
  for (s32 k = 0; k < board->properties.count(); ++k) {
    if (board->properties[k].name == Rv::PureString("ScoreList")) {
      EXPECT_EQ(text(board->properties[k].provider->GetDefinition(0)), "{int,float}[]");
    }
  }
}

// A table with one ScoreBoard, known as "b" in the script and in the recorded signals. The two
// pointers refer to objects of the table member, so they are valid only as long as the fixture
// itself.
struct Board {
  ScoreTable table;
  ScoreBoard* board = nullptr;
  rvtest::SignalRecorder* recorder = nullptr;

  explicit Board(const std::string& lines = "") {
    // The class list fixes the numbers used in the scripts: 0 is ScoreBoard and 1 is Score, which
    // is why the tests' extra lines create their objects with obj(1, ...).
    EXPECT_TRUE(table.build({"ScoreBoard", "Score"}, "b = obj(0, \"board\")\n" + lines));
    board = dynamic_cast<ScoreBoard*>(table.FindObjectByShortID(Rv::PureString("b")));
    recorder = rvtest::SignalRecorder::Add(table);
    recorder->Watch(board, "b");
  }
  // The id is the script's variable name. It must name a Score made by the constructor's lines,
  // since the result of the cast is dereferenced at once.
  Score& score(const char* id) { return *dynamic_cast<Score*>(table.FindObjectByShortID(Rv::PureString(id))); }
  void at(f32 seconds) { table.SetTime(seconds); }
};

TEST(ScoreBoard, AwardsAreScaledRoundedHalfUpAndSaturated) {
  struct Case {
    u64 award;
    f32 multiplier;
    s64 start;
    s64 added;  // the score's change; 0: nothing scored
  };
  const s64 max = std::numeric_limits<s64>::max();
  // 1500 x 1.5 is exactly 2250, while 1001 x 1.5 = 1501.5 goes up to 1502 and 1 x 0.4 falls to 0.
  // Near the top only the room that is left is added: from max - 10, an award of 100 changes the
  // score by 10.
  const Case cases[] = {
      {1500, 1.5f, 0, 2250},
      {1001, 1.5f, 0, 1502},
      {1, 0.4f, 0, 0},
      {3, 0.5f, 0, 2},  // 1.5 rounds up
      // In single precision this award would score 16,777,216.
      {16777217, 1.0f, 0, 16777217},
      // At 2^31 and above, a 32-bit conversion would lower the score.
      {2147483648u, 1.0f, 10, 2147483648ll},
      {5000000000ull, 2.0f, 0, 10000000000ll},
      // The award and the score saturate at 2^63 - 1.
      {std::numeric_limits<u64>::max(), 1.0f, 0, max},
      {100, 1.0f, max - 10, 10},
      {100, -1.0f, 50, 0},  // never a negative award
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.award) + " x " + std::to_string(c.multiplier));
    // A new board for each case, so neither the score nor the multiplier carries over.
    Board b;
    b.board->SetScore(c.start);
    b.board->SetScoreMultiplyer(c.multiplier);
    const VTUcs2 shown = b.board->AddScore(c.award, nullptr, false);
    EXPECT_EQ(*b.board->GetScore() - c.start, c.added);
    // The returned text and the score have to agree: the text is empty exactly when nothing was
    // added.
    EXPECT_EQ(shown.length() == 0, c.added == 0);
  }
}

TEST(ScoreBoard, ScoreObjectsEmitTheTextOrNoScore) {
  Board b("s = obj(1, \"s\")\ns.Score = 1500\nu = obj(1, \"u\")\nu.Score = 1000000\nu.upperCase = True\n"
          "n = obj(1, \"n\")\nn.Score = 1\n");
  b.recorder->Watch(&b.score("s"), "s");
  b.recorder->Watch(&b.score("u"), "u");
  b.recorder->Watch(&b.score("n"), "n");
  b.board->SetScoreMultiplyer(1.5f);
  // The point slot awards the object's own Score through the board: 1500 x 1.5 = 2250. The text
  // carries the scaled award, not the configured one.
  b.score("s").SlotHandlerpoint();
  // The award first, then the new score, then the text.
  EXPECT_EQ(b.recorder->Take(), (std::vector<std::string>{"b.scoreAdded(2250)", "b.score(2250)",
                                                          "s.addedScore(\"2,250\")"}));
  b.board->SetScoreMultiplyer(0.4f);
  // 1 x 0.4 rounds to 0, so the board fires neither of its signals and the object reports noScore
  // instead of an empty text.
  b.score("n").SlotHandlerpoint();
  EXPECT_EQ(b.recorder->Take(), (std::vector<std::string>{"n.noScore"}));
  // Whole millions as the "Million" text, in capitals.
  b.board->SetScoreMultiplyer(1.0f);
  b.score("u").SlotHandlerpoint();
  const std::vector<std::string> log = b.recorder->Take();
  ASSERT_EQ(log.size(), 3u);
  std::string shown = log[2];
  EXPECT_EQ(shown.rfind("u.addedScore(\"1 ", 0), 0u) << shown;
  // The prefix checked above is 16 characters long, so substr(16) starts right after it. Without
  // the cut, the lower-case letters of the signal's own name would fail the check.
  for (char ch : shown.substr(16)) EXPECT_FALSE(ch >= 'a' && ch <= 'z') << shown;
  // Disabled: nothing scores, every score object says so.
  b.board->SetEnabled(false);
  b.score("s").OnaddScore(5);
  EXPECT_EQ(b.recorder->Take(), (std::vector<std::string>{"s.noScore"}));
  // Only the first and the third award counted: 2250 from "s" and 1000000 from "u". The one
  // rounded to zero and the one made while disabled left no trace.
  EXPECT_EQ(*b.board->GetScore(), 2250 + 1000000);
  // A negative award scores nothing, enabled or not.
  b.board->SetEnabled(true);
  b.score("s").OnaddScore(-1);
  EXPECT_EQ(b.recorder->Take(), (std::vector<std::string>{"s.noScore"}));
  EXPECT_EQ(*b.board->GetScore(), 2250 + 1000000);
  // "setScore" and the reset's restore.
  b.score("s").OnsetScore(7);
  EXPECT_EQ(*b.score("s").GetScore(), 7);
  // Reset brings back the 1500 given in the script, not the 7 set while running.
  b.score("s").Reset();
  EXPECT_EQ(*b.score("s").GetScore(), 1500);
}

TEST(ScoreBoard, TheFramesLargestAwardPopsUpAtItsNode) {
  Board b("s = obj(1, \"s\")\ns.geometry = \"bumper\"\n");
  ASSERT_NE(b.score("s").GetNode(), nullptr);
  Table::Table& host = b.table.host;
  // Four awards fall into one frame: 100, 5000 from the object with a node, 300, and 5000 without
  // a node. One pop-up of 5000 at the node's position shows both that the largest wins and that
  // the tie did not replace the node with none.
  b.board->AddScore(100, nullptr, false);
  b.score("s").OnaddScore(5000);
  b.board->AddScore(300, nullptr, false);
  b.board->AddScore(5000, nullptr, false);  // an equal later award keeps the first
  b.board->LaunchScore(&b.table);
  ASSERT_EQ(host.scorePopupCount(), 1);
  EXPECT_EQ(host.scorePopup(0).score, 5000);
  EXPECT_EQ(host.scorePopup(0).position, Rv::Point3_float(1, 2, 3));
  EXPECT_EQ(host.scorePopup(0).fast, 0);
  // Cleared: the next frame shows nothing of it.
  EXPECT_EQ(b.table.bestAward, 0u);
  EXPECT_EQ(b.table.bestNode, nullptr);
  // The host keeps counting pop-ups over the whole test, so an unchanged count means that this
  // launch added nothing.
  b.board->LaunchScore(&b.table);
  EXPECT_EQ(host.scorePopupCount(), 1);
  // From the large threshold on, large; below the minimum, none.
  b.table.largePopup = 2000;
  // The threshold itself counts as large: 2000 against largePopup = 2000 sets fast to 1.
  b.score("s").OnaddScore(2000);
  b.board->LaunchScore(&b.table);
  ASSERT_EQ(host.scorePopupCount(), 2);
  EXPECT_EQ(host.scorePopup(1).fast, 1);
  b.table.minPopup = 3000;
  // One below the minimum of 3000. The award still scores, but the count of pop-ups stays at 2.
  b.score("s").OnaddScore(2999);
  b.board->LaunchScore(&b.table);
  EXPECT_EQ(host.scorePopupCount(), 2);
}

TEST(ScoreBoard, AnAwardWithoutANodeIsSplitOverTheBalls) {
  struct Case {
    const char* what;
    u64 award;
    u32 flags;  // arcade effects
    s32 minimum;
    s32 expected;  // pop-ups of award / 3
  };
  // The share is the award divided by three: 9 gives 3 for each ball, and 3 gives 1, which shows
  // nothing even with the minimum at 1. Flag value 4 lets the split pop-ups appear and 0 turns
  // them off; in the last case the share of 3 is below the minimum of 4.
  const Case cases[] = {
      {"9 over three balls", 9, 4, 1, 3},
      {"3 over three balls", 3, 4, 1, 0},
      {"pop-ups off", 9, 0, 1, 0},
      {"share below the minimum", 9, 4, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board b;
    const Rv::Point3_float at[3] = {{0.1f, 0, 0}, {0.2f, 0, 0}, {0.3f, 0, 0}};
    for (const Rv::Point3_float& p : at) b.table.addBall(p);
    b.table.minPopup = c.minimum;
    b.board->SetArcadeFXs(c.flags);
    // The null node is what leads to the split; an award with a node pops up there instead.
    b.board->AddScore(c.award, nullptr, false);
    EXPECT_EQ(*b.board->GetScore(), s64(c.award));  // scoring is the same
    b.board->LaunchScore(&b.table);
    ASSERT_EQ(b.table.host.scorePopupCount(), c.expected);
    for (s32 i = 0; i < c.expected; ++i) {
      EXPECT_EQ(b.table.host.scorePopup(i).score, s64(c.award / 3));
      // The pop-ups follow the order in which the balls were added, so pop-up i stands at ball i.
      EXPECT_EQ(b.table.host.scorePopup(i).position, at[i]);
    }
    // The frame's best award is cleared even when no pop-up was shown, so it cannot come up in a
    // later frame.
    EXPECT_EQ(b.table.bestAward, 0u);
  }
}

TEST(ScoreBoard, TheLogKeepsTheBestMinuteAndTheSpeed) {
  Board b;
  // The log starts at table time 100, so the awards at 100, 130, 170 and 171 lie 0, 30, 70 and 71
  // seconds into it. The first two are within one minute and give 600 + 500 = 1100.
  b.at(100.0f);
  b.board->StartScoreLog();
  EXPECT_EQ(b.board->GetScoreSpeed(), 0.0f);
  b.board->AddScore(600, nullptr, false);
  b.at(130.0f);
  b.board->AddScore(500, nullptr, false);
  EXPECT_EQ(*b.board->GetBestOneMinute(), 1100);
  // At 70 seconds the minute reaches back to 10, so it holds 500 + 100 = 600, and the best stays
  // at 1100.
  b.at(170.0f);
  b.board->AddScore(100, nullptr, false);
  EXPECT_EQ(*b.board->GetBestOneMinute(), 1100);
  // The 600 fell out of the minute: it stays at the head, uncounted, so
  // 500 + 100 + 501 is the new best.
  EXPECT_EQ(b.board->GetScoreList()->count(), 3);
  b.at(171.0f);
  b.board->AddScore(501, nullptr, false);
  EXPECT_EQ(*b.board->GetBestOneMinute(), 1101);
  // The speed is taken over the whole log: 600 + 500 + 100 + 501 = 1701 points in 71 seconds. The
  // 600 no longer counts for the minute but still counts here.
  EXPECT_FLOAT_EQ(b.board->GetScoreSpeed(), 1701.0f / 71.0f);
  // Far later, all but the newest old entry leave.
  b.at(400.0f);
  b.board->AddScore(1, nullptr, false);
  // What is left is the 501, now the uncounted head, and the new award of 1. The minute holds only
  // that 1, so the best stays at 1101.
  ASSERT_EQ(b.board->GetScoreList()->count(), 2);
  EXPECT_EQ((*b.board->GetScoreList())[0].award, 501u);
  EXPECT_EQ(*b.board->GetBestOneMinute(), 1101);
  // A reset keeps the log and the best minute; a new log clears them.
  b.board->Reset();
  EXPECT_EQ(*b.board->GetScore(), 0);
  EXPECT_EQ(*b.board->GetBestOneMinute(), 1101);
  b.board->StartScoreLog();
  EXPECT_EQ(*b.board->GetBestOneMinute(), 0);
  EXPECT_TRUE(b.board->GetScoreList()->isEmpty());
}

// A stored game brings the log back with the minute it counts: the entry
// that fell out stays uncounted after the load as before it.
TEST(ScoreBoard, ALoadedLogCountsItsMinuteAsSaved) {
  // The buffer only has to be large enough for the whole saved table; size keeps what was really
  // written, and the reader is given that length alone.
  std::vector<u8> bytes(1 << 16);
  u32 size = 0;
  {
    Board b;
    b.board->StartScoreLog();
    b.board->AddScore(600, nullptr, false);
    b.at(30.0f);
    b.board->AddScore(500, nullptr, false);
    b.at(70.0f);
    b.board->AddScore(100, nullptr, false);
    DataBufferIOHandler out(bytes.data(), s32(bytes.size()));
    ASSERT_TRUE(b.table.Save(out, true));
    size = out.GetPosition();
  }
  Board b;
  DataBufferIOHandler in(bytes.data(), s32(size));
  // This board is new and never started a log, so its entries and best minute can only come from
  // the saved bytes.
  ASSERT_TRUE(b.table.Load(in, true, true));
  ASSERT_EQ(b.board->GetScoreList()->count(), 3);
  EXPECT_EQ(*b.board->GetBestOneMinute(), 1100);
  b.at(71.0f);
  // The minute must hold 500 + 100 + 501 = 1101. Had the load counted the 600 again, the best
  // would be 1701; had it lost the running sum, the 501 alone would leave it at 1100.
  b.board->AddScore(501, nullptr, false);
  EXPECT_EQ(*b.board->GetBestOneMinute(), 1101);
}

ScoreLog logOf(std::initializer_list<ScoreboardEntry> entries) {
  ScoreLog log;
  for (const ScoreboardEntry& e : entries) log.add(e);
  return log;
}

TEST(ScoreBoard, TheLogsTextFormRoundTrips) {
  VTScoreListPVP provider;
  // The last award is 2^64 - 1, which would print as -1 if the text form treated awards as signed.
  // The times print with three decimals.
  const ScoreLog log = logOf({{600, 0.0f}, {500, 30.25f}, {18446744073709551615ull, 70.5f}});
  EXPECT_EQ(text(provider.ToString(nullptr, log)), "{{600:0.000}, {500:30.250}, {18446744073709551615:70.500}}");
  EXPECT_EQ(text(provider.ToString(nullptr, ScoreLog())), "{}");
  const ScoreLog* parsed =
      static_cast<const ScoreLog*>(provider.Parse(nullptr, Rv::PureString("{{600:0.000}, {500:30.250}}")));
  EXPECT_TRUE(*parsed == logOf({{600, 0.0f}, {500, 30.25f}}));
  // The parser must also take a hand-written form, with blanks around the braces and commas and
  // with fewer decimals or none.
  parsed = static_cast<const ScoreLog*>(provider.Parse(nullptr, Rv::PureString("{ {7:1.5} , {8:2} }")));
  EXPECT_TRUE(*parsed == logOf({{7, 1.5f}, {8, 2.0f}}));
}

TEST(ScoreBoard, TheLogsSavedFormReadsBackAndInPython) {
  VTScoreListPVP provider;
  ScoreLog log;
  // Past the ring's first capacity, with entries removed at the head, so
  // that the saved order is the log's and not the storage's.
  for (u32 i = 0; i < 40; ++i) log.add({u64(i) * 1000003u + (u64(1) << 40), f32(i) * 0.5f});
  // 30 of the 40 entries leave at the head and 10 remain; the three added below make 13.
  log.removeFirst(30);
  for (u32 i = 0; i < 3; ++i) log.add({u64(7 + i), 100.0f + f32(i)});
  std::vector<u8> bytes(512);
  DataBufferIOHandler out(bytes.data(), s32(bytes.size()));
  provider.SaveValue(out, &log, 0xFFFFFFFF);
  // A two-byte count, then twelve bytes for each entry: eight for the award and four for the time.
  // That makes 2 + 13 x 12 = 158 bytes with no padding.
  ASSERT_EQ(out.GetPosition(), 2u + 13u * 12u);
  std::string hex;
  char digits[3];
  for (u32 i = 0; i < out.GetPosition(); ++i) {
    std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
    hex += digits;
  }
  // Python decodes the bytes without the provider's own loader, so a mistake made alike in saving
  // and loading would still be found. The "<" in the formats stands for little-endian without
  // padding, and the signed q is enough because these awards are far below 2^63.
  const std::string printed = rvtest::runPython(
      "import struct\nb = bytes.fromhex('" + hex +
      "')\n(n,) = struct.unpack_from('<h', b, 0)\nfor i in range(n):\n"
      "    a, t = struct.unpack_from('<qf', b, 2 + 12 * i)\n    print('%d %.2f' % (a, t))\n");
  std::string expected;
  for (s32 i = 0; i < log.count(); ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%llu %.2f\n", static_cast<unsigned long long>(log[i].award), double(log[i].time));
    expected += line;
  }
  EXPECT_EQ(printed, expected);

  ScoreLog back;
  DataBufferIOHandler in(bytes.data(), s32(out.GetPosition()));
  // The handler is given only the bytes written, so a loader that read on past the last entry
  // would run out of data.
  provider.LoadValue(nullptr, in, &back, 0xFFFFFFFF);
  EXPECT_TRUE(back == log);
  EXPECT_EQ(provider.Compare(&back, &log), 0);
}

TEST(ScoreBoard, ASavedLogThatCannotBeRightIsRefused) {
  VTScoreListPVP provider;
  const ScoreLog kept = logOf({{5, 1.0f}});
  struct Case {
    const char* what;
    std::vector<u8> bytes;
  };
  const Case cases[] = {
      {"count 2, one entry", {2, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3f}},
      {"negative count", {0xff, 0xff}},
      {"count without data", {0x10, 0x00}},
      // Times 2.0 then 1.0: out of order.
      {"times out of order", {2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3f}},
      {"time not a number", {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xc0, 0x7f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from a log that already holds an entry. A refused load must leave that
    // entry as it was, so a loader that cleared or partly filled the log before finding the error
    // would fail here.
    ScoreLog log = kept;
    std::vector<u8> bytes = c.bytes;
    DataBufferIOHandler in(bytes.data(), s32(bytes.size()));
    provider.LoadValue(nullptr, in, &log, 0xFFFFFFFF);
    EXPECT_TRUE(in.IsMalformed());
    EXPECT_TRUE(log == kept);
  }
}

}  // namespace
