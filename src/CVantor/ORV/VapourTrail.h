#pragma once
// VapourTrail (registered as "VapourTail"): switches a particle trail of
// the ball model (the speed emitter named fxname) on and off for chosen
// balls, subject to the player's ball-trail setting (arcade-effect bit 1).
// A chosen ball's trail runs above thresholdVelocity while the setting is
// on; every other trail gets a threshold no ball reaches. States, the set
// of chosen balls (bit n = ball n, so balls 0 to 31), is saved.
#include "ArcadeFX.h"
#include "TableServices.h"
#include "VTRegistration.h"
#include "VTStr.h"

#include "rv/Types.h"

class VapourTrail : public ArcadeFX {
  VT_TARGET(VapourTrail, ArcadeFX)

  static constexpr f32 kNeverSpeed = 1000.0f;

  s32* GetStates() { return &m_states; }
  void SetStates(const s32& v) { m_states = v; }
  VTStr* Getfxname() { return &m_fxname; }
  void Setfxname(const VTStr& v) { m_fxname = v; }
  f32* GetthresholdVelocity() { return &m_thresholdVelocity; }
  void SetthresholdVelocity(const f32& v) { m_thresholdVelocity = v; }

  void OnapplyToBall(const s64& ball);
  void OnremoveFromBall(const s64& ball);

  void Initialize() override { m_table = TableServices::Of(m_engine); }
  // States cleared, every trail off.
  void Reset() override;
  // Applies the host's current flags to every ball (the argument is the
  // same flags).
  void SetArcadeFXs(u32 flags) override;

  // The threshold of ball n's trail emitter under the flags; nothing for a
  // ball without that emitter.
  void Apply(s32 ball, u32 flags);

 private:
  s32 m_states = 0;
  VTStr m_fxname;
  f32 m_thresholdVelocity = 1.0f;
  TableServices* m_table = nullptr;
};
