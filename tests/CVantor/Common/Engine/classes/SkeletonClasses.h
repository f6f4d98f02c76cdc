#pragma once
// Engine classes of the skeleton and connector tests. They live in a
// library linked whole (as product libraries with engine classes are), so
// that the skeleton tool built for the tests knows them too.
#include "Engine/VTArrayPVP.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTEnumPVP.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include "rv/DynamicArray.h"

#include <string>
#include <vector>

namespace skeltest {

// Every delivery of the connector tests, in order.
std::vector<std::string>& DeliveryLog();

class Widget;
VT_OBJECT_PVP(WidgetPVP, Widget, "Widget");
using QueueTypePVP = VTEnumPVP<VTQueueTypeList, int>;

// "Widget": a property of every kind, signals and slots.
//   signals: changed (s64), out0, out1 (s64), done (void)
//   slots:   Add (s64: adds to Score, raises changed), Set0..Set2 (bool),
//            Ping (void: raises done)
class Widget : public VTTarget {
  VT_TARGET(Widget, VTTarget)
  VT_FIELD(f32, Speed, 1.0f)
  VT_FIELD(s32, Count, 3)
  VT_FIELD(s64, Score)
  VT_FIELD(bool, Enabled, true)
  VT_FIELD(VTStr, Label, "label")
  VT_FIELD(VTUcs2, Caption, "Hello")
  VT_FIELD(VTTarget*, Partner, nullptr)
  VT_FIELD(Widget*, Buddy, nullptr)
  VT_FIELD(int, QueueType)
  VT_FIELD(Rv::DynamicArray<VTTarget*>, Targets)
  VT_FIELD(Rv::DynamicArray<s64>, Numbers)
  VT_FIELDS(f32, Gain, 4, 0.5f)
  VT_SIGNAL(s64, changed)
  VT_SIGNALS(s64, out)
  VT_SIGNAL(VTVoid, done)

  void OnAdd(const s64& v);
  void OnSet(int i, const bool& on);
  void OnPing();
};

// "Relay": its slot In (s64) logs and raises out (s64) with the value + 1.
class Relay : public VTTarget {
  VT_TARGET(Relay, VTTarget)
  VT_SIGNAL(s64, out)
  void OnIn(const s64& v);
};

}  // namespace skeltest
