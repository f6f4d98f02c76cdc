#pragma once
// Rv::Bitmap: a reference-counted graphics resource with pixel storage in
// main memory, a name and a place in the texture registry.
#include "rv/GraphicsResource.h"
#include "rv/SharedPointer.h"
#include "rv/String.h"
#include "rv/Types.h"
#include "rv/graphics/VMemoryAllocator.h"

namespace Rv {

class Bitmap : public GraphicsResource, public ReferenceCounted {
 public:
  Bitmap() = default;
  ~Bitmap() override = default;

  // Pixel storage: from m_allocator when set, else byte arrays on the heap.
  // Null when the allocator has no room.
  u8* allocatePixelStorage(s32 bytes) const;
  void releasePixelStorage(u8* block) const;

  // The index in the texture registry, -1 while not registered.
  s32 m_index = -1;
  // Normally the file name it was loaded from; empty for textures made in
  // code.
  String m_name;
  // Where pixel storage comes from; may be null.
  VMemoryAllocator_Raw* m_allocator = nullptr;
};

}  // namespace Rv
