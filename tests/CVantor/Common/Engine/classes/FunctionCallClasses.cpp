/*
 * Turns each value delivered to a probe into a line of text in one shared log, so that tests can
 * compare content and order. The typed handlers only format their value; record adds the probe and
 * slot names and keeps the value's address. Latch logs nothing and works in two steps, In and then
 * Release.
 */
#include "CVantor/Common/Engine/classes/FunctionCallClasses.h"

#include <cstdio>

namespace fctest {

std::vector<std::string>& ProbeLog() {
  static std::vector<std::string> log;
  return log;
}

namespace {

void record(FCProbe* p, const char* slot, const std::string& value, const void* address) {
  const VTStr& name = p->GetName();
  ProbeLog().push_back(std::string(name.data(), static_cast<std::size_t>(name.length())) + "." + slot + "(" + value +
                       ")");
  // Kept for comparing addresses only: the value may be gone once the delivery ends.
  p->m_lastValue = address;
}

}  // namespace

void FCProbe::OnVoid(const VTVoid& v) { record(this, "Void", "", &v); }
void FCProbe::OnBool(const bool& v) { record(this, "Bool", v ? "true" : "false", &v); }
void FCProbe::OnInt(const s64& v) { record(this, "Int", std::to_string(v), &v); }
void FCProbe::OnFloat(const f32& v) {
  char text[32];
  std::snprintf(text, sizeof(text), "%g", static_cast<double>(v));
  record(this, "Float", text, &v);
}
void FCProbe::OnStr(const VTUcs2& v) {
  std::string s;
  for (s32 i = 0; i < v.length(); ++i) s += static_cast<char>(v[i]);
  record(this, "Str", s, &v);
}

void Latch::OnIn(const s64& v) {
  m_Value = v;
  m_Held = true;
}

void Latch::OnRelease(const VTVoid&) {
  if (!m_Held) return;
  // Cleared before raising, so a value that arrives on In during the raise stays held. After
  // In(7), Release raises 70 and a second Release raises nothing.
  m_Held = false;
  Raise(out, m_Value * 10);
}

VT_REGISTER(FCProbe, "FCProbe") {
  r.Slot("Void", &Self::OnVoid);
  r.Slot("Bool", &Self::OnBool);
  r.Slot("Int", &Self::OnInt);
  r.Slot("Float", &Self::OnFloat);
  r.Slot("Str", &Self::OnStr);
  // Registration order gives the signals their indices, so reordering these lines would break
  // tests that use 0 to 4.
  r.Signal(Self::voidOut, "void");
  r.Signal(Self::boolOut, "bool");
  r.Signal(Self::intOut, "int");
  r.Signal(Self::floatOut, "float");
  r.Signal(Self::strOut, "str");
}

VT_REGISTER(Latch, "FCLatch") {
  VT_PROP(Value, kVTSavedState);
  VT_PROP(Held, kVTSavedState);
  r.Slot("In", &Self::OnIn);
  r.Slot("Release", &Self::OnRelease);
  VT_SIG(out);
}

}  // namespace fctest
