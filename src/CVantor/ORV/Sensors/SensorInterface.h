#pragma once
// VTSensorInterface ("SensorInterface"): how a game mode (its Owner) sees
// one sensor (its `sensor`, which is also its resource). While switched on
// (State) it is a listener of the sensor and repeats the sensor's entries
// and departures as its own signals, but only while its mode runs. While
// the mode is paused it detaches from the sensor and remembers, in
// SavedState, the state to return to; a switch requested while the mode
// does not run is only stored there. When the mode continues, the stored
// state is applied again (an interface that was on reports the balls
// inside as entered, with OnEntered).
//
// Queries about the balls inside answer only while the interface is on;
// the bag operations work on the sensor's bag whatever the state. Note the
// direction of the two bag slots, which table skeletons rely on:
// "removeFromBag" puts the ball into the bag and "insertToBag" takes it out.
//
// An interface without a sensor or without an owner is reported on the
// "sensors" log channel at initialization; its slots and callbacks then do
// nothing.
//
// The interface is never processed per frame: EnableProcess does nothing
// and DisableProcess only keeps the processing flags clear (so that a load
// re-applies them unchanged).
#include "Sensors/Sensor.h"

#include "Engine/VTRegistration.h"

#include "rv/Types.h"

class VTSensorInterface : public VTSensorInterfaceBase {
  VT_TARGET(VTSensorInterface, VTSensorInterfaceBase)
  VT_FIELD(bool, State, false)
  VT_FIELD(bool, SavedState, false)
  VT_FIELD(bool, OnEntered, true)
  VT_FIELD(bool, OffLeaved, false)
  VT_FIELD(VTSensor*, sensor)
  VT_SIGNAL(bool, ballInside)
  VT_SIGNAL(VTVoid, entered)
  VT_SIGNAL(s64, enteredList)
  VT_SIGNAL(VTVoid, leaved)
  VT_SIGNAL(s64, leavedList)
  VT_SIGNAL(VTVoid, inside)
  VT_SIGNAL(s64, insideBits)
  VT_SIGNAL(VTVoid, nothingInside)
  VT_SIGNAL(s64, insideFirst)
  VT_SIGNAL(VTVoid, empty)
  VT_SIGNAL(s64, bagBits)

  // Switches the interface on or off (see above).
  void set(bool on);

  // --- Slots.
  void OnsetOn() { set(true); }
  void OnsetOff() { set(false); }
  void Onset(const bool& on) { set(on); }
  void OngetInside();
  void OngetInsideBits();
  void OngetInsideFirst();
  void OngetSafeInsideFirst();
  void OngetBagBits();
  void OnremoveFromBag(const s64& ball);
  void OninsertToBag(const s64& ball);
  void OnisBallInside(const s64& ball);

  // --- The sensor's callbacks.
  void EnteredCB(VTSensor* sensor, s32 balls) override;
  void LeftCB(VTSensor* sensor, s32 balls) override;

  // --- The game mode's protocol.
  void EnableProcess() override {}
  void DisableProcess() override { DisableProcessInternal(); }
  // SavedState takes State; the interface leaves the sensor.
  void Pause(bool release) override;
  // The interface leaves the sensor and is off.
  void Deallocate(VTResource* resource) override;
  // set(SavedState).
  void Continue() override;

  // --- Life cycle.
  // Off; reports a missing sensor or owner.
  void Initialize() override;
  void Reset() override;

 private:
  // Both the sensor and the owner are there.
  bool Usable() { return m_sensor && GetCachedOwner(); }
};
