#pragma once
// VTUcs2: the engine's UCS-2 string handle, the value type of text
// properties and of text signals. Ownership works as for VTStr (see
// VTStr.h): owned text lives in a VTStringPool cell of (length + 1) x 2
// bytes ending in a zero unit; not-owned text is shared on copy. The text
// pointer is never null: an empty handle points at m_Empty. A VTUcs2 is a
// Rv::PureUcs2 view of its text and prints (%n) as UCS-2.
#include "Engine/VTPooledText.h"

#include "rv/PureString.h"
#include "rv/PureUcs2.h"
#include "rv/Types.h"

class VTUcs2 : public VTPooledText<VTUcs2, u16, Rv::PureUcs2> {
 public:
  using VTPooledText::Set;

  // Each byte becomes one code unit, the byte taken as a signed 8-bit value
  // (0x41 gives 0x0041, 0xE9 gives 0xFFE9). No UTF-8 decoding.
  void Set(const char* s, u32 n);
  // The same over strlen(s) bytes; a null s gives the empty string.
  void Set(const char* s);
};
