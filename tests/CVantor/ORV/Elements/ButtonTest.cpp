// Colliders, collider interfaces and buttons: the per-ball contact
// selection, the contact threshold through the real physics step, the
// debug colours, the button's arming, hits, presses, pauses and lamps, and
// the objects a table refuses at load.
#include "Ball/LampOnOffServices.h"
#include "Elements/Button.h"

#include "Engine/VTResourceOwner.h"
#include "Physics/PhysicsMesh.h"
#include "Physics/PhysicsScene.h"

#include "support/AllocationCounter.h"
#include "support/BodyDoubles.h"
#include "support/FakeGameMode.h"
#include "support/LoadErrors.h"
#include "support/PhysicsMeshes.h"
#include "support/RegistryChecks.h"
#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"
#include "support/TableServiceDefaults.h"

#include "lib/RvaWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
constexpr f32 kFrame = 0.125f;

// "b<ball number>@<normal speed>", the ball number from the ball's bit.
std::string contactText(const void* value) {
  const auto& c = *static_cast<const Physics::Contact*>(value);
  const int ball = c.ball && c.ball->m_bit ? __builtin_ctz(c.ball->m_bit) : -1;
  char text[48];
  std::snprintf(text, sizeof text, "b%d@%.2f", ball, double(c.normalSpeed));
  return text;
}

// The table's lamp switcher: each switch that changes a list's state is
// logged as "lamps.<on|off|blink|release>".
struct LampSwitch : LampOnOffServices {
  void AddHandler(VTTarget&) override { log->push_back("lamps.add"); }
  s32 On(VTTarget& list) override { return Switch(list, "on", 1); }
  s32 Off(VTTarget& list) override { return Switch(list, "off", 0); }
  s32 Blink(VTTarget& list) override { return Switch(list, "blink", 2); }
  s32 Release(VTTarget& list) override { return Switch(list, "release", -1); }
  s32 Switch(VTTarget& list, const char* what, s32 state) {
    auto at = states.find(&list);
    if (at != states.end() && at->second == state) return state;
    states[&list] = state;
    log->push_back(std::string("lamps.") + what);
    return state;
  }
  std::map<VTTarget*, s32> states;
  Strings* log = nullptr;
};

class LampTable : public rvtest::ElementTable, public rvtest::LampHostDefaults {
  rvtest::OfferedServices m_offered{*this};

 public:
  LampOnOffServices* GetLampOnOffHandler() override { return withLamps ? &lamps : nullptr; }
  LampSwitch lamps;
  bool withLamps = true;
};

// "target.rva": one second at rate 1; "up" (0 to 0.5 s) ends in the ready
// pose, "down" (0.5 to 1 s) in the hit pose: four frames each.
std::string targetAnimation() {
  RvTools::RvaAnimation a;
  a.length = 1.0f;
  a.rate = 1.0f;
  a.addClip("up", 0.0f, 0.5f);
  a.addClip("down", 0.5f, 1.0f);
  a.addNode(0, 0, RvTools::RvaChannel::linearFloat({{0.0f, 1.0f}, {0.5f, 0.0f}, {1.0f, 1.0f}}));
  std::vector<u8> bytes;
  std::string error;
  EXPECT_TRUE(RvTools::writeRva(a, bytes, error)) << error;
  return std::string(bytes.begin(), bytes.end());
}

// A collider "face" on the node "face" (a 6 x 2 x 6 cm box whose top is
// at y = 0), its interface "ci", a mechanism "m" (state 0 "up", 1 "down")
// and the button "btn" over them with the lamp list "lamps"; the game mode
// "mode" owns "ci" and "btn". One log holds the button's and interface's
// signals and the lamp switches.
const char* const kTarget =
    "face = obj(0, \"face\")\n"
    "face.geometry = \"face\"\n"
    "ci = obj(1, \"ci\")\n"
    "ci.Resource = face\n"
    "m = obj(3, \"m\")\n"
    "m.Animation = \"target.rva\"\n"
    "m.clip0 = \"up\"\n"
    "m.clip1 = \"down\"\n"
    "lamps = obj(5, \"lamps\")\n"
    "btn = obj(2, \"btn\")\n"
    "btn.Collider = face\n"
    "btn.Mechanics = m\n"
    "btn.Lamps = lamps\n";

