// Geometry selectors, label-less enumerations, maps, dynamic objects,
// matrices and the named int and float arrays.
#include "Engine/DataBufferIOHandler.h"
#include "StateClasses.h"
#include "Engine/VTEngine.h"
#include "Engine/VTStreamReader.h"

#include "rv/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

using namespace statetest;

namespace {

std::string text(const Rv::PureString& s) { return std::string(s.data(), static_cast<std::size_t>(s.length())); }

// Returns just the bytes the provider wrote, cut at the handler's final position. A small capacity
// shows what a provider does when the buffer runs out.
template <class P, class T>
std::vector<u8> saved(P& provider, const T& value, std::size_t capacity = 256) {
  std::vector<u8> bytes(capacity);
  DataBufferIOHandler out(bytes.data(), static_cast<int>(capacity));
  provider.SaveValue(out, value, 16);
  bytes.resize(out.GetPosition());
  return bytes;
}

// The vector's size is the end of the stream, so a short or empty vector stands for truncated
// data. It is taken by value because the handler gets a non-const pointer.
template <class P, class T>
void load(P& provider, VTEngine* engine, std::vector<u8> bytes, T& value) {
  DataBufferIOHandler in(bytes.data(), static_cast<int>(bytes.size()));
  provider.LoadValue(engine, in, value, 16);
}

// Saves into a fixed 64 KiB buffer and trims it to the bytes written, so that whole saves can be
// compared with each other.
std::vector<u8> saveEngine(VTEngine& engine) {
  std::vector<u8> bytes(65536);
  DataBufferIOHandler out(bytes.data(), static_cast<int>(bytes.size()));
  EXPECT_TRUE(engine.Save(out, true));
  bytes.resize(out.GetPosition());
  return bytes;
}

bool loadEngine(VTEngine& engine, std::vector<u8> bytes) {
  DataBufferIOHandler in(bytes.data(), static_cast<int>(bytes.size()));
  return engine.Load(in, true, true);
}

// An engine with a single Board at save version 16. The engine owns the board; the pointer is
// borrowed and valid only as long as the engine lives.
struct BoardEngine {
  VTEngine engine{16};
  Board* board;
  BoardEngine() {
    engine.SetSaveVersion(16);
    board = static_cast<Board*>(engine.AddObject("Board", VTStr::Ref("board"), VTStr::Ref("board"), false));
  }
};

// Low byte first, whatever the byte order of the host: 4 becomes 04 00 00 00.
std::vector<u8> le32(u32 v) { return {u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)}; }

// The saved record of a board whose properties but First and Second hold
// their defaults.
std::vector<u8> boardRecord(const std::vector<u8>& first, const std::vector<u8>& second) {
  // Eleven properties need two mask bytes. Bit 0 stands for First and bit 1 for Second, which
  // gives 0x03; properties whose bit is clear have no bytes in the record.
  std::vector<u8> out(2 + first.size() + second.size());
  out[0] = 0x03;  // First and Second set, 11 properties
  out[1] = 0x00;
  std::copy(first.begin(), first.end(), out.begin() + 2);
  std::copy(second.begin(), second.end(), out.begin() + 2 + std::ptrdiff_t(first.size()));
  return out;
}

// A note record in full: id, class, name, then its own record (mask of 3
// properties: Text and Count).
std::vector<u8> noteRecord(u32 id, const std::string& className, const std::string& name, s32 count) {
  // The leading byte tells the kinds of holder record apart: 01 is an object in full, 00 a
  // back-reference by number, FF an empty holder.
  std::vector<u8> out = {0x01};
  const std::vector<u8> idBytes = le32(id);
  out.insert(out.end(), idBytes.begin(), idBytes.end());
  // Lengths are single bytes, so class and object names here must stay within 255 characters.
  out.push_back(static_cast<u8>(className.size()));
  out.insert(out.end(), className.begin(), className.end());
  out.push_back(static_cast<u8>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
  // Count is bit 1 of the note's mask. A count of 0 is the default and is left out, so such a
  // record ends with its mask byte; the damaged records further down rely on that when they
  // replace the last byte.
  out.push_back(count != 0 ? 0x02 : 0x00);
  if (count != 0) {
    const std::vector<u8> c = le32(static_cast<u32>(count));
    out.insert(out.end(), c.begin(), c.end());
  }
  return out;
}

// Puts 32 bytes of instance hash and four zero bytes before the records, 36 bytes in all. The hash
// is taken from the engine that is to load the result.
std::vector<u8> withHeader(VTEngine& engine, const std::vector<u8>& records) {
  std::vector<u8> out(32);
  engine.GetInstanceHash().GetBytes(out.data());
  out.insert(out.end(), {0, 0, 0, 0});
  out.insert(out.end(), records.begin(), records.end());
  return out;
}

}  // namespace

