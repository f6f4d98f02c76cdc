#pragma once
// Bound member-function callbacks: an untyped object pointer and a thunk that
// calls the method on it. Calling a delegate whose object is null does
// nothing (and answers a value-initialised result).
//
//   auto d = Rv::DelegateBaseVoid1<int>::create<Counter, &Counter::add>(&counter);
//   d(5);  // counter.add(5)
//
// Names: Rv::DelegateBaseVoid0, Rv::DelegateBaseVoid1<A>, Rv::DelegateBaseVoid2<A, B>
// (no result), Rv::DelegateBase0<R> to Rv::DelegateBase3<R, A, B, C> (with a
// result), and Rv::Delegate<R(Args...)> for any signature. They all name the
// same class for the same signature.
#include <type_traits>
#include <utility>

namespace Rv {

template <class R, class... Args>
class DelegateCore {
 public:
  using Thunk = R (*)(void*, Args...);

  DelegateCore() = default;

  // A delegate that calls object->method(args...).
  template <class C, R (C::*Method)(Args...)>
  static DelegateCore create(C* object) {
    return DelegateCore(static_cast<void*>(object), &callMethod<C, Method>);
  }
  template <class C, R (C::*Method)(Args...) const>
  static DelegateCore create(const C* object) {
    return DelegateCore(const_cast<void*>(static_cast<const void*>(object)), &callConstMethod<C, Method>);
  }

  // A delegate bound to the method with a null object: calling it does
  // nothing.
  template <class C, R (C::*Method)(Args...)>
  static DelegateCore createEmpty() {
    return DelegateCore(nullptr, &callMethod<C, Method>);
  }
  template <class C, R (C::*Method)(Args...) const>
  static DelegateCore createEmpty() {
    return DelegateCore(nullptr, &callConstMethod<C, Method>);
  }

  // Arguments are passed as the signature says: a value parameter is a copy.
  R operator()(Args... args) const {
    if (!m_object) {
      if constexpr (std::is_void_v<R>) {
        return;
      } else {
        return R();
      }
    }
    return m_thunk(m_object, std::forward<Args>(args)...);
  }

  void* object() const { return m_object; }
  Thunk thunk() const { return m_thunk; }
  bool isBound() const { return m_object != nullptr; }

  bool operator==(const DelegateCore& other) const {
    return m_object == other.m_object && m_thunk == other.m_thunk;
  }

 private:
  DelegateCore(void* object, Thunk thunk) : m_object(object), m_thunk(thunk) {}

  template <class C, R (C::*Method)(Args...)>
  static R callMethod(void* object, Args... args) {
    return (static_cast<C*>(object)->*Method)(std::forward<Args>(args)...);
  }
  template <class C, R (C::*Method)(Args...) const>
  static R callConstMethod(void* object, Args... args) {
    return (static_cast<const C*>(object)->*Method)(std::forward<Args>(args)...);
  }

  void* m_object = nullptr;
  Thunk m_thunk = nullptr;
};

namespace detail {
template <class Signature>
struct DelegateFor;
template <class R, class... Args>
struct DelegateFor<R(Args...)> {
  using Type = DelegateCore<R, Args...>;
};
}  // namespace detail

template <class Signature>
using Delegate = typename detail::DelegateFor<Signature>::Type;

using DelegateBaseVoid0 = DelegateCore<void>;
template <class A1>
using DelegateBaseVoid1 = DelegateCore<void, A1>;
template <class A1, class A2>
using DelegateBaseVoid2 = DelegateCore<void, A1, A2>;

template <class R>
using DelegateBase0 = DelegateCore<R>;
template <class R, class A1>
using DelegateBase1 = DelegateCore<R, A1>;
template <class R, class A1, class A2>
using DelegateBase2 = DelegateCore<R, A1, A2>;
template <class R, class A1, class A2, class A3>
using DelegateBase3 = DelegateCore<R, A1, A2, A3>;

}  // namespace Rv
