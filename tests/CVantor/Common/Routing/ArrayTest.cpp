// Arrays: items in numbered slots and a pointer, used as a list, a ring
// buffer or a stack; the typed accessors of other objects.
#include "Routing/Array.h"
#include "support/AllocationCounter.h"
#include "support/Command.h"
#include "support/HostStubs.h"
#include "support/LogicFixture.h"

#include "Engine/VTTypeRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using rvtest::LogicFixture;
using Log = std::vector<std::string>;

// The length is passed along, so the copy does not depend on a terminating zero.
std::string text(const Rv::PureString& s) { return std::string(s.data(), static_cast<std::size_t>(s.length())); }
std::string text(const Rv::PureUcs2& s) {
  std::string out;
  // Each unit is narrowed to one char, so the result is faithful for ASCII text, which is what
  // these tests compare.
  for (s32 i = 0; i < s.length(); ++i) out.push_back(static_cast<char>(s.data()[i]));
  return out;
}
VTUcs2 ucs2(const char* s) {
  VTUcs2 t;
  t.Set(s);
  return t;
}

// The lowest s64 marks an empty integer item. Zero is therefore an ordinary value, and SaveAndLoad
// stores one.
constexpr s64 kEmptyInt = std::numeric_limits<s64>::min();
constexpr f32 kNaN = std::numeric_limits<f32>::quiet_NaN();

// Names the signals to log. The expected logs follow the order of emission, not the order of this
// list.
const Log kWatched = {"noItem", "outOfRange", "underflow", "overflow", "pointer", "item"};

TEST(Array, Members) {
  // No LogicFixture is built here, so the test initializes the types itself before it looks up
  // descriptors.
  VTTypeInitializer::Get().InitializeTypes();
  const VTTargetDesc* base = VTTarget::FindDesc("ArrayBase");
  ASSERT_NE(base, nullptr);
  ASSERT_EQ(base->properties.count(), 1);
  EXPECT_EQ(text(base->properties[0].name), "Pointer");
  EXPECT_EQ(text(base->properties[0].signature), "s64");
  EXPECT_TRUE(base->properties[0].IsSaved());
  const Log slots = {"idx", "setPointer", "get", "pop", "shiftUp", "shiftDown", "deleteItem"};
  const Log slotTypes = {"Rv::s64", "Rv::s64", "void", "void", "void", "void", "Rv::s64"};
  const Log signals = {"noItem", "outOfRange", "underflow", "overflow", "pointer"};
  const Log signalTypes = {"void", "void", "void", "void", "Rv::s64"};
  // The counts are asserted, not just expected: the loops below index by them and must not run
  // past a shorter list.
  ASSERT_EQ(base->slots.count(), 7);
  ASSERT_EQ(base->signals.count(), 5);
  for (s32 i = 0; i < 7; ++i) {
    EXPECT_EQ(text(base->slots[i].name), slots[i]);
    EXPECT_EQ(text(base->slots[i].valueType), slotTypes[i]);
  }
  for (s32 i = 0; i < 5; ++i) {
    EXPECT_EQ(text(base->signals[i].name), signals[i]);
    EXPECT_EQ(text(base->signals[i].valueType), signalTypes[i]);
  }
  const struct {
    const char* cls;
    const char* property;
    const char* value;
  } types[] = {{"ArrayINT", "s64", "Rv::s64"}, {"ArrayFLOAT", "float", "float"}, {"ArraySTRING", "VTUcs2", "VTUcs2"}};
  for (const auto& c : types) {
    SCOPED_TRACE(c.cls);
    const VTTargetDesc* desc = VTTarget::FindDesc(c.cls);
    ASSERT_NE(desc, nullptr);
    ASSERT_EQ(desc->ancestry.count(), 2);
    EXPECT_EQ(desc->ancestry[0], base);
    EXPECT_TRUE(desc->allowedSizes.isEmpty());
    // The inherited Pointer sits at index 0 and the 256 items follow, so Item0 is at 1 and Item255
    // at 256. The loop below checks these two ends.
    ASSERT_EQ(desc->properties.count(), 257);
    for (s32 i : {1, 256}) {
      const VTPropertyDesc& p = desc->properties[i];
      EXPECT_EQ(text(p.name), "Item" + std::to_string(i - 1));
      EXPECT_EQ(text(p.groupName), "Item");
      EXPECT_EQ(p.groupIndex, i - 1);
      EXPECT_EQ(text(p.signature), c.property);
      EXPECT_TRUE(p.IsSaved());
      // Items take part in saves from version 8 on, with no upper limit; SaveAndLoad checks the
      // effect with version 7.
      EXPECT_EQ(p.versionFrom, 8u);
      EXPECT_EQ(p.versionTo, 0xFFFFFFFFu);
    }
    // Inherited slots come first: seven from the base at 0 to 6, then "set" at 7. Signals work
    // alike, with "item" at 5 after the base's five.
    ASSERT_EQ(desc->slots.count(), 8);
    EXPECT_EQ(text(desc->slots[7].name), "set");
    EXPECT_EQ(text(desc->slots[7].valueType), c.value);
    ASSERT_EQ(desc->signals.count(), 6);
    EXPECT_EQ(text(desc->signals[5].name), "item");
    EXPECT_EQ(text(desc->signals[5].valueType), c.value);
  }
}

