#pragma once
// Base64 encoding (standard alphabet, '=' padding).
#include "rv/String.h"
#include "rv/Types.h"

namespace Rv {

// The encoding of length bytes, with CR LF inserted before a 4-character
// group whenever lineLength characters have been written on the current
// line (lineLength a multiple of 4, 76 in use; 0 or less: one line). Empty
// input gives the null string.
String getBase64Encoded(const void* data, s32 length, s32 lineLength);

}  // namespace Rv
