#pragma once
// Run-time interfaces of engine objects (for example the alarm, resource
// and tilt interfaces). An interface type I derives from Interface<I>:
//
//   class Tiltable : public Interface<Tiltable> {
//    public:
//     virtual void TiltEnable() = 0;
//     virtual void TiltDisable() = 0;
//   };
//
// Each interface type gets a small id on its first StaticGetInterfaceID
// call, from one counter that starts at 0, so ids follow first use. A class
// descriptor keeps one cast function per id (at most 8 interface types);
// a class that implements I registers it (VTRegistrar::Implements) and
// VTTarget::GetInterface<I> reaches it.
#include "rv/Types.h"

class InterfaceBase {
 public:
  static constexpr s32 kMaxInterfaces = 8;

  virtual ~InterfaceBase() = default;
  virtual s32 GetInterfaceID() const = 0;

  // The next id of the process-wide counter; more than 8 interface types
  // stop the program.
  static s32 GetNextInterfaceID();
};

template <class I>
class Interface : public InterfaceBase {
 public:
  static s32 StaticGetInterfaceID() {
    static const s32 id = GetNextInterfaceID();
    return id;
  }
  s32 GetInterfaceID() const override { return StaticGetInterfaceID(); }
};