struct Rig {
  explicit Rig(const std::string& lines = kTarget, const std::function<void(Rig&)>& before = nullptr,
               bool initialize = true, bool watch = true) {
    rvtest::SignalRecorder::AddValuePrinter("Physics::Contact", contactText);
    t.lamps.log = &log;
    t.addBallModel("steel", {});
    t.addToy("toy");
    EXPECT_TRUE(t.addAnimation("target.rva", targetAnimation()));
    const double lo[3] = {-0.03, -0.02, -0.03}, hi[3] = {0.03, 0.0, 0.03};
    mesh = rvtest::makeMesh(rvtest::boxTriangles(lo, hi));
    t.setNodeShape("face", *mesh);
    t.addNode("face", Rv::Point3_float(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(t.parse(rvtest::makeSkeleton(
        {"Collider", "ColliderInterface", "Button", "Mechanics", "Ball", "StateHolder"},
        "ball = obj(4, \"ball\")\nball.Geometry = \"steel\"\nball2 = obj(4, \"ball2\")\nball2.Geometry = \"steel\"\n" +
            lines)));
    recorder = rvtest::SignalRecorder::Add(t);
    recorder->SetLog(&log);
    mode = std::make_unique<rvtest::FakeGameMode>(t, "mode", 10, recorder);
    for (const char* name : {"ci", "btn"}) {
      if (VTTarget* object = t.object<VTTarget>(name)) {
        const s32 owner = object->FindProperty(Rv::PureString("Owner"));
        VTResourceOwnerBase* o = mode->owner();
        *static_cast<VTResourceOwnerBase**>(object->GetPropertyPointer(u32(owner))) = o;
        if (watch) recorder->Watch(object);
      }
    }
    if (before) before(*this);
    if (initialize) t.initialize();
    take();
  }

  VTCollider* face() { return t.object<VTCollider>("face"); }
  Button* btn() { return t.object<Button>("btn"); }
  ColliderInterface* ci() { return t.object<ColliderInterface>("ci"); }
  MechanicsBase* m() { return t.object<MechanicsBase>("m"); }
  Physics::Ball& ball(s32 n = 0) { return *t.physicsBall(n); }

  // One frame after a physics step that left these contacts on the face:
  // the players advance, the notifications, then queue 2.
  void frame(std::initializer_list<Physics::Contact> contacts = {}) {
    t.advancePlayers(kFrame);
    t.SetTime(t.GetTime() + kFrame);
    rvtest::setContacts(t.scene(), *face()->GetBody(), contacts);
    t.notifyAnimFinished();
    t.ProcessQueue(kVTProcessResources, kFrame);
  }
  Physics::Contact hit(f32 speed, s32 ball = 0) { return rvtest::contactOf(this->ball(ball), *face()->GetBody(), speed); }
  Strings take() {
    Strings out;
    for (const std::string& entry : log) {
      if (entry.rfind("mode.", 0) != 0) out.push_back(entry);
    }
    log.clear();
    return out;
  }
  void call(VTTarget* object, const char* slot) { rvtest::TestTable::call(object, slot); }
  template <class T>
  void call(VTTarget* object, const char* slot, const T& value) {
    rvtest::TestTable::call(object, slot, value);
  }

  std::unique_ptr<Physics::Mesh> mesh;  // outlives the table
  LampTable t;
  rvtest::SignalRecorder* recorder = nullptr;
  Strings log;
  std::unique_ptr<rvtest::FakeGameMode> mode;
};

// --- The per-ball selection.

TEST(ContactSelection, OneContactPerBallTheFastestInOrderOfFirstContact) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, float>> contacts;  // ball, speed
    std::vector<int> selected;                    // positions in contacts
  };
  const Case cases[] = {
      {"sub-steps of one ball", {{0, 0.5f}, {0, 0.9f}, {0, 0.7f}}, {1}},
      {"two balls", {{1, 0.3f}, {0, 0.4f}, {1, 0.6f}}, {2, 1}},
      {"a tie keeps the earlier", {{0, 0.5f}, {1, 0.2f}, {0, 0.5f}}, {0, 1}},
      {"nothing", {}, {}},
  };
  Rig rig;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Physics::Contact> list;
    for (auto [ball, speed] : c.contacts) list.push_back(rig.hit(speed, ball));
    Physics::RigidBodyBase& body = *rig.face()->GetBody();
    body.m_contacts.removeAll();
    for (const Physics::Contact& contact : list) rig.t.scene().addContact(body, contact);
    const BallContactSelection selection(body.m_contacts);
    ASSERT_EQ(selection.count(), s32(c.selected.size()));
    for (size_t i = 0; i < c.selected.size(); ++i) EXPECT_EQ(&selection[s32(i)], &body.m_contacts[c.selected[i]]);
  }
}

