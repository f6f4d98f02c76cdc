#pragma once
// VTSignalRef<T>: another object's signal as an object raises it, the
// partner and the signal's position, looked up once at load by the signal's
// name and checked against the value type T the raiser delivers:
//
//   VTSignalRef<VTVoid> m_reset;
//   m_reset.Require(*this, ballManager, "RESET");   // at initialization
//   m_reset.Raise();                                 // in the frame
//
// Resolve answers false when the partner has no signal of that name or its
// signal carries another type (the reference then raises nothing); Require
// refuses the load instead, with a message naming the raiser, the partner
// and the signal. An unresolved reference raises nothing, so nothing runs
// half-wired.
#include "Engine/VTSignal.h"
#include "Engine/VTTarget.h"
#include "Engine/VTTypeWords.h"

#include "rv/PureString.h"
#include "rv/Types.h"

// The shared part: the look-up and the refusal.
class VTSignalRefBase {
 public:
  bool IsBound() const { return m_partner != nullptr; }
  VTTarget* Partner() const { return m_partner; }
  u32 Index() const { return m_index; }
  void Clear() {
    m_partner = nullptr;
    m_index = kNone;
  }

 protected:
  static constexpr u32 kNone = 0xFFFFFFFF;
  // The signal of that name and value type on the partner; false, the
  // reference cleared, when there is none.
  bool Bind(VTTarget* partner, const Rv::PureString& name, const char* valueType);
  // The partner's signal at that position, of that value type.
  bool BindAt(VTTarget* partner, s32 index, const char* valueType);
  // As Bind; a missing signal throws Rv::LoadError naming owner, partner
  // and signal (a missing partner leaves the reference unbound).
  void BindOrRefuse(const VTTarget& owner, VTTarget* partner, const Rv::PureString& name, const char* valueType);
  void RaiseWith(const void* value) const;

  VTTarget* m_partner = nullptr;
  u32 m_index = kNone;
};

template <class T>
class VTSignalRef : public VTSignalRefBase {
  static_assert(VTConnectable<T>, "signals carry a value type with a registered name (VTTypeWords.h)");

 public:
  bool Resolve(VTTarget* partner, const Rv::PureString& name) {
    return Bind(partner, name, VTValueType<T>::kName);
  }
  void Require(const VTTarget& owner, VTTarget* partner, const Rv::PureString& name) {
    BindOrRefuse(owner, partner, name, VTValueType<T>::kName);
  }
  // The partner's signal at a position another class gives a signal name
  // (partners of related classes raised by the same position); false when
  // the partner has no signal of type T there.
  bool ResolveAt(VTTarget* partner, s32 index) { return BindAt(partner, index, VTValueType<T>::kName); }
  void Raise(const T& value) const
    requires(!std::is_same_v<T, VTVoid>)
  {
    RaiseWith(&value);
  }
  // A signal without a value delivers the address of a 32-bit zero.
  void Raise() const
    requires std::is_same_v<T, VTVoid>
  {
    static constexpr u32 kZero = 0;
    RaiseWith(&kZero);
  }
};

// An object's own signal declared valueless that its class raises carrying
// a value all the same: listeners that take a value read it, valueless
// ones ignore it.
template <class T>
void VTRaiseCarrying(VTTarget& object, const VTSignal<VTVoid>& signal, const T& value) {
  struct Own : VTSignalRefBase {
    Own(VTTarget& self, u32 index) {
      m_partner = &self;
      m_index = index;
    }
    void Deliver(const void* carried) const { RaiseWith(carried); }
  };
  Own(object, signal.index).Deliver(&value);
}
