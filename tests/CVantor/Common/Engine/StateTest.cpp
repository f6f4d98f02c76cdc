// Saved engine state: object records, the engine buffer, the post-load
// passes, the three state hashes and the save-size statistics.
#include "Engine/DataBuffer.h"
#include "Engine/DataBufferIOHandler.h"
#include "CVantor/Common/Engine/classes/SkeletonClasses.h"
#include "StateClasses.h"
#include "TestClasses.h"
#include "Engine/VTEngine.h"
#include "Engine/VTHash.h"
#include "Engine/VTMemStat.h"
#include "Engine/VTTypeRegistry.h"
#include "support/Command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using statetest::Nine;
using statetest::PostLoader;

namespace {

std::string text(const Rv::PureString& s) { return std::string(s.data(), static_cast<std::size_t>(s.length())); }
std::string text(const Rv::PureUcs2& u) {
  std::string s;
  for (s32 i = 0; i < u.length(); ++i) s += static_cast<char>(u[i]);
  return s;
}

// Writes one object's record into a fixed 4096-byte buffer and cuts the result to the handler's
// position, so comparisons see only the bytes written. An empty result means the object wrote
// nothing.
std::vector<u8> saveRecord(VTTarget* t, u32 version) {
  std::vector<u8> bytes(4096);
  DataBufferIOHandler out(bytes.data(), static_cast<int>(bytes.size()));
  t->Save(out, version);
  bytes.resize(out.GetPosition());
  return bytes;
}

// Loads a record; returns whether the handler read past its end.
bool loadRecord(VTTarget* t, std::vector<u8> bytes, u32 version) {
  DataBufferIOHandler in(bytes.data(), static_cast<int>(bytes.size()));
  t->Load(in, version);
  return in.HasReadPastEnd();
}

// A capacity below what the state needs lets a test provoke a failed save. The result of Save goes
// to ok if given; without it a failure passes unnoticed here.
std::vector<u8> saveEngine(VTEngine& engine, bool withHash, bool* ok = nullptr, std::size_t capacity = 65536) {
  std::vector<u8> bytes(capacity);
  DataBufferIOHandler out(bytes.data(), static_cast<int>(bytes.size()));
  const bool saved = engine.Save(out, withHash);
  if (ok) *ok = saved;
  bytes.resize(out.GetPosition());
  return bytes;
}

// The bytes are taken by value, so the handler works on a copy and one saved block can be loaded
// several times.
bool loadEngine(VTEngine& engine, std::vector<u8> bytes, bool checkHash, bool restoreTime = true) {
  DataBufferIOHandler in(bytes.data(), static_cast<int>(bytes.size()));
  return engine.Load(in, checkHash, restoreTime);
}

// The digest as python's hexdigest prints it (each word big-endian).
std::string hex(const VTHash& hash) {
  std::string out;
  // Eight hex digits and the terminating zero.
  char digits[9];
  for (s32 w = 0; w < 8; ++w) {
    std::snprintf(digits, sizeof digits, "%08x", hash.GetValue()[w]);
    out += digits;
  }
  return out;
}

// Low byte first: 0x40200000 gives 00 00 20 40.
std::vector<u8> le32(u32 v) { return {u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)}; }

template <class T>
T* add(VTEngine& engine, const char* type, const char* name) {
  // The cast is unchecked, so T has to be the class registered under the given type name.
  return static_cast<T*>(engine.AddObject(type, VTStr::Ref(name), VTStr::Ref(name), false));
}

std::vector<u8> concat(std::initializer_list<std::vector<u8>> parts) {
  std::vector<u8> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Lies inside the 3 to 20 range of TestTimer and above 5, so the save-game hash names classes by
// text and not by old index.
constexpr u32 kVersion = 16;

}  // namespace

