/*
 * Moves a position toward a goal frame by frame, on a plain line or over a metric. A new goal,
 * step or range leads to Check, which starts or stops processing; while it runs, Process takes
 * steps until GoalReached snaps to the goal and stops. The domain supplies distance, folding and
 * nearness, so one step routine serves both classes. In InterpolatorNG, m_Mode decides whether
 * Check and Process follow the goal, count up or down, or leave the position alone.
 */
#include "Values/Interpolator.h"

#include "Engine/VTHotseat.h"
#include "Engine/VTInterface.h"

#include <cmath>

// --- The shared implementation.

template <class Domain>
f32 InterpolatorCore<Domain>::Tolerance() const {
  const VTInterface* host = VTInterface::m_Instance;
  const f32 rate = host ? host->GetReferenceRate() : 60.0f;
  // With epsilon 0.001, a reference rate of 30 gives 0.002; a rate of 60, or no host, gives 0.001.
  return m_epsilon * 60.0f / rate;
}

template <class Domain>
void InterpolatorCore<Domain>::Restart() {
  m_Position = m_startingPosition;
  m_Goal = m_startingPosition;
  m_LastDelta = 0.0f;
  m_Delta = m_startingDeltaPerFrame;
}

template <class Domain>
void InterpolatorCore<Domain>::Jump(f32 x) {
  const f32 p = m_domain.Normalize(x);
  // Compared after folding, so an input that folds onto the current position raises nothing.
  if (p == m_Position) return;
  m_Position = p;
  Raise(position, p);
}

template <class Domain>
void InterpolatorCore<Domain>::GoalStep(f32 dt) {
  const f32 f = dt * 60.0f;
  const f32 d = m_domain.Distance(m_Position, m_Goal);
  const f32 speed = std::fabs(m_Delta);
  const f32 m = f * speed;
  f32 step;
  // d is position minus goal, so a negative d calls for an upward step. With f 1 and Delta 2,
  // going from 0 to 10 gives d = -10 and a step of 2; from 9, d = -1 falls to the last branch and
  // the step of 1 lands on the goal.
  if (m < -d) {
    step = m;
  } else if (d > m) {
    step = -m;
  } else {
    step = -d;
  }
  // A zero Delta or zero distance ends the frame before the arrival test, so neither signal is
  // raised.
  if (step == 0.0f) return;
  if (m_smoothStop) {
    // Compares the unscaled speed, not m, with the distance left. With f 1 and Delta 2, a distance
    // of 1 halves the step to 0.5; a distance of 10 with LastDelta 0 gives 2 / 31, about 0.065, so
    // motion builds up gradually.
    if (speed > std::fabs(d)) {
      step = step * 0.5f;
    } else {
      step = (step + 30.0f * m_LastDelta) / 31.0f;
    }
    // Kept before the rounding below, so the next frame's smoothing works from the unrounded step.
    m_LastDelta = step;
  }
  if constexpr (Domain::kRoundsSteps) {
    // Rounds to the nearest 0.00001: 0.123456 becomes 0.12346. Jump then folds the sum and signals
    // only a real change.
    step = std::floor(step * 100000.0f + 0.5f) / 100000.0f;
    Jump(m_Position + step);
  } else {
    // Unlike Jump, this raises "position" without comparing, even when the step is too small to
    // change the float.
    m_Position = m_Position + step;
    Raise(position, m_Position);
  }
  // The arrival window grows with the frame time: f 2 and epsilon 0.001 give 0.002.
  if (m_domain.Near(m_Position, m_Goal, f * m_epsilon)) GoalReached();
}

// Works from the current processing state, so repeated calls are harmless to a move in progress.
// An idle plain interpolator within the tolerance keeps its small remainder and raises nothing.
template <class Domain>
void InterpolatorCore<Domain>::CheckGoal() {
  const f32 tolerance = Tolerance();
  const f32 d = m_domain.Distance(m_Position, m_Goal);
  if (IsEnabled()) {
    // Tested before the tolerance, so a zero Delta stops even an interpolator that already stands
    // at its goal.
    if (m_Delta == 0.0f) {
      DisableProcess();
    } else if (std::fabs(d) <= tolerance) {
      GoalReached();
    }
  } else if (std::fabs(d) > tolerance) {
    EnableProcess();
  } else if constexpr (Domain::kSnapsWhenIdleNear) {
    // Within the tolerance (not NaN, which fails both tests above).
    if (d != 0.0f && !std::isnan(d)) GoalReached();
  }
}

