#pragma once
// Rv::simpleMeshSurfaceRepository: the process-wide allocator of surface
// slots for geometry that keeps its vertex and index buffers on graphics
// contexts (static meshes, dynamic renderables). A slot numbers the same
// buffer record on every context: each Rv::GraphicsContext keeps one
// Rv::SimpleMeshSurfaceManagerNode per slot (GraphicsContext::
// simpleMeshSurfaceNode), with a use count and the buffer names, so that
// clones sharing one geometry share one set of buffers per context.
//
// Registering returns the most recently released slot when there is one,
// else a new slot after the highest; releasing puts the slot back on the
// free list. The allocator locks internally (meshes register on the loader
// thread and release on the main thread).
#include "rv/DynamicArray.h"
#include "rv/Mutex.h"
#include "rv/Types.h"

namespace Rv {

struct SimpleMeshSurfaceManagerNode {
  static constexpr s32 kMaxStreams = 2;

  s32 useCount = 0;
  u32 indexBuffer = 0;
  u32 vertexBuffers[kMaxStreams] = {0, 0};
  // Byte sizes, for buffers that are refilled in place.
  s32 indexBufferSize = 0;
  s32 vertexBufferSizes[kMaxStreams] = {0, 0};
};

class SimpleMeshSurfaceRepository {
 public:
  SimpleMeshSurfaceRepository() = default;
  SimpleMeshSurfaceRepository(const SimpleMeshSurfaceRepository&) = delete;
  SimpleMeshSurfaceRepository& operator=(const SimpleMeshSurfaceRepository&) = delete;

  s32 add();
  void remove(s32 slot);
  // Slots handed out so far (one more than the highest).
  s32 count();
  // Slots on the free list.
  s32 freeCount();

 private:
  Mutex m_mutex;
  DynamicArray<s32> m_free;
  s32 m_count = 0;
};

extern SimpleMeshSurfaceRepository simpleMeshSurfaceRepository;

}  // namespace Rv