TEST(SavedState, ARecordHoldsTheMaskAndTheValuesThatDifferFromTheirDefaults) {
  VTEngine engine(16);
  Nine* n = add<Nine>(engine, "Nine", "n");
  ASSERT_NE(n, nullptr);
  // A to F make six and G0 to G2 three; Note is registered as not saved and has no bit in the
  // mask.
  EXPECT_EQ(n->GetSerializableProprtyNum(kVersion), 9);
  // All defaults: the zero mask of 9 properties (2 bytes) only.
  EXPECT_EQ(saveRecord(n, kVersion), (std::vector<u8>{0x00, 0x00}));
  n->SetNote(99);  // not saved
  EXPECT_EQ(saveRecord(n, kVersion), (std::vector<u8>{0x00, 0x00}));

  // A (bit 0), E (bit 4) and G2 (bit 8).
  n->SetA(6);
  n->SetE(VTStr::Ref("hi"));
  n->SetG(2, -1);
  const std::vector<u8> record = saveRecord(n, kVersion);
  // Bits 0 and 4 make the first mask byte 0x11, and bit 8 is the lowest bit of the second byte.
  // The values follow in property order: A in four bytes, E as a length byte and its characters,
  // G2 as -1 in four bytes.
  EXPECT_EQ(record, (std::vector<u8>{0x11, 0x01, 6, 0, 0, 0, 2, 'h', 'i', 0xFF, 0xFF, 0xFF, 0xFF}));

  // Into another object holding other values: every saved property comes
  // back, the unsaved one keeps its value.
  Nine* m = add<Nine>(engine, "Nine", "m");
  m->SetB(9.0f);
  m->SetD(12);
  m->GetF()->Set("zz");
  m->SetNote(3);
  EXPECT_FALSE(loadRecord(m, record, kVersion));
  EXPECT_EQ(*m->GetA(), 6);
  EXPECT_EQ(text(*m->GetE()), "hi");
  EXPECT_EQ(*m->GetG(2), -1);
  EXPECT_EQ(*m->GetB(), 1.5f);
  EXPECT_EQ(*m->GetD(), 0);
  EXPECT_EQ(text(*m->GetF()), "f");
  EXPECT_EQ(*m->GetNote(), 3);
  // Equal bytes show that the properties absent from the record went back to exactly their
  // defaults; any leftover of B, D or F would set its bit.
  EXPECT_EQ(saveRecord(m, kVersion), record);
}

TEST(SavedState, AClearBitRestoresTheDefault) {
  VTEngine engine(16);
  Nine* n = add<Nine>(engine, "Nine", "n");
  n->SetA(1);
  n->SetB(2);
  n->SetC(true);
  n->SetD(3);
  n->SetE(VTStr::Ref("x"));
  n->GetF()->Set("y");
  for (int i = 0; i < 3; ++i) n->SetG(i, 4);
  // Two mask bytes with no bit set and no values behind them: loading has to write every saved
  // property, not just those the record carries.
  EXPECT_FALSE(loadRecord(n, {0x00, 0x00}, kVersion));
  EXPECT_EQ(*n->GetA(), 5);
  EXPECT_EQ(*n->GetB(), 1.5f);
  EXPECT_FALSE(*n->GetC());
  EXPECT_EQ(*n->GetD(), 0);
  EXPECT_EQ(text(*n->GetE()), "e");
  EXPECT_EQ(text(*n->GetF()), "f");
  EXPECT_EQ(*n->GetG(0) + *n->GetG(1) + *n->GetG(2), 0);
}

TEST(SavedState, ATruncatedRecordGivesDefaultsForTheMissingMaskAndZeroForMissingNumbers) {
  VTEngine engine(16);
  Nine* n = add<Nine>(engine, "Nine", "n");
  // All three start away from their defaults, so the checks below can tell a property that was
  // reset from one that was skipped.
  n->SetA(3);
  n->SetB(2.5f);
  n->SetG(2, 9);
  // Only the first mask byte, with A's bit set: A's number is missing and
  // reads 0; B's bit is clear; G2's bit lies in the missing second byte.
  EXPECT_TRUE(loadRecord(n, {0x01}, kVersion));
  EXPECT_EQ(*n->GetA(), 0);
  EXPECT_EQ(*n->GetB(), 1.5f);
  EXPECT_EQ(*n->GetG(2), 0);
  // An empty record: everything back to the defaults.
  n->SetA(8);
  EXPECT_TRUE(loadRecord(n, {}, kVersion));
  EXPECT_EQ(*n->GetA(), 5);
}

