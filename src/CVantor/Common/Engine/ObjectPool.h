#pragma once
// ObjectPool: recycled heap cells of one size. Alloc pops the most recently
// freed cell or takes a new one from the heap (no upper bound); Free pushes
// the cell back. Cells go back to the heap only at Shutdown.
//
// PooledObject<T>: makes T take its memory from T's own pool:
//
//   class Row : public PooledObject<Row> { ... };
//   Row* row = new Row();   // a cell of Row's pool
//   delete row;             // the cell goes back on the free list
//
// Each T owns one pool (PooledObject<T>::GetObjectPool), created on first
// use with cells of sizeof(T) and 16 free-list entries reserved, and kept
// until the program ends. A class derived from T needs a PooledObject of
// its own (a larger object in a T cell stops the program).
//
// Engine classes are destroyed through VTTarget's own operator delete; a
// pooled engine class names the pool's one:
//
//   class EndlessTimer : public TimerBase, public PooledObject<EndlessTimer> {
//    public:
//     using PooledObject<EndlessTimer>::operator new;
//     using PooledObject<EndlessTimer>::operator delete;
//     ...
//   };
//
// Pools are process-wide and not locked (see VTPoolThreadCheck.h).
#include "Engine/Shutdownable.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"
#include "rv/Unreachable.h"

#include <cstddef>

class ObjectPool : public Shutdownable {
 public:
  ObjectPool(s32 objectSize, s32 reserve);
  // Releases the free list only (cells still on it are not freed; pools
  // normally live until the program ends).
  ~ObjectPool() override;

  void* Alloc(int size);
  void Free(void* p);
  // Deletes every cell on the free list, releases the list; liveCount 0.
  void Shutdown() override;
  // At least `cells` cells, live and free together, and a free list that
  // takes every one of them back without growing: up to that many objects
  // then come and go without the heap. Beyond them Alloc takes new cells
  // from the heap as before.
  void Reserve(s32 cells);

  s32 GetObjectSize() const { return m_objectSize; }
  s32 GetLiveCount() const { return m_liveCount; }
  s32 GetFreeCount() const { return m_freeList.count(); }

 private:
  Rv::DynamicArray<void*> m_freeList;
  s32 m_objectSize;
  s32 m_liveCount = 0;
};

template <class T>
class PooledObject {
 public:
  static ObjectPool& GetObjectPool() {
    // Never destroyed, so that objects freed late at exit find their pool.
    static ObjectPool* pool = new ObjectPool(static_cast<s32>(sizeof(T)), 16);
    return *pool;
  }

  static void* operator new(std::size_t size) {
    if (size != sizeof(T)) Rv::unreachable("pooled object of a class without a pool of its own");
    return GetObjectPool().Alloc(static_cast<int>(size));
  }
  static void operator delete(void* p) {
    if (p) GetObjectPool().Free(p);
  }

 protected:
  PooledObject() = default;
  ~PooledObject() = default;
};
