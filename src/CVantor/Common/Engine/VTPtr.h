#pragma once
// VTPtr<T>: a counted holder of an engine object. Taking an object raises
// its reference count; letting it go calls RemoveRef, and the last holder's
// RemoveRef destroys the object (its memory goes back to its class pool or
// stays in its engine's blocks).
#include "Engine/VTDefaultCompare.h"

#include "rv/Types.h"

template <class T>
class VTPtr {
 public:
  VTPtr() = default;
  explicit VTPtr(T* object) { Set(object); }
  VTPtr(const VTPtr& other) { Set(other.m_object); }
  ~VTPtr() { Set(nullptr); }
  VTPtr& operator=(const VTPtr& other) {
    Set(other.m_object);
    return *this;
  }

  // Takes the new object before letting the old one go, so that setting
  // the held object again changes nothing.
  void Set(T* object) {
    if (object == m_object) return;
    if (object) object->AddRef();
    T* old = m_object;
    m_object = object;
    if (old) old->RemoveRef();
  }

  T* Get() const { return m_object; }
  T* operator->() const { return m_object; }
  T& operator*() const { return *m_object; }
  explicit operator bool() const { return m_object != nullptr; }
  friend bool operator==(const VTPtr& a, const VTPtr& b) { return a.m_object == b.m_object; }

 private:
  T* m_object = nullptr;
};

// Holders order as the pointers they hold (for maps keyed by holders).
template <class T>
struct VTDefaultCompare<VTPtr<T>, void> {
  static s32 Compare(const VTPtr<T>& a, const VTPtr<T>& b) { return VTDefaultCompare<T*>::Compare(a.Get(), b.Get()); }
  s32 operator()(const VTPtr<T>& a, const VTPtr<T>& b) const { return Compare(a, b); }
};
