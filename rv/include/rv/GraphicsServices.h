#pragma once
// Rv::GraphicsServices: what the loading machinery, the flow manager and
// the system shut-down ask of the rendering layer: the texture registry
// (loading the registered textures, measuring and reaching them, keeping
// the per-context managers in step, releasing what nothing uses), the
// material registry, and unbinding a graphics context.
//
// The base library calls these through Rv::graphicsServices so that it
// does not depend on the rendering library. The base class itself is the
// service of a program without rendering: every operation does nothing
// (loadTextures_ succeeds, there are no textures). The rendering library
// supplies the real one (rv/GraphicsServices_Rendering.h), which the
// program installs at start-up.
#include "rv/Types.h"

namespace Rv {

class GraphicsContext;
class GraphicsResource;
class LoadEvents;

class GraphicsServices {
 public:
  GraphicsServices() = default;
  virtual ~GraphicsServices() = default;
  GraphicsServices(const GraphicsServices&) = delete;
  GraphicsServices& operator=(const GraphicsServices&) = delete;

  // --- Texture registry
  // Loads every registered texture not loaded yet, calling the events
  // around each and stopping once their stop flag is set; false when a
  // texture could not be read.
  virtual bool loadTextures_(LoadEvents* events, bool checkErrors);
  // The texture of the index, or null.
  virtual GraphicsResource* texture(s32 index);
  // Bytes that the loaded textures hold in main memory.
  virtual s32 texturesSizeInMainMemory();
  // Sizes every context's texture manager to the registry.
  virtual void updateBitmapManagers() {}
  // Releases the textures that only the registry still references.
  virtual void cleanupBitmaps() {}
  // Tells the managers that every texture is gone and empties the registry.
  virtual void shutdownBitmaps() {}

  // --- Material registry
  virtual void updateMaterialManagers() {}
  virtual void cleanupMaterials() {}
  virtual void shutdownMaterials() {}

  // --- Contexts
  // Leaves no shader program bound on the context.
  virtual void unbind(GraphicsContext& context);
};

// The services in use; never null (initially a plain Rv::GraphicsServices).
extern GraphicsServices* graphicsServices;

}  // namespace Rv