TEST(Array, SizeComesFromTheSuffixAndIsCutTo256) {
  LogicFixture t({"ArrayINT", "ArrayFLOATX16", "ArraySTRINGX300"},
                 {"a = obj(0, \"A\")", "b = obj(1, \"B\")", "c = obj(2, \"C\")"});
  ASSERT_TRUE(t.ok());
  // No suffix means size 0, not a default size; SizeZeroChangesNothing shows what such an array
  // still does.
  EXPECT_EQ(t.obj("a")->GetVariantSize(), 0);
  EXPECT_EQ(t.obj("b")->GetVariantSize(), 16);
  EXPECT_EQ(t.obj("c")->GetVariantSize(), 256);
}

// ArrayINT X4 holding 5, empty, 7, empty.
LogicFixture* pointerTable(std::vector<std::string> extra = {}) {
  std::vector<std::string> lines = {"a = obj(0, \"A\")", "a.Item0 = 5", "a.Item2 = 7"};
  // The extra lines come last, so they can refer to the object and connect its signals.
  lines.insert(lines.end(), extra.begin(), extra.end());
  // The caller owns the fixture; the tests wrap it in a unique_ptr at once.
  return new LogicFixture({"ArrayINTX4"}, lines);
}

TEST(Array, PointerTable) {
  std::unique_ptr<LogicFixture> t(pointerTable());
  ASSERT_TRUE(t->ok());
  t->watch("a", kWatched);
  // Each get reports the item or noItem first, then the advanced pointer, and overflow last when
  // the step wraps. Four calls from 0 visit every slot and end at 0 again.
  for (int i = 0; i < 4; ++i) t->call("a", "get");
  EXPECT_EQ(t->take(), (Log{"a.item(5)", "a.pointer(1)", "a.noItem", "a.pointer(2)", "a.item(7)", "a.pointer(3)",
                            "a.noItem", "a.pointer(0)", "a.overflow"}));

  // set writes at the pointer and then advances, without emitting the item. The fourth value lands
  // in slot 3 and wraps the pointer to 0.
  for (s64 v : {10, 20, 30, 40}) t->call<s64>("a", "set", v);
  EXPECT_EQ(t->take(), (Log{"a.pointer(1)", "a.pointer(2)", "a.pointer(3)", "a.pointer(0)", "a.overflow"}));
  ArrayINT* a = t->as<ArrayINT>("a");
  EXPECT_EQ(*a->GetItem(0), 10);
  EXPECT_EQ(*a->GetItem(3), 40);

  // pop at 0: back to 3 (underflow), then the item there, emptied.
  t->call("a", "pop");
  EXPECT_EQ(t->take(), (Log{"a.pointer(3)", "a.underflow", "a.item(40)"}));
  EXPECT_EQ(*a->GetItem(3), kEmptyInt);
  t->call<s64>("a", "setPointer", 0);
  t->take();
  // The slot was emptied by the first pop, so this one finds nothing, yet the pointer has still
  // moved back to 3.
  t->call("a", "pop");
  EXPECT_EQ(t->take(), (Log{"a.pointer(3)", "a.underflow", "a.noItem"}));
  EXPECT_EQ(*a->GetItem(3), kEmptyInt);

  // Targets are reduced modulo the size 4 into 0 .. 3: -1 gives 3, 9 gives 1. The lowest s64 is a
  // multiple of 4 and gives 0, the highest gives 3. Underflow or overflow tells on which side the
  // target lay. The first row also shows that the pointer is reported when its value stays the
  // same, as it already is 3.
  const struct {
    s64 v;
    Log log;
  } moves[] = {
      {-1, {"a.pointer(3)", "a.underflow"}},
      {-4, {"a.pointer(0)", "a.underflow"}},
      {4, {"a.pointer(0)", "a.overflow"}},
      {9, {"a.pointer(1)", "a.overflow"}},
      {2, {"a.pointer(2)"}},
      {std::numeric_limits<s64>::min(), {"a.pointer(0)", "a.underflow"}},
      {std::numeric_limits<s64>::max(), {"a.pointer(3)", "a.overflow"}},
  };
  for (const auto& m : moves) {
    SCOPED_TRACE(m.v);
    t->call<s64>("a", "setPointer", m.v);
    EXPECT_EQ(t->take(), m.log);
  }

  // idx never moves the pointer.
  t->call<s64>("a", "setPointer", 2);
  t->take();
  // 1 << 32 would become 0 if the index were cut to 32 bits, and slot 0 holds 10, so the wrong
  // item would show up in the log.
  for (s64 i : {s64{4}, s64{-1}, std::numeric_limits<s64>::min(), s64{1} << 32}) t->call<s64>("a", "idx", i);
  // Slot 3 is inside the size but was emptied by pop, which gives noItem and not outOfRange.
  t->call<s64>("a", "idx", 3);
  t->call<s64>("a", "idx", 1);
  EXPECT_EQ(t->take(), (Log{"a.outOfRange", "a.outOfRange", "a.outOfRange", "a.outOfRange", "a.noItem", "a.item(20)"}));
  EXPECT_EQ(*a->GetPointer(), 2);
}

