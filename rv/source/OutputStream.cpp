/*
 * Gives output streams their default raw write, refused seeks and filling with one byte.
 */
#include "rv/OutputStream.h"

#include <cstring>

namespace Rv {

s32 OutputStream::writeRaw(const void* data, s32 count) {
  writeSafe(data, count);
  return count;
}

bool OutputStream::seekSet(s32) { return false; }
bool OutputStream::seekCurrent(s32) { return false; }

void OutputStream::fill(char byte, s32 count) {
  char chunk[1024];
  // One chunk serves all rounds: 2500 bytes go out as 1024, 1024 and 452.
  std::memset(chunk, byte, count < 1024 ? (count > 0 ? count : 0) : 1024);
  while (count > 0) {
    const s32 n = count < 1024 ? count : 1024;
    writeSafe(chunk, n);
    count -= n;
  }
}

}  // namespace Rv
