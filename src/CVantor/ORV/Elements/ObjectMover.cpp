/*
 * Moves a scene node to one of several numbered positions, or shows and hides one, on request from
 * a game mode's interface. InitializeGeometry resolves names to node pointers and has to run
 * before a move or a load can affect the scene; PostLoad then reapplies the stored number or
 * state. The interfaces pass slot requests on only while their owner runs, note the current state
 * at Pause and put it back at Continue.
 */
#include "Elements/ObjectMover.h"

#include "Ball/BallNumbers.h"
#include "Ball/TableServicesInterface.h"

#include "Elements/ElementInterface.h"  // RefuseElement; the unit's order
#include "Engine/VTBasicPVP.h"
#include "Engine/VTGeometryPVP.h"
#include "Engine/VTHotseat.h"
#include "Engine/VTOwnerGate.h"
#include "Engine/VTResourceOwner.h"

#include "rv/EmbeddedString.h"

VT_REGISTER(ObjectMoverBase, "ObjectMoverBase") {
  VT_PROP(Pos, kVTSavedState);
  VT_PROP_AS(geometry, VTGeometryPVPTable, kVTNotSaved);
  VT_PROP(default, kVTNotSaved);
  VT_PROP(skipHotseat, kVTNotSaved);
  VT_PROP(moveLocaly, kVTNotSaved);
}

VT_REGISTER(ObjectMover, "ObjectMover") {
  VT_PROPS_NAMED_AS(position_, "position_#", 0, VTGeometryPVPTable, kVTNotSaved);
  VT_PROPS_NAMED(visible_, "visible_#", 0, kVTNotSaved);
  r.SetMultiSizes(32);
  r.SetMaxSize(32);
  r.Implements<VTResource>("VTResource");
}

VT_REGISTER(ObjectMoverInterface, "ObjectMoverInterface") {
  VT_PROP(Resource, kVTNotSaved);
  r.Slot("move", &Self::Onmove);
  r.SetMultiSizes(2, 4, 8, 16, 32);
}

VT_REGISTER(ObjectShower, "ObjectShower") {
  VT_PROP(State, kVTSavedState);
  VT_PROP(Visible, kVTSaved);
  VT_PROP_AS(geometry, VTGeometryPVPTable, kVTNotSaved);
  VT_PROP(defaultVisible, kVTNotSaved);
  VT_PROP(skipHotseat, kVTNotSaved);
}

VT_REGISTER(ObjectShowerInterface, "ObjectShowerInterdace") {
  VT_PROP(Resource, kVTSaved);
  r.Slot("show", &Self::SlotHandlershow);
  r.Slot("hide", &Self::SlotHandlerhide);
  r.Slot("visible", &Self::Onvisible);
}

namespace {

// Yields text such as: object mover "M": names no node of the table model: "N".
[[noreturn]] void Refuse(const char* kind, const VTStr& name, const char* reason, const VTStr& node) {
  Rv::EmbeddedString<120> what;
  what.format("%n \"%n\": %n \"%n\"", Rv::PureString(kind), name, Rv::PureString(reason), node);
  RefuseElement(what.view());
}

// The saved-state rule of the movers and showers (see the header).
bool Serializable(VTEngine* engine, const VTPropertyDesc& property, bool skipHotseat) {
  if (!property.IsSaved()) return false;
  // Above version 12 and outside hotseat mode, skipHotseat is not consulted. A version 13 hotseat
  // save, a version 12 save or a null engine falls through to it, and the property is then kept
  // only when skipHotseat is false.
  if (engine && engine->GetSaveVersion() > 12u && !VTIsHotseatSaveMode(engine)) return true;
  return !skipHotseat;
}

// The node of that name, refused in a table when there is none.
Physics::SceneNode* Lookup(VTEngine* engine, const char* kind, const VTStr& object, const VTStr& name) {
  // Outside a table the result is null without an error, so users of the node must accept null.
  TableServices* table = TableServices::Of(engine);
  if (!table) return nullptr;
  Physics::SceneNode* node = table->GetSpaceByName(name);
  if (!node) Refuse(kind, object, "names no node of the table model:", name);
  return node;
}

void Show(Physics::SceneNode* node, bool visible) {
  // Hidden and visible are opposites, so equal values mean the node is in the wrong state: hidden
  // true with visible true leads to setHidden(false). Otherwise the node is left untouched.
  if (node && node->isHidden() == visible) node->setHidden(!visible);
}

}  // namespace

// --- ObjectMover.

void ObjectMover::InitializeGeometry() {
  m_node = Lookup(m_engine, "object mover", m_name, m_geometry);
  m_count = 0;
  // The configured size is capped at kPositions. With size 4, names 0 to 3 are looked up and the
  // later entries become null; an empty name also gives null instead of a refusal.
  const s32 n = m_variantSize < kPositions ? m_variantSize : kPositions;
  for (s32 k = 0; k < kPositions; ++k) {
    m_positions[k] = k < n && m_position_[k].length() > 0 ? Lookup(m_engine, "object mover", m_name, m_position_[k])
                                                           : nullptr;
  }
  // The count is set last: a refusal thrown in the loop leaves it at 0.
  m_count = n;
}

