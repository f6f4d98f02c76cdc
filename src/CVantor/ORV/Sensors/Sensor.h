#pragma once
// Ball sensors: switches, troughs, lanes and rollover wires. The physics
// scene marks, in every physics step, the balls that touch a sensor's
// physics shape (Physics::Sensor, Physics::WireSensor); once per frame, in
// the sensor queue, the sensor object compares that mark with the one of
// the previous step and reports the balls that entered and those that left,
// as signals to the table's rules and as calls to its listeners (sensor
// interfaces, ramps).
//
// Ball sets are 32-bit words: ball n (its number, see VTBall.h) is bit
// 1 << n. Sets are walked from bit 0 upward, so lists of balls come out in
// ascending ball number; a single ball travels in signals as an s64.
//
// - VTSensor ("Sensor"): the common base. By itself it has no physical
//   shape; its sets then read as empty: queries answer "nothingInside" and
//   processing reports nothing.
// - PolySensor ("PolySensor"): the collision shape (a sphere or a triangle
//   mesh) of the table model's node named Geometry is its volume.
// - VTWireSensor ("WireSensor"): a rollover wire of two straight segments
//   p0-p1-p2 in the frame of the node named Geometry, which the ball presses
//   down as it rolls over it.
// A Geometry that names no node (or, for a PolySensor, a node without a
// collision shape) is reported on the "sensors" log channel when the table
// builds its geometry; the sensor stays without a shape.
//
// The bag ("Bag") is a ball set of the sensor's own: it gains the balls
// that enter, loses those that leave and can be emptied ball by ball
// (getSafeInsideListFirst, and the interfaces' getSafeInsideFirst), so that
// each ball is handed out once. It is shared by all the sensor's interfaces.
//
// Processing: a sensor whose skeleton leaves processEnabled false runs
// only while it has listeners (the first one switches processing on, the
// last one off); with processEnabled true it runs whatever its listeners
// do. Switching processing on fills the bag with the balls inside (without
// reporting them), switching it off empties it. Loading a saved game
// restores the bag as saved (in a hot-seat save, which leaves the bag out,
// as it was), whatever processing state the load re-applies.
//
// Listeners may change the listener list from inside their callbacks: a
// notification runs over a copy (the notification list, reused), so every
// listener present at its start is called once.
#include "Ball/TableServicesInterface.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTProcessableTarget.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResource.h"
#include "Engine/VTResourceInterface.h"
#include "Engine/VTStr.h"
#include "Engine/VTUtil.h"

#include "Physics/PhysicsSensor.h"

#include "rv/DynamicArray.h"
#include "rv/Log.h"
#include "rv/Types.h"

class VTSensor;

// The sensors' log channel ("sensors", under the root): table data that
// names what the table does not have.
extern Rv::Log log_sensors;

// Calls f with the number (as an s64) of every ball of the set, lowest
// first.
template <class F>
void ForEachBall(u32 balls, F&& f) {
  for (s32 n = 0; n < 32; ++n) {
    if (balls & (1u << n)) f(static_cast<s64>(n));
  }
}

// "VTSensorInterfaceBase": the base of every sensor listener. The sensor
// calls EnteredCB with the balls that entered and LeftCB with those that
// left; `sensor` is the calling sensor, so that one listener can tell
// several apart. Both do nothing here.
class VTSensorInterfaceBase : public VTResourceInterfaceRo {
  VT_TARGET(VTSensorInterfaceBase, VTResourceInterfaceRo)

  virtual void EnteredCB(VTSensor* sensor, s32 balls);
  virtual void LeftCB(VTSensor* sensor, s32 balls);
};

// References to listeners: any object of the listener family (sensor
// interfaces and ramps); the selector offers sensor interfaces.
class VTObjectPVPSensorListener : public VTObjectPVP<VTSensorInterfaceBase> {
 public:
  VTStr GetDefinition(int) override { return VTStr::Ref("ObjectSelector(SensorInterface,True)"); }
  VTStr GetSignature() override { return VTStr::Ref("SensorInterface"); }
};
[[maybe_unused]] inline VTObjectPVPSensorListener* VTObjectProviderFor(VTSensorInterfaceBase*) { return nullptr; }

class VTSensor : public VTProcessableTarget, public VTResource {
  VT_TARGET(VTSensor, VTProcessableTarget)
  VT_FIELD(s32, Bag, 0)
  VT_FIELD(Rv::DynamicArray<VTSensorInterfaceBase*>, Listeners)
  VT_SIGNAL(VTVoid, entered)
  VT_SIGNAL(s64, enteredList)
  VT_SIGNAL(VTVoid, leaved)
  VT_SIGNAL(VTVoid, nothingInside)
  VT_SIGNAL(s64, leavedList)
  VT_SIGNAL(VTVoid, inside)
  VT_SIGNAL(s64, insideList)
  VT_SIGNAL(VTVoid, empty)
  VT_SIGNAL(VTVoid, debug_unhandled)

