// Bit fields: the signals of every write (single flags, whole rows,
// rotations, the integer form, out-of-range indices), a receiver that
// changes the field in the middle of a write, the sizes, the passive
// interface's reads, and reset, save and load with the hot-seat rule.
#include "Logic/BooleanField.h"

#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using rvtest::makeSkeleton;
using rvtest::SignalRecorder;
using rvtest::TestTable;

namespace {

using Log = std::vector<std::string>;

// A slot call: no value, an index or a flag state.
struct Op {
  std::string slot;
  // At most one of index and on is set. Fields::run tests index first, so an Op holding both would
  // be sent as an index call.
  std::optional<s64> index;
  std::optional<bool> on;
};
Op op(const char* slot) { return Op{slot, std::nullopt, std::nullopt}; }
Op op(const char* slot, s64 index) { return Op{slot, index, std::nullopt}; }
// Has its own name because a bool handed to op would convert to s64 and be sent as an index.
Op opBool(const char* slot, bool on) { return Op{slot, std::nullopt, on}; }

// One table of the given objects ("F = BooleanFieldX4", ...), each watched
// under its name.
struct Fields {
  // obj(n, ...) in lines takes the class at position n of types, so the order of that list
  // matters. A failed parse is only reported, since a constructor cannot use the ASSERT macros.
  Fields(const std::vector<std::string>& types, const std::string& lines) {
    EXPECT_TRUE(t.parse(makeSkeleton(types, lines)));
    t.initialize();
    recorder = SignalRecorder::Add(t);
  }
  BooleanField* field(const char* name) { return t.object<BooleanField>(name); }
  void watch(const char* name) { EXPECT_TRUE(recorder->Watch(t.object<VTTarget>(name))); }
  // The static type of the third argument tells the slot call what it carries, so the index and
  // the flag state need separate branches.
  void run(const char* name, const Op& o) {
    VTTarget* object = t.object<VTTarget>(name);
    if (o.index) {
      TestTable::call(object, o.slot.c_str(), *o.index);
    } else if (o.on) {
      TestTable::call(object, o.slot.c_str(), *o.on);
    } else {
      TestTable::call(object, o.slot.c_str());
    }
  }

