#pragma once
// Interpolators: a float "Position" that moves toward a "Goal" by at most
// "Delta" per sixtieth of a second, processed in the interpolators' queue
// (4) only while it moves, raising "position" as it goes and "goalReached"
// on arrival.
//
//   Interpolator    ("Interpolator")    on the plain number line
//   InterpolatorNG  ("InterpolatorNG")  over a metric (Metric.h) on
//                   [range_min, range_max], with counting and manual modes
//
// Both run one implementation, InterpolatorCore<Domain>, over a domain that
// measures, folds and compares values: PlainDomain (a - b, no folding,
// |a - b| <= tolerance, steps taken as computed) or MetricDomain (the
// interpolator's own metric instance, steps rounded to 0.00001 and applied
// through the normalizing jump).
//
// Goal step, with f = dt * 60 and d = Distance(Position, Goal): the step is
// -d limited to f * |Delta| (a negative Delta, which "setMaxDeltaPerFrame"
// accepts, moves toward the goal like its magnitude); a zero step moves
// nothing; with "smoothStop" the step halves when less than one full step
// is left, else it is (step + 30 * LastDelta) / 31, and LastDelta keeps it.
// Arrival within f * epsilon snaps to the goal, zeroes LastDelta, stops
// processing and raises "goalReached".
//
// Check (after a change of goal or step, and after a load), with tolerance
// = epsilon * 60 / the host's reference rate: a moving interpolator with
// Delta 0 stops (no signal); one within the tolerance arrives; an idle one
// farther than the tolerance starts. An idle InterpolatorNG within the
// tolerance but not at the goal snaps and reports arrival.
//
// Hot-seat saves (the engine's user flag "HotseatSaveMode"): nothing with
// "skipHotSeat"; only "Goal" (and "Mode" for InterpolatorNG) with
// "PositionVsHotseat_SmartWorkaround" (the default); else every saved
// property. Initialize and Reset put Position and Goal on
// "startingPosition" and Delta on "startingDeltaPerFrame"; a reset leaves
// the processing state as it is.
#include "Values/Metric.h"
#include "Values/MetricList.h"

#include "Engine/VTPtr.h"
#include "Engine/VTProcessableTarget.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResetFields.h"
#include "Engine/VTSignal.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

#include <cmath>
#include <limits>

// The plain number line.
struct PlainDomain {
  static constexpr bool kSnapsWhenIdleNear = false;
  static constexpr bool kRoundsSteps = false;

  f32 Distance(f32 a, f32 b) const { return a - b; }
  f32 Normalize(f32 x) const { return x; }
  bool Near(f32 a, f32 b, f32 tolerance) const { return std::fabs(b - a) <= tolerance; }
};

// The interpolator's own metric instance (counted); without one (an object
// never initialized) the plain line.
struct MetricDomain {
  static constexpr bool kSnapsWhenIdleNear = true;
  static constexpr bool kRoundsSteps = true;

  f32 Distance(f32 a, f32 b) const { return instance ? instance->Distance(a, b) : a - b; }
  f32 Normalize(f32 x) const { return instance ? instance->Normalize(x) : x; }
  bool Near(f32 a, f32 b, f32 tolerance) const {
    return instance ? instance->Near(a, b, tolerance) : std::fabs(a - b) < tolerance;
  }

  VTPtr<Metric> instance;
};

template <class Domain>
class InterpolatorCore : public VTProcessableTarget {
 public:
  VT_FIELD(f32, Position, 0.0f)
  VT_FIELD(f32, Goal, 0.0f)
  VT_FIELD(f32, LastDelta, 0.0f)
  VT_FIELD(f32, Delta, 0.0f)
  VT_FIELD(bool, skipHotSeat, false)
  VT_FIELD(bool, PositionVsHotseat_SmartWorkaround, true)
  VT_FIELD(f32, startingPosition, 0.0f)
  VT_FIELD(f32, epsilon, 0.001f)
  VT_FIELD(f32, startingDeltaPerFrame, 0.0f)
  VT_FIELD(bool, smoothStop, false)
  VT_SIGNAL(f32, position)
  VT_SIGNAL(VTVoid, goalReached)