// A listener on "item" that moves the pointer: the step after the emission
// starts from where it left the pointer.
TEST(Array, ListenerMovesThePointer) {
  // The listener feeds the item's value back as the new pointer: 5 reduces to 1 with an overflow,
  // and Item3 = 1 gives 1 without one.
  std::unique_ptr<LogicFixture> t(pointerTable({"a.Item3 = 1", "a.connect(\"item\", a, \"setPointer\")"}));
  ASSERT_TRUE(t->ok());
  // "item" is left out, so the log holds just the pointer moves, those of the listener and those
  // of the slot itself.
  t->watch("a", {"noItem", "underflow", "overflow", "pointer"});
  t->call("a", "get");  // item 5 moves the pointer to 1 (overflow), get advances from there
  EXPECT_EQ(t->take(), (Log{"a.pointer(1)", "a.overflow", "a.pointer(2)"}));
  t->call<s64>("a", "setPointer", 0);
  t->take();
  t->call("a", "pop");  // back to 3; item 1 moves the pointer to 1, which is emptied
  EXPECT_EQ(t->take(), (Log{"a.pointer(3)", "a.underflow", "a.pointer(1)"}));
  ArrayINT* a = t->as<ArrayINT>("a");
  // pop empties the slot the pointer is at after the emission, so slot 3, whose item was emitted,
  // keeps its 1.
  EXPECT_EQ(*a->GetItem(3), 1);
  EXPECT_EQ(*a->GetItem(1), kEmptyInt);
}

// The same operations over the three item types: values 1 .. 4 in an X4
// array, item 4 (beyond the size) holding 9.
template <class V>
struct Typed;
template <>
struct Typed<s64> {
  static constexpr const char* kClass = "ArrayINTX4";
  static s64 make(int k) { return k; }
  // rec must match how the fixture writes a value of this type into its log, since it is appended
  // to "a.item" in the expected entries.
  static std::string rec(int k) { return "(" + std::to_string(k) + ")"; }
};
template <>
struct Typed<f32> {
  static constexpr const char* kClass = "ArrayFLOATX4";
  // The added half would expose any detour through an integer, and it is exact in binary, so the
  // values can be compared with ==.
  static f32 make(int k) { return static_cast<f32>(k) + 0.5f; }
  static std::string rec(int k) { return "(" + std::to_string(k) + ".500)"; }
};
template <>
struct Typed<VTUcs2> {
  static constexpr const char* kClass = "ArraySTRINGX4";
  static VTUcs2 make(int k) { return ucs2(("t" + std::to_string(k)).c_str()); }
  static std::string rec(int k) { return "(\"t" + std::to_string(k) + "\")"; }
};

template <class V>
bool same(const V& a, const V& b) {
  // The branch not taken is discarded at compile time; text() has no overload for the number
  // types.
  if constexpr (std::is_same_v<V, VTUcs2>) {
    return text(a) == text(b);
  } else {
    return a == b;
  }
}

template <class V>
class ArrayTyped : public ::testing::Test {};
using ItemTypes = ::testing::Types<s64, f32, VTUcs2>;
TYPED_TEST_SUITE(ArrayTyped, ItemTypes);

TYPED_TEST(ArrayTyped, SetGetIdxPopAndRotations) {
  using V = TypeParam;
  using T = Typed<V>;
  LogicFixture t({T::kClass}, {"a = obj(0, \"A\")"});
  ASSERT_TRUE(t.ok());
  Array<V>* a = t.as<Array<V>>("a");
  // Slot 4 is a real item just past the size. Its 9 must survive all that follows, which catches a
  // rotation or pop that runs one slot too far.
  a->SetItem(4, T::make(9));
  t.watch("a", {"noItem", "outOfRange", "item"});
  // Compares the items from slot 0 on, where a negative number stands for the type's empty marker.
  const auto items = [&](std::vector<int> expected) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const V want = expected[i] < 0 ? ArrayItem<V>::Empty() : T::make(expected[i]);
      EXPECT_TRUE(same(*a->GetItem(static_cast<int>(i)), want)) << "item " << i;
    }
  };
  for (int k = 1; k <= 4; ++k) t.call<V>("a", "set", T::make(k));
  items({1, 2, 3, 4, 9});
  // Four sets in an X4 array bring the pointer round to 0.
  EXPECT_EQ(*a->GetPointer(), 0);
  t.call("a", "get");
  t.call<s64>("a", "idx", 3);
  t.call<s64>("a", "idx", 4);
  EXPECT_EQ(t.take(), (Log{"a.item" + T::rec(1), "a.item" + T::rec(4), "a.outOfRange"}));

  // Each item moves one slot up and the last one below the size goes to slot 0: 1, 2, 3, 4 becomes
  // 4, 1, 2, 3. The first shiftDown undoes this, the second moves on to 2, 3, 4, 1.
  t.call("a", "shiftUp");
  items({4, 1, 2, 3, 9});
  t.call("a", "shiftDown");
  t.call("a", "shiftDown");
  items({2, 3, 4, 1, 9});
  EXPECT_TRUE(t.take().empty());
  // The pointer is where get left it; the rotations move the items, not the pointer.
  EXPECT_EQ(*a->GetPointer(), 1);

  // Empties slot 1, which held 3, and leaves the pointer at 1. The first pop therefore steps back
  // to slot 0.
  t.call<s64>("a", "deleteItem", 1);
  t.call<s64>("a", "idx", 1);
  t.call("a", "pop");  // pointer 0: item 2, emptied
  t.call("a", "pop");  // pointer 3: item 1, emptied
  t.call("a", "pop");  // pointer 2: item 4
  t.call("a", "pop");  // pointer 1: empty
  EXPECT_EQ(t.take(), (Log{"a.noItem", "a.item" + T::rec(2), "a.item" + T::rec(1), "a.item" + T::rec(4), "a.noItem"}));
  items({-1, -1, -1, -1, 9});
}

