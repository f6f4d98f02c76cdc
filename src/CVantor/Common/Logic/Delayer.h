#pragma once
// Delayers: a value arriving on "input" comes out on "output" "timeout"
// seconds later, unless the delay is cancelled, forced, paused or overtaken
// by a new input first. Each delayer owns a private timer "<name>._Timer"
// (Timer.h) and is called back through VTAlarmable when it fires, so the
// output goes out while the timers' queue runs, right after the timer's own
// "alarm".
//
//   DelayerBase     "DelayerBase"   the properties, slots and signal below
//   Delayer<V>      "DelayerVOID"   slot input, signal output (void)
//                   "DelayerINT"    Data (Rv::s64, 0, saved), input, output
//                   "DelayerFLOAT"  Data (float, 0, saved), input, output
//
// A delayer may belong to a game mode ("Owner"): it then takes inputs only
// while the owner runs, and the owner pauses and continues it with the mode,
// each delayer reacting as its "PauseMode" says:
//
//   mode         on pause                    on continue
//   0 Pause      timer paused (time kept)    runs on with the time left
//   1 Cancel     value dropped, idle         nothing
//   2 Force      a pending value sent now    nothing
//   3 Restart    timer paused                runs the full "timeout" again
//
// An input (HandleInput): dropped while the owner does not run or with a
// negative timeout; while a delay is pending it is dropped with
// "new_input_ignored" (which wins), or first sends the pending value with
// "send_out_if_a_new_input_comming"; otherwise it replaces the held value
// and restarts the delay with the full timeout. A timeout of 0 sends at the
// next pass of the timers' queue.
//
// Read as a state holder: 1 pending (timer running or fired), 2 paused, 0
// idle. Processing (queue 2) does no per-frame work here: it is the saved
// on/off state that keeps the delayer in its timer's "Callbacks". Unlike
// other resource interfaces a delayer turns it on whether or not its owner
// runs, so that the saved flag always tells whether the timer calls it back
// (a delay continued by the "cont" slot while the owner is off still ends).
//
// A bare DelayerBase (the class can be named in a skeleton) has no output:
// a delay that ends or is forced sends nothing. "AutoOn" and "AutoOff" are
// stored only; a game mode asks their objects for "setOn" / "setOff",
// which a delayer does not have.
#include "Logic/Timer.h"
#include "Logic/VTAlarmable.h"

#include "Values/StateHolder.h"

#include "Engine/VTEnumPVP.h"
#include "Engine/VTProcessable.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResetFields.h"
#include "Engine/VTResource.h"
#include "Engine/VTResourceInterface.h"
#include "Engine/VTResourceOwner.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

#include <type_traits>

// The values of "PauseMode".
class PauseModeList {
 public:
  using ValueType = int;
  static constexpr u32 N = 4;
  enum Mode : int { kPause = 0, kCancel = 1, kForce = 2, kRestart = 3 };
  static VTStr GetLabel(unsigned int i);
  static int GetValue(unsigned int i) { return static_cast<int>(i); }
};
using PauseModePVP = VTEnumPVP<PauseModeList, int>;

