#pragma once
// Growth policy of Rv::DynamicArray: the first append gives capacity 1, every
// later growth doubles the capacity. The parameter is carried in the type
// (every array uses 512) but does not change the rule.
#include "rv/ContainerFault.h"
#include "rv/Types.h"

namespace Rv {

template <s32 N = 512>
struct ExponentialGrowth {
  static constexpr s32 kParameter = N;

  // The capacity after one growth step from the given one.
  static s32 grow(s32 capacity) noexcept {
    if (capacity <= 0) return 1;
    if (capacity <= 0x3FFFFFFF) return capacity * 2;
    // Beyond 2^30 elements the doubled count no longer fits an s32.
    detail::containerCheck(capacity < 0x7FFFFFFF);
    return 0x7FFFFFFF;
  }

  // The capacity reached by growth steps from the given one until at least
  // the needed count fits.
  static s32 growTo(s32 capacity, s32 needed) noexcept {
    while (capacity < needed) capacity = grow(capacity);
    return capacity;
  }
};

}  // namespace Rv
