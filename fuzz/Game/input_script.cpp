// The headless mode's input script: any text parses or names a bad line.
#include "Game/InputScript.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (std::size_t(1) << 20)) return 0;
  Game::InputScript script;
  const bool ok = script.parse(Rv::PureString(reinterpret_cast<const char*>(data), s32(size)));
  if (ok == (script.error().length() > 0)) __builtin_trap();
  for (s32 i = 0; i < script.events().count(); ++i) {
    if (script.events()[i].frame < 0) __builtin_trap();
  }
  return 0;
}