class DelayerBase : public StateHolder,
                    public VTResourceInterfaceBase,
                    public VTResource,
                    public VTAlarmable {
  VT_TARGET(DelayerBase, StateHolder)
  VT_PROCESSABLE_FIELDS
  VT_RESET_FIELDS
  VT_FIELD(bool, AutoOn, false)
  VT_FIELD(bool, AutoOff, false)
  VT_FIELD_RESET(f32, timeout, 1.0f)
  VT_FIELD(bool, send_out_if_a_new_input_comming, false)
  VT_FIELD(bool, new_input_ignored, false)
  VT_FIELD(VTResourceOwnerBase*, Owner, nullptr)
  VT_FIELD(int, PauseMode, PauseModeList::kCancel)
  VT_FIELD(bool, skipHotseat, false)
  // Stored with the object; nothing reads it.
  VT_FIELD(f32, DEBUG_godMode_scale, 1.0f)
  VT_SIGNAL(f32, remainingTime)

 public:
  ~DelayerBase() override;

  // --- State holder: 1 pending, 2 paused, 0 idle.
  s32 GetState() override;
  f32 GetStateF() override { return static_cast<f32>(GetState()); }

  // --- Processable and resource interface.
  VTEngine* GetEngine() const override { return m_engine; }
  VTTarget* GetVTTarget() override { return this; }
  bool IsExclusive() override { return false; }
  // The owner's pause and continue: Onpause and Oncont.
  void Pause(bool) override { Onpause(); }
  void Continue() override { Oncont(); }
  // Processing on, and the delayer once at the end of the timer's
  // "Callbacks".
  void EnableProcess() override;
  // Processing off, and the delayer out of the timer's "Callbacks".
  void DisableProcess() override;

  // --- The held value. SetVData stores the value at value into Data (0
  // for null); the base and the void form hold nothing. GetVData and
  // GetDataSize describe no value in any member.
  virtual void SetVData(const void*) {}
  virtual const void* GetVData() const;
  virtual s32 GetDataSize() const { return 1; }

  // The timer fired: Send.
  void Alarmed(Timer* timer) override;
  // Data copied and cleared, the delayer idle (timer cancelled, processing
  // off), then "output" with the copy. The base, which has no output, only
  // goes idle.
  virtual void Send() { Finish(); }

  // --- Slots.
  // Raises "remainingTime" with the timer's time left (0 when idle).
  void SlotHandlergetRemainingTime();
  // The next input's delay; a pending delay keeps its alarm time.
  void OnsetTimeout(const f32& seconds) { m_timeout = seconds; }
  // Idle without sending.
  void SlotHandlercancel();
  // A pending delay sends now.
  void SlotHandlerforce();
  // A pending or paused delay sends now.
  void SlotHandlerultraForce();
  void SlotHandlerpause() { Onpause(); }
  void SlotHandlercont() { Oncont(); }
  // The time left r becomes r (1 + factor) for a running delay and a factor
  // above 0.
  void OnmultiplyRemainingTime(const f32& factor);

  void Onpause();
  void Oncont();

  // What every "input" slot does (value null for the void form).
  void HandleInput(const void* value);

  // --- Engine operations.
  // The private timer (its "skipHotseat" copied), the initial timeout kept,
  // Data 0, and the delayer entered into its owner's list.
  void Initialize() override;
  // Idle, Data 0, the initial timeout back, then processing as configured.
  void Reset() override;
  using VTTarget::IsPropertySerializable;
  // The saved bit, and nothing in a hot-seat save or restore when
  // "skipHotseat" is set (the timer follows the same rule).
  bool IsPropertySerializable(const VTPropertyDesc& property) override;

  Timer* GetTimer() const { return m_timer; }
  bool IsPending() const;
  bool IsPaused() const;

 protected:
  // Send's common part: Data 0, timer cancelled, processing off.
  void Finish();

 private:
  Timer* m_timer = nullptr;
};

// DelayerVOID, DelayerINT and DelayerFLOAT: V is VTVoid, s64 or f32.
template <class V>
class Delayer final : public DelayerBase {
  VT_TARGET(Delayer, DelayerBase)
  // Not registered in the void form, which carries no value.
  VT_FIELD(V, Data)
  VT_SIGNAL(V, output)

 public:
  static constexpr bool kCarriesValue = !std::is_same_v<V, VTVoid>;

  void Oninput(const V* value) { HandleInput(kCarriesValue ? value : nullptr); }

  void SetVData(const void* value) override {
    if constexpr (kCarriesValue) m_Data = value ? *static_cast<const V*>(value) : V();
  }

  void Send() override {
    if constexpr (kCarriesValue) {
      const V copy = m_Data;
      Finish();
      Raise(output, copy);
    } else {
      Finish();
      Raise(output);
    }
  }
};

using DelayerVOID = Delayer<VTVoid>;
using DelayerINT = Delayer<s64>;
using DelayerFLOAT = Delayer<f32>;
