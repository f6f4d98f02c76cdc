#pragma once
// Rv::AAResolver: the anti-aliasing resolver made beside the glow post
// effect. It holds a filter chain of its own, which nothing builds yet.
#include "rv/graphics/RenderTargetFilters.h"
#include "rv/Types.h"

namespace Rv {

class AAResolver {
 public:
  AAResolver() = default;
  AAResolver(const AAResolver&) = delete;
  AAResolver& operator=(const AAResolver&) = delete;

  u32 m_word = 0;
  RenderTargetFilters m_filters;
};

}  // namespace Rv
