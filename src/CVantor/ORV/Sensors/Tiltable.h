#pragma once
// Tiltable: the run-time interface of the playfield elements that stop
// working while the table is tilted (flippers, slingshots, pop bumpers,
// point magnets). The tilt handling switches every implementer off on a
// tilt and on again when the tilt is cleared; the ball manager switches
// them off while the table runs without a game and on when a game starts.
//
// The interface belongs to the tilt handling, which finds the implementers
// by the interface and not by their classes: for any engine object,
// object->GetInterface<Tiltable>() is its Tiltable part, or null when its
// class does not implement it. An implementing class derives from it and
// registers it (r.Implements<Tiltable>(Tiltable::kInterfaceName)).
//
// Both operations come from the main thread and must accept repeated calls
// (two TiltDisable in a row: a tilt after the table started without a
// game). The implementer keeps its tilt state in its own members.
#include "Engine/Interface.h"

class Tiltable : public Interface<Tiltable> {
 public:
  static constexpr const char* kInterfaceName = "Tiltable";

  // Back to the element's normal state.
  virtual void TiltEnable() = 0;
  // The element stops acting on the ball and ignores the table's logic
  // until TiltEnable.
  virtual void TiltDisable() = 0;

 protected:
  ~Tiltable() override = default;
};
