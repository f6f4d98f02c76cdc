#pragma once
// VapourTrail (registered as "VapourTail"): switches a particle trail of
// the ball model (the speed emitter named fxname) on and off for chosen
// balls, subject to the player's ball-trail setting (arcade-effect bit 1).
// A chosen ball's trail runs above thresholdVelocity while the setting is
// on; every other trail gets a threshold no ball reaches. States, the set
// of chosen balls (bit n = ball n, so balls 0 to 31), is saved.
#include "Ball/ArcadeFX.h"
#include "Ball/TableServicesInterface.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"

#include "rv/Types.h"

class VapourTrail : public ArcadeFX {
  VT_TARGET(VapourTrail, ArcadeFX)
  VT_FIELD(s32, States, 0)
  VT_FIELD(VTStr, fxname)
  VT_FIELD(f32, thresholdVelocity, 1.0f)

  static constexpr f32 kNeverSpeed = 1000.0f;

  void OnapplyToBall(const s64& ball) { Choose(ball, true); }
  void OnremoveFromBall(const s64& ball) { Choose(ball, false); }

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
  // Ball n chosen or not, its trail set under the host's flags.
  void Choose(s64 ball, bool chosen);

  TableServices* m_table = nullptr;
};
