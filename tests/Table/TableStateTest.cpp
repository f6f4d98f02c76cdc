#include "Table/Light.h"
#include "Table/PlayTable.h"
#include "Table/Rozir.h"

#include "ElementFixtures.h"
#include "TableFixtures.h"

#include "support/Command.h"
#include "support/TableHostDoubles.h"
#include "support/TableStateDoubles.h"
#include "support/TestStreams.h"

#include "rv/LoadRepository.h"
#include "rv/MemoryInputStream.h"
#include "rv/UploadRepository.h"
#include "rv/scene/Renderable.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/scene/Space.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Table::AnimationPlayer;

const char* kStateModel = R"(
material m raw 0x5FF0 data 07000000
node root {
  node ident {
  }
  node zero {
    matrix 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
    hidden
  }
  node arm {
    translate 0.5 0 0
  }
  node cam {
  }
  node toy_00 {
    mesh floor.obj
  }
  node floor {
    mesh floor.obj
    collision floor.obj material 2
  }
}
)";

// A playing table with two players on one node, a lamp under a controller,
// and the marked neighbour states.
struct StateTable {
  rvtest::RecordingTableEnvironment env;
  TableInfo info;
  Table::PlayTable table{&info, env};
  Rv::LoadRepository loads;
  rvtest::MarkedStateParts parts;
  Rv::EffectMaterial material;
  Table::Light1 lamp;
  Table::SimpleLightController controller;
  Rv::SharedPointer<Rv::EffectMaterial> toyMaterial{new Rv::EffectMaterial};
  Table::Rozir toy;
  AnimationPlayer* a = nullptr;
  AnimationPlayer* b = nullptr;

  StateTable() {
    table.addToLoadRepository(loads, "table.rvm", "score.rvm", "gui/");
    a = table.addAnimationPlayer("a");
    b = table.addAnimationPlayer("b");
    EXPECT_TRUE(rvtest::loadModel(table.playfield(), rvtest::modelBytes(kStateModel, {{"floor.obj", rvtest::kFloorObj}})));
    EXPECT_TRUE(rvtest::loadAnimation(a->animation(), rvtest::frameAnimationBytes(20.0f, {{10, 40}}, "arm")));
    EXPECT_TRUE(rvtest::loadAnimation(b->animation(), rvtest::frameAnimationBytes(20.0f, {{0, 90}}, "arm", 1000.0f)));
    Rv::EffectMaterial::Parameter p;
    p.name = Rv::IString("amount");
    material.parameters.add(p);
    lamp.setMaterial(material);
    controller.lights.add(&lamp);
    controller.initialize();
    table.add(lamp);
    table.add(controller);
    p.name = Rv::IString("textureSampler");
    p.type = Rv::EffectMaterial::kTexture;
    toyMaterial->parameters.add(p);
    table.playfield().findSpaceByName("toy_00")->renderable()->surface(0)->setMaterial(*toyMaterial);
    table.add(toy);
    toy.addGeometry("toy", 1, 0.0f, 10.0f, true);
    for (const char* frame : {"state_f0.rvt", "state_f1.rvt", "state_f2.rvt"}) toy.addForeground(frame);
    table.setStateParts(&parts);
    parts.sounds = {"intro", "theme"};
    // The table binds its toys.
    table.initialize();
    EXPECT_FALSE(table.loadFailed()) << table.loadFailure().data();
  }
  float arm() { return rvtest::shownFrame(table.playfield(), "arm"); }
  void frame(float dt) {
    bool stepped = false, frozen = false;
    table.Table::Table::process(dt, false, stepped, frozen);
  }
  std::string state() {
    rvtest::StringOutputStream out;
    table.getState(out);
    return out.text();
  }
  bool load(const std::string& bytes, s32 version = Table::kTableStateVersion) {
    Rv::MemoryInputStream in(bytes.data(), s32(bytes.size()));
    return table.loadState(in, version);
  }
};

// The layout as a reader outside the game sees it: nodes, the physics
// (skipped by its length), players, the lamp and the controller, the
// dot-matrix marks, music, picture-in-picture, competition, game fields.
const char* kDecoder = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
nodes, physics, players = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
at = 0
def take(fmt):
    global at
    v = struct.unpack_from(fmt, data, at)
    at += struct.calcsize(fmt)
    return v
