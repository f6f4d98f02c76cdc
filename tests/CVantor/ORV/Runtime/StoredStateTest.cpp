// The table's stored game state: its bytes against an independent decoder
// of the layout, the round trip, the older layouts and the refusals that
// must leave the running game as it was; and the permanent-storage commit.
#include "TableRig.h"

#include "Runtime/OSBInterface.h"
#include "Runtime/StoredState.h"
#include "Runtime/VTTable.h"

#include "BallManager/BallManager.h"
#include "Engine/DataBuffer.h"
#include "Engine/DataBufferIOHandler.h"
#include "Game/PlatformFunctions.h"
#include "Profile/UserProfile.h"

#include "support/Command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using tabletest::Singletons;
using tabletest::TableRig;

namespace {

std::string str(const Rv::PureString& s) { return std::string(s.data(), size_t(s.length())); }

std::vector<u8> save(VTTable& table, bool hash, u32 capacity = 524288) {
  RCOReference<DataBuffer> buffer = DataBuffer::Create(capacity);
  DataBufferIOHandler out(buffer);
  if (!table.GetStoredState(out, hash)) return {};
  return std::vector<u8>(buffer->GetData(), buffer->GetData() + out.GetPosition());
}

bool restore(VTTable& table, std::vector<u8> bytes, bool hash) {
  DataBufferIOHandler in(bytes.data(), static_cast<int>(bytes.size()));
  return table.SetStoredState(in, hash);
}

void dressGame(VTTable& t) {
  t.SetOSBState(0, true, true, 5, Rv::PureString("tex0"), Rv::PureString("off0"));
  t.SetOSBState(3, false, false, 63, Rv::PureString(""), Rv::PureString("d3"));
  t.m_MetaValue1 = 0x1A7;  // low 8 bits stored
  t.m_MetaValue2 = 9;
  t.m_MetaFloat = 2.25f;
}

std::string hex(const std::vector<u8>& b) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (u8 c : b) {
    s += digits[c >> 4];
    s += digits[c & 15];
  }
  return s;
}

// The save with the host's stream (behind its length word at `at`) changed
// by edit; the length word follows the change.
template <class Edit>
std::vector<u8> withTableStream(const std::vector<u8>& save, size_t at, Edit edit) {
  const u32 length = u32(save[at]) | u32(save[at + 1]) << 8 | u32(save[at + 2]) << 16 | u32(save[at + 3]) << 24;
  std::vector<u8> stream(save.begin() + long(at + 4), save.begin() + long(at + 4 + length));
  edit(stream);
  std::vector<u8> out(save.begin(), save.begin() + long(at));
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<u8>(stream.size() >> (8 * i)));
  out.insert(out.end(), stream.begin(), stream.end());
  out.insert(out.end(), save.begin() + long(at + 4 + length), save.end());
  return out;
}

// Python's struct decoder of the newest layout; prints the fields.
std::string decode(const std::vector<u8>& bytes, bool hash) {
  return rvtest::runPython(std::string("import struct\n") + "b = bytes.fromhex('" + hex(bytes) + "')\n" +
                           "p = 32 if " + (hash ? "True" : "False") + " else 0\n" +
                           R"PY(
h = b[:p].hex()
v, = struct.unpack_from('<I', b, p); p += 4
g = b[p]; p += 1
L, = struct.unpack_from('<I', b, p); p += 4 + L
t, = struct.unpack_from('<f', b, p); p += 4
# the ball manager's section: players, player, 4 x (score, size, data)
p += 2
for k in range(4):
    s, n = struct.unpack_from('<QI', b, p); p += 12 + n
mode, players, r = struct.unpack_from('<BBB', b, p); p += 3
res = struct.unpack_from('<III', b, p); p += 12
osb = []
for k in range(5):
    bits = b[p]; p += 1
    n = b[p]; tex = b[p+1:p+1+n].decode(); p += 1 + n
    n = b[p]; dis = b[p+1:p+1+n].decode(); p += 1 + n
    osb.append('%02x:%s:%s' % (bits, tex, dis))
m2 = b[p]; mf, = struct.unpack_from('<f', b, p + 1); m1 = b[p + 5]; p += 6
print(h, v, g, L, t, mode, players, r, res, ' '.join(osb), m2, mf, m1, p == len(b))
)PY");
}

