/*
 * Watches the table's balls each frame and raises signals for those that stay still too long or
 * leave the aura. Initialize gathers bodies, sensors and one timer per ball; Process turns sensors
 * and contacts into ball sets, then decides for each ball whether its timer runs, is cancelled or
 * leads to Escape. The timers, anchors and smoothed positions are parallel arrays indexed by
 * position in the ball list, which is also the bit number in every set. Timers, sensors and
 * contacts must therefore be up to date for the frame before Process reads them.
 */
#include "BallManager/StickBarrier.h"

#include "Ball/StickBarrierServices.h"
#include "Ball/TableServicesInterface.h"
#include "Ball/VTBall.h"
#include "BallManager/BallManager.h"
#include "BallManager/Launcher.h"
#include "Elements/Arm.h"
#include "Elements/Button.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"
#include "Logic/Timer.h"

#include "Physics/PhysicsBall.h"

VT_REGISTER(StickBarrier, "StickBarrier") {
  VT_PROP(autoEscapeHandle, kVTSaved);
  VT_PROP(stickTimeOut, kVTSaved);
  VT_PROP(Aura, kVTSaved);
  VT_PROPS_NAMED(LegalSensor, "LegalSensor_#", 1, kVTSaved);
  r.Slot("resetBallStickTimer", &Self::OnresetBallStickTimer);
  r.Slot("setStickTimeout", &Self::OnsetStickTimeout);
  VT_SIG(Escaped);
  r.Implements<StickBarrierServices>(StickBarrierServices::kInterfaceName);
}

namespace {

// The position of the class's signal of that name; -1 when it has none.
s32 SignalPosition(const VTTargetDesc* desc, const char* name) {
  if (!desc) return -1;
  for (const VTSignalDesc& signal : desc->signals) {
    if (signal.name == Rv::PureString(name)) return signal.index;
  }
  return -1;
}

// Every object of the registered class (subclasses included), in the
// order they were added.
template <class F>
void ForEachObject(VTEngine& engine, const char* className, F&& f) {
  VTTypeManager::Iterator it = engine.GetTypeManager().GetIterator(Rv::PureString(className));
  VTTarget* object = nullptr;
  while (it.GetNext(object)) {
    if (object) f(*object);
  }
}

}  // namespace

void StickBarrier::Initialize() {
  m_legalBalls = 0;
  // Existing timers mean the collecting is done, so a repeated call only clears the legal set.
  // With no balls the first time, a later call collects again, which is why the lists are emptied
  // before they are filled.
  if (!m_engine || m_timers.count() > 0) return;
  m_table = TableServices::Of(m_engine);

  m_watched.removeAll();
  ForEachObject(*m_engine, "Arm", [this](VTTarget& object) {
    // Arms without a body are left out here, because Process dereferences the entries of m_watched
    // without a test.
    if (VTArm* arm = dynamic_cast<VTArm*>(&object); arm && arm->GetBody()) m_watched.add(arm->GetBody());
  });
  ForEachObject(*m_engine, "Collider", [this](VTTarget& object) {
    VTCollider* collider = dynamic_cast<VTCollider*>(&object);
    if (collider && collider->Getinclude_StickChecking() && *collider->Getinclude_StickChecking() &&
        collider->GetBody()) {
      m_watched.add(collider->GetBody());
    }
  });

  m_legal.removeAll();
  for (s32 i = 0; i < kLegalSensors; ++i) {
    // Unset sensors are dropped, so m_legal can be shorter than four and its entries need no null
    // test in Process.
    if (m_LegalSensor[i]) m_legal.add(m_LegalSensor[i]);
  }

  m_ballManager = dynamic_cast<BallManager*>(m_engine->GetTypeManager().GetSingleton(Rv::PureString("BallManager")));
  m_hideBall.Resolve(m_ballManager, Rv::PureString("hideBall"));
  // The position comes from the plunger launcher's class, not from the launcher in use, which is
  // only known when a ball escapes.
  m_autoLaunchSignal = SignalPosition(PlungerLauncher::GetDescStatic(), "autoLaunchNeed");

  const s32 balls = m_table ? m_table->GetBalls().count() : 0;
  m_timers.reserve(balls);
  m_anchors.reserve(balls);
  m_smoothed.reserve(balls);
  for (s32 i = 0; i < balls; ++i) {
    Timer* timer = AddPrivateTimer(m_engine, Rv::PureString("%n_BallStickTimer%n"), m_name, i);
    m_timers.add(timer);
    // Both positions start at the origin, so a ball resting elsewhere counts as moving for its
    // first frames. At distance 1 the smoothed distance goes 0.3, 0.51, 0.657 while the anchor
    // follows.
    m_anchors.add(Rv::Vector3_float());
    m_smoothed.add(Rv::Vector3_float());
  }
}

void StickBarrier::ResetBallStickTimer(s64 ball) {
  // The range is tested in 64 bits before the cast, so a huge number cannot wrap into a valid
  // index.
  if (ball < 0 || ball >= m_timers.count()) return;
  if (Timer* timer = m_timers[static_cast<s32>(ball)]) timer->Oncancel();
}

