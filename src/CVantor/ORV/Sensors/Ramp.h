#pragma once
// Ramp ("Ramp"): a ramp shot is made when a ball enters the ramp's
// entrance sensor ("head") and then its exit sensor ("tail") less than
// "threshold" seconds of engine time later. The ramp then emits "hit" and
// "hitWithBall" with the ball's number. An optional third sensor ("off")
// catches a ball that falls back and cancels its pending passage.
//
// Every ball is timed on its own: EnteredTimes holds, per ball number, the
// engine time of its last head entry, or -FLT_MAX (kNoPassage) while it has
// no pending passage. A completed shot clears the entry, so a second tail
// entry without a new head entry does not count again; a ball that enters
// the head twice keeps the later time. The sensors are tested in the order
// head, tail, off: a sensor given as head and tail acts as the head.
// Departures are ignored.
//
// Like a sensor interface, a ramp belongs to a game mode (its Owner): it
// listens to its sensors only while switched on (State) and the mode runs,
// and counts only while the mode runs. A switch made while the mode does
// not run is stored in State and applied when the mode continues. A pause
// detaches the ramp from its sensors; when the mode gives its resources
// back, tables of engine version 2 and later detach it from each sensor,
// older ones leave it listening (it then ignores what it hears until the
// mode runs again).
//
// A ramp without head, tail or Owner is reported on the "sensors" log
// channel at initialization and does nothing.
//
// The ramp is never processed per frame: EnableProcess does nothing and
// DisableProcess only keeps the processing flags clear.
#include <cfloat>

#include "Engine/VTRegistration.h"
#include "Engine/VTVoid.h"
#include "Sensors/Sensor.h"
#include "rv/DynamicArray.h"
#include "rv/Types.h"

class Ramp : public VTSensorInterfaceBase {
  VT_TARGET(Ramp, VTSensorInterfaceBase)
  // The entry of a ball without a pending passage.
  static constexpr f32 kNoPassage = -FLT_MAX;
  // Entries kept in reserve: one per possible ball, so that a ball seen
  // for the first time in a frame allocates nothing (a loaded list is
  // copied into the reserve).
  static constexpr s32 kReserved = 32;
  // The first engine version in which giving a sensor back detaches it.
  static constexpr s32 kDetachingVersion = 2;

  VT_FIELD(Rv::DynamicArray<f32>, EnteredTimes)
  VT_FIELD(bool, State, false)
  VT_FIELD(VTSensor*, head)
  VT_FIELD(VTSensor*, tail)
  VT_FIELD(VTSensor*, off)
  VT_FIELD(f32, threshold, 3.0f)
  VT_SIGNAL(VTVoid, hit)
  VT_SIGNAL(s64, hitWithBall)

  // State := on; while the mode runs, the ramp joins (leaves) head, tail
  // and off, in that order.
  void set(bool on);

  // --- Slots.
  void OnsetOn() { set(true); }
  void OnsetOff() { set(false); }
  void Onset(const bool& on) { set(on); }
  void OnReset() { Reset(); }

  // --- The sensors' callbacks (departures stay ignored).
  void EnteredCB(VTSensor* sensor, s32 balls) override;

  // --- The game mode's protocol.
  void EnableProcess() override {}
  // Only keeps the processing flags clear, so that a load re-applies them
  // unchanged.
  void DisableProcess() override { DisableProcessInternal(); }
  // Detached from the sensors; State stays.
  void Pause(bool release) override;
  // set(State).
  void Continue() override;
  // From engine version 2 on: detached from the sensor given back.
  void Deallocate(VTResource* resource) override;

  // --- Life cycle.
  // Reserves the entries, reports a missing head, tail or owner, resets.
  void Initialize() override;
  // Off, every entry cleared (the list keeps its length), processing
  // reset.
  void Reset() override;

 private:
  // head, tail and the owner are there.
  bool Usable() { return m_head && m_tail && GetCachedOwner(); }
  void Listen();
  void Detach();
};