// --- The bytes.

TEST(StoredStateBytes, Version16WithAndWithoutTheDigestAsTheDecoderReadsIt) {
  TableRig rig(Singletons(), -1);
  ASSERT_FALSE(rig.table->LoadFailed()) << str(rig.table->LoadFailure());
  rig.info.gfxVersion = 0x1203;  // its low 8 bits are stored
  dressGame(*rig.table);
  rig.table->SetTotalTime(12.5f);
  const std::vector<u8> plain = save(*rig.table, false);
  const std::vector<u8> hashed = save(*rig.table, true);
  ASSERT_FALSE(plain.empty());
  ASSERT_EQ(hashed.size(), plain.size() + 32);
  u8 digest[32];
  rig.table->GetSaveGameHash(16).GetBytes(digest);
  EXPECT_EQ(0, std::memcmp(hashed.data(), digest, 32));

  const std::string fields = decode(plain, false);
  // Game mode -1 as 0xFF; button 0 on + enabled + 5, button 3 only 63;
  // the untouched ones enabled at 0.
  const std::string tail =
      " 255 0 0 (0, 0, 0) c5:tex0:off0 40:: 40:: 3f::d3 40:: 9 2.25 167 True\n";
  EXPECT_NE(fields.find(" 16 3 "), std::string::npos) << fields;
  EXPECT_NE(fields.find(" 12.5 " + tail.substr(1)), std::string::npos) << fields;
  const std::string withHash = decode(hashed, true);
  EXPECT_EQ(withHash.substr(0, 64), hex(std::vector<u8>(digest, digest + 32)));
  EXPECT_EQ(withHash.substr(64), fields) << withHash;
}

TEST(StoredStateBytes, AStateThatDoesNotFitFailsTheSave) {
  TableRig rig;
  ASSERT_FALSE(rig.table->LoadFailed());
  const std::vector<u8> whole = save(*rig.table, false);
  ASSERT_FALSE(whole.empty());
  EXPECT_TRUE(save(*rig.table, false, static_cast<u32>(whole.size() - 1)).empty());
  EXPECT_FALSE(save(*rig.table, false, static_cast<u32>(whole.size())).empty());
}

// --- The round trip.

TEST(StoredStateRoundTrip, ASaveRestoredBringsBackTheGameAndRunsOnLikeTheOriginal) {
  TableRig rig(Singletons(), -1);
  ASSERT_FALSE(rig.table->LoadFailed());
  for (int i = 0; i < 30; ++i) rig.frame();
  dressGame(*rig.table);
  const std::vector<u8> saved = save(*rig.table, true);
  ASSERT_FALSE(saved.empty());
  const s32 players = rig.table->GetPlayerCount();
  const f32 time = rig.table->GetTotalTime();
  ASSERT_GT(time, 0.4f);
  std::vector<std::vector<u8>> original;
  for (int i = 0; i < 100; ++i) {
    rig.frame();
    original.push_back(save(*rig.table, false));
  }

  rig.table->SetOSBState(0, false, false, 1, Rv::PureString("x"), Rv::PureString("y"));
  rig.table->m_MetaFloat = 0.0f;
  rig.table->Reset();
  ASSERT_TRUE(restore(*rig.table, saved, true));
  EXPECT_EQ(rig.table->GetGameMode(), -1);
  EXPECT_EQ(rig.table->GetPlayerCount(), players);
  EXPECT_TRUE(rig.table->IsStarted());
  EXPECT_EQ(rig.table->GetTotalTime(), time);
  EXPECT_EQ(rig.table->GetTime(), time);
  EXPECT_TRUE(rig.table->GetOSBState(0).on);
  EXPECT_EQ(rig.table->GetOSBState(0).position, 5);
  EXPECT_EQ(str(rig.table->GetOSBState(0).texture), "tex0");
  EXPECT_EQ(str(rig.table->GetOSBState(3).disabledTexture), "d3");
  EXPECT_FALSE(rig.table->GetOSBState(3).enabled);
  EXPECT_EQ(rig.table->m_MetaValue1, 0xA7);
  EXPECT_EQ(rig.table->m_MetaValue2, 9);
  EXPECT_FLOAT_EQ(rig.table->m_MetaFloat, 2.25f);
  // The host counts down before a restored game goes on; a launch press
  // ends it in a frame that does not step yet.
  rig.env.launchPresses[0] = rig.env.launchPresses[1] = 1;
  rig.frame();
  ASSERT_EQ(rig.table->GetHost()->countdown(), -1);
  for (int i = 0; i < 100; ++i) {
    rig.frame();
    const std::vector<u8> now = save(*rig.table, false);
    const std::vector<u8>& then = original[static_cast<size_t>(i)];
    size_t at = 0;
    while (at < now.size() && at < then.size() && now[at] == then[at]) ++at;
    ASSERT_TRUE(now == then) << "frame " << i << ", first difference at byte " << at << " of " << now.size() << ": " << hex(now) << " vs " << hex(then);
  }
}

