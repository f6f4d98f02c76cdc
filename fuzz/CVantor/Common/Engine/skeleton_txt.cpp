// The text skeleton reader over arbitrary bytes: it either refuses the file
// or builds an engine whose objects, connectors and references are
// consistent (SkeletonFuzzClasses.h; a connection between value types that
// differ is refused and delivers nothing), which then runs its passes and
// raises every signal once with a value of its type.
#include "SkeletonFuzzClasses.h"

#include "rv/MemoryInputStream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  Rv::MemoryInputStream stream(data, static_cast<s32>(size));
  VTEngine engine(64);
  if (engine.ParseTxt(stream, true)) fuzzskel::checkAndExercise(engine);
  return 0;
}
