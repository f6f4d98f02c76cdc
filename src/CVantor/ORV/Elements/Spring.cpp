/*
 * Ties a saved spring object to the body that the physics simulates. Geometry initialisation
 * builds that body, gives it a node and an animation player when the engine is a table, copies the
 * tuning in and initialises it last. From then on the slots write straight into it. Strength and
 * acceleration are also kept in the object, so a value set before the body exists is used when it
 * is built; a target position has no such copy.
 */
#include "Elements/Spring.h"

#include "Ball/AnimationPlayer.h"
#include "Ball/TableServicesInterface.h"
#include "Elements/ElementHostServices.h"
#include "Elements/ElementInterface.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTGeometryPVP.h"

#include "rv/EmbeddedString.h"

VT_REGISTER(VTAnimatedSpring, "AnimatedSpring") {
  VT_PROP_AS(geometry, VTGeometryPVPTable, kVTSaved);
  VT_PROP(strength, kVTSaved);
  VT_PROP(accleration, kVTSaved);
  VT_PROP(mecha, kVTSaved);
  r.Slot("setTargetPosition", &Self::OnsetTargetPosition);
  r.Slot("setStrength", &Self::OnsetStrength);
  r.Slot("setAcceleration", &Self::OnsetAcceleration);
}

void VTAnimatedSpring::OnsetTargetPosition(const f32& position) {
  if (m_body) m_body->setTargetPosition(position);
}

void VTAnimatedSpring::OnsetStrength(const f32& strength) {
  m_strength = strength;
  if (m_body) m_body->m_strength = strength;
}

void VTAnimatedSpring::OnsetAcceleration(const f32& acceleration) {
  m_accleration = acceleration;
  if (m_body) m_body->m_acceleration = acceleration;
}

void VTAnimatedSpring::InitializeGeometry() {
  // The scene keeps the body it was given: a second pass without
  // DestroyGeometry keeps it too.
  if (m_body) return;
  ElementHostServices* host = ElementHostServices::Of(m_engine);
  TableServices* table = TableServices::Of(m_engine);
  auto refuse = [&](const char* reason) {
    Rv::EmbeddedString<120> what;
    what.format("spring \"%n\": %n", m_name, Rv::PureString(reason));
    RefuseElement(what.view());
  };
  m_body = std::make_unique<AnimatedSpring>();
  // The reference stays good while ownership moves to the local pointer and back, since only the
  // pointer moves. Between the two moves m_body is null, so a refusal that leaves by exception
  // frees the body and keeps none here.
  AnimatedSpring& body = *m_body;
  if (host && table) {
    // Everything is checked before the body joins the scene (which keeps
    // it from then on).
    std::unique_ptr<AnimatedSpring> pending = std::move(m_body);
    // Written as a negated >= so that NaN is refused as well as a negative value.
    if (!(m_accleration >= 0.0f)) refuse("\"accleration\" must not be negative");
    if (!m_mecha) refuse("\"mecha\" names no animation object");
    Physics::AnimationPlayer* player = m_mecha->GetPlayer() ? host->GetPhysicsPlayer(*m_mecha->GetPlayer()) : nullptr;
    if (!player) refuse("the animation of \"mecha\" is not loaded");
    Physics::SceneNode* node = table->GetSpaceByName(m_geometry);
    if (!node) refuse("\"geometry\" names no node of the table model");
    if (player->findChannel(*node) < 0) refuse("the animation of \"mecha\" has no track for \"geometry\"");
    if (!host->AddProcessableBody(m_geometry, body)) refuse("the node of \"geometry\" has no collision shape");
    m_body = std::move(pending);
    body.setSpringNode(node);
    body.setAnimationPlayer(player);
  }
  body.m_strength = m_strength;
  body.m_acceleration = m_accleration;
  body.initialize();
}