TEST(Array, FloatEmptinessDiffersPerOperation) {
  // -2e38 lies between the lowest float, the empty marker, and half of it, about -1.7e38. The
  // slots disagree on whether such a value is empty.
  LogicFixture t({"ArrayFLOATX4"}, {"a = obj(0, \"A\")", "a.Item0 = -2e38"});
  ASSERT_TRUE(t.ok());
  ArrayFLOAT* a = t.as<ArrayFLOAT>("a");
  a->SetItem(1, kNaN);
  a->SetItem(2, -1.7014117e38f);  // exactly half the lowest float
  t.watch("a", {"noItem", "item"});
  // Runs one slot against item `at` and returns its log entry. A found item is cut to "a.item(",
  // since the printed form of these values does not matter here.
  const auto one = [&](const char* slot, s64 at) {
    if (std::string(slot) == "idx") {
      t.call<s64>("a", "idx", at);
    } else {
      // pop steps back before it reads, so the pointer is put one above the wanted slot; get reads
      // right where it stands. The pointer signals are not watched, which leaves one entry per
      // operation.
      t.call<s64>("a", "setPointer", at + (std::string(slot) == "pop" ? 1 : 0));
      t.call("a", slot);
    }
    const Log log = t.take();
    EXPECT_EQ(log.size(), 1u);
    if (log.empty()) return std::string();
    return log[0].rfind("a.item(", 0) == 0 ? std::string("a.item(") : log[0];
  };
  // idx: only the marker itself is empty.
  EXPECT_EQ(one("idx", 0), "a.item(");
  EXPECT_EQ(one("idx", 1), "a.item(");
  EXPECT_EQ(one("idx", 2), "a.item(");
  // Item 3 was never set and holds the marker itself.
  EXPECT_EQ(one("idx", 3), "a.noItem");
  // get: below half the lowest float.
  EXPECT_EQ(one("get", 0), "a.noItem");
  // A comparison with NaN is false, so NaN does not count as below the limit and is emitted;
  // exactly half is not below it either.
  EXPECT_EQ(one("get", 1), "a.item(");
  EXPECT_EQ(one("get", 2), "a.item(");
  // pop: not above it, NaN included.
  EXPECT_EQ(one("pop", 1), "a.noItem");
  // pop asks the opposite question, whether the value is above the limit. Exactly half is not, so
  // the item get has just emitted is empty here.
  EXPECT_EQ(one("pop", 2), "a.noItem");
  EXPECT_TRUE(std::isnan(*a->GetItem(1)));  // an empty slot is left as it is
  EXPECT_EQ(one("pop", 0), "a.noItem");
}

TEST(Array, SizeZeroChangesNothing) {
  LogicFixture t({"ArrayINT"}, {"a = obj(0, \"A\")", "a.Item0 = 1", "a.Item1 = 2"});
  ASSERT_TRUE(t.ok());
  t.watch("a", kWatched);
  t.call<s64>("a", "set", 5);
  t.call("a", "get");
  t.call("a", "pop");
  t.call<s64>("a", "setPointer", 1);
  t.call<s64>("a", "idx", 0);
  t.call("a", "shiftUp");
  t.call("a", "shiftDown");
  // Five identical entries, one each for set, get, pop, setPointer and idx. The two rotations stay
  // silent at size 0.
  EXPECT_EQ(t.take(), (Log(5, "a.outOfRange")));
  ArrayINT* a = t.as<ArrayINT>("a");
  EXPECT_EQ(*a->GetPointer(), 0);
  EXPECT_EQ(*a->GetItem(0), 1);
  EXPECT_EQ(*a->GetItem(1), 2);
  // The accessors and deleteItem are not bounded by the size.
  EXPECT_EQ(a->GetItemAsInt(1), 2);
  t.call<s64>("a", "deleteItem", 1);
  EXPECT_EQ(*a->GetItem(1), kEmptyInt);
}

