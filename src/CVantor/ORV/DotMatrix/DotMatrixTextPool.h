#pragma once
// Laid-out texts shared through counted references, from one process-wide
// pool.
//
// VTDotMatrixText: a DotMatrixText (placed glyphs) with the count of the
// references that hold it. Only the pool makes and destroys them. A text is
// either on the pool's free list with count 0, or held and off the list; a
// free text keeps its placement buffer, so laying a message out again
// allocates nothing once the buffers have grown.
//
// VTDotMatrixTextRef: holds one count of a text, or none. Copies hold their
// own counts; letting go (another Set, destruction) releases one.
//
// VTDotMatrixTextPool: made on the first Get(), destroyed at program exit.
// Acquire takes the last released text (its buffer is the likeliest to fit)
// or makes a new one; the pool never refuses. Shutdown destroys the free
// texts and frees the list; texts still held are left alone and start a new
// free list when released. It runs through the engine's shutdown handler
// (Shutdownable) and its global memory clean-up (CleanupGlobalMemory).
// Main thread only.
#include "Dotmatrix/DotMatrixText.h"

#include "Engine/Shutdownable.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

class VTDotMatrixTextPool;

class VTDotMatrixText : public DotMatrixText {
 public:
  void AddRef() { ++refCount; }
  // One count less; the text goes back to the pool when that was the last.
  // Returns the count left.
  s32 RemoveRef();

  s32 refCount = 0;

 private:
  friend class VTDotMatrixTextPool;
  VTDotMatrixText() = default;
  ~VTDotMatrixText() = default;
};

class VTDotMatrixTextRef {
 public:
  VTDotMatrixTextRef() = default;
  explicit VTDotMatrixTextRef(VTDotMatrixText* text) { Set(text); }
  VTDotMatrixTextRef(const VTDotMatrixTextRef& other) { Set(other.m_text); }
  VTDotMatrixTextRef& operator=(const VTDotMatrixTextRef& other) {
    Set(other.m_text);
    return *this;
  }
  ~VTDotMatrixTextRef() { Set(nullptr); }

  // Holds t (nothing happens when t is the text already held).
  void Set(VTDotMatrixText* t);
  // Releases one count of t; nothing for null.
  static void RemoveRef(VTDotMatrixText* t) {
    if (t) t->RemoveRef();
  }

  VTDotMatrixText* Get() const { return m_text; }
  VTDotMatrixText* operator->() const { return m_text; }
  explicit operator bool() const { return m_text != nullptr; }

 private:
  VTDotMatrixText* m_text = nullptr;
};

class VTDotMatrixTextPool : public Shutdownable {
 public:
  static VTDotMatrixTextPool& Get();
  static void CleanupGlobalMemory();

  VTDotMatrixText* Acquire();
  void Shutdown() override;
  // At least `texts` free texts whose buffers hold `glyphs` glyphs each,
  // and a free list that takes every text made back without growing: texts
  // of up to that many glyphs are then laid out without the heap.
  void Reserve(s32 texts, s32 glyphs);

  // The texts no reference holds, last released last.
  const Rv::DynamicArray<VTDotMatrixText*>& FreeList() const { return m_freeList; }

 private:
  friend class VTDotMatrixText;
  VTDotMatrixTextPool() = default;
  ~VTDotMatrixTextPool() override;
  friend struct VTDotMatrixTextPoolHolder;

  Rv::DynamicArray<VTDotMatrixText*> m_freeList;
  // Texts made and not destroyed.
  s32 m_made = 0;
};
