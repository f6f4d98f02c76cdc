/*
 * Turns the motion of a spinner body into signals in two ways. SpinnerInterface compares the
 * body's revolution count with the last one it saw; SpinnerInterfaceNG follows the angle from
 * frame to frame and reports starts, full turns and stops. In both, LastProcessEnabled carries the
 * wanted processing state across a pause. SpinnerInterfaceNG also keeps spring and limit enables
 * that it copies into the body's flags, and a snapshot of its properties, taken at initialization,
 * that each reset loads back.
 */
#include "Sensors/SpinnerInterface.h"

#include "Ball/BallNumbers.h"
#include "Ball/TableServicesInterface.h"
#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTOwnerGate.h"
#include "Engine/VTResourceOwner.h"

#include <cmath>

VT_REGISTER(SpinnerInterface, "SpinnerInterface") {
  VT_PROP(LastProcessEnabled, kVTSavedState);
  r.Slot("setOn", &Self::OnsetOn);
  r.Slot("setOff", &Self::OnsetOff);
  r.Slot("set", &Self::Onset);
  VT_PROP(Last, kVTSavedState);
  VT_PROP(Resource, kVTSaved);
  r.Slot("getRotation", &Self::OngetRotation);
  VT_SIG(rotate);
  VT_SIG(RotationPosition);
}

VT_REGISTER(SpinnerInterfaceNG, "SpinnerInterfaceNG") {
  r.SetMultiSizes(8);
  VT_PROP(LastProcessEnabled, kVTSavedState);
  r.Slot("setOn", &Self::OnsetOn);
  r.Slot("setOff", &Self::OnsetOff);
  r.Slot("set", &Self::Onset);
  VT_PROP(LastRot, kVTSavedState);
  VT_PROP(LastDelta, kVTSavedState);
  VT_PROP(MaxDelta, kVTSavedState);
  VT_PROP(SummaRotation, kVTSavedState);
  VT_PROP(Resource, kVTSaved);
  VT_PROP(autoAngleReport, kVTSaved);
  VT_PROP(deltaLimit, kVTSaved);
  VT_PROP(stopDeltaLimit, kVTSaved);
  VT_PROPS(SpringEnable_, kVTSaved);
  VT_PROPS(LimitEnable0_, kVTSaved);
  VT_PROPS(LimitEnable1_, kVTSaved);
  r.GroupProperties("SpringEnable_", "LimitEnable0_");
  r.GroupProperties("SpringEnable_", "LimitEnable1_");
  r.Slot("getAngle", &Self::OngetAngle);
  r.Slot("enableSpring", &Self::OnenableSpring);
  r.Slot("disableSpring", &Self::OndisableSpring);
  r.Slot("enableLimit0", &Self::OnenableLimit0);
  r.Slot("disableLimit0", &Self::OndisableLimit0);
  r.Slot("enableLimit1", &Self::OnenableLimit1);
  r.Slot("disableLimit1", &Self::OndisableLimit1);
  r.Slot("lock", &Self::Onlock);
  r.Slot("unlock", &Self::Onunlock);
  r.Slot("isLocked", &Self::OnisLocked);
  VT_SIG(Angle);
  VT_SIG(RotationStopped);
  VT_SIG(RotationStoppedWithSpeed);
  VT_SIG(RotationStartForward);
  VT_SIG(RotationStartBackward);
  VT_SIG(TurnAround);
  VT_SIG(Contact);
  VT_SIG(Locked);
}

namespace {

void SetBit(Spinner& body, u32 bit, bool on) {
  if (on) {
    body.m_flags |= bit;
  } else {
    body.m_flags &= ~bit;
  }
}

// The step from the reference to rot the short way about the axis, in
// [-0.5, 0.5]; a step that is no number (a corrupt loaded reference)
// counts as none.
f32 WrappedStep(f32 rot, f32 reference) {
  // From 0.98 to 0.02 the plain difference is -0.96, which becomes a step of 0.04 forward.
  f32 d = rot - reference;
  if (!std::isfinite(d)) return 0.0f;
  // Brings the value within one turn, so the loops below run at most once. With a huge reference,
  // subtracting 1 from a float might not change it and the loop would not end.
  if (std::fabs(d) > 1.0f) d = std::fmod(d, 1.0f);
  while (d > 0.5f) d -= 1.0f;
  while (d < -0.5f) d += 1.0f;
  return d;
}

}  // namespace

// --- SpinnerInterface.

void SpinnerInterface::Reset() {
  DisableProcess();
  m_Last = 0;
  ResetProcess();
}

void SpinnerInterface::Onset(const bool& on) { SwitchProcessing(*this, on, m_LastProcessEnabled); }

