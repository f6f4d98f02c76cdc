/*
 * Hands blink parameters to a host controller: an Apply makes at most one call on it, and the
 * controller does the timing from there. Flash addresses a single lamp and checks its index first,
 * while the running lights address the controller as a whole. The radial and linear waves work out
 * their centre or vector in PostInitialize, so that step must run before Apply.
 */
#include "Lamps/LampFx.h"

#include "Lamps/AllLightController.h"

#include "Ball/BallNumbers.h"
#include "Ball/TableServicesInterface.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTGeometryPVP.h"

#include "Table/Light.h"
#include "Table/Table.h"

#include "rv/scene/Space.h"

Rv::Log log_lamps(Rv::log, "lamps", 1);

VT_REGISTER(LampFx, "LampFx") {
  VT_PROP(onTime, kVTNotSaved);
  VT_PROP(offTime, kVTNotSaved);
  VT_PROP(count, kVTNotSaved);
  VT_PROP(isOnAtBegin, kVTNotSaved);
}

VT_REGISTER(Flash, "Flash") {
  VT_PROP(idx, kVTNotSaved);
  VT_PROP(wait, kVTNotSaved);
}

VT_REGISTER(RunningLight_idx, "RunningLight_idx") { VT_PROP(delta, kVTNotSaved); }

VT_REGISTER(RunningLight_radial, "RunningLight_radial") {
  VT_PROP_AS(center, VTGeometryPVPTable, kVTNotSaved);
  VT_PROP(speed, kVTNotSaved);
}

VT_REGISTER(RunningLight_linear, "RunningLight_linear") {
  VT_PROP_AS(direction, VTGeometryPVPTable, kVTNotSaved);
  VT_PROP(X, kVTNotSaved);
  VT_PROP(Y, kVTNotSaved);
  VT_PROP(Z, kVTNotSaved);
  VT_PROP(speed, kVTNotSaved);
}

s32 LampFx::Count() const { return Low32(m_count); }

// --- Flash.

s32 Flash::Lamp(Table::SimpleLightController* controller) const {
  // The test runs on the full 64-bit idx, before the cast: 4294967296 is rejected here, where its
  // low 32 bits would name lamp 0.
  if (!controller || m_idx < 0 || m_idx >= controller->lights.count()) return -1;
  return static_cast<s32>(m_idx);
}

void Flash::Apply(Table::SimpleLightController* controller, bool keep) {
  const s32 lamp = Lamp(controller);
  if (lamp < 0) return;
  controller->setFlashing(lamp, m_onTime, m_offTime, Count(), m_isOnAtBegin, m_wait, keep);
}

bool Flash::IsFinished(Table::SimpleLightController* controller) {
  const s32 lamp = Lamp(controller);
  // An idx without a lamp counts as finished, so code waiting for the end is not held up by a
  // program that never started.
  return lamp < 0 || controller->isFinished(lamp);
}

void Flash::TurnOn(Table::SimpleLightController* controller) {
  const s32 lamp = Lamp(controller);
  if (lamp >= 0) controller->setActive(lamp);
}

// --- Running lights.

bool RunningLightBase::IsFinished(Table::SimpleLightController* controller) {
  return !controller || controller->isFinished();
}

void RunningLightBase::TurnOn(Table::SimpleLightController* controller) {
  if (controller) controller->setActive();
}

void RunningLight_idx::Apply(Table::SimpleLightController* controller, bool keep) {
  if (controller) controller->setRunningLight_idx(m_onTime, m_offTime, Count(), m_isOnAtBegin, m_delta, keep);
}

// Looks the centre up once and keeps its world position, so a node that moves later does not shift
// the wave. m_hasCenter is set afresh on each run; a missing registry, host or name ends in the
// same log line as an unknown node.
void RunningLight_radial::PostInitialize() {
  AllLightController* registry = LampRegistryOf(m_engine);
  Table::Table* host = registry ? registry->Host() : nullptr;
  Rv::Fp::Space* node = host && !m_center.isEmpty() ? host->playfield().findSpaceByName(m_center) : nullptr;
  m_hasCenter = node != nullptr;
  if (!node) {
    log_lamps.write(Rv::logError, "%n: no table node \"%n\" for the centre; the wave does nothing", m_name,
                    m_center);
    return;
  }
  m_centerPoint = node->getWorldMatrix().getTranslation();
}

void RunningLight_radial::Apply(Table::SimpleLightController* controller, bool keep) {
  if (!controller || !m_hasCenter) return;
  controller->setRunningLight_radial(m_onTime, m_offTime, Count(), m_isOnAtBegin, m_centerPoint, m_speed, keep);
}

// The vector is a copy: a change to X, Y or Z afterwards does not reach Apply until this runs
// again.
void RunningLight_linear::PostInitialize() { m_directionVector = Rv::Vector3_float(m_X, m_Y, m_Z); }

void RunningLight_linear::Apply(Table::SimpleLightController* controller, bool keep) {
  if (controller) controller->setRunningLight_linear(m_onTime, m_offTime, Count(), m_isOnAtBegin, m_directionVector, m_speed, keep);
}
