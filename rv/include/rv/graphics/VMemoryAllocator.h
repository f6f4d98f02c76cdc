#pragma once
// Rv::VMemoryAllocator_Raw: a raw allocator interface, for callers that
// place objects or large pixel blocks in a pool of their own.
#include <cstddef>

namespace Rv {

class VMemoryAllocator_Raw {
 public:
  virtual ~VMemoryAllocator_Raw() = default;
  // A block of at least size bytes, aligned for any fundamental type; null
  // when the pool is exhausted.
  virtual void* allocate(std::size_t size) = 0;
  virtual void free(void* block) = 0;
};

}  // namespace Rv