  void OnsetMaxDeltaPerFrame(const f32& delta);

  const Domain& GetDomain() const { return m_domain; }

 protected:
  // The arrival tolerance of Check: epsilon at the reference rate of 60.
  f32 Tolerance() const;
  // Position, Goal, LastDelta and Delta to their starting values.
  void Restart();
  // The goal step of one frame.
  void GoalStep(f32 dt);
  // Check in goal mode.
  void CheckGoal();
  void GoalReached();
  // Position := Normalize(x); "position" when it changed.
  void Jump(f32 x);
  // The goal mode's check (InterpolatorNG checks its other modes first).
  virtual void Check() { CheckGoal(); }
  // The hot-seat rule; `alsoSaved` names a second property that the
  // workaround keeps (null for none).
  bool HotseatSerializable(const VTPropertyDesc& property, const char* alsoSaved);

  Domain m_domain;
};

class Interpolator : public InterpolatorCore<PlainDomain> {
  VT_TARGET(Interpolator, VTProcessableTarget)

  // x: Position := x, "position" when it changed; processing unchanged.
  void OnsetPosition(const f32& x) { Jump(x); }
  void OnsetGoal(const f32& x);

  void Initialize() override;
  void Reset() override { Restart(); }
  bool PostLoad() override;
  using VTTarget::IsPropertySerializable;
  bool IsPropertySerializable(const VTPropertyDesc& property) override;
  void Process(f32 dt) override { GoalStep(dt); }
};

class InterpolatorNG : public InterpolatorCore<MetricDomain> {
  VT_TARGET(InterpolatorNG, VTProcessableTarget)

  // The modes ("Mode"); any other value moves nothing.
  static constexpr s64 kModeGoal = 0;
  static constexpr s64 kModeUp = 1;
  static constexpr s64 kModeDown = -1;
  static constexpr s64 kModeManual = 1000000;
  // The mode a reset leaves: no motion until a goal or a count.
  static constexpr s64 kModeNone = std::numeric_limits<s64>::min();

  VT_RESET_FIELDS
  VT_FIELD(s64, Mode, 0)
  VT_FIELD(f32, orig_range_min, 0.0f)
  VT_FIELD(f32, orig_range_max, 0.0f)
  VT_FIELD(f32, range_min, 0.0f)
  VT_RESET_KEPT(range_min, orig_range_min)
  VT_FIELD(f32, range_max, 1.0f)
  VT_RESET_KEPT(range_max, orig_range_max)
  // The prototype (not counted); the instance is the domain's.
  VT_FIELD(Metric*, Metric, MetricList::GetDefault())
  VT_SIGNAL(VTVoid, goalAlreadySetted)

  void OnsetPosition(const f32& x) { Jump(x); }
  void OnsetPosition_and_check(const f32& x);
  void OnsetGoal(const f32& x);
  void OnmanualControll() {
    DisableProcess();
    m_Mode = kModeManual;
  }
  void OnsetMin(const f32& x);
  void OnsetMax(const f32& x);
  void OnsetLastDelta(const f32& x);
  void OncountUp() {
    EnableProcess();
    m_Mode = kModeUp;
  }
  void OncountDown() {
    EnableProcess();
    m_Mode = kModeDown;
  }

  // The metric instance (null before Initialize).
  ::Metric* GetInstance() const { return m_domain.instance.Get(); }

  void Initialize() override;
  void Reset() override;
  bool PostLoad() override;
  using VTTarget::IsPropertySerializable;
  bool IsPropertySerializable(const VTPropertyDesc& property) override;
  void Process(f32 dt) override;

 protected:
  void Check() override;

 private:
  // A new instance of the prototype for the current range.
  void MakeInstance();
  // The range changed: the instance follows, position and goal fold in.
  void RangeChanged();
};
