#include "rv/BitmapRepository.h"

#include "rv/BitmapManager.h"
#include "rv/Unreachable.h"

namespace Rv {

BitmapRepository bitmapRepository;

s32 BitmapRepository::freeOrNewEntry(bool resizeManagers) {
  for (s32 i = 0; i < m_textures.count(); ++i) {
    if (m_textures[i].name.isEmpty() && !m_textures[i].texture) return i;
  }
  m_textures.add();
  if (resizeManagers) updateBitmapManagers();
  return m_textures.count() - 1;
}

s32 BitmapRepository::add(Texture& texture, bool resizeManagers) {
  MutexLock lock(m_mutex);
  const s32 index = freeOrNewEntry(resizeManagers);
  texture.m_index = index;
  m_textures[index].texture = &texture;
  return index;
}

void BitmapRepository::remove(Texture& texture) {
  MutexLock lock(m_mutex);
  const s32 index = texture.m_index;
  if (index < 0 || index >= m_textures.count()) return;
  texture.m_index = -1;
  TextureNode& node = m_textures[index];
  node.name = String();
  node.texture.reset();
}

Texture* BitmapRepository::texture(s32 index) const {
  MutexLock lock(m_mutex);
  return index >= 0 && index < m_textures.count() ? m_textures[index].texture.get() : nullptr;
}

s32 BitmapRepository::nTextures() const {
  MutexLock lock(m_mutex);
  return m_textures.count();
}

void BitmapRepository::registerBitmapManager(BitmapManager& manager) {
  manager.m_previous = m_managersTail;
  manager.m_next = nullptr;
  if (m_managersTail) {
    m_managersTail->m_next = &manager;
  } else {
    m_managersHead = &manager;
  }
  m_managersTail = &manager;
  manager.setNBitmaps(nTextures());
}

void BitmapRepository::unregisterBitmapManager(BitmapManager& manager) {
  if (manager.m_previous) {
    manager.m_previous->m_next = manager.m_next;
  } else if (m_managersHead == &manager) {
    m_managersHead = manager.m_next;
  }
  if (manager.m_next) {
    manager.m_next->m_previous = manager.m_previous;
  } else if (m_managersTail == &manager) {
    m_managersTail = manager.m_previous;
  }
  manager.m_previous = manager.m_next = nullptr;
}

void BitmapRepository::updateBitmapManagers() {
  const s32 n = nTextures();
  for (BitmapManager* m = m_managersHead; m; m = m->m_next) m->setNBitmaps(n);
}

BitmapManager::BitmapManager(GraphicsContext& context) : m_context(&context) {
  bitmapRepository.registerBitmapManager(*this);
}

BitmapManager::~BitmapManager() { bitmapRepository.unregisterBitmapManager(*this); }

void BitmapManager::setNBitmaps(s32 n) {
  if (n < 0) n = 0;
  m_nodes.resize(n);
}

BitmapManager::Node& BitmapManager::node(s32 index) {
  if (index < 0) unreachable("BitmapManager::node: the texture is not registered");
  if (index >= m_nodes.count()) {
    const s32 size = bitmapRepository.nTextures();
    setNBitmaps(size > index ? size : index + 1);
  }
  return m_nodes[index];
}

}  // namespace Rv