void ObjectMover::Move(s32 k) {
  // k indexes m_positions and m_visible_, so a number out of range is dropped whole, visibility
  // included.
  if (k < 0 || k >= kPositions) return;
  if (Physics::SceneNode* position = m_positions[k]) {
    // The number is stored only when position k has a node. Otherwise the object keeps its place
    // and m_Pos, while its visibility still follows k.
    m_Pos = k;
    if (m_node) {
      // The local matrix gives the object the same offset under its own parent as the position has
      // under its parent; the world matrix gives it the same absolute place.
      if (m_moveLocaly) {
        m_node->setLocalMatrix(position->localMatrix());
      } else {
        m_node->setWorldMatrix(position->worldMatrix());
      }
    }
  }
  Show(m_node, m_visible_[k]);
}

bool ObjectMover::PostLoad() {
  Move(m_Pos);
  return false;
}

void ObjectMover::Reset() { Move(Low32(m_default)); }

bool ObjectMover::IsPropertySerializable(const VTPropertyDesc& property) {
  return Serializable(m_engine, property, m_skipHotseat);
}

// --- ObjectShower.

void ObjectShower::InitializeGeometry() { m_node = Lookup(m_engine, "object shower", m_name, m_geometry); }

void ObjectShower::Visible(bool visible) {
  // Both fields are kept in step because PostLoad reads State, while the interface's Pause reads
  // Visible.
  m_State = visible ? 1 : 0;
  m_Visible = visible;
  Show(m_node, visible);
}

bool ObjectShower::PostLoad() {
  // State overrides the loaded Visible, and only 1 counts as shown; another number hides the node.
  m_Visible = m_State == 1;
  Visible(m_Visible);
  return false;
}

bool ObjectShower::IsPropertySerializable(const VTPropertyDesc& property) {
  return Serializable(m_engine, property, m_skipHotseat);
}

// --- The interfaces.

namespace {

void RequireOwnerAndResource(VTEngine* engine, const VTStr& name, const void* owner, const void* resource,
                             const char* kind) {
  if (!TableServices::Of(engine)) return;
  // The message ends in a quoted name, and "None" fills that place when there is no object to
  // name.
  if (!owner) Refuse(kind, name, "\"Owner\" names no object:", VTStr::Ref("None"));
  if (!resource) Refuse(kind, name, "\"Resource\" names no object:", VTStr::Ref("None"));
}

}  // namespace

void ObjectMoverInterface::PreInitialize() {
  RequireOwnerAndResource(m_engine, m_name, m_Owner, m_Resource, "object mover interface");
  VTResourceInterface::PreInitialize();
}

void ObjectMoverInterface::Onmove(const s64& position) {
  if (m_Resource && OwnerRuns(*this)) m_Resource->Move(Low32(position));
}

void ObjectMoverInterface::Pause(bool) {
  // Only the number is noted and the object stays put; if something else moves it before Continue,
  // that move is undone there.
  if (m_Resource) m_savedPosition = *m_Resource->GetPos();
}

void ObjectMoverInterface::Continue() {
  // -1 means nothing is saved, so a Continue without a Pause moves nothing, and clearing it
  // afterwards makes each saved position serve once.
  if (m_Resource && m_savedPosition >= 0) m_Resource->Move(m_savedPosition);
  m_savedPosition = -1;
}

void ObjectMoverInterface::Reset() {
  m_savedPosition = -1;
  VTResourceInterface::Reset();
}

bool ObjectMoverInterface::IsPropertySerializable(const VTPropertyDesc& property) {
  // The borrowed mover's setting decides; without a resource it counts as false, so saved
  // properties are kept.
  return Serializable(m_engine, property, m_Resource && *m_Resource->GetskipHotseat());
}

void ObjectShowerInterface::PreInitialize() {
  RequireOwnerAndResource(m_engine, m_name, m_Owner, m_Resource, "object shower interface");
  VTResourceInterface::PreInitialize();
}

void ObjectShowerInterface::Onvisible(const bool& visible) {
  if (m_Resource && OwnerRuns(*this)) m_Resource->Visible(visible);
}

void ObjectShowerInterface::Pause(bool) {
  // Stored as 0 or 1 so that -1 is free to mean nothing saved.
  if (m_Resource) m_savedVisibility = *m_Resource->GetVisible() ? 1 : 0;
}

void ObjectShowerInterface::Continue() {
  // The test is >= 0 because a saved 0, hidden, has to be restored too.
  if (m_Resource && m_savedVisibility >= 0) m_Resource->Visible(m_savedVisibility != 0);
  m_savedVisibility = -1;
}

void ObjectShowerInterface::Reset() {
  // Forgetting the saved value keeps a later Continue from bringing back the visibility from
  // before the reset.
  m_savedVisibility = -1;
  VTResourceInterface::Reset();
}

bool ObjectShowerInterface::IsPropertySerializable(const VTPropertyDesc& property) {
  return Serializable(m_engine, property, m_Resource && *m_Resource->GetskipHotseat());
}