TEST(SavedState, VariantSizesAndVersionsDecideWhatIsSaved) {
  VTEngine engine(16);
  // Widget: Gain0..Gain3, of which the variant size decides how many count.
  VTTarget* small = engine.AddObject("Widget", VTStr::Ref("s"), VTStr::Ref("s"), false);
  VTTarget* large = engine.AddObject("WidgetX4", VTStr::Ref("l"), VTStr::Ref("l"), false);
  ASSERT_TRUE(small && large);
  EXPECT_EQ(small->GetVariantSize(), 2);
  // Taking the difference leaves Widget's other saved properties out of the count: two gains count
  // in the small variant, four in the large.
  EXPECT_EQ(large->GetSerializableProprtyNum(kVersion) - small->GetSerializableProprtyNum(kVersion), 2);

  // Timer is saved in versions 3 to 20, its processEnabled in 4 to 9 only;
  // Label is not saved (flags 0).
  VTTarget* timer = engine.AddObject("TestTimer", VTStr::Ref("t"), VTStr::Ref("t"), false);
  ASSERT_NE(timer, nullptr);
  // Version 10 serves as the baseline because processEnabled has dropped out by then; version 5
  // still has it and so counts one more.
  const s32 at10 = timer->GetSerializableProprtyNum(10);
  EXPECT_EQ(timer->GetSerializableProprtyNum(5), at10 + 1);
  EXPECT_EQ(timer->GetSerializableProprtyNum(2), 0);
  EXPECT_EQ(timer->GetSerializableProprtyNum(21), 0);
  // Outside the class's version range not even a mask is written.
  EXPECT_TRUE(saveRecord(timer, 2).empty());
  // Outside its class's range nothing is read.
  std::vector<u8> bytes = {0xFF, 0xFF};
  DataBufferIOHandler in(bytes.data(), 2);
  timer->Load(in, 21);
  EXPECT_EQ(in.GetPosition(), 0u);
}

TEST(EngineState, TheBufferHoldsHashTimeAndRecordsAndLoadsBack) {
  statetest::Log().clear();
  VTEngine engine(16);
  // Sets the version that Save writes its records with, so that the expected bytes below match the
  // mask rules of kVersion.
  engine.SetSaveVersion(kVersion);
  PostLoader* a = add<PostLoader>(engine, "PostLoader", "a");
  Nine* n = add<Nine>(engine, "Nine", "n");
  PostLoader* b = add<PostLoader>(engine, "PostLoader", "b");
  a->SetValue(7);
  n->SetD(-2);
  engine.SetTime(2.5f);
  bool ok = false;
  const std::vector<u8> bytes = saveEngine(engine, true, &ok);
  EXPECT_TRUE(ok);
  u8 hash[32];
  engine.GetInstanceHash().GetBytes(hash);
  // The instance hash takes 32 bytes and the time 4, then the records follow in the order in which
  // the objects were added. PostLoader has one saved property and so a one-byte mask; D is bit 3
  // of Nine, which gives 0x08 and then -2 in eight bytes.
  const std::vector<u8> expected = concat({std::vector<u8>(hash, hash + 32), le32(0x40200000),  // 2.5f
                                          {0x01}, le32(7),                                   // a
                                          {0x08, 0x00}, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // n
                                          {0x00}});                                          // b
  EXPECT_EQ(bytes, expected);
  // PreSave runs on every object before PostSave runs on the first. Nine logs nothing and so does
  // not appear.
  EXPECT_EQ(statetest::Log(), (std::vector<std::string>{"a.presave", "b.presave", "a.postsave", "b.postsave"}));

  // Loaded back over other values, with and without the time.
  a->SetValue(1);
  b->SetValue(2);
  n->SetD(5);
  engine.SetTime(9.0f);
  // With restoreTime false the objects are loaded but the clock stays at 9.
  EXPECT_TRUE(loadEngine(engine, bytes, true, false));
  EXPECT_EQ(engine.GetTime(), 9.0f);
  EXPECT_EQ(*a->GetValue(), 7);
  EXPECT_EQ(*b->GetValue(), 0);
  EXPECT_EQ(*n->GetD(), -2);
  EXPECT_TRUE(loadEngine(engine, bytes, true, true));
  EXPECT_EQ(engine.GetTime(), 2.5f);

  // Saved without the hash: 32 zero bytes, refused when the hash is
  // checked (after PreLoad, before any object is read), taken otherwise.
  const std::vector<u8> plain = saveEngine(engine, false);
  EXPECT_EQ(std::vector<u8>(plain.begin(), plain.begin() + 32), std::vector<u8>(32, 0));
  // The two loads brought back the values and the time of the first save, so everything behind the
  // hash has to be identical.
  EXPECT_EQ(std::vector<u8>(plain.begin() + 32, plain.end()), std::vector<u8>(bytes.begin() + 32, bytes.end()));
  a->SetValue(1);
  statetest::Log().clear();
  EXPECT_FALSE(loadEngine(engine, plain, true));
  EXPECT_EQ(*a->GetValue(), 1);
  // PreLoad has already run on both objects when the hash is refused, so an object must cope with
  // a PreLoad that no record follows.
  EXPECT_EQ(statetest::Log(), (std::vector<std::string>{"a.preload", "b.preload"}));
  EXPECT_TRUE(loadEngine(engine, plain, false));
  EXPECT_EQ(*a->GetValue(), 7);
}

