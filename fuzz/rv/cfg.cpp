// The configuration parser over arbitrary text: a load either fails with a
// message and an empty tree, or builds a tree whose copy compares equal and
// which a second load of the same text can merge into.
#include "rv/Config.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const Rv::PureString text(reinterpret_cast<const char*>(data), static_cast<s32>(size));
  Rv::Config config;
  Rv::TextFileMessages messages("fuzz.cfg");
  if (!config.load(text, messages)) {
    if (messages.isEmpty() || config.count() != 0) std::abort();
    return 0;
  }
  if (!messages.isEmpty()) std::abort();
  const Rv::Config copy = config;
  if (!(copy == config)) std::abort();
  for (const Rv::ConfigNode& node : config) {
    const Rv::ConfigValue& value = node.value;
    for (s32 i = 0; i <= value.count(); ++i) (void)value[i].kind();
    if (!config.findConfigValue(node.name)) std::abort();
  }
  config.load(text, messages);
  return 0;
}