TEST(StoredStateRoundTrip, ARefusedSaveLeavesTheRunningGameUntouched) {
  TableRig rig(Singletons(), -1);
  ASSERT_FALSE(rig.table->LoadFailed());
  rig.info.gfxVersion = 7;
  for (int i = 0; i < 10; ++i) rig.frame();
  dressGame(*rig.table);
  const std::vector<u8> good = save(*rig.table, true);
  ASSERT_FALSE(good.empty());
  const std::vector<u8> before = save(*rig.table, false);

  std::vector<std::vector<u8>> bad;
  bad.push_back(std::vector<u8>(good.begin(), good.end() - 1));  // cut
  std::vector<u8> digest = good;
  digest[3] ^= 1;
  bad.push_back(digest);
  std::vector<u8> graphics = good;
  graphics[36] = 8;
  bad.push_back(graphics);
  std::vector<u8> version = good;
  version[32] = 17;
  bad.push_back(version);
  std::vector<u8> length = good;
  length[37 + 3] = 0x7F;  // table length beyond the data
  bad.push_back(length);
  // Streams the host reads and refuses, their length word to match: cut by
  // a byte, one byte longer than the host reads (it would take the state
  // and leave the byte), and one naming a picture-in-picture camera the
  // table does not have (the empty name in front of the playing table's 19
  // bytes becomes "?").
  bad.push_back(withTableStream(good, 37, [](std::vector<u8>& s) { s.pop_back(); }));
  bad.push_back(withTableStream(good, 37, [](std::vector<u8>& s) { s.push_back(0); }));
  bad.push_back(withTableStream(good, 37, [](std::vector<u8>& s) {
    const auto name = s.end() - 20;
    if (*name != 0) return;
    *name = 1;
    s.insert(name + 1, u8('?'));
  }));
  for (size_t k = 0; k < bad.size(); ++k) {
    EXPECT_FALSE(restore(*rig.table, bad[k], true)) << "case " << k;
    EXPECT_EQ(save(*rig.table, false), before) << "case " << k;
  }
  // A table with another graphics version refuses it too; its own takes it.
  rig.info.gfxVersion = 7 + 256;
  EXPECT_TRUE(restore(*rig.table, good, true));
  rig.info.gfxVersion = 6;
  EXPECT_FALSE(restore(*rig.table, good, true));
}

u32 le32(const std::vector<u8>& b, size_t at) {
  return u32(b[at]) | u32(b[at + 1]) << 8 | u32(b[at + 2]) << 16 | u32(b[at + 3]) << 24;
}

