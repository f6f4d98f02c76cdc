#pragma once
// Value providers: each property of an engine class carries one. A provider
// knows one value type and does everything the engine needs with its values
// without the engine knowing the type: default and invalid value, text form
// and parsing, the skeleton-stream form, the saved form, comparison, and two
// names (the signature, copied into the property descriptor and hashed, and
// the definition, the type's description for a table editor).
//
// The engine reaches providers only through the untyped operations of
// VTPropertyValueProviderBase (values by pointer). VTPropertyValueProvider<T>
// turns them into typed operations; a provider class per type fills those
// in. A provider class that overrides typed operations starts with
// VT_PVP_OPERATIONS(T) so that the untyped ones stay visible beside them:
//
//   class VTCountPVP : public VTPropertyValueProvider<s32> {
//    public:
//     VT_PVP_OPERATIONS(s32)
//     VTCountPVP() : VTPropertyValueProvider<s32>(0, -1) {}
//     VTStr GetDefinition(int) override { return VTStr::Ref("int"); }
//     VTStr GetSignature() override { return VTStr::Ref("count"); }
//     void SaveValue(DataBufferIOHandler& h, const s32& v, u32) override { h.se_write<int>(v); }
//     void LoadValue(VTEngine*, DataBufferIOHandler& h, s32& v, u32) override { v = h.se_read<int>(); }
//     s32 Compare(const s32& a, const s32& b) override { return a == b ? 0 : 1; }
//   };
//
// Providers are shared static objects (one per registration statement, see
// VTRegistration.h) and hold no per-object state; the parse result and the
// parse-failed state are scratch of the latest parse. Texts they produce
// refer to literals or are carved from the engine's block allocator (an
// owned string when no engine is given).
#include "Engine/VTStr.h"
#include "Engine/VTUcs2.h"

#include "rv/EmbeddedString.h"
#include "rv/Format.h"
#include "rv/PureString.h"
#include "rv/Types.h"

class VTEngine;
class VTStreamReader;
class VTTarget;
class DataBufferIOHandler;

class VTPropertyValueProviderBase {
 public:
  VTPropertyValueProviderBase() = default;
  virtual ~VTPropertyValueProviderBase();
  VTPropertyValueProviderBase(const VTPropertyValueProviderBase&) = delete;
  VTPropertyValueProviderBase& operator=(const VTPropertyValueProviderBase&) = delete;

  // True only for providers of references to other engine objects.
  virtual bool IsObject() const { return false; }
  // For those: the object a value refers to (null for none); null for
  // every other provider.
  virtual VTTarget* GetObjectValue(const void*) const { return nullptr; }
  virtual const void* GetDefaultValue() const = 0;
  virtual const void* GetInvalidValue() const = 0;
  // The editor description of the type (the argument is not used).
  virtual VTStr GetDefinition(int) = 0;
  // The type's signature; it must never change for a stored table or save
  // to stay valid.
  virtual VTStr GetSignature() = 0;
  // The name of an extra resource a value depends on; empty here.
  virtual VTStr GetAdditionalDependency() { return VTStr(); }
  virtual VTStr ToString(VTEngine* engine, const void* value) = 0;
  // Parses text into the provider's parse result and returns its address
  // (valid until the next parse).
  virtual const void* Parse(VTEngine* engine, const Rv::PureString& text) = 0;
  // Drops what the parse result holds (it becomes the invalid value), so
  // that a value that keeps objects alive (VTDynObjectPVP) is not kept by
  // the shared provider once its property has taken it.
  virtual void ReleaseParseResult() = 0;
  // The skeleton-stream form, read into value.
  virtual void Parse(VTEngine* engine, VTStreamReader& reader, void* value) = 0;
  virtual void SaveValue(DataBufferIOHandler& out, const void* value, u32 version) = 0;
  virtual void LoadValue(VTEngine* engine, DataBufferIOHandler& in, void* value, u32 version) = 0;
  // 0 exactly when the values count as equal; the sign means nothing.
  virtual s32 Compare(const void* a, const void* b) = 0;

  bool HasParseFailed() const { return m_parseFailed; }
  const VTStr& GetParseMessage() const { return m_parseMessage; }

  // Text for a provider's result: carved from the engine's block
  // allocator, or owned when there is no engine.
  static VTStr MakeText(VTEngine* engine, const Rv::PureString& text);
  // The text between double quotes.
  static VTStr MakeQuoted(VTEngine* engine, const Rv::PureString& text);
  // The %n-formatted text (at most 256 bytes).
  template <class P1, class... P>
  static VTStr MakeFormatted(VTEngine* engine, const Rv::PureString& pattern, const P1& p1, const P&... p) {
    Rv::EmbeddedString<256> text;
    text.format(pattern, p1, p...);
    return MakeText(engine, text.view());
  }