TEST(Array, SizeOneRotatesNothing) {
  // Item1 lies past the size; its 2 would turn up in slot 0 if a rotation took in a neighbour.
  LogicFixture t({"ArrayINTX1"}, {"a = obj(0, \"A\")", "a.Item0 = 1", "a.Item1 = 2"});
  ASSERT_TRUE(t.ok());
  t.call("a", "shiftUp");
  t.call("a", "shiftDown");
  EXPECT_EQ(*t.as<ArrayINT>("a")->GetItem(0), 1);
  EXPECT_EQ(*t.as<ArrayINT>("a")->GetItem(1), 2);
}

TEST(Array, Accessors) {
  LogicFixture t({"ArrayINTX4", "ArrayFLOATX4", "ArraySTRINGX4", "ArrayBase"},
                 {"i = obj(0, \"I\")", "f = obj(1, \"F\")", "s = obj(2, \"S\")", "b = obj(3, \"B\")"});
  ASSERT_TRUE(t.ok());
  // The calls go through the base class, so one set of accessors serves all item types and
  // converts to and from the type the array stores.
  ArrayBase* i = t.as<ArrayBase>("i");
  ArrayBase* f = t.as<ArrayBase>("f");
  ArrayBase* s = t.as<ArrayBase>("s");

  // Floats into integers: plus 0.5, truncated toward zero, saturating.
  const struct {
    f32 value;
    s64 stored;
  } rounding[] = {{2.5f, 3},    {-2.5f, -2},  {-0.7f, 0},   {0.49f, 0},
                  {kNaN, 0},    {1e30f, std::numeric_limits<s64>::max()},
                  {-1e30f, kEmptyInt}, {std::numeric_limits<f32>::infinity(), std::numeric_limits<s64>::max()}};
  // For example 2.5 + 0.5 is 3, -2.5 + 0.5 is -2, and -0.7 + 0.5 is -0.2, which truncates to 0.
  // NaN gives 0. -1e30 saturates to the lowest s64, the same value as the empty marker.
  for (const auto& r : rounding) {
    SCOPED_TRACE(r.value);
    i->SetItemAsFloat(0, r.value);
    EXPECT_EQ(i->GetItemAsInt(0), r.stored);
    // The float array is given the same value and converts it when read as an integer; both ways
    // must agree.
    f->SetItemAsFloat(0, r.value);
    EXPECT_EQ(f->GetItemAsInt(0), r.stored);
  }

  i->SetItemAsInt(1, -5);
  EXPECT_EQ(i->GetItemAsInt(1), -5);
  EXPECT_EQ(i->GetItemAsFloat(1), -5.0f);
  EXPECT_EQ(text(i->GetItemAsStr(1)), "-5");
  EXPECT_EQ(text(i->GetItemAsStr(2)), "-9223372036854775808");  // empty slot, not special
  // Leading blanks are skipped and reading stops at the first character that is no digit.
  i->SetItemAsStr(1, ucs2("  42abc"));
  EXPECT_EQ(i->GetItemAsInt(1), 42);

  f->SetItemAsInt(1, -7);
  EXPECT_EQ(f->GetItemAsFloat(1), -7.0f);
  f->SetItemAsFloat(1, 2.25f);
  EXPECT_EQ(text(f->GetItemAsStr(1)), "2.250000");
  f->SetItemAsStr(1, ucs2("1.5"));
  EXPECT_EQ(f->GetItemAsFloat(1), 1.5f);

  s->SetItemAsInt(0, -5);
  // Looks at the stored item itself: the string array keeps the number as text.
  EXPECT_EQ(text(*t.as<ArraySTRING>("s")->GetItem(0)), "-5");
  s->SetItemAsFloat(1, -0.5f);
  EXPECT_EQ(text(s->GetItemAsStr(1)), "-0.500000");
  EXPECT_EQ(s->GetItemAsFloat(1), -0.5f);
  EXPECT_EQ(text(s->GetItemAsStr(3)), "");

  // Texts through asS32 and asFloat, checked against the C library's strtol
  // (base 0, clamped to 32 bits) and strtod.
  const std::vector<std::string> inputs = {" 0x1F", "010", "1e3", "junk", "-12.75", "99999999999"};
  // Base 0 and the float reading part ways on some inputs: "010" is octal 8 as an integer but 10
  // as a float, and "1e3" is 1 against 1000. "99999999999" is clamped to 2147483647.
  std::string program =
      "import ctypes\n"
      "libc = ctypes.CDLL(None)\n"
      "libc.strtol.restype = ctypes.c_long\n"
      "libc.strtol.argtypes = [ctypes.c_char_p, ctypes.c_void_p, ctypes.c_int]\n"
      "libc.strtod.restype = ctypes.c_double\n"
      "libc.strtod.argtypes = [ctypes.c_char_p, ctypes.c_void_p]\n"
      "for s in [";
  // Each input becomes a Python bytes literal in single quotes, so a new input must not contain a
  // quote or a backslash.
  for (const std::string& in : inputs) program += "b'" + in + "',";
  program +=
      "]:\n"
      "    n = max(-2**31, min(2**31 - 1, libc.strtol(s, None, 0)))\n"
      "    print(n, repr(ctypes.c_float(libc.strtod(s, None)).value))\n";
  // The script prints an integer and a float per input, in the order of the list, and the loop
  // below reads them back in step. The float is rounded to 32 bits before printing, so the cast to
  // f32 restores it.
  std::istringstream expected(rvtest::runPython(program));
  for (const std::string& in : inputs) {
    SCOPED_TRACE(in);
    s64 n = 0;
    double x = 0;
    ASSERT_TRUE(expected >> n >> x);
    s->SetItemAsStr(2, ucs2(in.c_str()));
    EXPECT_EQ(s->GetItemAsInt(2), n);
    EXPECT_EQ(s->GetItemAsFloat(2), static_cast<f32>(x));
    i->SetItemAsStr(2, ucs2(in.c_str()));
    // Text is clamped to 32 bits even for the integer array, although its items are 64 bits wide.
    EXPECT_EQ(i->GetItemAsInt(2), n);
    f->SetItemAsStr(2, ucs2(in.c_str()));
    EXPECT_EQ(f->GetItemAsFloat(2), static_cast<f32>(x));
  }

  // A bare ArrayBase has no items: the empty markers, and nothing stored.
  ArrayBase* b = t.as<ArrayBase>("b");
  b->SetItemAsInt(0, 1);
  EXPECT_EQ(b->GetItemAsInt(0), kEmptyInt);
  EXPECT_EQ(b->GetItemAsFloat(0), std::numeric_limits<f32>::lowest());
  EXPECT_EQ(text(b->GetItemAsStr(0)), "");
}