for i in range(nodes):
    (mask,) = take('<H')
    floats = [take('<f')[0] for k in range(12) if mask & (1 << k)]
    print('node %04x %s' % (mask, ' '.join('%g' % f for f in floats)))
at += physics
(n,) = take('>I')
print('players %d' % n)
for i in range(n):
    (index, playing) = take('>IB')
    f = take('>fffff')
    clips = take('>ii')
    (pos,) = take('>f')
    print('player %d %d %s %d %d %g' % (index, playing, ' '.join('%g' % x for x in f), clips[0], clips[1], pos))
(power,) = take('>f')
(on,) = take('B')
print('lamp %g controller %d' % (power, on))
(visible, frame, time, playing, bgTime, fgTime, looped, bgFrame, bgT) = take('>iifBffBif')
print('toy %d %d %g %d %g %g %d %d %g' % (visible, frame, time, playing, bgTime, fgTime, looped, bgFrame, bgT))
print('dmd %s' % data[at:at + 3].hex()); at += 3
(length,) = take('B'); print('music "%s"' % data[at:at + length].decode()); at += length
(pip,) = take('B')
(length,) = take('B'); print('pip %d "%s"' % (pip, data[at:at + length].decode())); at += length
print('competition %s' % data[at:at + 3].hex()); at += 3
print('game %d %d %d %d %d %d' % take('<BqiiBB'))
print('left %d' % (len(data) - at))
)";

std::string decode(StateTable& t, const std::string& bytes) {
  rvtest::StringOutputStream physics;
  t.table.scene().saveState(physics);
  const std::string path = rvtest::testTempDir() + "/state.bin";
  rvtest::writeFile(path, bytes);
  std::string program = std::string("import sys\nsys.argv = ['x', ") + "'" + path + "', '" +
                        std::to_string(t.table.playfield().spaces().count()) + "', '" +
                        std::to_string(physics.text().size()) + "', '0']\n" + kDecoder;
  return rvtest::runPython(program);
}

TEST(TableState, StreamLayoutReadByAnOutsideDecoder) {
  StateTable t;
  t.controller.setOff();
  t.table.changeMusic(1);
  ASSERT_TRUE(t.table.setPipCamera("cam"));
  t.table.setNBalls(3);
  // No player moved since the reset: the player section is 00 00 00 00.
  const std::string out = decode(t, t.state());
  EXPECT_EQ(out,
            "node 1111 1 1 1\n"        // root: identity, visible
            "node 1111 1 1 1\n"        // ident
            "node 0000 \n"             // a zero matrix, hidden
            "node 1311 1 1 1 0.5\n"    // translated
            "node 1111 1 1 1\n"       // cam
            "node 0111 1 1 1\n"       // the toy's node, hidden until shown
            "node 1111 1 1 1\n"       // floor
            "players 0\n"
            "lamp 0 controller 0\n"    // off: one byte
            "toy -1 0 0 0 0 0.1 1 0 0\n"
            "dmd 442111\n"
            "music \"theme\"\n"
            "pip 1 \"cam\"\n"
            "competition 432122\n"
            "game 0 0 3 -1 0 0\n"
            "left 0\n");

  // Moved players follow by time stamp: b then a.
  t.b->playClip(0);
  t.a->playClip(0);
  const std::string bytes = t.state();
  rvtest::StringOutputStream physics;
  t.table.scene().saveState(physics);
  size_t at = 0;
  for (Rv::Fp::Space* node : t.table.playfield().spaces()) {
    const u16 mask = u16(u8(bytes[at]) | u8(bytes[at + 1]) << 8);
    at += 2 + 4 * size_t(std::popcount(u16(mask & 0xFFF)));
    (void)node;
  }
  at += physics.text().size();
  EXPECT_EQ(bytes.substr(at, 4), std::string("\0\0\0\2", 4));
  EXPECT_EQ(bytes.substr(at + 4, 4), std::string("\0\0\0\1", 4));                       // b first
  EXPECT_EQ(bytes.substr(at + 8 + AnimationPlayer::kStateBytes, 4), std::string("\0\0\0\0", 4));  // then a
}