template <class Domain>
void InterpolatorCore<Domain>::GoalReached() {
  if (m_Goal != m_Position) {
    m_Position = m_Goal;
    Raise(position, m_Position);
  }
  m_LastDelta = 0.0f;
  // Stopped before the signal goes out, so a "goalReached" listener that sets a new goal can start
  // processing again without this call undoing it.
  DisableProcess();
  Raise(goalReached);
}

template <class Domain>
void InterpolatorCore<Domain>::OnsetMaxDeltaPerFrame(const f32& delta) {
  m_Delta = delta;
  Check();
}

template <class Domain>
bool InterpolatorCore<Domain>::HotseatSerializable(const VTPropertyDesc& property, const char* alsoSaved) {
  // Comes first so that the name tests below cannot admit a property that is not saved.
  if (!property.IsSaved()) return false;
  if (!VTIsHotseatSaveMode(m_engine)) return true;
  if (m_skipHotSeat) return false;
  if (!m_PositionVsHotseat_SmartWorkaround) return true;
  if (property.name == Rv::PureString("Goal")) return true;
  return alsoSaved && property.name == Rv::PureString(alsoSaved);
}

// The member bodies live in this file, so each domain in use needs an explicit instantiation here.
template class InterpolatorCore<PlainDomain>;
template class InterpolatorCore<MetricDomain>;

// --- Interpolator.

VT_REGISTER(Interpolator, "Interpolator") {
  VT_PROCESSABLE_AS(kVTSaved, kVTProcessInterpolators);
  VT_PROP(Position, kVTSaved);
  VT_PROP(Goal, kVTSaved);
  VT_PROP(LastDelta, kVTSaved);
  VT_PROP(Delta, kVTSaved);
  VT_PROP(skipHotSeat, kVTSaved);
  VT_PROP(PositionVsHotseat_SmartWorkaround, kVTSaved);
  VT_PROP(startingPosition, kVTSaved);
  VT_PROP(epsilon, kVTSaved);
  VT_PROP(startingDeltaPerFrame, kVTSaved);
  VT_PROP(smoothStop, kVTSaved);
  r.Slot("setPosition", &Self::OnsetPosition);
  r.Slot("setGoal", &Self::OnsetGoal);
  r.Slot("setMaxDeltaPerFrame", &Self::OnsetMaxDeltaPerFrame);
  VT_SIG(position);
  VT_SIG(goalReached);
}

void Interpolator::OnsetGoal(const f32& x) {
  m_Goal = x;
  Check();
}

void Interpolator::Initialize() {
  VTProcessableTarget::Initialize();
  Restart();
}

bool Interpolator::PostLoad() {
  Check();
  return false;
}

bool Interpolator::IsPropertySerializable(const VTPropertyDesc& property) {
  return HotseatSerializable(property, nullptr);
}

// --- InterpolatorNG.

VT_REGISTER(InterpolatorNG, "InterpolatorNG") {
  VT_PROCESSABLE_AS(kVTSaved, kVTProcessInterpolators);
  VT_PROP(Position, kVTSaved);
  VT_PROP(Goal, kVTSaved);
  VT_PROP(LastDelta, kVTSaved);
  VT_PROP(Delta, kVTSaved);
  VT_PROP(Mode, kVTSaved);
  VT_PROP(orig_range_min, kVTSaved);
  VT_PROP(orig_range_max, kVTSaved);
  VT_PROP(skipHotSeat, kVTSaved);
  VT_PROP(PositionVsHotseat_SmartWorkaround, kVTSaved);
  VT_PROP(startingPosition, kVTSaved);
  VT_PROP(epsilon, kVTSaved);
  VT_PROP(startingDeltaPerFrame, kVTSaved);
  VT_PROP(smoothStop, kVTSaved);
  VT_PROP(range_min, kVTSaved);
  VT_PROP(range_max, kVTSaved);
  VT_PROP_AS(Metric, VTMetricPVP, kVTNotSaved);
  r.Slot("setPosition", &Self::OnsetPosition);
  r.Slot("setPosition_and_check", &Self::OnsetPosition_and_check);
  r.Slot("setGoal", &Self::OnsetGoal);
  r.Slot("setMaxDeltaPerFrame", &Self::OnsetMaxDeltaPerFrame);
  r.Slot("manualControll", &Self::OnmanualControll);
  r.Slot("setMin", &Self::OnsetMin);
  r.Slot("setMax", &Self::OnsetMax);
  r.Slot("setLastDelta", &Self::OnsetLastDelta);
  r.Slot("countUp", &Self::OncountUp);
  r.Slot("countDown", &Self::OncountDown);
  VT_SIG(position);
  VT_SIG(goalReached);
  VT_SIG(goalAlreadySetted);
}