TEST(FurtherProviders, GeometrySelectorsAreTextPropertiesThatNameAModelFile) {
  VTGeometryPVPTable table;
  VTGeometryPVPBall ball;
  VTGeometryPVPPlayfield playfield;
  EXPECT_EQ(text(table.GetDefinition(0)), "GeometrySelector(\"table.rvm\")");
  EXPECT_EQ(text(ball.GetDefinition(0)), "GeometrySelector(\"ball.rvm\")");
  EXPECT_EQ(text(playfield.GetDefinition(0)), "GeometrySelector(\"playfield.rvm\")");
  EXPECT_EQ(text(table.GetSignature()), text(VTStringPVP().GetSignature()));
  EXPECT_EQ(text(table.ToString(nullptr, VTStr())), "None");
  EXPECT_EQ(text(table.ToString(nullptr, VTStr::Ref("Flipper_L"))), "\"Flipper_L\"");
  EXPECT_EQ(saved(table, VTStr()), (std::vector<u8>{0x00}));
  // Text and value are not symmetric here: the empty value prints as None, but parsing None gives
  // the four-letter text and not the empty one.
  EXPECT_EQ(text(table.ParseValue(nullptr, "None")), "None");
}

TEST(FurtherProviders, IntEnumerationsSaveOneSignExtendedByte) {
  LaunchStatePVP provider;
  EXPECT_EQ(text(provider.GetSignature()), "int");
  EXPECT_EQ(text(provider.GetDefinition(0)), "int");
  struct Case {
    s32 value;
    u8 byte;
    s32 loaded;
  };
  // Only the low byte is stored and it is read back as signed. 200 is C8 and returns as 200 - 256
  // = -56; 300 is 0x12C, keeps 2C and returns as 44. Values from -128 to 127 survive the round
  // trip.
  for (const Case& c : {Case{3, 0x03, 3}, Case{200, 0xC8, -56}, Case{300, 0x2C, 44}, Case{-1, 0xFF, -1}}) {
    const LaunchState v = static_cast<LaunchState>(c.value);
    EXPECT_EQ(saved(provider, v), std::vector<u8>{c.byte}) << c.value;
    LaunchState back = LaunchState::Idle;
    load(provider, nullptr, {c.byte}, back);
    EXPECT_EQ(static_cast<s32>(back), c.loaded);
  }
  LaunchState back = LaunchState::Armed;
  // With no byte left to read, the value becomes Idle; the Armed it held before is not kept.
  load(provider, nullptr, {}, back);
  EXPECT_EQ(back, LaunchState::Idle);
  const LaunchState none = provider.ParseValue(nullptr, "None");
  // None is represented by the smallest 32-bit integer, and ToString turns that value back into
  // the word.
  EXPECT_EQ(static_cast<s32>(none), static_cast<s32>(0x80000000u));
  EXPECT_EQ(text(provider.ToString(nullptr, none)), "None");
  EXPECT_EQ(provider.ParseValue(nullptr, "7"), static_cast<LaunchState>(7));
  EXPECT_EQ(text(provider.ToString(nullptr, LaunchState::Launched)), "2");
  EXPECT_EQ(provider.Compare(LaunchState::Armed, LaunchState::Launched), 1);
  const u8 stream[] = {0xFE};
  Rv::MemoryInputStream in(stream, 1);
  VTStreamReader reader(in);
  provider.Parse(nullptr, reader, back);
  // The stream reader path extends the sign in the same way as LoadValue: FE is -2.
  EXPECT_EQ(static_cast<s32>(back), -2);
}

