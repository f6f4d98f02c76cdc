#pragma once
// VTBumper ("Bumper"): the engine object of one pop bumper, whose kicking
// body (Physics/Bumper.h) sits on the node "geometry" of the table model.
// Its kick settings can change while the table runs: "velocity" (the kick
// threshold, also the contact-report threshold), "strength" and
// "randomness" reach the body through their setters at once, and a game
// mode's BumperInterface lends the bumper settings of its own while the
// mode holds it. "origVelocity", "origStrength" and "origRandomness" are
// the bumper's own settings, taken at PreInitialize; RestoreOriginalSettings
// gives them back.
//
// Once a frame (queue 4, after the physics step) a bumper whose processing
// is on turns what its body recorded into the table's reactions:
// - when the body fired and the hit clip ("Clipname" of "Animation") is
//   not playing: the controller's left motor at full strength for 0.1 s,
//   "hit", the clip started, and, unless the bumper is tilted, Activated
//   on every registered interface. A bumper without "Animation" never
//   reports a hit (kept so for the tables that rely on it); a hit while
//   the clip plays gives none; the physics kick is not affected.
// - then every recorded contact reaches every registered interface
//   (Contact).
//
// Tilt: TiltDisable marks the bumper tilted and, with "tiltAutoDisable",
// raises both thresholds to 99999 (no kick, no contact); TiltEnable clears
// the mark and, with "tiltAutoDisable", sets them back to "velocity".
// While tilted every change of the kick settings is ignored, and not kept
// for later. Reset empties "Callbacks", clears the tilt, sets processing
// back to "originalProcessEnabled" and restores the bumper's own settings.
//
// BumperInterface ("BumperInterface"): its "velocity", "strength" and
// "randomness" are what it lends (-FLT_MAX, the default, stands for the
// bumper's own value at PreInitialize). Switched on while its owner runs,
// it registers with the bumper and lends its settings; its setters lend a
// new value at once while the owner runs, on or off, and otherwise only
// store it. Switching off while the owner runs, and the owner's release of
// its resources, unregister it and restore the bumper's own settings. A
// pause that does not release leaves it registered with its settings in
// force (kept so: it goes on passing hits and contacts during the pause).
//
// A table refuses at load (Rv::LoadError naming the object) a bumper whose
// "Animation" is set but names no animation of the table, whose "Clipname"
// names no clip of it, or whose "geometry" names no node of the table
// model. In an engine that is not a table the body is built all the same,
// in no scene.
#include "Elements/ElementInterface.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTProcessableTarget.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResetFields.h"
#include "Engine/VTResource.h"
#include "Engine/VTStr.h"
#include "Engine/VTVoid.h"
#include "Sensors/Tiltable.h"

#include "Physics/Bumper.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

#include <limits>
#include <memory>

class AnimationPlayer;

class VTBumper : public VTProcessableTarget, public VTResource, public Tiltable {
  VT_TARGET(VTBumper, VTProcessableTarget)
  // Both thresholds of a tilted bumper.
  static constexpr f32 kTiltedThreshold = 99999.0f;

  VT_RESET_FIELDS
  VT_FIELD(Rv::DynamicArray<SBInterfaceBase*>, Callbacks)
  VT_FIELD(f32, origVelocity, 0.0f)
  VT_FIELD(f32, origStrength, 0.0f)
  VT_FIELD(f32, origRandomness, 0.0f)
  VT_FIELD(bool, tiltAutoDisable, true)
  VT_FIELD(VTStr, geometry)
  VT_FIELD_GET(f32, velocity, 0.01f)
  VT_RESET_KEPT_VIA(velocity, origVelocity, Setvelocity)
  VT_FIELD_GET(f32, strength, 0.3f)
  VT_RESET_KEPT_VIA(strength, origStrength, Setstrength)
  VT_FIELD_GET(f32, randomness, 6.0f)
  VT_RESET_KEPT_VIA(randomness, origRandomness, Setrandomness)
  VT_FIELD(VTStr, Animation)
  VT_FIELD(VTStr, Clipname)
  VT_SIGNAL(VTVoid, hit)

  // --- Kick settings: ignored while tilted; otherwise stored and given to
  // the body.
  void Setvelocity(const f32& v);
  void Setstrength(const f32& v);
  void Setrandomness(const f32& v);

  // --- Slots.

  // --- Operations after VTTarget's.
  VTTarget* GetVTTarget() override { return this; }
  void TiltEnable() override;
  void TiltDisable() override;
  void Process(f32 dt) override;

  // The bumper's own settings again, through the setters (so nothing while
  // tilted).
  void RestoreOriginalSettings() { RestoreResetSnapshot(); }
  void RegisterInterface(SBInterfaceBase* entry) { ElementCallbacks::Register(m_Callbacks, m_snapshot, entry); }
  void UnregisterInterface(SBInterfaceBase* entry) { ElementCallbacks::Unregister(m_Callbacks, entry); }
  bool IsTilted() const { return !m_notTilted; }

  // --- Life cycle.
  void AddToLoadRepository() override;
  void PreInitialize() override;
  void InitializeGeometry() override;
  void DestroyGeometry() override { m_body.reset(); }
  void Reset() override;

  // The body from InitializeGeometry to DestroyGeometry, else null.
  Bumper* GetBody() const { return m_body.get(); }
  AnimationPlayer* GetPlayer() const { return m_player; }

 private:
  void SetThresholds(f32 threshold);

  bool m_notTilted = true;
  AnimationPlayer* m_player = nullptr;
  s32 m_clip = -1;
  std::unique_ptr<Bumper> m_body;
  Rv::DynamicArray<SBInterfaceBase*> m_snapshot;
};
VT_OBJECT_PVP(VTObjectPVPBumper, VTBumper, "Bumper");

class BumperInterface : public SBInterfaceBase {
  VT_TARGET(BumperInterface, SBInterfaceBase)
  // The float provider's invalid value: the bumper's own setting.
  static constexpr f32 kOwnValue = -std::numeric_limits<f32>::max();

  VT_RESET_FIELDS
  VT_FIELD(f32, velocity, kOwnValue)
  VT_RESET_VIA(velocity, OnsetVelocity)
  VT_FIELD(f32, strength, kOwnValue)
  VT_RESET_VIA(strength, OnsetStrength)
  VT_FIELD(f32, randomness, kOwnValue)
  VT_RESET_VIA(randomness, OnsetRandomness)
  VT_FIELD(bool, Locked, false)
  VT_FIELD(VTBumper*, Resource)
  VT_SIGNAL(Physics::Contact, contact)

  // --- Slots: stored, and lent at once while the owner runs.
  void OnsetVelocity(const f32& v);
  void OnsetStrength(const f32& v);
  void OnsetRandomness(const f32& v);

  // --- Overrides.
  // The settings left at -FLT_MAX take the bumper's values; the results
  // are the interface's initial settings.
  void PreInitialize() override;
  // Off, then the initial settings through the setting slots.
  void Reset() override;
  void Deallocate(VTResource* resource) override;
  void EnableProcess() override;
  void DisableProcess() override;
  void Activated() override { Raise(hit); }
  void Contact(Physics::Contact& c) override { Raise(contact, c); }

  f32 GetInitialVelocity() const { return ResetSnapshotOfvelocity(); }
  f32 GetInitialStrength() const { return ResetSnapshotOfstrength(); }
  f32 GetInitialRandomness() const { return ResetSnapshotOfrandomness(); }

 private:
  bool Lends() { return m_Resource && OwnerRuns(*this) && !m_Resource->IsTilted(); }
};