// The engine's part of the state (the current player's slot in the ball
// manager's section) passes the parse, and only the engine's load refuses
// it: the restore fails, and the table is a fresh game, not half of one.
TEST(StoredStateRoundTrip, AnEngineStateTheEngineRefusesFailsTheRestoreAndLeavesAFreshGame) {
  TableRig rig(Singletons(), -1);
  ASSERT_FALSE(rig.table->LoadFailed());
  for (int i = 0; i < 10; ++i) rig.frame();
  const std::vector<u8> good = save(*rig.table, false);
  StoredState::View view;
  VTTable& table = *rig.table;
  ASSERT_TRUE(StoredState::ParseStoredState(good.data(), u32(good.size()), false,
                                            [&table](u32 v) { return table.GetSaveGameHash(v); }, 0, 1, view));
  // players u8, player u8, then per slot score u64, size u32 and the data.
  const size_t section = view.ballManagerOffset;
  size_t slot = section + 2;
  for (u8 k = 0; k < good[section + 1]; ++k) slot += 12 + le32(good, slot + 8);
  const u32 size = le32(good, slot + 8);
  ASSERT_GT(size, 40u);
  struct Case {
    const char* what;
    u32 kept;
  };
  for (const Case c : {Case{"cut inside the digest", 20}, Case{"the last record cut by a byte", size - 1}}) {
    std::vector<u8> bad(good.begin(), good.begin() + long(slot + 8));
    for (int i = 0; i < 4; ++i) bad.push_back(static_cast<u8>(c.kept >> (8 * i)));
    bad.insert(bad.end(), good.begin() + long(slot + 12), good.begin() + long(slot + 12 + c.kept));
    bad.insert(bad.end(), good.begin() + long(slot + 12 + size), good.end());
    for (int i = 0; i < 10; ++i) rig.frame();
    EXPECT_FALSE(restore(*rig.table, bad, false)) << c.what;
    const std::vector<u8> after = save(*rig.table, false);
    rig.table->Reset();
    EXPECT_EQ(after, save(*rig.table, false)) << c.what;
  }
  // The same state whole is taken.
  EXPECT_TRUE(restore(*rig.table, good, false));
}

// --- Older layouts, read by the parser with a fixed schema.

struct Old {
  std::vector<u8> b;
  void u8_(u8 v) { b.push_back(v); }
  void u32_(u32 v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<u8>(v >> (8 * i)));
  }
  void f32_(f32 v) {
    u32 bits;
    std::memcpy(&bits, &v, 4);
    u32_(bits);
  }
  void bytes(const std::vector<u8>& v) { b.insert(b.end(), v.begin(), v.end()); }
  // The ball manager's section of that version, empty slots.
  void section(u32 version) {
    if (version >= 2) u8_(1);
    u8_(0);
    if (version <= 14) u8_(0);
    for (int k = 0; k < 4; ++k) {
      if (version >= 2)
        for (int i = 0; i < 8; ++i) u8_(0);
      u32_(0);
    }
  }
};

VTHash schema(u32 v) {
  VTHash h;
  const char tag = static_cast<char>('a' + v);
  h.Add(&tag, 1);
  return h;
}

void digest(Old& o, u32 v) {
  u8 d[32];
  schema(v).GetBytes(d);
  o.bytes(std::vector<u8>(d, d + 32));
}

bool parse(const Old& o, bool hashed, StoredState::View& view) {
  return StoredState::ParseStoredState(o.b.data(), static_cast<u32>(o.b.size()), hashed, schema, 0, 1, view);
}

