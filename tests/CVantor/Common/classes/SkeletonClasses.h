#pragma once
// Engine classes of the skeleton and connector tests. They live in a
// library linked whole (as product libraries with engine classes are), so
// that the skeleton tool built for the tests knows them too.
#include "VTArrayPVP.h"
#include "VTBasicPVP.h"
#include "VTEnumPVP.h"
#include "VTObjectPVP.h"
#include "VTRegistration.h"
#include "VTTarget.h"
#include "VTUcs2.h"
#include "VTVoid.h"

#include "rv/DynamicArray.h"

#include <string>
#include <vector>

namespace skeltest {

// Every delivery of the connector tests, in order.
std::vector<std::string>& DeliveryLog();

class Widget;
VT_OBJECT_PVP(WidgetPVP, Widget, "Widget");
using TargetsPVP = VTArrayPVP<VTTarget*, VTObjectPVPVTTarget>;
using NumbersPVP = VTArrayPVP<s64, VTInt64PVP>;
using QueueTypePVP = VTEnumPVP<VTQueueTypeList, int>;

// "Widget": a property of every kind, signals and slots.
//   signals: changed (s64), out0, out1 (s64), done (void)
//   slots:   Add (s64: adds to Score, raises changed), Set0..Set2 (bool),
//            Ping (void: raises done)
class Widget : public VTTarget {
  VT_TARGET(Widget, VTTarget)

  f32* GetSpeed() { return &m_speed; }
  void SetSpeed(const f32& v) { m_speed = v; }
  s32* GetCount() { return &m_count; }
  void SetCount(const s32& v) { m_count = v; }
  s64* GetScore() { return &m_score; }
  void SetScore(const s64& v) { m_score = v; }
  bool* GetEnabled() { return &m_enabled; }
  void SetEnabled(const bool& v) { m_enabled = v; }
  VTStr* GetLabel() { return &m_label; }
  void SetLabel(const VTStr& v) { m_label = v; }
  VTUcs2* GetCaption() { return &m_caption; }
  void SetCaption(const VTUcs2& v) { m_caption = v; }
  VTTarget** GetPartner() { return &m_partner; }
  void SetPartner(VTTarget* v) { m_partner = v; }
  Widget** GetBuddy() { return &m_buddy; }
  void SetBuddy(Widget* const& v) { m_buddy = v; }
  int* GetQueueType() { return &m_queueType; }
  void SetQueueType(const int& v) { m_queueType = v; }
  Rv::DynamicArray<VTTarget*>* GetTargets() { return &m_targets; }
  void SetTargets(const Rv::DynamicArray<VTTarget*>& v) { m_targets = v; }
  Rv::DynamicArray<s64>* GetNumbers() { return &m_numbers; }
  void SetNumbers(const Rv::DynamicArray<s64>& v) { m_numbers = v; }
  f32* GetGain(int i) { return &m_gain[i]; }
  void SetGain(int i, const f32& v) { m_gain[i] = v; }

  void OnAdd(const s64& v);
  void OnSet(int i, const bool& on);
  void OnPing();

  f32 m_speed = 0;
  s32 m_count = 0;
  s64 m_score = 0;
  bool m_enabled = false;
  VTStr m_label;
  VTUcs2 m_caption;
  VTTarget* m_partner = nullptr;
  Widget* m_buddy = nullptr;
  int m_queueType = 0;
  Rv::DynamicArray<VTTarget*> m_targets;
  Rv::DynamicArray<s64> m_numbers;
  f32 m_gain[4] = {};
};

// "Relay": its slot In (s64) logs and raises out (s64) with the value + 1.
class Relay : public VTTarget {
  VT_TARGET(Relay, VTTarget)
  void OnIn(const s64& v);
};

}  // namespace skeltest