  TestTable t;
  SignalRecorder* recorder = nullptr;
};

// A single field "F" of that type.
struct OneField : Fields {
  explicit OneField(const std::string& type = "BooleanFieldX4")
      : Fields({type}, "f = obj(0, \"F\")\n") {
    watch("F");
  }
  BooleanField* f() { return field("F"); }
  // Hides Fields::run, hence the qualified call. Taking the log empties it, so a second run in one
  // test returns only its own signals.
  Log run(const Op& o) {
    Fields::run("F", o);
    return recorder->Take();
  }
};

TEST(BooleanField, WritesRaiseTheirSignalsInOrder) {
  // start and after are bit masks in which bit i is the flag of index i. The numbered slots and
  // signals count from 1, so setOn4 writes index 3 and raises turnOn4 along with turnOn(3).
  struct Case {
    const char* what;
    const char* type;
    s32 start;
    Op op;
    Log signals;
    s32 after;
  };
  // Turning the fourth flag on without an allTurnedOn. The field 0b10111 becomes 0b11111 here:
  // five set bits do not equal the size of four, so the row does not count as full.
  const Log onFlag4 = {"F.turnOn4", "F.turnOn(3)", "F.changed4(true)"};
  // The signal order shows the direction of a rotation. shiftUp goes from the highest index down:
  // 0b1000 first turns index 3 off, then gives index 0 the old top flag. shiftDown goes upwards.
  // For setIntValue, 37 is 0b100101, and its low four bits 0101 turn on indices 0 and 2. The index
  // 1 << 40 has 32 low zero bits, so cutting it to 32 bits would wrongly invert flag 0.
  const Case cases[] = {
      {"the last flag on", "BooleanFieldX4", 0b0111, op("setOn4"),
       {"F.turnOn4", "F.turnOn(3)", "F.changed4(true)", "F.allTurnedOn"}, 0b1111},
      {"by index", "BooleanFieldX4", 0b0111, op("setOn", 3),
       {"F.turnOn4", "F.turnOn(3)", "F.changed4(true)", "F.allTurnedOn"}, 0b1111},
      {"a flag already on", "BooleanFieldX4", 0b0111, op("setOn", 1), {}, 0b0111},
      {"a flag already off", "BooleanFieldX4", 0, op("setOff2"), {}, 0},
      {"the last flag off", "BooleanFieldX4", 0b0100, op("setOff", 2),
       {"F.turnOff3", "F.turnOff(2)", "F.changed3(false)", "F.allTurnedOff"}, 0},
      {"invert on", "BooleanFieldX4", 0b1110, op("invert", 0),
       {"F.turnOn1", "F.turnOn(0)", "F.changed1(true)", "F.allTurnedOn"}, 0b1111},
      {"invert off", "BooleanFieldX4", 0b1111, op("invert", 0), {"F.turnOff1", "F.turnOff(0)", "F.changed1(false)"},
       0b1110},
      {"setAllOff of nothing", "BooleanFieldX4", 0, op("setAllOff"), {}, 0},
      {"setIntValue 0 of nothing", "BooleanFieldX4", 0, op("setIntValue", 0), {"F.allTurnedOff"}, 0},
      {"setAllOn: one all-check after every flag", "BooleanFieldX4", 0b0101, op("setAllOn"),
       {"F.turnOn2", "F.turnOn(1)", "F.changed2(true)", "F.turnOn4", "F.turnOn(3)", "F.changed4(true)",
        "F.allTurnedOn"},
       0b1111},
      {"setAll false", "BooleanFieldX4", 0b0011, opBool("setAll", false),
       {"F.turnOff1", "F.turnOff(0)", "F.changed1(false)", "F.turnOff2", "F.turnOff(1)", "F.changed2(false)",
        "F.allTurnedOff"},
       0},
      {"setAll true of a full row", "BooleanFieldX4", 0b1111, opBool("setAll", true), {}, 0b1111},
      {"shiftUp", "BooleanFieldX4", 0b0001, op("shiftUp"),
       {"F.turnOn2", "F.turnOn(1)", "F.changed2(true)", "F.turnOff1", "F.turnOff(0)", "F.changed1(false)"}, 0b0010},
      {"shiftUp wraps", "BooleanFieldX4", 0b1000, op("shiftUp"),
       {"F.turnOff4", "F.turnOff(3)", "F.changed4(false)", "F.turnOn1", "F.turnOn(0)", "F.changed1(true)"}, 0b0001},
      {"shiftDown wraps", "BooleanFieldX4", 0b0001, op("shiftDown"),
       {"F.turnOff1", "F.turnOff(0)", "F.changed1(false)", "F.turnOn4", "F.turnOn(3)", "F.changed4(true)"}, 0b1000},
      {"shiftUp of a full row", "BooleanFieldX4", 0b1111, op("shiftUp"), {}, 0b1111},
      {"shiftUp: flag 0 unchanged, no all-check", "BooleanFieldX2", 0b11, op("shiftUp"), {}, 0b11},
      {"setIntValue 37: bits above the size ignored", "BooleanFieldX4", 0, op("setIntValue", 37),
       {"F.turnOn1", "F.turnOn(0)", "F.changed1(true)", "F.turnOn3", "F.turnOn(2)", "F.changed3(true)"}, 0b0101},
      {"setIntValue: the all-check always", "BooleanFieldX4", 0b1111, op("setIntValue", 0xFF), {"F.allTurnedOn"},
       0b1111},
      {"setOn5 beyond the size", "BooleanFieldX4", 0, op("setOn5"), {}, 0},
      {"setOn beyond the size", "BooleanFieldX4", 0, op("setOn", 4), {}, 0},
      {"setOff of -1", "BooleanFieldX4", 0b1111, op("setOff", -1), {}, 0b1111},
      {"invert far beyond", "BooleanFieldX4", 0, op("invert", s64(1) << 40), {}, 0},
      {"get of -1", "BooleanFieldX4", 0b1111, op("get", -1), {}, 0b1111},
      {"get", "BooleanFieldX4", 0b0100, op("get", 2), {"F.value3(true)"}, 0b0100},
      {"get by number", "BooleanFieldX4", 0b0100, op("get2"), {"F.value2(false)"}, 0b0100},
      {"get beyond the size", "BooleanFieldX4", 0b1111, op("get", 4), {}, 0b1111},
      {"getIntValue", "BooleanFieldX4", 0b1011, op("getIntValue"), {"F.intValue(11)"}, 0b1011},
      {"getIntValue of bit 31 (the property)", "BooleanFieldX4", s32(0x80000001u), op("getIntValue"),
       {"F.intValue(-2147483647)"}, s32(0x80000001u)},
      // The all-check counts every set bit of the integer.
      {"a bit above the size blocks allTurnedOn", "BooleanFieldX4", 0b10111, op("setOn4"), onFlag4, 0b11111},
      {"a bit above the size blocks allTurnedOff", "BooleanFieldX4", 0b10001, op("setOff1"),
       {"F.turnOff1", "F.turnOff(0)", "F.changed1(false)"}, 0b10000},
      {"size 1: shiftUp", "BooleanField", 1, op("shiftUp"), {}, 1},
      {"size 1: shiftDown", "BooleanField", 0, op("shiftDown"), {}, 0},
      {"size 18: the last flag", "BooleanFieldX18", 0x1FFFF, op("setOn18"),
       {"F.turnOn18", "F.turnOn(17)", "F.changed18(true)", "F.allTurnedOn"}, 0x3FFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new table for each case, so neither flags nor logged signals carry over.
    OneField t(c.type);
    // Writes the integer directly and raises no signal, so the log below holds only what the slot
    // call caused.
    t.f()->SetField(c.start);
    EXPECT_EQ(t.run(c.op), c.signals);
    EXPECT_EQ(*t.f()->GetField(), c.after);
  }
}

TEST(BooleanField, LaterStepsOfAWriteSeeWhatAReceiverChanged) {
  // A receiver of turnOn4 turns the flag off again: the rest of the write
  // raises its signals, and its all-check counts three flags.
  OneField t;
  t.f()->SetField(0b0111);
  bool once = true;
  // The recorder logs an entry before it calls onEvent, and the slot call made here runs to its
  // end before the outer write goes on. The nested turnOff4 signals therefore stand between
  // turnOn4 and turnOn(3).
  t.recorder->onEvent = [&](const std::string& entry) {
    if (entry == "F.turnOn4" && once) {
      once = false;
      TestTable::call(t.f(), "setOff4");
    }
  };
  EXPECT_EQ(t.run(op("setOn4")), (Log{"F.turnOn4", "F.turnOff4", "F.turnOff(3)", "F.changed4(false)", "F.turnOn(3)",
                                      "F.changed4(true)"}));
  EXPECT_EQ(*t.f()->GetField(), 0b0111);

  // A rotation writes from the row it started with; the all-check of its
  // last write counts what a receiver of that write did.
  t.f()->SetField(0b0111);
  t.recorder->onEvent = [&](const std::string& entry) {
    if (entry == "F.turnOff1") TestTable::call(t.f(), "setOn", s64(0));
  };
  // From 0b0111, index 3 takes the old flag 2 and turns on; indices 2 and 1 stay on. Index 0 takes
  // the old flag 3 and turns off, but the receiver turns it on again, which fills the row and
  // raises the first allTurnedOn. The outer write still reports turnOff(0) and changed1(false),
  // then counts four flags and raises the second.
  EXPECT_EQ(t.run(op("shiftUp")),
            (Log{"F.turnOn4", "F.turnOn(3)", "F.changed4(true)", "F.turnOff1", "F.turnOn1", "F.turnOn(0)",
                 "F.changed1(true)", "F.allTurnedOn", "F.turnOff(0)", "F.changed1(false)", "F.allTurnedOn"}));
  EXPECT_EQ(*t.f()->GetField(), 0b1111);

  // A receiver of allTurnedOn clears the row: its own all-check reports the
  // empty row, the outer one nothing more.
  t.f()->SetField(0b0111);
  t.recorder->onEvent = [&](const std::string& entry) {
    if (entry == "F.allTurnedOn") TestTable::call(t.f(), "setIntValue", s64(0));
  };
  const Log log = t.run(op("setOn4"));
  EXPECT_EQ(log.back(), "F.allTurnedOff");
  // A second entry would mean that the outer all-check, having raised allTurnedOn, went on to test
  // the emptied row as well.
  EXPECT_EQ(std::count(log.begin(), log.end(), "F.allTurnedOff"), 1);
  EXPECT_EQ(*t.f()->GetField(), 0);
}

TEST(BooleanField, SizesAndReadingInterface) {
  struct Case {
    const char* type;
    u16 size;
  };
  // The number in the class name sets the size only up to 18, so X40 has 18 flags; the plain name
  // has one.
  for (const Case& c : {Case{"BooleanField", 1}, Case{"BooleanFieldX12", 12}, Case{"BooleanFieldX18", 18},
                        Case{"BooleanFieldX40", 18}}) {
    SCOPED_TRACE(c.type);
    OneField t(c.type);
    EXPECT_EQ(t.f()->GetVariantSize(), c.size);
    EXPECT_EQ(t.f()->GetLength(), c.size);
    // Sets bits 2 and 31. Bit 31 lies above each size listed here, yet GetAt must find it.
    t.f()->SetField(s32(0x80000004u));
    EXPECT_TRUE(t.f()->GetAt(2));
    EXPECT_FALSE(t.f()->GetAt(1));
    EXPECT_TRUE(t.f()->GetAt(31)) << "GetAt reads the whole integer";
    // Indices from 32 on need a range check before the shift, because shifting a 32-bit integer by
    // 32 or more is undefined.
    EXPECT_FALSE(t.f()->GetAt(32));
    EXPECT_FALSE(t.f()->GetAt(0xFFFFFFFFu));
  }
  Fields base({"BooleanFieldBase"}, "b = obj(0, \"B\")\n");
  BooleanFieldBase* b = base.t.object<BooleanFieldBase>("B");
  // Stops the test here, as the lines below dereference b.
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetLength(), 0u);
  EXPECT_FALSE(b->GetAt(0));
}

TEST(BooleanField, PassiveInterfaceReadsTheReferencedRow) {
  Fields t({"BooleanFieldX8", "BooleanFieldPassiveInterface", "BooleanFieldPassiveInterfaceX4", "BooleanFieldBase"},
           "f = obj(0, \"F\")\n"
           "p = obj(1, \"P\")\n"
           "p.field = f\n"
           "n = obj(2, \"N\")\n"
           "b = obj(3, \"B\")\n"
           "e = obj(1, \"E\")\n"
           "e.field = b\n");
  // F is watched along with the interfaces, so a signal raised on the row by a mere read would
  // show up in the logs below.
  t.field("F")->SetField(65);  // flags 0 and 6
  EXPECT_EQ(t.t.object<VTTarget>("P")->GetVariantSize(), 2);
  for (const char* name : {"P", "N", "E", "F"}) t.watch(name);
  struct Case {
    const char* object;
    s64 index;
    Log signals;
  };
  // The length of the referenced row limits the index, not the size of the interface: P has size 2
  // but reads indices 0 to 7 of F. With 65 in F, index 6 is on and comes out as value7(true),
  // while index 8 raises nothing.
  const Case cases[] = {
      {"P", 6, {"P.value7(true)"}},  // beyond the interface's own size
      {"P", 5, {"P.value6(false)"}},
      {"P", 0, {"P.value1(true)"}},
      {"P", 8, {}},
      {"P", 7, {"P.value8(false)"}},
      {"P", -1, {}},
      {"N", 0, {}},  // no field
      {"E", 0, {}},  // a row of no flags
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.object) + " " + std::to_string(c.index));
    t.run(c.object, op("get", c.index));
    EXPECT_EQ(t.recorder->Take(), c.signals);
  }
}