namespace {

// Saves and loads the engine; the names of the objects whose PostPostLoad
// ran, in order.
std::vector<std::string> postPostLoadOrder(VTEngine& engine) {
  const std::vector<u8> bytes = saveEngine(engine, true);
  // Cleared between saving and loading, so that only entries of this load are looked at.
  statetest::Log().clear();
  EXPECT_TRUE(loadEngine(engine, bytes, true));
  std::vector<std::string> order;
  for (const std::string& entry : statetest::Log()) {
    // Entries of other steps, such as ".preload", do not contain the suffix and are skipped; what
    // stands before it is the object's name.
    const std::size_t dot = entry.find(".postpostload");
    if (dot != std::string::npos) order.push_back(entry.substr(0, dot));
  }
  return order;
}

PostLoader* addPostLoader(VTEngine& engine, const char* name, u8 priority = 0) {
  // The constructor reads the static, so it has to be set before the object is added. It goes back
  // to 0 afterwards, or later objects would inherit the priority.
  PostLoader::nextPriority = priority;
  PostLoader* p = add<PostLoader>(engine, "PostLoader", name);
  PostLoader::nextPriority = 0;
  return p;
}

}  // namespace

TEST(EngineState, PostPostLoadRunsByPriorityAndEqualPrioritiesFollowTheInsertionRule) {
  VTEngine engine(16);
  addPostLoader(engine, "A");
  addPostLoader(engine, "B");
  addPostLoader(engine, "S")->wantsPostPostLoad = false;
  addPostLoader(engine, "C");
  // S returns false from PostLoad and is left out of the second pass, which makes C the third
  // entry and not the fourth. The order is neither that of adding nor its plain reverse once D
  // joins, so code must not rely on either.
  EXPECT_EQ(postPostLoadOrder(engine), (std::vector<std::string>{"C", "B", "A"}));
  // A fourth of the same priority goes to position 1.
  addPostLoader(engine, "D");
  EXPECT_EQ(postPostLoadOrder(engine), (std::vector<std::string>{"C", "D", "B", "A"}));
  // Lower priorities first.
  addPostLoader(engine, "late", 9);
  addPostLoader(engine, "early", 1);
  // "late" was added before "early" but has priority 9 against 1. Both run after the four objects
  // of priority 0.
  EXPECT_EQ(postPostLoadOrder(engine), (std::vector<std::string>{"C", "D", "B", "A", "early", "late"}));
}

