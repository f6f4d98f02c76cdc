#pragma once
// VTMapPVP<K, V, KP, VP, Order>: the provider of map properties, a VTMap
// of K to V, with one static provider for the keys (m_KeyProvider, a KP)
// and one for the values (m_ValueProvider, a VP). The entries are read and
// written in the array's current order. Default and invalid value: the
// empty map.
//
//   definition     "Map<" key signature "," value signature ">"
//   signature      key signature "->" value signature   (VTStr->int)
//   text form      "{" key ":" value entries separated by ", " "}"; {} when
//                  empty, never "None" (keys print as their provider does:
//                  a VTStr key in double quotes, an object as its name).
//                  Parsing ("None" is not special): VTTokenizer splits the
//                  text, "{", "," and "}" are skipped, each other token is
//                  split at its first colon into key and value text (a
//                  token without a colon is skipped), and the pair is
//                  appended. Braces are no delimiters and a quoted token
//                  ends at its closing quote, so only the form with blanks
//                  around braces and unquoted keys reads back:
//                  "{ A:1 , B:0 }"
//   stream form    none (the empty map)
//   saved form     s16 count, then each entry's key and value in their
//                  providers' saved forms; a count of 0 or less loads the
//                  empty map
//   comparison     count(b) - count(a) when the counts differ; otherwise
//                  the first non-zero three-way order (VTDefaultCompare<K>)
//                  of the keys position by position; values are not
//                  compared
//
//   using LampStatePVP = VTMapPVP<VTStr, s32, VTStringPVP, VTIntPVP>;
#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTBlockAllocator.h"
#include "Engine/VTDefaultCompare.h"
#include "Engine/VTMap.h"
#include "Engine/VTPropertyValueProvider.h"
#include "Engine/VTTokenizer.h"

#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/Types.h"

#include <type_traits>

// The names and the saved form every map provider shares, over a map type
// with GetCount(), operator[] (entries with key and value), RemoveAll(),
// Reserve() and Add(key, value), keys by KP and values by VP.
template <class KP, class VP>
struct VTMapProviderForm {
  // "Map<" key signature "," value signature ">", formatted once and kept
  // in the global block allocator.
  static const VTStr& Definition(KP& keys, VP& values) {
    static const VTStr definition =
        VTBlockAllocator::GetGlobalAllocator().Format("Map<%n,%n>", keys.GetSignature(), values.GetSignature());
    return definition;
  }
  // Key signature "->" value signature, formatted once.
  static const VTStr& Signature(KP& keys, VP& values) {
    static const VTStr signature =
        VTBlockAllocator::GetGlobalAllocator().Format("%n->%n", keys.GetSignature(), values.GetSignature());
    return signature;
  }

  // "{" key ":" value entries separated by ", " "}" (each as its provider
  // prints it without an engine), appended to the text.
  template <class Map>
  static void AppendText(KP& keys, VP& values, const Map& value, Rv::DynamicArray<char>& text) {
    Append(text, "{");
    for (s32 i = 0; i < value.GetCount(); ++i) {
      if (i > 0) Append(text, ", ");
      // Owned texts, released at once.
      Append(text, keys.ToString(nullptr, value[i].key));
      Append(text, ":");
      Append(text, values.ToString(nullptr, value[i].value));
    }
    Append(text, "}");
  }
  static void Append(Rv::DynamicArray<char>& text, const Rv::PureString& s) {
    for (s32 i = 0; i < s.length(); ++i) text.add(s[i]);
  }

  // s16 count, then each entry's key and value.
  template <class Map>
  static void Save(KP& keys, VP& values, DataBufferIOHandler& out, const Map& value, u32 version) {
    out.se_write<s16>(static_cast<s16>(value.GetCount()));
    for (s32 i = 0; i < value.GetCount(); ++i) {
      keys.SaveValue(out, value[i].key, version);
      values.SaveValue(out, value[i].value, version);
    }
  }
  // The map Save wrote; a count of 0 or less loads the empty map. With
  // stopAtReadError, the entries end at the first failed read.
  template <class Map>
  static void Load(KP& keys, VP& values, VTEngine* engine, DataBufferIOHandler& in, Map& value, u32 version,
                   bool stopAtReadError) {
    using K = std::remove_cvref_t<decltype(value[0].key)>;
    using V = std::remove_cvref_t<decltype(value[0].value)>;
    const s16 count = in.se_read<s16>();
    value.RemoveAll();
    if (count <= 0) return;
    value.Reserve(count);
    for (s16 i = 0; i < count && !(stopAtReadError && in.HasReadError()); ++i) {
      const K key = keys.LoadValue(engine, in, version);
      const V v = values.LoadValue(engine, in, version);
      value.Add(key, v);
    }
  }
};

// Order is the map's own order (its sorted lookups).
template <class K, class V, class KP, class VP, class Order = VTDefaultCompare<K>>
class VTMapPVP : public VTPropertyValueProvider<VTMap<K, V, Order>> {
 public:
  using Map = VTMap<K, V, Order>;
  using Form = VTMapProviderForm<KP, VP>;
  VT_PVP_OPERATIONS(Map)

  static inline KP m_KeyProvider;
  static inline VP m_ValueProvider;

  VTMapPVP() : VTPropertyValueProvider<Map>(Map(), Map()) {}

  // Formatted once, kept in the global block allocator.
  static const VTStr& m_Definition() { return Form::Definition(m_KeyProvider, m_ValueProvider); }
  static const VTStr& m_Signature() { return Form::Signature(m_KeyProvider, m_ValueProvider); }

  VTStr GetDefinition(int) override { return m_Definition(); }
  VTStr GetSignature() override { return m_Signature(); }

  VTStr ToString(VTEngine*, const Map& value) override {
    Rv::DynamicArray<char> text;
    text.reserve(64);
    Form::AppendText(m_KeyProvider, m_ValueProvider, value, text);
    VTStr result;
    result.Set(text.items(), static_cast<u32>(text.count()));
    return result;
  }

  Map ParseValue(VTEngine* engine, const Rv::PureString& text) override {
    Map result;
    result.Reserve(16);
    m_tokenizer.Parse(text);
    for (s32 i = 0; i < m_tokenizer.GetCount(); ++i) {
      const Rv::PureString token = m_tokenizer[i];
      if (token == Rv::PureString("{") || token == Rv::PureString(",") || token == Rv::PureString("}")) continue;
      const s32 colon = token.firstIndexOf(':');
      if (colon < 0) continue;
      // The texts are views of the parsed text; providers that keep text
      // copy it.
      const K key = m_KeyProvider.ParseValue(engine, token.sub(0, colon));
      const V value = m_ValueProvider.ParseValue(engine, token.sub(colon + 1));
      result.Add(key, value);
    }
    return result;
  }

  void SaveValue(DataBufferIOHandler& out, const Map& value, u32 version) override {
    Form::Save(m_KeyProvider, m_ValueProvider, out, value, version);
  }

  void LoadValue(VTEngine* engine, DataBufferIOHandler& in, Map& value, u32 version) override {
    Form::Load(m_KeyProvider, m_ValueProvider, engine, in, value, version, false);
  }

  s32 Compare(const Map& a, const Map& b) override {
    if (a.GetCount() != b.GetCount()) return b.GetCount() - a.GetCount();
    for (s32 i = 0; i < a.GetCount(); ++i) {
      const s32 c = VTDefaultCompare<K>::Compare(a[i].key, b[i].key);
      if (c != 0) return c;
    }
    return 0;
  }

 private:
  VTTokenizer m_tokenizer;
};
