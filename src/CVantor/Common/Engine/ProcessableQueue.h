#pragma once
// ProcessableQueue: the list of one queue type's processables (see
// VTProcessable.h). An object is listed at most once; disabled entries are
// dropped lazily, at the end of a pass.
//
// A pass (Process) walks the list by index, re-reading the count each step,
// so entries appended during the pass are processed in the same pass. An
// enabled entry is processed; a disabled one is collected, and at the end
// of the pass every collected entry that is still disabled leaves the list
// (the positions of the others are renumbered). So an object disabled
// during a pass before its turn is not processed and leaves at the end; one
// disabled after its turn stays listed until the next pass; one enabled
// during the pass is processed in that pass when it was appended behind the
// current position, and from the next pass when it was revived ahead of it.
//
// A processable destroyed while listed leaves the list at once (or, during
// a pass, at its end; it is not processed any more).
//
// Room: each processable that registers (at its initialisation) makes room
// for one more entry, so that enabling the registered ones during play
// never allocates.
#include "rv/DynamicArray.h"
#include "rv/Types.h"

class VTProcessableBase;

class ProcessableQueue {
 public:
  explicit ProcessableQueue(s32 reserve);
  ProcessableQueue(const ProcessableQueue&) = delete;
  ProcessableQueue& operator=(const ProcessableQueue&) = delete;

  // Appends p and stores its position, only when p is neither enabled nor
  // listed.
  void Add(VTProcessableBase* p);
  // Room for one more entry (capacity grows by doubling).
  void ReserveOne();
  // One pass. A pass started from inside a pass of the same queue does
  // nothing.
  void Process(f32 dt);
  // Every listed entry is marked as not listed and the list emptied; the
  // entries' enabled flags are kept.
  void Clear();
  // Takes a processable that is being destroyed out of the list.
  void Remove(VTProcessableBase* p);

  // Listed entries (null for one destroyed during the current pass).
  s32 GetCount() const { return m_entries.count(); }
  VTProcessableBase* GetEntry(s32 i) const { return m_entries[i]; }

 private:
  void Compact();

  Rv::DynamicArray<VTProcessableBase*> m_entries;
  Rv::DynamicArray<VTProcessableBase*> m_removed;
  // Entries nulled during the current pass.
  s32 m_holes = 0;
  // Entries room was made for.
  s32 m_reserved = 0;
  bool m_processing = false;
};
