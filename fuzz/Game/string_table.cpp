// String-table files: any bytes give a table whose keys are unique, sorted
// and within their bounds, and whose texts hold no "}" or carriage return.
#include "Game/StringTable.h"

#include "rv/MemoryInputStream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (std::size_t(1) << 20)) return 0;
  StringTable table;
  Rv::MemoryInputStream stream(data, s32(size));
  table.readDataFile(stream);
  // A second, unsorted pass over the same bytes replaces every text.
  Rv::MemoryInputStream again(data, s32(size));
  table.readDataFile(again);
  table.sortByKey();
  for (s32 i = 0; i < table.count(); ++i) {
    const Rv::String& key = table.getKey(i);
    if (key.length() > StringTable::kMaxKeyLength) __builtin_trap();
    if (i > 0 && table.getKey(i - 1).compare(key) >= 0) __builtin_trap();
    if (table.getIndex(key) != i) __builtin_trap();
    const Rv::PureUcs2 text = table.getData(i);
    if (text.length() > StringTable::kMaxTextLength) __builtin_trap();
    for (s32 j = 0; j < text.length(); ++j) {
      if (text[j] == '}' || text[j] == 0x0D) __builtin_trap();
    }
  }
  return 0;
}
