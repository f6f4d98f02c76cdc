#pragma once
// Arrays: up to 256 values of one type in numbered slots and a pointer into
// them, used by a table's rules as a list, a ring buffer or a stack.
//
//   ArrayBase ("ArrayBase")  property "Pointer" (s64, 0, saved); slots
//                 "idx" (Rv::s64), "setPointer" (Rv::s64), "get", "pop",
//                 "shiftUp", "shiftDown" (void), "deleteItem" (Rv::s64);
//                 signals "noItem", "outOfRange", "underflow", "overflow"
//                 (void), "pointer" (Rv::s64). A bare ArrayBase has no
//                 items: its slots do nothing, its getters answer the
//                 empty marker of their type and its setters nothing.
//   Array<V>      "ArrayINT" (s64), "ArrayFLOAT" (f32), "ArraySTRING"
//                 (VTUcs2): the base's members, then properties "Item0" ..
//                 "Item255" (default the empty marker, saved from save
//                 version 8 on), slot "set" (V, slot 7), signal "item" (V,
//                 signal 5)
//
// The size is the object's variant size (the "X<n>" suffix; 0 without one),
// cut to 256 at creation. The pointer runs over 0 .. size - 1:
//   - "setPointer" v: pointer = v mod size (plus size when negative), then
//     "pointer", then "underflow" (v < 0) or "overflow" (v >= size);
//   - "set" stores at the pointer and advances; "get" emits the item at the
//     pointer ("item" or "noItem") and advances; "pop" steps back, emits
//     the item there and empties its slot. Each step after an emission
//     reads the pointer as it stands then, so a listener that moves the
//     pointer changes the slot advanced from or emptied;
//   - "idx" i emits the item at i, or "outOfRange" outside 0 .. size - 1;
//   - "shiftUp" / "shiftDown" rotate items 0 .. size - 1 by one place;
//   - "deleteItem" i empties slot i (any i below 256, whatever the size).
// On an array of size 0 "set", "get", "pop" and "setPointer" emit
// "outOfRange" and change nothing. A pointer outside the range (a loaded
// state, the property set by hand) is read reduced into it.
//
// Empty slots hold the type's marker: the lowest s64, the lowest finite
// float -3.4028235e38, the empty text. A float slot counts as empty in
// "idx" when it equals the marker, in "get" below -1.7014117e38 and in
// "pop" not above it (NaN included).
//
// ArraySTRING emits, in place of the stored text, what the host's string
// lookup gives for it (VTArrayItemText), and registers its items 0 .. size
// - 1 with the host at Initialize.
//
// Initialize copies the 256 items and sets the pointer to 0; Reset puts
// both back without emitting.
//
// Other objects read and write items through the typed accessors, by slot
// number (not bounded by the size): integers from floats by adding 0.5 and
// truncating toward zero (saturating, NaN gives 0), numbers into text in
// decimal or as "%f", texts into numbers as Rv::PureUcs2::asS32 / asFloat
// read them. A slot number above 255 reaches nothing: a getter answers the
// empty marker of its type, a setter (and "deleteItem") does nothing.
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResetFields.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

class VTEngine;

// The text that an array emits for a stored text: the host's lookup of it,
// English only unless the engine's dot-matrix localisation is on and the
// host localises (the stored text itself without a host).
VTUcs2 VTArrayItemText(VTEngine* engine, const VTUcs2& stored);

// The empty markers and the tests of emptiness of the item types.
template <class V>
struct ArrayItem;

template <>
struct ArrayItem<s64> {
  static s64 Empty() { return std::numeric_limits<s64>::min(); }
  static bool EmptyForIdx(s64 v) { return v == Empty(); }
  static bool EmptyForGet(s64 v) { return v == Empty(); }
  static bool EmptyForPop(s64 v) { return v == Empty(); }
};

template <>
struct ArrayItem<f32> {
  // -1.7014117e38, half the lowest finite float.
  static f32 Half() { return std::bit_cast<f32>(0xFEFFFFFFu); }
  static f32 Empty() { return std::numeric_limits<f32>::lowest(); }
  static bool EmptyForIdx(f32 v) { return v == Empty(); }
  static bool EmptyForGet(f32 v) { return v < Half(); }
  static bool EmptyForPop(f32 v) { return !(v > Half()); }
};

template <>
struct ArrayItem<VTUcs2> {
  static VTUcs2 Empty() { return VTUcs2(); }
  static bool EmptyForIdx(const VTUcs2& v) { return v.GetLength() == 0; }
  static bool EmptyForGet(const VTUcs2& v) { return v.GetLength() == 0; }
  static bool EmptyForPop(const VTUcs2& v) { return v.GetLength() == 0; }
};

// A float plus 0.5, truncated toward zero into 64 bits: saturating at
// both ends, NaN gives 0.
s64 VTArrayFloatToInt(f32 value);

class ArrayBase : public VTTarget {
  VT_TARGET(ArrayBase, VTTarget)
  VT_FIELD(s64, Pointer, 0)
  VT_SIGNAL(VTVoid, noItem)
  VT_SIGNAL(VTVoid, outOfRange)
  VT_SIGNAL(VTVoid, underflow)
  VT_SIGNAL(VTVoid, overflow)
  VT_SIGNAL(s64, pointer)

