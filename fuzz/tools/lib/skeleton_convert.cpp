// skelpack's converter over arbitrary text, with every class the game
// registers (all the product libraries are linked, as skelpack is): the
// text is either refused with a message naming what is wrong or becomes a
// binary skeleton that the game's binary reader takes.
#include "lib/SkeletonWriter.h"

#include "Engine/VTEngine.h"

#include "rv/MemoryInputStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RvTools::RegistrySchema schema;
  std::vector<u8> bytes;
  std::string error;
  RvTools::SkeletonStats stats;
  if (!RvTools::convertTextSkeleton(text, schema, bytes, error, &stats)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (stats.objects < 0 || stats.properties < 0 || stats.connections < 0) std::abort();
  Rv::MemoryInputStream stream(bytes.data(), static_cast<s32>(bytes.size()));
  VTEngine engine(64);
  if (!engine.ParseBin(stream, true)) std::abort();
  if (engine.GetObjectCount() != stats.objects) std::abort();
  return 0;
}