void StickBarrier::OnsetStickTimeout(const f32& seconds) {
  m_stickTimeOut = seconds;
  for (Timer* timer : m_timers) {
    // An idle timer needs no call: it gets the new time-out when Process next starts it.
    if (timer && (timer->IsRunning() || timer->IsAlarmed())) timer->OnsetAlarmDelta(m_stickTimeOut);
  }
}

void StickBarrier::Escape(VTBall& ball) {
  const s64 index = ball.GetIndex();
  // Escaped goes out even without automatic handling or a ball manager; only the hiding and
  // relaunching below depend on them.
  Raise(Escaped, index);
  if (!m_autoEscapeHandle || !m_ballManager) return;
  m_hideBall.Raise(index);
  LauncherBase* launcher = m_ballManager->GetLauncher();
  // The signal is bound again only when the manager's launcher is not the one already bound.
  if (launcher && m_autoLaunch.Partner() != launcher) m_autoLaunch.ResolveAt(launcher, m_autoLaunchSignal);
  if (launcher) m_autoLaunch.Raise();
}

void StickBarrier::Process() {
  if (!m_table) return;
  Rv::DynamicArray<VTBall*>& balls = m_table->GetBalls();
  // Ball sets hold 32 balls; the arrays were sized for the list as it was.
  s32 n = balls.count() < m_timers.count() ? balls.count() : m_timers.count();
  // Shifting a 32-bit word by 32 or more is undefined, so the loops must stop at ball 31.
  if (n > 32) n = 32;
  auto physicsOf = [&balls](s32 i) -> Physics::Ball* { return balls[i] ? balls[i]->GetPhysicsBall() : nullptr; };

  // 1. Balls that left the aura escape at once.
  if (m_Aura) {
    const u32 left = m_Aura->Left();
    for (s32 i = 0; left != 0 && i < n; ++i) {
      Physics::Ball* p = physicsOf(i);
      if ((left & (1u << i)) && p && p->m_active) Escape(*balls[i]);
    }
  }

  // 2. Balls in a legal place.
  m_legalBalls = 0;
  for (VTSensor* sensor : m_legal) {
    const u32 inside = sensor->Inside();
    for (s32 j = 0; inside != 0 && j < n; ++j) {
      if (!(inside & (1u << j))) continue;
      m_legalBalls |= 1u << j;
      if (m_timers[j] && m_timers[j]->GetAlarmTime() != 0.0f) m_timers[j]->Oncancel();
    }
  }

  // 3. Balls touching a flipper or a watched collider.
  u32 touching = 0;
  for (const Physics::RigidBodyBase* body : m_watched) {
    for (const Physics::Contact& contact : body->m_contacts) {
      for (s32 j = 0; j < n; ++j) {
        // The null test on the contact's ball matters: physicsOf gives null for an empty list
        // entry, and two nulls would otherwise match.
        if (contact.ball && contact.ball == physicsOf(j)) touching |= 1u << j;
      }
    }
  }

  // 4. Every ball: smoothing, then the stick timer of a watched one.
  for (s32 i = 0; i < n; ++i) {
    Physics::Ball* p = physicsOf(i);
    // This also guards the use of balls[i] below, since an empty list entry has no physics ball
    // either.
    if (!p) continue;
    Rv::Vector3_float& smoothed = m_smoothed[i];
    Rv::Vector3_float& anchor = m_anchors[i];
    // A jump from 1.0 to 2.0 moves the smoothed value only to 1.3 in the first frame, so brief
    // jitter is damped.
    smoothed.x = smoothed.x * 0.7f + p->m_position.x * 0.3f;
    smoothed.y = smoothed.y * 0.7f + p->m_position.y * 0.3f;
    smoothed.z = smoothed.z * 0.7f + p->m_position.z * 0.3f;
    const f32 dx = smoothed.x - anchor.x;
    const f32 dy = smoothed.y - anchor.y;
    const f32 dz = smoothed.z - anchor.z;
    const f32 d2 = dx * dx + dy * dy + dz * dz;
    const u32 bit = 1u << i;
    const bool watched = !(m_legalBalls & bit) && !balls[i]->IsCaptured() && !(touching & bit) && p->m_active;
    Timer* timer = m_timers[i];
    if (watched && timer) {
      // Movement is tested before the alarm, so a ball that moves again in the frame its timer
      // fires is not freed.
      if (d2 > kStillDistance2) {
        if (timer->GetAlarmTime() != 0.0f) timer->Oncancel();
      } else if (timer->IsAlarmed()) {
        Escape(*balls[i]);
      } else if (!timer->IsRunning()) {
        timer->OnsetAlarmDelta(m_stickTimeOut);
      }
    }
    // The anchor stays put while the ball is still, so slow drift adds up. At 0.001 a frame, three
    // frames give 0.000009 and count as still, the fourth gives 0.000016 and counts as moving.
    // Unwatched balls update it too, so their later watching starts from a current place.
    if (d2 > kStillDistance2) anchor = smoothed;
  }
}
