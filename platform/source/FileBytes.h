#pragma once
// Whole-file reads and writes for the image readers and writers.
#include "rv/DynamicArray.h"
#include "rv/Types.h"

namespace Rv::Platform::detail {

// Reads a regular file of at most maxBytes into out. False on any error.
bool readFileBytes(const char* path, DynamicArray<u8>& out, s64 maxBytes);

// Writes the bytes; on failure removes what was written and returns false.
bool writeFileBytes(const char* path, const u8* bytes, s64 count);

}  // namespace Rv::Platform::detail
