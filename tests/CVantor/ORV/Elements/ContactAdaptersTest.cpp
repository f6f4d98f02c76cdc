// The contact adapters: each turns one ball contact into the plain value
// the table's logic takes, or fans it out.
#include "Elements/ContactAdapters.h"

#include "support/BodyDoubles.h"
#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "ContactLog": slots "first" and "second" that log which got a contact
// and what it held.
class ContactLog : public VTTarget {
  VT_TARGET(ContactLog, VTTarget)
  struct Entry {
    std::string slot;
    Physics::Ball* ball;
    f32 velocity;
  };
  void Onfirst(const Physics::Contact& c) { entries.push_back({"first", c.ball, c.normalSpeed}); }
  void Onsecond(const Physics::Contact& c) { entries.push_back({"second", c.ball, c.normalSpeed}); }
  // Both slots append to this one list, so the order of entries is the order in which the slots
  // were called.
  std::vector<Entry> entries;
};

}  // namespace

// The class name must match the one in the skeleton's class list, and the slot names those in the
// `connect` lines of AdapterTable.
VT_REGISTER(ContactLog, "ContactLog") {
  r.Slot("first", &Self::Onfirst);
  r.Slot("second", &Self::Onsecond);
}

namespace {

// Three balls numbered 0 to 2, one adapter of each class, a probe for the
// float values and a ContactLog on the replicator's first and third
// signals. Every adapter's signals are recorded.
struct AdapterTable {
  // Builds the skeleton text, parses it, then attaches the recorder and its watches before
  // `initialize` runs.
  AdapterTable() {
    t.addBallModel("steel", {});
    std::string lines;
    for (int i = 0; i < 3; ++i) {
      const std::string n = std::to_string(i);
      lines += "b" + n + " = obj(0, \"Ball " + n + "\")\nb" + n + ".index = " + n + "\nb" + n +
               ".Geometry = \"steel\"\n";
    }
    const char* adapters[] = {"void", "int", "float", "string", "idx", "velocity", "depth", "rep"};
    // The first argument of `obj` is a position in the class list given to `makeSkeleton`. "Ball"
    // takes 0, so adapter i uses i + 1: "void" is 1 and "rep" is 8. A change to the order of
    // either list has to be made in both.
    for (int i = 0; i < 8; ++i) {
      lines += std::string(adapters[i]) + " = obj(" + std::to_string(i + 1) + ", \"" + adapters[i] + "\")\n";
    }
    lines += "p = obj(9, \"probe\")\nlog = obj(10, \"log\")\n";
    lines += "depth.connect(\"depth\", p, \"float\")\nvelocity.connect(\"velocity\", p, \"float\")\n";
    // Signal3 is connected before Signal1 on purpose: a replicator that delivered in order of
    // connection would log "second" first.
    lines += "rep.connect(\"Signal3\", log, \"second\")\nrep.connect(\"Signal1\", log, \"first\")\n";
    EXPECT_TRUE(t.parse(rvtest::makeSkeleton({"Ball", "Cast_Contact_VOID", "Cast_Contact_INT", "Cast_Contact_FLOAT",
                                              "Cast_Contact_STRING", "Contact2BallIdx", "Contact2Velocity",
                                              "Contact2Depth", "ReplicatorContact", "BallProbe", "ContactLog"},
                                             lines)));
    recorder = rvtest::SignalRecorder::Add(t);
    // Only these five are watched. The results of "velocity" and "depth" are read from the probe,
    // those of "rep" from the log.
    for (const char* a : {"void", "int", "float", "string", "idx"}) recorder->Watch(t.object<VTTarget>(a));
    t.initialize();
  }

  // The distance is passed squared, so a caller wanting distance d gives d * d.
  Physics::Contact contact(Physics::Ball* ball, f32 velocity = 0.0f, f32 squaredDistance = 0.0f) {
    Physics::Contact c;
    c.ball = ball;
    c.normalSpeed = velocity;
    c.squaredDistance = squaredDistance;
    return c;
  }
  // Calls the adapter's slot directly, so no physics step is needed to produce a contact.
  void send(const char* adapter, const char* slot, const Physics::Contact& c) {
    rvtest::TestTable::call(t.object<VTTarget>(adapter), slot, c);
  }

