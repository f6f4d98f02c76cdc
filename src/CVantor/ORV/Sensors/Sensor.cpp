/*
 * Turns the ball sets of a physics sensor into signals and listener calls. Process hands a
 * non-empty entered or left set to HandleEntered or HandleLeft, which update the bag first, then
 * raise the signals, then call the listeners from a copy of the list. The bag is state shared by
 * these handlers, the processing switch and the slot that takes balls out one by one. The two
 * shaped sensors build a physics shape in InitializeGeometry and pass it to the base, which
 * deletes it.
 */
#include "Sensors/Sensor.h"

#include "Ball/TableServicesInterface.h"

#include "Engine/VTArrayPVP.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTGeometryPVP.h"
#include "Engine/VTHotseat.h"

Rv::Log log_sensors(Rv::log, "sensors", 1);

VT_REGISTER(VTSensorInterfaceBase, "VTSensorInterfaceBase") {}

void VTSensorInterfaceBase::EnteredCB(VTSensor*, s32) {}

void VTSensorInterfaceBase::LeftCB(VTSensor*, s32) {}

VT_REGISTER(VTSensor, "Sensor") {
  VT_PROCESSABLE(kVTProcessSensors);
  VT_PROP(Bag, kVTSavedState);
  VT_PROP(Listeners, kVTSavedState);
  r.Slot("getInside", &Self::OngetInside);
  r.Slot("getInsideList", &Self::OngetInsideList);
  r.Slot("getInsideListFirst", &Self::OngetInsideListFirst);
  r.Slot("getSafeInsideListFirst", &Self::OngetSafeInsideListFirst);
  VT_SIG(entered);
  VT_SIG(enteredList);
  VT_SIG(leaved);
  VT_SIG(nothingInside);
  VT_SIG(leavedList);
  VT_SIG(inside);
  VT_SIG(insideList);
  VT_SIG(empty);
  VT_SIG(debug_unhandled);
  r.Implements<VTResource>("VTResource");
}

VT_REGISTER(PolySensor, "PolySensor") { VT_PROP_AS(Geometry, VTGeometryPVPTable, kVTNotSaved); }

VT_REGISTER(VTWireSensor, "WireSensor") {
  VT_PROP(orv2_mode, kVTSaved);
  VT_PROP_AS(Geometry, VTGeometryPVPTable, kVTSaved);
  VT_PROP(p0_X, kVTSaved);
  VT_PROP(p0_Y, kVTSaved);
  VT_PROP(p0_Z, kVTSaved);
  VT_PROP(p1_X, kVTSaved);
  VT_PROP(p1_Y, kVTSaved);
  VT_PROP(p1_Z, kVTSaved);
  VT_PROP(p2_X, kVTSaved);
  VT_PROP(p2_Y, kVTSaved);
  VT_PROP(p2_Z, kVTSaved);
}

// --- VTSensor.

VTSensor::~VTSensor() { DeletePhysicsSensor(); }

// Clearing the pointer makes the ball sets read as 0 again and lets InitializeGeometry build a new
// shape, since it returns early while one exists. A second call, such as the destructor's after
// DestroyGeometry, deletes null and does nothing.
void VTSensor::DeletePhysicsSensor() {
  delete m_physics;
  m_physics = nullptr;
}

void VTSensor::EnableProcess() {
  // The bag is overwritten, not merged: a ball handed out earlier but still inside is in it again.
  // With balls 0 and 2 inside it becomes 5.
  if (!m_loading) SetBagBits(Inside());
  EnableProcessInternal();
}

void VTSensor::DisableProcess() {
  if (!m_loading) m_Bag = 0;
  DisableProcessInternal();
}

void VTSensor::Process(f32) {
  // The left set is read after the receivers of the entries have run. A ball in both sets would
  // end up outside the bag.
  const u32 in = Entered();
  if (in != 0) HandleEntered(in);
  const u32 out = Left();
  if (out != 0) HandleLeft(out);
}

void VTSensor::CallSignal(const VTSignal<s64>& signal, u32 balls) {
  // The set is a copy, so a receiver cannot disturb the walk. The set 0x12 raises the signal with
  // 1, then with 4.
  ForEachBall(balls, [&](s64 n) { Raise(signal, n); });
}

void VTSensor::CopyListeners() {
  m_notification.removeAll();
  for (s32 i = 0; i < m_Listeners.count(); ++i) m_notification.add(m_Listeners[i]);
}

void VTSensor::HandleEntered(u32 balls) {
  // The bag is updated before any signal, so a receiver that takes from it at once finds the new
  // balls.
  SetBagBits(GetBagBits() | balls);
  Raise(entered);
  CallSignal(enteredList, balls);
  // Copied after the signals: a listener that a signal receiver adds or removes already counts for
  // this notification.
  CopyListeners();
  for (s32 i = 0; i < m_notification.count(); ++i) {
    if (m_notification[i]) m_notification[i]->EnteredCB(this, static_cast<s32>(balls));
  }
}

void VTSensor::HandleLeft(u32 balls) {
  SetBagBits(GetBagBits() & ~balls);
  Raise(leaved);
  // This tests the balls inside, not the bag, which can be empty while balls remain. The signal
  // comes before the balls are listed.
  if (Inside() == 0) Raise(empty);
  CallSignal(leavedList, balls);
  CopyListeners();
  for (s32 i = 0; i < m_notification.count(); ++i) {
    if (m_notification[i]) m_notification[i]->LeftCB(this, static_cast<s32>(balls));
  }
}

