#pragma once
// Dictionary: the strings of one binary skeleton in the order they first
// appear (index 0 first). A dictionary string is a u16 code: 0xFFFF is
// followed by a new string (u8 length and bytes), which joins the list;
// any other code is the index of an earlier string. Class, property, signal
// and slot names and the text values of the binary skeleton are stored so,
// each distinct text once per file. New strings are carved from the given
// allocator (the engine).
#include "Engine/VTBlockAllocator.h"
#include "Engine/VTStr.h"
#include "Engine/VTStreamReader.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

class Dictionary {
 public:
  static constexpr u16 kNewString = 0xFFFF;

  explicit Dictionary(VTBlockAllocator& allocator) : m_allocator(allocator) { m_strings.reserve(1024); }

  // The next dictionary string. An index not below the count or a short
  // read give the empty string and mark the dictionary failed.
  VTStr Read(VTStreamReader& reader);

  bool HasFailed() const { return m_failed; }
  s32 GetCount() const { return m_strings.count(); }
  const VTStr& Get(s32 i) const { return m_strings[i]; }

 private:
  VTBlockAllocator& m_allocator;
  Rv::DynamicArray<VTStr> m_strings;
  bool m_failed = false;
};
