#pragma once
// VTBall ("Ball"): the engine object of one ball of a table. A table's
// skeleton declares one for every ball the table can have in play.
//
// The ball number: every other object names a ball by it, the table's ball
// list maps numbers to VTBall objects, and bit n of every 32-bit ball set
// is ball n. A ball numbered in the skeleton ("index") keeps its number; an
// unnumbered one takes the smallest free entry of the ball list when it
// passes InitializeGeometry. It then waits in the ball manager's queue
// until every lower number has reached the physics, so the physics index
// of every ball equals its number. The numbers must run from 0 without a
// gap (and without a repeat): a ball left without a physics ball makes the
// table's initialization fail with Rv::LoadError.
//
// The object owns the physics ball from its registration to
// DestroyGeometry, keeps the ball's captured state (the one way to change
// it is BallCaptured, which also keeps the stuck-ball watchdog and the
// table's free-ball set in step), restores the default deceleration,
// shadow height and physics switch on every reset, and binds the physics
// materials' collision particle effects to the ball's material emitter
// slots, switched with the player's arcade-effect setting (bit 0).
//
// A player's stored state at a hot-seat player change carries no ball:
// in that mode no property is saved and a load changes nothing.
#include "ArcadeFX.h"
#include "SlowBox.h"
#include "TableServices.h"
#include "VTObjectPVP.h"
#include "VTRegistration.h"
#include "VTStr.h"

#include "PhysicsBall.h"
#include "PhysicsContact.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

class VTBall : public ArcadeFX {
  VT_TARGET(VTBall, ArcadeFX)

  // Signals, in registration order.
  enum Signal : u32 { kIndex = 0, kMass = 1, kBallContact = 2 };
  // The threshold that keeps an emitter from ever starting.
  static constexpr f32 kNeverSpeed = 1000.0f;

  ~VTBall() override;

  bool* GetCaptured() { return &m_captured; }
  void SetCaptured(const bool& v) { m_captured = v; }
  bool* GetActiveSave() { return &m_activeSave; }
  void SetActiveSave(const bool& v) { m_activeSave = v; }
  s64* Getindex() { return &m_index; }
  void Setindex(const s64& v) { m_index = v; }
  s64* GetballMaterialID() { return &m_ballMaterialID; }
  void SetballMaterialID(const s64& v) { m_ballMaterialID = v; }
  f32* GetdefaultRestitutionCoefficient() { return &m_defaultRestitutionCoefficient; }
  void SetdefaultRestitutionCoefficient(const f32& v) { m_defaultRestitutionCoefficient = v; }
  f32* GetgravityMultiplier() { return &m_gravityMultiplier; }
  void SetgravityMultiplier(const f32& v) { m_gravityMultiplier = v; }
  SlowBox** GetdefaultSlow() { return &m_defaultSlow; }
  void SetdefaultSlow(SlowBox* v) { m_defaultSlow = v; }
  VTStr* GetGeometry() { return &m_geometry; }
  void SetGeometry(const VTStr& v) { m_geometry = v; }
  VTStr* GetdefaultShadowLevel() { return &m_defaultShadowLevel; }
  void SetdefaultShadowLevel(const VTStr& v) { m_defaultShadowLevel = v; }
  bool* GetdefaultPhysics() { return &m_defaultPhysics; }
  void SetdefaultPhysics(const bool& v) { m_defaultPhysics = v; }
  f32* GetMass() { return &m_mass; }
  void SetMass(const f32& v) { m_mass = v; }
  f32* GetRadius() { return &m_radius; }
  void SetRadius(const f32& v) { m_radius = v; }

  // Slots.
  void OngetIndex();
  void Onphysics(const bool& on);
  void OngetMass();
  void OnsetMass(const f32& kilograms);
  void OnsetGravityMultiplier(const f32& g);

  // --- Life cycle.
  void AddToLoadRepository() override;
  void InitializeGeometry() override;
  void DestroyGeometry() override;
  void Initialize() override;
  void PostInitialize() override;
  void PreSave() override;
  bool PostLoad() override;
  bool IsPropertySerializable(const VTPropertyDesc& property) override;
  void Reset() override;
  void SetArcadeFXs(u32 flags) override;

  // Creates and sets up the physics ball (called by the ball manager when
  // the ball's turn comes).
  void RegisterBall();
  // Captured (v) or released (!v): the flag here and on the physics ball,
  // the stuck-ball timer cancelled, the ball's free-ball bit cleared or set.
  void BallCaptured(bool captured);

  Physics::Ball* GetPhysicsBall() const { return m_ball; }
  s64 GetIndex() const { return m_index; }
  bool IsCaptured() const { return m_captured; }
  f32 GetDefaultShadowHeight() const { return m_defaultShadowHeight; }
  const VTStr& GetDefaultShadowLevel() const { return m_defaultShadowLevel; }

 private:
  void SetFreeBit();

  bool m_activeSave = true;
  bool m_captured = false;
  s64 m_index = static_cast<s64>(0x8000000000000000ull);  // no number yet
  s64 m_ballMaterialID = 0;
  f32 m_defaultRestitutionCoefficient = 1.0f;
  f32 m_gravityMultiplier = 1.0f;
  SlowBox* m_defaultSlow = nullptr;
  VTStr m_geometry;
  VTStr m_defaultShadowLevel;
  bool m_defaultPhysics = true;
  f32 m_mass = 120.0f;     // grams
  f32 m_radius = 0.0135f;  // metres
  VTTarget* m_stickBarrier = nullptr;
  s32 m_stickBarrierSlot = -1;  // its "resetBallStickTimer"
  Physics::Ball* m_ball = nullptr;
  f32 m_defaultShadowHeight = 0.0f;
  // The physics materials with a collision particle effect.
  Rv::DynamicArray<MaterialParticleEffect*> m_materialEffects;
  TableServices* m_table = nullptr;
};

VT_OBJECT_PVP(VTObjectPVPBall, VTBall, "Ball");
