#pragma once
// Colliders, their interfaces, and the buttons and targets built on them.
//
// - VTCollider ("Collider"): a node of the table model ("geometry") whose
//   collision shape becomes a kinematic body (Ball/Collider.h) that follows
//   the node and records the frame's ball contacts faster than
//   "ContactRegistrationVelocity" (strictly). The threshold reaches the
//   body at once when it changes during play, so it counts from the next
//   physics step. "include_StickChecking" exempts a ball touching the body
//   from the stuck-ball watchdog. "debugColor" is one of the nine colours
//   of DebugColorList; nothing draws with it. A table refuses at load a
//   collider whose "geometry" names no node; the body leaves the physics
//   scene before it is freed (DestroyGeometry).
// - ColliderInterface ("ColliderInterface"): a game mode's view of one
//   collider ("Resource"): while its owner runs and it is switched on, it
//   reports the collider's contacts as "contact" signals, one per ball and
//   frame (the selection below). Switching follows the element interface
//   rule (Elements/ElementInterface.h): requests made while the owner does
//   not run are kept in "LastProcessEnabled", and Continue applies them.
// - Button ("Button"): a switch or target that the ball strikes: its
//   "Collider" is the face the ball hits, its "Mechanics" moves the part
//   between state 0 (ready) and state 1 (hit), and its optional "Lamps"
//   are lit through the table's lamp switcher (LampOnOffServices). Armed
//   ("set" true) and resting in state 0 it takes a hit from the collider's
//   contacts: "contact" per ball, then the mechanics to state 1
//   ("stateChangeStart" 1); the press ("mechanicsSate" 1, then "pressed")
//   is reported by the next animation-finished handling, which the
//   button's Process runs itself in every frame in which the mechanics
//   moves. After a press the button stays down with its lamps on, or with
//   "AutoOut" re-arms at once. Lamp states: 0 off, 1 on, 2 blink, -1
//   released; with "onLamp" ("blinkLamp") false the state on (blink) is
//   shown with the lamps off. A table refuses at load a button without
//   "Owner", "Collider" or "Mechanics" (a mechanism with states).
//
// The per-ball selection: of a frame's contacts (in the order they were
// recorded) each ball keeps its fastest one (strictly: on a tie the earlier
// stays), at most 128 balls (further ones are dropped), reported in the
// order of each ball's first contact. It runs in fixed arrays, in time
// linear in the number of contacts.
#include "Ball/AnimFinishedNotificationTarget.h"
#include "Ball/Collider.h"
#include "Ball/LampOnOffServices.h"
#include "Ball/TableServicesInterface.h"
#include "Ball/VTBall.h"  // the value type of contact signals
#include "Engine/VTEnumPVP.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResource.h"
#include "Engine/VTResourceInterface.h"
#include "Engine/VTResourceOwner.h"
#include "Engine/VTStr.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"
#include "Sensors/Mechanics.h"
#include "Values/StateHolder.h"

#include "Physics/PhysicsContact.h"

#include "rv/ColorRgba.h"
#include "rv/Types.h"

#include <memory>

// The nine debug colours: "NONE", "RED", "GREEN", "BLUE", "YELLOW",
// "PURPLE", "CYAN", "WHITE", "BLACK" (components 0 or 255). NONE and BLACK
// share (0, 0, 0), so BLACK reads back as NONE. The invalid value is
// (-1, -1, -1), which prints as "None"; so does an index above 8 read from
// a binary skeleton or a save.
struct DebugColorList {
  static constexpr u32 N = 9;
  static constexpr const char* kSignature = "ColorRgb3f";
  static VTStr GetLabel(unsigned int i);
  static Rv::ColorRgb3f GetValue(unsigned int i);
  static Rv::ColorRgb3f GetDefault() { return {}; }
  static Rv::ColorRgb3f GetInvalid() { return {-1.0f, -1.0f, -1.0f}; }
};
using VTDebugColorPVP = VTEnumPVP<DebugColorList, Rv::ColorRgb3f>;

// One contact per ball of a contact list (see above).
class BallContactSelection {
 public:
  static constexpr s32 kMaxBalls = 128;

  explicit BallContactSelection(const Physics::ContactList& contacts);

  s32 count() const { return m_count; }
  const Physics::Contact& operator[](s32 i) const { return *m_selected[i]; }

 private:
  const Physics::Contact* m_selected[kMaxBalls];
  s32 m_count = 0;
};

class VTCollider : public VTResourceTarget {
  VT_TARGET(VTCollider, VTResourceTarget)
  VT_FIELD(bool, include_StickChecking, false)
  VT_FIELD(Rv::ColorRgb3f, debugColor, DebugColorList::GetDefault())
  VT_FIELD(VTStr, geometry)
  VT_FIELD_GET(f32, ContactRegistrationVelocity, 0.0f)

  // Stored, and given to the body when there is one.
  void SetContactRegistrationVelocity(const f32& v);
  // The colour of the label that equals the text exactly; another text
  // changes nothing.
  void OnsetDebugRenderColor(const VTUcs2& text);

  void InitializeGeometry() override;
  void DestroyGeometry() override;

