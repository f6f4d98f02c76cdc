#pragma once
// VTConnector: one signal-to-slot connection. The engine keeps every
// connector of its objects in one list, in the order the connections were
// made; an object's connector table holds, per signal, the position of the
// connector serving it (VTTarget::GetConnection).
//
// A signal is raised by calling the connector's _Call with the raising
// object and the address of the value (VTVoid, bool, Rv::s64, float or
// VTUcs2; not checked against the slot). Delivery is immediate: the
// receiving handler, and whatever it raises in turn, runs before _Call
// returns.
#include "rv/Types.h"

class VTTarget;

struct VTConnector {
  // Null in the shared null connector.
  VTTarget* target = nullptr;
  // Index of the source signal in the source object's class.
  u16 signal = 0;
  // Index of the receiving slot in the target's class.
  u16 slot = 0;

  // Calls slot `slot` of the target's class on the target with the value;
  // nothing without a target (or for a slot the class does not have). The
  // source is not used.
  void _Call(VTTarget* source, const void* value) const;

  // The connector of unconnected signals: no target, zero indices.
  static const VTConnector& GetNullConnector();
};
