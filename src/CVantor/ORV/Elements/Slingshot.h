#pragma once
// SlingShot ("SlingShot"): the engine object of one slingshot, made of two
// kicking halves (Physics/HalfSlingShot.h) on the nodes "geometry1" and
// "geometry2" of the table model. The kick parameters ("velocity",
// "strength", "base_strength", "randomness") reach the halves once, at
// InitializeGeometry; a changed "velocity" reaches them at the next
// "enable", tilt reset or reset.
//
// Once a frame (queue 4, after the physics step) a slingshot whose
// processing is on turns what its halves recorded into the table's
// reactions:
// - when either half fired and the hit clip ("Clipname" of "Animation")
//   is not playing: the controller's left motor at full strength for
//   0.1 s, "hit", the clip started, Activated on every registered
//   interface. Both halves firing in one frame give one reaction; while
//   the clip plays, hits give none (the physics kick is not affected).
// - then every recorded contact, the second half's first, reaches every
//   registered interface (Contact); there is no merging per ball.
// With processing off the halves still kick, and their records are
// dropped by the next physics step.
//
// "disable" (and a tilt) sets the kick threshold to 9999 and the
// contact-report threshold to 0: nothing is kicked, every contact with a
// positive speed is reported. "enable" (and the tilt's reset) sets both
// back to "velocity"; enable and disable share one state. "ActVelocity"
// is the threshold in force. Reset empties "Callbacks", enables, and sets
// processing back to "originalProcessEnabled".
//
// SlingShotInterface ("SlingShotInterface") is the game modes' handle
// (Elements/ElementInterface.h): switched on while its owner runs, it is
// registered with its slingshot and passes its hits on as "hit" and its
// contacts as "contact". Switching off unregisters it whether the owner
// runs or not, so a paused owner's interface hears nothing.
//
// A table refuses at load (Rv::LoadError naming the object) a slingshot
// whose "Animation" names no animation of the table, whose "Clipname"
// names no clip of it, or whose "geometry1" or "geometry2" names no node
// of the table model. In an engine that is not a table the halves are
// built all the same, in no scene, and the slingshot plays nothing.
#include "Elements/ElementInterface.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTProcessableTarget.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResource.h"
#include "Engine/VTStr.h"
#include "Engine/VTVoid.h"
#include "Sensors/Tiltable.h"

#include "Physics/HalfSlingShot.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

#include <memory>

class AnimationPlayer;

class SlingShot : public VTProcessableTarget, public VTResource, public Tiltable {
  VT_TARGET(SlingShot, VTProcessableTarget)
  // The kick threshold of the disabled halves.
  static constexpr f32 kDisabledThreshold = 9999.0f;

  VT_FIELD(Rv::DynamicArray<SBInterfaceBase*>, Callbacks)
  VT_FIELD(f32, ActVelocity, 0.0f)
  VT_FIELD(VTStr, geometry1)
  VT_FIELD(VTStr, geometry2)
  VT_FIELD(f32, velocity, 0.001f)
  VT_FIELD(f32, strength, 0.8f)
  VT_FIELD(f32, base_strength, 0.8f)
  VT_FIELD(f32, randomness, 3.0f)
  VT_FIELD(VTStr, Animation)
  VT_FIELD(VTStr, Clipname)
  VT_SIGNAL(VTVoid, hit)

  // --- Slots.
  void Ondisable();
  void Onenable();

  // --- Operations after VTTarget's.
  VTTarget* GetVTTarget() override { return this; }
  void Process(f32 dt) override;
  void TiltEnable() override { Onenable(); }
  void TiltDisable() override { Ondisable(); }

  void RegisterInterface(SBInterfaceBase* entry) { ElementCallbacks::Register(m_Callbacks, m_snapshot, entry); }
  void UnregisterInterface(SBInterfaceBase* entry) { ElementCallbacks::Unregister(m_Callbacks, entry); }

  // --- Life cycle.
  void AddToLoadRepository() override;
  void InitializeGeometry() override;
  void DestroyGeometry() override;
  void Reset() override;

  // Half 0 or 1, from InitializeGeometry to DestroyGeometry, else null.
  HalfSlingShot* GetHalf(s32 i) const { return i == 0 || i == 1 ? m_halves[i].get() : nullptr; }
  AnimationPlayer* GetPlayer() const { return m_player; }
  s32 GetClip() const { return m_clip; }

 private:
  void SetThresholds(f32 kick, f32 report);

  std::unique_ptr<HalfSlingShot> m_halves[2];
  AnimationPlayer* m_player = nullptr;
  s32 m_clip = -1;
  Rv::DynamicArray<SBInterfaceBase*> m_snapshot;
};
VT_OBJECT_PVP(VTObjectPVPSlingShot, SlingShot, "SlingShot");

class SlingShotInterface : public SBInterfaceBase {
  VT_TARGET(SlingShotInterface, SBInterfaceBase)
  VT_FIELD(SlingShot*, Resource)
  VT_SIGNAL(Physics::Contact, contact)

  void PreInitialize() override;
  // Only while the owner runs: processing on, registered with the
  // slingshot.
  void EnableProcess() override;
  // Processing off and unregistered, whether the owner runs or not.
  void DisableProcess() override;
  void Activated() override { Raise(hit); }
  void Contact(Physics::Contact& c) override { Raise(contact, c); }
};