  static constexpr u32 kCapacity = 256;

  // The slots' operations (nothing in the base).
  virtual void Onidx(const s64&) {}
  virtual void OnsetPointer(const s64&) {}
  virtual void Onget() {}
  virtual void Onpop() {}
  virtual void OnshiftUp() {}
  virtual void OnshiftDown() {}
  virtual void OndeleteItem(const s64&) {}

  // The item accessors of other objects (the selection objects), by slot
  // number; see the header comment for the conversions.
  virtual s64 GetItemAsInt(unsigned index);
  virtual float GetItemAsFloat(unsigned index);
  virtual VTUcs2 GetItemAsStr(unsigned index);
  virtual void SetItemAsInt(unsigned index, int value);
  virtual void SetItemAsFloat(unsigned index, float value);
  virtual void SetItemAsStr(unsigned index, VTUcs2 value);

  // The number of slots in use: the variant size, at most 256.
  s64 GetSize() const { return GetVariantSize() < kCapacity ? GetVariantSize() : kCapacity; }

  void SlotHandlerget() { Onget(); }
  void SlotHandlerpop() { Onpop(); }
  void SlotHandlershiftUp() { OnshiftUp(); }
  void SlotHandlershiftDown() { OnshiftDown(); }

 protected:
  // The pointer reduced into 0 .. size - 1 (size above 0).
  s64 Current() const {
    const s64 size = GetSize();
    const s64 p = m_Pointer % size;
    return p < 0 ? p + size : p;
  }

  // The pointer's move of "setPointer" (size above 0).
  void MovePointer(s64 v);

  // Items 0 .. count - 1 one place up (the last to 0) or down (the first to
  // count - 1).
  template <class T>
  static void ShiftUp(T* items, s64 count) {
    if (count < 2) return;
    T last = std::move(items[count - 1]);
    for (s64 i = count - 1; i > 0; --i) items[i] = std::move(items[i - 1]);
    items[0] = std::move(last);
  }
  template <class T>
  static void ShiftDown(T* items, s64 count) {
    if (count < 2) return;
    T first = std::move(items[0]);
    for (s64 i = 0; i + 1 < count; ++i) items[i] = std::move(items[i + 1]);
    items[count - 1] = std::move(first);
  }
};

template <class V>
class Array : public ArrayBase {
  VT_TARGET(Array, ArrayBase)
  VT_RESET_FIELDS
  VT_FIELDS(V, Item, kCapacity, ArrayItem<V>::Empty())
  VT_RESET(Item)
  VT_SIGNAL(V, item)

  using Traits = ArrayItem<V>;

  void Onset(const V& value) {
    const s64 size = GetSize();
    if (size == 0) return Raise(outOfRange);
    const s64 at = Current();
    m_Item[at] = value;
    MovePointer(at + 1);
  }

  void Onidx(const s64& i) override {
    if (i < 0 || i >= GetSize()) return Raise(outOfRange);
    if (Traits::EmptyForIdx(m_Item[i])) return Raise(noItem);
    Emit(m_Item[i]);
  }

  void OnsetPointer(const s64& v) override {
    if (GetSize() == 0) return Raise(outOfRange);
    MovePointer(v);
  }

  void Onget() override {
    if (GetSize() == 0) return Raise(outOfRange);
    const s64 at = Current();
    if (Traits::EmptyForGet(m_Item[at])) {
      Raise(noItem);
    } else {
      Emit(m_Item[at]);
    }
    MovePointer(Current() + 1);
  }

  void Onpop() override {
    if (GetSize() == 0) return Raise(outOfRange);
    MovePointer(Current() - 1);
    const s64 at = Current();
    if (Traits::EmptyForPop(m_Item[at])) return Raise(noItem);
    Emit(m_Item[at]);
    OndeleteItem(Current());
  }

  void OnshiftUp() override { ShiftUp(m_Item, GetSize()); }
  void OnshiftDown() override { ShiftDown(m_Item, GetSize()); }

  void OndeleteItem(const s64& i) override {
    if (i >= 0 && i < kCapacity) m_Item[i] = Traits::Empty();
  }

  s64 GetItemAsInt(unsigned index) override;
  float GetItemAsFloat(unsigned index) override;
  VTUcs2 GetItemAsStr(unsigned index) override;
  void SetItemAsInt(unsigned index, int value) override;
  void SetItemAsFloat(unsigned index, float value) override;
  void SetItemAsStr(unsigned index, VTUcs2 value) override;

  void Initialize() override;
  void Reset() override;

 private:
  // Emits "item" with a copy of the stored value (a text through the
  // host's lookup), so that a listener that changes the slot does not
  // change what it receives.
  void Emit(const V& stored) {
    if constexpr (std::is_same_v<V, VTUcs2>) {
      Raise(item, VTArrayItemText(GetEngine(), stored));
    } else {
      const V value = stored;
      Raise(item, value);
    }
  }
};

using ArrayINT = Array<s64>;
using ArrayFLOAT = Array<f32>;
using ArraySTRING = Array<VTUcs2>;

// References to arrays of any item type (signature "ArrayBase"), for the
// objects that read and write items elsewhere in the table.
VT_OBJECT_PVP(VTObjectPVPArrayBase, ArrayBase, "ArrayBase");