  ~VTSensor() override;

  // --- Processing.
  // The bag takes the balls inside, then the sensor joins its queue.
  void EnableProcess() override;
  // The bag is emptied, then the sensor leaves its queue.
  void DisableProcess() override;
  VTTarget* GetVTTarget() override { return this; }
  // Entries, then departures, of the last physics step.
  void Process(f32 dt) override;

  // Report a non-empty set of entered (left) balls: the bag, the signals,
  // then the listeners' callbacks.
  void HandleEntered(u32 balls);
  void HandleLeft(u32 balls);

  // --- Listeners.
  // Appends the listener; false (and nothing changed) when it is listed
  // already. The first listener switches processing on unless the skeleton
  // switched it on.
  bool AddListener(VTSensorInterfaceBase* listener);
  // Removes the listener if listed; with no listener left, switches
  // processing off unless the skeleton switched it on.
  void RemoveListener(VTSensorInterfaceBase* listener);
  bool HasListener(VTSensorInterfaceBase* listener) const { return m_Listeners.indexOf(listener) >= 0; }

  // --- Ball sets of the physics sensor (all 0 without one).
  u32 Entered() const { return m_physics ? m_physics->entered() : 0u; }
  u32 Left() const { return m_physics ? m_physics->leaved() : 0u; }
  u32 Inside() const { return m_physics ? m_physics->inside() : 0u; }
  // The physics sensor; null for a plain Sensor or one without a shape.
  Physics::SensorBase* GetPhysicsSensor() const { return m_physics; }

  // --- The bag.
  u32 GetBagBits() const { return static_cast<u32>(m_Bag); }
  void SetBagBits(u32 bits) { m_Bag = static_cast<s32>(bits); }
  // Removes the lowest ball from the bag and returns its number; -1 for an
  // empty bag.
  s32 TakeFirstFromBag();

  // --- Slots.
  void OngetInside();
  void OngetInsideList();
  void OngetInsideListFirst();
  void OngetSafeInsideListFirst();

  // --- Life cycle.
  bool IsPropertySerializable(const VTPropertyDesc& property) override;
  // Listeners and bag emptied, processing back to the skeleton's state.
  void Reset() override;
  void PreLoad() override { m_loading = true; }
  bool PostLoad() override;

 protected:
  // Emits the signal once per ball of the set, lowest first.
  void CallSignal(const VTSignal<s64>& signal, u32 balls);
  // Takes the physics sensor (owned from now on).
  void SetPhysicsSensor(Physics::SensorBase* sensor) { m_physics = sensor; }
  void DeletePhysicsSensor();

 private:
  // Copies the listener list into the notification list.
  void CopyListeners();

  Physics::SensorBase* m_physics = nullptr;
  // The listeners of the notification under way.
  Rv::DynamicArray<VTSensorInterfaceBase*> m_notification;
  // Between PreLoad and PostLoad: the post-load processing switch leaves
  // the bag alone.
  bool m_loading = false;
};

VT_OBJECT_PVP(VTObjectPVPSensor, VTSensor, "Sensor");

// "PolySensor".
class PolySensor : public VTSensor {
  VT_TARGET(PolySensor, VTSensor)
  VT_FIELD(VTStr, Geometry)

  // A Physics::Sensor handed to the table host under Geometry.
  void InitializeGeometry() override;
  void DestroyGeometry() override { DeletePhysicsSensor(); }
};

// "WireSensor". Points in metres, in the frame of the node.
class VTWireSensor : public VTSensor {
  VT_TARGET(VTWireSensor, VTSensor)
  // True: a ball counts only while it touches the wire itself; false:
  // every ball tested while the wire is pressed counts.
  VT_FIELD(bool, orv2_mode, true)
  VT_FIELD(VTStr, Geometry)
  VT_FIELD(f32, p0_X, 0.0f)
  VT_FIELD(f32, p0_Y, -0.00987f)
  VT_FIELD(f32, p0_Z, 0.00102f)
  VT_FIELD(f32, p1_X, 0.0f)
  VT_FIELD(f32, p1_Y, -0.01866f)
  VT_FIELD(f32, p1_Z, 0.00704f)
  VT_FIELD(f32, p2_X, 0.0f)
  VT_FIELD(f32, p2_Y, -0.04276f)
  VT_FIELD(f32, p2_Z, 0.00094f)

  // A wire deflected at most this many steps (a quarter turn).
  static constexpr s32 kSteps = 38;

  // A Physics::WireSensor over the three points handed to the table host
  // under Geometry.
  void InitializeGeometry() override;
  void DestroyGeometry() override { DeletePhysicsSensor(); }
};
