#pragma once
// Elements in pages of 2^PageShift (64) that never move once created, for
// objects referenced by address. Fields: page table, next free slot, end of
// the current page, count.
#include "rv/ContainerFault.h"
#include "rv/MemoryAllocator.h"
#include "rv/ObjectLifetimeManager.h"
#include "rv/Types.h"

#include <cstddef>
#include <new>
#include <utility>

namespace Rv {

template <class T, int PageShift = 6, class PageAllocator = DefaultMemoryAllocator,
          class TableAllocator = DefaultMemoryAllocator>
class PageArray {
  using L = ObjectLifetimeManager<T>;
  static_assert(PageShift >= 0 && PageShift < 24, "unreasonable page size");
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned element type");

 public:
  static constexpr s32 kPageSize = s32(1) << PageShift;

  PageArray() = default;
  PageArray(const PageArray&) = delete;
  PageArray& operator=(const PageArray&) = delete;
  ~PageArray() { destroy(); }

  s32 count() const { return m_count; }
  s32 pageCount() const { return (m_count + kPageSize - 1) >> PageShift; }

  T& operator[](s32 i) { return m_pages[i >> PageShift][i & (kPageSize - 1)]; }
  const T& operator[](s32 i) const { return m_pages[i >> PageShift][i & (kPageSize - 1)]; }

  // Constructs a default element at the next free slot.
  T& add() {
    T* slot = nextSlot();
    L::constructDefault(slot);
    return commit(slot);
  }
  T& add(const T& value) {
    T* slot = nextSlot();
    L::construct(slot, value);
    return commit(slot);
  }

  // The same, returning the new element's index (stable for its lifetime).
  s32 addI() {
    add();
    return m_count - 1;
  }

  // Destroys every element page by page, frees the pages and the table and
  // sets every field to zero.
  void destroy() {
    const s32 fullPages = m_count >> PageShift;
    const s32 rest = m_count & (kPageSize - 1);
    for (s32 p = 0; p < fullPages; ++p) L::destructArray(m_pages[p], kPageSize);
    if (rest) L::destructArray(m_pages[fullPages], rest);
    // A page is allocated only when its first element is added, so the
    // table holds exactly pageCount() pages.
    const s32 pages = pageCount();
    for (s32 p = 0; p < pages; ++p) PageAllocator::free(m_pages[p]);
    if (m_pages) TableAllocator::free(m_pages);
    m_pages = nullptr;
    m_next = nullptr;
    m_pageEnd = nullptr;
    m_count = 0;
  }

 private:
  // The free slot for the next element; a full (or missing) page is followed
  // by a new one, and the table grows by exactly one entry.
  T* nextSlot() {
    if (m_next == m_pageEnd) {
      detail::containerCheck(m_count <= 0x7FFFFFFF - kPageSize);
      const s32 pages = m_count >> PageShift;
      T* page = static_cast<T*>(PageAllocator::allocate(sizeof(T) * static_cast<std::size_t>(kPageSize)));
      T** table = static_cast<T**>(TableAllocator::allocate(sizeof(T*) * static_cast<std::size_t>(pages + 1)));
      for (s32 p = 0; p < pages; ++p) table[p] = m_pages[p];
      table[pages] = page;
      if (m_pages) TableAllocator::free(m_pages);
      m_pages = table;
      m_next = page;
      m_pageEnd = page + kPageSize;
    }
    return m_next;
  }

  T& commit(T* slot) {
    ++m_next;
    ++m_count;
    return *slot;
  }

  T** m_pages = nullptr;
  T* m_next = nullptr;
  T* m_pageEnd = nullptr;
  s32 m_count = 0;
};

}  // namespace Rv
