// The settings handler: binding audits and adjustments to their storage
// groups and digests, the stored block, audit writes and resets, presets
// and difficulty, statistics and the storage-group property.
#include "SettingsRig.h"

#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTHash.h"

#include "support/SavedBytesCheck.h"
#include "support/SettingsStateRig.h"
#include "support/SignalRecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include "support/TestPaths.h"

namespace {

using settingstest::Obj;
using settingstest::SettingsRigTable;

// Writes the high half of each byte first, so 0x4c becomes "4c", the same order as Python's hex
// digests.
std::string Hex(const u8* bytes, int n) {
  static const char* const kDigits = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < n; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

// A SHA-256 digest (hex, as Python prints it) in the stored form of a
// hash: each of its eight words little-endian.
std::string Stored(const std::string& hex) {
  std::string out;
  // Takes eight hex digits at a time and turns their four bytes round: "0b1fb0e6" becomes
  // "e6b01f0b". The length has to be a multiple of eight.
  for (size_t word = 0; word < hex.size(); word += 8) {
    for (int byte = 3; byte >= 0; --byte) out += hex.substr(word + 2 * byte, 2);
  }
  return out;
}

// Gives the bytes as the hash hands them out, so the result is compared with Stored(...) and not
// with Python's hex directly.
std::string Digest(const VTHash& hash) {
  u8 bytes[VTHash::kBytes];
  hash.GetBytes(bytes);
  return Hex(bytes, VTHash::kBytes);
}

// Each 16-bit unit is cut to one char, which keeps the text intact only for plain ASCII, as used
// in these tests.
std::string Text(const Rv::PureUcs2& text) {
  std::string out;
  for (s32 i = 0; i < text.length(); ++i) out += static_cast<char>(text[i]);
  return out;
}

// The kind is used as an index, so the letters must stay in the order integer, float, text. The
// tag makes a change of kind visible even when the number is equal: 4 reads "i:4" and 4.0f reads
// "f:4.000000".
std::string Value(const BookingValue& value) {
  const char* kinds[] = {"i", "f", "t"};
  return std::string(kinds[value.GetKind()]) + ":" + Text(value.AsStr());
}

// Hashes computed with Python's hashlib: sha256(b"Audit_1Audit_2"),
// sha256(b"Speed"), the schema sha256(s(audits) + s(audits) + s(speed))
// over the stored forms s() of the groups "booking", "perm_booking" and
// "settings" in name order, and sha256(bytes(96)).
constexpr const char* kAudits = "0b1fb0e63c7b841e3bf1ae876d2066be7b11568179671848fc4246d06a18d076";
constexpr const char* kSpeed = "c372fee9b4566b85a592ae6e98e571f3929c8e262cf2feff7acba63a65a50f14";
constexpr const char* kSchema = "4cb020ec938329c8c28121a42fbb4c87c233178749904b1f93806928feb439b4";
constexpr const char* kZeros = "0000000000000000000000000000000000000000000000000000000000000000";
// Three groups with 32 schema bytes each make up the 96 bytes hashed here.
constexpr const char* kSchemaOfZeros = "2ea9ab9198d1638007400cd2c3bef1cc745b864b76011a0e1bc52180ac6452d4";

std::string Handler() { return Obj("SettingsHandler", "settings"); }

// Only the second audit's name varies; kinds, order and the adjustment stay the same, so a
// different schema can come from the name alone. Speed starts at its factory value 2, which is
// what a table without a restored block shows.
std::string TwoAuditsAndSpeed(const std::string& second = "Audit_2") {
  return Obj("BookingINT", "Audit_1") + Obj("BookingTIME", second) + Obj("Setting", "Speed") +
         "Speed.value_2 = \"FAST\"\nSpeed.NormalFactory = 2\n" + Handler();
}

// Both audit groups have the same digest because each audit has a slot in each of them: the
// since-reset value in "booking", the all-time value in "perm_booking".
TEST(SettingsHandler, DigestsSchemaAndTheCommittedBlock) {
  SettingsRigTable table;
  ASSERT_TRUE(table.build(TwoAuditsAndSpeed()));
  PermanentStorage& storage = table.storage;
  EXPECT_EQ(Digest(storage.GetSettings(Rv::PureString("booking"))->GetSchema()), Stored(kAudits));
  EXPECT_EQ(Digest(storage.GetSettings(Rv::PureString("perm_booking"))->GetSchema()), Stored(kAudits));
  EXPECT_EQ(Digest(storage.GetSettings(Rv::PureString("settings"))->GetSchema()), Stored(kSpeed));
  EXPECT_EQ(Digest(storage.GetHash()), Stored(kSchema));

  // The block is there only after a commit, so the commit is asserted before its data is read.
  ASSERT_TRUE(table.CommitSettings());
  const u8* block = table.block->GetData();
  // u16 version 16, the schema's 32 bytes, then "booking" (i64 0, f32 0),
  // "perm_booking" (the same), "settings" (i64 2); each value a kind byte
  // and its little-endian payload (Python: struct "<BqBf").
  std::vector<u8> expected = {16, 0};
  const std::string schema = Stored(kSchema);
  // Two hex digits give one byte; the schema starts "4cb020ec", stored as "ec20b04c", so the first
  // byte expected is 0xec.
  for (int i = 0; i < 32; ++i) expected.push_back(static_cast<u8>(std::stoi(schema.substr(2 * i, 2), nullptr, 16)));
  // Each audit group takes 14 bytes: kind 0 with eight bytes for the integer, then kind 1 with
  // four for the float.
  for (int group = 0; group < 2; ++group) {
    expected.insert(expected.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0});
  }
  expected.insert(expected.end(), {0, 2, 0, 0, 0, 0, 0, 0, 0});
  // The size must be 2 + 32 + 2 * 14 + 9 = 71. It is asserted first because the next line reads
  // that many bytes from the block.
  ASSERT_EQ(table.block->GetSize(), expected.size());
  EXPECT_EQ(std::vector<u8>(block, block + expected.size()), expected);
}

// With nothing to bind, the groups exist but hold no values, and the storage still has a hash of
// its own made from their schemas. Preset and difficulty both fall back to 0.
TEST(SettingsHandler, NoAuditsOrAdjustmentsKeepZeroDigests) {
  SettingsRigTable table;
  ASSERT_TRUE(table.build(Handler()));
  for (const char* group : {"booking", "perm_booking", "settings"}) {
    EXPECT_EQ(Digest(table.storage.GetSettings(Rv::PureString(group))->GetSchema()), kZeros) << group;
    EXPECT_EQ(table.storage.GetSettings(Rv::PureString(group))->GetCount(), 0) << group;
  }
  EXPECT_EQ(Digest(table.storage.GetHash()), Stored(kSchemaOfZeros));
  EXPECT_EQ(table.handler()->GetStatsNum(), 0);
  EXPECT_EQ(table.handler()->GetPreset(), 0);
  EXPECT_EQ(table.handler()->GetDifficulty(), 0);
}

// A stored block restores every value of an unchanged skeleton; renaming
// one audit changes the schema, so every group (the camera's too) keeps
// its starting values.
TEST(SettingsHandler, StoredBlockRestoresOnlyAnUnchangedLayout) {
  // Declared outside the inner scope so that the reference keeps the block alive after the table
  // that wrote it is gone.
  RCOReference<DataBuffer> block;
  {
    SettingsRigTable table;
    ASSERT_TRUE(table.build(TwoAuditsAndSpeed()));
    PermanentStorageGroup* camera = table.storage.GetSettings(Rv::PureString("camera"));
    // The handler binds nothing to "camera"; its one slot shows that a block is accepted or
    // refused for the whole storage, not group by group.
    camera->Grow(1);
    (*camera)[0] = BookingValue(s64{4});
    SettingsHandler* h = table.handler();
    // The audits start at zero, so adding 7 and 12.5 leaves exactly these amounts in both the
    // since-reset and the all-time slot.
    h->AddBooking(table.node<Booking>("Audit_1"), BookingValue(s64{7}));
    h->AddBooking(table.node<Booking>("Audit_2"), BookingValue(12.5f));
    (*h->SettingsGroup())[0] = BookingValue(s64{4});
    ASSERT_TRUE(table.CommitSettings());
    block = table.block;
  }
  struct Case {
    const char* second;
    bool restored;
  };
  for (const Case& c : {Case{"Audit_2", true}, Case{"Audit_3", false}}) {
    SettingsRigTable table;
    PermanentStorageGroup* camera = table.storage.GetSettings(Rv::PureString("camera"));
    // The slot has to be there before Load, since the table that wrote the block had one in this
    // group when it committed.
    camera->Grow(1);
    ASSERT_TRUE(table.build(TwoAuditsAndSpeed(c.second)));
    // Load reports whether the block was taken. After a refusal the values checked below are the
    // starting ones: 0 for the audits and the camera, and 2, the factory value, for Speed.
    EXPECT_EQ(table.storage.Load(block), c.restored) << c.second;
    SettingsHandler* h = table.handler();
    const BookingValuePair one = h->GetBooking(table.node<Booking>("Audit_1"));
    const BookingValuePair two = h->GetBooking(table.node<Booking>(c.second));
    EXPECT_EQ(Value(one.first) + " " + Value(one.second), c.restored ? "i:7 i:7" : "i:0 i:0") << c.second;
    EXPECT_EQ(Value(two.second), c.restored ? "f:12.500000" : "f:0.000000") << c.second;
    EXPECT_EQ(Value((*h->SettingsGroup())[0]), c.restored ? "i:4" : "i:2") << c.second;
    EXPECT_EQ(Value((*camera)[0]), c.restored ? "i:4" : "i:0") << c.second;
  }
}

// "get" of an integer interface after each step: since-reset, all-time.
struct WriteRig {
  WriteRig(const std::string& extra = "") {
    ok = table.build(Obj("BookingINT", "n") + Obj("BookingString", "s") + Obj("BookingTIME", "t") +
                     Obj("BookingAverage", "avg") + Obj("BookingPercent", "pct") + Obj("Booking", "b") +
                     Obj("BookingInterface_INT", "I") + "I.Booking = n\n" + Obj("BookingInterface_String", "S") +
                     "S.Booking = s\n" + Handler() + extra);
    if (ok) {
      recorder = rvtest::SignalRecorder::Add(table);
      recorder->Watch(table.obj("I"), {"valueActual", "valueAllTime"}, "I");
      recorder->Watch(table.obj("S"), {"valueActual", "valueAllTime"}, "S");
    }
  }
  void slot(const char* id, const char* name) { menutest::call(table.obj(id), name); }
  void slot(const char* id, const char* name, s64 v) { menutest::callWith(table.obj(id), name, v); }
  // Gives the since-reset value, then the all-time one, each with its kind letter, such as "i:0
  // i:9".
  std::string pair(const char* id) {
    const BookingValuePair p = table.handler()->GetBooking(table.node<Booking>(id));
    return Value(p.first) + " " + Value(p.second);
  }
  SettingsRigTable table;
  rvtest::SignalRecorder* recorder = nullptr;
  bool ok = false;
};

TEST(SettingsHandler, IntegerWritesAndResets) {
  WriteRig rig;
  ASSERT_TRUE(rig.ok);
  // Three increments raise both values to 3; the reset then clears only the since-reset one, so
  // the second "get" reports 0 and 3.
  for (int i = 0; i < 3; ++i) rig.slot("I", "inc");
  rig.slot("I", "get");
  rig.slot("settings", "resetBookings");
  rig.slot("I", "get");
  EXPECT_EQ(rig.recorder->Take(), (std::vector<std::string>{"I.valueActual(3)", "I.valueAllTime(3)",
                                                              "I.valueActual(0)", "I.valueAllTime(3)"}));
  struct Step {
    const char* slot;
    s64 value;
    const char* after;
  };
  rig.slot("I", "set", 7);
  // From 7 and 7, setMax 5 changes nothing and setMax 9 raises both. After the reset to 0 and 9,
  // setMax 5 compares each value on its own: the first becomes 5, the second stays 9. Adding -2
  // then lowers both, to 3 and 7.
  for (const Step& s : {Step{"setMax", 5, "i:7 i:7"}, Step{"setMax", 9, "i:9 i:9"}, Step{"reset", 0, "i:0 i:9"},
                        Step{"setMax", 5, "i:5 i:9"}, Step{"add", -2, "i:3 i:7"}}) {
    // The reset is a slot of the handler, not of the interface, so this step is sent to another
    // object.
    if (std::string(s.slot) == "reset") {
      rig.slot("settings", "resetBookings");
    } else {
      rig.slot("I", s.slot, s.value);
    }
    EXPECT_EQ(rig.pair("n"), s.after) << s.slot << " " << s.value;
  }
  // Neither audit writes nor resets commit the storage; that is left to an explicit commit.
  EXPECT_EQ(rig.table.commits, 0);
}

TEST(SettingsHandler, MaxAndIncByKindOfEntry) {
  WriteRig rig;
  ASSERT_TRUE(rig.ok);
  SettingsHandler* h = rig.table.handler();
  Booking* b = rig.table.node<Booking>("b");
  h->SetBooking(b, BookingValue(s64{4}));
  // The number is equal and only the kind differs, yet the entry takes over the new value and
  // turns from integer to float.
  h->MaxBooking(b, BookingValue(4.0f));
  EXPECT_EQ(rig.pair("b"), "f:4.000000 f:4.000000");
  // The increment follows the kind the entry holds now: a float goes from 4.0 to 5.0, while the
  // text "ab" below gets a "1" appended.
  h->IncBooking(b);
  EXPECT_EQ(rig.pair("b"), "f:5.000000 f:5.000000");
  // The array has no terminating zero; the length passed along marks its end.
  const u16 ab[] = {'a', 'b'};
  h->SetBooking(b, BookingValue(Rv::PureUcs2(ab, 2)));
  h->IncBooking(b);
  EXPECT_EQ(rig.pair("b"), "t:ab1 t:ab1");
}

TEST(SettingsHandler, MultiplayerKindsWriteNothing) {
  // A positive and a negative kind are both tried, each on a new rig, and none of the four writing
  // slots may change either value.
  for (s32 kind : {1, -1}) {
    WriteRig rig;
    ASSERT_TRUE(rig.ok);
    rig.table.kind = kind;
    rig.slot("I", "inc");
    rig.slot("I", "set", 5);
    rig.slot("I", "add", 5);
    rig.slot("I", "setMax", 9);
    EXPECT_EQ(rig.pair("n"), "i:0 i:0") << kind;
  }
}

// SetBooking writes both values, so what the reset cleared shows as a difference between the two
// halves of a pair.
TEST(SettingsHandler, ResetTouchesIntegerAndTimeAuditsOnly) {
  WriteRig rig;
  ASSERT_TRUE(rig.ok);
  SettingsHandler* h = rig.table.handler();
  const u16 x[] = {'x'};
  h->SetBooking(rig.table.node<Booking>("n"), BookingValue(s64{3}));
  h->SetBooking(rig.table.node<Booking>("t"), BookingValue(2.5f));
  h->SetBooking(rig.table.node<Booking>("s"), BookingValue(Rv::PureUcs2(x, 1)));
  // These two audits hold integers just as n does. They still keep their values, so the audit's
  // class decides about the reset, not the kind of the stored value.
  h->SetBooking(rig.table.node<Booking>("avg"), BookingValue(s64{8}));
  h->SetBooking(rig.table.node<Booking>("pct"), BookingValue(s64{9}));
  h->OnresetBookings();
  EXPECT_EQ(rig.pair("n"), "i:0 i:3");
  EXPECT_EQ(rig.pair("t"), "f:0.000000 f:2.500000");
  EXPECT_EQ(rig.pair("s"), "t:x t:x");
  EXPECT_EQ(rig.pair("avg"), "i:8 i:8");
  EXPECT_EQ(rig.pair("pct"), "i:9 i:9");
}

TEST(SettingsHandler, BindingOrderRanksAndStatistics) {
  SettingsRigTable table;
  table.host.english["T_A"] = "Games";
  table.host.english["T_C"] = "Time";
  const u16 unit[] = {'S', 'E', 'C'};
  ASSERT_TRUE(table.build(Obj("BookingINT", "a") + "a.statRank = 2\na.EntryName = \"T_A\"\n" + Obj("Booking", "b") +
                          "b.statRank = 0\n" + Obj("BookingTIME", "c") + "c.statRank = 1\nc.EntryName = \"T_C\"\n" +
                          Obj("BookingINT", "d") + "d.statRank = 2\n" + Obj("Setting", "x") +
                          Obj("FreeSetting", "y") + Handler()));
  // The unit is set from code here; GetStatValue puts it after the formatted time, as in "00:01:01
  // SEC".
  table.node<Booking>("c")->Setmeasurement(VTUcs2::Ref(Rv::PureUcs2(unit, 3)));
  SettingsHandler* h = table.handler();
  // Puts each name next to its storage index, so one string checks both: audits are bound in the
  // order they are declared, whatever their rank.
  std::string order;
  for (Booking* audit : h->Bookings()) order += std::string(audit->GetName().data(), audit->GetName().length()) + std::to_string(audit->GetStorageIndex());
  EXPECT_EQ(order, "a0b1c2d3");
  // Adjustments are counted apart from the audits and start again at 0, and the free one takes the
  // next slot like a normal one.
  EXPECT_EQ(table.node<Setting>("x")->StorageIndex(), 0);
  EXPECT_EQ(table.node<Setting>("y")->StorageIndex(), 1);
  EXPECT_EQ(table.node<Setting>("y")->Handler(), h);

  // Four audits but three statistics: b has rank 0 and is left out. The rest go by ascending rank,
  // so c with 1 comes first; a and d share rank 2 and keep their binding order.
  ASSERT_EQ(h->GetStatsNum(), 3);
  EXPECT_EQ(h->RankedBooking(0), table.node<Booking>("c"));
  EXPECT_EQ(h->RankedBooking(1), table.node<Booking>("a"));
  EXPECT_EQ(h->RankedBooking(2), table.node<Booking>("d"));
  EXPECT_EQ(Text(h->GetStatName(0)), "Time");
  EXPECT_EQ(Text(h->GetStatName(1)), "Games");
  // An index past the last statistic, or below zero, gives an empty text.
  EXPECT_EQ(Text(h->GetStatName(3)), "");
  EXPECT_EQ(Text(h->GetStatValue(-1, true)), "");

  // 61 seconds go into both values and the reset clears the since-reset one, so the two readings
  // below must differ: 00:01:01 for all-time, 00:00:00 since the reset.
  h->SetBooking(table.node<Booking>("c"), BookingValue(61.0f));
  h->OnresetBookings();
  // The argument alone has to choose the value. The table's own allTime flag is tried both ways,
  // must not affect the text, and must be found unchanged after the calls.
  for (bool before : {false, true}) {
    table.allTime = before;
    EXPECT_EQ(Text(h->GetStatValue(0, true)), "00:01:01 SEC");
    EXPECT_EQ(Text(h->GetStatValue(0, false)), "00:00:00 SEC");
    EXPECT_EQ(table.allTime, before);
  }
  // An audit without a unit shows the bare number.
  h->SetBooking(table.node<Booking>("a"), BookingValue(s64{5}));
  EXPECT_EQ(Text(h->GetStatValue(1, false)), "5");
}

// Presets and difficulty over adjustments "a" and "b": the preset lines,
// then the value each stores ("b" free where the case says so).
TEST(SettingsHandler, PresetsAndDifficulty) {
  // All ten values differ, so a stored value belongs to one preset of one adjustment only.
  const std::string hard = "a.ExtraEasy = 0\na.Easy = 1\na.NormalFactory = 2\na.Hard = 3\na.ExtraHard = 4\n"
                           "b.ExtraEasy = 5\nb.Easy = 6\nb.NormalFactory = 7\nb.Hard = 8\nb.ExtraHard = 9\n";
  // Every preset gives a the same value 1, so a stored 1 matches all five at once; the preset
  // reported is then the first, 0, while the difficulty is 2.
  const std::string same = "a.ExtraEasy = 1\na.Easy = 1\na.NormalFactory = 1\na.Hard = 1\na.ExtraHard = 1\n";
  struct Table {
    std::string lines;
    s32 a;
    s32 b;
    s32 preset;
    s32 difficulty;
  };
  const std::string both = Obj("Setting", "a") + Obj("Setting", "b");
  const std::string withFree = Obj("Setting", "a") + Obj("FreeSetting", "b");
  // In the first row a at 3 and b at 8 are both Hard, which gives 3 and 3. A free b at 9 has no
  // say, and with no normal adjustment both results are 0. In the last row b at 5 matches none of
  // its presets, so there is no common preset, -1, yet a difficulty of 1.
  const Table tables[] = {
      {both + hard, 3, 8, 3, 3},
      {Obj("Setting", "a") + same, 1, -1, 0, 2},
      {withFree + same, 1, 9, 0, 2},
      {"", -1, -1, 0, 0},
      {Obj("FreeSetting", "b"), -1, 9, 0, 0},
      // a at ExtraEasy, Easy, Hard and ExtraHard; b at none.
      {both + "a.ExtraEasy = 0\na.Easy = 0\na.NormalFactory = 1\na.Hard = 0\na.ExtraHard = 0\nb.ExtraEasy = 1\n",
       0, 5, -1, 1},
  };
  for (const Table& t : tables) {
    SettingsRigTable table;
    ASSERT_TRUE(table.build(t.lines + Handler()));
    // A value of -1 in the row means the adjustment does not exist or is not to be set.
    if (t.a >= 0) table.node<Setting>("a")->Set(t.a);
    if (t.b >= 0) table.node<Setting>("b")->Set(t.b);
    EXPECT_EQ(table.handler()->GetPreset(), t.preset) << t.lines;
    EXPECT_EQ(table.handler()->GetDifficulty(), t.difficulty) << t.lines;
  }

  SettingsRigTable table;
  ASSERT_TRUE(table.build(both + hard + Handler()));
  rvtest::SignalRecorder* recorder = rvtest::SignalRecorder::Add(table);
  ASSERT_TRUE(recorder->Watch(table.obj("a"), {"setted"}, "a"));
  ASSERT_TRUE(recorder->Watch(table.obj("b"), {"setted"}, "b"));
  // Easy is preset 1. It sets both adjustments but commits once, not once for each.
  table.handler()->PresetSetting(Rv::PureString("Easy"));
  EXPECT_EQ(table.handler()->GetPreset(), 1);
  EXPECT_EQ(table.commits, 1);
  // Drops the signals sent while the preset was being set, so the list below holds only what
  // ApplyAllSettings sends: the stored values again, 1 and 6.
  recorder->Take();
  table.handler()->ApplyAllSettings();
  EXPECT_EQ(recorder->Take(), (std::vector<std::string>{"a.setted(1)", "b.setted(6)"}));
}

TEST(SettingsHandler, StorageGroupPropertyTextAndSavedForm) {
  SettingsRigTable table;
  ASSERT_TRUE(table.build(Obj("Setting", "a") + Obj("Setting", "b") + Obj("Setting", "c") + Handler()));
  VTPermanentStorageGroupPVP pvp;
  // Parsing writes the listed values into the storage's own group and returns that group, not a
  // copy, as the comparison with the handler's group shows.
  PermanentStorageGroup* group = pvp.ParseValue(&table, Rv::PureString("[settings]{2, 0, 1}"));
  ASSERT_EQ(group, table.handler()->SettingsGroup());
  EXPECT_EQ(std::string(pvp.ToString(&table, group).data()), "[settings]{2, 0, 1}");
  // "None" and a name without its closing bracket both parse to null, and null is written back as
  // "None".
  EXPECT_EQ(pvp.ParseValue(&table, Rv::PureString("None")), nullptr);
  EXPECT_EQ(pvp.ParseValue(&table, Rv::PureString("[settings")), nullptr);
  EXPECT_EQ(std::string(pvp.ToString(&table, static_cast<PermanentStorageGroup* const&>(nullptr)).data()), "None");

  // The saved form needs 9 bytes for the length and the name and 3 * 9 for the values, 36 in all,
  // so 64 leave room.
  u8 bytes[64] = {};
  DataBufferIOHandler out(bytes, sizeof(bytes));
  pvp.SaveValue(out, group, 0);
  // Python: bytes([8]) + b"settings" + b"".join(struct.pack("<Bq", v) for v in (2, 0, 1))
  std::vector<u8> expected = {8, 's', 'e', 't', 't', 'i', 'n', 'g', 's'};
  // Kind 0, then the value in the lowest of eight bytes; the values here are small enough to need
  // no other.
  for (u8 v : {2, 0, 1}) expected.insert(expected.end(), {0, v, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(std::vector<u8>(bytes, bytes + expected.size()), expected);

  (*group)[0] = BookingValue(s64{9});
  // Slot 0 was just changed to 9, so reading 2 again afterwards proves that the load wrote into
  // the group.
  PermanentStorageGroup* loaded = group;
  DataBufferIOHandler in(bytes, static_cast<int>(expected.size()));
  pvp.LoadValue(&table, in, loaded, 0);
  EXPECT_EQ(loaded, group);
  EXPECT_EQ(std::string(pvp.ToString(&table, group).data()), "[settings]{2, 0, 1}");
  EXPECT_FALSE(in.HasReadError());

  // Bytes that run out in the third value: the two present are read, the
  // load is malformed.
  (*group)[0] = BookingValue(s64{9});
  (*group)[2] = BookingValue(s64{7});
  // Of the 36 bytes 32 are left: 9 for the name, 18 for two whole values and 5 of the third's 9.
  // Slot 0 therefore goes back from 9 to 2, while slot 2 keeps its 7 instead of taking half a
  // value.
  DataBufferIOHandler cut(bytes, static_cast<int>(expected.size()) - 4);
  pvp.LoadValue(&table, cut, loaded, 0);
  EXPECT_TRUE(cut.IsMalformed());
  EXPECT_EQ(std::string(pvp.ToString(&table, group).data()), "[settings]{2, 0, 7}");

  // A state naming another group adds none to the storage (its schema
  // stays that of the stored block).
  const s32 groups = table.storage.GetGroupCount();
  // Byte 0 is the length, so this changes the first letter and the state names "Settings", a group
  // the storage does not have. The full length is passed again, so the malformed result comes from
  // the name and not from missing bytes.
  bytes[1] = 'S';
  DataBufferIOHandler other(bytes, static_cast<int>(expected.size()));
  pvp.LoadValue(&table, other, loaded, 0);
  EXPECT_TRUE(other.IsMalformed());
  // The refused load leaves the caller's pointer and the values in the group as they were.
  EXPECT_EQ(loaded, group);
  EXPECT_EQ(table.storage.GetGroupCount(), groups);
  EXPECT_EQ(std::string(pvp.ToString(&table, group).data()), "[settings]{2, 0, 7}");
}

// The seeds of the settings_state fuzz target are states of its table,
// fresh and after counting; RV_UPDATE_GOLDEN=1 writes them again. The
// counted state loads back into a fresh table.
TEST(SavedBytes, TheSettingsFuzzSeedsAreStatesOfTheFuzzTable) {
  for (bool counted : {false, true}) {
    SCOPED_TRACE(counted);
    VTEngine engine(64);
    rvtest::SettingsStateRig rig = rvtest::buildSettingsState(engine);
    if (counted) {
      // The clock is moved to 4.0 before the timer's slot runs, so the order of these calls is
      // part of the recorded state.
      rig.counter->Oninc();
      engine.SetTime(4.0f);
      rig.timer->OnaddTimeAndRestartTimer();
    }
    std::vector<u8> bytes(1 << 16);
    DataBufferIOHandler out(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(engine.Save(out, true));
    // The buffer is cut to the bytes written; without this the unused rest of the 65536 would be
    // compared and stored as well.
    bytes.resize(out.GetPosition());
    const std::string path =
        std::string(RV_SOURCE_DIR) + "/fuzz/corpus/settings_state/" + (counted ? "counted" : "fresh") + ".state";
    // The file is written before the comparison, so a run that updates the seeds then reads back
    // what it has just stored.
    if (std::getenv("RV_UPDATE_GOLDEN")) {
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The string is built from both ends of the buffer, so zero bytes inside the state do not cut
    // it short.
    EXPECT_EQ(rvtest::fileBytes(path), std::string(bytes.begin(), bytes.end()));
    // The same table is built in a second engine first, and the state is then loaded over its
    // objects.
    VTEngine again(64);
    rvtest::buildSettingsState(again);
    DataBufferIOHandler in(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_TRUE(again.Load(in, true, true));
  }
}

}  // namespace
