#pragma once
// Rv::GraphicsResource: the interface of everything that lives on graphics
// contexts (textures, materials, meshes). A resource keeps main-memory data
// that it can upload to each context that draws it and later remove again.
#include "rv/Types.h"

namespace Rv {

class GraphicsContext;

class GraphicsResource {
 public:
  GraphicsResource() = default;
  GraphicsResource(const GraphicsResource&) = delete;
  GraphicsResource& operator=(const GraphicsResource&) = delete;
  virtual ~GraphicsResource() = default;

  // Makes the resource exist on the context (or counts one more use), then
  // drops the main-memory data when asked.
  virtual void upload(GraphicsContext& context, bool freeAfterUpload) = 0;
  // One use fewer; the last use deletes the context's copy.
  virtual void removeFrom(GraphicsContext& context) = 0;
  // Releases the main-memory data; the base has none.
  virtual void freeFromMainMemory() {}
  // Bytes still held in main memory.
  virtual s32 sizeInMainMemory() const = 0;

  // The number of contexts on which the resource currently exists.
  s32 m_nContexts = 0;
};

}  // namespace Rv
