#pragma once
// Engine classes of the function-call node tests (linked whole with the
// skeleton test classes, so the skeleton tool knows them too).
#include "Engine/VTBasicPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include <string>
#include <vector>

namespace fctest {

// Every delivery to a FCProbe, in order: "<probe>.<slot>(<value>)".
std::vector<std::string>& ProbeLog();

// "FCProbe": a slot per value type that logs what arrives (and where it
// was), and a signal per value type for the tests to raise.
//   slots:   Void, Bool, Int, Float, Str
//   signals: void, bool, int, float, str (indices 0 to 4)
class FCProbe : public VTTarget {
  VT_TARGET(FCProbe, VTTarget)
  // The signals are named after C++ keywords: the handles are not.
  VT_SIGNAL(VTVoid, voidOut)
  VT_SIGNAL(bool, boolOut)
  VT_SIGNAL(s64, intOut)
  VT_SIGNAL(f32, floatOut)
  VT_SIGNAL(VTUcs2, strOut)

  void OnVoid(const VTVoid& v);
  void OnBool(const bool& v);
  void OnInt(const s64& v);
  void OnFloat(const f32& v);
  void OnStr(const VTUcs2& v);

  // The address of the last value delivered.
  const void* m_lastValue = nullptr;
};

// "FCLatch": holds the value that arrives on In (saved state) until
// Release raises out with ten times the value.
class Latch : public VTTarget {
  VT_TARGET(Latch, VTTarget)
  VT_FIELD(s64, Value)
  VT_FIELD(bool, Held)
  VT_SIGNAL(s64, out)

  void OnIn(const s64& v);
  void OnRelease(const VTVoid&);
};

}  // namespace fctest