TEST(StoredStateLegacy, AHashedSaveOfTheVersion3SchemaHasNoVersionWord) {
  Old o;
  digest(o, 3);
  o.u32_(2);  // table length: these 4 bytes are read again
  o.bytes({0xAB, 0xCD});
  o.f32_(1.2f);  // version 3 after the float rule
  o.section(3);
  o.f32_(4.0f);  // the time behind the ball manager
  o.u8_(2);
  o.u8_(1);
  o.bytes(std::vector<u8>(13, 0));
  StoredState::View view;
  ASSERT_TRUE(parse(o, true, view));
  EXPECT_EQ(view.tableVersion, 3u);
  EXPECT_EQ(view.version, 3u);
  ASSERT_EQ(view.tableLength, 2u);
  EXPECT_EQ(view.table[0], 0xAB);
  EXPECT_FLOAT_EQ(view.time, 4.0f);
  EXPECT_EQ(view.gameMode, 2);
  EXPECT_EQ(view.consumed, o.b.size());
  // No known schema: refused.
  Old unknown = o;
  unknown.b[0] ^= 0xFF;
  EXPECT_FALSE(parse(unknown, true, view));
}

TEST(StoredStateLegacy, TheOldFloatGivesTheVersionAndItsLayout) {
  struct Case {
    f32 value;
    u32 version;
  };
  for (const Case c : {Case{1.5f, 6}, Case{1.0f, 1}, Case{1.35f, 5}, Case{1.3f, 4}}) {
    Old o;
    o.u32_(3);  // a version word of 3 or less: no graphics byte
    o.u32_(0);
    o.f32_(c.value);
    if (c.version >= 5) o.f32_(3.5f);
    o.section(c.version);
    if (c.version == 3 || c.version == 4) o.f32_(3.5f);
    if (c.version >= 2) {
      o.u8_(0xFF);
      o.u8_(1);
    }
    o.bytes(std::vector<u8>(13, 0));
    for (int k = 0; c.version == 6 && k < 5; ++k) o.u8_(static_cast<u8>(0x80 | (10 + k)));
    StoredState::View view;
    ASSERT_TRUE(parse(o, false, view)) << c.value;
    EXPECT_EQ(view.version, c.version) << c.value;
    EXPECT_EQ(view.consumed, o.b.size()) << c.value;
    EXPECT_EQ(view.hasGameMode, c.version >= 2);
    if (c.version >= 3) EXPECT_FLOAT_EQ(view.time, 3.5f);
    if (c.version == 6) {
      EXPECT_TRUE(view.buttons[2].on);
      EXPECT_EQ(view.buttons[2].position, 12);
      EXPECT_EQ(view.gameMode, -1);
    } else {
      EXPECT_FALSE(view.buttons[2].on);
      EXPECT_TRUE(view.buttons[2].enabled);
    }
    // One byte less is refused, never read as zeros.
    Old cut = o;
    cut.b.pop_back();
    EXPECT_FALSE(parse(cut, false, view)) << c.value;
  }
}

// --- The debug save.