TEST(EngineState, ASaveThatDoesNotFitItsBufferReportsFailure) {
  VTEngine engine(16);
  Nine* n = add<Nine>(engine, "Nine", "n");
  n->SetE(VTStr::Ref("a longer text value"));
  bool ok = false;
  const std::vector<u8> full = saveEngine(engine, true, &ok);
  ASSERT_TRUE(ok);
  // Each size fails at another place: 0 has no room at all, 20 ends inside the 32-byte hash, 37
  // ends after the first of the two mask bytes (32 + 4 + 1), and the last is one byte short of the
  // text's end.
  for (std::size_t size : {std::size_t(0), std::size_t(20), std::size_t(37), full.size() - 1}) {
    saveEngine(engine, true, &ok, size);
    EXPECT_FALSE(ok) << size;
  }
  saveEngine(engine, true, &ok, full.size());
  EXPECT_TRUE(ok);
}

TEST(EngineState, ABufferThatEndsEarlyIsRefused) {
  VTEngine engine(16);
  Nine* n = add<Nine>(engine, "Nine", "n");
  add<Nine>(engine, "Nine", "m")->SetG(1, 4);
  n->SetE(VTStr::Ref("text"));
  n->SetA(1);
  const std::vector<u8> full = saveEngine(engine, true);
  // Tries every proper prefix, so the cut falls in turn inside the hash, the time, a mask, a
  // number and a text. The hash check is off, which leaves the missing bytes as the only ground
  // for refusal.
  for (std::size_t size = 0; size < full.size(); ++size) {
    EXPECT_FALSE(loadEngine(engine, std::vector<u8>(full.begin(), full.begin() + static_cast<long>(size)), false))
        << size;
  }
  // The same engine then takes the complete block, so the refused loads before it have left
  // nothing behind that blocks a later one.
  EXPECT_TRUE(loadEngine(engine, full, true));
  EXPECT_EQ(*n->GetA(), 1);
  EXPECT_EQ(text(*n->GetE()), "text");
}

TEST(EngineState, MemoryStatisticsCountMasksAndValuesPerClassAndProperty) {
  VTEngine engine(16);
  Nine* n = add<Nine>(engine, "Nine", "n");
  Nine* m = add<Nine>(engine, "Nine", "m");
  add<PostLoader>(engine, "PostLoader", "p");
  n->SetA(1);
  m->SetA(2);
  m->SetE(VTStr::Ref("abc"));
  VTMemStat root;
  engine.GetMemStats(root, kVersion);
  VTMemStat* nine = root.GetChild("Nine");
  ASSERT_NE(nine, nullptr);
  EXPECT_EQ(nine->GetCount(), 2);
  // A class's own bytes are its masks: two objects of two bytes each. The values are counted in
  // the children instead.
  EXPECT_EQ(nine->GetOwnBytes(), 4);
  ASSERT_NE(nine->GetChild("A"), nullptr);
  EXPECT_EQ(nine->GetChild("A")->GetCount(), 2);
  EXPECT_EQ(nine->GetChild("A")->GetOwnBytes(), 8);
  // One length byte and three characters, from m alone, since n keeps the default text.
  EXPECT_EQ(nine->GetChild("E")->GetOwnBytes(), 4);
  // B has its default in both objects, is not written, and so gets no entry.
  EXPECT_EQ(nine->GetChild("B"), nullptr);
  EXPECT_EQ(nine->GetTotalBytes(), 4 + 8 + 4);
  EXPECT_EQ(root.GetChild("PostLoader")->GetTotalBytes(), 1);
  // 16 bytes for Nine and the single mask byte of PostLoader; the hash and the time of an engine
  // save are not part of it.
  EXPECT_EQ(root.GetTotalBytes(), 17);
}

// --- Hashes.

