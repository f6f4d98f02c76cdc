#pragma once
// Rv::GraphicsServices_Rendering: the rendering library's Rv::GraphicsServices
// over Rv::bitmapRepository and the graphics contexts. A program with
// rendering installs it at start-up:
//
//   Rv::graphicsServices = &Rv::graphicsServices_rendering;
//
// The texture registry holds only textures made in code so far, so loading
// registered textures has nothing to do, and releasing unused entries is
// left to their owners; there is no material registry yet.
#include "rv/GraphicsServices.h"

namespace Rv {

class GraphicsServices_Rendering : public GraphicsServices {
 public:
  bool loadTextures_(LoadEvents* events, bool checkErrors) override;
  GraphicsResource* texture(s32 index) override;
  // The sum over the registry's textures.
  s32 texturesSizeInMainMemory() override;
  void updateBitmapManagers() override;
  // GraphicsContext::unbind.
  void unbind(GraphicsContext& context) override;
};

extern GraphicsServices_Rendering graphicsServices_rendering;

}  // namespace Rv