TEST(FurtherProviders, Maps) {
  LampStatePVP provider;
  using Map = LampStatePVP::Map;
  EXPECT_EQ(text(provider.GetDefinition(0)), "Map<VTStr,int>");
  EXPECT_EQ(text(provider.GetSignature()), "VTStr->int");
  const Map empty;
  EXPECT_EQ(text(provider.ToString(nullptr, empty)), "{}");
  // The entry count takes two bytes, low byte first, even for an empty map.
  EXPECT_EQ(saved(provider, empty), (std::vector<u8>{0x00, 0x00}));
  EXPECT_EQ(provider.Compare(empty, provider.GetDefault()), 0);

  // Blanks around keys and values are dropped, and an entry without a colon is skipped without
  // spoiling the others.
  Map parsed = provider.ParseValue(nullptr, "{ A:1 , B:2 , junk }");
  ASSERT_EQ(parsed.GetCount(), 2);
  EXPECT_EQ(text(parsed[0].key), "A");
  EXPECT_EQ(parsed[0].value, 1);
  EXPECT_EQ(text(parsed[1].key), "B");
  EXPECT_EQ(parsed[1].value, 2);
  EXPECT_EQ(text(provider.ToString(nullptr, parsed)), "{\"A\":1, \"B\":2}");
  EXPECT_EQ(provider.ParseValue(nullptr, "None").GetCount(), 0);

  // Keys decide, values do not.
  Map other = provider.ParseValue(nullptr, "{ A:5 , B:6 }");
  EXPECT_EQ(provider.Compare(parsed, other), 0);
  Map three = provider.ParseValue(nullptr, "{ A:5 , B:6 , C:7 }");
  // Fewer entries compare as 1: two against three.
  EXPECT_EQ(provider.Compare(parsed, three), 1);
  Map swapped = provider.ParseValue(nullptr, "{ B:1 , A:2 }");
  // Keys are compared by position, so the same two keys in another order make a different map.
  EXPECT_NE(provider.Compare(parsed, swapped), 0);

  Map one;
  one.Add(VTStr::Ref("A"), 1);
  // Count 01 00, key length 01, the letter A as 41, then the value 1 in four bytes.
  EXPECT_EQ(saved(provider, one), (std::vector<u8>{0x01, 0x00, 0x01, 0x41, 0x01, 0x00, 0x00, 0x00}));
  // Starts with three entries, so the count of 2 after loading shows that LoadValue replaces the
  // content and does not append.
  Map back = three;
  load(provider, nullptr, saved(provider, parsed), back);
  ASSERT_EQ(back.GetCount(), 2);
  EXPECT_EQ(text(back[1].key), "B");
  EXPECT_EQ(back[1].value, 2);
  // The count is read as a signed 16-bit number: FF FF is -1 and gives an empty map.
  load(provider, nullptr, {0xFF, 0xFF}, back);  // a negative count
  EXPECT_EQ(back.GetCount(), 0);
}