namespace {

// Appends the low 16 bits, low byte first; anything above them is dropped.
void addU16(std::string& s, u32 v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}

// The byte streams the hashes are defined over, built from the registry.
std::string classStream() {
  std::string s;
  VTTypeMap& registry = VTTarget::GetRegistry();
  for (s32 i = 0; i < registry.GetCount(); ++i) {
    const VTTargetDesc* d = registry.GetValue(i);
    s += text(d->name);
    // Names and signatures are joined without separators, in registration order. Defaults and
    // flags are not in the stream, so changing them leaves the engine hash as it is.
    for (const VTPropertyDesc& p : d->properties) s += text(p.name) + text(p.signature);
    for (const VTSlotDesc& x : d->slots) s += text(x.name) + text(x.valueType);
    for (const VTSignalDesc& x : d->signals) s += text(x.name) + text(x.valueType);
  }
  return s;
}

std::string objectStream(const VTEngine& engine) {
  std::string s;
  for (s32 i = 0; i < engine.GetObjectCount(); ++i) {
    s += text(engine.GetObject(i)->GetName());
    // The class goes in as its index in the registry, so registering a class before it changes
    // this stream even if the objects stay the same.
    addU16(s, static_cast<u32>(engine.GetObject(i)->GetDesc()->index));
  }
  return s;
}

// Builds the stream in two parts: first the properties saved in version v, then the objects whose
// class is saved in v. Both skip a class outside its version range, and an object of such a class
// leaves no trace, not even its name.
std::string saveGameStream(const VTEngine& engine, u32 v) {
  std::string s;
  VTTypeMap& registry = VTTarget::GetRegistry();
  for (s32 i = 0; i < registry.GetCount(); ++i) {
    const VTTargetDesc* d = registry.GetValue(i);
    if (v < d->versionFrom || v > d->versionTo) continue;
    for (const VTPropertyDesc& p : d->properties) {
      if (p.IsSaved() && v >= p.versionFrom && v <= p.versionTo) s += text(p.name) + text(p.signature);
    }
  }
  for (s32 i = 0; i < engine.GetObjectCount(); ++i) {
    const VTTargetDesc* d = engine.GetObject(i)->GetDesc();
    if (v < d->versionFrom || v > d->versionTo) continue;
    s += text(engine.GetObject(i)->GetName());
    // From version 6 on the class is given by name; up to version 5 by its old index in two bytes,
    // which depends on how many classes before it are saved in that version.
    if (v > 5) {
      s += text(d->name);
    } else {
      addU16(s, static_cast<u32>(d->oldIndex));
    }
  }
  return s;
}

// hashlib's hex digests of the files, one per line.
std::vector<std::string> pythonDigests(const std::vector<std::string>& streams) {
  // Each stream goes through a file of its own, opened as binary, because the two-byte indices can
  // hold any byte value. One Python run then prints all digests in the order of the streams.
  const std::string dir = rvtest::testTempDir();
  std::string program = "import hashlib\n";
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const std::string path = dir + "/stream" + std::to_string(i);
    rvtest::writeFile(path, streams[i]);
    program += "print(hashlib.sha256(open('" + path + "', 'rb').read()).hexdigest())\n";
  }
  const std::string out = rvtest::runPython(program);
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Takes only lines that end in a newline, so no empty entry is added after the last digest.
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(out.substr(start, end - start));
  }
  return lines;
}

struct Hashes {
  std::string engine, instance, saveGame;
};

Hashes hashesOf(VTEngine& engine) {
  return {hex(engine.GetEngineHash()), hex(engine.GetInstanceHash()), hex(engine.GetSaveGameHash(kVersion))};
}

// A small table of the test classes.
void fill(VTEngine& engine) {
  for (const char* type : {"Nine", "Widget", "TestTimer", "Growing", "PostLoader"}) {
    engine.AddObject(type, VTStr::Ref(type), VTStr::Ref(type), false);
  }
  // A second object of a class already in use, so that the streams also cover two objects sharing
  // one class.
  engine.AddObject("Nine", VTStr::Ref("second"), VTStr::Ref("second"), false);
}

}  // namespace

TEST(StateHashes, TheHashesEqualSha256OverTheirByteStreams) {
  VTEngine engine(16);
  fill(engine);
  // In version 4 "Orphan" (saved from version 5 on) has no old index, so
  // the classes after it have old indices one below their type indices.
  const VTHash old = engine.GetSaveGameHash(4);
  const VTTargetDesc* timer = VTTarget::FindDesc("TestTimer");
  EXPECT_EQ(timer->oldIndex, timer->index - 1);
  // oldIndex is a single field of the shared descriptor, so this stream is built right after the
  // hash for version 4, before the one for kVersion is asked for.
  const std::string oldStream = saveGameStream(engine, 4);
  const VTHash current = engine.GetSaveGameHash(kVersion);
  const std::vector<std::string> digests = pythonDigests(
      {classStream(), classStream() + objectStream(engine), saveGameStream(engine, kVersion), oldStream});
  // Stops the test here if Python gave fewer lines, since the checks below index into the list.
  ASSERT_EQ(digests.size(), 4u);
  EXPECT_EQ(hex(engine.GetEngineHash()), digests[0]);
  EXPECT_EQ(hex(engine.GetInstanceHash()), digests[1]);
  EXPECT_EQ(hex(current), digests[2]);
  EXPECT_EQ(hex(old), digests[3]);
  EXPECT_NE(hex(old), hex(current));
}

