// The switching rule of the element interfaces (owner runs: act; owner
// paused or not yet activated: store; pause stores and switches off;
// continue applies; reset leaves off), and how elements call their
// interfaces back (one entry per interface, a snapshot per pass).
#include "ElementRig.h"

#include <gtest/gtest.h>

#include "Engine/VTTypeRegistry.h"

#include "support/LoadErrors.h"

#include <sstream>

using elemtest::Rig;
using elemtest::Strings;

namespace {

// Both objects take class 1 of the rig's class list, SlingShotInterface, and name "sling" as their
// resource, so this text is appended after kSling.
const char* const kInterfaces =
    "a = obj(1, \"a\")\na.Resource = sling\n"
    "b = obj(1, \"b\")\nb.Resource = sling\n";

// A negative index means that the slingshot's callback list does not hold the entry.
bool registered(SlingShot* sling, SBInterfaceBase* entry) { return sling->GetCallbacks()->indexOf(entry) >= 0; }

// Runs each script on a rig of its own, so no state carries over from one case to the next. The
// callback list is checked next to the flag because the two must change together: an interface
// that is on but not listed would miss its slingshot's calls, and one that is off but listed would
// still get them.
TEST(ElementInterface, SwitchesOnlyWhileItsOwnerRuns) {
  // Each step is "<event>:<state>", the state being whether the interface
  // is on (and registered with its slingshot) after the event.
  struct Case {
    const char* name;
    const char* steps;
    bool originalOn = false;  // "originalProcessEnabled" and "LastProcessEnabled" set by the skeleton
  };
  // In the first script the request made during the pause changes nothing at once ("on:0") and
  // takes effect when the owner continues ("resume:1"). In the fifth the same request comes before
  // "start"; it is not picked up at the activation, nor by the later pause and continue.
  const Case cases[] = {
      {"setOn while paused is applied at continue", "start:0 pause:0 on:0 resume:1"},
      {"setOff while paused after being on stays off", "start:0 on:1 pause:0 off:0 resume:0"},
      {"on at the pause is on again at continue", "start:0 on:1 pause:0 resume:1 pause:0 resume:1"},
      {"\"set\" follows the same rule", "start:0 set1:1 pause:0 set0:0 resume:0 set1:1"},
      {"a request before the first activation is not applied", "on:0 start:0 pause:0 resume:0"},
      {"a pause that keeps the resources still switches off", "start:0 on:1 hold:0 resume:1"},
      {"deactivation switches off and forgets", "start:0 on:1 stop:0 start:0"},
      {"reset leaves it off", "start:0 on:1 reset:0", true},
      {"reset leaves it off from the start", "start:0 reset:0 pause:0 resume:0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The two extra properties apply to "a" alone. They start it with a stored "on", so the reset
    // cases show that neither value switches it on again.
    Rig rig(std::string(elemtest::kSling) + kInterfaces + (c.originalOn ? "a.originalProcessEnabled = true\n"
                                                                          "a.LastProcessEnabled = true\n"
                                                                        : ""));
    SlingShot* sling = rig.sling();
    auto* a = rig.object<SlingShotInterface>("a");
    std::istringstream steps(c.steps);
    std::string step;
    while (steps >> step) {
      SCOPED_TRACE(step);
      // The event is the text before the colon and the wanted state is the last character:
      // "set1:0" would call "set" with true and expect the interface to be off.
      const std::string event = step.substr(0, step.find(':'));
      const bool want = step.back() == '1';
      if (event == "start") rig.mode->start();
      if (event == "stop") rig.mode->stop();
      if (event == "pause") rig.mode->pause();
      // Goes to the owner directly because the argument matters here: false is the pause that
      // keeps the resources, and the interface must switch off all the same.
      if (event == "hold") rig.mode->owner()->Pause(false);
      if (event == "resume") rig.mode->resume();
      if (event == "on") rig.call(a, "setOn");
      if (event == "off") rig.call(a, "setOff");
      if (event == "set1") rig.call(a, "set", true);
      if (event == "set0") rig.call(a, "set", false);
      // Resets this interface alone, not the table, so the mode keeps running and the result comes
      // from the interface's own reset.
      if (event == "reset") a->Reset();
      EXPECT_EQ(a->IsEnabled(), want);
      EXPECT_EQ(registered(sling, a), want);
    }
  }
}

// Neither "setOn" nor "setOff" is called here: the mode's start and stop alone drive the switch.
// The stop must also take the interface off the slingshot's list.
TEST(ElementInterface, AutoOnSwitchesOnAtActivationAndAutoOffStoresOff) {
  Rig rig(std::string(elemtest::kSling) + kInterfaces + "a.AutoOn = true\na.AutoOff = true\n");
  auto* a = rig.object<SlingShotInterface>("a");
  rig.mode->start();
  EXPECT_TRUE(a->IsEnabled());
  EXPECT_TRUE(registered(rig.sling(), a));
  rig.mode->stop();
  EXPECT_FALSE(a->IsEnabled());
  EXPECT_FALSE(registered(rig.sling(), a));
  EXPECT_FALSE(*a->GetLastProcessEnabled());  // what AutoOff asked for, the owner no longer running
}

// First calls the slingshot directly, with no mode running, to test the list apart from the
// switching rule; then goes through the "setOn" slot.
TEST(ElementInterface, RegisteringTwiceKeepsOneEntry) {
  Rig rig(std::string(elemtest::kSling) + kInterfaces);
  SlingShot* sling = rig.sling();
  auto* a = rig.object<SlingShotInterface>("a");
  auto* b = rig.object<SlingShotInterface>("b");
  sling->RegisterInterface(a);
  sling->RegisterInterface(b);
  sling->RegisterInterface(a);
  // A null entry is ignored: the count below stays at 2.
  sling->RegisterInterface(nullptr);
  ASSERT_EQ(sling->GetCallbacks()->count(), 2);
  // The second registration of a neither adds an entry nor moves the first one, so a stays ahead
  // of b.
  EXPECT_EQ((*sling->GetCallbacks())[0], a);
  EXPECT_EQ((*sling->GetCallbacks())[1], b);
  sling->UnregisterInterface(a);
  sling->UnregisterInterface(a);  // not listed: nothing changes
  ASSERT_EQ(sling->GetCallbacks()->count(), 1);
  EXPECT_EQ((*sling->GetCallbacks())[0], b);
  // Switching on twice while the owner runs registers once.
  rig.mode->start();
  rig.call(a, "setOn");
  rig.call(a, "setOn");
  // b is still listed from the direct calls above and a has joined it, which makes 2; a second
  // entry for a would make 3.
  EXPECT_EQ(sling->GetCallbacks()->count(), 2);
}

TEST(ElementInterface, AnInterfaceUnregisteredByACallbackIsCalledInThatPassOnly) {
  // a's "hit" switches b off: b leaves the list during the pass that
  // calls a first, and is still called in it.
  Rig rig(std::string(elemtest::kSling) + kInterfaces);
  auto* a = rig.object<SlingShotInterface>("a");
  auto* b = rig.object<SlingShotInterface>("b");
  rig.watch(a);
  rig.watch(b);
  ASSERT_TRUE(VTTarget::Connect(a, Rv::PureString("hit"), b, Rv::PureString("setOff"), 0));
  rig.mode->start();
  // The order matters: a is switched on first and so stands before b in the list. With b first, b
  // would already have been called when a's "hit" switches it off, and the test would prove
  // nothing.
  rig.call(a, "setOn");
  rig.call(b, "setOn");
  HalfSlingShot& half = *rig.sling()->GetHalf(0);
  rig.frame([&] {
    rvtest::setHit(half, true);
    rvtest::setContacts(rig.t.scene(), half, {rig.contact(half, 1.0f)});
  });
  // b gets its "hit" although a's signal has just switched it off, because the pass works on a
  // snapshot. The contacts go out in a later pass, which no longer includes b, so there is no
  // "b.contact". "a.hit" is not expected in the log: that signal is connected to b's "setOff"
  // here.
  EXPECT_EQ(rig.take(), (Strings{"vibrate(0.1,1.0)", "b.hit", "a.contact(1.0)"}));
  EXPECT_FALSE(registered(rig.sling(), b));
  // The clip ran out: the next hit reaches a alone.
  for (int i = 0; i < 4; ++i) rig.frame();
  rig.frame([&] {
    rvtest::setHit(half, true);
    rvtest::setContacts(rig.t.scene(), half, {rig.contact(half, 1.0f)});
  });
  EXPECT_EQ(rig.take(), (Strings{"vibrate(0.1,1.0)", "a.contact(1.0)"}));
}

TEST(ElementInterface, RefusedWithoutAnOwnerOrAResource) {
  struct Case {
    const char* lines;
    bool clearOwner;
    const char* says;
  };
  // The last line uses class 3, BumperInterface, so the message must name the kind of interface
  // that failed and not just the shared rule.
  const Case cases[] = {
      {"a = obj(1, \"a\")\na.Resource = sling\n", true, "slingshot interface \"a\": \"Owner\" names no object"},
      {"a = obj(1, \"a\")\n", false, "slingshot interface \"a\": \"Resource\" names no object"},
      {"a = obj(3, \"a\")\n", false, "bumper interface \"a\": \"Resource\" names no object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Rig rig(
        std::string(elemtest::kSling) + elemtest::kBumper + c.lines,
        [&](Rig& r) {
          // The rig gives an owner to each interface before it runs this callback, so the owner
          // has to be taken away here, between that step and the load.
          if (c.clearOwner) r.object("a")->SetOwner(nullptr);
        },
        false);
    // The rig was built with initialize set to false, so that the refusal is raised inside
    // refusalOf and not in the rig's constructor.
    EXPECT_EQ(rvtest::refusalOf([&] { rig.t.initialize(); }), c.says);
  }
}

// Walks the whole type registry and picks out the listed names. Two things are checked: that they
// stand in one unbroken run, and that they come in exactly this order.
TEST(ElementInterface, TheUnitRegistersItsClassesTogetherInItsOrder) {
  // The classes of the unit built so far, by registered name.
  const Strings order = {"SBInterfaceBase",      "SlingShot",           "AnimatedSpring",  "PointMagnet",
                         "Bumper",               "VariTarget",          "PointMagnetInterface",
                         "VariTargetInterface",  "BumperInterface",     "SlingShotInterface",
                         "ObjectMoverBase",      "ObjectMover",         "ObjectMoverInterface",
                         "ObjectShower",         "ObjectShowerInterdace"};
  VTTypeInitializer& types = VTTypeInitializer::Get();
  Strings listed;
  // Stays -1 until the first listed class is found, since the run may start anywhere in the
  // registry. If that class is at 12, the next one must be at 13; an unlisted class at 13 would
  // push it to 14 and fail.
  s32 last = -1;
  for (s32 i = 0; i < types.GetCount(); ++i) {
    const std::string name = rvtest::toString(types.GetRegistration(i)()->name);
    for (const std::string& own : order) {
      if (name != own) continue;
      if (last >= 0) EXPECT_EQ(i, last + 1) << name << " stands apart from the classes before it";
      last = i;
      listed.push_back(name);
    }
  }
  // The adjacency check alone would accept swapped names or a missing class at either end;
  // comparing the full list catches both.
  EXPECT_EQ(listed, order);
}

// Looks up each property by name in its class's static descriptor, so no table or object is
// needed.
TEST(ElementInterface, EditorTextsOfTheElementsReferencesAndNames) {
  // Class, property, editor definition, dependency.
  struct Case {
    const VTTargetDesc* desc;
    const char* property;
    const char* definition;
    const char* dependency;
  };
  // A clip can only be chosen from a known animation, so "Clipname" reports "Animation" as its
  // dependency; the other properties report an empty text.
  const Case cases[] = {
      {SlingShot::GetDescStatic(), "Animation", "AnimationSelector()", ""},
      {SlingShot::GetDescStatic(), "Clipname", "ClipSelector(\"Animation\")", "Animation"},
      {SlingShot::GetDescStatic(), "Callbacks", "SBInterfaceBase[]", ""},
      {VTBumper::GetDescStatic(), "Animation", "AnimationSelector()", ""},
      {VTBumper::GetDescStatic(), "Clipname", "ClipSelector(\"Animation\")", "Animation"},
      {VTBumper::GetDescStatic(), "Callbacks", "SBInterfaceBase[]", ""},
      {VTAnimation::GetDescStatic(), "Animation", "AnimationSelector()", ""},
      {VTAnimatedSpring::GetDescStatic(), "mecha", "ObjectSelector(Animation,True)", ""},
      {SlingShotInterface::GetDescStatic(), "Resource", "ObjectSelector(SlingShot,True)", ""},
      {BumperInterface::GetDescStatic(), "Resource", "ObjectSelector(Bumper,True)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rvtest::toString(c.desc->name) + "." + c.property);
    const s32 i = c.desc->FindProperty(Rv::PureString(c.property));
    // Stops the test here when the property is missing, because the index is used on the next
    // line.
    ASSERT_GE(i, 0);
    VTPropertyValueProviderBase* provider = c.desc->properties[i].provider;
    EXPECT_EQ(rvtest::toString(provider->GetDefinition(0)), c.definition);
    EXPECT_EQ(rvtest::toString(provider->GetAdditionalDependency()), c.dependency);
  }
}

}  // namespace
