/*
 * Registers the array classes and implements their pointer movement, typed item accessors and
 * reset handling. The slots are registered on ArrayBase but run Array<V>'s overrides through
 * virtual dispatch, so other objects can work through an ArrayBase pointer without knowing the
 * item type. Each accessor chooses its conversion at compile time from V. Initialize takes the
 * snapshot that Reset later restores.
 */
#include "Routing/Array.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"
#include "Engine/VTInterface.h"
#include "Engine/VTNumberText.h"

#include <cmath>

VTUcs2 VTArrayItemText(VTEngine* engine, const VTUcs2& stored) {
  VTInterface* host = VTInterface::m_Instance;
  if (!host) return stored;
  const bool englishOnly = !(engine && engine->GetLocalize() && host->IsLocalizationEnabled());
  return host->GetStringU16(stored, englishOnly);
}

// Rounds to nearest only for values from zero up: 2.7 becomes 3.2 and gives 3, but -2.7 becomes
// -2.2 and gives -2. The float empty marker saturates to the lowest s64, which is the integer
// empty marker, so an empty float slot also reads as empty here.
s64 VTArrayFloatToInt(f32 value) {
  const f32 shifted = value + 0.5f;
  if (std::isnan(shifted)) return 0;
  // 2^63, exactly representable.
  constexpr f32 kLimit = 9223372036854775808.0f;
  // Both limits are tested before the cast, because casting a float outside the s64 range is
  // undefined behaviour.
  if (shifted >= kLimit) return std::numeric_limits<s64>::max();
  if (shifted <= -kLimit) return std::numeric_limits<s64>::min();
  return static_cast<s64>(shifted);
}

VT_REGISTER(ArrayBase, "ArrayBase") {
  VT_PROP(Pointer, kVTSaved);
  r.Slot("idx", &Self::Onidx);
  r.Slot("setPointer", &Self::OnsetPointer);
  r.Slot("get", &Self::SlotHandlerget);
  r.Slot("pop", &Self::SlotHandlerpop);
  r.Slot("shiftUp", &Self::SlotHandlershiftUp);
  r.Slot("shiftDown", &Self::SlotHandlershiftDown);
  r.Slot("deleteItem", &Self::OndeleteItem);
  VT_SIG(noItem);
  VT_SIG(outOfRange);
  VT_SIG(underflow);
  VT_SIG(overflow);
  VT_SIG(pointer);
}

// With size 4, v = -1 stores 3 and raises underflow, while v = 4 stores 0 and raises overflow. The
// size must be above 0 or the modulo divides by zero; the callers check that. The pointer is
// stored before any signal, so listeners see the new position.
void ArrayBase::MovePointer(s64 v) {
  const s64 size = GetSize();
  s64 p = v % size;
  if (p < 0) p += size;
  m_Pointer = p;
  Raise(pointer, p);
  if (v < 0) Raise(underflow);
  if (v >= size) Raise(overflow);
}

// A bare ArrayBase holds no items: every slot number reaches nothing.
s64 ArrayBase::GetItemAsInt(unsigned) { return ArrayItem<s64>::Empty(); }
float ArrayBase::GetItemAsFloat(unsigned) { return ArrayItem<f32>::Empty(); }
VTUcs2 ArrayBase::GetItemAsStr(unsigned) { return VTUcs2(); }
void ArrayBase::SetItemAsInt(unsigned, int) {}
void ArrayBase::SetItemAsFloat(unsigned, float) {}
void ArrayBase::SetItemAsStr(unsigned, VTUcs2) {}

VT_REGISTER_FAMILY(Array, "Array", s64, f32, VTUcs2) {
  r.SetMaxSize(ArrayBase::kCapacity);
  VT_PROPS(Item, kVTSaved).Versions(8, 0xFFFFFFFF);
  r.Slot("set", &Self::Onset);
  VT_SIG(item);
}

template <class V>
s64 Array<V>::GetItemAsInt(unsigned index) {
  if (index >= kCapacity) return ArrayItem<s64>::Empty();
  const V& stored = m_Item[index];
  if constexpr (std::is_same_v<V, s64>) {
    return stored;
  } else if constexpr (std::is_same_v<V, f32>) {
    return VTArrayFloatToInt(stored);
  } else {
    // Text is read as 32 bits, so unlike an integer slot it cannot deliver the full s64 range.
    return static_cast<s64>(stored.asS32());
  }
}

template <class V>
float Array<V>::GetItemAsFloat(unsigned index) {
  if (index >= kCapacity) return ArrayItem<f32>::Empty();
  const V& stored = m_Item[index];
  if constexpr (std::is_same_v<V, s64>) {
    // The integer empty marker becomes about -9.22e18 here, not the float marker, so callers
    // cannot test the result against the float marker.
    return static_cast<f32>(stored);
  } else if constexpr (std::is_same_v<V, f32>) {
    return stored;
  } else {
    return stored.asFloat();
  }
}

template <class V>
VTUcs2 Array<V>::GetItemAsStr(unsigned index) {
  VTUcs2 text;
  if (index >= kCapacity) return text;
  const V& stored = m_Item[index];
  if constexpr (std::is_same_v<V, VTUcs2>) {
    text.Set(stored);
  } else {
    VTNumberText(stored, text);
  }
  return text;
}

template <class V>
void Array<V>::SetItemAsInt(unsigned index, int value) {
  if (index >= kCapacity) return;
  V& stored = m_Item[index];
  if constexpr (std::is_same_v<V, s64>) {
    stored = static_cast<s64>(value);
  } else if constexpr (std::is_same_v<V, f32>) {
    stored = static_cast<f32>(value);
  } else {
    VTNumberText(static_cast<s64>(value), stored);
  }
}

template <class V>
void Array<V>::SetItemAsFloat(unsigned index, float value) {
  if (index >= kCapacity) return;
  V& stored = m_Item[index];
  if constexpr (std::is_same_v<V, s64>) {
    stored = VTArrayFloatToInt(value);
  } else if constexpr (std::is_same_v<V, f32>) {
    stored = value;
  } else {
    VTNumberText(value, stored);
  }
}

template <class V>
void Array<V>::SetItemAsStr(unsigned index, VTUcs2 value) {
  if (index >= kCapacity) return;
  V& stored = m_Item[index];
  if constexpr (std::is_same_v<V, s64>) {
    stored = static_cast<s64>(value.asS32());
  } else if constexpr (std::is_same_v<V, f32>) {
    stored = value.asFloat();
  } else {
    stored.Set(value);
  }
}

template <class V>
void Array<V>::Initialize() {
  Super::Initialize();
  if constexpr (std::is_same_v<V, VTUcs2>) {
    if (VTInterface* host = VTInterface::m_Instance) {
      for (s64 i = 0; i < GetSize(); ++i) host->RegisterStringU16(m_Item[i]);
    }
  }
  // The snapshot holds the items as they stand now; every later change to them is undone by Reset.
  TakeResetSnapshot();
  m_Pointer = 0;
}

template <class V>
void Array<V>::Reset() {
  Super::Reset();
  RestoreResetSnapshot();
  // Set by hand because only Item is marked with VT_RESET, so the snapshot does not cover the
  // pointer.
  m_Pointer = 0;
}