// A null Metric falls back to the list's default. The property hides the type of the same name
// inside the class, hence ::Metric.
void InterpolatorNG::MakeInstance() {
  ::Metric* prototype = m_Metric ? m_Metric : MetricList::GetDefault();
  m_domain.instance.Set(prototype->CreateInstance(m_range_min, m_range_max));
}

void InterpolatorNG::RangeChanged() {
  if (!m_domain.instance) MakeInstance();
  m_domain.instance->Init(m_range_min, m_range_max);
  // Jump refolds the position and signals if that moved it, while the goal is folded silently.
  // Both must be done before Check, which measures the distance between them in the new range.
  Jump(m_Position);
  m_Goal = m_domain.Normalize(m_Goal);
  Check();
}

void InterpolatorNG::OnsetPosition_and_check(const f32& x) {
  // Compares the raw input, before folding; an equal one skips Check as well, so it starts no
  // motion.
  if (x == m_Position) return;
  Jump(x);
  Check();
}

void InterpolatorNG::OnsetGoal(const f32& x) {
  const f32 g = m_domain.Normalize(x);
  // Does not end the call: the mode still returns to goal mode and Check still runs, so repeating
  // the old goal after a count resumes the move toward it.
  if (g == m_Goal) Raise(goalAlreadySetted);
  m_Goal = g;
  m_Mode = kModeGoal;
  Check();
}

void InterpolatorNG::OnsetMin(const f32& x) {
  m_range_min = x;
  RangeChanged();
}

void InterpolatorNG::OnsetMax(const f32& x) {
  m_range_max = x;
  RangeChanged();
}

void InterpolatorNG::OnsetLastDelta(const f32& x) {
  // Turns a positive x toward the goal: a distance of 0 or more stores 3 as -3, a negative
  // distance stores it as 3.
  m_LastDelta = m_domain.Distance(m_Position, m_Goal) >= 0.0f ? -x : x;
}

void InterpolatorNG::Check() {
  // Counting has no arrival, so these modes keep processing on. Manual and reset modes fall
  // through to the return below, which leaves the processing state untouched.
  if (m_Mode == kModeUp || m_Mode == kModeDown) {
    EnableProcess();
    return;
  }
  if (m_Mode != kModeGoal) return;
  CheckGoal();
}

void InterpolatorNG::Process(f32 dt) {
  switch (m_Mode) {
    case kModeUp:
      // Delta keeps its sign here, unlike in the goal step, so a negative one reverses the count.
      // Delta 2 with dt 1/30 moves by 4.
      Jump(m_Position + m_Delta * dt * 60.0f);
      break;
    case kModeDown:
      Jump(m_Position + m_Delta * dt * -60.0f);
      break;
    case kModeGoal:
      GoalStep(dt);
      break;
    default:
      break;
  }
}

void InterpolatorNG::Initialize() {
  VTProcessableTarget::Initialize();
  TakeResetSnapshot();
  Restart();
  MakeInstance();
}

void InterpolatorNG::Reset() {
  Restart();
  // The range must be restored before MakeInstance reads it.
  RestoreResetSnapshot();
  MakeInstance();
  m_Mode = kModeNone;
}

bool InterpolatorNG::PostLoad() {
  // An existing instance takes over the loaded range; otherwise one is made. Either must precede
  // Check, which measures through the instance.
  if (m_domain.instance) {
    m_domain.instance->Init(m_range_min, m_range_max);
  } else {
    MakeInstance();
  }
  Check();
  return false;
}

bool InterpolatorNG::IsPropertySerializable(const VTPropertyDesc& property) {
  return HotseatSerializable(property, "Mode");
}