// Slot numbers past the 256 items reach nothing.
TEST(Array, IndicesPastTheItemsAreIgnored) {
  LogicFixture t({"ArrayINTX4", "ArrayFLOATX4", "ArraySTRINGX4"},
                 {"i = obj(0, \"I\")", "f = obj(1, \"F\")", "s = obj(2, \"S\")", "i.Item0 = 1", "i.Item255 = 2",
                  "f.Item255 = 2.5", "s.Item255 = \"x\""});
  ASSERT_TRUE(t.ok());
  const struct {
    const char* id;
    const char* last;
  } arrays[] = {{"i", "2"}, {"f", "2.500000"}, {"s", "x"}};
  for (const auto& [id, last] : arrays) {
    SCOPED_TRACE(id);
    ArrayBase* a = t.as<ArrayBase>(id);
    // Cut to 32 bits, 1 << 32 would turn into 0 and empty Item0; the check after the loop finds
    // its 1 still there.
    for (s64 index : {s64{256}, s64{1} << 32, s64{-1}}) t.call<s64>(id, "deleteItem", index);
    // 256 is the first number past the items, and 0xFFFFFFFF is what -1 becomes as an unsigned
    // index.
    for (unsigned index : {256u, 0xFFFFFFFFu}) {
      a->SetItemAsInt(index, 3);
      a->SetItemAsFloat(index, 3.0f);
      a->SetItemAsStr(index, ucs2("3"));
      // Reading past the items gives the marker of the type asked for, whatever the array stores,
      // so even the string array answers with the empty integer.
      EXPECT_EQ(a->GetItemAsInt(index), kEmptyInt);
      EXPECT_EQ(a->GetItemAsFloat(index), std::numeric_limits<f32>::lowest());
      EXPECT_EQ(text(a->GetItemAsStr(index)), "");
    }
    EXPECT_EQ(text(a->GetItemAsStr(255)), last);
  }
  EXPECT_EQ(t.as<ArrayINT>("i")->GetItemAsInt(0), 1);
  // 255 is the last valid slot number. It is emptied although the size is 4, because deleteItem is
  // bounded by the items and not by the size.
  t.call<s64>("i", "deleteItem", 255);
  EXPECT_EQ(t.as<ArrayINT>("i")->GetItemAsInt(255), kEmptyInt);
}