TEST(DebugSave, SavedThenLoadedRestoresAndWithoutTheFileNothingChanges) {
  // The documents folder of this program follows the user's data folder,
  // as the shell sets it at start-up.
  const char* previous = std::getenv("XDG_DATA_HOME");
  const std::string saved = previous ? previous : "";
  const Rv::String documents = getDocumentPath();
  const std::string data = rvtest::testTempDir();
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  setUpDocumentPath();
  const std::string path = str(VTTable::DebugSavePath());
  ASSERT_EQ(path.rfind(data, 0), 0u) << path;
  ASSERT_EQ(path.substr(path.size() - 11), "/DEBUG.SAVE");
  const std::string folder = path.substr(0, path.size() - 11);
  std::string output;
  ASSERT_EQ(rvtest::runCommand("mkdir -p " + rvtest::shellQuote(folder), output), 0);
  TableRig rig(Singletons(), -1);
  ASSERT_FALSE(rig.table->LoadFailed());
  dressGame(*rig.table);
  const std::vector<u8> before = save(*rig.table, false);
  // No file yet: nothing happens.
  EXPECT_FALSE(rig.table->DebugLoad());
  EXPECT_EQ(save(*rig.table, false), before);

  ASSERT_TRUE(rig.table->DebugSave());
  const std::string file = rvtest::readFile(folder + "/DEBUG.SAVE");
  EXPECT_EQ(file.size(), before.size() + 32);
  rig.table->SetOSBState(0, false, false, 0, Rv::PureString(""), Rv::PureString(""));
  rig.table->m_MetaValue2 = 0;
  ASSERT_TRUE(rig.table->DebugLoad());
  EXPECT_EQ(save(*rig.table, false), before);

  // A cut file is refused whole and the game stays.
  rvtest::writeFile(folder + "/DEBUG.SAVE", file.substr(0, file.size() - 3));
  rig.table->m_MetaValue2 = 4;
  const std::vector<u8> running = save(*rig.table, false);
  EXPECT_FALSE(rig.table->DebugLoad());
  EXPECT_EQ(save(*rig.table, false), running);
  if (previous) {
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
  setDocumentPath(documents);
}

// --- The permanent-storage commit.

TEST(PermanentCommit, EachCommitReplacesTheBufferWithAFreshWholeOne) {
  TableRig rig;
  ASSERT_FALSE(rig.table->LoadFailed());
  rig.table->CommitPermanent();
  RCOReference<DataBuffer> first = rig.table->PermanentBuffer();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->IsFilled());
  rig.table->CommitPermanent();
  RCOReference<DataBuffer> second = rig.table->PermanentBuffer();
  ASSERT_TRUE(second);
  EXPECT_NE(first.operator->(), second.operator->());
  EXPECT_TRUE(second->IsFilled());
  ASSERT_EQ(first->GetSize(), second->GetSize());
  EXPECT_EQ(0, std::memcmp(first->GetData(), second->GetData(), second->GetSize()));
}

TEST(PermanentCommit, TheCommitIsTheProfileNodesBufferAndTheNextTableReadsIt) {
  sTableNodeBase* node = userProfile.m_TablesSection.GetNode(11);
  ASSERT_NE(node, nullptr);
  node->Reset();
  RCOReference<DataBuffer> committed;
  {
    TableRig rig(Singletons(), 0, false);
    rig.info.contextId = 11;
    rig.initialize();
    ASSERT_FALSE(rig.table->LoadFailed());
    rig.table->CommitPermanent();
    committed = rig.table->PermanentBuffer();
    ASSERT_TRUE(committed);
    EXPECT_EQ(node->m_StoredData.operator->(), committed.operator->());
    EXPECT_TRUE(userProfile.IsWritePending());
  }
  // A table of the same context id starts from the node's buffer.
  TableRig rig(Singletons(), 0, false);
  rig.info.contextId = 11;
  rig.initialize();
  ASSERT_FALSE(rig.table->LoadFailed());
  ASSERT_TRUE(rig.table->PermanentBuffer());
  ASSERT_EQ(rig.table->PermanentBuffer()->GetSize(), committed->GetSize());
  EXPECT_EQ(0, std::memcmp(rig.table->PermanentBuffer()->GetData(), committed->GetData(), committed->GetSize()));
  node->Reset();
}

// The restore tells the buttons' GUI every button and the flow object the
// game type: the players of a hot-seat game, else the game mode.
class RecordingOSB : public OSBInterface {
 public:
  void SetOSBComponentState(VTEngine*, OSBComponent component, const OSBState& b) override {
    calls.push_back(std::to_string(component) + ":" + std::to_string(b.position));
  }
  std::vector<std::string> calls;
};

TEST(StoredStateRoundTrip, ARestoreTellsTheButtonsGuiAndTheFlowObject) {
  struct Case {
    ORVMultiplayerMode mode;
    s32 type;
  };
  for (const Case c : {Case{3, 3}, Case{-1, -1}, Case{0, 0}}) {
    TableRig rig(Singletons(), c.mode);
    ASSERT_FALSE(rig.table->LoadFailed());
    dressGame(*rig.table);
    const std::vector<u8> saved = save(*rig.table, false);
    RecordingOSB gui;
    rig.host.RegisterComponentInterface(&gui);
    ASSERT_TRUE(restore(*rig.table, saved, false));
    EXPECT_EQ(gui.calls, (std::vector<std::string>{"0:5", "1:0", "2:0", "3:63", "4:0"})) << c.mode;
    EXPECT_EQ(rig.env.flowGameTypes, std::vector<s32>{c.type}) << c.mode;
  }
}

