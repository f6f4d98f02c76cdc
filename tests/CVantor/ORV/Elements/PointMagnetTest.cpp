// Point magnets under their game mode: switching on and off around the
// owner's pauses, the strength and ball bits, the tilt, resets, the
// save-version gates, and the objects a table refuses at load.
#include "Elements/PointMagnet.h"

#include "Engine/VTResourceOwner.h"

#include "support/FakeGameMode.h"
#include "support/LoadErrors.h"
#include "support/TableDoubles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// The magnet "pm" on the node "pole" and its interface "pi", owned by the
// game mode "A".
const char* const kMagnet =
    "pm = obj(0, \"pm\")\n"
    "pm.geometry = \"pole\"\n"
    "pi = obj(1, \"pi\")\n"
    "pi.Resource = pm\n";

// Parses the skeleton, hands "pi" to the game mode, runs the hook and then initializes. The order
// matters: a table whose interface has no owner is refused at initialization.
struct Rig {
  explicit Rig(const std::string& lines = kMagnet, const std::function<void(Rig&)>& before = nullptr,
               bool initialize = true) {
    // "pm.geometry" is looked up among the table's nodes, so "pole" has to exist before the table
    // is initialized.
    t.addNode("pole", Rv::Point3_float(0.0f, 0.0f, 0.2f));
    // The order of the class names gives the numbers used in the lines: obj(0, ...) is a
    // PointMagnet, obj(1, ...) its interface.
    EXPECT_TRUE(t.parse(rvtest::makeSkeleton({"PointMagnet", "PointMagnetInterface"}, lines)));
    A = std::make_unique<rvtest::FakeGameMode>(t, "A", 10);
    // The skeleton lines set no "Owner", so it is written straight into the property's storage.
    // Lines that declare no "pi" skip this.
    if (VTTarget* o = t.object<VTTarget>("pi")) {
      *static_cast<VTResourceOwnerBase**>(o->GetPropertyPointer(u32(o->FindProperty(Rv::PureString("Owner"))))) =
          A->owner();
    }
    // Runs after the owner is set, so a hook can take it away again, and before initialization
    // checks it.
    if (before) before(*this);
    // With false the test calls initialize() itself and can catch the refusal.
    if (initialize) t.initialize();
  }
  VTPointMagnet* pm() { return t.object<VTPointMagnet>("pm"); }
  PointMagnetInterface* pi() { return t.object<PointMagnetInterface>("pi"); }
  Physics::PointMagnet& record() { return *pm()->GetRecord(); }
  void call(const char* slot) { rvtest::TestTable::call(pi(), slot); }
  template <class T>
  void call(const char* slot, const T& value) {
    rvtest::TestTable::call(pi(), slot, value);
  }
  // "<record strength>/<mask in hex>/<State>".
  std::string magnet() {
    char text[64];
    // "1/ff/0" reads: record strength 1, balls 0 to 7 in the mask, "State" false. The record and
    // "State" can disagree, which is what many of the tests look at.
    std::snprintf(text, sizeof text, "%g/%x/%d", double(record().m_strength), record().m_ballMask, int(*pi()->GetState()));
    return text;
  }

  // Declared before the game mode, which is built on it, so the mode is destroyed first.
  rvtest::ElementTable t;
  std::unique_ptr<rvtest::FakeGameMode> A;
};

TEST(PointMagnet, BuiltOffAndSwitchedOnWithTheDefaults) {
  Rig rig;
  EXPECT_EQ(rig.record().m_node, rig.t.node("pole"));
  EXPECT_EQ(rig.record().m_positionFactor, 0.5f);
  // The mask starts with all bits set; the interface's own bits, ff by default, reach the record
  // at the first switch on.
  EXPECT_EQ(rig.magnet(), "0/ffffffff/0");
  EXPECT_EQ(rig.pm()->GetState(), 0);
  // The record is in the scene while the magnet is off: off means strength 0, not a missing
  // record.
  ASSERT_EQ(rig.t.scene().pointMagnets().count(), 1);
  rig.A->start();
  rig.call("on");
  EXPECT_EQ(rig.magnet(), "1/ff/1");  // balls 0 to 7
  EXPECT_EQ(rig.pm()->GetState(), 1);
  rig.call("off");
  EXPECT_EQ(rig.magnet(), "0/ff/0");  // the mask stays
}