TEST(ContactSelection, TheHundredAndTwentyNinthBallIsDropped) {
  Rig rig;
  std::vector<Physics::Ball> balls(130);
  Physics::RigidBodyBase& body = *rig.face()->GetBody();
  body.m_contacts.removeAll();
  for (Physics::Ball& b : balls) rig.t.scene().addContact(body, rvtest::contactOf(b, body, 0.1f));
  rig.t.scene().addContact(body, rvtest::contactOf(balls[0], body, 0.8f));  // still replaces ball 0's
  const BallContactSelection selection(body.m_contacts);
  ASSERT_EQ(selection.count(), 128);
  for (s32 i = 0; i < 128; ++i) EXPECT_EQ(selection[i].ball, &balls[size_t(i)]);
  EXPECT_EQ(selection[0].normalSpeed, 0.8f);
  // The selection works in its fixed array.
  rvtest::AllocationCounter counter;
  const BallContactSelection again(body.m_contacts);
  EXPECT_EQ(counter.stop(), 0);
  EXPECT_EQ(again.count(), 128);
}

// The interface and the button report the same selection: the interface
// every frame, the button with its hit.
TEST(ContactSelection, InterfaceAndButtonReportOneContactPerBall) {
  Rig rig;
  rig.mode->start();
  rig.call(rig.ci(), "setOn");
  rig.call(rig.btn(), "setOn");
  rig.take();
  rig.frame({rig.hit(0.5f), rig.hit(0.9f, 1), rig.hit(0.7f), rig.hit(0.9f)});
  EXPECT_EQ(rig.take(), (Strings{"ci.contact(b0@0.90)", "ci.contact(b1@0.90)", "btn.contact(b0@0.90)",
                                 "btn.contact(b1@0.90)", "btn.stateChangeStart(1)"}));
  rig.frame({rig.hit(0.3f, 1)});  // the button is moving now: the interface alone
  EXPECT_EQ(rig.take(), (Strings{"ci.contact(b1@0.30)", "btn.mechanicsSate(1)", "lamps.on", "btn.pressed"}));
}

// --- The threshold, through the physics step: a ball dropped on the face.

struct Drop {
  // The frames until the ball first touches the face with the threshold
  // given; each frame's recorded contacts' largest normal speed (-1: none).
  static std::vector<float> run(float threshold, const std::function<void(Rig&, int)>& everyFrame = nullptr) {
    Rig rig("face = obj(0, \"face\")\nface.geometry = \"face\"\n");
    rig.face()->SetContactRegistrationVelocity(threshold);
    Physics::Ball& ball = rig.ball();
    rig.ball(1).m_position = Rv::Point3_float(1.0f, 1.0f, 1.0f);  // far away
    ball.m_position = Rv::Point3_float(0.0f, ball.m_radius + 0.03f, 0.0f);
    ball.m_velocity = Rv::Vector3_float(0.0f, -0.6f, 0.0f);
    std::vector<float> fastest;
    for (int frame = 0; frame < 12; ++frame) {
      if (everyFrame) everyFrame(rig, frame);
      rig.t.frame(1.0f / 60.0f);
      float top = -1.0f;
      for (const Physics::Contact& c : rig.face()->GetBody()->m_contacts) top = std::max(top, c.normalSpeed);
      fastest.push_back(top);
    }
    return fastest;
  }
};

