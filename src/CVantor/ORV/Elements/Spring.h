#pragma once
// VTAnimatedSpring ("AnimatedSpring"): a plunger-like part whose model
// node an animation poses while the physics treats it as a moving body
// (Physics/AnimatedSpring.h). The node is named by "geometry"; the
// animation is the player of the animation object "mecha"
// (Sensors/Mechanics.h, VTAnimation). Positions are fractions of the
// animation: 0 shows its first frame, 1 its end.
//
// The table's logic sets a target ("setTargetPosition"): the spring jumps
// up to a higher target at once, with no speed, and falls to a lower one
// with the acceleration "accleration" (spelled so); while it falls the
// body pushes along its node's x axis with a speed that grows by
// "strength" x sqrt(acceleration) per second of fall. The properties reach
// the body once, at InitializeGeometry; the slots "setStrength" and
// "setAcceleration" store the value and write it into the running body.
// The slots act on the body only: before InitializeGeometry
// "setTargetPosition" does nothing. Reset does not move the spring; the
// body's state travels with the physics state.
//
// A table refuses the spring at load (Rv::LoadError naming the object)
// when "mecha" names no animation object, or one without an animation
// player, when "geometry" names no node of the table model, when the
// animation has no track for that node, or when "accleration" is negative
// (the push gain is its square root). In an engine that is not a table the
// body is built all the same, in no scene and without animation.
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResource.h"
#include "Engine/VTStr.h"
#include "Sensors/Mechanics.h"

#include "Physics/AnimatedSpring.h"

#include "rv/Types.h"

#include <memory>

VT_OBJECT_PVP(VTObjectPVPAnimation, VTAnimation, "Animation");

class VTAnimatedSpring : public VTResourceTarget {
  VT_TARGET(VTAnimatedSpring, VTResourceTarget)
  VT_FIELD(VTStr, geometry)
  VT_FIELD(f32, strength, 4.0f)
  VT_FIELD(f32, accleration, 16.0f)
  VT_FIELD(VTAnimation*, mecha)

  // --- Slots.
  void OnsetTargetPosition(const f32& position);
  void OnsetStrength(const f32& strength);
  void OnsetAcceleration(const f32& acceleration);

  // --- Life cycle.
  void InitializeGeometry() override;
  void DestroyGeometry() override { m_body.reset(); }

  // The body from InitializeGeometry to DestroyGeometry, else null.
  AnimatedSpring* GetBody() const { return m_body.get(); }

 private:
  std::unique_ptr<AnimatedSpring> m_body;
};
