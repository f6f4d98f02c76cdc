/*
 * Implements two engine classes whose slots write to one shared log and pass values on through
 * signals, so that a delivery can be followed through connected objects. The slots that take a
 * number log once before raising their signal and once after, which brackets whatever the
 * receivers log in between. The order of the signals in the registrations fixes the indexes used
 * to raise them.
 */
#include "SkeletonClasses.h"

namespace skeltest {

std::vector<std::string>& DeliveryLog() {
  static std::vector<std::string> log;
  return log;
}

namespace {

std::string nameOf(const VTTarget* t) { return std::string(t->GetName().data(), static_cast<std::size_t>(t->GetName().length())); }

}  // namespace

void Widget::OnAdd(const s64& v) {
  DeliveryLog().push_back(nameOf(this) + ".Add(" + std::to_string(v) + ")");
  m_score += v;
  // Raises the new total, not the amount added: a score of 10 and an Add of 5 raise 15.
  RaiseSignal(0, &m_score);
  DeliveryLog().push_back(nameOf(this) + ".Add done");
}

void Widget::OnSet(int i, const bool& on) {
  DeliveryLog().push_back(nameOf(this) + ".Set" + std::to_string(i) + "(" + (on ? "1" : "0") + ")");
}

void Widget::OnPing() {
  DeliveryLog().push_back(nameOf(this) + ".Ping");
  const VTVoid none;
  // Index 3 is done, as changed takes 0 and the two out signals take 1 and 2.
  RaiseSignal(3, &none);
}

void Relay::OnIn(const s64& v) {
  DeliveryLog().push_back(nameOf(this) + ".In(" + std::to_string(v) + ")");
  const s64 next = v + 1;
  RaiseSignal(0, &next);
  DeliveryLog().push_back(nameOf(this) + ".In done");
}

VT_REGISTER(Widget, "Widget") {
  VT_PROPERTY(Speed, VTFloatPVP, 2, 1.0f);
  VT_PROPERTY(Count, VTIntPVP, 2, 3);
  VT_PROPERTY(Score, VTInt64PVP, 3);
  VT_PROPERTY(Enabled, VTBoolPVP, 2, true);
  VT_PROPERTY(Label, VTStringPVP, 0, "label");
  VT_PROPERTY(Caption, VTUcs2PVP, 2, "Hello");
  VT_PROPERTY(Partner, VTObjectPVPVTTarget, 2);
  VT_PROPERTY(Buddy, WidgetPVP, 2);
  VT_PROPERTY(QueueType, QueueTypePVP, 2);
  VT_PROPERTY(Targets, TargetsPVP, 2);
  VT_PROPERTY(Numbers, NumbersPVP, 2);
  VT_PROPERTIES(Gain, 4, VTFloatPVP, 2, 0.5f);
  r.Signal("changed", "Rv::s64");
  r.Signals("out", 2, "Rv::s64");
  r.Signal("done", "VTVoid");
  r.Slot("Add", &Self::OnAdd, "Rv::s64");
  r.Slots("Set", 3, &Self::OnSet, "bool");
  r.Slot("Ping", &Self::OnPing, "VTVoid");
  r.SetMultiSizes(2, 4);
}

VT_REGISTER(Relay, "Relay") {
  r.Slot("In", &Self::OnIn, "Rv::s64");
  r.Signal("out", "Rv::s64");
}

}  // namespace skeltest