  rvtest::TestTable t;
  rvtest::SignalRecorder* recorder = nullptr;
};

TEST(ContactAdapters, TheBallNumberIsTheBallsPlaceInTheTablesList) {
  AdapterTable a;
  // A ball outside the table's list, which must give -1 just as a null ball does.
  Physics::Ball stranger;
  struct Case {
    Physics::Ball* ball;
    bool emptyEntryBefore;
    std::string expected;
  };
  const Case cases[] = {
      {a.t.physicsBall(0), false, "(0)"},
      {a.t.physicsBall(2), false, "(2)"},
      {&stranger, false, "(-1)"},
      {nullptr, false, "(-1)"},
      {a.t.physicsBall(2), true, "(2)"},  // entry 1 empty
  };
  for (const Case& c : cases) {
    // Entry 1 is put back before the check, so the next case starts from the full list. With it
    // empty, the search must pass over the gap and still count it: ball 2 stays 2, not 1.
    VTBall* saved = a.t.GetBalls()[1];
    if (c.emptyEntryBefore) a.t.GetBalls()[1] = nullptr;
    a.send("int", "cast", a.contact(c.ball));
    a.send("idx", "contact", a.contact(c.ball));
    a.t.GetBalls()[1] = saved;
    EXPECT_EQ(a.recorder->Take(), (std::vector<std::string>{"int.signal" + c.expected, "idx.ballIdx" + c.expected}));
  }
}

TEST(ContactAdapters, TheTextHoldsTheVelocityWithSixDecimalsAsCPrintsIt) {
  AdapterTable a;
  // Python's 'v: %.6f' % x for each float.
  const std::pair<f32, const char*> cases[] = {{0.0f, "v: 0.000000"},
                                               {1.5f, "v: 1.500000"},
                                               {-2.25f, "v: -2.250000"},
                                               {1e-7f, "v: 0.000000"},
                                               {1e9f, "v: 1000000000.000000"}};
  // 1e-7 rounds to zero at six decimals, while 1e9 is exactly representable as a float and so
  // prints without stray digits.
  for (const auto& [velocity, text] : cases) {
    a.send("string", "cast", a.contact(a.t.physicsBall(0), velocity));
    EXPECT_EQ(a.recorder->Take(), std::vector<std::string>{std::string("string.signal(\"") + text + "\")"});
  }
}

TEST(ContactAdapters, VelocityAndDepthComeFromTheContact) {
  AdapterTable a;
  Physics::Ball* ball = a.t.physicsBall(1);
  // The expected depths rest on this radius: 0.0135 - 0.0125 = 0.001, and 0.0135 - 0.0145 =
  // -0.001, so depth is signed and not clamped at zero.
  ASSERT_FLOAT_EQ(ball->m_radius, 0.0135f);
  a.send("velocity", "contact", a.contact(ball, -2.25f));
  a.send("depth", "contact", a.contact(ball, 0.0f, 0.0125f * 0.0125f));
  a.send("depth", "contact", a.contact(ball, 0.0f, 0.0145f * 0.0145f));  // centre beyond the radius
  // The probe receives both adapters' values in one list, in the order sent: the velocity, then
  // the two depths.
  const auto& floats = a.t.object<rvtest::BallProbe>("probe")->floats;
  ASSERT_EQ(floats.size(), 3u);
  // The velocity is passed through unchanged and compares exactly; the depths go through a square
  // and a root, hence the tolerance.
  EXPECT_EQ(floats[0], -2.25f);
  EXPECT_NEAR(floats[1], 0.001f, 1e-6f);
  EXPECT_NEAR(floats[2], -0.001f, 1e-6f);
  a.send("float", "cast", a.contact(ball, 1.5f));
  // The recorder holds this signal alone, since "velocity" and "depth" are not watched.
  EXPECT_EQ(a.recorder->Take(), std::vector<std::string>{"float.signal(1.500)"});
}

TEST(ContactAdapters, VoidEmitsOncePerContact) {
  AdapterTable a;
  // The same ball and speed three times over: repeated contacts must not be merged.
  for (int i = 0; i < 3; ++i) a.send("void", "cast", a.contact(a.t.physicsBall(0), 5.0f));
  EXPECT_EQ(a.recorder->Take(), (std::vector<std::string>{"void.signal", "void.signal", "void.signal"}));
}

TEST(ContactAdapters, TheReplicatorDeliversTheSameContactInSignalOrder) {
  AdapterTable a;
  ReplicatorContact* rep = a.t.object<ReplicatorContact>("rep");
  // Checked first because the last index used below is 31; indices start at 0 and signal names at
  // 1.
  ASSERT_EQ(rep->GetSignalCount(), 32);
  EXPECT_EQ(rvtest::toString(rep->GetSignal(0).name), "Signal1");
  EXPECT_EQ(rvtest::toString(rep->GetSignal(31).name), "Signal32");
  a.send("rep", "input", a.contact(a.t.physicsBall(2), 0.75f));
  const auto& entries = a.t.object<ContactLog>("log")->entries;
  // One input gives two entries, as only two of the signals are connected.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].slot, "first");
  EXPECT_EQ(entries[1].slot, "second");
  for (const auto& e : entries) {
    EXPECT_EQ(e.ball, a.t.physicsBall(2));
    EXPECT_EQ(e.velocity, 0.75f);
  }
}

}  // namespace