TEST(PointMagnet, RequestsAroundTheOwnersPause) {
  struct Case {
    const char* what;
    bool onBefore;
    const char* slot;
    const char* whilePaused;
    const char* afterContinue;
  };
  // While the owner is paused a request changes "State" alone. The record follows at the resume:
  // "off" leaves 1/ff/0 during the pause and 0/ff/0 after it.
  const Case cases[] = {
      {"on while paused", false, "on", "0/ffffffff/1", "1/ff/1"},
      {"off while paused", true, "off", "1/ff/0", "0/ff/0"},
      {"setStrength while off", false, "setStrength", "0/ffffffff/0", "0/ffffffff/0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.A->start();
    if (c.onBefore) rig.call("on");
    // A pause that does not release: the owner is marked paused first, so
    // the magnet stays as it is.
    rig.A->owner()->Pause(false);
    // This slot takes a float, the other two take no argument.
    if (std::string(c.slot) == "setStrength") {
      rig.call("setStrength", 3.0f);
    } else {
      rig.call(c.slot);
    }
    EXPECT_EQ(rig.magnet(), c.whilePaused);
    rig.A->resume();
    EXPECT_EQ(rig.magnet(), c.afterContinue);
  }
  // The stored strength counts at the next switch on.
  Rig rig;
  rig.A->start();
  rig.call("setStrength", 3.0f);
  EXPECT_EQ(rig.magnet(), "0/ffffffff/0");
  rig.call("on");
  EXPECT_EQ(rig.magnet(), "3/ff/1");
  // Releasing the resource switches it off, whatever "State" says.
  rig.A->pause();
  EXPECT_EQ(rig.magnet(), "0/ff/1");
}

TEST(PointMagnet, BallBits) {
  Rig rig;
  rig.A->start();
  rig.call("on");
  rig.call("setAttractOnBall", s64(31));
  EXPECT_LT(*rig.pi()->GetballAttractBits(), 0);  // bit 31, sign-extended
  EXPECT_EQ(rig.record().m_ballMask, 0x800000FFu);
  // Ball numbers outside 0 to 31 are ignored, so the mask below is unchanged.
  for (s64 outside : {s64(-1), s64(32), s64(1) << 40}) rig.call("setAttractOnBall", outside);
  EXPECT_EQ(rig.record().m_ballMask, 0x800000FFu);
  rig.call("unsetAttractOnBall", s64(0));
  EXPECT_EQ(rig.record().m_ballMask, 0x800000FEu);
  // Replaces the whole mask instead of adding to it, and the low 32 bits count: 2^32 + 5 gives 5.
  rig.call("setBallAttractBits", (s64(1) << 32) + 5);
  EXPECT_EQ(*rig.pi()->GetballAttractBits(), 5);
  EXPECT_EQ(rig.record().m_ballMask, 5u);
}

TEST(PointMagnet, Tilt) {
  struct Case {
    std::string lines;
    const char* tilted;
    const char* onWhileTilted;
    const char* afterTilt;
  };
  const std::string m = kMagnet;
  // Tilt acts on the record and leaves "State" at 1. With "tiltAutoDisable" false the strength
  // stays 1 throughout.
  const Case cases[] = {
      {m, "0/ff/1", "0/f/1", "0/f/1"},
      {m + "pm.tiltAutoEnable = true\n", "0/ff/1", "0/f/1", "0/f/1"},
      {m + "pm.tiltAutoDisable = false\n", "1/ff/1", "1/f/1", "1/f/1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Rig rig(c.lines);
    rig.A->start();
    rig.call("on");
    rig.pm()->TiltDisable();
    EXPECT_EQ(rig.magnet(), c.tilted);
    rig.call("setBallAttractBits", s64(15));  // the mask only
    EXPECT_EQ(rig.magnet(), c.onWhileTilted);
    // The end of the tilt does not bring the strength back, not even with "tiltAutoEnable" set.
    rig.pm()->TiltEnable();
    EXPECT_EQ(rig.magnet(), c.afterTilt);
  }
  Rig rig;
  rig.A->start();
  rig.call("on");
  rig.pm()->TiltDisable();
  EXPECT_EQ(rig.pm()->GetState(), 0);
  rig.pm()->TiltEnable();
  // "State" is still true here, yet the slot applies the strength again.
  rig.call("on");  // the next switch on brings it back
  EXPECT_EQ(rig.magnet(), "1/ff/1");
}

TEST(PointMagnet, Resets) {
  Rig rig(std::string(kMagnet) + "pi.strength = 2\npi.ballAttractBits = 3\n");
  rig.A->start();
  // Both values are set while the magnet is off and replace the skeleton's 2 and 3 at the switch
  // on.
  rig.call("setStrength", 5.0f);
  rig.call("setBallAttractBits", s64(7));
  rig.call("on");
  EXPECT_EQ(rig.magnet(), "5/7/1");
  // The element's reset switches it off even with "State" set.
  rig.pm()->Reset();
  EXPECT_EQ(rig.magnet(), "0/7/1");
  // The interface's restores the skeleton's strength and bits.
  rig.pi()->Reset();
  EXPECT_FALSE(*rig.pi()->GetState());
  EXPECT_EQ(*rig.pi()->Getstrength(), 2.0f);
  EXPECT_EQ(*rig.pi()->GetballAttractBits(), 3);
}

TEST(PointMagnet, PropertiesKeptOnlyInTheirSaveVersions) {
  auto versions = [](VTTarget* o, const char* name) {
    const VTPropertyDesc& p = o->GetProperty(u32(o->FindProperty(Rv::PureString(name))));
    return std::to_string(p.versionFrom) + ".." + std::to_string(p.versionTo);
  };
  Rig rig;
  EXPECT_EQ(versions(rig.pm(), "BallAttractBitsSave"), "12..16");
  // 4294967295 is the largest u32, so the range has no upper end in practice.
  EXPECT_EQ(versions(rig.pi(), "State"), "12..4294967295");
  EXPECT_EQ(versions(rig.pi(), "strength"), "0..4294967295");
}

TEST(PointMagnetLoad, ObjectsThatCannotWorkAreRefused) {
  struct Case {
    std::string lines;
    bool unowned;
    const char* says;
  };
  // Each case breaks one thing: the node, the "Resource" or the owner. The second still gets its
  // owner from the rig, so the message is about "Resource".
  const Case cases[] = {
      {"pm = obj(0, \"pm\")\npm.geometry = \"nowhere\"\n", false,
       "point magnet \"pm\": \"geometry\" names no node of the table model"},
      {"pm = obj(0, \"pm\")\npm.geometry = \"pole\"\npi = obj(1, \"pi\")\n", false,
       "point magnet interface \"pi\": \"Resource\" names no point magnet"},
      {kMagnet, true, "point magnet interface \"pi\": \"Owner\" names no object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    // The hook may call pi() because the unowned case is the one built on kMagnet, which declares
    // it.
    Rig rig(c.lines, [&](Rig& r) {
      if (c.unowned) r.pi()->SetOwner(nullptr);
    }, false);
    EXPECT_EQ(rvtest::refusalOf([&] { rig.t.initialize(); }), c.says);
    // A refused table leaves no record in the scene, even in the last case, where the magnet's own
    // lines are valid.
    EXPECT_EQ(rig.t.scene().pointMagnets().count(), 0);
  }
}

}  // namespace
