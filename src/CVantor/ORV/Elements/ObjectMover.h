#pragma once
// Object movers and showers: table elements that put a node of the table
// model onto one of its position nodes at once, or show and hide a node.
//
// - ObjectMoverBase ("ObjectMoverBase"): the properties; its Move does
//   nothing.
// - ObjectMover ("ObjectMover", variant size n = the positions in use, 1
//   to 32, 32 by default; larger sizes are cut to 32): Move(k) copies
//   position k's local matrix ("moveLocaly") or world pose onto the moved
//   node "geometry" and records k in "Pos"; a position without a name
//   moves nothing and keeps "Pos", but every Move applies position k's
//   visibility ("visible_k"). Indices outside 0 to 31 are ignored. A table
//   reset moves it to "default" (low 32 bits) after every object of the
//   default reset priority; a load moves it to the loaded "Pos".
// - ObjectShower ("ObjectShower"): shows or hides the node "geometry"
//   (only its visibility); "State" (1 shown, 0 hidden, the smallest s64
//   before any) and "Visible" keep what was applied. A reset applies
//   "defaultVisible"; a load applies "State" (so a shower never shown is
//   hidden by a load).
// - ObjectMoverInterface ("ObjectMoverInterface") and
//   ObjectShowerInterface ("ObjectShowerInterdace", the name tables use):
//   a game mode's handle. Requests act only while the owner runs and are
//   dropped otherwise; the owner's pause records the element's state and
//   its Continue restores it (nothing when nothing was recorded).
//
// Saved state, for these classes and their interfaces: a saved property is
// written when the save version is above 12 and no hot-seat save runs, and
// otherwise only when "skipHotseat" (of the element) is false.
//
// A table refuses at load a mover or shower whose "geometry" or a position
// in use names no node, and an interface without "Owner" or "Resource".
#include "Ball/TableServicesInterface.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResource.h"
#include "Engine/VTResourceInterface.h"
#include "Engine/VTStr.h"

#include "Physics/PhysicsSceneNode.h"

#include "rv/Types.h"

#include <limits>

class ObjectMoverBase : public VTTarget {
  VT_TARGET(ObjectMoverBase, VTTarget)
  static constexpr s32 kPositions = 32;

  VT_FIELD(s32, Pos, 0)
  VT_FIELD(VTStr, geometry)
  VT_FIELD(s64, default, 0)
  VT_FIELD(bool, skipHotseat, false)
  VT_FIELD(bool, moveLocaly, true)

  virtual void Move(s32 position) { (void)position; }
};
VT_OBJECT_PVP(VTObjectPVPObjectMoverBase, ObjectMoverBase, "ObjectMoverBase");

class ObjectMover : public ObjectMoverBase, public VTResource {
  VT_TARGET(ObjectMover, ObjectMoverBase)
  VT_FIELDS(VTStr, position_, kPositions)
  VT_FIELDS(bool, visible_, kPositions, true)

  ObjectMover() { m_resetPriority = 129; }

  void InitializeGeometry() override;
  bool PostLoad() override;
  bool IsPropertySerializable(const VTPropertyDesc& property) override;
  void Reset() override;
  void Move(s32 position) override;
  VTTarget* GetVTTarget() override { return this; }

  Physics::SceneNode* GetMovedNode() const { return m_node; }
  s32 GetPositionCount() const { return m_count; }

 private:
  Physics::SceneNode* m_positions[kPositions] = {};
  s32 m_count = 0;
  Physics::SceneNode* m_node = nullptr;
};

class ObjectShower : public VTResourceTarget {
  VT_TARGET(ObjectShower, VTResourceTarget)
  static constexpr s64 kNone = std::numeric_limits<s64>::min();

  VT_FIELD(s64, State, kNone)
  VT_FIELD(bool, Visible, true)
  VT_FIELD(VTStr, geometry)
  VT_FIELD(bool, defaultVisible, true)
  VT_FIELD(bool, skipHotseat, false)

  void InitializeGeometry() override;
  bool PostLoad() override;
  bool IsPropertySerializable(const VTPropertyDesc& property) override;
  void Reset() override { Visible(m_defaultVisible); }

  void Visible(bool visible);
  Physics::SceneNode* GetNode() const { return m_node; }

 private:
  Physics::SceneNode* m_node = nullptr;
};
VT_OBJECT_PVP(VTObjectPVPObjectShower, ObjectShower, "ObjectShower");

class ObjectMoverInterface : public VTResourceInterface {
  VT_TARGET(ObjectMoverInterface, VTResourceInterface)
  VT_FIELD(ObjectMoverBase*, Resource)

  void Onmove(const s64& position);

  void PreInitialize() override;
  bool IsPropertySerializable(const VTPropertyDesc& property) override;
  void Reset() override;
  void Pause(bool release) override;
  void Continue() override;

 private:
  s32 m_savedPosition = -1;
};

class ObjectShowerInterface : public VTResourceInterface {
  VT_TARGET(ObjectShowerInterface, VTResourceInterface)
  VT_FIELD(ObjectShower*, Resource)

  void SlotHandlershow() { Onvisible(true); }
  void SlotHandlerhide() { Onvisible(false); }
  void Onvisible(const bool& visible);

  void PreInitialize() override;
  bool IsPropertySerializable(const VTPropertyDesc& property) override;
  void Reset() override;
  void Pause(bool release) override;
  void Continue() override;

 private:
  s32 m_savedVisibility = -1;
};
