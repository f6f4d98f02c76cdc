#pragma once
// Rv::UpdateableGraphicsResource: a graphics resource whose context copy is
// refreshed once per frame (a skeleton's joint matrices, for example). The
// scenes that list it call updateOn for each frame before they render.
#include "rv/GraphicsResource.h"

namespace Rv {

class UpdateableGraphicsResource : public GraphicsResource {
 public:
  virtual void updateOn(GraphicsContext& context) = 0;
};

}  // namespace Rv