TEST(FurtherProviders, Matrices) {
  VTMatrixPVP provider;
  EXPECT_EQ(text(provider.GetSignature()), "Matrix");
  const Rv::Matrix_float identity = Rv::Matrix_float::identity;
  EXPECT_EQ(text(provider.ToString(nullptr, identity)),
            "{{1.000000, 0.000000, 0.000000, 0.000000}, {0.000000, 1.000000, 0.000000, 0.000000}, "
            "{0.000000, 0.000000, 1.000000, 0.000000}, {0.000000, 0.000000, 0.000000, 1.000000}}");
  const std::vector<u8> bytes = saved(provider, identity);
  ASSERT_EQ(bytes.size(), 64u);
  // 1.0f has the bits 3F800000, stored low byte first. Sixteen such floats make the 64 bytes.
  EXPECT_EQ(std::vector<u8>(bytes.begin(), bytes.begin() + 4), (std::vector<u8>{0, 0, 0x80, 0x3F}));

  // With 10 bytes left only elements 0 and 1 are written; loading 10 bytes
  // gives elements 0 and 1 and 0.0 for the other fourteen.
  Rv::Matrix_float m = identity;
  m[1] = 2.0f;
  const std::vector<u8> cut = saved(provider, m, 10);
  // No partial float is written: after two elements 2 bytes remain, too few for a third, and they
  // stay unused.
  EXPECT_EQ(cut.size(), 8u);
  Rv::Matrix_float back = identity;
  std::vector<u8> ten = bytes;
  ten.resize(10);
  load(provider, nullptr, ten, back);
  EXPECT_EQ(back[0], 1.0f);
  EXPECT_EQ(back[1], 0.0f);
  // Before loading, elements 5, 10 and 15 were 1.0 from the identity, so the zeros show that
  // missing elements are overwritten.
  for (int i = 2; i < 16; ++i) EXPECT_EQ(back[i], 0.0f);

  // Parsing: braces apart from the numbers; missing elements keep the
  // identity, numbers past the sixteenth are ignored.
  const Rv::Matrix_float p = provider.ParseValue(nullptr, "{ { 2 , -1.5 } }");
  EXPECT_EQ(p[0], 2.0f);
  EXPECT_EQ(p[1], -1.5f);
  EXPECT_EQ(p[5], 1.0f);
  std::string many = "{";
  for (int i = 0; i < 20; ++i) many += " " + std::to_string(i + 1) + " ,";
  const Rv::Matrix_float q = provider.ParseValue(nullptr, Rv::PureString(many.c_str()));
  // The text holds the numbers 1 to 20, so element 15 is the sixteenth number, 16. The closing
  // brace is absent, and the numbers read up to there still count.
  EXPECT_EQ(q[15], 16.0f);

  Rv::Matrix_float a = identity;
  Rv::Matrix_float b = identity;
  EXPECT_EQ(provider.Compare(a, b), 0);
  a[5] = 3.0f;
  a[7] = -9.0f;
  // The first differing element decides. Element 5 is 3 against 1 and gives 1; element 7, which is
  // smaller in a, is not considered any more.
  EXPECT_EQ(provider.Compare(a, b), 1);
  EXPECT_EQ(provider.Compare(b, a), -1);
  // The invalid value: a quiet NaN first, zeros after; a NaN pair is equal.
  const Rv::Matrix_float invalid = provider.GetInvalid();
  // The bits are compared because a NaN is unequal even to itself.
  EXPECT_EQ(std::bit_cast<u32>(invalid[0]), 0x7FC00000u);
  EXPECT_EQ(invalid[5], 0.0f);
  Rv::Matrix_float nan = identity;
  nan[0] = invalid[0];
  // A NaN is neither less nor greater than 1.0, so element 0 counts as equal and the remaining
  // elements decide.
  EXPECT_EQ(provider.Compare(nan, identity), 0);
}

