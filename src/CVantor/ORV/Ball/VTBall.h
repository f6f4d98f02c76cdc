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
// slots, switched with the player's arcade-effect setting (bit 0). The
// watchdog is the first object of the engine that implements
// StickBarrierServices, the effects every object that implements
// MaterialParticleEffect (Ball/MaterialParticleEffect.h), whatever their classes.
//
// A player's stored state at a hot-seat player change carries no ball:
// in that mode no property is saved and a load changes nothing.
#include "Ball/ArcadeFX.h"
#include "Ball/MaterialParticleEffect.h"
#include "Ball/SlowBox.h"
#include "Ball/StickBarrierServices.h"
#include "Ball/TableServicesInterface.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTTypeWords.h"

#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsContact.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

// The value a "BallContact" signal carries.
template <>
struct VTValueType<Physics::Contact> {
  static constexpr const char* kName = "Physics::Contact";
};

class VTBall : public ArcadeFX {
  VT_TARGET(VTBall, ArcadeFX)
  VT_FIELD(bool, Captured, false)
  VT_FIELD(bool, ActiveSave, true)
  VT_FIELD(s64, index, VTInt64PVP::kInvalid)  // no number yet
  VT_FIELD(s64, ballMaterialID, 0)
  VT_FIELD(f32, defaultRestitutionCoefficient, 1.0f)
  VT_FIELD(f32, gravityMultiplier, 1.0f)
  VT_FIELD(SlowBox*, defaultSlow)
  VT_FIELD(VTStr, Geometry)
  VT_FIELD(VTStr, defaultShadowLevel, VTStr::Ref("default_shadow"))
  VT_FIELD(bool, defaultPhysics, true)
  VT_FIELD(f32, Mass, 120.0f)      // grams
  VT_FIELD(f32, Radius, 0.0135f)  // metres
  VT_SIGNAL(s64, Index)
  VT_SIGNAL(f32, mass)
  VT_SIGNAL(Physics::Contact, BallContact)

  // The threshold that keeps an emitter from ever starting.
  static constexpr f32 kNeverSpeed = 1000.0f;

  ~VTBall() override { delete m_ball; }

  // Slots.
  void OngetIndex() { Raise(Index, m_index); }
  void Onphysics(const bool& on);
  void OngetMass();
  void OnsetMass(const f32& kilograms);
  void OnsetGravityMultiplier(const f32& g);

  // --- Life cycle.
  void AddToLoadRepository() override;
  void InitializeGeometry() override;
  void DestroyGeometry() override;
  void Initialize() override;
  void PostInitialize() override { BallCaptured(false); }
  void PreSave() override;
  bool PostLoad() override;
  bool IsPropertySerializable(const VTPropertyDesc& property) override;
  void Reset() override;
  void SetArcadeFXs(u32 flags) override;

  // Creates and sets up the physics ball (called by the ball manager when
  // the ball's turn comes).
  void RegisterBall();
  // Captured (v) or released (!v): the flag here and on the physics ball,
  // the stuck-ball timer restarted, the ball's free-ball bit cleared or set.
  void BallCaptured(bool captured);
  // After a load: the loaded captured state applied to the physics ball and
  // the free-ball set. The stuck-ball timer keeps the state it was loaded
  // with (it is saved with the table), so a resumed ball escapes when it
  // would have.
  void ApplyCaptured();

  // The "BallContact" signal, for the ball manager, which forwards the
  // physics ball's ball-to-ball contacts through it.
  bool IsContactConnected() const;
  void RaiseContact(const Physics::Contact& contact) { Raise(BallContact, contact); }

  Physics::Ball* GetPhysicsBall() const { return m_ball; }
  s64 GetIndex() const { return m_index; }
  bool IsCaptured() const { return m_Captured; }
  f32 GetDefaultShadowHeight() const { return m_defaultShadowHeight; }
  const VTStr& GetDefaultShadowLevel() const { return m_defaultShadowLevel; }

 private:
  void SetFreeBit();

  // The table's stuck-ball watchdog, if it has one.
  StickBarrierServices* m_stickBarrier = nullptr;
  Physics::Ball* m_ball = nullptr;
  f32 m_defaultShadowHeight = 0.0f;
  // The physics materials with a collision particle effect.
  Rv::DynamicArray<MaterialParticleEffect*> m_materialEffects;
  TableServices* m_table = nullptr;
};

VT_OBJECT_PVP(VTObjectPVPBall, VTBall, "Ball");
