#pragma once
// The providers of the function-call nodes' pending calls:
//
// VTFCStackEntryPVP<T, P>: one call, FCStackEntry<T> ("CallInProgress"),
// the caller handled by an embedded VTObjectPVPFunctionCallerBase and the
// argument by an embedded P. Default and invalid entry: no caller and a
// zero or empty argument.
//
//   definition, signature  "FCStackEntry"
//   text form      "<caller> calls(<argument>)": "C1 calls(3)",
//                  "C1 calls(None)" (VOID), "None calls(3)" (no caller);
//                  at most 2,048 bytes (cut before a UTF-8 sequence that
//                  does not fit). There is no text to parse: the invalid
//                  entry and the parse-failed flag
//   stream form    none (the invalid entry)
//   saved form     the caller (u16 object index, 0xFFFF for none), then the
//                  argument in P's saved form:
//                    VOID    nothing
//                    BOOL    u8 (1 or 0)
//                    INT     s64
//                    FLOAT   4 raw bytes, never swapped
//                    STRING  the save buffer's string of its UTF-8
//                            bytes (DataBufferIOHandler.h), whole
//   comparison     0 when both name the same caller (the arguments do not
//                  count), 1 otherwise
//
// The pending calls ("Queue") are VTArrayPVP<FCStackEntry<T>,
// VTFCStackEntryPVP<T, P>>: "{C1 calls(3), C2 calls(5)}", "{}"; saved as
// an s16 count and the entries; compared by count (count(b) - count(a)),
// then by callers.
//
// VTObjectPVPFunctionCallerBase: references to caller nodes (definition
// "ObjectSelector(FunctionCallerBase,True)", signature
// "FunctionCallerBase"). Like the function references (FunctionCall.h) it
// is a VTFCObjectPVP: an object reference whose saved index, cut off by the
// end of the buffer, reads as none rather than as object 0.
#include "Engine/DataBufferIOHandler.h"
#include "FunctionCalls/FCStackEntry.h"
#include "FunctionCalls/FunctionCallBase.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTPropertyValueProvider.h"

#include "rv/EmbeddedString.h"
#include "rv/PureString.h"
#include "rv/Types.h"
#include "rv/Utf8Util.h"

template <class C>
class VTFCObjectPVP : public VTObjectPVP<C> {
 public:
  VT_PVP_OPERATIONS(C*)

  void LoadValue(VTEngine* engine, DataBufferIOHandler& in, C*& value, u32 version) override {
    if (in.Left() < 2) {
      in.se_read<u16>();  // records the short read
      value = nullptr;
      return;
    }
    VTObjectPVP<C>::LoadValue(engine, in, value, version);
  }
};

class VTObjectPVPFunctionCallerBase : public VTFCObjectPVP<FunctionCallerBase> {
 public:
  VTStr GetDefinition(int) override { return VTStr::Ref("ObjectSelector(FunctionCallerBase,True)"); }
  VTStr GetSignature() override { return VTStr::Ref("FunctionCallerBase"); }
};

template <class T, class P>
class VTFCStackEntryPVP : public VTPropertyValueProvider<FCStackEntry<T>> {
 public:
  using Entry = FCStackEntry<T>;
  VT_PVP_OPERATIONS(Entry)

  static constexpr s32 kTextCapacity = 2048;

  VTFCStackEntryPVP() : VTPropertyValueProvider<Entry>(Entry(), Entry()) {}

  VTStr GetDefinition(int) override { return VTStr::Ref("FCStackEntry"); }
  VTStr GetSignature() override { return VTStr::Ref("FCStackEntry"); }

  VTStr ToString(VTEngine* engine, const Entry& entry) override {
    // Owned texts, released at once.
    const VTStr caller = m_caller.ToString(nullptr, entry.caller);
    const VTStr value = m_argument.ToString(nullptr, entry.value);
    Rv::EmbeddedString<kTextCapacity> text;
    if (!text.format("%n calls(%n)", caller, value)) text.setCount(WholeSequences(text.data(), text.length()));
    return VTPropertyValueProviderBase::MakeText(engine, text.view());
  }

  // Entries are run-time state only: no text reads as one.
  Entry ParseValue(VTEngine*, const Rv::PureString&) override {
    this->m_parseFailed = true;
    return this->m_invalid;
  }

  void SaveValue(DataBufferIOHandler& out, const Entry& entry, u32 version) override {
    m_caller.SaveValue(out, entry.caller, version);
    m_argument.SaveValue(out, entry.value, version);
  }

  void LoadValue(VTEngine* engine, DataBufferIOHandler& in, Entry& entry, u32 version) override {
    m_caller.LoadValue(engine, in, entry.caller, version);
    m_argument.LoadValue(engine, in, entry.value, version);
  }

  s32 Compare(const Entry& a, const Entry& b) override { return a.caller == b.caller ? 0 : 1; }

 private:
  // The length of the text without a UTF-8 sequence cut at its end.
  static s32 WholeSequences(const char* text, s32 n) {
    s32 lead = n;
    while (lead > 0 && (static_cast<u8>(text[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead == 0 || static_cast<u8>(text[lead - 1]) < 0xC0) return n;
    return lead - 1 + Rv::Utf8Util::advance(text + lead - 1) > n ? lead - 1 : n;
  }

  VTObjectPVPFunctionCallerBase m_caller;
  P m_argument;
};