TEST(TableState, VersionTwoHasNoViewOrCompetitionAndKeepsThem) {
  StateTable t;
  t.table.setNBalls(2);
  const std::string full = t.state();
  // Sections 8 to 10 (mode, empty camera name, 3 competition bytes) sit
  // before the 19 bytes of the game's fields.
  const size_t tail = 19, view = 1 + 1 + 3;
  const std::string v2 = full.substr(0, full.size() - tail - view) + full.substr(full.size() - tail);

  StateTable u;
  ASSERT_TRUE(u.table.setPipCamera("cam"));
  u.parts.competition = 0x77;
  ASSERT_TRUE(u.load(v2, 2));
  EXPECT_EQ(u.table.pipCameraMode(), 1);
  EXPECT_EQ(u.table.pipCamera(), u.table.playfield().findSpaceByName("cam"));
  EXPECT_EQ(u.parts.competitionLoads, 0);
  EXPECT_EQ(u.parts.competition, 0x77);
  EXPECT_EQ(u.table.balls(), 2);
  EXPECT_EQ(u.table.countdown(), Table::Table::kCountdownFrames);
}

TEST(TableState, HiddenNodesAndTheLastChangedPlayerComeBack) {
  StateTable t;
  t.table.playfield().findSpaceByName("ident")->setVisible(false);
  t.b->playClip(0);
  t.a->playClip(0);  // a moves after b: a's pose is on screen
  EXPECT_NEAR(t.arm(), 10.0f, 1e-3f);
  const std::string bytes = t.state();

  StateTable u;
  u.b->playClip(0);
  EXPECT_GT(u.arm(), 999.0f);
  ASSERT_TRUE(u.load(bytes));
  EXPECT_FALSE(u.table.playfield().findSpaceByName("ident")->isVisible());
  EXPECT_TRUE(u.table.playfield().findSpaceByName("arm")->isVisible());
  EXPECT_NEAR(u.arm(), 10.0f, 1e-3f);
  EXPECT_EQ(u.state(), bytes);
}

TEST(TableState, APartialResetKeepsTheOrderOfThePlayersLastMoves) {
  // a moves for some frames, the table is reset in part (the players keep
  // their poses and stamps), then b moves: b's pose is on screen, and it is
  // after a load too.
  StateTable t;
  t.a->playClip(0);
  for (s32 f = 0; f < 5; ++f) t.frame(1.0f / 60.0f);
  t.table.reset(false);
  t.b->playClip(0);
  ASSERT_GT(t.arm(), 999.0f);
  EXPECT_GT(t.b->timeStamp(), t.a->timeStamp());
  const std::string saved = t.state();
  // A move after the save: the order the game never saved has then.
  t.a->playClip(0);
  const std::string after = t.state();
  StateTable u;
  ASSERT_TRUE(u.load(saved));
  EXPECT_GT(u.arm(), 999.0f);
  u.a->playClip(0);
  EXPECT_EQ(u.state(), after);
}

TEST(TableState, AnotherTablesResetOrLoadLeavesThePlayersOrderAlone) {
  // Two tables played side by side: a moves on one table, the other
  // table is reset and loads a state, then b moves on the first. b's move
  // is still the later one there, and its pose wins after a load.
  StateTable t;
  t.a->playClip(0);
  for (s32 f = 0; f < 5; ++f) t.frame(1.0f / 60.0f);
  StateTable other;
  const std::string fresh = other.state();
  other.table.reset(true);
  ASSERT_TRUE(other.load(fresh));
  t.b->playClip(0);
  ASSERT_GT(t.arm(), 999.0f);
  EXPECT_GT(t.b->timeStamp(), t.a->timeStamp());
  StateTable u;
  ASSERT_TRUE(u.load(t.state()));
  EXPECT_GT(u.arm(), 999.0f);
}

