/*
 * Points graphicsServices at a base object from constant initialization on, so early callers find
 * no textures and successful loads, not a null pointer.
 */
#include "rv/GraphicsServices.h"

namespace Rv {

namespace {
GraphicsServices noGraphics;
}

constinit GraphicsServices* graphicsServices = &noGraphics;

bool GraphicsServices::loadTextures_(LoadEvents*, bool) { return true; }
GraphicsResource* GraphicsServices::texture(s32) { return nullptr; }
s32 GraphicsServices::texturesSizeInMainMemory() { return 0; }
void GraphicsServices::unbind(GraphicsContext&) {}

}  // namespace Rv