bool VTSensor::AddListener(VTSensorInterfaceBase* listener) {
  if (!listener || HasListener(listener)) return false;
  m_Listeners.add(listener);
  // A notification copies the list: room for it now, not in a frame.
  m_notification.reserve(m_Listeners.count());
  // Switching on fills the bag but reports nothing, so a new listener must ask for the balls
  // already inside itself.
  if (m_Listeners.count() == 1 && !m_originalProcessEnabled) EnableProcess();
  return true;
}

void VTSensor::RemoveListener(VTSensorInterfaceBase* listener) {
  // The check for an empty list also runs when the listener was not found, so the call can empty
  // the bag even then.
  const s32 i = m_Listeners.indexOf(listener);
  if (i >= 0) m_Listeners.removeAt(i);
  if (m_Listeners.count() == 0 && !m_originalProcessEnabled) DisableProcess();
}

s32 VTSensor::TakeFirstFromBag() {
  const s32 n = GetFirstBit(m_Bag);
  // A bag of 0x14 gives ball 2 and keeps 0x10. The unsigned 1 keeps the shift valid for ball 31.
  if (n >= 0) SetBagBits(GetBagBits() & ~(1u << n));
  return n;
}

void VTSensor::OngetInside() {
  if (Inside() != 0) {
    Raise(inside);
  } else {
    Raise(nothingInside);
  }
}

void VTSensor::OngetInsideList() {
  const u32 balls = Inside();
  if (balls != 0) {
    CallSignal(insideList, balls);
  } else {
    Raise(nothingInside);
  }
}

void VTSensor::OngetInsideListFirst() {
  // Nothing is taken out, so repeated requests give the same ball while it stays inside.
  const s32 n = GetFirstBit(static_cast<s32>(Inside()));
  if (n >= 0) {
    Raise(insideList, static_cast<s64>(n));
  } else {
    Raise(nothingInside);
  }
}

void VTSensor::OngetSafeInsideListFirst() {
  // The ball leaves the bag before the signal, so a receiver that asks again gets the next one.
  // Once the bag is used up the answer is nothingInside, even with balls still on the sensor.
  const s32 n = TakeFirstFromBag();
  if (n >= 0) {
    Raise(insideList, static_cast<s64>(n));
  } else {
    Raise(nothingInside);
  }
}

bool VTSensor::IsPropertySerializable(const VTPropertyDesc& property) {
  if (!property.IsSaved()) return false;
  // The bag follows the balls on the playfield, which all players share.
  return !(property.name == Rv::PureString("Bag") && VTIsHotseatSaveMode(m_engine));
}

void VTSensor::Reset() {
  m_loading = false;
  m_Listeners.removeAll();
  m_Bag = 0;
  ResetProcess();
}

bool VTSensor::PostLoad() {
  m_loading = false;
  // A saved list names objects by index: drop what is no listener, and
  // repeats, so that every listener is called once.
  for (s32 i = m_Listeners.count() - 1; i >= 0; --i) {
    VTSensorInterfaceBase* listener = m_Listeners[i];
    // indexOf finds the first occurrence, so the later repeat goes: in A, B, A the entry at 2 is
    // found at 0 and removed. Walking down from the end keeps the indices still to be visited
    // valid.
    if (!listener || m_Listeners.indexOf(listener) < i) m_Listeners.removeAt(i);
  }
  m_notification.reserve(m_Listeners.count());
  return false;
}

// --- PolySensor.

void PolySensor::InitializeGeometry() {
  TableServices* table = TableServices::Of(m_engine);
  // SetPhysicsSensor overwrites the pointer without deleting, so building a second shape would
  // leak the first.
  if (!table || GetPhysicsSensor()) return;
  Physics::Sensor* sensor = new Physics::Sensor();
  if (!table->GetTable().add(m_Geometry, *sensor)) {
    log_sensors.write(Rv::logError, "PolySensor %n: the table model has no node \"%n\" with a collision shape",
                      m_name, m_Geometry);
    // A refused shape still belongs to this method. It never reaches the base, so the ball sets
    // keep reading as 0.
    delete sensor;
    return;
  }
  SetPhysicsSensor(sensor);
}

// --- VTWireSensor.

void VTWireSensor::InitializeGeometry() {
  TableServices* table = TableServices::Of(m_engine);
  if (!table || GetPhysicsSensor()) return;
  Physics::WireSensor* wire = new Physics::WireSensor();
  wire->m_a = Rv::Point3_float(m_p0_X, m_p0_Y, m_p0_Z);
  wire->m_b = Rv::Point3_float(m_p1_X, m_p1_Y, m_p1_Z);
  wire->m_c = Rv::Point3_float(m_p2_X, m_p2_Y, m_p2_Z);
  wire->m_stepCount = kSteps;
  // The flag is the inverse of the property: the default, true, gives 0.
  wire->m_reportWhileDeflected = m_orv2_mode ? 0 : 1;
  if (!table->GetTable().add(m_Geometry, *wire)) {
    log_sensors.write(Rv::logError, "WireSensor %n: the table model has no node \"%n\"", m_name, m_Geometry);
    delete wire;
    return;
  }
  SetPhysicsSensor(wire);
}
