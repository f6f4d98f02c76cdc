#pragma once
// The stop used by the containers for broken invariants: a size that no
// longer fits an s32, or an inline array filled beyond its capacity.
#include "rv/Unreachable.h"

namespace Rv::detail {

[[noreturn]] inline void containerFault() noexcept { Rv::unreachable("container invariant broken"); }

// Checked in every build: counts that would overflow.
inline void containerCheck(bool ok) noexcept {
  if (!ok) containerFault();
}

// Checked in debug builds only: callers that promised to stay within a
// fixed capacity.
inline void containerDebugCheck([[maybe_unused]] bool ok) noexcept {
#ifndef NDEBUG
  if (!ok) containerFault();
#endif
}

}  // namespace Rv::detail