 protected:
  bool m_parseFailed = false;
  VTStr m_parseMessage;
};

#define VT_PVP_OPERATIONS(T)                         \
  using VTPropertyValueProvider<T>::ToString;        \
  using VTPropertyValueProvider<T>::Parse;           \
  using VTPropertyValueProvider<T>::SaveValue;       \
  using VTPropertyValueProvider<T>::LoadValue;       \
  using VTPropertyValueProvider<T>::Compare;

template <class T>
class VTPropertyValueProvider : public VTPropertyValueProviderBase {
 public:
  using ValueType = T;

  using VTPropertyValueProviderBase::Compare;
  using VTPropertyValueProviderBase::LoadValue;
  using VTPropertyValueProviderBase::Parse;
  using VTPropertyValueProviderBase::SaveValue;
  using VTPropertyValueProviderBase::ToString;

  VTPropertyValueProvider(const T& defaultValue, const T& invalidValue)
      : m_default(defaultValue), m_invalid(invalidValue), m_parseResult(invalidValue) {}

  const void* GetDefaultValue() const override { return &m_default; }
  const void* GetInvalidValue() const override { return &m_invalid; }

  VTStr ToString(VTEngine* engine, const void* value) override { return ToString(engine, *static_cast<const T*>(value)); }
  const void* Parse(VTEngine* engine, const Rv::PureString& text) override {
    m_parseResult = ParseValue(engine, text);
    return &m_parseResult;
  }
  void ReleaseParseResult() override { m_parseResult = m_invalid; }
  void Parse(VTEngine* engine, VTStreamReader& reader, void* value) override {
    Parse(engine, reader, *static_cast<T*>(value));
  }
  void SaveValue(DataBufferIOHandler& out, const void* value, u32 version) override {
    SaveValue(out, *static_cast<const T*>(value), version);
  }
  void LoadValue(VTEngine* engine, DataBufferIOHandler& in, void* value, u32 version) override {
    LoadValue(engine, in, *static_cast<T*>(value), version);
  }
  s32 Compare(const void* a, const void* b) override {
    return Compare(*static_cast<const T*>(a), *static_cast<const T*>(b));
  }

  // Typed operations.
  virtual VTStr ToStringInternal(VTEngine*, const T&) { return VTStr(); }
  virtual T ParseValueInternal(VTEngine*, const Rv::PureString&) { return m_invalid; }
  // "None" for the invalid value, otherwise ToStringInternal (value types
  // without == have no invalid test here).
  virtual VTStr ToString(VTEngine* engine, const T& value) {
    if constexpr (requires(const T& a) { a == a; }) {
      if (value == m_invalid) return VTStr::Ref("None");
    }
    return ToStringInternal(engine, value);
  }
  // The invalid value for the text "None", otherwise ParseValueInternal.
  virtual T ParseValue(VTEngine* engine, const Rv::PureString& text) {
    if (text == Rv::PureString("None")) return m_invalid;
    return ParseValueInternal(engine, text);
  }
  // Types without a stream form read nothing and give the invalid value.
  virtual void Parse(VTEngine*, VTStreamReader&, T& value) { value = m_invalid; }
  // A fresh value loaded through the typed LoadValue.
  virtual T LoadValue(VTEngine* engine, DataBufferIOHandler& in, u32 version) {
    T value = m_invalid;
    LoadValue(engine, in, value, version);
    return value;
  }
  virtual void SaveValue(DataBufferIOHandler& out, const T& value, u32 version) = 0;
  virtual void LoadValue(VTEngine* engine, DataBufferIOHandler& in, T& value, u32 version) = 0;
  virtual s32 Compare(const T& a, const T& b) = 0;

  // Set by the class registration every time it runs.
  void SetDefaultValue(const T& value) { m_default = value; }
  const T& GetDefault() const { return m_default; }
  const T& GetInvalid() const { return m_invalid; }
  const T& GetParseResult() const { return m_parseResult; }

 protected:
  T m_default;
  T m_invalid;
  T m_parseResult;
};

// The provider a property of C++ type T gets when its registration line
// names none (VTRegistration.h): the basic types (VTBasicPVP.h), references
// to engine objects whose class has a named provider (VT_OBJECT_PVP) and
// arrays of those (VTArrayPVP.h). Other types name their provider.
template <class T, class = void>
struct VTProviderOf {};
template <class T>
using VTProviderFor = typename VTProviderOf<T>::type;
