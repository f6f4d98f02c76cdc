#pragma once
// Ball selection: two small objects that turn a ball set (bit 1 << n for
// ball n, see Sensor.h) into ball numbers for the table's rules, fed with
// sets such as a sensor interface's "insideBits" or "bagBits".
//
// - Bits2Balls ("Bits2Balls"): "bits" splits a set into "balls" once per
//   ball (lowest first), "first" with the lowest ball (right after its
//   "balls"), "count" with the number of balls and, for an empty set,
//   "empty". Only the low 32 bits of the value are read, so a set with
//   ball 31 given as a negative value is read like any other.
// - BallSelector ("BallSelector"): picks the ball of a set whose physics
//   position has the greatest y (the highest ball: gravity points mostly
//   along -y) or the greatest z, and emits it as "topBall"; ties go to
//   the lower ball number. A value of 0 gives "noBall"; a set without
//   balls 0 to 31 (only higher bits) gives "topBall"(-1). A ball number
//   that names no ball of the table's ball list (or one without physics)
//   is skipped.
#include "Ball/TableServicesInterface.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"
#include "rv/Types.h"

class Bits2Balls : public VTTarget {
  VT_TARGET(Bits2Balls, VTTarget)
  VT_SIGNAL(s64, balls)
  VT_SIGNAL(s64, first)
  VT_SIGNAL(s64, count)
  VT_SIGNAL(VTVoid, empty)

  void Onbits(const s64& bits);
};

class BallSelector : public VTTarget {
  VT_TARGET(BallSelector, VTTarget)
  VT_SIGNAL(s64, topBall)
  VT_SIGNAL(VTVoid, noBall)

  // Keeps the table for the look-ups (none in an engine that is no table:
  // every ball is then skipped).
  void Initialize() override { m_table = TableServices::Of(m_engine); }

  void OngetTopBallfromBitsBy_Y(const s64& bits) { SelectTop(bits, false); }
  void OngetTopBallfromBitsBy_Z(const s64& bits) { SelectTop(bits, true); }

 private:
  // The ball of the set with the greatest y (z) coordinate.
  void SelectTop(s64 bits, bool byZ);

  TableServices* m_table = nullptr;
};
