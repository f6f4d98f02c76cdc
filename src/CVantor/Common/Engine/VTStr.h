#pragma once
// VTStr: the engine's 8-bit string handle, used for every class, object,
// property, slot and signal name and for text values.
//
// A handle either owns its text (a cell of the process-wide VTStringPool,
// length + 1 bytes, zero-terminated, returned to the pool by Clear) or
// refers to text that is not its own (notOwned: the static empty text, text
// taken with Ref, text carved from a VTBlockAllocator, or text shared from
// another not-owned handle). Copying a not-owned handle shares the text;
// copying an owned one duplicates it:
//
//   VTStr a = VTStr::Ref("Timer");   // refers to the literal
//   VTStr b = a;                     // shares it, no allocation
//   VTStr c; c.Set("Timer");         // owns a pool cell
//   VTStr d = c;                     // owns a second cell
//
// The text pointer is never null: an empty handle points at m_Empty.
// A VTStr is a Rv::PureString view of its text, so it compares, parses and
// prints (%n) like one.
#include "Engine/VTPooledText.h"

#include "rv/PureString.h"
#include "rv/PureUcs2.h"
#include "rv/Types.h"

class VTStr : public VTPooledText<VTStr, char, Rv::PureString> {
 public:
  using VTPooledText::Ref;
  using VTPooledText::Set;

  // Ref(s) takes strlen(s) as the length; a null s gives the empty string.
  static VTStr Ref(const char* s);

  // Set(nullptr) gives the empty string.
  void Set(const char* s);
  // The UTF-8 form of UCS-2 text.
  void Set(const Rv::PureUcs2& u);
};
