#include "StateClasses.h"

namespace statetest {

std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

std::string NameOf(const VTTarget* t) {
  return std::string(t->GetName().data(), static_cast<std::size_t>(t->GetName().length()));
}

VT_REGISTER(Nine, "Nine") {
  VT_PROPERTY(A, VTIntPVP, 2, 5);
  VT_PROPERTY(B, VTFloatPVP, 3, 1.5f);
  VT_PROPERTY(C, VTBoolPVP, 2);
  VT_PROPERTY(Note, VTIntPVP, 0, 7);
  VT_PROPERTY(D, VTInt64PVP, 2);
  VT_PROPERTY(E, VTStringPVP, 2, "e");
  VT_PROPERTY(F, VTUcs2PVP, 2, "f");
  VT_PROPERTIES(G, 3, VTIntPVP, 2);
  r.SetMultiSizes(3);
}

VT_REGISTER(PostLoader, "PostLoader") { VT_PROPERTY(Value, VTIntPVP, 2); }

VT_REGISTER(Growing, "Growing") {
  VT_PROPERTY(Base, VTIntPVP, 2);
  if (extra) VT_PROPERTY(Extra, VTIntPVP, 2);
}

VT_REGISTER(Probe, "Probe") {
  VT_PROPERTY(processEnabled, VTBoolPVP, 2);
  VT_PROPERTY(originalProcessEnabled, VTBoolPVP, 3);
  VT_PROPERTY(Elapsed, VTFloatPVP, 3);
}

VT_REGISTER(SensorProbe, "SensorProbe") {
  VT_PROPERTY(processEnabled, VTBoolPVP, 2, true);
  VT_PROPERTY(originalProcessEnabled, VTBoolPVP, 3, true);
}

void Ticker::Process(f32 dt) {
  m_remaining -= dt;
  if (m_remaining > 0) return;
  m_remaining += m_period;
  ++m_fired;
  RaiseSignal(0, &m_fired);
}

VT_REGISTER(Ticker, "Ticker") {
  VT_PROPERTY(processEnabled, VTBoolPVP, 2, true);
  VT_PROPERTY(originalProcessEnabled, VTBoolPVP, 3, true);
  VT_PROPERTY(Period, VTFloatPVP, 2, 1.0f);
  VT_PROPERTY(Remaining, VTFloatPVP, 3);
  VT_PROPERTY(Fired, VTInt64PVP, 3);
  r.Signal("alarm", "Rv::s64");
  r.Slot("Enable", &Self::OnEnable, "VTVoid");
  r.Slot("Disable", &Self::OnDisable, "VTVoid");
  r.Slot("Toggle", &Self::OnToggle, "VTVoid");
}

void Counter::OnAdd(const s64& v) {
  m_total += v;
  if (++m_count % 3 == 0) RaiseSignal(0, nullptr);
}

VT_REGISTER(Counter, "Counter") {
  VT_PROPERTY(Total, VTInt64PVP, 3);
  VT_PROPERTY(Count, VTIntPVP, 3);
  r.Slot("Add", &Self::OnAdd, "Rv::s64");
  r.Signal("three", "VTVoid");
}

}  // namespace statetest
