#pragma once
// The slingshot, bumper and spring tests' table: an ElementTable whose
// model has the nodes "sling1" and "sling2" (a slingshot's halves),
// "bumper" and "bumper2" (pop bumpers) and "spring" (a 4 x 4 x 4 cm box,
// the spring's collision shape), the ball model "steel", and the
// animation file "hit.rva" (rate 1, length 1 s; the clip "hit" runs from
// 0 to 0.5 s, four frames of 1/8 s) on the toy "toy". The spring's
// animation "spring.rva" is driven, on the physics side, by a line
// animation of the spring node (rvtest::FakeAnimationPlayer, 1 s long).
//
// The skeleton's type table is SlingShot, SlingShotInterface, Bumper,
// BumperInterface, AnimatedSpring, Animation, Ball (type indices 0 to 6);
// a ball "ball" is always there. Two game modes own the interfaces:
// "mode" (priority 10) and "other" (priority 20); each interface's owner
// is "mode" unless the test names another before the initialization.
//
// One log holds, in order, the elements' and interfaces' "hit" signals
// ("<name>.hit") and the interfaces' contacts ("<name>.contact(<speed>)",
// the contact's normal speed with one decimal), and the vibrations
// ("vibrate(<duration>,<strength>)"); the game modes' own signals are
// left out. The slingshot and the bumper process from the start.
//
// A frame here is what the table does after its physics step, with the
// step's results staged by the test: the players advance by 1/8 s, every
// element body forgets its hit and contacts (as the step's reset does),
// the test's staging runs, then queue 4 (bumpers and slingshots) and
// queue 2 (the interfaces).
#include "Elements/Bumper.h"
#include "Elements/ElementInterface.h"
#include "Elements/Slingshot.h"
#include "Elements/Spring.h"

#include "Physics/PhysicsMesh.h"

#include "support/BodyDoubles.h"
#include "support/ElementObjects.h"
#include "support/FakeGameMode.h"
#include "support/PhysicsMeshes.h"
#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace elemtest {

using Strings = std::vector<std::string>;

inline constexpr f32 kFrame = 0.125f;

// The skeleton lines of a slingshot "sling" on sling1 and sling2 playing
// "hit" of "hit.rva", and of a bumper "bumper" on "bumper" doing the same.
extern const char* const kSling;
extern const char* const kBumper;

// "ElementContactLog": its slot "contact" logs the contact under the
// log's label.
class ContactLog : public VTTarget {
  VT_TARGET(ContactLog, VTTarget)
  void Oncontact(const Physics::Contact& c);
  std::string label;
  std::vector<std::string>* log = nullptr;
};

// The table, with its vibrations in the log.
class Table : public rvtest::ElementTable {
 public:
  void SetLeftVibration(f32 duration, f32 strength) override;
  std::vector<std::string>* log = nullptr;
};

struct Rig {
  // before: runs after the skeleton is read and the modes are made, before
  // the table's initialization (which it does not run when initialize is
  // false).
  explicit Rig(const std::string& lines, const std::function<void(Rig&)>& before = nullptr, bool initialize = true);

  SlingShot* sling(const char* name = "sling") { return t.object<SlingShot>(name); }
  VTBumper* bumper(const char* name = "bumper") { return t.object<VTBumper>(name); }
  template <class T = SBInterfaceBase>
  T* object(const char* name) {
    return t.object<T>(name);
  }

  // Logs the target's "hit" and, for an interface, its contacts.
  void watch(VTTarget* target);
  // One frame after a physics step whose results stage sets.
  void frame(const std::function<void()>& stage = nullptr);
  // The log since the last call.
  Strings take();

  // A contact of the ball with the body at that normal speed.
  Physics::Contact contact(Physics::RigidBodyBase& body, float speed);

  void call(VTTarget* object, const char* slot) { rvtest::TestTable::call(object, slot); }
  template <class T>
  void call(VTTarget* object, const char* slot, const T& value) {
    rvtest::TestTable::call(object, slot, value);
  }

  std::unique_ptr<Physics::Mesh> springMesh;  // outlives the table
  rvtest::FakeAnimationPlayer springAnimation{1.0f};
  Table t;
  rvtest::SignalRecorder* recorder = nullptr;
  std::vector<std::string> log;
  std::unique_ptr<rvtest::FakeGameMode> mode;
  std::unique_ptr<rvtest::FakeGameMode> other;
};

}  // namespace elemtest
