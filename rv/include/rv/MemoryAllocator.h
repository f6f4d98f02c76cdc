#pragma once
// The heap allocator behind the arrays: raw, uninitialised blocks aligned
// for any fundamental type.
#include <cstddef>
#include <new>

namespace Rv {

struct DefaultMemoryAllocator {
  // A block of the given size; a size of 0 still gives a distinct non-null
  // block. Allocation failure is not handled here.
  static void* allocate(std::size_t bytes) { return ::operator new(bytes); }
  static void free(void* block) noexcept { ::operator delete(block); }
};

}  // namespace Rv
