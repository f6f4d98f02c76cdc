#pragma once
// FloatFormatList: the number format of the float-to-text cast (its
// property "formating"), a UCS-2 printf-style format whose label is the same
// text: "%0.2f", "%0.1f", "%0.0f".
//
// Its provider, FloatFormatPVP, is the enumeration provider: signature
// "ucs2", default "%0.2f", invalid value the empty text ("None"); a value
// is found by its text (same length, same code units), one byte in
// skeletons and saves (255 for a text that is none of the three; a byte
// above 2 reads as the empty text).
#include "Engine/VTEnumPVP.h"
#include "Engine/VTStr.h"
#include "Engine/VTUcs2.h"

#include "rv/Types.h"

class FloatFormatList {
 public:
  using ValueType = VTUcs2;
  static constexpr u32 N = 3;
  static constexpr const char* kSignature = "ucs2";

  // Label i; the empty text for an index beyond the list.
  static VTStr GetLabel(unsigned int i);
  // Format i, a text of the global block allocator (made on first use);
  // the empty text beyond the list.
  static VTUcs2 GetValue(unsigned int i);
  static VTUcs2 GetDefault() { return GetValue(0); }
};

using FloatFormatPVP = VTEnumPVP<FloatFormatList, VTUcs2>;
