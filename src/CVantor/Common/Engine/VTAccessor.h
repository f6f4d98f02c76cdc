#pragma once
// VTSetter and VTGetter: a member function of an engine class bound for
// calls through the class descriptor. Property setters and slot handlers are
// VTSetters, property getters VTGetters.
//
// A setter is called with an untyped pointer to a value; a getter returns an
// untyped pointer to the property's storage. A numbered member (memberIndex
// not 0xFFFF) is called with its index first. The member function may have
// any of these forms (T the value type, I any integer type for the index):
//
//   setters and handlers:  void F(const T&)  void F(T)  void F(const T*)
//                          void F()          and each with (I index, ...)
//   getters:               T* F()  T* F(I index)  (const forms allowed)
//
// It may be virtual, and may belong to any base of the registering class
// (also a base other than VTTarget). The member pointer is kept as it is
// (function and this-adjustment) with an invoker made for its exact type.
#include "rv/Types.h"
#include "rv/Unreachable.h"

#include <cstring>
#include <tuple>
#include <type_traits>

class VTTarget;

namespace VTAccess {

// The member function's class, result and parameters.
template <class M>
struct Method;
template <class C, class R, class... A>
struct Method<R (C::*)(A...)> {
  using Class = C;
  using Result = R;
  static constexpr int kArity = sizeof...(A);
  template <int N>
  using Arg = std::tuple_element_t<N, std::tuple<A..., void, void>>;
};
template <class C, class R, class... A>
struct Method<R (C::*)(A...) const> : Method<R (C::*)(A...)> {};

// Member pointers of any class travel in one stored type; their bytes are
// copied unchanged both ways (as a reinterpret_cast would, without the
// cast).
template <class To, class From>
To Repack(From from) {
  static_assert(sizeof(To) == sizeof(From), "member pointers differ in size");
  To to;
  std::memcpy(static_cast<void*>(&to), static_cast<const void*>(&from), sizeof(To));
  return to;
}

// True when a setter parameter of type A receives a value of type V: by
// value, by reference or through a pointer to it.
template <class A, class V>
inline constexpr bool kTakes =
    std::is_same_v<std::remove_cvref_t<A>, V> ||
    (std::is_pointer_v<std::remove_cvref_t<A>> && std::is_same_v<std::remove_cv_t<std::remove_pointer_t<std::remove_cvref_t<A>>>, V>);

// The value an untyped pointer stands for, as parameter type A wants it.
// V, when known, is the value type: a parameter of type V itself (a pointer
// type for object references) takes the value, not its address.
template <class A, class V = void>
A Argument(const void* value) {
  if constexpr (!std::is_void_v<V> && std::is_same_v<std::remove_cvref_t<A>, V>) {
    if constexpr (std::is_lvalue_reference_v<A>) {
      return *static_cast<std::remove_reference_t<A>*>(const_cast<void*>(value));
    } else {
      return *static_cast<const V*>(value);
    }
  } else if constexpr (std::is_pointer_v<A>) {
    return static_cast<A>(const_cast<void*>(value));
  } else if constexpr (std::is_lvalue_reference_v<A>) {
    using U = std::remove_reference_t<A>;
    return *static_cast<U*>(const_cast<void*>(value));
  } else {
    return *static_cast<const std::remove_cv_t<A>*>(value);
  }
}

// The value type behind a setter parameter or a getter result.
template <class A>
using ValueOf = std::remove_cv_t<std::remove_pointer_t<std::remove_cvref_t<A>>>;

}  // namespace VTAccess

struct VTSetter {
  // Member pointers of every class are kept in this one type.
  using Method = void (VTTarget::*)();
  using Invoker = void (*)(VTTarget* object, Method method, u16 memberIndex, const void* value);

  VTTarget* object = nullptr;
  Method function = nullptr;
  Invoker invoker = nullptr;
  u16 memberIndex = 0xFFFF;

  bool IsNull() const { return invoker == nullptr; }

  // Calls the function on t with the value (and the member index); nothing
  // for a null setter.
  void _Call(VTTarget* t, const void* value) const {
    if (invoker) invoker(t, function, memberIndex, value);
  }
  // The same on the bound object.
  void _Call(const void* value) const { _Call(object, value); }

