/*
 * Forwards texture calls to bitmapRepository and material calls to materialRepository, so that
 * both are reached through one global object. No state is kept in these methods: results, failures
 * and any required order of calls are those of the repositories.
 */
#include "rv/graphics/GraphicsServices_Rendering.h"

#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/MaterialRepository.h"

namespace Rv {

GraphicsServices_Rendering graphicsServices_rendering;

bool GraphicsServices_Rendering::loadTextures_(LoadEvents* events, bool checkErrors) {
  return bitmapRepository.loadTextures_(events, checkErrors);
}

GraphicsResource* GraphicsServices_Rendering::texture(s32 index) { return bitmapRepository.texture(index); }

s32 GraphicsServices_Rendering::texturesSizeInMainMemory() { return bitmapRepository.sizeInMainMemory(); }

void GraphicsServices_Rendering::updateBitmapManagers() { bitmapRepository.updateBitmapManagers(); }

void GraphicsServices_Rendering::cleanupBitmaps() { bitmapRepository.cleanup(); }

void GraphicsServices_Rendering::shutdownBitmaps() { bitmapRepository.shutdown(); }

void GraphicsServices_Rendering::updateMaterialManagers() { materialRepository.updateMaterialManagers(); }

void GraphicsServices_Rendering::cleanupMaterials() { materialRepository.cleanup(); }

void GraphicsServices_Rendering::shutdownMaterials() { materialRepository.shutdown(); }

// Unlike the calls above, this acts on the given context alone and bypasses the repositories. It
// drops the program in use and leaves other bindings as they are.
void GraphicsServices_Rendering::unbind(GraphicsContext& context) { context.unbind(); }

}  // namespace Rv
