#pragma once
// DMIEventEntry: the event that started an animation or a message of an
// interface, and the event's data text (an owned copy). Two entries are
// equal when neither has an event, or both have events of equal object
// names, and their data are equal.
//
// VTDMIEventEntryPVP (type text and signature "DMIEventEntry"):
//   default, invalid  no event, empty data
//   text form         "None" for the default, else "{event name,data}";
//                     any text parses to the default (the text form is not
//                     read back), and so does the skeleton stream
//   saved form        the event as an object reference (u16 index, 0xFFFF
//                     none), then the data as UTF-8 with a u8 length
//   comparison        by the events' object names
//
// DMIOrderedMap<K, V>: the end maps of an interface (animation or message
// -> entry, animation -> sound played). Entries stay in the order they were
// added and are found by key identity, so that end reports and saved bytes
// follow what happened and not where objects lie in memory.
// DMIOrderedMapPVP saves them as VTMapPVP does: s16 count, then each key
// and value in their providers' saved forms; definition "Map<K,V>",
// signature "K->V", text "{key:value, ...}".
#include "DotMatrix/Event.h"

#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTBlockAllocator.h"
#include "Engine/VTMap.h"
#include "Engine/VTMapPVP.h"
#include "Engine/VTPropertyValueProvider.h"
#include "Engine/VTStr.h"
#include "Engine/VTUcs2.h"

#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/Types.h"

struct DMIEventEntry {
  Event* event = nullptr;
  VTUcs2 data;

  friend bool operator==(const DMIEventEntry& a, const DMIEventEntry& b);
};

class VTDMIEventEntryPVP : public VTPropertyValueProvider<DMIEventEntry> {
 public:
  VT_PVP_OPERATIONS(DMIEventEntry)
  VTDMIEventEntryPVP() : VTPropertyValueProvider<DMIEventEntry>(DMIEventEntry(), DMIEventEntry()) {}

  VTStr GetDefinition(int) override { return VTStr::Ref("DMIEventEntry"); }
  VTStr GetSignature() override { return VTStr::Ref("DMIEventEntry"); }
  VTStr ToStringInternal(VTEngine* engine, const DMIEventEntry& value) override;
  DMIEventEntry ParseValueInternal(VTEngine*, const Rv::PureString&) override { return DMIEventEntry(); }
  void SaveValue(DataBufferIOHandler& out, const DMIEventEntry& value, u32 version) override;
  void LoadValue(VTEngine* engine, DataBufferIOHandler& in, DMIEventEntry& value, u32 version) override;
  s32 Compare(const DMIEventEntry& a, const DMIEventEntry& b) override;
};

template <class K, class V>
class DMIOrderedMap {
 public:
  using Entry = VTMapEntry<K, V>;

  // The entry of that key, or -1.
  s32 Find(const K& key) const {
    for (s32 i = 0; i < m_entries.count(); ++i) {
      if (m_entries[i].key == key) return i;
    }
    return -1;
  }
  void Add(const K& key, const V& value) { m_entries.add(Entry{key, value}); }
  // The value of the key's entry, which is added when there is none.
  void Replace(const K& key, const V& value) {
    const s32 i = Find(key);
    if (i >= 0) {
      m_entries[i].value = value;
    } else {
      Add(key, value);
    }
  }
  // Removes the key's entry; false when there is none.
  bool Remove(const K& key) {
    const s32 i = Find(key);
    if (i < 0) return false;
    m_entries.removeAt(i);
    return true;
  }
  void RemoveAt(s32 i) { m_entries.removeAt(i); }
  void RemoveAll() { m_entries.removeAll(); }
  void Reserve(s32 n) { m_entries.reserve(n); }

  s32 GetCount() const { return m_entries.count(); }
  bool IsEmpty() const { return m_entries.count() == 0; }
  Entry& operator[](s32 i) { return m_entries[i]; }
  const Entry& operator[](s32 i) const { return m_entries[i]; }

 private:
  Rv::DynamicArray<Entry> m_entries;
};

template <class K, class V, class KP, class VP>
class DMIOrderedMapPVP : public VTPropertyValueProvider<DMIOrderedMap<K, V>> {
 public:
  using Map = DMIOrderedMap<K, V>;
  using Form = VTMapProviderForm<KP, VP>;
  VT_PVP_OPERATIONS(Map)

  static inline KP m_KeyProvider;
  static inline VP m_ValueProvider;

  DMIOrderedMapPVP() : VTPropertyValueProvider<Map>(Map(), Map()) {}

  VTStr GetDefinition(int) override { return Form::Definition(m_KeyProvider, m_ValueProvider); }
  VTStr GetSignature() override { return Form::Signature(m_KeyProvider, m_ValueProvider); }

  VTStr ToString(VTEngine* engine, const Map& value) override {
    Rv::DynamicArray<char> text;
    Form::AppendText(m_KeyProvider, m_ValueProvider, value, text);
    return VTPropertyValueProviderBase::MakeText(engine, Rv::PureString(text.items(), text.count()));
  }
  // The text form is not read back: every text gives the empty map.
  Map ParseValue(VTEngine*, const Rv::PureString&) override { return Map(); }

  void SaveValue(DataBufferIOHandler& out, const Map& value, u32 version) override {
    Form::Save(m_KeyProvider, m_ValueProvider, out, value, version);
  }
  // The entries end at the first failed read.
  void LoadValue(VTEngine* engine, DataBufferIOHandler& in, Map& value, u32 version) override {
    Form::Load(m_KeyProvider, m_ValueProvider, engine, in, value, version, true);
  }
  s32 Compare(const Map& a, const Map& b) override {
    if (a.GetCount() != b.GetCount()) return b.GetCount() - a.GetCount();
    for (s32 i = 0; i < a.GetCount(); ++i) {
      if (!(a[i].key == b[i].key)) return 1;
    }
    return 0;
  }
};
