#pragma once
// Rv::GraphicsServices_Rendering: the rendering library's Rv::GraphicsServices
// over Rv::bitmapRepository, Rv::materialRepository and the graphics
// contexts. A program with
// rendering installs it at start-up:
//
//   Rv::graphicsServices = &Rv::graphicsServices_rendering;
#include "rv/GraphicsServices.h"

namespace Rv {

class GraphicsServices_Rendering : public GraphicsServices {
 public:
  // The texture registry's load pass (checkErrors: a texture that could not
  // be loaded makes it answer false).
  bool loadTextures_(LoadEvents* events, bool checkErrors) override;
  GraphicsResource* texture(s32 index) override;
  // BitmapRepository::sizeInMainMemory.
  s32 texturesSizeInMainMemory() override;
  void updateBitmapManagers() override;
  // BitmapRepository::cleanup and shutdown.
  void cleanupBitmaps() override;
  void shutdownBitmaps() override;
  // The material registry: Rv::materialRepository's updateMaterialManagers,
  // cleanup and shutdown.
  void updateMaterialManagers() override;
  void cleanupMaterials() override;
  void shutdownMaterials() override;
  // GraphicsContext::unbind.
  void unbind(GraphicsContext& context) override;
};

extern GraphicsServices_Rendering graphicsServices_rendering;

}  // namespace Rv
