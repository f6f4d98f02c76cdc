#pragma once
// The shuffle-bag random switch: each input goes to one of the numbered
// outputs, drawn at random, so that a table's rules pick a random award,
// mode or lamp without repeating themselves too soon. Every connected
// output is drawn once, in random order, before any is drawn again; in
// addition the last minDistance outputs drawn stay excluded until later
// draws push them out of that window, also across a refill of the bag.
// Outputs without a connection are never drawn.
//
//   CircularRandomSwitchBase ("CircularRandomSwitchBase")
//     properties  Cases ([s64], the bag: output indices still to draw this
//                 cycle), LastCases ([s64], the last draws, oldest first),
//                 minDistance (Rv::s64, 0); all saved
//     slot        reset (void): Reset
//   CircularRandomSwitch<V> "CircularRandomSwitchVOID", "CircularRandomSwitchINT"
//     sizes 2, 4, 8, 12, 16, 32 (the plain name gives 2); slot "input" (V);
//     signals "Signal1" .. "Signal32" (V, the value that came in; output
//     index i is signal i), registered for every size. Only the outputs
//     below the size are drawn.
//
// Initialize records the outputs below the size that have a connection
// (connections made later are not seen), then runs Reset, which refills
// Cases from them and leaves LastCases and minDistance alone.
//
// A draw (Draw, for each input):
//   1. entries of Cases that are not connected outputs (a skeleton's or a
//      stored game's value) are dropped; an empty bag is refilled; still
//      empty (nothing connected): nothing happens;
//   2. k := GetRandom().getU32(n - 1) of the engine's generator, n the
//      bag's size, drawn again while Cases[k] is in the window; when every
//      entry is in the window (a stored bag inside it) one draw over the
//      whole bag. The window is LastCases; with minDistance not below the
//      number of connected outputs m, only its last m - 1 entries, so such
//      a switch draws exactly as one with minDistance m - 1 (a window of m
//      or more outputs would cover every refilled bag);
//   3. Cases[k] is appended to LastCases, whose oldest entry goes when it
//      is then longer than minDistance (one entry at most per draw);
//   4. entry k leaves the bag, the others keep their order;
//   5. the output Cases[k] fires with the input's value.
// The bag and the window are updated before the output fires, so a
// receiver that feeds "input" again draws from the updated bag.
//
// Random switches of other subsystems' value types (the display's records)
// are CircularRandomSwitch<T>: CircularRandomSwitchName<T> gives the
// registered name, the registration below is in this header for them, and
// their source file instantiates CircularRandomSwitch<T>, which registers
// it.
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

#include <type_traits>

class CircularRandomSwitchBase : public VTTarget {
  VT_TARGET(CircularRandomSwitchBase, VTTarget)
  VT_FIELD(Rv::DynamicArray<s64>, Cases)
  VT_FIELD(Rv::DynamicArray<s64>, LastCases)
  VT_FIELD(s64, minDistance, 0)

 public:
  // The most outputs a switch has.
  static constexpr s32 kOutputs = 32;

  // The connected outputs below the size (and below kOutputs), then Reset.
  void Initialize() override;
  // Cases := the connected outputs, in ascending order.
  void Reset() override;
  void Onreset() { Reset(); }

  // The draw (above): the output to fire (signal index + 1 by name), or -1
  // when nothing is connected.
  s64 Draw();

  // The outputs that had a connection at Initialize.
  const Rv::DynamicArray<s64>& GetConnectedOutputs() const { return m_connected; }

 private:
  bool IsConnectedOutput(s64 index) const { return m_connected.indexOf(index) >= 0; }
  // Drops the entries of Cases that are not connected outputs.
  void DropStrangers();

  Rv::DynamicArray<s64> m_connected;
};

// The registered names of the random switches.
template <class V>
struct CircularRandomSwitchName;
template <>
struct CircularRandomSwitchName<VTVoid> {
  static constexpr const char* kName = "CircularRandomSwitchVOID";
};
template <>
struct CircularRandomSwitchName<s64> {
  static constexpr const char* kName = "CircularRandomSwitchINT";
};

template <class V>
class CircularRandomSwitch final : public CircularRandomSwitchBase {
  VT_TARGET(CircularRandomSwitch, CircularRandomSwitchBase)
  VT_SIGNALS(V, Signal)

 public:
  void Oninput(const V* value) {
    const s64 index = Draw();
    if (index < 0 || index >= kOutputs) return;
    if constexpr (std::is_same_v<V, VTVoid>) {
      Raise(Signal[static_cast<s32>(index)]);
    } else {
      Raise(Signal[static_cast<s32>(index)], value ? *value : V());
    }
  }
};

VT_REGISTER_TEMPLATE(CircularRandomSwitch, CircularRandomSwitchName<V>::kName) {
  r.SetMultiSizes(2, 4, 8, 12, 16, Self::kOutputs);
  r.SetMaxSize(Self::kOutputs);
  r.Slot("input", &Self::Oninput);
  r.Signals(Self::Signal, "Signal#", Self::kOutputs, 1);
}

using CircularRandomSwitchVOID = CircularRandomSwitch<VTVoid>;
using CircularRandomSwitchINT = CircularRandomSwitch<s64>;
