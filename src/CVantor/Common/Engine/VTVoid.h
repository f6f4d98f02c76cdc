#pragma once
// VTVoid: the value of signals, slots and pending calls that carry none.
// All VTVoid values are equal.
struct VTVoid {
  friend bool operator==(const VTVoid&, const VTVoid&) { return true; }
};