TEST(TableState, SavedMidPlayRunsTheSameNextFrames) {
  StateTable t;
  t.controller.setRunningLight_idx(0.05f, 0.07f, -1, true, 0.0f, true);
  t.lamp.setFadeRates(12.0f, 9.0f);
  t.a->playClip(0, 0.2f);
  t.a->setLoop(0.8f, 1.6f);
  t.toy.setVisibleGeometry(0);
  t.toy.play(0);
  for (s32 f = 0; f < 17; ++f) t.frame(1.0f / 60.0f);
  const std::string saved = t.state();
  StateTable u;
  u.lamp.setFadeRates(12.0f, 9.0f);  // configuration, not state
  ASSERT_TRUE(u.load(saved));
  for (s32 f = 0; f < 100; ++f) {
    t.frame(1.0f / 60.0f);
    u.frame(1.0f / 60.0f);
    ASSERT_EQ(t.state(), u.state()) << "frame " << f;
  }
}

TEST(TableState, BadStreamsAreRefusedAndLeaveTheTableAsItWas) {
  StateTable t;
  t.a->playClip(0);
  t.frame(0.1f);
  const std::string good = t.state();

  StateTable u;
  u.b->playClip(0);
  u.frame(0.05f);
  u.table.playfield().findSpaceByName("ident")->setVisible(false);
  const std::string before = u.state();
  // Cut anywhere: refused. A player index beyond the players, a camera the
  // playfield does not have: refused.
  for (size_t cut : {size_t(0), size_t(1), good.size() / 2, good.size() - 1}) {
    EXPECT_FALSE(u.load(good.substr(0, cut))) << cut;
    EXPECT_EQ(u.state(), before) << cut;
  }
  StateTable w;
  w.a->playClip(0);
  std::string badPlayer = w.state();
  rvtest::StringOutputStream physics;
  w.table.scene().saveState(physics);
  size_t at = 0;
  for (s32 i = 0; i < w.table.playfield().spaces().count(); ++i) {
    const u16 mask = u16(u8(badPlayer[at]) | u8(badPlayer[at + 1]) << 8);
    at += 2 + 4 * size_t(std::popcount(u16(mask & 0xFFF)));
  }
  at += physics.text().size() + 4;
  badPlayer[at + 3] = 2;  // player 2 of two
  EXPECT_FALSE(u.load(badPlayer));
  EXPECT_EQ(u.state(), before);

  ASSERT_TRUE(w.table.setPipCamera("cam"));
  std::string badCamera = w.state();
  const size_t name = badCamera.find("cam");
  ASSERT_NE(name, std::string::npos);
  badCamera[name] = 'x';
  EXPECT_FALSE(u.load(badCamera));
  EXPECT_EQ(u.state(), before);
  EXPECT_TRUE(u.load(good));
}

TEST(TableState, AStreamReadWithoutItsRecordsIsRefusedAndTheTablesOwnStateComesBackWhole) {
  // An older stream: written without the display's and the competitions'
  // records (each a tagged three-byte mark here), another picture mode.
  StateTable t;
  t.a->playClip(0);
  t.frame(0.1f);
  t.table.setPipMode(2);
  std::string older = t.state();
  for (const char* mark : {"D!\x11", "C!\x22"}) {
    const size_t at = older.find(mark, 0, 3);
    ASSERT_NE(at, std::string::npos) << mark;
    older.erase(at, 3);
  }

  StateTable u;
  u.b->playClip(0);
  u.frame(0.05f);
  u.parts.dotMatrix = 0x33;
  u.parts.competition = 0x44;
  const std::string before = u.state();
  u.parts.dotMatrixStored = false;
  u.parts.competitionStored = false;
  // Whole, it loads; cut short, it is refused after its picture mode was
  // read, and the table's own state, which holds both records, comes back
  // with both read.
  StateTable w;
  w.parts.dotMatrixStored = false;
  w.parts.competitionStored = false;
  EXPECT_TRUE(w.load(older));
  EXPECT_EQ(w.table.pipCameraMode(), 2);
  EXPECT_FALSE(u.load(older.substr(0, older.size() - 1)));
  EXPECT_FALSE(u.parts.readingOwn);
  EXPECT_EQ(u.table.pipCameraMode(), 0);
  EXPECT_EQ(u.parts.dotMatrix, 0x33);
  EXPECT_EQ(u.parts.competition, 0x44);
  u.parts.dotMatrixStored = true;
  u.parts.competitionStored = true;
  EXPECT_EQ(u.state(), before);
}

}  // namespace
