/*
 * Provides two engine classes for function call tests. The probe's slots turn what arrives into
 * text and append it to one log, while the latch stores a number and raises ten times its value on
 * release. The log lasts as long as the program, so entries pile up until a caller clears them.
 */
#include "FunctionCallClasses.h"

#include <cstdio>

namespace fctest {

std::vector<std::string>& ProbeLog() {
  static std::vector<std::string> log;
  return log;
}

namespace {

void record(Probe* p, const char* slot, const std::string& value, const void* address) {
  const VTStr& name = p->GetName();
  ProbeLog().push_back(std::string(name.data(), static_cast<std::size_t>(name.length())) + "." + slot + "(" + value +
                       ")");
  // Keeps the address of the argument, not a copy: it serves to compare identities, as the
  // argument may not outlive the call.
  p->m_lastValue = address;
}

}  // namespace

void Probe::OnVoid(const VTVoid& v) { record(this, "Void", "", &v); }
void Probe::OnBool(const bool& v) { record(this, "Bool", v ? "true" : "false", &v); }
void Probe::OnInt(const s64& v) { record(this, "Int", std::to_string(v), &v); }
void Probe::OnFloat(const f32& v) {
  char text[32];
  std::snprintf(text, sizeof(text), "%g", static_cast<double>(v));
  record(this, "Float", text, &v);
}
void Probe::OnStr(const VTUcs2& v) {
  std::string s;
  for (s32 i = 0; i < v.length(); ++i) s += static_cast<char>(v[i]);
  record(this, "Str", s, &v);
}

void Latch::OnIn(const s64& v) {
  m_value = v;
  m_held = true;
}

void Latch::OnRelease(const VTVoid&) {
  if (!m_held) return;
  // Cleared before the signal goes out, so a number that arrives during the delivery stays held
  // for the next release. A held 7 raises 70.
  m_held = false;
  const s64 answer = m_value * 10;
  RaiseSignal(0, &answer);
}

VT_REGISTER(Probe, "FCProbe") {
  r.Slot("Void", &Self::OnVoid, "VTVoid");
  r.Slot("Bool", &Self::OnBool, "bool");
  r.Slot("Int", &Self::OnInt, "Rv::s64");
  r.Slot("Float", &Self::OnFloat, "float");
  r.Slot("Str", &Self::OnStr, "VTUcs2");
  r.Signal("void", "VTVoid");
  r.Signal("bool", "bool");
  r.Signal("int", "Rv::s64");
  r.Signal("float", "float");
  r.Signal("str", "VTUcs2");
}

VT_REGISTER(Latch, "FCLatch") {
  VT_PROPERTY(Value, VTInt64PVP, 3);
  VT_PROPERTY(Held, VTBoolPVP, 3);
  r.Slot("In", &Self::OnIn, "Rv::s64");
  r.Slot("Release", &Self::OnRelease, "VTVoid");
  r.Signal("out", "Rv::s64");
}

}  // namespace fctest
