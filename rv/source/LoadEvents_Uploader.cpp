/*
 * Limits how much main memory loaded textures take, by making loads wait until earlier textures
 * are uploaded and freed. Finished loads queue their index; uploadTextures() empties the queue,
 * and freeing there lets waiting loads continue.
 */
#include "rv/LoadEvents_Uploader.h"

#include "rv/GraphicsResource.h"
#include "rv/GraphicsServices.h"
#include "rv/Time.h"

namespace Rv {

void LoadEvents_Uploader::initialize() {
  MutexLock lock(m_pendingMutex);
  m_pending.removeAll();
  setStop(false);
}

void LoadEvents_Uploader::onTextureLoadBegin(s32) {
  for (;;) {
    s32 size;
    {
      // The lock ends before the sleep, because uploadTextures() needs it to free memory.
      MutexLock lock(m_memoryMutex);
      size = graphicsServices->texturesSizeInMainMemory();
    }
    // Reaching the limit exactly still waits; a stop request ends the wait.
    if (m_memoryLimit > size || isStopped()) return;
    sleep(BigTime(m_wait));
  }
}

void LoadEvents_Uploader::onTextureLoadFinished(s32 textureIndex) {
  if (m_memoryLimit == kNoLimit) return;
  MutexLock lock(m_pendingMutex);
  m_pending.add(textureIndex);
}

s32 LoadEvents_Uploader::nPending() {
  MutexLock lock(m_pendingMutex);
  return m_pending.count();
}

void LoadEvents_Uploader::uploadTextures(StaticArray<GraphicsContext* const> contexts) {
  m_pendingMutex.lock();
  while (!m_pending.isEmpty()) {
    const s32 index = m_pending[m_pending.count() - 1];
    m_pending.remove();
    // Released during the upload, so loads can keep queueing; the loop picks up their textures
    // too.
    m_pendingMutex.unlock();

    graphicsServices->updateBitmapManagers();
    GraphicsResource* texture = graphicsServices->texture(index);
    if (texture) {
      for (GraphicsContext* context : contexts) texture->upload(*context, false);
    }
    m_uploaded.add(index);
    if (texture) {
      MutexLock lock(m_memoryMutex);
      texture->freeFromMainMemory();
    }

    m_pendingMutex.lock();
  }
  m_pendingMutex.unlock();
}

}  // namespace Rv
