/*
 * Collects a table's lamps, creates the host controllers that drive them and keeps one controller
 * over all lamps as the dark background. Registration, both init steps and a priority change call
 * Check first, so that controller exists whichever comes first. Lamps join it as they register;
 * the init steps then initialise it and switch it on. Host controllers are deleted here, lamps are
 * only referenced.
 */
#include "Lamps/AllLightController.h"

#include "Lamps/LightController.h"
#include "Lamps/VTLight.h"

#include "Engine/VTTarget.h"

#include "Table/Light.h"
#include "Table/Table.h"

AllLightController::~AllLightController() {
  delete m_all;
  for (Table::SimpleLightController* c : m_controllers) delete c;
}

Table::SimpleLightController* AllLightController::CreateController() {
  auto* controller = new Table::SimpleLightController();
  if (Table::Table* host = Host()) host->add(*controller);
  m_controllers.add(controller);
  // Entered now, so that activations in a frame find their entry.
  m_lastFx.Add(controller, nullptr);
  return controller;
}

void AllLightController::Check() {
  if (m_all) return;
  m_all = new Table::SimpleLightController();
  if (Table::Table* host = Host()) host->add(*m_all);
  // m_all is already set here, so the Check inside SetAllPriority returns at once instead of
  // recursing.
  SetAllPriority(1);
}

void AllLightController::RegisterLamp(VTLight* lamp) {
  Check();
  Table::Light1* hostLamp = lamp->GetLamp();
  hostLamp->setDirty();
  m_all->lights.add(hostLamp);
  // Taken before the lamp is added, so it is the lamp's own index: with two lamps listed, the
  // third gets 2.
  const s32 position = m_lights.count();
  if (*lamp->GetisFlasher()) {
    m_flasherIndices.add(position);
  } else {
    m_lampIndices.add(position);
  }
  m_lights.add(lamp);
}

void AllLightController::InitAllCtrl1() {
  Check();
  m_all->initialize();
  m_all->setOff();
}

void AllLightController::InitAllCtrl2() {
  Check();
  m_all->setOff();
  SetAllPriority(1);
  // Every slot active, dark and finished at once, and kept.
  m_all->setRunningLight_idx(0.0f, 0.0f, 0, false, 0.0f, true);
  m_all->setOn();
}

void AllLightController::ResetAll() {
  if (m_table) {
    for (const char* type : {"LampHandler", "LightController"}) {
      VTTypeManager::Iterator it = m_table->GetTypeManager().GetIterator(Rv::PureString(type));
      VTTarget* object = nullptr;
      while (it.GetNext(object)) object->Reset();
    }
  }
  // Comes last so that whatever the resets above did to the All controller, it ends switched on,
  // dark and at priority 1.
  InitAllCtrl2();
}

s32 AllLightController::GetAllPriority() { return m_all ? m_all->priority : 1; }

void AllLightController::SetAllPriority(s32 priority) {
  Check();
  if (m_all->priority == priority) return;
  m_all->priority = priority;
  m_all->setLightsDirty();
}

void AllLightController::SetAllLightsDirty() {
  if (m_all) m_all->setLightsDirty();
}

VTLightControllerBase* AllLightController::GetLastFx(Table::SimpleLightController* controller) {
  const s32 i = m_lastFx.Find(controller);
  // Null means either an unknown controller or one that has no light controller recorded yet.
  return i < 0 ? nullptr : m_lastFx.GetValue(i);
}

void AllLightController::SetLastFx(Table::SimpleLightController* controller, VTLightControllerBase* fx) {
  const s32 i = m_lastFx.Find(controller);
  if (i >= 0) {
    m_lastFx.GetValue(i) = fx;
  } else {
    m_lastFx.Add(controller, fx);
  }
}