  // The body from InitializeGeometry to DestroyGeometry, else null.
  Collider* GetBody() const { return m_body.get(); }

 private:
  std::unique_ptr<Collider> m_body;
  // The scene that holds the body; null when none does.
  Physics::Scene* m_scene = nullptr;
};
VT_OBJECT_PVP(VTObjectPVPCollider, VTCollider, "Collider");

class ColliderInterface : public StateHolder, public VTResourceInterfaceBase {
  VT_TARGET(ColliderInterface, StateHolder)
  VT_PROCESSABLE_FIELDS
  VT_FIELD(bool, LastProcessEnabled, false)
  VT_FIELD(VTResourceOwnerBase*, Owner)
  VT_FIELD(bool, Exclusive, false)
  VT_FIELD(VTCollider*, Resource)
  VT_FIELD(bool, AutoOn, false)
  VT_FIELD(bool, AutoOff, false)
  VT_SIGNAL(Physics::Contact, contact)

  ~ColliderInterface() override;

  // --- Slots.
  void SlotHandlersetOn() { Onset(true); }
  void SlotHandlersetOff() { Onset(false); }
  // On or off while the owner runs; otherwise only stored.
  virtual void Onset(const bool& on);

  // --- Resource interface.
  VTEngine* GetEngine() const override { return m_engine; }
  VTTarget* GetVTTarget() override { return this; }
  bool IsExclusive() override { return m_Exclusive; }
  // Stores whether the interface processes, then switches it off.
  void Pause(bool release) override;
  void Continue() override;
  // The collider's contacts, one "contact" per ball.
  virtual void Contacted();
  void Process(f32 dt) override;

  // --- Life cycle. A table refuses an interface without an owner or a
  // collider.
  void PreInitialize() override;
  void Reset() override { DisableProcess(); }
};

// References to lamp lists: objects of the lamps' "LampListBase" family.
class VTObjectPVPLampList : public VTObjectPVP<VTTarget> {
 public:
  VTStr GetDefinition(int) override { return VTStr::Ref("ObjectSelector(LampListBase,True)"); }
  VTStr GetSignature() override { return VTStr::Ref("LampListBase"); }
};

class Button : public StateHolder, public AnimFinishedNotificationTarget, public VTResourceInterfaceBase {
  VT_TARGET(Button, StateHolder)
  // The button's place in its mechanism's animation-finished list (after
  // the mechanism's own).
  static constexpr s32 kNotificationPriority = 20;

  VT_FIELD(bool, LastProcessEnabled, false)
  VT_PROCESSABLE_FIELDS
  VT_FIELD(bool, On, false)
  VT_FIELD(s32, LampState, 0)
  VT_FIELD(bool, HitEnabled, false)
  VT_FIELD(VTResourceOwnerBase*, Owner)
  VT_FIELD(VTCollider*, Collider)
  VT_FIELD(MechanicsBaseBase*, Mechanics)
  VT_FIELD(bool, AutoOut, false)
  VT_FIELD(bool, onLamp, true)
  VT_FIELD(bool, blinkLamp, true)
  VT_FIELD(VTTarget*, Lamps)
  VT_FIELD(bool, AutoOn, false)
  VT_FIELD(bool, AutoOff, false)
  VT_SIGNAL(VTVoid, pressed)
  VT_SIGNAL(s64, mechanicsSate)
  VT_SIGNAL(s64, stateChangeStart)
  VT_SIGNAL(Physics::Contact, contact)

  ~Button() override;

  // --- Slots.
  void SlotHandlersetOn() { Onset(true); }
  void SlotHandlersetOff() { Onset(false); }
  // Arms (true) or disarms (false) while the owner runs; otherwise only
  // stored.
  void Onset(const bool& on);
  void OnhitCheck(const bool& enabled) { m_HitEnabled = enabled; }

  // --- State holder: the mechanism's state.
  s32 GetState() override;
  f32 GetStateF() override { return static_cast<f32>(GetState()); }

  // --- Resource interface.
  VTEngine* GetEngine() const override { return m_engine; }
  VTTarget* GetVTTarget() override { return this; }
  void Pause(bool release) override;
  void Continue() override;
  void Deallocate(VTResource* resource) override;
  void Process(f32 dt) override;

  // --- Animation-finished notifications: wanted while processing.
  bool NeedAnimNotification() override { return IsEnabled(); }
  void AnimFinished(bool fromTable) override;

  // --- Life cycle.
  void PreInitialize() override;
  void Initialize() override;
  void PostInitialize() override;
  void Reset() override;

  MechanicsBase* GetMechanism() const { return m_mechanism; }
  LampOnOffServices* GetLampHandler() const { return m_lampHandler; }

 private:
  bool Moving() const { return m_mechanism && m_mechanism->Changeing(); }
  void EnterState(s32 state);
  // A hit: the contacts reported, the mechanism sent to state 1.
  void Contacted();
  void LampOn();
  void LampOff();
  void LampBlink();
  void LampRelease();

  MechanicsBase* m_mechanism = nullptr;
  LampOnOffServices* m_lampHandler = nullptr;
};