TEST(StoredStateRoundTrip, SuspendAndResumeCarryTheDigest) {
  TableRig rig;
  ASSERT_FALSE(rig.table->LoadFailed());
  // No running game: nothing to keep.
  EXPECT_FALSE(rig.table->SuspendState());
  rig.table->GetHost()->gameBegin_(true);
  ASSERT_TRUE(rig.table->GetHost()->gameRunning());
  dressGame(*rig.table);
  RCOReference<DataBuffer> kept = rig.table->SuspendState();
  ASSERT_TRUE(kept);
  const std::vector<u8> hashed = save(*rig.table, true);
  ASSERT_EQ(kept->GetSize(), hashed.size());
  EXPECT_EQ(0, std::memcmp(kept->GetData(), hashed.data(), hashed.size()));
  const std::vector<u8> before = save(*rig.table, false);
  rig.table->m_MetaValue2 = 0;
  ASSERT_TRUE(rig.table->ResumeState(*kept));
  EXPECT_EQ(save(*rig.table, false), before);
  // Another schema's digest is refused, the game as it was.
  kept->GetData()[0] ^= 0x55;
  rig.table->m_MetaValue2 = 3;
  const std::vector<u8> running = save(*rig.table, false);
  EXPECT_FALSE(rig.table->ResumeState(*kept));
  EXPECT_EQ(save(*rig.table, false), running);
}

TEST(StoredStateLegacy, AVersion6SaveRestoresIntoTheTable) {
  TableRig rig;
  ASSERT_FALSE(rig.table->LoadFailed());
  for (int i = 0; i < 5; ++i) rig.frame();
  // The host's stream has not changed since version 5: this table's own.
  const std::vector<u8> current = save(*rig.table, false);
  StoredState::View view;
  ASSERT_TRUE(StoredState::ParseStoredState(current.data(), u32(current.size()), false, schema, 0, 1, view));
  Old o;
  o.u32_(6);
  o.u32_(view.tableLength);
  o.bytes(std::vector<u8>(view.table, view.table + view.tableLength));
  o.f32_(7.5f);
  // The ball manager's section of this save in the older form: one more
  // byte behind the players and the player.
  const u8* section = current.data() + view.ballManagerOffset;
  o.bytes({section[0], section[1], 0});
  size_t at = 2;
  for (int k = 0; k < 4; ++k) {
    const u32 n = u32(section[at + 8]) | u32(section[at + 9]) << 8 | u32(section[at + 10]) << 16 |
                  u32(section[at + 11]) << 24;
    o.bytes(std::vector<u8>(section + at, section + at + 12 + n));
    at += 12 + n;
  }
  o.u8_(0);  // single game, one player
  o.u8_(1);
  o.bytes(std::vector<u8>(13, 0));
  for (int k = 0; k < 5; ++k) o.u8_(static_cast<u8>((k % 2 ? 0x80 : 0) | (10 + k)));
  rig.table->m_MetaFloat = 4.0f;
  ASSERT_TRUE(restore(*rig.table, o.b, false));
  EXPECT_EQ(rig.table->GetTotalTime(), 7.5f);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(rig.table->GetOSBState(k).on, k % 2 == 1) << k;
    EXPECT_EQ(rig.table->GetOSBState(k).position, 10 + k) << k;
    EXPECT_TRUE(rig.table->GetOSBState(k).texture.isEmpty()) << k;
  }
  // No meta fields before version 16: the running ones stay.
  EXPECT_EQ(rig.table->m_MetaFloat, 4.0f);
  EXPECT_TRUE(rig.table->IsStarted());
}

}  // namespace
