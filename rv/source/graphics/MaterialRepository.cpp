/*
 * Gives each registered material a slot in one global table, whose number, kept in
 * repositoryIndex, also picks the material's node in a manager. Managers link themselves into a
 * list on construction and leave it on destruction. The table holds a counted reference; cleanup()
 * empties the slots of materials held nowhere else, and add() reuses them, so the other indices do
 * not shift.
 */
#include "rv/graphics/MaterialRepository.h"

#include "rv/AtExit.h"
#include "rv/graphics/MaterialManager.h"
#include "rv/Unreachable.h"

namespace Rv {

namespace {

void shutdownRepository(void* repository) { static_cast<MaterialRepository*>(repository)->shutdown(); }

}  // namespace

MaterialRepository materialRepository;

MaterialRepository::MaterialRepository() {
  // Slot 0 is valid, so -1 marks an empty bucket and the end of a chain.
  for (s32& bucket : buckets) bucket = -1;
  addAtExit(&shutdownRepository, this, 1100);
}

MaterialRepository::~MaterialRepository() = default;

void MaterialRepository::add(Material& material, bool updateManagers) {
  s32 empty = -1;
  // The scan goes through the whole table before a free slot is used, because the material may
  // already be registered further on.
  for (s32 i = 0; i < nodes.count(); ++i) {
    if (nodes[i].material.get() == &material) return;
    if (!nodes[i].material) empty = i;
  }
  if (empty >= 0) {
    // The table keeps its length here, so the managers have nothing to adjust.
    nodes[empty].material = &material;
    nodes[empty].nextInBucket = -1;
    material.repositoryIndex = empty;
    return;
  }
  nodes.add().material = &material;
  material.repositoryIndex = nodes.count() - 1;
  if (updateManagers) updateMaterialManagers();
}

void MaterialRepository::updateMaterialManagers() {
  for (MaterialManager* m = m_firstManager; m; m = m->m_next) m->setNMaterials(nodes.count());
}

void MaterialRepository::registerMaterialManager(MaterialManager& manager) {
  manager.m_previous = m_lastManager;
  manager.m_next = nullptr;
  (m_lastManager ? m_lastManager->m_next : m_firstManager) = &manager;
  m_lastManager = &manager;
  // Lets a manager created late catch up with the materials already registered.
  manager.setNMaterials(nodes.count());
}

void MaterialRepository::unregisterMaterialManager(MaterialManager& manager) {
  if (manager.m_previous) {
    manager.m_previous->m_next = manager.m_next;
  } else if (m_firstManager == &manager) {
    m_firstManager = manager.m_next;
  }
  if (manager.m_next) {
    manager.m_next->m_previous = manager.m_previous;
  } else if (m_lastManager == &manager) {
    m_lastManager = manager.m_previous;
  }
  manager.m_previous = manager.m_next = nullptr;
}

void MaterialRepository::cleanup() {
  bool emptied = false;
  for (Node& node : nodes) {
    // A count of 1 means the table holds the last reference.
    if (node.material && node.material->referenceCount() == 1) {
      node.material.reset();
      emptied = true;
    }
  }
  if (!emptied) return;
  // Emptied nodes leave their chains before add() can reuse them, since it resets nextInBucket and
  // would cut off the rest. With 5 emptied, the chain 2, 5, 7 becomes 2, 7.
  for (s32& head : buckets) {
    s32* link = &head;
    while (*link >= 0) {
      Node& node = nodes[*link];
      if (node.material) {
        link = &node.nextInBucket;
      } else {
        *link = node.nextInBucket;
        node.nextInBucket = -1;
      }
    }
  }
}

void MaterialRepository::resolveBitmapReferences() {
  for (s32 i = 0; i < nodes.count(); ++i) {
    if (Material* material = nodes[i].material.get()) material->resolveBitmapReferences();
  }
}

void MaterialRepository::shutdown() {
  // Materials held elsewhere live on, unregistered.
  for (Node& node : nodes) {
    // With -1, MaterialManager::node() rejects the material instead of using an old slot.
    if (node.material) node.material->repositoryIndex = -1;
  }
  nodes = DynamicArray<Node>();
  for (s32& bucket : buckets) bucket = -1;
}

MaterialManager::MaterialManager(GraphicsContext& context) : m_context(&context) {
  materialRepository.registerMaterialManager(*this);
}

MaterialManager::~MaterialManager() { materialRepository.unregisterMaterialManager(*this); }

void MaterialManager::setNMaterials(s32 n) {
  // Tables only grow, so nodes already in use are kept.
  if (n > nodes.count()) nodes.resize(n);
}

MaterialManager::Node& MaterialManager::node(s32 slot) {
  if (slot < 0) unreachable("MaterialManager::node: the material is not registered");
  if (slot >= nodes.count()) {
    const s32 size = materialRepository.nNodes();
    // Grows to the repository's size at once: slot 3 of 50 gives 50 nodes, not 4.
    setNMaterials(size > slot ? size : slot + 1);
  }
  return nodes[slot];
}

}  // namespace Rv