TEST(BooleanField, ResetSaveLoadAndHotseat) {
  Fields t({"BooleanFieldX4"},
           "s = obj(0, \"S\")\n"
           "s.skipHotseat = True\n"
           "p = obj(0, \"P\")\n");
  t.watch("S");
  t.watch("P");
  BooleanField* shared = t.field("S");
  BooleanField* player = t.field("P");

  // A player change: the shared field takes no part.
  shared->SetField(3);
  player->SetField(3);
  // The hotseat flag is on only around the save, and again around the load below. Both ends of the
  // player change must see it, and the later ordinary save must not.
  const std::string first = [&] {
    t.t.hotseat = true;
    std::string s = t.t.saveEngine();
    t.t.hotseat = false;
    return s;
  }();
  shared->SetField(5);
  player->SetField(5);
  t.t.hotseat = true;
  ASSERT_TRUE(t.t.loadEngine(first));
  t.t.hotseat = false;
  // Both fields held 3 at the save and 5 before the load. The shared one keeps 5; the other goes
  // back to 3.
  EXPECT_EQ(*shared->GetField(), 5);
  EXPECT_TRUE(*shared->GetskipHotseat());
  EXPECT_EQ(*player->GetField(), 3);

  // An ordinary save and load restores both, skipHotseat included.
  const std::string game = t.t.saveEngine();
  // Values that differ from the saved 5, True and 3, so that a load which skipped one of them
  // would fail below.
  shared->SetField(9);
  shared->SetskipHotseat(false);
  player->SetField(9);
  ASSERT_TRUE(t.t.loadEngine(game));
  EXPECT_EQ(*shared->GetField(), 5);
  EXPECT_TRUE(*shared->GetskipHotseat());
  EXPECT_EQ(*player->GetField(), 3);

  // Reset clears the flags without a signal.
  shared->SetField(0b1111);
  t.t.Reset();
  EXPECT_EQ(*shared->GetField(), 0);
  EXPECT_EQ(*player->GetField(), 0);
  EXPECT_TRUE(*shared->GetskipHotseat());
  // The log has not been taken since the fields were watched, so this also shows that the direct
  // writes, the saves and the loads raised no signal.
  EXPECT_EQ(t.recorder->Take(), Log{});
}

}  // namespace
