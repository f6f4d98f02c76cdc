#pragma once
// VTFCStackEntryPVP<T, P>: the provider of the pending calls of the
// function-call nodes: an FCStackEntry<T> (the caller, a
// FunctionCallerBase engine object or null, and the argument of type T)
// with the caller handled by an embedded VTObjectPVPFunctionCallerBase and
// the argument by an embedded P. Default and invalid entry: no caller and a
// zero argument.
//
//   definition, signature  "FCStackEntry"
//   text form      "<caller> calls(<argument>)", e.g. "Caller1 calls(3)";
//                  there is no text to parse (the invalid entry, and the
//                  parse-failed flag)
//   stream form    none (the invalid entry)
//   saved form     the caller (u16 object index, 0xFFFF for none), then the
//                  argument in P's saved form
//   comparison     0 when both name the same caller, 1 otherwise
//
// The entry and caller classes belong to the function-call nodes; this
// header needs their definitions only where a provider is instantiated.
// The entry's two members are taken in order (caller, argument).
#include "VTObjectPVP.h"
#include "VTPropertyValueProvider.h"

#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/Types.h"

template <class T>
struct FCStackEntry;
class FunctionCallerBase;

VT_OBJECT_PVP(VTObjectPVPFunctionCallerBase, FunctionCallerBase, "FunctionCallerBase");

template <class T, class P>
class VTFCStackEntryPVP : public VTPropertyValueProvider<FCStackEntry<T>> {
 public:
  using Entry = FCStackEntry<T>;
  VT_PVP_OPERATIONS(Entry)

  VTFCStackEntryPVP() : VTPropertyValueProvider<Entry>(Entry(), Entry()) {}

  VTStr GetDefinition(int) override { return VTStr::Ref("FCStackEntry"); }
  VTStr GetSignature() override { return VTStr::Ref("FCStackEntry"); }

  VTStr ToString(VTEngine* engine, const Entry& value) override {
    const auto& [caller, argument] = value;
    Rv::DynamicArray<char> text;
    Append(text, m_caller.ToString(nullptr, caller));
    Append(text, " calls(");
    Append(text, m_argument.ToString(nullptr, argument));
    Append(text, ")");
    return VTPropertyValueProviderBase::MakeText(engine, Rv::PureString(text.items(), text.count()));
  }

  Entry ParseValue(VTEngine*, const Rv::PureString&) override {
    this->m_parseFailed = true;
    return this->m_invalid;
  }

  void SaveValue(DataBufferIOHandler& out, const Entry& value, u32 version) override {
    const auto& [caller, argument] = value;
    m_caller.SaveValue(out, caller, version);
    m_argument.SaveValue(out, argument, version);
  }

  void LoadValue(VTEngine* engine, DataBufferIOHandler& in, Entry& value, u32 version) override {
    auto& [caller, argument] = value;
    m_caller.LoadValue(engine, in, caller, version);
    m_argument.LoadValue(engine, in, argument, version);
  }

  s32 Compare(const Entry& a, const Entry& b) override {
    const auto& [callerA, argumentA] = a;
    const auto& [callerB, argumentB] = b;
    return callerA == callerB ? 0 : 1;
  }

 private:
  static void Append(Rv::DynamicArray<char>& text, const Rv::PureString& s) {
    for (s32 i = 0; i < s.length(); ++i) text.add(s[i]);
  }

  VTObjectPVPFunctionCallerBase m_caller;
  P m_argument;
};