void SpinnerInterface::Pause(bool) { PauseProcessing(*this, m_LastProcessEnabled); }

void SpinnerInterface::Continue() {
  Onset(m_LastProcessEnabled);
  // Taking the current count here keeps turns made during the pause from being reported.
  if (Spinner* body = Body()) m_Last = s64(body->m_revolutions);
}

void SpinnerInterface::Process(f32) {
  Spinner* body = Body();
  if (!body) return;
  const s32 n = body->m_revolutions;
  // Both counts are compared in 32 bits: going from 2147483647 to -2147483648 is one turn forward.
  // Turns the other way come out negative.
  const s32 last = Low32(m_Last);
  if (n == last) return;
  // The count may wrap: the difference is taken in 32 bits.
  const s64 turns = s64(s32(u32(n) - u32(last)));
  // One signal carries all turns since the last frame: from 10 to 13 it is raised once, with 3.
  m_Last = s64(n);
  Raise(rotate, turns);
}

void SpinnerInterface::OngetRotation() {
  if (Spinner* body = Body()) Raise(RotationPosition, body->rotation());
}

// --- SpinnerInterfaceNG.

void SpinnerInterfaceNG::TakeSnapshot() {
  // The saved form of every saved property, whatever its size: the buffer
  // grows from a small first guess until the whole record fits.
  for (u32 size = 16;; size *= 2) {
    // Each attempt starts with a fresh buffer of double size, so a cut-off record is never kept. A
    // record of 50 bytes fits on the third attempt, at 64.
    RCOReference<DataBuffer> buffer = DataBuffer::Create(size);
    DataBufferIOHandler out(buffer);
    Save(out, kEveryVersion);
    if (!out.HasOverflowed()) {
      // Cuts the buffer to the bytes written, so the unused rest is not part of the record.
      buffer->SetSize(out.GetPosition());
      buffer->SetFilled(true);
      m_snapshot = buffer;
      return;
    }
  }
}

void SpinnerInterfaceNG::Initialize() {
  // This must come before Reset, which sets the properties to their defaults and then loads this
  // snapshot.
  TakeSnapshot();
  Reset();
  m_postLoadPriority = kPostLoadPriority;
  m_LastRot = 0.0f;
  m_LastDelta = 0.0f;
  m_MaxDelta = 0.0f;
  m_SummaRotation = 0.0f;
}

void SpinnerInterfaceNG::PreReset() {
  // The defaults go first, so a property the snapshot does not hold ends at its default and not at
  // its last value.
  SetPropertiesToDefault(true);
  if (!m_snapshot) return;
  DataBufferIOHandler in(m_snapshot);
  Load(in, kEveryVersion);
}

void SpinnerInterfaceNG::Reset() {
  PreReset();
  DisableProcess();
}

void SpinnerInterfaceNG::Pause(bool) { PauseProcessing(*this, m_LastProcessEnabled); }

void SpinnerInterfaceNG::Continue() { Onset(m_LastProcessEnabled); }

void SpinnerInterfaceNG::Onset(const bool& on) {
  SwitchProcessing(*this, on, m_LastProcessEnabled);
  // When called from Continue, the parameter refers to LastProcessEnabled itself, so this test
  // sees whatever SwitchProcessing left there.
  if (!on) return;
  Spinner* body = Body();
  if (!body) return;
  // Measuring starts from the present angle, so movement while switched off does not count as a
  // step.
  m_LastRot = body->rotation();
  m_LastDelta = 0.0f;
  m_MaxDelta = 0.0f;
  m_SummaRotation = 0.0f;
  // Enables changed while the owner was not running reached only the arrays; here they reach the
  // body.
  for (s32 i = 0; i < kEntries; ++i) {
    SetBit(*body, Spinner::detentBit(i), m_SpringEnable_[i]);
    SetBit(*body, Spinner::negativeLimitBit(i), m_LimitEnable0_[i]);
    SetBit(*body, Spinner::positiveLimitBit(i), m_LimitEnable1_[i]);
  }
}

void SpinnerInterfaceNG::SetEnable(bool (&enables)[kEntries], s64 entry, bool on, u32 (*bit)(s32)) {
  // The range is checked in 64 bits, before narrowing: 4294967296 is refused and not taken as
  // entry 0.
  if (entry < 0 || entry >= kEntries) return;
  const s32 i = s32(entry);
  enables[i] = on;
  Spinner* body = Body();
  if (body && OwnerRuns(*this)) SetBit(*body, bit(i), on);
}

