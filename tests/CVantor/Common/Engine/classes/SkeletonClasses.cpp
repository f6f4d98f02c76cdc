/*
 * Logs each delivery to a Widget or Relay and passes values on through signals. Add and In write
 * one line before raising and a "done" line after it, so deliveries caused by the raise appear
 * nested between the two.
 */
#include "CVantor/Common/Engine/classes/SkeletonClasses.h"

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
  m_Score += v;
  // Sends the new total, not the amount added: with Score at 3, Add(4) raises 7.
  Raise(changed, m_Score);
  DeliveryLog().push_back(nameOf(this) + ".Add done");
}

void Widget::OnSet(int i, const bool& on) {
  DeliveryLog().push_back(nameOf(this) + ".Set" + std::to_string(i) + "(" + (on ? "1" : "0") + ")");
}

void Widget::OnPing() {
  DeliveryLog().push_back(nameOf(this) + ".Ping");
  Raise(done);
}

void Relay::OnIn(const s64& v) {
  DeliveryLog().push_back(nameOf(this) + ".In(" + std::to_string(v) + ")");
  // The increment makes each hop visible: 5 sent to relay A wired to B logs A.In(5), B.In(6), B.In
  // done, A.In done.
  Raise(out, v + 1);
  DeliveryLog().push_back(nameOf(this) + ".In done");
}

VT_REGISTER(Widget, "Widget") {
  VT_PROP(Speed, kVTSaved);
  VT_PROP(Count, kVTSaved);
  VT_PROP(Score, kVTSavedState);
  VT_PROP(Enabled, kVTSaved);
  VT_PROP(Label, kVTNotSaved);
  VT_PROP(Caption, kVTSaved);
  VT_PROP(Partner, kVTSaved);
  VT_PROP(Buddy, kVTSaved);
  // The field is a plain int, so its enum handler has to be named here.
  VT_PROP_AS(QueueType, QueueTypePVP, kVTSaved);
  VT_PROP(Targets, kVTSaved);
  VT_PROP(Numbers, kVTSaved);
  VT_PROPS(Gain, kVTSaved);
  VT_SIG(changed);
  VT_SIGS(out, 2);
  VT_SIG(done);
  r.Slot("Add", &Self::OnAdd);
  r.Slots("Set", 3, &Self::OnSet);
  r.Slot("Ping", &Self::OnPing);
  r.SetMultiSizes(2, 4);
}

VT_REGISTER(Relay, "Relay") {
  r.Slot("In", &Self::OnIn);
  VT_SIG(out);
}

}  // namespace skeltest
