#pragma once
// Lamp programs: how the lamps of one host controller blink. A program holds
// parameters only; applying it writes one slot per lamp into the host
// controller (Table::SimpleLightController), which then runs the slots every
// frame on its own. One program may serve many controllers.
//
//   LampFx               "LampFx"               onTime 0.1, offTime 0.1,
//                                               count 1 (s64; the host gets
//                                               its low 32 bits; 0 no change,
//                                               negative never ends),
//                                               isOnAtBegin true; applies
//                                               nothing
//   Flash                "Flash"                + idx (s64, the lamp within
//                                               the controller), wait (start
//                                               delay)
//   RunningLight_idx     "RunningLight_idx"     + delta: lamp i starts after
//                                               delta x i
//   RunningLight_radial  "RunningLight_radial"  + center (a table-model node,
//                                               fixed at PostInitialize),
//                                               speed: d / speed outward,
//                                               (d - D) / speed inward
//   RunningLight_linear  "RunningLight_linear"  + direction (stored only), X,
//                                               Y, Z (fixed at
//                                               PostInitialize), speed: the
//                                               projection's distance from
//                                               the smallest / speed
// No property is saved, no slot, no signal. A speed of 0 starts every lamp
// at once. The linear sweep reports progress and restores its slots as the
// radial wave does. A centre naming no node, or a Flash idx outside the
// controller's lamps, makes the program do nothing (the first with one log
// line).
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"

#include "rv/Log.h"
#include "rv/Types.h"
#include "rv/Vector3.h"

namespace Table {
class SimpleLightController;
}

// The lamps' log channel ("lamps"): lamps, lists and programs that name
// what the table does not hold.
extern Rv::Log log_lamps;

class LampFx : public VTTarget {
  VT_TARGET(LampFx, VTTarget)
  VT_FIELD(f32, onTime, 0.1f)
  VT_FIELD(f32, offTime, 0.1f)
  VT_FIELD(s64, count, 1)
  VT_FIELD(bool, isOnAtBegin, true)

  // Writes the program into the controller's slots; keep: a slot stays
  // active when its count runs out.
  virtual void Apply(Table::SimpleLightController*, bool) {}
  // Whether the program acts on every lamp of the controller.
  virtual bool IsMultiLamp() { return true; }
  // Whether the program has run out on that controller.
  virtual bool IsFinished(Table::SimpleLightController*) { return true; }
  // The program's slots active with their keep flags set, their lit
  // flags, counts and times untouched (a finished program holds its lamps
  // again after a load).
  virtual void TurnOn(Table::SimpleLightController*) {}

 protected:
  s32 Count() const;
};

VT_OBJECT_PVP(VTObjectPVPLampFx, LampFx, "LampFx");

class Flash : public LampFx {
  VT_TARGET(Flash, LampFx)
  VT_FIELD(s64, idx, 0)
  VT_FIELD(f32, wait, 0.0f)

  void Apply(Table::SimpleLightController* controller, bool keep) override;
  bool IsMultiLamp() override { return false; }
  bool IsFinished(Table::SimpleLightController* controller) override;
  void TurnOn(Table::SimpleLightController* controller) override;

 private:
  // The lamp number, or -1 when idx names no lamp of the controller.
  s32 Lamp(Table::SimpleLightController* controller) const;
};

VT_OBJECT_PVP(VTObjectPVPFlash, Flash, "Flash");

// The running lights' common progress and restore: every slot of the
// controller.
class RunningLightBase : public LampFx {
 public:
  bool IsFinished(Table::SimpleLightController* controller) override;
  void TurnOn(Table::SimpleLightController* controller) override;
};

class RunningLight_idx : public RunningLightBase {
  VT_TARGET(RunningLight_idx, LampFx)
  VT_FIELD(f32, delta, 0.0f)

  void Apply(Table::SimpleLightController* controller, bool keep) override;
};

class RunningLight_radial : public RunningLightBase {
  VT_TARGET(RunningLight_radial, LampFx)
  VT_FIELD(VTStr, center)
  VT_FIELD(f32, speed, 0.0f)

  void PostInitialize() override;
  void Apply(Table::SimpleLightController* controller, bool keep) override;
  // The centre point (the "center" node's world position).
  const Rv::Point3_float& GetCenterPoint() const { return m_centerPoint; }

 private:
  Rv::Point3_float m_centerPoint;
  bool m_hasCenter = false;
};

class RunningLight_linear : public RunningLightBase {
  VT_TARGET(RunningLight_linear, LampFx)
  VT_FIELD(VTStr, direction)
  VT_FIELD(f32, X, 0.0f)
  VT_FIELD(f32, Y, 0.0f)
  VT_FIELD(f32, Z, 0.0f)
  VT_FIELD(f32, speed, 0.0f)

  void PostInitialize() override;
  void Apply(Table::SimpleLightController* controller, bool keep) override;

 private:
  Rv::Vector3_float m_directionVector;
};
