#pragma once
// Construction, destruction and moving of array elements. Every array of the
// base library goes through these operations; plain types (trivially
// copyable and destructible) are copied as bytes, class types element by
// element.
#include "rv/Types.h"

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace Rv {

// An integer constant as a type, used to pick an overload at compile time.
template <int V>
struct Int2Type {
  static constexpr int value = V;
};

template <class T>
class ObjectLifetimeManager {
 public:
  // 1 for types that are copied as bytes and need no destruction, 0 for
  // class types handled element by element.
  static constexpr int kPlain =
      (std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>) ? 1 : 0;
  using Kind = Int2Type<kPlain>;

  // Copy-constructs one element at p.
  static void construct(T* p, const T& value) { ::new (static_cast<void*>(p)) T(value); }
  static void construct(T* p, T&& value) { ::new (static_cast<void*>(p)) T(std::move(value)); }

  // Value-initialises one element at p (zero-filled for plain types).
  static void constructDefault(T* p) { ::new (static_cast<void*>(p)) T(); }

  // Value-initialises n elements at p.
  static void constructDefaultArray(T* p, s32 n) { constructDefaultArray(p, n, Kind()); }

  // Copy-constructs n elements at dst from src (the ranges do not overlap).
  static void constructArray(T* dst, const T* src, s32 n) { constructArray(dst, src, n, Kind()); }

  // Destroys n elements at p.
  static void destructArray(T* p, s32 n) { destructArray(p, n, Kind()); }

  // Moves n elements from src to dst: each element is constructed at the
  // destination and the source element destroyed. The ranges do not overlap.
  static void moveArray(T* src, T* dst, s32 n) { moveArray(src, dst, n, Kind()); }

  // The same for overlapping ranges: forward when dst lies below src,
  // backward otherwise. Destination slots outside the source range must be
  // unconstructed.
  static void moveArray_overlap(T* src, T* dst, s32 n) { moveArray_overlap(src, dst, n, Kind()); }

 private:
  static void constructDefaultArray(T* p, s32 n, Int2Type<1>) {
    // A plain type with member initialisers or a default constructor gets
    // them; only the others are zero-filled.
    if constexpr (std::is_trivially_default_constructible_v<T>) {
      if (n > 0) std::memset(static_cast<void*>(p), 0, sizeof(T) * static_cast<std::size_t>(n));
    } else {
      for (s32 i = 0; i < n; ++i) constructDefault(p + i);
    }
  }
  static void constructDefaultArray(T* p, s32 n, Int2Type<0>) {
    for (s32 i = 0; i < n; ++i) constructDefault(p + i);
  }

  static void constructArray(T* dst, const T* src, s32 n, Int2Type<1>) {
    // gcc's object-size tracking reports impossible sizes here on paths that
    // the arrays' count <= capacity invariant rules out.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
    if (n > 0) std::memcpy(static_cast<void*>(dst), static_cast<const void*>(src), sizeof(T) * static_cast<std::size_t>(n));
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  }
  static void constructArray(T* dst, const T* src, s32 n, Int2Type<0>) {
    for (s32 i = 0; i < n; ++i) construct(dst + i, src[i]);
  }

  static void destructArray(T*, s32, Int2Type<1>) {}
  static void destructArray(T* p, s32 n, Int2Type<0>) {
    for (s32 i = 0; i < n; ++i) p[i].~T();
  }

  static void moveOne(T* src, T* dst) {
    // The destination is constructed before the source is destroyed, so a
    // reference-counted element never drops to zero in transit.
    ::new (static_cast<void*>(dst)) T(std::move(*src));
    src->~T();
  }

  static void moveArray(T* src, T* dst, s32 n, Int2Type<1>) { constructArray(dst, src, n, Int2Type<1>()); }
  static void moveArray(T* src, T* dst, s32 n, Int2Type<0>) {
    for (s32 i = 0; i < n; ++i) moveOne(src + i, dst + i);
  }

  static void moveArray_overlap(T* src, T* dst, s32 n, Int2Type<1>) {
    if (n > 0) std::memmove(static_cast<void*>(dst), static_cast<const void*>(src), sizeof(T) * static_cast<std::size_t>(n));
  }
  static void moveArray_overlap(T* src, T* dst, s32 n, Int2Type<0>) {
    if (dst == src || n <= 0) return;
    if (dst < src) {
      for (s32 i = 0; i < n; ++i) moveOne(src + i, dst + i);
    } else {
      for (s32 i = n - 1; i >= 0; --i) moveOne(src + i, dst + i);
    }
  }
};

}  // namespace Rv