void SpinnerInterfaceNG::SetLock(bool on) {
  Spinner* body = Body();
  // Unlike the enables, the lock has no field of its own: a request without a body or while the
  // owner does not run is dropped.
  if (body && OwnerRuns(*this)) SetBit(*body, Spinner::kLocked, on);
}

void SpinnerInterfaceNG::OnisLocked() {
  Spinner* body = Body();
  // Answers whether or not the owner runs; without a body the answer is false.
  Raise(Locked, body && (body->m_flags & Spinner::kLocked) != 0);
}

void SpinnerInterfaceNG::PostPostLoad() {
  Spinner* body = Body();
  if (!body || !OwnerRuns(*this)) return;
  // The size can differ from the array length, so the smaller one bounds the loops. Entries past
  // it keep their flags.
  const s32 size = GetVariantSize() < kEntries ? GetVariantSize() : kEntries;
  for (s32 i = 0; i < size; ++i) SetBit(*body, Spinner::detentBit(i), m_SpringEnable_[i]);
  for (s32 i = 0; i < size; ++i) {
    if (m_LimitEnable0_[i]) {
      OnenableLimit0(i);
    } else {
      OndisableLimit0(i);
    }
  }
  for (s32 i = 0; i < size; ++i) {
    if (m_LimitEnable1_[i]) {
      OnenableLimit1(i);
    } else {
      OndisableLimit1(i);
    }
  }
}

void SpinnerInterfaceNG::Process(f32) {
  Spinner* body = Body();
  if (!body) return;
  TableServices* table = TableServices::Of(m_engine);
  const f32 ts = table ? table->GetTimeScale() : 1.0f;
  const f32 rot = body->rotation();
  // The contacts of the last physics step; a receiver may change the
  // interface, not the body's list.
  for (s32 i = 0; i < body->m_contacts.count(); ++i) Raise(Contact, body->m_contacts[i]);

  // The stop test takes the step the short way, so that a flap at rest
  // across rotation 0 (= 1) stops too.
  f32 d = WrappedStep(rot, m_LastRot);
  // With a stop step of 0.001 at time scale 1, creeping by 0.0004 a frame gives 0.0004, 0.0008,
  // then 0.0012, and the third frame counts as movement.
  if (std::fabs(d) <= m_stopDeltaLimit * ts) {
    // The reference stays: creeping adds up until it passes the stop step.
    if (m_LastDelta != 0.0f) {
      // A LastDelta of 0 means at rest, so the stop is reported once. MaxDelta is kept until the
      // next start, because the second signal sends it as the largest step of the movement.
      m_LastDelta = 0.0f;
      m_SummaRotation = 0.0f;
      Raise(RotationStopped);
      Raise(RotationStoppedWithSpeed, m_MaxDelta);
    }
    return;
  }
  m_LastRot = rot;
  // Starting from rest needs a step above deltaLimit, while a moving body only has to stay above
  // the stop step. The reference has already moved on, so small steps between the two limits do
  // not add up to a start.
  if (m_LastDelta == 0.0f && std::fabs(d) <= m_deltaLimit * ts) return;
  // The sum is 0 after a stop, so a change of direction in mid-swing normally raises no start. It
  // does if the sum happens to be exactly 0 at that moment.
  if (m_LastDelta <= 0.0f && d > 0.0f && m_SummaRotation == 0.0f) {
    m_MaxDelta = 0.0f;
    Raise(RotationStartForward);
  }
  if (m_LastDelta >= 0.0f && d < 0.0f && m_SummaRotation == 0.0f) {
    m_MaxDelta = 0.0f;
    Raise(RotationStartBackward);
  }
  if (std::fabs(d) > m_MaxDelta) m_MaxDelta = std::fabs(d);
  m_SummaRotation += d;
  // The sum is net rotation, so swinging back and forth does not make a turn. A sum of 0.75 and a
  // step of 0.3 give 1.05: one signal, and 0.05 carried on. As a step is at most 0.5, one
  // subtraction is enough for a sum that began below 1.
  if (m_SummaRotation >= 1.0f) {
    m_SummaRotation -= 1.0f;
    Raise(TurnAround);
  }
  if (m_SummaRotation <= -1.0f) {
    m_SummaRotation += 1.0f;
    Raise(TurnAround);
  }
  f32 smoothed = (d + 3.0f * m_LastDelta) / 4.0f;
  // The average leans on the past, but its sign must follow the present step, as the start tests
  // read direction from it. After 0.08, a step of -0.04 averages to 0.05 and is stored as -0.05.
  if ((smoothed < 0.0f) != (d < 0.0f)) smoothed = -smoothed;
  m_LastDelta = smoothed;
  if (m_autoAngleReport) Raise(Angle, m_LastRot);
}
