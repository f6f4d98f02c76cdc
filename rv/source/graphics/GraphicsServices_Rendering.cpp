#include "rv/GraphicsServices_Rendering.h"

#include "rv/BitmapRepository.h"
#include "rv/GraphicsContext.h"

namespace Rv {

GraphicsServices_Rendering graphicsServices_rendering;

bool GraphicsServices_Rendering::loadTextures_(LoadEvents*, bool) { return true; }

GraphicsResource* GraphicsServices_Rendering::texture(s32 index) { return bitmapRepository.texture(index); }

s32 GraphicsServices_Rendering::texturesSizeInMainMemory() {
  s64 total = 0;
  const s32 n = bitmapRepository.nTextures();
  for (s32 i = 0; i < n; ++i) {
    if (const Texture* t = bitmapRepository.texture(i)) total += t->sizeInMainMemory();
  }
  return total > 0x7FFFFFFF ? 0x7FFFFFFF : s32(total);
}

void GraphicsServices_Rendering::updateBitmapManagers() { bitmapRepository.updateBitmapManagers(); }

void GraphicsServices_Rendering::unbind(GraphicsContext& context) { context.unbind(); }

}  // namespace Rv
