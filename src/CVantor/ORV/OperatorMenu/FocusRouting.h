#pragma once
// The operator menu's routing objects for focus values. The engine keeps
// one connection per signal, so a node with several children reaches them
// through these; children attach in the order in which the value reaches
// them.
//
//   ReplicatorFocus ("ReplicatorFocus")  slot "input" (Focus); signals
//       "Signal1" .. "Signal32" (Focus): the value is copied once, then the
//       outputs fire in order, 1 first, each one's whole chain running to
//       its end before the next fires; unconnected outputs do nothing
//   CaseFOCUS ("CaseFOCUS", sizes 2, 4, 8, 16, 24, 32)  the case selector
//       (Routing/Case.h) over Focus with eight outputs "Signal1" ..
//       "Signal8" and case slots "case1" .. "case8" at every size; a case
//       of 8 or more ("case" accepts up to the size) raises nothing
//   Cast_Focus_VOID ("Cast_Focus_VOID")  slot "cast" (Focus) raises
//       "signal" (void) once per value
//   GUIDebugGate ("GUIDebugGate")  slot "focus" (Focus) does nothing;
//       "send" (Focus) is never raised, so what hangs behind it never joins
//       the tree
//   VersionCheckerNG_Focus  the platform switch (Runtime/VersionChecker.h)
//       over Focus
#include "OperatorMenu/Focus.h"

#include "Routing/Case.h"
#include "Runtime/VersionChecker.h"

#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"

#include "rv/Types.h"

class ReplicatorFocus : public VTTarget {
  VT_TARGET(ReplicatorFocus, VTTarget)
  VT_SIGNALS(Focus, Signal)

  static constexpr s32 kOutputs = 32;

  void Oninput(const Focus& value) {
    const Focus held = value;
    for (s32 i = 0; i < kOutputs; ++i) Raise(Signal[i], held);
  }
};

template <>
struct CaseOutputs<Focus> {
  static constexpr s32 kCount = 8;
  static constexpr bool kSized = true;
};
using CaseFOCUS = Case<Focus>;

class Cast_Focus_VOID : public VTTarget {
  VT_TARGET(Cast_Focus_VOID, VTTarget)
  VT_SIGNAL(VTVoid, signal)

  void Oncast(const Focus&) { Raise(signal); }
};

class GUIDebugGate : public VTTarget {
  VT_TARGET(GUIDebugGate, VTTarget)
  VT_SIGNAL(Focus, send)

  void Onfocus(const Focus&) {}
};

template <>
struct VersionCheckerName<Focus> {
  static constexpr const char* kName = "VersionCheckerNG_Focus";
};
using VersionCheckerNG_Focus = VersionChecker<Focus>;