TEST(StateHashes, ChangingADefaultChangesNoHash) {
  VTEngine engine(16);
  fill(engine);
  const Hashes before = hashesOf(engine);
  VTTargetDesc* nine = VTTarget::FindDesc("Nine");
  // The cast relies on A being an s32 property. The provider belongs to the registered class and
  // not to this engine, so a new default reaches every Nine in the process.
  auto* provider = static_cast<VTIntPVP*>(nine->properties[nine->FindProperty("A")].provider);
  provider->SetDefaultValue(77);
  const Hashes after = hashesOf(engine);
  // Puts back the 5 that Nine declares, after the second set of hashes is taken; tests that run
  // later count on it.
  provider->SetDefaultValue(5);
  EXPECT_EQ(before.engine, after.engine);
  EXPECT_EQ(before.instance, after.instance);
  EXPECT_EQ(before.saveGame, after.saveGame);
}

TEST(StateHashes, AddingASavedPropertyChangesAllThree) {
  const auto hashesWithExtra = [](bool extra) {
    statetest::Growing::extra = extra;
    // The order matters: the flag is set first, then the registry is emptied, then the new engine
    // fills it and reads the flag. The engine is local to the lambda, so none lives across the
    // next Shutdown.
    VTTarget::GetRegistry().Shutdown();
    VTEngine engine(16);  // registers every class again
    fill(engine);
    return hashesOf(engine);
  };
  const Hashes before = hashesWithExtra(false);
  const Hashes after = hashesWithExtra(true);
  // Shows that the hashes follow from the classes alone and not from how often they were
  // registered. It also leaves the registry without Extra for the tests after this one.
  const Hashes again = hashesWithExtra(false);
  EXPECT_NE(before.engine, after.engine);
  EXPECT_NE(before.instance, after.instance);
  EXPECT_NE(before.saveGame, after.saveGame);
  EXPECT_EQ(before.engine, again.engine);
  EXPECT_EQ(before.saveGame, again.saveGame);
}

TEST(StateHashes, TheInstanceHashFollowsTheObjects) {
  VTEngine a(16);
  VTEngine b(16);
  fill(a);
  fill(b);
  EXPECT_EQ(hex(a.GetInstanceHash()), hex(b.GetInstanceHash()));
  EXPECT_EQ(hex(a.GetEngineHash()), hex(b.GetEngineHash()));
  b.AddObject("Nine", VTStr::Ref("third"), VTStr::Ref("third"), false);
  EXPECT_NE(hex(a.GetInstanceHash()), hex(b.GetInstanceHash()));
  EXPECT_NE(hex(a.GetSaveGameHash(kVersion)), hex(b.GetSaveGameHash(kVersion)));
  // The engine hash covers only the registered classes, so an object more in b does not reach it.
  EXPECT_EQ(hex(a.GetEngineHash()), hex(b.GetEngineHash()));
  // The save-game hash kept from the last call follows an object added
  // since.
  const std::string kept = hex(b.GetSaveGameHash(kVersion));
  b.AddObject("Nine", VTStr::Ref("fourth"), VTStr::Ref("fourth"), false);
  EXPECT_NE(hex(b.GetSaveGameHash(kVersion)), kept);
  // A hash with nothing added is zero, not the digest of the empty message.
  EXPECT_EQ(hex(VTHash()), std::string(64, '0'));
  VTHash empty;
  // Adding zero bytes still counts as adding: the result is the SHA-256 digest of the empty
  // message and no longer zero.
  empty.Add("", 0);
  EXPECT_EQ(hex(empty), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}
