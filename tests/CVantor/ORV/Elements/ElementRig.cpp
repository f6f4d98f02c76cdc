/*
 * Builds a small table for the element tests and drives it frame by frame without running the
 * physics: a test stages hits and contacts by hand, and the element queues then react to them. The
 * table's vibration calls, the watched signals and the contact reports all append to one log, so a
 * test can compare their order across sources. A test builds a Rig from skeleton lines, calls
 * watch for the interfaces it wants to see, then alternates frame and take. The constructor can
 * stop before the load, for tests that expect a refusal.
 */
#include "ElementRig.h"

#include "lib/RvaWriter.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace elemtest {

VT_REGISTER(ContactLog, "ElementContactLog") { r.Slot("contact", &Self::Oncontact); }

// The number in obj() is an index into the class list that the Rig constructor passes to
// makeSkeleton: 0 is SlingShot. The nodes and "hit.rva" named here are added by that constructor
// before it parses the text.
const char* const kSling =
    "sling = obj(0, \"sling\")\n"
    "sling.geometry1 = \"sling1\"\n"
    "sling.geometry2 = \"sling2\"\n"
    "sling.Animation = \"hit.rva\"\n"
    "sling.Clipname = \"hit\"\n"
    "sling.processEnabled = true\n";

const char* const kBumper =
    "bumper = obj(2, \"bumper\")\n"
    "bumper.geometry = \"bumper\"\n"
    "bumper.Animation = \"hit.rva\"\n"
    "bumper.Clipname = \"hit\"\n"
    "bumper.processEnabled = true\n";

namespace {

// One second at rate 1, split into "hit" (0 to 0.5) and "idle" (0.5 to 1), returned as the bytes
// of the file. It serves both "hit.rva" and "spring.rva".
std::string hitAnimation() {
  RvTools::RvaAnimation a;
  a.length = 1.0f;
  a.rate = 1.0f;
  a.addClip("idle", 0.5f, 1.0f);
  a.addClip("hit", 0.0f, 0.5f);
  a.addNode(0, 0, RvTools::RvaChannel::linearFloat({{0.0f, 0.0f}, {1.0f, 1.0f}}));
  std::vector<u8> bytes;
  std::string error;
  EXPECT_TRUE(RvTools::writeRva(a, bytes, error)) << error;
  return std::string(bytes.begin(), bytes.end());
}

// A pattern with one conversion ignores b, so the same helper formats "(%.1f)" and
// "vibrate(%.1f,%.1f)".
std::string format(const char* pattern, double a, double b = 0.0) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, pattern, a, b);
  return buffer;
}

}  // namespace

void ContactLog::Oncontact(const Physics::Contact& c) {
  if (log) log->push_back(label + ".contact" + format("(%.1f)", double(c.normalSpeed)));
}

// Calls the base class first, so its behaviour is kept and the log entry is only an addition.
void Table::SetLeftVibration(f32 duration, f32 strength) {
  ElementTable::SetLeftVibration(duration, strength);
  if (log) log->push_back(format("vibrate(%.1f,%.1f)", double(duration), double(strength)));
}

