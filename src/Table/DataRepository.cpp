/*
 * Keeps one pool of interchangeable models for each model name and hands out instances on demand.
 * The first model of a pool is the master: the load fills it, name lookups read it, and further
 * instances are copied from it. So addTo must come before getAnUnused, and the master must be
 * loaded before a copy is needed.
 */
#include "Table/DataRepository.h"

#include "rv/LoadRepository.h"

namespace Table {

ModelRepository::~ModelRepository() {
  for (RModel* model : m_models) delete model;
}

void ModelRepository::addTo(Rv::LoadRepository& loads, const Rv::PureString& name) {
  RModel* master = new RModel;
  m_models.add(master);
  loads.add(name, *master);
}

RModel& ModelRepository::getAnUnused() {
  // The master itself can be handed out too, so a copy is made only when every model is in use.
  for (RModel* model : m_models) {
    if (!model->inUse) {
      model->inUse = 1;
      return *model;
    }
  }
  RModel* copy = new RModel;
  m_models.add(copy);
  // The names are shared, the meshes and emitters cloned, the materials the
  // copy's own.
  m_models[0]->copyTo(*copy, 7, true);
  copy->inUse = 1;
  return *copy;
}

Rv::PureString ModelRepository::name() const {
  return m_models.count() ? m_models[0]->loadableName().view() : Rv::PureString();
}

ModelRepository& DataRepository::addModelRepository(Rv::LoadRepository& loads, const Rv::PureString& name) {
  // Asking again for a known name shares its pool and queues no second load.
  if (ModelRepository* found = findModelRepository(name)) return *found;
  ModelRepository& repository = m_models.add();
  repository.addTo(loads, name);
  return repository;
}

ModelRepository* DataRepository::findModelRepository(const Rv::PureString& name) {
  for (s32 i = 0; i < m_models.count(); ++i) {
    if (m_models[i].name() == name) return &m_models[i];
  }
  return nullptr;
}

Rv::Fp::Animation& DataRepository::addAnimation(Rv::LoadRepository& loads, const Rv::PureString& name) {
  return m_animations.add(loads, name);
}

}  // namespace Table
