#pragma once
// Rv::LoadEvents_Uploader: the load events of the flow manager's loads. It
// carries the stop flag, and can stream textures to the graphics contexts
// while loading goes on: with a memory limit set, the loader thread waits
// before each texture while the texture registry holds at least that many
// bytes in main memory, and queues each texture it finished; the main
// thread uploads the queued textures (newest first) and frees their
// main-memory copies. With the limit at its default (2,147,483,647 bytes)
// nothing is streamed.
//
// The pending list is guarded by the pending mutex; measuring the
// registry's memory and freeing main-memory copies happen under the memory
// mutex, so the loader never measures while the main thread frees. The
// uploaded list belongs to the main thread.
#include "rv/DynamicArray.h"
#include "rv/Loadable.h"
#include "rv/Mutex.h"
#include "rv/StaticArray.h"
#include "rv/Types.h"

namespace Rv {

class GraphicsContext;

class LoadEvents_Uploader : public LoadEvents {
 public:
  static constexpr s32 kNoLimit = 0x7FFFFFFF;

  LoadEvents_Uploader() = default;

  // Empties the pending list (not the uploaded list) and clears stop.
  void initialize();

  // Loader thread: waits (sleeping the wait time between measurements)
  // until the registry holds less than the memory limit in main memory or
  // stop is set.
  void onTextureLoadBegin(s32 textureIndex) override;
  // Loader thread: queues the texture, unless the limit is kNoLimit.
  void onTextureLoadFinished(s32 textureIndex) override;

  // Main thread: uploads the queued textures, newest first, to each
  // context without freeing them, records each in the uploaded list once,
  // then frees its main-memory copy.
  void uploadTextures(StaticArray<GraphicsContext* const> contexts);

  void setMemoryLimit(s32 bytes) { m_memoryLimit = bytes; }
  s32 memoryLimit() const { return m_memoryLimit; }
  void setWait(s32 units) { m_wait = units; }
  s32 wait() const { return m_wait; }

  // The number of queued textures.
  s32 nPending();
  // The textures streamed so far; the flow manager takes them over.
  DynamicArray<s32>& uploaded() { return m_uploaded; }

 private:
  Mutex m_pendingMutex;
  Mutex m_memoryMutex;
  DynamicArray<s32> m_pending;
  s32 m_wait = 0x6000;  // about 1.46 ms
  s32 m_memoryLimit = kNoLimit;
  DynamicArray<s32> m_uploaded;
};

}  // namespace Rv