Rig::Rig(const std::string& lines, const std::function<void(Rig&)>& before, bool initialize) {
  t.log = &log;
  t.addBallModel("steel", {});
  t.addToy("toy");
  EXPECT_TRUE(t.addAnimation("hit.rva", hitAnimation()));
  EXPECT_TRUE(t.addAnimation("spring.rva", hitAnimation()));
  // Passes an address only; the channel is added further down, once the node "spring" exists.
  // "hit.rva" gets no such player.
  t.physicsPlayers["spring.rva"] = &springAnimation;
  const double lo[3] = {-0.02, -0.02, -0.02}, hi[3] = {0.02, 0.02, 0.02};
  springMesh = rvtest::makeMesh(rvtest::boxTriangles(lo, hi));
  t.setNodeShape("spring", *springMesh);
  t.addNode("sling1", Rv::Point3_float(-0.2f, 0.0f, 0.3f));
  t.addNode("sling2", Rv::Point3_float(0.2f, 0.0f, 0.3f));
  t.addNode("bumper", Rv::Point3_float(0.0f, 0.0f, 0.0f));
  t.addNode("bumper2", Rv::Point3_float(0.1f, 0.0f, 0.0f));
  t.addNode("spring", Rv::Point3_float(0.3f, 0.0f, 0.6f));
  springAnimation.addChannel(*t.node("spring"), Rv::Point3_float(0.3f, 0.0f, 0.6f),
                             Rv::Point3_float(0.3f, 0.0f, 0.5f));
  EXPECT_TRUE(t.parse(rvtest::makeSkeleton(
      {"SlingShot", "SlingShotInterface", "Bumper", "BumperInterface", "AnimatedSpring", "Animation", "Ball"},
      "ball = obj(6, \"ball\")\nball.Geometry = \"steel\"\n" + lines)));
  recorder = rvtest::SignalRecorder::Add(t);
  recorder->SetLog(&log);
  mode = std::make_unique<rvtest::FakeGameMode>(t, "mode", 10, recorder);
  other = std::make_unique<rvtest::FakeGameMode>(t, "other", 20, recorder);
  // Gives each interface the owner of "mode" before the callback runs, so the callback can still
  // change it and the load already sees the result.
  for (s32 i = 0; i < t.GetObjectCount(); ++i) {
    VTTarget* object = t.GetObject(u32(i));
    if (SBInterfaceBase* entry = VTObjectPVP<SBInterfaceBase>::Resolve(object)) entry->SetOwner(mode->owner());
  }
  if (before) before(*this);
  if (initialize) t.initialize();
  // Empties the log, so that a test's first take holds nothing from the load.
  take();
}

void Rig::watch(VTTarget* target) {
  ASSERT_NE(target, nullptr);
  EXPECT_TRUE(recorder->Watch(target, std::vector<std::string>{"hit"}));
  // A target without a "contact" signal is watched for "hit" alone.
  if (target->FindSignal(Rv::PureString("contact")) < 0) return;
  const VTStr id = t.Allocate(Rv::PureString(("contacts of " + rvtest::toString(target->GetName())).c_str()));
  auto* contacts = static_cast<ContactLog*>(t.AddObject("ElementContactLog", id, id, true));
  contacts->label = rvtest::toString(target->GetName());
  contacts->log = &log;
  EXPECT_TRUE(VTTarget::Connect(target, Rv::PureString("contact"), contacts, Rv::PureString("contact"), 0));
}

// The order is fixed: the players advance, the last frame's hits and contacts are cleared, stage
// sets the new ones, and then the queues run. Clearing after stage would wipe out what the test
// has just set.
void Rig::frame(const std::function<void()>& stage) {
  t.advancePlayers(kFrame);
  for (s32 i = 0; i < t.GetObjectCount(); ++i) {
    VTTarget* object = t.GetObject(u32(i));
    if (SlingShot* s = VTObjectPVP<SlingShot>::Resolve(object)) {
      for (s32 h = 0; h < 2; ++h) {
        // A slingshot half or a bumper body may be absent, for example before the load has run,
        // and is skipped.
        if (!s->GetHalf(h)) continue;
        rvtest::setHit(*s->GetHalf(h), false);
        rvtest::setContacts(t.scene(), *s->GetHalf(h), {});
      }
    } else if (VTBumper* b = VTObjectPVP<VTBumper>::Resolve(object)) {
      if (!b->GetBody()) continue;
      rvtest::setHit(*b->GetBody(), false);
      rvtest::setContacts(t.scene(), *b->GetBody(), {});
    }
  }
  if (stage) stage();
  t.ProcessQueue(kVTProcessInterpolators, kFrame);
  t.ProcessQueue(kVTProcessResources, kFrame);
}

// Drops the entries of the two game modes by their prefix and empties the whole log, so each call
// returns only what came after the one before.
Strings Rig::take() {
  Strings out;
  for (const std::string& entry : log) {
    if (entry.rfind("mode.", 0) != 0 && entry.rfind("other.", 0) != 0) out.push_back(entry);
  }
  log.clear();
  return out;
}

Physics::Contact Rig::contact(Physics::RigidBodyBase& body, float speed) {
  return rvtest::contactOf(*t.physicsBall(0), body, speed);
}

}  // namespace elemtest