TEST(Array, StringsGoThroughTheHostsLookup) {
  rvtest::TestHostInterface host;
  host.englishTexts = {{"KEY", "Hello"}, {"ENG", "English only"}};
  host.localizedTexts = {{"KEY", "Bonjour"}};
  // The host must be in place before the fixture is built, because initialization registers the
  // strings with it. Declared first, it also outlives the fixture.
  rvtest::ScopedHostInterface installed(&host);
  LogicFixture t({"ArraySTRINGX3"}, {"a = obj(0, \"A\")", "a.Item0 = \"KEY\"", "a.Item1 = \"ENG\"",
                                     "a.Item2 = \"NONE\"", "a.Item5 = \"BEYOND\""});
  ASSERT_TRUE(t.ok());
  // Initialize registered the items below the size, and only those.
  EXPECT_EQ(host.registeredStrings, (std::vector<std::string>{"KEY", "ENG", "NONE"}));
  t.watch("a", {"item"});
  // The localized text appears when both switches are on; otherwise the English one does. "ENG"
  // has no localized text and falls back to English, and "NONE", known to neither table, comes out
  // as its own key.
  const struct {
    bool localization;
    bool engineSwitch;
    Log log;
  } cases[] = {
      {true, true, {"a.item(\"Bonjour\")", "a.item(\"English only\")", "a.item(\"NONE\")"}},
      {true, false, {"a.item(\"Hello\")", "a.item(\"English only\")", "a.item(\"NONE\")"}},
      {false, true, {"a.item(\"Hello\")", "a.item(\"English only\")", "a.item(\"NONE\")"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.localization);
    SCOPED_TRACE(c.engineSwitch);
    host.localizationEnabled = c.localization;
    t.engine().SetLocalize(c.engineSwitch);
    for (s64 k = 0; k < 3; ++k) t.call<s64>("a", "idx", k);
    EXPECT_EQ(t.take(), c.log);
    // The host is asked for English alone as soon as either switch is off.
    EXPECT_EQ(host.lastEnglishOnly, !(c.localization && c.engineSwitch));
  }
  ArraySTRING* a = t.as<ArraySTRING>("a");
  // The accessors and the item keep the key; the lookup happens on emission, so a change of
  // language shows at the next idx, get or pop.
  EXPECT_EQ(text(a->GetItemAsStr(0)), "KEY");
  EXPECT_EQ(text(*a->GetItem(0)), "KEY");
  // get and pop emit the looked-up text too.
  host.localizationEnabled = true;
  t.engine().SetLocalize(true);
  // get emits slot 0 and moves to 1; pop steps back to 0, emits the same text again and empties
  // the slot.
  t.call("a", "get");
  t.call("a", "pop");
  EXPECT_EQ(t.take(), (Log{"a.item(\"Bonjour\")", "a.item(\"Bonjour\")"}));
  EXPECT_EQ(text(*a->GetItem(0)), "");
}

TEST(Array, InitializeAndReset) {
  LogicFixture t({"ArrayINTX8"}, {"a = obj(0, \"A\")", "a.Pointer = 3", "a.Item1 = 4", "a.Item20 = 7"});
  ASSERT_TRUE(t.ok());
  ArrayINT* a = t.as<ArrayINT>("a");
  // The logic sets Pointer to 3, but initialization starts it at 0.
  EXPECT_EQ(*a->GetPointer(), 0);
  // 9 goes into slot 0 and 8 over the 4 in slot 1, and shiftUp then moves them to slots 1 and 2.
  // Reset has to undo all three slots as well as the pointer.
  t.call<s64>("a", "set", 9);
  t.call<s64>("a", "set", 8);
  t.call("a", "shiftUp");
  a->SetItemAsInt(20, 1);
  t.watch("a");
  a->Reset();
  EXPECT_TRUE(t.take().empty());
  EXPECT_EQ(*a->GetPointer(), 0);
  EXPECT_EQ(*a->GetItem(0), kEmptyInt);
  EXPECT_EQ(*a->GetItem(1), 4);
  EXPECT_EQ(*a->GetItem(2), kEmptyInt);
  // Slot 20 is past the size 8, yet Reset brings back its value from the logic too.
  EXPECT_EQ(*a->GetItem(20), 7);
}

// A pointer outside 0 .. size - 1 (the property set by hand, or a loaded
// state) is read reduced into the range, never past the items.
TEST(Array, PointerOutsideTheRangeIsReadReduced) {
  std::unique_ptr<LogicFixture> t(pointerTable());
  ASSERT_TRUE(t->ok());
  ArrayINT* a = t->as<ArrayINT>("a");
  t->watch("a", kWatched);
  // 100 reduces to 0, -2 to 2 and 6 to 2, each before the slot does its step. The cases share one
  // table, which stays intact because both pops land on empty slots.
  const struct {
    s64 pointer;
    const char* slot;
    Log log;
  } cases[] = {
      {100, "get", {"a.item(5)", "a.pointer(1)"}},
      {-2, "get", {"a.item(7)", "a.pointer(3)"}},
      {std::numeric_limits<s64>::max(), "get", {"a.noItem", "a.pointer(0)", "a.overflow"}},
      {std::numeric_limits<s64>::min(), "pop", {"a.pointer(3)", "a.underflow", "a.noItem"}},
      {6, "pop", {"a.pointer(1)", "a.noItem"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pointer);
    // The property setter stores the number as given and emits nothing, unlike the setPointer
    // slot, so the logs hold the signals of the called slot alone.
    a->SetPointer(c.pointer);
    t->call("a", c.slot);
    EXPECT_EQ(t->take(), c.log);
  }
  // -1 is read as 3: the value goes into the last slot and the pointer wraps to 0.
  a->SetPointer(-1);
  t->call<s64>("a", "set", 1);
  EXPECT_EQ(*a->GetItem(3), 1);
  EXPECT_EQ(t->take(), (Log{"a.pointer(0)", "a.overflow"}));
}

// The number arrays allocate nothing in play.
TEST(Array, NumberSlotsAllocateNothing) {
  LogicFixture t({"ArrayINTX4", "ArrayFLOATX4"}, {"i = obj(0, \"I\")", "f = obj(1, \"F\")", "i.Item0 = 1"});
  ASSERT_TRUE(t.ok());
  ArrayINT* i = t.as<ArrayINT>("i");
  ArrayFLOAT* f = t.as<ArrayFLOAT>("f");
  // Created after the fixture, so that its setup is not counted. The slots are called on the
  // objects directly to keep the fixture's own work out of the count.
  rvtest::AllocationCounter counter;
  // Eight rounds on four slots cover the wrapping steps too; setPointer with -5 reduces to 3 by
  // way of an underflow.
  for (int k = 0; k < 8; ++k) {
    i->Onset(k);
    i->Onget();
    i->Onpop();
    i->Onidx(1);
    i->OnshiftUp();
    i->OnshiftDown();
    i->OnsetPointer(-5);
    i->SetItemAsFloat(2, 1.5f);
    f->Onset(2.5f);
    f->Onget();
    f->Onpop();
    f->SetItemAsInt(1, k);
  }
  EXPECT_EQ(counter.stop(), 0);
}

// Saved: the pointer and the items below the size, from save version 8 on.
TEST(Array, SaveAndLoad) {
  const std::vector<std::string> types = {"ArrayINTX8", "ArrayFLOATX4", "ArraySTRINGX2"};
  const std::vector<std::string> lines = {"a = obj(0, \"A\")", "f = obj(1, \"F\")", "s = obj(2, \"S\")",
                                          "a.Item20 = 7", "a.Item1 = 1"};
  LogicFixture first(types, lines);
  ASSERT_TRUE(first.ok());
  // The three sets fill slots 0 to 2, replacing the 1 in slot 1, and leave the pointer at 3. The 0
  // checks that a zero is saved as a value and not taken for empty.
  first.call<s64>("a", "set", 5);
  first.call<s64>("a", "set", 6);
  first.call<s64>("a", "set", 0);
  first.call<f32>("f", "set", 1.5f);
  first.call("s", "set", ucs2("text"));
  first.as<ArrayINT>("a")->SetItem(20, 70);
  const std::vector<u8> saved = first.save();

  LogicFixture second(types, lines);
  // Differs from both the 70 in the saving game and the 7 in the logic, so it shows which of them,
  // if any, reached slot 20.
  second.as<ArrayINT>("a")->SetItem(20, 99);
  ASSERT_TRUE(second.load(saved));
  ArrayINT* a = second.as<ArrayINT>("a");
  EXPECT_EQ(*a->GetPointer(), 3);
  EXPECT_EQ(*a->GetItem(0), 5);
  EXPECT_EQ(*a->GetItem(1), 6);
  EXPECT_EQ(*a->GetItem(2), 0);
  EXPECT_EQ(*a->GetItem(20), 99);  // not saved, not touched
  EXPECT_EQ(*second.as<ArrayFLOAT>("f")->GetItem(0), 1.5f);
  EXPECT_EQ(text(*second.as<ArraySTRING>("s")->GetItem(0)), "text");
  // After a load, Reset still returns to the values of the logic, not to those of the save.
  a->Reset();
  EXPECT_EQ(*a->GetItem(20), 7);
  EXPECT_EQ(*a->GetItem(1), 1);

  // The game goes on alike from the saved state.
  LogicFixture third(types, lines);
  ASSERT_TRUE(third.load(saved));
  // The saving game and a freshly loaded one take the same steps: pop empties slot 2 and set puts
  // 11 there. Any state missing from the save that matters to these steps would make the two final
  // saves differ.
  for (LogicFixture* t : {&first, &third}) {
    t->call("a", "pop");
    t->call<s64>("a", "set", 11);
    t->call("f", "shiftUp");
    t->call("s", "get");
  }
  EXPECT_EQ(first.save(), third.save());

  // Before save version 8 no item is saved; the pointer is.
  LogicFixture old(types, lines);
  old.engine().SetSaveVersion(7);
  old.call<s64>("a", "set", 5);
  old.call<s64>("a", "set", 6);
  const std::vector<u8> oldSaved = old.save();
  LogicFixture fourth(types, lines);
  // The loading engine is set to the same version as the saving one, before the load.
  fourth.engine().SetSaveVersion(7);
  // The 42 stays although the saved game had 5 in this slot, while the pointer is taken over as 2.
  fourth.as<ArrayINT>("a")->SetItem(0, 42);
  ASSERT_TRUE(fourth.load(oldSaved));
  EXPECT_EQ(*fourth.as<ArrayINT>("a")->GetPointer(), 2);
  EXPECT_EQ(*fourth.as<ArrayINT>("a")->GetItem(0), 42);
}

}  // namespace