TEST(ColliderThreshold, OnlyContactsStrictlyFasterThanTheThresholdAreRecorded) {
  const std::vector<float> free = Drop::run(0.0f);
  int first = -1;
  for (size_t i = 0; i < free.size() && first < 0; ++i) {
    if (free[i] > 0.0f) first = int(i);
  }
  ASSERT_GE(first, 1) << "the ball never reached the face";
  const float s = free[size_t(first)];
  EXPECT_EQ(Drop::run(s)[size_t(first)], -1.0f);                         // equal: not recorded
  EXPECT_EQ(Drop::run(std::nextafter(s, 0.0f))[size_t(first)], s);        // just below: recorded
  // Changed during play (between two frames): the next step counts with
  // the new threshold.
  for (float later : {1000.0f, 0.0f}) {
    const std::vector<float> changed = Drop::run(1000.0f - later, [&](Rig& rig, int frame) {
      if (frame == first) rig.face()->SetContactRegistrationVelocity(later);
    });
    EXPECT_EQ(changed[size_t(first)], later == 0.0f ? s : -1.0f) << later;
  }
}

// --- Debug colours.

TEST(ColliderDebugColor, LabelsAndTheirColours) {
  Rig rig;
  VTCollider& face = *rig.face();
  auto setText = [&](const char* text) {
    VTUcs2 u;
    u.Set(text);
    rig.call(&face, "setDebugRenderColor", u);
  };
  VTDebugColorPVP provider;
  auto shown = [&](const Rv::ColorRgb3f& c) { return rvtest::toString(provider.ToString(&rig.t, c)); };
  struct Case {
    const char* text;
    Rv::ColorRgb3f after;
    const char* shownAs;
  };
  const Case cases[] = {
      {"YELLOW", {255.0f, 255.0f, 0.0f}, "\"YELLOW\""},
      {"yellow", {255.0f, 255.0f, 0.0f}, "\"YELLOW\""},  // labels match exactly
      {"YELLOW ", {255.0f, 255.0f, 0.0f}, "\"YELLOW\""},
      {"CYAN", {0.0f, 255.0f, 255.0f}, "\"CYAN\""},
      {"ORANGE", {0.0f, 255.0f, 255.0f}, "\"CYAN\""},  // no such colour: ignored
      {"BLACK", {0.0f, 0.0f, 0.0f}, "\"NONE\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    setText(c.text);
    EXPECT_EQ(*face.GetdebugColor(), c.after);
    EXPECT_EQ(shown(*face.GetdebugColor()), c.shownAs);
  }
  // BLACK is saved as NONE's index.
  u8 bytes[4] = {};
  DataBufferIOHandler out(bytes, 4);
  provider.SaveValue(out, *face.GetdebugColor(), 0);
  EXPECT_EQ(bytes[0], 0);
  // A text naming no colour: the provider's error and the invalid value.
  const Rv::ColorRgb3f parsed = provider.ParseValue(&rig.t, Rv::PureString("ORANGE"));
  EXPECT_TRUE(provider.HasParseFailed());
  EXPECT_EQ(rvtest::toString(provider.GetParseMessage()),
            "Invalid enum value : ORANGE\nEnum definition:\nStringListProvider([\"NONE\", \"RED\", \"GREEN\", "
            "\"BLUE\", \"YELLOW\", \"PURPLE\", \"CYAN\", \"WHITE\", \"BLACK\"])");
  EXPECT_EQ(parsed, (Rv::ColorRgb3f{-1.0f, -1.0f, -1.0f}));
  EXPECT_EQ(shown(parsed), "None");
  // Indices beyond the list, from a save, read as the invalid value.
  for (u8 index : {u8(8), u8(9), u8(255)}) {
    u8 in[1] = {index};
    DataBufferIOHandler reader(in, 1);
    Rv::ColorRgb3f value;
    provider.LoadValue(&rig.t, reader, value, 0);
    EXPECT_EQ(shown(value), index == 8 ? "\"NONE\"" : "None") << int(index);
  }
}

// --- The collider interface's switching.

TEST(ColliderInterface, ReportsOnlyWhileSwitchedOnAndItsOwnerRuns) {
  Rig rig;
  auto contacts = [&] {
    rig.frame({rig.hit(0.5f)});
    return rig.take();
  };
  const Strings reported = {"ci.contact(b0@0.50)"};
  rig.call(rig.ci(), "setOn");  // the owner does not run: kept
  EXPECT_EQ(contacts(), Strings{});
  rig.mode->start();
  rig.ci()->Continue();
  EXPECT_EQ(contacts(), reported);
  rig.ci()->Pause(false);
  EXPECT_EQ(contacts(), Strings{});
  rig.ci()->Continue();  // it processed when paused
  EXPECT_EQ(contacts(), reported);
  rig.call(rig.ci(), "setOff");
  rig.ci()->Pause(false);
  rig.ci()->Continue();  // it did not
  EXPECT_EQ(contacts(), Strings{});
  rig.call(rig.ci(), "set", true);
  EXPECT_EQ(contacts(), reported);
  EXPECT_EQ(rig.ci()->GetState(), 0);
  rig.t.Reset();
  EXPECT_EQ(contacts(), Strings{});
}

// --- Buttons.

TEST(Button, StrikeAndPressSequences) {
  struct Case {
    const char* what;
    std::string lines;
    Strings arm, strike, next, after;
  };
  const std::string base = kTarget;
  const Case cases[] = {
      {"stays down",
       base,
       {"lamps.blink", "btn.stateChangeStart(0)"},
       {"btn.contact(b0@0.90)", "btn.stateChangeStart(1)"},
       {"btn.mechanicsSate(1)", "lamps.on", "btn.pressed"},
       {}},
      {"AutoOut re-arms",
       base + "btn.AutoOut = true\n",
       {"lamps.blink", "btn.stateChangeStart(0)"},
       {"btn.contact(b0@0.90)", "btn.stateChangeStart(1)"},
       {"btn.mechanicsSate(1)", "btn.stateChangeStart(0)", "btn.pressed"},
       // every frame of the way back, and at each of the two clip ends
       Strings(8, "btn.mechanicsSate(0)")},
      {"lit on shown off",
       base + "btn.onLamp = false\n",
       {"lamps.blink", "btn.stateChangeStart(0)"},
       {"btn.contact(b0@0.90)", "btn.stateChangeStart(1)"},
       {"btn.mechanicsSate(1)", "lamps.off", "btn.pressed"},
       {}},
      {"blink shown off",
       base + "btn.blinkLamp = false\n",
       {"lamps.off", "btn.stateChangeStart(0)"},
       {"btn.contact(b0@0.90)", "btn.stateChangeStart(1)"},
       {"btn.mechanicsSate(1)", "lamps.on", "btn.pressed"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig(c.lines);
    rig.mode->start();
    rig.call(rig.btn(), "setOn");
    EXPECT_EQ(rig.take(), c.arm);
    rig.frame();  // ready: nothing
    EXPECT_EQ(rig.take(), Strings{});
    rig.frame({rig.hit(0.5f), rig.hit(0.9f), rig.hit(0.7f)});
    EXPECT_EQ(rig.take(), c.strike);
    EXPECT_EQ(rig.btn()->GetState(), 1);
    rig.frame({rig.hit(0.9f)});  // contacts while moving are ignored
    EXPECT_EQ(rig.take(), c.next);
    for (int i = 0; i < 8; ++i) rig.frame();
    EXPECT_EQ(rig.take(), c.after);
  }
  // The lamp states the button keeps.
  Rig lit(base + "btn.onLamp = false\n");
  lit.mode->start();
  lit.call(lit.btn(), "setOff");
  EXPECT_EQ(lit.take(), (Strings{"lamps.off", "btn.stateChangeStart(1)"}));
  EXPECT_EQ(*lit.btn()->GetLampState(), 1);
}

TEST(Button, IgnoresTheBallUnlessReadyArmedAndEnabled) {
  struct Case {
    const char* what;
    std::function<void(Rig&)> prepare;
    Strings strike;
  };
  const Case cases[] = {
      {"disarmed", [](Rig& r) { r.call(r.btn(), "setOff"); }, {}},
      {"hit check off", [](Rig& r) { r.call(r.btn(), "hitCheck", false); }, {}},
      {"owner not running: set only stored",
       [](Rig& r) {
         r.mode->stop();
         r.call(r.btn(), "setOn");
       },
       {}},
      {"processing on without set: a hit but no press",
       [](Rig& r) {
         r.call(r.btn(), "setOff");
         r.m()->GotoState(0);
         r.call(r.btn(), "enableProcess");
       },
       {"btn.contact(b0@0.90)", "btn.stateChangeStart(1)", "btn.mechanicsSate(1)", "btn.mechanicsSate(1)",
        "btn.mechanicsSate(1)", "btn.mechanicsSate(1)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.mode->start();
    rig.call(rig.btn(), "setOn");
    c.prepare(rig);
    rig.take();
    rig.frame({rig.hit(0.9f)});
    for (int i = 0; i < 6; ++i) rig.frame();
    EXPECT_EQ(rig.take(), c.strike);
  }
  // After a game reset hit checking is on again, even if the skeleton
  // switched it off.
  Rig reset(std::string(kTarget) + "btn.HitEnabled = false\n");
  EXPECT_TRUE(*reset.btn()->GetHitEnabled());
  // set(false) on an armed button: down, lamps on, never a press.
  Rig down;
  down.mode->start();
  down.call(down.btn(), "setOn");
  down.take();
  down.call(down.btn(), "setOff");
  for (int i = 0; i < 6; ++i) down.frame({down.hit(0.9f)});
  EXPECT_EQ(down.take(), (Strings{"lamps.on", "btn.stateChangeStart(1)"}));
  EXPECT_EQ(down.m()->GetState(), 1);
}

TEST(Button, PauseAndContinue) {
  struct Case {
    const char* what;
    std::function<void(Rig&)> into;
    bool release;
    Strings pause, resume;
  };
  auto ready = [](Rig& r) {
    r.call(r.btn(), "setOn");
    for (int i = 0; i < 5; ++i) r.frame();
  };
  auto struck = [](Rig& r) {
    r.call(r.btn(), "setOn");
    r.frame({r.hit(0.9f)});
  };
  auto rests = [](Rig& r) {
    r.call(r.btn(), "setOn");
    r.frame({r.hit(0.9f)});
    for (int i = 0; i < 6; ++i) r.frame();
  };
  const Case cases[] = {
      {"ready", ready, false, {"lamps.off"}, {"lamps.blink", "btn.stateChangeStart(0)"}},
      {"ready, released", ready, true, {"btn.stateChangeStart(1)", "lamps.off"}, {"btn.stateChangeStart(0)"}},
      {"moving down", struck, false, {"lamps.off"}, {"btn.stateChangeStart(0)"}},
      {"resting down", rests, false, {"lamps.off"}, {"lamps.on", "btn.stateChangeStart(1)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.mode->start();
    c.into(rig);
    rig.take();
    rig.btn()->Pause(c.release);
    EXPECT_EQ(rig.take(), c.pause);
    EXPECT_FALSE(rig.btn()->IsEnabled());
    rig.btn()->Continue();
    EXPECT_EQ(rig.take(), c.resume);
  }
  // Released with its owner's resources: the lamps let go.
  Rig rig;
  rig.mode->start();
  rig.btn()->Deallocate(nullptr);
  EXPECT_EQ(rig.take(), Strings{"lamps.release"});
  EXPECT_EQ(*rig.btn()->GetLampState(), -1);
}

TEST(Button, WithoutALampSwitcherTheLampStateStays) {
  Rig rig(kTarget, [](Rig& r) { r.t.withLamps = false; });
  rig.mode->start();
  rig.call(rig.btn(), "setOn");
  rig.frame({rig.hit(0.9f)});
  rig.frame();
  EXPECT_EQ(rig.take(), (Strings{"btn.stateChangeStart(0)", "btn.contact(b0@0.90)", "btn.stateChangeStart(1)",
                                 "btn.mechanicsSate(1)", "btn.pressed"}));
  EXPECT_EQ(*rig.btn()->GetLampState(), 0);
  EXPECT_EQ(rig.btn()->GetLampHandler(), nullptr);
  // With one, the list is registered with it at initialization.
  Rig lit;
  EXPECT_EQ(lit.btn()->GetLampHandler(), &lit.t.lamps);
  EXPECT_EQ(lit.t.lamps.states.size(), 0u);
}

TEST(ButtonLoad, ColliderAndButtonRegisterRightAfterTheContactAdapters) {
  rvtest::expectRegisteredTogether({"ReplicatorContact", "Collider", "ColliderInterface", "Button"});
}

TEST(Button, FramesAllocateNothing) {
  // Nothing connected: the interface reports every frame, the button is
  // struck, pressed and re-armed (AutoOut) over and over.
  Rig rig(std::string(kTarget) + "btn.AutoOut = true\n", nullptr, true, false);
  rig.mode->start();
  rig.call(rig.ci(), "setOn");
  rig.call(rig.btn(), "setOn");
  bool seen[2] = {false, false};  // the mechanism's states along the way
  auto cycle = [&] {
    seen[0] = seen[1] = false;
    for (int i = 0; i < 12; ++i) {
      rig.frame({rig.hit(0.5f), rig.hit(0.9f, 1), rig.hit(0.7f)});
      const s32 state = rig.m()->GetState();
      if (state == 0 || state == 1) seen[state] = true;
    }
  };
  cycle();
  cycle();
  rvtest::AllocationCounter counter;
  cycle();
  EXPECT_EQ(counter.stop(), 0);
  EXPECT_TRUE(seen[0] && seen[1]);  // struck and re-armed in the counted cycle
}

// --- Load refusals, and the body leaving the scene.

TEST(ButtonLoad, ObjectsThatCannotWorkAreRefused) {
  struct Case {
    std::string lines;
    std::function<void(Rig&)> before;
    const char* says;
  };
  const std::string face = "face = obj(0, \"face\")\nface.geometry = \"face\"\n";
  const std::string mech = "m = obj(3, \"m\")\nm.Animation = \"target.rva\"\n";
  auto noOwner = [](const char* name) {
    return [name](Rig& r) {
      VTTarget* o = r.t.object<VTTarget>(name);
      *static_cast<VTResourceOwnerBase**>(o->GetPropertyPointer(u32(o->FindProperty(Rv::PureString("Owner"))))) =
          nullptr;
    };
  };
  const Case cases[] = {
      {"face = obj(0, \"face\")\nface.geometry = \"nowhere\"\n", nullptr,
       "collider \"face\": \"geometry\" names no node of the table model"},
      {face + "ci = obj(1, \"ci\")\n", nullptr, "collider interface \"ci\": \"Resource\" names no collider"},
      {face + "ci = obj(1, \"ci\")\nci.Resource = face\n", noOwner("ci"),
       "collider interface \"ci\": \"Owner\" names no object"},
      {face + mech + "btn = obj(2, \"btn\")\nbtn.Mechanics = m\n", nullptr,
       "button \"btn\": \"Collider\" names no collider"},
      {face + "btn = obj(2, \"btn\")\nbtn.Collider = face\n", nullptr,
       "button \"btn\": \"Mechanics\" names no mechanism with states"},
      {face + mech + "btn = obj(2, \"btn\")\nbtn.Collider = face\nbtn.Mechanics = m\n", noOwner("btn"),
       "button \"btn\": \"Owner\" names no object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Rig rig(c.lines, c.before, false);
    EXPECT_EQ(rvtest::refusalOf([&] { rig.t.initialize(); }), c.says);
  }
}

TEST(ColliderBody, LeavesThePhysicsSceneBeforeItIsFreed) {
  Rig rig;
  Physics::Scene& scene = rig.t.scene();
  scene.makeClean();
  const s32 bodies = scene.allBodies().count();
  Collider* body = rig.face()->GetBody();
  ASSERT_NE(body, nullptr);
  EXPECT_GE(scene.indexOf(*body), 0);
  rig.face()->DestroyGeometry();
  EXPECT_EQ(rig.face()->GetBody(), nullptr);
  EXPECT_EQ(scene.allBodies().count(), bodies - 1);
  for (const Physics::RigidBodyBase* b : scene.allBodies()) EXPECT_NE(b, body);
  rig.t.frame();  // the scene steps without it
}

}  // namespace