  // A setter of class Self (the object's class at call time) for a member
  // function of Self or of one of its bases. V, when given, is the value
  // type (property setters give their provider's).
  template <class Self, class M, class V = void>
  static VTSetter Make(M method, u16 memberIndex = 0xFFFF) {
    static_assert(std::is_member_function_pointer_v<M>, "a member function is expected");
    static_assert(sizeof(M) == sizeof(Method), "member pointers differ in size");
    using Info = VTAccess::Method<M>;
    if constexpr (Info::kArity == 2) {
      if (memberIndex == 0xFFFF) Rv::unreachable("a setter with an index parameter for a single member");
    } else if constexpr (Info::kArity == 1) {
      using A0 = typename Info::template Arg<0>;
      if (memberIndex != 0xFFFF && !(std::is_integral_v<A0> && !std::is_same_v<A0, bool>)) {
        Rv::unreachable("a numbered member's setter needs an index parameter");
      }
    }
    VTSetter s;
    s.function = VTAccess::Repack<Method>(method);
    s.invoker = &Invoke<Self, M, V>;
    s.memberIndex = memberIndex;
    return s;
  }
  // The same for a member function known at compile time: the invoker
  // calls it directly (a field's setter is inlined into it).
  template <class Self, auto F, class V = void>
  static VTSetter MakeFixed(u16 memberIndex = 0xFFFF) {
    VTSetter s = Make<Self, decltype(F), V>(F, memberIndex);
    s.invoker = &InvokeFixed<Self, F, V>;
    return s;
  }

 private:
  template <class Self, class M, class V>
  static void Invoke(VTTarget* t, Method stored, u16 index, const void* value) {
    Apply<Self, M, V>(t, VTAccess::Repack<M>(stored), index, value);
  }
  template <class Self, auto F, class V>
  static void InvokeFixed(VTTarget* t, Method, u16 index, const void* value) {
    Apply<Self, decltype(F), V>(t, F, index, value);
  }
  template <class Self, class M, class V>
  static void Apply(VTTarget* t, const M method, u16 index, const void* value) {
    using Info = VTAccess::Method<M>;
    Self* self = static_cast<Self*>(t);
    if constexpr (Info::kArity == 0) {
      (self->*method)();
    } else if constexpr (Info::kArity == 1) {
      using A0 = typename Info::template Arg<0>;
      if constexpr (std::is_integral_v<A0> && !std::is_same_v<A0, bool>) {
        // An integer by value: the index of a numbered handler without a
        // value, or the value of a single member.
        if (index != 0xFFFF) {
          (self->*method)(static_cast<A0>(index));
          return;
        }
      }
      (self->*method)(VTAccess::Argument<A0, V>(value));
    } else {
      static_assert(Info::kArity == 2, "setters take (value) or (index, value)");
      (self->*method)(static_cast<typename Info::template Arg<0>>(index),
                      VTAccess::Argument<typename Info::template Arg<1>, V>(value));
    }
  }
};

struct VTGetter {
  using Method = void (VTTarget::*)();
  using Invoker = void* (*)(VTTarget* object, Method method, u16 memberIndex);

  VTTarget* object = nullptr;
  Method function = nullptr;
  Invoker invoker = nullptr;
  u16 memberIndex = 0xFFFF;

  bool IsNull() const { return invoker == nullptr; }

  // The storage pointer the function returns for t; null for a null getter.
  void* _Call(VTTarget* t) const { return invoker ? invoker(t, function, memberIndex) : nullptr; }
  void* _Call() const { return _Call(object); }

  template <class Self, class M>
  static VTGetter Make(M method, u16 memberIndex = 0xFFFF) {
    static_assert(std::is_member_function_pointer_v<M>, "a member function is expected");
    static_assert(sizeof(M) == sizeof(Method), "member pointers differ in size");
    static_assert(std::is_pointer_v<typename VTAccess::Method<M>::Result>, "getters return a pointer to the storage");
    if ((VTAccess::Method<M>::kArity == 1) != (memberIndex != 0xFFFF)) {
      Rv::unreachable("a getter's index parameter does not match the member");
    }
    VTGetter g;
    g.function = VTAccess::Repack<Method>(method);
    g.invoker = &Invoke<Self, M>;
    g.memberIndex = memberIndex;
    return g;
  }
  // The same for a member function known at compile time (see VTSetter).
  template <class Self, auto F>
  static VTGetter MakeFixed(u16 memberIndex = 0xFFFF) {
    VTGetter g = Make<Self, decltype(F)>(F, memberIndex);
    g.invoker = &InvokeFixed<Self, F>;
    return g;
  }

 private:
  template <class Self, class M>
  static void* Invoke(VTTarget* t, Method stored, u16 index) {
    return Apply<Self, M>(t, VTAccess::Repack<M>(stored), index);
  }
  template <class Self, auto F>
  static void* InvokeFixed(VTTarget* t, Method, u16 index) {
    return Apply<Self, decltype(F)>(t, F, index);
  }
  template <class Self, class M>
  static void* Apply(VTTarget* t, const M method, u16 index) {
    using Info = VTAccess::Method<M>;
    Self* self = static_cast<Self*>(t);
    if constexpr (Info::kArity == 0) {
      return const_cast<void*>(static_cast<const void*>((self->*method)()));
    } else {
      static_assert(Info::kArity == 1, "getters take () or (index)");
      return const_cast<void*>(
          static_cast<const void*>((self->*method)(static_cast<typename Info::template Arg<0>>(index))));
    }
  }
};
