#pragma once
// EngineServices: the interfaces an engine's host offers its objects (a
// table engine offers the table's), each set once while the engine is made
// and read by type, without a cast:
//
//   engine.Services().Set<TableServices>(this);            // at load
//   TableServices* table = engine->Services().Get<TableServices>();
//
// An interface that was never set answers null. Each interface type takes a
// small key on first use from one process-wide counter; more than
// kCapacity interface types stop the program.
#include "rv/Types.h"

class EngineServices {
 public:
  static constexpr u32 kCapacity = 48;

  template <class I>
  void Set(I* service) {
    m_slots[Key<I>()] = service;
  }
  template <class I>
  I* Get() const {
    return static_cast<I*>(m_slots[Key<I>()]);
  }

 private:
  static u32 NextKey();
  template <class I>
  static u32 Key() {
    static const u32 key = NextKey();
    return key;
  }

  // Slot k holds an I* of the type that took key k, stored as void* and
  // given back as that same type only.
  void* m_slots[kCapacity] = {};
};
