#include "rv/graphics/Display.h"

namespace Rv {

Platform::GlContext* gWindow = nullptr;

}  // namespace Rv
