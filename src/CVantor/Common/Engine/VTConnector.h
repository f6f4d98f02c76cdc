#pragma once
// VTConnector: one signal-to-slot connection. The engine keeps every
// connector of its objects in one list, in the order the connections were
// made; an object's connector table holds, per signal, the position of the
// connector serving it (VTTarget::GetConnection).
//
// A signal is raised by calling the connector's _Call with the raising
// object and the address of the value (VTVoid, bool, Rv::s64, float or
// VTUcs2; the connection was checked for it). Delivery is immediate: the
// receiving handler, and whatever it raises in turn, runs before _Call
// returns.
//
// Deliveries nest (a handler raises, the next handler raises, ...); a
// skeleton that wires a loop (a replicator's output back to its own input)
// would nest without end. At most kMaxNesting deliveries nest on one
// thread: a delivery past that is dropped, one log line reports the first
// one, and every further delivery is dropped until the outermost one has
// returned (so that a loop that fans out ends as well).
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
  // nothing without a target (or for a slot the class does not have), or
  // past the nesting limit. The source names the loop in the log line.
  void _Call(VTTarget* source, const void* value) const;

  static constexpr s32 kMaxNesting = 256;

  // The connector of unconnected signals: no target, zero indices.
  static const VTConnector& GetNullConnector();
};