TEST(FurtherProviders, NamedIntAndFloatArrays) {
  VTIntArrayPVP ints;
  VTFloatArrayPVP floats;
  EXPECT_EQ(text(ints.GetSignature()), "[int]");
  EXPECT_EQ(text(floats.GetDefinition(0)), "float[]");
  Rv::DynamicArray<s32> values = ints.ParseValue(nullptr, "{ 1 , -2 }");
  ASSERT_EQ(values.count(), 2);
  // Two bytes of count, then four bytes for each element, low byte first: -2 is FE FF FF FF.
  EXPECT_EQ(saved(ints, values), (std::vector<u8>{2, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
}

TEST(DynamicObjects, AnObjectHeldTwiceIsWrittenOnceAndReferredBackTo) {
  BoardEngine a;
  Note* note = MakeNote(&a.engine, "n1", 4);
  a.board->GetFirst()->Set(note);
  a.board->GetSecond()->Set(note);
  EXPECT_EQ(note->GetRefCount(), 2);
  const std::vector<u8> bytes = saveEngine(a.engine);
  // In full with the number 1, then 00 and the number (5 bytes).
  const std::vector<u8> back = {0x00, 0x01, 0x00, 0x00, 0x00};
  // Skips the 36-byte header (32 bytes of hash and 4 more). What remains is the board's mask, 18
  // bytes for the note in full and 5 for the back-reference.
  EXPECT_EQ(std::vector<u8>(bytes.begin() + 36, bytes.end()), boardRecord(noteRecord(1, "Note", "n1", 4), back));
  // Saved again (a new pass): the same bytes.
  EXPECT_EQ(saveEngine(a.engine), bytes);

  BoardEngine b;
  Log().clear();
  ASSERT_TRUE(loadEngine(b.engine, bytes));
  Note* loaded = b.board->GetFirst()->Get();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(b.board->GetSecond()->Get(), loaded);
  // Each holder adds one reference, also when it was filled from a back-reference.
  EXPECT_EQ(loaded->GetRefCount(), 2);
  EXPECT_EQ(text(loaded->GetName()), "n1");
  EXPECT_EQ(*loaded->GetCount(), 4);
  EXPECT_EQ(loaded->GetEngine(), &b.engine);
  EXPECT_EQ(b.engine.GetObjectCount(), 1);  // not in the engine's list
  // Two holders refer to the note, but it is created once and so gets its load calls once.
  EXPECT_EQ(Log(), (std::vector<std::string>{"n1.preload", "n1.postpostload"}));
  EXPECT_EQ(saveEngine(b.engine), bytes);

  // Loading it again replaces the object: the old one is destroyed.
  Log().clear();
  ASSERT_TRUE(loadEngine(b.engine, bytes));
  EXPECT_NE(b.board->GetFirst()->Get(), nullptr);
  // The old note goes last, after the entries of the newly loaded one.
  EXPECT_EQ(Log().back(), "n1.destroyed");
}

TEST(DynamicObjects, NumbersFollowThePassNotTheObjects) {
  // Two engines with equal state save equal bytes, whatever the objects'
  // addresses; nested notes, arrays and map keys refer back as well.
  std::vector<std::vector<u8>> saves;
  for (int round = 0; round < 2; ++round) {
    BoardEngine e;
    // No property holds this note, so it adds nothing to the saved bytes. It stays allocated,
    // which can move the notes made after it to other addresses.
    if (round == 1) MakeNote(&e.engine, "spare", 1)->AddRef();  // other addresses
    Note* inner = MakeNote(&e.engine, "inner", 2);
    Note* outer = MakeNote(&e.engine, "outer", 3);
    outer->GetInner()->Set(inner);
    e.board->GetFirst()->Set(outer);
    // The inner note is first met inside outer and is written in full there, so this holder and
    // the later ones give only its number.
    e.board->GetSecond()->Set(inner);
    e.board->GetNotes()->add(VTPtr<Note>(inner));
    e.board->GetNotes()->add(VTPtr<Note>());
    e.board->GetEnds()->Add(VTPtr<Note>(outer), true);
    saves.push_back(saveEngine(e.engine));

    BoardEngine f;
    ASSERT_TRUE(loadEngine(f.engine, saves.back()));
    Note* first = f.board->GetFirst()->Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(f.board->GetSecond()->Get(), first->GetInner()->Get());
    ASSERT_EQ(f.board->GetNotes()->count(), 2);
    EXPECT_EQ((*f.board->GetNotes())[0].Get(), first->GetInner()->Get());
    EXPECT_EQ((*f.board->GetNotes())[1].Get(), nullptr);
    ASSERT_EQ(f.board->GetEnds()->GetCount(), 1);
    EXPECT_EQ((*f.board->GetEnds())[0].key.Get(), first);
    // The outer note is held by First and by the key in Ends. The inner one is held by Second, the
    // first element of Notes and outer's Inner, hence 3.
    EXPECT_EQ(first->GetRefCount(), 2);
    EXPECT_EQ((*first->GetInner())->GetRefCount(), 3);
    EXPECT_EQ(saveEngine(f.engine), saves.back());
  }
  EXPECT_EQ(saves[0], saves[1]);
}

TEST(DynamicObjects, EmptyHoldersTextAndComparison) {
  BoardEngine e;
  NotePVP provider;
  EXPECT_EQ(text(provider.GetDefinition(0)), "DynObject(Note)");
  EXPECT_EQ(text(provider.GetSignature()), "Note");
  const VTPtr<Note> none;
  EXPECT_EQ(saved(provider, none), (std::vector<u8>{0xFF}));
  EXPECT_EQ(text(provider.ToString(nullptr, none)), "None");

  VTPtr<Note> made = provider.ParseValue(&e.engine, "[Note]memo = \n{\n}\n");
  ASSERT_TRUE(made);
  EXPECT_EQ(text(made->GetName()), "memo");
  // The 14 characters are the heading, up to and including the line break after the equals sign;
  // the body is not compared.
  EXPECT_EQ(text(provider.ToString(nullptr, made)).substr(0, 14), "[Note]memo = \n");
  // A class name that does not give a note yields an empty holder, as None does.
  EXPECT_FALSE(provider.ParseValue(&e.engine, "[NotANote]x = "));
  EXPECT_FALSE(provider.ParseValue(&e.engine, "None"));

  VTPtr<Note> other(MakeNote(&e.engine, "zeta", 0));
  EXPECT_EQ(provider.Compare(made, made), 0);
  EXPECT_EQ(provider.Compare(none, none), 0);
  EXPECT_EQ(provider.Compare(none, made), 1);
  EXPECT_EQ(provider.Compare(made, none), -1);
  EXPECT_LT(provider.Compare(made, other), 0);

  // Loading FF into a holder that held an object lets it go.
  Log().clear();
  VTPtr<Note> held(MakeNote(&e.engine, "gone", 0));
  // The holder had the only reference, so the note is destroyed during this load and its entry is
  // already in the log below.
  load(provider, &e.engine, {0xFF}, held);
  EXPECT_FALSE(held);
  EXPECT_EQ(Log(), (std::vector<std::string>{"gone.destroyed"}));
}

TEST(DynamicObjects, DamagedRecordsLeaveTheHolderEmptyAndRefuseTheLoad) {
  BoardEngine e;
  // Number 7 is given to no object in the damaged records. The last load of this test uses the
  // same bytes with a note numbered 7, and there they resolve.
  const std::vector<u8> back = {0x00, 0x07, 0x00, 0x00, 0x00};
  const std::vector<u8> empty = {0xFF};
  struct Case {
    const char* what;
    std::vector<u8> records;
    bool firstLoads;  // the damage lies behind the first holder's record
  };
  std::vector<u8> deep;
  for (int i = 0; i < 40; ++i) {
    // Note records nested through Inner (mask bit 2).
    const std::vector<u8> head = noteRecord(static_cast<u32>(i + 1), "Note", "d", 0);
    // Drops the mask byte 00 and puts 04 in its place, so the next record is read as this note's
    // Inner. After 40 levels a single FF closes the innermost holder.
    deep.insert(deep.end(), head.begin(), head.end() - 1);
    deep.push_back(0x04);
  }
  deep.push_back(0xFF);
  // A note whose Inner refers back to the note itself.
  std::vector<u8> self = noteRecord(1, "Note", "self", 0);
  self.back() = 0x04;
  self.insert(self.end(), {0x00, 0x01, 0x00, 0x00, 0x00});
  const Case cases[] = {
      {"unknown class", boardRecord(noteRecord(1, "Nope", "x", 0), empty), false},
      {"a class that is no note", boardRecord(noteRecord(1, "NotANote", "x", 0), empty), false},
      {"a back-reference to no object", boardRecord(back, empty), false},
      {"a number used twice", boardRecord(noteRecord(1, "Note", "x", 0), noteRecord(1, "Note", "y", 0)), true},
      {"nesting too deep", boardRecord(deep, empty), true},
      {"a back-reference to the enclosing record", boardRecord(self, empty), true},
  };
  for (const Case& c : cases) {
    // Both holders get a note named kept before each case. That makes three outcomes
    // distinguishable: old object left in place, holder emptied, or a new object loaded.
    e.board->GetFirst()->Set(MakeNote(&e.engine, "kept", 0));
    e.board->GetSecond()->Set(MakeNote(&e.engine, "kept", 0));
    EXPECT_FALSE(loadEngine(e.engine, withHeader(e.engine, c.records))) << c.what;
    if (c.firstLoads) {
      // A refused load is not rolled back: what was read before the damage stays in the holder,
      // and the old note is gone.
      EXPECT_TRUE(*e.board->GetFirst() && text((*e.board->GetFirst())->GetName()) != "kept") << c.what;
    } else {
      EXPECT_FALSE(*e.board->GetFirst()) << c.what;
    }
  }
  // Notes: one note in full, then 300 back-references to it. The holders
  // past what the note's count holds stay empty and the load is refused;
  // the note lives on with every holder that took it.
  std::vector<u8> many = {0x04, 0x00, 0x2D, 0x01};  // Notes set; 301 elements
  const std::vector<u8> first = noteRecord(1, "Note", "many", 0);
  many.insert(many.end(), first.begin(), first.end());
  const std::vector<u8> toFirst = {0x00, 0x01, 0x00, 0x00, 0x00};
  // With the full record in front this makes 301 elements, the count written above as 2D 01
  // (0x012D).
  for (int i = 0; i < 300; ++i) many.insert(many.end(), toFirst.begin(), toFirst.end());
  EXPECT_FALSE(loadEngine(e.engine, withHeader(e.engine, many)));
  const Rv::DynamicArray<VTPtr<Note>>& notes = *e.board->GetNotes();
  ASSERT_EQ(notes.count(), 301);
  Note* held = notes[0].Get();
  ASSERT_NE(held, nullptr);
  s32 holders = 0;
  for (s32 i = 0; i < notes.count(); ++i) {
    // Empty holders are passed over, so the total counts just those that really took the note.
    if (notes[i].Get() == nullptr) continue;
    EXPECT_EQ(notes[i].Get(), held);
    ++holders;
  }
  EXPECT_EQ(holders, VTTarget::kMaxHolders);
  // The count equals the number of holders found: the refused back-references neither added a
  // reference nor took one away.
  EXPECT_EQ(held->GetRefCount(), VTTarget::kMaxHolders);
  EXPECT_EQ(text(held->GetName()), "many");
  e.board->GetNotes()->removeAll();
  // The same records well-formed: a back-reference to the number given.
  EXPECT_TRUE(loadEngine(e.engine, withHeader(e.engine, boardRecord(noteRecord(7, "Note", "x", 5), back))));
  EXPECT_EQ(e.board->GetSecond()->Get(), e.board->GetFirst()->Get());
}

TEST(DynamicObjects, AnObjectParsedFromASkeletonBelongsToItsPropertyAlone) {
  // A minimal skeleton in text form: the 0 in obj picks Board from the type table, and the last
  // line gives First its value as text.
  const char table[] =
      "setupTypeTable([\n\"Board\",\n])\n"
      "b = obj(0, \"b\")\n"
      "b.First = \"[Note]memo =\"\n";
  Log().clear();
  {
    // The inner scope ends the engine's life before the log is checked; the board goes with it and
    // releases the note.
    VTEngine engine(16);
    // Leaves out the terminating zero, which is not part of the text.
    Rv::MemoryInputStream in(table, static_cast<s32>(sizeof(table) - 1));
    ASSERT_TRUE(engine.ParseTxt(in, true));
    Board* board = static_cast<Board*>(engine.GetObject(0));
    ASSERT_TRUE(*board->GetFirst());
    EXPECT_EQ(text((*board->GetFirst())->GetName()), "memo");
    // The shared provider keeps no reference once the property has it.
    EXPECT_EQ((*board->GetFirst())->GetRefCount(), 1);
  }
  // A single entry: the property held the last reference, so the note was destroyed exactly once.
  EXPECT_EQ(Log(), (std::vector<std::string>{"memo.destroyed"}));
}
