/*
 * Turns signal deliveries into lines of text. Both Watch overloads connect one signal to one slot
 * of the recorder and append a Source for it, so the slot number doubles as the index into
 * m_sources. When a signal arrives, OnSignal looks up that entry, has valueText print the value by
 * the type name kept at connection time, and appends the result to the current log. Printers for
 * further value types sit in one table shared by all recorders.
 */
#include "support/SignalRecorder.h"

#include "Engine/VTUcs2.h"

#include <cstdio>
#include <map>

namespace rvtest {

VT_REGISTER(SignalRecorder, "SignalRecorder") { r.Slots("in", kSlots, &Self::OnSignal); }

namespace {

std::string text(const Rv::PureString& s) { return std::string(s.data(), static_cast<std::size_t>(s.length())); }

// The printers of value types added by other subsystems.
std::map<std::string, SignalRecorder::ValuePrinter>& valuePrinters() {
  // Built on the first call, so a printer can be added while other globals are still being
  // constructed.
  static std::map<std::string, SignalRecorder::ValuePrinter> printers;
  return printers;
}

std::string valueText(const std::string& type, const void* value) {
  // A signal without a value adds nothing to the entry, not even empty brackets.
  if (type == "void" || !value) return std::string();
  char buffer[64];
  if (type == "bool") return *static_cast<const bool*>(value) ? "(true)" : "(false)";
  if (type == "Rv::s64") {
    std::snprintf(buffer, sizeof buffer, "(%lld)", static_cast<long long>(*static_cast<const s64*>(value)));
    return buffer;
  }
  if (type == "int") {
    std::snprintf(buffer, sizeof buffer, "(%d)", *static_cast<const s32*>(value));
    return buffer;
  }
  if (type == "float") {
    std::snprintf(buffer, sizeof buffer, "(%.3f)", static_cast<double>(*static_cast<const f32*>(value)));
    return buffer;
  }
  if (type == "VTUcs2") {
    const VTUcs2& s = *static_cast<const VTUcs2*>(value);
    std::string out = "(\"";
    for (s32 i = 0; i < s.length(); ++i) {
      const u16 unit = s[i];
      if (unit >= 0x20 && unit < 0x7F) {
        out += static_cast<char>(unit);
      } else {
        std::snprintf(buffer, sizeof buffer, "\\u%04x", unit);
        out += buffer;
      }
    }
    return out + "\")";
  }
  // Engine 8-bit text.
  if (type == "VTStr") {
    const VTStr& s = *static_cast<const VTStr*>(value);
    return "(\"" + std::string(s.data(), size_t(s.length())) + "\")";
  }
  // Reached only by types not handled above, so a printer added for "int" would never run. A type
  // nobody prints shows as (?).
  const auto printer = valuePrinters().find(type);
  if (printer != valuePrinters().end()) return "(" + printer->second(value) + ")";
  return "(?)";
}

}  // namespace

void SignalRecorder::AddValuePrinter(const std::string& type, ValuePrinter printer) {
  valuePrinters()[type] = printer;
}

SignalRecorder* SignalRecorder::Add(VTEngine& engine) {
  const VTStr name = engine.Allocate(Rv::PureString("recorder"));
  return static_cast<SignalRecorder*>(engine.AddObject("SignalRecorder", name, name, true));
}

bool SignalRecorder::Watch(VTTarget* source, const std::string& label) {
  if (!source) return false;
  const std::string prefix = label.empty() ? text(source->GetName()) : label;
  for (s32 i = 0; i < source->GetSignalCount(); ++i) {
    // The next free slot is the number of sources so far. Slots are not given back, and a false
    // return leaves the signals connected up to then in place.
    const s32 slot = static_cast<s32>(m_sources.size());
    if (slot >= kSlots) return false;
    const VTSignalDesc signal = source->GetSignal(static_cast<u32>(i));
    if (!VTTarget::Connect(source, signal, this, GetSlot(static_cast<u32>(slot)), 0)) return false;
    m_sources.push_back(Source{prefix + "." + text(signal.name), text(signal.valueType)});
  }
  return true;
}

bool SignalRecorder::Watch(VTTarget* source, const std::vector<std::string>& signals, const std::string& label) {
  if (!source) return false;
  const std::string prefix = label.empty() ? text(source->GetName()) : label;
  for (const std::string& name : signals) {
    const s32 slot = static_cast<s32>(m_sources.size());
    const s32 index = source->FindSignal(Rv::PureString(name.data(), static_cast<s32>(name.size())));
    if (slot >= kSlots || index < 0) return false;
    const VTSignalDesc signal = source->GetSignal(static_cast<u32>(index));
    if (!VTTarget::Connect(source, signal, this, GetSlot(static_cast<u32>(slot)), 0)) return false;
    m_sources.push_back(Source{prefix + "." + name, text(signal.valueType)});
  }
  return true;
}

std::vector<std::string> SignalRecorder::Take() {
  std::vector<std::string> out;
  // Swapping empties the log in place, so m_log keeps pointing at the same vector, the recorder's
  // own or the test's.
  out.swap(*m_log);
  return out;
}

void SignalRecorder::OnSignal(u16 slot, const VTVoid* value) {
  if (slot >= m_sources.size()) return;
  const Source& source = m_sources[slot];
  const std::string entry = source.label + valueText(source.valueType, static_cast<const void*>(value));
  // The log gets a copy, so onEvent may call Take without losing the text it was handed.
  m_log->push_back(entry);
  if (onEvent) onEvent(entry);
}

}  // namespace rvtest
